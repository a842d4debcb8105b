#pragma once
// The small design of the tree tests under a headless tree view, with the edits and reads of its
// stored rows that the tests of the revision jobs make before and after a job runs.
#include "../mainwindow/TreeWorkFixture.h"
#include "controls/VstNodes.h"
#include "foundation/XMLTag.h"
#include "revisions/RevisionBlocks.h"

#include <memory>

namespace zqtest {

class RevisionWorkTest : public TreeWorkTest
{
protected:
    TVstDisp &View() override { return disp; }
    void SetUp() override
    {
        TreeWorkTest::SetUp();
        if (HasFatalFailure())
            return;
        BuildWork(work);
    }
    static std::unique_ptr<TXMLTag> Doc(const QString &xml)
    {
        auto doc = std::make_unique<TXMLTag>();
        doc->LoadFromString(xml);
        return doc;
    }
    // The stored row of key No of the work's table T (on Index), read; null when there is none.
    template <class T> std::unique_ptr<T> StoredRow(qint32 no, int index = 0)
    {
        return StoredRow<T>(work, no, index);
    }
    template <class T> std::unique_ptr<T> StoredRow(const QString &w, qint32 no, int index = 0)
    {
        auto t = WorkTable<T>(w);
        t->SelectIndex(index);
        if (!t->FindKey({no}))
            return nullptr;
        t->ReadRecord();
        return t;
    }
    // Edit(row) between Edit and Post on the stored row of key No of work W's table T; fails
    // without one.
    template <class T, class F> void EditRow(const QString &w, qint32 no, F &&edit)
    {
        auto t = StoredRow<T>(w, no);
        ASSERT_TRUE(t) << "no row " << no;
        t->Edit();
        edit(*t);
        t->Post();
    }
    // The attribute row of work W, read.
    std::unique_ptr<TTblATW> AttributeRow(const QString &w)
    {
        auto t = WorkTable<TTblATW>(w);
        t->First();
        t->ReadRecord();
        return t;
    }
    template <class F> void EditAttributes(const QString &w, F &&edit)
    {
        auto t = AttributeRow(w);
        t->Edit();
        edit(*t);
        t->Post();
    }
    // Sets a field of the attribute row by its column name.
    static void SetAttribute(TTblATW &t, const char *field, const QVariant &value)
    {
        t.SetVariant(t.IndexOfField(QString::fromLatin1(field)), value);
    }

    TVstNodes nodes;
    TVstDisp disp{nodes, db};
};

} // namespace zqtest
