/*
 * Checks that a Qt table model shows a sheet correctly and tells views about its changes. Tests
 * change the sheet directly or through setData, then compare the data, flags and spans the model
 * returns and the signals caught by spies. Sheet columns and rows count from 1 while model indexes
 * count from 0, and the fixture's helpers convert between them. Spies collect signals for the
 * whole test, so a test clears a spy when earlier steps would blur the result.
 */
#include "ZqTest.h"

#include "BookFixture.h"
#include "sheetgrid/SheetTableModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <memory>

using namespace zq;

namespace {

// A model over the fixture's work sheet, checked by Qt's model tester on every signal, and the
// signals a view would receive.
class SheetModelFixture : public BookFixture
{
protected:
    // The spies are attached after the columns are numbered and the model is built, so signals
    // from the preparation are not counted.
    void SetUp() override
    {
        BookFixture::SetUp();
        NumberColumns();
        book.DesignMode = 1;
        model = std::make_unique<TSheetTableModel>(book);
        tester = std::make_unique<QAbstractItemModelTester>(
            model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        changed = std::make_unique<QSignalSpy>(model.get(), &QAbstractItemModel::dataChanged);
        inserted = std::make_unique<QSignalSpy>(model.get(), &QAbstractItemModel::rowsInserted);
        removed = std::make_unique<QSignalSpy>(model.get(), &QAbstractItemModel::rowsRemoved);
        colsInserted =
            std::make_unique<QSignalSpy>(model.get(), &QAbstractItemModel::columnsInserted);
        colsRemoved =
            std::make_unique<QSignalSpy>(model.get(), &QAbstractItemModel::columnsRemoved);
        reset = std::make_unique<QSignalSpy>(model.get(), &QAbstractItemModel::modelReset);
    }
    void TearDown() override
    {
        // The tester watches the model and therefore goes first. The spies may outlive the model,
        // since Qt drops the connections of a destroyed sender.
        tester.reset();
        model.reset();
    }
    // Takes the column first, as the sheet does, while index() takes the row first. B1 is At(2, 1)
    // and becomes index(0, 1).
    QModelIndex At(int col, int row) const { return model->index(row - 1, col - 1); }
    QString Shown(int col, int row) const { return At(col, row).data().toString().trimmed(); }
    // Whether some dataChanged signal since the last clear covered the cell.
    bool Repainted(int col, int row) const
    {
        for (const QList<QVariant> &signal : *changed) {
            const auto from = signal.at(0).value<QModelIndex>();
            const auto to = signal.at(1).value<QModelIndex>();
            if (from.row() <= row - 1 && row - 1 <= to.row() && from.column() <= col - 1 &&
                col - 1 <= to.column())
                return true;
        }
        return false;
    }
    // (first, last) of the one signal a spy holds.
    static std::pair<int, int> Range(const QSignalSpy &spy)
    {
        EXPECT_EQ(spy.count(), 1);
        if (spy.count() != 1)
            return {-1, -1};
        return {spy.at(0).at(1).toInt(), spy.at(0).at(2).toInt()};
    }

    std::unique_ptr<TSheetTableModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
    std::unique_ptr<QSignalSpy> changed, inserted, removed, colsInserted, colsRemoved, reset;
};

TEST_F(SheetModelFixture, AnEditRepaintsTheCellAndItsDependents)
{
    EXPECT_EQ(model->rowCount(), 10);
    EXPECT_EQ(model->columnCount(), 6);
    Enter(2, 1, "=A1*2");
    Enter(3, 1, "=B1+1");
    // Entering the formulas has already caused signals of its own.
    changed->clear();

    ASSERT_TRUE(model->setData(At(1, 1), QStringLiteral("21")));
    // 21 * 2 gives 42, and 42 + 1 gives 43. C1 depends on A1 only through B1, so the repaint has
    // to follow the whole chain.
    EXPECT_EQ(Shown(2, 1), QStringLiteral("42"));
    EXPECT_EQ(Shown(3, 1), QStringLiteral("43"));
    EXPECT_EQ(At(2, 1).data(Qt::EditRole).toString(), QStringLiteral("=A1*2"));
    EXPECT_TRUE(Repainted(1, 1));
    EXPECT_TRUE(Repainted(2, 1));
    EXPECT_TRUE(Repainted(3, 1));
    // A2 depends on nothing here; this fails if the model simply repaints the whole sheet.
    EXPECT_FALSE(Repainted(1, 2));
    EXPECT_EQ(At(2, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight,
              Qt::AlignRight);
}

TEST_F(SheetModelFixture, ProtectedCellsAndReadOnlySheetsRefuseEdits)
{
    sheet->CellForWrite(2, 2)->Protect = CellCode::PrInput;
    EXPECT_FALSE(model->flags(At(2, 2)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model->setData(At(2, 2), QStringLiteral("5")));
    EXPECT_TRUE(model->flags(At(1, 2)) & Qt::ItemIsEditable);
    sheet->ReadOnly = 1;
    EXPECT_FALSE(model->setData(At(1, 2), QStringLiteral("5")));
    EXPECT_EQ(Shown(1, 2), QString());
    // Nothing was cleared before, so setting the protection and the read-only mark raises no
    // signal either, and neither does a refused edit.
    EXPECT_EQ(changed->count(), 0);
}

TEST_F(SheetModelFixture, RowInsertionAndDeletionReachTheView)
{
    Enter(1, 3, "7");
    sheet->InsertRow(2, false);
    // Sheet row 2 is model row 1. The entry in row 3 moves down to row 4 and comes back after the
    // deletion.
    EXPECT_EQ(Range(*inserted), std::make_pair(1, 1));
    EXPECT_EQ(model->rowCount(), 11);
    EXPECT_EQ(Shown(1, 4), QStringLiteral("7"));

    sheet->DeleteRow(2, true);
    EXPECT_EQ(Range(*removed), std::make_pair(1, 1));
    EXPECT_EQ(model->rowCount(), 10);
    EXPECT_EQ(Shown(1, 3), QStringLiteral("7"));

    // Growing from 10 to 12 rows adds model rows 10 and 11. The spy now holds two signals, so
    // Range cannot be used and the second one is read directly.
    sheet->SetRowCount(12); // rows appended at the end
    EXPECT_EQ(inserted->count(), 2);
    EXPECT_EQ(inserted->at(1).at(1).toInt(), 10);
    EXPECT_EQ(inserted->at(1).at(2).toInt(), 11);
    // A reset would make views drop their selection, so row changes must arrive as insertions and
    // removals only.
    EXPECT_EQ(reset->count(), 0);
}

TEST_F(SheetModelFixture, ColumnInsertionAndDeletionReachTheView)
{
    Enter(3, 1, "5");
    sheet->InsertCol(1, false);
    // Sheet column 1 is model column 0, and the entry in C1 moves to D1 until the column is
    // deleted again.
    EXPECT_EQ(Range(*colsInserted), std::make_pair(0, 0));
    EXPECT_EQ(model->columnCount(), 7);
    EXPECT_EQ(Shown(4, 1), QStringLiteral("5"));
    sheet->DeleteCol(1, true);
    EXPECT_EQ(Range(*colsRemoved), std::make_pair(0, 0));
    EXPECT_EQ(model->columnCount(), 6);
    EXPECT_EQ(Shown(3, 1), QStringLiteral("5"));
}

TEST_F(SheetModelFixture, MergesAreSpansAndRepaintTheirArea)
{
    // The last two arguments count the extra rows and columns: 1 more row and 2 more columns make
    // an area 3 wide and 2 high, which QSize gives as columns, then rows. A covered cell such as
    // C2 reports a span of 1 by 1.
    sheet->MergeCells(2, 2, 1, 2); // B2:D3
    EXPECT_EQ(model->span(At(2, 2)), QSize(3, 2));
    EXPECT_EQ(model->span(At(3, 2)), QSize(1, 1));
    EXPECT_TRUE(Repainted(4, 3));
    changed->clear();

    sheet->MergeCells(2, 2, -1, -1); // split again
    EXPECT_EQ(model->span(At(2, 2)), QSize(1, 1));
    EXPECT_TRUE(Repainted(4, 3)); // the old area is repainted too
}

TEST_F(SheetModelFixture, FollowsTheCurrentSheetOrKeepsItsOwn)
{
    // Adding a sheet makes it current, so the model that follows the book switches to it with
    // exactly one reset.
    TSheet *other = book.GetSheet(book.AddSheet(QStringLiteral("other")));
    EXPECT_EQ(reset->count(), 1);
    EXPECT_EQ(model->Sheet(), other);
    EXPECT_EQ(model->rowCount(), other->GetRowCount());

    // A model given a sheet stays with it: changing the current sheet resets the following model
    // and leaves this one untouched.
    TSheetTableModel fixed(book, sheet);
    QSignalSpy fixedReset(&fixed, &QAbstractItemModel::modelReset);
    book.SetCurrentSheet(sheet);
    EXPECT_EQ(reset->count(), 2);
    EXPECT_EQ(model->Sheet(), sheet);
    EXPECT_EQ(fixedReset.count(), 0);

    // Changes of a sheet the model does not show pass it by.
    changed->clear();
    other->SetEntryText(1, 1, QStringLiteral("1"), false);
    EXPECT_EQ(changed->count(), 0);

    // Both models outlive the sheets they showed. They must let go of the pointer and report no
    // rows instead of reading a freed sheet.
    book.Clear();
    EXPECT_EQ(model->Sheet(), nullptr);
    EXPECT_EQ(fixed.Sheet(), nullptr);
    EXPECT_EQ(model->rowCount(), 0);
}

TEST_F(SheetModelFixture, ARefusedEntryResetsTheView)
{
    Enter(1, 1, "=1+1");
    sheet->ErrorMessages = 1;
    const int before = reset->count();
    // The formula lacks its closing bracket. The old formula stays in the cell, and the reset
    // makes the view read it again in place of the text just typed.
    Enter(1, 1, "=(1");
    EXPECT_EQ(reset->count(), before + 1);
    EXPECT_EQ(At(1, 1).data(Qt::EditRole).toString(), QStringLiteral("=1+1"));
}

} // namespace
