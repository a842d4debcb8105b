/*
 * Sets the .xlsx size limits for the shared file back end and has the book model save itself.
 */
#include "output/workbook/XlsxBook.h"

namespace zq {

TXlsxCrtBook::TXlsxCrtBook(QObject *owner)
    : TXlsFileBook(owner, xkXlsx)
{
}

const TXlsFileLimits &TXlsxCrtBook::Limits() const
{
    static const TXlsFileLimits limits{kXlsxMaxRows, kXlsxMaxCols, kXlsxMaxText};
    return limits;
}

void TXlsxCrtBook::WriteFile(const TXlsModelBook &model, const QString &fileName)
{
    model.Save(fileName);
}

} // namespace zq
