// The judgement window on the sample design with the sample registered as cases: the boxes and
// head it opens with, the prompt row, the extraction, the marks, the limits of the check-list
// command and the book it writes, and the period boxes.
#include "casedata/ui/FrmJSimBase.h"
#include "BookCells.h"
#include "SampleWorkFixture.h"
#include "ZqTest.h"
#include "casedata/CaseRegistry.h"
#include "foundation/CommandGuard.h"
#include "output/ui/DesignPrintOut.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>

using namespace zq;
using namespace Qt::StringLiterals;
using zqtest::At;

namespace {

class FrmJSimBaseTest : public SampleWorkTest
{
protected:
    void SetUp() override
    {
        SampleWorkTest::SetUp();
        db.FormulaServices = std::make_unique<TFormulaServices>();
        ASSERT_TRUE(db.Login());
        // The sample as two registered jobs of 道路部, one of them in another prefecture.
        TJSimSession design(db);
        design.LoadDesign();
        TJAT_WorkItem &work = design.Design();
        work.Prefecture = u"東京都"_s;
        work.District = u"八王子市"_s;
        work.Office = u"南多摩建設事務所"_s;
        work.ApplyDate = u"20240401"_s;
        work.PeriodFrom = u"20240401"_s;
        work.PeriodTo = u"20250331"_s;
        EnsureCaseTables(db);
        TCaseRegistry registry(db);
        registry.LoadCases();
        registry.AddDepartment(0);
        registry.RenameDepartment(0, u"道路部"_s);
        registry.AddDepartment(1);
        registry.RenameDepartment(1, u"河川部"_s);
        registry.Save();
        TJBMItem &roads = *registry.Displayed()[0];
        ASSERT_FALSE(registry.RegisterWorkAsJob(roads, work, u"a.zqd"_s));
        work.Name += u"(2)"_s;
        work.Prefecture = u"神奈川県"_s;
        work.District = u"横浜市"_s;
        ASSERT_FALSE(registry.RegisterWorkAsJob(roads, work, u"b.zqd"_s));
        registry.Save();
        CommandGuard().Clear();
    }
    void Open(TFrmJSimBase &form)
    {
        form.Setup(db);
        form.AskOutputItems = [](TFrmJSimSFlg &) {
            return std::optional<TCheckListChoices>(TCheckListChoices{true, true, true});
        };
        form.ChooseExportFile = [this](TXlsCtrlJob &, const QString &) {
            return std::optional<TExcelTarget>(TExcelTarget{dir.filePath(u"j.xlsx"_s), bbXlsx});
        };
        form.OpenWrittenBook = [this](const QString &file) { opened = file; };
    }
    QString Cell(TFrmJSimBase &form, int row, int col)
    {
        return form.Jobs().index(row, col).data().toString();
    }

    TDbZQ db;
    QTemporaryDir dir;
    QString opened;
};

} // namespace

TEST_P(FrmJSimBaseTest, OpensOnTheDesignWithThePromptRow)
{
    SaveJSimSelection({u"河川部"_s});
    TFrmJSimBase form;
    Open(form);
    EXPECT_EQ(form.CmbFBumon->currentText(), u"河川部"_s);
    EXPECT_EQ(form.CmbFBumon->count(), 2);
    // The sample names no prefecture: nothing narrows until chosen.
    EXPECT_EQ(form.CmbFKen->itemText(0), u"(指定しない)"_s);
    EXPECT_TRUE(form.CmbFKen->findText(u"神奈川県"_s) > 0);
    EXPECT_EQ(form.PnlSJigyoKubn->text(), form.Session().Design().Business);
    EXPECT_FALSE(form.PnlSJigyoKubn->text().isEmpty());
    EXPECT_EQ(form.Jobs().rowCount(), 1);
    EXPECT_EQ(Cell(form, 0, 1), u"≪条件を指定し抽出してください≫"_s);
    // A remembered department that no longer exists: the first.
    SaveJSimSelection({u"港湾部"_s});
    TFrmJSimBase second;
    second.Setup(db);
    EXPECT_EQ(second.CmbFBumon->currentText(), u"道路部"_s);
}

TEST_P(FrmJSimBaseTest, ExtractsRatesAndWritesTheCheckListOfTheMarkedJobs)
{
    zqtest::MessageScript messages;
    TFrmJSimBase form;
    Open(form);
    form.CmbFBumon->setCurrentIndex(form.CmbFBumon->findText(u"道路部"_s));
    form.CmbFKen->setCurrentIndex(form.CmbFKen->findText(u"東京都"_s));
    form.BtnJLstFilterClick();
    ASSERT_EQ(form.Jobs().rowCount(), 1);
    EXPECT_EQ(Cell(form, 0, 1), form.Session().Design().Name);
    EXPECT_EQ(Cell(form, 0, 3), u"八王子市"_s);
    EXPECT_EQ(Cell(form, 0, 6), u"2024/04/01"_s);
    EXPECT_EQ(Cell(form, 0, 9), u"100.00%"_s);
    EXPECT_EQ(Cell(form, 0, 0), u"○"_s);
    form.MIPut_ExcelClick();
    ASSERT_EQ(opened, dir.filePath(u"j.xlsx"_s));
    const TBookCells cells = ReadBookSheetCells(opened, 0);
    EXPECT_EQ(At(cells, 1, 2), u"(参考業務)"_s);
    EXPECT_EQ(At(cells, 2, 3), u"①"_s + form.Session().Design().Name);
    for (const auto &shown : messages->shown)
        EXPECT_NE(shown.kind, MsgKind::Error) << shown.text.toStdString();

    // Unmarked, the command asks for a choice first; a period after every job finds none.
    form.ToggleRow(0);
    EXPECT_EQ(Cell(form, 0, 0), QString());
    CommandGuard().Clear();
    form.MIPut_ExcelClick();
    ASSERT_FALSE(messages->shown.empty());
    EXPECT_EQ(messages->shown.back().text,
              u"事例データの抽出及び対象データの選択をしてください。"_s);
    form.EdtFKokiS->setText(u"2030/1/1"_s);
    form.BtnJLstFilterClick();
    EXPECT_EQ(Cell(form, 0, 1), u"≪条件を指定し抽出してください≫"_s);
}

TEST_P(FrmJSimBaseTest, NoPrefectureKeepsTheDistrictsOfThePrefectureBefore)
{
    TFrmJSimBase form;
    Open(form);
    const auto districts = [&] {
        QStringList names;
        for (int i = 0; i < form.CmbFChiku->count(); ++i)
            names << form.CmbFChiku->itemText(i);
        return names;
    };
    EXPECT_EQ(districts(), QStringList{u"(指定しない)"_s});
    for (const QString &ken : {u"神奈川県"_s, u"(指定しない)"_s}) {
        form.CmbFKen->setCurrentIndex(form.CmbFKen->findText(ken));
        Q_EMIT form.CmbFKen->activated(form.CmbFKen->currentIndex());
        EXPECT_EQ(districts(), (QStringList{u"(指定しない)"_s, u"横浜市"_s})) << ken.toStdString();
    }
}

TEST_P(FrmJSimBaseTest, MoreThanTwentyMarkedJobsAreRefused)
{
    zqtest::MessageScript messages;
    TFrmJSimBase form;
    Open(form);
    TJGMItem job;
    for (int i = 0; i < 21; ++i) {
        TJSim_JGMItem *judged = form.Session().Judgement().Jobs().AddNew();
        judged->Job = &job;
        judged->Selected = true;
    }
    form.MIPut_ExcelClick();
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_EQ(messages->shown[0].text, u"選択可能な業務数は最大２０件までです。"_s);
    EXPECT_TRUE(opened.isEmpty());
    form.Session().Judgement().Jobs().Clear();
}

TEST_P(FrmJSimBaseTest, PeriodBoxesShowDatesOrNothing)
{
    TFrmJSimBase form;
    Open(form);
    for (auto [typed, shown] :
         {std::pair{u"2024/4/1"_s, u"2024/04/01"_s}, std::pair{u"日付でない"_s, QString()},
          std::pair{u" "_s, QString()}}) {
        form.EdtFKokiE->setText(typed);
        Q_EMIT form.EdtFKokiE->editingFinished();
        EXPECT_EQ(form.EdtFKokiE->text(), shown) << typed.toStdString();
    }
}

// The sample design is registered for the embedded database only.
INSTANTIATE_TEST_SUITE_P(Db, FrmJSimBaseTest, ::testing::Values(zqtest::DbBackend::SQLite),
                         zqtest::DbBackendName);
