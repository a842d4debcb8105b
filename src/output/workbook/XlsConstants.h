/*
 * Turns a pair of back-end kind and code name into the number that back end uses, so that a writer
 * can keep one set of names whatever it writes to. One macro list feeds two expansions: the enum
 * here, and one getter per name in the book class, which passes its own kind and the enum value to
 * XlsCodeOf. That lookup reads a table built once on first use, with the enum value as row and the
 * kind as column, so the kind numbers 0 to 4 and the order of the list are both part of the
 * table's layout. File extensions go by kind too, but through a separate lookup. Line and pattern
 * values carry their small number in the top byte, and LineCodeOf takes it out again.
 */
#pragma once
// The codes a writer asks of the book it writes to: versions, colours, font styles, underlines,
// lines, page breaks, page order, patterns, alignments, paper, orientation and the library-only
// codes. Each back end answers its own value; writers never use a raw Excel code.
#include <QString>
#include <QVariant>

namespace zq {

// Back-end kinds, as GetKind answers them.
enum TXlsKind : int { xkXls = 0, xkXlsx = 1, xkAuto = 2, xkPrint = 3, xkAbstract = 4 };

// The getters of the book, in slot order.
#define ZQ_XLS_CODES(X)                                                                            \
    X(XlVer95)                                                                                     \
    X(XlVer97)                                                                                     \
    X(XlVer2000)                                                                                   \
    X(XlVer2002)                                                                                   \
    X(XlVer2003)                                                                                   \
    X(XlVer2007)                                                                                   \
    X(XlVer2010)                                                                                   \
    X(ColorAutomatic)                                                                              \
    X(ColorBlack)                                                                                  \
    X(ColorWhite)                                                                                  \
    X(ColorRed)                                                                                    \
    X(ColorBrightGreen)                                                                            \
    X(ColorBlue)                                                                                   \
    X(ColorYellow)                                                                                 \
    X(ColorPink)                                                                                   \
    X(ColorTurquoise)                                                                              \
    X(ColorGray40)                                                                                 \
    X(ColorLightYellow)                                                                            \
    X(ColorLightGreen)                                                                             \
    X(ColorLightTurquoise)                                                                         \
    X(ColorPaleBlue)                                                                               \
    X(ColorGray25)                                                                                 \
    X(ColorChart17)                                                                                \
    X(ColorChart18)                                                                                \
    X(ColorChart19)                                                                                \
    X(ColorChart20)                                                                                \
    X(ColorChart21)                                                                                \
    X(ColorChart22)                                                                                \
    X(ColorChart23)                                                                                \
    X(ColorChart24)                                                                                \
    X(ColorChart25)                                                                                \
    X(ColorChart26)                                                                                \
    X(ColorChart27)                                                                                \
    X(ColorChart28)                                                                                \
    X(ColorChart29)                                                                                \
    X(ColorChart30)                                                                                \
    X(ColorChart31)                                                                                \
    X(ColorChart32)                                                                                \
    X(FontStyleRegular)                                                                            \
    X(FontStyleSpare)                                                                              \
    X(FontStyleBold)                                                                               \
    X(FontStyleItalic)                                                                             \
    X(FontStyleStrikeout)                                                                          \
    X(FontStyleSuperscript)                                                                        \
    X(FontStyleSubscript)                                                                          \
    X(UnderlineNone)                                                                               \
    X(UnderlineSpare)                                                                              \
    X(UnderlineSingle)                                                                             \
    X(UnderlineDouble)                                                                             \
    X(LineNone)                                                                                    \
    X(LineSpare)                                                                                   \
    X(LineThin)                                                                                    \
    X(LineMedium)                                                                                  \
    X(LineDashed)                                                                                  \
    X(LineDotted)                                                                                  \
    X(LineThick)                                                                                   \
    X(LineDouble)                                                                                  \
    X(LineHair)                                                                                    \
    X(LineMediumDashed)                                                                            \
    X(LineDashDot)                                                                                 \
    X(LineMediumDashDot)                                                                           \
    X(LineDashDotDot)                                                                              \
    X(LineMediumDashDotDot)                                                                        \
    X(LineSlantDashDot)                                                                            \
    X(PageBreakManual)                                                                             \
    X(PageOrderDownThenOver)                                                                       \
    X(PageOrderOverThenDown)                                                                       \
    X(Pattern01)                                                                                   \
    X(Pattern02)                                                                                   \
    X(Pattern03)                                                                                   \
    X(Pattern04)                                                                                   \
    X(Pattern05)                                                                                   \
    X(Pattern06)                                                                                   \
    X(Pattern07)                                                                                   \
    X(Pattern08)                                                                                   \
    X(Pattern09)                                                                                   \
    X(Pattern10)                                                                                   \
    X(Pattern11)                                                                                   \
    X(Pattern12)                                                                                   \
    X(Pattern13)                                                                                   \
    X(Pattern14)                                                                                   \
    X(Pattern15)                                                                                   \
    X(Pattern16)                                                                                   \
    X(Pattern17)                                                                                   \
    X(Pattern18)                                                                                   \
    X(HAlignGeneral)                                                                               \
    X(HAlignLeft)                                                                                  \
    X(HAlignCenter)                                                                                \
    X(HAlignRight)                                                                                 \
    X(HAlignLeftEx)                                                                                \
    X(HAlignCenterEx)                                                                              \
    X(HAlignRightEx)                                                                               \
    X(HAlignFill)                                                                                  \
    X(HAlignJustify)                                                                               \
    X(HAlignCenterAcrossSelection)                                                                 \
    X(HAlignDistributed)                                                                           \
    X(VAlignTop)                                                                                   \
    X(VAlignCenter)                                                                                \
    X(VAlignBottom)                                                                                \
    X(VAlignJustify)                                                                               \
    X(VAlignDistributed)                                                                           \
    X(PaperA3)                                                                                     \
    X(PaperA4)                                                                                     \
    X(PaperA5)                                                                                     \
    X(PaperB4)                                                                                     \
    X(PaperB5)                                                                                     \
    X(OrientLandscape)                                                                             \
    X(OrientPortrait)                                                                              \
    X(LibCodeA1)                                                                                   \
    X(LibCodeA2)                                                                                   \
    X(LibCodeA3)                                                                                   \
    X(LibCodeA4)                                                                                   \
    X(LibCodeA5)                                                                                   \
    X(LibCodeA6)                                                                                   \
    X(LibCodeB1)                                                                                   \
    X(LibCodeB2)                                                                                   \
    X(LibCodeB3)                                                                                   \
    X(LibCodeB4)                                                                                   \
    X(LibCodeB5)                                                                                   \
    X(LibCodeB6)                                                                                   \
    X(LibCodeB7)                                                                                   \
    X(LibCodeB8)                                                                                   \
    X(LibCodeC1)                                                                                   \
    X(LibCodeC2)                                                                                   \
    X(LibCodeC3)                                                                                   \
    X(LibCodeC4)                                                                                   \
    X(LibCodeC5)                                                                                   \
    X(LibCodeC6)                                                                                   \
    X(LibCodeC7)                                                                                   \
    X(LibCodeC8)                                                                                   \
    X(LibCodeC9)                                                                                   \
    X(LibCodeC10)                                                                                  \
    X(LibCodeC11)                                                                                  \
    X(LibCodeC12)                                                                                  \
    X(LibCodeC13)                                                                                  \
    X(LibCodeC14)                                                                                  \
    X(LibCodeC15)                                                                                  \
    X(LibCodeC16)                                                                                  \
    X(LibCodeC17)                                                                                  \
    X(LibCodeC18)                                                                                  \
    X(LibCodeC19)                                                                                  \
    X(LibCodeC20)                                                                                  \
    X(LibCodeD1)                                                                                   \
    X(LibCodeD2)                                                                                   \
    X(LibCodeD3)                                                                                   \
    X(LibCodeD4)                                                                                   \
    X(LibCodeD5)                                                                                   \
    X(LibCodeD6)                                                                                   \
    X(LibCodeD7)                                                                                   \
    X(LibCodeE1)                                                                                   \
    X(LibCodeE2)                                                                                   \
    X(LibCodeE3)                                                                                   \
    X(LibCodeE4)                                                                                   \
    X(LibCodeE5)                                                                                   \
    X(LibCodeE6)                                                                                   \
    X(LibCodeE7)                                                                                   \
    X(LibCodeE8)                                                                                   \
    X(LibCodeE9)                                                                                   \
    X(LibCodeE10)                                                                                  \
    X(LibCodeE11)

// The order of the names is a contract with MakeTable, which fills many rows as runs: it names the
// first code and a length and reaches the rest by adding 0, 1, 2 and so on. A name inserted,
// removed or moved inside such a run shifts the values of the names after it without a compile
// error, so the run's length and its value array must change with it. A name that gets no row in
// MakeTable still compiles and has a getter, but answers an invalid variant for every kind, the
// abstract class included.
enum class TXlsCode : int {
// Each name brings its own comma, the last one too, which is why Count can follow the expansion
// directly. The macro is needed for this one expansion and is undefined right after it; the book
// class expands the same list with a macro of its own, so a name added to the list becomes an
// enumerator and a getter together.
#define ZQ_XLS_CODE_ENUM(name) name,
    // No enumerator has an explicit value, so the numbers run on from 0 without gaps and can index
    // an array directly. XlVer95 is 0, the seven versions end at 6, ColorAutomatic is 7 and
    // ColorBlack 8; the run of 14 colours from there ends at 21, which makes ColorChart17 22.
    // Count comes out as 160, one past LibCodeE11: it is the number of table rows and the upper
    // bound XlsCodeOf tests against, not a code to ask for, so it has to stay last.
    ZQ_XLS_CODES(ZQ_XLS_CODE_ENUM)
#undef ZQ_XLS_CODE_ENUM
        Count
};

// The value a back end of Kind answers for Code; an invalid variant where the back end leaves
// it unset (its integer is then 0). A kind outside 0..4 answers as the abstract class.
QVariant XlsCodeOf(int kind, TXlsCode code);

// The file extension of file-type Index of a back end of Kind; empty where it has none.
QString XlsFileExtOf(int kind, int index);

// The line code (1 to 13) and pattern number (1 to 18) a line or pattern value carries in its
// top byte.
inline int LineCodeOf(int value)
{
    // The cast to unsigned makes the shift bring in zeros; shifting a negative int could copy the
    // sign bit down instead. LineMedium is stored as 2 << 24, or 0x02000000, and gives 2;
    // Pattern18 is 0x12000000 and gives 18; LineNone is 0 and gives 0. LineThin and Pattern01 are
    // both 1 << 24, so the result does not tell a line from a pattern: the caller has to know
    // which one it passed. The lower 24 bits are dropped and the range is not checked: a plain
    // small number such as palette position 39 gives 0, and -1 gives 255.
    return int((unsigned(value) >> 24) & 0xFF);
}

} // namespace zq
