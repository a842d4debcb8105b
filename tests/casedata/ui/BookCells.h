#pragma once
// The cell texts of a written book's first sheet, read back as another program would.
#include "sheetgrid/ImportFile.h"

namespace zqtest {

inline QString At(const zq::TBookCells &cells, int col, int row)
{
    const auto r = cells.find(row);
    if (r == cells.end())
        return {};
    const auto c = r->second.find(col);
    return c == r->second.end() ? QString() : c->second;
}

} // namespace zqtest
