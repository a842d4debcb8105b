#pragma once
// The .xlsx back end: the file back end whose books are written through libxlsxwriter.
#include "output/workbook/XlsFileBook.h"

namespace zq {

using TXlsxBookInfo = TXlsFileBookInfo;
using TXlsxSheetInfo = TXlsFileSheetInfo;
using TXlsxCrtBookMethod = TXlsFileBookMethod;
using TXlsxCrtSheetMethod = TXlsFileSheetMethod;
using TXlsxCrtCellMethod = TXlsFileCellMethod;
using TXlsxCrtCell = TXlsFileCell;
using TXlsxCrtSheet = TXlsFileSheet;

inline constexpr int kXlsxMaxRows = 1048576;
inline constexpr int kXlsxMaxCols = 16384;
inline constexpr int kXlsxMaxText = 32767;

class TXlsxCrtBook : public TXlsFileBook
{
public:
    explicit TXlsxCrtBook(QObject *owner);
    const TXlsFileLimits &Limits() const override;

protected:
    void WriteFile(const TXlsModelBook &model, const QString &fileName) override;
    int ReadVersion() const override { return 2007; }
};

} // namespace zq
