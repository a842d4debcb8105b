#pragma once
// The sheet settings dialog "計算書の設定" / "計算書の追加": a thin view on TLsEditModel.
#include "calcsheets/SheetSettings.h"
#include "foundation/ui/FormEx.h"
#include "sheetgrid/ui/DesignCommandServices.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace zq {

class TDbZQ;
class TVstNode;
class TVstView;

namespace calcsheets {

// The standard drawing search that マスタ参照 opens: Tree, Node, the dialog as owner; the chosen
// drawing, none when cancelled.
using TDrawingSearch =
    std::function<std::optional<TTanRefChoice>(TVstView *, TVstNode *, QWidget *owner)>;

class TFrmLsEdit : public TFormEx
{
    Q_OBJECT
public:
    TFrmLsEdit(TDbZQ &db, QWidget *owner = nullptr);
    ~TFrmLsEdit() override;

    void Setup(TVstView *tree, TVstNode *node, TTrObj *trObj, const TLsObj *editorLsObj,
               TLsObj *lsObj, TCalcItem *calcRec, int mode);
    int ShowModal(QWidget *owner);
    // A standard drawing was chosen with マスタ参照 and applied on OK.
    bool TSMRefChosen() const { return m_model.StandardDrawingChosen() && m_stored; }
    TLsEditModel &Model() { return m_model; }
    TDrawingSearch DrawingSearch;

    // Controls, for the callers' tests.
    QLineEdit *EdtTypeName = nullptr, *EdtUserName = nullptr, *EdtListName = nullptr,
              *EdtSaibName = nullptr, *EdtCalcSybt = nullptr, *EdtCalcStyle = nullptr;
    QCheckBox *ChkUserName = nullptr, *ChkCalcAnbn = nullptr;
    QPlainTextEdit *EdtKikaName = nullptr;
    std::array<QLineEdit *, 4> EdtSumListName{}, EdtSumListAnswer{}, EdtSumListNum{};
    std::array<QLabel *, 4> LblSumListName{};
    QButtonGroup *HStyles = nullptr, *CalcStyles = nullptr, *PrintStyles = nullptr,
                 *BlockLines = nullptr;
    QPushButton *BtnOK = nullptr, *BtnCancel = nullptr, *BtnTSMRef = nullptr;
    QWidget *PnlUserName = nullptr, *PnlHStyle = nullptr, *PnlListName = nullptr,
            *PnlSaibName = nullptr, *PnlKikaName = nullptr, *PnlCalcSybt = nullptr,
            *PnlCalcStyle = nullptr, *PnlListAnswer = nullptr, *PnlCalcAnbn = nullptr,
            *PnlCalcPrnt = nullptr, *PnlBlckLine = nullptr;
    std::array<QWidget *, 4> PnlAnswerRow{};

    void BtnOKClick();
    void BtnTSMRefClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void BuildControls();
    void ArrangeControls();
    void LoadControls();
    void ReadControls();
    void ShowAnswerItems();
    void HStyleChange();
    void UpdateInputStates();
    QGroupBox *m_header = nullptr;
    QGroupBox *m_sheetBox = nullptr;
    QLabel *m_listNameLabel = nullptr;
    QLabel *m_saibLabel = nullptr;
    QWidget *m_styleButtons = nullptr;
    TVstView *m_tree = nullptr;
    TVstNode *m_node = nullptr;
    TLsEditModel m_model;
    bool m_stored = false;
};

// The settings dialog as the sheet editors and the main window open it.
class TLsEditDialog : public ISheetSettingsDialog
{
public:
    // Search is what マスタ参照 opens; without one the button is not offered.
    TLsEditDialog(TDbZQ &db, TDrawingSearch search);
    void Setup(TVstView *tree, TVstNode *node, TTrObj *trObj, const TLsObj *editorSheet,
               TLsObj &sheet, TCalcItem *calcRec, int mode) override;
    int ShowModal(QWidget *owner) override;
    bool StandardDrawingChosen() const override;
    TFrmLsEdit &Form() { return *m_form; }

private:
    std::unique_ptr<TFrmLsEdit> m_form;
};

} // namespace calcsheets
} // namespace zq
