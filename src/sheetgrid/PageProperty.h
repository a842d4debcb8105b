#pragma once
// The page-property items of a sheet editor: what each item shows for the work sheet, which
// values it refuses, and how an accepted value changes the work sheet and its foot sheet.
#include "sheetgrid/PropValue.h"

#include <array>

namespace zq {

class TSheet;

class TPageProperty
{
public:
    enum TItem {
        piReportForm,
        piKindName,
        piCols,
        piRows,
        piFixedCols,
        piFixedRows,
        piCursorDir,
        piSubtotalRows,
        piTotalRows,
        piPaperOrient,
        piPaperSize,
        piZoom,
        piTopMargin,
        piLeftMargin,
        piPrintArea,
        piPageOrder,
        piHeadFirst, // 設計名 .. 単位: head bytes 4 .. 12
        piHeadLast = piHeadFirst + 8,
        piUnitMode,
        piRepeatStart,
        piRepeatEnd,
        piRepeatCount,
        piCount
    };
    using TValues = std::array<TPropValue, piCount>;

    // Work is the sheet being edited; its foot sheet (if any) follows the shared settings.
    TPageProperty(TSheet *work, int sheetKind);

    TValues Fill() const;
    // False refuses the value, with Message telling the user what the item takes; an accepted
    // one may come back normalised.
    bool Check(int item, QString &value, QString &message) const;
    // Applies an accepted value (Tag: the code of the chosen pick-list entry). True when the
    // work sheet has no total rows left, so the grid's cursor must be placed again.
    bool Apply(int item, const QString &value, int tag);

    // The most rows and columns a sheet has, and the widest page margin.
    static constexpr int kMaxLines = 255;
    static constexpr int kMaxMargin = 99;

    // The head byte of a 表示/印刷 choice and back.
    static QString HeadShowText(uint8_t bits);
    static uint8_t HeadShowBits(const QString &text);

private:
    bool TableForm() const;
    TPropValue UnitModeValue() const;
    template <typename Fn> void BothSheets(Fn fn);

    TSheet *m_work;
    TSheet *m_foot;
    int m_kind;
};

} // namespace zq
