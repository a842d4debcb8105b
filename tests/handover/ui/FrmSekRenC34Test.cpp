// The C34 hand-over window in both modes on both back ends: the job runs once when the window
// is first shown and the window shows how it ended, with the button's result; the folder of the
// chosen file is remembered, also after a failed export, and the next export proposes the
// design's file again; an import left by Escape after it ended still has the design reloaded.
#include "../../database/ControllerFixture.h"
#include "GuiWait.h"

#include "database/DesignTables.h"
#include "foundation/ZQRegistry.h"
#include "handover/ui/FrmSekRenC34.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace zq;
using namespace zqtest;

namespace {

class FrmSekRenC34Test : public WorkTest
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
    // Runs the export window on File until its button shows; the form stays open.
    std::unique_ptr<TFrmSEKREN_C34> Run(const QString &file,
                                        const QString &caption = kSekRenExportCaption)
    {
        auto form = std::make_unique<TFrmSEKREN_C34>(db);
        form->Setup(caption);
        form->SetFileName(file);
        form->show();
        EXPECT_TRUE(WaitUntil([&] { return form->BtnCheck->isVisible(); }));
        return form;
    }

    TDbZQ db;
    QTemporaryDir folder;
};

TEST_P(FrmSekRenC34Test, AnExportEndsNormallyAndTheNextOneProposesItsFile)
{
    const QString file = folder.filePath(QStringLiteral("連携.xml"));
    auto form = Run(file);
    EXPECT_EQ(form->LblProgress->text(),
              QStringLiteral("積算連携エクスポートは正常終了しました。"));
    EXPECT_EQ(form->BtnCheck->text(), QStringLiteral("OK"));
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_TRUE(script->shown.empty());
    // Shown again, the window does not run the job a second time.
    QFile::remove(file);
    form->hide();
    form->show();
    QTest::qWait(0);
    EXPECT_FALSE(QFileInfo::exists(file));
    QTest::mouseClick(form->BtnCheck, Qt::LeftButton);
    EXPECT_EQ(form->result(), TFrmSEKREN_C34::kResultOk);
    EXPECT_EQ(QDir(GlobalSettings.DefRenIOFolder), QDir(folder.path()));

    TFrmSEKREN_C34 next(db);
    next.Setup(kSekRenExportCaption);
    EXPECT_EQ(QDir(next.SaveDialog().directory()), QDir(folder.path()));
    ASSERT_FALSE(next.SaveDialog().selectedFiles().isEmpty());
    EXPECT_EQ(QFileInfo(next.SaveDialog().selectedFiles().constFirst()).fileName(),
              QStringLiteral("連携.xml"));
}

TEST_P(FrmSekRenC34Test, AnExportThatCannotWriteEndsAbnormallyAndStillRemembersTheFolder)
{
    const QString blocked = folder.filePath(QStringLiteral("ro"));
    ASSERT_TRUE(QDir().mkpath(blocked));
    {
        // A file where a folder would have to be: nothing can be written below it.
        QFile f(blocked + QStringLiteral("/sub"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString file = blocked + QStringLiteral("/sub/out.xml");
    auto form = Run(file);
    const QString message = QStringLiteral("\"%1\"の書き込みに失敗しました。").arg(file);
    EXPECT_EQ(form->LblProgress->text(),
              QStringLiteral("積算連携エクスポートは異常終了しました。\r\n\r\n") + message);
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown.front().text, message);
    EXPECT_TRUE(db.Modified);
    // Escape after the job: the cancel result, and the folder is remembered all the same.
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_EQ(form->result(), TFrmSEKREN_C34::kResultCancel);
    EXPECT_EQ(QDir(GlobalSettings.DefRenIOFolder), QDir(blocked + QStringLiteral("/sub")));

    auto again = Run(file);
    QTest::mouseClick(again->BtnCheck, Qt::LeftButton);
    EXPECT_EQ(again->result(), TFrmSEKREN_C34::kResultAbort);
}

TEST_P(FrmSekRenC34Test, AnImportReadsTheDesignsFileBackAndRefusesAnotherRevision)
{
    const QString file = folder.filePath(QStringLiteral("戻り.xml"));
    Run(file);
    auto form = Run(file, kSekRenImportCaption);
    EXPECT_EQ(form->LblProgress->text(), QStringLiteral("積算連携インポートは正常終了しました。"));
    EXPECT_TRUE(script->shown.empty());
    QTest::mouseClick(form->BtnCheck, Qt::LeftButton);
    EXPECT_EQ(form->result(), TFrmSEKREN_C34::kResultOk);

    SetRevisionCount(db.WorkId(), 5);
    auto refused = Run(file, kSekRenImportCaption);
    EXPECT_TRUE(refused->LblProgress->text().startsWith(QStringLiteral(
        "積算連携インポートは異常終了しました。\r\n\r\nこの連携XMLデータは、異なる変更回数")));
    QTest::mouseClick(refused->BtnCheck, Qt::LeftButton);
    EXPECT_EQ(refused->result(), TFrmSEKREN_C34::kResultAbort);
}

TEST_P(FrmSekRenC34Test, AnImportLeftByEscapeTellsTheMainWindowWhetherItChangedTheDesign)
{
    const QString file = folder.filePath(QStringLiteral("戻り.xml"));
    Run(file);
    // Escape as soon as the job has ended, the way a user leaves the result.
    QTimer escape;
    escape.setInterval(20);
    QObject::connect(&escape, &QTimer::timeout, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *form = dynamic_cast<TFrmSekRen *>(w))
                if (form->isVisible() && form->BtnCheck->isVisible())
                    QTest::keyClick(form, Qt::Key_Escape);
    });
    escape.start();
    const auto chooser = [&](QFileDialog &) { return file; };
    // The reload of the tree and the recalculation follow the result 1 only.
    EXPECT_EQ(RunSekRenC34Import(db, nullptr, false, chooser), TFrmSekRen::kResultOk);
    SetRevisionCount(db.WorkId(), 5);
    EXPECT_EQ(RunSekRenC34Import(db, nullptr, false, chooser), TFrmSekRen::kResultCancel);
}

ZQ_DB_TEST_SUITE(FrmSekRenC34Test);

} // namespace
