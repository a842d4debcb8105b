/*
 * Connects named variables with workbook cells, from reading the book to storing the finished
 * links. A TLinkBook reads its sheet names when opened and each sheet's table on first use, so its
 * file has to stay in place while the book lives. ReadLinkValues and ReadVariableTable draw on it
 * through CellText, the one to refresh values and the other to import names and positions. For a
 * single link the order is PickCell, then CheckLinkPick, and WriteBackLinks once the working list
 * is to replace the caller's.
 */
#include "XlsLinks.h"

#include "controls/OleStorage.h"
#include "foundation/Cp932.h"
#include "foundation/LibNumber.h"
#include "foundation/LibText.h"
#include "foundation/StationText.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace zq {

// ---------------------------------------------------------------- visiting in sheet order

TLnkCellLink::TLnkCellLink(const TLnkCellList &links)
{
    // Copies bare pointers, so the list must outlive this view and keep its links while the view
    // is in use.
    for (const auto &link : links)
        Add(link.get());
}

// The callback exchanges two items only when the first belongs after the second; equal ones stay.
// Positions are compared as text, not as numbers, so "$B$10" comes before "$B$2". That is enough
// to bring the links of one sheet together.
void TLnkCellLink::SortBySheet()
{
    ShellSort(*this, Count(), [](TLnkCellLink &list, int i, int j) {
        const TLnkCellObj *a = list.GetItem(i);
        const TLnkCellObj *b = list.GetItem(j);
        int c = Cp932Compare(a->SecondText, b->SecondText);
        if (c == 0)
            c = Cp932Compare(a->Position, b->Position);
        if (c == 0)
            c = Cp932Compare(a->Name, b->Name);
        if (c <= 0)
            return false;
        list.Exchange(i, j);
        return true;
    });
}

// ---------------------------------------------------------------- positions and names

namespace {

// Letters have no zero, hence the col - 1. Column 28 gives 27 / 26 = 1 for "A" and 27 % 26 = 1 for
// "B", so "AB". Two letters end at 702, "ZZ"; a larger column would run past "Z" in the first
// place.
QString ColumnLetters(int col)
{
    QString letters;
    const int first = (col - 1) / 26;
    if (first > 0)
        letters += QChar(u'A' + first - 1);
    letters += QChar(u'A' + (col - 1) % 26);
    return letters;
}

} // namespace

QString CellPosText(int Col, int Row)
{
    if (Col <= 0)
        return QStringLiteral("$%1:$%1").arg(Row);
    const QString letters = ColumnLetters(Col);
    if (Row > 0)
        return QStringLiteral("$%1$%2").arg(letters).arg(Row);
    return QStringLiteral("$%1:$%1").arg(letters);
}

// Whole rows and columns such as "$3:$3" or "$B:$B" do not match, so a link to one has no cell to
// read. The limits of three letters and seven digits keep both numbers well inside an int.
std::optional<std::pair<int, int>> ParseCellPos(const QString &position)
{
    static const QRegularExpression cell(QStringLiteral("^\\$?([A-Za-z]{1,3})\\$?([0-9]{1,7})$"));
    const auto m = cell.match(position.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    int col = 0;
    // Reads the letters as base 26 digits from 1 to 26: "AB" is 1 * 26 + 2 = 28.
    for (QChar c : m.captured(1).toUpper())
        col = col * 26 + (c.unicode() - u'A' + 1);
    const int row = m.captured(2).toInt();
    if (row <= 0)
        return std::nullopt;
    return std::make_pair(col, row);
}

QString CheckXlsLinkName(const QString &text, const TLnkCellList &links, const TLnkCellObj *editing)
{
    // Has to come before the next test, as front() needs a text that is not empty.
    if (TrimControls(text).isEmpty())
        return QStringLiteral("変数名を指定してください。");
    // Looks at the untrimmed text, so a leading blank is judged as the first character. The
    // comparison below trims both names.
    if (IsForbiddenNameStart(text.front()))
        return QStringLiteral("数字または記号から始まる変数名は使えません。");
    const QString folded = xlscells::TXlsVarList::Fold(text.trimmed());
    for (const auto &link : links)
        if (link.get() != editing && xlscells::TXlsVarList::Fold(link->Name.trimmed()) == folded)
            return QStringLiteral("変数名%1は既に使用されています。").arg(link->Name);
    return QString();
}

// ---------------------------------------------------------------- the workbook

TLinkBook::~TLinkBook() = default;

// Looks only at the first bytes: any zip file counts as "xlsx" and any compound file as "xls".
// Whether it is a workbook shows when it is read.
QString TLinkBook::BookKindOf(const QByteArray &bytes)
{
    if (bytes.startsWith("PK\x03\x04"))
        return QStringLiteral("xlsx");
    if (IsCompoundFile(bytes))
        return QStringLiteral("xls");
    return QString();
}

std::unique_ptr<TLinkBook> TLinkBook::FromFile(const QString &fileName)
{
    // The constructor is private, so std::make_unique cannot be used here.
    std::unique_ptr<TLinkBook> book(new TLinkBook);
    book->m_fileName = fileName;
    book->m_sheets = ReadBookSheetNames(fileName);
    return book;
}

// The readers take a file name, so the bytes go to a temporary file first. It keeps the base name
// given, with the extension the bytes call for.
std::unique_ptr<TLinkBook> TLinkBook::FromDocument(const QByteArray &bytes, const QString &name)
{
    const QString kind = BookKindOf(bytes);
    QString base = QFileInfo(name).completeBaseName();
    // Drops path separators and the other characters Windows forbids in file names. A name with
    // nothing left, or one starting with a dot, becomes "book".
    base.remove(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]")));
    if (base.isEmpty() || base.startsWith(u'.'))
        base = QStringLiteral("book");
    if (kind.isEmpty())
        throw EImportFile(
            QStringLiteral("「%1」をExcelブックとして読み込めません。\n%2")
                .arg(QFileInfo(name).fileName(), QStringLiteral("ブックの形式ではありません。")));
    auto dir = std::make_unique<QTemporaryDir>();
    const QString file = dir->filePath(base + u'.' + kind);
    QFile out(file);
    if (!dir->isValid() || !out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        throw EZQError(QStringLiteral("一時ファイルを作成できません。"));
    // Closing flushes the data, which FromFile reads back at once through the file name.
    out.close();
    std::unique_ptr<TLinkBook> book = FromFile(file);
    // The book takes over the directory because sheets are read from it later; otherwise it would
    // be deleted on return. If FromFile throws, the directory goes with dir.
    book->m_dir = std::move(dir);
    return book;
}

int TLinkBook::SheetIndex(const QString &name) const
{
    for (int i = 0; i < m_sheets.size(); ++i)
        if (m_sheets[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Each table is read once and kept. Adding to a std::map does not move its elements, so references
// handed out earlier stay valid. When the reading throws, nothing is stored and the next call
// tries again.
const TImportTable &TLinkBook::Sheet(int index)
{
    auto it = m_tables.find(index);
    if (it == m_tables.end())
        it = m_tables.emplace(index, ReadBookSheet(m_fileName, index)).first;
    return it->second;
}

TBookCells TLinkBook::SheetCells(int index) const
{
    return ReadBookSheetCells(m_fileName, index);
}

// May load the sheet, hence not const. Rows can differ in length, so the column is checked against
// its own row.
QString TLinkBook::CellText(int sheet, int col, int row)
{
    const TImportTable &table = Sheet(sheet);
    if (row < 1 || size_t(row) > table.Rows.size())
        return QString();
    const QStringList &cells = table.Rows[size_t(row - 1)];
    return col >= 1 && col <= cells.size() ? cells[col - 1] : QString();
}

// ---------------------------------------------------------------- values

std::optional<QString> LinkValueText(const QString &text, bool textValues)
{
    if (textValues) {
        QString value = text;
        value.remove(u'\r');
        value.remove(u'\n');
        return value;
    }
    Extended number = 0;
    // The number serves only as a test: "1,234" is returned with its comma. An empty text passes
    // as an empty value.
    if (!text.isEmpty() && !TryGroupedToFloat(text, number))
        return std::nullopt;
    return text;
}

// Sorts a separate view, so the caller's list keeps its order, and a sheet is looked up once per
// run of links with the same sheet name.
void ReadLinkValues(TLinkBook &book, TLnkCellList &links, bool textValues)
{
    TLnkCellLink order(links);
    order.SortBySheet();
    QString lastSheet;
    int sheet = -1;
    for (int i = 0; i < order.Count(); ++i) {
        TLnkCellObj *link = order[i];
        if (link->SecondText.trimmed().isEmpty()) {
            link->Value.clear();
            continue;
        }
        if (sheet < 0 || link->SecondText != lastSheet) {
            lastSheet = link->SecondText;
            sheet = book.SheetIndex(lastSheet);
            if (sheet < 0)
                throw EZQError(QStringLiteral("シート「%1」がブックにありません。").arg(lastSheet));
        }
        const auto pos = ParseCellPos(link->Position);
        std::optional<QString> value;
        // A failure here empties this one value and the loop goes on, while the missing sheet
        // above is thrown outside the try and ends the whole run.
        try {
            if (pos)
                value = LinkValueText(book.CellText(sheet, pos->first, pos->second), textValues);
        } catch (const EZQError &) {
            value.reset();
        }
        link->Value = value.value_or(QString());
    }
}

// ---------------------------------------------------------------- the variable table

namespace {

// Must itself be in half width and upper case, as sheet names are mapped to that form before the
// comparison.
const QString kVarSheet = QStringLiteral("EXCEL変数");

struct THeader
{
    int Row = 0, NameCol = 0, SheetCol = 0, PosCol = 0;
};

// Gathers the filled cells of A1:Z5 and looks the three headings up by name. They may stand in any
// column order with others between them, but must share a row.
std::optional<THeader> FindHeader(TLinkBook &book, int sheet)
{
    xlscells::TXlsCellList cells;
    for (int row = 1; row <= 5; ++row)
        for (int col = 1; col <= 26; ++col) {
            const QString text = book.CellText(sheet, col, row).trimmed();
            if (text.isEmpty())
                continue;
            xlscells::TXlsCell *cell = cells.AddCell(true);
            cell->Text = text;
            cell->Col = col;
            cell->Row = row;
        }
    cells.SortByName();
    const xlscells::TXlsCell *name = cells.FindByName(QStringLiteral("変数名"));
    const xlscells::TXlsCell *sheetName = cells.FindByName(QStringLiteral("シート名"));
    const xlscells::TXlsCell *pos = cells.FindByName(QStringLiteral("セル位置"));
    if (!name || !sheetName || !pos || name->Row != sheetName->Row || name->Row != pos->Row)
        return std::nullopt;
    return THeader{name->Row, name->Col, sheetName->Col, pos->Col};
}

} // namespace

// The result is emptied only once a sheet with headers turns up, so without one Found is false and
// the old links remain; callers must test Found first.
void ReadVariableTable(TLinkBook &book, TXlsVarTable &result)
{
    result.Found = false;
    for (int s = 0; s < book.SheetNames().size(); ++s) {
        if (LCMapStr(book.SheetNames()[s], kMapHalfWidth | kMapUpperCase) != kVarSheet)
            continue;
        const auto header = FindHeader(book, s);
        if (!header)
            continue;
        result.Found = true;
        result.Links.Clear();
        result.Duplicate.clear();
        result.Refused.clear();
        // Made anew for each sheet, so a name is a duplicate only within its own sheet.
        xlscells::TXlsVarList read;
        int blanks = 0;
        // Ends even without a closing mark, since CellText gives empty texts below the used range
        // and ten blank rows follow.
        for (int row = header->Row + 1; blanks < 10; ++row) {
            const QString name = book.CellText(s, header->NameCol, row).trimmed();
            const QString sheet = book.CellText(s, header->SheetCol, row).trimmed();
            const QString pos = book.CellText(s, header->PosCol, row).trimmed();
            if (name.isEmpty() && sheet.isEmpty() && pos.isEmpty()) {
                ++blanks;
                continue;
            }
            blanks = 0;
            // The rules of a typed name hold, so that no invalid name reaches a formula.
            if (name.isEmpty() || IsForbiddenNameStart(name.front())) {
                result.Refused << (name.isEmpty() ? QStringLiteral("（%1行目）").arg(row) : name);
                continue;
            }
            if (!read.Remember(name)) {
                // Links read before the duplicate stay in the result, and only this sheet's
                // reading stops.
                result.Duplicate = name;
                break;
            }
            result.Links.AddLink(5, name, nullptr, QString(), sheet, pos);
        }
    }
}

QString VariableTableMessage(const TXlsVarTable &table)
{
    QStringList parts;
    if (!table.Duplicate.isEmpty())
        parts << QStringLiteral("重複する内容があります、Excel変数表を確認してください。\r\n[%1]")
                     .arg(table.Duplicate);
    // The separator closes and reopens the brackets, so names 1A and 2B are shown as "[1A] [2B]".
    if (!table.Refused.isEmpty())
        parts << QStringLiteral("数字または記号から始まる変数名、空白の変数名は取り込みません"
                                "でした。\r\n[%1]")
                     .arg(table.Refused.join(QStringLiteral("] [")));
    return parts.join(QStringLiteral("\r\n"));
}

} // namespace zq

namespace zq {

// Sheet counts from 0, column and row from 1. The sheet, position and value are set only at the
// end, so a failed pick carries nothing but its Error. An empty cell is a valid pick.
TXlsCellPick PickCell(TLinkBook &book, int sheet, int col, int row, bool textValues)
{
    TXlsCellPick pick;
    if (sheet < 0 || sheet >= book.SheetNames().size()) {
        pick.Error = QStringLiteral("シート名が取得できません。");
        return pick;
    }
    // 702 is column "ZZ", the last that CellPosText can write.
    if (col < 1 || col > 702 || row < 1) {
        pick.Error = QStringLiteral("セルの位置が取得できません。");
        return pick;
    }
    QString value;
    try {
        value = book.CellText(sheet, col, row);
    } catch (const EZQError &) {
        pick.Error = QStringLiteral("値が取得できません。");
        return pick;
    }
    while (!value.isEmpty() && value.back().isSpace())
        value.chop(1);
    if (!value.isEmpty()) {
        const auto shown = LinkValueText(value, textValues);
        if (!shown) {
            pick.Error = QStringLiteral("値が数値形式ではありません。");
            return pick;
        }
        value = *shown;
    }
    pick.Sheet = book.SheetNames()[sheet];
    pick.Position = CellPosText(col, row);
    pick.Value = value;
    return pick;
}

QString CheckLinkPick(const TXlsCellPick &pick, const QString &name, const TLnkCellList &links,
                      const TLnkCellObj *editing)
{
    // The test for an empty sheet also refuses a pick that was never made and so has no Error.
    if (!pick.Error.isEmpty() || pick.Sheet.isEmpty())
        return QStringLiteral("値取得可能なセルを指定してください。");
    return CheckXlsLinkName(name, links, editing);
}

void WriteBackLinks(const TLnkCellList &working, TLnkCellList &target)
{
    // With the same list on both sides, Clear would drop the links before they are copied.
    if (&working == &target)
        return;
    target.Clear();
    for (const auto &link : working)
        target.AddLink(5, link->Name, nullptr, link->Value, link->SecondText, link->Position);
    target.Sort();
}

} // namespace zq
