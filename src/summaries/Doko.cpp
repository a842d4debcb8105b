/*
 * Builds a table of soil volumes per work, procurement and soil class, with sums and a balance for
 * each soil. Load collects tree nodes and their soil rows, sorts them, derives the columns in use,
 * drops entries that need no line, then computes volumes and the foot. These steps depend on each
 * other in that order, since columns come from the combination table and volumes are summed by
 * assigned column. The Accept methods change one entry and mark it modified, and Save writes
 * marked entries back into their XML text. Entries owns the objects, while Parent pointers between
 * them are plain pointers.
 */
#include "summaries/Doko.h"

#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "formula/Marume.h"
#include "foundation/Labels.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/SheetKinds.h"
#include "foundation/StationText.h"
#include "foundation/XMLTag.h"
#include "mainwindow/MainWork.h"
#include "mainwindow/VstDisp.h"
#include "summaries/PriceRows.h"
#include "summaries/TallyWalk.h"

#include <algorithm>
#include <cmath>

namespace zq {

namespace {

const QString kCalc = QStringLiteral("%blcalc");
const QString kChangeRate = QStringLiteral("%changerate");
const QString kUseRate = QStringLiteral("%userate");
const QString kRemark = QStringLiteral("%dokobiko");
const QString kNoOrder = QStringLiteral("00000000");
constexpr int kDokoKind = 0xf06000;

// Soil rows: flags 26 to 28 of TANSLISTDAT.
constexpr int kRowWorkFlag = 26, kRowSoilFlag = 27, kRowProcurementFlag = 28;

QString OrderPart(qint32 order)
{
    // Padded to eight digits so that comparing texts orders them like numbers. Order 0 becomes
    // 00000001, which leaves 00000000 for an unused depth and sorts a node before its children.
    return QStringLiteral("%1").arg(order + 1, 8, 10, QLatin1Char('0'));
}

QString Rate3(Extended x)
{
    return FormatRoundValue(1, 3, 0, x, QStringLiteral("#0"), 0);
}

QString Volume1(Extended x)
{
    return FormatRoundValue(1, 1, 0, x, QStringLiteral("#0"), 0);
}

// A text's number; a blank or a text that is no number reads as 0.
Extended Number(const QString &text)
{
    return StrToFloatSafe(text.trimmed());
}

// A parsed text with its calculation node. Calc points into Doc and so is usable only while the
// block lives; it stays null when the text has no such node, and Read then returns an empty text.
struct TBlock
{
    TXMLTag Doc;
    TXMLNode *Calc = nullptr;
    explicit TBlock(const QString &text)
    {
        Doc.SetTagText(text);
        if (TXMLNode *root = Doc.FindRoot())
            Calc = Doc.FindNode(root, {kCalc});
    }
    QString Read(const QString &name) { return Calc ? Doc.ReadString(Calc, name) : QString(); }
};

QString WithStoredValues(const QString &text, const TModObj &entry, bool rates)
{
    TXMLTag doc;
    // The stored text is parsed first and only these values are replaced, so whatever else it
    // holds is carried over. ForceRoot and ForceNode supply the nodes when the text has none yet.
    doc.SetTagText(text);
    TXMLNode *calc = doc.ForceNode(doc.ForceRoot(), {kCalc});
    if (rates) {
        doc.WriteString(calc, entry.ChangeRate, kChangeRate);
        doc.WriteString(calc, entry.UseRate, kUseRate);
    }
    doc.WriteString(calc, entry.Biko, kRemark);
    return doc.GetTagText();
}

// The walk over the tallied nodes: an entry per node, the soil rows below 細別 entries.
class TCollect : public ITallyVisitor
{
public:
    TCollect(TDokoModel &model, TDbTblTool &tool)
        : m_model(model)
        , m_sheets(tool, std::nullopt, true)
        , m_lines(tool, std::nullopt, true)
    {
        m_keys.fill(kNoOrder);
    }
    void Visit(TVstNode *, TTrObj &record, TTblTRW &rows) override
    {
        const int level = record.TrLvl;
        // The key and parent arrays are indexed by level, so anything outside 0 to 4 has to stop
        // here.
        if (level < 0 || level > 4)
            return;
        m_keys[size_t(level)] = OrderPart(rows.GetInteger(trwTREEORDER));
        // Clears the deeper parts left by the previous branch. A node of level 2 with order 4 sets
        // part 2 to 00000005 and parts 3 to 6 to zeros; otherwise it would inherit the position of
        // an earlier node's children.
        for (size_t i = size_t(level) + 1; i < m_keys.size(); ++i)
            m_keys[i] = kNoOrder;
        auto entry = std::make_unique<TModObj>();
        entry->Level = qint16(level);
        entry->TreeNo = record.TrNo;
        entry->ListNo = 0;
        entry->RowNo = 0;
        entry->Code = rows.GetString(trwMSYOCODE);
        entry->Name = rows.GetString(trwMSYONAME);
        entry->Kika = rows.GetString(trwMSYOKIKA);
        entry->Unit = rows.GetString(trwMSYOTANI);
        entry->DispFlag1 = qint16(rows.GetFlag(trfStandard));
        entry->DispFlag2 = qint16(rows.GetFlag(trfSpecial));
        entry->Key = m_keys;
        entry->ListKind = record.TrGrp;
        // The parent is the latest node visited one level up, which relies on the walk reaching a
        // node before its children.
        entry->Parent = level > 0 ? m_last[size_t(level - 1)] : nullptr;
        TBlock block(rows.GetString(trwTREESANSIKI));
        entry->Biko = block.Read(kRemark);
        TMarume rounding;
        if (level == 4) {
            InitMarume(kDokoKind, rounding);
            ReadTrMarume(&record, rounding, rows.GetString(trwTREEMARUME));
            entry->RoundKind = rounding.A.Kind;
            entry->RoundDigits = rounding.A.Digits;
            // Rounded here already, so the soil rows below take their shares from the rounded
            // quantity.
            entry->Quantity =
                RoundValue(rounding.A.Kind, rounding.A.Digits, rows.GetFloat(trwKONKCALCNUM));
            entry->SagyoKbn = rows.GetFlag(trfMaterialFlags);
            entry->DoshituKbn = rows.GetFlag(trfMaterialFlags + 1);
            entry->CyotatuKbn = rows.GetFlag(trfMaterialFlags + 2);
            entry->ChangeRate = block.Read(kChangeRate);
            entry->UseRate = block.Read(kUseRate);
        }
        // Taken before the move, which empties entry. The object itself stays at its address when
        // Entries grows or is sorted, so this pointer can serve as Parent.
        TModObj *item = entry.get();
        m_last[size_t(level)] = item;
        m_model.Entries.push_back(std::move(entry));
        if (level == 4)
            AddSoilRows(*item, rounding);
    }

private:
    void AddSoilRows(TModObj &item, const TMarume &itemRounding)
    {
        TPriceRowOptions options;
        options.CatchAllFromTotal = false;
        ForEachPriceRow(*m_sheets, *m_lines, item.TreeNo, TTrCnvMarume(), itemRounding, options,
                        [&](TPriceRow &price) { AddSoilRow(item, price); });
    }
    void AddSoilRow(TModObj &item, const TPriceRow &price)
    {
        // Reads the line table shared with ForEachPriceRow, so this must run inside its callback,
        // while the table stands on the row being reported.
        TTblTLW &line = *m_lines;
        auto entry = std::make_unique<TModObj>();
        // Level 5 marks a soil row. It has no tree number; RowNo is the key by which Save finds
        // its record.
        entry->Level = 5;
        entry->TreeNo = 0;
        entry->ListNo = price.SheetNo;
        entry->RowNo = price.RowNo;
        entry->Name = line.GetString(tlwTANSLISTNAME);
        entry->Kika = line.GetString(tlwTANSLISTKIKA);
        TBlock block(line.GetString(tlwTANSLISTSANSIKI));
        entry->Code = block.Read(QStringLiteral("%zcd"));
        entry->Unit = price.Unit;
        entry->ChangeRate = block.Read(kChangeRate);
        entry->UseRate = block.Read(kUseRate);
        entry->Biko = block.Read(kRemark);
        entry->SagyoKbn = line.GetFlag(kRowWorkFlag);
        entry->DoshituKbn = line.GetFlag(kRowSoilFlag);
        entry->CyotatuKbn = line.GetFlag(kRowProcurementFlag);
        entry->ListKind = 0x30000;
        entry->Parent = &item;
        // The item's own path plus the row's order in part 5 sorts the rows directly below their
        // item, in sheet order.
        entry->Key = item.Key;
        entry->Key[5] = OrderPart(line.GetInteger(tlwTANSLISTORDER));
        entry->Key[6] = kNoOrder;
        const TMarumeItem &total = price.Rounding.G;
        entry->RoundKind = total.Kind;
        entry->RoundDigits = total.Digits;
        // Per unit of the sheet: the row's share of the item's quantity; a lump sum keeps it.
        Extended quantity = price.Calculated;
        if (!IsLumpSum(price.SheetUnit)) {
            // A calculated 2 on a sheet per 10 units, with an item quantity of 50, gives 2 * 50 /
            // 10 = 10. A per that is blank, zero or no number gives 0 instead of a division by
            // zero.
            const Extended per = Number(price.SheetPer);
            quantity = per != 0 ? price.Calculated * item.Quantity / per : 0;
        }
        // An infinite or undefined quantity becomes 0 before it can reach rounding and the sums.
        entry->Quantity = std::isfinite(double(quantity))
                              ? RoundValue(total.Kind, total.Digits, quantity)
                              : Extended(0);
        m_model.Entries.push_back(std::move(entry));
    }

    TDokoModel &m_model;
    TPooledTable<TTblSLW> m_sheets;
    TPooledTable<TTblTLW> m_lines;
    std::array<QString, 7> m_keys;
    std::array<TModObj *, 5> m_last{};
};

} // namespace

QString DokoWorkClassName(int code)
{
    static const char16_t *const names[] = {u"　",     u"掘削", u"床堀", u"路体盛土", u"路床盛土",
                                            u"埋戻し", u"盛土", nullptr, nullptr,     u"不良土"};
    // Codes 7 and 8 have no name and give an empty text like codes out of range, whereas 0 gives a
    // full-width space.
    return code >= 0 && code <= 9 && names[code] ? QString::fromUtf16(names[code]) : QString();
}

QString DokoProcurementName(int code)
{
    static const char16_t *const names[] = {u"　", u"流用土", u"発生土", u"採取土", u"購入土"};
    return code >= 0 && code <= 4 ? QString::fromUtf16(names[code]) : QString();
}

QString DokoSoilClassName(int code)
{
    static const char16_t *const names[] = {u"　",       u"砂質土及び砂", u"粘性土",
                                            u"レキ質土", u"軟岩Ⅰ",        u"軟岩Ⅱ",
                                            u"中硬岩",   u"硬岩Ⅰ",        u"岩魂・玉石"};
    return code >= 0 && code <= 8 ? QString::fromUtf16(names[code]) : QString();
}

QString TModObj::OrderKey() const
{
    // Seven parts of equal width, so comparing whole keys compares level by level from the top.
    QString key;
    for (const QString &part : Key)
        key += part;
    return key;
}

bool TModObj::HasVolumes() const
{
    // Work 9 can have a column of its own but isn't computed as a row; it receives the remainders
    // of works 1 to 6.
    return (Level == 4 || Level == 5) && SagyoKbn >= 1 && SagyoKbn <= 6;
}

void TDokoModel::Load(TDbZQ &db, TVstDisp &tree)
{
    LoadData(db, tree);
    // Stable, so entries with equal keys keep the order of the walk. Only the owning pointers
    // move, and Parent stays valid.
    std::stable_sort(Entries.begin(), Entries.end(),
                     [](const auto &a, const auto &b) { return a->OrderKey() < b->OrderKey(); });
    InitComboOrder();
    CollectColumns();
    AssignColumns();
    // Runs after AssignColumns has removed the unlisted entries, so rates and volumes are worked
    // out just for what remains.
    for (const auto &entry : Entries)
        if (entry->HasVolumes())
            ComputeRow(*entry);
    UpdateFoot();
}

void TDokoModel::LoadData(TDbZQ &db, TVstDisp &tree)
{
    Entries.clear();
    // If no work attributes are read, both fields keep their previous values.
    if (const std::optional<TWorkAttributes> work = ReadOpenWork(db)) {
        RevisionCount = work->RevisionCount;
        RenkeiKubn = work->RenkeiKubn;
    }
    TDbTblTool tool(&db);
    tool.SetWorkNo(db.WorkId());
    TPooledTable<TTblTRW> rows(tool, std::nullopt, true);
    TCollect collect(*this, tool);
    TTallyWalkOptions options;
    options.UntalliedItem = TTallyPass::Jump;
    options.NotPickedUp = TTallyPass::Skip;
    options.MinLevel = 0;
    options.MaxLevel = 4;
    WalkTallied(tree, *rows, options, collect);
}

void TDokoModel::InitComboOrder()
{
    // Zero marks a combination that can't have a column; the permitted ones get 1 to 128, which is
    // their order from left to right. Work 3 with procurement 2 and soil 5 gets 16 + 8 * 1 + 5 =
    // 29. Works 1, 2, 5 and 9 are permitted with procurement 0 only, works 3, 4 and 6 with 1 to 4.
    ComboOrder.fill(0);
    for (int s = 1; s <= 8; ++s) {
        ComboOrder[size_t(Combo(1, 0, s))] = s;
        ComboOrder[size_t(Combo(2, 0, s))] = 8 + s;
        for (int p = 1; p <= 4; ++p) {
            ComboOrder[size_t(Combo(3, p, s))] = 16 + 8 * (p - 1) + s;
            ComboOrder[size_t(Combo(4, p, s))] = 48 + 8 * (p - 1) + s;
            ComboOrder[size_t(Combo(6, p, s))] = 80 + 8 * (p - 1) + s;
        }
        ComboOrder[size_t(Combo(5, 0, s))] = 112 + s;
        ComboOrder[size_t(Combo(9, 0, s))] = 120 + s;
    }
}

void TDokoModel::CollectColumns()
{
    ComboMet.fill(0);
    const auto order = [this](int work, int procurement, int soil) {
        // The codes come from stored flags, so they are checked before being used as an index. Out
        // of range counts as not permitted.
        if (work < 0 || work > 9 || procurement < 0 || procurement > 9 || soil < 0 || soil > 9)
            return 0;
        return ComboOrder[size_t(Combo(work, procurement, soil))];
    };
    for (const auto &e : Entries) {
        if (order(e->SagyoKbn, e->CyotatuKbn, e->DoshituKbn) == 0)
            continue;
        ComboMet[size_t(Combo(e->SagyoKbn, e->CyotatuKbn, e->DoshituKbn))] = 1;
        // A row of works 1 to 6 may leave a remainder, so the work 9 column of the same soil is
        // opened with it: work 3, procurement 2, soil 5 also marks work 9, procurement 0, soil 5.
        if (e->SagyoKbn >= 1 && e->SagyoKbn <= 6 && order(9, 0, e->DoshituKbn) != 0)
            ComboMet[size_t(Combo(9, 0, e->DoshituKbn))] = 1;
    }
    Columns.clear();
    for (int w = 0; w <= 9; ++w)
        for (int p = 0; p <= 9; ++p)
            for (int s = 0; s <= 9; ++s)
                if (ComboMet[size_t(Combo(w, p, s))])
                    Columns.push_back({w, s, p, ComboOrder[size_t(Combo(w, p, s))]});
    // The loops collect by work number, but the columns follow the combination order, in which
    // work 6 stands before work 5.
    std::stable_sort(Columns.begin(), Columns.end(),
                     [](const TDokoColumn &a, const TDokoColumn &b) { return a.Order < b.Order; });
    // Each soil class once, ascending. Its position here decides its line in the foot.
    std::vector<int> soils;
    for (const TDokoColumn &c : Columns)
        if (std::find(soils.begin(), soils.end(), c.Soil) == soils.end())
            soils.push_back(c.Soil);
    std::sort(soils.begin(), soils.end());
    Soils.clear();
    for (int s : soils)
        Soils << QString::number(s);
}

int TDokoModel::ColumnOf(int work, int procurement, int soil) const
{
    for (size_t i = 0; i < Columns.size(); ++i)
        if (Columns[i].Work == work && Columns[i].Procurement == procurement &&
            Columns[i].Soil == soil)
            return 10 + int(i);
    return -1;
}

int TDokoModel::SoilIndex(int soil) const
{
    // Counts from 1; an unknown soil gives 0, which the foot methods reject.
    return int(Soils.indexOf(QString::number(soil))) + 1;
}

void TDokoModel::AssignColumns()
{
    for (const auto &e : Entries) {
        if (e->Level != 4 && e->Level != 5)
            continue;
        const int work = e->SagyoKbn, procurement = e->CyotatuKbn, soil = e->DoshituKbn;
        if (work < 0 || work > 9 || procurement < 0 || procurement > 9 || soil < 0 || soil > 9 ||
            ComboOrder[size_t(Combo(work, procurement, soil))] == 0)
            continue;
        e->UseCol = ColumnOf(work, procurement, soil);
        if (e->UseCol < 0)
            continue;
        // An entry is listed if it is work 9 itself or if its remainder has a column.
        bool listed = work == 9;
        if (work >= 1 && work <= 6) {
            e->WasteCol = ColumnOf(9, 0, soil);
            listed = e->WasteCol >= 0;
        } else {
            e->WasteCol = -1;
        }
        if (!listed)
            continue;
        // Marks the whole chain upwards, so the headings above a listed row stay even though they
        // have no column of their own.
        for (TModObj *p = e.get(); p; p = p->Parent)
            p->Used = 1;
    }
    // No kept entry loses its Parent here, because its ancestors were marked along with it.
    std::erase_if(Entries, [](const auto &e) { return e->Used == 0; });
}

void TDokoModel::ComputeRow(TModObj &entry)
{
    // A blank rate takes the default for the work and soil class, while an entered 0 counts as a
    // rate and stays 0.
    const Extended change = !entry.ChangeRate.trimmed().isEmpty()
                                ? Number(entry.ChangeRate)
                                : Number(GetDokoDoryoRate(entry.SagyoKbn, entry.DoshituKbn));
    entry.ChangeRate = Rate3(change);
    const Extended use = !entry.UseRate.trimmed().isEmpty() ? Number(entry.UseRate) : 1;
    entry.UseRate = Rate3(use);
    // The volumes are computed from the rates as shown.
    const Extended c = Number(entry.ChangeRate), u = Number(entry.UseRate), q = entry.Quantity;
    entry.UseQty = Volume1(c * q * u);
    // Taken from the two rounded volumes, so use and remainder add up to the rounded total. Change
    // rate 1, quantity 100 and use rate 0.6 give 60 used and 40 left. A remainder of zero is left
    // blank.
    const Extended rest = Number(Volume1(c * q)) - Number(entry.UseQty);
    entry.WasteQty = rest != 0 ? Volume1(rest) : QString();
}

void TDokoModel::UpdateFoot()
{
    const int n = int(Columns.size());
    // One line per soil and one cell per column, rebuilt from scratch on each call so that a
    // changed entry isn't counted twice.
    m_footSums.assign(size_t(Soils.size()), std::vector<QString>(size_t(n)));
    const auto add = [&](int soilIndex, int col, const QString &text) {
        const int i = col - 10;
        // Also drops entries without a column, as -1 becomes -11 here.
        if (soilIndex < 1 || i < 0 || i >= n)
            return;
        QString &sum = m_footSums[size_t(soilIndex - 1)][size_t(i)];
        // Sums are kept as text; a cell still empty reads as 0, so the first addition needs no
        // special case.
        sum = FloatToPlainStr(Number(sum) + Number(text));
    };
    for (const auto &e : Entries) {
        if (!e->HasVolumes())
            continue;
        const int j = SoilIndex(e->DoshituKbn);
        add(j, e->UseCol, e->UseQty);
        add(j, e->WasteCol, e->WasteQty);
    }
    m_balances.clear();
    for (const auto &sums : m_footSums) {
        Extended balance = 0;
        for (int i = 0; i < n; ++i) {
            const TDokoColumn &c = Columns[size_t(i)];
            const Extended v = Number(sums[size_t(i)]);
            // Works 1, 2 and 9 add soil and work 5 takes it away; works 3, 4 and 6 take it away
            // only with procurement 1. With 100 under work 1, 30 under work 3 procurement 1, 20
            // under work 3 procurement 4 and 50 under work 5, the balance is 100 - 30 - 50 = 20.
            switch (c.Work) {
            case 1:
            case 2:
            case 9:
                balance += v;
                break;
            case 3:
            case 4:
            case 6:
                if (c.Procurement == 1)
                    balance -= v;
                break;
            case 5:
                balance -= v;
                break;
            default:
                break;
            }
        }
        m_balances << FloatToPlainStr(balance);
    }
}

QString TDokoModel::FootSum(int soilIndex, int col) const
{
    const int i = col - 10;
    if (soilIndex < 1 || soilIndex > int(m_footSums.size()) || i < 0 ||
        i >= int(m_footSums[size_t(soilIndex - 1)].size()))
        return {};
    return m_footSums[size_t(soilIndex - 1)][size_t(i)];
}

QString TDokoModel::Balance(int soilIndex) const
{
    return soilIndex >= 1 && soilIndex <= m_balances.size() ? m_balances[soilIndex - 1] : QString();
}

QString TDokoModel::AcceptChangeRate(TModObj &entry, const QString &typed)
{
    const QString text = typed.trimmed();
    // Clearing the field brings back the default rate for the entry's work and soil class.
    const Extended rate = !text.isEmpty()
                              ? Number(NormalizeNumText(text))
                              : Number(GetDokoDoryoRate(entry.SagyoKbn, entry.DoshituKbn));
    entry.ChangeRate = Rate3(rate);
    entry.Modified = 1;
    ComputeRow(entry);
    UpdateFoot();
    // Returns the rate as formatted, which can differ from what was typed.
    return entry.ChangeRate;
}

QString TDokoModel::AcceptUseRate(TModObj &entry, const QString &typed)
{
    const QString text = typed.trimmed();
    Extended rate = 1;
    if (!text.isEmpty()) {
        rate = Number(NormalizeNumText(text));
        // Written as a negated comparison so that an undefined number becomes 0 as well as a
        // negative one. The result lies between 0 and 1: 1.5 becomes 1, -0.2 becomes 0, and a
        // blank means 1.
        if (!(rate >= 0))
            rate = 0;
        rate = std::min<Extended>(rate, 1);
    }
    entry.UseRate = Rate3(rate);
    entry.Modified = 1;
    ComputeRow(entry);
    UpdateFoot();
    return entry.UseRate;
}

QString TDokoModel::AcceptRemark(TModObj &entry, const QString &typed)
{
    entry.Biko = typed;
    entry.Modified = 1;
    // A remark has no part in the volumes, so nothing is recomputed.
    return entry.Biko;
}

void TDokoModel::Save(TDbZQ &db)
{
    TDbTblTool tool(&db);
    tool.SetWorkNo(db.WorkId());
    TMyTransaction transaction(db);
    {
        TPooledTable<TTblTRW> tree(tool, std::nullopt, true);
        TPooledTable<TTblTLW> lines(tool, std::nullopt, true);
        // FindKey searches by the selected index, so index 0 is chosen before the record numbers
        // are looked up.
        tree->SelectIndex(0);
        lines->SelectIndex(0);
        for (const auto &e : Entries) {
            if (!e->Used || !e->Modified)
                continue;
            if (e->Level > 4) {
                // An entry whose record can't be found is passed over and stays marked as
                // modified.
                if (e->RowNo <= 0 || !lines->FindKey({e->RowNo}))
                    continue;
                lines->ReadRecord();
                // Starts from the text just read, not from one kept since loading, so other values
                // in the record aren't overwritten with old ones.
                const QString text =
                    WithStoredValues(lines->GetString(tlwTANSLISTSANSIKI), *e, true);
                lines->Edit();
                lines->SetString(tlwTANSLISTSANSIKI, text);
                lines->Post();
            } else {
                if (e->TreeNo <= 0 || !tree->FindKey({e->TreeNo}))
                    continue;
                tree->ReadRecord();
                const QString text =
                    WithStoredValues(tree->GetString(trwTREESANSIKI), *e, e->Level == 4);
                tree->Edit();
                tree->SetString(trwTREESANSIKI, text);
                tree->Post();
            }
            e->Modified = 0;
        }
    }
    // Both tables have left their scope by now, so they are released before the changes are
    // committed together.
    transaction.Commit();
    db.Modified = true;
}

} // namespace zq
