// The C34 hand-over export on both back ends: a design of every kind of row written byte for
// byte as the estimating system reads it, the same file again on a second export, what the
// export stores in the design, and a target that cannot be written.
#include "C34Fixture.h"

namespace {

using namespace c34test;

class C34ExportTest : public C34DesignTest
{
};

TEST_P(C34ExportTest, TheDesignIsWrittenAsTheHandOverFileAndAgainTheSame)
{
    ASSERT_NO_FATAL_FAILURE(BuildDesign());
    db.Modified = false;
    const QByteArray first = ReadAll(Export(QStringLiteral("first.xml")));
    EXPECT_TRUE(db.Modified);
    const QByteArray golden = ReadAll(QStringLiteral(ZQ_HANDOVER_DATA "/c34-export.xml"));
    EXPECT_EQ(first, golden) << first.toStdString();
    // What the first export stored is found again: the same bytes.
    EXPECT_EQ(ReadAll(Export(QStringLiteral("second.xml"))), first);
}

TEST_P(C34ExportTest, WhatWasHandedOverStaysInTheDesign)
{
    ASSERT_NO_FATAL_FAILURE(BuildDesign());
    const QString file = Export(QStringLiteral("kept.xml"));
    const auto sekisan = [](TMyTbl &t, int field, const char *item) {
        TXMLTag doc;
        doc.SetTagText(t.GetString(field));
        return doc.ReadString(doc.FindNode(doc.FindRoot(), {U("%blsekisan")}), U(item));
    };
    auto tree = WorkTable<TTblTRW>(work);
    ASSERT_TRUE(tree->FindKey({7}));
    tree->ReadRecord();
    EXPECT_EQ(double(tree->GetFloat(trwKONKPLANNUM)), 8.255);
    EXPECT_EQ(sekisan(*tree, trwTREESANSIKI, "%out_konk_num"), U("8.255"));
    EXPECT_EQ(sekisan(*tree, trwTREESANSIKI, "%out_zenk_num"), U("4.127250"));
    // An entered plan quantity is handed over as it is and is not replaced.
    ASSERT_TRUE(tree->FindKey({8}));
    tree->ReadRecord();
    EXPECT_EQ(tree->GetFloat(trwKONKPLANNUM), 0);
    EXPECT_EQ(sekisan(*tree, trwTREESANSIKI, "%out_konk_num"), U("12.3"));
    auto rows = WorkTable<TTblTLW>(work);
    ASSERT_TRUE(rows->FindKey({101}));
    rows->ReadRecord();
    EXPECT_EQ(rows->GetFloat(tlwTANSPLANNUM), 2.25L);
    EXPECT_EQ(sekisan(*rows, tlwTANSLISTSANSIKI, "%uniq_suryo"), U("11"));
    auto attributes = WorkTable<TTblATW>(work);
    attributes->First();
    attributes->ReadRecord();
    TXMLTag settings;
    settings.SetTagText(attributes->GetString(atwKojiSansiki));
    TXMLNode *env = settings.FindNode(settings.FindRoot(), {U("%blenv")});
    EXPECT_EQ(settings.ReadString(env, U("%sekrenfilename")), U("kept.xml"));
    EXPECT_EQ(QDir::fromNativeSeparators(settings.ReadString(env, U("%sekrenfilepath"))),
              QFileInfo(file).absolutePath() + QLatin1Char('/'));
}

TEST_P(C34ExportTest, AFileThatCannotBeWrittenGivesTheWriteMessageAndKeepsTheDesignsChanges)
{
    ASSERT_NO_FATAL_FAILURE(BuildDesign());
    // A file where the folder should be: nothing can be made under it.
    const QString blocker = folder.filePath(QStringLiteral("blocker"));
    {
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    const QString target = blocker + QStringLiteral("/out.xml");
    db.Modified = false;
    try {
        Export(QStringLiteral("blocker/out.xml"));
        ADD_FAILURE() << "no error";
    } catch (const EZQError &e) {
        EXPECT_EQ(e.Message(), U("\"%1\"の書き込みに失敗しました。").arg(target));
    }
    EXPECT_EQ(ReadAll(blocker), QByteArray("keep"));
    // The numbers and quantities stored before the file failed are the design's now.
    EXPECT_TRUE(db.Modified);
    auto tree = WorkTable<TTblTRW>(work);
    ASSERT_TRUE(tree->FindKey({7}));
    tree->ReadRecord();
    EXPECT_EQ(double(tree->GetFloat(trwKONKPLANNUM)), 8.255);
}

TEST_P(C34ExportTest, RowsOfADeletedSheetAreNotHandedOver)
{
    ASSERT_NO_FATAL_FAILURE(BuildDesign());
    {
        auto t = WorkTable<TTblSLW>(work);
        t->SelectIndex(0);
        ASSERT_TRUE(t->FindKey({90}));
        t->ReadRecord();
        t->Edit();
        t->SetInteger(slwDELCOUNT, 1);
        t->Post();
    }
    TXMLTag doc;
    doc.LoadXMLFile(Export(QStringLiteral("deleted.xml")));
    doc.SetRootName(QStringLiteral("RENKEI_KANRI"));
    QStringList names;
    for (TXMLNode *row = doc.FindNode(doc.FindRoot(), {U("RENKEI_DATA")}); row;
         row = doc.NextNode(row)) {
        const int level = doc.ReadInteger(row, U("TREE_LEVEL"));
        names << doc.ReadString(row, QStringLiteral("L%1_NAME").arg(level >= 5 ? 6 : level));
        if (doc.ReadString(row, U("L4_NAME")) == U("基礎")) {
            EXPECT_EQ(doc.FindNode(row, {U("UKOUSEI")}), nullptr);
        }
    }
    EXPECT_EQ(names, (QStringList{U("河川①"), U("護岸工事～その1"), U("護岸工"), U("ブロック積"),
                                  U("基礎"), U("天端"), U("換算"), U("共通仮設費"),
                                  U("共通仮設費（運搬費）"), U("運搬費")}));
}

TEST_P(C34ExportTest, TheProductivityDateWritesJanuaryToMarchWithABlank)
{
    const struct
    {
        const char *date, *written;
    } cases[] = {{"20240215", "2024 2"}, {"20240410", "202404"}, {"20241205", "202412"}};
    for (const auto &c : cases) {
        auto t = WorkTable<TTblATW>(work);
        t->First();
        t->ReadRecord();
        t->Edit();
        t->SetString(t->IndexOfField(U("KOJIBUGAKYMD")), U(c.date));
        t->Post();
        TXMLTag doc;
        doc.LoadXMLFile(Export(QStringLiteral("%1.xml").arg(U(c.date))));
        doc.SetRootName(QStringLiteral("RENKEI_KANRI"));
        EXPECT_EQ(doc.ReadString(doc.FindRoot(), U("BUGAKARI_YYYYMM")), U(c.written)) << c.date;
        // Without rows the file holds the header alone.
        EXPECT_EQ(doc.CountNodes(doc.FindRoot(), U("RENKEI_DATA")), 0);
    }
}

TEST_P(C34ExportTest, ANodesSheetIsFoundInItsListAndInTheWorkOrMade)
{
    ASSERT_NO_FATAL_FAILURE(BuildDesign());
    TSekRenC34 job(db, TPremiumRates{});
    TTrObj node;
    node.TrNo = 7;
    node.TrLvl = 4;
    TLsObj stored;
    EXPECT_TRUE(job.FindStoredSheet(node, stored, 0x4A1000));
    EXPECT_EQ(stored.LsNo, 90);
    EXPECT_EQ(SheetKindBase(stored.LsTyp), 0x4A1000);
    // Not in the node's list yet: added there, found in the work table.
    TLsObj *sheet = nullptr;
    EXPECT_FALSE(job.EnsureNodeSheet(node, sheet, 0x4A1000));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->LsNo, 90);
    TLsObj *again = nullptr;
    EXPECT_TRUE(job.EnsureNodeSheet(node, again, 0x4A1000));
    EXPECT_EQ(again, sheet);
    // A node without one gets a new sheet in the work.
    TTrObj bare;
    bare.TrNo = 9;
    bare.TrLvl = 4;
    TLsObj *made = nullptr;
    EXPECT_FALSE(job.EnsureNodeSheet(bare, made, 0x4A1000));
    TLsObj found;
    ASSERT_TRUE(job.FindStoredSheet(bare, found, 0x4A1000));
    EXPECT_EQ(found.LsNo, made->LsNo);
}

ZQ_DB_TEST_SUITE(C34ExportTest);

} // namespace
