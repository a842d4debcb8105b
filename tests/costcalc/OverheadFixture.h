/*
 * Gives tests a database with rates, terms and overhead formulas, runs TChartModule over it and
 * turns the written XML back into strings that are easy to compare. SetUp creates the tables and
 * rate rows and fills the settings; a test then adds formula sets with AddSets or AddSet, calls
 * Statement and reads the result with Block. The results, settings and document are members shared
 * by these steps. A second fixture builds on the first, adding the rows the settings model lists
 * and stamping the work record with the same system class, municipality, category and date that
 * Statement uses.
 */
#pragma once
// A small rate master with parameter sets whose formulas are simple enough to work out by hand,
// and the terms and work kinds that the overhead settings list, over the work of the condition
// tests (system class 101, municipality 27000, business category 1, dated 2024-06-01).
#include "../database/MasterRowPut.h"
#include "ConditionsFixture.h"
#include "costcalc/ChartModule.h"
#include "costcalc/SekPaSkhOpt.h"
#include "database/MasterLists.h"
#include "database/MasterTables.h"
#include "foundation/XMLTag.h"

#include <gtest/gtest.h>

namespace zqtest {

using namespace zq;

// One constant row of a set: number, formula, rounding and condition.
struct TConst
{
    // The number behind the variable name: constant 1 is read as T01. Several rows may share a
    // number when their conditions exclude each other, as the two rows numbered 2 in the okGenba
    // set do.
    int No;
    const char *Siki;
    const char *Marume = "";
    const char *Cond = "";
    // The default goes with a formula in Siki. The one row here with "0" leaves Siki empty and
    // carries its number in Value instead: constant 5 of okKansetu, with 99.
    const char *Flag = "2";
    double Value = 0;
};

class ChartModuleTest : public ConditionsWorkTest
{
protected:
    void SetUp() override
    {
        // A fatal failure in the base SetUp only leaves that function, so it is asked for here;
        // without the check, tables would be created on a database that may not be ready.
        ConditionsWorkTest::SetUp();
        if (HasFatalFailure())
            return;
        // The masters are held by the class and not by one module, so rows read in an earlier test
        // would otherwise still be used here.
        TChartModule::ForgetMasters();
        // Each lambda has a type of its own; the plus sign turns them into plain function
        // pointers, which gives the list a single element type.
        for (auto create : {+[](TMyDb *d) { TTblMPM(d).CreateTable(); },
                            +[](TMyDb *d) { TTblMPJ(d).CreateTable(); },
                            +[](TMyDb *d) { TTblMPT(d).CreateTable(); },
                            +[](TMyDb *d) { TTblMPK(d).CreateTable(); },
                            +[](TMyDb *d) { TTblMRK(d).CreateTable(); },
                            +[](TMyDb *d) { TTblMRE(d).CreateTable(); },
                            +[](TMyDb *d) { TTblMRS(d).CreateTable(); },
                            +[](TMyDb *d) { TTblMRN(d).CreateTable(); },
                            +[](TMyDb *d) { TTblMDH(d).CreateTable(); },
                            +[](TMyDb *d) { TTblMME(d).CreateTable(); }})
            create(&db);
        AddRates();
        // "0101" is the KOUSYUCODE of the rate rows, and each four-digit term code set below has
        // its TTblMRN row in AddRates. A code changed here needs such a row as well.
        settings.Syukousyu = QStringLiteral("0101");
        settings.KkSekouTiiki = QStringLiteral("1101");
        settings.KkJyosetu = QStringLiteral("4101");
        settings.GkSekouTiiki = QStringLiteral("1201");
        settings.IkMaebarai = QStringLiteral("6101");
        settings.IkKeiyakuHosyou = QStringLiteral("6401");
        settings.SyouhizeiRitu = 10;
    }
    void TearDown() override
    {
        // Forgotten again at the end, so that rows of this database do not reach a test that uses
        // the module without this fixture.
        TChartModule::ForgetMasters();
        ConditionsWorkTest::TearDown();
    }

    // Writes one row and closes the table again. The table type cannot be deduced from the
    // arguments, so callers name it.
    template <class T> void Put(std::initializer_list<std::pair<const char *, QVariant>> fields)
    {
        T table(&db);
        table.Open();
        PutMasterRow(table, fields);
        table.Close();
    }
    void AddRates()
    {
        // The period shared by the rate rows; it contains the date 20240601 that Statement passes
        // to Prepare.
        const QString from = QStringLiteral("20240401"), to = QStringLiteral("20250331");
        Put<TTblMRK>({{"GYOMUKUBN", 1},
                      {"KOUSYUCODE", QStringLiteral("0101")},
                      {"STARTYMD", from},
                      {"QUITYMD", to},
                      {"KKAGENRITU", 5.0},
                      {"KJYOGENRITU", 3.0},
                      {"KSEKOU1", 0.5},
                      {"KSEKOU2", 1.0},
                      {"KJYO3", 1.2},
                      {"GKAGENRITU", 20.0},
                      {"GSEKOU1", 1.5}});
        // IMAEH4 and IMAEH5 lie far apart, 1.02 against 9.0, so a result shows which of the two
        // columns was read.
        Put<TTblMRS>({{"GYOMUKUBN", 1},
                      {"STARTYMD", from},
                      {"QUITYMD", to},
                      {"IKAGENRITU", 15.0},
                      {"IMAEH4", 1.02},
                      {"IMAEH5", 9.0},
                      {"IKEIYAKU1", 0.04},
                      {"KANSETUR", 30.0},
                      {"KOJYOKAN", 10.0}});
        // Four different coefficients, 1.5 to 4.5, so that taking the wrong column changes the
        // result.
        Put<TTblMRE>({{"GYOMUKUBN", 1},
                      {"KOUSYUCODE", QStringLiteral("0101")},
                      {"YOUGOCODE", QStringLiteral("1301")},
                      {"STARTYMD", from},
                      {"QUITYMD", to},
                      {"TKEISUA", 1.5},
                      {"TKEISUB", 2.5},
                      {"TKEISU_A", 3.5},
                      {"TKEISU_B", 4.5}});
        // The display order is the code read as a number, so "1101" sorts as 1101. YOUGODSPKUBN is
        // not set here; the settings fixture sets it afterwards.
        for (const auto &[code, standard] : {std::pair{"1101", "02"},
                                             {"1201", "09"},
                                             {"4101", "03"},
                                             {"6101", "05"},
                                             {"6401", "01"},
                                             {"1301", "01"}})
            Put<TTblMRN>({{"GYOMUKUBN", 1},
                          {"YOUGOCODE", QString::fromLatin1(code)},
                          {"STARTYMD", from},
                          {"QUITYMD", to},
                          {"YOUGODSPORDER", QString::fromLatin1(code).toInt()},
                          {"TEKIYOKIJUN", QString::fromLatin1(standard)}});
        // Only term 1201, the one chosen in GkSekouTiiki, gets such a row.
        Put<TTblMDH>({{"GYOMUKUBN", 1},
                      {"KOUSYUCODE", QStringLiteral("0101")},
                      {"YOUGOCODE", QStringLiteral("1201")},
                      {"STARTYMD", from},
                      {"QUITYMD", to},
                      {"DAITOSHIKEISU", 1.1}});
    }

    // The parameter set of an overhead kind: its constants, then outputs key → variable.
    void AddSet(int kind, std::initializer_list<TConst> constants,
                std::initializer_list<std::pair<int, const char *>> outputs)
    {
        // The head row, the constants and the outputs are tied together by this code and start
        // date, so all three must carry the same pair.
        const QString code = OverheadCode(kind), start = QStringLiteral("20240401");
        Put<TTblMPM>(
            {{"SYOKEIHICODE", code}, {"STARTYMD", start}, {"QUITYMD", QStringLiteral("20250331")}});
        // A running number tells the rows apart where TEISUNO repeats: the two okGenba rows
        // numbered 2 get sequence 2 and 3.
        int seq = 0;
        for (const TConst &c : constants)
            Put<TTblMPT>({{"SYOKEIHICODE", code},
                          {"STARTYMD", start},
                          {"SEQUENCENO", ++seq},
                          {"TEISUNO", c.No},
                          {"QUESTIONJYOKEN", QString::fromLatin1(c.Cond)},
                          {"SIKIFLAG", QString::fromLatin1(c.Flag)},
                          {"VALUE", c.Value},
                          {"SIKI", QString::fromLatin1(c.Siki)},
                          {"MARUME", QString::fromLatin1(c.Marume)}});
        // The sequence number is the output key itself and not a counter: {4, "T01"} is stored
        // under 4, named 項目4, and takes its amount from constant 1.
        for (const auto &[key, name] : outputs)
            Put<TTblMPK>({{"SYOKEIHICODE", code},
                          {"STARTYMD", start},
                          {"SEQUENCENO", key},
                          {"NAME", QStringLiteral("項目%1").arg(key)},
                          {"INPUTTANKA", QString::fromLatin1(name)}});
    }

    // Sets whose results follow from the inputs by one or two steps each; 工事価格 has none.
    void AddSets()
    {
        // Output 1 is a product of two inputs; output 2 is the fixed value 99, whatever the inputs
        // are.
        AddSet(okKansetu, {{1, "J01*J02/100", "IC1"}, {5, "", "", "", "0", 99}},
               {{1, "T01"}, {2, "T05"}});
        AddSet(okKojyokan, {{1, "(J01+J02)*J09/100"}}, {{4, "T01"}});
        // Constant 3 uses T01 and T02, which stand above it, while constant 4 passes J03 on
        // unchanged.
        AddSet(okKyotu, {{1, "J02+J04"}, {2, "J19+J23"}, {3, "T01*T02/100*J24", "IC4"}, {4, "J03"}},
               {{5, "T04"}, {6, "T01"}, {9, "T02"}, {12, "T03"}});
        // Just one of the two rows numbered 2 applies: with J30=0 the rate J18 is multiplied by
        // J33, with J30=1 it is taken as it is. T03 works with whichever T02 results.
        AddSet(okGenba,
               {{1, "J02+J03+J04+J05"},
                {2, "J18*J33", "", "J30=0"},
                {2, "J18", "", "J30=1"},
                {3, "T01*T02/100", "IC4"},
                {4, "J10"}},
               {{4, "T01"}, {9, "T02"}, {11, "T03"}, {20, "T04"}});
        // T03 adds two amounts that each carry the rounding "IC1" and has none of its own.
        AddSet(okIppan,
               {{1, "(J02+J03+J07+J08)*J16/100*J20", "IC1"},
                {2, "J10*J22/100", "IC1"},
                {3, "T01+T02"}},
               {{10, "T03"}});
    }

    // The design's amounts: direct cost, built-up temporary works, factory work and its
    // labour, the disposal cost and the damage-prevention item.
    void FillAmounts(TFSyukeiKinItem &r) const
    {
        // Totals and their parts are set separately and nothing here adds them up, so a changed
        // part does not change its total.
        r.tkkin[skChokusetu] = 10000000;
        r.tkkin[skKyotuTsumiage] = 1000000;
        r.tkkin[skKojo] = 2000000;
        r.tkkinKbn[skKojo][kc7] = 500000;
        r.tkkinKbn[skKyotuTsumiage][kcT] = 300000;
        r.krkin[kt104] = 200000;
    }

    // The statement written into a fresh "%blkanssyokeihi" of Doc.
    TXMLNode *Statement(TChartModule &module, bool gaisan = false)
    {
        // results is empty until Prepare has been given it, so the amounts of item 0 are filled in
        // only after this call.
        module.Prepare(101, QStringLiteral("27000"), 1, QStringLiteral("20240601"), &results,
                       &settings, nullptr);
        FillAmounts(results[0]);
        TXMLNode *node = doc.ForceNode(doc.ForceRoot(), {QStringLiteral("%blkanssyokeihi")});
        // Both writers get index 0, the item just filled, and put their blocks below the same
        // node.
        gaisan ? module.WriteGaisanStatement(0, doc, node) : module.WriteStatement(0, doc, node);
        return node;
    }
    // The elements of a block as "name=value", in document order.
    QStringList Block(TXMLNode *node, const QString &name) const
    {
        // A missing block gives the single entry "none", which keeps it apart from a block without
        // elements, whose list is empty.
        QStringList out;
        TXMLNode *block = doc.FindNode(node, {name});
        if (!block)
            return {QStringLiteral("none")};
        // Text and other nodes that are not elements are skipped; an element without a value
        // appears as its name and an equals sign.
        for (TXMLNode *n = block->FirstChild(); n; n = n->NextSibling())
            if (n->IsElement())
                out << n->NodeName() + QLatin1Char('=') + doc.ReadString(n, QString());
        return out;
    }

    // Prepare takes the results and settings by address, so they are members and live as long as
    // the test.
    TFSyukeiKinItems results;
    TFSyokeihiHoseiItem settings;
    TXMLTag doc;
};

// The settings dialog's model over the same masters, with the terms and work kinds it lists.
class SekPaSkhOptTest : public ChartModuleTest
{
protected:
    void SetUp() override
    {
        ChartModuleTest::SetUp();
        if (HasFatalFailure())
            return;
        // This table is not among those the base fixture creates.
        TTblMKS(&db).CreateTable();
        const QString from = QStringLiteral("20240401"), to = QStringLiteral("20250331");
        // Two work kinds are listed, but only 0101 has rate rows.
        for (const char *code : {"0101", "0102"})
            Put<TTblMKS>({{"GYOMUKUBN", 1},
                          {"KOUSYUCODE", QString::fromLatin1(code)},
                          {"STARTYMD", from},
                          {"QUITYMD", to},
                          {"KOUSYUDSPKUBN", 1},
                          {"KOUSYUDSPORDER", QString::fromLatin1(code).toInt()},
                          {"KOUSYUNAME", QStringLiteral("工種%1").arg(QString::fromLatin1(code))}});
        // Listed terms of every correction kind; "1101", "6101" and "6401" are the fixture's.
        for (const auto &[code, standard] : {std::pair{"1104", "02"},
                                             {"1105", "05"},
                                             {"1200", "00"},
                                             {"4104", "02"},
                                             {"4105", "05"},
                                             {"4301", "01"},
                                             {"5101", "01"}})
            Put<TTblMRN>({{"GYOMUKUBN", 1},
                          {"YOUGOCODE", QString::fromLatin1(code)},
                          {"STARTYMD", from},
                          {"QUITYMD", to},
                          {"YOUGODSPKUBN", 1},
                          {"YOUGODSPORDER", QString::fromLatin1(code).toInt()},
                          {"YOUGONAME", QStringLiteral("用語%1").arg(QString::fromLatin1(code))},
                          {"TEKIYOKIJUN", QString::fromLatin1(standard)}});
        {
            // The terms from AddRates were stored without YOUGODSPKUBN, so every term row is given
            // 1 here, which puts them on the same footing as those added above. Each record is
            // read before it is edited and posted before moving on.
            TTblMRN terms(&db);
            terms.Open();
            for (terms.First(); !terms.Eof(); terms.Next()) {
                terms.ReadRecord();
                terms.Edit();
                terms.SetSmallint(terms.IndexOfField(QStringLiteral("YOUGODSPKUBN")), 1);
                terms.Post();
            }
            terms.Close();
        }
        // Puts into the work's first record the values Statement passes to Prepare: 101, 27000,
        // category 1 and 20240601. The date has to lie within the period of the rows above.
        auto atw = WorkTable<TTblATW>(work);
        atw->First();
        atw->ReadRecord();
        atw->Edit();
        atw->SetSmallint(atwSystemKubn, 101);
        atw->SetString(atwJichitaiCode, QStringLiteral("27000"));
        atw->SetSmallint(atw->IndexOfField(QStringLiteral("GYOMUKUBN")), 1);
        atw->SetString(atw->IndexOfField(QStringLiteral("KOJIBUGAKYMD")),
                       QStringLiteral("20240601"));
        atw->Post();
    }
};

} // namespace zqtest
