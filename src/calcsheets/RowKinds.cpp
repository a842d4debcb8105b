/*
 * Classifies row kinds by number range and translates them to and from their stored words through
 * one table. The range tests rely on the order of the enum values, so renumbering a kind changes
 * their answers.
 */
#include "calcsheets/RowKinds.h"

namespace zq::calcsheets {

namespace {

struct TKindWord
{
    int Kind;
    const char16_t *Word;
};

// The words hold full-width spaces.
constexpr TKindWord kWords[] = {
    {rkFormula, u"算　式"},   {rkSheet, u"計算書"},       {rkDrawingA3, u"全体図"},
    {rkDrawingA4, u"詳細図"}, {rkDrawingPart, u"参照図"}, {rkPageBreak, u"改　頁"},
};

} // namespace

bool IsDrawingKind(int kind)
{
    return kind >= rkDrawingA3 && kind <= rkDrawingPart;
}

bool IsFigureKind(int kind)
{
    return kind == rkSketch || IsDrawingKind(kind);
}

bool IsObjectKind(int kind)
{
    return kind >= rkSheet && kind <= rkPageBreak;
}

QString RowKindText(int kind)
{
    for (const TKindWord &w : kWords)
        if (w.Kind == kind)
            return QString::fromUtf16(w.Word);
    return {};
}

// The match is exact: "算式" without its full-width space gives rkUnknown.
int RowKindFromText(const QString &word)
{
    for (const TKindWord &w : kWords)
        if (word == QString::fromUtf16(w.Word))
            return w.Kind;
    return rkUnknown;
}

} // namespace zq::calcsheets
