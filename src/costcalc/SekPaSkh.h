#pragma once
// The three overhead rates of the track-work quotation typed by hand ("諸経費設定"): read from
// the project's "%blktankakeiyaku" block and written back into it.
#include "foundation/ZQTypes.h"

#include <QString>
#include <array>

namespace zq {

class TDbZQ;

class TSekPaSkh
{
public:
    explicit TSekPaSkh(TDbZQ &db)
        : m_db(db)
    {
    }
    // The captions "１. " ... with the overhead kind names, and the project's rates (0 where
    // none is stored) from the attribute record the database layer last read.
    void Setup();
    // The rates written into the project's attribute record of the current work; an error
    // naming the table when the work has no such record (nothing is written then).
    void Store(const std::array<Extended, 3> &rates);

    std::array<QString, 3> Captions;
    std::array<Extended, 3> Rates{};

private:
    TDbZQ &m_db;
};

} // namespace zq
