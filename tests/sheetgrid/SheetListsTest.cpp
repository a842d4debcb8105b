/*
 * Checks the lists that belong to a sheet: links to cells, rounding-style entries with codes and
 * digits, and figures loaded from files. Links get most of the attention, because they point at
 * cells they do not own and must outlast them, falling back on a stored value. The tests add
 * entries, then look at order, lookup, copying and the rules for names. The figure test writes a
 * small image to a temporary directory and adds it repeatedly.
 */
#include "ZqTest.h"

#include "BookFixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

using namespace zq;

namespace {

class LinkFixture : public BookFixture
{
protected:
    TLnkCellList &links() { return *sheet->GetLnkCellList(); }
};

} // namespace

TEST_F(LinkFixture, FindLinkTakesTheLastOfAKindAndFoldsNames)
{
    // Kinds 0 and 1 each occur twice, so a search that stops at the first match would return
    // "first" or "a1" and fail.
    links().AddLink(1, QString(), nullptr, QStringLiteral("a1"));
    links().AddLink(0, QStringLiteral("abc"), nullptr, QStringLiteral("first"));
    links().AddLink(1, QString(), nullptr, QStringLiteral("a2"));
    links().AddLink(0, QStringLiteral("ABC"), nullptr, QStringLiteral("second"));
    links().AddLink(5, QStringLiteral("abc"), nullptr, QStringLiteral("named"));

    struct Case
    {
        uint8_t kind;
        const char *name;
        const char *value;
    };
    // A null value means that no link may be found. The kind has to match as well as the name:
    // "Abc" with kind 5 finds "named", although links of kind 0 carry the same folded name.
    const Case cases[] = {
        {1, "ignored", "a2"},    // kinds 1-4 ignore the name
        {0, "ＡＢＣ", "second"}, // full-width upper case folds to half-width lower case
        {0, "abc", "second"},    {5, "Abc", "named"}, {2, "", nullptr}, {0, "abd", nullptr},
    };
    for (const Case &c : cases) {
        const TLnkCellObj *link = links().FindLink(c.kind, QString::fromUtf8(c.name));
        if (!c.value) {
            EXPECT_EQ(link, nullptr) << c.name;
            // ASSERT_NE below would end the whole test on a null link, so cases that expect none
            // leave the round here.
            continue;
        }
        ASSERT_NE(link, nullptr) << c.name;
        EXPECT_EQ(link->Value, QString::fromUtf8(c.value)) << c.name;
    }
}

TEST_F(LinkFixture, LinkValueFollowsTheCellUntilTheCellIsGone)
{
    sheet->CellForWrite(2, 3)->DataType = CellCode::DtText;
    Enter(2, 3, "hello");
    // The link gets a live cell and a different stored value, so the text returned shows which of
    // the two was read.
    const int i =
        links().AddLink(0, QStringLiteral("v"), sheet->StoredCell(2, 3), QStringLiteral("stored"));
    EXPECT_EQ(TLnkCellList::GetLinkValue(links().GetItem(i)), QStringLiteral("hello"));

    sheet->Clear(); // frees the cells: the link must not keep pointing at them
    EXPECT_EQ(links().GetItem(i)->Cell, nullptr);
    EXPECT_EQ(TLnkCellList::GetLinkValue(links().GetItem(i)), QStringLiteral("stored"));
}

TEST_F(LinkFixture, LinkToAFootCellReadsTheFootDisplay)
{
    TSheet *foot = book.GetSheet(book.AddSheet(QStringLiteral("foot")));
    // The link lives in the work sheet's list while its cell belongs to another sheet, so the
    // lifetime of the cell does not follow that of the list.
    TSheet::LinkFoot(sheet, foot);
    foot->SetColCount(6);
    foot->SetRowCount(2);
    foot->AutoCalc = 1;
    foot->CellForWrite(2, 2)->DataType = CellCode::DtText;
    foot->SetEntryText(2, 2, QStringLiteral("total"), true);
    links().AddLink(1, QString(), foot->StoredCell(2, 2), QString());
    EXPECT_EQ(TLnkCellList::GetLinkValue(links().FindLink(1, QString())), QStringLiteral("total"));

    // Nothing is checked afterwards; the step and the teardown after it only have to finish
    // without reaching into cells already freed.
    book.Clear(); // the foot's cells go before the work sheet's links
}

TEST_F(LinkFixture, AssignCopiesSortOrdersByNameThenTexts)
{
    // The values number the links in the order they are added and are not what the sort goes by.
    // Name a comes before b; among the three a links, x comes before y, and of the two x links A-9
    // comes before C-3. That gives 4, 3, 2, 1.
    links().AddLink(0, QStringLiteral("b"), nullptr, QStringLiteral("1"), QStringLiteral("x"),
                    QStringLiteral("A-1"));
    links().AddLink(0, QStringLiteral("a"), nullptr, QStringLiteral("2"), QStringLiteral("y"),
                    QStringLiteral("B-2"));
    links().AddLink(0, QStringLiteral("a"), nullptr, QStringLiteral("3"), QStringLiteral("x"),
                    QStringLiteral("C-3"));
    links().AddLink(0, QStringLiteral("a"), nullptr, QStringLiteral("4"), QStringLiteral("x"),
                    QStringLiteral("A-9"));

    TLnkCellList copy;
    // Assign must replace this entry, not add to it: the order checked below has exactly four
    // values.
    copy.AddLink(3, QStringLiteral("old"), nullptr, QString());
    copy.Assign(&links());
    copy.Sort();
    QStringList order;
    for (const auto &link : copy)
        order << link->Value;
    EXPECT_EQ(order, QStringList({"4", "3", "2", "1"}));
    EXPECT_EQ(links().GetItem(0)->Value, QStringLiteral("1")); // the source is untouched

    // Unlike Assign, AppendFrom keeps what is there, so 4 + 4 links make 8. Assigning null empties
    // the list.
    copy.AppendFrom(&links());
    EXPECT_EQ(copy.Count(), 8);
    copy.Assign(nullptr);
    EXPECT_EQ(copy.Count(), 0);
}

TEST_F(LinkFixture, LinkNamesRefuseEmptySymbolStartsAndNamesInUse)
{
    links().AddLink(5, QStringLiteral("幅員"), nullptr, QString());
    links().AddLink(5, QStringLiteral("Width"), nullptr, QString());
    // The link being renamed is passed along so that its own present name does not count as taken.
    TLnkCellObj *editing = links().GetItem(1);
    const QString empty = QStringLiteral("変数名を指定してください。");
    const QString symbol = QStringLiteral("数字または記号から始まる変数名は使えません。");
    const QString taken = QStringLiteral("変数名 [幅員] は既に使用されています。");
    const struct
    {
        const char *name;
        QString problem;
    } cases[] = {
        {"１号", QString()},  // a full-width digit may start a name
        {"1号", symbol},      // a half-width one may not
        {"＋幅", symbol},     // nor a full-width plus
        {" 幅", symbol},      // a leading blank counts as a symbol
        {"\u3000幅", symbol}, // a full-width one as well
        {"￥単価", symbol},   {"≦a", symbol},       {"_a", QString()},
        {"  ", empty},        {"", empty},          {"幅員", taken}, // another link's name
        {"幅員 ", taken},                                            // compared once trimmed
        {"幅員X", QString()}, {"Width", QString()},                  // its own name
        {"width", QString()}, // differs only in case from its own
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckLinkName(QString::fromUtf8(c.name), links(), editing), c.problem);
    }
    // Another link's name in other letter case is a name of its own.
    EXPECT_EQ(CheckLinkName(QStringLiteral("WIDTH"), links(), links().GetItem(0)), QString());
    EXPECT_EQ(CheckLinkName(QStringLiteral("Width"), links(), links().GetItem(0)),
              QStringLiteral("変数名 [Width] は既に使用されています。"));
}

TEST(MarumeListTest, AddsWithDefaultsAppendingOrInserting)
{
    TMarumeList list;
    EXPECT_EQ(list.AddMarume(), 0);
    // Marks the first entry so it can be followed: after the insertion at 0 it must be found at
    // index 1.
    list.GetItem(0)->Digits = 1;
    // -1 appends just like the default argument; 0 inserts in front. The return value is the index
    // of the new entry.
    EXPECT_EQ(list.AddMarume(-1), 1);
    EXPECT_EQ(list.AddMarume(0), 0);
    ASSERT_EQ(list.Count(), 3);
    const TMarumeObj *inserted = list.GetItem(0);
    // The inserted entry carries the defaults 0, 1 and 3, not the digits set on its neighbour. An
    // index equal to the count gives null.
    EXPECT_EQ(inserted->Code, 0);
    EXPECT_EQ(inserted->Kind, 1);
    EXPECT_EQ(inserted->Digits, 3);
    EXPECT_EQ(list.GetItem(1)->Digits, 1);
    EXPECT_EQ(list.GetItem(3), nullptr);
}

TEST(FigListTest, FiguresOfTheSameFileGetNumberedNames)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.bmp"));
    // The sides differ, so a swap of width and height would show.
    QImage image(7, 5, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(path, "BMP"));

    TBook book;
    TSheet *sheet = book.GetSheet(book.AddSheet(QStringLiteral("s")));
    TFigList *figs = sheet->GetFigList();
    ASSERT_NE(figs, nullptr);
    // An empty path is refused with -1 and adds nothing, which is why the next figure still gets
    // index 0.
    EXPECT_EQ(figs->AddFromFile(QString(), true), -1);
    EXPECT_EQ(figs->AddFromFile(path, true), 0);
    EXPECT_EQ(figs->AddFromFile(path, true), 1);
    EXPECT_EQ(figs->AddFromFile(path, false), 2);
    // The number goes before the extension and rises with each repeat. FilePath keeps the real
    // file, so the figure name is not a path to it.
    EXPECT_EQ(figs->GetItem(0)->Name, QStringLiteral("a.bmp"));
    EXPECT_EQ(figs->GetItem(1)->Name, QStringLiteral("a~1.bmp"));
    EXPECT_EQ(figs->GetItem(2)->Name, QStringLiteral("a~2.bmp"));
    EXPECT_EQ(figs->GetItem(1)->FilePath, path);

    const TFigObj *loaded = figs->FindName(QStringLiteral("a~1.bmp"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Container->GetContentKind(), 2);
    EXPECT_EQ(loaded->Width, 7);
    EXPECT_EQ(loaded->Height, 5);
    // The same file was added with false as the second argument, so its container stays empty
    // while its name is already reserved.
    EXPECT_EQ(figs->GetItem(2)->Container->GetContentKind(), 0); // not loaded
    EXPECT_EQ(figs->FindName(QStringLiteral("A.bmp")), nullptr);

    // The exception must leave the list as it was: still 3 figures and no half-added entry.
    EXPECT_THROW(figs->AddFromFile(dir.filePath(QStringLiteral("missing.wmf")), true), EZQError);
    EXPECT_EQ(figs->Count(), 3);

    // A sheet made without a book has no figure list, so callers have to expect null.
    TSheet loose(nullptr);
    EXPECT_EQ(loose.GetFigList(), nullptr);
}
