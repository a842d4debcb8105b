// The hand-over checks window on both back ends: nothing runs until the question is answered
// yes, the run fills the log and marks the design modified, and 結果参照 writes the log into the
// user's data folder (CP932, CR LF) and opens it through the desktop, before a run too.
#include "../../database/ControllerFixture.h"

#include "database/DesignTables.h"
#include "foundation/Cp932.h"
#include "foundation/SystemServices.h"
#include "handover/ui/FrmChkRD.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QUrl>

using namespace zq;
using namespace zqtest;

namespace {

class FrmChkRDTest : public WorkTest
{
protected:
    void SetUp() override
    {
        WorkTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(Start(db, QStringLiteral("T")));
        AddAttributeRow(db.WorkId(), QStringLiteral("K-1"));
        AddNamedTreeRow(db.WorkId(), 1, 0, 0, 0, "河川");
        AddNamedTreeRow(db.WorkId(), 2, 1, 1, 0, "護岸,工事");
    }
    void TearDown() override
    {
        db.Close();
        WorkTest::TearDown();
    }
    TDbZQ db;
};

TEST_P(FrmChkRDTest, ARunOnRequestAndItsLogOpenedThroughTheDesktop)
{
    QList<QUrl> opened;
    const TUrlOpener previous = SetUrlOpener([&opened](const QUrl &url) {
        opened << url;
        return true;
    });
    TFrmChkRD form(db);
    EXPECT_EQ(form.LblInfo->text(), QStringLiteral("積算システムへ連携するデータを検査します。"));
    EXPECT_FALSE(form.BtnOK->isVisibleTo(&form));
    // Before a run: an empty log.
    form.BtnLog->click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.front().toLocalFile(), TFrmChkRD::LogFilePath());
    QFile empty(TFrmChkRD::LogFilePath());
    ASSERT_TRUE(empty.open(QIODevice::ReadOnly));
    EXPECT_TRUE(empty.readAll().isEmpty());
    empty.close();

    script->answers = {MsgAnswer::No};
    db.Modified = false;
    form.BtnChk->click();
    EXPECT_TRUE(form.ChkLog->toPlainText().isEmpty());
    EXPECT_FALSE(db.Modified);
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown.front().text,
              QStringLiteral("設計書データを検査します。\r\nよろしいですか？"));

    script->answers = {MsgAnswer::Yes};
    form.BtnChk->click();
    EXPECT_TRUE(db.Modified);
    EXPECT_TRUE(form.BtnOK->isVisibleTo(&form));
    EXPECT_FALSE(form.BtnChk->isVisibleTo(&form));
    EXPECT_TRUE(form.ChkLog->toPlainText().contains(QStringLiteral("    護岸,工事")));
    form.BtnLog->click();
    SetUrlOpener(previous);
    QFile log(TFrmChkRD::LogFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray bytes = log.readAll();
    EXPECT_TRUE(bytes.startsWith(
        Cp932Encode(QStringLiteral("*** ツリーの名称／規格の正当性チェック ***\r\n"))));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    QTest::mouseClick(form.BtnOK, Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

ZQ_DB_TEST_SUITE(FrmChkRDTest);

} // namespace
