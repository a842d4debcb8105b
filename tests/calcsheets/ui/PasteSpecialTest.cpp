/*
 * Checks the dialog that lets the user choose the format to paste, first alone and then as the
 * editor opens it. Prepare fills the list from the clipboard data and selects the first entry; OK
 * or a double click accepts the current entry, and Choice then tells which format it was. The last
 * test answers the modal dialog from a timer and looks at the text the editor ends up with.
 */
#include "calcsheets/ui/PasteSpecial.h"
#include "EditorFixture.h"
#include "ZqTest.h"
#include "controls/ClipboardFormats.h"
#include "foundation/XMLTag.h"

#include <QClipboard>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace zq;
using namespace zq::calcsheets;
using zqtest::EditorFixture;

namespace {

// Keeps the list's order, so the comparisons below check the order of the formats as well as their
// presence.
QStringList Entries(const TPasteSpecial &dialog)
{
    QStringList names;
    for (int i = 0; i < dialog.LstClipboardFormat->count(); ++i)
        names << dialog.LstClipboardFormat->item(i)->text();
    return names;
}

} // namespace

TEST(PasteSpecial, ListsWhatIsThereAndPreselectsTheFirst)
{
    QMimeData data;
    // A single byte is enough for the entry to be listed; the dialog does not need a payload that
    // parses.
    SetClipPayload(data, TClipFormat::Sansiki, QByteArray("x"));
    data.setText(QStringLiteral("a = 1"));
    TPasteSpecial dialog;
    dialog.Prepare(&data);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("形式を指定して貼り付け"));
    EXPECT_EQ(Entries(dialog), (QStringList{QStringLiteral("計算書データ (算式オブジェクト)"),
                                            QStringLiteral("テキスト")}));
    EXPECT_EQ(dialog.LstClipboardFormat->currentRow(), 0);
    EXPECT_TRUE(dialog.BtnOK->isEnabled());

    QMimeData pictures;
    pictures.setImageData(QImage(2, 2, QImage::Format_RGB32));
    pictures.setData(QStringLiteral("image/x-emf"), QByteArray("emf"));
    // Preparing the same dialog again replaces the earlier entries. The metafile is listed before
    // the bitmap although it was added to the data second.
    dialog.Prepare(&pictures);
    EXPECT_EQ(Entries(dialog),
              (QStringList{QStringLiteral("メタファイル"), QStringLiteral("ビットマップ")}));

    // Nothing to paste: only Cancel.
    QMimeData empty;
    dialog.Prepare(&empty);
    EXPECT_EQ(dialog.LstClipboardFormat->count(), 0);
    EXPECT_FALSE(dialog.BtnOK->isEnabled());
    dialog.BtnCancel->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // After Cancel on an empty list there is no format to report, so a caller gets cfNone.
    EXPECT_EQ(dialog.Choice(), cfNone);
}

TEST(PasteSpecial, DoubleClickClosesWithThatFormat)
{
    QMimeData data;
    SetClipPayload(data, TClipFormat::Sansiki, QByteArray("x"));
    data.setText(QStringLiteral("a = 1"));
    TPasteSpecial dialog;
    dialog.Prepare(&data);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QListWidget *list = dialog.LstClipboardFormat;
    // Forces the layout now, because the item's rectangle is needed for the click and could still
    // be empty.
    list->doItemsLayout();
    const QRect last = list->visualItemRect(list->item(1));
    ASSERT_FALSE(last.isEmpty());
    // A double click as the toolkit delivers it: a click, then the second press.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, last.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, last.center());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Text is the second entry while the first was preselected, so the choice must come from the
    // clicked row.
    EXPECT_EQ(dialog.Choice(), cfText);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(PasteSpecial, TheEditorPastesTheChosenFormat)
{
    EditorFixture f;
    auto *data = new QMimeData;
    TXMLTag doc;
    // The payload holds a page break, which would show as an object in the text if the wrong
    // format were pasted.
    doc.LoadFromString(QStringLiteral("<ROOT><LINE TYPE=\"7\"/></ROOT>"));
    SetClipPayload(*data, TClipFormat::Sansiki, doc.SaveToBytes());
    data->setText(QStringLiteral("t = 2"));
    // The clipboard takes ownership of the data, which is why it is allocated on the heap and not
    // deleted here.
    QApplication::clipboard()->setMimeData(data);
    // The user picks "テキスト" although the payload comes first.
    QTimer::singleShot(0, [] {
        // Runs within the dialog's own event loop. The timer has to be started before
        // PasteSpecial, which does not return until the dialog is closed.
        auto *dialog = qobject_cast<TPasteSpecial *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->LstClipboardFormat->setCurrentRow(1);
        dialog->BtnOK->click();
    });
    f.editor->PasteSpecial();
    EXPECT_EQ(f.Text(), QStringLiteral("t = 2"));
    // Cancel pastes nothing.
    QTimer::singleShot(0, [] {
        if (auto *dialog = qobject_cast<TPasteSpecial *>(QApplication::activeModalWidget()))
            dialog->BtnCancel->click();
    });
    f.editor->PasteSpecial();
    // The text is the same as after the first paste, so the cancelled one neither added nor
    // replaced anything.
    EXPECT_EQ(f.Text(), QStringLiteral("t = 2"));
}
