#pragma once
// Which commands of the unit-price sheet are shown and enabled: derived from where the focus
// is, what is selected and what the sheet and the installation allow, without the window.
#include <array>

namespace zq::unitprice {

enum TCalPCommand : int {
    ccLoadText,
    ccUndo,
    ccRedo,
    ccPasteFormat,
    ccCopyUnder,
    ccSelectAll,
    ccZryAdd, // 材料追加 / 単価追加 (マスタ参照 and スペシャル)
    ccZryEdit,
    ccTreeSelect,
    ccMarume,
    ccVolExist,
    ccSansikiChk,
    ccRenFlag,
    ccRowBreaks, // 改頁 and 空行 of the formula rows
    ccFigrAdd,
    ccFigrEdit,
    ccFigrStyle,
    ccFigrRef,
    ccXlsLnk,
    ccCalcAdd,
    ccCalcOpen, // open, style and the variables of a calculation-table row
    ccRowFreeLnk,
    ccTSMRef,
    ccInsL4Module,
    ccEdtL4Module, // 規格変更 and 規格番号入力
    ccInsL6Module,
    ccSekPaJkn,
    ccSekPaKbn,
    ccDspSPKonkyo,
    ccEditEntry,
    ccPickUpDisp,
    ccTreeCollapse,
    ccDiffList,
    ccCount
};

struct TCalPCommandState
{
    bool Visible = false;
    bool Enabled = false;
    bool operator==(const TCalPCommandState &) const = default;
};
using TCalPCommandStates = std::array<TCalPCommandState, ccCount>;

// What UpdateStatus reads of the window.
struct TCalPCommandFacts
{
    bool PriceSheet = false;
    bool Tree = false;        // the level tree has the focus
    int Sel = 0;              // selected tree items
    bool Item = false;        // a focused item exists
    bool Editing = false;     // a formula editor is active
    bool Sketch = false;      // the focus is in the header item's sketch row
    bool Objects = false;     // the active editor accepts objects
    int RowKind = -1;         // kind of the active row object; -1 none
    bool RowFreeForm = false; // that row's table is a free form without variant
    bool RowExcel = false;    // that row's object is an Excel book
    bool CanUndo = false, CanRedo = false;
    bool HeadInput = false; // header input mode
    bool PriceTablePage = false;
    bool GridRowIsOnlySelection = false; // the grid row's item is the only selected item
    int GridRanges = 0;                  // selected grid ranges (単位数量計算書)
    bool TreeSelectOn = true;            // tree selection is switched on
    bool TrackWork = false;              // the ホルテナ edition
    int SystemClass = 0;
    bool SekSupMode = true;
    int DruvoMode = 0;
    bool FirstSelectedParentIsPackage = false;
    bool FirstSelectedParentIsStandardComposite = false;
    bool FirstSelectedOrParentIsPackage = false;
    bool ProductivityApplies = false;
    bool SbtPanelVisible = true;
    bool DiffFlag = false;
};

struct TCalPItemContext
{
    bool One = false, None = false, Ctx = false;
};
TCalPItemContext ItemContext(const TCalPCommandFacts &facts);

TCalPCommandStates CalPCommandStates(const TCalPCommandFacts &facts);

} // namespace zq::unitprice
