#pragma once
// The table and query objects of one job, pooled: a caller asks for a table class and a work
// number, uses the object and gives it back; a free object of the same class and number is
// reused (still open) the next time.
#include "database/MyQry.h"
#include "database/MyTbl.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <typeindex>
#include <vector>

namespace zq {

class TMyDb;
class IFormulaServices;
class TDbTblTool;
class TXMLTag;

// User codes of a work (the controller's allocators; see TDbZQ::NewMsyoCode).
bool NewMsyoCode(TMyDb &db, const QString &workNo, QString &code, int level, bool store);
// The user names code of a level filled with Number ("Y<level>9nnnn" for municipal works).
QString MsyoCodeForm(bool municipal, int level, qint32 number);
bool NewZairCode(TMyDb &db, const QString &workNo, QString &code, bool store);
// The classification code of a new node of Level under tree row ParentNo: the parent's code up
// to the node's two digits, one above the highest of its siblings' (100 after 99), cut to 12
// characters; empty for level 0 and below a parent without code.
QString NextClassificationCode(TDbTblTool &tool, int level, qint32 parentNo);

struct TTrObj;
class IWorkTree;
class TDesignNode;

// The copy model of a sheet paste: A the source node's children, B the target node's, C the
// source nodes the user assigned to B's entries (in B's order). The view fills the lists.
struct TCopyMdl
{
    std::vector<const TTrObj *> A, B, C;
    void Clear();
    // Appends the record of every child of Node, in order.
    static void FillChildren(std::vector<const TTrObj *> &list, const IWorkTree &tree,
                             TDesignNode *node);
    // A and B have equal length and pairwise equal names codes (none counts as empty).
    bool SameNames() const;
    // The target tree number for a source node's tree number; -1 when nothing matches.
    qint32 MapOrder(qint32 treeNo) const;
};

struct TDbTblID
{
    QString ProjectCode;
    QString WorkNo;     // empty: the stored tables, rows found by ProjectCode
    quint8 Switch1 = 1; // Target: ClearPrevious
    quint8 Switch2 = 0; // Target: MarkIncomplete
};

class TDbTblTool
{
public:
    explicit TDbTblTool(TMyDb *owner);
    ~TDbTblTool();
    TDbTblTool(const TDbTblTool &) = delete;
    TDbTblTool &operator=(const TDbTblTool &) = delete;

    // A table of class T for the work number (none: the tool's own for work tables, else
    // empty), opened or closed as asked. The tool keeps ownership; give it back with
    // ReleaseTable.
    template <class T> T *GetTable(const std::optional<QString> &workNo, bool open)
    {
        static_assert(std::is_base_of_v<TMyTbl, T>);
        const TTableClass cls{
            std::type_index(typeid(T)), T::kKeyKind,
            [](TMyDb *db) { return std::unique_ptr<TMyTbl>(new T(db)); },
            [](const TMyTbl *t) { return dynamic_cast<const T *>(t) != nullptr; }};
        return static_cast<T *>(Take(cls, workNo, open));
    }
    template <class T> T *GetWorkTable(bool open) { return GetTable<T>(std::nullopt, open); }
    // All false: the table's entry becomes free (the table stays open and named). All true:
    // every open pooled table of the table's class or an ancestor of it is closed and freed.
    void ReleaseTable(TMyTbl *table, bool all = false);
    TMyQry *GetQuery();
    void ReleaseQuery(TMyQry *query);
    template <class T> bool TableExists(const std::optional<QString> &workNo)
    {
        T *t = GetTable<T>(workNo, false);
        const bool exists = t->IndexInDatabase() >= 0;
        ReleaseTable(t);
        return exists;
    }

    void SetWorkNo(const QString &workNo);
    QString GetWorkNo() const { return Own.WorkNo; }
    void SetSourceWorkNo(const QString &workNo);
    bool SetTargetWorkNo(const QString &workNo, bool clearPrevious, bool markIncomplete);

    // ---- figures and sheets with their references (calculation blocks name figures and
    // linked sheets by number)
    // Copies a figure of Source into Target; NewNo 0 when the figure does not exist.
    bool CopyFigure(qint32 figNo, qint32 &newNo);
    // Copies a sheet of Source with its live rows and what its blocks refer to into Target.
    // The copy belongs to Node's tree number when Node is given, else to TreeRow's field 1;
    // without TreeRow the sheets reached through references belong to the copy itself.
    bool CopySheet(qint32 sumListNo, qint32 &newNo, TMyTbl *treeRow, TTrObj *node,
                   const TCopyMdl *model);
    // Copies what a document refers to and writes the new numbers in; true when it has references.
    bool RenumberCalcRefs(TXMLTag &doc, TMyTbl *treeRow);
    // Copies tree row TreeNo of Source into Target as Node's record (Node carries its new
    // parent number and order: the tree view's).
    bool CopyTreeRow(qint32 treeNo, TTrObj &node, qint32 parentTreeNo, qint32 siblingIndex);
    // Removes the old calculation blocks of a document; true when anything was removed.
    static bool RemoveOldCalcBlocks(TXMLTag &doc);
    // Marks deleted with DeleteNo (Purge: deletes) the figures and sheets a document refers to.
    void MarkCalcRefsDeleted(TXMLTag &doc, qint32 deleteNo, bool purge);
    bool MarkFigureDeleted(qint32 figNo, qint32 deleteNo, bool purge);
    // A sheet with its live rows and everything they refer to; rows deleted before stay so.
    bool MarkListDeleted(qint32 sumListNo, qint32 deleteNo, bool purge);
    void RestoreCalcRefs(TXMLTag &doc, qint32 deleteNo);
    bool RestoreFigure(qint32 figNo);
    // Brings back what MarkListDeleted marked with DeleteNo.
    bool RestoreList(qint32 sumListNo, qint32 deleteNo);

    TMyDb *Database;
    TDbTblID Own;
    TDbTblID Source;
    TDbTblID Target;
    // Rounding and tally services for the copy operations (the controller's).
    const IFormulaServices *Formula = nullptr;
    // The services; raises when none were given.
    const IFormulaServices &Services() const;

private:
    bool CopySheetTo(qint32 sumListNo, qint32 &newNo, std::optional<qint32> treeRowNo,
                     const TTrObj *node, const TCopyMdl *model);
    bool RenumberRefs(TXMLTag &doc, std::optional<qint32> treeRowNo);

    struct TTableClass
    {
        std::type_index Type;
        TTblKeyKind Kind;
        std::function<std::unique_ptr<TMyTbl>(TMyDb *)> Make;
        std::function<bool(const TMyTbl *)> IsA;
    };
    struct TDbTblItem
    {
        bool InUse = false;
        std::optional<std::type_index> TableClass; // none for a query entry
        std::function<bool(const TMyTbl *)> IsA;
        std::unique_ptr<TMyTbl> Table;
        std::unique_ptr<TMyQry> Query;
        QString WorkNo;
    };
    TMyTbl *Take(const TTableClass &cls, const std::optional<QString> &workNo, bool open);

    std::vector<std::unique_ptr<TDbTblItem>> m_items;
};

} // namespace zq
