/*
 * Checks a design work and writes the findings as a Japanese text log. RunChecks reads the tree
 * items, sheets and rows into a TData, then runs eight checks in a fixed order. Each check gathers
 * TFinding records, and a listing writer sorts them by their place in the tree and groups them
 * under path and sheet headings. The master and year checks compare with master data valid at
 * m_date and list nothing while that date is empty.
 */
#include "handover/checks/ChkRD.h"

#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/MasterLists.h"
#include "database/MasterTables.h"
#include "database/MyQry.h"
#include "database/TreeMaster.h"
#include "foundation/Cp932.h"
#include "foundation/Labels.h"
#include "foundation/LibText.h"
#include "foundation/SheetKinds.h"
#include "foundation/XMLTag.h"

#include <QHash>
#include <QScopeGuard>

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

namespace zq {

// Comma, double quote and tab are the characters that would split or quote a field in a delimited
// text file; one of them is enough.
bool HasSeparatorChar(const QString &text)
{
    return text.contains(u',') || text.contains(u'"') || text.contains(u'\t');
}

namespace {

QString Tabs(const QString &text)
{
    // Works on a copy. A raw tab would be invisible in the log and push its columns out of line.
    return QString(text).replace(u'\t', QStringLiteral("<TAB>"));
}

QString Order(qint32 order)
{
    // Padding to six digits makes text comparison agree with number order: 12 becomes 000012 and
    // sorts before 000100, while plain "100" would sort before "12". This holds for orders from 0
    // to 999999.
    return QStringLiteral("%1").arg(order, 6, 10, QChar(u'0'));
}

qsizetype Width(const QString &text)
{
    // Counts CP932 bytes, where a full-width character is 2 and a half-width one 1, which matches
    // the columns of a fixed-pitch font.
    return Cp932Length(text);
}

QString Pad(const QString &text, qsizetype width)
{
    // A text already wider than the column is left whole, not cut. A text of two full-width
    // characters padded to 6 gets two spaces.
    return text + QString(std::max<qsizetype>(0, width - Width(text)), u' ');
}

// A tree item as loaded. Deleted items are loaded as well, with Live false, so that a climb from a
// child can still pass through them.
struct TNode
{
    qint32 Parent = 0, Order = 0;
    int Level = 0;
    bool Live = false, Selected = false;
    QString Code, Name, Kika, Unit, Block;
    Extended Calc = 0;
    QString Text() const { return AppendParenNote(Name, Kika); }
};

// A sheet as loaded. Tree is the number of the tree item it belongs to, and it is the link by
// which a row finds its place in the tree.
struct TSheet
{
    qint32 Tree = 0, Order = 0;
    int Connect = 0;
    bool Live = false;
    int Kind = 0;
    QString Name;
};

// A row as loaded. Sheet is the key into Sheets; a row has no direct link to a tree item.
struct TRow
{
    qint32 No = 0, Order = 0, Sheet = 0;
    bool Live = false, Selected = false;
    QString Code, Name, Kika, Kika2, Block;
    Extended Quantity = 0;
    QString Text() const { return AppendSlashNote(Name, Kika); }
    QString Unit() const
    {
        // The unit is taken from the row's XML block, which is parsed again on each call, so a
        // caller that needs it twice should keep the result.
        TXMLTag doc;
        doc.SetTagText(Block);
        return doc.ReadString(doc.FindNode(doc.FindRoot(), {QStringLiteral("%blcalc")}),
                              QStringLiteral("%unt"));
    }
};

// One finding, completed with its place in the tree.
struct TFinding
{
    // Key gives the sort order, Path and Sheet are the headings, and the rest are columns. Fields
    // that a check does not fill stay empty and take no width in the listing.
    QString Key, Path, Sheet, Text, Unit, Code, MasterName, MasterUnit;
};

using TProgress = std::function<void(int check, int done, int rows)>;

} // namespace

// The work's tables as the checks read them, and the masters they compare with.
class TChkRD::TData
{
public:
    // Reads the tables in one go, so the checks all see the work as it stood at this moment.
    explicit TData(TDbZQ &db)
        : m_db(db)
        , m_tool(&db)
    {
        // The work number has to be set before the tables are taken from the tool.
        m_tool.SetWorkNo(db.WorkId());
        {
            // Each of the first three tables lives in a block of its own, so it is released before
            // the next one is taken.
            TPooledTable<TTblTRW> tree(m_tool, std::nullopt, true);
            TTblTRW &t = *tree;
            t.SelectIndex(0);
            for (t.First(); !t.Eof(); t.Next()) {
                t.ReadRecord();
                TNode &n = Nodes[t.GetInteger(trwTREENO)];
                n.Parent = t.GetInteger(trwPARENTNO);
                n.Order = t.GetInteger(trwTREEORDER);
                n.Level = t.GetSmallint(trwTREELEVEL);
                n.Live = t.GetInteger(trwDELCOUNT) == 0;
                n.Selected = t.GetSmallint(trwSENTAKUSIGN) != 0;
                n.Code = t.GetString(trwMSYOCODE);
                n.Name = t.GetString(trwMSYONAME);
                n.Kika = t.GetString(trwMSYOKIKA);
                n.Unit = t.GetString(trwMSYOTANI);
                n.Calc = t.GetFloat(trwKONKCALCNUM);
                n.Block = t.GetString(trwTREESANSIKI);
                // Nodes is ordered by item number; NodeOrder keeps the order in which the table
                // gave the items, and the scans follow that.
                NodeOrder.push_back(t.GetInteger(trwTREENO));
            }
        }
        {
            TPooledTable<TTblSLW> sheets(m_tool, std::nullopt, true);
            TTblSLW &s = *sheets;
            s.SelectIndex(0);
            for (s.First(); !s.Eof(); s.Next()) {
                s.ReadRecord();
                TSheet &x = Sheets[s.GetInteger(slwSUMLISTNO)];
                x.Tree = s.GetInteger(slwTREENO);
                x.Order = s.GetInteger(slwSUMLISTORDER);
                x.Connect = s.GetSmallint(slwCONNECTFLAG);
                x.Live = s.GetInteger(slwDELCOUNT) == 0;
                // Reduced to the base kind, which is what CheckPriceSheetInput compares with
                // skPriceBreakdown.
                x.Kind = SheetKindBase(SheetKindFromCode(s.GetString(slwSUMLISTKUBN)));
                x.Name = s.GetString(slwLISTNAME);
            }
        }
        {
            TPooledTable<TTblTLW> rows(m_tool, std::nullopt, true);
            TTblTLW &t = *rows;
            t.SelectIndex(0);
            for (t.First(); !t.Eof(); t.Next()) {
                t.ReadRecord();
                TRow r;
                r.No = t.GetInteger(tlwTANSLISTNO);
                r.Order = t.GetInteger(tlwTANSLISTORDER);
                r.Sheet = t.GetInteger(tlwSUMLISTNO);
                r.Live = t.GetInteger(tlwDELCOUNT) == 0;
                r.Selected = t.GetSmallint(tlwSENTAKUSIGN) != 0;
                r.Code = t.GetString(tlwZAIRCODE);
                r.Name = t.GetString(tlwTANSLISTNAME);
                r.Kika = t.GetString(tlwTANSLISTKIKA);
                r.Kika2 = t.GetString(tlwTANSLISTKIKA2);
                r.Quantity = t.GetFloat(tlwTANSLISTNUM1);
                r.Block = t.GetString(tlwTANSLISTSANSIKI);
                // Rows stay in reading order, and CheckDuplicateCodes refers to them by their
                // index here.
                Rows.push_back(std::move(r));
            }
        }
        TPooledTable<TTblATW> attributes(m_tool, std::nullopt, true);
        // Without an attribute record Category and System stay 0 and Municipality stays empty; the
        // year checks then do not run, as they need a System above 200.
        if (ReadAttributeRecord(*attributes)) {
            TTblATW &a = *attributes;
            Category = a.GetSmallint(a.IndexOfField(QStringLiteral("GYOMUKUBN")));
            System = a.GetSmallint(atwSystemKubn);
            Municipality = a.GetString(atwJichitaiCode);
        }
    }

    // The place of a tree item: its ancestors of levels 1 to 4.
    TFinding NodeEntry(qint32 no, const QString &text) const
    {
        // Throws for an unknown number, so no must be a key of Nodes, as the entries of NodeOrder
        // are.
        const TNode &node = Nodes.at(no);
        // Indexed by level, with slot 0 unused. Each slot holds the order and the text of the
        // ancestor at that level.
        std::array<std::optional<std::pair<qint32, QString>>, 5> slots;
        // The climb starts at the parent, so the item does not appear in its own path.
        Climb(node.Parent, slots);
        TFinding f;
        QStringList path;
        for (int level = 1; level <= 4; ++level)
            if (slots[size_t(level)]) {
                // A level without an ancestor is left out of key and path. An item of order 3
                // under ancestors of order 2 and 5 gets the key 000002-000005-000003.
                f.Key += Order(slots[size_t(level)]->first) + QLatin1Char('-');
                path << QLatin1Char('[') + slots[size_t(level)]->second + QLatin1Char(']');
            }
        f.Key += Order(node.Order);
        f.Path = path.join(QStringLiteral(" － "));
        f.Text = text;
        return f;
    }

    // The place of a row: the four levels above its sheet, the sheet and the row.
    TFinding RowEntry(const TRow &row, const QString &text) const
    {
        TFinding f;
        f.Text = text;
        const auto sheet = Sheets.find(row.Sheet);
        std::array<std::optional<std::pair<qint32, QString>>, 5> slots;
        qint32 sheetOrder = 0;
        if (sheet != Sheets.end()) {
            f.Sheet = sheet->second.Name;
            sheetOrder = sheet->second.Order;
            // Starts at the sheet's own tree item, which therefore is part of the path. For a row
            // whose sheet is not found the slots stay empty and the sheet order is 0.
            Climb(sheet->second.Tree, slots);
        }
        QStringList path;
        for (int level = 1; level <= 4; ++level) {
            const auto &slot = slots[size_t(level)];
            // Unlike in NodeEntry, an empty level is written as 000000 and as empty brackets. So
            // row keys have six parts, four levels, sheet and row, and compare part by part.
            f.Key += Order(slot ? slot->first : 0) + QLatin1Char('-');
            path << QLatin1Char('[') + (slot ? slot->second : QString()) + QLatin1Char(']');
        }
        f.Key += Order(sheetOrder) + QLatin1Char('-') + Order(row.Order);
        f.Path = path.join(QStringLiteral(" － "));
        return f;
    }

    // The tree master of the date, loaded once.
    const TMstItmTRM *TreeMasterItem(const TNode &node, const QString &date)
    {
        // The date counts only at the first call, which loads the master; calls on one TData must
        // therefore pass the same date.
        if (!m_treeLoaded) {
            m_treeLoaded = true;
            LoadTreeMaster(m_db, nullptr, &m_masterNodes, &m_masterList, date, Municipality, System,
                           Category, false);
            m_masterList.Sort();
        }
        TXMLTag calc;
        calc.SetTagText(node.Block);
        TMasterNode *found =
            FindTreeMasterNode(m_masterNodes, m_masterList, node.Code, Category, &calc);
        return found ? m_masterNodes.Item(found) : nullptr;
    }

    struct TMaterial
    {
        QString Name, Unit;
    };
    // The material master row of the code valid at the date: the newest that began by then.
    std::optional<TMaterial> Material(const QString &code, const QString &date)
    {
        // The cache is keyed by code alone, so the date must stay the same for the life of this
        // object. A code without a valid master row is kept as an empty value, which saves asking
        // the database again.
        const auto cached = m_materials.find(code);
        if (cached != m_materials.end())
            return *cached;
        std::optional<TMaterial> found;
        TPooledQuery q(m_tool);
        // Declared after the query, so it runs before the query is released, also when an
        // exception leaves the function.
        const auto close = qScopeGuard([&] { q->Close(); });
        q->GetSQL() = QStringList{QStringLiteral(
            "Select STARTYMD, QUITYMD, ZAIRNAME, ZAIRTANI From ZAIRYMST Where SYSTEMKUBN = :S "
            "And JICHITAICODE = :J And ZAIRCODE = :Z Order by STARTYMD Desc")};
        q->ParamByName(QStringLiteral("S")).SetAsInteger(System);
        q->ParamByName(QStringLiteral("J")).SetAsString(Municipality);
        q->ParamByName(QStringLiteral("Z")).SetAsString(code);
        q->Open();
        // Rows come newest first, and the loop stops at the first period that holds the date. With
        // starts 20230401 and 20220401 and the date 20221001, the first is passed over and the
        // second taken if it had not ended by then.
        for (q->First(); !q->Eof() && !found; q->Next()) {
            const QString start = q->FieldByName(QStringLiteral("STARTYMD")).AsString();
            const QString quit = q->FieldByName(QStringLiteral("QUITYMD")).AsString();
            // Compared as text, which is calendar order only for a fixed-width form with the year
            // first. Both ends of the period are included.
            if (start <= date && date <= quit)
                found = TMaterial{q->FieldByName(QStringLiteral("ZAIRNAME")).AsString(),
                                  q->FieldByName(QStringLiteral("ZAIRTANI")).AsString()};
        }
        m_materials.insert(code, found);
        return found;
    }

    // The findings of one pass over the tree items (Finding gives one or nothing per item).
    template <class F>
    std::vector<TFinding> ScanNodes(const TProgress &progress, int check, F finding) const
    {
        std::vector<TFinding> found;
        int done = 0;
        for (const qint32 no : NodeOrder) {
            // Progress is told for each item, with or without a finding, counting from 1 to the
            // full number. An unset callback is skipped.
            if (progress)
                progress(check, ++done, int(NodeOrder.size()));
            // Deleted items are passed to the check too, so each check has to test Live itself.
            if (std::optional<TFinding> f = finding(no, Nodes.at(no)))
                found.push_back(std::move(*f));
        }
        return found;
    }
    // The same over the rows.
    template <class F>
    std::vector<TFinding> ScanRows(const TProgress &progress, int check, F finding) const
    {
        std::vector<TFinding> found;
        int done = 0;
        for (const TRow &r : Rows) {
            if (progress)
                progress(check, ++done, int(Rows.size()));
            // As with the items, deleted rows come through here and are sorted out by the check.
            if (std::optional<TFinding> f = finding(r))
                found.push_back(std::move(*f));
        }
        return found;
    }

    // Keyed by TREENO, the number that Parent and a sheet's Tree refer to.
    std::map<qint32, TNode> Nodes;
    std::vector<qint32> NodeOrder;
    // Keyed by SUMLISTNO, the number in a row's Sheet.
    std::map<qint32, TSheet> Sheets;
    std::vector<TRow> Rows;
    qint16 Category = 0, System = 0;
    QString Municipality;

private:
    void Climb(qint32 no, std::array<std::optional<std::pair<qint32, QString>>, 5> &slots) const
    {
        // Bounded by the number of nodes: a stored loop cannot keep the climb going.
        for (size_t steps = 0; steps <= Nodes.size(); ++steps) {
            const auto it = Nodes.find(no);
            // The normal end of a climb: the parent number of a top item leads to no node.
            if (it == Nodes.end())
                return;
            const TNode &n = it->second;
            // The nearest ancestor of a level wins, since a filled slot is not overwritten. Items
            // of other levels are passed through without a trace.
            if (n.Level >= 1 && n.Level <= 4 && !slots[size_t(n.Level)])
                slots[size_t(n.Level)] = std::pair{n.Order, n.Text()};
            no = n.Parent;
        }
    }

    TDbZQ &m_db;
    TDbTblTool m_tool;
    bool m_treeLoaded = false;
    TMemNodeView m_masterNodes;
    TMstLstTRM m_masterList;
    QHash<QString, std::optional<TMaterial>> m_materials;
};

namespace {

void Sort(std::vector<TFinding> &findings)
{
    // Stable, so findings with equal keys keep the order in which the scan met them.
    std::stable_sort(findings.begin(), findings.end(),
                     [](const TFinding &a, const TFinding &b) { return a.Key < b.Key; });
}

// Path lines, sheet lines (rows only) and item lines of a plain listing.
void WriteGrouped(QStringList &log, std::vector<TFinding> findings, bool rows)
{
    // Headings are written on a change only, so findings of one place must lie next to each other.
    // The list is taken by value, and the caller's copy keeps its order.
    Sort(findings);
    QString path, sheet;
    bool first = true;
    for (const TFinding &f : findings) {
        // The first flag is needed because a path can be empty, as for an item without ancestors,
        // and would then equal the initial value.
        const bool newPath = first || f.Path != path;
        if (newPath)
            log << QStringLiteral("  ") + f.Path;
        // A new path repeats the sheet heading even when the sheet has the same name as the one
        // before.
        if (rows && (newPath || f.Sheet != sheet))
            log << QStringLiteral("    ") + f.Sheet;
        log << (rows ? QStringLiteral("      ") : QStringLiteral("    ")) + f.Text;
        path = f.Path;
        sheet = f.Sheet;
        first = false;
    }
}

// The end of a check: its result line or its message and findings, then two empty lines.
template <class F>
void Report(QStringList &log, bool found, const QString &none, const QString &message, F write)
{
    if (!found) {
        log << QStringLiteral("  ") + none;
    } else {
        // The listing is passed as a callable and runs only when there is something to list, after
        // the message and an empty line.
        log << message << QString();
        write();
    }
    log << QString() << QString();
}

// The widest entry of each column in CP932 bytes. It must be taken over the whole list before the
// first line is written, so that all the groups share the same columns.
struct TWidths
{
    qsizetype Text = 0, Unit = 0, Code = 0, Name = 0, MasterUnit = 0;
    explicit TWidths(const std::vector<TFinding> &findings)
    {
        for (const TFinding &f : findings) {
            Text = std::max(Text, Width(f.Text));
            Unit = std::max(Unit, Width(f.Unit));
            Code = std::max(Code, Width(f.Code));
            Name = std::max(Name, Width(f.MasterName));
            MasterUnit = std::max(MasterUnit, Width(f.MasterUnit));
        }
    }
};

// The master checks' columns: the item, its unit and what the master holds.
void WriteMasterColumns(QStringList &log, std::vector<TFinding> findings, bool rows)
{
    Sort(findings);
    const TWidths w(findings);
    const QString indent = rows ? QStringLiteral("      ") : QStringLiteral("    ");
    // The 6 covers what stands between the columns: four single spaces and the full-width bar,
    // which counts 2.
    const QString dashes =
        indent + QString(int(w.Text + w.Unit + w.Code + w.Name + w.MasterUnit + 6), u'-');
    const auto item = [&](const TFinding &f) -> QString {
        // The code comes last and is not padded, so lines have no trailing blanks after it.
        return indent + Pad(f.Text, w.Text) + u' ' + Pad(f.Unit, w.Unit) + u' ' + u'｜' +
               Pad(f.MasterName, w.Name) + u' ' + Pad(f.MasterUnit, w.MasterUnit) + u' ' + f.Code;
    };
    QString path, sheet;
    bool first = true, open = false;
    for (const TFinding &f : findings) {
        const bool newPath = first || f.Path != path;
        // For rows a new path counts as a new sheet too, so each path starts with a sheet heading
        // of its own.
        const bool newSheet = rows && (newPath || f.Sheet != sheet);
        if (rows) {
            // Closes the table of the previous sheet; open is still false before the first one, so
            // no line of dashes stands at the top.
            if ((newPath || newSheet) && open)
                log << dashes;
            if (newPath)
                log << QStringLiteral("  ") + f.Path;
            if (newSheet) {
                // The padding puts the bar of the heading over the bar of the items: both stand
                // after Text + Unit + 8 bytes, counting indent, brackets and spaces. A sheet name
                // wider than the two columns pushes it to the right.
                log << QStringLiteral("    【") + f.Sheet + QStringLiteral("】") +
                           QString(std::max<qsizetype>(w.Text + w.Unit - Width(f.Sheet), 0), u' ') +
                           QStringLiteral("｜【マスタ】");
                open = true;
            }
        } else if (newPath) {
            if (!first)
                log << dashes;
            log << QStringLiteral("  ") + f.Path;
            // The bracketed word takes 10 bytes, and the item lines have two single spaces before
            // their bar, hence the 8. Heading and items both reach the bar after Text + Unit + 6
            // bytes.
            log << QStringLiteral("    【ツリー】") +
                       QString(std::max<qsizetype>(w.Text + w.Unit - 8, 0), u' ') +
                       QStringLiteral("｜【マスタ】");
            open = true;
        }
        log << item(f);
        path = f.Path;
        sheet = f.Sheet;
        first = false;
    }
    // Closes the last table, which no following heading does.
    if (open)
        log << dashes;
}

// The year checks' columns: the code, the item and its unit.
void WriteYearColumns(QStringList &log, std::vector<TFinding> findings, bool rows)
{
    Sort(findings);
    const TWidths w(findings);
    const QString indent = rows ? QStringLiteral("      ") : QStringLiteral("    ");
    // The 2 stands for the single spaces between the three columns.
    const QString dashes = indent + QString(int(w.Code + w.Text + w.Unit + 2), u'-');
    QString path, sheet;
    bool first = true, open = false;
    for (const TFinding &f : findings) {
        const bool newPath = first || f.Path != path;
        const bool newSheet = rows && (newPath || f.Sheet != sheet);
        if (rows) {
            // The same closing rule as in WriteMasterColumns: dashes end a sheet's table before
            // the next path or sheet heading.
            if ((newPath || newSheet) && open)
                log << dashes;
            if (newPath)
                log << QStringLiteral("  ") + f.Path;
            if (newSheet) {
                log << QStringLiteral("    【") + f.Sheet + QStringLiteral("】");
                open = true;
            }
        } else if (newPath) {
            // Tree listings have no sheet level, so the path alone opens and closes a table.
            if (!first)
                log << dashes;
            log << QStringLiteral("  ") + f.Path;
            open = true;
        }
        // The unit is the last column and needs no padding.
        log << indent + Pad(f.Code, w.Code) + u' ' + Pad(f.Text, w.Text) + u' ' + f.Unit;
        path = f.Path;
        sheet = f.Sheet;
        first = false;
    }
    if (open)
        log << dashes;
}

} // namespace

TChkRD::TChkRD(TDbZQ &db)
    : m_db(db)
{
}

// Defined here, where TData is complete, because destroying m_data needs its full definition.
TChkRD::~TChkRD() = default;

TChkRD::TData &TChkRD::Data()
{
    // Loads on first need and then keeps the tables, so a check run by itself works on the same
    // data as the one before it.
    if (!m_data)
        m_data = std::make_unique<TData>(m_db);
    return *m_data;
}

void TChkRD::RunChecks()
{
    m_log.clear();
    // Loaded anew even if tables are there, so a second run sees what was changed since, and the
    // cached master data starts empty for the current m_date.
    m_data = std::make_unique<TData>(m_db);
    // The order of the calls is the order of the sections in the log. The numbers 1 to 8 passed to
    // Progress follow it.
    CheckDuplicateCodes();
    CheckTreeNameChars();
    CheckRowNameChars();
    CheckTreeMaster();
    CheckRowMaster();
    CheckPriceSheetInput();
    CheckTreeYear();
    CheckRowYear();
    // Set after each full run, with findings or without.
    m_db.Modified = true;
}

void TChkRD::CheckDuplicateCodes()
{
    // Called for its effect: the lines below use m_data directly and need it filled. The other
    // checks begin the same way.
    Data();
    struct TKind
    {
        // First holds the index of the first row of each code, and Copied tells whether that row
        // is already listed among the duplicates.
        QString Name;
        std::map<QString, size_t> First; // code → its first row
        std::map<QString, bool> Copied;
        std::vector<TFinding> Duplicates;
    };
    TKind kinds[2] = {{QStringLiteral("スペシャルコード"), {}, {}, {}},
                      {QStringLiteral("Ｖコード"), {}, {}, {}}};
    const std::vector<TRow> &rows = m_data->Rows;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (Progress)
            Progress(1, int(i + 1), int(rows.size()));
        const TRow &r = rows[i];
        if (!r.Live || !IsSpecialItemCode(r.Code))
            continue;
        // Codes beginning with a capital V are counted as the second kind, other special codes as
        // the first.
        TKind &kind = kinds[r.Code.startsWith(u'V') ? 1 : 0];
        // emplace leaves an existing entry alone, so the index stays that of the first row, and
        // added is false for each repeat.
        const auto [it, added] = kind.First.emplace(r.Code, i);
        if (added)
            continue;
        const auto entry = [this](const TRow &row) {
            return m_data->RowEntry(row, QStringLiteral("[%1] %2").arg(row.Code, row.Text()));
        };
        // The first row turns out to be a duplicate only when the second appears, so it is added
        // then, and once. If rows 4, 9 and 12 share a code, row 9 adds the entries for 4 and 9,
        // and row 12 adds just its own.
        if (!kind.Copied[r.Code]) {
            kind.Copied[r.Code] = true;
            kind.Duplicates.push_back(entry(rows[it->second]));
        }
        kind.Duplicates.push_back(entry(r));
    }
    for (TKind &kind : kinds) {
        // A kind of code that the work does not use gets no section; one that is used without
        // repeats gets the line saying so.
        if (kind.First.empty())
            continue;
        m_log << QStringLiteral("*** %1の重複チェック ***").arg(kind.Name);
        Report(m_log, !kind.Duplicates.empty(),
               QStringLiteral("[%1の重複はありません]").arg(kind.Name),
               QStringLiteral("代価表で使用されている%"
                              "1に重複が見つかりました、次の工種の代価表を修正してください。")
                   .arg(kind.Name),
               [&] { WriteGrouped(m_log, kind.Duplicates, true); });
    }
}

void TChkRD::CheckTreeNameChars()
{
    Data();
    m_log << QStringLiteral("*** ツリーの名称／規格の正当性チェック ***");
    const std::vector<TFinding> found = m_data->ScanNodes(
        Progress, 2, [this](qint32 no, const TNode &n) -> std::optional<TFinding> {
            // One separator in either text is enough. Selection plays no part here, so unselected
            // items are checked as well.
            if (!n.Live || (!HasSeparatorChar(n.Name) && !HasSeparatorChar(n.Kika)))
                return std::nullopt;
            return m_data->NodeEntry(no, Tabs(n.Text()));
        });
    Report(m_log, !found.empty(), QStringLiteral("[名称／規格に問題はありません]"),
           QStringLiteral("ツリーで使用されている名称／規格に使用出来ないカンマが見つかりました、次"
                          "の工種を修正してください。"),
           [&] { WriteGrouped(m_log, found, false); });
}

void TChkRD::CheckRowNameChars()
{
    Data();
    m_log << QStringLiteral("*** 代価表の名称／規格の正当性チェック ***");
    const std::vector<TFinding> found =
        m_data->ScanRows(Progress, 3, [this](const TRow &r) -> std::optional<TFinding> {
            // Kika2 is tested along with the name and kika, and unselected rows are included.
            if (!r.Live || (!HasSeparatorChar(r.Name) && !HasSeparatorChar(r.Kika) &&
                            !HasSeparatorChar(r.Kika2)))
                return std::nullopt;
            return m_data->RowEntry(r, Tabs(r.Text()));
        });
    Report(m_log, !found.empty(), QStringLiteral("[名称／規格に問題はありません]"),
           QStringLiteral("代価表で使用されているレベル６の名称／規格に使用出来ないカンマが見つかり"
                          "ました、次の工種の代価表を修正してください。"),
           [&] { WriteGrouped(m_log, found, true); });
}

void TChkRD::CheckTreeMaster()
{
    Data();
    m_log << QStringLiteral("*** ツリーの名称／単位のマスタチェック ***");
    // Without a date there is no master to compare with, and the section ends after its heading.
    if (m_date.isEmpty())
        return;
    const std::vector<TFinding> found = m_data->ScanNodes(
        Progress, 4, [this](qint32 no, const TNode &n) -> std::optional<TFinding> {
            // Only selected items of levels 2 to 4 are compared.
            if (!n.Live || !n.Selected || n.Level < 2 || n.Level > 4)
                return std::nullopt;
            const TMstItmTRM *master = m_data->TreeMasterItem(n, m_date);
            // An item missing from the master is no finding here; absence is the subject of
            // CheckTreeYear.
            if (!master)
                return std::nullopt;
            const QString name = master->Str(trmMSYONAME).trimmed();
            const QString unit = master->Str(trmMSYOTANI).trimmed();
            // Blanks at either end do not count as a difference.
            if (name == n.Name.trimmed() && unit == n.Unit.trimmed())
                return std::nullopt;
            TFinding f = m_data->NodeEntry(no, Tabs(n.Text()));
            // The path is built from the raw names of the ancestors, so its tabs have to be
            // replaced separately from those of the text.
            f.Path = Tabs(f.Path);
            f.Unit = Tabs(n.Unit.trimmed());
            // The code shown is that of the master entry found, not the one stored in the item.
            f.Code = Tabs(master->Str(trmMSYOCODE).trimmed());
            f.MasterName = Tabs(name);
            f.MasterUnit = Tabs(unit);
            return f;
        });
    Report(m_log, !found.empty(), QStringLiteral("[名称／単位に問題はありません]"),
           QStringLiteral("ツリーで使用されている名称／単位がマスタと違う工種が見つかりました、次の"
                          "工種を確認してください。"),
           [&] { WriteMasterColumns(m_log, found, false); });
}

void TChkRD::CheckRowMaster()
{
    Data();
    m_log << QStringLiteral("*** 代価表の名称／単位のマスタチェック ***");
    if (m_date.isEmpty())
        return;
    const std::vector<TFinding> found =
        m_data->ScanRows(Progress, 5, [this](const TRow &r) -> std::optional<TFinding> {
            if (!r.Live || !r.Selected)
                return std::nullopt;
            const auto master = m_data->Material(r.Code, m_date);
            // A code without a valid master row is left to CheckRowYear; this check compares only
            // what both sides have.
            if (!master)
                return std::nullopt;
            // Kept in a variable, as each call of Unit parses the block again.
            const QString unit = r.Unit();
            if (r.Name.trimmed() == master->Name.trimmed() &&
                unit.trimmed() == master->Unit.trimmed())
                return std::nullopt;
            TFinding f = m_data->RowEntry(r, Tabs(r.Text()));
            f.Path = Tabs(f.Path);
            f.Unit = Tabs(unit);
            f.Code = Tabs(r.Code.trimmed());
            f.MasterName = Tabs(master->Name.trimmed());
            f.MasterUnit = Tabs(master->Unit.trimmed());
            return f;
        });
    Report(m_log, !found.empty(), QStringLiteral("[名称／単位に問題はありません]"),
           QStringLiteral("代価表で使用されている名称／単位がマスタと違う材料が見つかりました、次の"
                          "工種の代価表を確認してください。"),
           [&] { WriteMasterColumns(m_log, found, true); });
}

void TChkRD::CheckPriceSheetInput()
{
    Data();
    m_log << QStringLiteral("*** 代価表の入力チェック ***");
    // The rows with input, by sheet.
    QHash<qint32, bool> input;
    // Gathered once before the scan, so each item needs only a look-up. A row counts as input when
    // it is live and selected and neither its order nor its quantity is 0.
    for (const TRow &r : m_data->Rows)
        if (r.Live && r.Selected && r.Order != 0 && r.Quantity != 0)
            input.insert(r.Sheet, true);
    const std::vector<TFinding> found =
        m_data->ScanNodes(Progress, 6, [&](qint32 no, const TNode &n) -> std::optional<TFinding> {
            // Only selected items of level 4 with a calculation number other than 0 are expected
            // to have input.
            if (!n.Live || !n.Selected || n.Level != 4 || n.Calc == 0)
                return std::nullopt;
            // One live price breakdown sheet with input clears the item; an item with no such
            // sheet is a finding too. For a sheet without input rows, value returns false and
            // inserts nothing.
            for (const auto &[sheetNo, sheet] : m_data->Sheets)
                if (sheet.Connect == 0 && sheet.Tree == no && sheet.Live &&
                    sheet.Kind == skPriceBreakdown && input.value(sheetNo))
                    return std::nullopt;
            return m_data->NodeEntry(no, Tabs(n.Text()));
        });
    Report(m_log, !found.empty(), QStringLiteral("[代価表の入力に問題はありません]"),
           QStringLiteral(
               "代価表の入力がなされていない細別が見つかりました、次の工種を修正してください。"),
           [&] { WriteGrouped(m_log, found, false); });
}

void TChkRD::CheckTreeYear()
{
    Data();
    // Tested before the heading is written, so a check that does not apply leaves nothing in the
    // log.
    if (m_date.isEmpty() || m_data->System <= 200)
        return;
    m_log << QStringLiteral("*** ツリーの年度変換チェック ***");
    const std::vector<TFinding> found = m_data->ScanNodes(
        Progress, 7, [this](qint32 no, const TNode &n) -> std::optional<TFinding> {
            // The finding is the absence of a master entry. The look-up stands last in the
            // condition, so it runs only for items that pass the cheaper tests.
            if (!n.Live || !n.Selected || n.Level < 2 || n.Level > 4 || IsOPorYCode(n.Code) ||
                m_data->TreeMasterItem(n, m_date))
                return std::nullopt;
            TFinding f = m_data->NodeEntry(no, Tabs(n.Text()));
            f.Path = Tabs(f.Path);
            f.Unit = Tabs(n.Unit.trimmed());
            // There is no master entry to take the code from, so the item's own is shown.
            f.Code = Tabs(n.Code.trimmed());
            return f;
        });
    Report(m_log, !found.empty(), QStringLiteral("[ツリーの年度変換に問題はありません]"),
           QStringLiteral("ツリーで使用されている工種において当該年度のマスタに存在しない工種が見つ"
                          "かりました、次の工種を確認してください。"),
           [&] { WriteYearColumns(m_log, found, false); });
}

void TChkRD::CheckRowYear()
{
    Data();
    // The same conditions as in CheckTreeYear, again ahead of the heading.
    if (m_date.isEmpty() || m_data->System <= 200)
        return;
    m_log << QStringLiteral("*** 代価表の年度変換チェック ***");
    const std::vector<TFinding> found =
        m_data->ScanRows(Progress, 8, [this](const TRow &r) -> std::optional<TFinding> {
            const QString code = r.Code.trimmed();
            // The test for an empty code must come before front is called below, which needs at
            // least one character.
            if (!r.Live || !r.Selected || r.Order == 0 || code.isEmpty())
                return std::nullopt;
            const QChar first = code.front().toUpper();
            // Codes beginning with V or W, in either case, are not looked up and not reported. The
            // untrimmed code is passed, as in CheckRowMaster, so answers cached there are used
            // again.
            if (first == u'V' || first == u'W' || m_data->Material(r.Code, m_date))
                return std::nullopt;
            TFinding f = m_data->RowEntry(r, Tabs(r.Text()));
            f.Path = Tabs(f.Path);
            f.Unit = r.Unit();
            f.Code = Tabs(code);
            return f;
        });
    Report(m_log, !found.empty(), QStringLiteral("[代価表の年度変換に問題はありません]"),
           QStringLiteral("代価表で使用されている材料において当該年度のマスタに存在しない材料が見つ"
                          "かりました、次の工種の代価表を確認してください。"),
           [&] { WriteYearColumns(m_log, found, true); });
}

} // namespace zq
