// Sheet tag text: any text read into a sheet is written so that reading and writing it again
// gives the same text (layouts, cell data and formulas stay as saved). An input starting
// with "F" is read with a foot sheet of two rows.
#include "FuzzCheck.h"

#include "foundation/XMLTag.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/DesignIO.h"

using namespace zq;

namespace {

// Large sheets cost time without reaching other code.
constexpr qint64 kMaxCells = 20000;

// Reads the text into a fresh book and writes it; false when the sheet is too large.
bool ReadAndWrite(const QString &text, bool withFoot, QString &written)
{
    TBook book;
    TSheet *sheet = book.GetSheet(book.AddSheet(QStringLiteral("work")));
    sheet->AutoCalc = 1;
    TSheet *foot = nullptr;
    if (withFoot) {
        foot = book.GetSheet(book.AddSheet(QStringLiteral("foot")));
        book.SetCurrentSheet(sheet);
        TSheet::LinkFoot(sheet, foot);
        foot->SetColCount(8);
        sheet->SetTotalRows(2);
    }
    TXMLTag tree;
    tree.SetTagText(text);
    TDesignIO io;
    io.ReadSheet(sheet, foot, false, tree);
    if (qint64(sheet->GetColCount()) * sheet->GetRowCount() > kMaxCells)
        return false;
    io.WriteSheet(sheet, foot, written, true);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static zqfuzz::SilentMessages silent;
    SetMessageService(&silent);
    const QString input = zqfuzz::Text(data, size);
    const bool withFoot = input.startsWith(QLatin1Char('F'));
    QString first, second;
    if (!ReadAndWrite(input, withFoot, first))
        return 0;
    FUZZ_CHECK(ReadAndWrite(first, withFoot, second));
    FUZZ_CHECK_SAME(first, second);

    QString diff;
    TDesignIO().MakeLayoutDiff(input, first, diff);
    return 0;
}
