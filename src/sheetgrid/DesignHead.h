#pragma once
// The head area of a sheet editor worked out from the sheet's head record: which head rows show,
// in what order, how tall the area is and where the unit row stands; and the station and
// distance columns of a sheet.
#include <array>
#include <cstdint>

namespace zq {

class TSheet;
struct TSheetHead;

// Head items of the record (byte index; bit 0 shown, bit 1 printed).
enum THeadItem : uint8_t {
    hiKoji = 4,  // 設計名
    hiJigo = 5,  // 事業区分
    hiKubn = 6,  // 工事区分
    hiKosy = 7,  // 工種
    hiSyub = 8,  // 種別
    hiSaib = 9,  // 細別
    hiKika = 10, // 規格
    hiMsyo = 11, // 名称
    hiTani = 12, // 単位
    hiTaniMode = 13,
};

// The left rows from the top: 設計名, 工種, 種別, 細別, 規格, 名称.
constexpr std::array<THeadItem, 6> kHeadLeftRows = {hiKoji, hiKosy, hiSyub, hiSaib, hiKika, hiMsyo};

struct THeadHeights
{
    int Row = 22;  // every left row and the two class rows
    int Tani = 22; // the unit row
};

struct THeadLayout
{
    std::array<bool, 14> Shown{}; // by head item
    int Height = 0;               // of the shown rows; the area is this + 4
    bool Visible = false;
    int RightWidth = 264;
    // The combo box instead of the label: unit mode 5, or 0 in design mode.
    bool TaniCombo = false;
    // The left row the unit row stands level with; 0 for the top.
    THeadItem TaniLevel = THeadItem(0);
};

bool HeadItemShown(const TSheetHead *head, THeadItem item);
// Lays out the head of Head (nil: nothing shown). TaniTaniShown: the "当り" label shows.
THeadLayout ArrangeHeadLayout(const TSheetHead *head, bool designMode, bool taniTaniShown,
                              const THeadHeights &heights);
// The last column after the fixed ones whose data type is station (2) and distance (3); 0 for
// none.
void FindStationColumns(TSheet *sheet, int &stationCol, int &distanceCol);
// Cell value kinds of the editable sheet values.
bool IsInputKind(uint8_t kind);

} // namespace zq
