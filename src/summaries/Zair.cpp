/*
 * Collects the materials of the tallied items and sums them by key. TZairRows::Load walks the tree
 * with a TZairLoad visitor, which makes the row objects, owned by one vector, and enters pointers
 * to them in up to three lists, one per method. Each list is then sorted by its method's ZairKey.
 * Lines runs once over a sorted list and folds neighbouring rows with equal keys into one line, so
 * it depends on that sort. The summing method is kept with the design through ReadZairMethod and
 * WriteZairMethod.
 */
#include "summaries/Zair.h"

#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "foundation/Cp932.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/LibText.h"
#include "foundation/SheetKinds.h"
#include "foundation/XMLTag.h"
#include "mainwindow/VstDisp.h"
#include "summaries/PriceRows.h"
#include "summaries/TallyWalk.h"

#include <algorithm>

namespace zq::summaries {

namespace {

// The rounding list kind of the group rows.
// Unit-quantity row flag 29: the row takes a 有無 (volume exists) entry.
constexpr int kVolExistFlag = 29;
const QString kMethodItem = QStringLiteral("%editsummode");

// The last argument makes leftJustified cut longer text as well as fill shorter text. Every key
// part thus has a fixed width, and the parts after it line up in all keys.
QString Padded(const QString &text, int length)
{
    return text.leftJustified(length, u' ', true);
}

// Zero filling makes text order agree with number order: 2 becomes 00000002 and goes before
// 00000010, where plain "2" would follow "10".
QString CodeText(int count)
{
    return QStringLiteral("%1").arg(count, 8, 10, QChar(u'0'));
}

// The code sits in the calculation block of the row's stored tag text; a block without a root or
// without that node gives an empty code.
QString MaterialCode(const QString &block)
{
    TXMLTag doc;
    TagTextToDoc(block, doc);
    TXMLNode *root = doc.FindRoot();
    TXMLNode *calc = root ? doc.FindNode(root, {QStringLiteral("%blcalc")}) : nullptr;
    return calc ? doc.ReadString(calc, QStringLiteral("%zcd")) : QString();
}

// Holds references to the tables, options and lists of the running load, so it must not outlive
// that call. The counters and names carry the current branch from one visited node to the next.
class TZairLoad : public ITallyVisitor
{
public:
    TZairLoad(TVstDisp &tree, TTblSLW &sheets, TTblTLW &rows, const TZairOptions &options,
              std::vector<std::unique_ptr<TZryObj>> &all, std::vector<TZryObj *> &work,
              std::vector<TZryObj *> &workType, std::vector<TZryObj *> &kinds,
              QStringList &withoutPer)
        : m_tree(tree)
        , m_sheets(sheets)
        , m_rows(rows)
        , m_options(options)
        , m_all(all)
        , m_work(work)
        , m_workType(workType)
        , m_kinds(kinds)
        , m_withoutPer(withoutPer)
    {
    }

    // Relies on group nodes being visited before what lies under them, since an item takes its
    // names and codes from the groups seen last. Levels outside 1 to 4 make no row.
    void Visit(TVstNode *node, TTrObj &record, TTblTRW &row) override
    {
        const int level = record.TrLvl;
        if (level >= 1 && level <= 3) {
            if (record.TrNo == 0)
                return;
            // The counters run on through the whole walk and are not reset under a new parent. If
            // the first level 1 group holds two level 2 groups, the first one of the next gets 3,
            // so Code2 alone tells work types apart in the key.
            ++m_counts[level - 1];
            m_names[level - 1] = row.GetString(trwMSYONAME);
            // Names of deeper levels belong to the branch just left; without clearing, a row
            // directly under this group would carry them.
            for (int deeper = level; deeper < 3; ++deeper)
                m_names[deeper].clear();
            TZryObj &group = Add(level, node, record, row);
            InitMarume(skDesignSummary, group.Marume);
            // A level 2 group enters the lists of Kosy and Syub, levels 1 and 3 only that of Syub.
            // The Koji list receives no groups at all.
            if (level == 2)
                m_workType.push_back(&group);
            m_kinds.push_back(&group);
        } else if (level == 4) {
            VisitItem(node, record, row);
        }
    }

private:
    // Returns a reference to the heap object, not to the vector slot, so it and the pointers in
    // the lists stay valid while m_all grows.
    TZryObj &Add(int kind, TVstNode *node, const TTrObj &record, TTblTRW &row)
    {
        auto obj = std::make_unique<TZryObj>();
        obj->Kind = kind;
        obj->Node = node;
        obj->TrObj.TrNo = record.TrNo;
        obj->TrObj.TrLvl = record.TrLvl;
        obj->TrObj.TrNam = row.GetString(trwMSYONAME);
        obj->TrObj.TrKika = row.GetString(trwMSYOKIKA);
        obj->TrObj.TrTani = row.GetString(trwMSYOTANI);
        obj->Name1 = m_names[0];
        obj->Name2 = m_names[1];
        obj->Name3 = m_names[2];
        obj->Code1 = CodeText(m_counts[0]);
        obj->Code2 = CodeText(m_counts[1]);
        obj->Code3 = CodeText(m_counts[2]);
        m_all.push_back(std::move(obj));
        return *m_all.back();
    }

    void AddToAll(TZryObj &obj)
    {
        m_work.push_back(&obj);
        m_workType.push_back(&obj);
        m_kinds.push_back(&obj);
    }

    // An item makes one kind 5 row for each material taken, or a single kind 4 row that stands for
    // the item itself when it has no price sheet to read.
    void VisitItem(TVstNode *node, TTrObj &record, TTblTRW &row)
    {
        TMarume rounding;
        InitMarume(skDesignSummary, rounding);
        ReadTrMarume(&record, rounding, row.GetString(trwTREEMARUME));
        // The item's names are copied from TrObj, which Add fills, so Add has to come first.
        auto fill = [&](TZryObj &obj) {
            obj.Marume = rounding;
            obj.ItemRoundKind = rounding.A.Kind;
            obj.ItemRoundDigits = rounding.A.Digits;
            obj.ItemName = obj.TrObj.TrNam;
            obj.ItemKika = obj.TrObj.TrKika;
            obj.ItemUnit = obj.TrObj.TrTani;
            obj.ItemQty = row.GetFloat(trwKONKCALCNUM);
        };
        bool sheets = false;
        const bool priced = m_tree.GetDaikaLs(node) != nullptr;
        if (priced) {
            m_sheets.SelectIndex(1);
            // Both ends of the range are the same key, so it holds just this item's sheets, and
            // only their presence is asked. The range is cancelled before ForEachPriceRow gets the
            // same table.
            m_sheets.SetRange({0, record.TrNo}, {0, record.TrNo});
            m_sheets.First();
            sheets = !m_sheets.Eof();
            m_sheets.CancelRange();
            bool noPer = false;
            // The materials take no conversion of the item: their own rule and total rounding.
            const TTrCnvMarume none;
            ForEachPriceRow(m_sheets, m_rows, record.TrNo, none, rounding, {false},
                            [&](TPriceRow &price) {
                                // The return leaves only this callback, so the row is dropped and
                                // the loop goes on. A dropped row does not count towards noPer
                                // either.
                                if (m_options.VolExist && m_rows.GetFlag(kVolExistFlag) == 1 &&
                                    m_rows.GetSmallint(tlwKONKVOLEXIST) == 0)
                                    return;
                                TZryObj &obj = Add(5, node, record, row);
                                fill(obj);
                                obj.HasPriceSheet = true;
                                obj.ListNo = price.SheetNo;
                                obj.Per = StrToFloatSafe(price.SheetPer);
                                obj.PerUnit = price.SheetUnit;
                                obj.ZairCode = MaterialCode(m_rows.GetString(tlwTANSLISTSANSIKI));
                                obj.ZairName = m_rows.GetString(tlwTANSLISTNAME);
                                obj.ZairKika = m_rows.GetString(tlwTANSLISTKIKA);
                                obj.ZairUnit = price.Unit;
                                obj.ZairQty = price.Calculated;
                                obj.ZairRoundKind = price.Rounding.G.Kind;
                                obj.ZairRoundDigits = price.Rounding.G.Digits;
                                // Collected over all the item's materials, so the item's name is
                                // listed once however many of them lack a per-quantity.
                                noPer = noPer || obj.Per == 0;
                                AddToAll(obj);
                            });
            if (noPer)
                m_withoutPer << row.GetString(trwMSYONAME);
        }
        // With sheets present the item gets no kind 4 row, even when every material row was left
        // out above. A priced item without any sheet goes on and is listed as itself.
        if (priced && sheets)
            return;
        TZryObj &obj = Add(4, node, record, row);
        fill(obj);
        // This flag makes Lines take the ZairRound pair set below instead of the item's own
        // rounding, unless the item's unit is a lump sum.
        obj.HasPriceSheet = priced;
        obj.ListNo = 0;
        obj.ZairName = obj.ItemName;
        obj.ZairKika = obj.ItemKika;
        obj.ZairUnit = obj.ItemUnit;
        obj.ZairRoundKind = 0;
        obj.ZairRoundDigits = -1;
        AddToAll(obj);
    }

    TVstDisp &m_tree;
    TTblSLW &m_sheets;
    TTblTLW &m_rows;
    const TZairOptions &m_options;
    std::vector<std::unique_ptr<TZryObj>> &m_all;
    std::vector<TZryObj *> &m_work, &m_workType, &m_kinds;
    QStringList &m_withoutPer;
    int m_counts[3] = {0, 0, 0};
    QString m_names[3];
};

} // namespace

Extended TZryObj::Contribution() const
{
    // For a material with ZairQty 5 per 10 units and an item quantity of 20, the share is 5 × 20 /
    // 10 = 10. The zero test on Per has to come before the division.
    if (Kind == 4)
        return ItemQty;
    if (Kind != 5 || Per == 0)
        return 0;
    return ZairQty * ItemQty / Per;
}

QString TZairLine::ShownQuantity() const
{
    if (!HasQuantity)
        return QString();
    // Rounding is applied to the finished sum and only in the text; Quantity itself is left as
    // added up.
    return FormatRoundValue(RoundKind, RoundDigits, 0, Quantity, QStringLiteral("#,##0"), 0);
}

// Group rows have no material texts, so that part of their key is all blanks and sorts ahead of
// the materials with the same codes. This puts a group's line before its items. The lengths are
// 138 characters for Koji, 146 for Kosy and 162 for Syub.
QString ZairKey(const TZryObj &row, TZairMethod method)
{
    const QString material =
        Padded(row.ZairName, 40) + Padded(row.ZairKika, 90) + Padded(row.ZairUnit, 8);
    switch (method) {
    case TZairMethod::Koji:
        return material;
    case TZairMethod::Kosy:
        return Padded(row.Code2, 8) + material;
    case TZairMethod::Syub:
        break;
    }
    return Padded(row.Code1, 8) + Padded(row.Code2, 8) + Padded(row.Code3, 8) + material;
}

bool ZairKeyLess(const QString &a, const QString &b)
{
    // Load sorts by the same byte order but encodes the keys beforehand; the two must stay in
    // step.
    return Cp932Encode(a) < Cp932Encode(b);
}

void TZairRows::Load(TDbZQ &db, TVstDisp &tree, const TZairOptions &options)
{
    // The three lists point into m_rows, so all are emptied together. The First pointers of lines
    // made earlier end here as well.
    m_rows.clear();
    m_work.clear();
    m_workType.clear();
    m_kind.clear();
    ItemsWithoutPer.clear();
    TDbTblTool tool(&db);
    tool.SetWorkNo(db.WorkId());
    TPooledTable<TTblTRW> treeRows(tool, std::nullopt, true);
    TPooledTable<TTblSLW> sheets(tool, std::nullopt, true);
    TPooledTable<TTblTLW> rows(tool, std::nullopt, true);
    // Three of these arguments have the same type, so a swapped order would compile and fill the
    // wrong lists.
    TZairLoad load(tree, *sheets, *rows, options, m_rows, m_work, m_workType, m_kind,
                   ItemsWithoutPer);
    TTallyWalkOptions walk;
    walk.UntalliedBranch = TTallyPass::Jump;
    walk.UntalliedItem = TTallyPass::Skip;
    walk.NotPickedUp = TTallyPass::Skip;
    WalkTallied(tree, *treeRows, walk, load);
    const std::pair<TZairMethod, std::vector<TZryObj *> *> lists[] = {
        {TZairMethod::Koji, &m_work},
        {TZairMethod::Kosy, &m_workType},
        {TZairMethod::Syub, &m_kind}};
    for (const auto &[method, target] : lists) {
        std::vector<TZryObj *> &list = *target;
        // Each key is built and encoded once per row rather than in every comparison. The stable
        // sort leaves rows with equal keys in the order of the walk.
        std::vector<std::pair<QByteArray, TZryObj *>> keyed;
        keyed.reserve(list.size());
        for (TZryObj *row : list)
            keyed.emplace_back(Cp932Encode(ZairKey(*row, method)), row);
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        for (size_t i = 0; i < keyed.size(); ++i)
            list[i] = keyed[i].second;
    }
}

const std::vector<TZryObj *> &TZairRows::List(TZairMethod method) const
{
    switch (method) {
    case TZairMethod::Koji:
        return m_work;
    case TZairMethod::Kosy:
        return m_workType;
    case TZairMethod::Syub:
        break;
    }
    return m_kind;
}

// The row that opens a line gives it its texts, unit and rounding; later rows with the same key
// only add their quantity.
std::vector<TZairLine> TZairRows::Lines(TZairMethod method) const
{
    std::vector<TZairLine> lines;
    // Index of the latest line of each kind, from which the pane parents are taken; -1 until there
    // is one.
    int lastOfKind[6] = {-1, -1, -1, -1, -1, -1};
    int current = -1;
    QString previous;
    for (const TZryObj *row : List(method)) {
        const QString key = ZairKey(*row, method).trimmed();
        // The test for an empty result lets the first row open a line even if its trimmed key is
        // blank and so equals the initial previous.
        if (lines.empty() || key != previous) {
            previous = key;
            TZairLine line;
            line.Kind = row->Kind;
            line.First = row;
            line.GridRow = row->Kind > 1;
            // The unit tested is that of the tree node, not of the material, so the materials of a
            // lump-sum item take this rounding too. It goes before the other two choices.
            const bool lump = IsLumpSum(row->TrObj.TrTani);
            if (lump) {
                line.RoundKind = 2;
                line.RoundDigits = 0;
            } else if (row->HasPriceSheet) {
                line.RoundKind = row->ZairRoundKind;
                line.RoundDigits = row->ZairRoundDigits;
            } else {
                line.RoundKind = row->Marume.A.Kind;
                line.RoundDigits = row->Marume.A.Digits;
            }
            if (row->Kind == 2 || row->Kind == 3) {
                (row->Kind == 2 ? line.WorkType : line.Sort) = row->TrObj.TrNam;
                line.Unit = row->TrObj.TrTani;
                // A group shows a quantity only as a lump sum, and then it is 1; nothing is added
                // to it later.
                line.HasQuantity = lump;
                line.Quantity = lump ? 1 : 0;
            } else if (row->Kind >= 4) {
                line.Name = row->ZairName;
                line.Kika = row->ZairKika;
                line.Unit = row->ZairUnit;
                line.HasQuantity = true;
            }
            switch (method) {
            case TZairMethod::Koji:
                break;
            case TZairMethod::Kosy:
                // Work types stand at the pane's root and other lines under the latest work type,
                // or at the root when none came before.
                line.PaneParent = row->Kind == 2 ? -1 : lastOfKind[2];
                break;
            case TZairMethod::Syub:
                // Kinds 4 and 5 both hang under the latest kind 3 line, since min turns 5 into 4:
                // kind 2 looks at index 1, kind 3 at 2, kinds 4 and 5 at 3.
                line.PaneParent = row->Kind <= 1 ? -1 : lastOfKind[std::min(row->Kind, 4) - 1];
                break;
            }
            lines.push_back(line);
            // Set after PaneParent was worked out, so a line cannot become its own parent. The
            // clamp keeps the default Kind of -1 inside the array.
            lastOfKind[std::clamp(row->Kind, 0, 5)] = int(lines.size()) - 1;
            if (line.GridRow)
                current = int(lines.size()) - 1;
        }
        // Stands outside the block above so that the row which opened the line is counted as well.
        // An item or material line is always a grid row, so current is its own line here.
        if (row->Kind >= 4 && current >= 0)
            lines[size_t(current)].Quantity += row->Contribution();
    }
    return lines;
}

TZairMethod ReadZairMethod(TDbZQ &db)
{
    const int stored = StrToIntSafe(db.GetKeepState(kMethodItem));
    // Anything but 1 or 2, an absent entry included, falls back to Syub; a stored 3 arrives there
    // the same way.
    return stored == 1 || stored == 2 ? TZairMethod(stored) : TZairMethod::Syub;
}

void WriteZairMethod(TDbZQ &db, TZairMethod method)
{
    // The enumerator's number is what gets stored, so renumbering TZairMethod would change the
    // meaning of saved designs.
    db.SetKeepState(kMethodItem, QString::number(int(method)));
}

} // namespace zq::summaries
