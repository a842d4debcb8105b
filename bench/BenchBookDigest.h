#pragma once
// The texts of a written book's first sheet as our reader reads them, as a row count and a
// digest, so that two sides that wrote the same cells show the same text.
#include "sheetgrid/ImportFile.h"

#include <QCryptographicHash>
#include <QString>
#include <benchmark/benchmark.h>
#include <string>

namespace zqbench {

inline std::string BookDigest(benchmark::State &state, const QString &file)
{
    const zq::TImportTable table = zq::ReadBookSheet(file, 0);
    state.counters["rows"] = double(table.Rows.size());
    QCryptographicHash hash(QCryptographicHash::Md5);
    for (const QStringList &row : table.Rows)
        hash.addData(QByteArray(row.join(u'\t').toUtf8() + '\n'));
    return std::to_string(table.Rows.size()) + " rows " + hash.result().toHex().toStdString();
}

} // namespace zqbench
