/*
 * Works out which head rows of a sheet show and how much room they take, and finds its station and
 * distance columns. ArrangeHeadLayout adds up the left rows first, because the unit row and the
 * two class rows claim height of their own only where the left side leaves too little.
 */
#include "DesignHead.h"

#include "Sheet.h"

namespace zq {

// A missing head record shows nothing; bit 0 alone decides, whatever the print bit says.
bool HeadItemShown(const TSheetHead *head, THeadItem item)
{
    return head && (head->Items[item] & 1) != 0;
}

THeadLayout ArrangeHeadLayout(const TSheetHead *head, bool designMode, bool taniTaniShown,
                              const THeadHeights &heights)
{
    THeadLayout out;
    for (THeadItem item : kHeadLeftRows)
        if (HeadItemShown(head, item)) {
            out.Shown[item] = true;
            out.Height += heights.Row;
        }
    out.RightWidth = 264;
    if (HeadItemShown(head, hiTani)) {
        out.Shown[hiTani] = true;
        // With left rows present the unit row stands beside them and adds no height.
        if (out.Height == 0)
            out.Height = heights.Tani;
        out.RightWidth = taniTaniShown ? 234 : 214;
        const uint8_t mode = head->Items[hiTaniMode];
        out.TaniCombo = mode == 5 || (mode == 0 && designMode);
        // Modes 1 to 3 pick a left row: mode 2 gives hiSyub.
        if (mode >= 1 && mode <= 3) {
            const THeadItem level[] = {hiKosy, hiSyub, hiSaib};
            out.TaniLevel = level[mode - 1];
        } else if (out.Shown[hiMsyo]) {
            out.TaniLevel = hiMsyo;
        }
    }
    for (THeadItem item : {hiKubn, hiJigo})
        if (HeadItemShown(head, item)) {
            out.Shown[item] = true;
            out.RightWidth = 264;
            // With both class rows and no other row, the first adds the height and the second
            // shares it.
            if (out.Height < heights.Row)
                out.Height += heights.Row;
        }
    out.Visible = out.Height > 0;
    return out;
}

void FindStationColumns(TSheet *sheet, int &stationCol, int &distanceCol)
{
    stationCol = 0;
    distanceCol = 0;
    for (int c = sheet->GetFixedCols() + 1; c <= sheet->GetColCount(); ++c) {
        const uint8_t type = sheet->GetColRecord(c, 0)->DefCell->DataType;
        if (type == CellCode::DtStation)
            stationCol = c;
        else if (type == CellCode::DtDistance)
            distanceCol = c;
    }
}

bool IsInputKind(uint8_t kind)
{
    return kind <= 2;
}

} // namespace zq
