#pragma once
// The record the attached-sheet designer edits: one ATTACHDAT row of the open design, read by
// its code and written back with a new text.
#include <QString>
#include <optional>

namespace zq {

class TDbZQ;

struct TBeRecord
{
    qint32 AttaCode = 0;
    qint32 DelCount = 0;
    qint32 AttaOrder = 0;
    qint32 AttaFlag = 0;
    QString AttaKubn;
    QString AttaName;
    QString AttaCont;
};

// The sheet of Code; nothing when it is not there.
std::optional<TBeRecord> LoadAttachRecord(TDbZQ &db, qint32 code);
// Writes the record back by its code (the design becomes modified); false when the record is
// no longer there, and nothing is written.
bool StoreAttachRecord(TDbZQ &db, const TBeRecord &record);

} // namespace zq
