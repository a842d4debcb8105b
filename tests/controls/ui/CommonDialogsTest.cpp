// The open, save and folder dialogs answered by a timer, and the version dialog's texts.
#include "FileDialogAnswer.h"
#include "GuiWait.h"
#include "ZqTest.h"
#include "controls/ui/FrmVersion.h"
#include "controls/ui/VCLPanel.h"
#include "controls/ui/VistaDialog.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ZQResource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace zq;

namespace {

// Answers the dialog once it shows: picks Path (when given) and accepts, or cancels.
void AnswerLater(TVistaStyleDialog &dialog, const QString &path, bool accept)
{
    // The timer fires only once an event loop runs, which Execute starts, so this function must be
    // called before Execute. The dialog is held by reference and has to live until then, while the
    // path and the flag are copied.
    QTimer::singleShot(0, [&dialog, path, accept] {
        // The inner dialog may not exist yet when the timer fires, so its presence is checked
        // before its visibility.
        ASSERT_TRUE(
            zqtest::WaitUntil([&] { return dialog.Dialog() && dialog.Dialog()->isVisible(); }));
        QFileDialog *d = dialog.Dialog();
        if (!path.isEmpty()) {
            // An existing folder is entered. Any other path, including the name of a file still to
            // be saved, is chosen as a file.
            if (QFileInfo(path).isDir())
                d->setDirectory(path);
            else
                zqtest::ChooseFile(d, path);
        }
        // QFileDialog declares accept() as protected, while QDialog has it public. The call
        // through the base class is virtual and so still reaches the file dialog's version.
        if (accept)
            static_cast<QDialog *>(d)->accept(); // runs the file dialog's own accept
        else
            d->reject();
    });
}

TEST(VistaDialogs, OpenAndSaveGiveTheChosenFile)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("設計書.zqd"));
    QFile f(existing);
    // Opening for writing creates the empty file, so that the open dialog has an existing one to
    // choose.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    QWidget owner;
    TVistaOpenDialog open(&owner);
    open.Filter = QStringLiteral("設計書ファイル (*.zqd)|*.zqd|すべてのファイル|*.*");
    open.InitialDir = dir.path();
    AnswerLater(open, existing, true);
    ASSERT_TRUE(open.Execute());
    EXPECT_EQ(open.FileName, existing);
    // Filters are counted from 1, so this is the first pair of the filter text.
    EXPECT_EQ(open.FilterIndex, 1);
    // The inner dialog exists only while Execute runs.
    EXPECT_EQ(open.Dialog(), nullptr);

    TVistaSaveDialog save(&owner);
    save.Filter = open.Filter;
    // The chosen name 新規 has no extension, so it comes back as 新規.zqd.
    save.DefaultExt = QStringLiteral("zqd");
    save.InitialDir = dir.path();
    AnswerLater(save, dir.filePath(QStringLiteral("新規")), true);
    ASSERT_TRUE(save.Execute());
    EXPECT_EQ(save.FileName, dir.filePath(QStringLiteral("新規.zqd")));

    // A cancelled run leaves the file name of the last accepted one in place.
    AnswerLater(save, QString(), false);
    EXPECT_FALSE(save.Execute());
    EXPECT_EQ(save.FileName, dir.filePath(QStringLiteral("新規.zqd")));
}

TEST(VistaDialogs, FilterTextBecomesNameFilters)
{
    // The text is a list of pairs, caption and patterns, separated by "|". A caption that already
    // shows its pattern is kept, as with CSV. Otherwise the patterns are added in parentheses,
    // with the ";" between them turned into a space: テキスト and *.txt;*.prn become "テキスト (*.txt
    // *.prn)".
    EXPECT_EQ(TVistaStyleDialog::NameFilters(
                  QStringLiteral("CSV (*.csv)|*.csv|テキスト|*.txt;*.prn|すべて|*.*")),
              (QStringList{QStringLiteral("CSV (*.csv)"), QStringLiteral("テキスト (*.txt *.prn)"),
                           QStringLiteral("すべて (*.*)")}));
    EXPECT_TRUE(TVistaStyleDialog::NameFilters(QString()).isEmpty());
}

TEST(VistaDialogs, FolderDialogNeverAnswersAMissingFolder)
{
    // The program's own folder is the fallback whenever there is no usable choice.
    const QString programFolder = QFileInfo(ProgramFilePath()).absolutePath();
    QTemporaryDir dir;
    QWidget owner;
    TVistaFolderDialog folder(&owner);
    EXPECT_EQ(folder.Title, QStringLiteral("フォルダの選択"));
    EXPECT_EQ(folder.FileName, QStringLiteral("フォルダを選択してください"));
    EXPECT_EQ(folder.Directory(), programFolder); // never run

    // The folder is entered before the cancel, so this also shows that a place merely visited is
    // not taken over.
    AnswerLater(folder, dir.path(), false);
    EXPECT_FALSE(folder.Execute());
    EXPECT_EQ(folder.Directory(), programFolder); // cancelled

    AnswerLater(folder, dir.path(), true);
    ASSERT_TRUE(folder.Execute());
    EXPECT_EQ(folder.Directory(), QDir(dir.path()).absolutePath());

    // The folder is worked out from FileName at the time of the call. The subfolder "gone" was
    // never created, so the fallback is given although the last run was accepted.
    folder.FileName = dir.filePath(QStringLiteral("gone/フォルダを選択してください"));
    EXPECT_EQ(folder.Directory(), programFolder);
}

TEST(FrmVersion, ShowsVersionsDateAndTheLinkOnlyWithAnAddress)
{
    // The settings are global, so a copy is kept and put back at the end for the tests that
    // follow.
    const TZQRegistry saved = GlobalSettings;
    GlobalSettings.ProductVersion = QStringLiteral("3.2.1");
    GlobalSettings.DBVersionText = QStringLiteral("2024.01");
    GlobalSettings.VersionNotice = QStringLiteral("Copyright 2024");
    // The shared objects are created only when there are none yet, and only then are they freed
    // below. Objects made by someone else stay.
    const bool made = ZQResource() == nullptr;
    if (made)
        CreateSharedObjects(false);
    struct Case
    {
        const char *date;
        const char *shown;
        const char *resource;
        bool link;
    };
    // A date of eight digits is split into year, month and day, so 20240315 is shown as
    // 2024/03/15. Text that is no such date is put between the parentheses as it stands, which is
    // why 改訂版 ends in a doubled 版.
    const Case cases[] = {
        {"20240315", "(2024/03/15版)",
         "<ROOT><ParamInfo><SupportInfo><Company>サポート窓口</Company>"
         "<URL>https://example.jp/support</URL></SupportInfo></ParamInfo></ROOT>",
         true},
        {"", "",
         "<ROOT><ParamInfo><SupportInfo><TEL>00-0000</TEL></SupportInfo></ParamInfo></ROOT>",
         false},
        {"改訂版", "(改訂版版)", "<ROOT/>", false},
    };
    for (const Case &c : cases) {
        GlobalSettings.DBVersionDate = QString::fromUtf8(c.date);
        // The date and the resource must be set before LoadInfo, which fills the labels from them.
        ZQResource()->LoadFromString(QString::fromUtf8(c.resource));
        TFrmVersion dialog;
        dialog.LoadInfo();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("バージョン情報"));
        EXPECT_EQ(dialog.LblCVersion->text(), QStringLiteral(" : 3.2.1"));
        EXPECT_EQ(dialog.LblCDBVer->text(), QStringLiteral(" : 2024.01"));
        EXPECT_EQ(dialog.LblCDBDate->text(), QString::fromUtf8(c.shown)) << c.date;
        EXPECT_EQ(dialog.LblCopyright->text(), QStringLiteral("Copyright 2024"));
        // The dialog has not been shown yet, so isVisible() would be false in any case.
        // isVisibleTo tells whether the link would appear together with the dialog.
        EXPECT_EQ(dialog.URL_Click->isVisibleTo(&dialog), c.link) << c.resource;
        if (c.link) {
            EXPECT_EQ(dialog.URL_Click->URL(), QStringLiteral("https://example.jp/support"));
        }
        // The dialog opens modally and closes with OK.
        QTimer::singleShot(0, &dialog, [&dialog] {
            ASSERT_TRUE(zqtest::WaitUntil([&] { return dialog.isVisible(); }));
            dialog.OKButton->click();
        });
        EXPECT_EQ(dialog.Execute(nullptr), int(QDialog::Accepted));
    }
    if (made)
        FreeSharedObjects();
    GlobalSettings = saved;
}

} // namespace
