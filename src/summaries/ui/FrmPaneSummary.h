#pragma once
// The whole-design summaries beside a tree pane of their own rows (残土集計表, 材料集計表,
// 標準施工量一覧表): the pane with its find, jump and stored state, the pane node of each body row,
// the design's head labels, the menus these windows hide and their manual topic.
#include "mainwindow/VstDisp.h"
#include "sheetgrid/DesignHead.h"
#include "sheetgrid/Sheet.h"
#include "sheetgrid/ui/FrmDesign.h"
#include "summaries/SumPaneHead.h"

#include <memory>
#include <vector>

namespace zq {

class TDbZQ;
class TTreePane;

class TFrmPaneSummary : public TFrmDesign
{
    Q_OBJECT
public:
    // Kind: the synthetic sheet kind; Caption: the sheet's name and the window's title; Topic:
    // the manual's topic of "トピックの検索".
    TFrmPaneSummary(TDbZQ &db, int kind, const QString &caption, const QString &topic,
                    QWidget *owner = nullptr);
    ~TFrmPaneSummary() override;

    TTreePane *Pane = nullptr;
    // The records of the pane's nodes.
    std::unique_ptr<TVstDisp> PaneDisp;
    // The pane node of each body row, from the work sheet's first data row on.
    std::vector<TVstNode *> RowNodes;
    // The pane node of a work-grid row and back; an editor with rows of its own answers them.
    virtual TVstNode *NodeOfRow(int row) const;
    virtual int RowOfNode(const TVstNode *node) const;

    void SetDesignMode(bool value) override;
    void SetTitle() override;
    void SetMenus() override;
    void MITopicClick() override;

protected:
    // A column of a sheet with one heading row.
    struct TPaneColumn
    {
        const char16_t *Head;
        int Width;
        uint8_t HAlign;
        uint8_t DataType;
    };
    // The base form set up on the synthetic sheet: the page and cell property items of these
    // summaries and the book's colours.
    void SetupSheet();
    // A sheet of Columns under one heading row (font 10) with two foot rows, its rows at
    // FontSize, the sheet options Cleared taken off; shown in the grids.
    TSheet &BuildSheet(std::initializer_list<TPaneColumn> columns, int fontSize,
                       TSheetOptions cleared);
    // The printed head: the design's texts with the items printed as Koji, Jigo and Kubn say.
    TPaneHeadPrint DesignPrintHead(int first, int last, bool koji, bool jigo, bool kubn) const;
    // No pane node and no row link.
    void ClearPaneNodes();
    // Clears the pane and its rows; the new root copies the main tree's first node at Level.
    TVstNode *ClearPane(const TVstDisp &tree, qint16 level);
    // A picked-up node holding Record as the last child of Parent.
    TVstNode *AddPaneNode(TVstNode *parent, std::unique_ptr<TTrObj> record);
    // Every node with children expanded, the first node selected, captions and colours by the
    // design's link to an estimating system.
    void FinishPane();
    // The work grid's first data row.
    int FirstRow() const;
    TDbZQ &m_db;
    TLsObj m_sheet;
    TSheetHead m_head;

private:
    QString m_topic;
};

} // namespace zq
