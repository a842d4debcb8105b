/*
 * Checks the words that stand for row kinds in stored text and the captions shown for the same
 * kinds on frames and in the grid. The words must map to a kind and back, while captions go one
 * way and depend on the sheet for embedded sheets. The word and the caption of a kind can differ:
 * kind 4 is stored as 全体図 but shown as 詳細図(A3版).
 */
#include "calcsheets/RowKinds.h"
#include "ZqTest.h"
#include "calcsheets/CalcItem.h"
#include "calcsheets/RowCaptions.h"
#include "database/DesignTables.h"
#include "foundation/SheetKinds.h"

#include <gtest/gtest.h>

using namespace zq::calcsheets;

TEST(RowKinds, WordsMapBothWays)
{
    const struct
    {
        int kind;
        const char *word;
    } cases[] = {{2, "算　式"}, {3, "計算書"}, {4, "全体図"},
                 {5, "詳細図"}, {6, "参照図"}, {7, "改　頁"}};
    for (const auto &c : cases) {
        EXPECT_EQ(RowKindText(c.kind), QString::fromUtf8(c.word));
        EXPECT_EQ(RowKindFromText(QString::fromUtf8(c.word)), c.kind);
    }
    // The sketch and unknown kinds have no word; a word typed with a half-width space is no word.
    EXPECT_EQ(RowKindText(0), QString());
    EXPECT_EQ(RowKindText(1), QString());
    EXPECT_EQ(RowKindFromText(QStringLiteral("改 頁")), 0);
    EXPECT_EQ(RowKindFromText(QString()), 0);
}

TEST(RowKinds, CaptionsOfFramesAndGridRows)
{
    // One object is relabelled throughout, so each caption must be worked out from the sheet's
    // current kind, name and flag at the time of the call.
    TObjItem sheet(rkSheet, nullptr);
    TCalcItem calc;
    sheet.Calc = &calc;
    calc.SheetRow.AddRow();
    calc.Sheet.LsTyp = zq::skGeneralCalc;
    calc.Sheet.LsNam = QStringLiteral("土工");
    EXPECT_EQ(RowFrameCaption(sheet), QStringLiteral("一般計算書 － 土工"));
    EXPECT_EQ(RowGridCaption(rkSheet, &sheet), QStringLiteral("計算書"));
    // With this bit the free form is the paragraph layout; without it the print flag of the sheet
    // row decides between the two connection captions.
    calc.Sheet.LsTyp = zq::skFreeForm | 0x100;
    EXPECT_EQ(RowFrameCaption(sheet), QStringLiteral("フリーフォーム(段落) － 土工"));
    calc.Sheet.LsTyp = zq::skFreeForm;
    EXPECT_EQ(RowFrameCaption(sheet), QStringLiteral("フリーフォーム(接続印刷なし) － 土工"));
    // The flag lives in the sheet row, so this needs the row added above.
    calc.SheetRow.SetFlag(zq::slfFreeFormPrint, 1);
    EXPECT_EQ(RowFrameCaption(sheet), QStringLiteral("フリーフォーム(接続) － 土工"));
    EXPECT_EQ(RowGridCaption(rkSheet, &sheet), QStringLiteral("フリーフォーム\r\n(接続)"));
    // An empty grid text means the frame caption has no counterpart in the grid; the others break
    // the line before the bracket.
    const struct
    {
        int kind;
        const char *frame;
        const char *grid;
    } cases[] = {{0, "(不明)", ""},
                 {1, "参考図", ""},
                 {4, "詳細図(A3版)", "詳細図\r\n(A3版)"},
                 {5, "詳細図(A4版)", "詳細図\r\n(A4版)"},
                 {6, "参照図(部分)", "参照図\r\n(部分)"},
                 {7, "改ページ", ""}};
    for (const auto &c : cases) {
        TObjItem object(quint8(c.kind), nullptr);
        EXPECT_EQ(RowFrameCaption(object), QString::fromUtf8(c.frame));
        EXPECT_EQ(RowGridCaption(c.kind, &object), QString::fromUtf8(c.grid));
    }
    // Formula rows have no object, so a null pointer must be accepted here.
    EXPECT_EQ(RowGridCaption(rkFormula, nullptr), QStringLiteral("算　式"));
}
