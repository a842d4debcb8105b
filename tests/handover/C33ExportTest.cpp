// The C33 hand-over export on both back ends: the fixture design written byte for byte as the
// estimating system reads it with the support setting off at first issue, on in a changed
// design and with the track-work edition, the plan quantities and corrections it hands over,
// what it stores in the design, and a target that cannot be written.
#include "C34Fixture.h"

#include "handover/xml/C33Export.h"
#include "handover/xml/HandoverFile.h"

namespace {

using namespace c34test;

class C33ExportTest : public C34DesignTest
{
protected:
    template <class T, class F> void Edit(qint32 no, F f)
    {
        auto t = WorkTable<T>(work);
        t->SelectIndex(0);
        ASSERT_TRUE(t->FindKey({no}));
        t->ReadRecord();
        t->Edit();
        f(*t);
        t->Post();
    }
    void Attribute(const char *field, const QString &value)
    {
        auto t = WorkTable<TTblATW>(work);
        t->First();
        t->ReadRecord();
        t->Edit();
        t->SetString(t->IndexOfField(U(field)), value);
        t->Post();
    }
    // The fixture with what a C33 file carries beyond it: an area, the labour text, previous
    // plans, a received plan under a conversion, corrections, a registered price, a
    // construction package with its rows and a special item.
    void BuildC33Design()
    {
        ASSERT_NO_FATAL_FAILURE(BuildDesign());
        Attribute("KENCODE", U("13"));
        Attribute("CHIKUCODE", U("1301"));
        {
            auto t = WorkTable<TTblATW>(work);
            t->First();
            t->ReadRecord();
            t->Edit();
            t->SetString(
                atwKojiSansiki,
                Blocks({{"%blsekisan",
                         {{"%sekisan_koji_name", "堤防改修"}, {"%sekisan_koji_tisaki", "川辺町"}}},
                        {"%blst_data", {{"%st_roumuhosei2", "夜間①"}}}}));
            t->Post();
        }
        // 基礎: previous plan entered, current calculated; corrections of every kind.
        Edit<TTblTRW>(7, [](TTblTRW &t) {
            TXMLTag doc;
            doc.SetTagText(Blocks({{"%blsekisan", {{"%uniq_sekisan", "S7"}, {"%kbn_kasetu", "2"}}},
                                   {"%blcalc_old", {{"%inp_plannum", "4.5"}}},
                                   {"%blktankakeiyaku", {{"%mstymd", "20240410"}}},
                                   {"%blst_data",
                                    {{"%st_roumuhoseikbn", "1,\"a b\""},
                                     {"%st_roumuhoseirtu", "1.05"},
                                     {"%st_zairyohoseikeisu", "1.1"},
                                     {"%st_bugakarihoseikbn", "1010"},
                                     {"%st_bugakarihoseirtu", "0.9"}}}}));
            // The labour schedule: one item per entry, an empty one among them.
            TXMLNode *data = doc.FindNode(doc.FindRoot(), {U("%blst_data")});
            for (const char *at : {"08:00", "", "17:00"})
                doc.AddText(data, U(at), U("%st_roumusch"));
            t.SetString(trwTREESANSIKI, doc.GetTagText());
            t.SetFlag(14, 1);
        });
        // 天端: entered 12.3; its previous one received.
        Edit<TTblTRW>(8, [](TTblTRW &t) {
            t.SetString(trwTREESANSIKI, Blocks({{"%blcalc", {{"%inp_plannum", "12.3"}}},
                                                {"%blcalc_old", {{"%ren_plannum", "3"}}}}));
            t.SetFloat(trwKONKPLANNUM, 99);
        });
        // 換算 (to t by 2): received 7, handed over as it came; the previous plan converted.
        Edit<TTblTRW>(9, [](TTblTRW &t) {
            t.SetString(trwTREESANSIKI, Blocks({{"%blcalc", {{"%ren_plannum", "7"}}}}));
            t.SetFloat(trwZENKCALCNUM, 6);
            t.SetFloat(trwZENKPLANNUM, 3.25L);
            t.SetFloat(trwKONKPLANNUM, 99);
        });
        Edit<TTblTLW>(101, [](TTblTLW &t) {
            t.SetString(tlwTANSLISTSANSIKI, Blocks({{"%blcalc", {{"%unt", "人"}, {"%per", "10"}}},
                                                    {"%blcalc_old", {{"%per", "8"}}},
                                                    {"%blktankakeiyaku", {{"%dspsur", "2.3"}}},
                                                    {"%blztankakeiyaku", {{"%dspsur", "1.2"}}},
                                                    {"%blst_data", {{"%st_roumuhoseirtu", "0"}}}}));
            t.SetString(tlwTEKIYOUYMD, U("20240105"));
        });
        Line(110, 6, 100, 8, "Y123456789AB", "登録単価", 3,
             Blocks({{"%blcalc", {{"%unt", "m3"}}},
                     {"%blsekisan", {{"%uniq_ytnkeda", "7"}}},
                     {"%blst_data", {{"%st_bugakarihoseirtu", "0"}}}}));
        Line(111, 6, 100, 9, "CB0101", "施工パッケージ", 2,
             Blocks({{"%blcalc", {{"%unt", "m2"}}}}));
        Line(112, 7, 111, 1, "R0003", "パッケージの労務", 1, QString());
        Line(113, 8, 112, 1, "Z0004", "その下の材料", 1, QString());
        Line(114, 6, 100, 10, "WYB00012", "特別単価", 1.25L,
             Blocks({{"%blcalc", {{"%unt", "式"}}}}));
    }
    QString Export33(const QString &name, const TC33Settings &settings)
    {
        TSekRenC33 job(db, settings);
        const QString file = folder.filePath(name);
        job.ExportFile(file);
        return file;
    }
    // The file's rows by their name.
    struct TFile
    {
        explicit TFile(const QString &name)
        {
            doc.LoadXMLFile(name);
            doc.SetRootName(kHandoverRoot);
        }
        TXMLNode *Row(const QString &name) const
        {
            for (TXMLNode *r = doc.FindNode(doc.FindRoot(), {kHandoverRow}); r;
                 r = doc.NextNode(r)) {
                const int level = doc.ReadInteger(r, U("TREE_LEVEL"));
                if (doc.ReadString(r, LevelNameTag(level)) == name)
                    return r;
            }
            return nullptr;
        }
        // The element's text, "(none)" when the row lacks it.
        QString Text(const char *row, const char *element) const
        {
            TXMLNode *r = Row(U(row));
            if (!r)
                return U("(no row)");
            if (!r->FirstChildElement(U(element)))
                return U("(none)");
            return ElementText(r, U(element));
        }
        TXMLTag doc;
    };
    QString Sekisan(TMyTbl &t, int field, const char *item)
    {
        TXMLTag doc;
        doc.SetTagText(t.GetString(field));
        return doc.ReadString(doc.FindNode(doc.FindRoot(), {U("%blsekisan")}), U(item));
    }
};

TEST_P(C33ExportTest, TheDesignIsWrittenAsTheGoldenFilesOfEachSetting)
{
    ASSERT_NO_FATAL_FAILURE(BuildC33Design());
    const struct
    {
        const char *golden;
        qint16 changes;
        TC33Settings settings;
    } cases[] = {{"c33-first-issue.xml", 0, {false, false}},
                 {"c33-changed.xml", 2, {true, false}},
                 {"c33-railway.xml", 2, {true, true}}};
    for (const auto &c : cases) {
        ChangeCount(c.changes);
        const QByteArray written = ReadAll(Export33(U(c.golden), c.settings));
        const QByteArray golden = ReadAll(U(ZQ_HANDOVER_DATA "/") + U(c.golden));
        EXPECT_EQ(written, golden) << c.golden << "\n" << written.toStdString();
        // What the first export stored is found again: the same bytes.
        EXPECT_EQ(ReadAll(Export33(U("again.xml"), c.settings)), written) << c.golden;
    }
}

TEST_P(C33ExportTest, PlanQuantitiesCorrectionsAndCodesAreHandedOverByTheirRules)
{
    ASSERT_NO_FATAL_FAILURE(BuildC33Design());
    const TFile off(Export33(U("off.xml"), {false, false}));
    const TFile on(Export33(U("on.xml"), {true, true}));
    const struct
    {
        const TFile *file;
        const char *row, *element, *text;
    } cases[] = {
        // entered, received under a conversion, entered before and converted
        {&off, "天端", "KONK_NUM", "12.300000"},
        {&off, "天端", "MSTSURYO", "12.300000"},
        {&off, "天端", "ZENK_NUM", "3.000000"},
        {&off, "換算", "KONK_NUM", "7.000000"},
        {&off, "換算", "ZENK_NUM", "6.500000"},
        {&off, "基礎", "ZENK_NUM", "4.500000"},
        {&off, "基礎", "KONK_NUM", "8.255000"},
        {&off, "基礎", "OPTKBN", "0"},
        {&off, "天端", "OPTKBN", "1"},
        // support off: one labour rate, the productivity flag as "0000"
        {&off, "基礎", "IKKATUH", "1.050000"},
        {&off, "基礎", "RIKKATUFLG", "(none)"},
        {&off, "基礎", "ZIKKATUH", "(none)"},
        {&off, "基礎", "BUGAKARIFLG", "0000"},
        {&off, "基礎", "BUGAKARIH", "0.900000"},
        {&off, "普通作業員", "IKKATUH", "(none)"},
        {&off, "普通作業員", "BUGAKARIFLG", "(none)"},
        {&off, "普通作業員", "BUGAKARIH", "(none)"},
        // support on: the detailed corrections
        {&on, "基礎", "IKKATUH", "(none)"},
        {&on, "基礎", "RIKKATUFLG", "1,\"a b\""},
        {&on, "基礎", "RIKKATUH", "1.050000"},
        {&on, "基礎", "ZIKKATUH", "1.100000"},
        {&on, "基礎", "BUGAKARIFLG", "1010"},
        {&on, "基礎", "RIKKATUSCH", "08:00"},
        {&on, "基礎", "BUGAYM", "20240410"},
        {&on, "天端", "BUGAYM", "2024 215"},
        // unit-price rows: the shown quantities, the date and the codes
        {&on, "普通作業員", "KONK_NUM", "2.300000"},
        {&on, "普通作業員", "ZENK_NUM", "1.200000"},
        {&on, "普通作業員", "MSTSURYO", "2.250000"},
        {&on, "普通作業員", "BUGAYM", "2024 105"},
        {&on, "登録単価", "TANKA_CODE", "Y123456789007"},
        {&on, "特別単価", "TANKA_CODE", "BUT00012"},
        {&off, "特別単価", "TANKA_CODE", "WYB00012"},
        {&on, "施工パッケージ", "TANKA_CODE", "CB0101"},
        {&on, "パッケージの労務", "TANKA_CODE", "(no row)"},
        {&on, "その下の材料", "TREE_LEVEL", "7"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.file->Text(c.row, c.element), U(c.text))
            << (c.file == &off ? "off " : "on ") << c.row << " " << c.element;
    // The row below the left-out one stands under the node, after the node's own rows.
    EXPECT_EQ(on.Text("その下の材料", "DATA_ORDER").toInt(),
              on.Text("特別単価", "DATA_ORDER").toInt() + 1);
}

TEST_P(C33ExportTest, WhatWasHandedOverStaysInTheDesignWhichIsModified)
{
    ASSERT_NO_FATAL_FAILURE(BuildC33Design());
    ChangeCount(0);
    db.Modified = false;
    Export33(U("kept.xml"), {});
    EXPECT_TRUE(db.Modified);
    auto tree = WorkTable<TTblTRW>(work);
    ASSERT_TRUE(tree->FindKey({7}));
    tree->ReadRecord();
    EXPECT_EQ(double(tree->GetFloat(trwKONKPLANNUM)), 8.255);
    EXPECT_EQ(Sekisan(*tree, trwTREESANSIKI, "%out_konk_num"), U("8.255000"));
    EXPECT_TRUE(Sekisan(*tree, trwTREESANSIKI, "%out_zenk_num").isEmpty());
    // Entered and received plans leave the stored plan as it was.
    for (const qint32 no : {8, 9}) {
        ASSERT_TRUE(tree->FindKey({no}));
        tree->ReadRecord();
        EXPECT_EQ(tree->GetFloat(trwKONKPLANNUM), 99) << no;
    }
    auto rows = WorkTable<TTblTLW>(work);
    ASSERT_TRUE(rows->FindKey({101}));
    rows->ReadRecord();
    EXPECT_EQ(rows->GetFloat(tlwTANSPLANNUM), 2.25L);
    EXPECT_EQ(Sekisan(*rows, tlwTANSLISTSANSIKI, "%out_konk_num"), U("2.250000"));
    // The left-out package row is not touched.
    ASSERT_TRUE(rows->FindKey({112}));
    rows->ReadRecord();
    EXPECT_TRUE(Sekisan(*rows, tlwTANSLISTSANSIKI, "%out_konk_num").isEmpty());
    // The remembered hand-over file is the one an import stored, not this one.
    auto attributes = WorkTable<TTblATW>(work);
    attributes->First();
    attributes->ReadRecord();
    EXPECT_FALSE(attributes->GetString(atwKojiSansiki).contains(U("%blenv")));
}

TEST_P(C33ExportTest, AFileThatCannotBeWrittenGivesTheWriteMessageAndIsLeftAsItWas)
{
    ASSERT_NO_FATAL_FAILURE(BuildC33Design());
    // A file where the folder should be: nothing can be made under it.
    const QString blocker = folder.filePath(U("blocker"));
    {
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    const QString target = blocker + U("/out.xml");
    db.Modified = false;
    try {
        Export33(U("blocker/out.xml"), {});
        ADD_FAILURE() << "no error";
    } catch (const EZQError &e) {
        EXPECT_EQ(e.Message(), U("\"%1\"の書き込みに失敗しました。").arg(target));
    }
    EXPECT_EQ(ReadAll(blocker), QByteArray("keep"));
    EXPECT_TRUE(db.Modified);
}

ZQ_DB_TEST_SUITE(C33ExportTest);

} // namespace
