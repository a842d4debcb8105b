// The schedule editor's headless state: the tree built from the document, the task rows loaded
// and stored, the mode and the recalculation of the whole schedule.
#include "schedule/editor/CoEditCore.h"

#include "schedule/editor/CoSummary.h"
#include "schedule/model/TaskTree.h"

#include "foundation/LibNumber.h"
#include "foundation/LibText.h"
#include "foundation/MessageService.h"
#include "sheetgrid/CellObj.h"
#include "sheetgrid/SheetEvents.h"

namespace zq {

using namespace coedit;
using namespace sched;

namespace {

// The task a row of the item tree stands for (the task list owns it).
struct TCoRowTask : TListAttachment
{
    explicit TCoRowTask(TSlObj *task)
        : Task(task)
    {
    }
    TSlObj *Task;
};

// Tries the formats in turn and takes the first that gives a valid date: "20240405" fits the
// first, "2024/4/5" needs the last. Empty or unreadable text returns the previous date, so a bad
// entry never blanks a date already held.
QDate ReadYmd(const QString &text, const QDate &previous)
{
    for (const char *format : {"yyyyMMdd", "yyyy/MM/dd", "yyyy/M/d"}) {
        const QDate d = QDate::fromString(text.trimmed(), QLatin1String(format));
        if (d.isValid())
            return d;
    }
    return previous;
}

// Writes the first format ReadYmd tries. An invalid date becomes an empty string, which ReadYmd in
// turn reads as "keep the previous one".
QString Ymd(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("yyyyMMdd")) : QString();
}

} // namespace

TCoEditCore::TCoEditCore()
{
    // A virtual call made in a constructor runs this class's version; an override in a derived
    // class is not reached here.
    SetScheduleMode(MakeScheduleMode(0, 0), true);
}

TCoEditCore::~TCoEditCore() = default;

TCoScheduleMode TCoEditCore::ModeForRevision(int Revision)
{
    // The revision itself is passed on unchanged; only the second argument is chosen: revision 0
    // gives 0, revision 1 gives 2, revision 3 gives 1.
    return MakeScheduleMode(Revision, Revision <= 0 ? 0 : Revision == 1 ? 2 : 1);
}

void TCoEditCore::SetScheduleMode(const TCoScheduleMode &Value, bool Reset)
{
    (void)Reset;
    Mode = Value;
}

bool TCoEditCore::HasComparison() const
{
    // Either condition is enough: a mode at revision 0 still has a comparison when it is not a
    // plan mode.
    return Mode.Revision >= 1 || !IsPlanMode(Mode);
}

// Frees the old nodes and their records. The tasks' Node pointers refer to those records, so a
// load has to follow that sets them again before NodeOf or KindName is used.
void TCoEditCore::BuildTree()
{
    m_nodes.clear();
    m_byRecord.clear();
    // Each node sits in its own allocation, so the returned pointer, the Parent links and the map
    // entries stay valid while m_nodes grows. Nodes are appended parent first, in document order,
    // with the root at index 0.
    auto add = [this](TCoNode *parent, int level) {
        auto node = std::make_unique<TCoNode>();
        node->Rec = NewTrObj(qint16(level));
        node->Parent = parent;
        m_byRecord[node->Rec.get()] = node.get();
        m_nodes.push_back(std::move(node));
        return m_nodes.back().get();
    };
    TCoNode *root = add(nullptr, 0);
    TXMLNode *mirror = Doc.FindNode(Doc.FindRoot(), {kMirrorBlock});
    root->Rec->TrNam = Doc.ReadString(mirror, QStringLiteral("工事名"));
    const std::function<void(TXMLNode *, TCoNode *)> walk = [&](TXMLNode *parent, TCoNode *owner) {
        for (TXMLNode *e = Doc.GetNode(parent, {kTreeNode}); e; e = Doc.NextNode(e)) {
            const int level = Doc.ReadInteger(e, kLevel, 0);
            // Skips the element together with everything below it, as the recursion comes later in
            // the loop body. An element without a level reads as 0 and is kept.
            if (level > 4)
                continue;
            TCoNode *node = add(owner, level);
            TTrObj &r = *node->Rec;
            r.TrNo = Doc.ReadInteger(e, kNumber, 0);
            r.TrCode = Doc.ReadString(e, QStringLiteral("体系コード"));
            r.TrNam = Doc.ReadString(e, kName);
            r.TrKika = Doc.ReadString(e, QStringLiteral("規格"));
            r.TrTani = Doc.ReadString(e, kUnit);
            node->Element = e;
            node->Changed = Doc.ReadAttrString(e, QStringLiteral("変更フラグ")) == u"1";
            walk(e, node);
        }
    };
    walk(Doc.FindNode(Doc.FindRoot(), {kTreeBlock}), root);
}

// Looks the task up by the address of its tree record, not by number or code. A task without a
// record gets nullptr.
const TCoNode *TCoEditCore::NodeOf(const TSlObj &Task) const
{
    const auto it = m_byRecord.find(Task.Node);
    return it == m_byRecord.end() ? nullptr : it->second;
}

QString TCoEditCore::KindName(const TSlObj &Task) const
{
    const TCoNode *node = NodeOf(Task);
    if (!node || !node->Rec || node->Rec->TrLvl != 4)
        return QString();
    return node->Parent && node->Parent->Rec ? node->Parent->Rec->TrNam : QString();
}

void TCoEditCore::AttachRowTask(TSheet &Sheet, int Row, TSlObj *Task)
{
    // The row record owns this small link object but not the task behind it, so deleting or
    // relinking a row leaves the task alive.
    Sheet.GetRowRecord(Row, 1)->Object = std::make_unique<TCoRowTask>(Task);
}

TSlObj *TCoEditCore::RowTask(const TSheet &Sheet, int Row)
{
    if (Row < kFirstBodyRow || Row > Sheet.GetRowCount())
        return nullptr;
    // Reading a row record of a sheet does not change it.
    auto &sheet = const_cast<TSheet &>(Sheet);
    // A row with no attachment, or with one of another type, fails the cast and counts as having
    // no task.
    const auto *link = dynamic_cast<const TCoRowTask *>(sheet.GetRowRecord(Row, 1)->Object.get());
    return link ? link->Task : nullptr;
}

void TCoEditCore::MatchChartRows(TSheet &Chart, TSheet &Tree)
{
    // The row count is set first so that every record written below exists. Heights are copied
    // from the first body row on; the chart's header rows keep their own.
    Chart.SetRowCount(Tree.GetRowCount());
    for (int r = kFirstBodyRow; r <= Tree.GetRowCount(); ++r)
        Chart.GetRowRecord(r, 1)->Size = Tree.GetRowRecord(r, 1)->Size;
}

TSlObj *TCoEditCore::TaskOfRow(int Row) const
{
    return ItemTree ? RowTask(*ItemTree, Row) : nullptr;
}

int TCoEditCore::BodyRows() const
{
    return ItemTree ? ItemTree->GetRowCount() - kHeadRows : 0;
}

void TCoEditCore::DeleteBodyRows()
{
    // One body row is left in each sheet, because LoadTasks needs it as the template for the rows
    // it inserts.
    for (TSheet *s : {ItemTree, Data})
        while (s->GetRowCount() > kFirstBodyRow)
            s->DeleteRow(kFirstBodyRow, true);
    // The template row may still be linked to a task, and LoadTasks has emptied the task list by
    // now; the link must not outlive it.
    ItemTree->GetRowRecord(kFirstBodyRow, 1)->Object.reset();
}

void TCoEditCore::LoadTasks(int History)
{
    // The period columns are laid out from the period count, so the count is loaded before the
    // columns are built.
    LoadPeriodCount(Doc, this->History, History);
    BuildPeriodColumns(*Data, HasComparison());
    std::vector<TXMLNode *> prepElements, cleanupElements;
    FindTaskNodes(Doc, kPreparation, 4, &prepElements);
    FindTaskNodes(Doc, kCleanup, 4, &cleanupElements);
    Preparation.clear();
    Cleanup.clear();
    // Only history 0 recreates tasks and rows. Any other history is read into the existing tasks,
    // row by row.
    const bool rebuild = History == 0;
    if (rebuild) {
        Tasks.Clear();
        DeleteBodyRows();
    }
    // Link lists are emptied for all tasks before the first one is read. After a rebuild the task
    // list is empty here and the loop does nothing. A task without a period list in the edited set
    // is skipped, as the list is dereferenced below.
    for (int i = 0; i < Tasks.Count(); ++i) {
        if (!Tasks[i]->Sets[size_t(EditKindOf(Mode))].Periods)
            continue;
        TDspDtList &periods = *TaskKindData(Mode, *Tasks[i]).Periods;
        for (int j = 0; j < periods.Count(); ++j) {
            periods[j]->Links.Clear();
            periods[j]->Successors.Clear();
        }
    }
    const auto contains = [](const std::vector<TXMLNode *> &list, TXMLNode *e) {
        return std::find(list.begin(), list.end(), e) != list.end();
    };
    int row = kFirstBodyRow;
    // Index 0 is the root. Only level 4 nodes get a row, and row advances only for them, so rows
    // follow document order without gaps.
    for (size_t i = 1; i < m_nodes.size(); ++i) {
        TCoNode &node = *m_nodes[i];
        if (node.Rec->TrLvl != 4 || !node.Element)
            continue;
        TSlObj *task = nullptr;
        if (rebuild) {
            for (TSheet *sheet : {ItemTree, Data}) {
                // The row below is the template: the new row takes its look.
                sheet->InsertRow(row, false);
                sheet->GetRowRecord(row, 1)->Size = sheet->GetRowRecord(row + 1, 1)->Size;
                for (int c = 1; c <= sheet->GetColCount(); ++c)
                    sheet->CellForWrite(c, row)->AssignFormat(*sheet->CellForWrite(c, row + 1));
            }
            task = Tasks.AddNew(true);
            AttachRowTask(*ItemTree, row, task);
        } else {
            // Existing rows are matched to nodes purely by position, so the tree must list the
            // same level 4 nodes in the same order as at the last rebuild. The loop ends at the
            // first row without a task.
            task = TaskOfRow(row);
            if (!task)
                break;
        }
        const bool prep = contains(prepElements, node.Element);
        const bool cleanup = contains(cleanupElements, node.Element);
        task->InUse = 1;
        task->Node = node.Rec.get();
        task->TaskNo = node.Rec->TrNo;
        task->Element = node.Element;
        task->GridRow = row;
        task->NormalTask = prep || cleanup ? 0 : 1;
        if (prep)
            Preparation.push_back(task);
        if (cleanup)
            Cleanup.push_back(task);
        ReadTaskValueSets(Doc, *task, History, prep);
        WriteTreeColumns(*task, row);
        ShowTaskRow(*task, row);
        ++row;
    }
    if (rebuild) {
        // The template has been pushed to the last row and stands for no task, so it goes from
        // both sheets. Only then are the chart's rows matched, or it would get one row too many.
        ItemTree->DeleteRow(ItemTree->GetRowCount(), true);
        Data->DeleteRow(Data->GetRowCount(), true);
        if (Chart)
            MatchChartRows(*Chart, *ItemTree);
    }
}

// Columns 1 to 3 come from walking up the tree: grandparent, parent, the node itself. A missing
// ancestor leaves its cell empty.
void TCoEditCore::WriteTreeColumns(TSlObj &Task, int Row)
{
    const TCoNode *node = NodeOf(Task);
    const TCoNode *parent = node ? node->Parent : nullptr;
    const TCoNode *grand = parent ? parent->Parent : nullptr;
    const auto name = [](const TCoNode *n) { return n ? n->Rec->TrNam : QString(); };
    ItemTree->SetCellValue(1, Row, false, false, name(grand), 0);
    ItemTree->SetCellValue(2, Row, false, false, name(parent), 0);
    ItemTree->SetCellValue(3, Row, false, false, name(node), 0);
    ItemTree->SetCellValue(4, Row, false, false, node ? node->Rec->TrKika : QString(), 0);
    Data->SetCellValue(kColUnit, Row, false, false, Task.Node ? Task.Node->TrTani : QString(), 0);
}

void TCoEditCore::StoreTasks(int History)
{
    StoreTaskValueSets(Doc, Tasks, this->History, History, (SaveFlags & 1) != 0,
                       Ymd(Info.PeriodStart), Ymd(Info.PeriodEnd));
}

void TCoEditCore::ReadMirrorInfo()
{
    TXMLNode *mirror = Doc.FindNode(Doc.FindRoot(), {kMirrorBlock});
    Info.ChartStart = ReadYmd(Doc.ReadString(mirror, QStringLiteral("開始日")), Info.ChartStart);
    Info.PeriodStart = ReadYmd(Doc.ReadString(mirror, QStringLiteral("工期自")), Info.PeriodStart);
    Info.PeriodEnd = ReadYmd(Doc.ReadString(mirror, QStringLiteral("工期至")), Info.PeriodEnd);
    // Both dates may be values kept from an earlier read; the day count is 0 unless both are
    // valid.
    Info.ContractDays = Info.PeriodStart.isValid() && Info.PeriodEnd.isValid()
                            ? DaysInclusive(Info.PeriodEnd, Info.PeriodStart)
                            : 0;
    Info.Rate = StrToFloatSafe(Doc.ReadString(mirror, QStringLiteral("雨休率")));
}

// The order matters: the mirror block fills Info, which the period calculation takes; the range is
// computed after the periods, and cells and chart header are written last. Row limits only
// RecalcRows; periods are computed over all tasks every time.
void TCoEditCore::RecalcSchedule(int Row)
{
    ReadMirrorInfo();
    SummaryValid = false;
    RecalcRows(Row);
    ComputeAll(Tasks, Mode, Info, Preparation, &Holidays, &Restdays);
    ComputeRange(Tasks, Mode, Info, BarChart);
    ShowPeriodCells();
    if (Chart)
        BuildChartHeader(*Chart, Info);
    if (AfterRecalc)
        AfterRecalc();
}

int TCoEditCore::FindTaskRow(const QString &Text, int From, bool Down, bool MatchCase) const
{
    if (!ItemTree)
        return 0;
    const auto fold = [MatchCase](const QString &t) {
        return MatchCase ? t : LCMapStr(t, kMapHalfWidth | kMapKatakana | kMapLowerCase);
    };
    const QString wanted = fold(Text);
    const int step = Down ? 1 : -1;
    // Starts one row beyond From, so the current row is not found again, and stops at either end
    // without wrapping round.
    for (int row = From + step; row >= kFirstBodyRow && row <= ItemTree->GetRowCount();
         row += step) {
        const TSlObj *task = TaskOfRow(row);
        if (task && task->Node && fold(task->Node->TrNam).contains(wanted))
            return row;
    }
    return 0;
}

void TCoEditCore::AskAlignStartsToPreparation()
{
    if (AskYesNo(QStringLiteral("各工種体系の開始日を準備工の工期で調整しますか？"),
                 MsgAnswer::Yes) != MsgAnswer::Yes)
        return;
    for (int i = 0; i < Tasks.Count(); ++i) {
        TSlObj &task = *Tasks[i];
        if (!task.InUse || !task.Node || task.Node->TrLvl != 4)
            continue;
        TDspDtList &periods = *TaskKindData(Mode, task).Periods;
        // Only marks the periods that have a start; no date is changed here, so the marks show
        // their effect at a later calculation.
        for (int j = 0; j < periods.ItemCount(); ++j)
            if (!periods[j]->Start.isEmpty())
                periods[j]->LinkStart = 1;
    }
}

// Task is set even when the column is no period column and 0 is returned; Period is then nullptr.
// The 1 added to the cell's place keeps 0 free for "none": the start cell gives 1, the ninth cell
// 9.
int TCoEditCore::PeriodAtCell(int Col, int Row, TSlObj *&Task, TDtObj *&Period)
{
    Task = TaskOfRow(Row);
    Period = nullptr;
    if (!Task || !IsPeriodCol(Col))
        return 0;
    Period = TaskKindData(Mode, *Task).Periods->FindPeriod(PeriodNoOfCol(Col), true);
    return 1 + int(PeriodCellOfCol(Col));
}

} // namespace zq
