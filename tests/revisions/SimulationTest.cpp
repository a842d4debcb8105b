// The station simulation over a small work on both back ends: what it deletes, keeps, renumbers
// and un-picks in the work tables, and the log it leaves.
#include "revisions/Simulation.h"
#include "../mainwindow/TreeWorkFixture.h"
#include "controls/VstNodes.h"
#include "foundation/Cp932.h"
#include "foundation/LibText.h"
#include "foundation/SheetKinds.h"
#include "revisions/RevisionBlocks.h"

#include <QFile>

using namespace zq;
using namespace zqtest;

namespace {

// Runs the simulation on a small work stored in the test database and reads the tables back
// afterwards. SetUp stores the tree rows first, then the sheets and calculation rows that hang on
// them by key, and loads the view last. Each database test builds a TSimulation on that view,
// executes it and compares rows, flags and document cells. The recorder declared here receives the
// progress calls of a run, and its lines are checked against the log file on disk. The input test
// needs no database and feeds typed text straight to CheckSimInput.
struct Lines : ISimProgress
{
    int maximum = 0, steps = 0;
    QStringList shown;
    void SetMaximum(int m) override { maximum = m; }
    void Step() override { ++steps; }
    void Line(const QString &line) override { shown << line; }
};

class SimulationTest : public TreeWorkTest
{
protected:
    TVstDisp &View() override { return disp; }
    void SetUp() override
    {
        TreeWorkTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so the failure is
        // tested here before more rows are written.
        if (HasFatalFailure())
            return;
        const QString d = work;
        // Rows 1, 2, 8 and 12 form one chain, each naming the one before it as parent; rows 13 to
        // 17 are the leaves at level 4 under 12.
        Row(d, 1, 0, 0, 0, "河川");
        Row(d, 2, 1, 1, 0, "護岸工事");
        Row(d, 8, 2, 2, 0, "護岸工");
        Row(d, 12, 3, 8, 0, "土工", 0x40000);
        Row(d, 13, 4, 12, 0, "掘削", 0x40000);
        Row(d, 14, 4, 12, 1, "残土", 0x40000, "0000011000001");   // to delete, no sheet
        Row(d, 15, 4, 12, 2, "床掘", 0x40000);                    // not picked up
        Row(d, 16, 4, 12, 3, "置換", 0x40000, "0000011000001");   // to delete, a live sheet
        Row(d, 17, 4, 12, 4, "標準", 0x40000, "000001100000101"); // standard: un-picked
        Unpick(15);
        Sheet(d, 130, 13, 0x441000, "体積", 0);
        // Keys 1 to 5 carry No.0 to No.4 at orders 0 to 4, so a key is one above its station
        // number. The first distance is 0, the others 20.
        for (int i = 0; i <= 4; ++i)
            CalcRow(i + 1, 130, i, QStringLiteral("No.%1").arg(i),
                    QStringLiteral("<blcalc><dst>%1</dst><sec>%2</sec></blcalc>")
                        .arg(i ? 20 : 0)
                        .arg(i * 10));
        // Three link cells with different fates: one reference moves, one is emptied, and the 合計
        // cell stays as written.
        SheetBlocks(130, "<blcln><clval>\"A\",\"x\",\"B-4\"</clval><clval_2>A,,C-3</clval_2>"
                         "<clval_3>A,,D-合計</clval_3></blcln>");
        // The single row of this sheet, No.9, lies outside 1 to 3, so the run empties the sheet
        // and deletes it.
        Sheet(d, 131, 13, 0x443000, "図形", 1);
        CalcRow(6, 131, 0, QStringLiteral("No.9"), QString());
        Sheet(d, 100, 13, 0x491000, "単位", 2);
        auto unit = NewUnitRow(d, 200, 100, 1, 0);
        // The tests read the character at index 10 of this field, so the row starts with 32 zeros.
        unit->SetString(tlwFLAG, QString().leftJustified(32, u'0'));
        StoreDocument(*unit, tlwTANSLISTSANSIKI,
                      *Doc("<ROOT><blcalc><line><cln>1</cln><txt>a</txt></line></blcalc></ROOT>"));
        unit->Post();
        // No.9 is out of range here too, but item 15 is not picked, so this row has to survive.
        Sheet(d, 150, 15, 0x441000, "体積", 0);
        CalcRow(7, 150, 0, QStringLiteral("No.9"), QString());
        // No.2 is in range and stays live, which in turn keeps item 16 although that item is
        // marked for deletion.
        Sheet(d, 160, 16, 0x443000, "図形", 0);
        CalcRow(8, 160, 0, QStringLiteral("No.2"), QString());
        // Loaded last, so that the view is built from the finished tables.
        ASSERT_NO_FATAL_FAILURE(Load());
    }
    // The caller owns the document. Where it is passed as *Doc(...), the temporary lives until the
    // end of that statement.
    static std::unique_ptr<TXMLTag> Doc(const QString &xml)
    {
        auto doc = std::make_unique<TXMLTag>();
        doc->LoadFromString(xml);
        return doc;
    }
    void Unpick(qint32 no)
    {
        auto t = WorkTable<TTblTRW>(work);
        ASSERT_TRUE(FindRowByKey(*t, no));
        t->Edit();
        t->SetSmallint(trwSENTAKUSIGN, 0);
        t->Post();
    }
    // Calc stores the bare row, which is then found again by key and edited to add station and
    // document. An empty xml leaves a ROOT without a blcalc element.
    void CalcRow(qint32 no, qint32 sheet, qint32 order, const QString &station, const QString &xml)
    {
        Calc(work, no, sheet, order);
        auto t = WorkTable<TTblCLW>(work);
        ASSERT_TRUE(FindRowByKey(*t, no));
        t->Edit();
        t->SetString(clwCALCLISTSOKUTEN, station);
        StoreDocument(*t, clwCALCLISTSANSIKI, *Doc(QStringLiteral("<ROOT>%1</ROOT>").arg(xml)));
        t->Post();
    }
    void SheetBlocks(qint32 no, const char *xml)
    {
        auto t = WorkTable<TTblSLW>(work);
        ASSERT_TRUE(FindRowByKey(*t, no));
        t->Edit();
        StoreDocument(*t, slwSUMLISTSANSIKI,
                      *Doc(QStringLiteral("<ROOT>%1</ROOT>").arg(QString::fromUtf8(xml))));
        t->Post();
    }
    // The live rows of a sheet: key, order, station.
    QStringList SheetRows(qint32 sheet)
    {
        QStringList out;
        auto t = WorkTable<TTblCLW>(work);
        t->SelectIndex(1);
        // Both ends of the range are the same sheet key, so the scan covers this sheet alone, in
        // the order of index 1.
        t->SetRange({sheet}, {sheet});
        for (t->First(); !t->Eof(); t->Next()) {
            t->ReadRecord();
            out << QStringLiteral("%1 %2 %3")
                       .arg(t->GetInteger(clwCALCLISTNO))
                       .arg(t->GetInteger(clwCALCLISTORDER))
                       .arg(t->GetString(clwCALCLISTSOKUTEN));
        }
        return out;
    }
    // A missing row gives the text "gone", so that toString tells a removed row from a stored one.
    template <class T> QVariant Value(qint32 no, int field)
    {
        auto t = WorkTable<T>(work);
        if (!FindRowByKey(*t, no))
            return QStringLiteral("gone");
        return t->GetVariant(field);
    }
    QStringList ExcelLinks(qint32 sheet)
    {
        auto t = WorkTable<TTblSLW>(work);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
        // return a list.
        EXPECT_TRUE(FindRowByKey(*t, sheet));
        TXMLTag *doc = t->GetXML(slwSUMLISTSANSIKI);
        QStringList out;
        TXMLNode *cells = doc->FindNode(doc->FindRoot(), {QStringLiteral("%blcln")});
        for (TXMLNode *c = cells ? cells->FirstChild() : nullptr; c; c = c->NextSibling())
            if (c->IsElement())
                out << doc->ReadString(c, QString());
        return out;
    }
    TSimRange Range(bool level6)
    {
        TSimRange r;
        r.StartMain = 1;
        r.EndMain = 3;
        r.Spacing = 20;
        r.Level6 = level6;
        return r;
    }

    // Declared before disp, which is built from it; members are initialised in declaration order.
    TVstNodes nodes;
    TVstDisp disp{nodes, db};
};

TEST_P(SimulationTest, PickedUpSheetsAreCutToTheRangeAndEmptyItemsGo)
{
    Lines lines;
    TSimulation run(disp);
    run.Execute(Range(false), &lines);

    // No.0 and No.4 (keys 1 and 5) are gone. The rows between them keep key and order, so the
    // orders now start at 1.
    EXPECT_EQ(SheetRows(130), QStringList({"2 1 No.1", "3 2 No.2", "4 3 No.3"}));
    // In the first cell B-4 becomes B-3 and x is emptied; in the second C-3 is emptied. Both come
    // back fully quoted, while the third keeps its unquoted text.
    EXPECT_EQ(ExcelLinks(130), QStringList({"\"A\",\"\",\"B-3\"", "\"A\",\"\",\"\"", "A,,D-合計"}));
    EXPECT_EQ(SheetRows(131), QStringList());
    EXPECT_EQ(Value<TTblSLW>(131, slwDELCOUNT).toInt(), -1);
    EXPECT_EQ(SheetRows(150), QStringList({"7 0 No.9"})); // not picked up
    EXPECT_EQ(SheetRows(160), QStringList({"8 0 No.2"}));
    EXPECT_EQ(Value<TTblTRW>(14, trwDELCOUNT).toString(), QStringLiteral("gone"));
    EXPECT_EQ(Value<TTblTRW>(16, trwDELCOUNT).toInt(), 0);
    EXPECT_EQ(Value<TTblTRW>(17, trwSENTAKUSIGN).toInt(), 0);
    EXPECT_EQ(Value<TTblTLW>(200, tlwFLAG).toString().mid(10, 1), QStringLiteral("0"));
    EXPECT_EQ(lines.steps, lines.maximum);

    QFile file(TSimulation::LogPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList log = Cp932Decode(file.readAll()).split(QStringLiteral("\r\n"));
    // Stops here when the log is too short, since the next checks index into it.
    ASSERT_GE(log.size(), 3);
    // The log opens with an empty line, so the lines shown during the run begin at index 1.
    EXPECT_EQ(log[0], QString());
    EXPECT_EQ(log[1], QStringLiteral("測点範囲   1  ～  3 の範囲でシミュレーション"));
    EXPECT_EQ(log.mid(1, lines.shown.size()), lines.shown);
    const QString item = Spaces(36);
    EXPECT_TRUE(log.contains(item + QStringLiteral("[細別]：残土：{削除}")));
    EXPECT_TRUE(log.contains(item + QStringLiteral("[細別]：標準：{非選択}")));
    EXPECT_TRUE(log.contains(item + QStringLiteral("[細別]：置換")));
    EXPECT_FALSE(log.filter(QStringLiteral("床掘")).size());
    EXPECT_FALSE(log.filter(QStringLiteral("単位数量計算書")).size());
    // filter matches substrings: 40 spaces and a bracket leave out the item lines, which are
    // indented by 36. The one match fits sheet 131.
    EXPECT_EQ(log.filter(QStringLiteral("：{削除}")).filter(Spaces(40) + u'(').size(), 1);
    EXPECT_TRUE(log.contains(Spaces(42) + QStringLiteral("{削除：No.0}")));
    EXPECT_TRUE(log.contains(Spaces(42) + QStringLiteral("{削除：No.9}")));
}

// The document of unit row 200 holds a cln entry, which sets the character at index 10. With the
// same data and level six off, the test above expects 0 there.
TEST_P(SimulationTest, LevelSixMarksUnitRowsThatReferToColumns)
{
    TSimulation run(disp);
    run.Execute(Range(true));
    EXPECT_EQ(Value<TTblTLW>(200, tlwFLAG).toString().mid(10, 1), QStringLiteral("1"));
}

TEST(SimulationInput, FieldsAreCheckedInOrder)
{
    // The inputs are start main, end main, start plus, end plus and spacing. In the last case each
    // text reads well, but 3+5 to 3+5 is a single point, which is reported on the start field.
    const struct
    {
        TSimInput in;
        int field;
        const char *message;
    } cases[] = {
        {{"", "5", "", "", "20"}, sfStartMain, "開始管理測点が異常です"},
        {{"1-2", "5", "", "", "20"}, sfStartMain, "開始管理測点が異常です"},
        {{"1", "5a", "", "", "20"}, sfEndMain, "終了管理測点が異常です"},
        {{"1", "5", "-", "", "20"}, sfStartPlus, "開始変化測点が異常です"},
        {{"1", "5", "1.2.3", "", "20"}, sfStartPlus, "開始変化測点が異常です"},
        {{"1", "5", "", "x", "20"}, sfEndPlus, "終了変化測点が異常です"},
        {{"1", "5", "", "", ""}, sfSpacing, "測点間距離が異常です"},
        {{"3", "3", "5", "5", "20"},
         sfStartMain,
         "開始測点と終了測点に同じ測点を指定することは出来ません。"},
    };
    for (const auto &c : cases) {
        TSimRange range;
        const std::optional<TSimInputError> e = CheckSimInput(c.in, range);
        ASSERT_TRUE(e) << c.message;
        EXPECT_EQ(e->Field, c.field);
        EXPECT_EQ(e->Message, QString::fromUtf8(c.message));
    }
    TSimRange range;
    TSimInput ok{"5", "1,002", "", "-2.5", "25", false};
    // No error object means the input was accepted: the comma in 1,002 is dropped, the empty start
    // plus passes and a plus part may be negative.
    EXPECT_FALSE(CheckSimInput(ok, range));
    EXPECT_EQ(double(range.EndMain), 1002.0);
    EXPECT_EQ(double(range.EndPlus), -2.5);
    EXPECT_EQ(double(range.Spacing), 25.0);
    EXPECT_FALSE(range.Level6);
}

ZQ_DB_TEST_SUITE(SimulationTest);

} // namespace
