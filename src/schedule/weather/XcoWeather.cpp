/*
 * Reads folders of CSV files into a list of precipitation days or WBGT hours. Both readers settle
 * the folder, find the columns by their header texts, and add or update one item per day or per
 * hour. Gaps are then filled with items that have no value, and last of all Error is set, so those
 * filled items come out as errors. The folder chosen is kept in the settings object passed in. The
 * era-year and station lists are built here too; the station list supplies the name for a WBGT
 * file.
 */
#include "schedule/weather/XcoWeather.h"

#include "foundation/Cp932.h"
#include "foundation/DateUtil.h"
#include "foundation/JpnCalendar.h"
#include "foundation/LibCSV.h"
#include "foundation/LibNumber.h"
#include "foundation/LibText.h"
#include "foundation/TextFile.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQResource.h"
#include "schedule/weather/XcoIni.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace zq {

namespace {

int Compare(qint32 a, qint32 b)
{
    return a < b ? -1 : a > b ? 1 : 0;
}

// Texts are ordered by their CP932 bytes, not by Unicode. Sorting and searching the station list
// both go through here and must keep doing so, or a lookup could miss an entry.
int CompareBytes(const QString &a, const QString &b)
{
    const QByteArray x = Cp932Encode(a), y = Cp932Encode(b);
    return x < y ? -1 : x > y ? 1 : 0;
}

// The text stays as the source wrote it, while Number holds the day as a serial number, so
// "2024/04/01" and "2024/4/1" count as the same day.
TEntDT DateEntry(const QString &text, const QDate &date)
{
    TEntDT e;
    e.Text = text;
    e.Number = DateToDayNumber(date);
    e.DateTime = e.Number;
    return e;
}

QString ShortDateText(const QDate &date)
{
    return QStringLiteral("%1/%2/%3").arg(date.year()).arg(date.month()).arg(date.day());
}

// A non-empty field of the first lines of a file, where it stands.
struct THeaderCandidate
{
    QString Text;
    // The encoded text is kept so that sorting need not convert it at every comparison.
    QByteArray Bytes;
    int Column = 0;
    int Line = 0;
};

struct TCsvFile
{
    QList<QStringList> Lines; // the fields of each line
};

// A file that cannot be opened gives nothing, and the readers then skip it and go on with the
// next.
std::optional<TCsvFile> LoadCsv(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString text = Cp932Decode(file.readAll());
    TCsvFile csv;
    for (QString line : text.split(QLatin1Char('\n'))) {
        // Files with CR LF line ends would otherwise leave the CR in the last field of every line.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        TCSVList fields;
        fields.SetCSVText(line);
        csv.Lines << fields;
    }
    // The piece after a final line break is no line.
    if (!csv.Lines.isEmpty() && text.endsWith(QLatin1Char('\n')))
        csv.Lines.removeLast();
    return csv;
}

// Every non-empty field of the first ScanLines lines, ordered by text (byte-wise), column and
// line.
std::vector<THeaderCandidate> HeaderCandidates(const TCsvFile &csv, int scanLines)
{
    std::vector<THeaderCandidate> found;
    for (int line = 0; line < std::min<int>(scanLines, csv.Lines.size()); ++line) {
        const QStringList &fields = csv.Lines.at(line);
        for (int column = 0; column < fields.size(); ++column)
            if (!fields.at(column).isEmpty())
                found.push_back({fields.at(column), Cp932Encode(fields.at(column)), column, line});
    }
    std::sort(found.begin(), found.end(), [](const THeaderCandidate &a, const THeaderCandidate &b) {
        // Among equal texts the leftmost comes first, and in the same column the topmost. The
        // header searches rely on this to pick the first of several columns with the same heading.
        return std::tie(a.Bytes, a.Column, a.Line) < std::tie(b.Bytes, b.Column, b.Line);
    });
    return found;
}

// The pointer leads into the vector passed in and is valid only while that vector lives unchanged.
const THeaderCandidate *FirstEqual(const std::vector<THeaderCandidate> &found, const QString &text)
{
    for (const THeaderCandidate &c : found)
        if (c.Text == text)
            return &c;
    return nullptr;
}

QString Field(const QStringList &fields, int column)
{
    // A line shorter than the header gives an empty text for the missing columns, which later
    // counts as a missing value.
    return column < fields.size() ? fields.at(column) : QString();
}

std::optional<QDate> ReadDate(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    // Text that is no date, such as a further heading line, is an expected case: the conversion
    // error becomes an empty result and the caller skips the line.
    try {
        const QDate date = StrToDateWithFormat(text, QStringLiteral("YYYY/MM/DD"));
        if (date.isValid())
            return date;
    } catch (const EConvertError &) {
    }
    return std::nullopt;
}

// The CSV files of the folder to read: the stored one when automatic, else the folder of the
// file chosen, which is then kept; nothing when there is no folder to read.
std::optional<QStringList> WeatherFiles(QString &stored, bool automatic,
                                        const TWeatherFileChooser &choose)
{
    QString folder = stored;
    if (automatic) {
        // The automatic mode never asks; without a usable stored folder it gives up.
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            return std::nullopt;
    } else {
        const std::optional<QString> file = choose(FolderOrMyDocuments(stored));
        // Cancelling leaves the stored folder as it was.
        if (!file)
            return std::nullopt;
        // stored refers to the field in the settings object, so the folder is written to the INI
        // file with the other settings.
        folder = stored = SetTrailingDelimiter(QFileInfo(*file).absolutePath(), true);
    }
    QStringList files;
    ListFilesByExtension(files, folder, QStringLiteral("^\\.csv$"));
    // A folder without CSV files returns an empty list, not an empty optional; the readers then
    // clear their data and report success.
    return files;
}

} // namespace

// ---------------------------------------------------------------- lists

TXCO_PRECItem *TXCO_PRECList::FindByDay(qint32 dayNumber)
{
    return FindBy([&](const TXCO_PRECItem &i) { return Compare(i.Date.Number, dayNumber); });
}

TXCO_WBGTItem *TXCO_WBGTList::FindByDayTime(qint32 dayNumber, qint32 timeNumber)
{
    return FindBy([&](const TXCO_WBGTItem &i) {
        // The day decides first and the time only within the same day, which is also the order in
        // which the reader expects the hours to stand.
        const int byDay = Compare(i.Date.Number, dayNumber);
        return byDay ? byDay : Compare(i.Time.Number, timeNumber);
    });
}

TXCO_SDATItem *TXCO_SDATList::FindByDay(qint32 dayNumber)
{
    return FindBy([&](const TXCO_SDATItem &i) { return Compare(i.Date.Number, dayNumber); });
}

void TXCO_NendoList::Build(const TJpnYear_List &eras, const QDate &today)
{
    Clear();
    // Takes the current year and the 14 before it, newest first: 2024 down to 2010. A year for
    // which no era is found is left out.
    for (int year = today.year(); year > today.year() - 15; --year) {
        const TJpnYear_Item *era = eras.FindByYear(year);
        if (!era)
            continue;
        TXCO_NendoItem *item = NewItem(true);
        item->Year = year;
        item->EraName = era->Name;
        // BaseYear is the year before the era's first. With a BaseYear of 2018, 2019 gives 1 and
        // is written 元, while 2024 gives 6.
        item->EraYear = year - era->BaseYear;
        const QString number =
            item->EraYear == 1 ? QStringLiteral("元") : QString::number(item->EraYear);
        item->Caption = LCMapStr(QStringLiteral("%1%2年").arg(era->Name, number), kMapFullWidth);
    }
}

void TXCO_LocNoList::LoadFromFile(const QString &fileName)
{
    Clear();
    // Without the file the list stays empty, so no station is found and the WBGT list keeps a
    // blank station name.
    if (!QFileInfo(fileName).isFile())
        return;
    TXMLTag doc;
    doc.LoadXMLFile(fileName);
    for (TXMLNode *n = doc.GetNode(doc.FindRoot(), {QStringLiteral("地点")}); n;
         n = doc.NextNode(n)) {
        const QString number = doc.ReadAttrString(n, QStringLiteral("番号"));
        const QString name = doc.ReadAttrString(n, QStringLiteral("観測所名"));
        // An entry needs both number and name, since one is the search key and the other the
        // result.
        if (number.isEmpty() || name.isEmpty())
            continue;
        TXCO_LocNoItem *item = NewItem(true);
        item->Region = doc.ReadAttrString(n, QStringLiteral("地方"));
        item->Office = doc.ReadAttrString(n, QStringLiteral("振興局"));
        item->StationNo = number;
        item->StationName = name;
    }
    // Sorted once after loading, by the same comparison that FindByNumber uses.
    SortByNumber();
}

TXCO_LocNoItem *TXCO_LocNoList::FindByNumber(const QString &stationNo)
{
    return FindBy([&](const TXCO_LocNoItem &i) { return CompareBytes(i.StationNo, stationNo); });
}

void TXCO_LocNoList::SortByNumber()
{
    SortBy([](const TXCO_LocNoItem &a, const TXCO_LocNoItem &b) {
        return CompareBytes(a.StationNo, b.StationNo);
    });
}

// ---------------------------------------------------------------- files

QString StationNumberFromFileName(const QString &path)
{
    // "wbgt_44132_2023.csv" matches as "wbgt_44132_", and removing letters and underscores leaves
    // "44132". The underscore after the digits is required. A path without such a part gives an
    // empty text.
    static const QRegularExpression part(QStringLiteral("wbgt_[0-9]+_"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression letters(QStringLiteral("[a-z_]"),
                                            QRegularExpression::CaseInsensitiveOption);
    for (QRegularExpressionMatchIterator it = part.globalMatch(path); it.hasNext();) {
        const QString number = it.next().captured(0).remove(letters);
        if (!number.isEmpty())
            return number;
    }
    return QString();
}

void ListFilesByExtension(QStringList &files, const QString &folder, const QString &pattern)
{
    if (folder.isEmpty())
        return;
    const QRegularExpression extension(pattern, QRegularExpression::CaseInsensitiveOption);
    const QDir dir(folder);
    // Subfolders are not entered, hidden files are included, and names come in sorted order. That
    // order matters to the readers, where a later file overwrites the same day or hour of an
    // earlier one.
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        const QString suffix = info.suffix();
        // The suffix is the part after the last dot, and the dot is put back because the pattern
        // expects it. "a.csv.bak" is tested as ".bak" and does not match "^\.csv$". Matches are
        // appended; what files already holds stays.
        if (extension.match(suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix).hasMatch())
            files << info.absoluteFilePath();
    }
}

QString StationsFileName()
{
    return QDir(QFileInfo(ProgramFilePath()).absolutePath())
        .filePath(QStringLiteral("地点番号一覧.dat"));
}

bool ReadPrecipitationFolder(TXCO_INIObj &settings, TXCO_PRECList &list, bool automatic,
                             const TWeatherFileChooser &choose)
{
    const std::optional<QStringList> files = WeatherFiles(settings.PrecFolder, automatic, choose);
    if (!files)
        return false;
    // The old data is cleared only once the folder is settled, so cancelling the choice leaves the
    // list untouched.
    list.Clear();
    list.StationName.clear();
    static const QRegularExpression valueHeader(QStringLiteral("^降水量の合計"),
                                                QRegularExpression::CaseInsensitiveOption);
    for (const QString &fileName : *files) {
        const std::optional<TCsvFile> csv = LoadCsv(fileName);
        if (!csv)
            continue;
        const std::vector<THeaderCandidate> found = HeaderCandidates(*csv, 10);
        const THeaderCandidate *date = FirstEqual(found, QStringLiteral("年月日"));
        const THeaderCandidate *value = nullptr;
        // The heading only has to begin with this text, so a unit may follow it. The first match
        // in sorted order wins, which for equal headings is the leftmost column.
        for (const THeaderCandidate &c : found)
            if (!value && valueHeader.match(c.Text).hasMatch())
                value = &c;
        if (!date || !value)
            continue;
        // The station name is expected in the cell directly above the value heading. An empty cell
        // there is no candidate and leaves the name of an earlier file in place.
        for (const THeaderCandidate &c : found)
            if (c.Column == value->Column && c.Line == value->Line - 1)
                list.StationName = c.Text;
        for (int line = date->Line + 1; line < csv->Lines.size(); ++line) {
            const QStringList &fields = csv->Lines.at(line);
            const QString dateText = Field(fields, date->Column);
            const std::optional<QDate> day = ReadDate(dateText);
            if (!day)
                continue;
            // A day already read, from this file or an earlier one, is updated instead of added
            // twice: the last value wins, while the date text of the first row remains.
            TXCO_PRECItem *item = list.FindByDay(DateToDayNumber(*day));
            if (!item) {
                item = list.AddItem(false);
                item->Date = DateEntry(dateText, *day);
            }
            item->Precip.Text = Field(fields, value->Column);
            item->Precip.Value = StrToFloatSafe(item->Precip.Text);
        }
    }
    // The first and last items bound the period, which relies on the list being in day order. Both
    // limits are taken before the loop, because it adds items.
    if (list.Count() > 0) {
        const qint32 first = list.GetItem(0)->Date.Number;
        const qint32 last = list.GetItem(list.Count() - 1)->Date.Number;
        // Both ends exist already, so only the days between are tried: with 1 and 4 April read, 2
        // and 3 April are added without a value.
        for (qint32 n = first + 1; n < last; ++n) {
            if (list.FindByDay(n))
                continue;
            const QDate day = DayNumberToDate(n);
            if (day.isValid())
                list.AddItem(false)->Date = DateEntry(ShortDateText(day), day);
        }
    }
    // This runs after the gaps are filled, so added days are flagged too. The test looks at the
    // text, not the value: "0" is a valid dry day, an empty field is an error.
    for (const auto &item : list)
        item->Error =
            item->Date.Text.isEmpty() || item->Date.Number == 0 || item->Precip.Text.isEmpty();
    return true;
}

bool ReadWbgtFolder(TXCO_INIObj &settings, TXCO_WBGTList &list, bool automatic,
                    const TWeatherFileChooser &choose, const QString &stationsFile)
{
    const std::optional<QStringList> files = WeatherFiles(settings.WbgtFolder, automatic, choose);
    if (!files)
        return false;
    TXCO_LocNoList stations;
    stations.LoadFromFile(stationsFile);
    list.Clear();
    list.StationName.clear();
    for (const QString &fileName : *files) {
        const std::optional<TCsvFile> csv = LoadCsv(fileName);
        if (!csv)
            continue;
        const std::vector<THeaderCandidate> found = HeaderCandidates(*csv, 2);
        const THeaderCandidate *date = FirstEqual(found, QStringLiteral("Date"));
        const THeaderCandidate *time = FirstEqual(found, QStringLiteral("Time"));
        const THeaderCandidate *value = FirstEqual(found, QStringLiteral("WBGT"));
        if (!date || !time || !value)
            continue;
        // The station comes from the file name, not the contents. An unknown number keeps the name
        // found so far, and with several known stations the last file decides.
        if (const TXCO_LocNoItem *station =
                stations.FindByNumber(StationNumberFromFileName(fileName)))
            list.StationName = station->StationName;
        for (int line = date->Line + 1; line < csv->Lines.size(); ++line) {
            const QStringList &fields = csv->Lines.at(line);
            const QString dateText = Field(fields, date->Column);
            const std::optional<QDate> day = ReadDate(dateText);
            if (!day)
                continue;
            const QString timeText = Field(fields, time->Column);
            // Together with the day this is the item's key. The gap filling below and the
            // working-hours test in the rate calculation both count in hour x 100.
            const qint32 timeNumber = StrToIntSafe(timeText);
            TXCO_WBGTItem *item = list.FindByDayTime(DateToDayNumber(*day), timeNumber);
            if (!item) {
                item = list.AddItem(false);
                item->Date = DateEntry(dateText, *day);
                item->Time.Text = timeText;
                item->Time.Number = timeNumber;
            }
            item->Wbgt.Text = Field(fields, value->Column);
            item->Wbgt.Value = StrToFloatSafe(item->Wbgt.Text);
        }
    }
    if (list.Count() > 0) {
        const qint32 first = list.GetItem(0)->Date.Number;
        const qint32 last = list.GetItem(list.Count() - 1)->Date.Number;
        // Unlike the precipitation gaps, the first and last day are included, because a day that
        // was read may still lack some of its hours.
        for (qint32 n = first; n <= last; ++n) {
            const QDate day = DayNumberToDate(n);
            // Only April to October is filled, so a winter day without data gets no items here and
            // does not appear as a row of errors.
            if (!day.isValid() || day.month() < 4 || day.month() > 10)
                continue;
            // Hours run from 100 to 2400, with midnight as the end of its day and not as 0 of the
            // next. This completes the 24 items that Summarize requires before it evaluates a day.
            for (int hour = 1; hour <= 24; ++hour) {
                if (list.FindByDayTime(n, hour * 100))
                    continue;
                TXCO_WBGTItem *item = list.AddItem(false);
                item->Date = DateEntry(ShortDateText(day), day);
                item->Time.Text = QStringLiteral("%1:00").arg(hour);
                item->Time.Number = hour * 100;
            }
        }
    }
    // A time number of 0 is an error as well, since the hours start at 100. Filled hours are
    // flagged through their empty WBGT text.
    for (const auto &item : list)
        item->Error = item->Date.Text.isEmpty() || item->Date.Number == 0 ||
                      item->Time.Text.isEmpty() || item->Time.Number == 0 ||
                      item->Wbgt.Text.isEmpty();
    return true;
}

} // namespace zq
