// The general calculation sheet's model on both databases: its items from the node's live
// children, the quantities stored by the rounding, sub-sheets made and numbered, a second store
// that changes nothing, and a store that fails half-way leaving every table as it was.
#include "calcsheets/CalGSheet.h"
#include "BodyFixture.h"
#include "database/MyQry.h"
#include "database/TreeMaster.h"
#include "formula/CalcOrder.h"
#include "formula/RPCore.h"

namespace zqtest {

using namespace Qt::StringLiterals;

namespace {

constexpr qint32 kNode = 3;
constexpr qint32 kSheet = 50;

class CalGSheetTest : public BodyTest
{
protected:
    void SetUp() override
    {
        BodyTest::SetUp();
        AddNode(kNode, 3, 1, 0, u"掘削工"_s, u"式"_s, false, 0);
        AddNode(4, 4, kNode, 0, u"掘削(土砂)"_s, u"m3"_s, true, 0);
        AddNode(5, 4, kNode, 1, u"削除済み"_s, u"m3"_s, true, 1);
        AddNode(6, 4, kNode, 2, u"残土処理"_s, u"m3"_s, true, 0);
        AddNode(7, 4, kNode, 3, u"集計なし"_s, u"式"_s, false, 0);
    }
    void AddNode(qint32 no, qint16 level, qint32 parent, qint32 order, const QString &name,
                 const QString &unit, bool quantityInput, qint32 delCount)
    {
        tree->Append();
        tree->SetInteger(trwTREENO, no);
        tree->SetSmallint(trwTREELEVEL, level);
        tree->SetInteger(trwPARENTNO, parent);
        tree->SetInteger(trwTREEORDER, order);
        tree->SetInteger(trwRENKEICODE, 0);
        tree->SetInteger(trwDELCOUNT, delCount);
        tree->SetSmallint(trwSENTAKUSIGN, 1);
        tree->SetString(trwMSYONAME, name);
        tree->SetString(trwMSYOTANI, unit);
        tree->SetFlag(trfQuantityInput, quantityInput ? 1 : 0);
        tree->Post();
    }
    void AddGeneralSheet(qint32 kind)
    {
        sheets->Append();
        sheets->SetInteger(slwSUMLISTNO, kSheet);
        sheets->SetSmallint(slwCONNECTFLAG, 0);
        sheets->SetInteger(slwTREENO, kNode);
        sheets->SetInteger(slwSUMLISTORDER, 0);
        sheets->SetInteger(slwRENKEICODE, 0);
        sheets->SetInteger(slwDELCOUNT, 0);
        sheets->SetString(slwSUMLISTKUBN, SheetKindCode(kind));
        sheets->SetString(slwLISTNAME, u"一般計算書"_s);
        sheets->Post();
    }
    // A fresh model of the sheet, loaded.
    std::unique_ptr<TCalGSheet> Load()
    {
        FreshModel();
        cycle = std::make_unique<TRecalcCycle>();
        auto model = std::make_unique<TCalGSheet>(Model(), *cycle);
        EXPECT_TRUE(model->Load(*tables, kSheet));
        return model;
    }
    static void SetFormulas(TSbtItem &item, const QStringList &lines)
    {
        item.Rows.Clear();
        item.Rows.AddRow(rkFormula)->Lines = lines;
    }
    QStringList Dump(TMyTbl &table) { return TableRows(Db(), table.TableName()); }
    QStringList DumpAll() { return Dump(*sheets) + Dump(*tree) + Dump(*calc); }
    std::unique_ptr<TRecalcCycle> cycle;
};

} // namespace

// Live children become the items in tree order; the common item stands on the node itself.
TEST_P(CalGSheetTest, ItemsAreTheLiveChildrenInTreeOrder)
{
    AddGeneralSheet(skGeneralCalc);
    auto model = Load();
    QStringList names;
    for (TSbtItem *item : model->Items)
        names << u"%1:%2:%3"_s.arg(item->TreeNo).arg(item->Sub.Name).arg(item->SaibFlag);
    EXPECT_EQ(names, (QStringList{u"4:掘削(土砂):1"_s, u"6:残土処理:1"_s, u"7:集計なし:0"_s}));
    ASSERT_NE(model->Common, nullptr);
    EXPECT_EQ(model->Common->TreeNo, kNode);
    EXPECT_EQ(model->Common->Sub.Name, u"共通計算頁"_s);
    EXPECT_FALSE(model->Variant());
    EXPECT_FALSE(model->HasSub(cgsStatement));
}

// Formulas evaluate in order with the common page's variables; the stored quantities are the
// rounded ones, a sheet without variant writes the quantity into both numbers, and an item
// without quantity input stores no quantity variable. Save then reopen gives the same items.
TEST_P(CalGSheetTest, StoreThenReopenGivesTheSameQuantities)
{
    // With statements, the statement quantity is the quantity times the stations' total (40)
    // over the basis (100): 25.309 * 0.4 = 10.1236 and 8.436 * 0.4 = 3.3744, rounded to 3 places.
    struct Case
    {
        qint32 Kind;
        int SubSheets;
        QStringList Numbers;
    };
    for (const Case &c :
         {Case{skGeneralCalc, 2, {u"4:25.309:25.309"_s, u"6:8.436:8.436"_s, u"7:0:0"_s}},
          Case{skGeneralCalc | 0x100, 4, {u"4:10.124:25.309"_s, u"6:3.374:8.436"_s, u"7:0:0"_s}}}) {
        SCOPED_TRACE(c.Kind);
        for (TMyTbl *t : std::initializer_list<TMyTbl *>{sheets.get(), calc.get()}) {
            TMyQry q(&Db());
            q.GetSQL() << u"DELETE FROM "_s + t->TableName();
            q.ExecSQL();
        }
        AddGeneralSheet(c.Kind);
        {
            auto model = Load();
            SetFormulas(*model->Common, {u"2.5 = w"_s});
            SetFormulas(*model->Items[0], {u"w * 10.1236 = a"_s});
            SetFormulas(*model->Items[1], {u"a / 3 = b"_s});
            model->Items[0]->Answer = u"a"_s;
            model->Items[1]->Answer = u"b"_s;
            model->Items[2]->Answer = u"x"_s;
            model->Station = u"No.1～No.3"_s;
            if (model->Variant()) {
                model->Subs[cgsQuantity].Row.SetFloat(slwSUMLISTNUM1, 40);
                model->SetStatementText(u"%per"_s, u"100"_s);
            }
            model->Recalculate();
            EXPECT_EQ(model->Items[0]->Sryo.trimmed(), u"25.309"_s)
                << model->Items[0]->Err.Message.toStdString();
            EXPECT_EQ(model->Items[1]->Sryo.trimmed(), u"8.436"_s);
            model->Store(Db(), *tables);
        }
        auto again = Load();
        ASSERT_EQ(again->Items.size(), 3u);
        EXPECT_EQ(again->Items[0]->Sryo.trimmed(), u"25.309"_s);
        EXPECT_EQ(again->Items[1]->Sryo.trimmed(), u"8.436"_s);
        EXPECT_EQ(again->Items[1]->Answer, u"b"_s);
        EXPECT_EQ(again->Items[2]->Answer, QString());
        EXPECT_EQ(again->Items[1]->Rows.Count(), 1);
        EXPECT_EQ(again->Items[1]->Rows.GetItem(0)->Lines, QStringList{u"a / 3 = b"_s});
        EXPECT_EQ(again->Common->Rows.GetItem(0)->Lines, QStringList{u"2.5 = w"_s});
        EXPECT_EQ(again->Station, u"No.1～No.3"_s);
        calc->SelectIndex(1);
        calc->SetRange({kSheet}, {kSheet});
        QStringList numbers;
        for (calc->First(); !calc->Eof(); calc->Next()) {
            calc->ReadRecord();
            numbers << u"%1:%2:%3"_s.arg(calc->GetInteger(clwCALCLISTORDER))
                           .arg(double(calc->GetFloat(clwCALCLISTNUM1)))
                           .arg(double(calc->GetFloat(clwCALCLISTNUM2)));
        }
        calc->CancelRange();
        EXPECT_EQ(numbers, c.Numbers);
        int subs = 0;
        for (int sub = cgsDivider; sub <= cgsQuantity; ++sub)
            subs +=
                again->Doc.ReadInteger(again->Doc.FindNode(again->Doc.FindRoot(), {u"%blcalc"_s}),
                                       CalGSubTag(sub), 0) > 0;
        EXPECT_EQ(subs, c.SubSheets);
        // Sub-sheets hang under the sheet (connected), not under a tree node.
        QStringList hung;
        sheets->SelectIndex(0);
        for (int sub = cgsDivider; sub <= cgsQuantity; ++sub) {
            TMemSLW &row = again->Subs[size_t(sub)].Row;
            const qint32 no = row.Count() > 0 ? row.GetInteger(slwSUMLISTNO) : 0;
            if (no > 0 && sheets->FindKey({no})) {
                sheets->ReadRecord();
                hung << u"%1:%2"_s.arg(sheets->GetSmallint(slwCONNECTFLAG))
                            .arg(sheets->GetInteger(slwTREENO));
            }
        }
        EXPECT_EQ(hung, QStringList(c.SubSheets, u"1:50"_s));
    }
}

// A second store without edits leaves every table as it was.
TEST_P(CalGSheetTest, SecondStoreChangesNothing)
{
    AddGeneralSheet(skGeneralCalc | 0x100);
    {
        auto model = Load();
        SetFormulas(*model->Items[0], {u"1.5 * 2 = a"_s});
        model->Items[0]->Answer = u"a"_s;
        model->Recalculate();
        model->Store(Db(), *tables);
    }
    const QStringList first = DumpAll();
    {
        auto model = Load();
        model->Recalculate();
        model->Store(Db(), *tables);
    }
    EXPECT_EQ(DumpAll(), first);
}

// A store that fails before any of its steps leaves the sheet, tree and calculation rows as
// they were, and the same model stores completely afterwards.
TEST_P(CalGSheetTest, FailedStoreLeavesTheTablesAsTheyWere)
{
    AddGeneralSheet(skGeneralCalc | 0x100);
    {
        auto model = Load();
        SetFormulas(*model->Items[0], {u"7 = a"_s});
        model->Items[0]->Answer = u"a"_s;
        model->Recalculate();
        model->Store(Db(), *tables);
    }
    const QStringList before = DumpAll();
    // Four sub-sheets and three items: a failure before each of the seven steps.
    for (int failAt = 1; failAt <= 7; ++failAt) {
        SCOPED_TRACE(failAt);
        auto model = Load();
        SetFormulas(*model->Items[0], {u"8 = a"_s});
        model->Items[1]->Answer = u"9"_s;
        model->Recalculate();
        int step = 0;
        model->BeforeItemStored = [&] {
            if (++step == failAt)
                throw EZQError(u"書き込めません。"_s);
        };
        EXPECT_THROW(model->Store(Db(), *tables), EZQError);
        EXPECT_EQ(DumpAll(), before);
        model->BeforeItemStored = nullptr;
        if (failAt == 7) {
            model->Store(Db(), *tables);
            EXPECT_NE(DumpAll(), before);
            EXPECT_EQ(Load()->Items[0]->Sryo.trimmed(), u"8.000"_s);
        }
    }
}

// The store hands the sheet's own variables on in "%blvar" and notes no outside value; the
// rows' marks are noted at load, and the store clears the confirmed split mark and the case flag.
TEST_P(CalGSheetTest, StoreHandsOnTheVariablesAndClearsConfirmedMarks)
{
    AddGeneralSheet(skGeneralCalc);
    {
        auto model = Load();
        SetFormulas(*model->Common, {u"2 = w"_s});
        SetFormulas(*model->Items[0], {u"w * 1.5 = a"_s});
        model->Recalculate();
        model->Store(Db(), *tables);
    }
    auto model = Load();
    TRPItems stored;
    GatherSheetVarsFromBlock(stored, model->Doc);
    QStringList names;
    for (int i = 0; i < stored.Count(); ++i)
        names << stored.GetItem(i)->Name();
    names.sort();
    EXPECT_EQ(names, (QStringList{u"a"_s, u"w"_s}));
    EXPECT_EQ(model->SheetRow.GetFlag(22), 0);
    EXPECT_FALSE(model->NeedsRecalc || model->Unsplittable || model->CaseDiffers);

    // Marks as a revision leaves them.
    calc->SelectIndex(1);
    ASSERT_TRUE(calc->FindKey({kSheet, 4}));
    calc->ReadRecord();
    calc->Edit();
    calc->SetFlag(rfError, 1);
    calc->SetFlag(rfNeedsRecalc, 1);
    calc->Post();
    sheets->SelectIndex(0);
    ASSERT_TRUE(sheets->FindKey({kSheet}));
    sheets->ReadRecord();
    sheets->Edit();
    sheets->SetFlag(21, 1);
    sheets->Post();
    auto marked = Load();
    EXPECT_TRUE(marked->NeedsRecalc);
    EXPECT_TRUE(marked->Unsplittable);
    EXPECT_TRUE(marked->CaseDiffers);
    marked->ClearSplitMarks = marked->ClearCaseFlag = true;
    marked->Recalculate();
    marked->Store(Db(), *tables);
    auto cleared = Load();
    EXPECT_FALSE(cleared->NeedsRecalc || cleared->Unsplittable || cleared->CaseDiffers);
}

// An item stored with calculation errors is marked so from its load until it is recalculated:
// a store without recalculation keeps its mark, one after recalculation takes the new result.
TEST_P(CalGSheetTest, ItemStoredWithErrorsKeepsItsMarkUntilRecalculated)
{
    AddGeneralSheet(skGeneralCalc);
    {
        auto model = Load();
        SetFormulas(*model->Items[0], {u"1 / 0 = a"_s});
        SetFormulas(*model->Items[1], {u"2 = b"_s});
        model->Items[0]->Answer = u"a"_s;
        model->Items[1]->Answer = u"b"_s;
        model->Recalculate();
        ASSERT_TRUE(cycle->ItemIsValid(*model->Items[1]));
        ASSERT_FALSE(cycle->ItemIsValid(*model->Items[0]));
        model->Store(Db(), *tables);
    }
    auto flags = [&] {
        QList<int> out;
        calc->SelectIndex(1);
        for (qint32 node : {4, 6}) {
            EXPECT_TRUE(calc->FindKey({kSheet, node}));
            calc->ReadRecord();
            out << calc->GetFlag(rfIncomplete);
        }
        return out;
    };
    EXPECT_EQ(flags(), (QList<int>{1, 0}));
    {
        auto model = Load();
        EXPECT_FALSE(cycle->ItemIsValid(*model->Items[0]));
        EXPECT_TRUE(cycle->ItemIsValid(*model->Items[1]));
        model->Store(Db(), *tables);
    }
    EXPECT_EQ(flags(), (QList<int>{1, 0}));
    {
        auto model = Load();
        SetFormulas(*model->Items[0], {u"1 / 4 = a"_s});
        model->Recalculate();
        EXPECT_TRUE(cycle->ItemIsValid(*model->Items[0]));
        model->Store(Db(), *tables);
    }
    EXPECT_EQ(flags(), (QList<int>{0, 0}));
}

// A quantity past the double range, worked out or typed, makes the item "演算異常": it stores no
// quantity and is marked incomplete, and its formula and quantity variable stay as written.
TEST_P(CalGSheetTest, AQuantityPastTheDoubleRangeIsAnErrorNotAnInfinity)
{
    AddGeneralSheet(skGeneralCalc);
    const struct
    {
        const char *formula;
        const char *answer;
        qint32 error;
        double stored;
    } cases[] = {
        // A variable's value is read through its text of 15 digits.
        {"1.79769313486231e308 = a", "a", 0, 1.79769313486231e308},
        {"-1.79769313486231e308 = a", "a", 0, -1.79769313486231e308},
        {"", "1.79769313486231e308", 0, 1.79769313486231e308},
        {"", "-1.7976931348623e308", 0, -1.7976931348623e308},
        {"1.79769313486232e308 = a", "a", RPError::Math, 0},
        {"1.8e308 = a", "a", RPError::Math, 0},
        {"-1.8e308 = a", "a", RPError::Math, 0},
        {"10 ^ 400 = a", "a", RPError::Math, 0},
        {"1e4000 / 1e3000 = a", "a", RPError::Math, 0},
        {"", "1e400", RPError::Math, 0},
        {"", "-1.8e308", RPError::Math, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.formula + std::string(" / ") + c.answer);
        const QString formula = QString::fromUtf8(c.formula);
        {
            auto model = Load();
            TSbtItem &item = *model->Items[0];
            item.Rows.Clear();
            if (!formula.isEmpty())
                SetFormulas(item, {formula});
            item.Answer = QString::fromUtf8(c.answer);
            model->Recalculate();
            EXPECT_EQ(item.Err.ShownCode, c.error);
            EXPECT_EQ(cycle->ItemIsValid(item), c.error == 0);
            if (c.error != 0) {
                EXPECT_EQ(item.Err.Message, u"演算異常"_s);
                EXPECT_EQ(cycle->QuantityText(item, 0), u"演算異常"_s);
            }
            model->Store(Db(), *tables);
        }
        calc->SelectIndex(1);
        ASSERT_TRUE(calc->FindKey({kSheet, 4}));
        calc->ReadRecord();
        EXPECT_EQ(double(calc->GetFloat(clwCALCLISTNUM1)), c.stored);
        EXPECT_EQ(double(calc->GetFloat(clwCALCLISTNUM2)), c.stored);
        EXPECT_EQ(calc->GetFlag(rfIncomplete), c.error != 0 ? 1 : 0);
        auto again = Load();
        EXPECT_EQ(again->Items[0]->Answer, QString::fromUtf8(c.answer));
        const QStringList lines = formula.isEmpty() ? QStringList() : QStringList{formula};
        EXPECT_EQ(again->Items[0]->Rows.Count() > 0 ? again->Items[0]->Rows.GetItem(0)->Lines
                                                    : QStringList(),
                  lines);
        EXPECT_EQ(cycle->ItemIsValid(*again->Items[0]), c.error == 0);
    }
}

// A rebuild after the tree changed keeps the items of the children still there (their rows and
// answers), drops the gone ones and adds the new children in tree order with the sign given.
TEST_P(CalGSheetTest, RebuildFollowsTheChildren)
{
    AddGeneralSheet(skGeneralCalc);
    auto model = Load();
    ASSERT_EQ(model->Items.size(), 3u);
    TSbtItem *kept = model->Items[0];
    kept->Answer = u"a"_s;
    TSbtItem *gone = model->Items[1];
    tree->SelectIndex(0);
    ASSERT_TRUE(tree->FindKey({6}));
    tree->ReadRecord();
    tree->Edit();
    tree->SetInteger(trwDELCOUNT, 3);
    tree->Post();
    AddNode(8, 4, kNode, 1, u"床掘り"_s, u"m3"_s, true, 0);
    const TCalGRebuild changes = model->RebuildItems(*tables, quint8(0));
    ASSERT_EQ(changes.Removed, std::vector<TSbtItem *>{gone});
    ASSERT_EQ(changes.Added.size(), 1u);
    EXPECT_EQ(changes.Added[0]->Sub.Name, u"床掘り"_s);
    EXPECT_EQ(changes.Added[0]->ISlt, 0);
    ASSERT_EQ(model->Items.size(), 3u);
    EXPECT_EQ(model->Items[0], kept);
    EXPECT_EQ(model->Items[0]->Answer, u"a"_s);
    EXPECT_EQ(model->Items[1], changes.Added[0]) << "tree order: order 1 before order 3";
    EXPECT_EQ(model->Items[2]->Sub.Name, u"集計なし"_s);
    EXPECT_EQ(model->Order.Find(8), 2);
    EXPECT_EQ(model->Order.Find(6), -1);
}

// An item without rounding of its own takes its code's rounding from the tree master; one
// with its own keeps that.
TEST_P(CalGSheetTest, ItemsStartFromTheTreeMastersRounding)
{
    AddGeneralSheet(skGeneralCalc);
    TTrObj level4;
    level4.TrLvl = 4;
    TMarume master;
    InitMarume(skGeneralCalc, master);
    master.S.Kind = 2;
    master.S.Digits = 1;
    QString masterText;
    WriteTrMarume(&level4, master, masterText);
    TMarume own = master;
    own.S.Kind = 3;
    own.S.Digits = 2;
    QString ownText;
    WriteTrMarume(&level4, own, ownText);
    tree->SelectIndex(0);
    for (const auto &[no, rounding] : {std::pair{4, QString()}, std::pair{6, ownText}}) {
        ASSERT_TRUE(tree->FindKey({no}));
        tree->ReadRecord();
        tree->Edit();
        tree->SetString(trwMSYOCODE, u"A100"_s);
        tree->SetString(trwTREEMARUME, rounding);
        tree->Post();
    }
    TMstLstTRM masters;
    TMstItmTRM *item = masters.NewItem(true);
    item->SetStr(trmMSYOCODE, u"A100"_s);
    item->SetStr(trmTREEMARUME, masterText);
    masters.Sort();
    FreshModel();
    cycle = std::make_unique<TRecalcCycle>();
    TCalGSheet model(Model(), *cycle);
    model.TreeMasters = &masters;
    ASSERT_TRUE(model.Load(*tables, kSheet));
    EXPECT_EQ(model.Items[0]->Marume.S.Kind, 2);
    EXPECT_EQ(model.Items[0]->Marume.S.Digits, 1);
    EXPECT_EQ(model.Items[1]->Marume.S.Kind, 3);
    EXPECT_EQ(model.Items[1]->Marume.S.Digits, 2);
    EXPECT_EQ(Load()->Items[0]->Marume.S.Digits, 3) << "without the master, the kind's own";
}

// A run that sets the hand-over selection selects the items whose quantity comes from their
// formulas; one typed as a plain number stays as it was while only variables count.
TEST_P(CalGSheetTest, HandoverSelectionTakesItemsWithQuantities)
{
    AddGeneralSheet(skGeneralCalc);
    tree->SelectIndex(0);
    for (qint32 no : {4, 6, 7}) {
        ASSERT_TRUE(tree->FindKey({no}));
        tree->ReadRecord();
        tree->Edit();
        tree->SetSmallint(trwSENTAKUSIGN, 0);
        tree->Post();
    }
    for (bool onlyVariables : {true, false}) {
        SCOPED_TRACE(onlyVariables);
        auto model = Load();
        SetFormulas(*model->Items[0], {u"3 * 4 = a"_s});
        model->Items[0]->Answer = u"a"_s;
        model->Items[1]->Answer = u"1,250"_s;
        model->AutoSelect = true;
        model->OnlyVariables = onlyVariables;
        model->Recalculate();
        model->Store(Db(), *tables);
        EXPECT_TRUE(model->TreeChanged);
        std::vector<int> signs;
        for (qint32 no : {4, 6, 7}) {
            ASSERT_TRUE(tree->FindKey({no}));
            tree->ReadRecord();
            signs.push_back(tree->GetSmallint(trwSENTAKUSIGN));
        }
        EXPECT_EQ(signs, (std::vector<int>{1, onlyVariables ? 0 : 1, 0}));
    }
}

// A name the items' own lines do not assign is taken from the other sheets' variables.
TEST_P(CalGSheetTest, OtherSheetsVariablesResolve)
{
    AddGeneralSheet(skGeneralCalc);
    auto model = Load();
    TRPItem *len = model->Cycle.ReferenceLists[1].NewItem(true);
    len->SetName(u"len"_s);
    len->SetKind(RPKind::Name);
    len->EditValue().SetNumber(TRPValue::Type::Real, 12.5L);
    model->Cycle.ReferenceLists[1].Sort();
    SetFormulas(*model->Items[0], {u"len * 2 = a"_s});
    model->Items[0]->Answer = u"a"_s;
    model->Recalculate();
    EXPECT_EQ(model->Items[0]->Sryo.trimmed(), u"25.000"_s)
        << model->Items[0]->Err.Message.toStdString();
}

ZQ_DB_TEST_SUITE(CalGSheetTest);

} // namespace zqtest
