// Stations and distances of a quantity sheet: distances from consecutive stations, stations
// completed while typed and when entered, the question before distances are overwritten,
// copy, paste, numbering and recalculation of stations.
#include "sheetgrid/StationColumns.h"
#include "BookFixture.h"
#include "ZqTest.h"
#include "foundation/StationText.h"
#include "sheetgrid/Selection.h"
#include "sheetgrid/SheetEvents.h"

using namespace zq;
using namespace zqtest;

namespace {

QString U(const char *text)
{
    return QString::fromUtf8(text);
}

// Puts the remembered symbol back to the program's start value after a test.
struct SymbolGuard
{
    // The symbol is shared by the whole program, so it is set on entry as well as on exit. A test
    // then starts from "No." whatever ran before it.
    SymbolGuard() { SetStationSymbol(QStringLiteral("No.")); }
    ~SymbolGuard() { SetStationSymbol(QStringLiteral("No.")); }
};

// Columns: 1 station, 2 distance, 3 corrected distance, 4 a number; one heading row "測点".
class StationSheet : public BookFixture
{
protected:
    // Also called again from inside a test after the book is cleared, so it has to build the whole
    // layout from nothing each time.
    void SetUp() override
    {
        BookFixture::SetUp();
        sheet->SetColCount(4);
        sheet->SetRowCount(6);
        sheet->SetFixedRows(1);
        sheet->ReportForm = 0;
        // The types go on the columns' default cells, so that cells created later take them over
        // and missing cells read in mode 2 report them.
        const uint8_t types[] = {CellCode::DtStation, CellCode::DtDistance,
                                 CellCode::DtCorrDistance, CellCode::DtNumber};
        for (int c = 1; c <= 4; ++c)
            sheet->GetColRecord(c, 1)->DefCell->DataType = types[c - 1];
        sheet->SetCellValue(1, 1, false, false, U("測点"), 0);
        sheet->SetCellValue(2, 1, false, false, U("距離"), 0);
    }
    // Each call gets a new object on station column 1 and distance column 2, so nothing a test
    // relies on is carried from call to call except through the sheet.
    TStationColumns Columns() { return TStationColumns(sheet, 1, 2); }
    // Stores the text as it is. Normalising, filling in distances and asking happen only when a
    // test calls CellEdited afterwards.
    void Put(int col, int row, const char *text)
    {
        sheet->SetCellValue(col, row, true, false, U(text), 0);
    }
    // Mode 2 reads a missing cell through its column's defaults, so an empty row gives an empty
    // string and no cell is created.
    QString At(int col, int row) { return sheet->GetCell(col, row, 2)->ValueText(0); }
    // Starts at the first data row, so with one heading row index 0 is row 2. The list's length
    // also shows how many rows the sheet has.
    QStringList Column(int col)
    {
        QStringList out;
        for (int r = sheet->FirstDataRow(); r <= sheet->GetRowCount(); ++r)
            out << At(col, r);
        return out;
    }
    void SelectRows(std::initializer_list<int> rows)
    {
        for (int r : rows)
            sheet->GetSelectedRows()->Add(r);
    }

    SymbolGuard symbol;
    // A test queues its answers here before the call and reads the questions asked from the shown
    // list afterwards.
    MessageScript messages;
};

TEST(StationDistance, FollowsFromConsecutiveStations)
{
    // The interval is the length between two neighbouring main numbers. For "No.3+5" to "No.4+2.5"
    // at 20 this gives (80 + 2.5) - (60 + 5) = 17.5. A range such as "No.3+5～No.4" counts as 65,
    // so the distance to No.4 is 15.
    const struct
    {
        const char *previous;
        const char *current;
        int interval;
        const char *distance; // empty: cannot be worked out
    } cases[] = {
        {"No.3", "No.4", 20, "20"},         {"No.3+5", "No.4+2.5", 20, "17.5"},
        {"No.5", "No.4", 20, ""},           // negative
        {"No.3", "BP.4", 20, ""},           // different symbols
        {"NO.3", "no.3+12", 20, "12"},      // symbols compared in lower case
        {"Ｎｏ.1", "No.2", 50, "50"},       // and in half width
        {"No.3+5～No.4", "No.4", 20, "15"}, // a range is read up to its range mark
        {"No.0", "No.0", 20, "0"},          {"12", "13+1", 20, "21"}, // no symbol on either
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.current);
        EXPECT_EQ(StationDistanceText(ParseStationParts(U(c.previous)),
                                      ParseStationParts(U(c.current)), c.interval),
                  U(c.distance));
    }
}

TEST(StationDistance, PartsOfAStationText)
{
    const TStationParts parts = ParseStationParts(U("BP.12-3.5"));
    EXPECT_EQ(parts.Symbol, U("bp."));
    EXPECT_EQ(double(parts.Main), 12.0);
    // The sign belongs to the part after the main number, so "-3.5" lowers the position instead of
    // marking a range.
    EXPECT_EQ(double(parts.Plus), -3.5);
    // Text without digits becomes the symbol as a whole, with main number 0.
    EXPECT_EQ(ParseStationParts(U("測点")).Symbol, U("測点"));
    EXPECT_EQ(double(ParseStationParts(U("測点")).Main), 0.0);
}

TEST(StationEntry, IsNormalisedAndCompleted)
{
    // This test does not use the StationSheet fixture, so it needs its own guard for the shared
    // symbol.
    SymbolGuard guard;
    const struct
    {
        const char *typed;
        const char *stored;
        const char *remembered;
    } cases[] = {
        {"No．１２＋５", "No.12+5", "No."},
        {"No.3^5", "No.3～No.5", "No."},
        {"BP.1～2", "BP.1～BP.2", "BP."},
        {"3～4", "BP.3～BP.4", "BP."}, // bare parts take the remembered symbol
        {"～5", "～5", "BP."},         // no first station: kept, not cleared
        {"", "", "BP."},
    };
    // The cases depend on their order: "3～4" is completed with the "BP." left by the case before
    // it, and an entry without a symbol of its own leaves the remembered one as it was.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(NormalizeStationEntry(U(c.typed)), U(c.stored));
        EXPECT_EQ(StationSymbol(), U(c.remembered));
    }
}

TEST(StationTyping, CompletesTheFieldAsKeysArrive)
{
    SymbolGuard guard;
    const struct
    {
        const char *text;
        int caret, selStart, selLength;
        char key;
        const char *found; // what the rows above give
        const char *after;
        int caretAfter;
        // False means that the filter has put the mark in itself and cleared the key, so the
        // editor must not insert it again. When it is true, the text still lacks the typed
        // character: "No." with the key 1 becomes "No.1" later.
        bool keyPasses;
    } cases[] = {
        {"", 0, 0, 0, '1', "", "No.", 3, true},            // typing 1 gives No.1
        {"", 0, 0, 0, '5', "BP.", "BP.", 3, true},         // the symbol from the rows above
        {"No.3", 4, 0, 4, '7', "", "No.", 3, true},        // all selected: started again
        {"No.3", 4, 4, 0, '7', "", "No.3", 4, true},       // typed after: left alone
        {"No.3", 4, 4, 0, '~', "", "No.3～No.", 8, false}, // at the end: mark and symbol
        {"No.35", 4, 4, 0, '^', "", "No.3～5", 5, false},  // inside: the mark alone
        {"A.3", 3, 3, 0, '~', "", "A.3～A.", 6, false},    // its own symbol is remembered
        {"No.3", 4, 4, 0, 'x', "", "No.3", 4, true},       // other keys pass
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " + " + c.key);
        // Set for each case, unlike in the entry test, because "A.3" leaves its own symbol
        // remembered and would change the cases after it.
        SetStationSymbol(QStringLiteral("No."));
        TStationEdit edit{U(c.text), c.caret, c.selStart, c.selLength};
        // Passed by reference: the filter sets it to null when it has dealt with the key itself.
        QChar key = QChar::fromLatin1(c.key);
        const QString found = U(c.found);
        // The symbol from the rows above is handed over as a function. An empty result falls back
        // to the remembered symbol.
        FilterStationText(edit, key, [found] { return found; });
        EXPECT_EQ(edit.Text, U(c.after));
        EXPECT_EQ(edit.Caret, c.caretAfter);
        EXPECT_EQ(!key.isNull(), c.keyPasses);
    }
}

TEST_F(StationSheet, DistanceOfARowNeedsAStationAboveIt)
{
    Put(1, 2, "No.0");
    Put(1, 3, "No.1+5");
    QString distance;
    // 0 reports success. No.1+5 is 1 × 20 + 5 = 25 beyond No.0.
    EXPECT_EQ(Columns().CalcDistance(3, 20, distance), 0);
    EXPECT_EQ(distance, U("25"));
    // The first data row is never measured from the heading above it.
    Put(1, 1, "No.0");
    // Row 1 now reads as a valid station, so only its being a heading prevents a distance. Failure
    // is -1 together with a single blank, not an empty string.
    EXPECT_EQ(Columns().CalcDistance(2, 20, distance), -1);
    EXPECT_EQ(distance, U(" "));
    // Two empty stations give no distance of 0.
    EXPECT_EQ(Columns().CalcDistance(5, 20, distance), -1);
    // A total row has no station.
    sheet->CellForWrite(2, 3)->ValueKind = CellCode::VkColumnTotal;
    // The same row gave 25 above. Only the total kind on its distance cell has changed.
    EXPECT_EQ(Columns().CalcDistance(3, 20, distance), -1);
}

TEST_F(StationSheet, EnteredStationFillsAnEmptyDistanceWithoutAsking)
{
    Put(1, 2, "No.3");
    Put(1, 3, "No．４");
    // The third argument turns automatic distances on and the last is the interval. The station is
    // normalised before it is measured, so the full-width "No．４" gives 20 from No.3.
    Columns().CellEdited(1, 3, true, 20);
    EXPECT_EQ(At(1, 3), U("No.4"));
    EXPECT_EQ(At(2, 3), U("20"));
    EXPECT_TRUE(messages->shown.empty());
}

TEST_F(StationSheet, OverwritingDistancesIsAskedFirst)
{
    const struct
    {
        MsgAnswer answer;
        const char *row3;
        const char *row4;
    } cases[] = {
        {MsgAnswer::Yes, "20", "40"},
        {MsgAnswer::No, "99", "5"},
    };
    for (const auto &c : cases) {
        // The first case overwrites the distances, so stations and distances are all put back
        // before the next answer is tried.
        Put(1, 2, "No.3");
        Put(1, 3, "No.4");
        Put(2, 3, "99");
        Put(1, 4, "No.6");
        Put(2, 4, "5");
        messages->shown.clear();
        messages->answers = {c.answer};
        // A changed station affects its own distance and the one below it: 99 becomes 20, and 5
        // becomes (6 - 4) × 20 = 40. One question covers both, and No keeps both.
        Columns().CellEdited(1, 3, true, 20);
        // Stops the test on a wrong count, because the checks below index the first message.
        ASSERT_EQ(messages->shown.size(), 1u);
        EXPECT_EQ(messages->shown[0].text, U("距離を自動修正します。\r\nよろしいですか？"));
        EXPECT_EQ(messages->shown[0].caption, U("確認"));
        EXPECT_EQ(messages->shown[0].buttons, MsgButtons::YesNo);
        EXPECT_EQ(At(2, 3), U(c.row3));
        EXPECT_EQ(At(2, 4), U(c.row4));
    }
}

TEST_F(StationSheet, AgreeingToClearADistanceThatCannotBeWorkedOut)
{
    Put(1, 2, "No.3");
    Put(1, 3, "BP.4");
    Put(2, 3, "20");
    messages->answers = {MsgAnswer::Yes};
    // The symbols differ, so there is no new distance to offer, but the stored 20 would be lost
    // and the question is still asked.
    Columns().CellEdited(1, 3, true, 20);
    EXPECT_EQ(messages->shown.size(), 1u);
    EXPECT_EQ(At(2, 3), QString()); // never a number it cannot stand for
}

TEST_F(StationSheet, WithoutAutomaticDistancesNothingIsFilledOrAsked)
{
    Put(1, 2, "No.3");
    Put(1, 3, "No.4");
    Put(2, 4, "7");
    // With automatic distances off, the 20 that follows from No.3 and No.4 is not filled in, even
    // though the cell is empty.
    Columns().CellEdited(1, 3, false, 20);
    EXPECT_EQ(At(2, 3), QString());
    EXPECT_TRUE(messages->shown.empty());
    // The station itself is still normalised.
    Put(1, 3, "No.5^6");
    Columns().CellEdited(1, 3, false, 20);
    EXPECT_EQ(At(1, 3), U("No.5～No.6"));
}

TEST_F(StationSheet, ADistanceTypedAgainstItsStationsIsQuestioned)
{
    Put(1, 2, "No.1");
    Put(1, 3, "No.2");
    Put(2, 3, "20");
    Columns().CellEdited(2, 3, true, 20); // agrees: nothing asked
    EXPECT_TRUE(messages->shown.empty());
    EXPECT_FALSE(Columns().DistanceDiffers(2, 3, 20));
    Put(2, 3, "25");
    EXPECT_TRUE(Columns().DistanceDiffers(2, 3, 20));
    EXPECT_FALSE(Columns().DistanceDiffers(1, 3, 20)); // only the distance column
    messages->answers = {MsgAnswer::Yes};
    // The edited column is now the distance. The stations give 20, so the typed 25 is questioned
    // and Yes puts 20 back.
    Columns().CellEdited(2, 3, true, 20);
    EXPECT_EQ(messages->shown.size(), 1u);
    EXPECT_EQ(At(2, 3), U("20"));
    // Clearing a distance asks nothing and leaves it empty.
    messages->shown.clear();
    Put(2, 3, "");
    Columns().CellEdited(2, 3, true, 20);
    EXPECT_TRUE(messages->shown.empty());
    EXPECT_EQ(At(2, 3), QString());
    EXPECT_FALSE(Columns().DistanceDiffers(2, 3, 20)); // an empty distance is not marked
}

TEST_F(StationSheet, NumberingAfterTheLastStationFillsDistances)
{
    Put(1, 2, "No.0");
    // Leaves a single data row, so No.0 is in the last row and the numbering has to make its own
    // rows.
    sheet->SetRowCount(2);
    // Symbol, first number, last number and interval.
    TRecSktnEdit rec{U("No."), 1, 3, 20};
    Columns().NumberStations(rec, false, 2, nullptr);
    // Three stations are added and an empty row remains below them, so the column has five entries
    // rather than four.
    EXPECT_EQ(Column(1), QStringList({U("No.0"), U("No.1"), U("No.2"), U("No.3"), QString()}));
    EXPECT_EQ(Column(2), QStringList({QString(), U("20"), U("20"), U("20"), QString()}));
    EXPECT_TRUE(messages->shown.empty());
}

TEST_F(StationSheet, NumberingNeverMeasuresTheFirstRowFromTheHeading)
{
    sheet->SetRowCount(2); // one empty data row
    Put(1, 1, "No.0");     // a heading that reads like a station
    TRecSktnEdit rec{U("BP."), 5, 6, 50};
    // The given row is the heading itself. The new stations still start in the first data row, and
    // the heading does not supply a distance even though "No.0" parses as a station.
    Columns().NumberStations(rec, false, 1, nullptr);
    EXPECT_EQ(Column(1).mid(0, 2), QStringList({U("BP.5"), U("BP.6")}));
    EXPECT_EQ(Column(2).mid(0, 2), QStringList({QString(), U("50")}));
    // Rows inserted right below the heading must not be counted as fixed rows.
    EXPECT_EQ(sheet->GetFixedRows(), 1);
}

TEST_F(StationSheet, NumberingBeforeSelectedRowsAsksAboutTheNextDistance)
{
    Put(1, 2, "No.0");
    Put(1, 3, "No.9");
    Put(2, 3, "180");
    SelectRows({3});
    messages->answers = {MsgAnswer::Yes};
    int relayouts = 0;
    TRecSktnEdit rec{U("No."), 1, 2, 20};
    // The new rows go in before row 3 and push No.9 down to row 5. Its distance is then (9 - 2) ×
    // 20 = 140 instead of 180, and that change is what the question is about.
    Columns().NumberStations(rec, true, 3, [&] { ++relayouts; });
    EXPECT_EQ(Column(1).mid(0, 4), QStringList({U("No.0"), U("No.1"), U("No.2"), U("No.9")}));
    EXPECT_EQ(Column(2).mid(0, 4), QStringList({QString(), U("20"), U("20"), U("140")}));
    // The callback runs once for the whole numbering, not once for each inserted row.
    EXPECT_EQ(relayouts, 1);
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_EQ(messages->shown[0].text, U("距離を自動修正します。\r\nよろしいですか？"));
}

// The row insertions the views are told of: first row and count of each.
struct InsertionSpy : ISheetObserver
{
    // Keeps one entry for each notice, so the list shows whether fifty rows arrived as one
    // insertion or as fifty.
    std::vector<std::pair<int, int>> inserted;
    void SheetChanged(const TSheetChange &change) override
    {
        if (change.Kind == TSheetChangeKind::RowsInserted)
            inserted.emplace_back(change.First, change.Count);
    }
};

TEST_F(StationSheet, NumberingPutsItsRowsInAtOnceAndTotalsThem)
{
    const struct
    {
        const char *name;
        bool rowsSelected;
        std::vector<std::pair<int, int>> inserted;
        int firstRow; // of No.1
        // After No.9 the first new station would have a negative distance and stays empty, so only
        // 49 × 20 = 980 adds up. Before No.9, No.1 follows No.0 and all fifty count, giving 1000;
        // No.9 itself then follows No.50 and gets none.
        const char *total;
    } cases[] = {
        // The last row holds data: an empty copy goes below it first.
        {"after the last row", false, {{3, 1}, {4, 50}}, 4, "980"},
        {"before the selected row", true, {{3, 50}}, 3, "1000"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The first case has inserted rows, so the second starts from an emptied book. SetUp makes
        // the sheet anew, and the foot is added again after it.
        book.Clear();
        SetUp();
        TSheet *foot = AddFoot();
        foot->SetColCount(4);
        foot->CellForWrite(2, 1)->ValueKind = 0;
        sheet->SetRowCount(3);
        Put(1, 2, "No.0");
        Put(1, 3, "No.9");
        if (c.rowsSelected)
            SelectRows({3});
        InsertionSpy spy;
        // Registered only after the sheet has been prepared, so that just the insertions made by
        // the numbering are recorded.
        book.AddObserver(&spy);
        Columns().NumberStations(TRecSktnEdit{U("No."), 1, 50, 20}, c.rowsSelected, 3, nullptr);
        // The book holds a plain pointer to this local object, so it has to be removed before the
        // object goes out of scope.
        book.RemoveObserver(&spy);
        EXPECT_EQ(spy.inserted, c.inserted);
        EXPECT_EQ(At(1, c.firstRow), U("No.1"));
        EXPECT_EQ(At(1, c.firstRow + 49), U("No.50"));
        EXPECT_EQ(At(2, c.firstRow + 49), U("20"));
        EXPECT_EQ(foot->GetCell(2, 1, 2)->DisplayText(0).trimmed(), U(c.total));
    }
}

TEST_F(StationSheet, CopiedStationsArePastedAsNewRows)
{
    Put(1, 2, "No.1");
    Put(2, 2, "20");
    Put(3, 2, "19.5");
    Put(1, 3, "No.2");
    Put(1, 4, "No.3");
    // A subtotal kind in any cell of a row is not stored as text; here it travels through the
    // copied list as Subtotal 1.
    sheet->CellForWrite(4, 4)->ValueKind = CellCode::VkRowSubtotal;
    SelectRows({2, 4, 5}); // row 5 holds nothing: not copied
    TSktnList list;
    Columns().CopyStations(list);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list[0]->Station, U("No.1"));
    EXPECT_EQ(list[0]->Distance, U("20"));
    EXPECT_EQ(list[0]->CorrDistance, U("19.5"));
    EXPECT_EQ(list[0]->Subtotal, 0);
    EXPECT_EQ(list[1]->Subtotal, 1);

    // Copying leaves the selection in place. It is cleared so that row 3 alone marks where the
    // paste goes.
    sheet->GetSelectedRows()->Clear();
    SelectRows({3});
    std::vector<std::pair<int, bool>> setUp;
    // Both entries go in before row 3, which moves No.2 to row 5. The callback gets each new row
    // with its subtotal flag, so the caller can set that row up.
    EXPECT_TRUE(Columns().PasteStations(
        list, [&](int row, bool subtotal) { setUp.emplace_back(row, subtotal); }));
    EXPECT_EQ(Column(1).mid(0, 5),
              QStringList({U("No.1"), U("No.1"), U("No.3"), U("No.2"), U("No.3")}));
    EXPECT_EQ(At(3, 3), U("19.5"));
    EXPECT_EQ(setUp, (std::vector<std::pair<int, bool>>{{3, false}, {4, true}}));
    // Pasting uses up the selection, which is why a second paste finds no place to go.
    EXPECT_FALSE(sheet->HasSelectedRows());
    // Without a selected row there is nowhere to paste.
    EXPECT_FALSE(Columns().PasteStations(list, nullptr));
}

TEST_F(StationSheet, RecalculationRewritesEveryDistance)
{
    Put(1, 2, "No.0");
    Put(1, 3, "No.1");
    Put(2, 3, "99");
    Put(1, 4, "BP.1");
    Put(2, 4, "20");
    Put(2, 5, "7"); // no station
    // Row 3 becomes 20. Row 4 has a different symbol above it and row 5 has no station, so their
    // old distances are emptied rather than kept.
    Columns().RecalcDistances(20);
    EXPECT_EQ(Column(2).mid(0, 4), QStringList({QString(), U("20"), QString(), QString()}));
}

TEST(StationList, IsOneListForTheWholeProgram)
{
    // The list outlives the test, so it is emptied before use, to make the count of 1 reliable,
    // and again at the end.
    SktnList().Clear();
    // The corrected distance is the last argument, after the number, and not next to the distance.
    SktnList().AddSokuten(U("No.1"), U("20"), 1, U("19"));
    EXPECT_EQ(&SktnList(), &SktnList());
    ASSERT_EQ(SktnList().Count(), 1);
    EXPECT_EQ(SktnList()[0]->CorrDistance, U("19"));
    SktnList().Clear();
}

} // namespace
