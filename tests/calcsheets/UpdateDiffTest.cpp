/*
 * Compares the rows of sheet items before and after an update and checks the listing of their
 * differences. TRows builds the two row lists, TUpdateDiffList::AddItem compares them and appends
 * text to Lines, and WriteDiffLog puts those lines into a file. The listing keeps state between
 * items, since its heading is written with the first item that differs, so the order of the
 * AddItem calls matters. DiffRowLines, which turns a row into comparable text, is also tested by
 * itself.
 */
#include "calcsheets/UpdateDiff.h"
#include "ZqTest.h"
#include "calcsheets/CalcItem.h"
#include "calcsheets/Recalc.h"

#include <QFile>
#include <QTemporaryDir>
#include <deque>
#include <gtest/gtest.h>

using namespace zq;
using namespace zq::calcsheets;
using namespace Qt::StringLiterals;

namespace {

// Rows of one item, before or after the update; the objects live as long as the fixture.
class TRows
{
public:
    TRowList Rows;

    TRows &Formula(const QStringList &dsp)
    {
        Rows.AddRow(rkFormula)->DspLines = dsp;
        return *this;
    }
    TRows &PageBreak()
    {
        Rows.AddRow(rkPageBreak)->Object = &Object(rkPageBreak);
        return *this;
    }
    TRows &Drawing(int kind, const QString &file)
    {
        // The row points to the object and the object to its figure, so both must stay at their
        // addresses while further rows are chained on.
        TObjItem &object = Object(kind);
        object.Figure = &m_figures.emplace_back();
        object.Figure->FileName = file;
        Rows.AddRow(kind)->Object = &object;
        return *this;
    }

private:
    TObjItem &Object(int kind) { return m_objects.emplace_back(quint8(kind), nullptr); }
    // A deque keeps references to its elements valid when more are appended at the end. A vector
    // could move them and leave earlier rows with dangling pointers.
    std::deque<TObjItem> m_objects;
    std::deque<TFigrObj> m_figures;
};

} // namespace

// A revised sheet of three items: numbers changed in place, a line inserted, a drawing file
// replaced, a page break and an item without changes. The file is compared byte for byte.
TEST(UpdateDiff, ListingOfARevisedSheet)
{
    TUpdateDiffList listing(skGeneralCalc,
                            {{u"道路事業"_s, {}},
                             {u"道路改良工事"_s, {}},
                             {u"道路土工"_s, u"掘削工"_s},
                             {u"掘削"_s, {}}},
                            u"一般計算書"_s, u"数量計算書1"_s);
    TRows now1, old1, now2, old2, now3, old3;
    now1.Formula({u"延長 L = 120.0 m"_s, u"幅 B = 3.5 m"_s, u"V = L * B * 0.8 = 336.0"_s})
        .PageBreak()
        .Drawing(rkDrawingA4, u"横断図.bmp"_s);
    old1.Formula({u"延長 L = 100.0 m"_s, u"幅 B = 3.5 m"_s, u"V = L * B * 0.8 = 280.0"_s})
        .PageBreak()
        .Drawing(rkDrawingA4, u"横断図.bmp"_s);
    now2.Formula({u"H = 1.2"_s, u"W = 2.0"_s, u"V = 10.0 * H * W = 24.0"_s})
        .Drawing(rkDrawingA3, u"平面図2.bmp"_s);
    old2.Formula({u"H = 1.2"_s, u"V = 10.0 * H = 12.0"_s}).Drawing(rkDrawingA3, u"平面図.bmp"_s);
    now3.Formula({u"N = 4"_s}).PageBreak();
    old3.Formula({u"N = 4"_s}).PageBreak();

    // The unchanged item comes first on purpose of the check below: it must not use up the
    // heading, which is still due with the next item that differs.
    listing.AddItem(u"残土処理"_s, {}, false, now3.Rows, old3.Rows);
    EXPECT_TRUE(listing.Lines.isEmpty()) << "an item without differences adds nothing";
    listing.AddItem(u"掘削"_s, u"土砂"_s, false, now1.Rows, old1.Rows);
    listing.AddItem(u"床掘"_s, {}, false, now2.Rows, old2.Rows);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"DifLog.txt"_s);
    WriteDiffLog(path, listing.Lines);
    QFile written(path), expected(QStringLiteral(ZQ_TEST_DATA_DIR "/UpdateDiffList.txt"));
    // Both files are opened without text translation, so line endings and encoding count in the
    // comparison as well.
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), expected.readAll());
}

TEST(UpdateDiff, CompareLinesOfTheRowKinds)
{
    TRows rows;
    rows.Formula({u"a = 1"_s, u"b = 2"_s})
        .PageBreak()
        .Drawing(rkDrawingA3, u"a.bmp"_s)
        .Drawing(rkDrawingA4, u"b.bmp"_s)
        .Drawing(rkDrawingPart, u"c.bmp"_s);
    QStringList lines;
    for (int i = 0; i < rows.Rows.Count(); ++i)
        lines << DiffRowLines(*rows.Rows.GetItem(i));
    // The page break yields no line, so five rows give two formula lines and three drawing lines.
    // The file name is part of the text, which lets a replaced drawing show up as a difference.
    // The padding after 参照図 starts the names in one column: counting full-width characters as two,
    // both captions take 13 places.
    EXPECT_EQ(lines, (QStringList{u"a = 1"_s, u"b = 2"_s, u"詳細図(A3版) a.bmp"_s,
                                  u"詳細図(A4版) b.bmp"_s, u"参照図       c.bmp"_s}));
}

// The heading and item line by the sheet's kind: four levels and 材料 for the unit-price sheets,
// a common item by its name alone, no heading for other kinds; the heading comes once.
TEST(UpdateDiff, HeadingAndItemLineByKind)
{
    TRows now, old;
    now.Formula({u"a = 2"_s});
    old.Formula({u"a = 1"_s});
    const std::vector<TDiffNodeText> path = {
        {u"区分"_s, {}}, {u"工種"_s, {}}, {u"種別"_s, u"仕様"_s}, {u"細別"_s, {}}};
    struct Case
    {
        qint32 kind;
        bool common;
        QStringList head;
    };
    // The last entry of each head is the item's own line. The general sheet leaves out the first
    // node of the path, so its [工事区分] shows 工種. A node's second text is put in brackets, an item's
    // is joined with a slash.
    const Case cases[] = {
        {skUnitQuantityCalc,
         false,
         {u"[工事区分] : 区分"_s, u"   [工    種] : 工種"_s, u"      [種    別] : 種別（仕様）"_s,
          u"         [細    別] : 細別"_s, u"          (単位 : 表1)"_s,
          u"            [材    料] : 砂／再生"_s}},
        {skGeneralCalc,
         true,
         {u"[工事区分] : 工種"_s, u"   [工    種] : 種別（仕様）"_s, u"      [種    別] : 細別"_s,
          u"       (単位 : 表1)"_s, u"         [砂／再生]"_s}},
        {0x113000, false, {u"         [細    別] : 砂／再生"_s}},
    };
    for (const Case &c : cases) {
        TUpdateDiffList listing(c.kind, path, u"単位"_s, u"表1"_s);
        listing.AddItem(u"砂"_s, u"再生"_s, c.common, now.Rows, old.Rows);
        listing.AddItem(u"砂"_s, u"再生"_s, c.common, now.Rows, old.Rows);
        const qsizetype head = c.head.size();
        // The first item adds three lines after its item line and the second adds four, hence head
        // + 7. For the unit-quantity sheet that is 6 + 7 = 13 lines, with the second item line at
        // index 9. The size is asserted because the indexing below relies on it.
        ASSERT_EQ(listing.Lines.size(), head + 7) << c.kind; // 4 lines an item
        EXPECT_EQ(listing.Lines.mid(0, head), c.head) << c.kind;
        EXPECT_EQ(listing.Lines[head], TUpdateDiffList::ColumnHeading());
        EXPECT_EQ(listing.Lines[head + 3], c.head.last()) << "the second item: no heading again";
    }
}
