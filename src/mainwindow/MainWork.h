#pragma once
// What the main window reads of the user's open work: its attribute record's classes, revision
// and product, and where it came from.
#include <QString>
#include <optional>

namespace zq {

class TDbZQ;

struct TWorkAttributes
{
    int GyomuKubn = 0;
    int SystemKubn = -1;
    QString JichitaiCode = QStringLiteral("99999");
    int RenkeiKubn = 0;
    int RevisionCount = 0;
    int Product = 0;
    int DataId = 0;   // 1: the work was read from a design file
    QString FileName; // the design file the work was last read from or written to
};

// Whether the database is connected and the user's work is open.
bool IsWorkOpen(TDbZQ &db);
// The open work's attributes; nothing without an open work. Raises for a work whose attribute
// table is empty.
std::optional<TWorkAttributes> ReadOpenWork(TDbZQ &db);

} // namespace zq
