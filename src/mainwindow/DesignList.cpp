/*
 * Loads stored designs as display rows, sorts them by column, and opens or deletes a stored
 * design. The list combines a search over the design table with states from the control table.
 * Opening settles who holds the design and which questions apply before it closes the current
 * work; it then claims the design, fills the work tables unless an existing work is taken over,
 * and unties the work from its design file. The sort keeps its column and direction in file-level
 * variables shared by all callers.
 */
#include "mainwindow/DesignList.h"
#include "mainwindow/DesignFileIO.h"

#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "foundation/Cp932.h"
#include "foundation/Labels.h"
#include "foundation/MessageService.h"
#include "foundation/XMLTag.h"

#include <QScopeGuard>
#include <algorithm>

namespace zq {

namespace {

const QString kInUse = QStringLiteral("使用中");
const QString kInterrupted = QStringLiteral("中断中");

// NormalizeSearchDate gives an empty text for anything that is not a date, so such a value stays
// visible as stored instead of vanishing.
QString DateOrStored(const QString &stored)
{
    const QString date = NormalizeSearchDate(stored);
    return date.isEmpty() ? stored : date;
}

// With no seconds in the format, the last two digits are minutes: "0930" splits into 30 and 9 and
// gives "09:30". An impossible time such as "2575" comes back as stored, through the default
// argument.
QString TimeOrStored(const QString &stored)
{
    try {
        return FormatTimeText(stored, QStringLiteral("HH:MM"), stored);
    } catch (const EZQError &) {
        // Not a time: shown as stored.
        return stored;
    }
}

// Column -1 means no click yet; it equals no real column, so the first click sorts ascending.
int g_sortColumn = -1;
bool g_sortDescending = false;

} // namespace

// The result points into a static table and stays valid after the call; callers must expect
// nullptr for other actions.
const TDesignActionInfo *DesignActionInfo(int action)
{
    static const TDesignActionInfo infos[] = {
        {7, "$$を開く", "$$を開く", "file-open"},
        {8, "$$の抹消", "$$の抹消", "delete"},
        {9, "最近使用した$$", "最近使用した$$", "file-open"},
        {13, "他$$のExcelブックの参照", "Excelブックの参照", "excel"},
        {14, "他$$のフリーフォームの参照", "フリーフォームの参照", "sheet"},
    };
    for (const TDesignActionInfo &info : infos)
        if (info.Action == action)
            return &info;
    return nullptr;
}

QString TDesignListRow::Text(int column) const
{
    switch (column) {
    case 0:
        return Code;
    case 1:
        return Name;
    case 2:
        return Period;
    case 3:
        return Saved;
    // Column 4, and any number outside 0 to 3, gives the state.
    default:
        return State;
    }
}

std::vector<TDesignListRow> LoadDesignList(TMyDb &db, const TDesignConditions &conditions)
{
    TTblATD atd(&db);
    TTblCTD ctd(&db);
    const QString sql =
        QStringLiteral("SELECT KOJICODE, KOJINAME, KOJIKOKIST, KOJIKOKIEND1, "
                       "KOJIKOKIEND2, KOJIUPDATEYMD, KOJIUPDATEHHMM, PRODUCT FROM ") +
        atd.TableName() + QLatin1Char(' ') + conditions.WhereText();
    // The values bind to the question marks by position, so they must stay in the order of the
    // clauses. Without conditions there is no WHERE and the query covers all stored designs.
    const TSqlResult found = db.Run(sql, conditions.Values);
    const TSqlResult states =
        db.Run(QStringLiteral("SELECT KOJICODE, CONTSTUT FROM ") + ctd.TableName() +
               QStringLiteral(" WHERE FILEID = 1 AND DATAID = 0"));
    // Looked up by design code below, which saves a query per row; if a code occurs twice, the
    // later row wins.
    QHash<QString, int> stateOf;
    for (const auto &row : states.Rows)
        stateOf.insert(row[0].toString(), row[1].toInt());
    std::vector<TDesignListRow> rows;
    for (const auto &r : found.Rows) {
        if (!IsCodeGroup0134(r[7].toInt()))
            continue;
        TDesignListRow row;
        row.Code = r[0].toString();
        row.Name = r[1].toString();
        // KOJIKOKIEND2 takes precedence as the end of the period; KOJIKOKIEND1 counts only while
        // the former is blank.
        const QString end = r[4].toString().trimmed().isEmpty() ? r[3].toString() : r[4].toString();
        row.Period = DateOrStored(r[2].toString()) + QStringLiteral("～") + DateOrStored(end);
        row.Saved =
            DateOrStored(r[5].toString()) + QLatin1Char(' ') + TimeOrStored(r[6].toString());
        // A design without a control row keeps an empty state; state 1 shows as in use, any other
        // value as interrupted.
        const auto state = stateOf.constFind(row.Code);
        if (state != stateOf.constEnd())
            row.State = *state == 1 ? kInUse : kInterrupted;
        rows.push_back(row);
    }
    return rows;
}

void TDesignListSort::Click(int column, std::vector<TDesignListRow> &rows)
{
    // Clicking column 2 twice gives ascending, then descending; a click on column 3 starts
    // ascending again. The direction must be set before the column is overwritten.
    g_sortDescending = column == g_sortColumn ? !g_sortDescending : false;
    g_sortColumn = column;
    // Byte by byte as the texts are stored, in CP932 (kanji in their reading order), whichever
    // database they came from.
    std::vector<std::pair<QByteArray, size_t>> keys;
    keys.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        keys.emplace_back(Cp932Encode(rows[i].Text(column)), i);
    // Both directions compare strictly, so equal keys keep their present order: sorting by name
    // and then by state leaves the names ordered within each state.
    std::stable_sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) {
        const int c = a.first.compare(b.first);
        return g_sortDescending ? c > 0 : c < 0;
    });
    std::vector<TDesignListRow> sorted;
    sorted.reserve(rows.size());
    // Each index occurs once among the keys, so no row is moved from twice.
    for (const auto &key : keys)
        sorted.push_back(std::move(rows[key.second]));
    rows = std::move(sorted);
}

void TDesignListSort::Reset()
{
    g_sortColumn = -1;
    g_sortDescending = false;
}

TOpenDesignResult OpenStoredDesign(TDbZQ &db, IDesignTreeView &tree, const QString &code,
                                   bool askOtherBusiness)
{
    bool takeOver = false;
    QString userId;
    {
        TTblCTD holder(&db);
        holder.Open();
        holder.SelectIndex(2);
        // A control row of the same user does not count as a conflict.
        if (holder.FindKey({1, 0, code}) && holder.GetString(TTblCTD::fUserId) != db.UserId) {
            userId = holder.GetString(TTblCTD::fUserId);
            QString name = userId;
            TTblUSM users(&db);
            users.Open();
            if (users.FindKey({userId}))
                name = users.GetString(1);
            // State 1 is refused without a question. Otherwise both questions, each defaulting to
            // No, must be answered Yes.
            if (holder.GetSmallint(TTblCTD::fContStut) != 1 &&
                AskYesNo(ExpandDesignWord(
                             QStringLiteral("指定された$$は \"%1\" が作業途中のようです。\r\n"
                                            "強制的にオープンしますか？"))
                             .arg(name),
                         MsgAnswer::No) == MsgAnswer::Yes &&
                Messages().Show(
                    MsgKind::Confirm, QStringLiteral("最終確認"),
                    ExpandDesignWord(
                        QStringLiteral("\"%1\" が開いている$$を 強制的に切り替えますか？"))
                        .arg(name),
                    MsgButtons::YesNo, MsgAnswer::No) == MsgAnswer::Yes)
                takeOver = true;
            if (!takeOver)
                throw EZQError(DesignInUseMessage());
        }
    }
    {
        TTblATD atd(&db);
        atd.Open();
        atd.SelectIndex(0);
        if (!atd.FindKey({code}))
            throw EZQError(ExpandDesignWord(QStringLiteral("指定された$$データは存在しません。")));
        const int fGyomu = atd.IndexOfField(QStringLiteral("GYOMUKUBN"));
        // Asked before the current work is closed, so answering No leaves that work open.
        if (askOtherBusiness && atd.GetSmallint(fGyomu) != db.GyomuKubn &&
            AskYesNo(QStringLiteral("業務が異なりますが続けますか？"), MsgAnswer::No) !=
                MsgAnswer::Yes)
            return TOpenDesignResult::Cancelled;
    }
    if (db.TblCTD->IsWorkOpen())
        db.CloseDesign(tree);
    // The claim itself is made under the administration lock, which settles users opening the
    // design at the same moment: one gets it, the others the in-use message.
    if (takeOver) {
        // Passes on the holder found above; the existing work is kept, so no tables are created or
        // loaded here.
        db.TblCTD->TakeOverWork(db.UserId, 0, code, userId);
    } else {
        db.TblCTD->AddWork(db.UserId, 0, code);
        if (db.WaitWindow)
            db.WaitWindow(QStringLiteral("ワークを作成しています。"));
        // Clears the wait message on every way out, including the early return and exceptions.
        const auto hide = qScopeGuard([&] {
            if (db.WaitWindow)
                db.WaitWindow(QString());
        });
        if (!db.CreateWorkTables()) {
            // Gives back the claim made by AddWork, so the design does not stay marked as held by
            // this user. The previous work is already closed by now.
            db.TblCTD->RemoveWork(db.UserId);
            return TOpenDesignResult::Cancelled;
        }
        db.LoadDesignIntoWork(code);
    }
    // The work no longer belongs to a design file.
    TDbTblTool tool(&db);
    tool.SetWorkNo(db.WorkId());
    TTblATW *atw = tool.GetWorkTable<TTblATW>(true);
    const auto release = qScopeGuard([&] { tool.ReleaseTable(atw); });
    ReadWorkAttributes(*atw);
    TieWorkToDesignFile(*atw, QString(), QString());
    return TOpenDesignResult::Opened;
}

void DeleteStoredDesignRows(TDbZQ &db, const QString &code)
{
    TMyTransaction tx(db);
    TTblATD at(&db);
    TTblTRD tr(&db);
    TTblSLD sl(&db);
    TTblCLD cl(&db);
    TTblTLD tl(&db);
    TTblFGD fg(&db);
    TTblAHD ah(&db);
    TTblEXF ex(&db);
    TTblULD ul(&db);
    TTblFCD fc(&db);
    TTblLID li(&db);
    TTblKRD kr(&db);
    TTblYLD yl(&db);
    // The list type is spelled out because the pointers have different types and none could be
    // deduced.
    for (TMyTbl *t : std::initializer_list<TMyTbl *>{&at, &tr, &sl, &cl, &tl, &fg, &ah, &ex, &ul,
                                                     &fc, &li, &kr, &yl})
        DeleteStoredDesign(*t, code);
    // Reached only when all thirteen deletes have returned; an exception from any of them skips
    // the commit.
    tx.Commit();
}

} // namespace zq
