// The tree item editor's model on a work's tables: special items added at the chosen level and
// position with their codes and sheets, one transaction that a failure leaves as it was, changes
// of fields, flags, classes and rates, the work-class rules, typed numbers, the previous-quantity
// correction and quotes from the master.
#include "ControllerFixture.h"

#include "controls/VstNodes.h"
#include "database/RowBuffers.h"
#include "database/TreeMaster.h"
#include "foundation/Labels.h"
#include "mainwindow/MarumeMs.h"
#include "mainwindow/TrEdit.h"
#include "mainwindow/VstDisp.h"

#include <limits>

using namespace zq;
using namespace zqtest;

namespace {

// In an unlinked design, a level up to 0 offers just a child at level 1, levels 1 to 3 offer both
// with the sibling preset, and level 4 offers just a sibling. When linked, the kind matters too:
// kind 2 at level 3 drops the sibling, while kind 0 at level 3 keeps it. The child level never
// passes 4.
TEST(TrEditRules, AddLevelsFollowTheDesignAndTheAnchor)
{
    const struct
    {
        bool linked;
        int kind, level;
        bool same, child, childChosen;
        int childLevel;
    } cases[] = {
        {false, 0, -1, false, true, true, 1}, {false, 0, 0, false, true, true, 1},
        {false, 0, 1, true, true, false, 2},  {false, 0, 3, true, true, false, 4},
        {false, 2, 2, true, true, false, 3},  {false, 0, 4, true, false, false, 4},
        {true, 2, 1, false, true, true, 2},   {true, 2, 3, false, true, true, 4},
        {true, 2, 4, true, false, false, 4},  {true, 1, 1, false, true, true, 2},
        {true, 1, 2, true, true, false, 3},   {true, 0, 3, true, true, false, 4},
        {true, 0, 0, false, true, true, 1},
    };
    for (const auto &c : cases) {
        const TTrAddLevels l = TrEditAddLevels(c.linked, c.kind, c.level);
        // Names the failing row as linked/kind/level, for example "1/2/3" for a linked design,
        // kind 2, level 3.
        const std::string at =
            std::to_string(c.linked) + "/" + std::to_string(c.kind) + "/" + std::to_string(c.level);
        EXPECT_EQ(l.SameOffered, c.same) << at;
        EXPECT_EQ(l.ChildOffered, c.child) << at;
        EXPECT_EQ(l.ChildChosen, c.childChosen) << at;
        EXPECT_EQ(l.Child, c.childLevel) << at;
    }
}

// At level 4 the group decides: 0x30000 shows the summary flag and hides the existing-volume
// panel, no group does the opposite, and 0x40000 hides all the panels checked here. At level 3
// they are hidden too and the unit is locked.
TEST(TrEditRules, PanelsOfAnItemFollowTheGroupOfItsCategory)
{
    const struct
    {
        int level, group;
        bool saib, sdel, sagyo, volExist, unitReadOnly;
    } cases[] = {
        {3, 0, false, false, false, false, true},
        {4, 0, false, true, true, true, false},
        {4, 0x30000, true, true, true, false, false},
        {4, 0x40000, false, false, false, false, false},
    };
    for (const auto &c : cases) {
        const TTrEditPanels p = TrEditPanels(c.level, c.group, false);
        EXPECT_EQ(p.SaibFlag, c.saib) << c.level << " " << c.group;
        EXPECT_EQ(p.SDelFlag, c.sdel) << c.group;
        // The three class panels and the use rate belong together: a row expecting true needs all
        // four.
        EXPECT_EQ(p.SagyoKbn && p.DoshituKbn && p.CyotatuKbn && p.SiyoRitu, c.sagyo) << c.group;
        EXPECT_EQ(p.VolExist, c.volExist) << c.group;
        EXPECT_EQ(p.UnitReadOnly, c.unitReadOnly) << c.group;
    }
    // The third argument locks the unit even at level 4 without a group, where the table above
    // leaves it editable.
    EXPECT_TRUE(TrEditPanels(4, 0, true).UnitReadOnly);
    // 盛土 stands before 埋戻し.
    const auto &sagyo = TrEditChoices(TTrEditList::SagyoKbn);
    // From here a position in the list is not the code: index 5 holds code 6 and index 6 holds
    // code 5. Code that stores a class has to take Code, not the index.
    EXPECT_EQ(sagyo[5].Code, 6);
    EXPECT_EQ(sagyo[6].Code, 5);
}

// Stands in for the master dialogs. It logs each call with the item's level, so a test can tell a
// quote from a restore, and answers with the preset code, choices and ok.
class FakeMasterDialogs : public ITreeMasterDialogs
{
public:
    QString code;
    TQuoteChoices chosen{true, true, true, true, true};
    bool ok = true;
    QStringList calls;
    bool QuoteFromMaster(TTrObj &item, TQuoteChoices *choices) override
    {
        calls << QStringLiteral("quote %1").arg(item.TrLvl);
        // On cancel the item and the choices stay untouched, as if the user had picked nothing.
        if (ok) {
            item.TrCode = code;
            item.TrGyomu = 1;
            // The choices are optional; a caller that passes null gets just the item's code and
            // Gyomu number.
            if (choices)
                *choices = chosen;
        }
        return ok;
    }
    bool ChooseRestoreFields(TQuoteChoices &choices, int level, TVstNode *) override
    {
        calls << QStringLiteral("restore %1").arg(level);
        // The choices are filled in even when ok is false, so the caller must go by the return
        // value to notice a cancel.
        choices = chosen;
        return ok;
    }
};

// Gives each test a fresh work with an attribute row, one master row and a small tree, already
// loaded into the display. Tests change rows directly or through an editor, then compare the
// tables with the records in memory.
class TrEditTest : public WorkTest
{
protected:
    // The order matters: the base class and Start provide the database and work, the rows are
    // written next, and the tree is opened last because it is loaded from those rows.
    void SetUp() override
    {
        WorkTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(Start(db, QStringLiteral("T")));
        work = db.WorkId();
        AddAttributeRow(work, QStringLiteral("T"));
        {
            // The values 101 and 00000 appear again in the master row and in design.Master. Keep
            // the three equal, so that the master row fits this work.
            auto atw = WorkTable<TTblATW>(work);
            atw->First();
            atw->ReadRecord();
            atw->Edit();
            atw->SetSmallint(atwSystemKubn, 101);
            atw->SetString(atwJichitaiCode, QStringLiteral("00000"));
            atw->Post();
        }
        TTblTRM trm(&Db());
        trm.CreateTable();
        trm.Open();
        // The one master item, at level 4, whose validity span covers the design's date. Later
        // tests rely on its texts: "1301" becomes work class 1, soil class 3, procurement class 0
        // and existing-volume flag 1; "%unt=m2,1" and "%base=10" become the unit m2 and the base
        // 10; "%aketa=1" and "%sketa=2" become the digits 1 and 2.
        AppendRow(trm, {1,
                        101,
                        QStringLiteral("00000"),
                        1,
                        1,
                        QStringLiteral("20000101"),
                        QStringLiteral("99991231"),
                        4,
                        {},
                        QStringLiteral("A1B1C1D1E1"),
                        {},
                        QStringLiteral("00000"),
                        QStringLiteral("土砂掘削"),
                        QStringLiteral("砂質土"),
                        {},
                        QStringLiteral("m3"),
                        {},
                        QStringLiteral("%unt=m2,1\r\n%base=10\r\n"),
                        QStringLiteral("%amcal=2\r\n%aketa=1\r\n%smcal=1\r\n%sketa=2\r\n"),
                        {},
                        QStringLiteral("1301")});
        trm.Close();
        // The cache outlives a single test, so it is emptied after the master row is written and
        // again in TearDown; otherwise rows read for another test could be served here.
        TreeMasterCache().Clear();
        design.Master = {QStringLiteral("20240401"), 101, QStringLiteral("00000"), 1, false};
        // 河川 > 護岸工事 > 護岸工 > ブロック積 (一般: 基礎, 天端), 土工 (no group: 掘削).
        Row(1, 0, 0, 0, "河川");
        // The numbers leave gaps on purpose of nothing but identity: a row is tied to the tree by
        // its parent's number and its order, which counts from 0 among siblings.
        Row(2, 1, 1, 0, "護岸工事");
        Row(8, 2, 2, 0, "護岸工");
        Row(9, 3, 8, 0, "ブロック積", 0x30000);
        Row(10, 4, 9, 0, "基礎");
        Row(11, 4, 9, 1, "天端");
        Row(12, 3, 8, 1, "土工");
        Row(13, 4, 12, 0, "掘削");
        // Everything written so far has to be in place here. Rows changed later through WorkTable
        // reach an editor when it is set up, not the tree records already loaded.
        ASSERT_TRUE(db.OpenDesignTree(disp, false)) << Shown();
    }
    void TearDown() override
    {
        TreeMasterCache().Clear();
        WorkTest::TearDown();
    }
    // Order is the position among the siblings, from 0; the group matters for the level 3 row that
    // carries 0x30000, and the others leave it at 0.
    void Row(qint32 no, qint16 level, qint32 parent, qint32 order, const char *name, int group = 0)
    {
        AddNamedTreeRow(work, no, level, parent, order, name, group);
    }
    // A field of one tree row as text.
    QString Field(qint32 treeNo, int field)
    {
        auto t = WorkTable<TTblTRW>(work);
        t->SelectIndex(0);
        if (!t->FindKey({treeNo}))
            return QStringLiteral("<none>");
        t->ReadRecord();
        return t->GetVariant(field).toString();
    }
    int Flag(qint32 treeNo, int flag)
    {
        auto t = WorkTable<TTblTRW>(work);
        t->SelectIndex(0);
        t->FindKey({treeNo});
        t->ReadRecord();
        return t->GetFlag(flag);
    }
    // Flattens every field of the tree, sheet and attribute tables into one line per row. Two
    // equal dumps mean that a refused or failed commit left none of the three changed.
    QStringList Dump()
    {
        QStringList out;
        const auto rows = [&](auto t) {
            for (t->First(); !t->Eof(); t->Next()) {
                t->ReadRecord();
                QStringList values;
                for (size_t i = 0; i < t->Fields().size(); ++i)
                    values << t->GetVariant(int(i)).toString();
                out << values.join(u'|');
            }
        };
        rows(WorkTable<TTblTRW>(work));
        rows(WorkTable<TTblSLW>(work));
        rows(WorkTable<TTblATW>(work));
        // Sorted so that the comparison does not depend on the order in which rows come back after
        // a rollback.
        out.sort();
        return out;
    }
    // Reads the names from the display tree in memory, the counterpart of Field, which reads the
    // table. The node must exist.
    QStringList Children(qint32 no)
    {
        QStringList out;
        TVstNode *n = disp.FindNodeByTreeNo(no);
        for (int i = 0; i < n->ChildCount(); ++i)
            out << disp.Record(n->Child(i))->TrNam;
        return out;
    }
    // Mode 1 adds an item beside or below the node, mode 3 changes the node itself. Level -1
    // leaves the level to be chosen; a level such as 4 fixes it.
    std::unique_ptr<TTrEdit> Editor(qint32 no, int mode, int level = -1)
    {
        auto e = std::make_unique<TTrEdit>(disp, design);
        e->Setup(disp.FindNodeByTreeNo(no), mode, level);
        return e;
    }

    // disp is built from nodes and db, so both have to stay declared before it. Tests adjust
    // design before they create the editor that should see the change.
    TDbZQ db;
    QString work;
    TVstNodes nodes;
    TVstDisp disp{nodes, db};
    TTrEditDesign design;
};

// The cases build on each other: the second expects 新基礎 from the first among the siblings, and the
// codes count on from OPM00001 to OPM00002. Level 4 items draw from the OPM series and higher
// levels from OPK, each with its own count, so the rows cannot be reordered or run alone.
TEST_P(TrEditTest, SpecialItemsAreAddedAtTheChosenLevelAndPositionWithCodesAndSheets)
{
    const struct
    {
        qint32 anchor;
        bool child, second;
        const char *name;
        qint32 parent;
        QStringList siblings;
        const char *code;
        int level;
        QList<int> sheets;
    } cases[] = {
        {10, false, true, "新基礎", 9, {"基礎", "新基礎", "天端"}, "OPM00001", 4, {}},
        {9, true, false, "先頭項", 9, {"先頭項", "基礎", "新基礎", "天端"}, "OPM00002", 4, {}},
        {8,
         false,
         false,
         "新工種",
         2,
         {"新工種", "護岸工"},
         "OPK00001",
         2,
         {0x112000, 0x113000, 0x223000}},
        {1, true, true, "新工事", 1, {"護岸工事", "新工事"}, "OPK00002", 1, {0x112000, 0x113000}},
    };
    for (const auto &c : cases) {
        auto e = Editor(c.anchor, 1);
        EXPECT_EQ(e->WindowCaption(), QStringLiteral("体系の追加"));
        // Switches only if the preset differs. Anchor 9 at level 3 starts on the sibling level and
        // must be switched to the child, while anchor 1 at level 0 starts on the child already.
        if (c.child != e->Levels().ChildChosen)
            e->ChooseLevel(c.child);
        EXPECT_EQ(e->AddLevel(), c.level) << c.name;
        EXPECT_EQ(e->V.MsyoCode, QString::fromLatin1(c.code)) << "shown before it is taken";
        // Above level 4 a new item starts with the lump-sum unit 式; a level 4 item starts without
        // a unit.
        EXPECT_EQ(e->V.MsyoTani, c.level < 4 ? QStringLiteral("式") : QString());
        EXPECT_EQ(e->CodeView(), QStringLiteral("スペシャル"));
        // The second position means after the anchor for a sibling and last for a child; the first
        // means before the anchor or at the front. So 新基礎 lands behind 基礎, and 先頭項 in front of it.
        e->PositionSecond = c.second;
        e->V.MsyoName = QString::fromUtf8(c.name);
        e->V.MsyoKika = QStringLiteral("規格") + QString::fromUtf8(c.name);
        e->Commit();
        TVstNode *added = e->AddedNode();
        ASSERT_TRUE(added) << c.name;
        const TTrObj &obj = *disp.Record(added);
        EXPECT_EQ(Children(c.parent), c.siblings) << c.name;
        // The new item also becomes the selection in the display.
        EXPECT_EQ(nodes.GetFirstSelected(), added);
        // The row holds the new code, the texts, the special flag and its place.
        EXPECT_EQ(Field(obj.TrNo, trwMSYOCODE), QString::fromLatin1(c.code)) << c.name;
        EXPECT_EQ(obj.TrCode, QString::fromLatin1(c.code));
        EXPECT_EQ(Field(obj.TrNo, trwMSYOKIKA), QStringLiteral("規格") + QString::fromUtf8(c.name));
        EXPECT_EQ(Field(obj.TrNo, trwTREELEVEL).toInt(), c.level);
        EXPECT_EQ(Field(obj.TrNo, trwPARENTNO).toInt(), c.parent);
        // The stored order equals the index in the expected list, so later siblings have to move
        // up. 天端 starts at 1, goes to 2 when 新基礎 is put before it and to 3 when 先頭項 is put at the
        // front.
        EXPECT_EQ(Field(obj.TrNo, trwTREEORDER).toInt(),
                  c.siblings.indexOf(QString::fromUtf8(c.name)));
        EXPECT_EQ(Flag(obj.TrNo, trfSpecial), 1);
        EXPECT_EQ(Flag(obj.TrNo, trfStandard), 0);
        EXPECT_EQ(Field(obj.TrNo, trwSENTAKUSIGN).toInt(), 1) << "picked up";
        // Collects the sheets created along with the item. Level 4 gets none, level 1 gets two,
        // and level 2 gets those two and 0x223000.
        QList<int> kinds;
        auto sheets = WorkTable<TTblSLW>(work);
        for (sheets->First(); !sheets->Eof(); sheets->Next()) {
            sheets->ReadRecord();
            if (sheets->GetInteger(slwTREENO) == obj.TrNo)
                kinds << SheetKindFromCode(sheets->GetString(slwSUMLISTKUBN));
        }
        // The table's order is not part of the expectation, and the lists above are written in
        // ascending order.
        std::sort(kinds.begin(), kinds.end());
        EXPECT_EQ(kinds, c.sheets) << c.name;
    }
    // Siblings after an insertion keep their stored order.
    EXPECT_EQ(Field(11, trwTREEORDER).toInt(), 3);

    // An editor that fixes the level at 4 on a 種別 adds under it, never beside it.
    auto fixed = Editor(12, 1, 4);
    // Node 12 is at level 3, so a fixed level 4 can only mean below it. There is no choice to
    // offer, which is why ChildOffered is false although the item is added as a child.
    EXPECT_FALSE(fixed->Levels().ChildOffered);
    EXPECT_TRUE(fixed->AddsBelow());
    EXPECT_EQ(fixed->PositionCaption(true), QStringLiteral("末尾"));
    fixed->V.MsyoName = QStringLiteral("固定細別");
    fixed->Commit();
    EXPECT_EQ(Children(12), (QStringList{QStringLiteral("掘削"), QStringLiteral("固定細別")}));
    EXPECT_EQ(Field(disp.Record(fixed->AddedNode())->TrNo, trwPARENTNO).toInt(), 12);
}

// Covers a sibling at level 4 and a child at level 3. Both write rows first and fail afterwards,
// so the tables, the display and the code counter all have to return to their earlier state.
TEST_P(TrEditTest, AFailedAdditionLeavesTablesTreeAndCodesAsTheyWere)
{
    const QStringList before = Dump();
    for (const auto &[anchor, child] : {std::pair{10, false}, std::pair{8, true}}) {
        auto e = Editor(anchor, 1);
        e->ChooseLevel(child);
        // Kept to show below that the next editor is offered the same code: a code counts as taken
        // only once the commit succeeds.
        const QString code = e->V.MsyoCode;
        e->V.MsyoName = QStringLiteral("失敗");
        // The hook runs inside Commit after the rows have been stored, so the exception tests the
        // rollback and not just a refusal up front.
        e->AfterStore = [] { throw EZQError(QStringLiteral("書き込めません")); };
        EXPECT_THROW(e->Commit(), EZQError);
        EXPECT_EQ(Dump(), before) << anchor;
        EXPECT_EQ(Children(9), (QStringList{QStringLiteral("基礎"), QStringLiteral("天端")}));
        EXPECT_EQ(Children(8), (QStringList{QStringLiteral("ブロック積"), QStringLiteral("土工")}));
        // The display is checked apart from the tables, since a rollback of the database does not
        // undo a node that was already inserted.
        EXPECT_EQ(e->AddedNode(), nullptr);
        // The code was not used up.
        EXPECT_EQ(Editor(anchor, 1)->V.MsyoCode, code);
    }
    // The same addition without the failure goes through.
    auto e = Editor(10, 1);
    // Shows that the failures above came from the hook and left the tree usable for a further
    // addition.
    e->V.MsyoName = QStringLiteral("成功");
    e->Commit();
    EXPECT_EQ(Children(9).size(), 3);
}

TEST_P(TrEditTest, AnEmptyNameIsRefusedAndNothingIsWritten)
{
    const QStringList before = Dump();
    // The second name is a half-width and a full-width space: a name made of blanks counts as
    // missing, both when adding and when changing.
    for (const QString &name : {QString(), QStringLiteral(" 　")}) {
        for (const auto &[no, mode] : {std::pair{10, 1}, std::pair{10, 3}}) {
            auto e = Editor(no, mode);
            e->V.MsyoName = name;
            // Caught by hand because the message is checked as well as the type.
            try {
                e->Commit();
                ADD_FAILURE() << "accepted";
            } catch (const ETrEditNameMissing &x) {
                EXPECT_EQ(x.Message(), QStringLiteral("名称は必ず入力してください。"));
            }
            EXPECT_EQ(Dump(), before);
        }
    }
}

// Item 13 lies under 土工, which has no group, so it shows the class and existing-volume panels but
// not the summary flag. The test fills in the fields as a user would, commits, and compares the
// row, the record and a newly loaded editor.
TEST_P(TrEditTest, AChangeStoresFieldsFlagsClassesAndRates)
{
    auto e = Editor(13, 3);
    EXPECT_EQ(e->WindowCaption(), QStringLiteral("細別の変更"));
    EXPECT_EQ(e->TabCaption(), QStringLiteral("細別情報"));
    EXPECT_EQ(e->OkCaption(), ActionCaption(3));
    EXPECT_FALSE(e->Panels().SaibFlag);
    ASSERT_TRUE(e->Panels().VolExist);
    EXPECT_EQ(e->V.SagyoKbn, 0);
    e->V.MsyoName = QStringLiteral("土砂掘削");
    e->V.MsyoKika = QStringLiteral("ＢＨ");
    e->V.MsyoTani = QStringLiteral("m3");
    e->V.Tekiyo = QStringLiteral("摘要");
    e->V.SDelFlag = 1;
    e->V.SagyoKbn = 3;
    // Call this right after setting the work class: it resets the dependent classes and rates, so
    // soil, procurement and the typed use rate have to follow it. Entered earlier, the 0.5 would
    // be replaced by 1.000.
    e->WorkClassChanged();
    e->V.DoshituKbn = 2;
    e->SoilClassChanged();
    e->V.CyotatuKbn = 4;
    e->V.VolExistFlag = 1;
    e->V.VolExist = 1;
    e->V.SiyoRitu = QStringLiteral("0.5");
    // Leaving the field turns the typed 0.5 into 0.500, the form that is stored.
    e->UseRateLeft();
    e->Commit();
    // None of these changes asks for a recalculation; the loop at the end shows the flag that
    // does.
    EXPECT_EQ(e->RecalcNode(), nullptr);
    EXPECT_EQ(Field(13, trwMSYONAME), QStringLiteral("土砂掘削"));
    EXPECT_EQ(Field(13, trwMSYOKIKA), QStringLiteral("ＢＨ"));
    EXPECT_EQ(Field(13, trwMSYOTANI), QStringLiteral("m3"));
    EXPECT_EQ(Field(13, trwTEKIYO), QStringLiteral("摘要"));
    EXPECT_EQ(Flag(13, trfSimDelete), 1);
    // One digit per choice: work class 3, soil class 2, procurement class 4, existing-volume flag
    // 1.
    EXPECT_EQ(Field(13, trwTOTALFLAG).left(4), QStringLiteral("3241"));
    EXPECT_EQ(Field(13, trwKONKVOLEXIST).toInt(), 1);
    TXMLTag doc;
    // The two rates have no columns of their own here; they are kept as tagged text under %blcalc.
    // The change rate is the table value for work class 3 and soil class 2, as none was typed.
    doc.SetTagText(Field(13, trwTREESANSIKI));
    TXMLNode *calc = doc.FindNode(doc.FindRoot(), {QStringLiteral("%blcalc")});
    EXPECT_EQ(doc.ReadString(calc, QStringLiteral("%changerate")), GetDokoDoryoRate(3, 2));
    EXPECT_EQ(doc.ReadString(calc, QStringLiteral("%userate")), QStringLiteral("0.500"));
    // Commit also refreshes the record behind the node, so the display agrees with the table
    // without reopening the tree.
    EXPECT_EQ(disp.Record(disp.FindNodeByTreeNo(13))->TrNam, QStringLiteral("土砂掘削"));
    EXPECT_TRUE(db.Modified);

    // Loaded again, the editor shows what was stored.
    auto again = Editor(13, 3);
    EXPECT_EQ(again->V.SagyoKbn, 3);
    EXPECT_EQ(again->V.DoshituKbn, 2);
    EXPECT_EQ(again->V.CyotatuKbn, 4);
    EXPECT_EQ(again->V.SiyoRitu, QStringLiteral("0.500"));
    EXPECT_EQ(again->V.VolExist, 1);
    EXPECT_EQ(again->V.Tekiyo, QStringLiteral("摘要"));

    // 総括表に集計 changed reports the parent for recalculation; unchanged, nothing.
    for (const int value : {0, 0}) {
        auto g = Editor(10, 3);
        ASSERT_TRUE(g->Panels().SaibFlag);
        EXPECT_FALSE(g->Panels().VolExist);
        // Compared with the loaded value before it is overwritten. By the second pass the flag is
        // already stored as 0, so nothing changes and no node is reported.
        const bool changes = g->V.SaibFlag != value;
        g->V.SaibFlag = value;
        g->Commit();
        EXPECT_EQ(g->RecalcNode(), changes ? disp.FindNodeByTreeNo(9) : nullptr);
        EXPECT_EQ(Flag(10, trfQuantityInput), value);
    }
}

// The counterpart for changes: the exception comes after the row was stored, and both the table
// and the record in memory must still carry the old name.
TEST_P(TrEditTest, AFailedChangeKeepsTheRowAndTheRecord)
{
    const QStringList before = Dump();
    auto e = Editor(13, 3);
    e->V.MsyoName = QStringLiteral("変更後");
    e->AfterStore = [] { throw EZQError(QStringLiteral("書き込めません")); };
    EXPECT_THROW(e->Commit(), EZQError);
    EXPECT_EQ(Dump(), before);
    EXPECT_EQ(disp.Record(disp.FindNodeByTreeNo(13))->TrNam, QStringLiteral("掘削"));
}

// Each case starts from work class 3, soil 2 and procurement 3 and then switches the work class.
// Class 9 keeps the soil but has no rates, and class 0 clears everything.
TEST_P(TrEditTest, TheWorkClassDecidesSoilProcurementAndRates)
{
    const struct
    {
        int work;
        int soil;    // after the change
        int procure; // after the change
        bool soilEnabled, procureEnabled, rated;
    } cases[] = {
        {6, 2, 3, true, true, true},  // 盛土 keeps the procurement class
        {5, 2, 0, true, false, true}, // 埋戻し resets it
        {3, 2, 3, true, true, true},   {4, 2, 3, true, true, true},    {1, 2, 0, true, false, true},
        {9, 2, 0, true, false, false}, {0, 0, 0, false, false, false},
    };
    for (const auto &c : cases) {
        auto e = Editor(13, 3);
        // These assignments set the starting point without calling the handler, so the change to
        // c.work is the one event under test.
        e->V.SagyoKbn = 3;
        e->V.DoshituKbn = 2;
        e->V.CyotatuKbn = 3;
        e->V.SagyoKbn = c.work;
        e->WorkClassChanged();
        const TTrEditStates s = e->States();
        EXPECT_EQ(e->V.DoshituKbn, c.soil) << c.work;
        EXPECT_EQ(e->V.CyotatuKbn, c.procure) << c.work;
        EXPECT_EQ(s.DoshituEnabled, c.soilEnabled) << c.work;
        EXPECT_EQ(s.CyotatuEnabled, c.procureEnabled) << c.work;
        EXPECT_EQ(s.RatesEditable, c.rated) << c.work;
        // Classes with rates start at a use rate of 1.000 and take the change rate for the new
        // work class and the soil class that is left; the others show both rates empty.
        EXPECT_EQ(e->V.SiyoRitu, c.rated ? QStringLiteral("1.000") : QString()) << c.work;
        EXPECT_EQ(e->V.DoryoHenkaRitu, c.rated ? GetDokoDoryoRate(c.work, c.soil) : QString())
            << c.work;
    }
}

// The use rate is held between 0 and 1: 1.5 becomes 1.000 and -0.2 becomes 0.000. Rounding is to
// three decimals, so 0.9995 becomes 1.000, and a fraction such as 1/2 is not evaluated but
// refused.
TEST_P(TrEditTest, TypedRatesAreCheckedAndWrittenWithThreeDecimals)
{
    const struct
    {
        const char *typed;
        const char *shown;
        bool refused;
    } useRates[] = {
        {"1.5", "1.000", false},    {"-0.2", "0.000", false},   {"", "1.000", false},
        {"0.1234", "0.123", false}, {"0.9995", "1.000", false}, {".5", "0.500", false},
        {"abc", "1.000", true},     {"1/2", "1.000", true},
    };
    auto e = Editor(13, 3);
    // A work class with rates is needed first, because the fields are not editable under class 0.
    e->V.SagyoKbn = 1;
    e->WorkClassChanged();
    // The same editor runs through all rows. A refused entry falls back to 1.000 and not to the
    // previous value: ".5" leaves 0.500, yet "abc" right after it shows 1.000.
    for (const auto &c : useRates) {
        e->V.SiyoRitu = QString::fromUtf8(c.typed);
        if (c.refused) {
            try {
                e->UseRateLeft();
                ADD_FAILURE() << c.typed;
            } catch (const ETrEditBadNumber &x) {
                EXPECT_EQ(x.Message(), QStringLiteral("使用率は数値で入力してください。"));
            }
        } else {
            EXPECT_NO_THROW(e->UseRateLeft()) << c.typed;
        }
        EXPECT_EQ(e->V.SiyoRitu, QString::fromUtf8(c.shown)) << c.typed;
    }
    // The change rate has no upper limit of 1, so 1.25 stays. Blank or refused input returns to
    // the table value for work class 1 and soil class 0.
    const struct
    {
        const char *typed;
        QString shown;
        bool refused;
    } changeRates[] = {
        {"1.25", QStringLiteral("1.250"), false},
        {"", GetDokoDoryoRate(1, 0), false},
        {"x", GetDokoDoryoRate(1, 0), true},
    };
    for (const auto &c : changeRates) {
        e->V.DoryoHenkaRitu = QString::fromUtf8(c.typed);
        if (c.refused)
            EXPECT_THROW(e->ChangeRateLeft(), ETrEditBadNumber) << c.typed;
        else
            EXPECT_NO_THROW(e->ChangeRateLeft()) << c.typed;
        EXPECT_EQ(e->V.DoryoHenkaRitu, c.shown) << c.typed;
    }
    // A read-only use rate stays empty.
    e->V.SagyoKbn = 0;
    e->WorkClassChanged();
    // With an editable rate, a blank would be turned into 1.000 here.
    e->UseRateLeft();
    EXPECT_EQ(e->V.SiyoRitu, QString());
}

// Uses a current quantity of 7.5 and a previous one of 5.25, so the increase is 2.250. The same
// row is first opened in a design without revisions, then in a revised one.
TEST_P(TrEditTest, PreviousQuantitiesShowOnlyInARevisedDesignAndCanBeCorrected)
{
    {
        auto t = WorkTable<TTblTRW>(work);
        t->SelectIndex(0);
        t->FindKey({13});
        t->ReadRecord();
        t->Edit();
        t->SetFloat(trwKONKCALCNUM, 7.5);
        t->SetFloat(trwZENKCALCNUM, 5.25);
        t->SetString(trwMSYOTANI, QStringLiteral("m3"));
        t->Post();
    }
    // Without a revision the previous quantity and the increase stay blank although the row holds
    // 5.25, and the correction mode is refused before any question is put.
    auto plain = Editor(13, 3);
    EXPECT_EQ(plain->V.KonkNum, QStringLiteral("7.500"));
    EXPECT_EQ(plain->V.ZenkNum, QString());
    EXPECT_EQ(plain->V.ZougenNum, QString());
    EXPECT_FALSE(plain->CorrectionOffered());
    EXPECT_FALSE(plain->EnterCorrectionMode());
    EXPECT_TRUE(script->shown.empty()) << "nothing asked";

    // Has to be set before the editor is created; the one above was loaded without it.
    design.RevisionCount = 1;
    auto e = Editor(13, 3);
    EXPECT_EQ(e->V.ZenkNum, QStringLiteral("5.250"));
    EXPECT_EQ(e->V.ZougenNum, QStringLiteral("2.250"));
    // A lump-sum unit shows 1 and no increase.
    e->V.MsyoTani = QStringLiteral("式");
    e->UnitChanged();
    // Trimmed because the shown number may carry padding, which is not under test.
    EXPECT_EQ(e->V.KonkNum.trimmed(), QStringLiteral("1"));
    EXPECT_EQ(e->V.ZougenNum, QString());
    e->V.MsyoTani = QStringLiteral("m3");
    // Going back to m3 also brings back the quantities the lump-sum unit had replaced; the
    // increase of 2.250 is checked again further down.
    e->UnitChanged();

    // One answer for each attempt: No leaves the editor as it is, Yes enters the correction mode.
    script->answers = {MsgAnswer::No, MsgAnswer::Yes};
    EXPECT_FALSE(e->EnterCorrectionMode());
    EXPECT_TRUE(e->EnterCorrectionMode());
    ASSERT_EQ(script->shown.size(), 2u);
    EXPECT_EQ(script->shown[0].caption, QStringLiteral("警告"));
    EXPECT_TRUE(script->shown[0].text.startsWith(QStringLiteral("前回数量の訂正モード")));
    EXPECT_TRUE(e->States().UnitEnabled);

    // Not a number, or one past the double range the quantity is kept in: refused, the old one
    // shown again.
    for (const char *typed : {"abc", "1e400", "-1.8e308"}) {
        e->V.ZenkNum = QString::fromUtf8(typed);
        // Typing and leaving are separate events: the edit is reported first, then the field is
        // checked on leaving. 1e400 and -1.8e308 are well-formed numbers but lie outside the range
        // of a double, which ends near 1.798e308.
        e->PrevQuantityEdited();
        EXPECT_THROW(e->PrevQuantityLeft(), ETrEditBadNumber) << typed;
        EXPECT_EQ(e->V.ZenkNum, QStringLiteral("5.250")) << typed;
    }
    e->V.ZenkNum = QStringLiteral("6");
    e->PrevQuantityEdited();
    e->PrevQuantityLeft();
    EXPECT_EQ(e->V.ZenkNum, QStringLiteral("6.000"));
    // Recomputed, it would be 7.5 - 6 = 1.500; the correction leaves the shown value alone.
    EXPECT_EQ(e->V.ZougenNum, QStringLiteral("2.250")) << "the increase is not recomputed";
    e->Commit();
    EXPECT_DOUBLE_EQ(Field(13, trwZENKCALCNUM).toDouble(), 6.0);
}

// Very large, very small and grouped numbers have to survive the way from the table to the text
// and back without losing precision.
TEST_P(TrEditTest, PreviousQuantitiesPastEighteenDigitsAreStoredAsTheirNumber)
{
    const double largest = std::numeric_limits<double>::max();
    // Reads the number itself, not Field's text, so that the comparison with the expected double
    // is exact.
    const auto stored = [this] {
        auto t = WorkTable<TTblTRW>(work);
        t->SelectIndex(0);
        t->FindKey({13});
        t->ReadRecord();
        return double(t->GetFloat(trwZENKCALCNUM));
    };
    {
        auto t = WorkTable<TTblTRW>(work);
        t->SelectIndex(0);
        t->FindKey({13});
        t->ReadRecord();
        t->Edit();
        // The increase of 3e20 - 1e20 is shown as 2E20 below.
        t->SetFloat(trwKONKCALCNUM, 3e20);
        t->SetFloat(trwZENKCALCNUM, 1e20);
        t->SetString(trwMSYOTANI, QStringLiteral("m3"));
        t->Post();
    }
    design.RevisionCount = 1;
    {
        // Shown with an exponent, read back as the number, also when left untouched.
        auto e = Editor(13, 3);
        EXPECT_EQ(e->V.ZenkNum.trimmed(), QStringLiteral("1E20"));
        EXPECT_EQ(e->V.ZougenNum.trimmed(), QStringLiteral("2E20"));
        script->answers = {MsgAnswer::Yes};
        ASSERT_TRUE(e->EnterCorrectionMode());
        // Committed in correction mode without an edit: the value goes back through its shown text
        // 1E20 and must come out as the same double.
        e->Commit();
        EXPECT_EQ(stored(), 1e20);
    }
    struct Case
    {
        const char *typed;
        double stored;
        bool refused;
    };
    // The order matters: each case works on the row the previous one left. The refused entries
    // expect the largest double because the row before them stored it. 1.5e-3 is stored as 0.0015,
    // not cut to three decimals, and a comma as thousands separator is accepted.
    const Case cases[] = {
        {"1e20", 1e20, false},        {"1.5e-3", 0.0015, false},
        {"12,345.6", 12345.6, false}, {"1.7976931348623157e308", largest, false},
        {"abc", largest, true},       {"1E400", largest, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        auto e = Editor(13, 3);
        script->answers = {MsgAnswer::Yes};
        ASSERT_TRUE(e->EnterCorrectionMode());
        e->V.ZenkNum = QString::fromUtf8(c.typed);
        e->PrevQuantityEdited();
        if (c.refused) {
            EXPECT_THROW(e->PrevQuantityLeft(), ETrEditBadNumber);
        } else {
            e->PrevQuantityLeft();
        }
        // Also run after a refusal: the old quantity is back in the field, so the commit writes it
        // again and the stored number stays.
        e->Commit();
        EXPECT_EQ(stored(), c.stored);
    }
}

// Goes through the three outcomes of the master button: a special item quotes everything, a cancel
// takes nothing, and an item with a master code restores just the chosen fields.
TEST_P(TrEditTest, MasterQuotesAndRestoresTakeTheChosenFields)
{
    FakeMasterDialogs dialogs;
    // The code of the master row written in SetUp; the texts and classes expected below come from
    // that row.
    dialogs.code = QStringLiteral("A1B1C1D1E1");
    // A new special 細別 quotes everything of the master item.
    auto e = Editor(13, 1);
    ASSERT_EQ(e->AddLevel(), 4);
    const TTrEditStates states = e->States();
    EXPECT_TRUE(states.RefShown);
    EXPECT_EQ(states.RefCaption, QStringLiteral("マスタ参照"));
    ASSERT_TRUE(e->MasterReference(dialogs));
    EXPECT_EQ(dialogs.calls, QStringList{QStringLiteral("quote 4")});
    EXPECT_EQ(e->V.MsyoName, QStringLiteral("土砂掘削"));
    EXPECT_EQ(e->V.MsyoKika, QStringLiteral("砂質土"));
    EXPECT_EQ(e->V.MsyoTani, QStringLiteral("m3"));
    // The classes are read from the row's "1301": 1 for the work, 3 for the soil, 0 for
    // procurement and 1 for the existing-volume flag.
    EXPECT_EQ(e->V.SagyoKbn, 1);
    EXPECT_EQ(e->V.DoshituKbn, 3);
    EXPECT_EQ(e->V.CyotatuKbn, 0) << "掘削 takes no procurement class";
    EXPECT_EQ(e->V.VolExistFlag, 1);
    EXPECT_EQ(e->V.DoryoHenkaRitu, GetDokoDoryoRate(1, 3));
    EXPECT_TRUE(e->RoundingQuoted());
    e->Commit();
    const qint32 no = disp.Record(e->AddedNode())->TrNo;
    // The quote copies the content but not the identity: the new item keeps its own OPM code.
    EXPECT_TRUE(Field(no, trwMSYOCODE).startsWith(QStringLiteral("OPM")));
    EXPECT_EQ(Field(no, trwCONVERTTBL), QStringLiteral("%unt=m2,1\r\n%base=10\r\n"));
    // Reads the stored rounding text back: "%amcal=2" comes out as kind 3 and "%aketa=1" as one
    // digit, so the number in the text is not the kind itself.
    TMarume m;
    ClearMarume(m);
    ReadTrMarume(disp.Record(e->AddedNode()), m, Field(no, trwTREEMARUME));
    EXPECT_EQ(m.A.Kind, 3);
    EXPECT_EQ(m.A.Digits, 1);
    EXPECT_EQ(m.S.Digits, 2);
    // Rounding that comes from the master leaves the changed flag at 0.
    EXPECT_EQ(Flag(no, trfRoundingChanged), 0);

    // Cancel takes nothing.
    dialogs.ok = false;
    auto cancelled = Editor(13, 1);
    EXPECT_FALSE(cancelled->MasterReference(dialogs));
    EXPECT_EQ(cancelled->V.MsyoName, QString());

    // A master item is restored field by field, and its master name shows beside.
    {
        auto t = WorkTable<TTblTRW>(work);
        t->SelectIndex(0);
        t->FindKey({13});
        t->ReadRecord();
        t->Edit();
        // Giving item 13 a master code makes the next editor treat it as a master item, which
        // switches the button from quoting to restoring.
        t->SetString(trwMSYOCODE, QStringLiteral("A1B1C1D1E1"));
        t->Post();
    }
    dialogs.ok = true;
    // Just the first choice is set, the name. The specification therefore stays empty and the
    // rounding is not taken, although the master row has both.
    dialogs.chosen = {true, false, false, false, false};
    dialogs.calls.clear();
    auto r = Editor(13, 3);
    EXPECT_EQ(r->V.MasterName, QStringLiteral("土砂掘削"));
    EXPECT_EQ(r->V.MasterTani, QStringLiteral("m3"));
    EXPECT_EQ(r->States().RefCaption, QStringLiteral("初期値に戻す"));
    EXPECT_EQ(r->CodeView(), QStringLiteral("追加体系"));
    ASSERT_TRUE(r->MasterReference(dialogs));
    EXPECT_EQ(dialogs.calls, QStringList{QStringLiteral("restore 4")});
    EXPECT_EQ(r->V.MsyoName, QStringLiteral("土砂掘削"));
    EXPECT_EQ(r->V.MsyoKika, QString());
    EXPECT_FALSE(r->RoundingQuoted());
}

// A sibling takes the aggregation of the anchor's parent and a child that of the anchor. With
// anchor 8 that is kind 1 from node 2, or kind 3 from node 8 itself.
TEST_P(TrEditTest, ACostLinkedAdditionTakesTheAggregationOfItsNewParent)
{
    design.CostLinked = true;
    // Set on the records in memory, where the editor takes them from; the table rows are not
    // touched.
    disp.Record(disp.FindNodeByTreeNo(2))->TrSyukei = {1, 0, QStringLiteral("P")};
    disp.Record(disp.FindNodeByTreeNo(8))->TrSyukei = {3, 0, QStringLiteral("A")};
    auto e = Editor(8, 1);
    ASSERT_TRUE(e->Levels().SameOffered);
    ASSERT_TRUE(e->Levels().ChildOffered);
    EXPECT_EQ(e->CodeView(), QStringLiteral("直接工事費 スペシャル")) << "the parent's";
    e->ChooseLevel(true);
    EXPECT_EQ(e->CodeView(), QStringLiteral("工場製作工 スペシャル")) << "the anchor's";
    // Switched back and forth to show that the aggregation follows the choice each time and does
    // not stick to the first one.
    e->ChooseLevel(false);
    EXPECT_EQ(e->CodeView(), QStringLiteral("直接工事費 スペシャル"));
    e->ChooseLevel(true);
    e->V.MsyoName = QStringLiteral("集計付き");
    e->Commit();
    const TTrObj &added = *disp.Record(e->AddedNode());
    EXPECT_EQ(added.TrSyukei.Kind, 3);
    // The kind is stored as text of two digits, so 3 becomes "03".
    EXPECT_EQ(Field(added.TrNo, trwSYUKEITAIKUBN), QStringLiteral("03"));
    // An anchor of the common temporary works offers only the child level.
    disp.Record(disp.FindNodeByTreeNo(9))->TrSyukei = {2, 0, QString()};
    auto t = Editor(9, 1);
    EXPECT_FALSE(t->Levels().SameOffered);
    EXPECT_EQ(t->AddLevel(), 4);
}

// An ordinary item asks for confirmation and takes the values from the master row of its own code;
// a special item has no such row and goes through the quote dialog. An unknown code such as ZZ
// gives a message and no values.
TEST_P(TrEditTest, RoundingMasterValuesComeFromTheItemsMasterRow)
{
    FakeMasterDialogs dialogs;
    dialogs.code = QStringLiteral("A1B1C1D1E1");
    const struct
    {
        const char *code;
        int special;
        MsgAnswer answer;
        bool shown;
        const char *message;
    } cases[] = {
        {"A1B1C1D1E1", 0, MsgAnswer::Yes, true, "初期値に戻してもよろしいですか？"},
        {"A1B1C1D1E1", 0, MsgAnswer::No, false, "初期値に戻してもよろしいですか？"},
        {"ZZ", 0, MsgAnswer::Yes, false, "丸め設定の更新に利用可能なマスタがありません。"},
        {"OPM00001", 1, MsgAnswer::Yes, true, ""},
    };
    for (const auto &c : cases) {
        // The item lives in memory alone: the rounding form works on the pointers it is given and
        // needs no row in the work's tree.
        auto obj = NewTrObj(4);
        TMemTRW row;
        row.AddRow();
        row.SetSmallint(trwTREELEVEL, 4);
        row.SetString(trwMSYOCODE, QString::fromLatin1(c.code));
        row.SetString(trwMSYOTANI, QStringLiteral("m3"));
        // The flag string has to be filled before SetFlag; assigned afterwards, it would wipe the
        // special flag.
        row.SetString(trwFLAG, QString(32, u'0'));
        row.SetFlag(trfSpecial, c.special);
        TMarume marume;
        ClearMarume(marume);
        TTrCnvMarume cnv;
        script->answers = {c.answer};
        // Emptied for each case, as the last message shown is the one compared below.
        script->shown.clear();
        dialogs.calls.clear();
        // Holds pointers to obj, row, marume and cnv, so they have to outlive the run.
        TMarumeMsRun run(TLsObj{}, {{obj.get(), &row, &marume, &cnv}});
        // The callback takes the place of the user at the form. Returning false stands for leaving
        // without OK, so the values changed in f.V must not reach marume.
        run.Run([&](TMarumeMs &f) {
            EXPECT_EQ(f.UpdButtonCaption(),
                      c.special ? QStringLiteral("丸め情報参照") : QStringLiteral("初期値に戻す"));
            EXPECT_EQ(f.MasterValues(dialogs, design, db), c.shown) << c.code;
            if (c.shown) {
                EXPECT_EQ(f.V.Rules[mcArd].Kind, 3);
                EXPECT_EQ(f.V.Rules[mcArd].Digits, 1);
                EXPECT_EQ(f.V.Rules[mcSrd].Digits, 2);
                EXPECT_EQ(f.V.Rules[mcOrd].Kind, 3) << "その他 from the summary rounding";
                // The unit comes from the master's "%unt=m2,1" and replaces the item's own m3; the
                // base comes from "%base=10".
                EXPECT_EQ(f.V.Unit, QStringLiteral("m2"));
                EXPECT_EQ(f.V.Base, QStringLiteral("10"));
            }
            return false;
        });
        EXPECT_EQ(dialogs.calls.size(), c.special ? 1 : 0);
        // An empty message in the table means that the text is not compared, as in the special
        // case.
        if (*c.message) {
            ASSERT_FALSE(script->shown.empty()) << c.code;
            EXPECT_EQ(script->shown.back().text, QString::fromUtf8(c.message));
        }
        EXPECT_EQ(marume.A.Kind, 1) << "nothing reaches the item without OK";
    }
}

// Bodies written with TEST_P run only once their suite is instantiated, so this line has to stay
// with them.
ZQ_DB_TEST_SUITE(TrEditTest);

} // namespace
