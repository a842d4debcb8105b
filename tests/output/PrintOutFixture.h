#pragma once
// A fixture sheet of a grid editor for the sheet print-out: header, body and foot rows of page
// subtotals and totals, written into the print book as the preview does or exported as a book
// file as the Excel export does.
#include "SheetFixture.h"
#include "ZqTest.h"
#include "foundation/LibRound.h"
#include "foundation/ZQRegistry.h"
#include "output/PrintOut.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/SheetLayoutBlocks.h"

#include <gtest/gtest.h>

namespace zq::test {

inline QString U(const char *s)
{
    return QString::fromUtf8(s);
}

// A progress window whose user presses abort once the walk has reached a position.
class AbortingProgress : public TQuietProgress
{
public:
    explicit AbortingProgress(int abortAt)
        : m_abortAt(abortAt)
    {
    }
    bool Aborted() const override { return GetPosition() >= m_abortAt; }

private:
    int m_abortAt;
};

// Columns of the fixture sheet.
enum { cName = 1, cQty, cDouble, cRate, cNote, cCols = cNote };

class PrintOutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = GlobalSettings;
        ApplyBuiltInDefaults(GlobalSettings, {});
        body = grid.GetSheet(grid.AddSheet(QStringLiteral("work")));
        foot = grid.GetSheet(grid.AddSheet(QStringLiteral("foot")));
        grid.SetCurrentSheet(body);
        TSheet::LinkFoot(body, foot);
        body->SetColCount(cCols);
        foot->SetColCount(cCols);
        body->SetRowCount(2);
        body->SetFixedRows(1);
        body->RowsPerPage = 3;
        body->AutoCalc = 1;
        foot->AutoCalc = 1;
        for (int c = cQty; c <= cRate; ++c)
            zqtest::RoundToHundredths(body->GetColRecord(c, 1)->DefCell.get());
        body->GetColRecord(cName, 1)->DefCell->DataType = CellCode::DtText;
        body->GetColRecord(cNote, 1)->DefCell->DataType = CellCode::DtText;
        const char *heads[] = {"名称", "数量", "倍数量", "率", "備考"};
        for (int c = 1; c <= cCols; ++c) {
            body->CellForWrite(c, 1)->DataType = CellCode::DtText;
            body->SetEntryText(c, 1, U(heads[c - 1]), true);
        }
        header.LsNo = 7;
        header.LsTyp = 0x110000;
        header.LsNam = U("土工数量計算書");
    }
    void TearDown() override { GlobalSettings = m_saved; }

    // Body rows 2.. of quantities 1.5, 2.5, ..., their doubles by formula; a last empty row.
    void FillRows(int rows)
    {
        body->SetRowCount(1 + rows + 1);
        for (int i = 1; i <= rows; ++i) {
            const int r = 1 + i;
            body->SetEntryText(cName, r, U("掘削") + QString::number(i), true);
            body->SetEntryText(cQty, r, QString::number(i + 0.5), false);
            body->SetEntryText(cDouble, r, QStringLiteral("=B%1*2").arg(r), false);
        }
    }
    // A foot of one subtotal row 小計 and one total row 合計 summing the quantity columns.
    void SumFoot(int subtotals = 1, int totals = 1, int lastSum = cDouble)
    {
        body->SetSubtotalRows(subtotals);
        body->SetTotalRows(totals);
        for (int f = 1; f <= subtotals + totals; ++f)
            foot->SetEntryText(cName, f, f <= subtotals ? U("小計") : U("合計"), true);
        zqtest::ColumnTotals(foot, subtotals + totals, cQty, lastSum);
    }

    // Writes the sheet into the print book as the editors' preview does.
    void Print(int abortAt = 0)
    {
        ctrl = std::make_unique<TZQXlsCtrl>(
            nullptr, abortAt ? std::make_unique<AbortingProgress>(abortAt) : nullptr);
        const QString name = PrintBookName(header.LsNam);
        TXlsPrnBook &book = ctrl->PrnBook();
        ASSERT_GE(book.CreateBook(name, 0, 0), 0);
        book.CloseBook(name, false);
        Write(name, xbPrint);
        output = ctrl->PrnBook().BookAt(0)->GridBook->GetSheet(0);
    }
    // Exports the sheet as the book File through the back end of Flag (xbXls or xbXlsx); with
    // AbortAt the user presses abort once the walk reaches that row.
    void Export(int flag, const QString &file, int abortAt = 0)
    {
        ctrl = std::make_unique<TZQXlsCtrl>(
            nullptr, abortAt ? std::make_unique<AbortingProgress>(abortAt) : nullptr);
        ASSERT_GE(ctrl->BookOfFlag(flag)->CreateBook(file, flag == xbXls ? 2003 : 2007, 0), 0);
        Write(file, flag);
    }
    void Write(const QString &name, int flag)
    {
        TAXType *entry = ctrl->Entries().GetItem(ctrl->Entries().AddItem());
        entry->Kind = header.LsTyp;
        entry->Number = header.LsNo;
        entry->Header = &header;
        entry->BookName = name;
        entry->SheetName = MakeSheetName(header.LsNam);
        entry->OwnName = header.LsNam;
        out.Setup(header, ctrl.get(), body, body->GetSubtotalRows() ? foot : nullptr);
        out.WriteBooks(flag);
    }

    QString Text(int col, int row) const { return output->GetCell(col, row, 2)->ValueText(0); }
    QString Shown(int col, int row) const
    {
        return output->GetCell(col, row, 2)->DisplayText(0).trimmed();
    }
    // Output rows whose first column reads Text.
    std::vector<int> RowsOf(const QString &text) const
    {
        std::vector<int> rows;
        for (int r = 1; r <= output->GetRowCount(); ++r)
            if (Text(1, r) == text)
                rows.push_back(r);
        return rows;
    }
    std::vector<int> BreakRows() const
    {
        std::vector<int> rows;
        for (int r = 2; r <= output->GetRowCount(); ++r)
            if (output->GetRowRecord(r, 0)->PageBreak)
                rows.push_back(r);
        return rows;
    }
    Extended Number(int col, int row) const
    {
        return QString(output->GetCell(col, row, 2)->DisplayText(0)).remove(u',').toDouble();
    }

    TBook grid;
    TSheet *body = nullptr;
    TSheet *foot = nullptr;
    TLsObj header;
    TPrintOut out;
    std::unique_ptr<TZQXlsCtrl> ctrl;
    TSheet *output = nullptr;

private:
    TZQRegistry m_saved;
};

} // namespace zq::test
