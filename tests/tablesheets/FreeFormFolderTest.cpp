// The name rules of the free-form folder: the check before saving (blank and duplicated
// names), the name asked for pasted rows, renaming, and a form file without a form name.
#include "ZqTest.h"

#include <gtest/gtest.h>

#include "tablesheets/FreeFormFile.h"
#include "tablesheets/FreeFormFolder.h"

using namespace zq;

namespace {

// A row with inUse false takes no part in the checks; the first case below passes although its
// third row has a blank name.
TFreeFolderRow Row(const char *name, bool inUse = true)
{
    return {inUse, QString::fromUtf8(name)};
}

// Row -1 with an empty message stands for no problem. Blank names are looked for in all rows
// before duplicates: for "A", "A ", "" the answer is row 2, blank, and not row 1, duplicate. Names
// are compared trimmed, so without the blank row "A " does clash with "A", and the later row is
// the one reported.
TEST(FreeFormFolder, CheckBeforeSavingNamesTheFirstBadRow)
{
    const struct
    {
        std::vector<TFreeFolderRow> rows;
        int row;
        const char *message;
    } cases[] = {
        {{Row("A"), Row("B"), Row("", false)}, -1, ""},
        {{Row("A"), Row("  "), Row("")}, 1, "フォーム名称が入力されていません。"},
        // A paste can leave two rows of one name; saving both would lose one of them.
        {{Row("A"), Row("B"), Row("A")}, 2, "フォーム名称「A」が重複しています。"},
        {{Row("A"), Row("A "), Row("")}, 2, "フォーム名称が入力されていません。"},
        {{Row("A"), Row("A ")}, 1, "フォーム名称「A」が重複しています。"},
    };
    for (const auto &c : cases) {
        const auto problem = CheckFreeFolder(c.rows);
        EXPECT_EQ(problem ? problem->Row : -1, c.row) << c.message;
        EXPECT_EQ(problem ? problem->Message : QString(), QString::fromUtf8(c.message));
    }
}

// An empty result means the name may be used. Unlike the check before saving, this one compares
// names as given, so "様式A " with a trailing blank passes beside "様式A".
TEST(FreeFormFolder, NewNameForPastedRowsMustBeGivenAndUnused)
{
    const std::vector<QString> existing{QStringLiteral("様式A"), QStringLiteral("様式B")};
    const struct
    {
        const char *name, *message;
    } cases[] = {{"様式C", ""},
                 {"  ", "名称が入力されていないので出力出来ません。"},
                 {"様式A", "既にそのフォーム名称は作成されています。"},
                 {"様式A ", ""}};
    for (const auto &c : cases)
        EXPECT_EQ(CheckNewFormName(QString::fromUtf8(c.name), existing),
                  QString::fromUtf8(c.message))
            << c.name;
}

// Row 0 may keep its own name "A" but not take "B" from row 1. "C" is free because the row that
// holds it is not in use.
TEST(FreeFormFolder, RenamingRefusesAnotherRowsNameButNotItsOwn)
{
    const std::vector<TFreeFolderRow> rows{Row("A"), Row("B"), Row("C", false)};
    EXPECT_TRUE(CheckRenamedForm(rows, 0, QStringLiteral("A")).isEmpty());
    EXPECT_EQ(CheckRenamedForm(rows, 0, QStringLiteral("B")),
              QStringLiteral("既にそのフォーム名称は作成されています。"));
    EXPECT_TRUE(CheckRenamedForm(rows, 0, QStringLiteral("C")).isEmpty());
}

TEST(FreeFormFolder, FileWithoutAFormNameIsRefused)
{
    const struct
    {
        const char *text;
        bool refused;
    } cases[] = {{"%blfrfl\r\n%frnam=様式\r\n%frmem=\r\n/%blfrfl\r\n", false},
                 {"%blfrfl\r\n%frnam=  \r\n/%blfrfl\r\n", true},
                 {"%sheetattr\r\n/%sheetattr\r\n", true},
                 {"", true}};
    // An empty text, a text without the identification section and a blank name all get the same
    // message; an empty message means that the form can be imported.
    for (const auto &c : cases) {
        TXMLTag form;
        ParseFreeFormText(QString::fromUtf8(c.text), form);
        EXPECT_EQ(CheckFolderImport(form),
                  c.refused ? QStringLiteral("フォーム形式のデータではありません。") : QString())
            << c.text;
    }
}

} // namespace
