// The material searches on the sample masters, driven as a user would: the levels open along
// the node's codes, a click on a level refills the lists below, 追　加 hands the material and the
// search back, a name search jumps the levels to the candidate chosen, and the search by name
// or code lists a material once.
#include "BenchSampleDatabase.h"
#include "GuiWait.h"
#include "ZqTest.h"

#include "controls/VstTree.h"
#include "database/DbTblTool.h"
#include "database/DesignTables.h"
#include "foundation/TreeRecords.h"
#include "tablesheets/references/TanRef.h"
#include "tablesheets/references/ui/FrmZryRef.h"
#include "tablesheets/references/ui/ListBoxScr.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace zq;

namespace {

const QString kNoCondition = QStringLiteral("材料を検索する条件を指定してください。");

class ZryRefUi : public ::testing::Test
{
protected:
    void SetUp() override
    {
        zqbench::PrepareSampleDatabase(db, folder.path());
        // This dialog serves the national master sets: the sample, linked with the estimating
        // system, is taken back to the national set its masters also hold.
        TTblATW attributes(&db);
        attributes.DeclareWork(db.WorkId());
        db.Run(QStringLiteral("UPDATE %1 SET SYSTEMKUBN = 1, JICHITAICODE = '99999'")
                   .arg(attributes.TableName()));
        // The sample tree down to 掘削工 (TREENO 4), whose tree row has no "%trdna".
        TVstNode *parent = nullptr;
        int no = 1;
        for (const char *code : {"A1000", "B1000", "C1100", "D1110"}) {
            auto record = NewTrObj(qint16(no - 1));
            record->TrNo = no++;
            record->TrCode = QString::fromLatin1(code);
            parent = tree.AddChild(parent, record->TrCode, record.get());
            records.push_back(std::move(record));
        }
        tree.SelectNodes({parent}, true, false);
    }
    void TearDown() override
    {
        db.Disconnect();
        SetProgramFilePath(QString());
    }
    static QStringList Chosen(const TFrmZryRef &form)
    {
        QStringList out{form.CBGrp->currentText(), form.CBKbn->currentText()};
        for (const TListBoxScr *box : {form.LBDai, form.LBChu, form.LBSyo, form.LBVal})
            out << (box->currentItem() ? box->currentItem()->text() : QStringLiteral("-"));
        return out;
    }
    static QStringList Items(const QListWidget *box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->item(i)->text();
        return out;
    }
    // Answers the next modal dialog of type T once it shows.
    template <typename T> static void Answer(const std::function<void(T &)> &steps)
    {
        QTimer::singleShot(0, [steps] {
            T *dialog = nullptr;
            ASSERT_TRUE(zqtest::WaitUntil([&] {
                dialog = qobject_cast<T *>(QApplication::activeModalWidget());
                return dialog && dialog->isVisible();
            }));
            steps(*dialog);
        });
    }

    QTemporaryDir folder;
    TDbZQ db;
    TVstTree tree;
    std::vector<std::unique_ptr<TTrObj>> records;
    zqtest::MessageScript messages;
};

} // namespace

TEST_F(ZryRefUi, LevelsOpenOnTheNodeAndAddHandsBackTheMaterialAndTheSearch)
{
    TZryObj chosen;
    TZryRefFindItem last;
    InitTankaSelect(last);
    {
        TFrmZryRef form(db);
        form.Setup(&tree, &chosen, &last);
        form.show();
        EXPECT_EQ(Chosen(form), (QStringList{QStringLiteral("一般土木"), QStringLiteral("道路改良"),
                                             QStringLiteral("道路土工"), QStringLiteral("掘削工"),
                                             QStringLiteral("-"), QStringLiteral("-")}));
        EXPECT_FALSE(form.BtnOK->isEnabled());
        form.LBSyo->setCurrentRow(1);
        // Two versions of 生コンクリート in the material master: listed once.
        EXPECT_EQ(Items(form.LBVal), (QStringList{QStringLiteral("生コンクリート／18-8-40 BB"),
                                                  QStringLiteral("異形棒鋼／SD345 D13")}));
        EXPECT_FALSE(form.BtnOK->isEnabled());
        form.LBVal->setCurrentRow(1);
        ASSERT_TRUE(form.BtnOK->isEnabled());
        form.EdtZryName->setText(QStringLiteral("異形"));
        form.BtnOK->click();
        EXPECT_EQ(form.result(), 1);
    }
    EXPECT_EQ(chosen.Code, QStringLiteral("Z3001"));
    EXPECT_EQ(chosen.Kika, QStringLiteral("SD345 D13"));
    EXPECT_EQ(chosen.Tani, QStringLiteral("t"));
    EXPECT_EQ(chosen.ZairDist, 2);
    EXPECT_EQ(chosen.SekRenkeiFlag, 0);
    EXPECT_EQ(last.Used, 1);
    EXPECT_EQ(last.Name, QStringLiteral("異形"));
    EXPECT_EQ(last.Keys, (TZryRefKeys{1, 2, 3, 4, 7, 9}));
    // The previous search wins over another node and reopens on its six entries.
    tree.SelectNodes({tree.TopNode(0)}, true, false);
    TFrmZryRef again(db);
    TZryObj other;
    again.Setup(&tree, &other, &last);
    EXPECT_EQ(Chosen(again).last(), QStringLiteral("異形棒鋼／SD345 D13"));
    EXPECT_EQ(again.EdtZryName->text(), QStringLiteral("異形"));
    // No 工事区分 empties the lists below it.
    again.CBKbn->setCurrentIndex(-1);
    EXPECT_EQ(again.LBDai->count(), 0);
    EXPECT_EQ(again.LBVal->count(), 0);
    EXPECT_FALSE(again.BtnOK->isEnabled());
}

TEST_F(ZryRefUi, NameSearchJumpsToTheCandidateChosen)
{
    TZryObj chosen;
    TFrmZryRef form(db);
    form.Setup(&tree, &chosen, nullptr);
    form.show();
    form.BtnZryFind->click();
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_EQ(messages->shown[0].text, kNoCondition);
    // Half-width input finds the full-width name, under the 大系 and 工事区分 chosen.
    form.EdtZryName->setText(QStringLiteral("ｸﾗｯｼｬ"));
    int candidates = -1;
    Answer<TFrmZryRefZ>([&](TFrmZryRefZ &list) {
        candidates = list.LstFind->topLevelItemCount();
        EXPECT_FALSE(list.BtnSelect->isEnabled());
        list.LstFind->setCurrentItem(list.LstFind->topLevelItem(0));
        list.BtnSelect->click();
    });
    form.BtnZryFind->click();
    EXPECT_EQ(candidates, 1);
    EXPECT_EQ(Chosen(form), (QStringList{QStringLiteral("一般土木"), QStringLiteral("道路改良"),
                                         QStringLiteral("道路土工"), QStringLiteral("掘削工"),
                                         QStringLiteral("掘削(土砂) 単位数量"),
                                         QStringLiteral("再生クラッシャラン／RC-40")}));
    EXPECT_TRUE(form.BtnOK->isEnabled());
    EXPECT_TRUE(form.BtnZryFind->isEnabled()) << "the buttons come back after the search";
    // Nothing found: the warning, and the levels stay.
    form.EdtZryName->setText(QStringLiteral("存在しない材料"));
    form.BtnZryFind->click();
    EXPECT_EQ(messages->shown.back().text,
              QStringLiteral("条件に一致する材料は見つかりませんでした。"));
    EXPECT_EQ(Chosen(form).last(), QStringLiteral("再生クラッシャラン／RC-40"));
}

TEST_F(ZryRefUi, SearchByNameOrCodeListsEachCodeOnce)
{
    TZryObj chosen;
    TFrmZryRefN form(db);
    form.Setup(&tree, &chosen);
    form.show();
    EXPECT_TRUE(form.EdtZryName->isEnabled());
    EXPECT_FALSE(form.EdtZryCode->isEnabled());
    form.BtnZryFind->click();
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_EQ(messages->shown[0].text, kNoCondition);
    const auto codes = [&] {
        QStringList out;
        for (int i = 0; i < form.LstZryList->topLevelItemCount(); ++i)
            out << form.LstZryList->topLevelItem(i)->text(1);
        return out;
    };
    form.EdtZryName->setText(QStringLiteral("ｺﾝｸﾘｰﾄ"));
    form.BtnZryFind->click();
    EXPECT_EQ(codes(), QStringList{QStringLiteral("Z1001")}) << "two versions, one row";
    EXPECT_FALSE(form.BtnSelect->isEnabled());
    form.rdoZryCode->setChecked(true);
    EXPECT_FALSE(form.EdtZryName->isEnabled());
    form.EdtZryCode->setText(QStringLiteral("z3"));
    form.BtnZryFind->click();
    EXPECT_EQ(codes(), QStringList{QStringLiteral("Z3001")});
    form.LstZryList->setCurrentItem(form.LstZryList->topLevelItem(0));
    ASSERT_TRUE(form.BtnSelect->isEnabled());
    form.BtnSelect->click();
    EXPECT_EQ(form.result(), 1);
    EXPECT_EQ(chosen.Code, QStringLiteral("Z3001"));
    EXPECT_EQ(chosen.Name, QStringLiteral("異形棒鋼"));
    EXPECT_EQ(chosen.SekRenkeiFlag, 1);
}

// The figure reference of a formula sheet finds the sample collection's drawing: its tree leads
// to the unit-quantity sheet whose figure the figure master holds.
TEST_F(ZryRefUi, TheSampleCollectionGivesTheFigureReferenceADrawing)
{
    TTanRefPreselection pick;
    pick.Class = 10;
    TTanRefLevels levels(db, 2, 1, pick);
    levels.Fill();
    for (int level = 0; level < TTanRefLevels::kLevels; ++level)
        if (levels.Chosen(level) < 0)
            levels.Choose(level, 0);
    ASSERT_NE(levels.Sheet(), nullptr);
    TDbTblTool tool(&db);
    EXPECT_EQ(TanRefFigure(tool, ResolveTanRef(levels.Sheet()->Ref, QStringLiteral("13000")),
                           QStringLiteral("20240401")),
              std::optional<qint32>(1));
}
