// The unit-quantity master exchange's window over the sample database: it runs the chosen
// file's import when shown, tells how it ended and remembers the file's folder.
#include "revisions/ui/FrmTANIMP.h"
#include "../../mainwindow/ui/MainFormFixture.h"
#include "../../mainwindow/ui/WhenModal.h"
#include "GuiWait.h"
#include "ZqTest.h"
#include "database/MasterTables.h"
#include "foundation/Archiver.h"
#include "foundation/Cp932.h"
#include "foundation/TextScrambler.h"
#include "foundation/ZQRegistry.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

using namespace zq;

namespace {

class FrmTANIMPTest : public MainFormTest
{
protected:
    // A ".zqt" holding one CSV member.
    QString Archive(const QString &csv)
    {
        QTemporaryDir source;
        QFile f(source.filePath(QStringLiteral("a.csv")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Cp932Encode(csv));
        f.close();
        const QString target = dir.filePath(QStringLiteral("追加.zqt"));
        TArchiver archiver;
        archiver.Password = UnitQuantityFilePassword();
        EXPECT_EQ(archiver.Pack(source.path(), target), kArcOk);
        return target;
    }
    // The window's text once its job has ended, and its result.
    std::pair<QString, int> Run(const QString &file)
    {
        TFrmTANIMP form(m_db, nullptr);
        form.SetMode(kTanImportCaption);
        EXPECT_TRUE(form.ChooseFile([&](QFileDialog &) { return file; }));
        QString text;
        // The job runs the event loop itself: the button is pressed from a timer of the
        // window's own once the job has ended.
        zqtest::WhenModalShown<TFrmTANIMP>([&](TFrmTANIMP &w) {
            auto *poll = new QTimer(&w);
            QObject::connect(poll, &QTimer::timeout, &w, [&w, &text, poll] {
                if (!w.BtnCheck->isVisible())
                    return;
                poll->stop();
                text = w.LblProgress->text();
                w.BtnCheck->click();
            });
            poll->start(10);
        });
        return {text, form.ShowModal(nullptr)};
    }
    int Rows()
    {
        TTblTAM t(&Db());
        t.Open();
        const int n = t.RecordCount();
        t.Close();
        return n;
    }

    QTemporaryDir dir;
    zqtest::MessageScript script;
};

TEST_P(FrmTANIMPTest, TheImportRunsWhenShownAndReportsHowItEnded)
{
    const int before = Rows();
    const auto [done, result] =
        Run(Archive(QStringLiteral("x,1,999,1,0,N1,新代価\r\nx,2,0,1,0,N2,行\r\n")));
    EXPECT_EQ(done, QStringLiteral("単位数量マスタインポートは正常終了しました。"));
    EXPECT_EQ(result, TFrmSekRen::kResultOk);
    EXPECT_EQ(Rows(), before + 2);
    EXPECT_EQ(GlobalSettings.DefEtcIOFolder, QFileInfo(dir.path()).absoluteFilePath());
    EXPECT_TRUE(script->shown.empty());

    const auto [failed, abort] = Run(Archive(QStringLiteral("x,12,0,1,0,N,深すぎ\r\n")));
    EXPECT_TRUE(
        failed.startsWith(QStringLiteral("単位数量マスタインポートは異常終了しました。\r\n\r\n")))
        << failed.toStdString();
    EXPECT_EQ(abort, TFrmSekRen::kResultAbort);
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].caption, QStringLiteral("エラー"));
    EXPECT_EQ(Rows(), before + 2);

    // A CSV of some other kind imports nothing: said so, not reported as done.
    const auto [foreign, refused] = Run(Archive(QStringLiteral("品名,数量\r\n鉄筋,2\r\n")));
    EXPECT_EQ(foreign, QStringLiteral("単位数量マスタインポートは異常終了しました。\r\n\r\n"
                                      "インポートファイルに異常があるため処理出来ませんでした。"));
    EXPECT_EQ(refused, TFrmSekRen::kResultAbort);
    EXPECT_EQ(Rows(), before + 2);
}

INSTANTIATE_TEST_SUITE_P(Db, FrmTANIMPTest, ::testing::Values(zqtest::DbBackend::SQLite),
                         zqtest::DbBackendName);

} // namespace
