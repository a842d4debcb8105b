/*
 * Checks that questions take their answers from a script instead of a user, and that the script
 * records each message shown, with its caption, in call order.
 */
#include "ZqTest.h"

#include <gtest/gtest.h>

using namespace zq;

TEST(MessageService, ScriptedAnswersAndCaptions)
{
    zqtest::MessageScript script;
    script->answers = {MsgAnswer::No};
    EXPECT_EQ(AskYesNo(QStringLiteral("保存しますか？")), MsgAnswer::No);
    EXPECT_EQ(AskYesNoCancel(QStringLiteral("終了しますか？")),
              MsgAnswer::Cancel); // default when unscripted
    ShowWarning(QStringLiteral("注意"));
    ASSERT_EQ(script->shown.size(), 3u);
    EXPECT_EQ(script->shown[0].caption, QStringLiteral("確認"));
    EXPECT_EQ(script->shown[2].caption, QStringLiteral("警告"));
    EXPECT_EQ(script->shown[2].text, QStringLiteral("注意"));
}
