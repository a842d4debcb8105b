#pragma once
// The cell-property items of a sheet editor: what each item shows for a cell, a whole column or a
// whole row, which items do not apply there ("設定不可"), which values are refused, and how an
// accepted value is written to the selected cells, columns or rows.
#include "sheetgrid/PropValue.h"

#include "foundation/LibList.h"

#include <array>

namespace zq {

class TSelectionMethod;
class TSheet;

class TCellProperty
{
public:
    enum TItem {
        ciHAlign,
        ciVAlign,
        ciWrapWidth,
        ciFontName,
        ciFontSize,
        ciFontColor,
        ciBold,
        ciItalic,
        ciUnderline,
        ciStrikeOut,
        ciBackColor,
        ciBorders,
        ciDataType,
        ciInputLength,
        ciProtect,
        ciMarumeDef,
        ciNumberFormat,
        ciMarumeKind,
        ciMarumeDigits,
        ciDecimalAlign,
        ciInputType,
        ciColName,
        ciOutput,
        ciColBreak,
        ciRowBreak,
        ciMemoInput,
        ciFirstRow,
        ciLastRow,
        ciValueKind,
        ciCount
    };
    using TValues = std::array<TPropValue, ciCount>;

    // Where an applied value leaves the display, and whether the grid's cursor must be placed
    // again (so that the in-place control of a new input type shows).
    struct TApplied
    {
        int Col = 0;
        int Row = 0;
        bool PlaceCursor = false;
    };

    // Sheet is the sheet of the grid being edited (work or foot); Work the work sheet, whose
    // columns the uniqueness checks look at.
    TCellProperty(TSheet *sheet, TSheet *work);

    void SetFontLists(const QStringList &names, const QStringList &sizes);

    // The items for a cell (Col, Row >= 1), a whole column (Row < 1) or a whole row (Col < 1).
    // Items that do not apply show "設定不可"; the attributes they stand for are cleared on the
    // target, as a drop list or a foot row cannot keep them.
    TValues Fill(int col, int row);

    // False refuses the value; Message then holds what to tell the user (empty for a silent
    // refusal). Col is the column the value is meant for.
    bool Check(int item, QString &value, int col, QString &message) const;

    // Applies a value to the selection: the sheet's selected whole columns or rows, else the
    // cell block Block. Tag is the code of the chosen pick-list entry.
    TApplied Apply(int item, const QString &value, int tag, const TGridRect &block);

    // Writes one item's value to the target the method is aimed at.
    bool ApplyCellProperty(TSelectionMethod *target, int item, const QString &value, int tag);

    // The code of a data-type text (255 for none, -1 for one that changes nothing).
    static int DataTypeCode(const QString &text);

private:
    TSelectionMethod *Target() const;
    void FillColumnItems(TValues &v, int col, int row) const;
    void FillAttributes(TValues &v);
    void ApplyRules(TValues &v);
    void ClearByte(int index, uint8_t value);
    void RewriteEntryTexts(const TGridRect &block);
    bool ValidMarume(int def) const;

    TSheet *m_sheet;
    TSheet *m_work;
    QStringList m_fontNames;
    QStringList m_fontSizes;
    int m_col = 0;
    int m_row = 0;
};

} // namespace zq
