// Recalculation: every cell of a formula cycle is marked, by every way a cycle comes about, and
// an entry ahead of a cycle ends; errors pass to the cells that read them; a reference to a
// deleted cell shows its error at once; values that read like formulas come back as values.
#include "ZqTest.h"

#include "BookFixture.h"
#include "sheetgrid/DesignIO.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

using namespace zq;

namespace {

// Runs fn; a run that does not end in time ends the test program with a failure at once,
// rather than growing until the runner's time-out.
template <typename Fn> void WithinSeconds(int seconds, Fn fn)
{
    std::atomic<bool> done{false};
    std::thread guard([&done, seconds] {
        for (int i = 0; i < seconds * 100 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!done) {
            std::fprintf(stderr, "FAILED: the recalculation did not end within %d s\n", seconds);
            std::_Exit(1);
        }
    });
    fn();
    done = true;
    guard.join();
}

class Recalc : public BookFixture
{
protected:
    void SetUp() override
    {
        BookFixture::SetUp();
        NumberColumns();
        sheet->ErrorMessages = 0;
    }
    TCellObj *Cell(int col, int row) { return sheet->GetCell(col, row, 2); }
    int32_t Error(const char *ref) { return Cell(XlsColOfRef(ref), XlsRowOfRef(ref))->ErrorCode; }
    QString Display(const char *ref)
    {
        return Cell(XlsColOfRef(ref), XlsRowOfRef(ref))->DisplayText(0).trimmed();
    }
    // The sheet written as tag text with its data and read into a sheet of another book.
    TSheet *StoredCopy(TBook &other)
    {
        QString text;
        TDesignIO().WriteSheet(sheet, nullptr, text, true);
        TSheet *copy = other.GetSheet(other.AddSheet(QStringLiteral("copy")));
        copy->AutoCalc = 1;
        TXMLTag tree;
        tree.SetTagText(text);
        WithinSeconds(20, [&] { TDesignIO().ReadSheet(copy, nullptr, false, tree); });
        return copy;
    }
    void Put(const char *ref, const char *text)
    {
        sheet->SetEntryText(XlsColOfRef(QString::fromLatin1(ref)),
                            XlsRowOfRef(QString::fromLatin1(ref)), QString::fromUtf8(text), false);
    }

    zqtest::MessageScript messages;
};

} // namespace

TEST_F(Recalc, EveryCellOfATypedCycleIsMarkedAndEntriesAheadOfItEnd)
{
    Put("A1", "1");
    Put("B1", "=A1+C1");
    Put("C1", "=D1*2");
    Put("D1", "=B1+1");
    for (const char *ref : {"B1", "C1", "D1"})
        EXPECT_EQ(Error(ref), ErrCircular) << ref;
    // Cells that read the cycle take its error; the cell ahead of it keeps its value.
    Put("E1", "=D1+A1");
    EXPECT_EQ(Error("E1"), ErrCircular);
    WithinSeconds(20, [&] {
        for (int i = 2; i < 6; ++i)
            sheet->SetEntryText(1, 1, QString::number(i), false);
    });
    EXPECT_EQ(Display("A1"), QStringLiteral("5"));
    EXPECT_EQ(Error("A1"), 0);
    for (const char *ref : {"B1", "C1", "D1", "E1"})
        EXPECT_EQ(Error(ref), ErrCircular) << ref;
    // Breaking the cycle gives every cell its value again.
    Put("C1", "7");
    EXPECT_EQ(Display("B1"), QStringLiteral("12"));
    EXPECT_EQ(Display("D1"), QStringLiteral("13"));
    EXPECT_EQ(Display("E1"), QStringLiteral("18"));
    for (const char *ref : {"B1", "D1", "E1"})
        EXPECT_EQ(Error(ref), 0) << ref;
}

TEST_F(Recalc, ATypedCycleIsRefusedWithItsMessage)
{
    sheet->ErrorMessages = 1;
    Put("A1", "=B1+1");
    Put("B1", "=A1+1");
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_EQ(messages->shown[0].text, QStringLiteral("循環参照エラーです。"));
    EXPECT_FALSE(Cell(2, 1)->HasFormula(0));
    EXPECT_EQ(Error("A1"), 0);
    EXPECT_EQ(Error("B1"), 0);
}

TEST_F(Recalc, ACycleMadeByABlockPasteIsMarked)
{
    Put("A1", "1");
    Put("B1", "=A1+C1");
    Put("C3", "=B1*2"); // copied to C1, it closes a cycle with B1
    sheet->CopyBlock(3, 3, nullptr, sheet, 3, 3);
    ASSERT_EQ(sheet->PasteBlock(3, 1, 16, 1, 3), 0);
    WithinSeconds(20, [&] { sheet->RecalcRange({3, 1, 3, 1}); });
    EXPECT_EQ(Error("B1"), ErrCircular);
    EXPECT_EQ(Error("C1"), ErrCircular);
    WithinSeconds(20, [&] { Put("A1", "2"); });
    EXPECT_EQ(Error("B1"), ErrCircular);
    EXPECT_EQ(Error("C1"), ErrCircular);
}

TEST_F(Recalc, AStoredSheetWithACycleOpensWithItsCellsMarked)
{
    sheet->ReportForm = 1;
    sheet->ErrorMessages = 0;
    Put("A1", "1");
    Put("B1", "=A1+C1");
    Put("C1", "=B1*2");
    TBook other;
    TSheet *copy = StoredCopy(other);
    EXPECT_EQ(copy->GetCell(2, 1, 2)->ErrorCode, ErrCircular);
    EXPECT_EQ(copy->GetCell(3, 1, 2)->ErrorCode, ErrCircular);
    WithinSeconds(20, [&] { copy->SetEntryText(1, 1, QStringLiteral("3"), false); });
    EXPECT_EQ(copy->GetCell(2, 1, 2)->ErrorCode, ErrCircular);
    EXPECT_EQ(copy->GetCell(3, 1, 2)->ErrorCode, ErrCircular);
}

TEST_F(Recalc, AnErrorPassesToTheCellsThatReadIt)
{
    Put("A1", "=1/0");
    Put("B1", "=A1+1");
    Put("C1", "=sum(A1:B1)");
    Put("D1", "=B1*2");
    for (const char *ref : {"A1", "B1", "C1", "D1"})
        EXPECT_EQ(Error(ref), RPError::ZeroDivide) << ref;
    Put("A1", "=1/2");
    for (const char *ref : {"A1", "B1", "C1", "D1"})
        EXPECT_EQ(Error(ref), 0) << ref;
    EXPECT_EQ(Display("B1"), QStringLiteral("1.5"));
    EXPECT_EQ(Display("C1"), QStringLiteral("2"));
    EXPECT_EQ(Display("D1"), QStringLiteral("3"));
    // A reference error of an entry reaches its readers too.
    Put("A1", "=A0+1");
    EXPECT_EQ(Error("A1"), ErrCellRef);
    EXPECT_EQ(Error("D1"), ErrCellRef);
}

TEST_F(Recalc, AFormulaWhoseReferenceIsDeletedShowsItsErrorAtOnce)
{
    book.DesignMode = 1; // deleted references become REF
    Put("A1", "5");
    Put("A2", "=A1*2");
    Put("B2", "=A2+1");
    ASSERT_EQ(Display("B2"), QStringLiteral("11"));
    sheet->DeleteRow(1, false);
    // The formula, now in A1, and the cell that reads it.
    EXPECT_EQ(Error("A1"), ErrCellRef);
    EXPECT_TRUE(Display("A1").isEmpty());
    EXPECT_EQ(Error("B1"), ErrCellRef);
    // It stays so when the sheet is recalculated, until the formula is entered again.
    sheet->RecalcAll();
    EXPECT_EQ(Error("A1"), ErrCellRef);
    Put("A1", "=3*2");
    EXPECT_EQ(Display("B1"), QStringLiteral("7"));
    EXPECT_EQ(Error("B1"), 0);
}

TEST_F(Recalc, AValueThatReadsLikeAFormulaComesBackAsAValue)
{
    sheet->ReportForm = 1;
    sheet->GetColRecord(5, 1)->DefCell->DataType = CellCode::DtText;
    sheet->SetEntryText(5, 1, QStringLiteral("=A1"), true); // run mode: a text
    sheet->SetEntryText(5, 2, QStringLiteral(" =1+2"), true);
    Put("A1", "4");
    Put("E3", "=A1*2"); // a formula stays a formula
    TBook other;
    TSheet *copy = StoredCopy(other);
    const struct
    {
        int row;
        const char *value;
        bool formula;
    } cases[] = {{1, "=A1", false}, {2, " =1+2", false}, {3, "", true}};
    for (const auto &c : cases) {
        const TCellObj *cell = copy->GetCell(5, c.row, 2);
        EXPECT_EQ(cell->HasFormula(0), c.formula) << c.row;
        EXPECT_EQ(cell->ValueText(0), QString::fromUtf8(c.value)) << c.row;
    }
    EXPECT_EQ(copy->GetCell(5, 3, 2)->DisplayText(0), QStringLiteral("8"));
}

TEST_F(Recalc, AFullRecalculationFollowsWhatChangedSinceTheLastOne)
{
    // The change is made with automatic calculation off: only the second full recalculation
    // brings it in.
    using TChange = void (*)(TSheet *);
    const struct
    {
        const char *what;
        TChange change;
        const char *cell;
        const char *display; // nullptr: not looked at
        int32_t error;
    } cases[] = {
        {"a value", [](TSheet *s) { s->SetEntryText(1, 1, QStringLiteral("5"), false); }, "C1",
         "12", 0},
        {"a formula that reads a new formula",
         [](TSheet *s) {
             s->SetEntryText(2, 1, QStringLiteral("=D1+1"), false);
             s->SetEntryText(4, 1, QStringLiteral("=A1*10"), false);
         },
         "C1", "42", 0},
        {"the order turned round",
         [](TSheet *s) {
             s->SetEntryText(1, 1, QStringLiteral("=E1+1"), false);
             s->SetEntryText(5, 1, QStringLiteral("=F1*2"), false);
             s->SetEntryText(6, 1, QStringLiteral("3"), false);
         },
         "A2", "23", 0},
        {"a formula made a value",
         [](TSheet *s) { s->SetEntryText(2, 1, QStringLiteral("7"), false); }, "C1", "14", 0},
        {"a row inserted above",
         [](TSheet *s) {
             s->InsertRow(1, false);
             s->SetEntryText(1, 2, QStringLiteral("4"), false);
         },
         "C2", "10", 0},
        {"the row read deleted", [](TSheet *s) { s->DeleteRow(1, false); }, "A1", "", ErrCellRef},
        {"a column read deleted",
         [](TSheet *s) {
             s->DeleteCol(2, false);
             s->SetEntryText(1, 1, QStringLiteral("3"), false);
         },
         "B1", "", ErrCellRef},
        // Records that come to read as deleted without the sheet's own deletion.
        {"a row record numbered as deleted",
         [](TSheet *s) { s->GetRowMethod(1)->SetListInt(0, -1); }, "A2", nullptr, ErrCellRef},
        {"a column record cleared", [](TSheet *s) { s->GetColRecord(3, 0)->Clear(); }, "A2",
         nullptr, ErrCellRef},
    };
    for (const auto &c : cases) {
        TBook b;
        b.DesignMode = 1;
        TSheet *s = b.GetSheet(b.AddSheet(QStringLiteral("work")));
        s->SetColCount(6);
        s->SetRowCount(10);
        s->ErrorMessages = 0;
        s->AutoCalc = 1;
        for (int col = 1; col <= 6; ++col) {
            TCellObj *def = s->GetColRecord(col, 1)->DefCell.get();
            def->DataType = CellCode::DtNumber;
            def->MarumeDef = 99;
        }
        for (const auto &[col, text] : {std::pair{1, "2"}, {2, "=A1+1"}, {3, "=B1*2"}})
            s->SetEntryText(col, 1, QString::fromLatin1(text), false);
        s->SetEntryText(1, 2, QStringLiteral("=C1+A1"), false);
        s->RecalcAll();
        ASSERT_EQ(s->GetCell(1, 2, 2)->DisplayText(0).trimmed(), QStringLiteral("8")) << c.what;
        s->AutoCalc = 0;
        c.change(s);
        s->AutoCalc = 1;
        s->RecalcAll();
        const TCellObj *cell = s->GetCell(XlsColOfRef(QString::fromLatin1(c.cell)),
                                          XlsRowOfRef(QString::fromLatin1(c.cell)), 2);
        if (c.display) {
            EXPECT_EQ(cell->DisplayText(0).trimmed(), QString::fromLatin1(c.display)) << c.what;
        }
        EXPECT_EQ(cell->ErrorCode, c.error) << c.what;
    }
}

TEST_F(Recalc, FormulasTakenAwayAndAddedBetweenFullRecalculationsAreAllEvaluated)
{
    // Formulas made values leave the list between two full recalculations, others join it; the
    // last changes are made with automatic calculation off, so only the full recalculation
    // brings them in.
    Put("A1", "1");
    for (const auto &[ref, text] : {std::pair{"A2", "=A1+1"},
                                    {"A3", "=A2+1"},
                                    {"A4", "=A3+1"},
                                    {"A5", "=A4+1"},
                                    {"A6", "=A5+A1"}})
        Put(ref, text);
    sheet->RecalcAll();
    Put("A3", "10");
    Put("A5", "20");
    sheet->RecalcAll();
    EXPECT_EQ(Display("A4"), QStringLiteral("11"));
    EXPECT_EQ(sheet->FormulaCellCount(), 3);
    Put("A4", "5");
    Put("A3", "=A2*4");
    EXPECT_EQ(sheet->FormulaCellCount(), 3);
    sheet->AutoCalc = 0;
    Put("A1", "2");
    sheet->AutoCalc = 1;
    sheet->RecalcAll();
    EXPECT_EQ(Display("A2"), QStringLiteral("3"));
    EXPECT_EQ(Display("A3"), QStringLiteral("12"));
    EXPECT_EQ(Display("A6"), QStringLiteral("22"));
}

TEST_F(Recalc, AFullRecalculationAfterTheSheetIsClearedReadsOnlyItsNewCells)
{
    Put("A1", "2");
    Put("B1", "=A1*3");
    sheet->RecalcAll();
    sheet->Clear();
    sheet->RecalcAll(); // nothing of the cells that went is read
    EXPECT_EQ(sheet->FormulaCellCount(), 0);
    sheet->SetColCount(6);
    sheet->SetRowCount(10);
    NumberColumns();
    Put("A1", "4");
    Put("C1", "=A1+1");
    sheet->RecalcAll();
    EXPECT_EQ(sheet->FormulaCellCount(), 1);
    EXPECT_EQ(Display("C1"), QStringLiteral("5"));
}
