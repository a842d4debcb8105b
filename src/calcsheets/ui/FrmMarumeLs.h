#pragma once
// "丸め設定": the rounding of a sheet, or of the selected material and quantity rows of a sheet.
// The model (TMarumeLs) merges, stores and applies; the dialog shows. TFrmMarumeLsDialog is the
// sheet-level use the grid editors reach through their command services.
#include "calcsheets/MarumeLs.h"
#include "foundation/ui/FormEx.h"
#include "sheetgrid/ui/DesignCommandServices.h"

#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTabWidget;

namespace zq {
class TDbZQ;
class TVstView;
} // namespace zq

namespace zq::calcsheets {

class TFrmMarumeLs : public TFormEx
{
public:
    // Db gives the units, the design's codes and the material master; it may be none.
    TFrmMarumeLs(TDbZQ *db, QWidget *owner);
    ~TFrmMarumeLs() override;

    // ---- the callers' protocol
    void SetAllCommon() { m_model.SetAllCommon(); }
    void MergeRow(TLsCnvMarume &cnv, const TLsCnvMarume &rowCnv, TMarume &marume,
                  const TMarume &rowMarume)
    {
        m_model.MergeRow(cnv, rowCnv, marume, rowMarume);
    }
    void SetRefCommonFlags(const std::array<bool, mkHalf> &marks)
    {
        m_model.SetRefCommonFlags(marks);
    }
    bool ApplyToRow(const TLsCnvMarume &cnv, TLsCnvMarume &rowCnv, const TMarume &marume,
                    TMarume &rowMarume) const
    {
        return m_model.ApplyToRow(cnv, rowCnv, marume, rowMarume);
    }
    void Setup(TVstView *tree, TMyFieldAccess *treeRecord, const TLsObj &sheet,
               const TZryObj *materialRow, TLsCnvMarume *cnvRounding, TMarume &rounding,
               bool severalRows, bool designMode);
    int ShowModal(QWidget *owner);
    bool SummaryChanged() const { return m_model.SummaryChanged(); }
    // The master look-up; the program's own unless a test sets another.
    void SetMaster(IMarumeLsMaster *master) { m_master = master; }
    const TMarumeLs &Model() const { return m_model; }

    // One side of the 総括表 group (own, linked) and its z box.
    struct TSide
    {
        QWidget *PnlRangeTop = nullptr;
        std::array<QLineEdit *, 3> TaniRangeI{};
        std::array<QLineEdit *, 2> TaniRangeM{};
        QWidget *PnlTaniTop = nullptr;
        QCheckBox *ChkTani = nullptr;
        QComboBox *MarumeTaniList = nullptr;
        QLineEdit *TaniBase = nullptr;
        QWidget *PnlBoxZrd = nullptr;
        QCheckBox *ZrdChk = nullptr;
        QLineEdit *ZrdNam = nullptr;
        QLabel *ZrdLbl = nullptr;
        // The case boxes, その他, the conversion and z.
        std::array<QComboBox *, mbZ + 1> Typ{};
        std::array<QComboBox *, mbZ + 1> Clm{};
    };
    std::array<TSide, 2> Side; // 0 own, 1 linked ("Ref")

    QTabWidget *Tabs = nullptr;
    QWidget *TabSheetCalc = nullptr;
    QWidget *PnlZair = nullptr;
    QLineEdit *ZairName = nullptr;
    QLineEdit *ZairKika = nullptr;
    QLineEdit *ZairTani = nullptr;
    QWidget *PnlMSSK = nullptr;
    QCheckBox *ChkSaibLink = nullptr;
    QComboBox *CmbLinkMode = nullptr;
    QWidget *PnlZrd = nullptr;
    QWidget *PnlMSCL = nullptr;
    // The rows of e1-e4, a, c and s (index box - mbE1) and every target's boxes (own side).
    std::array<QWidget *, mbCount - mbE1> Box{};
    std::array<QCheckBox *, mbCount - mbE1> Chk{};
    std::array<QLineEdit *, mbCount - mbE1> Nam{};
    std::array<QLabel *, mbCount - mbE1> Lbl{};
    std::array<QComboBox *, mbCount> Typ{};
    std::array<QComboBox *, mbCount> Clm{};
    QPushButton *BtnMarumeUpd = nullptr;
    QPushButton *BtnOK = nullptr;
    QPushButton *BtnCancel = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void BuildSide(int side, QWidget *ranges, QWidget *tani, QWidget *zBox);
    QWidget *TargetRow(TMarumeLsBox box, QCheckBox *&chk, QLineEdit *&nam, QLabel *&lbl);
    QComboBox *KindBox(TMarumeLsBox box, const QString &name);
    QComboBox *DigitsBox(const QString &name);
    void FillDigits(QComboBox *box, const QList<int32_t> &codes, int32_t chosen);
    void ShowSide(int side, const TMarumeLsValues &v);
    void ShowValues();
    void TakeValues();
    void Refresh();
    void Arrange();
    void FitHeight();
    void Relayout();
    void Changed(TMarumeLsMark mark);
    void OkClicked();
    void UpdClicked();

    TMarumeLs m_model;
    QScrollArea *m_scroll = nullptr;
    TDbZQ *m_db = nullptr;
    TVstView *m_tree = nullptr;
    IMarumeLsMaster *m_master = nullptr;
    std::unique_ptr<IMarumeLsMaster> m_ownMaster;
    bool m_showing = false;
};

// The sheet-level use of the grid editors.
class TFrmMarumeLsDialog : public IMarumeDialog
{
public:
    explicit TFrmMarumeLsDialog(TDbZQ *db);
    ~TFrmMarumeLsDialog() override;
    void Setup(TVstView *tree, const TLsObj &sheet, TMarume &marume, bool designMode) override;
    int ShowModal(QWidget *owner) override;
    bool RuleChanged() const override;

private:
    TDbZQ *m_db;
    std::unique_ptr<TFrmMarumeLs> m_form;
};

} // namespace zq::calcsheets
