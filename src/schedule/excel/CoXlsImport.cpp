/*
 * Reads the task table of the data sheet into temporary records and copies their values to the
 * editor's tasks with the same names. Columns are found by their header labels, so the table may
 * shift within the searched area. Each record is filed under its path of three names, once with an
 * occurrence number and once without. The editor's rows are then walked from the top and numbered
 * the same way, so that repeated names pair up in order. Refreshing the rows, syncing links and
 * recalculating come last, when all values are in place.
 */
#include "schedule/excel/CoXlsImport.h"

#include "schedule/db/CoDbLists.h"
#include "schedule/editor/CoEditCore.h"
#include "schedule/excel/CoScheduleBook.h"

#include "foundation/LibNumber.h"
#include "output/XlsCellList.h"
#include "output/workbook/XlsBook.h"

#include <memory>
#include <vector>

namespace zq {

using namespace sched;
using namespace coedit;

QString ImportNumberText(const QString &Text)
{
    return FloatToPlainStr(StrToFloatSafe(Text));
}

namespace {

// Keeps an empty cell empty, where ImportNumberText alone would turn it into "0".
QString Converted(const QString &text)
{
    return text.isEmpty() ? QString() : ImportNumberText(text);
}

// Seq matters only for lookups with FindByPathSeq; the others leave it at 0.
TtTRItem PathKey(const QString &kind, const QString &type, const QString &item, int seq = 0)
{
    TtTRItem key;
    key.NameK = kind;
    key.NameL = type;
    key.NameM = item;
    key.Seq = seq;
    return key;
}

// Counts a path in List: its occurrence number (0 for the first) and its item.
TtTRItem *CountPath(TtTRList &List, const TtTRItem &key, int &seq)
{
    // The stored Seq is the last number handed out, so a path met three times yields 0, 1 and 2.
    TtTRItem *found = List.FindByPath(key);
    if (found) {
        seq = ++found->Seq;
        return found;
    }
    TtTRItem *added = List.AddNew(false);
    added->NameK = key.NameK;
    added->NameL = key.NameL;
    added->NameM = key.NameM;
    seq = 0;
    return added;
}

} // namespace

void ImportScheduleSheet(TXlsBook &Book, TCoEditCore &Core)
{
    TXlsSheet *sheets = Book.GetSheets();
    if (!sheets)
        throw EXlsBookError(QString::fromUtf16(kSheetSelectError));
    sheets->LoadSheetNames();
    if (!sheets->SelectSheet(kDataSheetName))
        throw EXlsBookError(QString::fromUtf16(kSheetSelectError));
    TXlsCell *cells = sheets->GetCells();
    const auto text = [&](int col, int row) { return cells->Cells(col, row)->GetText(); };

    xlscells::TXlsCellList labels;
    // Only rows 2 to 15 and columns 1 to 22 are searched; a label outside this area counts as
    // missing.
    for (int r = 2; r <= 15; ++r)
        for (int c = 1; c <= 22; ++c)
            if (const QString t = text(c, r).trimmed(); !t.isEmpty()) {
                xlscells::TXlsCell *cell = labels.AddCell(true);
                cell->Text = t;
                cell->Col = c;
                cell->Row = r;
            }
    labels.SortByName();
    const auto col = [&](const char16_t *name) {
        return labels.ColumnOfName(QString::fromUtf16(name));
    };
    // The names must equal the trimmed cell texts, including the line break in the 種別/細別 label.
    const int cNo = col(u"№"), cKind = col(u"工種"), cType = col(u"上段：種別\n下段：細別"),
              cUnit = col(u"単位"), cQuantity = col(u"数量"), cDaily = col(u"日当り作業量"),
              cStd = col(u"標準作業日数"), cRate = col(u"雨休率"), cPeriod = col(u"期間1");
    const int noRow = labels.RowOfName(QStringLiteral("№"));

    std::vector<std::unique_ptr<TCoXlsTask>> records;
    // Shared by all rows of these two kinds; their quantity is fixed at 1 and the sheet's is not
    // read.
    TCoXlsTask preparation, cleanup;
    preparation.Quantity = cleanup.Quantity = QStringLiteral("1");
    // tasks holds every occurrence with its number, paths one entry per path. Both point to the
    // records without owning them, and the unique_ptr keeps those addresses stable while the
    // vector grows.
    TtTRList tasks, paths;
    int blanks = 0;
    // The first task is four rows below the № label: with № in row 10, reading starts at row 14.
    // Ten blank rows in a row end the table.
    for (int r = noRow + 4; blanks < 10;) {
        const QString kind = text(cKind, r);
        QString type = text(cType, r);
        const QString unit = text(cUnit, r);
        // The number itself is not used, but the read fails when the № label was not found.
        text(cNo, r);
        QString item = text(cType, r + 1);
        // The upper row decides: the cell below an empty row's 種別 belongs to the row after,
        // which may be the next task's upper row.
        if (kind.trimmed().isEmpty() && type.trimmed().isEmpty() && unit.trimmed().isEmpty()) {
            ++blanks;
            ++r;
            continue;
        }
        blanks = 0;
        // Blank names are filled from the level above: a row with only the kind "A" gets the path
        // A / A / A.
        if (type.isEmpty())
            type = kind;
        if (item.isEmpty())
            item = type;
        TCoXlsTask *record = nullptr;
        TtTRItem key;
        if (kind == u"準備工") {
            record = &preparation;
            key = PathKey(kind, kind, kind);
        } else if (kind == u"後片付け工") {
            record = &cleanup;
            key = PathKey(kind, kind, kind);
        } else {
            records.push_back(std::make_unique<TCoXlsTask>());
            record = records.back().get();
            record->Quantity = Converted(text(cQuantity, r));
            key = PathKey(kind, type, item);
        }
        // Read as the table has them; their values change nothing.
        text(cDaily, r);
        text(cStd, r);
        text(cRate, r);
        // The 開始 cell only tells whether there is a period; its date is not taken over. The four
        // values stand in the columns to its right.
        if (!text(cPeriod, r).isEmpty()) {
            record->HasPeriod = true;
            record->Days = Converted(text(cPeriod + 1, r));
            record->Added = Converted(text(cPeriod + 2, r));
            record->Crews = Converted(text(cPeriod + 3, r));
            record->Critical = Converted(text(cPeriod + 4, r));
        }
        int seq = 0;
        TtTRItem *path = CountPath(paths, key, seq);
        // A repeated path overwrites the entry, so paths ends up with the last record of that
        // name.
        path->Element = record;
        TtTRItem *task = tasks.AddNew(true);
        task->NameK = key.NameK;
        task->NameL = key.NameL;
        task->NameM = key.NameM;
        task->Seq = seq;
        task->Element = record;
        // A task takes two rows, 種別 above and 細別 below, while a blank row advances by one.
        r += 2;
    }
    tasks.Sort();
    paths.Sort();

    TtTRList seen;
    TSheet *tree = Core.ItemTree;
    const int rows = tree ? tree->GetRowCount() : 0;
    for (int row = kFirstBodyRow; row <= rows; ++row) {
        TSlObj *task = Core.TaskOfRow(row);
        const TCoNode *node = task ? Core.NodeOf(*task) : nullptr;
        if (!node || !node->Rec)
            continue;
        const TCoNode *type = node->Parent;
        const TCoNode *kind = type ? type->Parent : nullptr;
        // The names come from the node, its parent and its grandparent; a missing level gives an
        // empty name.
        const TtTRItem key =
            PathKey(kind && kind->Rec ? kind->Rec->TrNam : QString(),
                    type && type->Rec ? type->Rec->TrNam : QString(), node->Rec->TrNam);
        int seq = 0;
        // Counted before the lookup, so a task that finds no record still uses up its number.
        CountPath(seen, key, seq);
        TtTRItem *found = tasks.FindByPathSeq(PathKey(key.NameK, key.NameL, key.NameM, seq));
        // With more tasks of a path in the editor than in the sheet, the surplus takes the last
        // record: two in the sheet have numbers 0 and 1, so a third task asks for 2 and ends up
        // here.
        if (!found)
            found = paths.FindByPath(key);
        if (!found || !found->Element)
            continue;
        const TCoXlsTask &record = *found->Element;
        TTlObj &set = TaskKindData(Core.Mode, *task);
        // Assigned even when the cell was blank, which clears the editor's quantity.
        set.Quantity = record.Quantity;
        if (record.HasPeriod && set.Periods) {
            TDtObj *period = set.Periods->FindPeriod(1, true);
            period->Days = record.Days;
            // The standard days get the period's own days, not the sheet's 標準作業日数 column.
            period->StdDays = record.Days;
            period->Added = record.Added;
            period->Crews = record.Crews;
            period->Critical = record.Critical;
        }
    }
    Core.RefreshTaskRows();
    SyncLinks(Core.Mode, Core.Tasks, nullptr);
    Core.RecalcSchedule(0);
}

} // namespace zq
