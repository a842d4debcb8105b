#pragma once
// The single-link dialog of cell-link mode (変数リンク): names the cell under the grid's cursor
// as a variable the formula sheets can use, showing where that cell is and what it holds.
#include "foundation/ui/FormEx.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace zq {

class TDesignGrid;
class TDesignSpred;
class TLnkCellList;
struct TLnkCellObj;

// A modeless window of cell-link mode, kept above its owner; says when it is shown and when it
// goes (closed or hidden by the program).
class TLinkModeForm : public TFormEx
{
    Q_OBJECT
public:
    explicit TLinkModeForm(QWidget *owner);
    // 1 while the window is in use by the one that drives it.
    int Tag = 0;

Q_SIGNALS:
    void Shown();
    void Closed();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
};

class TFrmLnkCell : public TLinkModeForm
{
    Q_OBJECT
public:
    explicit TFrmLnkCell(QWidget *owner);

    // Mode 0 names a cell, 1 the name only; Link is the record edited, List the links its name
    // must differ from.
    void Setup(int mode, TDesignSpred *book, TLnkCellObj *link, TLnkCellList *list);
    int Mode() const { return m_mode; }
    // A link was stored by the last use.
    bool Result() const { return m_result; }
    int MinHeight() const { return m_minHeight; }

    void LnkSensTimer();
    void BtnCellSetClick();
    void BtnCancelClick();
    void BtnCellGetClick();

    QWidget *LBPanel = nullptr;
    QGroupBox *PnlExcel = nullptr;
    QLabel *LblCols = nullptr;
    QLabel *ColsName = nullptr;
    QLabel *LblRows = nullptr;
    QLabel *RowsName = nullptr;
    QLabel *LblValue = nullptr;
    QLabel *Value = nullptr;
    QGroupBox *PnlVariable = nullptr;
    QLabel *LblVariable = nullptr;
    QLineEdit *EdtVariable = nullptr;
    QPushButton *BtnCellGet = nullptr;
    QPushButton *BtnCellSet = nullptr;
    QPushButton *BtnCancel = nullptr;
    QTimer *LnkSens = nullptr;

private:
    // The grid, column and row the link points at (mode 0).
    TDesignGrid *LinkPosition(int &col, int &row) const;
    bool TableForm(const TDesignGrid *grid) const;

    int m_mode = 0;
    TDesignSpred *m_book = nullptr;
    TLnkCellObj *m_link = nullptr;
    TLnkCellList *m_list = nullptr;
    bool m_result = false;
    int m_minHeight = 0;
};

} // namespace zq
