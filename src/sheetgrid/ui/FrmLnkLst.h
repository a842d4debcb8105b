#pragma once
// The link list of cell-link mode (変数リンク): the variables a sheet's cells are linked to,
// added, renamed and deleted through the single-link dialog, and stored back into the sheet
// when the list is closed.
#include "sheetgrid/LnkCellList.h"
#include "sheetgrid/ui/FrmLnkCell.h"

#include <memory>
#include <vector>

class QGroupBox;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace zq {

class TDesignSpred;

class TFrmLnkLst : public TLinkModeForm
{
    Q_OBJECT
public:
    explicit TFrmLnkLst(QWidget *owner);
    ~TFrmLnkLst() override;

    // Mode 0 editable, 1 change only, 2 read-only; SheetLinks the sheet's own list.
    void Setup(int mode, TDesignSpred *book, TLnkCellList *sheetLinks, TFrmLnkCell *linkDialog);
    int Mode() const { return m_mode; }
    // The links as the dialog holds them while it is open (painted by the grids).
    TLnkCellList *WorkLinks() { return &m_work; }
    // Links were stored into the sheet (stays set for the dialog's life).
    bool Changed() const { return m_changed; }

    void BtnVarAddClick();
    void BtnVarEdtClick();
    void BtnVarDelClick();
    void BtnCloseClick();
    // False while the link dialog is in use: the selection stays.
    bool LnkCellViewChanging() const;
    void LnkCellViewSelectItem();
    void LnkFormShow();
    void LnkFormClose();
    void FormCloseQuery(bool &canClose) const;

    QGroupBox *GroupLinks = nullptr;
    QTreeWidget *LnkCellView = nullptr;
    QPushButton *BtnVarAdd = nullptr;
    QPushButton *BtnVarEdt = nullptr;
    QPushButton *BtnVarDel = nullptr;
    QPushButton *BtnClose = nullptr;
    QTimer *ExcelVarUpdateTimer = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

public:
    void reject() override;

private:
    void FillView();
    void SetItem(QTreeWidgetItem *item, const TLnkCellObj &link);
    void StoreTo(TLnkCellList &list) const;
    void StoreToWork() { StoreTo(m_work); }
    void StoreToSheet() { StoreTo(*m_sheetLinks); }
    // The list has no cancel: closed by Escape or the title bar, it keeps what was set or
    // deleted in it as 閉じる does.
    void KeepEdits();
    void SetButtons();
    int SelectedIndex() const;
    void RepaintGrids();
    // "<action>する変数を選択してください。"
    void AskForSelection(const QPushButton *button);

    int m_mode = 0;
    TDesignSpred *m_book = nullptr;
    TLnkCellList *m_sheetLinks = nullptr;
    TFrmLnkCell *m_linkDialog = nullptr;
    // The links behind the view's items, in view order.
    std::vector<std::unique_ptr<TLnkCellObj>> m_records;
    TLnkCellObj *m_current = nullptr;
    TLnkCellList m_work;
    bool m_changed = false;
    bool m_edited = false; // a link set or deleted since the list was set up
    int m_selecting = 0;
    int m_previousIndex = -1;
};

} // namespace zq
