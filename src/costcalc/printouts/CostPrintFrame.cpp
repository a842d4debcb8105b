/*
 * Runs the collection and the output that the cost print dialogs have in common, and leaves the
 * lists and sheet writers to virtual methods. CollectItems walks the tree once, keeps the lists
 * for later commands and sets Tag 1 on the checked kinds with items. PrintKinds and ExcelKinds go
 * by these tags, so a collection has to come before them. Printing gives each kind a book of its
 * own, whereas the Excel run puts the kinds into one book. Abort may be set whenever events are
 * pumped and is therefore tested again after such points.
 */
#include "costcalc/printouts/CostPrintFrame.h"

#include "controls/TrNodeRules.h"
#include "controls/VstTree.h"
#include "costcalc/costsheet/SethubiSheet.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "foundation/LibText.h"
#include "foundation/SheetKinds.h"
#include "output/XlsCtrl.h"
#include "output/workbook/XlsPrnBook.h"
#include "sheetgrid/SheetLayoutBlocks.h"

#include <QScopeGuard>

namespace zq::printouts {

namespace {

// Compares the editor type and not the sheet kind itself, so different kinds that share the price
// sheet's editor count alike.
bool HasPriceSheet(const TTrObj &obj)
{
    if (!obj.LsList)
        return false;
    for (int i = 0; i < obj.LsList->Count(); ++i)
        if (SheetKindEditor((*obj.LsList)[i]->LsTyp) == costsheet::kPriceSheetType)
            return true;
    return false;
}

// Descends through levels below 4 and tests a node at level 4 or deeper by itself, without looking
// at its children. A child without an object is passed over together with its branch.
bool PriceSheetBelow(const TVstNode *node)
{
    for (const TVstNode *child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
        const TTrObj *obj = GetTrObj(child);
        if (!obj)
            continue;
        if (obj->TrLvl < 4) {
            if (PriceSheetBelow(child))
                return true;
        } else if (obj->TrISlt != 0 && HasPriceSheet(*obj)) {
            return true;
        }
    }
    return false;
}

} // namespace

// Keeps the name readable by widening the characters instead of dropping them: "A/B" becomes
// "A／B".
QString SafeDocumentName(const QString &name)
{
    return ToFullWidthChars(name, QString::fromUtf16(kNameUnsafeChars));
}

TCostProject ReadCostProject(TDbZQ &db)
{
    TCostProject p;
    db.OpenWorkTables();
    // The guard closes the tables on an exception too; the values are copied into the result
    // before that.
    const auto close = qScopeGuard([&db] { db.CloseWorkTables(); });
    TTblATW &atw = *db.TblATW;
    p.KojiName = atw.GetString(atw.IndexOfField(QStringLiteral("KOJINAME")));
    p.KojiUpCount = atw.GetSmallint(atw.IndexOfField(QStringLiteral("KOJIUPCOUNT")));
    return p;
}

// The search starts below the first node, which is not tested itself.
bool HasPriceSheetNode(const TVstTree &tree)
{
    const TVstNode *first = tree.GetFirst();
    return first && PriceSheetBelow(first);
}

TCostPrintFrame::TCostPrintFrame(TDbZQ &db, const QStringList &defaultNames)
    : Db(db)
{
    for (const QString &name : defaultNames) {
        TCostPrintKind kind;
        kind.DefaultName = kind.SheetName = kind.DisplayName = kind.Title = name;
        Kinds.push_back(kind);
    }
}

TCostPrintFrame::~TCostPrintFrame() = default;

// Settles the names kind by kind, since each sheet name depends on the names before it. Three
// kinds called "表" get the sheets "表", "表~2" and "表~3".
void TCostPrintFrame::SetFormNames(const std::vector<TOwnName> &own)
{
    // Width and case do not make names different here: "ＡＢＣ" and "abc" count as the same name.
    const auto same = [](const QString &text) {
        return LCMapStr(text, kMapHalfWidth | kMapLowerCase);
    };
    for (size_t k = 0; k < Kinds.size(); ++k) {
        TCostPrintKind &kind = Kinds[k];
        // A kind beyond the end of the given names gets an unset one and so keeps its default.
        const TOwnName o = k < own.size() ? own[k] : TOwnName{};
        QString name;
        if (o.Flag && !o.Text.trimmed().isEmpty())
            name = MakeSheetName(o.Text.trimmed());
        if (name.isEmpty())
            name = kind.DefaultName;
        kind.DisplayName = name;
        int count = 0;
        // Compares display names, because the sheet names already carry their "~2" and would hide
        // a third namesake.
        for (size_t e = 0; e < k; ++e)
            if (same(Kinds[e].DisplayName) == same(name))
                ++count;
        kind.SheetName = count == 0 ? name : name + QStringLiteral("~%1").arg(count + 1);
        // The title takes the option's text untrimmed, unlike the sheet name.
        kind.Title = o.Flag ? o.Text : kind.DefaultName;
    }
}

bool TCostPrintFrame::AnyChecked() const
{
    for (const TCostPrintKind &kind : Kinds)
        if (kind.Checked)
            return true;
    return false;
}

bool TCostPrintFrame::Available() const
{
    return AnyChecked() && Tree && HasPriceSheetNode(*Tree);
}

TLsObj *TCostPrintFrame::PickedSheet(const TTrObj &node, int editorType)
{
    return costsheet::PickedSheet(node, editorType);
}

void TCostPrintFrame::WithCostSheet(int mode,
                                    const std::function<void(costsheet::TSethubiSheet &)> &fill)
{
    if (Sheet) {
        fill(*Sheet);
        return;
    }
    // Tree must be set here; during a collection it is, since the nodes come from it.
    costsheet::TSethubiSheet hidden(Db, *Tree, costsheet::TCostMode(mode));
    hidden.Setup();
    fill(hidden);
    // The hidden sheet is gone when this method returns, so its modified state has to be passed on
    // now.
    if (hidden.Modified)
        Db.Modified = true;
}

void TCostPrintFrame::Show(const QString &text) const
{
    if (ShowName)
        ShowName(text);
}

void TCostPrintFrame::PumpEvents() const
{
    if (Pump)
        Pump();
}

int TCostPrintFrame::CollectItems(IXlsProgress &progress)
{
    m_progress = &progress;
    const int total = Tree ? Tree->GetTotalCount() : 0;
    progress.SetStepMode(false);
    progress.SetMin(0);
    progress.SetMax(total);
    progress.SetPosition(0);
    // Old tags go first, so that an aborted collection leaves no kind marked for output.
    for (TCostPrintKind &kind : Kinds)
        kind.Tag = 0;
    // Runs on every way out, including an exception, and leaves the progress bar full and the name
    // label empty.
    const auto finish = qScopeGuard([&] {
        m_progress = nullptr;
        Show(QString());
        progress.SetPosition(total);
    });
    if (!ListsExist()) {
        CreateLists();
        int position = 0;
        for (TVstNode *node = Tree ? Tree->GetFirst() : nullptr; node && !Abort;
             node = node->GetNext()) {
            // Unchecked kinds are collected as well, so a kind checked later is served from the
            // same lists.
            CollectNode(node);
            PumpEvents();
            if (Abort)
                break;
            progress.SetPosition(++position);
        }
        if (!Abort)
            PostProcess();
    }
    if (Abort) {
        // Partly filled lists must not survive, or the next command would take them for a finished
        // collection.
        FreeLists();
        return 0;
    }
    int count = 0;
    for (size_t k = 0; k < Kinds.size(); ++k)
        if (Kinds[k].Checked && ItemCount(int(k)) > 0) {
            Kinds[k].Tag = 1;
            ++count;
        }
    return count;
}

bool TCostPrintFrame::Writes(int kind) const
{
    return Kinds[size_t(kind)].Checked && Kinds[size_t(kind)].Tag == 1;
}

void TCostPrintFrame::Entry(TZQXlsCtrl &ctrl, int kind, const QString &bookName) const
{
    TAXType &entry = *ctrl.Entries().GetItem(ctrl.Entries().AddItem());
    entry.BookName = bookName;
    entry.SheetName = Kinds[size_t(kind)].SheetName;
    entry.OwnName = Kinds[size_t(kind)].Title;
}

bool TCostPrintFrame::PrintKinds(TZQXlsCtrl &ctrl, const QString &documentName,
                                 const std::function<void(TXlsPrnBook &)> &render)
{
    IXlsProgress &progress = ctrl.Progress();
    Job.Progress = &progress;
    TXlsPrnBook &book = ctrl.PrnBook();
    for (int k = 0; k < int(Kinds.size()); ++k) {
        if (!Writes(k))
            continue;
        Show(Kinds[size_t(k)].Title);
        if (Abort)
            break;
        book.Clear();
        // A kind whose book cannot be created is left out of the output, but its progress step is
        // still counted below.
        if (book.CreateBook(documentName, 0, 0) >= 0) {
            PumpEvents();
            book.CloseBook(documentName, true);
            Entry(ctrl, k, documentName);
            // Entry has just added this item at the end of the list.
            TAXType &entry = *ctrl.Entries().GetItem(ctrl.Entries().Count() - 1);
            book.OpenBook(documentName, documentName);
            book.SelectBook(documentName);
            WriteKind(k, book, entry);
            book.CloseBook(documentName, true);
            PumpEvents();
            render(book);
        }
        progress.SetStepPosition(progress.GetStepPosition() + 1);
    }
    return !Abort;
}

bool TCostPrintFrame::ExcelKinds(TZQXlsCtrl &ctrl, const QString &fileName, int version)
{
    IXlsProgress &progress = ctrl.Progress();
    Job.Progress = &progress;
    // The file back ends keep a book in memory until it is closed: every kind's sheet goes into
    // the one open book, which is written once at the end.
    TXlsBook &book = ctrl.GetCrtBook(version);
    if (book.CreateBook(fileName, version, 1) < 0)
        throw EXlsBookError(book.GetErrorMessage(true));
    bool written = false;
    // Until written is set, leaving by an exception drops the book without saving it.
    const auto close = qScopeGuard([&] {
        if (!written)
            book.CloseBook(fileName, false);
    });
    for (int k = 0; k < int(Kinds.size()); ++k) {
        if (!Writes(k))
            continue;
        Show(Kinds[size_t(k)].Title);
        if (Abort)
            break;
        Entry(ctrl, k, fileName);
        TAXType &entry = *ctrl.Entries().GetItem(ctrl.Entries().Count() - 1);
        book.SelectBook(fileName);
        WriteKind(k, book, entry);
        PumpEvents();
        progress.SetStepPosition(progress.GetStepPosition() + 1);
    }
    // An aborted job leaves what it wrote so far on disk, as a partly written book.
    written = true;
    // A failed close counts as an error only while the book is still listed. The message is
    // fetched before the second CloseBook, which then discards the book.
    if (book.CloseBook(fileName, true) < 0 && book.IndexOfBook(fileName) >= 0) {
        const QString message = book.GetErrorMessage(true);
        book.CloseBook(fileName, false);
        throw EXlsBookError(message);
    }
    return !Abort;
}

} // namespace zq::printouts
