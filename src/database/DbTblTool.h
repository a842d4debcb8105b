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

struct TDbTblID {
    QString ProjectCode;
    QString WorkNo;  // empty: the stored tables, rows found by ProjectCode
    quint8 Switch1 = 1; // Target: ClearPrevious
    quint8 Switch2 = 0; // Target: MarkIncomplete
};

class TDbTblTool {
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
        const TTableClass cls{std::type_index(typeid(T)), T::kKeyKind,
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

    TMyDb *Database;
    TDbTblID Own;
    TDbTblID Source;
    TDbTblID Target;

private:
    struct TTableClass {
        std::type_index Type;
        TTblKeyKind Kind;
        std::function<std::unique_ptr<TMyTbl>(TMyDb *)> Make;
        std::function<bool(const TMyTbl *)> IsA;
    };
    struct TDbTblItem {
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
