// The design change to the next revision over a small work on both back ends, checked on the
// work tables: what a first and a second change keep of every picked-up node, sheet and row,
// what they leave alone, and that a refused or failed change leaves every table as it was.
#include "revisions/Update.h"
#include "RevisionWorkFixture.h"
#include "foundation/Clock.h"
#include "foundation/SharedTexts.h"
#include "foundation/SheetKinds.h"
#include "foundation/XMLNode.h"
#include "mainwindow/KEntry.h"
#include "revisions/UpdInit.h"

#include <QRegularExpression>

using namespace zq;
using namespace zqtest;

namespace {

// Stands in for the progress display: it notes the announced maximum, counts the steps, and can
// break a run at a chosen step. A maximum still at -1 after a run means Start was not called.
struct Steps : IRevisionProgress
{
    int maximum = -1;
    int steps = 0;
    // Steps are counted up from 1, so -1 is never reached and no step fails unless a test sets a
    // number here.
    int failAt = -1;
    void Start(int max) override { maximum = max; }
    void Step() override
    {
        // The count goes up before the comparison, so with failAt 8 the eighth call throws and
        // steps stays at 8.
        if (++steps == failAt)
            throw EZQError(QStringLiteral("途中で失敗"));
    }
};

// The recalculation runs asked for, "+" for the unit-price sheets' batch flag set.
struct Recalculations : IRecalcRunner
{
    // The completed-quantity test lets its batch object write into this same list, so the order
    // between batch and recalculation can be checked.
    QStringList runs;
    bool fails = false;
    bool RunRecalc(TVstNode *node, int mode, bool) override
    {
        // A null node stands for the whole tree, so RunRecalc(nullptr, 1, ...) is logged as
        // "all:1", or "all:1+" while the batch flag is set. The flag is read at the moment of the
        // call, because it is cleared again before the run returns to the test.
        runs << QStringLiteral("%1:%2%3")
                    .arg(node ? QStringLiteral("node") : QStringLiteral("all"))
                    .arg(mode)
                    .arg(KEntryBatchUpdating() ? QStringLiteral("+") : QString());
        // The call is logged whether it fails or not, so a test can tell a failed recalculation
        // from one that was not asked for.
        return !fails;
    }
};

// Builds one small work with a counterpart for each rule: picked and unpicked nodes and rows,
// filled, blank and absent texts, and nested linked sheets. The tests run a change or reset
// through the objects here and then read the stored rows back, not the objects' own state.
class UpdateTest : public RevisionWorkTest
{
protected:
    void SetUp() override
    {
        RevisionWorkTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this check the
        // lines below would work on a half-built fixture.
        if (HasFatalFailure())
            return;
        SelectUpdateMessages(false);
        // Recalculations are only logged, so the quantities stay the ones stored below and the
        // expected values can be read off the SetUp calls.
        disp.SetRecalcRunner(&recalculations);
        // A fixed day makes the stored change date predictable: 30 June 2025 is expected as
        // "20250630".
        SetClock([] { return QDateTime(QDate(2025, 6, 30), QTime(9, 0)); });
        // The cost block covers two cases: mchk has a value and no hchk beside it, so it must be
        // copied; mkas is blank beside an hkas of 7, so the 7 must survive. The tests address
        // these elements with a leading "%", which is not written in the XML.
        Project(QStringLiteral(
            "<ROOT><blgenk><mchk>1000</mchk><mkas> </mkas><hkas>7</hkas></blgenk>"
            "<blseko_data><bljunbi><blseko>1</blseko><blseko>0<a>x</a></blseko></bljunbi>"
            "<blsekoatrb><s>1</s></blsekoatrb></blseko_data>"
            "<blktankakeiyaku><p>5</p></blktankakeiyaku><blkanssyokeihi><r>2</r>"
            "</blkanssyokeihi></ROOT>"));
        // 掘削 (13) and its volume sheet 130 with row 5; 石積 (14) not picked up.
        SetNode(13, 12.5, 10,
                "<ROOT><blgenk><tnk>300</tnk><htk>9</htk></blgenk>"
                "<blseko>0<bldays><end>1</end></bldays></blseko></ROOT>");
        SetNode(14, 4, 4, "<ROOT/>", 0);
        // Covers three cases of a row text: dst is filled, val is empty and wid is absent. The
        // first two must get a dstm and a valm beside them, the last no widm.
        CalcRow(5, 3.25, "<ROOT><blcalc><dst>12.5</dst><val></val><xx>1</xx></blcalc></ROOT>");
        // An old formula copy is already there and differs from the live one, so a change that
        // added a second copy or kept the first would be noticed: "0" must give way to "1+2".
        CalcRow(1, 8, "<ROOT><blcalc><f>1+2</f></blcalc><blcalc_old><f>0</f></blcalc_old></ROOT>");
        // 基礎 (10): a unit-quantity sheet with its root row, a picked and an unpicked row, and a
        // 共通計算書 with a 共通計算頁 linked under a 共通計算頁.
        Sheet(work, 100, 10, 0x491000, "単位", 0);
        UnitRow(200, 100, 0, 0, 1, 0);
        UnitRow(201, 100, 1, 1, 1, 6);
        UnitRow(202, 100, 1, 2, 0, 9);
        // 天端 (11): a price breakdown whose rows keep their contract prices.
        Sheet(work, 105, 11, 0x4A1000, "代価", 0);
        // The two rows carry different contract prices, 40 and 41, so a copy taken from the wrong
        // row would show.
        UnitRow(210, 105, 0, 0, 1, 0, "<blktankakeiyaku><k>40</k></blktankakeiyaku>");
        UnitRow(211, 105, 1, 1, 1, 3, "<blktankakeiyaku><k>41</k></blktankakeiyaku>");
        Sheet(work, 101, 10, 0x113000, "共通", 1);
        // The sheets form a chain from 101 down to 104, with calculation row 7 at its end, so the
        // change has to follow links through more than one level to reach them all.
        Linked(102, 101, 0x116000, "<ROOT><blcalc><f>a</f></blcalc></ROOT>");
        Linked(103, 102, 0x116000, "<ROOT><blcalc><f>b</f></blcalc></ROOT>");
        Linked(104, 103, 0x443000, "<ROOT/>");
        Calc(work, 7, 104, 0);
        ASSERT_NO_FATAL_FAILURE(Load());
    }
    void TearDown() override
    {
        // The clock is set through a free function and would outlast the fixture, so the fixed
        // time has to be taken away for the tests that follow.
        SetClock({});
        RevisionWorkTest::TearDown();
    }
    // Sets the plan date together with the document. The date turns up again in the tests as the
    // nodes' mstymd and as the entries of atwmstymdlist.
    void Project(const QString &xml)
    {
        EditAttributes(work, [&](TTblATW &t) {
            t.SetString(t.IndexOfField(QStringLiteral("KOJIPLANYMD")), QStringLiteral("20250401"));
            t.SetXML(atwKojiSansiki, Doc(xml).get());
        });
    }
    // Gives each quantity a different value so that mixed-up columns show: node 13 gets 12.5
    // calculated, 10 planned and, as plan plus one, 11 contracted.
    void SetNode(qint32 no, double calc, double plan, const char *xml, int picked = 1)
    {
        EditRow<TTblTRW>(work, no, [&](TTblTRW &t) {
            t.SetFloat(trwKONKCALCNUM, calc);
            t.SetFloat(trwKONKPLANNUM, plan);
            t.SetFloat(trwKONKKEIYAKNUM, plan + 1);
            t.SetSmallint(trwKONKVOLEXIST, 1);
            // Not zero, so that the change setting it to 0 can be seen.
            t.SetFloat(trwZOUGENNUM, 2);
            t.SetSmallint(trwSENTAKUSIGN, qint16(picked));
            StoreDocument(t, trwTREESANSIKI, *Doc(xml));
        });
    }
    // The second quantity is twice the first, so row 5 with 3.25 must later show 3.25 and 6.5 as
    // its previous values.
    void CalcRow(qint32 no, double value, const char *xml)
    {
        EditRow<TTblCLW>(work, no, [&](TTblCLW &t) {
            t.SetFloat(clwCALCLISTNUM1, value);
            t.SetFloat(clwCALCLISTNUM2, value * 2);
            t.SetSmallint(clwKONKVOLEXIST, 1);
            StoreDocument(t, clwCALCLISTSANSIKI, *Doc(xml));
        });
    }
    // The planned quantity is the value plus one, so row 201 with 6 must later keep 6 and 7. Each
    // row gets a blcalc block, picked or not, so a missing blcalc_old means that the row was left
    // alone and not that it had nothing to copy.
    void UnitRow(qint32 no, qint32 sheet, qint16 level, qint32 order, int picked, double value,
                 const char *blocks = "")
    {
        auto t = NewUnitRow(work, no, sheet, level, order);
        t->SetSmallint(tlwSENTAKUSIGN, qint16(picked));
        t->SetFloat(tlwTANSLISTNUM1, value);
        t->SetFloat(tlwTANSPLANNUM, value + 1);
        // All flags start as "0", so one that later reads 1 was set by the change.
        t->SetString(tlwFLAG, QString().leftJustified(32, u'0'));
        const QString xml = QStringLiteral("<ROOT><blcalc><q>1</q></blcalc>%1</ROOT>")
                                .arg(QString::fromUtf8(blocks));
        StoreDocument(*t, tlwTANSLISTSANSIKI, *Doc(xml));
        t->Post();
    }
    // Stores the sheet first and then edits it into a linked one. Its own number serves as its
    // quantity, which is why sheet 104 is expected to keep 104.
    void Linked(qint32 no, qint32 under, int kind, const char *xml)
    {
        Sheet(work, no, under, kind, "リンク", 0);
        EditRow<TTblSLW>(work, no, [&](TTblSLW &t) {
            t.SetSmallint(slwCONNECTFLAG, 1);
            t.SetFloat(slwSUMLISTNUM1, no);
            StoreDocument(t, slwSUMLISTSANSIKI, *Doc(xml));
        });
    }
    // The document of a memo column as XML text of its root's children, and single fields.
    template <class T> QString Blocks(qint32 no, int field, int index = 0)
    {
        const auto t = StoredRow<T>(no, index);
        if (!t)
            return QStringLiteral("gone");
        // Blanks between tags are dropped so that the tests can search for neighbouring elements
        // as one string. An element holding only blanks is emptied by this too: "<htk> </htk>"
        // reads as "<htk></htk>".
        return DocumentOf(*t, field)->SaveToString().replace(
            QRegularExpression(QStringLiteral(">\\s+<")), QStringLiteral("><"));
    }
    template <class T> QVariant Value(qint32 no, int field, int index = 0)
    {
        const auto t = StoredRow<T>(no, index);
        return t ? t->GetVariant(field) : QVariant(QStringLiteral("gone"));
    }
    // A missing row fails the test here and gives -1, which matches neither a set nor a cleared
    // flag.
    template <class T> int Flag(qint32 no, int flag)
    {
        const auto t = StoredRow<T>(no);
        EXPECT_TRUE(t) << no;
        return t ? t->GetFlag(flag) : -1;
    }
    // Keeps two cases apart: an element that is there without text gives an empty string, an
    // absent one gives "missing". Tests that expect QString() therefore also prove that the
    // element exists.
    QString ProjectText(const QStringList &path)
    {
        const auto t = AttributeRow(work);
        TXMLTag *doc = t->GetXML(atwKojiSansiki);
        TXMLNode *n = doc->FindNode(doc->FindRoot(), path);
        return n ? doc->GetNodeText(n).value_or(QString()) : QStringLiteral("missing");
    }
    std::string ProjectDump()
    {
        const auto t = AttributeRow(work);
        return t->GetXML(atwKojiSansiki)->SaveToString().toStdString();
    }
    // An empty path counts the elements directly under the root.
    int ProjectCount(const QStringList &path, const QString &name)
    {
        const auto t = AttributeRow(work);
        TXMLTag *doc = t->GetXML(atwKojiSansiki);
        return doc->CountNodes(doc->FindNode(doc->FindRoot(), path), name);
    }
    QString Attribute(const char *field)
    {
        const auto t = AttributeRow(work);
        return t->GetVariant(t->IndexOfField(QString::fromLatin1(field))).toString();
    }
    // The project attributes are added to the dump so that a comparison also covers the counter,
    // the change date and the project document.
    QStringList Everything() { return Dump(work) + Rows<TTblATW>(work); }
    // Each run gets a new TUpdate, so only the tables and the shared disp carry anything from one
    // change to the next.
    TRevisionRun Run(Steps *steps = nullptr)
    {
        TUpdate update;
        update.Setup(disp);
        return update.Execute(steps);
    }

    Recalculations recalculations;
};

TEST_P(UpdateTest, FirstChangeKeepsEveryPickedUpQuantityAndBlockBesideTheLiveOne)
{
    TUpdate update;
    update.Setup(disp);
    EXPECT_EQ(update.NextCountText(), QStringLiteral("変更回数を１回目にします。"));
    // Taken before the change and compared as whole rows afterwards, so any altered column of node
    // 14 shows, not just the ones named in this test.
    const QString untouched = Rows<TTblTRW>(work).filter(QStringLiteral("|石積|")).join(u'\n');
    Steps steps;
    ASSERT_EQ(update.Execute(&steps), TRevisionRun::Done) << Shown();
    EXPECT_TRUE(db.Modified);
    EXPECT_EQ(recalculations.runs, QStringList{QStringLiteral("all:1")}) << "the whole tree, first";
    // The announced maximum is the node count less one, and exactly that many steps must follow,
    // so the progress ends at its maximum.
    EXPECT_EQ(steps.maximum, CountTreeNodes(disp) - 1);
    EXPECT_EQ(steps.steps, steps.maximum);

    // The project: counter, date, the cost twins, schedule, contract and overhead copies.
    EXPECT_EQ(Attribute("KOJIUPCOUNT"), QStringLiteral("1"));
    EXPECT_EQ(Attribute("KOJIUPDATEYMD"), QStringLiteral("20250630"));
    EXPECT_EQ(ProjectText({"%blgenk", "%hchk"}), QStringLiteral("1000"));
    EXPECT_EQ(ProjectText({"%blgenk", "%hkas"}), QStringLiteral("7")) << "a blank text is not kept";
    EXPECT_EQ(ProjectText({"%blseko_data", "%bljunbi", "%blseko_tosy"}), QString())
        << ProjectDump();
    EXPECT_EQ(ProjectText({"%blseko_data", "%bljunbi", "%blseko_zenk"}), QString());
    EXPECT_EQ(ProjectText({"%blseko_data", "%blsekoatrb_tosy", "%s"}), QStringLiteral("1"));
    EXPECT_EQ(ProjectText({"%blseko_data", "%blsekoatrb_zenk", "%s"}), QStringLiteral("1"));
    EXPECT_EQ(ProjectText({"%blztankakeiyaku", "%p"}), QStringLiteral("5"));
    EXPECT_EQ(ProjectText({"%blktankakeiyaku", "%atwmstymdlist"}), QStringLiteral("20250401"));
    EXPECT_EQ(ProjectText({"%bltanssyokeihi", "%r"}), QStringLiteral("2"));
    EXPECT_EQ(ProjectText({"%blzanssyokeihi", "%r"}), QStringLiteral("2"));
    EXPECT_NE(ProjectText({"%blgszanssyokeihi"}), QStringLiteral("missing"));

    // A picked-up node: its quantities kept, its marks set, its blocks copied.
    const struct
    {
        // The expected values follow from SetNode(13, 12.5, 10): the contract quantity is 10 + 1 =
        // 11, and trwZOUGENNUM goes from 2 to 0.
        int field;
        double value;
    } node13[] = {{trwZENKCALCNUM, 12.5},   {trwZENKCALCHOZNNUM, 12.5}, {trwZENKPLANNUM, 10},
                  {trwZENKPLANHOZNNUM, 10}, {trwZENKKEIYAKNUM, 11},     {trwZENKKEIYAKHOZNNUM, 11},
                  {trwZOUGENNUM, 0},        {trwZENKVOLEXIST, 1}};
    for (const auto &c : node13)
        EXPECT_DOUBLE_EQ(Value<TTblTRW>(13, c.field).toDouble(), c.value) << c.field;
    for (int flag : {trfRevised, trfLock, trfLockKept})
        EXPECT_EQ(Flag<TTblTRW>(13, flag), 1) << flag;
    const QString tree13 = Blocks<TTblTRW>(13, trwTREESANSIKI);
    // The node held an htk of 9 beside a live tnk of 300; the kept cost must be overwritten by the
    // live one.
    EXPECT_TRUE(tree13.contains(QStringLiteral("<htk>300</htk>"))) << tree13.toStdString();
    // Zero-valued elements may stand before the copied period, in any number. The closing val must
    // be 10, the planned quantity, and not the 12.5 calculated or the 11 contracted.
    EXPECT_TRUE(tree13.contains(QRegularExpression(
        QStringLiteral("<blseko_zenk>(<[a-z]+>0</[a-z]+>)*<bldays><end>1</end>.*<val>10</val>"
                       "</blseko_zenk>"))))
        << tree13.toStdString();
    EXPECT_TRUE(tree13.contains(QStringLiteral("<mstymd>20250401</mstymd>")))
        << tree13.toStdString();
    // A node not picked up keeps everything.
    EXPECT_EQ(Rows<TTblTRW>(work).filter(QStringLiteral("|石積|")).join(u'\n'), untouched);

    // The volume table becomes 縦様式; its row keeps its values (a blank one too) and kind.
    const int volume = SheetKindFromCode(Value<TTblSLW>(130, slwSUMLISTKUBN).toString());
    EXPECT_EQ(volume, 0x441200);
    EXPECT_EQ(Value<TTblCLW>(5, clwCALCLISTKUBN).toString(), SheetKindCode(0x441200));
    EXPECT_DOUBLE_EQ(Value<TTblCLW>(5, clwZENKCALCLISTNUM1).toDouble(), 3.25);
    EXPECT_DOUBLE_EQ(Value<TTblCLW>(5, clwZENKCALCLISTNUM2).toDouble(), 6.5);
    EXPECT_EQ(Flag<TTblCLW>(5, rfRevised), 1);
    const QString row5 = Blocks<TTblCLW>(5, clwCALCLISTSANSIKI);
    EXPECT_TRUE(row5.contains(QStringLiteral("<dstm>12.5</dstm>"))) << row5.toStdString();
    EXPECT_TRUE(row5.contains(QStringLiteral("<valm"))) << row5.toStdString();
    EXPECT_FALSE(row5.contains(QStringLiteral("<widm"))) << "no source, no copy";
    EXPECT_EQ(Flag<TTblSLW>(130, slfRevised), 1);
    // The general sheet's row keeps its formulas as "%blcalc_old", the old copy replaced.
    const QString row1 = Blocks<TTblCLW>(1, clwCALCLISTSANSIKI);
    EXPECT_TRUE(row1.contains(QStringLiteral("<blcalc_old><f>1+2</f></blcalc_old>")))
        << row1.toStdString();
    EXPECT_DOUBLE_EQ(Value<TTblCLW>(1, clwZENKCALCLISTNUM1).toDouble(), 8);

    // Unit-quantity rows: the root row marked without copies, the picked row kept, the other
    // left.
    EXPECT_EQ(Flag<TTblTLW>(200, rfRevised), 1);
    EXPECT_DOUBLE_EQ(Value<TTblTLW>(201, tlwZENKTANSLISTNUM1).toDouble(), 6);
    EXPECT_DOUBLE_EQ(Value<TTblTLW>(201, tlwZENKTANSPLANNUM).toDouble(), 7);
    EXPECT_TRUE(Blocks<TTblTLW>(201, tlwTANSLISTSANSIKI).contains(QStringLiteral("blcalc_old")));
    EXPECT_EQ(Flag<TTblTLW>(202, rfRevised), 0);
    // Row 202 holds 9 as its live value, so a 0 here shows that nothing was copied.
    EXPECT_DOUBLE_EQ(Value<TTblTLW>(202, tlwZENKTANSLISTNUM1).toDouble(), 0);
    EXPECT_FALSE(Blocks<TTblTLW>(202, tlwTANSLISTSANSIKI).contains(QStringLiteral("blcalc_old")));

    // The price breakdown: its treated rows keep their contract prices too, and it is locked.
    for (qint32 row : {210, 211}) {
        EXPECT_EQ(Flag<TTblTLW>(row, rfLock), 1) << row;
        EXPECT_TRUE(Blocks<TTblTLW>(row, tlwTANSLISTSANSIKI)
                        .contains(QStringLiteral("<blztankakeiyaku><k>%1</k></blztankakeiyaku>")
                                      .arg(row == 210 ? 40 : 41)))
            << row;
    }
    EXPECT_EQ(Flag<TTblSLW>(105, slfLock), 1);

    // Linked 共通計算頁 at every depth, and the figure sheet below them keeps its layout.
    for (qint32 linked : {102, 103})
        EXPECT_TRUE(
            Blocks<TTblSLW>(linked, slwSUMLISTSANSIKI).contains(QStringLiteral("blcalc_old")))
            << linked;
    EXPECT_DOUBLE_EQ(Value<TTblSLW>(104, slwZENKSUMLISTNUM1).toDouble(), 104);
    EXPECT_EQ(Flag<TTblSLW>(104, slfRevised), 1);
    EXPECT_EQ(SheetKindFromCode(Value<TTblSLW>(104, slwSUMLISTKUBN).toString()), 0x443000);
    EXPECT_EQ(Flag<TTblCLW>(7, rfRevised), 1);
}

TEST_P(UpdateTest, LaterChangesSetTheLiveCostsFromTheirTwinsAndAddToTheMasterDateList)
{
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(Run(), TRevisionRun::Done) << i << Shown();
    EXPECT_EQ(Attribute("KOJIUPCOUNT"), QStringLiteral("3"));
    // The first change copied 1000 into "%hchk"; later ones set "%mchk" back from it.
    EXPECT_EQ(ProjectText({"%blgenk", "%mchk"}), QStringLiteral("1000"));
    // The live mkas was blank and the first change left hkas at 7, so a later change fills the
    // live cost with that 7.
    EXPECT_EQ(ProjectText({"%blgenk", "%mkas"}), QStringLiteral("7"));
    EXPECT_EQ(ProjectText({"%blktankakeiyaku", "%atwmstymdlist"}),
              QStringLiteral("20250401,20250401,20250401"));
    // One date fewer than the live block: each change copies the block before it adds its own
    // date, so after three changes the copy holds two.
    EXPECT_EQ(ProjectText({"%blztankakeiyaku", "%atwmstymdlist"}),
              QStringLiteral("20250401,20250401"));
    // One previous-revision copy of each block, one initial-design copy.
    const struct
    {
        QStringList path;
        const char *name;
    } single[] = {{{"%blseko_data", "%bljunbi"}, "%blseko_zenk"},
                  {{"%blseko_data", "%bljunbi"}, "%blseko_tosy"},
                  {{"%blseko_data"}, "%blsekoatrb_zenk"},
                  {{"%blseko_data"}, "%blsekoatrb_tosy"},
                  {{}, "%blzanssyokeihi"},
                  {{}, "%bltanssyokeihi"},
                  {{}, "%blztankakeiyaku"}};
    for (const auto &c : single)
        EXPECT_EQ(ProjectCount(c.path, QString::fromLatin1(c.name)), 1) << c.name;
    const QString row1 = Blocks<TTblCLW>(1, clwCALCLISTSANSIKI);
    // Three changes still leave one copy, so each change replaces the old one instead of adding to
    // it.
    EXPECT_EQ(row1.count(QStringLiteral("<blcalc_old>")), 1) << row1.toStdString();
    EXPECT_TRUE(row1.contains(QStringLiteral("<blcalc_old><f>1+2</f></blcalc_old>")));
    EXPECT_EQ(Blocks<TTblTRW>(13, trwTREESANSIKI).count(QStringLiteral("<blseko_zenk>")), 1);
    EXPECT_EQ(SheetKindFromCode(Value<TTblSLW>(130, slwSUMLISTKUBN).toString()), 0x441200);
}

TEST_P(UpdateTest, AFailurePartWayLeavesEveryWorkTableAsItWas)
{
    const QStringList before = Everything();
    // Cleared after the set-up, so a true value at the end could only come from the failed run.
    db.Modified = false;
    Steps steps;
    steps.failAt = 8;
    EXPECT_THROW(Run(&steps), EZQError);
    EXPECT_EQ(steps.steps, 8);
    EXPECT_EQ(Everything(), before);
    EXPECT_FALSE(db.Modified);
    // The work is usable afterwards: the change runs through.
    EXPECT_EQ(Run(), TRevisionRun::Done) << Shown();
    // The counter is 1 and not 2, so the failed run did not count as a change.
    EXPECT_EQ(Attribute("KOJIUPCOUNT"), QStringLiteral("1"));
}

TEST_P(UpdateTest, IncompleteDataAndASchedulePeriodWithoutEndAreRefusedUnchanged)
{
    const QStringList before = Everything();
    // The mark is set only on the record in memory, not in the tables. The change must refuse
    // before it asks for a recalculation, hence the empty log below.
    disp.Record(disp.FirstNode())->TrMrk |= 4;
    EXPECT_EQ(Run(), TRevisionRun::NotRun);
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text,
              QStringLiteral("未完成のデータがあるため、設計書変更は出来ません。"));
    EXPECT_EQ(script->shown[0].caption, QStringLiteral("警告"));
    EXPECT_TRUE(recalculations.runs.isEmpty());

    // Cleared so that the next refusal can only come from the schedule period.
    disp.Record(disp.FirstNode())->TrMrk &= ~4;
    // The second bldays has no end. The row is written without a new Load, so the check has to see
    // the stored document to refuse.
    SetNode(13, 12.5, 10, "<ROOT><blseko>0<bldays><end>1</end></bldays><bldays/></blseko></ROOT>");
    const QStringList scheduled = Everything();
    script->shown.clear();
    EXPECT_EQ(Run(), TRevisionRun::NotRun);
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text,
              QStringLiteral("工程表データの内容を確認し、再保存を行ってください。"));
    EXPECT_TRUE(recalculations.runs.isEmpty());
    EXPECT_EQ(Everything(), scheduled);
    // Makes sure that SetNode did change the table, so the comparison above was made against the
    // new state.
    EXPECT_NE(scheduled, before);

    // A recalculation that fails (it told the user) stops the change.
    SetNode(13, 12.5, 10, "<ROOT/>");
    // The faulty period is gone by now, so only the failing recalculation can stop this run.
    const QStringList unscheduled = Everything();
    recalculations.fails = true;
    script->shown.clear();
    EXPECT_EQ(Run(), TRevisionRun::NotRun);
    EXPECT_EQ(recalculations.runs, QStringList{QStringLiteral("all:1")});
    EXPECT_TRUE(script->shown.empty());
    EXPECT_EQ(Everything(), unscheduled);
}

TEST_P(UpdateTest, CompletedQuantitiesResetEveryNodeSheetAndRowPickedUpOrNot)
{
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(Run(), TRevisionRun::Done) << i << Shown();
    // A node not picked up with previous values of an older change; a kept cost left blank.
    EditRow<TTblTRW>(work, 14, [](TTblTRW &t) {
        // SetUp left node 14 unpicked and the changes pass it by, so these values are set by hand
        // to show that the reset does not look at the pick mark.
        t.SetFloat(trwZENKCALCNUM, 3);
        t.SetFlag(trfRevised, 1);
    });
    // Written after the three changes so that they do not touch it. The blank htk must leave tnk
    // at 55, while hkn 8 must become a new mkn, as there is no live one yet.
    SetNode(9, 1, 1, "<ROOT><blgenk><tnk>55</tnk><htk> </htk><hkn>8</hkn></blgenk></ROOT>");
    // The three changes each logged a run, which would otherwise stand before the entries of the
    // reset.
    recalculations.runs.clear();
    db.Modified = false;

    struct Batch : IKEntryBatchUpdate
    {
        QStringList *log;
        void ExecuteUpdate() override { *log << QStringLiteral("batch"); }
        // Logged as well, so that a reset calling it would add an entry the expected list does not
        // have.
        void RecalcAll() override { *log << QStringLiteral("its own recalculation"); }
    } batch;
    batch.log = &recalculations.runs;
    TUpdInit init;
    init.Setup(disp);
    init.BatchUpdate = &batch;
    Steps steps;
    ASSERT_EQ(init.Execute(&steps), TRevisionRun::Done) << Shown();
    // The batch comes first, and the recalculation of the whole tree follows with the batch flag
    // still set, which the "+" shows.
    EXPECT_EQ(recalculations.runs,
              (QStringList{QStringLiteral("batch"), QStringLiteral("all:1+")}));
    EXPECT_FALSE(KEntryBatchUpdating());
    EXPECT_EQ(steps.steps, CountTreeNodes(disp) - 1);
    EXPECT_TRUE(db.Modified);

    EXPECT_EQ(Attribute("KOJIUPCOUNT"), QStringLiteral("0"));
    auto zenk = WorkTable<TTblTRW>(work);
    // Leftovers are collected and reported together, so one failing run names each table, row and
    // column that was not reset.
    QStringList left;
    for (zenk->First(); !zenk->Eof(); zenk->Next()) {
        zenk->ReadRecord();
        for (int f : {trwZENKCALCNUM, trwZENKCALCHOZNNUM, trwZENKPLANNUM, trwZENKKEIYAKNUM,
                      trwZOUGENNUM, trwZENKVOLEXIST})
            if (zenk->GetFloat(f) != 0)
                left << QStringLiteral("tree %1 field %2").arg(zenk->GetInteger(trwTREENO)).arg(f);
        for (int flag : {trfRevised, trfLock, trfLockKept})
            if (zenk->GetFlag(flag))
                left
                    << QStringLiteral("tree %1 flag %2").arg(zenk->GetInteger(trwTREENO)).arg(flag);
    }
    // One check for three table types: the caller gives the column of the row number and the
    // columns that must be 0, and the mark is read as flag 0 in each table.
    const auto rows = [&](auto table, int no, std::initializer_list<int> fields) {
        for (table->First(); !table->Eof(); table->Next()) {
            table->ReadRecord();
            for (int f : fields)
                if (table->GetFloat(f) != 0)
                    left << QStringLiteral("%1 %2 field %3")
                                .arg(table->TableName())
                                .arg(table->GetInteger(no))
                                .arg(f);
            if (table->GetFlag(0))
                left << QStringLiteral("%1 %2 mark")
                            .arg(table->TableName())
                            .arg(table->GetInteger(no));
        }
    };
    rows(WorkTable<TTblSLW>(work), slwSUMLISTNO,
         {slwZENKSUMLISTNUM1, slwZENKSUMLISTNUM2, slwZENKSUMLISTNUM3, slwZENKSUMLISTNUM4});
    rows(WorkTable<TTblCLW>(work), clwCALCLISTNO,
         {clwZENKCALCLISTNUM1, clwZENKCALCLISTNUM2, clwZENKVOLEXIST});
    rows(WorkTable<TTblTLW>(work), tlwTANSLISTNO,
         {tlwZENKTANSLISTNUM1, tlwZENKTANSLISTNUM2, tlwZENKTANSPLANNUM, tlwZENKVOLEXIST});
    EXPECT_TRUE(left.isEmpty()) << left.join(u'\n').toStdString();

    for (qint32 row : {210, 211}) {
        EXPECT_EQ(Flag<TTblTLW>(row, rfLock), 0) << row;
        EXPECT_FALSE(Blocks<TTblTLW>(row, tlwTANSLISTSANSIKI).contains(QStringLiteral("blztank")));
    }
    EXPECT_EQ(Flag<TTblSLW>(105, slfLock), 0);

    // Kept costs: a blank one leaves the live one, a set one becomes it; both copies go.
    const QString tree9 = Blocks<TTblTRW>(9, trwTREESANSIKI);
    EXPECT_TRUE(tree9.contains(QStringLiteral("<blgenk><tnk>55</tnk><mkn>8</mkn></blgenk>")))
        << tree9.toStdString();
    const QString tree13 = Blocks<TTblTRW>(13, trwTREESANSIKI);
    for (const char *gone : {"<htk>", "<blseko_zenk>", "<blseko_tosy>", "<mstymd>"})
        EXPECT_FALSE(tree13.contains(QString::fromLatin1(gone))) << gone << tree13.toStdString();
    // The formulas' old copy stays as an empty element; the volume table keeps its layout and
    // loses its row copies.
    EXPECT_TRUE(Blocks<TTblCLW>(1, clwCALCLISTSANSIKI).contains(QStringLiteral("<blcalc_old/>")));
    EXPECT_EQ(SheetKindFromCode(Value<TTblSLW>(130, slwSUMLISTKUBN).toString()), 0x441200);
    const QString row5 = Blocks<TTblCLW>(5, clwCALCLISTSANSIKI);
    EXPECT_FALSE(row5.contains(QStringLiteral("<dstm>"))) << row5.toStdString();
    EXPECT_FALSE(row5.contains(QStringLiteral("<valm"))) << row5.toStdString();
    EXPECT_TRUE(row5.contains(QStringLiteral("<dst>12.5</dst>"))) << row5.toStdString();
    // The project keeps its live totals and loses every copy.
    EXPECT_EQ(ProjectText({"%blgenk", "%mchk"}), QStringLiteral("1000"));
    for (const QStringList &path :
         {QStringList{"%blgenk", "%hchk"}, QStringList{"%blseko_data", "%bljunbi", "%blseko_zenk"},
          QStringList{"%blseko_data", "%blsekoatrb_zenk"}, QStringList{"%blztankakeiyaku"},
          QStringList{"%blktankakeiyaku", "%atwmstymdlist"}, QStringList{"%bltanssyokeihi"},
          QStringList{"%blzanssyokeihi"}})
        EXPECT_EQ(ProjectText(path), QStringLiteral("missing")) << path.join(u'/').toStdString();

    // The next change is a first change again.
    ASSERT_EQ(Run(), TRevisionRun::Done);
    EXPECT_EQ(Attribute("KOJIUPCOUNT"), QStringLiteral("1"));
    // A single copy after the new first change shows that the reset removed the earlier one and
    // that it was made anew.
    EXPECT_EQ(ProjectCount({}, QStringLiteral("%bltanssyokeihi")), 1);
}

TEST_P(UpdateTest, AFailedCompletedQuantityResetLeavesEveryWorkTableAsItWas)
{
    // A change has to run first, so that the reset finds kept values it could damage.
    ASSERT_EQ(Run(), TRevisionRun::Done);
    recalculations.runs.clear();
    const QStringList before = Everything();
    TUpdInit init;
    init.Setup(disp);
    Steps steps;
    steps.failAt = 6;
    EXPECT_THROW(init.Execute(&steps), EZQError);
    EXPECT_EQ(Everything(), before);
    // The change recalculates before its steps, the reset after them, so a failure at step 6 must
    // leave the log empty.
    EXPECT_TRUE(recalculations.runs.isEmpty());
    // A flag left set would mark later recalculations as part of a batch.
    EXPECT_FALSE(KEntryBatchUpdating());
}

// Parameterised tests run only once they are instantiated, so without this line none of the cases
// above would be executed.
ZQ_DB_TEST_SUITE(UpdateTest);

} // namespace
