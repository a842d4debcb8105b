// The hand-over register list on both back ends: an empty register offers no delete, an export
// under a typed name files the open design as a link file with its row, a delete takes both
// after the confirmation, and an export whose file cannot be written leaves the register as it
// was.
#include "../../database/ControllerFixture.h"
#include "GuiWait.h"

#include "database/DesignTables.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQResource.h"
#include "handover/ui/FrmSekRen.h"
#include "handover/ui/FrmZOVKFList.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

using namespace zq;
using namespace zqtest;
using namespace Qt::StringLiterals;

namespace {

// Two temporary folders surround the database: one plays the program folder and holds the ini
// file, the other receives the link files. The list window finds both through the program path,
// which SetUp redirects. A test that needs other settings must therefore rewrite the ini file
// before it calls Open.
class FrmZOVKFListTest : public WorkTest
{
protected:
    void SetUp() override
    {
        WorkTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(Start(db, u"T"_s));
        AddAttributeRow(db.WorkId(), u"K-1"_s);
        AddNamedTreeRow(db.WorkId(), 1, 0, 0, 0, "河川");
        ASSERT_TRUE(program.isValid() && link.isValid());
        QFile ini(program.filePath(u"ZQMAIN.ini"_s));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // The first section names the database that holds the register, the second the folder for
        // the link files. The user name comes from the environment of the test run.
        ini.write((u"[DBSetting(ZOVK)]\nDBAliasName="_s + AliasName + u"\nDBOwnerName="_s + Owner +
                   u"\nDBUserName="_s + qEnvironmentVariable("ZQ_TEST_PG_USER") +
                   u"\n[XMLSetting(ZOVK)]\nXMLPath="_s + link.path() + u'\n')
                      .toUtf8());
        ini.close();
        // The program path is shared by the whole process, so the old value is kept and TearDown
        // puts it back for the tests that follow.
        previousProgram = ProgramFilePath();
        SetProgramFilePath(program.filePath(u"ZQMAIN"_s));
    }
    void TearDown() override
    {
        SetProgramFilePath(previousProgram);
        db.Close();
        WorkTest::TearDown();
    }
    // Leaves the hand-over window the list opens as soon as its job has ended.
    void AnswerHandoverWindows()
    {
        // The test cannot press anything while its own call to BtnExportClick is still running, so
        // a timer looks for the hand-over window every 20 ms. A visible BtnCheck means the job has
        // ended, and only then is it clicked.
        closer.setInterval(20);
        QObject::connect(&closer, &QTimer::timeout, [] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *form = dynamic_cast<TFrmSekRen *>(w))
                    if (form->isVisible() && form->BtnCheck->isVisible())
                        form->BtnCheck->click();
        });
        closer.start();
    }
    std::unique_ptr<TFrmZOVKFList> Open()
    {
        // The timer has to be running before an export can open a hand-over window, otherwise
        // nobody would close that window.
        AnswerHandoverWindows();
        auto form = std::make_unique<TFrmZOVKFList>(db, TC33Settings{});
        form->LoginName = u"yamada"_s;
        EXPECT_TRUE(form->Setup());
        return form;
    }
    QStringList Files() const { return QDir(link.path()).entryList(QDir::Files); }

    TDbZQ db;
    QTemporaryDir program, link;
    QString previousProgram;
    QTimer closer;
};

TEST_P(FrmZOVKFListTest, AnExportFilesTheDesignAndADeleteTakesRowAndFile)
{
    auto form = Open();
    EXPECT_EQ(form->Model().rowCount(), 0);
    EXPECT_FALSE(form->BtnDelete->isEnabled());
    EXPECT_TRUE(form->BtnExport->isEnabled());

    // The callback replaces the name dialog but receives it already filled in: the design number
    // comes from the attribute row and the user id from LoginName. The returned text counts as the
    // typed name.
    form->AskSaveName = [](TZOVKFrmFNmInp &d) -> std::optional<QString> {
        EXPECT_EQ(d.EdtSekNo->text(), u"K-1"_s);
        EXPECT_EQ(d.EdtUserId->text(), u"yamada"_s);
        return u"護岸"_s;
    };
    form->BtnExportClick();
    ASSERT_EQ(form->Model().rowCount(), 1);
    const TSCIItem row = *form->Model().Item(0);
    EXPECT_EQ(LinkSaveName(row), u"護岸"_s);
    EXPECT_EQ(row.UKbn, u"3"_s);
    // FileName is stored without its extension. Comparing the whole list also proves that the
    // export left no other file in the folder.
    EXPECT_EQ(Files(), QStringList{row.FileName + u".xml"_s});
    EXPECT_TRUE(db.Modified);
    // A row whose file has gone is shown missing, in grey italic.
    const QModelIndex name = form->Model().index(0, 2);
    EXPECT_EQ(name.data(Qt::ToolTipRole).toString(), row.FileName);
    ASSERT_TRUE(QFile::rename(link.filePath(row.FileName + u".xml"_s), link.filePath(u"away"_s)));
    EXPECT_EQ(name.data(Qt::ToolTipRole).toString(),
              u"連携ファイルが見つかりません[%1]"_s.arg(row.FileName));
    EXPECT_TRUE(name.data(Qt::FontRole).value<QFont>().italic());
    // The file goes back under its own name, so that the delete below has both a row and a file to
    // remove.
    ASSERT_TRUE(QFile::rename(link.filePath(u"away"_s), link.filePath(row.FileName + u".xml"_s)));

    form->LstFiles->selectRow(0);
    EXPECT_TRUE(form->BtnDelete->isEnabled());
    // The answer must be queued before the click, because the confirmation is asked and answered
    // inside the call.
    script->answers = {MsgAnswer::Ok};
    form->BtnDeleteClick();
    ASSERT_FALSE(script->shown.empty());
    EXPECT_TRUE(script->shown.front().text.startsWith(
        u"連携用ファイルを削除します、\r\nよろしいですか？\r\n\r\n[設計書番号]\r\nK-1\r\n"_s));
    EXPECT_EQ(form->Model().rowCount(), 0);
    EXPECT_TRUE(Files().isEmpty());
}

// A long user id (and design number) is shown whole, not elided at the column's first width.
TEST_P(FrmZOVKFListTest, TheListShowsLongNumbersAndIdsWhole)
{
    auto form = Open();
    form->LoginName = u"yamada.taro.kensetsu-consultant"_s;
    form->AskSaveName = [](TZOVKFrmFNmInp &) -> std::optional<QString> { return u"護岸"_s; };
    form->BtnExportClick();
    ASSERT_EQ(form->Model().rowCount(), 1);
    // These are the columns whose text must be readable in full.
    for (const int column : {0, 1, 3}) {
        // The width is read first because resizeColumnToContents overwrites it. The column passes
        // when it was already at least as wide as its contents need.
        const int shown = form->LstFiles->columnWidth(column);
        form->LstFiles->resizeColumnToContents(column);
        EXPECT_GE(shown, form->LstFiles->columnWidth(column)) << column;
    }
}

TEST_P(FrmZOVKFListTest, AnExportWhoseFileCannotBeWrittenLeavesTheRegisterAsItWas)
{
    auto form = Open();
    // Folders where the file of this second and the next would have to be.
    form->AskSaveName = [this](TZOVKFrmFNmInp &) -> std::optional<QString> {
        // The file name depends on the time in seconds, and the export takes its own time after
        // this callback returns. Blocking five seconds in a row covers a clock that moves on:
        // called at 12:00:00, it blocks the names for 12:00:00 to 12:00:04.
        const QDateTime now = QDateTime::currentDateTime();
        for (int s = 0; s < 5; ++s) {
            TSCIItem item{
                u"1"_s, u"K-1"_s, u"yamada"_s, {}, now.addSecs(s).toString(u"yyyyMMddHHmmss"_s),
                {},     {},       {}};
            // A folder that already has the file's name makes writing the file fail, whatever
            // rights the account has.
            QDir(link.path()).mkdir(MakeLinkFileName(item, u"護岸"_s) + u".xml"_s);
        }
        return u"護岸"_s;
    };
    form->BtnExportClick();
    EXPECT_EQ(form->Model().rowCount(), 0);
    // Cancelling the name writes nothing either.
    form->AskSaveName = [](TZOVKFrmFNmInp &) { return std::optional<QString>(); };
    form->BtnExportClick();
    EXPECT_EQ(form->Model().rowCount(), 0);
}

TEST_P(FrmZOVKFListTest, WithoutARegisterDatabaseNamedTheRegisterLiesInTheLinkFolder)
{
    {
        // Opening for writing empties the file SetUp wrote, so the database section is gone and
        // only the link folder remains. The scope closes the file before Open reads it.
        QFile ini(program.filePath(u"ZQMAIN.ini"_s));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write((u"[XMLSetting(ZOVK)]\nXMLPath="_s + link.path() + u'\n').toUtf8());
    }
    auto form = Open();
    form->AskSaveName = [](TZOVKFrmFNmInp &) -> std::optional<QString> { return u"堤防"_s; };
    form->BtnExportClick();
    ASSERT_EQ(form->Model().rowCount(), 1);
    EXPECT_TRUE(QFile::exists(link.filePath(u"tSuryoCnvinfo.db"_s)));
    EXPECT_TRUE(Files().contains(form->Model().Item(0)->FileName + u".xml"_s));
}

TEST_P(FrmZOVKFListTest, AnImportBringsTheLinkFileBackUnlessTheDesignIsOfWorkDone)
{
    auto form = Open();
    // Nothing is selected in the empty register, so there is nothing to import yet.
    EXPECT_FALSE(form->BtnImport->isEnabled());
    form->AskSaveName = [](TZOVKFrmFNmInp &) -> std::optional<QString> { return u"護岸"_s; };
    form->BtnExportClick();
    ASSERT_EQ(form->Model().rowCount(), 1);
    form->LstFiles->selectRow(0);
    EXPECT_TRUE(form->BtnImport->isEnabled());

    // Messages from the export are dropped, so that the count below covers the import question
    // alone.
    script->shown.clear();
    script->answers = {MsgAnswer::Cancel};
    form->BtnImportClick();
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_TRUE(script->shown.front().text.startsWith(
        u"連携用ファイルをインポートします、\r\nよろしいですか？\r\n\r\n[設計書番号]\r\nK-1\r\n"_s));
    // After Cancel the result stays empty and the row stays selected, which lets the second
    // attempt go ahead on the same form.
    EXPECT_TRUE(form->Result().isEmpty());

    script->answers = {MsgAnswer::Ok};
    form->BtnImportClick();
    // An agreed import closes the list with Accepted and leaves the import caption in Result(),
    // which stays empty when no import was agreed.
    EXPECT_EQ(form->Result(), kSekRenImportCaption);
    EXPECT_EQ(form->result(), QDialog::Accepted);

    // A design of work done takes no hand-over file, whatever is selected.
    {
        auto a = WorkTable<TTblATW>(db.WorkId());
        a->First();
        a->ReadRecord();
        a->Edit();
        // The field holds a whole tag text. It is loaded first and written back complete, so that
        // setting this one value does not lose the others.
        TXMLTag b;
        b.SetTagText(a->GetString(atwKojiSansiki));
        b.WriteString(b.ForceNode(b.ForceRoot(), {u"%blsekisan"_s}), u"1"_s, u"%seki_kubn"_s);
        a->SetString(atwKojiSansiki, b.GetTagText());
        a->Post();
    }
    auto again = Open();
    script->shown.clear();
    // The handler is called directly because no row is selected in this new window, and click() on
    // a disabled button would do nothing.
    again->BtnImportClick();
    ASSERT_EQ(script->shown.size(), 1u);
    // The refusal is the only message, so it comes before any confirmation and does not depend on
    // a selected row.
    EXPECT_EQ(script->shown.front().text, u"出来高設計書には連携インポート出来ません。"_s);
    EXPECT_TRUE(again->Result().isEmpty());
}

ZQ_DB_TEST_SUITE(FrmZOVKFListTest);

} // namespace
