// Reading "STEELMST.CSV" into the rebar and steel lists, and the look-ups by bisection.
#include "SteelMst.h"

#include "foundation/Cp932.h"
#include "foundation/LibCSV.h"
#include "foundation/LibNumber.h"
#include "foundation/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace zq {

namespace {

// Ordinal comparison of two lists of texts, field by field, on their CP932 bytes.
int CompareTexts(std::initializer_list<const QString *> a, std::initializer_list<const QString *> b)
{
    // Both lists must hold the same number of fields, because only the first one bounds the loop.
    auto j = b.begin();
    for (const QString *x : a) {
        if (const int c = Cp932Compare(*x, **j++); c != 0)
            return c;
    }
    return 0;
}

// The five fields of a line; missing trailing fields read as empty texts.
TCSVList SplitLine(const QString &line)
{
    TCSVList fields;
    // The added commas make sure that fields 0 to 4 exist: "SE,D13" is split as "SE,D13,,,,,".
    fields.SetCSVText(line + QStringLiteral(",,,,,"));
    return fields;
}

} // namespace

std::optional<QStringList> ReadSteelMasterLines(const QString &folder)
{
    const QString name = QDir(folder).filePath(QString::fromUtf16(SteelMasterFile));
    const QFileInfo info(name);
    // A missing file is an ordinary case and answers nullopt; a folder of that name or a failing
    // read raises an error instead.
    if (!info.exists())
        return std::nullopt;
    QFile file(name);
    if (info.isDir() || !file.open(QIODevice::ReadOnly))
        throw EFileError(
            QStringLiteral("鋼材マスタ「%1」を読み込めません。\n%2")
                .arg(QDir::toNativeSeparators(name),
                     info.isDir() ? QStringLiteral("フォルダです。") : file.errorString()));
    const QByteArray bytes = file.readAll();
    // readAll hands back what it got before an error, so without this test a cut-off file would
    // pass as a complete list.
    if (file.error() != QFileDevice::NoError)
        throw EFileError(QStringLiteral("鋼材マスタ「%1」を読み込めません。\n%2")
                             .arg(QDir::toNativeSeparators(name), file.errorString()));
    // CR LF comes first in the pattern, so the pair counts as one break and not as two with an
    // empty line between.
    QStringList lines = Cp932Decode(bytes).split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    // The break after the last line ends it; it starts no line of its own.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

void TKKLst::LoadFrom(const QString &folder)
{
    // The lines are read before Clear, so a missing file or a raised error leaves the old rows in
    // place. An existing but empty file does empty the list.
    const std::optional<QStringList> lines = ReadSteelMasterLines(folder);
    if (!lines)
        return;
    Clear();
    for (const QString &line : *lines) {
        const TCSVList f = SplitLine(line);
        const QString kind = f.ReadString(0, QString());
        // Only rebar rows are taken here, whereas TZZLst takes each line whatever its kind.
        if (kind != u"SE" && kind != u"SR")
            continue;
        auto row = std::make_unique<TKKObj>();
        row->Kind = kind;
        row->Name = f.ReadString(1, QString());
        row->Mass = f.ReadString(4, QString());
        row->Key = StrToFloatSafe(row->Name);
        Add(std::move(row));
    }
    // Find bisects, so the list has to be sorted again whenever rows have been added.
    SortByKey();
}

void TKKLst::SortByKey()
{
    // The callback does the exchange itself and answers whether it made one. Order follows the
    // texts and not the numeric Key, so "D10" comes before "D6".
    Sort([](auto &list, int i, int j) {
        const TKKObj &a = *list[i], &b = *list[j];
        if (CompareTexts({&a.Kind, &a.Name}, {&b.Kind, &b.Name}) <= 0)
            return false;
        list.Exchange(i, j);
        return true;
    });
}

const TKKObj *TKKLst::Find(const QString &kind, const QString &name) const
{
    // The comparison must use the same fields in the same order as SortByKey, or the bisection
    // would miss rows that are present.
    const int at = BinarySearch(0, [&](const auto &list, int i, int) {
        const TKKObj &a = *list[i];
        return CompareTexts({&a.Kind, &a.Name}, {&kind, &name});
    });
    return at < 0 ? nullptr : GetItem(at);
}

std::optional<QString> TKKLst::FindMass(const QString &name) const
{
    // The order of the kinds matters: a name present under both gets the mass of its "SE" row.
    for (const QString &kind : {QStringLiteral("SE"), QStringLiteral("SR")})
        if (const TKKObj *row = Find(kind, name))
            return row->Mass;
    return std::nullopt;
}

void TZZLst::LoadFrom(const QString &folder)
{
    const std::optional<QStringList> lines = ReadSteelMasterLines(folder);
    if (!lines)
        return;
    // As in TKKLst, the old rows go only once the new lines have been read.
    Clear();
    for (const QString &line : *lines) {
        const TCSVList f = SplitLine(line);
        auto row = std::make_unique<TZZObj>();
        row->Kind = f.ReadString(0, QString());
        row->Dim1 = f.ReadString(1, QString());
        row->Dim2 = f.ReadString(2, QString());
        row->Dim3 = f.ReadString(3, QString());
        row->Mass = f.ReadString(4, QString());
        row->Key1 = StrToFloatSafe(row->Dim1);
        row->Key2 = StrToFloatSafe(row->Dim2);
        row->Key3 = StrToFloatSafe(row->Dim3);
        Add(std::move(row));
    }
    SortByKey();
}

void TZZLst::SortByKey()
{
    Sort([](auto &list, int i, int j) {
        const TZZObj &a = *list[i], &b = *list[j];
        // Kind decides first, then the three dimensions from left to right, each compared as text;
        // Find depends on this same order.
        if (CompareTexts({&a.Kind, &a.Dim1, &a.Dim2, &a.Dim3},
                         {&b.Kind, &b.Dim1, &b.Dim2, &b.Dim3}) <= 0)
            return false;
        list.Exchange(i, j);
        return true;
    });
}

const TZZObj *TZZLst::Find(const QString &kind, const QString &dim1, const QString &dim2,
                           const QString &dim3) const
{
    const int at = BinarySearch(0, [&](const auto &list, int i, int) {
        const TZZObj &a = *list[i];
        return CompareTexts({&a.Kind, &a.Dim1, &a.Dim2, &a.Dim3}, {&kind, &dim1, &dim2, &dim3});
    });
    return at < 0 ? nullptr : GetItem(at);
}

const TZZObj *TZZLst::FindSection(const QString &kind, const QString &section) const
{
    static const QRegularExpression separators(QStringLiteral("[x×*＊]"));
    // "100x50*5" gives "100", "50" and "5", and "300" gives "300" with two empty dimensions. The
    // parts are not trimmed, so blanks around a separator take part in the look-up.
    QStringList parts = section.split(separators);
    while (parts.size() < 3)
        parts.append(QString());
    // More than three parts name no section: three empty dimensions are looked for.
    if (parts.size() > 3)
        parts = {QString(), QString(), QString()};
    return Find(kind, parts[0], parts[1], parts[2]);
}

} // namespace zq
