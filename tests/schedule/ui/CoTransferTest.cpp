// The schedule of the priced sample design taking the amounts of its cost build-up sheet.
#include "SampleWorkFixture.h"
#include "controls/TrNodeRules.h"
#include "controls/VstNodes.h"
#include "costcalc/costsheet/SethubiSheet.h"
#include "foundation/LibNumber.h"
#include "mainwindow/VstDisp.h"
#include "schedule/ui/FrmCoEditOPT.h"
#include "sheetgrid/CellObj.h"
#include "sheetgrid/ui/DesignSpred.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace zq;
using namespace zq::coedit;
using namespace Qt::StringLiterals;

namespace {

class CoTransferTest : public SampleWorkTest
{
protected:
    void SetUp() override
    {
        SampleWorkTest::SetUp();
        if (HasFatalFailure())
            return;
        SetProgramFilePath(folder.filePath(u"ZQMAIN"_s));
        ASSERT_TRUE(QFile::copy(QStringLiteral(ZQ_SOURCE_DIR "/data/sample/工事区分Ab.dat"),
                                folder.filePath(u"工事区分Ab.dat"_s)));
        db.FormulaServices = std::make_unique<TFormulaServices>();
        ASSERT_TRUE(db.Login());
        ASSERT_TRUE(db.OpenDesignTree(disp, false));
    }
    std::string Shown() override
    {
        std::string all;
        for (const auto &s : script->shown)
            all += s.text.toStdString() + "\n";
        return all;
    }
    // Opens the sample's schedule, its attributes dialog confirmed unchanged.
    bool Open(TFrmCoEditOPT &form)
    {
        form.RunListDialog = [](QDialog &) { return int(QDialog::Accepted); };
        const bool opened = form.SetupSchedule(disp);
        form.RunListDialog = nullptr;
        return opened;
    }
    // The task row of a node named Name; -1 when none.
    static int RowOf(TFrmCoEditOPT &form, const QString &name)
    {
        TCoEditCore &core = form.Core();
        for (int r = kFirstBodyRow; r <= core.BodyRows() + kHeadRows; ++r)
            if (TSlObj *t = core.TaskOfRow(r); t && t->Node && t->Node->TrNam == name)
                return r;
        return -1;
    }
    // Name and 金額 of every level-4 task in row order.
    static QStringList Amounts(TFrmCoEditOPT &form)
    {
        TCoEditCore &core = form.Core();
        QStringList rows;
        for (int r = kFirstBodyRow; r <= core.BodyRows() + kHeadRows; ++r)
            if (TSlObj *t = core.TaskOfRow(r); t && t->Node && t->Node->TrLvl == 4)
                rows << t->Node->TrNam + u' ' + TaskKindData(core.Mode, *t).Amount;
        return rows;
    }
    static QString DirectCost(TFrmCoEditOPT &form)
    {
        TXMLTag &doc = form.Core().Doc;
        return doc.ReadString(doc.FindNode(doc.FindRoot(), {u"鏡ブロック"_s}), u"直接工事費"_s);
    }
    // Every task's 金額 set to Text before a transfer.
    static void SetAmounts(TFrmCoEditOPT &form, const QString &text)
    {
        TCoEditCore &core = form.Core();
        for (int r = kFirstBodyRow; r <= core.BodyRows() + kHeadRows; ++r)
            if (TSlObj *t = core.TaskOfRow(r); t && t->Node && t->Node->TrLvl == 4)
                TaskKindData(core.Mode, *t).Amount = text;
    }
    zqtest::MessageScript script;
    QTemporaryDir folder;
    TDbZQ db;
    TVstNodes nodes;
    TVstDisp disp{nodes, db};
};

} // namespace

// 代価表 amounts reach the priced items, the unpriced ones and the preparation and clean-up
// get 0, a protected amount stays and counts, and 直接工事費 is the sum. No keeps everything.
TEST_P(CoTransferTest, ThePublicWorksAmountsBecomeTheTasksAmounts)
{
    TFrmCoEditOPT form(db);
    ASSERT_TRUE(Open(form)) << Shown();
    TCoEditCore &core = form.Core();
    SetAmounts(form, u"5000"_s);
    const int kept = RowOf(form, u"路床盛土"_s);
    ASSERT_GT(kept, 0);
    core.Data->CellForWrite(kColAmount, kept)->Protect = CellCode::PrAll;
    form.SetModified(false);

    script->shown.clear();
    script->answers = {MsgAnswer::No};
    form.TransferAmounts(1);
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].caption, u"確認"_s);
    EXPECT_EQ(script->shown[0].text,
              u"公共工事費算出（代価表積み上げ）の金額を転記します。\r\nよろしいですか？"_s);
    EXPECT_EQ(script->shown[0].buttons, MsgButtons::YesNo);
    EXPECT_FALSE(form.IsModified());
    EXPECT_EQ(Amounts(form).filter(QRegularExpression(u" 5000$"_s)), Amounts(form));

    script->answers = {MsgAnswer::Yes};
    form.TransferAmounts(1);
    // 掘削(軟岩) and 種子散布 have 代価表 (301.24 and 87.586 a unit, their amounts 90300 and
    // 23407.524 rounded to the yen); the other items none.
    EXPECT_EQ(Amounts(form),
              (QStringList{u"準備工 0"_s, u"掘削(土砂) 0"_s, u"掘削(軟岩) 90300"_s, u"路体盛土 0"_s,
                           u"路床盛土 5000"_s, u"側溝 0"_s, u"集水桝 0"_s, u"側溝撤去 0"_s,
                           u"種子散布 23407"_s, u"後片付け工 0"_s}));
    // 90300 + 23407 + the protected 5000.
    EXPECT_EQ(DirectCost(form), u"118707"_s);
    EXPECT_EQ(core.Data->GetCell(kColAmount, RowOf(form, u"掘削(軟岩)"_s), 0)->ValueText(0),
              u"90300"_s);
    EXPECT_TRUE(form.IsModified());

    // Saved, they come back with the schedule.
    const QStringList transferred = Amounts(form);
    form.SaveSchedule();
    TFrmCoEditOPT again(db);
    ASSERT_TRUE(Open(again)) << Shown();
    EXPECT_EQ(Amounts(again), transferred);
    EXPECT_EQ(DirectCost(again), u"118707"_s);
}

// The rough-cost table gives the amounts of the prices typed into it.
TEST_P(CoTransferTest, TheRoughCostAmountsAreThoseOfTheTypedPrices)
{
    {
        costsheet::TSethubiSheet rough(db, nodes, costsheet::cmRoughCost);
        rough.Setup();
        int row = 0;
        while (row < int(rough.Rows().size()) &&
               rough.Rows()[size_t(row)].Obj->SbName != u"掘削(土砂)"_s)
            ++row;
        ASSERT_LT(row, int(rough.Rows().size()));
        ASSERT_TRUE(rough.CommitPrice(row, u"1000"_s));
    }
    TFrmCoEditOPT form(db);
    ASSERT_TRUE(Open(form)) << Shown();
    script->answers = {MsgAnswer::Yes};
    form.TransferAmounts(2);
    // 1200 m3 at 1000; no other item has a typed price.
    EXPECT_EQ(Amounts(form),
              (QStringList{u"準備工 0"_s, u"掘削(土砂) 1200000"_s, u"掘削(軟岩) 0"_s,
                           u"路体盛土 0"_s, u"路床盛土 0"_s, u"側溝 0"_s, u"集水桝 0"_s,
                           u"側溝撤去 0"_s, u"種子散布 0"_s, u"後片付け工 0"_s}));
    EXPECT_EQ(DirectCost(form), u"1200000"_s);
}

// Without a picked-up cost build-up sheet at the design's top every unprotected amount is 0.
TEST_P(CoTransferTest, WithoutACostSheetEveryAmountBecomesZero)
{
    TTrObj *top = nullptr;
    for (TVstNode *n = nodes.GetFirst(); n && !top; n = n->GetNext())
        if (GetTrObj(n) && GetTrObj(n)->TrLvl == -1)
            top = GetTrObj(n);
    ASSERT_NE(top, nullptr);
    top->TrISlt = 0;
    TFrmCoEditOPT form(db);
    ASSERT_TRUE(Open(form)) << Shown();
    SetAmounts(form, u"5000"_s);
    script->shown.clear();
    script->answers = {MsgAnswer::Yes};
    form.TransferAmounts(2);
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text, u"概算工事費算出表の金額を転記します。\r\nよろしいですか？"_s);
    const QStringList amounts = Amounts(form);
    ASSERT_FALSE(amounts.isEmpty());
    EXPECT_EQ(amounts.filter(QRegularExpression(u" 0$"_s)).size(), amounts.size())
        << amounts.join(u", "_s).toStdString();
    EXPECT_EQ(DirectCost(form), u"0"_s);
}

// The sample's user logs in under its own name, which only the embedded database has.
INSTANTIATE_TEST_SUITE_P(Db, CoTransferTest, ::testing::Values(zqtest::DbBackend::SQLite),
                         zqtest::DbBackendName);
