#pragma once
// Table classes of the tests, declared the way the system's tables are.
#include "database/MyTbl.h"

namespace zqtest {

// Work-table style: a placeholder at index 0, 25 one-character flags on FLAG.
class TTblTest : public zq::TMyTbl {
public:
    using zq::TMyTbl::TMyTbl;
    enum { fCode = 1, fSeq = 2, fKind = 3, fQty = 4, fName = 5, fFlag = 6, fNote = 7, fData = 8 };

protected:
    void DeclareTable() override
    {
        using namespace zq;
        DeclareName(QStringLiteral("ZQTESTDAT"));
        ClearFields();
        AddField(QString(), ftUnknown, 0, 0, 0);
        AddField(QStringLiteral("CODE"), ftString, 8, 1, 0);
        AddField(QStringLiteral("SEQNO"), ftInteger, 0, 1, 0);
        AddField(QStringLiteral("KIND"), ftSmallint, 0, 0, 0);
        AddField(QStringLiteral("QTY"), ftFloat, 0, 0, 0);
        AddField(QStringLiteral("NAME"), ftString, 10, 0, 0);
        AddField(QStringLiteral("FLAG"), ftString, 32, 0, 0);
        AddField(QStringLiteral("NOTE"), ftMemo, 0, 0, 0);
        AddField(QStringLiteral("DATA"), ftBlob, 0, 0, 0);
        ClearFlags();
        for (int i = 0; i < 25; ++i)
            AddFlag(fFlag, 1);
        ClearIndexes();
        AddIndex(QStringLiteral("TSTIDX_KEY"), {QStringLiteral("CODE"), QStringLiteral("SEQNO")}, ixPrimary | ixUnique);
        AddIndex(QStringLiteral("TSTIDX_KIND"), {QStringLiteral("KIND"), QStringLiteral("NAME")}, 0);
        AddIndex(QStringLiteral("TSTIDX_SEQ"), {QStringLiteral("SEQNO")}, 0);
    }
};

} // namespace zqtest
