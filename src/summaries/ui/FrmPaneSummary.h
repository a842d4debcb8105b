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

class QKeyEvent;
class QPainter;
class QRect;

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
    // The body rows: their count and the pane node of each; an editor with a row model of its
    // own answers them from the model.
    virtual size_t BodyRowCount() const { return RowNodes.size(); }
    virtual TVstNode *BodyRowNode(size_t index) const { return RowNodes[index]; }
    // The body row of a work-grid row; -1 for the heading rows and beyond the rows.
    int DataRow(int gridRow) const;
    // The pane node of a work-grid row and back.
    TVstNode *NodeOfRow(int row) const;
    int RowOfNode(const TVstNode *node) const;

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
    // What differs between the pane summaries' sheets: rows per page, fixed columns, foot total
    // rows, the heading row's font size and height, and the cursor after Enter (1 right, 0 down).
    struct TPaneSheetLayout
    {
        int RowsPerPage = 20;
        int FixedCols = 4;
        int TotalRows = 2;
        int HeadFontSize = 10;
        int HeadHeight = 18;
        uint8_t Cursor = 1;
    };
    // A sheet of Columns under one heading row, its rows at FontSize, the sheet options Cleared
    // taken off; shown in the grids.
    TSheet &BuildSheet(const std::vector<TPaneColumn> &columns, int fontSize, TSheetOptions cleared,
                       const TPaneSheetLayout &layout);
    TSheet &BuildSheet(const std::vector<TPaneColumn> &columns, int fontSize, TSheetOptions cleared)
    {
        return BuildSheet(columns, fontSize, cleared, TPaneSheetLayout());
    }
    // Palette entries 48 and 49: the colours of design quantities typed by hand and taken from
    // the estimating system.
    static void ApplyPlanColors(TDesignSpred *book);
    // Text drawn over a row's cell as the summaries show names and units: the cell's background
    // (input-disabled colour when protected, lighter when its row is selected), the text at the
    // bottom left, Indent pixels in, word-wrapped, in the cell's font colour.
    static void DrawCellText(const TSheet &sheet, QPainter &painter, int col, int row,
                             const QRect &rect, const QString &text, int indent);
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
    // The work grid given one row per body row (ShowRow of each), or one empty protected row
    // over Columns columns when there is none; Recalc recalculates the sheet before the layout.
    void ShowBodyRows(int columns, bool recalc);
    virtual void ShowRow(int index) { (void)index; }
    // The pane's selection taken from the grid: the nodes of the selected whole rows with the
    // current row's node focused, else the current row's node alone; none without one.
    void TreeFromGrid();
    // The grid's current row moved to the first selected node's row, and with several nodes
    // selected their rows selected too.
    void GridFromTree();
    // With whole rows selected, only the current row stays selected.
    void SelectCurrentGridRow();
    // The selected node, or its nearest ancestor shown, selected alone and scrolled to the
    // middle (after nodes were hidden).
    void ReselectShownNode();
    // The menus follow keys that move the tree's focus or the grid's row selection.
    void keyReleaseEvent(QKeyEvent *event) override;
    TDbZQ &m_db;
    TLsObj m_sheet;
    TSheetHead m_head;

private:
    QString m_topic;
};

} // namespace zq
