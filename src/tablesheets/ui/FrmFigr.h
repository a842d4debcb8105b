#pragma once
// The figure input dialog "図形入力": the figure of one row of a figure calculation sheet, its
// dimensions in a small grid, the formula lines with their values and the resulting area or
// volume. The lines and the evaluation are TFigrModel's; the dialog shows them.
#include "foundation/ui/FormEx.h"
#include "sheetgrid/SheetEvents.h"
#include "tablesheets/FigrModel.h"

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace zq {

class TDesignGrid;

class TFrmFigr : public TFormEx, private ISheetObserver
{
    Q_OBJECT
public:
    explicit TFrmFigr(QWidget *owner = nullptr);
    ~TFrmFigr() override;

    // Volume or area mode; Rec is kept and written on 変　更; Lines is the number of formula
    // lines the sheet cell holds.
    void Setup(bool volume, TRecFigr *rec, const TMarume &marume, int lines);
    // Centred over Owner, modal; 1 for 変　更.
    int ShowOver(QWidget *owner);
    // The row's formula text, collapsed when the option says so; empty for an invalid figure.
    QString FinalFormula();

    void CmbFigChange();
    void BtnOKClick();
    void BtnAnswerClick();
    void PMCutClick();
    void PMCopyClick();
    void PMPasteClick();
    void PMDeleteClick();

    // The figure's picture variant now shown: 0 base, 1 to 3 the dimension A to C.
    int PictureVariant() const { return m_variant; }
    const TFigrModel &Model() const { return m_model; }

    QComboBox *CmbFig = nullptr;
    TDesignGrid *DesignGrid = nullptr;
    TDesignGrid *FormulaGrid = nullptr;
    TDesignGrid *AnswerGrid = nullptr;
    QLabel *LblSury = nullptr;
    QLineEdit *EdtSury = nullptr;
    QPushButton *BtnAnswer = nullptr;
    QPushButton *BtnOK = nullptr;
    QPushButton *BtnCancel = nullptr;
    std::array<QLabel *, kFigureKindCount> FigPanel{};
    QMenu *PopupMenu = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void SheetChanged(const TSheetChange &change) override;
    void BuildDesignGrid();
    void BuildLineGrid(TDesignGrid *grid, const QString &header, int lines);
    void LayRows(int kind);
    void ShowPicture(int kind, int variant);
    void Evaluate();
    void DesignGridSelectionChange();
    void DesignGridKeyDownToReturn();
    TFigureDims Entries() const;
    TFigureValues Values() const;
    bool InDesignGrid(const QWidget *w) const;
    bool InFormulaGrid(const QWidget *w) const;

    TFigrModel m_model;
    TRecFigr *m_rec = nullptr;
    int m_lines = 1;
    int m_highlighted = -1;
    int m_variant = 0;
    int m_updating = 0;
};

} // namespace zq
