/*
 * Compares the content label and the frame caption of row objects with fixed texts. Each object is
 * built in memory: the sheet's kind, mark, name and links go into a calc item, and the row object
 * only points to it, so no database or panel takes part. Objects of the other kinds carry no calc
 * item, and their caption must come from the kind alone.
 */
#include "calcsheets/RowCaptions.h"
#include "ZqTest.h"
#include "calcsheets/CalcItem.h"

#include <gtest/gtest.h>

using namespace zq;
using namespace zq::calcsheets;
using namespace Qt::StringLiterals;

// The content label of an embedded sheet by its kind and layout: the last link of each kind A-D
// padded to 10 bytes, the general table's names, a free form's first three links, and red for an
// incomplete sheet or a free form that lost its entry.
TEST(RowCaptions, ContentLabelOfEmbeddedSheets)
{
    // One embedded sheet and the label expected for it; the links are added in the order given,
    // which matters where two share a kind.
    struct Case
    {
        const char *what;
        int kind;
        quint8 mark;
        QString name;
        std::vector<std::pair<int, QString>> links; // kind, name
        QString text;
        bool red;
    };
    // Fills a two-byte name such as n1 up to 10 bytes. Kanji count two bytes each, so 体積 takes 4
    // and needs only 6 blanks.
    const QString pad8(8, u' ');
    // In the first case L2 replaces L1, as both have kind 1. The general table joins its names and
    // skips the link of kind 5; the leading blank of " x " goes, while its trailing one stays
    // beside the separator. Mark 4 turns the tables red but not the paragraph free form, whose
    // fourth link is dropped. The lost free form has an empty name, and its link is not shown.
    const Case cases[] = {
        {"left and right",
         0x441500,
         0,
         u"表"_s,
         {{1, u"L1"_s}, {1, u"L2"_s}, {2, u"R"_s}},
         u" [変数左]L2"_s + pad8 + u" [変数右]R"_s + QString(9, u' '),
         false},
        {"three",
         0x451700,
         0,
         u"表"_s,
         {{1, u"a"_s}, {2, u"b"_s}, {3, u"c"_s}},
         u" [変数左]a"_s + QString(9, u' ') + u" [変数中]b"_s + QString(9, u' ') + u" [変数右]c"_s +
             QString(9, u' '),
         false},
        {"four",
         0x452A00,
         4,
         u"表"_s,
         {{4, u"体積"_s}},
         u" [変数１]"_s + QString(10, u' ') + u" [変数２]"_s + QString(10, u' ') + u" [変数３]"_s +
             QString(10, u' ') + u" [変数４]体積"_s + QString(6, u' '),
         true},
        {"one", 0x441000, 0, u"表"_s, {{1, u"V"_s}}, u" [変数名]V"_s + QString(9, u' '), false},
        {"none", 0x441000, 4, u"表"_s, {}, u" \n"_s, true},
        {"general table",
         0x462000,
         0,
         u"汎用"_s,
         {{1, u" x "_s}, {5, u"z"_s}, {2, u"y"_s}},
         u" [変数名]x  y"_s,
         false},
        {"general table without links", 0x462000, 4, u"汎用"_s, {}, u" \n"_s, true},
        {"paragraph free form",
         0x4F1100,
         4,
         u"自由"_s,
         {{1, u"n1"_s}, {2, u"n2"_s}, {3, u"n3"_s}, {4, u"n4"_s}},
         u" [変数１]n1"_s + pad8 + u" [変数２]n2"_s + pad8 + u" [変数３]n3"_s + pad8,
         false},
        {"lost free form", 0x4F1000, 0, QString(), {{1, u"n1"_s}}, u" 接続が切れています"_s, true},
    };
    for (const Case &c : cases) {
        TCalcItem calc;
        calc.Sheet.LsTyp = c.kind;
        calc.Sheet.LsMrk = c.mark;
        calc.Sheet.LsNam = c.name;
        for (const auto &[kind, name] : c.links)
            calc.Links.AddLink(uint8_t(kind), name, nullptr, u"1"_s);
        // The object points to the local calc item, which is declared first and so outlives it.
        TObjItem object(rkSheet, nullptr);
        object.Calc = &calc;
        const TRowContent content = RowContentCaption(object);
        EXPECT_EQ(content.Text, c.text) << c.what;
        EXPECT_EQ(content.Red, c.red) << c.what;
    }
    // A drawing has no calc item to read links from, so its label is empty.
    TObjItem drawing(rkDrawingA4, nullptr);
    EXPECT_TRUE(RowContentCaption(drawing).Text.isEmpty());
}

// The frame captions of the kinds, the embedded sheet's and free form's with the sheet's name.
TEST(RowCaptions, FrameCaptions)
{
    TCalcItem calc;
    calc.Sheet.LsTyp = 0x4F1100;
    calc.Sheet.LsNam = u"設計条件"_s;
    TObjItem sheet(rkSheet, nullptr);
    sheet.Calc = &calc;
    EXPECT_EQ(RowFrameCaption(sheet), u"フリーフォーム(段落) － 設計条件"_s);
    const std::pair<int, QString> kinds[] = {{rkSketch, u"参考図"_s},
                                             {rkDrawingA3, u"詳細図(A3版)"_s},
                                             {rkDrawingA4, u"詳細図(A4版)"_s},
                                             {rkDrawingPart, u"参照図(部分)"_s},
                                             {rkPageBreak, u"改ページ"_s}};
    // These objects have a null list and neither sheet nor figure, so the caption may rely on
    // nothing but the kind.
    for (const auto &[kind, caption] : kinds)
        EXPECT_EQ(RowFrameCaption(TObjItem(quint8(kind), nullptr)), caption);
}
