// The C33 hand-over import on both back ends: a design's own file read back into it settles
// after one round trip; files of another revision, division or shape change nothing; rows are
// matched by their number only on the same path of code heads, renamed with their subtree, and
// take the handed-over quantity by its change flag; a file read without an open design becomes a
// new one from the tree master; repeated codes ask whether the file is repaired.
#include "C34Fixture.h"

#include "formula/rules/ItemCodes.h"
#include "handover/xml/C33Export.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace {

using namespace c34test;

// Adds the C33 job's import and export to the shared hand-over fixture, with helpers that read and
// change single items inside the tagged text columns of the work tables. Each job is built anew
// from settings, so a test changes the behaviour of its next Import or Export33 by setting a
// member first.
class C33ImportTest : public HandoverImportTest
{
protected:
    // The job lives for one call, so nothing it holds is carried from one import to the next; what
    // a later import finds comes from the database and the file.
    void Import(const QString &file) override
    {
        TSekRenC33 job(db, settings);
        job.ImportFile(file);
    }
    QString Export33(const QString &name)
    {
        TSekRenC33 job(db, settings);
        const QString file = folder.filePath(name);
        job.ExportFile(file);
        return file;
    }
    // Finds the record by its number through index 0, parses the tagged text of the given column
    // and looks the item up in one block. A record that does not exist gives "(none)", an absent
    // block or item "(missing)", so a test can expect absence as plain text and tell it from an
    // empty item.
    template <class T>
    QString Block(const QString &workNo, qint32 no, int field, const char *block, const char *item)
    {
        auto t = WorkTable<T>(workNo);
        t->SelectIndex(0);
        if (!t->FindKey({no}))
            return U("(none)");
        t->ReadRecord();
        TXMLTag b;
        b.SetTagText(t->GetString(field));
        TXMLNode *n = b.FindNode(b.FindRoot(), {U(block)});
        const std::optional<QString> text = n ? b.GetNodeText(n, U(item)) : std::nullopt;
        return text ? *text : U("(missing)");
    }
    // Block for the tree table of the open design and its trwTREESANSIKI column.
    QString Node(qint32 no, const char *block, const char *item)
    {
        return Block<TTblTRW>(work, no, trwTREESANSIKI, block, item);
    }
    // Parses the whole tagged text, writes one item and stores the whole text back, so the other
    // blocks of the row are kept. The ASSERT leaves this helper only, which is why callers wrap
    // the call in ASSERT_NO_FATAL_FAILURE.
    void SetNodeItem(qint32 no, const char *block, const char *item, const char *value)
    {
        auto t = WorkTable<TTblTRW>(work);
        ASSERT_TRUE(t->FindKey({no}));
        t->ReadRecord();
        TXMLTag b;
        b.SetTagText(t->GetString(trwTREESANSIKI));
        b.WriteString(b.ForceNode(b.ForceRoot(), {U(block)}), U(value), U(item));
        t->Edit();
        t->SetString(trwTREESANSIKI, b.GetTagText());
        t->Post();
    }
    // Writes the division into the first attribute record of the open design. A file has to carry
    // the same SEKI_KUBN to be taken in, otherwise the import refuses it as one of another
    // division.
    void SetAttributeDivision(const char *division)
    {
        auto t = WorkTable<TTblATW>(work);
        t->First();
        t->ReadRecord();
        TXMLTag b;
        b.SetTagText(t->GetString(atwKojiSansiki));
        b.WriteString(b.ForceNode(b.ForceRoot(), {U("%blsekisan")}), U(division), U("%seki_kubn"));
        t->Edit();
        t->SetString(atwKojiSansiki, b.GetTagText());
        t->Post();
    }
    // Searches the direct children of the root for a row with both the name and the level. The
    // level is needed because L6_NAME serves level 5 as well as the deeper ones, so one name can
    // stand at several levels. Gives null when no row fits.
    static TXMLNode *RowAt(TXMLNode *root, const char *nameTag, const char *name, int level)
    {
        for (TXMLNode *r = root->FirstChild(); r; r = r->NextSibling())
            if (r->IsElement() && ElementText(r, U(nameTag)) == U(name) &&
                ElementText(r, U("TREE_LEVEL")).toInt() == level)
                return r;
        return nullptr;
    }
    // The live tree number of the node named Name, 0 when none.
    qint32 NodeNamed(const char *name)
    {
        auto t = WorkTable<TTblTRW>(work);
        for (t->First(); !t->Eof(); t->Next()) {
            t->ReadRecord();
            // A row with a DELCOUNT other than 0 counts as deleted and is passed over, so a node
            // that was deleted and then imported again is found under its new number.
            if (t->GetString(trwMSYONAME) == U(name) && t->GetInteger(trwDELCOUNT) == 0)
                return t->GetInteger(trwTREENO);
        }
        return 0;
    }
    // Hands the table, placed on the record, to read and returns its result by value, since the
    // table is gone when this returns. A missing record is reported with EXPECT because ASSERT
    // cannot be used in a function that returns a value.
    template <class F> auto TreeField(qint32 no, F read)
    {
        auto t = WorkTable<TTblTRW>(work);
        EXPECT_TRUE(t->FindKey({no}));
        t->ReadRecord();
        return read(*t);
    }

    // Every test gets a new fixture, so a setting changed in one test does not reach another.
    TC33Settings settings{true, false};
};

// The first import may still change details of the design, so after it the test compares counts
// and a few nodes. Full equality is asked from the second round on: the dump after the second
// import must equal the dump after the third, and the third file must equal the second byte for
// byte.
TEST_P(C33ImportTest, ADesignsOwnFileSettlesAfterOneRoundTrip)
{
    ASSERT_NO_FATAL_FAILURE(BuildDesign());
    // Counted before the import, so that rows added instead of matched would show as a difference
    // afterwards.
    const int nodes = Rows(std::move(*WorkTable<TTblTRW>(work)));
    const int units = Rows(std::move(*WorkTable<TTblTLW>(work)));
    const QString first = Export33(U("first.xml"));
    const QByteArray firstBytes = ReadAll(first);
    Import(first);
    EXPECT_EQ(ReadAll(first), firstBytes); // read through a copy, left as it was
    EXPECT_EQ(Rows(std::move(*WorkTable<TTblTRW>(work))), nodes);
    EXPECT_EQ(Rows(std::move(*WorkTable<TTblTLW>(work))), units);
    const auto tree = Tree(work);
    // Of the tuple that Tree keeps for a node name, the first part is the level, the second the
    // name of the parent and the fourth the picked-up sign, 1 for picked.
    EXPECT_EQ(tree.at(U("基礎")), std::make_tuple(4, U("ブロック積"), 0, 1));
    EXPECT_EQ(std::get<1>(tree.at(U("運搬費"))), U("共通仮設費（運搬費）"));
    EXPECT_EQ(TreeField(7, [](TTblTRW &t) { return t.GetString(trwMSYOCODE); }), U("E010201011"));

    const QString second = Export33(U("second.xml"));
    Import(second);
    const QString settled = DumpWork(work);
    const QByteArray secondBytes = ReadAll(second);
    Import(Export33(U("third.xml")));
    EXPECT_EQ(DumpWork(work), settled);
    // Latin-1 maps each byte to one character, so this compares the bytes exactly, whatever the
    // encoding of the file, and still prints as text when it fails.
    EXPECT_EQ(QString::fromLatin1(ReadAll(folder.filePath(U("third.xml")))),
              QString::fromLatin1(secondBytes));
}

// The cases run one after the other on the same design and are all compared with one dump taken at
// the start, so a change left by any refused file would also fail the cases after it.
TEST_P(C33ImportTest, AFileThatDoesNotFitChangesNothing)
{
    ASSERT_NO_FATAL_FAILURE(BuildDesign());
    // Fixes the change count of the design at 0, so that the HENKOU_SU of 1 in revision.xml is a
    // different revision.
    ChangeCount(0);
    const QString file = Export33(U("base.xml"));
    const QString before = DumpWork(work);
    const QString garbage = folder.filePath(U("garbage.xml"));
    {
        // The inner scope destroys the QFile, which closes it and writes out its buffer before the
        // import opens the file. The two tags are never closed, so the text is not well-formed
        // XML.
        QFile f(garbage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<RENKEI_KANRI><KOJI_CODE>");
    }
    // Set by the edit of orphan.xml while the case array is being built. The message of that case
    // is therefore left empty, and the loop puts it together once the number is known.
    QString orphan;
    struct Case
    {
        QString file, message;
    };
    const Case cases[] = {
        {garbage, NotHandoverFileText(garbage)},
        {Edited(file, "revision.xml",
                [](TXMLDoc &, TXMLNode *root) { SetElement(root, U("HENKOU_SU"), U("1")); }),
         U("この連携XMLデータは、異なる変更回数のためインポートできません。\r\n"
           "連携XMLデータの内容を確認してください。")},
        {Edited(file, "division.xml",
                [](TXMLDoc &, TXMLNode *root) { SetElement(root, U("SEKI_KUBN"), U("A")); }),
         U("この連携XMLデータは、設計書区分が異なるためインポートできません。\r\n"
           "連携XMLデータの内容を確認してください。")},
        {Edited(file, "orphan.xml",
                [&orphan](TXMLDoc &, TXMLNode *root) {
                    TXMLNode *parent = RowOf(root, "L3_NAME", "ブロック積");
                    SetElement(parent, U("MSYO_CODE"), U("D99999999-001"));
                    SetElement(parent, U("UNIQUESURYOKEISAN"), U("0"));
                    parent->Detach();
                    // With its level-3 row taken out, 基礎 at level 4 has no parent row to hang on.
                    // The message names the number of this row, so it is read from the file here.
                    orphan = ElementText(RowOf(root, "L4_NAME", "基礎"), U("UNIQUESURYOKEISAN"));
                }),
         QString()},
        {Edited(file, "deep.xml",
                [](TXMLDoc &, TXMLNode *root) {
                    TXMLNode *row = RowOf(root, "L6_NAME", "諸雑費");
                    // No row stands one level above 2000000, so this row cannot be connected
                    // either. Its number is set to 77 to make the end of the message, "(77)",
                    // known beforehand.
                    SetElement(row, U("TREE_LEVEL"), U("2000000"));
                    SetElement(row, U("UNIQUESURYOKEISAN"), U("77"));
                }),
         U("工種体系データの接続情報に誤りがあります。\r\n連携XMLデータの内容を確認してください。("
           "77)")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const QByteArray bytes = ReadAll(c.file);
        const QString expected =
            c.message.isEmpty()
                ? U("工種体系データの接続情報に誤りがあります。\r\n連携XMLデータの内容を確認してく"
                    "ださい。(%1)")
                      .arg(orphan)
                : c.message;
        EXPECT_EQ(Refused(c.file), expected);
        EXPECT_EQ(DumpWork(work), before);
        // The refusal must leave the file as it was too, not just the design.
        EXPECT_EQ(ReadAll(c.file), bytes);
    }
}

// A code consists of a head and a sequence as its tail. A row finds its node when the number and
// the heads along the path agree; a new tail alone is taken over into the node, while a new head
// makes the row a different item even if its number is known.
TEST_P(C33ImportTest, RowsAreMatchedByNumberOnlyOnTheirPathOfCodeHeads)
{
    ASSERT_NO_FATAL_FAILURE(BuildDesign());
    const int nodes = Rows(std::move(*WorkTable<TTblTRW>(work)));
    const QString file = Export33(U("base.xml"));
    const QString changed = Edited(file, "changed.xml", [](TXMLDoc &, TXMLNode *root) {
        // The level-1 node and 基礎 take new sequences: the same heads, so the same nodes.
        TXMLNode *branch = RowOf(root, "L1_NAME", "護岸工事～その1");
        SetElement(branch, U("MSYO_CODE"), MakeCodeWithTail(1, U("B0102"), U("7")));
        SetElement(RowOf(root, "L4_NAME", "基礎"), U("MSYO_CODE"),
                   MakeCodeWithTail(4, U("E010201011"), U("9")));
        // 天端 keeps its number under another code head: a new node, the old one unpicked.
        TXMLNode *moved = RowOf(root, "L4_NAME", "天端");
        SetElement(moved, U("MSYO_CODE"), MakeCodeWithTail(4, U("E010209999"), U("1")));
        SetElement(moved, U("L4_NAME"), U("天端（新）"));
        // 換算 is no longer handed back.
        RowOf(root, "L4_NAME", "換算")->Detach();
        // A picked level-3 row picks its ancestors.
        SetElement(RowOf(root, "L2_NAME", "護岸工"), U("SENTAKUSIGN"), U("0"));
    });
    Import(changed);
    // One row more, for 天端（新）. The old 天端 and the 換算 that is missing from the file stay in the
    // table and lose their picked-up sign, so neither lowers the count.
    EXPECT_EQ(Rows(std::move(*WorkTable<TTblTRW>(work))), nodes + 1);
    const auto tree = Tree(work);
    EXPECT_EQ(tree.at(U("基礎")), std::make_tuple(4, U("ブロック積"), 0, 1));
    // Nodes 7 and 3 are 基礎 and the level-1 branch. That they still answer under their old numbers
    // shows they were matched. The expected tail is cut from a complete code, which gives it the
    // form in which it is stored, not the bare "9".
    EXPECT_EQ(TreeField(7, [](TTblTRW &t) { return t.GetString(trwMSYOCODESEQ); }),
              GetCodeTail(4, MakeCodeWithTail(4, U("E010201011"), U("9"))));
    EXPECT_EQ(TreeField(3, [](TTblTRW &t) { return t.GetString(trwMSYOCODESEQ); }),
              GetCodeTail(1, MakeCodeWithTail(1, U("B0102"), U("7"))));
    EXPECT_EQ(std::get<3>(tree.at(U("天端"))), 0);
    EXPECT_EQ(std::get<1>(tree.at(U("天端（新）"))), U("ブロック積"));
    EXPECT_EQ(std::get<3>(tree.at(U("天端（新）"))), 1);
    EXPECT_EQ(std::get<3>(tree.at(U("換算"))), 0);
    // The file hands 護岸工 back with SENTAKUSIGN 0, yet it ends at 1, because picked rows lie below
    // it.
    EXPECT_EQ(std::get<3>(tree.at(U("護岸工"))), 1);
    // The renamed branch's unit-price rows were found again, not added.
    auto rows = WorkTable<TTblTLW>(work);
    EXPECT_EQ(rows->CountRecords(U("TANSLISTNAME = ? And DELCOUNT = 0"), {U("バックホウ")}), 2);
}

// The quantity in the file is compared with %out_konk_num, the one the design handed over last.
// 12.5 against 12.500000 is no change, so the entered 12.3 stays. 13 against 12.500000 is one: the
// entered plan goes and 13 is stored as received. The cases share one design and need this order,
// since the first expects the entered plan that the second removes.
TEST_P(C33ImportTest, TheHandedOverQuantityReplacesThePlanOnlyWhenItChanged)
{
    ASSERT_NO_FATAL_FAILURE(BuildDesign());
    const QString file = Export33(U("base.xml"));
    struct Case
    {
        // A null quantity removes MSTSURYO from the row; a null estimate leaves KONK_NUM as it was
        // exported.
        const char *quantity, *estimate, *handedOver;
        const char *entered, *received;
    };
    const Case cases[] = {
        {"12.5", nullptr, "12.500000", "12.3", "(missing)"},
        {"13", nullptr, "12.500000", "(missing)", "13"},
        {"5", "0", "13.000000", "(missing)", "0"}, // estimated at 0
        {"7", nullptr, "0.000000", "(missing)", "7"},
        {nullptr, nullptr, "7.000000", "(missing)", "0"}, // a level-4 row without quantity
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.quantity ? c.quantity : "none");
        // Sets the last handed-over quantity afresh for each case, so the comparison does not
        // depend on what the import before it left there.
        ASSERT_NO_FATAL_FAILURE(SetNodeItem(8, "%blsekisan", "%out_konk_num", c.handedOver));
        // Each case edits the same exported base file, so edits do not add up; what carries over
        // from case to case is the design.
        Import(Edited(file, "quantity.xml", [&c](TXMLDoc &, TXMLNode *root) {
            TXMLNode *row = RowOf(root, "L4_NAME", "天端");
            if (c.quantity)
                SetElement(row, U("MSTSURYO"), U(c.quantity));
            else
                RemoveElement(row, U("MSTSURYO"));
            if (c.estimate)
                SetElement(row, U("KONK_NUM"), U(c.estimate));
        }));
        // The entered and the received plan exclude each other: in each case one of the two items
        // is missing.
        EXPECT_EQ(Node(8, "%blcalc", "%inp_plannum"), U(c.entered));
        EXPECT_EQ(Node(8, "%blcalc", "%ren_plannum"), U(c.received));
    }
    // Without a quantity a row above level 4 counts once, a unit-price row not at all.
    Import(Edited(file, "none.xml", [](TXMLDoc &, TXMLNode *root) {
        RemoveElement(RowOf(root, "L2_NAME", "護岸工"), U("MSTSURYO"));
        TXMLNode *unit = RowOf(root, "L6_NAME", "普通作業員");
        RemoveElement(unit, U("MSTSURYO"));
        // A lump sum plans 1 for any quantity.
        TXMLNode *lump = RowOf(root, "L6_NAME", "諸雑費");
        SetElement(lump, U("MSTSURYO"), U("3.5"));
        SetElement(lump, U("KONK_NUM"), U("3.5"));
    }));
    EXPECT_EQ(Node(4, "%blcalc", "%ren_plannum"), U("1"));
    EXPECT_EQ(Block<TTblTLW>(work, 101, tlwTANSLISTSANSIKI, "%blcalc", "%ren_plannum"), U("0"));
    auto rows = WorkTable<TTblTLW>(work);
    ASSERT_TRUE(rows->FindKey({101}));
    rows->ReadRecord();
    // The missing quantity of row 101 reaches its answer column as 0 too, not just the received
    // plan.
    EXPECT_EQ(rows->GetString(tlwTANSLISTANSWER), U("0"));
    ASSERT_TRUE(rows->FindKey({107}));
    rows->ReadRecord();
    // Row 107 is the lump sum 諸雑費. The 3.5 of the file goes into the answer, while the planned
    // number is held at 1.
    EXPECT_EQ(double(rows->GetFloat(tlwTANSPLANNUM)), 1.0);
    EXPECT_EQ(rows->GetString(tlwTANSLISTANSWER), U("3.5"));
}

// The calculation row of a new item belongs to the general sheet of its parent. With one sheet
// there the choice is clear and one row is made; with two it is not, and the item is added without
// a row.
TEST_P(C33ImportTest, AnItemUnderTwoGeneralSheetsGetsNoCalculationRow)
{
    ASSERT_NO_FATAL_FAILURE(BuildDesign());
    const QString file = Export33(U("base.xml"));
    const auto added = [&](const char *name) {
        return Edited(file, name, [](TXMLDoc &, TXMLNode *root) {
            TXMLNode *under = RowOf(root, "L4_NAME", "天端");
            // Placed directly before the row it copies, the clone falls under the same parent. Its
            // own code and the number 0 keep it from being matched with 天端.
            TXMLNode *row = root->InsertBefore(under->CloneDeep(), under);
            SetElement(row, U("L4_NAME"), U("追加"));
            SetElement(row, U("MSYO_CODE"), MakeCodeWithTail(4, U("E010201077"), U("1")));
            SetElement(row, U("UNIQUESURYOKEISAN"), U("0"));
        });
    };
    // Looks the node up at each call, so after the second import it counts for the new 追加 and not
    // for the deleted one.
    const auto calcRows = [&] {
        return Rows(std::move(*WorkTable<TTblCLW>(work)),
                    U("CALCLISTORDER = %1 And DELCOUNT = 0").arg(NodeNamed("追加")));
    };
    Import(added("one.xml"));
    EXPECT_EQ(calcRows(), 1);
    // A second general sheet under ブロック積, and the item comes again as new.
    ASSERT_NO_FATAL_FAILURE(Sheet(500, 6, 0x431000));
    {
        auto t = WorkTable<TTblTRW>(work);
        ASSERT_TRUE(t->FindKey({NodeNamed("追加")}));
        t->ReadRecord();
        t->Edit();
        t->SetInteger(trwDELCOUNT, 1);
        t->Post();
    }
    Import(added("two.xml"));
    // Checked first because NodeNamed gives 0 for a missing node, and a count of 0 calculation
    // rows would then pass without the item having been imported.
    ASSERT_NE(NodeNamed("追加"), 0);
    EXPECT_EQ(calcRows(), 0);
}

TEST_P(C33ImportTest, WithoutAnOpenDesignTheFileBecomesANewOneFromTheTreeMaster)
{
    ASSERT_NO_FATAL_FAILURE(BuildDesign());
    const QString file = Export33(U("base.xml"));
    // The master rows below carry this head, so the root 河川① of the file finds them, while the
    // root code Z99 of the last case finds none.
    const QString head = GetCodeHead(0, U("A01-------001"));
    {
        // Two periods of the river root, and the prefecture's district code before and after.
        TTblTRM trm(&Db());
        trm.Open();
        // The two periods meet without a gap, 20240331 and 20240401, and differ in each value that
        // the new design copies, so the design shows which of the two rows was taken.
        for (const auto &[start, quit, gyomu, system, city] :
             {std::tuple{"19000101", "20240331", 2, 5, "11111"},
              {"20240401", "99991231", 3, 7, "22222"}}) {
            trm.Append();
            trm.SetVariant(trmGYOMUKUBN, gyomu);
            trm.SetVariant(trmSYSTEMKUBN, system);
            trm.SetVariant(trmJICHITAICODE, U(city));
            trm.SetVariant(trmSEQUENCENO, 900 + gyomu);
            trm.SetVariant(trmTREEORDER, 1);
            trm.SetVariant(trmSTARTYMD, U(start));
            trm.SetVariant(trmQUITYMD, U(quit));
            trm.SetVariant(trmTREELEVEL, 0);
            trm.SetVariant(trmMSYOCODE, head);
            trm.SetVariant(trmLISTKUBN, U("00000"));
            trm.SetVariant(trmMSYONAME, U("河川"));
            trm.Post();
        }
        trm.Close();
        TTblMKN ken(&Db());
        ken.Open();
        // The same change of period as in the tree master: district code 1399 up to 20240331 and
        // 1300 from 20240401.
        for (const auto &[start, quit, code] :
             {std::tuple{"19000101", "20240331", "1399"}, {"20240401", "99991231", "1300"}}) {
            ken.Append();
            ken.SetVariant(0, U("13"));
            ken.SetVariant(1, U(start));
            ken.SetVariant(2, U(quit));
            ken.SetVariant(3, U("東京都"));
            ken.SetVariant(4, U(code));
            ken.Post();
        }
        ken.Close();
    }
    struct Case
    {
        const char *month, *root;
        int gyomu, system;
        const char *city, *planYmd, *chikuKen;
    };
    // The month text settles the plan date and with it the period. "2024 4", with a blank for the
    // zero, and "202404" both become 20240401 and take the later rows. "20240301" is used as a
    // full date and falls into the earlier period. The unknown root Z99 gets 1, 101 and "99999" in
    // place of the tree master's values, while its district code still follows the date.
    const Case cases[] = {
        {"2024 4", nullptr, 3, 7, "22222", "20240401", "1300"},
        {"202404", nullptr, 3, 7, "22222", "20240401", "1300"},
        {"20240301", nullptr, 2, 5, "11111", "20240301", "1399"},
        {"202404", "Z99-------001", 1, 101, "99999", "20240401", "1300"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.month) + (c.root ? c.root : ""));
        const QString source = Edited(file, "new.xml", [&c](TXMLDoc &, TXMLNode *root) {
            SetElement(root, U("BUGAKARI_YYYYMM"), U(c.month));
            SetElement(root, U("KEN_CODE"), U("13"));
            if (c.root)
                SetElement(RowOf(root, "L0_NAME", "河川①"), U("MSYO_CODE"), U(c.root));
            // A second level-0 row names neither project nor class.
            TXMLNode *second = root->AppendChild(RowOf(root, "L0_NAME", "河川①")->CloneDeep());
            SetElement(second, U("L0_NAME"), U("別の河川"));
            SetElement(second, U("MSYO_CODE"), U("A09-------001"));
            // A machine row with its first class "G" keeps its corrections.
            TXMLNode *machine = RowAt(root, "L6_NAME", "クレーン", 5);
            SetElement(machine, U("KIKAIKBN1"), U("G"));
            SetElement(machine, U("KIKAIH2"), U("2"));
            TXMLNode *shifted = RowAt(root, "L6_NAME", "バックホウ", 5);
            // The import stores corrections 2, 3 and 5 one lower and stops at 0: 2 becomes 1, 4
            // becomes 3 and 0 stays 0. クレーン, with first class "G", keeps its 2.
            for (const auto &[tag, value] :
                 {std::pair{"KIKAIH2", "0"}, {"KIKAIH3", "2"}, {"KIKAIH5", "4"}})
                SetElement(shifted, U(tag), U(value));
        });
        // Takes away the open design, in later passes the one made by the pass before. With a
        // design still open the import would read the file into it and create none, hence the
        // check that follows.
        db.TblCTD->RemoveWork(db.UserId);
        ASSERT_FALSE(db.TblCTD->IsWorkOpen());
        Import(source);
        ASSERT_TRUE(db.TblCTD->IsWorkOpen());
        // The import leaves the new design open, so its id is taken from there; work still names
        // the design that was exported.
        const QString made = db.WorkId();
        auto a = WorkTable<TTblATW>(made);
        a->First();
        a->ReadRecord();
        const auto text = [&a](const char *f) { return a->GetString(a->IndexOfField(U(f))); };
        EXPECT_EQ(text("KOJIPLANYMD"), U(c.planYmd));
        EXPECT_EQ(a->GetSmallint(a->IndexOfField(U("GYOMUKUBN"))), c.gyomu);
        EXPECT_EQ(a->GetSmallint(a->IndexOfField(U("SYSTEMKUBN"))), c.system);
        EXPECT_EQ(text("JICHITAICODE"), U(c.city));
        EXPECT_EQ(text("CHIKUKENCODE"), U(c.chikuKen));
        EXPECT_EQ(text("KOJIJIGO"), U("河川①"));
        EXPECT_EQ(text("KOJIKUBNNAME"), U("共通仮設費（運搬費）"));
        EXPECT_EQ(text("KOJIKUBN"), U("B0101"));

        // Every created row takes the file's quantity as received, nothing entered.
        auto t = WorkTable<TTblTRW>(made);
        for (t->First(); !t->Eof(); t->Next()) {
            t->ReadRecord();
            if (t->GetString(trwMSYONAME) != U("天端"))
                continue;
            TXMLTag b;
            b.SetTagText(t->GetString(trwTREESANSIKI));
            TXMLNode *calc = b.FindNode(b.FindRoot(), {U("%blcalc")});
            // The received quantity keeps the six decimals of the file, 12.300000, where the
            // exporting design had 12.3 entered.
            EXPECT_EQ(b.ReadString(calc, U("%ren_plannum")), U("12.300000"));
            EXPECT_EQ(calc->FirstChildElement(U("%inp_plannum")), nullptr);
        }
        auto rows = WorkTable<TTblTLW>(made);
        const auto item = [&rows](const char *name, const char *key) {
            for (rows->First(); !rows->Eof(); rows->Next()) {
                rows->ReadRecord();
                // The name alone would not do, since バックホウ stands in more than one unit-price row;
                // the level picks the one to check.
                if (rows->GetString(tlwTANSLISTNAME) != U(name) ||
                    rows->GetSmallint(tlwTANSLISTLEVEL) != 6)
                    continue;
                TXMLTag b;
                b.SetTagText(rows->GetString(tlwTANSLISTSANSIKI));
                return b.ReadString(b.FindNode(b.FindRoot(), {U("%blst_data")}), U(key));
            }
            return U("(none)");
        };
        EXPECT_EQ(item("バックホウ", "%kikaih2"), U("0"));
        EXPECT_EQ(item("バックホウ", "%kikaih3"), U("1"));
        EXPECT_EQ(item("バックホウ", "%kikaih5"), U("3"));
        EXPECT_EQ(item("クレーン", "%kikaih2"), U("2"));
    }
}

// A copied row with the number 0 is new to the design but repeats the code of 天端. The user is then
// asked: No leaves the file as it is, Yes rewrites it with corrected sequences. With division "1"
// there is no question and no rewriting.
TEST_P(C33ImportTest, NewRowsThatRepeatACodeAskWhetherTheFileIsRepaired)
{
    ASSERT_NO_FATAL_FAILURE(BuildDesign());
    const QString base = Export33(U("base.xml"));
    const auto twice = [&](const char *name, const char *division) {
        return Edited(base, name, [division](TXMLDoc &, TXMLNode *root) {
            TXMLNode *under = RowOf(root, "L4_NAME", "天端");
            TXMLNode *row = root->InsertBefore(under->CloneDeep(), under);
            SetElement(row, U("L4_NAME"), U("複写"));
            SetElement(row, U("UNIQUESURYOKEISAN"), U("0"));
            SetElement(root, U("SEKI_KUBN"), U(division));
        });
    };
    struct Case
    {
        const char *division;
        MsgAnswer answer;
        bool asked, repaired;
    };
    for (const Case &c :
         {Case{"", MsgAnswer::No, true, false}, Case{"", MsgAnswer::Yes, true, true},
          Case{"1", MsgAnswer::Yes, false, false}}) {
        SCOPED_TRACE(std::string(c.division) + (c.answer == MsgAnswer::Yes ? " yes" : " no"));
        // The design must have the division of the file, or the import would refuse it before it
        // looks at the codes. The setting stays in the design, so this case comes last.
        if (*c.division) {
            ASSERT_NO_FATAL_FAILURE(SetAttributeDivision(c.division));
        }
        const QString file = twice("twice.xml", c.division);
        // Read after the edit and before the import, so any difference found later was made by the
        // import.
        const QByteArray exported = ReadAll(file);
        // The script keeps what it has shown from case to case; without clearing, the count of one
        // question would include earlier ones.
        script->shown.clear();
        script->answers = {c.answer};
        Import(file);
        EXPECT_EQ(script->shown.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(script->shown.front().text,
                      U("連携XMLデータの連番に誤りがあります、修正してよろしいですか？"));
        }
        const QByteArray now = ReadAll(file);
        EXPECT_EQ(now != exported, c.repaired);
        if (c.repaired) {
            // The rows of one names code carry a sequence each now.
            EXPECT_TRUE(now.startsWith("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>"));
            // The header says Shift_JIS, but names such as 河川① contain characters that only the
            // Windows variant of that encoding has, so the text is decoded with the variant.
            const QString text = QStringDecoder("windows-31j").decode(now);
            QStringList codes;
            for (const auto &m :
                 QRegularExpression(U("<MSYO_CODE>([^<]*)</MSYO_CODE>")).globalMatch(text))
                codes << m.captured(1);
            // removeDuplicates returns how many entries it took out, so 0 means that no code
            // occurs twice in the whole file.
            EXPECT_EQ(codes.removeDuplicates(), 0) << codes.join(u' ').toStdString();
        }
    }
}

// RIKKATUFLG, RIKKATUH and RIKKATUSCH of a row go to the labour items of the node, ZIKKATUH to its
// material coefficient. The file without ZIKKATUH is read first with the mode off and then with it
// on, because the first step expects the 1.3 that the second removes.
TEST_P(C33ImportTest, TheSupportSettingsCorrectionsAreReplacedOrRemoved)
{
    ASSERT_NO_FATAL_FAILURE(BuildDesign());
    // Gives the node a material coefficient before the export, so that its later absence shows a
    // removal and not an item that never existed.
    ASSERT_NO_FATAL_FAILURE(SetNodeItem(7, "%blst_data", "%st_zairyohoseikeisu", "1.3"));
    const QString file = Export33(U("base.xml"));
    const auto corrected = [&](const char *name, bool withMaterial) {
        return Edited(file, name, [withMaterial](TXMLDoc &, TXMLNode *root) {
            TXMLNode *row = RowOf(root, "L4_NAME", "基礎");
            SetElement(row, U("RIKKATUFLG"), U("1"));
            SetElement(row, U("RIKKATUH"), U("1.200000"));
            // The tag stands once per schedule entry, so the entries are added and not set.
            for (const char *at : {"08:00", "17:00"})
                AddElement(row, U("RIKKATUSCH"), U(at));
            if (!withMaterial)
                RemoveElement(row, U("ZIKKATUH"));
        });
    };
    // Collects the entries in their stored order, repeated ones included, so both a wrong order
    // and a doubled schedule would show.
    const auto schedule = [&] {
        auto t = WorkTable<TTblTRW>(work);
        EXPECT_TRUE(t->FindKey({7}));
        t->ReadRecord();
        TXMLTag b;
        b.SetTagText(t->GetString(trwTREESANSIKI));
        TXMLNode *data = b.FindNode(b.FindRoot(), {U("%blst_data")});
        QStringList entries;
        for (TXMLNode *n = b.FindNode(data, {U("%st_roumusch")}); n; n = b.NextNode(n))
            entries << b.GetNodeText(n).value_or(QString());
        return entries;
    };
    // Off: no correction of the file is read.
    settings.HandoverSupportMode = false;
    Import(corrected("off.xml", false));
    EXPECT_EQ(Node(7, "%blst_data", "%st_roumuhoseirtu"), U("(missing)"));
    EXPECT_EQ(Node(7, "%blst_data", "%st_zairyohoseikeisu"), U("1.3"));
    // On: replaced, a missing element removes its item, the schedule is not repeated.
    settings.HandoverSupportMode = true;
    // The second pass finds the two entries of the first already stored; adding to them would give
    // four.
    for (int twice = 0; twice < 2; ++twice)
        Import(corrected("on.xml", false));
    EXPECT_EQ(Node(7, "%blst_data", "%st_roumuhoseikbn"), U("1"));
    EXPECT_EQ(Node(7, "%blst_data", "%st_roumuhoseirtu"), U("1.200000"));
    EXPECT_EQ(Node(7, "%blst_data", "%st_zairyohoseikeisu"), U("(missing)"));
    // The outer parentheses keep the comma in the braced list from splitting the arguments of the
    // macro.
    EXPECT_EQ(schedule(), (QStringList{U("08:00"), U("17:00")}));
}

// TEST_P defines patterns that run only once the suite is instantiated, here for the back ends.
ZQ_DB_TEST_SUITE(C33ImportTest);

} // namespace
