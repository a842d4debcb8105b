// The free form without a window: its blank sheet, the print area from a selection, the export's
// proposed name and an import that cannot read its file.
#include "ZqTest.h"

#include <gtest/gtest.h>

#include "foundation/TextFile.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/LnkCellList.h"
#include "sheetgrid/Sheet.h"
#include "tablesheets/FreeForm.h"

#include <QTemporaryDir>

using namespace zq;

namespace {

TEST(FreeForm, BlankSheetOfEachTypeKeepsEveryRowAndOnlyTheEditableOneSizes)
{
    TBook book;
    for (const bool editable : {true, false}) {
        SCOPED_TRACE(editable);
        TSheet *s = book.GetSheet(book.AddSheet(QStringLiteral("s%1").arg(editable)));
        // Set beforehand so that the check below shows BuildFreeSheet clearing the option, not
        // merely leaving it unset.
        s->Options |= tsAutoRowsInsert;
        BuildFreeSheet(*s, QStringLiteral("様式"), editable);
        EXPECT_EQ(s->ReportForm, 1);
        EXPECT_EQ(s->GetColCount(), 16);
        EXPECT_EQ(s->GetRowCount(), 64);
        EXPECT_EQ(s->GetFixedRows(), 0);
        EXPECT_FALSE(s->Options & tsAutoRowsInsert);
        // Sizing columns, selecting rows and writing all follow the one flag; the size of 16
        // columns by 64 rows and the missing header rows are the same for both types.
        EXPECT_EQ(bool(s->Options & tsColsSizing), editable);
        EXPECT_EQ(bool(s->Options & tsRowsSelect), editable);
        EXPECT_EQ(s->ReadOnly == 0, editable);
    }
    // The standard form is known by the variant put into the sheet kind; the plain kind without a
    // variant does not count as one.
    EXPECT_TRUE(IsStandardFreeForm(SetSheetKindVariant(skFreeForm, kFreeFormStandard)));
    EXPECT_FALSE(IsStandardFreeForm(skFreeForm));
}

// A side of -1 means that the area is not limited there. Columns go first: {5, 3, 4} with row 7
// also selected gives columns 3 to 5 and ignores the row. The lists need no order and may have
// gaps, as the lowest and highest numbers are taken: rows {9, 2} give 2 to 9. The rectangle counts
// when both lists are empty.
TEST(FreeForm, PrintAreaFollowsWholeColumnsThenWholeRowsThenTheRectangle)
{
    const TGridRect rect{2, 3, 4, 8};
    const struct
    {
        std::vector<int> cols, rows;
        TGridRect expected;
    } cases[] = {{{3, 5}, {}, {3, -1, 5, -1}},
                 {{5, 3, 4}, {7}, {3, -1, 5, -1}},
                 {{}, {9, 2}, {-1, 2, -1, 9}},
                 {{}, {}, rect}};
    for (const auto &c : cases) {
        const TGridRect area = FreeFormPrintArea(c.cols, c.rows, rect);
        EXPECT_EQ(area, c.expected)
            << area.Left << ',' << area.Top << ',' << area.Right << ',' << area.Bottom;
    }
}

// The colon and the dot are replaced by their full-width forms, so the name stays readable; a name
// without such characters is unchanged.
TEST(FreeForm, ExportNameHasNoCharacterAFileNameCannotHold)
{
    const struct
    {
        const char *name, *expected;
    } cases[] = {{"様式:A", "様式：A"}, {"v1.2", "v1．2"}, {"普通の名前", "普通の名前"}};
    for (const auto &c : cases)
        EXPECT_EQ(FreeFormExportName(QString::fromUtf8(c.name)), QString::fromUtf8(c.expected));
    // Tries each character by itself, so a failure names the code of the one that got through.
    for (const QChar bad : QStringLiteral("\\/:.;*?\"<>|"))
        EXPECT_FALSE(FreeFormExportName(QStringLiteral("a") + bad).contains(bad))
            << int(bad.unicode());
}

TEST(FreeForm, ImportOfAnUnreadableFileLeavesTheSheetAndLinks)
{
    TBook book;
    TSheet *s = book.GetSheet(book.AddSheet(QStringLiteral("s")));
    BuildFreeSheet(*s, QStringLiteral("様式"), true);
    s->SetEntryText(1, 1, QStringLiteral("元の値"), false);
    s->GetLnkCellList()->AddLink(5, QStringLiteral("残る"), s->CellForWrite(1, 1), QString());
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("無い.zqf"));
    // The file has to be read completely before the sheet is touched; otherwise the entry and the
    // link checked next would already be gone.
    EXPECT_THROW(ImportFormFile(missing, *s), EFileError);
    EXPECT_EQ(s->CellForWrite(1, 1)->Texts[0], QStringLiteral("元の値"));
    EXPECT_EQ(s->GetLnkCellList()->Count(), 1);

    // A file that can be read replaces both.
    TSheet *other = book.GetSheet(book.AddSheet(QStringLiteral("o")));
    BuildFreeSheet(*other, QStringLiteral("別"), true);
    other->SetEntryText(2, 2, QStringLiteral("新"), false);
    const QString name = dir.filePath(QStringLiteral("別.zqf"));
    SaveFreeFormFile(name, *other, QStringLiteral("別"), true);
    EXPECT_EQ(ImportFormFile(name, *s).FormName, QStringLiteral("別"));
    EXPECT_EQ(s->CellForWrite(2, 2)->Texts[0], QStringLiteral("新"));
    // The link that survived the failed import goes now, because the imported form has none: links
    // are replaced and not added to.
    EXPECT_EQ(s->GetLnkCellList()->Count(), 0);
}

} // namespace
