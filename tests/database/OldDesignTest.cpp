// Design files of the oldest data versions, written by hand in the table-file layouts of their
// version: read into a work, converted through the whole chain and opened.
#include "ControllerFixture.h"
#include "database/DbTblTool.h"
#include "database/SampleMasters.h"
#include "database/WorkTableFiles.h"
#include "foundation/Cp932.h"

#include <QDir>
#include <QTemporaryDir>

using namespace zq;
using namespace zqtest;

namespace {

const QString kWork = QStringLiteral("0003");

// The text at a path of a stored document; "<none>" when the element is missing.
QString At(const QString &tagText, const QStringList &path)
{
    TXMLTag doc;
    doc.SetTagText(tagText);
    TXMLNode *n = doc.FindNode(doc.FindRoot(), path);
    return n ? doc.ReadText(n, QString()) : QStringLiteral("<none>");
}

class OldDesignTest : public zqtest::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        CreateStoredSchema(Db());
        CreateMasterSchema(Db());
        db.FormulaServices = std::make_unique<TFormulaServices>();
        ASSERT_TRUE(
            db.TMyDb::Connect(AliasName, Owner, QString::fromLocal8Bit(qgetenv("ZQ_TEST_PG_USER")),
                              QString::fromLocal8Bit(qgetenv("ZQ_TEST_PG_PASSWORD")), false));
        db.UserId = QStringLiteral("tester");
        CreateWorkSchema(db, kWork);
        Db().Run(QStringLiteral("INSERT INTO CONTROLDAT (USERID, FILEID, WORKID, DATAID, CONTSTUT, "
                                "HNKOFLAG) VALUES ('tester', 1, ?, 1, 0, 0)"),
                 {kWork});
        QDir().mkpath(dir.filePath(QStringLiteral("EXT")));
    }
    void TearDown() override
    {
        db.Close();
        DbTest::TearDown();
    }
    // A table file of the design's folder, in the design file's code page.
    void File(const char *name, const char *csv)
    {
        QFile out(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(Cp932Encode(QString::fromUtf8(csv)));
    }
    // A side file: tag-text lines, each ended by CR LF.
    void Side(const char *name, std::initializer_list<const char *> lines)
    {
        QFile out(dir.filePath(QStringLiteral("EXT/") + QString::fromLatin1(name)));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        for (const char *line : lines)
            out.write(Cp932Encode(QString::fromUtf8(line) + QStringLiteral("\r\n")));
    }
    // What the design-file reader does: every table file into the work, then the conversions
    // above the file's data version.
    void Read(quint32 number)
    {
        const TDBVerList version{number, QString(), QString(), QString()};
        const QString path = dir.path() + QLatin1Char('/');
        TDbTblTool tool(&db);
        tool.SetWorkNo(kWork);
        QString file;
        {
            TPooledTable<TTblATW> at(tool, std::nullopt, true);
            ImportATW(*at, &tool, version, file, QString(), path);
            at->Append();
            at->WriteRecord();
            at->Post();
        }
        TPooledTable<TTblTRW> tr(tool, std::nullopt, true);
        ImportTRW(*tr, &tool, version, path, file);
        TPooledTable<TTblSLW> sl(tool, std::nullopt, true);
        ImportSLW(*sl, &tool, version, path, file);
        TPooledTable<TTblCLW> cl(tool, std::nullopt, true);
        ImportCLW(*cl, &tool, version, path, file);
        TPooledTable<TTblFGW> fg(tool, std::nullopt, true);
        ImportFGW(*fg, &tool, version, nullptr, path, file);
        TPooledTable<TTblAHW> ah(tool, std::nullopt, true);
        ImportAHW(*ah, &tool, version, path, file);
        TPooledTable<TTblEXW> ex(tool, std::nullopt, true);
        ImportEXW(*ex, &tool, version, nullptr, path, file);
        db.UpgradeWork(version, kWork, false);
    }
    // A field of the row Key (by the primary index) of the work table T, as text.
    template <class T> QString Get(const QVariant &key, const char *field)
    {
        T t(&db);
        t.DeclareWork(kWork);
        t.Open();
        t.SelectIndex(0);
        if (!t.FindKey({key}))
            return QStringLiteral("<no row>");
        return t.GetVariant(t.IndexOfField(QString::fromLatin1(field))).toString();
    }
    // The sheets of a node as "kind name", in sheet order, live ones only.
    QStringList SheetsOf(int treeNo)
    {
        TTblSLW t(&db);
        t.DeclareWork(kWork);
        t.Open();
        t.SelectIndex(1);
        t.SetRange({0, treeNo}, {0, treeNo});
        QStringList out;
        for (t.First(); !t.Eof(); t.Next())
            if (t.GetInteger(slwDELCOUNT) == 0)
                out << t.GetString(slwSUMLISTKUBN) + QLatin1Char(' ') + t.GetString(slwLISTNAME);
        return out;
    }

    // The design's settings document.
    const TXMLTag *AttributeDoc()
    {
        m_at = std::make_unique<TTblATW>(&db);
        m_at->DeclareWork(kWork);
        m_at->Open();
        m_at->First();
        return m_at->GetXML(atwKojiSansiki);
    }

    TDbZQ db;
    QTemporaryDir dir;

private:
    std::unique_ptr<TTblATW> m_at;
};

// A design of data version 0x21000: the first block structure is built (Upgrade30000), then
// every later conversion runs, and the design opens.
TEST_P(OldDesignTest, Version0x21000ConvertsThroughTheWholeChainAndOpens)
{
    // Below 0x22000 the attribute record has no settings document.
    File("ATW.CSV", "K21,旧道路,設計事務所,D01,道路改良,G1,県,市,課,土木事務所,19990401,90,属性,"
                    "摘要,19990301,19990302,0,u1,3\r\n");
    // Nodes: 1 (level 2), 2 (level 3 under 1), 3 (level 4 under 2), 4 (under a node that is
    // gone).
    File("TRW.CSV", "1,0,0,0,1,,D0100,土工,,式,TRD1.txt,0,1,0,1,0,,,,\r\n"
                    "2,0,1,0,1,,D0110,掘削工,,m3,TRD2.txt,0,100,0,100,0,,,,V\r\n"
                    "3,0,1,2,1,,D0111,掘削,規格,m3,TRD3.txt,0,100,0,100,0,,,,\r\n"
                    "4,0,98,99,1,,D0999,迷子,,m3,,0,1,0,1,0,,,,\r\n");
    Side("TRD1.txt",
         {"%amcal=1", "%aketa=0", "%skh", "%att", "%atc=5", "/%att", "/%skh", "%utc=単位"});
    Side("TRD2.txt", {"%amcal=2", "%aketa=1", "%smcal=3", "%sketa=2", "%cmcal=0", "%cketa=3"});
    Side("TRD3.txt", {"%amcal=4", "%aketa=2", "%seko=掘削", "%kdr=3", "/%seko", "%genk",
                      "%tnk=1200", "/%genk"});
    // Sheets: an average-section sheet, a general sheet, a volume tally (order 0), a sheet of the
    // lost node and a unit-quantity sheet.
    File("SLW.CSV", "10,2,V,1,平均断面,,0,,12.5,\r\n"
                    "11,2,G,2,一般,,0,,0,\r\n"
                    "12,2,V,0,集計,,0,,0,\r\n"
                    "13,4,V,1,迷子の表,,0,,0,\r\n"
                    "14,2,U,3,単位,,0,,0,\r\n");
    File("CLW.CSV", "100,10,V,1,No.1,,0,12.5,,CLD100.txt,\r\n"
                    "101,11,G,3,,,0,0,,CLD101.txt,\r\n"
                    "102,13,V,1,,,0,0,,,\r\n"
                    "103,14,U,0,材料,,0,2,,CLD103.txt,\r\n");
    Side("CLD100.txt",
         {"%dst=20", "%sec=3.5", "%avr=3.25", "%skh", "%att", "%atc=6", "/%att", "/%skh"});
    Side("CLD101.txt", {"%fig=7", "%fag=90", "%typ=全体図", "%txt", "A#B", "/%txt"});
    Side("CLD103.txt", {"%zcd=Z001", "%fig=8", "%mcal=2", "%keta=1", "%cmcal=1", "%cketa=1"});
    File("FGW.CSV", "7,全体図,,FGD7.dat\r\n8,材料図,,FGD8.dat\r\n9,不要図,,FGD9.dat\r\n");
    for (const char *name : {"EXT/FGD7.dat", "EXT/FGD8.dat", "EXT/FGD9.dat"}) {
        QFile out(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("old figure bytes");
    }
    File("AHW.CSV", "5,1,1,B,別紙1,一\r\n6,1,2,B,別紙2,二\r\n9,1,3,B,別紙9,九\r\n");
    File("EXW.CSV", "1,1,EXS1.txt,\r\n");
    Side("EXS1.txt", {"%xlnam=数量表", "%xlvar=v1"});

    ASSERT_NO_THROW(Read(0x21000));

    // Nodes: the lost one stays deleted; old items moved into their blocks; roundings rebuilt.
    EXPECT_EQ(Get<TTblTRW>(4, "DELCOUNT"), QStringLiteral("-1"));
    const QString node1 = Get<TTblTRW>(1, "TREESANSIKI");
    EXPECT_EQ(At(node1, {QStringLiteral("%blsrkb"), QStringLiteral("%skh"), QStringLiteral("%att"),
                         QStringLiteral("%atc")}),
              QStringLiteral("5"));
    EXPECT_EQ(At(node1, {QStringLiteral("%blcalc"), QStringLiteral("%utc")}),
              QStringLiteral("単位"));
    EXPECT_EQ(At(node1, {QStringLiteral("%amcal")}), QStringLiteral("<none>"));
    // A level-4 node keeps its schedule steps and its cost block (later rebuilt into days).
    const QString node3 = Get<TTblTRW>(3, "TREESANSIKI");
    EXPECT_NE(At(node3, {QStringLiteral("%blseko")}), QStringLiteral("<none>"));
    EXPECT_EQ(At(node3, {QStringLiteral("%blgenk"), QStringLiteral("%tnk")}),
              QStringLiteral("1200"));
    const QString node2 = Get<TTblTRW>(2, "TREESANSIKI");
    for (const char *gone : {"%amcal", "%aketa", "%smcal", "%sketa", "%cmcal", "%cketa"})
        EXPECT_EQ(At(node2, {QString::fromLatin1(gone)}), QStringLiteral("<none>")) << gone;
    const QString rounding2 = Get<TTblTRW>(2, "TREEMARUME");
    EXPECT_EQ(At(rounding2, {QStringLiteral("%amcal")}), QStringLiteral("2"));
    EXPECT_EQ(At(rounding2, {QStringLiteral("%aketa")}), QStringLiteral("1"));
    const QString convert2 = Get<TTblTRW>(2, "CONVERTTBL");
    EXPECT_EQ(At(convert2, {QStringLiteral("%unt")}), QStringLiteral("m3,1"));
    EXPECT_EQ(At(convert2, {QStringLiteral("%tmcal")}), QStringLiteral("2"));
    EXPECT_EQ(At(convert2, {QStringLiteral("%tketa")}), QStringLiteral("1"));

    // Sheets: the level-2 node got its work-type summary; the tally its kind's name; the
    // calculation sheet the node's roundings; the lost node's sheet and row stay deleted.
    EXPECT_TRUE(SheetsOf(1).contains(SheetKindCode(0x223000) + QStringLiteral(" 工種数量総括表")))
        << SheetsOf(1).join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Get<TTblSLW>(12, "LISTNAME"), QStringLiteral("体積数量集計表"));
    const QString sheetRounding = Get<TTblSLW>(10, "SUMLISTMARUME");
    EXPECT_EQ(At(sheetRounding, {QStringLiteral("%smcal")}), QStringLiteral("3"));
    EXPECT_EQ(At(sheetRounding, {QStringLiteral("%sketa")}), QStringLiteral("2"));
    EXPECT_EQ(At(sheetRounding, {QStringLiteral("%cmcal")}), QStringLiteral("0"));
    EXPECT_EQ(At(sheetRounding, {QStringLiteral("%cketa")}), QStringLiteral("3"));
    EXPECT_EQ(Get<TTblSLW>(13, "DELCOUNT"), QStringLiteral("-1"));
    EXPECT_EQ(Get<TTblCLW>(102, "DELCOUNT"), QStringLiteral("-1"));

    // Rows: items in their blocks, the sheet's kind, the roundings of their editors.
    const QString row100 = Get<TTblCLW>(100, "CALCLISTSANSIKI");
    EXPECT_EQ(At(row100, {QStringLiteral("%blcalc"), QStringLiteral("%avr")}),
              QStringLiteral("3.25"));
    EXPECT_EQ(At(row100, {QStringLiteral("%dst")}), QStringLiteral("<none>"));
    EXPECT_EQ(Get<TTblCLW>(100, "CALCLISTKUBN"), Get<TTblSLW>(10, "SUMLISTKUBN"));
    EXPECT_EQ(Get<TTblCLW>(100, "DELCOUNT"), QStringLiteral("0"));
    const QString row101 = Get<TTblCLW>(101, "CALCLISTSANSIKI");
    EXPECT_EQ(
        At(row101, {QStringLiteral("%blcalc"), QStringLiteral("line"), QStringLiteral("%fig")}),
        QStringLiteral("7"));
    // The general row's totals round as its item node (3); later, 0x40000 converts its texts.
    EXPECT_EQ(At(Get<TTblCLW>(101, "CALCLISTMARUME"), {QStringLiteral("%gmcal")}),
              QStringLiteral("4"));
    EXPECT_EQ(At(Get<TTblCLW>(101, "CALCLISTMARUME"), {QStringLiteral("%gketa")}),
              QStringLiteral("2"));
    EXPECT_TRUE(row101.contains(QStringLiteral("A\"B"))) << row101.toStdString();
    // The unit-quantity row went to its table (0x47000) with the rounding of its old items.
    EXPECT_EQ(Get<TTblCLW>(103, "DELCOUNT"), QStringLiteral("-1"));
    EXPECT_EQ(At(Get<TTblTLW>(103, "TANSLISTMARUME"), {QStringLiteral("%zmcal")}),
              QStringLiteral("2"));
    EXPECT_EQ(At(Get<TTblTLW>(103, "TANSLISTMARUME"), {QStringLiteral("%zketa")}),
              QStringLiteral("1"));
    EXPECT_EQ(At(Get<TTblTLW>(103, "TANSLISTSANSIKI"),
                 {QStringLiteral("%blcalc"), QStringLiteral("%zcd")}),
              QStringLiteral("Z001"));

    // Figures and attachments that blocks name come back; the others stay deleted.
    EXPECT_EQ(Get<TTblFGW>(7, "DELCOUNT"), QStringLiteral("0"));
    EXPECT_EQ(Get<TTblFGW>(8, "DELCOUNT"), QStringLiteral("0"));
    EXPECT_EQ(Get<TTblFGW>(9, "DELCOUNT"), QStringLiteral("-1"));
    EXPECT_EQ(
        At(Get<TTblFGW>(7, "FIGRFORM"), {QStringLiteral("%blfigr"), QStringLiteral("%figangle")}),
        QStringLiteral("90"));
    EXPECT_EQ(Get<TTblAHW>(5, "DELCOUNT"), QStringLiteral("0"));
    EXPECT_EQ(Get<TTblAHW>(6, "DELCOUNT"), QStringLiteral("0"));
    EXPECT_EQ(Get<TTblAHW>(9, "DELCOUNT"), QStringLiteral("-1"));
    EXPECT_EQ(
        At(Get<TTblEXW>(1, "EXCELSANSIKI"), {QStringLiteral("%blexfl"), QStringLiteral("%xlnam")}),
        QStringLiteral("数量表"));

    // The design opens: its top node from the attribute record (0x40000) and the live nodes.
    FakeTree tree;
    ASSERT_TRUE(db.OpenDesignTree(tree, false));
    ASSERT_TRUE(tree.root);
    EXPECT_EQ(tree.root->TrNam, QStringLiteral("旧道路（第０回）"));
    EXPECT_EQ(tree.nodes, (QStringList{QStringLiteral("土工"), QStringLiteral("掘削工"),
                                       QStringLiteral("掘削"), QStringLiteral("道路改良")}));
    EXPECT_EQ(Get<TTblTRW>(1, "PARENTNO"), Get<TTblTRW>(5, "TREENO"));
    EXPECT_EQ(Get<TTblTRW>(5, "MSYOCODE"), QStringLiteral("D01"));
    // The top node's sheets come from 0x201100.
    EXPECT_EQ(tree.shownSheets,
              (QStringList{QStringLiteral("表紙"), QStringLiteral("目次"),
                           QStringLiteral("元設計数量総括表"), QStringLiteral("設計数量総括表")}));
}

// A design of data version 0x30000 already has the first block structure: the chain starts at
// 0x40000, and the design opens.
TEST_P(OldDesignTest, Version0x30000ConvertsFromTheTopNodeOnAndOpens)
{
    File("ATW.CSV", "K30,x,新護岸,地先,事務所,1,R02,河川改修,G,県,市,課,発注者,20000401,契約,"
                    "工種,量,120,20000501,20000601,20000701,属性,摘要,20000301,0900,20000302,"
                    "1000,20000401,20000401,1,u,0,ATD.txt\r\n");
    Side("ATD.txt", {"%tpna="});
    File("TRW.CSV", "1,0,0,0,1,,R0100,護岸工,,式,,,0,1,0,1,0,,,,0000,\r\n"
                    "2,0,1,0,1,,R0110,ブロック積,,m2,,,0,50,0,50,0,,,,S000,\r\n");
    File("SLW.CSV", "20,0,2,1,CGG0,一般,,0,,0,0,,\r\n");
    File("CLW.CSV", "200,20,0,0,CGG0,,,,,,,0,0,0,,,CLD200.txt\r\n");
    Side("CLD200.txt", {"%blcalc", "%txt", "X#Y", "/%txt", "/%blcalc"});
    File("FGW.CSV", "1,図,,FGD1.dat\r\n");
    {
        QFile out(dir.filePath(QStringLiteral("EXT/FGD1.dat")));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("old figure bytes");
    }
    File("AHW.CSV", "1,1,1,B,別紙,内容\r\n");
    File("EXW.CSV", "1,1,,\r\n");

    ASSERT_NO_THROW(Read(0x30000));

    // The rows of this band were alive already; the first block structure is not built again.
    EXPECT_EQ(Get<TTblTRW>(1, "DELCOUNT"), QStringLiteral("0"));
    EXPECT_EQ(Get<TTblFGW>(1, "DELCOUNT"), QStringLiteral("0"));
    EXPECT_FALSE(SheetsOf(1).contains(SheetKindCode(0x223000) + QStringLiteral(" 工種数量総括表")));
    EXPECT_TRUE(Get<TTblCLW>(200, "CALCLISTSANSIKI").contains(QStringLiteral("X\"Y")));
    // The page headings of the settings moved into their block (0x40000).
    EXPECT_NE(At(DocToTagText(AttributeDoc()), {QStringLiteral("%bltpna")}),
              QStringLiteral("<none>"));
    EXPECT_EQ(At(DocToTagText(AttributeDoc()), {QStringLiteral("%tpna")}),
              QStringLiteral("<none>"));

    FakeTree tree;
    ASSERT_TRUE(db.OpenDesignTree(tree, false));
    ASSERT_TRUE(tree.root);
    EXPECT_EQ(tree.root->TrNam, QStringLiteral("新護岸（第１回）"));
    EXPECT_EQ(tree.nodes, (QStringList{QStringLiteral("護岸工"), QStringLiteral("ブロック積"),
                                       QStringLiteral("河川改修")}));
    EXPECT_EQ(Get<TTblTRW>(1, "PARENTNO"), QStringLiteral("3"));
    EXPECT_EQ(Get<TTblTRW>(3, "MSYOCODE"), QStringLiteral("R02"));
}

ZQ_DB_TEST_SUITE(OldDesignTest);

} // namespace
