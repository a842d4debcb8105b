#include "DbTestFixture.h"
#include "ZqTest.h"
#include "database/DbZQ.h"
#include "database/MasterTables.h"
#include "formula/rules/FormulaServices.h"
#include "foundation/SheetKinds.h"
#include "foundation/XMLTag.h"

using namespace zq;

namespace {

const QString kWork = QStringLiteral("0007");

using TValues = std::initializer_list<std::pair<const char *, QVariant>>;

// Tag text of an XML text (the stored form of the memo columns).
QString Tag(const QString &xml)
{
    TXMLTag doc;
    doc.LoadFromString(QStringLiteral("<ROOT>") + xml + QStringLiteral("</ROOT>"));
    return doc.GetTagText();
}

// The text at a path of a stored document; "<none>" when the element is missing.
QString At(const QString &tagText, const QStringList &path)
{
    TXMLTag doc;
    doc.SetTagText(tagText);
    TXMLNode *n = doc.FindNode(doc.FindRoot(), path);
    return n ? doc.ReadText(n, QString()) : QStringLiteral("<none>");
}

QString At(TXMLTag *doc, const QStringList &path)
{
    return At(doc->GetTagText(), path);
}

class UpgradeTest : public zqtest::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        db.Alias = AliasName;
        db.FormulaServices = std::make_unique<TFormulaServices>();
        TTblLIM(&Db()).CreateTable(); // new sheets take their roundings from the list master
        ASSERT_TRUE(
            db.TMyDb::Connect(AliasName, Owner, QString::fromLocal8Bit(qgetenv("ZQ_TEST_PG_USER")),
                              QString::fromLocal8Bit(qgetenv("ZQ_TEST_PG_PASSWORD")), false));
        at = Make<TTblATW>();
        tr = Make<TTblTRW>();
        sl = Make<TTblSLW>();
        cl = Make<TTblCLW>();
        tl = Make<TTblTLW>();
        kr = Make<TTblKRW>();
        fg = Make<TTblFGW>();
    }
    void TearDown() override
    {
        for (TMyTbl *t : std::initializer_list<TMyTbl *>{at.get(), tr.get(), sl.get(), cl.get(),
                                                         tl.get(), kr.get(), fg.get()})
            t->Close();
        db.Close();
        DbTest::TearDown();
    }
    template <class T> std::unique_ptr<T> Make()
    {
        auto t = std::make_unique<T>(&db);
        t->DeclareWork(kWork);
        t->CreateWork();
        t->Open();
        t->SelectIndex(0);
        return t;
    }
    static void Add(TMyTbl &t, TValues values)
    {
        t.Append();
        for (const auto &[name, v] : values)
            t.SetVariant(t.IndexOfField(QString::fromLatin1(name)), v);
        t.Post();
    }
    void Attributes(TValues values, const QString &xml = QString())
    {
        Add(*at, values);
        at->First();
        TXMLTag doc;
        doc.LoadFromString(QStringLiteral("<ROOT>") + xml + QStringLiteral("</ROOT>"));
        at->Edit();
        at->SetXML(atwKojiSansiki, &doc);
        at->Post();
    }
    void Node(int no, int level, TValues more = {})
    {
        Add(*tr, {{"TREENO", no},
                  {"TREELEVEL", level},
                  {"PARENTNO", 0},
                  {"TREEORDER", no},
                  {"RENKEICODE", 0},
                  {"DELCOUNT", 0},
                  {"SENTAKUSIGN", 1}});
        Change(*tr, no, more);
    }
    void Sheet(int no, int tree, int kind, TValues more = {}, const QString &xml = QString())
    {
        Add(*sl, {{"SUMLISTNO", no},
                  {"CONNECTFLAG", 0},
                  {"TREENO", tree},
                  {"SUMLISTORDER", no},
                  {"RENKEICODE", 0},
                  {"DELCOUNT", 0},
                  {"SENTAKUSIGN", 1},
                  {"SUMLISTKUBN", SheetKindCode(kind)}});
        Change(*sl, no, more);
        if (!xml.isNull()) {
            TXMLTag doc;
            doc.LoadFromString(QStringLiteral("<ROOT>") + xml + QStringLiteral("</ROOT>"));
            Find(*sl, no);
            sl->Edit();
            sl->SetXML(sl->IndexOfField(QStringLiteral("SUMLISTSANSIKI")), &doc);
            sl->Post();
        }
    }
    void Row(TMyTbl &t, const char *noField, int no, int kind, const QString &xml,
             TValues more = {})
    {
        const bool calc = &t == cl.get();
        if (calc)
            Add(t, {{noField, no},
                    {"SUMLISTNO", 1},
                    {"CALCLISTORDER", 0},
                    {"RENKEICODE", 0},
                    {"DELCOUNT", 0},
                    {"SENTAKUSIGN", 1},
                    {"CALCLISTKUBN", SheetKindCode(kind)},
                    {"CALCLISTSANSIKI", Tag(xml)}});
        else
            Add(t, {{noField, no},
                    {"SUMLISTNO", 1},
                    {"TANSLISTLEVEL", 6},
                    {"PARENTNO", 0},
                    {"TANSLISTORDER", 0},
                    {"RENKEICODE", 0},
                    {"DELCOUNT", 0},
                    {"SENTAKUSIGN", 1},
                    {"TANSLISTKUBN", SheetKindCode(kind)},
                    {"TANSLISTSANSIKI", Tag(xml)}});
        Change(t, no, more);
    }
    static void Find(TMyTbl &t, int no)
    {
        t.SelectIndex(0);
        ASSERT_TRUE(t.FindKey({no})) << no;
    }
    static void Change(TMyTbl &t, int no, TValues values)
    {
        if (values.size() == 0)
            return;
        Find(t, no);
        t.Edit();
        for (const auto &[name, v] : values)
            t.SetVariant(t.IndexOfField(QString::fromLatin1(name)), v);
        t.Post();
    }
    // A field of a row, the table re-read first.
    static QVariant Get(TMyTbl &t, int no, const char *field)
    {
        t.Close();
        t.Open();
        t.SelectIndex(0);
        if (!t.FindKey({no}))
            return QStringLiteral("<no row>");
        return t.GetVariant(t.IndexOfField(QString::fromLatin1(field)));
    }
    static int Flag(TMyTbl &t, int no, int flag)
    {
        Get(t, no, "DELCOUNT");
        return t.GetFlag(flag);
    }
    TXMLTag *Settings()
    {
        at->Close();
        at->Open();
        at->First();
        return at->GetXML(atwKojiSansiki);
    }
    TXMLTag *SheetDoc(int no)
    {
        Get(*sl, no, "DELCOUNT");
        return sl->GetXML(sl->IndexOfField(QStringLiteral("SUMLISTSANSIKI")));
    }
    static TDBVerList Version(quint32 number) { return TDBVerList{number, {}, {}, {}}; }

    TDbZQ db;
    std::unique_ptr<TTblATW> at;
    std::unique_ptr<TTblTRW> tr;
    std::unique_ptr<TTblSLW> sl;
    std::unique_ptr<TTblCLW> cl;
    std::unique_ptr<TTblTLW> tl;
    std::unique_ptr<TTblKRW> kr;
    std::unique_ptr<TTblFGW> fg;
};

TEST_P(UpgradeTest, ChainRunsTheConversionsAboveTheFileVersion)
{
    Attributes({{"KOJICODE", "K1"}, {"KOJIBUGAKYMD", "20200401"}});
    Node(1, 1);
    Row(*tl, "TANSLISTNO", 1, 0x491000, QString());
    // Flag 22 of unit-quantity rows comes from 0x50300, flag 6 of tree rows from 0x201200.
    struct Case
    {
        quint32 version;
        int flag22;
        int flag6;
    } cases[] = {
        {0x50000, 1, 1},
        {0x50300, 0, 1},
        {0x201200, 0, 0},
        {0x202000, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        Change(*tl, 1, {{"FLAG", QString()}});
        Change(*tr, 1, {{"FLAG", QString()}});
        int steps = 0;
        db.UpgradeWork(Version(c.version), kWork, false, [&] { ++steps; });
        EXPECT_EQ(Flag(*tl, 1, 22), c.flag22);
        EXPECT_EQ(Flag(*tr, 1, 6), c.flag6);
        EXPECT_EQ(steps > 0, c.version < 0x202000);
    }
}

TEST_P(UpgradeTest, FailedConversionLeavesTheWorkAsItWas)
{
    Attributes({{"KOJICODE", "K1"}, {"KOJIUPCOUNT", 1}});
    Node(1, 2);
    Row(*cl, "CALCLISTNO", 1, 0x431000, QString());
    // The calculation rows come last; a row that the database refuses to change stops the step.
    const QString table = cl->TableName();
    if (OnServer()) {
        db.Run(QStringLiteral("CREATE FUNCTION zq_refuse() RETURNS trigger AS $$ BEGIN RAISE "
                              "EXCEPTION 'refused'; END; $$ LANGUAGE plpgsql"));
        db.Run(QStringLiteral("CREATE TRIGGER zq_refuse BEFORE UPDATE ON %1 FOR EACH ROW EXECUTE "
                              "FUNCTION zq_refuse()")
                   .arg(table));
    } else {
        db.Run(QStringLiteral("CREATE TRIGGER zq_refuse BEFORE UPDATE ON %1 BEGIN SELECT "
                              "RAISE(ABORT, 'refused'); END")
                   .arg(table));
    }
    EXPECT_ANY_THROW(db.Upgrade46000(Version(0), kWork));
    EXPECT_EQ(Get(*tr, 1, "FLAG").toString(), QString());
    EXPECT_EQ(At(Settings(), {QStringLiteral("%blprntsel")}), QStringLiteral("<none>"));
    EXPECT_EQ(db.TransactionDepth(), 0);
}

TEST_P(UpgradeTest, TopNodeFiguresLinkedSheetsAndMasterFlags)
{
    TTblTRM trm(&db);
    trm.CreateTable();
    trm.Open();
    Add(trm, {{"GYOMUKUBN", 1},
              {"SYSTEMKUBN", 101},
              {"JICHITAICODE", "99999"},
              {"SEQUENCENO", 1},
              {"TREEORDER", 1},
              {"STARTYMD", "20000101"},
              {"QUITYMD", "99991231"},
              {"TREELEVEL", 2},
              {"MSYOCODE", "K1"},
              {"MSYONAME", "掘削"},
              {"TOTALFLAG", "1011"}});
    trm.Close();
    TTblZAM zam(&db);
    zam.CreateTable();
    zam.Open();
    for (const auto &[start, flags] :
         {std::pair{"20000101", "0110"}, std::pair{"20100101", "1100"}})
        Add(zam, {{"SYSTEMKUBN", 101},
                  {"JICHITAICODE", "99999"},
                  {"ZAIRCODE", "Z1"},
                  {"STARTYMD", start},
                  {"QUITYMD", "99991231"},
                  {"ZAIRNAME", "砂"},
                  {"TOTALFLAG", flags}});
    zam.Close();
    Attributes({{"KOJICODE", "K1"},
                {"GYOMUKUBN", 1},
                {"SYSTEMKUBN", 101},
                {"JICHITAICODE", "99999"},
                {"KOJIKUBN", "KK"},
                {"KOJIKUBNNAME", "河川"},
                {"KOJIUPCOUNT", 1},
                {"KOJIBUGAKYMD", "20200401"}},
               QStringLiteral("<x>1</x>"));
    Node(5, 2, {{"PARENTNO", -1}, {"MSYOCODE", "K1"}, {"FLAG", "00001"}});
    Node(6, 3, {{"PARENTNO", 5}, {"MSYOCODE", "NONE"}});
    Sheet(1, 5, 0x441000, {{"SUMLISTNUM1", 2.5}},
          QStringLiteral("<bltmap><tnas1>A</tnas1><tnas2>B</tnas2><tnas3>C</tnas3></bltmap>"));
    Sheet(2, 5, 0x442000, {}, QStringLiteral("<bltmap><tnas1>D</tnas1></bltmap>"));
    Add(*fg, {{"FIGRCODE", 3}, {"DELCOUNT", 0}});
    Row(*cl, "CALCLISTNO", 1, 0x431000,
        QStringLiteral("<blcalc><line><fig>3</fig><fag>90</fag><typ>全体図</typ></line>"
                       "<line><cln>1</cln><cla>x</cla><typ>計算書</typ></line><line><txt>#a＃</"
                       "txt></line></blcalc>"));
    Row(*cl, "CALCLISTNO", 2, 0x491000, QStringLiteral("<blcalc><zcd>Z1</zcd></blcalc>"),
        {{"CALCLISTORDER", 1}});
    db.Upgrade40000(Version(0), kWork);

    EXPECT_EQ(Get(*tr, 7, "TREELEVEL").toInt(), 1);
    EXPECT_EQ(Get(*tr, 7, "MSYOCODE").toString(), QStringLiteral("KK"));
    EXPECT_EQ(Get(*tr, 7, "MSYONAME").toString(), QStringLiteral("河川"));
    EXPECT_EQ(Get(*tr, 7, "MSYOTANI").toString(), QStringLiteral("式"));
    EXPECT_DOUBLE_EQ(Get(*tr, 7, "ZENKCALCNUM").toDouble(), 1);
    EXPECT_EQ(At(Get(*tr, 7, "TREESANSIKI").toString(), {"%blcalc", "%trdna"}),
              QStringLiteral("KK"));
    EXPECT_EQ(Flag(*tr, 7, 4), 1);
    EXPECT_EQ(Get(*tr, 5, "PARENTNO").toInt(), 7);
    EXPECT_EQ(Get(*tr, 6, "PARENTNO").toInt(), 5);
    const int treeFlags[] = {1, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Flag(*tr, 5, 24 + i), treeFlags[i]) << i;
        EXPECT_EQ(Flag(*tr, 6, 24 + i), 0) << i;
    }
    EXPECT_EQ(At(Get(*fg, 3, "FIGRFORM").toString(), {"%blfigr", "%figangle"}),
              QStringLiteral("90"));
    EXPECT_EQ(At(Get(*fg, 3, "FIGRFORM").toString(), {"%blfigr", "%prnautosize"}),
              QStringLiteral("1"));
    TXMLTag *first = SheetDoc(1);
    EXPECT_EQ(At(first, {"%blcln", "%claval"}), QStringLiteral("x,2.5,E-合計"));
    EXPECT_EQ(At(first, {"%celldata", "%cell_6-1"}), QStringLiteral("B"));
    EXPECT_EQ(At(first, {"%bltmap"}), QStringLiteral("<none>"));
    EXPECT_EQ(At(SheetDoc(2), {"%celldata", "%cell_4-1"}), QStringLiteral("D"));
    TXMLTag row;
    row.SetTagText(Get(*cl, 1, "CALCLISTSANSIKI").toString());
    TXMLNode *text = row.FindNode(row.FindRoot(), {"%blcalc", "line"});
    while (text && !row.FindNode(text, {"%txt"}))
        text = text->NextSibling();
    EXPECT_EQ(row.ReadText(text, "%txt").trimmed(), QStringLiteral("\"a”"));
    const int itemFlags[] = {1, 1, 0, 0};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Flag(*cl, 2, 24 + i), itemFlags[i]) << i;
}

TEST_P(UpgradeTest, OldSquareRootCallsBecomeSqrt)
{
    Sheet(1, 1, 0x4F1000, {},
          QStringLiteral(
              "<celldata><cell_1-1>SQR(4)+sqr</cell_1-1><cell_2-1>a+b</cell_2-1></celldata>"));
    // A variable that happens to be named sqr stays in a calculation line.
    Row(*cl, "CALCLISTNO", 1, 0x431000,
        QStringLiteral("<blcalc><line><txt>x=SQR (4)+sqr</txt></line></blcalc>"));
    Row(*tl, "TANSLISTNO", 1, 0x491000,
        QStringLiteral("<blcalc_old><line><txt>sqr(9)</txt></line></blcalc_old>"));
    const std::unique_ptr<IFormulaServices> services = std::move(db.FormulaServices);
    EXPECT_THROW(db.Upgrade50000(Version(0), kWork), EZQError) << "no services installed";
    db.FormulaServices = std::make_unique<TFormulaServices>();
    db.Upgrade50000(Version(0), kWork);
    TXMLTag *sheet = SheetDoc(1);
    EXPECT_EQ(At(sheet, {"%celldata", "%cell_1-1"}), QStringLiteral("SQRT(4)+sqrt"));
    EXPECT_EQ(At(sheet, {"%celldata", "%cell_2-1"}), QStringLiteral("a+b"));
    EXPECT_EQ(At(Get(*cl, 1, "CALCLISTSANSIKI").toString(), {"%blcalc", "line", "%txt"}).trimmed(),
              QStringLiteral("x=SQRT (4)+sqr"));
    EXPECT_EQ(
        At(Get(*tl, 1, "TANSLISTSANSIKI").toString(), {"%blcalc_old", "line", "%txt"}).trimmed(),
        QStringLiteral("sqrt(9)"));
}

TEST_P(UpgradeTest, UserCodesAndLayoutVariantsAreRenumbered)
{
    struct Case
    {
        int system;
        QStringList codes;
        int l4;
        int sp;
    } cases[] = {
        {201, {"Y490001", "Y490002", "Y390003", "B1"}, 3, 0},
        {101, {"OPM00001", "OPM00002", "OPK00001", "B1"}, 2, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.system);
        for (TMyTbl *t : std::initializer_list<TMyTbl *>{at.get(), tr.get(), sl.get(), cl.get()})
            for (t->First(); !t->Eof();)
                t->Delete();
        Attributes(
            {{"KOJICODE", "K1"}, {"SYSTEMKUBN", c.system}, {"KOJISPL4NO", 40}, {"KOJISPL5NO", 7}});
        Node(1, 4, {{"MSYOCODE", "A1"}});
        Node(2, 4, {{"MSYOCODE", "A2"}});
        Node(3, 3, {{"MSYOCODE", "A3"}});
        Node(4, 3, {{"MSYOCODE", "B1"}});
        Sheet(1, 1, 0x441100);
        Sheet(2, 1, 0x451400);
        Row(*cl, "CALCLISTNO", 1, 0x434000, QString(), {{"CALCLISTNUM1", 2.5}});
        Row(*cl, "CALCLISTNO", 2, 0x441300,
            QStringLiteral("<blcalc><dst>1</dst><avr></avr><wid>3</wid></blcalc>"));
        Row(*cl, "CALCLISTNO", 3, 0x491000, QStringLiteral("<blcalc><zcd>A77</zcd></blcalc>"));
        db.Upgrade45000(Version(0), kWork);
        for (int no = 1; no <= 4; ++no)
            EXPECT_EQ(Get(*tr, no, "MSYOCODE").toString(), c.codes[no - 1]);
        Settings();
        EXPECT_EQ(at->GetInteger(atwKojiSpL4No), c.l4);
        EXPECT_EQ(at->GetInteger(atwKojiSpNo), c.sp);
        EXPECT_EQ(at->GetInteger(atwKojiSpL5No), 1);
        EXPECT_EQ(Get(*sl, 1, "SUMLISTKUBN").toString(), SheetKindCode(0x441200));
        EXPECT_EQ(Get(*sl, 2, "SUMLISTKUBN").toString(), SheetKindCode(0x451400));
        EXPECT_EQ(At(Get(*cl, 1, "CALCLISTSANSIKI").toString(), {"%blcalc", "%val"}),
                  QStringLiteral("2.5"));
        EXPECT_EQ(At(Get(*cl, 2, "CALCLISTSANSIKI").toString(), {"%blcalc", "%avr"}),
                  QStringLiteral("0"));
        EXPECT_EQ(At(Get(*cl, 2, "CALCLISTSANSIKI").toString(), {"%blcalc", "%wid"}),
                  QStringLiteral("3"));
        EXPECT_EQ(Get(*cl, 2, "CALCLISTKUBN").toString(), SheetKindCode(0x441400));
        EXPECT_EQ(At(Get(*cl, 3, "CALCLISTSANSIKI").toString(), {"%blcalc", "%zcd"}),
                  QStringLiteral("OPZ00001"));
    }
}

TEST_P(UpgradeTest, UnitQuantityRowsMoveToTheirTable)
{
    Attributes({{"KOJICODE", "K1"}, {"KOJIUPCOUNT", 2}});
    Node(1, 2);
    Row(*cl, "CALCLISTNO", 5, 0x491000, QStringLiteral("<blcalc><zcd>Z9</zcd></blcalc>"),
        {{"CALCLISTORDER", 3},
         {"CALCLISTNAME", "鉄筋"},
         {"CALCLISTNUM1", 1.5},
         {"ZENKCALCLISTNUM2", 4},
         {"FLAG", "0101"}});
    Row(*cl, "CALCLISTNO", 6, 0x431000, QString());
    Row(*tl, "TANSLISTNO", 99, 0x491000, QString());
    db.Upgrade46000(Version(0), kWork);
    EXPECT_EQ(Flag(*tr, 1, 0), 1);
    EXPECT_EQ(Flag(*tr, 1, 17), 1);
    EXPECT_EQ(Flag(*cl, 6, 0), 1);
    EXPECT_EQ(At(Settings(), {"%blprntsel", "%am000"}), QStringLiteral("1"));
    db.Upgrade47000(Version(0), kWork);
    EXPECT_EQ(tl->CountRecords(), 1);
    EXPECT_EQ(Get(*tl, 5, "TANSLISTLEVEL").toInt(), 6);
    EXPECT_EQ(Get(*tl, 5, "TANSLISTORDER").toInt(), 3);
    EXPECT_EQ(Get(*tl, 5, "ZAIRCODE").toString(), QStringLiteral("Z9"));
    EXPECT_EQ(Get(*tl, 5, "TANSLISTNAME").toString(), QStringLiteral("鉄筋"));
    EXPECT_DOUBLE_EQ(Get(*tl, 5, "TANSLISTNUM1").toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(Get(*tl, 5, "ZENKTANSLISTNUM2").toDouble(), 4);
    EXPECT_EQ(Get(*tl, 5, "FLAG").toString().left(4), QStringLiteral("1101"));
    EXPECT_EQ(Get(*cl, 5, "DELCOUNT").toInt(), -1);
    EXPECT_EQ(Get(*cl, 6, "DELCOUNT").toInt(), 0);
}

TEST_P(UpgradeTest, ContractPricesBecomeLinkRecords)
{
    Row(*tl, "TANSLISTNO", 1, 0x491000,
        QStringLiteral("<sp_tank_sou_d><a>1</a></sp_tank_sou_d><x>1</x><sp_tank_uwk_e>b</"
                       "sp_tank_uwk_e><sp_tank_uwk_e>c</sp_tank_uwk_e>"));
    Row(*tl, "TANSLISTNO", 2, 0x491000, QStringLiteral("<sp_tank_uwk_e>z</sp_tank_uwk_e>"));
    Row(*tl, "TANSLISTNO", 3, 0x491000, QStringLiteral("<sp_tank_sou_d><d>2</d></sp_tank_sou_d>"));
    Add(*kr, {{"RECORDID", "D"}, {"RENKEINO", 4}});
    db.Upgrade200800(Version(0), kWork);
    EXPECT_EQ(Flag(*tl, 2, 23), 1);
    kr->Close();
    kr->Open();
    kr->SelectIndex(0);
    QStringList links;
    for (kr->First(); !kr->Eof(); kr->Next()) {
        if (kr->GetString(TTblKRW::fDataHozon).isEmpty())
            continue;
        TXMLTag doc;
        doc.SetTagText(kr->GetString(TTblKRW::fDataHozon));
        links << QStringLiteral("%1:%2")
                     .arg(kr->GetInteger(TTblKRW::fRenkeiNo))
                     .arg(doc.SaveToString()
                              .section(QStringLiteral("<ROOT>"), 1)
                              .section(QStringLiteral("</ROOT>"), 0, 0));
    }
    EXPECT_EQ(links, (QStringList{QStringLiteral(
                                      "5:<sp_tank_sou_d><a>1</a></sp_tank_sou_d><sp_tank_uwk_e>b</"
                                      "sp_tank_uwk_e><sp_tank_uwk_e>c</sp_tank_uwk_e>"),
                                  QStringLiteral("6:<sp_tank_sou_d><d>2</d></sp_tank_sou_d>")}));
    // The unit-quantity row itself keeps its items.
    EXPECT_EQ(At(Get(*tl, 1, "TANSLISTSANSIKI").toString(), {"%x"}), QStringLiteral("1"));
}

TEST_P(UpgradeTest, CalculationLinesSplitAtPageBreaks)
{
    struct Case
    {
        const char *line;
        QStringList expected;
    } cases[] = {
        {"<txt>a&#13;&#10;&lt;p&gt;&#13;&#10;b</txt>", {"txt=a", "typ=改　頁", "txt=b"}},
        {"<x>1</x><txt>a&#13;&#10;ｂ&#13;&#10;＜Ｐ＞</txt>", {"txt=a\r\nｂ", "typ=改　頁"}},
        {"<txt></txt>", {}},
        {"<typ>全体図</typ><fig>3</fig>", {"fig=3|typ=全体図"}},
    };
    int no = 0;
    for (const Case &c : cases) {
        ++no;
        Row(*cl, "CALCLISTNO", no, 0x431000,
            QStringLiteral("<blcalc><line>%1</line></blcalc>").arg(QString::fromUtf8(c.line)),
            {{"SENTAKUSIGN", no == 1 ? 1 : 0}});
    }
    db.Upgrade201100(Version(0), kWork);
    no = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        TXMLTag doc;
        doc.SetTagText(Get(*cl, ++no, "CALCLISTSANSIKI").toString());
        QStringList lines;
        for (TXMLNode *l = doc.FindNode(doc.FindRoot(), {"%blcalc", "line"}); l;
             l = l->NextSibling()) {
            QStringList items;
            for (TXMLNode *i = l->FirstChild(); i; i = i->NextSibling())
                if (i->IsElement())
                    items << i->Name() + QLatin1Char('=') + doc.ReadText(i, QString()).trimmed();
            items.sort();
            lines << items.join(QLatin1Char('|'));
        }
        EXPECT_EQ(lines, c.expected);
    }
    EXPECT_EQ(Flag(*cl, 1, 4), 1);
    EXPECT_EQ(Flag(*cl, 1, 11), 1);
    EXPECT_EQ(Flag(*cl, 2, 11), 0);
}

TEST_P(UpgradeTest, ScheduleRestDaysAndUnitQuantityLayout)
{
    Node(1, 4);
    Change(*tr, 1,
           {{"TREESANSIKI",
             Tag(QStringLiteral("<blseko><kdf> 2 </kdf><kdfzenk>1</kdfzenk></blseko>"))}});
    Sheet(1, 1, 0x491000, {},
          QStringLiteral("<sheetattr><sheet_1>a,b,c,d</sheet_1><sheet_2></sheet_2></sheetattr>"
                         "<colsattr><list_3>x</list_3></colsattr>"
                         "<cellattr><cols_4>y</cols_4><cell_0-2>z</cell_0-2></cellattr>"
                         "<celldata><cell_3-1>p</cell_3-1><cell_5-1>q</cell_5-1></celldata>"));
    db.Upgrade201100(Version(0), kWork);
    const QString tree = Get(*tr, 1, "TREESANSIKI").toString();
    EXPECT_EQ(At(tree, {"%blseko", "%kdfsun"}), QStringLiteral("1"));
    EXPECT_EQ(At(tree, {"%blseko", "%kdfholzenk"}), QStringLiteral("0"));
    EXPECT_EQ(Flag(*tr, 1, 4), 1);
    TXMLTag *doc = SheetDoc(1);
    EXPECT_EQ(At(doc, {"%sheetattr", "%sheet_1"}), QStringLiteral("a,b,5,d"));
    EXPECT_EQ(At(doc, {"%sheetattr", "%sheet_2"}), QString());
    EXPECT_EQ(At(doc, {"%colsattr", "%list_5"}), QStringLiteral("x"));
    EXPECT_EQ(At(doc, {"%cellattr", "%cols_4"}), QStringLiteral("y"));
    EXPECT_EQ(At(doc, {"%cellattr", "%cell_1-2"}), QStringLiteral("z"));
    EXPECT_EQ(At(doc, {"%celldata", "%cell_5-1"}), QStringLiteral("p"));
    EXPECT_EQ(At(doc, {"%celldata", "%cell_6-1"}), QStringLiteral("q"));
}

TEST_P(UpgradeTest, FrontMatterSheetsComeFirst)
{
    Node(1, 1);
    Node(2, 4);
    Sheet(1, 1, 0x431000);
    db.Upgrade201101(Version(0), kWork);
    sl->Close();
    sl->Open();
    sl->SelectIndex(1);
    QStringList sheets;
    for (sl->First(); !sl->Eof(); sl->Next())
        sheets << QStringLiteral("%1/%2/%3")
                      .arg(sl->GetInteger(3))
                      .arg(sl->GetInteger(4))
                      .arg(sl->GetString(8));
    EXPECT_EQ(sheets,
              (QStringList{"0/0/" + SheetKindCode(0x111000), "0/1/" + SheetKindCode(0x114000),
                           "0/2/" + SheetKindCode(0x221000), "0/3/" + SheetKindCode(0x222000),
                           "1/0/" + SheetKindCode(0x112000), "1/1/" + SheetKindCode(0x113000),
                           "1/11/" + SheetKindCode(0x431000)}));
}

TEST_P(UpgradeTest, SheetLayoutsAndNamesOf2013)
{
    Attributes({{"KOJICODE", "K1"}},
               QStringLiteral("<blenv><printmargintop>3</printmargintop></blenv>"));
    Sheet(1, 1, 0x113000, {{"LISTNAME", "図面"}},
          QStringLiteral("<bltpna><tpna>図面,1</tpna></bltpna>"));
    Sheet(2, 1, 0x462000, {},
          QStringLiteral(
              "<sheetform><cols_0>幅,2</cols_0><cols_1>長さ</cols_1><cell_2-1>既存</cell_2-1>"
              "<sheet>a,b,c</sheet></sheetform>"));
    Sheet(3, 1, 0x441200, {},
          QStringLiteral("<celldata><cell_3-1>a</cell_3-1><cell_3-2>b</cell_3-2><cell_4-5>c</"
                         "cell_4-5></celldata>"
                         "<blcln><clval>x,1,H-2</clval><clval>y,2,E-合計</clval></blcln>"));
    Sheet(4, 1, 0x441500, {}, QStringLiteral("<celldata><cell_3-1>a</cell_3-1></celldata>"));
    db.Upgrade201300(Version(0), kWork);
    db.Upgrade201301(Version(0), kWork);
    TXMLTag *settings = Settings();
    EXPECT_EQ(At(settings, {"%blenv", "%basicsysanscasesensitive"}), QStringLiteral("0"));
    EXPECT_EQ(At(settings, {"%blenv", "%printmargintop"}), QStringLiteral("3"));
    EXPECT_EQ(At(SheetDoc(1), {"%bltpna", "%tpna"}), QStringLiteral("共通計算書,1"));
    EXPECT_EQ(Get(*sl, 1, "LISTNAME").toString(), QStringLiteral("共通計算書"));
    TXMLTag *form = SheetDoc(2);
    EXPECT_EQ(At(form, {"%sheetform", "%cell_1-1"}), QStringLiteral("幅"));
    EXPECT_EQ(At(form, {"%sheetform", "%cell_2-1"}), QStringLiteral("既存"));
    EXPECT_EQ(At(form, {"%sheetform", "%sheet"}), QStringLiteral("a,,c,,,,,,,b,9,100"));
    TXMLTag *layout = SheetDoc(3);
    EXPECT_EQ(At(layout, {"%celldata", "%cell_3-2"}), QStringLiteral("a"));
    EXPECT_EQ(At(layout, {"%celldata", "%cell_3-3"}), QStringLiteral("b"));
    EXPECT_EQ(At(layout, {"%celldata", "%cell_3-1"}), QStringLiteral("<none>"));
    EXPECT_EQ(At(layout, {"%celldata", "%cell_4-5"}), QStringLiteral("c"));
    TXMLNode *v = layout->FindNode(layout->FindRoot(), {"%blcln", "%clval"});
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(layout->ReadText(v, QString()), QStringLiteral("\"x\",\"1\",\"H-3\""));
    EXPECT_EQ(layout->ReadText(v->NextSibling(), QString()),
              QStringLiteral("\"y\",\"2\",\"E-合計\""));
    EXPECT_EQ(At(SheetDoc(4), {"%celldata", "%cell_3-1"}), QStringLiteral("a"))
        << "variant 0x500 stays";
}

TEST_P(UpgradeTest, ScheduleBecomesDayBlocks)
{
    // Start 2017-04-01; the calendar counts dates.
    Attributes(
        {{"KOJICODE", "K1"},
         {"JICHITAICODE", "99998"},
         {"SYSTEMKUBN", 202},
         {"KOJIKOKIST", "20170401"},
         {"KOJIBUGAKYMD", "20170301"}},
        QStringLiteral("<blenv><kplnbarchart>3</kplnbarchart></blenv>"
                       "<blseko_data><kdr>0.5</kdr><kgk>9</kgk><bljunbi><blseko><bldays><sta>4</"
                       "sta></bldays><kdr>2</kdr></blseko></bljunbi></blseko_data>"));
    struct Case
    {
        const char *step;
        const char *sta17;
        const char *nis;
        const char *kdr17;
        const char *kdr19;
        const char *hol;
    } cases[] = {
        {"<sta>2017/04/03</sta><sgy>3</sgy><kdr>2.5</kdr><kdfsun>1</kdfsun><party>0</party>", "2",
         "4", "4.25", "3.25", "1"},
        {"<sta>2017/03/01</sta><sgy>0</sgy><kdr>0.5</kdr>", "0", "0", "0.85", "0", "0"},
    };
    Node(1, 4, {{"KONKPLANNUM", 10}, {"KONKCALCNUM", 99}});
    QString steps;
    for (const Case &c : cases)
        steps += QStringLiteral("<blseko>%1<par>7,x</par><add>2</add></blseko>")
                     .arg(QString::fromUtf8(c.step));
    Change(
        *tr, 1,
        {{"TREESANSIKI", Tag(steps + QStringLiteral("<blcalc><inp_plannum>1</inp_plannum></"
                                                    "blcalc><blgenk><tnk>500</tnk></blgenk>"))}});
    Node(2, 3,
         {{"TREESANSIKI",
           Tag(QStringLiteral(
               "<blseko><sta>1</sta></blseko><blwebdruvo><csyukei>02</csyukei></blwebdruvo>"))}});
    db.Upgrade201700(Version(0), kWork);
    TXMLTag doc;
    doc.SetTagText(Get(*tr, 1, "TREESANSIKI").toString());
    TXMLNode *s = doc.FindNode(doc.FindRoot(), {"%blseko"});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.step);
        ASSERT_NE(s, nullptr);
        TXMLNode *days = doc.FindNode(s, {"%bldays"});
        EXPECT_EQ(doc.ReadString(days, "%sta"), QString::fromLatin1(c.sta17));
        EXPECT_EQ(doc.ReadString(days, "%nis"), QString::fromLatin1(c.nis));
        EXPECT_EQ(doc.ReadString(s, "%kdr"), QString::fromLatin1(c.kdr17));
        EXPECT_EQ(doc.ReadString(s, "%kdfhol"), QString::fromLatin1(c.hol));
        EXPECT_EQ(doc.ReadString(s, "%tnk"), QStringLiteral("500"));
        EXPECT_EQ(doc.ReadString(days, "%add"), QStringLiteral("2"));
        EXPECT_EQ(doc.ReadString(days, "%party"), QStringLiteral("1"));
        EXPECT_EQ(doc.ReadString(days, "%par"), QStringLiteral("7,1"));
        EXPECT_EQ(doc.FindNode(s, {"%sta"}), nullptr);
        EXPECT_EQ(doc.FindNode(s, {"%kdfsun"}), nullptr);
        s = doc.NextNode(s);
    }
    EXPECT_EQ(At(Get(*tr, 2, "TREESANSIKI").toString(), {"%blseko"}), QStringLiteral("<none>"));
    at->First();
    EXPECT_EQ(at->GetString(at->IndexOfField("JICHITAICODE")), QStringLiteral("99999"));
    EXPECT_EQ(at->GetSmallint(at->IndexOfField("SYSTEMKUBN")), 201);
    EXPECT_EQ(at->GetString(at->IndexOfField("KOJIPLANYMD")), QStringLiteral("20170301"));
    EXPECT_EQ(At(Settings(), {"%blenv", "%kplnbarchart"}), QStringLiteral("1"));

    db.Upgrade201701(Version(0), kWork);
    db.Upgrade201900(Version(0), kWork);
    doc.SetTagText(Get(*tr, 1, "TREESANSIKI").toString());
    s = doc.FindNode(doc.FindRoot(), {"%blseko"});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.step);
        EXPECT_EQ(doc.ReadString(doc.FindNode(s, {"%bldays"}), "%sta"),
                  QString::number(QString::fromLatin1(c.sta17).toInt() + 1));
        EXPECT_EQ(doc.ReadString(s, "%kdr"), QString::fromLatin1(c.kdr19));
        s = doc.NextNode(s);
    }
    TXMLTag *settings = Settings();
    EXPECT_EQ(At(settings, {"%blseko_data", "%kdr"}), QStringLiteral("0"));
    EXPECT_EQ(At(settings, {"%blseko_data", "%blsekoatrb", "%kgk"}), QStringLiteral("9"));
    EXPECT_EQ(At(settings, {"%blseko_data", "%bljunbi", "%blseko", "%bldays", "%sta"}),
              QStringLiteral("5"));
    EXPECT_EQ(At(settings, {"%blseko_data", "%bljunbi", "%blseko", "%kdr"}), QStringLiteral("1"));
    EXPECT_EQ(Get(*tr, 2, "SYUKEITAIKUBN").toString(), QStringLiteral("02"));
}

TEST_P(UpgradeTest, HandOverClassesAndPriceSheets)
{
    Attributes(
        {{"KOJICODE", "K1"}, {"KOJIUPCOUNT", 1}, {"KOJISPL5NO", 4}},
        QStringLiteral(
            "<blenv><basiccalgsabtline>1</basiccalgsabtline><renkeislcttypu>1</renkeislcttypu>"
            "<Print_CUU_02>3</Print_CUU_02></blenv><blgenk><gknr> 12.5 "
            "</gknr><nijr>0</nijr><kasbg>x</kasbg></blgenk>"));
    // Tree: 1 (J00099) > 2 (B) > 3 (LU99000004); 4 (K) > 5 (K00075); 3 keeps a block it has.
    const struct
    {
        int no, level, parent;
        const char *code;
        const char *xml;
    } nodes[] = {
        {1, 1, 0, "JU99000001", ""},
        {2, 2, 1, "B", "<blgenk><tnk>7</tnk></blgenk>"},
        {3, 3, 2, "LU99000004", ""},
        {4, 1, 0, "K", ""},
        {5, 2, 4, "K00075", ""},
        {6, 3, 2, "L1", "<blwebdruvo><csyukei>09</csyukei></blwebdruvo>"},
    };
    for (const auto &n : nodes)
        Node(n.no, n.level,
             {{"PARENTNO", n.parent},
              {"MSYOCODE", n.code},
              {"TREESANSIKI", Tag(QString::fromLatin1(n.xml))}});
    Sheet(1, 2, 0x491000, {{"FLAG", "01"}}, QStringLiteral("<bltpna><tpna>単位,0</tpna></bltpna>"));
    Row(*tl, "TANSLISTNO", 1, 0x491000, QString(),
        {{"ZAIRCODE", "M123"},
         {"FLAG", QVariant(QStringLiteral("0").repeated(24) + QStringLiteral("9"))}});
    Row(*tl, "TANSLISTNO", 2, 0x491000, QString(), {{"ZAIRCODE", "OP5"}});
    ASSERT_TRUE(db.HasUnitQuantitySheets(Version(0), kWork));
    db.Upgrade201800(Version(0), kWork, 0, true);
    const struct
    {
        int no;
        const char *total;
        const char *temporary;
    } expected[] = {
        {1, "02", "000"}, {2, "02", "100"}, {3, "02", "105"},
        {4, "01", "000"}, {5, "03", "000"}, {6, "09", "<none>"},
    };
    for (const auto &e : expected) {
        SCOPED_TRACE(e.no);
        const QString text = Get(*tr, e.no, "TREESANSIKI").toString();
        EXPECT_EQ(At(text, {"%blwebdruvo", "%csyukei"}), QString::fromLatin1(e.total));
        EXPECT_EQ(At(text, {"%blwebdruvo", "%ckasetu"}), QString::fromLatin1(e.temporary));
    }
    EXPECT_EQ(At(Get(*tr, 2, "TREESANSIKI").toString(), {"%blgenk", "%htk"}), QStringLiteral("7"));
    EXPECT_EQ(Get(*sl, 1, "SUMLISTKUBN").toString(), SheetKindCode(0x4A1000));
    EXPECT_EQ(Get(*sl, 1, "LISTNAME").toString(), QStringLiteral("代価表"));
    EXPECT_EQ(At(SheetDoc(1), {"%bltpna", "%tpna"}), QStringLiteral("代価表,0"));
    EXPECT_EQ(Get(*tl, 1, "TANSLISTKUBN").toString(), SheetKindCode(0x4A1000));
    EXPECT_EQ(Get(*tl, 1, "ZAIRCODE").toString(), QStringLiteral("WYB00005"));
    EXPECT_EQ(At(Get(*tl, 1, "TANSLISTSANSIKI").toString(), {"%blcalc", "%zcd"}),
              QStringLiteral("WYB00005"));
    EXPECT_EQ(Flag(*tl, 1, 24), 1);
    EXPECT_EQ(Get(*tl, 2, "ZAIRCODE").toString(), QStringLiteral("OP5"));
    TXMLTag *settings = Settings();
    EXPECT_EQ(At(settings, {"%blenv", "%basiccalcgsabtline"}), QStringLiteral("1"));
    EXPECT_EQ(At(settings, {"%blenv", "%basiccalgsabtline"}), QStringLiteral("<none>"));
    EXPECT_EQ(At(settings, {"%blenv", "%basicsummplannumcal"}), QStringLiteral("1"));
    EXPECT_EQ(At(settings, {"%blenv", "%Print_CPD_02"}), QStringLiteral("3"));
    EXPECT_EQ(At(settings, {"%blenv", "%renkeislcttypcp"}), QStringLiteral("1"));
    EXPECT_EQ(At(settings, {"%blenv", "%renkeislcttypcg"}), QStringLiteral("1"));
    EXPECT_EQ(At(settings, {"%blksyokeihihosei", "%gsgkniniumu"}), QStringLiteral("1"));
    EXPECT_EQ(At(settings, {"%blksyokeihihosei", "%gsgkniniritu"}), QStringLiteral("12.5"));
    EXPECT_EQ(At(settings, {"%blksyokeihihosei", "%gskrniniumu"}), QStringLiteral("0"));
    EXPECT_EQ(At(settings, {"%blksyokeihihosei", "%gskkniniteki"}), QStringLiteral("x"));
}

TEST_P(UpgradeTest, UnitQuantitySheetsCanStay)
{
    Attributes({{"KOJICODE", "K1"}});
    Node(1, 2);
    Sheet(1, 1, 0x491000, {{"FLAG", "01"}});
    Row(*tl, "TANSLISTNO", 1, 0x491000, QString(), {{"ZAIRCODE", "M123"}});
    db.TrackWorkMode = true;
    db.Upgrade201800(Version(0), kWork, 0, false);
    EXPECT_EQ(Get(*sl, 1, "SUMLISTKUBN").toString(), SheetKindCode(0x491000));
    EXPECT_EQ(Flag(*sl, 1, 1), 0);
    EXPECT_EQ(Flag(*tl, 1, 23), 1);
    EXPECT_EQ(Get(*tl, 1, "ZAIRCODE").toString(), QStringLiteral("M123"));
    EXPECT_EQ(At(Get(*tr, 1, "TREESANSIKI").toString(), {"%blwebdruvo"}), QStringLiteral("<none>"));
}

TEST_P(UpgradeTest, ContractItemsMoveToColumns)
{
    Attributes({{"KOJICODE", "K1"}},
               QStringLiteral(
                   "<blktankakeiyaku><atwken>13</atwken><atwcik>0101</atwcik><keep>1</keep></"
                   "blktankakeiyaku>"
                   "<blenv><basicsumastyle>2</basicsumastyle><basicsumadspcode>1</basicsumadspcode>"
                   "<basicsumalvl6name>名</basicsumalvl6name></blenv>"));
    Row(*tl, "TANSLISTNO", 1, 0x491000,
        QStringLiteral("<blktankakeiyaku><mstken>13</mstken><msttnk>1500.5</msttnk></"
                       "blktankakeiyaku><blztankakeiyaku><mstcik>9</mstcik></blztankakeiyaku>"));
    db.Upgrade201900(Version(0), kWork);
    at->First();
    EXPECT_EQ(at->GetString(at->IndexOfField("KENCODE")), QStringLiteral("13"));
    EXPECT_EQ(at->GetString(at->IndexOfField("CHIKUCODE")), QStringLiteral("0101"));
    TXMLTag *settings = Settings();
    EXPECT_EQ(At(settings, {"%blktankakeiyaku", "%atwken"}), QStringLiteral("<none>"));
    EXPECT_EQ(At(settings, {"%blktankakeiyaku", "%keep"}), QStringLiteral("1"));
    EXPECT_EQ(At(settings, {"%blenv", "%basicsumastyle_1"}), QStringLiteral("2"));
    EXPECT_EQ(At(settings, {"%blenv", "%basicsumadspcode_0"}), QStringLiteral("1"));
    EXPECT_EQ(At(settings, {"%blenv", "%basicsumadspmssk_1"}), QStringLiteral("0"));
    EXPECT_EQ(At(settings, {"%blenv", "%basicsumalvl6name_0"}), QStringLiteral("名"));
    EXPECT_EQ(At(settings, {"%blenv", "%basicsumastyle"}), QStringLiteral("<none>"));
    EXPECT_EQ(Get(*tl, 1, "CHIKUKENCODE").toString(), QStringLiteral("13"));
    EXPECT_DOUBLE_EQ(Get(*tl, 1, "MSTTANKA").toDouble(), 1500.5);
    EXPECT_EQ(Get(*tl, 1, "CHIKUCODE").toString(), QString());
    EXPECT_EQ(At(Get(*tl, 1, "TANSLISTSANSIKI").toString(), {"%blztankakeiyaku", "%mstcik"}),
              QStringLiteral("<none>"));
}

TEST_P(UpgradeTest, TallySheetsFollowTheCommonStyle)
{
    Attributes({{"KOJICODE", "K1"}},
               QStringLiteral("<blenv><basicsumadspmssk_0>1</basicsumadspmssk_0></blenv>"));
    Node(1, 2);
    Node(2, 2, {{"SENTAKUSIGN", 0}});
    Sheet(1, 1, 0x330100);
    Sheet(2, 1, 0x330100);
    Sheet(3, 1, 0x330200);
    Sheet(4, 2, 0x330200);
    Sheet(5, 9, 0x330300);
    db.Upgrade202000(Version(0), kWork);
    TXMLTag *settings = Settings();
    EXPECT_EQ(At(settings, {"%blenv", "%basicsumgstyle"}), SheetKindCode(0x330100));
    EXPECT_EQ(At(settings, {"%blenv", "%basicsumadspmssk_0"}), QStringLiteral("1"));
    EXPECT_EQ(At(settings, {"%blenv", "%basicsumadspmssk_1"}), QStringLiteral("0"));
    const int expected[] = {0x330F00, 0x330F00, 0x330200, 0x330F00, 0x330F00};
    for (int no = 1; no <= 5; ++no)
        EXPECT_EQ(Get(*sl, no, "SUMLISTKUBN").toString(), SheetKindCode(expected[no - 1])) << no;
}

} // namespace

ZQ_DB_TEST_SUITE(UpgradeTest);
