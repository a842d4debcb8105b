// The input-support list over a small design on both back ends: which items and elements it
// lists with which figures, the transfer of calculated into design quantities, and the save,
// checked by reading the work tables back.
#include "../mainwindow/TreeWorkFixture.h"
#include "controls/VstNodes.h"
#include "foundation/XMLTag.h"
#include "handover/inputsupport/InpSupLstModel.h"
#include "handover/inputsupport/UISLCells.h"

using namespace zq;
using namespace zqtest;

namespace {

// Level-4 items take quantity input (flag 8).
constexpr const char *kItemFlag = "000001101";
constexpr const char *kOffFlag = "000001100";

QString Block(std::initializer_list<std::pair<const char *, QString>> items,
              const char *block = "%blcalc")
{
    TXMLTag doc;
    TXMLNode *node = doc.ForceNode(doc.ForceRoot(), {QString::fromLatin1(block)});
    for (const auto &[name, value] : items)
        doc.WriteString(node, value, QString::fromLatin1(name));
    return doc.GetTagText();
}

QString Conversion(const char *unit, int32_t factor)
{
    TTrCnvMarume c;
    c.Active = 1;
    c.Unit = QString::fromUtf8(unit);
    c.Factor = factor;
    c.ConvKind = 1;
    c.ConvDigits = 2;
    QString text;
    WriteTrCnvMarume(c, text);
    return text;
}

} // namespace

class InpSupRowsTest : public TreeWorkTest
{
protected:
    TVstDisp &View() override { return disp; }
    void SetUp() override
    {
        TreeWorkTest::SetUp();
        if (HasFatalFailure())
            return;
        GlobalSettings.BasicSumMPlanNumCal = true;
        GlobalSettings.BasicSumStyle_08000 = 0;
        Attributes(0, 0);
        // 護岸工事 > 護岸工 > ブロック積 > 基礎 (代価表 of three elements), 天端 (no quantity
        // input), 一式 (unit 式), 換算 (conversion of factor 0), 据付 (式, 2.5)
        Row(work, 1, 0, 0, 0, "河川");
        Row(work, 2, 1, 1, 0, "護岸工事");
        Row(work, 8, 2, 2, 0, "護岸工");
        Row(work, 9, 3, 8, 0, "ブロック積", 0x30000);
        Row(work, 10, 4, 9, 0, "基礎", 0x30000, kItemFlag);
        Row(work, 11, 4, 9, 1, "天端", 0x30000, kOffFlag);
        Row(work, 12, 4, 9, 2, "一式", 0x30000, kItemFlag);
        Row(work, 13, 4, 9, 3, "換算", 0x30000, kItemFlag);
        Row(work, 15, 4, 9, 4, "据付", 0x30000, kItemFlag);
        Tree(10, "m3", 8.25L, 8.25L, 0, 7, {});
        Tree(11, "m3", 3, 3, 0, 0, {});
        Tree(12, "式", 0.3L, 0, 0, 0, {});
        Tree(13, "m3", 12.345L, 0, 0, 0, Conversion("t", 0));
        Tree(15, "式", 2.5L, 0, 0, 0, {});
        Sheet(work, 90, 10, 0x4A1000, "代価表", 0);
        Line(100, 0, 0, 90, {}, 0, 0);
        Line(101, 6, 1, 90, Block({{"%unt", QStringLiteral("m2")}, {"%zcd", QStringLiteral("Z1")}}),
             4.44L, 4.44L, "00000000000000000000001110");
        Line(102, 6, 2, 90, Block({{"%unt", QStringLiteral("本")}}), 6, 0,
             "00000000000000000000000110");
        Line(103, 6, 3, 90,
             Block({{"%unt", QStringLiteral("m")}, {"%inp_plannum", QStringLiteral("9")}}), 3, 0,
             "00000000000000000000001110", 9);
        Load();
    }
    void Attributes(int revisions, int renkei)
    {
        auto t = WorkTable<TTblATW>(work);
        t->First();
        t->ReadRecord();
        t->Edit();
        t->SetSmallint(t->IndexOfField(QStringLiteral("KOJIUPCOUNT")), qint16(revisions));
        t->SetSmallint(t->IndexOfField(QStringLiteral("RENKEIKUBN")), qint16(renkei));
        t->SetString(t->IndexOfField(QStringLiteral("KOJINAME")), QStringLiteral("堤防改修工事"));
        t->Post();
    }
    void Tree(qint32 no, const char *unit, Extended calc, Extended prevCalc, Extended plan,
              Extended prevPlan, const QString &conversion)
    {
        auto t = WorkTable<TTblTRW>(work);
        ASSERT_TRUE(t->FindKey({no}));
        t->ReadRecord();
        t->Edit();
        t->SetString(trwMSYOTANI, QString::fromUtf8(unit));
        t->SetFloat(trwKONKCALCNUM, calc);
        t->SetFloat(trwZENKCALCNUM, prevCalc);
        t->SetFloat(trwKONKPLANNUM, plan);
        t->SetFloat(trwZENKPLANNUM, prevPlan);
        t->SetString(trwCONVERTTBL, conversion);
        t->Post();
    }
    void SetTreeText(qint32 no, int field, const QString &text)
    {
        auto t = WorkTable<TTblTRW>(work);
        ASSERT_TRUE(t->FindKey({no}));
        t->ReadRecord();
        t->Edit();
        t->SetString(field, text);
        t->Post();
    }
    void Line(qint32 no, qint16 level, qint32 order, qint32 sheet, const QString &text,
              Extended calc, Extended prevPlan, const char *flag = "", Extended plan = 0)
    {
        auto t = WorkTable<TTblTLW>(work);
        t->Append();
        t->SetInteger(tlwTANSLISTNO, no);
        t->SetSmallint(tlwTANSLISTLEVEL, level);
        t->SetInteger(tlwPARENTNO, 0);
        t->SetInteger(tlwTANSLISTORDER, order);
        t->SetInteger(tlwSUMLISTNO, sheet);
        t->SetInteger(tlwRENKEICODE, 0);
        t->SetInteger(tlwDELCOUNT, 0);
        t->SetSmallint(tlwSENTAKUSIGN, 1);
        t->SetString(tlwTANSLISTNAME, QStringLiteral("要素%1").arg(no));
        t->SetString(tlwTANSLISTSANSIKI, text);
        t->SetFloat(tlwTANSLISTNUM1, calc);
        t->SetFloat(tlwZENKTANSLISTNUM1, calc);
        t->SetFloat(tlwTANSPLANNUM, plan);
        t->SetFloat(tlwZENKTANSPLANNUM, prevPlan);
        t->SetString(tlwFLAG, QString::fromLatin1(flag).leftJustified(32, u'0'));
        t->Post();
    }
    Extended TreePlan(qint32 no)
    {
        auto t = WorkTable<TTblTRW>(work);
        EXPECT_TRUE(t->FindKey({no}));
        t->ReadRecord();
        return t->GetFloat(trwKONKPLANNUM);
    }
    Extended LinePlan(qint32 no)
    {
        auto t = WorkTable<TTblTLW>(work);
        EXPECT_TRUE(t->FindKey({no}));
        t->ReadRecord();
        return t->GetFloat(tlwTANSPLANNUM);
    }
    std::unique_ptr<TInpSupLstModel> Model(const TUISLConfigObj &config = {})
    {
        auto m = std::make_unique<TInpSupLstModel>(disp, config, TUISLOptions());
        m->Load();
        return m;
    }
    // "level:name" of every row.
    static QStringList Names(const TInpSupLstModel &m)
    {
        QStringList out;
        for (const auto &r : m.Rows)
            out << QStringLiteral("%1:%2").arg(r->Level).arg(r->Name);
        return out;
    }
    const TSupObj &RowNamed(const TInpSupLstModel &m, const char *name)
    {
        for (const auto &r : m.Rows)
            if (r->Name == QString::fromUtf8(name))
                return *r;
        ADD_FAILURE() << name;
        return *m.Rows.front();
    }

    TVstNodes nodes;
    TVstDisp disp{nodes, db};
};

TEST_P(InpSupRowsTest, ListsPickedUpItemsAndTheirElements)
{
    const auto m = Model();
    // 天端 takes no quantity input; 要素102 is not handed over.
    EXPECT_EQ(Names(*m), (QStringList{QStringLiteral("1:護岸工事"), QStringLiteral("2:護岸工"),
                                      QStringLiteral("3:ブロック積"), QStringLiteral("4:基礎"),
                                      QStringLiteral("5:要素101"), QStringLiteral("5:要素103"),
                                      QStringLiteral("4:一式"), QStringLiteral("4:換算"),
                                      QStringLiteral("4:据付")}));
    EXPECT_EQ(m->Design.KojiNameLines.value(0), QStringLiteral("堤防改修工事"));
    const TSupObj &lump = RowNamed(*m, "一式");
    EXPECT_EQ(double(lump.CalcNow), 1.0);
    EXPECT_EQ(UISLFigure(lump.CalcNow, lump.CalcMethod, lump.CalcDigits), QStringLiteral("1    "));
    const TSupObj &converted = RowNamed(*m, "換算");
    EXPECT_EQ(converted.Unit, QStringLiteral("t"));
    EXPECT_EQ(double(converted.CalcNow), 12.35);
    const TSupObj &element = RowNamed(*m, "要素101");
    EXPECT_EQ(element.Code, QStringLiteral("Z1"));
    EXPECT_EQ(element.Unit, QStringLiteral("m2"));
    EXPECT_TRUE(RowNamed(*m, "要素103").HasInpPlan);
    EXPECT_EQ(RowNamed(*m, "基礎").SheetNo, 90);

    TUISLConfigObj all;
    all.DspNoRenLv6 = true;
    EXPECT_TRUE(Names(*Model(all)).contains(QStringLiteral("5:要素102")));
}

TEST_P(InpSupRowsTest, NothingPickedUpGivesAnEmptyList)
{
    auto t = WorkTable<TTblTRW>(work);
    for (t->First(); !t->Eof(); t->Next()) {
        t->ReadRecord();
        t->Edit();
        t->SetSmallint(trwSENTAKUSIGN, 0);
        t->Post();
    }
    Load();
    EXPECT_TRUE(Model()->Rows.empty());
}

TEST_P(InpSupRowsTest, ReceivedFiguresOnlyFromAnEstimatingLink)
{
    SetTreeText(10, trwTREESANSIKI,
                Block({{"%konk_num", QStringLiteral("5.5")}, {"%zenk_num", QStringLiteral("4")}},
                      "%blraku"));
    for (const int renkei : {0, 1, 2}) {
        Attributes(0, renkei);
        const auto m = Model();
        EXPECT_EQ(RowNamed(*m, "基礎").SSNow, renkei == 1 ? QStringLiteral("5.5") : QString())
            << renkei;
    }
}

TEST_P(InpSupRowsTest, TransferAndSaveInAnInitialDesign)
{
    SetTreeText(12, trwTREESANSIKI, Block({{"%inp_plannum", QStringLiteral("3")}}));
    const auto m = Model();
    m->TransferCalcToPlan();
    m->Save();
    EXPECT_FALSE(m->QuantitiesTransferred);
    // Every design figure shown is the one stored; entered ones stay.
    for (const auto &r : m->Rows) {
        if (r->PlanFixed())
            continue;
        const Extended stored = r->IsElement() ? LinePlan(r->TreeNo) : TreePlan(r->TreeNo);
        EXPECT_EQ(UISLFigure(stored, r->PlanMethod, r->PlanDigits),
                  UISLFigure(r->PlanNow, r->PlanMethod, r->PlanDigits))
            << r->Name.toStdString();
        EXPECT_DOUBLE_EQ(double(stored), double(r->PlanNow)) << r->Name.toStdString();
    }
    EXPECT_DOUBLE_EQ(double(TreePlan(10)), 8.25);
    EXPECT_DOUBLE_EQ(double(TreePlan(15)), 1);
    EXPECT_DOUBLE_EQ(double(TreePlan(12)), 0);
    EXPECT_DOUBLE_EQ(double(LinePlan(101)), 4.44);
    EXPECT_DOUBLE_EQ(double(LinePlan(103)), 9);
    // An element the list does not show gets its design quantity the same way.
    EXPECT_DOUBLE_EQ(double(LinePlan(102)), 6);
}

TEST_P(InpSupRowsTest, ChangedDesignKeepsUnchangedItems)
{
    Attributes(1, 0);
    Tree(15, "m3", 6, 5, 0, 4, {});
    const auto m = Model();
    m->TransferCalcToPlan();
    // 基礎's calculated quantity is unchanged: its previous design quantity stays.
    EXPECT_DOUBLE_EQ(double(RowNamed(*m, "基礎").PlanNow), 7);
    EXPECT_DOUBLE_EQ(double(RowNamed(*m, "据付").PlanNow), 6);
    EXPECT_DOUBLE_EQ(double(RowNamed(*m, "要素101").PlanNow), 4.44);
    m->Save();
    EXPECT_DOUBLE_EQ(double(TreePlan(10)), 7);
    EXPECT_DOUBLE_EQ(double(TreePlan(15)), 6);
    EXPECT_DOUBLE_EQ(double(LinePlan(101)), 4.44);
}

TEST_P(InpSupRowsTest, FailedSaveStoresNothingAndCanBeRepeated)
{
    const auto m = Model();
    m->TransferCalcToPlan();
    const QString table = WorkTable<TTblTLW>(work)->TableName();
    if (OnServer()) {
        Db().Run(QStringLiteral("CREATE FUNCTION zq_refuse() RETURNS trigger AS $$ BEGIN RAISE "
                                "EXCEPTION 'refused'; END; $$ LANGUAGE plpgsql"));
        Db().Run(QStringLiteral("CREATE TRIGGER zq_refuse BEFORE UPDATE ON %1 FOR EACH ROW "
                                "EXECUTE FUNCTION zq_refuse()")
                     .arg(table));
    } else {
        Db().Run(QStringLiteral("CREATE TRIGGER zq_refuse BEFORE UPDATE ON %1 BEGIN SELECT "
                                "RAISE(ABORT, 'refused'); END")
                     .arg(table));
    }
    // The tree rows are written before the element rows refuse.
    m->ContentsChanged = true;
    EXPECT_ANY_THROW(m->Save());
    EXPECT_TRUE(m->QuantitiesTransferred);
    EXPECT_TRUE(m->ContentsChanged);
    EXPECT_DOUBLE_EQ(double(TreePlan(10)), 0);
    Db().Run(QStringLiteral("DROP TRIGGER zq_refuse%1")
                 .arg(OnServer() ? QStringLiteral(" ON ") + table : QString()));
    m->Save();
    EXPECT_DOUBLE_EQ(double(TreePlan(10)), 8.25);
    EXPECT_DOUBLE_EQ(double(LinePlan(101)), 4.44);
}

ZQ_DB_TEST_SUITE(InpSupRowsTest);
