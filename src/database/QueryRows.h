#pragma once
// Walking the rows of one statement: the values always bound, the query released on every path.
#include "database/DbTblTool.h"
#include "database/MyQry.h"

#include <QStringList>
#include <QVariant>
#include <map>

namespace zq {

// Runs a statement with bound values and hands each row to Row.
template <class F>
void ForEachRow(TMyDb &db, const QStringList &sql, const std::map<QString, QVariant> &params,
                F &&row)
{
    TDbTblTool tool(&db);
    TMyQry *q = tool.GetQuery();
    struct Release
    {
        TDbTblTool &Tool;
        TMyQry *Query;
        ~Release()
        {
            Query->Close();
            Tool.ReleaseQuery(Query);
        }
    } release{tool, q};
    q->GetSQL() = sql;
    for (const auto &[name, value] : params)
        q->ParamByName(name).SetAsVariant(value);
    q->Open();
    for (q->First(); !q->Eof(); q->Next())
        row(*q);
}

} // namespace zq
