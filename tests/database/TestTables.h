/*
 * Declares one plain test table and a pair of related tables on top of the table base class. Each
 * class overrides DeclareTable, which states the name, clears and re-adds the fields, then clears
 * and re-adds the indexes. Field numbers are positions in the order of the AddField calls, so that
 * order and the constants that address fields have to change together.
 */
#pragma once
// Table classes of the tests, declared the way the system's tables are.
#include "database/MyTbl.h"

namespace zqtest {

// The fields of ZQTESTDAT, declared on a table or a query.
template <class T> void DeclareTestFields(T &t)
{
    using namespace zq;
    // The unnamed entry takes index 0, so CODE lands on 1 and SANSIKI on 9.
    t.AddField(QString(), ftUnknown, 0, 0, 0);
    t.AddField(QStringLiteral("CODE"), ftString, 8, 1, 0);
    t.AddField(QStringLiteral("SEQNO"), ftInteger, 0, 1, 0);
    t.AddField(QStringLiteral("KIND"), ftSmallint, 0, 0, 0);
    t.AddField(QStringLiteral("QTY"), ftFloat, 0, 0, 0);
    t.AddField(QStringLiteral("NAME"), ftString, 10, 0, 0);
    t.AddField(QStringLiteral("FLAG"), ftString, 32, 0, 0);
    t.AddField(QStringLiteral("NOTE"), ftMemo, 0, 0, 0);
    t.AddField(QStringLiteral("DATA"), ftBlob, 0, 0, 0);
    t.AddField(QStringLiteral("SANSIKI"), ftMemo, 0, 0, 1);
}

// Work-table style: a placeholder at index 0, 25 one-character flags on FLAG.
class TTblTest : public zq::TMyTbl
{
public:
    using zq::TMyTbl::TMyTbl;
    // These values follow the AddField order in DeclareTestFields; a field inserted there shifts
    // the later numbers, and this enum has to move with it.
    enum {
        fCode = 1,
        fSeq = 2,
        fKind = 3,
        fQty = 4,
        fName = 5,
        fFlag = 6,
        fNote = 7,
        fData = 8,
        fDoc = 9
    };

protected:
    void DeclareTable() override
    {
        using namespace zq;
        DeclareName(QStringLiteral("ZQTESTDAT"));
        ClearFields();
        DeclareTestFields(*this);
        ClearFlags();
        for (int i = 0; i < 25; ++i)
            AddFlag(fFlag, 1);
        ClearIndexes();
        AddIndex(QStringLiteral("TSTIDX_KEY"), {QStringLiteral("CODE"), QStringLiteral("SEQNO")},
                 ixPrimary | ixUnique);
        AddIndex(QStringLiteral("TSTIDX_KIND"), {QStringLiteral("KIND"), QStringLiteral("NAME")},
                 0);
        AddIndex(QStringLiteral("TSTIDX_SEQ"), {QStringLiteral("SEQNO")}, 0);
    }
};

// A work table named by its work number, and the stored table derived from it: one field
// number means the same field in both.
class TTblWorkT : public zq::TMyTbl
{
public:
    using zq::TMyTbl::TMyTbl;
    static constexpr zq::TTblKeyKind kKeyKind = zq::TTblKeyKind::WorkTable;
    // An empty work number falls back to 0000, giving ZQWORKDAT0000; work number W1 gives
    // ZQWORKDATW1.
    void NameForKey(const QString &workNo) override
    {
        DeclareName(QStringLiteral("ZQWORKDAT") +
                    (workNo.isEmpty() ? QStringLiteral("0000") : workNo));
    }

protected:
    void DeclareTable() override
    {
        using namespace zq;
        NameForKey(QString());
        ClearFields();
        AddField(QString(), ftUnknown, 0, 0, 0);
        AddField(QStringLiteral("ROWNO"), ftInteger, 0, 1, 0);
        AddField(QStringLiteral("TITLE"), ftString, 20, 0, 0);
        AddField(QStringLiteral("QTY"), ftFloat, 0, 0, 0);
        AddField(QStringLiteral("SANSIKI"), ftMemo, 0, 0, 1);
        ClearIndexes();
        AddIndex(QStringLiteral("WRKIDX_KEY"), {QStringLiteral("ROWNO")}, ixPrimary | ixUnique);
    }
};

class TTblStoredT : public TTblWorkT
{
public:
    using TTblWorkT::TTblWorkT;
    // Hides the inherited constant, so code that reads kKeyKind from this class sees None: the
    // table name is fixed and not built from a work number.
    static constexpr zq::TTblKeyKind kKeyKind = zq::TTblKeyKind::None;

protected:
    void DeclareTable() override
    {
        using namespace zq;
        // The base call leaves the name ZQWORKDAT0000 and the work table's fields, so the name,
        // fields and indexes must be set again after it.
        TTblWorkT::DeclareTable();
        DeclareName(QStringLiteral("ZQSTOREDDAT"));
        ClearFields();
        // KOJICODE fills slot 0, where the work table has its placeholder; this keeps ROWNO to
        // SANSIKI at 1 to 4 in both tables.
        AddField(QStringLiteral("KOJICODE"), ftString, 13, 0, 0);
        AddField(QStringLiteral("ROWNO"), ftInteger, 0, 1, 0);
        AddField(QStringLiteral("TITLE"), ftString, 20, 0, 0);
        AddField(QStringLiteral("QTY"), ftFloat, 0, 0, 0);
        AddField(QStringLiteral("SANSIKI"), ftMemo, 0, 0, 1);
        ClearIndexes();
        AddIndex(QStringLiteral("STRIDX_KEY"),
                 {QStringLiteral("KOJICODE"), QStringLiteral("ROWNO")}, ixPrimary | ixUnique);
    }
};

} // namespace zqtest
