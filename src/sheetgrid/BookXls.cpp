// .xls books (BIFF) read through FreeXL.
#include "BookReaders.h"

#include <QFile>
#include <freexl.h>

namespace zq::detail {

namespace {

QString FreeXLCause(int code)
{
    switch (code) {
    case FREEXL_FILE_NOT_FOUND:
        return QStringLiteral("ファイルが見つかりません。");
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("メモリが不足しています。");
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return QStringLiteral("Excel 97-2003 ブックではありません。");
    case FREEXL_UNSUPPORTED_CHARSET:
        return QStringLiteral("ブックの文字コードに対応していません。");
    default:
        // Codes without a message of their own show their number, which keeps the failure
        // traceable.
        return QStringLiteral("ファイルの内容が正しくありません。（コード %1）").arg(code);
    }
}

// An open book, closed on every path.
class TXlsHandle
{
public:
    explicit TXlsHandle(const QString &fileName)
        : m_fileName(fileName)
    {
        const int rc = freexl_open(QFile::encodeName(fileName).constData(), &m_handle);
        if (rc != FREEXL_OK) {
            // A constructor that throws never gets its destructor run, so the handle must be
            // closed here by hand.
            Close();
            throw EImportFile(BookError(fileName, FreeXLCause(rc)));
        }
        unsigned int info = 0;
        // A protected book opens without an error, so it has to be asked for separately; a failed
        // query does not reject the book.
        if (freexl_get_info(m_handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK &&
            info == FREEXL_BIFF_OBFUSCATED) {
            Close();
            throw EImportFile(BookError(
                fileName, QStringLiteral("パスワードで保護されたブックは読み込めません。")));
        }
    }
    ~TXlsHandle() { Close(); }
    TXlsHandle(const TXlsHandle &) = delete;
    TXlsHandle &operator=(const TXlsHandle &) = delete;

    const void *Get() const { return m_handle; }
    // Turns a FreeXL result code into an exception naming the book; unwinding then closes the
    // handle.
    void Check(int rc) const
    {
        if (rc != FREEXL_OK)
            throw EImportFile(BookError(m_fileName, FreeXLCause(rc)));
    }
    QStringList SheetNames() const
    {
        unsigned int count = 0;
        Check(freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &count));
        QStringList names;
        for (unsigned int i = 0; i < count; ++i) {
            const char *name = nullptr;
            Check(freexl_get_worksheet_name(m_handle, (unsigned short)i, &name));
            // The name is copied into a QString, since FreeXL owns the pointer. A null name
            // becomes an empty entry rather than being skipped, which keeps list positions equal
            // to sheet indexes.
            names << QString::fromUtf8(name ? name : "");
        }
        return names;
    }

private:
    void Close()
    {
        if (m_handle)
            freexl_close(m_handle);
        // Resetting the handle lets Close run again without closing the book twice.
        m_handle = nullptr;
    }
    QString m_fileName;
    const void *m_handle = nullptr;
};

QString CellText(const FreeXL_CellValue &v)
{
    switch (v.type) {
    case FREEXL_CELL_INT:
        return QString::number(v.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return BookNumberText(v.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        return QString::fromUtf8(v.value.text_value);
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
        // FreeXL hands dates over as text with hyphens, so 2024-04-01 becomes 2024/04/01.
        return QString::fromUtf8(v.value.text_value).replace(u'-', u'/');
    case FREEXL_CELL_TIME:
        return QString::fromUtf8(v.value.text_value);
    default:
        return QString();
    }
}

} // namespace

QStringList XlsSheetNames(const QString &fileName)
{
    return TXlsHandle(fileName).SheetNames();
}

TImportTable XlsSheet(const QString &fileName, int index, const TImportProgress &progress)
{
    TXlsHandle book(fileName);
    // Must come before the cast to unsigned short below, which would turn 65536 into 0 and read
    // the wrong sheet.
    if (index < 0 || index >= book.SheetNames().size())
        throw EImportFile(BookError(fileName, QStringLiteral("シートが見つかりません。")));
    // Dimensions and cell values refer to the active worksheet, so the selection has to precede
    // both.
    book.Check(freexl_select_active_worksheet(book.Get(), (unsigned short)index));
    unsigned int rows = 0;
    unsigned short cols = 0;
    book.Check(freexl_worksheet_dimensions(book.Get(), &rows, &cols));
    TImportTable table;
    table.Cols = cols;
    table.Rows.reserve(rows);
    for (unsigned int r = 0; r < rows; ++r) {
        // Progress is reported at rows 0, 1024, 2048 and so on. A false answer aborts by
        // exception, which discards the partial table and closes the book; an empty callback is
        // skipped.
        if (progress && (r & 1023) == 0 && !progress(r, rows))
            throw EImportAborted(QStringLiteral("取り込みを中断しました。"));
        QStringList row;
        row.reserve(cols);
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue value;
            book.Check(freexl_get_cell_value(book.Get(), r, c, &value));
            // Empty cells are added as empty texts, so each row has exactly cols entries and the
            // list position is the column.
            row << CellText(value);
        }
        table.Rows.push_back(std::move(row));
    }
    return table;
}

TBookCells XlsSheetCells(const QString &fileName, int index)
{
    // FreeXL holds the sheet's whole grid of cells itself: the stored ones are taken from it.
    const TImportTable table = XlsSheet(fileName, index, {});
    TBookCells cells;
    // Keys start at 1 while the table starts at 0: the text at row 0, column 2 lands in
    // cells[1][3]. Empty texts get no entry, so a blank row doesn't appear at all.
    for (size_t r = 0; r < table.Rows.size(); ++r)
        for (qsizetype c = 0; c < table.Rows[r].size(); ++c)
            if (!table.Rows[r][c].isEmpty())
                cells[int(r) + 1][int(c) + 1] = table.Rows[r][c];
    return cells;
}

} // namespace zq::detail
