// The progress-quantity table without its window: which nodes of a design get rows, the contract
// quantities converted and rounded, and what an entered progress quantity, name or remark stores.
#include "progress/DekidakaSheet.h"
#include "DekidakaFixture.h"
#include "ZqTest.h"
#include "database/DesignTables.h"
#include "foundation/SheetKinds.h"

namespace zqtest {

using namespace zq;
using namespace zq::progress;
using PRow = zq::progress::TSBObj;
using namespace Qt::StringLiterals;

TEST_P(DekidakaSheetTest, RowsOfPickedUpNodesDownToTheBreakdownRows)
{
    SmallDesign();
    TVstNode *l3 = item->GetParent();
    Obj(Node(l3, 6, 4, u"積込"_s, 7)).TrSryInp = false;          // no quantity entry: no row
    Obj(Node(l3, 7, 4, u"運搬"_s, 7)).TrISlt = 0;                // not picked up
    Node(Node(nullptr, 20, 0, u"別工事"_s), 21, 1, u"別区分"_s); // a second top node: not shown

    auto s = LoadProgress();
    // Without a conversion the quantities stand as computed; a 内訳 row without an answer has
    // none, and a typed design quantity stands in for it.
    EXPECT_EQ(RowTexts(*s),
              (QStringList{u"1:改良 0 "_s, u"2:土工 0 "_s, u"3:掘削工 0 "_s, u"4:掘削 1234.5678 "_s,
                           u"5:鉄筋 12.3456 "_s, u"5:型枠 40.25 "_s, u"5:雑品 2 0.5"_s}));
    const PRow &rebar = *s->Rows()[4].Obj;
    EXPECT_EQ(rebar.Code, u"Z1"_s);
    EXPECT_EQ(rebar.Tani, u"kg"_s);
    EXPECT_EQ(double(rebar.Quantity), 12.3456);
    EXPECT_TRUE(s->Rows()[5].Obj->InpPlan);
    EXPECT_EQ(s->Rows()[5].Obj->QuantityText, u"0"_s);
    EXPECT_EQ(s->L6TrObjs().size(), 3u);
    EXPECT_EQ(s->NodeOfItem(5, 3), s->Rows()[5].Node);
    EXPECT_EQ(s->NodeOfItem(4, 3), nullptr);
    EXPECT_TRUE(s->Rows()[3].Node->Expanded()); // its 内訳 rows are picked up

    // Only the 内訳 rows take a progress quantity; their remainder is the grid's formula.
    EXPECT_TRUE(s->CellOf(3, dcDeki, 2).Protected);
    EXPECT_FALSE(s->CellOf(4, dcDeki, 2).Protected);
    EXPECT_FALSE(s->CellOf(3, dcBiko, 2).Protected);
    EXPECT_TRUE(s->CellOf(4, dcKeiyaku, 2).Protected);
    EXPECT_EQ(s->CellOf(4, dcZan, 2).Text, u"=D6-E6"_s);
    EXPECT_TRUE(s->CellOf(3, dcZan, 2).Text.isEmpty());
    EXPECT_EQ(s->CellOf(5, dcKeiyaku, 2).FontColor, costsheet::kHandEnteredColor);
    EXPECT_EQ(LoadProgress(true)->CellOf(4, dcZan, 2).Text, u"=E6-F6"_s);

    s->RemoveRowsBelow(s->Rows()[3].Node);
    EXPECT_EQ(s->Rows().size(), 4u);
    EXPECT_EQ(s->Numbering().UchiSBList[0].Rows.size(), 1u); // only the total line is left
}

TEST_P(DekidakaSheetTest, ContractQuantityFollowsConversionAndTypedDesignQuantity)
{
    TVstNode *l3 = Node(Node(Node(root, 2, 1, u"改良"_s), 3, 2, u"土工"_s), 4, 3, u"掘削工"_s);
    Node(l3, 5, 4, u"掘削"_s, 12345.6);
    Node(l3, 6, 4, u"盛土"_s, 10.04, Memo({{u"%blcalc/%ren_plannum"_s, u"1"_s}}));
    Node(l3, 7, 4, u"運搬"_s, 3.14159);
    TTrCnvMarume cnv;
    cnv.Active = 1;
    cnv.Unit = u"千m3"_s;
    cnv.Factor = 1000;
    cnv.ConvKind = 2; // toward zero at two places
    cnv.ConvDigits = 2;
    cnv.HasAll = 1;
    cnv.AllKind = 2;
    cnv.AllDigits = 2;
    QString cnvText;
    WriteTrCnvMarume(cnv, cnvText);
    EditRow<TTblTRW>(5, [&](TTblTRW &t) { t.SetString(trwCONVERTTBL, cnvText); });
    EditRow<TTblTRW>(6, [](TTblTRW &t) { t.SetFloat(trwKONKPLANNUM, 11.5); });
    // Without an active conversion the node's own quantity rounding applies: up at one place.
    TMarume marume;
    ClearMarume(marume);
    marume.A.Kind = 3;
    marume.A.Digits = 1;
    QString marumeText;
    WriteTrMarume(&Obj(l3->GetLastChild()), marume, marumeText);
    EditRow<TTblTRW>(7, [&](TTblTRW &t) { t.SetString(trwTREEMARUME, marumeText); });

    auto s = LoadProgress();
    const PRow &cut = *s->Rows()[RowNamed(*s, u"掘削"_s)].Obj;
    EXPECT_EQ(cut.QuantityText, u"12.34"_s);
    EXPECT_EQ(cut.KeiyakuText, u"12.34"_s);
    EXPECT_EQ(cut.KeiyakuKind, 2);
    EXPECT_EQ(cut.KeiyakuKeta, 2);
    EXPECT_EQ(s->UnitText(RowNamed(*s, u"掘削"_s)), u"千m3"_s);
    const PRow &fill = *s->Rows()[RowNamed(*s, u"盛土"_s)].Obj;
    EXPECT_TRUE(fill.RenPlan);
    EXPECT_EQ(fill.KeiyakuText, u"11.5"_s);
    EXPECT_EQ(s->CellOf(RowNamed(*s, u"盛土"_s), dcKeiyaku, 2).FontColor,
              costsheet::kEstimatingColor);
    const PRow &haul = *s->Rows()[RowNamed(*s, u"運搬"_s)].Obj;
    EXPECT_EQ(haul.KeiyakuKind, 3);
    EXPECT_EQ(haul.KeiyakuKeta, 1);
    EXPECT_EQ(s->UnitText(RowNamed(*s, u"運搬"_s)), u"m3"_s);
}

TEST_P(DekidakaSheetTest, GeneralGroupItemTakesItsQuantityOnlyWhenTheSheetAnswersIt)
{
    TVstNode *l3 = Node(Node(Node(root, 2, 1, u"改良"_s), 3, 2, u"土工"_s), 4, 3, u"掘削工"_s);
    Obj(l3).TrGrp = costsheet::kGeneralGroup;
    Node(l3, 5, 4, u"掘削"_s, 25);
    auto s = LoadProgress();
    EXPECT_EQ(s->Rows()[RowNamed(*s, u"掘削"_s)].Obj->KeiyakuText, u"0"_s); // no 一般計算書
}

TEST_P(DekidakaSheetTest, ProgressQuantityIsCheckedAgainstTheRoundedContract)
{
    SmallDesign();
    auto s = LoadProgress();
    MessageScript messages;
    const int rebar = RowNamed(*s, u"鉄筋"_s); // contract 12.346 (12.3456 half-up)
    struct Case
    {
        QString text;
        bool accepted;
        QString stored; // the total progress quantity stored afterwards
    };
    const Case cases[] = {
        {u"12.346"_s, true, u"12.346"_s},
        {u"12.347"_s, false, u"12.346"_s},
        {u"-0.001"_s, false, u"12.346"_s},
        {u"abc"_s, false, u"12.346"_s},
        {u"0"_s, true, u"0"_s},
        {QString(), true, QString()},
    };
    for (const Case &c : cases) {
        messages->shown.clear();
        QString text = c.text;
        EXPECT_EQ(s->CommitCell(dcDeki, rebar, text), c.accepted) << c.text.toStdString();
        EXPECT_EQ(StoredDekiField(2), c.stored) << c.text.toStdString();
        EXPECT_EQ(s->Rows()[size_t(rebar)].Obj->DekiText, c.stored);
        if (!c.accepted) {
            EXPECT_EQ(text, s->Rows()[size_t(rebar)].Obj->DekiText); // the old value goes back
            ASSERT_EQ(messages->shown.size(), 1u);
            EXPECT_EQ(messages->shown[0].caption, u"エラー"_s);
        } else {
            EXPECT_TRUE(messages->shown.empty());
        }
    }
    EXPECT_TRUE(s->Modified);
    // Only the first field of a longer line changes.
    QString text = u"1"_s;
    EXPECT_TRUE(s->CommitCell(dcDeki, RowNamed(*s, u"雑品"_s), text));
    EXPECT_EQ(StoredDeki(4), u"1,keep,this"_s);
    EXPECT_EQ(messages->shown.size(), 0u);
    // What was stored is read back on the next opening.
    EXPECT_EQ(LoadProgress()->Rows()[6].Obj->DekiText, u"1"_s);
}

TEST_P(DekidakaSheetTest, NamesAndRemarksAreStoredAtOnce)
{
    SmallDesign();
    auto s = LoadProgress();
    const int rebar = RowNamed(*s, u"鉄筋"_s);
    QString text = u"異形棒鋼"_s;
    EXPECT_TRUE(s->CommitCell(dcName, rebar, text));
    text = u"D13"_s;
    EXPECT_TRUE(s->CommitCell(dcKika, rebar, text));
    text = u"t"_s;
    EXPECT_TRUE(s->CommitCell(dcTani, rebar, text));
    text = u"現場加工"_s;
    EXPECT_TRUE(s->CommitCell(dcBiko, rebar, text));
    text = u"床掘り"_s;
    EXPECT_TRUE(s->CommitCell(dcName, RowNamed(*s, u"掘削"_s), text));
    text = u"細別の備考"_s;
    EXPECT_TRUE(s->CommitCell(dcBiko, RowNamed(*s, u"床掘り"_s), text));
    EXPECT_TRUE(s->Modified);

    EXPECT_EQ(
        Stored(WorkTable<TTblTLW>(db), 2, {tlwTANSLISTNAME, tlwTANSLISTKIKA, tlwTANSLISTTEKIYO}),
        (QStringList{u"異形棒鋼"_s, u"D13"_s, u"現場加工"_s}));
    TXMLTag doc;
    doc.SetTagText(StoredMemo(2));
    TXMLNode *calc = doc.FindNode(doc.FindRoot(), {u"%blcalc"_s});
    EXPECT_EQ(doc.ReadString(calc, u"%alt"_s), u"異形棒鋼"_s);
    EXPECT_EQ(doc.ReadString(calc, u"%unt"_s), u"t"_s);
    EXPECT_EQ(doc.ReadString(calc, u"%zcd"_s), u"Z1"_s); // the rest of the block stays
    EXPECT_EQ(Stored(WorkTable<TTblTRW>(db), 5, {trwMSYONAME, trwTEKIYO}),
              (QStringList{u"床掘り"_s, u"細別の備考"_s}));
    // The progress node and the design's node follow the new name.
    EXPECT_EQ(item->Text(), u"床掘り"_s);
    EXPECT_EQ(Obj(item).TrNam, u"床掘り"_s);
    EXPECT_EQ(s->Rows()[size_t(rebar)].Node->Text(), u"異形棒鋼／D13"_s); // with its 規格
    // The 細別's remark carries the caption of its breakdown sheet.
    EXPECT_EQ(s->RemarkText(RowNamed(*s, u"床掘り"_s)), u"第１号内訳書\n細別の備考"_s);
}

TEST_P(DekidakaSheetTest, RowsFollowPickUpAndTheMaterialsView)
{
    SmallDesign();
    TVstNode *l3 = item->GetParent();
    TVstNode *later = Node(l3, 6, 4, u"積込"_s, 3);
    Obj(later).TrISlt = 0;
    auto s = LoadProgress();
    const auto names = [&] {
        QStringList out;
        for (const TDekidakaRow &r : s->Rows())
            out << r.Obj->Name;
        return out;
    };
    // The 内訳 rows leave with their nodes and come back in their places.
    s->ShowMaterialNodes(nullptr, false, false);
    s->RebuildRows(1);
    EXPECT_EQ(names(), (QStringList{u"改良"_s, u"土工"_s, u"掘削工"_s, u"掘削"_s}));
    EXPECT_EQ(s->Numbering().UchiNoList.Count(), 0);
    Obj(later).TrISlt = 1;
    s->ShowMaterialNodes(nullptr, true, false);
    s->RebuildRows(0);
    EXPECT_EQ(names(), (QStringList{u"改良"_s, u"土工"_s, u"掘削工"_s, u"掘削"_s, u"鉄筋"_s,
                                    u"型枠"_s, u"雑品"_s, u"積込"_s}));
    EXPECT_EQ(s->Numbering().UchiNoList.Count(), 1);
    // Dropping a 種別 with its branch drops every row below it.
    for (TVstNode *n = s->Rows()[2].Node, *end = n->GetNextBranch(); n != end; n = n->GetNext())
        GetTrObj(n)->TrISlt = 0;
    s->RebuildRows(1);
    EXPECT_EQ(names(), (QStringList{u"改良"_s, u"土工"_s}));
}

TEST_P(DekidakaSheetTest, NewDesignNodesAreMergedWithTheirBreakdownRows)
{
    SmallDesign();
    TVstNode *l3 = item->GetParent();
    Node(l3, 6, 4, u"積込"_s, 3);
    auto s = LoadProgress();
    // A 細別 added to the design as the second child of the 種別, with a 代価表 of a picked-up
    // row, a deleted row and its root row.
    TVstNode *added = Node(nullptr, 7, 4, u"運搬"_s, 2);
    added->MoveTo(l3->GetFirstChild(), amInsertAfter);
    GetTrObj(added)->TrPNo = 4;
    TLsObj &p = Sheet(added, skPriceBreakdown);
    MaterialRow(p, {8, 0, QString(), QString()});
    MaterialRow(p, {9, 6, u"ダンプ"_s, Memo({{u"%blcalc/%unt"_s, u"台"_s}}), u"1"_s, 1});
    MaterialRow(p, {10, 6, u"旧"_s, QString(), QString(), 0, 1, 5});
    TVstNode *sheetL3 = s->NodeOfItem(3, 4);
    TVstNode *first = s->SyncBranch(sheetL3);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Text(), u"運搬"_s);
    QStringList children;
    for (TVstNode *c = sheetL3->GetFirstChild(); c; c = c->GetNextSibling())
        children << c->Text();
    EXPECT_EQ(children, (QStringList{u"掘削"_s, u"運搬"_s, u"積込"_s}));
    ASSERT_EQ(first->ChildCount(), 1);
    EXPECT_EQ(first->GetFirstChild()->Text(), u"ダンプ"_s);
    EXPECT_TRUE(first->Expanded());
    EXPECT_EQ(s->SyncBranch(sheetL3), nullptr); // nothing more to add
    s->RebuildRows(0);
    EXPECT_EQ(s->RowOfNode(first) + 1, s->RowOfNode(first->GetFirstChild()));
    EXPECT_EQ(s->Rows()[size_t(s->RowOfNode(first->GetFirstChild()))].Obj->KeiyakuText, u"1"_s);
}

ZQ_DB_TEST_SUITE(DekidakaSheetTest);

TEST(WrapFixedLinesTest, BreaksIntoExactlyTheLinesAsked)
{
    struct Case
    {
        QString text;
        int width;
        int lines;
        QString wrapped;
    };
    const Case cases[] = {
        {u"abcdef"_s, 4, 3, u"abcd\r\nef\r\n"_s},
        {u"河川改修工事"_s, 5, 3, u"河川\r\n改修\r\n工事"_s}, // a double-byte char is never split
        {u"ab\r\ncd"_s, 10, 3, u"ab\r\ncd\r\n"_s},
        {u"abcdefghij"_s, 3, 2, u"abc\r\ndef\r\n"_s}, // the rest is dropped
        {QString(), 40, 3, u"\r\n\r\n\r\n"_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WrapFixedLines(c.text, c.width, c.lines), c.wrapped) << c.text.toStdString();
}

} // namespace zqtest
