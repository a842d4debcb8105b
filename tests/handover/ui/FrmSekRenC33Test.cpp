// The C33 hand-over window on both back ends: an export ends normally in the declaration of
// the support setting, the design is marked modified, and a file that cannot be written ends
// abnormally with the write message and the Abort result; an import reads the file into the
// open design, a foreign file ends abnormally.
#include "../../database/ControllerFixture.h"
#include "GuiWait.h"

#include "database/DesignTables.h"
#include "foundation/ZQRegistry.h"
#include "handover/ui/FrmSekRenC33.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using namespace zq;
using namespace zqtest;
using namespace Qt::StringLiterals;

namespace {

// The tests go through Run, which takes a window from construction to the end of its job and hands
// it back still open, so that label, button and result can be examined.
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
        // The settings object outlives a single test. Without the reset, a folder remembered by an
        // earlier test could be mistaken for one stored by this test.
        GlobalSettings.DefRenIOFolder.clear();
    }
    void TearDown() override
    {
        db.Close();
        WorkTest::TearDown();
    }
    // The mode and file name must be set before show(), because showing the window starts the job.
    // The button becoming visible is the sign that the job has ended. A timeout is recorded as a
    // failure, but the form is still returned. The caller owns it.
    std::unique_ptr<TFrmSEKREN_C33> Run(const QString &file, const TC33Settings &settings,
                                        const QString &mode = kSekRenExportCaption)
    {
        auto form = std::make_unique<TFrmSEKREN_C33>(db, settings);
        form->Setup(mode);
        form->SetFileName(file);
        form->show();
        EXPECT_TRUE(WaitUntil([&] { return form->BtnCheck->isVisible(); }));
        return form;
    }
    // A file that cannot be opened yields "(missing)", so the comparison fails with a readable
    // value. Trimming drops the line end, whichever kind was written.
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
        // Reset in each round, otherwise the flag set by the first export would satisfy the check
        // in the second.
        db.Modified = false;
        auto form = Run(file, {support, false});
        EXPECT_EQ(form->LblProgress->text(), u"積算連携エクスポートは正常終了しました。"_s);
        // Only the declared name differs: Shift_JIS with the support setting on, MS932 with it
        // off.
        EXPECT_EQ(FirstLine(file),
                  support ? QByteArray("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>")
                          : QByteArray("<?xml version=\"1.0\" encoding=\"MS932\"?>"));
        EXPECT_TRUE(db.Modified);
        QTest::mouseClick(form->BtnCheck, Qt::LeftButton);
        EXPECT_EQ(form->result(), TFrmSEKREN_C33::kResultOk);
    }
    // Checked after the loop, so it covers both exports: a normal ending is told by the label
    // alone, without a message box.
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
    // The message carries the full path here, so the expected text is built from the same string
    // that was given to the window.
    const QString message = u"\"%1\"の書き込みに失敗しました。"_s.arg(file);
    EXPECT_EQ(form->LblProgress->text(),
              u"積算連携エクスポートは異常終了しました。\r\n\r\n"_s + message);
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown.front().text, message);
    // The button doubles as the indicator of the outcome: after a failure it reads 中止, and
    // pressing it gives the Abort result instead of OK.
    EXPECT_EQ(form->BtnCheck->text(), u"中止"_s);
    QTest::mouseClick(form->BtnCheck, Qt::LeftButton);
    EXPECT_EQ(form->result(), TFrmSEKREN_C33::kResultAbort);
}

TEST_P(FrmSekRenC33Test, AnImportReadsTheFileIntoTheOpenDesignOrRefusesAForeignOne)
{
    const QString file = folder.filePath(u"design.xml"_s);
    // The returned form is a temporary and is destroyed at the end of this statement, before the
    // file is edited.
    Run(file, {})->close();
    // The estimating system renamed the node.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    f.close();
    // The file is edited as raw bytes, so the search text needs the file's own encoding. The UTF-8
    // bytes of 河川 would not be found in it.
    const auto cp932 = [](const QString &text) {
        return QByteArray(QStringEncoder("windows-31j").encode(text));
    };
    // replace() does nothing when there is no match. This check makes a changed element name or
    // encoding fail here and not later as an apparently wrong import.
    ASSERT_TRUE(bytes.contains(cp932(u"<L0_NAME>河川</L0_NAME>"_s)));
    bytes.replace(cp932(u"<L0_NAME>河川</L0_NAME>"_s), cp932(u"<L0_NAME>河川改修</L0_NAME>"_s));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();

    auto form = Run(file, {}, kSekRenImportCaption);
    EXPECT_EQ(form->windowTitle(), kSekRenImportCaption);
    EXPECT_EQ(form->LblProgress->text(), u"積算連携インポートは正常終了しました。"_s);
    EXPECT_TRUE(form->JobEndedNormally());
    // The table is opened after the import and the record read by key 1, the node added in SetUp,
    // so the name comes from the stored design and not from the form.
    auto tree = WorkTable<TTblTRW>(db.WorkId());
    ASSERT_TRUE(tree->FindKey({1}));
    tree->ReadRecord();
    EXPECT_EQ(tree->GetString(trwMSYONAME), u"河川改修"_s);

    const QString foreign = folder.filePath(u"foreign.xml"_s);
    {
        QFile g(foreign);
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        // This is well-formed XML with a different root element, so it is the content that gets
        // refused and not the syntax.
        g.write("<?xml version=\"1.0\"?><OTHER/>");
    }
    auto refused = Run(foreign, {}, kSekRenImportCaption);
    EXPECT_TRUE(
        refused->LblProgress->text().startsWith(u"積算連携インポートは異常終了しました。"_s));
    EXPECT_FALSE(refused->JobEndedNormally());
    EXPECT_EQ(refused->BtnCheck->text(), u"中止"_s);
}

ZQ_DB_TEST_SUITE(FrmSekRenC33Test);

} // namespace
