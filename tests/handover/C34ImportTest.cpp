// The C34 hand-over import on both back ends: a design's own file read back into it changes
// only what the hand-over writes and settles after one round trip; files of another revision,
// division or shape change nothing; a file read without an open design builds a new one.
#include "C34Fixture.h"

namespace {

using namespace c34test;

// Runs the shared import helpers against TSekRenC34. Import works on whatever design is open in
// db, and makes a new one when none is.
class C34ImportTest : public HandoverImportTest
{
protected:
    QString TreeCode(qint32 no)
    {
        auto t = WorkTable<TTblTRW>(work);
        EXPECT_TRUE(t->FindKey({no}));
        t->ReadRecord();
        return t->GetString(trwMSYOCODE);
    }
    void Import(const QString &file) override
    {
        // A job for each import: whatever one import leaves for the next has to be in the
        // database.
        TSekRenC34 job(db, TPremiumRates{});
        job.ImportFile(file);
    }
};

// The first import may still rewrite records, so only the counts, the tree and the plans are
// checked after it. From the second import on, both the work and the exported bytes have to stay
// the same.
TEST_P(C34ImportTest, ADesignsOwnFileSettlesAfterOneRoundTrip)
{
    ASSERT_NO_FATAL_FAILURE(BuildDesign());
    // Counted before the export and import, for the check below that no row was added. std::move
    // is only a cast here, to fit the parameter of Rows.
    const auto nodes = Rows(std::move(*WorkTable<TTblTRW>(work)));
    const auto units = Rows(std::move(*WorkTable<TTblTLW>(work)));
    const QString first = Export(U("first.xml"));
    const QByteArray firstBytes = ReadAll(first);
    Import(first);
    EXPECT_EQ(ReadAll(first), firstBytes); // read through a copy, left as it was
    // Every row found its own record: nothing was added.
    EXPECT_EQ(Rows(std::move(*WorkTable<TTblTRW>(work))), nodes);
    EXPECT_EQ(Rows(std::move(*WorkTable<TTblTLW>(work))), units);
    const auto tree = Tree(work);
    EXPECT_EQ(tree.at(U("基礎")), std::make_tuple(4, U("ブロック積"), 0, 1));
    EXPECT_EQ(std::get<1>(tree.at(U("運搬費"))), U("共通仮設費（運搬費）"));
    EXPECT_EQ(std::get<1>(tree.at(U("共通仮設費（運搬費）"))), U("河川①"));
    // A quantity that came back as it was handed over leaves the plan as the user had it.
    const auto plans = [this](qint32 no) {
        // Reads a node's two plan items: %inp_plannum, as the user entered it, and %ren_plannum,
        // as a file brought it back. An absent item reads as "-", which keeps it apart from one
        // that is there but empty.
        auto t = WorkTable<TTblTRW>(work);
        EXPECT_TRUE(t->FindKey({no}));
        t->ReadRecord();
        TXMLTag b;
        b.SetTagText(t->GetString(trwTREESANSIKI));
        TXMLNode *calc = b.FindNode(b.FindRoot(), {U("%blcalc")});
        return std::pair{b.GetNodeText(calc, U("%inp_plannum")).value_or(U("-")),
                         b.GetNodeText(calc, U("%ren_plannum")).value_or(U("-"))};
    };
    EXPECT_EQ(plans(7), std::pair(U("-"), U("-")));
    EXPECT_EQ(plans(8), std::pair(U("12.3"), U("-")));
    EXPECT_EQ(TreeCode(7), U("E010201011"));

    const QString second = Export(U("second.xml"));
    Import(second);
    // Taken after the second import and not the first, as this is the state that a further round
    // trip must reproduce.
    const QString settled = DumpWork(work);
    const QByteArray secondBytes = ReadAll(second);
    Import(Export(U("third.xml")));
    EXPECT_EQ(DumpWork(work), settled);
    // Latin-1 maps each byte to one character, so this still compares byte for byte and a failure
    // prints as text.
    EXPECT_EQ(QString::fromLatin1(ReadAll(folder.filePath(U("third.xml")))),
              QString::fromLatin1(secondBytes));

    // A changed one is the plan now, in place of the entered one.
    Import(Edited(second, "changed.xml", [](TXMLDoc &, TXMLNode *root) {
        // 12.3 was handed over and 13.5 comes back, so the quantity counts as changed:
        // %ren_plannum takes it and %inp_plannum goes.
        SetElement(RowOf(root, "L4_NAME", "天端"), U("MSTSURYO"), U("13.5"));
    }));
    EXPECT_EQ(plans(8), std::pair(U("-"), U("13.5")));
}

// Each case must be refused with its own message and leave both the work and the file as they
// were.
TEST_P(C34ImportTest, AFileThatDoesNotFitChangesNothing)
{
    ASSERT_NO_FATAL_FAILURE(BuildDesign());
    const QString file = Export(U("base.xml"));
    // Dumped after the export, because the export itself stores numbers and quantities in the
    // design.
    const QString before = DumpWork(work);
    const QString notConnected = U("工種体系データの接続情報に誤りがあります。\r\n連携XMLデータの内"
                                   "容を確認してください。(%1)");
    const QString garbage = folder.filePath(U("garbage.xml"));
    {
        // The elements are never closed, so this is not well-formed XML. The block closes the file
        // before the import opens it.
        QFile f(garbage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<RENKEI_KANRI><KOJI_CODE>");
    }
    // Filled by the orphan edit while the table below is being built. That case has an empty
    // message, which tells the loop to put this number into the connection message.
    QString orphan;
    struct Case
    {
        QString file, message;
    };
    // The design is at revision 2, so HENKOU_SU 3 cannot belong to it. Every Edited call starts
    // from the same good export, so each file differs from it only by its own change.
    const Case cases[] = {
        {garbage, NotHandoverFileText(garbage)},
        {Edited(file, "revision.xml",
                [](TXMLDoc &, TXMLNode *root) { SetElement(root, U("HENKOU_SU"), U("3")); }),
         U("この連携XMLデータは、異なる変更回数のためインポートできません。\r\n"
           "連携XMLデータの内容を確認してください。")},
        {Edited(file, "division.xml",
                [](TXMLDoc &, TXMLNode *root) { SetElement(root, U("SEKI_KUBN"), U("1")); }),
         U("この連携XMLデータは、設計書区分が異なるためインポートできません。\r\n"
           "連携XMLデータの内容を確認してください。")},
        // Items whose parent is not in the file: they belong nowhere.
        {Edited(file, "orphan.xml",
                [&orphan](TXMLDoc &, TXMLNode *root) {
                    // Without its level 3 row, the level 4 items below it have no parent left. The
                    // message is expected to name the first of them, 基礎.
                    RowOf(root, "L3_NAME", "ブロック積")->Detach();
                    orphan = ElementText(RowOf(root, "L4_NAME", "基礎"), U("UNIQUESURYOKEISAN"));
                }),
         QString()},
        {Edited(file, "deep.xml",
                [](TXMLDoc &, TXMLNode *root) {
                    // A level far beyond those in use. The number is set to 77 so that the message
                    // can be written down in advance.
                    TXMLNode *row = RowOf(root, "L6_NAME", "諸雑費");
                    SetElement(row, U("TREE_LEVEL"), U("2000000"));
                    SetElement(row, U("UNIQUESURYOKEISAN"), U("77"));
                }),
         notConnected.arg(77)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const QByteArray bytes = ReadAll(c.file);
        // The number goes through toInt because the message shows it as a plain integer, however
        // the file writes it.
        EXPECT_EQ(Refused(c.file),
                  c.message.isEmpty() ? notConnected.arg(orphan.toInt()) : c.message);
        EXPECT_EQ(DumpWork(work), before);
        EXPECT_EQ(ReadAll(c.file), bytes);
    }
}

// Covers the three outcomes for a record: found by number or by path, inserted because nothing
// matches, or kept but unpicked because the file no longer has it.
TEST_P(C34ImportTest, RowsAreMatchedByNumberThenPathNewOnesInsertedAndAbsentOnesUnpicked)
{
    ASSERT_NO_FATAL_FAILURE(BuildDesign());
    const QString file = Export(U("base.xml"));
    const QString changed = Edited(file, "changed.xml", [](TXMLDoc &, TXMLNode *root) {
        // 天端 carries the number of 基礎: matched by its path instead.
        SetElement(RowOf(root, "L4_NAME", "天端"), U("UNIQUESURYOKEISAN"),
                   ElementText(RowOf(root, "L4_NAME", "基礎"), U("UNIQUESURYOKEISAN")));
        // 換算 is no longer handed back.
        TXMLNode *gone = RowOf(root, "L4_NAME", "換算");
        gone->Detach();
        // A new unit-price row under バックホウ運転, whose marks of the composition go.
        TXMLNode *under = RowOf(root, "L6_NAME", "バックホウ");
        // Inserting before the next sibling puts the copy right after the original. The deep copy
        // keeps the level and the other elements, so it belongs to the same parent.
        TXMLNode *added = root->InsertBefore(under->CloneDeep(), under->NextSibling());
        SetElement(added, U("L6_NAME"), U("追加機械"));
        SetElement(added, U("TANKA_CODE"), U("M7007"));
        // With the number it was copied with, the new row would compete with the original for
        // record 104.
        SetElement(added, U("UNIQUESURYOKEISAN"), U("5000"));
    });
    {
        auto t = WorkTable<TTblTLW>(work);
        ASSERT_TRUE(t->FindKey({103}));
        t->ReadRecord();
        // Checks that the mark is there beforehand; otherwise its absence after the import would
        // prove nothing.
        ASSERT_TRUE(t->GetString(tlwTANSLISTSANSIKI).contains(U("%st_jmd5")));
    }
    Import(changed);
    // Tree leaves out deleted rows and at() throws for a missing name, so reading 換算 also shows
    // that its record was not marked deleted.
    const auto tree = Tree(work);
    EXPECT_EQ(std::get<3>(tree.at(U("基礎"))), 1);
    EXPECT_EQ(std::get<3>(tree.at(U("天端"))), 1);
    EXPECT_EQ(std::get<3>(tree.at(U("換算"))), 0); // kept, unpicked
    auto t = WorkTable<TTblTLW>(work);
    EXPECT_EQ(t->CountRecords(U("TANSLISTNAME = ?"), {U("追加機械")}), 1);
    ASSERT_TRUE(t->FindKey({103}));
    t->ReadRecord();
    EXPECT_FALSE(t->GetString(tlwTANSLISTSANSIKI).contains(U("%st_jmd5")));
    // The new row must not have been written over the record of the row it was copied from.
    ASSERT_TRUE(t->FindKey({104}));
    t->ReadRecord();
    EXPECT_EQ(t->GetString(tlwTANSLISTNAME), U("バックホウ"));
}

// Answering No has to leave the file alone, and answering Yes has to rewrite it. In both cases the
// question is asked exactly once.
TEST_P(C34ImportTest, RepeatedNumbersAskWhetherTheFileIsRepaired)
{
    ASSERT_NO_FATAL_FAILURE(BuildDesign());
    // The file holds one number twice, and so does the design meanwhile.
    const QString file =
        Edited(Export(U("numbers.xml")), "twice.xml", [](TXMLDoc &, TXMLNode *root) {
            SetElement(RowOf(root, "L4_NAME", "天端"), U("UNIQUESURYOKEISAN"),
                       ElementText(RowOf(root, "L4_NAME", "基礎"), U("UNIQUESURYOKEISAN")));
        });
    const QByteArray exported = ReadAll(file);
    // Gives node 8 the number of node 7 in the design as well. It runs before each import, since
    // the one before may have stored other numbers.
    const auto repeat = [this] {
        auto t = WorkTable<TTblTRW>(work);
        ASSERT_TRUE(t->FindKey({7}));
        t->ReadRecord();
        TXMLTag b;
        b.SetTagText(t->GetString(trwTREESANSIKI));
        const QString number =
            b.ReadString(b.FindNode(b.FindRoot(), {U("%blsekisan")}), U("%uniq_suryo"));
        ASSERT_TRUE(t->FindKey({8}));
        t->ReadRecord();
        b.SetTagText(t->GetString(trwTREESANSIKI));
        b.WriteString(b.ForceNode(b.ForceRoot(), {U("%blsekisan")}), number, U("%uniq_suryo"));
        t->Edit();
        t->SetString(trwTREESANSIKI, b.GetTagText());
        t->Post();
    };
    // No comes first because it leaves the file as it was, so the round with Yes still starts from
    // the repeated numbers.
    for (const MsgAnswer answer : {MsgAnswer::No, MsgAnswer::Yes}) {
        ASSERT_NO_FATAL_FAILURE(repeat());
        // Cleared so that the count below covers this import alone.
        script->shown.clear();
        script->answers = {answer};
        Import(file);
        ASSERT_EQ(script->shown.size(), 1u);
        EXPECT_EQ(script->shown.front().caption, U("警告"));
        EXPECT_EQ(script->shown.front().text,
                  U("連携XMLデータの連番に誤りがあります、修正してよろしいですか？"));
        const QByteArray now = ReadAll(file);
        if (answer == MsgAnswer::No) {
            EXPECT_EQ(now, exported);
        } else {
            // The repaired file is written back under the same name, with its encoding declared as
            // MS932.
            EXPECT_TRUE(now.startsWith("<?xml version=\"1.0\" encoding=\"MS932\"?>"));
            EXPECT_NE(now, exported);
        }
    }
}

// Builds a design from the file alone and compares it with the one the file came from, after that
// one has been removed.
TEST_P(C34ImportTest, WithoutAnOpenDesignTheFileBecomesANewOne)
{
    ASSERT_NO_FATAL_FAILURE(BuildDesign());
    const QString file = Edited(Export(U("base.xml")), "new.xml", [](TXMLDoc &, TXMLNode *root) {
        // A picked row makes its ancestors picked; its own parent is not.
        SetElement(RowOf(root, "L1_NAME", "護岸工事～その1"), U("SENTAKUSIGN"), U("0"));
        SetElement(RowOf(root, "L2_NAME", "護岸工"), U("SENTAKUSIGN"), U("0"));
        SetElement(root, U("BUGAKARI_YYYYMM"), U("2024 3"));
    });
    // SetUp left a work open, and with it the import would update that design instead of making a
    // new one.
    db.TblCTD->RemoveWork(db.UserId);
    ASSERT_FALSE(db.TblCTD->IsWorkOpen());
    Import(file);
    ASSERT_TRUE(db.TblCTD->IsWorkOpen());
    // The new work has its own number; the work member still names the removed one.
    const QString made = db.WorkId();

    const auto tree = Tree(made);
    EXPECT_EQ(tree.size(), 9u); // no node for the row above the common temporary costs
    // The order is the reverse of the source design, where the common temporary costs were 0 and
    // 護岸工事 was 1.
    EXPECT_EQ(tree.at(U("共通仮設費（運搬費）")), std::make_tuple(1, U("河川①"), 1, 1));
    EXPECT_EQ(tree.at(U("護岸工事～その1")), std::make_tuple(1, U("河川①"), 0, 1));
    EXPECT_EQ(std::get<3>(tree.at(U("護岸工"))), 1);
    EXPECT_EQ(std::get<2>(tree.at(U("天端"))), 1);
    EXPECT_EQ(std::get<2>(tree.at(U("換算"))), 2);

    auto a = WorkTable<TTblATW>(made);
    a->First();
    a->ReadRecord();
    EXPECT_EQ(a->GetString(a->IndexOfField(U("KOJIPLANYMD"))), U("20240301"));
    EXPECT_EQ(a->GetSmallint(a->IndexOfField(U("GYOMUKUBN"))), 1);
    EXPECT_EQ(a->GetString(a->IndexOfField(U("JICHITAICODE"))), U("99999"));
    EXPECT_EQ(a->GetString(a->IndexOfField(U("KOJINAME"))), U("堤防①改修工事"));
    // The top's four sheets, each node's own, a general sheet row per item and the price sheet.
    EXPECT_EQ(Rows(std::move(*WorkTable<TTblSLW>(made)), U("TREENO = 0 And DELCOUNT = 0")), 4);
    // One for each of the three level 4 items: 基礎, 天端 and 換算. Only 基礎 had price rows, hence the
    // single level 0 row checked next.
    EXPECT_EQ(Rows(std::move(*WorkTable<TTblCLW>(made))), 3);
    EXPECT_EQ(Rows(std::move(*WorkTable<TTblTLW>(made)), U("TANSLISTLEVEL = 0")), 1);
    // Rows not picked up were not handed over (nor their children).
    EXPECT_EQ(Rows(std::move(*WorkTable<TTblTLW>(made)), U("TANSLISTLEVEL > 0")), 7);
}

TEST_P(C34ImportTest, ANewDesignThatFailsLeavesNoWork)
{
    ASSERT_NO_FATAL_FAILURE(BuildDesign());
    const QString file = Edited(Export(U("base.xml")), "bad.xml", [](TXMLDoc &, TXMLNode *root) {
        // The level is changed in a price row and not in the header, so the file still loads as a
        // hand-over file and is refused for its rows.
        SetElement(RowOf(root, "L6_NAME", "諸雑費"), U("TREE_LEVEL"), U("-5"));
    });
    db.TblCTD->RemoveWork(db.UserId);
    // Counted after the removal, and with "1 = 1" in place of the DELCOUNT condition, so that a
    // work left behind shows even if it is marked deleted.
    const int works = Rows(TTblCTD(&db), U("1 = 1"));
    EXPECT_FALSE(Refused(file).isEmpty());
    EXPECT_FALSE(db.TblCTD->IsWorkOpen());
    EXPECT_EQ(Rows(TTblCTD(&db), U("1 = 1")), works);
}

TEST_P(C34ImportTest, AHeaderAloneMakesTheDesignsTopWithWaterworksCodes)
{
    const QString file = folder.filePath(U("header.xml"));
    {
        TXMLDoc doc;
        PrepareHandoverDocument(doc);
        // PrepareHandoverDocument has already made the root, so the header elements can be added
        // to it directly.
        TXMLNode *root = doc.FindRoot();
        AddElement(root, U("KOJI_CODE"), U("W-1"));
        AddElement(root, U("SEKISAN_KOJI_NAME"), U("配水管布設"));
        AddElement(root, U("HENKOU_SU"), U("0"));
        SaveHandoverDocument(doc, file);
    }
    db.TblCTD->RemoveWork(db.UserId);
    // Import is not used here because the waterworks setting has to be made on the job before
    // ImportFile runs.
    TSekRenC34 job(db, TPremiumRates{});
    job.SetWaterworks(true);
    job.ImportFile(file);
    const QString made = db.WorkId();
    auto a = WorkTable<TTblATW>(made);
    a->First();
    a->ReadRecord();
    EXPECT_EQ(a->GetString(atwKojiCode), U("W-1"));
    EXPECT_EQ(a->GetString(a->IndexOfField(U("KOJINAME"))), U("配水管布設"));
    // The same field is 1 in a design made without the waterworks setting.
    EXPECT_EQ(a->GetSmallint(a->IndexOfField(U("GYOMUKUBN"))), 9);
    EXPECT_EQ(a->GetSmallint(a->IndexOfField(U("SYSTEMKUBN"))), 101);
    EXPECT_EQ(Rows(std::move(*WorkTable<TTblTRW>(made))), 0);
    // The four sheets of the top do not depend on any node: a design made from a file with rows
    // has the same four under TREENO 0.
    EXPECT_EQ(Rows(std::move(*WorkTable<TTblSLW>(made))), 4);
}

ZQ_DB_TEST_SUITE(C34ImportTest);

} // namespace
