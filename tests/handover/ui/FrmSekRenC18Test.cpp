// The CSV hand-over window on both back ends: numbers typed between blanks are written and kept
// trimmed, a cancelled save dialog writes nothing, and a file that cannot be written ends the
// output abnormally with the window left open.
#include "../../database/ControllerFixture.h"

#include "database/DesignTables.h"
#include "foundation/Registry.h"
#include "foundation/SystemServices.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ZQResource.h"
#include "handover/ui/FrmSekRenC18.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace zq;
using namespace zqtest;

namespace {

// Each test gets its own work database with one attribute row (K-1) and one tree node, plus a
// temporary folder that is deleted with the fixture.
class FrmSekRenC18Test : public WorkTest
{
protected:
    void SetUp() override
    {
        WorkTest::SetUp();
        // A fatal failure inside Start only leaves Start itself. The macro passes it on, so no
        // rows are added to a database that did not open.
        ASSERT_NO_FATAL_FAILURE(Start(db, QStringLiteral("T")));
        AddAttributeRow(db.WorkId(), QStringLiteral("K-1"));
        AddNamedTreeRow(db.WorkId(), 1, 0, 0, 0, "河川");
        ASSERT_TRUE(folder.isValid());
    }
    void TearDown() override
    {
        db.Close();
        WorkTest::TearDown();
    }
    TDbZQ db;
    QTemporaryDir folder;
};

TEST_P(FrmSekRenC18Test, NumbersAreWrittenAndKeptTrimmed)
{
    const QString file = folder.filePath(QStringLiteral("連携.csv"));
    {
        // The inner scope destroys this window before the second one is built, so the values found
        // there must have been stored outside the form.
        TFrmSEKREN_C18 form(db);
        form.Setup(QStringLiteral("積算連携エクスポート"));
        EXPECT_TRUE(form.windowTitle().isEmpty());
        // An empty name is how the chooser reports a cancelled dialog.
        form.FileChooser = [](QFileDialog &) { return QString(); };
        form.BtnCSVExp->click();
        EXPECT_FALSE(QFile::exists(file)); // cancelled: nothing written

        form.show();
        form.EdtJimusyo->setText(QStringLiteral(" 0123　"));
        form.EdtJimusyo->setFocus();
        QTest::keyClick(form.EdtJimusyo, Qt::Key_Return); // moves on, presses nothing
        EXPECT_EQ(form.focusWidget(), form.EdtUser);
        form.EdtUser->setText(QStringLiteral("u9 "));
        form.FileChooser = [&file](QFileDialog &) { return file; };
        // The folder is shown through the desktop; when that fails the file is still written.
        QList<QUrl> opened;
        // The lambda holds a reference to the local list, so the previous opener must be put back
        // before that list goes out of scope.
        const TUrlOpener previous = SetUrlOpener([&opened](const QUrl &url) {
            opened << url;
            return false;
        });
        form.BtnCSVExp->click();
        SetUrlOpener(previous);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("積算連携エクスポート"));
        EXPECT_TRUE(form.LblProgress->text().isEmpty());
        ASSERT_EQ(opened.size(), 1);
        EXPECT_EQ(QDir(opened.front().toLocalFile()), QDir(folder.path()));
        // The list is not cleared after the cancelled attempt, so a count of two also proves that
        // cancelling showed no message.
        ASSERT_EQ(script->shown.size(), 2u);
        EXPECT_EQ(script->shown[0].text, QStringLiteral("CSVファイルを出力しました。"));
        EXPECT_TRUE(script->shown[1].text.startsWith(QStringLiteral("フォルダ「")));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The file is opened without text translation, so the carriage return is compared too.
        EXPECT_EQ(f.readLine(), QByteArray("S,0123,u9,,,,,,\r\n"));
        form.BtnClose->click();
    }
    TFrmSEKREN_C18 again(db);
    again.Setup(QStringLiteral("積算連携エクスポート"));
    EXPECT_EQ(again.EdtJimusyo->text(), QStringLiteral("0123"));
    EXPECT_EQ(again.EdtUser->text(), QStringLiteral("u9"));
    EXPECT_EQ(QDir(again.SaveDialog().directory()), QDir(folder.path()));
}

TEST_P(FrmSekRenC18Test, AFileThatCannotBeWrittenEndsAbnormally)
{
    // A plain file takes the place of the parent folder. Opening "blocker/x.csv" then fails
    // whatever rights the account running the test has.
    const QString blocker = folder.filePath(QStringLiteral("blocker"));
    {
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    TFrmSEKREN_C18 form(db);
    form.Setup(QStringLiteral("積算連携エクスポート"));
    form.FileChooser = [&blocker](QFileDialog &) -> QString {
        return blocker + QStringLiteral("/x.csv");
    };
    form.BtnCSVExp->click();
    const QString message = QStringLiteral("\"x.csv\"の書き込みに失敗しました。");
    // The label shows the caption with the abnormal ending, an empty line and then the message,
    // which names the file without its path.
    EXPECT_EQ(
        form.LblProgress->text(),
        QString(QStringLiteral("積算連携エクスポートは異常終了しました。\r\n\r\n") + message));
    ASSERT_FALSE(script->shown.empty());
    EXPECT_EQ(script->shown.front().text, message);
}

ZQ_DB_TEST_SUITE(FrmSekRenC18Test);

} // namespace
