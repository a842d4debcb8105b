#pragma once
// The general-table settings dialog "計算書の設定" and its rounding-only form "丸め設定"
// (TFrmMarumeLsCCG): a thin view on TLsEditCCGModel with one row of controls per item, built in
// code, and the header labels on the spreadsheet grid with merged cells.
#include "calcsheets/LsEditCCGModel.h"
#include "foundation/ui/FormEx.h"
#include "sheetgrid/ui/DesignCommandServices.h"

#include <memory>

#include <array>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QTabWidget;
class QTimer;

namespace zq {

class TDbZQ;
class TDesignGrid;
class TEditUpDown;
class TStringGridEx;
class TVstNode;
class TVstView;

namespace calcsheets {

class TFrmLsEditCCG : public TFormEx
{
    Q_OBJECT
public:
    explicit TFrmLsEditCCG(TDbZQ &db, QWidget *owner = nullptr);
    ~TFrmLsEditCCG() override;

    void Setup(TVstView *tree, TVstNode *node, TTrObj *trObj, const TLsObj *editorLsObj,
               TLsObj *lsObj, TCalcItem *calcRec, uint8_t purpose, int mode);
    // 1 after a successful OK.
    int ShowModal(QWidget *owner);
    TLsEditCCGModel &Model() { return m_model; }

    // The controls of one item.
    struct TKomkRow
    {
        QLabel *PnlLSFieldKomkNo = nullptr;
        QWidget *PnlLSFieldKomkType = nullptr;
        QButtonGroup *Types = nullptr; // ids are the type codes
        QRadioButton *rdoKomkTypeS = nullptr, *rdoKomkTypeP = nullptr, *rdoKomkTypeK = nullptr,
                     *rdoKomkTypeV = nullptr, *rdoKomkTypeF = nullptr;
        QLineEdit *EdtKomkName = nullptr;
        QLabel *LblKomkName = nullptr;
        QComboBox *CmbKomkRdTyp = nullptr, *CmbKomkRdClm = nullptr;
        QWidget *PnlLSFieldKomkCalc = nullptr;
        QLineEdit *EdtKomkCalc = nullptr;
        QWidget *PnlLSFieldKomkSFlag = nullptr;
        QCheckBox *ChkKomkAFlag = nullptr, *ChkKomkSFlag = nullptr;
        QWidget *PnlLSFieldKomkVName = nullptr;
        QLineEdit *EdtKomkVName = nullptr;
        std::vector<QWidget *> Cells; // what the row shows, for hiding it
    };
    std::array<TKomkRow, KomkMax> Komk;

    QTabWidget *Tabs = nullptr;
    QWidget *TabSheetLayout = nullptr, *TabSheetInfo = nullptr;
    QLineEdit *TypeName = nullptr, *CalcName = nullptr, *EdtListName = nullptr,
              *EdtSaibName = nullptr;
    QLineEdit *EdtHStyle = nullptr; // caption of the chosen header style, kept hidden
    QCheckBox *CalcNameFlag = nullptr, *ChkPrnGouk = nullptr;
    QPlainTextEdit *EdtKikaName = nullptr;
    QButtonGroup *HStyles = nullptr, *Papers = nullptr, *Orientations = nullptr, *HdLines = nullptr;
    QComboBox *CmbPrnGuide = nullptr;
    TEditUpDown *EdtPaperZoom = nullptr, *EdtColCount = nullptr, *EdtRowCount = nullptr;
    QTimer *EdtColCountTimer = nullptr;
    QGroupBox *GrpBoxListStyle = nullptr;
    TStringGridEx *grdKomkGrid = nullptr;
    QScrollArea *PnlScrLSField = nullptr;
    TDesignGrid *grdLablGrid = nullptr;
    QPushButton *BtnCpyLabl = nullptr, *BtnCellMerge = nullptr, *BtnOK = nullptr,
                *BtnCancel = nullptr;
    QWidget *PnlTitle = nullptr, *PnlHeader = nullptr, *PnlListName = nullptr,
            *PnlSaibName = nullptr, *PnlKikaName = nullptr, *PnlPrnGuide = nullptr,
            *PnlPage = nullptr, *PnlLabel = nullptr;
    std::vector<QWidget *> ItemCaptions; // 項番 … 変　数; the rounding form hides some

    // Handlers the tests drive.
    void EdtColCountExit();
    void BtnCellMergeClick();
    void BtnCpyLablClick();
    void BtnOKClick();
    void rdoPaperClick();
    void rdoHdLineClick(int lines);
    // Whether the column formula of Item shows as invalid (red).
    bool FormulaShownInvalid(int item) const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void BuildControls();
    QWidget *BuildInfoPage();
    QWidget *BuildLayoutPage();
    void BuildItemRow(QWidget *parent, int item);
    void PrepareItems();
    void LoadControls();
    void ReadControls();
    void ReadLabels();
    void ShowLabels();
    void LayOutLabelColumns();
    void ShowTypeDisplay(int item);
    void CheckFormula(int item);
    void HStyleChange();
    void UpdateInputStates();
    void UpdateMergeButton();
    void Arrange();
    TGridRect LabelSelection() const;

    TLsEditCCGModel m_model;
    int m_shownCount = 0;
    // Set while the item grid follows the focus into an item's row: that move is no click.
    bool m_followingFocus = false;
};

// "丸め設定" of the general table editor: the same dialog for the items' rounding only.
class TFrmMarumeLsCCG : public TFrmLsEditCCG
{
    Q_OBJECT
public:
    using TFrmLsEditCCG::TFrmLsEditCCG;
};

// The dialogs above as the general table's editor opens them.
class TLsEditCCGDialog : public ITableSettingsDialog
{
public:
    explicit TLsEditCCGDialog(TDbZQ &db);
    void Setup(TVstView *tree, TVstNode *node, TTrObj *trObj, const TLsObj *editorSheet,
               TLsObj &sheet, TCalcItem &bundle, uint8_t purpose, int mode) override;
    int ShowModal(QWidget *owner) override;
    TFrmLsEditCCG &Form() { return *m_form; }

private:
    TDbZQ &m_db;
    std::unique_ptr<TFrmLsEditCCG> m_form;
};

} // namespace calcsheets
} // namespace zq
