#include "mainwindow/ToolCommands.h"

#include "database/DbZQ.h"
#include "mainwindow/MainWork.h"

namespace zq {

QStringList KojRefInArguments(bool schedule, bool druvo, int dtym)
{
    return {QStringLiteral("-kpln"), QString::number(schedule ? 1 : 0),
            QStringLiteral("-gcst"), QString::number(druvo ? 1 : 0),
            QStringLiteral("-dtym"), QString::number(dtym)};
}

std::optional<QStringList> ZQWLstArguments(TDbZQ &db)
{
    std::optional<TWorkAttributes> work;
    try {
        work = ReadOpenWork(db);
    } catch (const EZQError &) {
        return std::nullopt; // a work without its attribute record has nothing to hand over
    }
    if (!work)
        return std::nullopt;
    // One argument each: the name reaches the program whole, whatever it holds.
    return QStringList{QStringLiteral("-jkbn"), work->KojiJigo};
}

} // namespace zq
