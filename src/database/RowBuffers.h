#pragma once
// Record buffers of the design tables: in-memory rows declared from the same field tables as
// the work tables, so that row buffers, work tables and stored tables share field numbers.
#include "database/MyMem.h"
#include "database/TableDefs.h"

#include <QString>
#include <memory>

namespace zq {

// A record buffer declared from a table's field table (work form).
class TDesignMem : public TMyMem
{
public:
    explicit TDesignMem(const TTableDef &def)
        : m_def(def)
    {
    }
    void SetRow(int index) { SetRowIndex(index); }

protected:
    void DeclareRecord() override { DeclareFieldsAndFlags(*this, m_def, false); }

private:
    const TTableDef &m_def;
};

// Design attribute rows.
class TMemATW : public TDesignMem
{
public:
    TMemATW()
        : TDesignMem(TableDefAT())
    {
    }
};

// Tree rows.
class TMemTRW : public TDesignMem
{
public:
    TMemTRW()
        : TDesignMem(TableDefTR())
    {
    }
    enum { fTreeNo = 1, fMsyoCode = 9, fMsyoCodeSeq = 10 };
    enum { flgStandard = 14, flgSpecial = 19 };
    // 0 for a standard-hierarchy node, 2 for a special node, else 1.
    int RowRank();
};

// Sheet rows.
class TMemSLW : public TDesignMem
{
public:
    TMemSLW()
        : TDesignMem(TableDefSL())
    {
    }
};

// Calculation rows.
class TMemCLW : public TDesignMem
{
public:
    TMemCLW()
        : TDesignMem(TableDefCL())
    {
    }
    enum { fCalcListNo = 1, fOrder = 3 };
    void SortByOrder();
};

// Unit-quantity rows with their two search keys.
class TMemTLW : public TDesignMem
{
public:
    TMemTLW()
        : TDesignMem(TableDefTL())
    {
    }
    enum { fTansListNo = 1, fLevel = 2, fParentNo = 3, fOrder = 4 };
    void SortByNo();
    void SortByTreePos();
    // Binary searches: the rows must be sorted by the matching sort first.
    int FindNo(qint32 no);
    int FindTreePos(qint32 level, qint32 parent, qint32 order);
    // A sheet's root row: level 0, parent 0, order 0.
    bool IsRootRow();

private:
    qint32 m_findNo = 0;
    qint32 m_findLevel = 0, m_findParent = 0, m_findOrder = 0;
};

// ---- row lists of tree rows

// A key text and one tree row.
struct TItmTRW
{
    QString Key;
    std::shared_ptr<TMemTRW> Row;
};

class TLstTRW : public TListObject<TItmTRW>
{
public:
    // Appends an item with an empty key and an empty row buffer (the caller adds the row).
    TItmTRW *NewItem();
    // Appends an item that shares another list's row.
    TItmTRW *AddShared(const TItmTRW &item);
    void SortByTreeNo();
    TItmTRW *FindByTreeNo(qint32 treeNo);
};

// Tree rows in the order names code, rank, key.
class TSeqTRW : public TLstTRW
{
public:
    void Sort();
};

// Rows of other lists in the order names-code sequence, rank, key.
class TLnkTRW : public TSeqTRW
{
public:
    void Sort();
};

} // namespace zq
