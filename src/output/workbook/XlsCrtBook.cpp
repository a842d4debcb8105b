/*
 * Turns a workbook model into an Excel 97-2003 file. The BIFF stream is built in memory and
 * wrapped in an OLE storage, and the bytes then go to the temporary path that SaveFileBeside
 * supplies.
 */
#include "output/workbook/XlsCrtBook.h"

#include "controls/OleStorage.h"

#include <QFile>

namespace zq {

TXlsCrtBook::TXlsCrtBook(QObject *owner)
    : TXlsFileBook(owner, xkXls)
{
}

const TXlsFileLimits &TXlsCrtBook::Limits() const
{
    static const TXlsFileLimits limits{kXlsMaxRows, kXlsMaxCols, kXlsMaxText};
    return limits;
}

void TXlsCrtBook::WriteFile(const TXlsModelBook &model, const QString &fileName)
{
    WriteBiffFile(model, fileName, ValueCellObserver());
}

void WriteBiffFile(const TXlsModelBook &model, const QString &fileName,
                   IXlsValueCellObserver *observer)
{
    // The whole book is made before the file is touched, so that a book past a limit leaves
    // an old file as it was.
    std::vector<TXlsValueCell> valueCells;
    QByteArray bytes;
    try {
        bytes = WriteOleStorage(
            {{QStringLiteral("Workbook"), XlsBookStream(model, fileName, valueCells)}});
    } catch (const EOleError &e) {
        // A storage failure leaves here as EXlsFileError with the file name in its text, the same
        // type a failed write throws.
        throw EXlsFileError(XlsFileErrorText(fileName, e.Message()));
    }
    SaveFileBeside(fileName, [&](const QString &temp) {
        QFile file(temp);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
            throw EXlsFileError(XlsFileErrorText(
                fileName, QStringLiteral("ファイルを書き込めません（フォルダーへの書き込み権限か空"
                                         "き容量がありません）。")));
    });
    // Reached after the save has gone through, so a failed write reports no cells. A null observer
    // skips the reports.
    if (observer)
        for (const TXlsValueCell &cell : valueCells)
            observer->ValueCellWritten(cell.SheetName, cell.Reference);
}

} // namespace zq
