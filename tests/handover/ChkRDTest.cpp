// The checks before a hand-over on both back ends: a fixture design that trips each check, its
// log line for line, the master checks without and with an inspection date, and the year
// checks only for a year-converted system.
#include "../database/ControllerFixture.h"

#include "database/DesignTables.h"
#include "database/SampleMasters.h"
#include "foundation/SheetKinds.h"
#include "foundation/XMLTag.h"
#include "handover/checks/ChkRD.h"

#include <gtest/gtest.h>

namespace {

using namespace zq;
using namespace zqtest;

QString U(const char *s)
{
    return QString::fromUtf8(s);
}

// The tests share one small design, and the helpers write it straight into the work tables, so
// each finding in the log can be traced to the calls in SetUp that cause it.
class ChkRDTest : public WorkTest
{
protected:
    void SetUp() override
    {
        WorkTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(Start(db, U("T")));
        work = db.WorkId();
        AddAttributeRow(work, U("K-1"));
        // The arguments after the row number are level, parent and order, so 5, 6 and 7 are
        // siblings under 4.
        AddNamedTreeRow(work, 1, 0, 0, 0, "河川");
        AddNamedTreeRow(work, 2, 1, 1, 0, "護岸工事");
        AddNamedTreeRow(work, 3, 2, 2, 0, "護岸工");
        AddNamedTreeRow(work, 4, 3, 3, 0, "ブロック積");
        AddNamedTreeRow(work, 5, 4, 4, 0, "基礎");
        AddNamedTreeRow(work, 6, 4, 4, 1, "天端");
        AddNamedTreeRow(work, 7, 4, 4, 2, "胴込");
        // 基礎 and 胴込 carry a quantity, while 天端 has none but a tab in its 規格, which the name check
        // reports.
        Node(5, 5, "");
        Node(6, 0, "A\tB");
        Node(7, 3, "");
        Sheet(90, 5, 0, "代価表");
        Sheet(91, 7, 0, "代価表");
        // This sheet hangs on the level-3 row itself, so the log ends its path in an empty pair of
        // brackets.
        Sheet(92, 4, 1, "単価表");
        Row(100, 90, 0, "", "", 0, "");
        // V001 stands on three sheets with the quantities 0, 2 and 1, and the repeat check lists
        // all three places. The 0 is also the sole element quantity under 基礎, whose own quantity
        // is 5, and 基礎 is the item the input check names.
        Row(101, 90, 1, "V001", "特殊材", 0, "個");
        Row(102, 91, 1, "V001", "特殊材", 2, "個");
        Row(103, 92, 1, "V001", "特殊材", 1, "個");
        Row(104, 91, 2, "v55", "小文字", 1, "式");
        // The comma in a level-6 name trips the name check of the sheets; the lower-case v55 above
        // serves the master check of the second test.
        Row(105, 92, 2, "R0001", "作業員,普通", 1, "人");
    }
    void TearDown() override
    {
        db.Close();
        WorkTest::TearDown();
    }
    // Overwrites a tree row that must exist already. A failed ASSERT leaves just this helper, not
    // the SetUp that called it.
    void Node(qint32 no, Extended calc, const char *kika)
    {
        auto t = WorkTable<TTblTRW>(work);
        ASSERT_TRUE(t->FindKey({no}));
        t->ReadRecord();
        t->Edit();
        t->SetFloat(trwKONKCALCNUM, calc);
        t->SetString(trwMSYOKIKA, U(kika));
        t->Post();
    }
    void Sheet(qint32 no, qint32 tree, qint32 order, const char *name)
    {
        auto t = WorkTable<TTblSLW>(work);
        t->Append();
        t->SetInteger(slwSUMLISTNO, no);
        t->SetSmallint(slwCONNECTFLAG, 0);
        t->SetInteger(slwTREENO, tree);
        t->SetInteger(slwSUMLISTORDER, order);
        t->SetInteger(slwRENKEICODE, 0);
        t->SetInteger(slwDELCOUNT, 0);
        t->SetSmallint(slwSENTAKUSIGN, 1);
        t->SetString(slwSUMLISTKUBN, SheetKindCode(0x4A1000));
        t->SetString(slwLISTNAME, U(name));
        t->Post();
    }
    void Row(qint32 no, qint32 sheet, qint32 order, const char *code, const char *name,
             Extended quantity, const char *unit)
    {
        auto t = WorkTable<TTblTLW>(work);
        t->Append();
        t->SetInteger(tlwTANSLISTNO, no);
        // The order decides the level: 0 makes the sheet's root row of level 0, anything else an
        // element of level 6.
        t->SetSmallint(tlwTANSLISTLEVEL, order == 0 ? 0 : 6);
        t->SetInteger(tlwPARENTNO, 0);
        t->SetInteger(tlwTANSLISTORDER, order);
        t->SetInteger(tlwSUMLISTNO, sheet);
        t->SetInteger(tlwRENKEICODE, 0);
        t->SetInteger(tlwDELCOUNT, 0);
        t->SetSmallint(tlwSENTAKUSIGN, 1);
        t->SetString(tlwZAIRCODE, U(code));
        t->SetString(tlwTANSLISTNAME, U(name));
        t->SetFloat(tlwTANSLISTNUM1, quantity);
        TXMLTag doc;
        doc.WriteString(doc.ForceNode(doc.ForceRoot(), {U("%blcalc")}), U(unit), U("%unt"));
        t->SetString(tlwTANSLISTSANSIKI, doc.GetTagText());
        t->Post();
    }
    // Changes the attribute row that SetUp added. The code 13000 is the one Material writes, so
    // the master rows and the design agree on it.
    void SetSystem(qint16 system)
    {
        auto a = WorkTable<TTblATW>(work);
        a->First();
        a->ReadRecord();
        a->Edit();
        a->SetSmallint(atwSystemKubn, system);
        a->SetString(atwJichitaiCode, U("13000"));
        a->Post();
    }
    // Registers a master row for system 201 that runs from 2020 to 2099, so the inspection date
    // 20240401 falls inside it.
    void Material(const char *code, const char *name, const char *unit)
    {
        Db().Run(U("Insert Into ZAIRYMST (SYSTEMKUBN, JICHITAICODE, ZAIRCODE, STARTYMD, QUITYMD, "
                   "ZAIRNAME, ZAIRTANI) Values (201, '13000', ?, '20200101', '20991231', ?, ?)"),
                 {U(code), U(name), U(unit)});
    }
    // Modified is cleared first, so finding it set afterwards proves that RunChecks set it. Each
    // call has its own TChkRD and so returns the log of one run.
    QString Run(const QString &date)
    {
        TChkRD checks(db);
        checks.SetInspectionDate(date);
        db.Modified = false;
        checks.RunChecks();
        EXPECT_TRUE(db.Modified);
        return checks.Log().join(QLatin1Char('\n'));
    }

    TDbZQ db;
    QString work;
};

const char *const kPath3 = "  [護岸工事] － [護岸工] － [ブロック積]";

TEST_P(ChkRDTest, EachCheckWritesItsFindingsByTheirPlace)
{
    // Each empty string stands for a blank line once the list is joined, and the two at the end
    // leave the text closing on two line feeds.
    const QStringList expected = {
        U("*** スペシャルコードの重複チェック ***"),
        U("  [スペシャルコードの重複はありません]"),
        QString(),
        QString(),
        U("*** Ｖコードの重複チェック ***"),
        U("代価表で使用されているＶコードに重複が見つかりました、次の工種の代価表を修正してください"
          "。"),
        QString(),
        U("  [護岸工事] － [護岸工] － [ブロック積] － [基礎]"),
        U("    代価表"),
        U("      [V001] 特殊材"),
        U("  [護岸工事] － [護岸工] － [ブロック積] － []"),
        U("    単価表"),
        U("      [V001] 特殊材"),
        U("  [護岸工事] － [護岸工] － [ブロック積] － [胴込]"),
        U("    代価表"),
        U("      [V001] 特殊材"),
        QString(),
        QString(),
        U("*** ツリーの名称／規格の正当性チェック ***"),
        U("ツリーで使用されている名称／規格に使用出来ないカンマが見つかりました、次の工種を修正して"
          "ください。"),
        QString(),
        U(kPath3),
        U("    天端（A<TAB>B）"),
        QString(),
        QString(),
        U("*** 代価表の名称／規格の正当性チェック ***"),
        U("代価表で使用されているレベル６の名称／規格に使用出来ないカンマが見つかりました、次の工種"
          "の代価表を修正してください。"),
        QString(),
        U("  [護岸工事] － [護岸工] － [ブロック積] － []"),
        U("    単価表"),
        U("      作業員,普通"),
        QString(),
        QString(),
        // No inspection date: the master checks stand as headings alone, the year checks not at
        // all.
        U("*** ツリーの名称／単位のマスタチェック ***"),
        U("*** 代価表の名称／単位のマスタチェック ***"),
        U("*** 代価表の入力チェック ***"),
        U("代価表の入力がなされていない細別が見つかりました、次の工種を修正してください。"),
        QString(),
        U(kPath3),
        U("    基礎"),
        QString(),
        QString(),
    };
    // Comparing the whole text also pins the order of the checks and shows that nothing else was
    // reported.
    EXPECT_EQ(Run(QString()), expected.join(QLatin1Char('\n')));
}

TEST_P(ChkRDTest, MasterAndYearChecksAtTheInspectionDate)
{
    ASSERT_GT(LoadSampleMasters(Db(), QStringLiteral(ZQ_SAMPLE_MASTERS)), 0);
    SetSystem(201);
    Material("R0001", " 作業員,普通 ", "人"); // outer blanks only: not reported
    Material("v55", "小文字", "個");
    const QString log = Run(U("20240401"));
    const QString rowMaster = U("*** 代価表の名称／単位のマスタチェック ***\n"
                                "代価表で使用されている名称／単位がマスタと違う材料が見つかりました"
                                "、次の工種の代価表を確認してください。\n"
                                "\n"
                                "  [護岸工事] － [護岸工] － [ブロック積] － [胴込]\n"
                                "    【代価表】  ｜【マスタ】\n"
                                "      小文字 式 ｜小文字 個 v55\n"
                                "      -------------------------\n\n\n");
    // The expected block runs from the heading to the blank lines that close it, so a second
    // finding in this check would break the match.
    EXPECT_TRUE(log.contains(rowMaster)) << log.toStdString();
    // No tree master row at all: nothing is compared, and every item is missing from it.
    EXPECT_TRUE(log.contains(U("*** ツリーの名称／単位のマスタチェック ***\n"
                               "  [名称／単位に問題はありません]\n")));
    // Names are filled up to the 15 columns of 天端 with its 規格, the longest here, a full-width
    // character counting two. 護岸工 takes 6, which leaves 9 blanks, and one more follows each name.
    const QString pad = QString(9, u' ');
    const QString treeYear = U("*** ツリーの年度変換チェック ***\n"
                               "ツリーで使用されている工種において当該年度のマスタに存在しない工種"
                               "が見つかりました、次の工種を確認してください。\n"
                               "\n"
                               "  [護岸工事]\n"
                               "     護岸工") +
                             pad +
                             U(" \n"
                               "    -----------------\n"
                               "  [護岸工事] － [護岸工]\n"
                               "     ブロック積      \n"
                               "    -----------------\n") +
                             U(kPath3) +
                             U("\n"
                               "     基礎            \n"
                               "     天端（A<TAB>B） \n"
                               "     胴込            \n"
                               "    -----------------\n\n\n");
    EXPECT_TRUE(log.contains(treeYear)) << log.toStdString();
    // V codes are not year-converted; R0001 is in the master of the date.
    EXPECT_TRUE(log.endsWith(U("*** 代価表の年度変換チェック ***\n"
                               "  [代価表の年度変換に問題はありません]\n\n")));

    // System 200: no year checks.
    SetSystem(200);
    // The word 年度変換 stands in both year headings, so its absence shows that the headings are
    // dropped too.
    EXPECT_FALSE(Run(U("20240401")).contains(U("年度変換")));
}

ZQ_DB_TEST_SUITE(ChkRDTest);

} // namespace
