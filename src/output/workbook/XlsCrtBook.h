#pragma once
// The .xls back end: the file back end whose books are written as Excel 97-2003 books by our
// own BIFF8 writer and read through FreeXL.
#include "output/workbook/XlsBiff.h"
#include "output/workbook/XlsFileBook.h"

namespace zq {

using TXlsCrtBookMethod = TXlsFileBookMethod;
using TXlsCrtSheetMethod = TXlsFileSheetMethod;
using TXlsCrtCellMethod = TXlsFileCellMethod;
using TXlsCrtCell = TXlsFileCell;
using TXlsCrtSheet = TXlsFileSheet;

// Writes the model as an Excel 97-2003 book, made whole before the file is touched; the cells
// whose formula went in as a value are told to Observer.
void WriteBiffFile(const TXlsModelBook &model, const QString &fileName,
                   IXlsValueCellObserver *observer);

class TXlsCrtBook : public TXlsFileBook
{
public:
    explicit TXlsCrtBook(QObject *owner);
    const TXlsFileLimits &Limits() const override;

protected:
    void WriteFile(const TXlsModelBook &model, const QString &fileName) override;
    int ReadVersion() const override { return 2003; }
};

} // namespace zq
