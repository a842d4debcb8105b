// The unit-price sheet's model on both databases: the item tree from the live TANSLISTDAT rows,
// the fields and flags read from rows and memos, a store that writes breadth-first and reuses
// the numbers of deleted items, a second store that changes nothing, and the root row of an
// empty sheet.
#include "CalPFixture.h"
#include "costcalc/unitprice/CalPPrice.h"
#include "database/MyQry.h"
#include "foundation/LibRound.h"

namespace zqtest {

using namespace Qt::StringLiterals;

namespace {

// FLAG text with the given characters at the flag positions (0-based), "0" elsewhere.
QString FlagText(std::initializer_list<std::pair<int, char>> flags)
{
    QString text(26, u'0');
    for (const auto &[at, c] : flags)
        text[at] = QLatin1Char(c);
    return text;
}

QString ItemMemo(const char *code, const char *unit, const char *extra = "")
{
    return u"<ROOT><blcalc><zcd>%1</zcd><unt>%2</unt></blcalc>%3</ROOT>"_s.arg(
        QString::fromUtf8(code), QString::fromUtf8(unit), QString::fromUtf8(extra));
}

class CalPSheetTest : public CalPTest
{
protected:
    void AddSample()
    {
        AddUnitSheet(skPriceBreakdown);
        AddUnitRow({1, 0, 0, 0, QString(), u"<ROOT><blcalc><unt>m3</unt></blcalc></ROOT>"_s});
        AddUnitRow({2, 6, 0, 1, u"型枠"_s,
                    ItemMemo("R0001", "m2",
                             "<blst_data><st_kanrihi>1</st_kanrihi></blst_data>"
                             "<blktankakeiyaku><inptnk>1200</inptnk><dsptnk>1200</dsptnk>"
                             "<headkink>99</headkink></blktankakeiyaku>"),
                    FlagText({{23, '1'}, {25, 'x'}}), 0, u"2.5"_s, 2.5});
        AddUnitRow({3, 6, 0, 2, u"生コン"_s, ItemMemo("D0001", "m3"), FlagText({{24, '2'}})});
        AddUnitRow({4, 7, 3, 1, u"運搬"_s, ItemMemo("K0001", "台"), FlagText({{4, '1'}})});
        AddUnitRow({5, 6, 0, 3, u"削除済み"_s, ItemMemo("Z0001", "式"), QString(), 1});
        AddUnitRow({6, 7, 99, 1, u"孤児"_s, ItemMemo("Z0002", "式"), FlagText({{11, '1'}})});
    }
};

} // namespace

// Deleted rows are skipped, children hang under their parent, an item whose parent is gone
// stands at the top; fields come from the row, the memo and the flags.
TEST_P(CalPSheetTest, LoadBuildsTheTreeOfLiveRows)
{
    AddSample();
    TCalPSheet &m = Load();
    EXPECT_EQ(TreeNames(), (QStringList{u"型枠(0)"_s, u"生コン(0)"_s, u"運搬(1)"_s, u"孤児(0)"_s}));
    ASSERT_NE(m.Root, nullptr);
    EXPECT_EQ(m.Root->RowNo, 1);
    EXPECT_EQ(m.Root->Sub.PerAnsr, u"1"_s);
    EXPECT_EQ(m.Root->Sub.Tani, u"m3"_s);

    TSbtItem &form = ItemNamed(u"型枠"_s);
    EXPECT_EQ(form.RowNo, 2);
    EXPECT_EQ(form.Sub.Code, u"R0001"_s);
    EXPECT_EQ(form.Sub.Tani, u"m2"_s);
    EXPECT_EQ(form.Sub.kanrihikbn, u"1"_s);
    EXPECT_EQ(form.Sub.SansikiChkFlag, 1);
    EXPECT_EQ(form.Err.Flag, 0) << "a flag character other than 0 or 1 reads as 0";
    EXPECT_EQ(form.Tanka[0].InpTnk, u"1200"_s);
    EXPECT_EQ(double(form.Tanka[0][calcsheets::dvDspTnk]), 1200.0);
    EXPECT_EQ(double(form.Tanka[0][calcsheets::dvHeadKinK]), 0.0)
        << "an item reads no header figures";
    EXPECT_EQ(form.Answer, u"2.5"_s);
    EXPECT_EQ(form.Sryo.trimmed(), u"2.500"_s);
    EXPECT_EQ(ItemNamed(u"生コン"_s).Sub.ZairDist, kZairComposite);
    EXPECT_TRUE(TCalPSheet::IsCompositeItem(ItemNamed(u"生コン"_s).Node));
    EXPECT_EQ(ItemNamed(u"生コン"_s).Sryo, QString()) << "no answer, no quantity";
    EXPECT_EQ(ItemNamed(u"運搬"_s).Err.QuantityError, -1);
    EXPECT_FALSE(m.IsCalcClean(ItemNamed(u"運搬"_s)));
    EXPECT_TRUE(m.NeedsRecalc);
    EXPECT_FALSE(m.Unsplittable);
}

TEST_P(CalPSheetTest, MissingSheetRowLoadsNothing)
{
    AddUnitRow({1, 0, 0, 0, QString(), QString()});
    TCalPSheet &m = Load(false);
    EXPECT_EQ(m.Root, nullptr);
    EXPECT_EQ(lvl->GetTotalCount(), 0);
}

// The store writes breadth-first with orders from 1 under each parent; the orphan takes its
// place at the top. Storing again without changes writes the same rows.
TEST_P(CalPSheetTest, StoreWritesBreadthFirstAndAgainTheSame)
{
    AddSample();
    Load();
    Store();
    EXPECT_EQ(UnitRows(), (QStringList{u"1:0:0:0:"_s, u"2:6:0:1:型枠"_s, u"3:6:0:2:生コン"_s,
                                       u"4:7:3:1:運搬"_s, u"6:6:0:3:孤児"_s}));
    const QStringList first = Dump();
    TCalPSheet &m = Load();
    EXPECT_FALSE(m.NeedsRecalc) << "the store clears flag 11";
    EXPECT_EQ(ItemNamed(u"生コン"_s).Sub.ZairDist, kZairComposite);
    EXPECT_EQ(ItemNamed(u"型枠"_s).Tanka[0].InpTnk, u"1200"_s);
    EXPECT_EQ(ItemNamed(u"型枠"_s).Answer, u"2.5"_s);
    Store();
    EXPECT_EQ(Dump(), first);
}

// An item deleted and another added in its place before the store: the new item takes the
// deleted item's number; rows of items gone are deleted.
TEST_P(CalPSheetTest, NewItemTakesTheNumberOfADeletedOne)
{
    AddSample();
    TCalPSheet &m = Load();
    m.RemoveNode(ItemNamed(u"型枠"_s).Node);
    m.RemoveNode(ItemNamed(u"運搬"_s).Node);
    TSbtItem *added = m.NewItem();
    added->Sub.Name = u"鉄筋"_s;
    m.AttachItem(added, lvl->GetFirst(), amInsertBefore);
    Store();
    EXPECT_EQ(added->RowNo, 2);
    EXPECT_EQ(UnitRows(), (QStringList{u"1:0:0:0:"_s, u"2:6:0:1:鉄筋"_s, u"3:6:0:2:生コン"_s,
                                       u"6:6:0:3:孤児"_s}));
}

// An empty sheet stores its root row alone, with flag 4; without a root row one is made.
TEST_P(CalPSheetTest, EmptySheetStoresItsRootWithTheIncompleteFlag)
{
    AddUnitSheet(skPriceBreakdown);
    Load();
    Store();
    EXPECT_EQ(UnitRows(), QStringList{u"1:0:0:0:"_s});
    units->SelectIndex(0);
    ASSERT_TRUE(units->FindKey({1}));
    units->ReadRecord();
    EXPECT_EQ(units->GetFlag(tlfIncomplete), 1);
    EXPECT_EQ(units->GetString(tlwTANSLISTKUBN), SheetKindCode(skPriceBreakdown));
}

// Class figures of zero leave no key; the root carries the header figures, an item only its
// own seven.
TEST_P(CalPSheetTest, PriceBlocksKeepOnlyWhatTheRowOwns)
{
    AddSample();
    TCalPSheet &m = Load();
    TSbtItem &form = ItemNamed(u"型枠"_s);
    form.Tanka[0].Kanrihi[2] = 300; // class "1"
    form.Tanka[0].Kanrihi[3] = 0;
    form.Tanka[0][calcsheets::dvHeadKinK] = 55;
    m.Root->Tanka[0][calcsheets::dvHeadKSumKin] = 1234.5L;
    Store();
    const QString formMemo = form.Body.GetTagText();
    EXPECT_TRUE(formMemo.contains(u"%kanrihi_1"_s));
    EXPECT_FALSE(formMemo.contains(u"%kanrihi_2"_s));
    EXPECT_EQ(form.Body.ReadFloat(form.Body.GetNode(form.Body.FindRoot(), {u"%blktankakeiyaku"_s}),
                                  u"%headkink"_s),
              99.0L)
        << "an item row leaves the header figures it holds as they were";
    Load();
    EXPECT_EQ(double(ItemNamed(u"型枠"_s).Tanka[0].Kanrihi[2]), 300.0);
    EXPECT_EQ(double(ItemNamed(u"型枠"_s).Tanka[0].Kanrihi[3]), 0.0);
    EXPECT_EQ(double(model->Root->Tanka[0][calcsheets::dvHeadKSumKin]), 1234.5);
}

// Flag 21 follows the stored answer (no formula rows here); the remarks-block variant keeps
// line breaks as "[$D$A]" in "%blgenk"; a 単位数量計算書 writes "%ans" only for an item with
// children.
TEST_P(CalPSheetTest, StoreFlagsRemarksAndPerUnitQuantities)
{
    kindOfSheet = skUnitQuantityCalc;
    AddUnitSheet(skUnitQuantityCalc);
    AddUnitRow({1, 0, 0, 0, QString(), QString()});
    AddUnitRow({2, 6, 0, 1, u"親"_s, ItemMemo("Z1", "m3", ""), QString(), 0, u"x"_s});
    AddUnitRow({3, 7, 2, 1, u"子"_s,
                u"<ROOT><blcalc><zcd>Z2</zcd><ans>2</ans><per>2</per></blcalc></ROOT>"_s,
                FlagText({{21, '1'}}), 0, u"　"_s});
    remarksBlock = true;
    Load();
    ItemNamed(u"親"_s).Tekiyo = u"一行目\r\n二行目"_s;
    ItemNamed(u"親"_s).Sub.PerAnsr = u"3"_s;
    Store();
    units->SelectIndex(0);
    auto memo = [&](qint32 no) {
        EXPECT_TRUE(units->FindKey({no}));
        units->ReadRecord();
        return units->GetString(tlwTANSLISTSANSIKI);
    };
    const QString parent = memo(2);
    EXPECT_EQ(units->GetFlag(tlfHasRows), 1);
    EXPECT_TRUE(parent.contains(u"一行目[$D$A]二行目"_s)) << parent.toStdString();
    EXPECT_TRUE(parent.contains(u"%ans"_s));
    const QString child = memo(3);
    EXPECT_EQ(units->GetFlag(tlfHasRows), 0) << "a blank answer and no rows";
    EXPECT_FALSE(child.contains(u"%ans"_s));
    EXPECT_TRUE(child.contains(u"%per"_s)) << "kept as it was";
    Load();
    EXPECT_EQ(ItemNamed(u"親"_s).Tekiyo, u"一行目\r\n二行目"_s);
    remarksBlock = false;
    Load();
    EXPECT_EQ(ItemNamed(u"親"_s).Tekiyo, QString()) << "outside the variant: TANSLISTTEKIYO";
}

namespace {

TCalPRounding WholeYen()
{
    TCalPRounding r;
    r.Roumu = r.MRZ = r.Kin1 = r.Kin2 = r.Tnk1 = r.Tnk2 = {kRoundDown, 0};
    return r;
}

} // namespace

// A 代価表 is priced as it loads (2.5 x 1,200); a header total other than the stored one marks
// the sheet as needing recalculation.
TEST_P(CalPSheetTest, LoadPricesAndNotesAChangedTotal)
{
    for (const char *stored : {"3000", "2999"}) {
        SCOPED_TRACE(stored);
        TMyQry q(&Db());
        q.GetSQL() << u"DELETE FROM "_s + units->TableName();
        q.ExecSQL();
        if (sheets->IsEmpty())
            AddUnitSheet(skPriceBreakdown);
        AddUnitRow(
            {1, 0, 0, 0, QString(),
             u"<ROOT><blktankakeiyaku><headksumkin>%1</headksumkin></blktankakeiyaku></ROOT>"_s.arg(
                 QLatin1String(stored))});
        AddUnitRow(
            {2, 6, 0, 1, u"型枠工"_s,
             ItemMemo("R0001", "人", "<blktankakeiyaku><inptnk>1200</inptnk></blktankakeiyaku>"),
             QString(), 0, u"2.5"_s, 2.5});
        FreshModel();
        model.reset();
        cycle = std::make_unique<TRecalcCycle>();
        lvl = std::make_unique<TVstNodes>();
        model = std::make_unique<TCalPSheet>(Model(), *cycle, *lvl);
        model->Header.LsNo = kSheet;
        TCalPPrice price(*model, WholeYen());
        price.TrackWork = true;
        model->Pricing = &price;
        calp = std::make_unique<TCalPTables>(TCalPTables{*tables, *units});
        ASSERT_TRUE(model->Load(*calp));
        EXPECT_EQ(double(ItemNamed(u"型枠工"_s).Tanka[0][calcsheets::dvDspKin]), 3000);
        EXPECT_EQ(double(model->Root->Tanka[0][calcsheets::dvHeadKSumKin]), 3000);
        EXPECT_EQ(model->NeedsRecalc, std::string(stored) != "3000");
        model->Pricing = nullptr;
    }
}

// The save of a recalculation run selects the items that have a quantity (not those typed as a
// number with ReselectTypedOnly) and registers typed prices that differ from the master's.
TEST_P(CalPSheetTest, SaveReselectsAndRegistersTypedPrices)
{
    auto registered = Make<TTblYLW>();
    for (bool typedOnly : {true, false}) {
        SCOPED_TRACE(typedOnly);
        TMyQry q(&Db());
        q.GetSQL() << u"DELETE FROM "_s + units->TableName();
        q.ExecSQL();
        if (sheets->IsEmpty())
            AddUnitSheet(skPriceBreakdown);
        AddUnitRow({1, 0, 0, 0, QString(), QString()});
        AddUnitRow(
            {2, 6, 0, 1, u"型枠工"_s,
             ItemMemo("R0001", "人", "<blktankakeiyaku><inptnk>1200</inptnk></blktankakeiyaku>"),
             QString(), 0, u"2.5"_s, 2.5, 0, 1000, u"20240401"_s});
        TCalPSheet &m = Load();
        m.Reselect = true;
        m.ReselectTypedOnly = typedOnly;
        TCalPPrice price(m, WholeYen());
        m.Pricing = &price;
        calp->Registered = registered.get();
        m.Save(Db(), *calp);
        EXPECT_EQ(ItemNamed(u"型枠工"_s).ISlt, typedOnly ? 0 : 1);
        EXPECT_EQ(m.SelectionChanged, !typedOnly);
        EXPECT_EQ(m.Reselected, !typedOnly);
        EXPECT_EQ(m.RegisteredPricesChanged, !typedOnly);
        m.Pricing = nullptr;
    }
    const QStringList rows = TableRows(Db(), registered->TableName());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0].contains(u"R0001"_s)) << rows[0].toStdString();
    EXPECT_TRUE(rows[0].contains(u"1200"_s)) << rows[0].toStdString();
    registered->Close();
}

// The sheet's 当り数量の数位 comes from SUMLISTMARUME, a 単位数量計算書 row of the layout that
// keeps it per row sets it for the rows after, every per-unit quantity shows in it, and the
// store writes it back.
TEST_P(CalPSheetTest, PerUnitRoundingOfTheSheetFollowsItsRowsAndIsStored)
{
    const int kind = SetSheetKindVariant(skUnitQuantityCalc, 0x100);
    TLsObj header;
    header.LsTyp = kind;
    TMarume one;
    InitMarume(kind, one);
    one.E[0].Digits = 1;
    QString rowRounding;
    WriteLsMarumeCE(header, one, rowRounding); // the E1 target, as such a row keeps it
    AddUnitSheet(kind);
    AddUnitRow({1, 0, 0, 0, QString(), u"<ROOT><blcalc><per>2</per></blcalc></ROOT>"_s});
    AddUnitRow({2, 6, 0, 1, u"型枠"_s, u"<ROOT><blcalc><per>2.5</per></blcalc></ROOT>"_s});
    AddUnitRow({3, 6, 0, 2, u"鉄筋"_s, u"<ROOT><blcalc><per>1.25</per></blcalc></ROOT>"_s});
    units->SelectIndex(0);
    ASSERT_TRUE(units->FindKey({2}));
    units->Edit();
    units->SetString(tlwTANSLISTMARUME, rowRounding);
    units->Post();

    TCalPSheet &m = Load();
    EXPECT_EQ(m.SheetMarume.E[0].Digits, 1);
    EXPECT_EQ(m.Root->Sub.PerSury, u"2.000"_s); // read before any row set the rounding
    EXPECT_EQ(ItemNamed(u"型枠"_s).Sub.PerSury, u"2.5"_s);
    EXPECT_EQ(ItemNamed(u"鉄筋"_s).Sub.PerSury, u"1.3"_s);
    Store();
    ASSERT_TRUE(FindRowByKey(*sheets, kSheet));
    TMarume stored;
    InitMarume(kind, stored);
    ReadLsMarumeCE(header, stored, sheets->GetString(slwSUMLISTMARUME));
    EXPECT_EQ(stored.E[0].Digits, 1);
    // Read again, the sheet starts with the rounding it stored.
    EXPECT_EQ(Load().Root->Sub.PerSury, u"2.0"_s);
}

ZQ_DB_TEST_SUITE(CalPSheetTest);

} // namespace zqtest
