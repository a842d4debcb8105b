// The C33 hand-over window's export on both back ends: it ends normally in the declaration of
// the support setting, the design is marked modified, and a file that cannot be written ends
// abnormally with the write message and the Abort result.
#include "../../database/ControllerFixture.h"
#include "GuiWait.h"

#include "foundation/ZQRegistry.h"
#include "handover/ui/FrmSekRenC33.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace zq;
using namespace zqtest;
using namespace Qt::StringLiterals;

namespace {

class FrmSekRenC33Test : public WorkTest
{
protected:
    void SetUp() override
    {
        WorkTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(Start(db, QStringLiteral("T")));
        AddAttributeRow(db.WorkId(), QStringLiteral("K-1"));
        AddNamedTreeRow(db.WorkId(), 1, 0, 0, 0, "河川");
        ASSERT_TRUE(folder.isValid());
        GlobalSettings.DefRenIOFolder.clear();
    }
    void TearDown() override
    {
        db.Close();
        WorkTest::TearDown();
    }
    std::unique_ptr<TFrmSEKREN_C33> Run(const QString &file, const TC33Settings &settings)
    {
        auto form = std::make_unique<TFrmSEKREN_C33>(db, settings);
        form->Setup(kSekRenExportCaption);
        form->SetFileName(file);
        form->show();
        EXPECT_TRUE(WaitUntil([&] { return form->BtnCheck->isVisible(); }));
        return form;
    }
    static QByteArray FirstLine(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readLine().trimmed() : QByteArray("(missing)");
    }

    TDbZQ db;
    QTemporaryDir folder;
};

TEST_P(FrmSekRenC33Test, AnExportEndsNormallyDeclaredAsTheSupportSettingSays)
{
    for (const bool support : {true, false}) {
        const QString file = folder.filePath(support ? u"on.xml"_s : u"off.xml"_s);
        db.Modified = false;
        auto form = Run(file, {support, false});
        EXPECT_EQ(form->LblProgress->text(), u"積算連携エクスポートは正常終了しました。"_s);
        EXPECT_EQ(FirstLine(file),
                  support ? QByteArray("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>")
                          : QByteArray("<?xml version=\"1.0\" encoding=\"MS932\"?>"));
        EXPECT_TRUE(db.Modified);
        QTest::mouseClick(form->BtnCheck, Qt::LeftButton);
        EXPECT_EQ(form->result(), TFrmSEKREN_C33::kResultOk);
    }
    EXPECT_TRUE(script->shown.empty());
    EXPECT_EQ(QDir(GlobalSettings.DefRenIOFolder), QDir(folder.path()));
}

TEST_P(FrmSekRenC33Test, AnExportThatCannotWriteEndsAbnormallyWithTheAbortResult)
{
    // A file where a folder would have to be: nothing can be written below it.
    const QString blocker = folder.filePath(u"sub"_s);
    {
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString file = blocker + u"/out.xml"_s;
    auto form = Run(file, {});
    const QString message = u"\"%1\"の書き込みに失敗しました。"_s.arg(file);
    EXPECT_EQ(form->LblProgress->text(),
              u"積算連携エクスポートは異常終了しました。\r\n\r\n"_s + message);
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown.front().text, message);
    EXPECT_EQ(form->BtnCheck->text(), u"中止"_s);
    QTest::mouseClick(form->BtnCheck, Qt::LeftButton);
    EXPECT_EQ(form->result(), TFrmSEKREN_C33::kResultAbort);
}

ZQ_DB_TEST_SUITE(FrmSekRenC33Test);

} // namespace
