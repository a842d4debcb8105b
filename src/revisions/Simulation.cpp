/*
 * Runs a station simulation over the work tree and writes the outcome to the work tables and a
 * log. CheckSimInput turns the entered texts into a range, Execute starts the log, and
 * RunSimulation walks the nodes and hands the live sheets of each picked one to SimulateSheet.
 * That loads a sheet's rows into a buffer, lets SimulateKindRows change them, goes on to linked
 * sheets and then writes rows and sheet back in one transaction. The range, the table tool and the
 * current node's indent are members set on the way, so SimulateSheet works only inside this walk.
 */
#include "revisions/Simulation.h"

#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/MasterTables.h"
#include "database/MyDb.h"
#include "database/RowBuffers.h"
#include "foundation/Cp932.h"
#include "foundation/LibCSV.h"
#include "foundation/LibNumber.h"
#include "foundation/LibText.h"
#include "foundation/SheetKinds.h"
#include "foundation/TextFile.h"
#include "foundation/XMLNode.h"
#include "mainwindow/TrEdit.h"
#include "mainwindow/VstDisp.h"
#include "revisions/SimRows.h"

#include <QFile>
#include <QScopeGuard>
#include <algorithm>

namespace zq {

namespace {

constexpr int kItemGroup = 0x30000; // a 種別 whose items are rows of its general sheets
// Linked sheets are followed to this depth, a node's own sheets counting as 0, so links that run
// in a circle come to an end.
constexpr int kMaxConnectDepth = 16;

QString LevelPrefix(int level)
{
    switch (level) {
    case 1:
        return QStringLiteral("[工事区分]：");
    case 2:
        return QStringLiteral("[工種]：");
    case 3:
        return QStringLiteral("[種別]：");
    case 4:
        return QStringLiteral("[細別]：");
    default:
        return QString();
    }
}

// Sheets of these two bases keep their rows in TTblTLW, the others in TTblCLW; SimulateSheet
// chooses the buffer and the field numbers by this.
bool IsUnitKind(int kind)
{
    const int base = SheetKindBase(kind);
    return base == skUnitQuantityCalc || base == skPriceBreakdown;
}

// Writes the buffered rows back in buffer order: live rows overwrite their records or are
// appended with a new key, rows deleted by the routine leave the table. Returns whether rows
// were appended or deleted; OnLive(key, k) gets each live row's key and position.
template <class Table, class F>
bool WriteRows(Table &table, TMyMem &rows, int keyField, int delField, F &&onLive)
{
    bool changed = false;
    int k = 0;
    for (int i = 0; i < rows.Count(); ++i) {
        rows.SetRowIndex(i);
        const qint32 key = rows.GetInteger(keyField);
        if (rows.GetInteger(delField) != 0) {
            // A row inserted and deleted in the same run still has key 0 and no record, so there
            // is nothing to remove.
            if (key > 0 && FindRowByKey(table, key)) {
                table.Delete();
                changed = true;
            }
            continue;
        }
        if (FindRowByKey(table, key)) {
            table.CopyFromMem(rows, 2);
            onLive(key, k);
        } else {
            // Inserted rows arrive with key 0 and get their real key before the copy. onLive is
            // not told about them, but k still advances, so the rows behind them move down.
            rows.SetInteger(keyField, table.NewIntegerKey(keyField));
            table.CopyFromMem(rows, 1);
            changed = true;
        }
        ++k;
    }
    return changed;
}

// Reads the live rows of a sheet into Rows, in the order of the sheet's index.
template <class Table> void LoadRows(Table &table, TMyMem &rows, qint32 sumListNo, int delField)
{
    // Deleted records are left out, so the run neither changes nor removes them. The range is
    // lifted at the end because WriteRows later searches the same table by key.
    table.SelectIndex(1);
    table.SetRange({sumListNo}, {sumListNo});
    for (table.First(); !table.Eof(); table.Next()) {
        table.ReadRecord();
        if (table.GetInteger(delField) != 0)
            continue;
        rows.AddRow();
        table.CopyToMem(rows);
    }
    table.CancelRange();
}

} // namespace

std::optional<TSimInputError> CheckSimInput(const TSimInput &in, TSimRange &range)
{
    struct TField
    {
        const QString &Text;
        Extended &Value;
        bool EmptyAllowed;
        const char16_t *Message;
    };
    const TField fields[] = {
        {in.StartMain, range.StartMain, false, u"開始管理測点が異常です"},
        {in.EndMain, range.EndMain, false, u"終了管理測点が異常です"},
        {in.StartPlus, range.StartPlus, true, u"開始変化測点が異常です"},
        {in.EndPlus, range.EndPlus, true, u"終了変化測点が異常です"},
        {in.Spacing, range.Spacing, false, u"測点間距離が異常です"},
    };
    // i also goes out as the number of the faulty field, so the table above has to keep the order
    // of the sf constants. A ParseNumber result of 1 stands for an empty text, allowed for the two
    // Plus fields only. Values parsed before an error stay in range.
    for (int i = 0; i < 5; ++i) {
        const int r = ParseNumber(fields[i].Value, fields[i].Text);
        if (r < 0 || (r == 1 && !fields[i].EmptyAllowed))
            return TSimInputError{i, QString::fromUtf16(fields[i].Message)};
    }
    if (range.StartMain == range.EndMain && range.StartPlus == range.EndPlus)
        return TSimInputError{
            sfStartMain,
            QStringLiteral("開始測点と終了測点に同じ測点を指定することは出来ません。")};
    range.Level6 = in.Level6;
    return std::nullopt;
}

TSimulation::TSimulation(TVstDisp &tree)
    : m_tree(tree)
    , m_db(tree.Db())
{
}

TSimulation::~TSimulation() = default;

QString TSimulation::LogPath()
{
    return UserDataFilePath(QStringLiteral("SimLog.txt"));
}

void TSimulation::Execute(const TSimRange &range, ISimProgress *progress)
{
    m_range = range;
    m_progress = progress;
    m_logPath = LogPath();
    m_logWritten = true;
    StartLog();
    AddLog(QStringLiteral("%1 の範囲でシミュレーション").arg(SimRangeText(range)));
    RunSimulation();
}

void TSimulation::StartLog()
{
    QFile file(m_logPath);
    m_logWritten = file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                   file.write("\r\n") == 2 && file.flush();
}

void TSimulation::AddLog(const QString &line)
{
    // The file is opened, flushed and closed for each line, so the lines logged so far survive a
    // run that breaks off. A failure clears m_logWritten for the rest of the run, while the run
    // itself and the progress lines go on.
    QFile file(m_logPath);
    const QByteArray bytes = Cp932Encode(line) + "\r\n";
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(bytes) != bytes.size() ||
        !file.flush())
        m_logWritten = false;
    if (m_progress)
        m_progress->Line(line);
}

void TSimulation::Step()
{
    if (m_progress)
        m_progress->Step();
}

void TSimulation::RunSimulation()
{
    m_tool = std::make_unique<TDbTblTool>(&m_db);
    m_tool->SetWorkNo(m_db.WorkId());
    std::vector<TVstNode *> unpick;
    m_maximum = m_tree.Tree().GetTotalCount();
    if (m_progress)
        m_progress->SetMaximum(m_maximum);
    // The items to un-pick are un-picked also when the walk fails.
    const auto finish = qScopeGuard([&] {
        // Un-picking waits for the end of the walk, so the TrISlt tests see the picks as they
        // stood. The guard may run while an exception is on its way, and a second one leaving it
        // would end the program, hence the catch.
        for (TVstNode *node : unpick) {
            try {
                m_tree.SetPickUp(node, 0, m_tool.get());
            } catch (...) {
            }
            Step();
        }
    });
    for (TVstNode *n = m_tree.FirstNode(); n; n = n->GetNext()) {
        TTrObj *obj = m_tree.Record(n);
        if (!obj || obj->TrISlt == 0) {
            Step();
            continue;
        }
        m_nodeIndent = Spaces(obj->TrLvl * 8 + 4);
        QString suffix;
        // A level-4 item flagged for deletion goes only when nothing uses it: no live calculation
        // sheet of its own and, under a group parent, no live row for it in the parent's sheets.
        // Its own sheets are counted as they stand before SimulateSheet gets to them below.
        if (obj->TrLvl == 4 && SimDeleteMarked(obj->TrNo)) {
            int count = LiveSheetCount(obj->TrNo, obj->TrStd == 1);
            const TTrObj *parent = m_tree.Record(n->GetParent());
            if (parent && parent->TrLvl == 3 && parent->TrGrp == kItemGroup)
                count += ParentItemRows(parent->TrNo, obj->TrNo);
            if (count == 0 && obj->TrStd == 1) {
                // Items with TrStd 1 are taken out of the selection, not deleted. Each of them
                // takes a second step in the guard, so the maximum grows with it.
                suffix = QStringLiteral("：{非選択}");
                unpick.push_back(n);
                if (m_progress)
                    m_progress->SetMaximum(++m_maximum);
            } else if (count == 0) {
                suffix = QStringLiteral("：{削除}");
                m_db.MarkNodeDeleted(*obj, n->Expanded(), n->Visible(), -1, true, m_tool.get());
            }
        }
        AddLog(m_nodeIndent + LevelPrefix(obj->TrLvl) + n->Text() + suffix);
        for (qint32 no : LiveSheets(0, obj->TrNo))
            SimulateSheet(no, 0);
        Step();
    }
}

bool TSimulation::SimDeleteMarked(qint32 treeNo)
{
    TPooledTable<TTblTRW> tree(*m_tool, std::nullopt, true);
    return FindRowByKey(*tree, treeNo) && tree->GetFlag(trfSimDelete) == 1;
}

std::vector<qint32> TSimulation::LiveSheets(qint16 connect, qint32 treeNo)
{
    // The numbers are collected first, so the caller may change or delete sheets while it goes
    // through the list. With connect 1 the value passed as treeNo is the number of the owning
    // sheet.
    std::vector<qint32> out;
    TPooledTable<TTblSLW> sheets(*m_tool, std::nullopt, true);
    sheets->SelectIndex(1);
    sheets->SetRange({connect, treeNo}, {connect, treeNo});
    for (sheets->First(); !sheets->Eof(); sheets->Next()) {
        sheets->ReadRecord();
        if (sheets->GetInteger(slwDELCOUNT) == 0)
            out.push_back(sheets->GetInteger(slwSUMLISTNO));
    }
    sheets->CancelRange();
    return out;
}

int TSimulation::LiveSheetCount(qint32 treeNo, bool skipPriceSheets)
{
    int count = 0;
    TPooledTable<TTblSLW> sheets(*m_tool, std::nullopt, true);
    for (qint32 no : LiveSheets(0, treeNo)) {
        if (!FindRowByKey(*sheets, no))
            continue;
        // The price sheet is compared by its whole kind, not by its base; for an item with TrStd 1
        // it does not count as a use.
        const int kind = SheetKindFromCode(sheets->GetString(slwSUMLISTKUBN));
        if (IsCalcSheetKind(kind) && !(skipPriceSheets && kind == skPriceBreakdown))
            ++count;
    }
    return count;
}

int TSimulation::ParentItemRows(qint32 parentTreeNo, qint32 itemTreeNo)
{
    int count = 0;
    TPooledTable<TTblCLW> rows(*m_tool, std::nullopt, true);
    for (qint32 no : LiveSheets(0, parentTreeNo)) {
        rows->SelectIndex(1);
        rows->SetRange({no, itemTreeNo}, {no, itemTreeNo});
        for (rows->First(); !rows->Eof(); rows->Next()) {
            rows->ReadRecord();
            count += rows->GetInteger(clwDELCOUNT) == 0 ? 1 : 0;
        }
        rows->CancelRange();
    }
    return count;
}

void TSimulation::SimulateSheet(qint32 sumListNo, int depth)
{
    TPooledTable<TTblSLW> sheets(*m_tool, std::nullopt, true);
    if (!FindRowByKey(*sheets, sumListNo))
        return;
    const int kind = SheetKindFromCode(sheets->GetString(slwSUMLISTKUBN));
    if (!IsSimulatedKind(kind, m_range.Level6))
        return;
    // The Excel links number the rows from 3 in variants up to 0xA00 and from 1 in the others.
    const int firstRow = SheetKindVariant(kind) <= 0xA00 ? 3 : 1;
    TLsObj ls;
    m_db.LoadLsObj(*sheets, ls);
    ls.LsTyp = kind;
    TMemSLW sheet;
    sheet.AddRow();
    sheets->CopyToMem(sheet);

    const bool unit = IsUnitKind(kind);
    TMemCLW calcRows;
    TMemTLW unitRows;
    std::vector<TXlsLnk> links;
    TPooledTable<TTblCLW> calc(*m_tool, std::nullopt, true);
    TPooledTable<TTblTLW> units(*m_tool, std::nullopt, true);
    TMyMem &rows = unit ? static_cast<TMyMem &>(unitRows) : calcRows;
    const int keyField = unit ? int(tlwTANSLISTNO) : int(clwCALCLISTNO);
    const int orderField = unit ? int(tlwTANSLISTORDER) : int(clwCALCLISTORDER);
    const int delField = unit ? int(tlwDELCOUNT) : int(clwDELCOUNT);
    if (unit)
        LoadRows(*units, rows, sumListNo, delField);
    else
        LoadRows(*calc, rows, sumListNo, delField);
    for (int i = 0; i < rows.Count(); ++i) {
        rows.SetRowIndex(i);
        // The new row starts at -1 and stays so for a row that gets deleted, which later empties
        // the links to it.
        links.push_back({rows.GetInteger(keyField), rows.GetInteger(orderField), firstRow + i, -1});
    }

    // The kind's routine and the sheet's lines of the log.
    TSimSheet s{m_range, ls, sheet, m_tool.get(), {}};
    QString status;
    // A standard exception from a routine becomes an error status in this sheet's log line, so one
    // sheet does not stop the walk. A result of 0 deletes the sheet through its buffer, which is
    // written back at the end.
    try {
        if (SimulateKindRows(s, calcRows, unitRows) == 0) {
            sheet.SetRowIndex(0);
            sheet.SetInteger(slwDELCOUNT, -1);
            status = QStringLiteral("：{削除}");
        }
    } catch (const std::exception &) {
        status = QStringLiteral("：{エラー：シミュレーションに異常が発生しました}");
    }
    const QString indent = m_nodeIndent + Spaces(ls.LsCon * 4 + 4);
    AddLog(indent + u'(' + SheetKindName(kind, 0xFFFF00) + QStringLiteral(" － ") +
           SheetCaption(kind, &ls) + QStringLiteral(" － ") + ls.LsNam + u')' + status);
    for (const TSimMessage &m : s.Messages)
        AddLog(indent + QStringLiteral("  ") + m.Text);

    const int base = SheetKindBase(kind);
    // Linked sheets are simulated before this sheet's own transaction begins, so each one commits
    // by itself and none is nested in another. They are visited whatever the status of this sheet
    // is.
    if ((base == skCommonCalc || base == skGeneralCalc || unit) && depth < kMaxConnectDepth)
        for (qint32 no : LiveSheets(1, sumListNo))
            SimulateSheet(no, depth + 1);

    // The rows and the sheet back into the work tables, the sheet's Excel links following
    // the rows' new positions.
    TMyTransaction tx(m_db);
    std::sort(links.begin(), links.end(),
              [](const TXlsLnk &a, const TXlsLnk &b) { return a.Key < b.Key; });
    // With firstRow 3 and the keys 11, 12 and 13, deleting the middle row gives the new rows 3, -1
    // and 4, because k counts kept rows only. The binary search needs the sort by key just above.
    const auto onLive = [&](qint32 key, int k) {
        const auto it = std::lower_bound(links.begin(), links.end(), key,
                                         [](const TXlsLnk &l, qint32 v) { return l.Key < v; });
        if (it != links.end() && it->Key == key)
            it->NewRow = firstRow + k;
    };
    const bool changed = unit ? WriteRows(*units, rows, keyField, delField, onLive)
                              : WriteRows(*calc, rows, keyField, delField, onLive);
    // If no row was added or removed, the positions are unchanged and the links need no rewriting.
    if (changed)
        RenumberExcelLinks(sheet, links);
    if (FindRowByKey(*sheets, sumListNo))
        sheets->CopyFromMem(sheet, 2);
    tx.Commit();
}

void TSimulation::RenumberExcelLinks(TMemSLW &sheet, std::vector<TXlsLnk> &links)
{
    // The links name rows by their old number, so the list is sorted again by OldRow; its key
    // order is no longer needed once WriteRows is done.
    std::sort(links.begin(), links.end(),
              [](const TXlsLnk &a, const TXlsLnk &b) { return a.OldRow < b.OldRow; });
    sheet.SetRowIndex(0);
    TXMLTag *doc = sheet.GetXML(slwSUMLISTSANSIKI);
    TXMLNode *cells = doc->ForceNode(doc->ForceRoot(), {QStringLiteral("%blcln")});
    for (TXMLNode *c = cells->FirstChild(); c; c = c->NextSibling()) {
        if (!c->IsElement() || !TXMLTag::SameTagName(c->Name(), QStringLiteral("%clval")))
            continue;
        TCSVList fields;
        // The added commas make sure of three fields even for a short text. The third holds a
        // prefix, a dash and the row number; a cell whose row text is 合計 is left as it is.
        fields.SetCSVText(doc->ReadString(c, QString()) + QStringLiteral(",,,"));
        const QString third = fields.value(2);
        const qsizetype dash = third.indexOf(u'-');
        const QString prefix = dash < 0 ? third : third.left(dash);
        const QString rowText = dash < 0 ? QString() : third.mid(dash + 1);
        if (rowText == QStringLiteral("合計"))
            continue;
        const qint32 old = StrToIntSafe(rowText);
        const auto it = std::lower_bound(links.begin(), links.end(), old,
                                         [](const TXlsLnk &l, qint32 v) { return l.OldRow < v; });
        // A link to a deleted row, or to a number the sheet did not have, gets an empty third
        // field. If old rows 3, 4 and 5 became 3, -1 and 4, a link ending in -5 now ends in -4.
        const bool found = it != links.end() && it->OldRow == old && it->NewRow >= 0;
        TCSVList out;
        out.SetAlwaysQuote(true);
        out << fields.value(0) << QString()
            << (found ? prefix + u'-' + QString::number(it->NewRow) : QString());
        doc->WriteString(c, out.GetCSVText(), QString());
    }
}

} // namespace zq
