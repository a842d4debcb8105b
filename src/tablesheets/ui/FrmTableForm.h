#pragma once
// What the standard table and figure sheet editors share: set-up on a sheet of the work tables
// or on the formula sheet's item that embeds it, the rows read and stored either way, the sheet
// row's document, the first-show warnings and the sheet settings command.
#include "sheetgrid/SheetEvents.h"
#include "sheetgrid/ui/FrmDesign.h"
#include "tablesheets/CalXEmbed.h"
#include "tablesheets/CalXHead.h"

#include <initializer_list>
#include <span>
#include <utility>

class QMenu;

namespace zq {

class TDbZQ;

namespace calcsheets {
class TCalcItem;
}

class TFrmTableForm : public TFrmDesign
{
    Q_OBJECT
public:
    // Db gives the work tables; nil for an embedded sheet only.
    explicit TFrmTableForm(TDbZQ *db, QWidget *owner = nullptr);

    bool NeedsRecalc = false;
    bool HasUnsplittable = false;
    bool CaseSettingDiffers = false;
    // The embedding formula sheet's own sheet row, given before SetupEmbedded; nil when unknown.
    TMemSLW *HostSheetRow = nullptr;

    // Sets the editor up on Sheet in the work tables.
    void SetupSheet(TLsObj *sheet);
    // Sets the editor up on the calculation-sheet item of a formula sheet; in link mode it
    // opens with its cell links listed for the formula sheet's variables.
    void SetupEmbedded(calcsheets::TCalcItem &item, bool linkMode = false);
    void MILsEditClick() override;

    // The row commands of a table whose rows are set up (`RowsReady`): each sets up the rows it
    // changed; a table without that leaves them to the base form.
    QAction *MIInsertSyokei = nullptr;
    QAction *PMInsertSyokei = nullptr;
    void MIPasteClick() override;
    void MIDeleteClick() override;
    void MIInsertClick(QAction *sender) override;
    // 小計の挿入: the rows inserted become subtotal rows.
    void MIInsertSyokeiClick(QAction *sender);
    void MISktnPasteClick() override;
    void MISktnSaibanClick() override;

    // The message shown at the first show of a sheet that needs recalculation.
    static QString RecalcWarning();
    // A recalculation run drives the editor: no icons, unit lists or layout differences.
    bool BatchRun() const;

protected:
    void showEvent(QShowEvent *event) override;
    TSheet *Work() const;
    TSheet *Foot() const;
    TCalXBuffers Buffers();
    void Repaint();
    // Each pop-up item shows and enables as its menu twin does: pairs of (pop-up, menu item).
    static void MirrorPopups(std::initializer_list<std::pair<QAction *, QAction *>> twins);
    // Fills the buffers from the item or the work tables; the name the label 種別 shows.
    QString LoadRows();
    // The sheet row's document with Extra's additions, the layout difference (not in a batch
    // run) and the page counts.
    void StoreSheetDocument(const std::function<void(TXMLTag &)> &extra = {});
    // Stores the buffers into the item or the work tables, then the base form's save.
    void StoreRows();
    // The tree record of the sheet's node: the tree's, else one read from the tree row.
    TTrObj NodeRecord() const;
    // The sheet kind's icon on the window and on its preview (not in a recalculation run).
    void ShowKindIcon(QWidget &preview);
    // The base form's set-up, then the design-mode page items of PageItems, the kind icon on
    // the window and on Preview and the colours; Load runs under the wait cursor on a cleared book
    // (`ReleaseRows` first).
    void SetupTable(TVstView *tree, TVstNode *node, TLsObj *lsObj, void *hostItems, void *hostRow,
                    void *callerData, void *xlsCtrl, std::span<const char16_t *const> pageItems,
                    QWidget &preview, const std::function<void()> &load);
    // The sheet just built shown on its first tab, typed by the sheet kind; entry moves right.
    void ShowBuiltSheet();
    // The four row buffers of a table that keeps its own.
    void CreateBuffers();
    // A "小計の挿入" item put into Menu before Before (nil: at the end).
    QAction *AddSubtotalItem(QMenu *menu, QAction *before, const char *name);
    // MIInsertSyokei and PMInsertSyokei, each right below the insert item of its menu.
    void CreateSubtotalItemsBelowInsert();

    // What refers to the book's rows let go before the book is cleared for a new set-up.
    virtual void ReleaseRows() {}
    // Hooks of the row commands.
    virtual bool RowsReady() const { return false; }
    // 小計の挿入 applies to the sheet.
    virtual bool SubtotalsAllowed() const { return RowsReady(); }
    // Rows just pasted (cells or stations) made ready before the changed rows are updated.
    virtual void SetupPastedRows() {}
    // The record of a row made for entry; the row then set up for entry afresh.
    virtual std::unique_ptr<TListAttachment> NewRowObject() const { return nullptr; }
    virtual void SetupEntryRow(int row) { (void)row; }
    // An insertion lifts the row formulas first (they are set again with the changed rows).
    bool ClearFormulasOnInsert = true;
    // The input-mode switch for a sheet kind with variants: normal input sets every data row
    // up again by SetupRow (of row and whether it is a subtotal row).
    void SwitchInputMode(QAction *sender, const std::function<void(int)> &setupRow);
    // The caption and the head's 細別, 規格 and 名称 from the sheet row; its header variant.
    int SetTableTitle();
    // The distinct units of the names master for the open design; none without it.
    QStringList NameUnits() const;
    // After a deletion of whole rows left at most one data row (of Before rows): that row, made
    // when none is left, with a record from Make when it has none; false when rows are left.
    bool KeepOneEntryRow(int before, const std::function<std::unique_ptr<TListAttachment>()> &make);
    // The page head as the head panels show it, with the sheet row's texts.
    TCalXHead HeadForPrint(int nameKind, const QString &sheetName, const QString &sheetType,
                           int connectFlag) const;
    // After the base form's menu state: 小計の挿入 wants whole rows, メモ入力 a sheet kind with
    // variants, header input none of the row commands; the pop-up items follow.
    void SetRowMenus(QAction *insertSyokei, QAction *popupSyokei);
    // After a switch of the input mode by Sender: normal input keeps the columns protected
    // whose first data cell is, memo input frees the columns with memo input; true for normal.
    bool ProtectForInputMode(QAction *sender);
    // Protection bits 1 and 2 of every cell of column Col.
    void SetEntryProtection(int col, bool value);

    // Reads the sheet row's texts of the print head, its case mark and the rounding; false
    // without a sheet row. With Host an embedded table takes the names and the connection flag
    // from the formula sheet's own sheet row, when given.
    bool ReadSheetHead(bool host = false);

    TDbZQ *m_db;
    calcsheets::TCalcItem *m_item = nullptr;
    // The sheet row's name, type text and connection flag, for the print head.
    QString m_sheetName;
    QString m_sheetType;
    int m_connectFlag = 0;

private:
    // The blank mark of the embedding item's sheet from the rows just saved.
    void UpdateBlankMark();
    bool m_warned = false;
};

} // namespace zq
