#pragma once
// The material row editor: code, name, 規格 and unit of a row, its row kind and earthwork
// classes, the output class, and on a 代価表 the price to use with its master price and date;
// the material searches, 初期値に戻す and 登録単価参照 open from it. OK writes the row back.
#include "costcalc/unitprice/ZryEdit.h"
#include "foundation/ui/FormEx.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace zq {

class TDbZQ;
class TVstNode;
class TVstTree;

namespace unitprice {

class TFrmZryEdit : public TFormEx
{
    Q_OBJECT
public:
    explicit TFrmZryEdit(QWidget *owner = nullptr);
    ~TFrmZryEdit() override;

    // Db (may be none in tests) serves the searches and the reference, Tree is the design's
    // tree the searches open on, Node the row's node in the sheet's item tree (may be none).
    void Setup(TDbZQ *db, const TVstTree *tree, TVstNode *node, const TZryEditContext &context,
               IZryEditMasters &masters, const QStringList &units, TMarume *marume,
               TLsCnvMarume *cnvMarume, TZryObj *zry);
    int ShowModalOver(QWidget *editor);
    // After the set-up: the fields take what the caller presets.
    void Preset(const TZryEditPreset &preset);
    TZryEditModel &Model() { return m_model; }

    QWidget *PnlHead = nullptr, *PnlMain = nullptr, *PnlMstTanka = nullptr, *PnlMstYMD = nullptr,
            *PnlZairVolExist = nullptr;
    QTabWidget *TabSheet = nullptr;
    QLineEdit *fZairCode = nullptr, *fZairCodeView = nullptr, *fZairName = nullptr,
              *fZairKika = nullptr, *fZairDoryo = nullptr, *fZairSiyo = nullptr,
              *fMstTanka = nullptr, *fMstYMD = nullptr;
    QComboBox *fZairTani = nullptr, *fZairDist = nullptr, *fZairSagyo = nullptr,
              *fZairDoshitu = nullptr, *fZairCyotatu = nullptr, *fZairVolExist = nullptr;
    QLabel *dZairName = nullptr, *dZairTani = nullptr, *DspMstTanka = nullptr,
           *DspMstZenTanka = nullptr;
    QToolButton *BtnMstTanka = nullptr;
    QPushButton *BtnOK = nullptr, *BtnCancel = nullptr, *BtnRefZ = nullptr, *BtnRefN = nullptr,
                *BtnRefR = nullptr, *BtnIniZ = nullptr, *BtnConvSP = nullptr;

    void BtnOKClick();
    void BtnRefClick(QPushButton *button);
    void BtnIniZClick();
    void BtnConvSPClick();
    void BtnMstTankaClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void Arrange();
    void FieldsToForm();
    void FormToFields();
    void ApplyInput();
    // Form to model, the model's step, model back to the form.
    template <class F> void Step(F &&step);

    TZryEditModel m_model;
    TDbZQ *m_db = nullptr;
    const TVstTree *m_tree = nullptr;
    TVstNode *m_node = nullptr;
    bool m_filling = false;
};

struct TZryEditResult
{
    int ModalResult = 0;
    bool AutoSpecialCode = false;
    bool PriceChanged = false;
};

// The editor over Editor for a row of Sheet on Db's open work: the project's values and the
// options are read here; the caller writes Zry, CnvMarume and Marume into its item on OK.
TZryEditResult ExecZryEdit(TDbZQ &db, const TVstTree *tree, TVstNode *node, TMarume &marume,
                           TLsCnvMarume &cnvMarume, TZryObj &zry, TZryEditMode mode,
                           const TLsObj &sheet, int druvoMode, bool qzqMode, bool cityVariant,
                           QWidget *editor, const TZryEditPreset &preset = {});

} // namespace unitprice
} // namespace zq
