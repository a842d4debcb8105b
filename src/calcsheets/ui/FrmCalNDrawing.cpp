// Copying items from the standard drawing collection into the formula sheet's editors, and the
// walks over the item tree that the unit-price sheet uses.
#include "calcsheets/ItemEditor.h"
#include "calcsheets/ui/FrmCalN.h"
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/MasterLists.h"
#include "sheetgrid/ui/FrmCopyWizU.h"

#include <QScopeGuard>

namespace zq::calcsheets {

namespace {

// An item whose rows the copy replaces: its editor emptied first (objects included), filled
// from the new rows after; the sketch item shows its rows and head again.
class TEditorRefill : public IDrawingCopyView
{
public:
    explicit TEditorRefill(TFrmCalN &form)
        : m_form(form)
    {
    }
    // Runs before the item's rows are replaced. An item without an editor has nothing on screen to
    // empty.
    void ItemReplacing(TSbtItem &item) override
    {
        if (TRichEditZQ *editor = m_form.EditorOf(&item))
            editor->Clear();
    }
    void ItemReplaced(TSbtItem &item) override
    {
        // The sketch item has to be tested first: it can have an editor too, made by
        // CreateHeaderEditor, and the second branch would then fill it like a formula item.
        if (&item == m_form.FigureItem)
            m_form.ShowNodeRows(&item);
        else if (TRichEditZQ *editor = m_form.EditorOf(&item))
            FillItemEditor(item, *editor);
    }

private:
    TFrmCalN &m_form;
};

} // namespace

// Maps the wizard's result to a choice. The wizard gets the address of result, so result must live
// until the dialog has closed; a dialog result other than 1 yields no choice.
std::optional<TCopyItemChoice>
TCopyWizUChooser::Choose(const TLsObj &sheet, const std::vector<const TTrObj *> &sources,
                         const std::vector<const TTrObj *> &destinations)
{
    const TLsObj drawing; // the drawing has no sheet header of its own
    TCopyWizUResult result;
    TFrmCopyWizU wizard(m_owner);
    wizard.Setup(drawing, sources, sheet, destinations, &result);
    if (wizard.ShowOver(m_owner) != 1)
        return std::nullopt;
    return ChoiceFromCopyWiz(result, sources);
}

bool TFrmCalN::CopyStandardDrawingItems(TDbTblTool &tool, const QString &masterDate,
                                        const TTanRefChoice &drawing, ICopyItemChooser &chooser)
{
    // The target keeps the address of refill, so refill must be declared first and outlive the
    // copy.
    TEditorRefill refill(*this);
    TDrawingCopyTarget target{Sheet,
                              FLsData,
                              *LvlItem,
                              FigureItem,
                              [this](const QString &text) { return FormatPerQuantity(text); },
                              &refill};
    bool copied = false;
    {
        // The inner block ends the tree's update before LvlItemChange runs below, and the guard
        // ends it also when the copy throws.
        LvlItem->BeginUpdate();
        const auto end = qScopeGuard([this] { LvlItem->EndUpdate(); });
        copied = calcsheets::CopyStandardDrawingItems(tool, target, drawing, masterDate, chooser);
    }
    // The rows of the current item may be among the replaced ones, so the node is treated as newly
    // entered. After a copy that changed nothing the display is left alone.
    if (copied)
        LvlItemChange(CurrentNode());
    return copied;
}

bool TFrmCalN::CopyStandardDrawing(TDbZQ &db, const TTanRefChoice &drawing,
                                   const std::function<void(const std::function<void()> &)> &run)
{
    TDbTblTool tool(&db);
    tool.SetWorkNo(db.WorkId());
    QString date;
    {
        // The work tables are open just for reading the master date. The guard closes them at the
        // end of this block, before a chooser appears or the copy starts.
        db.OpenWorkTables();
        const auto close = qScopeGuard([&db] { db.CloseWorkTables(); });
        date = GetBugakMasterYmd(tool, db.TblATW.get()).Ymd;
    }
    // A CopyChooser that is set takes the place of the wizard.
    std::unique_ptr<ICopyItemChooser> chooser =
        CopyChooser ? CopyChooser(this) : std::make_unique<TCopyWizUChooser>(this);
    bool copied = false;
    // The closure refers to locals of this method, so run has to call it before returning. If run
    // does not call it, copied stays false and the caller learns that nothing was copied.
    const auto copy = [&] { copied = CopyStandardDrawingItems(tool, date, drawing, *chooser); };
    if (run)
        run(copy);
    else
        copy();
    return copied;
}

void TFrmCalN::ReadKomkTree(TVstNode *node)
{
    // A null node is ignored. The namespace must be spelled out, because the plain name would find
    // this member instead of the free function; the next two methods do the same.
    if (node)
        calcsheets::ReadKomkTree(*node);
}

void TFrmCalN::ApplyKomkTree(TVstNode *node)
{
    if (node)
        calcsheets::ApplyKomkTree(*node);
}

void TFrmCalN::FillPerQuantityTree(TVstNode *node)
{
    if (node)
        calcsheets::FillPerQuantityTree(
            *node, [this](const QString &text) { return FormatPerQuantity(text); });
}

} // namespace zq::calcsheets
