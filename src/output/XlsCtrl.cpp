/*
 * Holds the workbook writers of an export, hands out sheet names that are unique within a book,
 * and links cells across sheets. A link text travels as a small CSV record: a "set" stores where a
 * value was written in the link tree, and a later "get" turns that place into a formula, so the
 * target has to be written before the cells that refer to it. Writing is suppressed on the books
 * from construction on, and the write functions lift that for their own duration and put the
 * earlier state back. The dialog folders are loaded with the controller and saved when it is
 * destroyed.
 */
#include "output/XlsCtrl.h"

#include "foundation/LibCSV.h"
#include "foundation/LibRound.h"
#include "foundation/LibText.h"
#include "foundation/Registry.h"
#include "foundation/SettingsStorage.h"
#include "foundation/SheetKinds.h"
#include "foundation/TextFile.h"
#include "foundation/TreeRecords.h"
#include "foundation/XMLNode.h"
#include "output/Printers.h"
#include "output/workbook/XlsCrtBook.h"
#include "output/workbook/XlsOleBook.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <algorithm>

namespace zq {

namespace {

const QString kExportFolder = QStringLiteral("DefExportExcelFolder");
const QString kExportFilter = QStringLiteral("DefExportExcelFilter");
const QString kImportFolder = QStringLiteral("DefImportExcelFolder");
const QString kImportFilter = QStringLiteral("DefImportExcelFilter");

// Returns a reference to the one shared source, so SetDefaultPrinterSource replaces it for
// controllers created later.
TZQXlsCtrl::TPrinterSource &PrinterSource()
{
    // The print layer's default printer: the built-in PDF printer when the system has none.
    static TZQXlsCtrl::TPrinterSource source = GetDefaultPrinterName;
    return source;
}

QString HalfLower(const QString &text)
{
    return LCMapStr(text, kMapHalfWidth | kMapLowerCase);
}

// The element of a link name, area and row; created on the way when Create is set.
TXMLNode *LinkNode(TXlsLink &link, const QString &name, int area, int row, bool create)
{
    // Area 2 and row 3 of name "x" give the path x, N2, N3; a negative area or row leaves its
    // level out. The N is there because an XML element name cannot start with a digit.
    QStringList path{name};
    if (area >= 0)
        path << QStringLiteral("N%1").arg(area);
    if (row >= 0)
        path << QStringLiteral("N%1").arg(row);
    TXMLNode *root = create ? link.ForceRoot() : link.FindRoot();
    if (!root)
        return nullptr;
    return create ? link.ForceNode(root, path) : link.FindNode(root, path);
}

// Digits of a rounding of Reference: significant digits as the magnitude of the reference.
QString LinkRoundText(uint8_t kind, int digits, const QString &reference)
{
    // A kind outside the three roundings leaves the reference unrounded.
    if (kind < kRoundHalfUp || kind > kRoundUp)
        return reference;
    static const char16_t *const functions[] = {u"ROUND", u"ROUNDDOWN", u"ROUNDUP"};
    QString places = QString::number(digits);
    // Codes just below the base ask for 1 to 4 significant digits. At base - 3 the text starts
    // with "2-INT(LOG(": for 1234 the logarithm is cut to 3, the places become -1 and ROUND gives
    // 1230. The "=0" term adds 1 for a zero value, whose logarithm would otherwise be an error.
    if (digits <= kSignificantDigitsBase - 1 && digits >= kSignificantDigitsBase - 4)
        places = QStringLiteral("%1-INT(LOG(ABS(%2)+(%2=0)))")
                     .arg(kSignificantDigitsBase - digits - 1)
                     .arg(reference);
    return QStringLiteral("%1(%2,%3)")
        .arg(QString::fromUtf16(functions[kind - 1]), reference, places);
}

} // namespace

// ---- link texts

QString FormatLinkSet(const TXlsLink &link, const QString &name, int area, int row)
{
    if (!link.Active)
        return QString();
    return QStringLiteral("\"set\",\"%1\",\"%2\",\"%3\"").arg(name).arg(area).arg(row);
}

QString FormatLinkGet(const TXlsLink &link, const QString &name, int area, int row,
                      uint8_t roundKind, int digits, int divisor)
{
    if (!link.Active)
        return QString();
    // XlsLinkFormula reads these fields by position: rounding index in 4, digits in 5, divisor in
    // 6. Change the order in both places together.
    return QStringLiteral("\"get\",\"%1\",\"%2\",\"%3\",\"%4\",\"%5\",\"%6\"")
        .arg(name)
        .arg(area)
        .arg(row)
        .arg(RoundKindToIndex(roundKind))
        .arg(digits)
        .arg(divisor);
}

QString LinkNameOfKind(const QString &name, int sheetKind)
{
    // Two of the sheet variants get a digit of their own, "x0" and "x1", so their cells do not
    // overwrite each other in the link tree; other variants share the plain name.
    const int variant = SheetKindVariant(sheetKind);
    if (variant == 0)
        return name + QStringLiteral("0");
    if (variant == 0x100)
        return name + QStringLiteral("1");
    return name;
}

QString XlsLinkFormula(TXlsLink &link, const QString &linkText, const QString &bookName,
                       const QString &sheetName, int col, int row)
{
    if (!link.Active || linkText.isEmpty())
        return QString();
    TCSVList fields;
    fields.SetCSVText(linkText);
    // Verb and name are lowered for both verbs, so a "get" finds its "set" whatever the case of
    // the letters.
    const QString verb = fields.ReadString(0, QString()).toLower();
    const QString name = fields.ReadString(1, QString()).toLower();
    const int area = fields.ReadInteger(2, 0);
    const int linkRow = fields.ReadInteger(3, 0);
    if (name.isEmpty())
        return QString();
    if (verb == u"set") {
        // A "set" creates the missing nodes and yields no formula; its effect is the stored
        // position.
        TXMLNode *node = LinkNode(link, name, area, linkRow, true);
        link.WriteString(node, bookName, QStringLiteral("bookname"));
        link.WriteString(node, sheetName, QStringLiteral("sheetname"));
        link.WriteInteger(node, col, QStringLiteral("col"));
        link.WriteInteger(node, row, QStringLiteral("row"));
        return QString();
    }
    if (verb != u"get")
        return QString();
    TXMLNode *node = LinkNode(link, name, area, linkRow, false);
    // Nothing was set under this name, area and row so far, so there is no place to refer to.
    if (!node)
        return QString();
    const QString book = link.ReadString(node, QStringLiteral("bookname"));
    QString bookPart;
    // A target in another book needs its file name in brackets after the folder: "C:/Out/b.xlsx"
    // becomes "C:/Out/[b.xlsx]". Within the same book the sheet name is enough.
    if (book != bookName) {
        const QFileInfo file(book);
        const QString folder = book.left(book.size() - file.fileName().size());
        bookPart = folder + QStringLiteral("[") + file.fileName() + QStringLiteral("]");
    }
    QString sheet = link.ReadString(node, QStringLiteral("sheetname"));
    // The reference is enclosed in apostrophes, so Excel wants those inside the sheet name
    // doubled.
    sheet.replace(QStringLiteral("'"), QStringLiteral("''"));
    QString reference =
        QStringLiteral("'%1%2'!%3%4")
            .arg(bookPart, sheet, XlsColumnLetters(link.ReadInteger(node, QStringLiteral("col"))))
            .arg(link.ReadInteger(node, QStringLiteral("row")));
    // The division comes before the rounding, so the digits apply to the scaled value: with
    // divisor 1000 the result has the form ROUND('S'!C5/1000,1). A divisor of 0 or 1 changes
    // nothing.
    const int divisor = fields.ReadInteger(6, 0);
    if (divisor > 1)
        reference = QStringLiteral("%1/%2").arg(reference).arg(divisor);
    return LinkRoundText(RoundKindFromIndex(fields.ReadInteger(4, -1)), fields.ReadInteger(5, 0),
                         reference);
}

// ---- dialogs

TExcelDialogSettings TExcelDialogSettings::Load()
{
    TExcelDialogSettings s;
    TRegistryEx reg;
    // Opened without creating it: when the key is missing, the default settings are the answer.
    if (!reg.OpenKey(OptionsKeyPath(), false))
        return s;
    s.ExportFolder = reg.ReadStringDef(kExportFolder, QString());
    s.ExportFilter = std::max(0, reg.ReadIntegerDef(kExportFilter, 0));
    s.ImportFolder = reg.ReadStringDef(kImportFolder, QString());
    s.ImportFilter = std::max(0, reg.ReadIntegerDef(kImportFilter, 0));
    reg.CloseKey();
    return s;
}

void TExcelDialogSettings::Save() const
{
    // With no file chosen, the store is not even opened. Export and import are saved independently
    // below, so using one keeps the remembered folder of the other.
    if (ExportFile.isEmpty() && ImportFile.isEmpty())
        return;
    TRegistry reg;
    reg.OpenKey(OptionsKeyPath(), true);
    if (!ExportFile.isEmpty()) {
        reg.WriteString(kExportFolder, QFileInfo(ExportFile).absolutePath());
        reg.WriteInteger(kExportFilter, ExportFilter);
    }
    if (!ImportFile.isEmpty()) {
        reg.WriteString(kImportFolder, QFileInfo(ImportFile).absolutePath());
        reg.WriteInteger(kImportFilter, ImportFilter);
    }
    reg.CloseKey();
}

QString TExcelDialogSettings::StartFolder(const QString &folder)
{
    return FolderOrMyDocuments(folder);
}

QStringList ExcelExportFilters()
{
    return {QStringLiteral("Microsoft Excel ブック (*.xlsx)"),
            QStringLiteral("Microsoft Excel 97-2003 ブック (*.xls)")};
}

QStringList ExcelImportFilters()
{
    return {QStringLiteral("Microsoft Excel ブック (*.xlsx)"),
            QStringLiteral("Microsoft Excel 97-2003 ブック (*.xls)")};
}

// ---- controller

TZQXlsCtrl::TPrinterSource TZQXlsCtrl::SetDefaultPrinterSource(TPrinterSource source)
{
    TPrinterSource previous = PrinterSource();
    // An empty source brings back the print layer's default. The previous source is returned so
    // that a caller can restore it.
    PrinterSource() = source ? std::move(source) : TPrinterSource(GetDefaultPrinterName);
    return previous;
}

// A missing progress object is replaced by a quiet one, so the rest of the class can use
// m_progress without testing it.
TZQXlsCtrl::TZQXlsCtrl(QObject *owner, std::unique_ptr<IXlsProgress> progress)
    : m_owner(owner)
    , m_progress(progress ? std::move(progress) : std::make_unique<TQuietProgress>())
    , m_xls(std::make_unique<TXlsCrtBook>(owner))
    , m_xlsx(std::make_unique<TXlsxCrtBook>(owner))
    , m_auto(std::make_unique<TXlsOleBook>(owner))
    , m_prn(std::make_unique<TXlsPrnBook>(owner))
    , m_dialogs(TExcelDialogSettings::Load())
{
    m_xls->SetValueCellObserver(this);
    // The print book is left out of this suppression.
    for (TXlsBook *book : {static_cast<TXlsBook *>(m_xls.get()), m_xlsx.get(), m_auto.get()})
        book->SetWriteSuppressed(true);
    QString printer;
    // A source that throws is treated like one without a printer, so both end in the same
    // EPrinter. As that is thrown from the constructor, the destructor does not run and no dialog
    // settings are saved.
    try {
        printer = PrinterSource()();
    } catch (const std::exception &) {
        printer.clear();
    }
    if (TrimChars(printer, kBlanks).isEmpty())
        throw EPrinter(QString::fromUtf16(kNoDefaultPrinter));
}

TZQXlsCtrl::~TZQXlsCtrl()
{
    m_progress->Close();
    // An exception that left the destructor would terminate the program.
    try {
        m_dialogs.Save();
    } catch (const std::exception &) {
        // The folders are a convenience: a settings store that cannot be written loses them.
    }
}

TXlsBook &TZQXlsCtrl::GetCrtBook(int version) const
{
    // Versions from 2007 on use the xlsx writer, earlier ones the xls writer.
    return version > 2006 ? *m_xlsx : *m_xls;
}

// The controller keeps ownership of the book; a flag that is not one of the four gives nullptr.
TXlsBook *TZQXlsCtrl::BookOfFlag(int flag) const
{
    switch (flag) {
    case xbXls:
        return m_xls.get();
    case xbXlsx:
        return m_xlsx.get();
    case xbAuto:
        return m_auto.get();
    case xbPrint:
        return m_prn.get();
    default:
        return nullptr;
    }
}

TAXType *TZQXlsCtrl::FindEntry(int kind, int number) const
{
    for (int i = 0; i < m_entries.Count(); ++i) {
        TAXType *entry = m_entries.GetItem(i);
        if (entry->Kind == kind && entry->Number == number)
            return entry;
    }
    return nullptr;
}

// Answers the same name for the same kind, number and part each time, by remembering what it gave
// out. Part 0 takes the entry's own sheet name without a check. For a later part a counter goes
// behind any "~" suffix: "Beam ~2" is split into "Beam" and "~2", and the first candidate is built
// from "Beam" and "~2^1".
QString TZQXlsCtrl::UniqueSheetName(const TAXType &entry, int part)
{
    for (int i = 0; i < m_names.Count(); ++i) {
        const TPXType *name = m_names.GetItem(i);
        if (name->Entry->Kind == entry.Kind && name->Entry->Number == entry.Number &&
            name->Part == part)
            return name->Name;
    }
    QString result = entry.SheetName;
    if (part > 0) {
        const qsizetype tilde = entry.SheetName.lastIndexOf(u'~');
        const QString suffix = tilde < 0 ? QString() : entry.SheetName.mid(tilde);
        const QString base =
            TrimRightChars(entry.SheetName.left(entry.SheetName.size() - suffix.size()), kBlanks);
        auto taken = [this, &entry](const QString &candidate) {
            // Excel does not tell sheet names apart by case, so candidates are compared folded,
            // against both the entries and the names already given out for the same book.
            const QString key = HalfLower(candidate);
            for (int i = 0; i < m_entries.Count(); ++i) {
                const TAXType *other = m_entries.GetItem(i);
                if (other->BookName == entry.BookName && HalfLower(other->SheetName) == key)
                    return true;
            }
            for (int i = 0; i < m_names.Count(); ++i) {
                const TPXType *name = m_names.GetItem(i);
                if (name->Entry->BookName == entry.BookName && HalfLower(name->Name) == key)
                    return true;
            }
            return false;
        };
        // The counter starts at 1 for each part and is not the part number. A second part moves on
        // to "^2" because the record added below makes "^1" count as taken.
        for (int n = 1;; ++n) {
            result = MakeSheetName(base, suffix + QStringLiteral("^%1").arg(n));
            if (!taken(result))
                break;
        }
    }
    auto record = std::make_unique<TPXType>();
    // The record points to the caller's entry and does not copy it, so the entry must live as long
    // as the name list is used.
    record->Entry = &entry;
    record->Name = result;
    record->Part = part;
    m_names.Add(std::move(record));
    return result;
}

QString TZQXlsCtrl::ValueCellsMessage() const
{
    if (m_valueCells.empty())
        return QString();
    QStringList cells;
    for (const TValueCell &cell : m_valueCells)
        cells << QStringLiteral("%1 %2").arg(cell.SheetName, cell.Reference);
    constexpr int kListed = 20;
    if (cells.size() > kListed) {
        // Taken before the list is cut: 25 cells give 20 lines and a last one that counts the
        // other 5.
        const qsizetype more = cells.size() - kListed;
        cells = cells.mid(0, kListed);
        cells << QStringLiteral("ほか %1 セル").arg(more);
    }
    return QStringLiteral(
               "次のセルの計算式は表計算の計算式に変換できないため、値で出力しました。\n") +
           cells.join(QLatin1Char('\n'));
}

bool IsXlsLinkActive(const TZQXlsCtrl *ctrl)
{
    return ctrl && const_cast<TZQXlsCtrl *>(ctrl)->Link().Active;
}

void WriteXlsLink(TZQXlsCtrl *ctrl, TXlsBook &book, const std::function<TXlsCellMethod *()> &cell,
                  const QString &linkText, const QString &bookName, const QString &sheetName,
                  int col, int row)
{
    if (!IsXlsLinkActive(ctrl) || linkText.isEmpty())
        return;
    // This runs before the book kind is tested, because a "set" has to record its position for
    // every kind of book, although formulas are written just to the xkAuto kind.
    const QString formula = XlsLinkFormula(ctrl->Link(), linkText, bookName, sheetName, col, row);
    if (formula.isEmpty() || book.GetKind() != xkAuto)
        return;
    const bool suppressed = book.SetWriteSuppressed(false);
    const auto restore = qScopeGuard([&] { book.SetWriteSuppressed(suppressed); });
    // The cell is asked for this late so that the callback is not run when there is no formula to
    // write.
    cell()->SetFormula(formula, QString());
}

void WriteWholeBook(TXlsBook &book, const QString &fileName, int version,
                    const std::function<void()> &write)
{
    // Uses the conditional version with an answer of true, so the book is saved unless the writer
    // throws.
    WriteWholeBookIf(book, fileName, version, [&] {
        write();
        return true;
    });
}

bool WriteWholeBookIf(TXlsBook &book, const QString &fileName, int version,
                      const std::function<bool()> &write)
{
    const QString failed = QStringLiteral("Excelのファイルを作成出来ませんでした。");
    // The folder is tested first, so an unusable target fails before a book is created.
    const QFileInfo folder(QFileInfo(fileName).absolutePath());
    if (!folder.isDir() || !folder.isWritable())
        throw EZQError(failed);
    if (book.CreateBook(fileName, version, 0) < 0)
        throw EZQError(failed);
    const bool suppressed = book.SetWriteSuppressed(false);
    bool saved = false;
    // Covers every way out from here on: the earlier suppression comes back, and a book that was
    // not saved, because the writer answered false or something threw, is closed without saving.
    const auto restore = qScopeGuard([&] {
        book.SetWriteSuppressed(suppressed);
        if (!saved)
            book.CloseBook(fileName, false);
    });
    // The new book is made current before the writer runs, as the callback gets no book passed to
    // it.
    book.SelectBook(fileName);
    if (!write())
        return false;
    if (book.CloseBook(fileName, true) < 0) {
        // The message is fetched before the throw, since leaving the function makes the guard
        // close the book once more.
        const QString message = book.GetErrorMessage(true);
        throw EZQError(message.isEmpty() ? failed : message);
    }
    // Set after the close has succeeded; setting it earlier would keep the guard from discarding a
    // book whose save failed.
    saved = true;
    return true;
}

} // namespace zq
