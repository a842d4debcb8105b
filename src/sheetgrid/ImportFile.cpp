/*
 * Turns CSV text and spreadsheet books into tables of cell texts, and holds the list of file types
 * that decides how a file is read. A CSV file goes from bytes to decoded text, then to records,
 * then to fields. A book goes by its extension to the .xls or the .xlsx reader, and the resulting
 * table is trimmed of its empty end. The number and date helpers at the end give the readers one
 * common text form.
 */
#include "ImportFile.h"

#include "BookReaders.h"
#include "foundation/Cp932.h"
#include "foundation/LibCSV.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <cmath>

namespace zq {

// ---------------------------------------------------------------- file types

const std::vector<TExcelFilter> &ExcelFilterTable()
{
    static const std::vector<TExcelFilter> table = {
        {QStringLiteral("すべてのファイル(*.*)"), QStringLiteral("*"), 2003, 4},
        {QStringLiteral("カンマ区切り(*.csv)"), QStringLiteral("csv"), 2003, 2},
        {QStringLiteral("XMLデータ (*.xml) "), QStringLiteral("xml"), 2003, 3},
        {QStringLiteral("Microsoft Excel ブック (*.xlsx)"), QStringLiteral("xlsx"), 2007, 0},
        {QStringLiteral("Microsoft Excel マクロ有効ブック (*.xlsm)"), QStringLiteral("xlsm"), 2007,
         1},
        {QStringLiteral("Microsoft Excel 97-2003 ブック (*.xls)"), QStringLiteral("xls"), 2003, 0},
    };
    return table;
}

// "Data.XLSX" has the suffix "xlsx" and gets that row. An unknown or missing extension falls
// through to the first row, so the all-files row has to stay at the front of the table.
const TExcelFilter &ExcelFilterOfFile(const QString &fileName)
{
    const QString ext = QFileInfo(fileName).suffix().toLower();
    const auto &table = ExcelFilterTable();
    for (const TExcelFilter &row : table)
        if (row.Extension == ext)
            return row;
    return table.front();
}

QString ExcelDialogFilter(std::initializer_list<int> kinds)
{
    QStringList parts;
    // Kind 0 belongs to both xlsx and xls, so asking for it offers two entries; kind 2 alone gives
    // "カンマ区切り(*.csv)|*.csv".
    for (const TExcelFilter &row : ExcelFilterTable())
        if (std::find(kinds.begin(), kinds.end(), row.Kind) != kinds.end())
            parts << row.Caption << QStringLiteral("*.") + row.Extension;
    return parts.join(u'|');
}

bool IsBookFile(const QString &fileName)
{
    const TExcelFilter &row = ExcelFilterOfFile(fileName);
    return row.Kind == 0 || row.Kind == 1;
}

// ---------------------------------------------------------------- CSV

QString DecodeImportText(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    // FF and FE cannot occur in valid UTF-8, so testing this mark first takes nothing from the
    // check below. The two mark bytes are cut off before decoding.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE
                                                          : QStringConverter::Utf16BE);
        return utf16.decode(QByteArrayView(bytes).sliced(2));
    }
    // UTF-8 has to be tried before CP932: its strict byte patterns expose a wrong guess, while
    // CP932 would accept many UTF-8 texts as other characters. Plain ASCII text reads the same
    // either way.
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return Cp932Decode(bytes);
}

// Scans once and cuts at line breaks outside quotes; quotes stay in the records for the field
// splitter. A quoted "a, line break, b" followed by ,c is therefore one record. A quote left open
// makes the rest of the text one record.
QStringList SplitCsvRecords(const QString &text)
{
    QStringList records;
    const qsizetype n = text.size();
    const QChar *p = text.constData();
    qsizetype start = 0;
    bool inQuote = false;
    // True while only blanks, commas or control characters have come since the field began. Only
    // then does a quote open a quoted field; in ab"c it is an ordinary character.
    bool fieldStart = true;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i].unicode();
        if (inQuote) {
            if (c == u'"') {
                // A doubled quote stands for one quote character, so both are skipped and the
                // field stays open.
                if (i + 1 < n && p[i + 1] == u'"')
                    ++i;
                else
                    inQuote = false, fieldStart = true;
            }
            continue;
        }
        if (c == u'\r' || c == u'\n') {
            records << text.mid(start, i - start);
            if (c == u'\r' && i + 1 < n && p[i + 1] == u'\n')
                ++i;
            start = i + 1;
            fieldStart = true;
        } else if (c == u'"' && fieldStart) {
            inQuote = true;
        } else if (c == u',' || c < 0x20) {
            fieldStart = true;
        } else if (c != u' ') {
            fieldStart = false;
        }
    }
    // For "a" plus a line break, start equals n and nothing is added, leaving one record. An empty
    // text still gets its one empty record.
    if (start < n || records.isEmpty())
        records << text.mid(start);
    return records;
}

TImportTable CsvTableOfText(const QString &text, const TImportProgress &progress)
{
    const QStringList records = SplitCsvRecords(text);
    TImportTable table;
    table.Cols = 2;
    table.Rows.reserve(size_t(records.size()));
    TCSVList fields;
    const qint64 total = records.size();
    for (qint64 i = 0; i < total; ++i) {
        // Progress is asked at records 0, 1024, 2048 and so on, so an abort takes effect only at
        // those points. The closing call after the loop ignores the answer.
        if (progress && (i & 1023) == 0 && !progress(i, total))
            throw EImportAborted(QStringLiteral("取り込みを中断しました。"));
        fields.SetCSVText(records[i]);
        table.Cols = std::max(table.Cols, int(fields.size()));
        table.Rows.push_back(std::move(fields));
        // The list was moved into the table, so a fresh one is made rather than relying on what
        // the move left behind.
        fields = TCSVList();
    }
    if (progress)
        progress(total, total);
    return table;
}

TImportTable ReadCsvTable(const QString &fileName, const TImportProgress &progress)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EImportFile(QStringLiteral("ファイル「%1」を開けません。\n%2")
                              .arg(QFileInfo(fileName).fileName(), file.errorString()));
    return CsvTableOfText(DecodeImportText(file.readAll()), progress);
}

// ---------------------------------------------------------------- books

QStringList ReadBookSheetNames(const QString &fileName)
{
    // Only "xls" takes the old-format reader; xlsx, xlsm and even an unknown extension go to the
    // other one.
    if (ExcelFilterOfFile(fileName).Extension == u"xls")
        return detail::XlsSheetNames(fileName);
    return detail::XlsxSheetNames(fileName);
}

TImportTable ReadBookSheet(const QString &fileName, int index, const TImportProgress &progress)
{
    TImportTable table = ExcelFilterOfFile(fileName).Extension == u"xls"
                             ? detail::XlsSheet(fileName, index, progress)
                             : detail::XlsxSheet(fileName, index, progress);
    detail::TrimTable(table);
    return table;
}

TBookCells ReadBookSheetCells(const QString &fileName, int index)
{
    return ExcelFilterOfFile(fileName).Extension == u"xls"
               ? detail::XlsSheetCells(fileName, index)
               : detail::XlsxSheetCells(fileName, index);
}

QString BookNumberText(double value)
{
    // Whole numbers below 1e15 fit qint64 exactly and print without an exponent. Others get 15
    // significant digits, which hides binary rounding: 0.1 + 0.2 gives "0.3", and 1e20 gives
    // "1E+20".
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    QString text = QString::number(value, 'g', 15);
    return text.toUpper();
}

QString BookDateText(double serial, bool withTime)
{
    // Serial 60 is the 29th of February 1900 the 1900 system counts but that never was.
    const QDate base = serial < 61 ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
    // The whole part counts days and the fraction is the time of day: 45292.5 is 2024/01/01
    // 12:00:00.
    const double whole = std::floor(serial);
    const QDate date = base.addDays(qint64(whole));
    const int seconds = int(std::lround((serial - whole) * 86400.0));
    const QString day = date.toString(QStringLiteral("yyyy/MM/dd"));
    if (!withTime)
        return day;
    // A fraction just under 1 can round to 86400 seconds, which would wrap to 00:00:00 of the same
    // day; the cap gives 23:59:59 instead.
    const QString time =
        QTime(0, 0).addSecs(std::min(seconds, 86399)).toString(QStringLiteral("hh:mm:ss"));
    return whole == 0 ? time : day + u' ' + time;
}

namespace detail {

// Drops empty rows from the end only, so an empty row between filled ones remains and keeps the
// row numbers. Cols is then counted again from the shortened rows, and is 0 for a table without
// text.
void TrimTable(TImportTable &table)
{
    while (!table.Rows.empty()) {
        const QStringList &last = table.Rows.back();
        if (std::any_of(last.begin(), last.end(), [](const QString &s) { return !s.isEmpty(); }))
            break;
        table.Rows.pop_back();
    }
    int cols = 0;
    for (QStringList &row : table.Rows) {
        while (!row.isEmpty() && row.back().isEmpty())
            row.removeLast();
        cols = std::max(cols, int(row.size()));
    }
    table.Cols = cols;
}

QString BookError(const QString &fileName, const QString &cause)
{
    // Both texts go into one arg call, so a "%2" within the file name is not taken for a
    // placeholder.
    return QStringLiteral("「%1」をExcelブックとして読み込めません。\n%2")
        .arg(QFileInfo(fileName).fileName(), cause);
}

} // namespace detail

} // namespace zq
