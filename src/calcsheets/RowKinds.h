#pragma once
// The kinds of the rows of a 細別 item and of its row objects, and the "%typ" words that name
// them in a stored "line".
#include <QString>

namespace zq::calcsheets {

enum TRowKind : quint8 {
    rkUnknown = 0,
    rkSketch = 1,      // 参考図 of a unit-price item; never stored in "%blcalc"
    rkFormula = 2,     // formula text
    rkSheet = 3,       // embedded calculation sheet or free form
    rkDrawingA3 = 4,   // 全体図, printed on A3
    rkDrawingA4 = 5,   // 詳細図, printed on A4
    rkDrawingPart = 6, // 参照図, part of a page
    rkPageBreak = 7,
};

// Kinds 4 to 6.
bool IsDrawingKind(int kind);
// Kinds that carry a figure: the sketch and the drawings.
bool IsFigureKind(int kind);
// Kinds 3 to 7: the rows that stand in a formula editor as objects.
bool IsObjectKind(int kind);

// The "%typ" word of a kind; empty for kinds 0 and 1. A formula row's word is never written.
QString RowKindText(int kind);
// The kind a "%typ" word names; 0 for a missing or unknown word.
int RowKindFromText(const QString &word);

} // namespace zq::calcsheets
