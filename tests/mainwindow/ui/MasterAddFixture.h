/*
 * Builds a work with a small stored design and an item master beside it, then gives tests the
 * loaded views plus text snapshots of the stored rows. SetUp writes all rows before it reads them:
 * the design goes into disp, its context into design, and the master list into masters, which trv
 * shows in masterTree. Show then sets the level to add at and loads the top of the master tree.
 * Tree numbers 1 to 4 belong to the design itself, so StoredTree leaves them out and Reset keeps
 * them while deleting higher numbers.
 */
#pragma once
// A work of a small design (一般土木 > 道路改良 > 道路土工 > 既設種別) over a tree master of two
// 工事区分 with their 工種, 種別 and 細別, and helpers that read the master tree and the stored
// rows; for the tests of adding master items with and without a window.
#include "ControllerFixture.h"
#include "TreeMasterRows.h"

#include "database/DbTblTool.h"
#include "mainwindow/LsvDisp.h"
#include "mainwindow/MstAddRun.h"
#include "mainwindow/TrvMSlct.h"

namespace zqtest {

class MasterAddFixture : public WorkTest
{
protected:
    void SetUp() override
    {
        WorkTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(Start(db, QStringLiteral("T")));
        // Emptied before the master rows are written, so that a list cached earlier cannot stand
        // in for them.
        TreeMasterCache().Clear();
        // Each table object is needed only to create its table and is deleted at once; the rows
        // are added afterwards.
        for (auto *t : std::initializer_list<TMyTbl *>{new TTblTRM(&Db()), new TTblTSM(&Db()),
                                                       new TTblZAM(&Db()), new TTblFGM(&Db())}) {
            t->CreateTable();
            delete t;
        }
        AddMasterAttributeRow(db, QStringLiteral("B1"));
        // The third value is the level. The rows carry no parent number but are listed depth
        // first, so 路体盛土 at level 4 comes right after 盛土工 at level 3.
        AddTreeMasterRows(Db(), {{1, "00000", 0, "A1", "一般土木"},
                                 {1, "00000", 1, "B1", "道路改良"},
                                 {1, "00000", 2, "C1", "道路土工"},
                                 {1, "00000", 3, "D1", "掘削工"},
                                 {1, "00000", 4, "E1", "掘削(土砂)"},
                                 {1, "00000", 4, "E2", "掘削(軟岩)"},
                                 {1, "00000", 3, "D2", "盛土工"},
                                 {1, "00000", 4, "E3", "路体盛土"},
                                 {1, "00000", 2, "C2", "法面工"},
                                 {1, "00000", 3, "D3", "植生工"},
                                 {1, "00000", 1, "B2", "河川改修"},
                                 {1, "00000", 2, "C3", "河川土工"}});
        // The first four arguments are number, level, parent number and order. The rows form a
        // single chain: row 3 at level 2 hangs on row 2, and row 4 at level 3 on row 3.
        Row(1, 0, 0, 0, "一般土木");
        Row(2, 1, 1, 0, "道路改良");
        Row(3, 2, 2, 0, "道路土工");
        Row(4, 3, 3, 0, "既設種別", 0x30000);
        // Tree and sheet list are linked in both directions before the design is opened through
        // disp.
        disp.LinkListView(&list);
        list.LinkTree(&disp);
        ASSERT_TRUE(db.OpenDesignTree(disp, false)) << Shown();
        design = ReadDesignMasterContext(db);
        // The work tables are open just for this load, which reads the attribute table passed to
        // it.
        db.OpenWorkTables();
        LoadTreeMasterFor(db, nullptr, &masters, &masterList, *db.TblATW, false);
        db.CloseWorkTables();
        trv.SetSource(nullptr, &masters);
    }
    void Row(qint32 no, qint16 level, qint32 parent, qint32 order, const char *name, int group = 0)
    {
        AddNamedTreeRow(db.WorkId(), no, level, parent, order, name, group);
    }
    void Show(int addLevel)
    {
        // The context comes first, so that the load after it already runs for this level.
        trv.SetAddContext(addLevel, design);
        trv.LoadAllTopLevel();
    }
    // The master tree node of a caption, walking through children not loaded yet.
    TVstNode *M(const char *caption)
    {
        for (TVstNode *n = masterTree.GetFirst(); n; n = trv.NextNode(n))
            if (n->Text() == QString::fromUtf8(caption))
                return n;
        // Does not stop the test: the caller goes on with nullptr and must not dereference it
        // unchecked. With equal captions the first in tree order wins.
        ADD_FAILURE() << caption;
        return nullptr;
    }
    QStringList Ticked()
    {
        QStringList out;
        for (TVstNode *n = masterTree.GetFirst(); n; n = n->GetNext())
            if (trv.IsTicked(n))
                out << n->Text();
        return out;
    }
    QStringList Children(TVstNode *node)
    {
        // Direct children only, in sibling order; a leaf gives an empty list.
        QStringList out;
        for (TVstNode *c = node->GetFirstChild(); c; c = c->GetNextSibling())
            out << c->Text();
        return out;
    }
    // Every row of the tree and sheet tables.
    QStringList Dump() { return AllRows<TTblTRW>() + AllRows<TTblSLW>(); }
    // Every row of a work table, sorted.
    template <class T> QStringList AllRows()
    {
        QStringList out;
        auto table = WorkTable<T>(db);
        for (table->First(); !table->Eof(); table->Next()) {
            table->ReadRecord();
            QStringList values;
            // Runs over the table's own field list, so a change in any column shows up when two
            // dumps are compared.
            for (size_t i = 0; i < table->Fields().size(); ++i)
                values << table->GetVariant(int(i)).toString();
            out << values.join(u'|');
        }
        // Sorted so that a comparison does not depend on the order in which the table returns its
        // rows.
        out.sort();
        return out;
    }
    // Name, level, parent name, order and list class of each live tree row, and its sheets.
    QStringList StoredTree()
    {
        QMap<qint32, QString> names;
        QMap<qint32, QStringList> sheets;
        {
            auto s = WorkTable<TTblSLW>(db);
            for (s->First(); !s->Eof(); s->Next()) {
                s->ReadRecord();
                sheets[s->GetInteger(slwTREENO)] << s->GetString(slwSUMLISTKUBN);
            }
        }
        // A first pass collects the names of all rows, the design's included, so that the second
        // can name a parent even when it is read after its child.
        auto t = WorkTable<TTblTRW>(db);
        for (t->First(); !t->Eof(); t->Next()) {
            t->ReadRecord();
            names[t->GetInteger(trwTREENO)] = t->GetString(trwMSYONAME);
        }
        QStringList out;
        for (t->First(); !t->Eof(); t->Next()) {
            t->ReadRecord();
            // The design's own rows are skipped here, but their names can still appear as parents.
            const qint32 no = t->GetInteger(trwTREENO);
            if (no <= 4)
                continue;
            // A 掘削工 at level 3 with order 1 under 道路土工 starts as "掘削工 L3 <道路土工 #1"; a parent
            // number without a row leaves the name empty.
            out << QStringLiteral("%1 L%2 <%3 #%4 %5 %6 s%7 [%8]")
                       .arg(t->GetString(trwMSYONAME))
                       .arg(t->GetSmallint(trwTREELEVEL))
                       .arg(names.value(t->GetInteger(trwPARENTNO)))
                       .arg(t->GetInteger(trwTREEORDER))
                       .arg(t->GetString(trwMSYOCODE), t->GetString(trwLISTKUBN))
                       .arg(t->GetSmallint(trwSENTAKUSIGN))
                       .arg(sheets.value(no).join(u','));
        }
        out.sort();
        return out;
    }
    TVstNode *Design(qint32 no) { return disp.FindNodeByTreeNo(no); }
    // Back to the four rows of the design, reloaded.
    void Reset()
    {
        // Keys are gathered first and deleted afterwards, so that no row disappears under the
        // running loop.
        const auto drop = [](auto table, int treeField, int keyField) {
            std::vector<qint32> keys;
            for (table->First(); !table->Eof(); table->Next()) {
                table->ReadRecord();
                if (table->GetInteger(treeField) > 4)
                    keys.push_back(table->GetInteger(keyField));
            }
            for (qint32 k : keys) {
                ASSERT_TRUE(table->FindKey({k}));
                table->Delete();
            }
        };
        // A tree row is chosen and found by the same number. A sheet is chosen by the tree number
        // it hangs on but found by its own sheet number.
        drop(WorkTable<TTblTRW>(db), trwTREENO, trwTREENO);
        drop(WorkTable<TTblSLW>(db), slwTREENO, slwSUMLISTNO);
        ASSERT_TRUE(db.OpenDesignTree(disp, false)) << Shown();
        // Cleared last, so that neither the deletions nor the reload can leave the flag set.
        db.Modified = false;
    }

    // The order of the members matters: disp takes nodes and db, and trv takes masterTree, so
    // those must be constructed earlier and destroyed later.
    TDbZQ db;
    TVstTree nodes;
    TVstDisp disp{nodes, db};
    TLsvDisp list;
    TDesignMasterContext design;
    TMemNodeView masters;
    TMstLstTRM masterList;
    TVstTree masterTree;
    TTrvMSlct trv{masterTree};
};

} // namespace zqtest
