/*
 * Copies one ATTACHDAT record between the open design's work table and a plain TBeRecord, both
 * ways by its code. The record holds values only, so it can be edited after the table has been
 * given back.
 */
#include "summaries/quantityclasses/BeEdit.h"

#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/MasterTables.h"

namespace zq {

std::optional<TBeRecord> LoadAttachRecord(TDbZQ &db, qint32 code)
{
    TDbTblTool tool(&db);
    tool.SetWorkNo(db.WorkId());
    TPooledTable<TTblAHW> t(tool, std::nullopt, true);
    t->SelectIndex(0);
    if (!t->FindKey({code}))
        return std::nullopt;
    t->ReadRecord();
    TBeRecord r;
    r.AttaCode = t->GetInteger(ahwATTACODE);
    r.DelCount = t->GetInteger(ahwDELCOUNT);
    r.AttaOrder = t->GetInteger(ahwATTAORDER);
    r.AttaFlag = t->GetSmallint(ahwATTAFLAG);
    r.AttaKubn = t->GetString(ahwATTAKUBN);
    r.AttaName = t->GetString(ahwATTANAME);
    r.AttaCont = t->GetString(ahwATTACONT);
    return r;
}

// All seven fields are overwritten, so the record should come from LoadAttachRecord with just the
// wanted fields altered; one filled only in part would blank the rest.
bool StoreAttachRecord(TDbZQ &db, const TBeRecord &record)
{
    TDbTblTool tool(&db);
    tool.SetWorkNo(db.WorkId());
    TPooledTable<TTblAHW> t(tool, std::nullopt, true);
    t->SelectIndex(0);
    if (!t->FindKey({record.AttaCode}))
        return false;
    t->ReadRecord();
    t->Edit();
    t->SetInteger(ahwATTACODE, record.AttaCode);
    t->SetSmallint(ahwATTAFLAG, qint16(record.AttaFlag));
    t->SetInteger(ahwDELCOUNT, record.DelCount);
    t->SetInteger(ahwATTAORDER, record.AttaOrder);
    t->SetString(ahwATTAKUBN, record.AttaKubn);
    t->SetString(ahwATTANAME, record.AttaName);
    t->SetString(ahwATTACONT, record.AttaCont);
    t->Post();
    // Reached only after a successful Post, so a missing record leaves the design's modified state
    // alone.
    db.Modified = true;
    return true;
}

} // namespace zq
