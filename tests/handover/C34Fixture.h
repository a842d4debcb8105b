/*
 * Builds one estimate design in a test database and gives the tests what they need to export it,
 * edit the file, import it again and compare the work tables. SetUp leaves an open work with a
 * bare attribute row, so a test that needs rows calls BuildDesign first, which fills the tables
 * through Attributes, Node, Sheet and Line. Export and the import helpers then work on the same
 * db, work and folder members. HandoverImportTest leaves Import to the derived class and reaches
 * it through Refused, so the same helpers serve more than one import variant.
 */
#pragma once
// A C34 design of every kind of row on both back ends, shared by the export and import tests:
// nodes with a common temporary cost branch, a converted unit and entered quantities, and a
// unit-price sheet with conditions, machines and miscellaneous costs.
#include "../database/ControllerFixture.h"

#include "database/DesignTables.h"
#include "database/SampleMasters.h"
#include "formula/Marume.h"
#include "foundation/SheetKinds.h"
#include "foundation/TreeRecords.h"
#include "foundation/XMLDoc.h"
#include "foundation/XMLTag.h"
#include "handover/xml/C34Document.h"
#include "handover/xml/C34Export.h"
#include "handover/xml/HandoverFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <tuple>

#include <gtest/gtest.h>

namespace c34test {

using namespace zq;
using namespace zqtest;

// The literals hold Japanese text as UTF-8, so they are decoded as such; reading them as Latin-1
// would turn each character into several wrong ones.
inline QString U(const char *s)
{
    return QString::fromUtf8(s);
}

using TItems = std::initializer_list<std::pair<const char *, const char *>>;

// A block text: every named block with its items; repeated names make repeated blocks.
inline QString Blocks(std::initializer_list<std::pair<const char *, TItems>> blocks)
{
    TXMLTag doc;
    TXMLNode *root = doc.ForceRoot();
    for (const auto &[name, items] : blocks) {
        TXMLNode *block = doc.ForceNode(root, {U(name)});
        // WriteString takes the value before the item name, the reverse of the order in the pairs.
        for (const auto &[item, value] : items)
            doc.WriteString(block, U(value), U(item));
    }
    return doc.GetTagText();
}

// Conditions as repeated blocks under "%blst_data".
inline QString WithConditions(TItems data, std::initializer_list<TItems> conditions)
{
    TXMLTag doc;
    // One data block holds the plain items and all the conditions, so it is made once, before
    // either loop.
    TXMLNode *block = doc.ForceNode(doc.ForceRoot(), {QStringLiteral("%blst_data")});
    for (const auto &[item, value] : data)
        doc.WriteString(block, U(value), U(item));
    for (const TItems &c : conditions) {
        // AddNode and not ForceNode: the conditions share one block name, and each needs a node of
        // its own for its items.
        TXMLNode *j = doc.AddNode(block, {QStringLiteral("%blst_jyoken")});
        for (const auto &[item, value] : c)
            doc.WriteString(j, U(value), U(item));
    }
    return doc.GetTagText();
}

// Text for a node's CONVERTTBL field. Only the unit and the factor vary; kind 1 and 2 digits are
// the same for every conversion made here.
inline QString Conversion(const char *unit, int32_t factor)
{
    TTrCnvMarume c;
    c.Active = 1;
    c.Unit = U(unit);
    c.Factor = factor;
    c.ConvKind = 1;
    c.ConvDigits = 2;
    QString text;
    WriteTrCnvMarume(c, text);
    return text;
}

// A file that cannot be opened gives a marker text instead of an empty array, so a comparison with
// expected bytes fails and shows the reason.
inline QByteArray ReadAll(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// Keeps a database with the sample masters, one open work and a temporary folder for each test.
// The work has no nodes, sheets or price rows until BuildDesign is called.
class C34DesignTest : public WorkTest
{
protected:
    // The order matters: the base class comes first, Start opens the database, and only then is
    // there a work number to read and to add the attribute row to.
    void SetUp() override
    {
        WorkTest::SetUp();
        // A failed ASSERT inside a helper only leaves that helper. The wrapper makes the failure
        // end this method too.
        ASSERT_NO_FATAL_FAILURE(Start(db, QStringLiteral("T")));
        ASSERT_GT(LoadSampleMasters(Db(), QStringLiteral(ZQ_SAMPLE_MASTERS)), 0);
        work = db.WorkId();
        // Attributes and ChangeCount edit the first attribute row and do not add one, so it has to
        // be there already.
        AddAttributeRow(work, QStringLiteral("K-2024-001"));
        ASSERT_TRUE(folder.isValid());
    }
    void TearDown() override
    {
        // Taken down in reverse order: the design's database is closed before the base class
        // clears what it set up.
        db.Close();
        WorkTest::TearDown();
    }
    void Attributes()
    {
        auto t = WorkTable<TTblATW>(work);
        t->First();
        t->ReadRecord();
        t->Edit();
        const auto set = [&](const char *f, const char *v) {
            t->SetString(t->IndexOfField(U(f)), U(v));
        };
        set("SEKICODE", "S-01");
        set("KOJINAME", "堤防①改修工事");
        set("KOJITISAKI", "川辺町～山手町");
        set("KOJIBUGAKYMD", "20240215");
        // The import compares this count with the file's HENKOU_SU: a file that says 3 is refused
        // because the design says 2.
        t->SetSmallint(t->IndexOfField(U("KOJIUPCOUNT")), 2);
        t->SetString(
            atwKojiSansiki,
            Blocks({{"%blsekisan",
                     {{"%sekisan_koji_name", "堤防改修"}, {"%sekisan_koji_tisaki", "川辺町"}}}}));
        t->Post();
    }
    // The design's revision count.
    void ChangeCount(qint16 count)
    {
        auto t = WorkTable<TTblATW>(work);
        t->First();
        t->ReadRecord();
        t->Edit();
        t->SetSmallint(t->IndexOfField(U("KOJIUPCOUNT")), count);
        t->Post();
    }
    // Adds a tree row, then finds it again by its number to fill the remaining fields. KONKPLANNUM
    // is not set here, because the export is expected to store it: 8.2545 calculated for node 7
    // becomes a plan of 8.255.
    void Node(qint32 no, qint16 level, qint32 parent, qint32 order, const char *name,
              const char *code, const char *unit, Extended calc, const QString &block,
              const QString &conversion = QString(), const char *kika = "")
    {
        AddNamedTreeRow(work, no, level, parent, order, name);
        auto t = WorkTable<TTblTRW>(work);
        ASSERT_TRUE(t->FindKey({no}));
        t->ReadRecord();
        t->Edit();
        t->SetString(trwMSYOCODE, U(code));
        t->SetString(trwMSYOTANI, U(unit));
        t->SetString(trwMSYOKIKA, U(kika));
        t->SetFloat(trwKONKCALCNUM, calc);
        // The second quantity is always half of the first, so it can be told apart in the file:
        // 8.2545 gives 4.12725, which the export keeps as 4.127250.
        t->SetFloat(trwZENKPLANNUM, calc / 2);
        t->SetString(trwCONVERTTBL, conversion);
        t->SetString(trwTREESANSIKI, block);
        t->Post();
    }
    // The sheet's number also serves as its order. The kind is given as a number and stored as the
    // code SheetKindCode makes of it.
    void Sheet(qint32 no, qint32 treeNo, int kind)
    {
        auto t = WorkTable<TTblSLW>(work);
        t->Append();
        t->SetInteger(slwSUMLISTNO, no);
        t->SetSmallint(slwCONNECTFLAG, 0);
        t->SetInteger(slwTREENO, treeNo);
        t->SetInteger(slwSUMLISTORDER, no);
        t->SetInteger(slwRENKEICODE, 0);
        t->SetInteger(slwDELCOUNT, 0);
        t->SetSmallint(slwSENTAKUSIGN, 1);
        t->SetString(slwSUMLISTKUBN, SheetKindCode(kind));
        t->SetString(slwLISTNAME, U("代価表"));
        // Padding an empty string to 32 characters with '0' gives a flag field with every position
        // at zero.
        t->SetString(slwFLAG, QString().leftJustified(32, u'0'));
        t->Post();
    }
    // Adds a price row to sheet 90, whatever node it is meant for. BuildDesign has to make that
    // sheet with the same kind, 0x4A1000, or rows and sheet would not agree.
    void Line(qint32 no, qint16 level, qint32 parent, qint32 order, const char *code,
              const char *name, Extended quantity, const QString &block, qint16 picked = 1,
              const char *kika = "")
    {
        auto t = WorkTable<TTblTLW>(work);
        t->Append();
        t->SetInteger(tlwTANSLISTNO, no);
        t->SetSmallint(tlwTANSLISTLEVEL, level);
        t->SetInteger(tlwPARENTNO, parent);
        t->SetInteger(tlwTANSLISTORDER, order);
        t->SetInteger(tlwSUMLISTNO, 90);
        t->SetInteger(tlwRENKEICODE, 0);
        t->SetInteger(tlwDELCOUNT, 0);
        t->SetSmallint(tlwSENTAKUSIGN, picked);
        t->SetString(tlwTANSLISTKUBN, SheetKindCode(0x4A1000));
        t->SetString(tlwZAIRCODE, U(code));
        t->SetString(tlwTANSLISTNAME, U(name));
        t->SetString(tlwTANSLISTKIKA, U(kika));
        t->SetString(tlwTANSLISTSANSIKI, block);
        t->SetFloat(tlwTANSLISTNUM1, quantity);
        t->SetFloat(tlwZENKTANSPLANNUM, 1.5L);
        t->SetString(tlwFLAG, QString().leftJustified(32, u'0'));
        t->Post();
    }
    // 河川① > 共通仮設費（運搬費） > 運搬費; 河川① > 護岸工事～その1 > 護岸工 > ブロック積 >
    // 基礎 (rate 2, its 代価表), 天端 (entered plan 12.3, rate 2), 換算 (to t by 2).
    void BuildDesign()
    {
        // Every parent is added before its children, and the sheets before the price rows that
        // name them. The numbers are fixed, and the tests look rows up by them, so changing one
        // means changing the tests.
        Attributes();
        Node(1, 0, 0, 0, "河川①", "A01", "", 0, QString());
        Node(2, 1, 1, 0, "共通仮設費（運搬費）", "B0101", "式", 1,
             Blocks({{"%blsekisan", {{"%val_zenk", "1.000000"}, {"%sys_kbn", "3"}}}}));
        Node(5, 2, 2, 0, "運搬費", "C010101", "式", 1, QString());
        Node(3, 1, 1, 1, "護岸工事～その1", "B0102", "", 0,
             Blocks({{"%blsekisan", {{"%kbn_syukei", "01"}, {"%deki_val", "3.5,x"}}}}));
        Node(4, 2, 3, 0, "護岸工", "C010201", "", 0, QString());
        Node(6, 3, 4, 0, "ブロック積", "D01020101", "m2", 40.125L, QString());
        // 8.2545 lies half way between 8.254 and 8.255, so the expected plan of 8.255 also checks
        // how the export rounds.
        Node(7, 4, 6, 0, "基礎", "E010201011", "m3", 8.2545L,
             Blocks({{"%blsekisan",
                      {{"%buga_hflg", "1"},
                       {"%buga_ritul", "2"},
                       {"%uniq_sekisan", "S7"},
                       {"%tanka_konk", "12000"}}},
                     {"%blst_data", {{"%st_symd", "20240301"}}}}),
             QString(), "幅1.0m");
        // The entered 12.3 differs from the calculated 30, so the file shows which of the two was
        // taken: the export hands over 12.3.
        Node(8, 4, 6, 1, "天端", "E010201011", "m2", 30,
             Blocks({{"%blsekisan", {{"%buga_hflg", "1"}, {"%buga_ritul", "2"}}},
                     {"%blcalc", {{"%inp_plannum", "12.3"}}},
                     {"%blst_data", {{"%st_tyuya", "2"}}}}));
        Node(9, 4, 6, 2, "換算", "E010201012", "m3", 12.345L, QString(), Conversion("t", 2));
        Sheet(90, 7, 0x4A1000);
        // A second sheet of another kind under the same node, without price rows. A lookup of node
        // 7's sheet must therefore go by kind as well as by node: 0x4A1000 has to give 90.
        Sheet(91, 7, 0x431000);
        // The level 0 row that the sheet's other rows hang from. Its %per is 10 now and 8 in the
        // old block, so a mix-up of the two would show.
        Line(100, 0, 0, 0, "", "", 0,
             Blocks({{"%blcalc", {{"%per", "10"}}}, {"%blcalc_old", {{"%per", "8"}}}}));
        Line(101, 6, 100, 1, "R0001", "普通作業員", 2.25L,
             Blocks({{"%blcalc", {{"%unt", "人"}, {"%per", "10"}}},
                     {"%blst_data",
                      {{"%st_tyuya", "2"}, {"%st_tyuya_ren", "1"}, {"%st_ikkatuh", "30"}}}}));
        Line(102, 6, 100, 2, "C10203", "ブロック据付工", 10,
             WithConditions({{"%st_tyuya", "2"},
                             {"%st_tyuya_ren", "2"},
                             {"%st_ikkatuh", "45"},
                             {"%st_roumuikkatuh", "55"},
                             {"%st_kanrihi", "1"}},
                            {{{"%st_j", "1"},
                              {"%st_jname", "規格"},
                              {"%st_jtype", "1"},
                              {"%st_a", "2"},
                              {"%st_aname", "大型"},
                              {"%st_value", "大型"}},
                             {{"%st_j", "2"},
                              {"%st_jname", "数量"},
                              {"%st_jtype", "3"},
                              {"%st_a", "0"},
                              {"%st_atani", "m"},
                              {"%st_value", "2.50"}}}),
             1, "① 2t～4t");
        // The %st_jmd5 mark belongs to the composition under this row; the import is expected to
        // drop it once a row is added below.
        Line(103, 6, 100, 3, "K0101", "バックホウ運転", 4,
             Blocks({{"%blcalc", {{"%unt", "時間"}}}, {"%blst_data", {{"%st_jmd5", "NEW"}}}}));
        // Code and name are the same as those of row 105, but this row is a child of 103 and that
        // one of 100. Name or code alone does not identify a price row.
        Line(104, 7, 103, 1, "M4004", "バックホウ", 4,
             Blocks({{"%blcalc", {{"%unt", "時間"}}},
                     {"%blst_data", {{"%kikaih2", "0"}, {"%kikaih3", "-3"}, {"%kikaih5", "4"}}}}));
        Line(105, 6, 100, 4, "M4004", "バックホウ", 2,
             Blocks({{"%blcalc", {{"%unt", "日"}}},
                     {"%blst_data", {{"%kikaih2", "0"}, {"%kikaih3", "-3"}, {"%kikaih5", "4"}}}}));
        Line(106, 6, 100, 5, "M5005", "クレーン", 1,
             Blocks({{"%blcalc", {{"%unt", "日"}}}, {"%blst_data", {{"%kikaih2", "2"}}}}));
        Line(107, 6, 100, 6, "ZS001", "諸雑費", 1,
             Blocks({{"%blcalc", {{"%unt", "式"}}},
                     {"%blst_data", {{"%st_zsflg", "3"}, {"%st_zs1", "7"}, {"%st_zs3", "9"}}}}));
        // This row is not picked while its child 109 is. Neither is handed over, so seven of the
        // nine rows below row 100 reach the file.
        Line(108, 6, 100, 7, "C999", "未選択", 1, QString(), 0);
        Line(109, 7, 108, 1, "R0002", "子", 1, QString());
    }
    // Each call uses a job of its own, so what a second export finds again comes from the
    // database. The name may contain a folder. When the export raises, the error passes through
    // and no path is returned.
    QString Export(const QString &name)
    {
        TSekRenC34 job(db, TPremiumRates{});
        const QString file = folder.filePath(name);
        job.ExportFile(file);
        return file;
    }

    TDbZQ db;
    // The work opened in SetUp. An import without an open design makes another work, whose number
    // comes from db.WorkId() and not from here.
    QString work;
    // Deleted with its files when the fixture is destroyed.
    QTemporaryDir folder;
};

// Every row of a table in key order, one line per row, without the fields Skip names.
template <class T> QStringList Dump(T &t, const QStringList &skip = {})
{
    QStringList lines;
    // Fixes the row order, so that two dumps can be compared as plain text.
    t.SelectIndex(0);
    for (t.First(); !t.Eof(); t.Next()) {
        t.ReadRecord();
        QStringList fields;
        for (int i = 0; i < t.FieldCount(); ++i)
            if (!skip.contains(t.Fields()[size_t(i)].Name))
                fields << t.GetVariant(i).toString();
        lines << fields.join(QLatin1Char('|'));
    }
    return lines;
}

// What the import tests of both variants share: dumps of the work, files edited, the tree.
class HandoverImportTest : public C34DesignTest
{
protected:
    // Reads the file into db. A refused file has to raise EZQError, since Refused catches nothing
    // else.
    virtual void Import(const QString &file) = 0;
    // The work's tables, the attribute row without its times of day and date of change.
    QString DumpWork(const QString &workNo)
    {
        QStringList all;
        // The skipped fields take no part in a comparison of two dumps, so a change in KOJISANSIKI
        // has to be checked by itself.
        all << Dump(*WorkTable<TTblATW>(workNo),
                    {U("KOJIUPDATEYMD"), U("KOJIUPDATEHHMM"), U("KOJISANSIKI")});
        all << Dump(*WorkTable<TTblTRW>(workNo)) << Dump(*WorkTable<TTblSLW>(workNo))
            << Dump(*WorkTable<TTblCLW>(workNo)) << Dump(*WorkTable<TTblTLW>(workNo));
        return all.join(QLatin1Char('\n'));
    }
    // Imports File and returns the message it raised, empty when it raised none.
    QString Refused(const QString &file)
    {
        // Another exception type is not turned into a message; it reaches the test framework and
        // fails the test.
        try {
            Import(file);
        } catch (const EZQError &e) {
            return e.Message();
        }
        return QString();
    }
    // The file with its text edited (CP932 both ways).
    QString Edited(const QString &source, const char *name,
                   const std::function<void(TXMLDoc &, TXMLNode *)> &edit)
    {
        // Loads the source, lets the callback change the parsed tree and saves it under another
        // name, so the source stays usable for further edits.
        TXMLDoc doc;
        PrepareHandoverDocument(doc);
        doc.LoadFromFile(source);
        doc.SetRootName(kHandoverRoot);
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a
        // function that returns a string.
        EXPECT_NE(doc.FindRoot(), nullptr);
        edit(doc, doc.FindRoot());
        const QString target = folder.filePath(U(name));
        SaveHandoverDocument(doc, target);
        return target;
    }
    // Looks through the root's direct children in file order and returns the first match, or null.
    // For a name that occurs twice, such as バックホウ, that is the earlier row.
    static TXMLNode *RowOf(TXMLNode *root, const char *nameTag, const char *name)
    {
        for (TXMLNode *r = root->FirstChild(); r; r = r->NextSibling())
            if (r->IsElement() && ElementText(r, U(nameTag)) == U(name))
                return r;
        return nullptr;
    }
    // Live tree rows: name → (level, parent name, order, picked).
    std::map<QString, std::tuple<int, QString, int, int>> Tree(const QString &workNo)
    {
        auto t = WorkTable<TTblTRW>(workNo);
        // Names are gathered in a pass of their own, since a child may be read before its parent.
        // Deleted rows are included here and left out of the result.
        std::map<qint32, QString> names;
        for (t->First(); !t->Eof(); t->Next()) {
            t->ReadRecord();
            names[t->GetInteger(trwTREENO)] = t->GetString(trwMSYONAME);
        }
        std::map<QString, std::tuple<int, QString, int, int>> out;
        // The result is keyed by name, so names must differ within the tree. The top row has
        // parent 0, which is not in the map, and so gets an empty parent name.
        for (t->First(); !t->Eof(); t->Next()) {
            t->ReadRecord();
            if (t->GetInteger(trwDELCOUNT) == 0)
                out[t->GetString(trwMSYONAME)] = {
                    t->GetSmallint(trwTREELEVEL), names[t->GetInteger(trwPARENTNO)],
                    t->GetInteger(trwTREEORDER), t->GetSmallint(trwSENTAKUSIGN)};
        }
        return out;
    }
    // Takes the table by rvalue reference, so a temporary can be passed directly and a
    // dereferenced WorkTable through std::move; nothing is moved out of it. A caller's condition
    // replaces the DELCOUNT one and does not add to it.
    int Rows(TMyTbl &&t, const QString &where = U("DELCOUNT = 0"))
    {
        return t.CountRecords(where, {});
    }
};

} // namespace c34test
