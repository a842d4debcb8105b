// Adding master items to a design whose rows carry estimate-link data: items list their
// unit-quantity materials, new items get classification codes after their siblings', ticked
// materials become rows of the item's 代価表 at the chosen end, and a failure takes all of it
// back.
#include "ui/MasterAddFixture.h"

#include "database/MaterialRows.h"
#include "mainwindow/TrvASlct.h"

using namespace zq;
using namespace zqtest;

namespace {

// Names inside the XML text that a row carries. kCalc and kEstima are nodes under the root, and
// kBunrui is the value under kEstima that holds the classification code.
const QString kCalc = QStringLiteral("%blcalc");
const QString kEstima = QStringLiteral("%blwebestima");
const QString kBunrui = QStringLiteral("%seki_kou_bunrui");

class EstimateAddTest : public MasterAddFixture
{
protected:
    void SetUp() override
    {
        MasterAddFixture::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this
        // check the rest would run on a half-built fixture.
        if (HasFatalFailure())
            return;
        // 掘削(土砂) is priced by the unit-quantity code U1.
        {
            TTblTRM trm(&Db());
            trm.Open();
            for (trm.First(); !trm.Eof(); trm.Next()) {
                trm.ReadRecord();
                if (trm.GetString(trmMSYOCODE) != u"E1")
                    continue;
                trm.Edit();
                trm.SetString(trmTANICODE, QStringLiteral("U1"));
                trm.Post();
            }
        }
        // Five rows share the code U1, and three should be listed. The first is at level 0 and
        // names no material, and the last expired in 2001. Z1 takes name and unit from the
        // material master, Z2 overrides both, and Z9 has no entry in the material master, so its
        // row has to supply them.
        Unit(1, 0, 1, "", "", "");
        Unit(2, 6, 2, "Z1", "", "");
        Unit(3, 6, 3, "Z2", "鉄筋（加工）", " t ");
        Unit(4, 6, 4, "Z9", "雑材料", "式");
        Unit(5, 6, 5, "Z1", "期限切れ", "", "20000101", "20011231");
        // Z1 has two entries with adjoining periods. Finding 生コンクリート and not 旧コンクリート shows that
        // the period is respected.
        Material("Z1", "旧コンクリート", "", "m3", 1, "0000", "20000101", "20231231");
        Material("Z1", "生コンクリート", "18-8-40", "m3", 1, "3100", "20240101", "99991231");
        Material("Z2", "異形棒鋼", "SD345", "kg", 2, "0000", "20000101", "99991231");
        // Row 4 is the parent that new items go under. Its code is the base from which their codes
        // are counted when there is no sibling.
        SetCode(4, "123456780000");
        // The masters loaded by the base fixture do not know the rows just added, so both the
        // shared cache and the local copy are emptied before loading again.
        TreeMasterCache().Clear();
        masters.Clear();
        // The load reads the attribute work table, so the work tables are opened around it.
        db.OpenWorkTables();
        LoadTreeMasterFor(db, nullptr, &masters, &masterList, *db.TblATW, false);
        db.CloseWorkTables();
        tool.SetWorkNo(db.WorkId());
        estimate.SetTool(&tool);
        estimate.SetMasters(&masters);
    }
    void Unit(int no, int level, int order, const char *zair, const char *alt, const char *unit,
              const char *start = "20000101", const char *quit = "99991231")
    {
        TTblTSM t(&Db());
        t.Open();
        t.Append();
        t.SetVariant(tsmSYSTEMKUBN, 1);
        t.SetVariant(tsmJICHITAICODE, QStringLiteral("00000"));
        t.SetVariant(tsmTANINO, no);
        t.SetVariant(tsmSTARTYMD, QString::fromLatin1(start));
        t.SetVariant(tsmQUITYMD, QString::fromLatin1(quit));
        t.SetVariant(tsmTANILEVEL, level);
        t.SetVariant(tsmTANICODE, QStringLiteral("U1"));
        t.SetVariant(tsmTANIORDER, order);
        t.SetVariant(tsmZAIRCODE, QString::fromLatin1(zair));
        TXMLTag doc;
        TXMLNode *calc = doc.ForceNode(doc.ForceRoot(), {kCalc});
        // Name and unit are written only when given. A missing value is what lets the material
        // master's own name or unit show.
        if (*alt)
            doc.WriteString(calc, QString::fromUtf8(alt), QStringLiteral("%alt"));
        if (*unit)
            doc.WriteString(calc, QString::fromUtf8(unit), QStringLiteral("%unt"));
        t.SetVariant(tsmTANISANSIKI, doc.GetTagText());
        t.Post();
    }
    void Material(const char *code, const char *name, const char *kika, const char *unit, int dist,
                  const char *total, const char *start, const char *quit)
    {
        TTblZAM t(&Db());
        t.Open();
        t.Append();
        t.SetVariant(zamSYSTEMKUBN, 1);
        t.SetVariant(zamJICHITAICODE, QStringLiteral("00000"));
        t.SetVariant(zamZAIRCODE, QString::fromLatin1(code));
        t.SetVariant(zamSTARTYMD, QString::fromLatin1(start));
        t.SetVariant(zamQUITYMD, QString::fromLatin1(quit));
        t.SetVariant(zamZAIRNAME, QString::fromUtf8(name));
        t.SetVariant(zamZAIRKIKA, QString::fromUtf8(kika));
        t.SetVariant(zamZAIRTANI, QString::fromUtf8(unit));
        t.SetVariant(zamZAIRDIST, dist);
        t.SetVariant(zamTOTALFLAG, QString::fromLatin1(total));
        t.Post();
    }
    // The classification code of a design row.
    void SetCode(qint32 no, const char *code)
    {
        auto t = WorkTable<TTblTRW>(db);
        ASSERT_TRUE(t->FindKey({no}));
        t->ReadRecord();
        TXMLTag doc;
        // Builds the XML from nothing, so anything else the row held there is replaced. Only the
        // work table changes; a tree already shown needs Reload to see the code.
        doc.WriteString(doc.ForceNode(doc.ForceRoot(), {kEstima}), QString::fromLatin1(code),
                        kBunrui);
        t->Edit();
        t->SetString(trwTREESANSIKI, doc.GetTagText());
        t->Post();
    }
    static QString CodeOf(const TTrObj &obj)
    {
        // Reads the record held by the tree, not the table, so tests can check memory and storage
        // separately. The record must have its XML object.
        return obj.TrXml->ReadString(obj.TrXml->FindNode(obj.TrXml->FindRoot(), {kEstima}),
                                     kBunrui);
    }
    void Reload() { ASSERT_TRUE(db.OpenDesignTree(disp, false)) << Shown(); }
    TVstNode *E(const char *caption)
    {
        // Steps with the controller's NextNode, which also reaches materials not yet listed, so
        // tests can find one by caption without expanding its item first. The walk stops at the
        // match, leaving later items untouched. An unknown caption records a failure and gives
        // null.
        for (TVstNode *n = estimateTree.GetFirst(); n; n = estimate.NextNode(n))
            if (n->Text() == QString::fromUtf8(caption))
                return n;
        ADD_FAILURE() << caption;
        return nullptr;
    }
    // Order, name, code and level of the live rows of a sheet.
    QStringList SheetRows(qint32 sheet)
    {
        QStringList out;
        auto t = WorkTable<TTblTLW>(db);
        for (t->First(); !t->Eof(); t->Next()) {
            t->ReadRecord();
            // Rows marked as deleted stay in the table and are left out here. A row without name
            // and code comes out as "0   L0", the blanks around the empty parts remaining.
            if (t->GetInteger(tlwSUMLISTNO) == sheet && t->GetInteger(tlwDELCOUNT) == 0)
                out << QStringLiteral("%1 %2 %3 L%4")
                           .arg(t->GetInteger(tlwTANSLISTORDER))
                           .arg(t->GetString(tlwTANSLISTNAME), t->GetString(tlwZAIRCODE))
                           .arg(t->GetSmallint(tlwTANSLISTLEVEL));
        }
        // Sorted as text, which equals the sheet order as long as the order numbers have one
        // digit.
        out.sort();
        return out;
    }
    // Reset, and no unit-quantity rows.
    void ResetAll()
    {
        auto t = WorkTable<TTblTLW>(db);
        // The keys are collected first because deleting while stepping through the table would
        // disturb the walk.
        std::vector<qint32> keys;
        for (t->First(); !t->Eof(); t->Next()) {
            t->ReadRecord();
            keys.push_back(t->GetInteger(tlwTANSLISTNO));
        }
        for (qint32 k : keys)
            if (t->FindKey({k}))
                t->Delete();
        Reset();
    }
    qint32 PriceSheetOf(const TTrObj &obj)
    {
        // Zero means that the item has no sheet of this kind. The list itself may be null when
        // nothing is attached.
        qint32 no = 0;
        for (int i = 0; obj.LsList && i < obj.LsList->Count(); ++i)
            if ((*obj.LsList)[i]->LsTyp == 0x4A1000)
                no = (*obj.LsList)[i]->LsNo;
        return no;
    }

    // Members are destroyed in reverse order, so the controller goes before the tree it was built
    // on and the tool it was given.
    TDbTblTool tool{&db};
    TVstTree estimateTree;
    TTrvASlct estimate{estimateTree};
};

TEST_P(EstimateAddTest, AnItemListsTheValidMaterialsOfItsUnitCode)
{
    estimate.SetAddContext(5, design);
    estimate.LoadAllTopLevel();
    TVstNode *dig = E("掘削(土砂)");
    ASSERT_TRUE(dig);
    // Listed when it expands, not before.
    EXPECT_EQ(dig->ChildCount(), 0);
    // Pending tells that there is something to list before it has been listed. The other item,
    // 掘削(軟岩), has no unit code and so nothing pending.
    EXPECT_TRUE(estimate.ChildrenPending(dig));
    EXPECT_EQ(estimate.LoadChildren(dig), 3);
    EXPECT_FALSE(estimate.ChildrenPending(E("掘削(軟岩)")));
    QStringList listed;
    for (TVstNode *c = dig->GetFirstChild(); c; c = c->GetNextSibling()) {
        const TTrObj &m = *estimate.Record(c);
        listed << QStringLiteral("%1|%2|%3|%4|L%5|i%6|s%7")
                      .arg(c->Text(), m.TrCode, m.TrTani)
                      .arg(m.TrNo)
                      .arg(m.TrLvl)
                      .arg(c->ImageIndex())
                      .arg(c->StateIndex());
    }
    // Each line gives caption, code, unit, row number, level, image and box state. The caption is
    // the unit row's own name if it has one, followed by the size from the material master, as in
    // 鉄筋（加工）（SD345）. The blanks in " t " are kept.
    EXPECT_EQ(listed, (QStringList{
                          QStringLiteral("生コンクリート（18-8-40）|Z1|m3|2|L5|i49|s1"),
                          QStringLiteral("鉄筋（加工）（SD345）|Z2| t |3|L5|i49|s1"),
                          QStringLiteral("雑材料|Z9|式|4|L5|i49|s1"),
                      }));
    // Below the add level the materials show no box.
    estimate.SetAddContext(4, design);
    estimate.LoadAllTopLevel();
    estimate.LoadChildren(E("掘削(土砂)"));
    // With items as the add level, the item and its material are both expected in state 1, while
    // the heading 掘削工 above them is in state 0.
    EXPECT_EQ(E("雑材料")->StateIndex(), 1);
    EXPECT_EQ(E("掘削(土砂)")->StateIndex(), 1);
    EXPECT_EQ(E("掘削工")->StateIndex(), 0);
}

TEST_P(EstimateAddTest, NewItemsTakeTheNextClassificationCodeAfterTheirSiblings)
{
    // Codes go up in steps of 100. Without a sibling they follow the parent's 123456780000, giving
    // 0100 and 0200 at the end; after a sibling ending in 0700 they go on with 0800 and 0900.
    const struct
    {
        const char *sibling; // an item already under 既設種別, with its code
        QStringList codes;
    } cases[] = {
        {nullptr, {QStringLiteral("123456780100"), QStringLiteral("123456780200")}},
        {"123456780700", {QStringLiteral("123456780800"), QStringLiteral("123456780900")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sibling ? c.sibling : "none");
        ResetAll();
        if (c.sibling) {
            Row(5, 4, 4, 0, "既設細別");
            SetCode(5, c.sibling);
            // The sibling and its code were written straight to the table, and the run works on
            // the shown tree, so the tree has to be read again.
            Reload();
        }
        estimate.SetAddContext(4, design);
        estimate.LoadAllTopLevel();
        // Ticking the item is enough to bring its materials along: the sheet checked below holds
        // all three although none was ticked by itself.
        estimate.ToggleCheck(E("掘削(土砂)"));
        estimate.ToggleCheck(E("掘削(軟岩)"));
        TASlctAddRun run(disp, estimate);
        TVstNode *first = run.Run(Design(4), false);
        ASSERT_TRUE(first);
        QStringList codes;
        // New items are added at the end, so the siblings from the first new one onwards are
        // exactly the added ones and the older sibling is not visited.
        for (TVstNode *n = first; n; n = n->GetNextSibling())
            codes << CodeOf(*disp.Record(n));
        EXPECT_EQ(codes, c.codes);
        // The item's ticked materials make its one 代価表, in the unit master's order.
        const TTrObj &item = *disp.Record(first);
        ASSERT_TRUE(item.LsList);
        EXPECT_EQ(item.LsList->Count(), 1);
        // The unnamed row of order 0 at level 0 heads the sheet and the materials follow from 1.
        // Their names come without the size that the tree caption adds.
        EXPECT_EQ(SheetRows(PriceSheetOf(item)),
                  (QStringList{QStringLiteral("0   L0"), QStringLiteral("1 生コンクリート Z1 L6"),
                               QStringLiteral("2 鉄筋（加工） Z2 L6"),
                               QStringLiteral("3 雑材料 Z9 L6")}));
        // The stored row carries the same code.
        auto t = WorkTable<TTblTRW>(db);
        // Checked in the table as well, since the codes above were read from the tree's memory.
        ASSERT_TRUE(t->FindKey({disp.Record(first)->TrNo}));
        t->ReadRecord();
        TXMLTag doc;
        doc.SetTagText(t->GetString(trwTREESANSIKI));
        EXPECT_EQ(doc.ReadString(doc.FindNode(doc.FindRoot(), {kEstima}), kBunrui), c.codes[0]);
        EXPECT_EQ(doc.ReadString(doc.FindNode(doc.FindRoot(), {kEstima}),
                                 QStringLiteral("%seki_taikeck")),
                  QStringLiteral("9"));
    }
}

TEST_P(EstimateAddTest, TickedMaterialsBecomeRowsOfTheItemsPriceSheet)
{
    // Z1 and Z9 are ticked and Z2 is not, so the new rows must be numbered without a gap. Adding
    // at the start puts them behind the head row 0 and moves 旧A and 旧B from 1 and 2 to 3 and 4;
    // adding at the end leaves the old rows alone.
    const struct
    {
        bool existing; // the item has a 代価表 with two rows already
        bool atStart;
        QStringList rows;
    } cases[] = {
        {false,
         false,
         {QStringLiteral("0   L0"), QStringLiteral("1 生コンクリート Z1 L6"),
          QStringLiteral("2 雑材料 Z9 L6")}},
        {true,
         true,
         {QStringLiteral("0   L0"), QStringLiteral("1 生コンクリート Z1 L6"),
          QStringLiteral("2 雑材料 Z9 L6"), QStringLiteral("3 旧A  L6"),
          QStringLiteral("4 旧B  L6")}},
        {true,
         false,
         {QStringLiteral("0   L0"), QStringLiteral("1 旧A  L6"), QStringLiteral("2 旧B  L6"),
          QStringLiteral("3 生コンクリート Z1 L6"), QStringLiteral("4 雑材料 Z9 L6")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.existing).arg(c.atStart).toStdString());
        ResetAll();
        Row(5, 4, 4, 0, "既設細別");
        if (c.existing) {
            // Sheet 50 is attached to tree row 5 and has the kind PriceSheetOf looks for, so the
            // run should find it and add to it.
            auto s = WorkTable<TTblSLW>(db);
            s->Append();
            s->SetInteger(slwSUMLISTNO, 50);
            s->SetSmallint(slwCONNECTFLAG, 0);
            s->SetInteger(slwTREENO, 5);
            s->SetInteger(slwSUMLISTORDER, 0);
            s->SetInteger(slwRENKEICODE, 0);
            s->SetInteger(slwDELCOUNT, 0);
            s->SetString(slwSUMLISTKUBN, SheetKindCode(0x4A1000));
            s->Post();
            auto t = WorkTable<TTblTLW>(db);
            const struct
            {
                qint32 no, order;
                const char *name;
                qint16 level;
            } rows[] = {{500, 0, "", 0}, {501, 1, "旧A", 6}, {502, 2, "旧B", 6}};
            // A head row of order 0 and two material rows, the same layout the run produces for a
            // new sheet.
            for (const auto &r : rows) {
                t->Append();
                t->SetInteger(tlwTANSLISTNO, r.no);
                t->SetSmallint(tlwTANSLISTLEVEL, r.level);
                t->SetInteger(tlwPARENTNO, 0);
                t->SetInteger(tlwTANSLISTORDER, r.order);
                t->SetInteger(tlwSUMLISTNO, 50);
                t->SetInteger(tlwRENKEICODE, 0);
                t->SetInteger(tlwDELCOUNT, 0);
                t->SetString(tlwTANSLISTNAME, QString::fromUtf8(r.name));
                t->Post();
            }
        }
        Reload();
        estimate.SetAddContext(5, design);
        estimate.LoadAllTopLevel();
        estimate.ToggleCheck(E("生コンクリート（18-8-40）"));
        estimate.ToggleCheck(E("雑材料"));
        TASlctAddRun run(disp, estimate);
        run.Run(Design(5), c.atStart);
        // Counts the materials alone. When the run also has to create the sheet and its head row,
        // the number is still 2.
        EXPECT_EQ(run.AddedCount(), 2);
        const TTrObj &item = *disp.Record(Design(5));
        const qint32 sheet = PriceSheetOf(item);
        ASSERT_NE(sheet, 0);
        // One sheet in either case: an existing one is used again, not joined by a second.
        EXPECT_EQ(item.LsList->Count(), 1);
        // The bit of value 4 is expected once the item has a sheet. The failure test below expects
        // it to be clear again.
        EXPECT_TRUE(item.TrMrk & 4);
        EXPECT_EQ(SheetRows(sheet), c.rows);
        // Node and sheet are blank; the material row carries the material master's values.
        auto tree = WorkTable<TTblTRW>(db);
        ASSERT_TRUE(tree->FindKey({5}));
        tree->ReadRecord();
        EXPECT_EQ(tree->GetFlag(trfIncomplete), 1);
        auto sheets = WorkTable<TTblSLW>(db);
        ASSERT_TRUE(sheets->FindKey({sheet}));
        sheets->ReadRecord();
        EXPECT_EQ(sheets->GetFlag(slfIncomplete), 1);
        auto rows = WorkTable<TTblTLW>(db);
        for (rows->First(); !rows->Eof(); rows->Next()) {
            rows->ReadRecord();
            // The checks that follow hold for Z1 alone. That such a row exists is already settled
            // by the comparison of the sheet rows.
            if (rows->GetString(tlwZAIRCODE) != u"Z1")
                continue;
            EXPECT_EQ(rows->GetString(tlwTANSLISTKIKA), QStringLiteral("18-8-40"));
            EXPECT_EQ(rows->GetFlag(rfIncomplete), 1);
            EXPECT_EQ(rows->GetFlag(rfMaterialKind), 1);
            EXPECT_EQ(rows->GetFlag(26), 3);
            TXMLTag doc;
            // The row's XML must hold the material's code and unit as well, so that they are
            // available apart from the table columns.
            doc.SetTagText(rows->GetString(tlwTANSLISTSANSIKI));
            TXMLNode *calc = doc.FindNode(doc.FindRoot(), {kCalc});
            EXPECT_EQ(doc.ReadString(calc, QStringLiteral("%zcd")), QStringLiteral("Z1"));
            EXPECT_EQ(doc.ReadString(calc, QStringLiteral("%unt")), QStringLiteral("m3"));
            EXPECT_EQ(doc.ReadString(calc, QStringLiteral("%userate")), QStringLiteral("1.000"));
            EXPECT_EQ(doc.ReadString(doc.FindNode(doc.FindRoot(), {kEstima}),
                                     QStringLiteral("%seki_taikeck")),
                      QStringLiteral("9"));
        }
    }
}

TEST_P(EstimateAddTest, AFailureTakesTheMaterialsAndTheNewSheetBack)
{
    Row(5, 4, 4, 0, "既設細別");
    Reload();
    estimate.SetAddContext(5, design);
    estimate.LoadAllTopLevel();
    estimate.ToggleCheck(E("生コンクリート（18-8-40）"));
    estimate.ToggleCheck(E("雑材料"));
    // A picture of the tables before the run, with the unit-quantity rows added to it. Comparing
    // the whole text also catches rows left over in places the test does not name.
    const QStringList before = Dump() + AllRows<TTblTLW>();
    TASlctAddRun run(disp, estimate);
    int stored = 0;
    // Throws at the second stored material, when the new sheet and the first material have already
    // been written. Failing at the first would leave less to take back.
    run.NodeStored = [&](TVstNode *) {
        if (++stored == 2)
            throw EZQError(QStringLiteral("書き込めません"));
    };
    EXPECT_THROW(run.Run(Design(5), false), EZQError);
    // The hook was called twice and the run stopped there.
    EXPECT_EQ(stored, 2);
    EXPECT_EQ(Dump() + AllRows<TTblTLW>(), before);
    const TTrObj &item = *disp.Record(Design(5));
    // The record in the tree must be restored along with the tables. A list that is missing and
    // one that is empty are equally good.
    EXPECT_EQ(item.LsList ? item.LsList->Count() : 0, 0);
    EXPECT_FALSE(item.TrMrk & 4);
}

} // namespace

ZQ_DB_TEST_SUITE(EstimateAddTest);
