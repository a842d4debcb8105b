#pragma once
// "一括更新処理": the application date and the construction district of the project chosen and
// written, then every 代価表 of the tree refreshed from the masters for them, with the run's
// progress in the dialog.
#include "costcalc/unitprice/SekPaIkkatsu.h"
#include "mainwindow/KEntry.h"
#include "mainwindow/ui/DialogParts.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QToolButton;

namespace zq::unitprice {

class TFrmSekPaIkkatsu : public TEntryDialog
{
    Q_OBJECT
public:
    TFrmSekPaIkkatsu(TDbZQ &db, QWidget *owner);

    // The tree and the part of it to refresh (none: all), the mode as the model's.
    void Setup(TVstDisp *tree, TVstNode *start, int mode);
    // The stored placement, else centred over Owner; modal. Accepted after a completed run.
    int ShowModalOver(QWidget *owner);
    // The refresh alone, without showing the dialog, under a progress window over Owner.
    void ExecuteUpdate(QWidget *owner);
    void FillPrintList(printouts::TSekPaPrnOptList_IKT &list) const { m_model.FillPrintList(list); }
    TSekPaIkkatsu &Model() { return m_model; }

    QCheckBox *ChkKojiYMD = nullptr;
    QLineEdit *KojiYMD = nullptr;
    QToolButton *BtnCalKojiYMD = nullptr;
    QCheckBox *ChkSekoChiku = nullptr;
    QComboBox *CmbSekoKen = nullptr;
    QComboBox *CmbSekoChiku = nullptr;
    QGroupBox *DspProcessing = nullptr;
    QLabel *LblProcessingName = nullptr;
    QProgressBar *ProgressBar = nullptr;

    void BtnOKClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void ShowLists();
    void ApplyInputState();
    void SetReady(bool ready);
    void DateLeft();
    void BtnCalKojiYMDClick();

    TSekPaIkkatsu m_model;
    QString m_enteredDate;
    bool m_busy = false;
    bool m_filling = false;
};

// Before the public-works cost view: when a 代価表 row is priced for another date or district
// than the design's, every such 代価表 refreshed under a progress window and the design
// recalculated; true when it ran.
bool RunCostDistrictUpdate(TDbZQ &db, TVstDisp &tree, QWidget *owner);

// The design conditions' batch update after their date or district changed: every 代価表 of
// the tree refreshed under a progress window, then the whole design recalculated.
class TKEntryBatchUpdate : public IKEntryBatchUpdate
{
public:
    TKEntryBatchUpdate(TDbZQ &db, TVstDisp &tree, QWidget *owner);
    void ExecuteUpdate() override;
    void RecalcAll() override;

private:
    TDbZQ &m_db;
    TVstDisp &m_tree;
    QWidget *m_owner;
};

} // namespace zq::unitprice
