#pragma once
// "計算区分の設定": one row per item of a 代価表 breakdown with its number, image, name／規格,
// ZZ number, the five base columns Z1 to Z5, the supplied-material mark 支 and the
// management-cost class; the parent's name, 規格 and unit above. OK refuses bases that depend
// on each other and writes every row into its item.
#include "costcalc/unitprice/SekPaKbn.h"
#include "mainwindow/ui/DialogParts.h"

#include <vector>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QScrollArea;

namespace zq {
class TCheckBoxCell;
class TVstView;
} // namespace zq

namespace zq::unitprice {

class TFrmSekPaKbn : public TEntryDialog
{
    Q_OBJECT
public:
    explicit TFrmSekPaKbn(QWidget *owner = nullptr);

    // Reads the classes and the rows under Parent (LevelView's top items without one) under the
    // busy cursor.
    void Setup(TDbTblTool &tool, const TTrObj *treeNode, const TSekPaKbnDesign &design,
               TVstNode *parent, TVstView &levelView);
    // The same with the classes given.
    void Setup(TKanrihiList classes, const TTrObj *treeNode, const TSekPaKbnDesign &design,
               TVstNode *parent, TVstView &levelView);
    // The stored placement, else centred over Owner; modal.
    int ShowModalOver(QWidget *owner);
    // Writes the rows as shown into the items (OK without the cycle check).
    void Store();
    TSekPaKbn &Model() { return m_model; }

    // The controls of one row.
    struct TKomkRow
    {
        QFrame *Frame = nullptr;
        QLabel *No = nullptr;
        QLabel *Icon = nullptr;
        QLineEdit *Name = nullptr;
        QLineEdit *ZZ = nullptr;
        std::array<QFrame *, kZZColumns> ZPanel{};
        std::array<TCheckBoxCell *, kZZColumns> Z{};
        QFrame *SFlgPanel = nullptr;
        TCheckBoxCell *SFlg = nullptr;
        QComboBox *Kanrihi = nullptr;
    };
    const std::vector<TKomkRow> &KomkList() const { return m_rows; }

    QWidget *PnlHeader = nullptr;
    QLineEdit *EdtName = nullptr;
    QLineEdit *EdtKika = nullptr;
    QLineEdit *EdtTani = nullptr;
    QScrollArea *PnlScrLSField = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildRows(TVstView &levelView);
    TKomkRow NewRow(int index, const QIcon &image);
    // A check cell in a panel that toggles it on a click.
    TCheckBoxCell *NewCell(QWidget *row, const QString &panelName, const QString &cellName,
                           QFrame *&panel, int width);
    void ShowCell(QFrame *panel, TCheckBoxCell *cell, const TSekPaKbnCell &state);
    QWidget *NewHeading();
    // The shown state back into the model.
    void TakeRows();
    void BtnOKClick();
    int ColumnWidth(int column) const;

    TSekPaKbn m_model;
    std::vector<TKomkRow> m_rows;
    QWidget *m_list = nullptr;
    QWidget *m_heading = nullptr;
};

// Shows the dialog for the breakdown under Parent; 1 after OK.
int ExecuteSekPaKbn(TDbTblTool &tool, const TTrObj *treeNode, const TSekPaKbnDesign &design,
                    TVstNode *parent, TVstView &levelView, QWidget *owner);

} // namespace zq::unitprice
