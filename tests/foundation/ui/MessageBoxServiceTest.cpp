/*
 * Checks message boxes in two ways. CreateBox hands back a box that is inspected without being
 * shown: its texts, default and escape buttons, and the answer tied to each button. The asking
 * functions are then run through the installed service, with a queued click closing each modal
 * box.
 */
#include "foundation/ui/MessageBoxService.h"
#include "ZqTest.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace zq;

TEST(MessageBoxService, BoxesCarryTheCaptionAndJapaneseButtons)
{
    struct Case
    {
        MsgButtons buttons;
        MsgAnswer defaultAnswer;
        QStringList texts;
        QString defaultText, escapeText;
    } cases[] = {
        {MsgButtons::Ok, MsgAnswer::Ok, {"OK"}, "OK", "OK"},
        {MsgButtons::OkCancel, MsgAnswer::Cancel, {"OK", "キャンセル"}, "キャンセル", "キャンセル"},
        {MsgButtons::YesNo, MsgAnswer::No, {"はい", "いいえ"}, "いいえ", "いいえ"},
        {MsgButtons::YesNoCancel,
         MsgAnswer::Yes,
         {"はい", "いいえ", "キャンセル"},
         "はい",
         "キャンセル"},
    };
    for (const Case &c : cases) {
        auto box = TMessageBoxService::CreateBox(MsgKind::Confirm, QStringLiteral("確認"),
                                                 QStringLiteral("一行目\r\n二行目"), c.buttons,
                                                 c.defaultAnswer, nullptr);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("確認"));
        // The CR LF of the input has to arrive as a single LF.
        EXPECT_EQ(box->text(), QStringLiteral("一行目\n二行目"));
        EXPECT_EQ(box->icon(), QMessageBox::Question);
        QStringList texts;
        for (QAbstractButton *b : box->buttons())
            texts << b->text();
        // Both lists are sorted because the order of a box's buttons depends on the platform's
        // layout.
        texts.sort();
        QStringList expected = c.texts;
        expected.sort();
        EXPECT_EQ(texts, expected);
        // Fatal, since the next line dereferences the pointer.
        ASSERT_TRUE(box->defaultButton());
        EXPECT_EQ(box->defaultButton()->text(), c.defaultText);
        ASSERT_TRUE(box->escapeButton());
        EXPECT_EQ(box->escapeButton()->text(), c.escapeText);
    }
}

TEST(MessageBoxService, ReplacedButtonTextsKeepTheirAnswers)
{
    // Two texts for three buttons: they replace yes and no in that order, and cancel keeps its
    // own.
    auto box = TMessageBoxService::CreateBox(
        MsgKind::Confirm, QStringLiteral("確認"), QStringLiteral("?"), MsgButtons::YesNoCancel,
        MsgAnswer::Yes, nullptr, {QStringLiteral("同一レベル"), QStringLiteral("下位レベル")});
    QMap<QString, MsgAnswer> answers;
    for (QAbstractButton *b : box->buttons())
        answers.insert(b->text(), TMessageBoxService::AnswerOf(b));
    // Ok is no answer of this box, so as the fallback it makes a missing button text fail the
    // comparison.
    EXPECT_EQ(answers.value(QStringLiteral("同一レベル"), MsgAnswer::Ok), MsgAnswer::Yes);
    EXPECT_EQ(answers.value(QStringLiteral("下位レベル"), MsgAnswer::Ok), MsgAnswer::No);
    EXPECT_EQ(answers.value(QStringLiteral("キャンセル"), MsgAnswer::Ok), MsgAnswer::Cancel);
    EXPECT_EQ(answers.size(), 3);
}

TEST(MessageBoxService, ShowReturnsTheAnswerOfTheClickedButton)
{
    // The service is global; the previous one is kept here and put back at the end.
    IMessageService *previous = SetMessageService(nullptr);
    InstallMessageBoxService();
    QString caption;
    // Must be called before the function that opens the box, because that call blocks until the
    // box closes. The zero timer fires inside the box's own event loop. The text is copied since
    // the timer runs after this lambda has returned, while caption lives as long as the test.
    auto clickLater = [&caption](const QString &text) {
        QTimer::singleShot(0, [&caption, text] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_TRUE(box);
            caption = box->windowTitle();
            for (QAbstractButton *b : box->buttons())
                if (b->text() == text)
                    b->click();
        });
    };
    clickLater(QStringLiteral("いいえ"));
    EXPECT_EQ(AskYesNoCancel(QStringLiteral("保存しますか？")), MsgAnswer::No);
    EXPECT_EQ(caption, QStringLiteral("確認"));
    clickLater(QStringLiteral("OK"));
    ShowError(QStringLiteral("失敗しました。"));
    EXPECT_EQ(caption, QStringLiteral("エラー"));
    clickLater(QStringLiteral("キャンセル"));
    EXPECT_FALSE(AskOkCancel(QStringLiteral("続けますか？")));
    SetMessageService(previous);
}
