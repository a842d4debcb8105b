#include "costcalc/unitprice/SekPaKbn.h"

#include "controls/VstTree.h"
#include "costcalc/unitprice/CalPItemLook.h"
#include "database/DbTblTool.h"
#include "database/DbTypes.h"
#include "database/MasterTables.h"
#include "database/MyQry.h"
#include "formula/rules/CorrectionRules.h"
#include "formula/rules/ItemCodes.h"
#include "foundation/DateUtil.h"
#include "foundation/Labels.h"
#include "foundation/LibNumber.h"
#include "foundation/LibText.h"
#include "foundation/TreeRecords.h"
#include "foundation/XMLTag.h"

#include <algorithm>

namespace zq::unitprice {

namespace {

const QString kBlock = QStringLiteral("%blst_data");
const QString kZZ = QStringLiteral("%st_zsflg");
const QString kSFlg = QStringLiteral("%st_sflg");
const QString kKanrihi = QStringLiteral("%st_kanrihi");

QString ZsKey(int n)
{
    return QString::asprintf("%%st_zs%d", n);
}

TXMLNode *FindBlock(const TXMLTag &doc)
{
    TXMLNode *root = doc.FindRoot();
    return root ? doc.FindNode(root, {kBlock}) : nullptr;
}

// Flags 9 to 12 of a class allow it for the aggregation kinds 0 to 3.
bool AllowedFor(const QString &code, int aggregationKind)
{
    if (aggregationKind < 0 || aggregationKind > 3)
        return false;
    return FindKanrihi(code).Flags[size_t(9 + aggregationKind)] == 1;
}

bool InColumns(int n)
{
    return n >= 1 && n <= kZZColumns;
}

} // namespace

TKanrihiList LoadKanrihiList(TDbTblTool &tool, int systemKubn, const QString &jichitaiCode,
                             const QString &gyomuKubn, const QString &masterDate,
                             int aggregationKind)
{
    TKanrihiList list;
    {
        TPooledQuery q(tool);
        TTblMKH classes(tool.Database);
        q->GetSQL() = {
            QStringLiteral("Select * from ") + CheckedTableName(classes.TableName()),
            QStringLiteral("Where (SYSTEMKUBN     = :prmSYSTEMKUBN)"),
            QStringLiteral("And   (JICHITAICODE   = :prmJICHITAICODE)"),
            QStringLiteral("And   (GYOMUKUBN      = :prmGYOMUKUBN)"),
            QStringLiteral("And   (STARTYMD      <= :prmSTARTYMD)"),
            QStringLiteral("And   (QUITYMD       >= :prmQUITYMD)"),
            QStringLiteral("And   (KANRIHIDSPKUBN = :prmKANRIHIDSPKUBN)"),
            QStringLiteral("ORDER BY SYSTEMKUBN,JICHITAICODE,GYOMUKUBN,STARTYMD,KANRIHIORDER, "
                           "SETTEINO")};
        const QString key = ToMasterYmd(masterDate);
        q->ParamByName(QStringLiteral("prmSYSTEMKUBN")).SetAsSmallint(qint16(systemKubn));
        q->ParamByName(QStringLiteral("prmJICHITAICODE")).SetAsString(jichitaiCode);
        q->ParamByName(QStringLiteral("prmGYOMUKUBN"))
            .SetAsSmallint(qint16(StrToIntSafe(gyomuKubn)));
        q->ParamByName(QStringLiteral("prmSTARTYMD")).SetAsString(key);
        q->ParamByName(QStringLiteral("prmQUITYMD")).SetAsString(key);
        q->ParamByName(QStringLiteral("prmKANRIHIDSPKUBN")).SetAsSmallint(1);
        q->Open();
        for (q->First(); !q->Eof(); q->Next()) {
            QString code = q->FieldByName(QStringLiteral("KANRIHIKUBN")).AsString().trimmed();
            if (code == u"*")
                code.clear();
            if (!AllowedFor(code, aggregationKind))
                continue;
            const QString name = q->FieldByName(QStringLiteral("KANRIHINAME")).AsString().trimmed();
            list.push_back({code, int(list.size()), name});
        }
        q->Close();
    }
    if (list.empty())
        list.push_back({QString(), 0, QStringLiteral("空白:上位レベルの区分に従う")});
    return list;
}

// ---------------------------------------------------------------- set-up

void TSekPaKbn::Setup(TDbTblTool &tool, const TSekPaKbnDesign &design, const TTrObj *treeNode,
                      TVstNode *parent, const TVstTree &levelView)
{
    const int kind = treeNode ? treeNode->TrSyukei.Kind : 0;
    Setup(design,
          LoadKanrihiList(tool, design.SystemKubn, design.JichitaiCode, design.GyomuKubn,
                          design.MasterDate, kind),
          treeNode, parent, levelView);
}

void TSekPaKbn::Setup(const TSekPaKbnDesign &design, TKanrihiList classes, const TTrObj *treeNode,
                      TVstNode *parent, const TVstTree &levelView)
{
    m_design = design;
    Classes = std::move(classes);
    Parent = parent;
    Rows.clear();
    HeaderName.clear();
    HeaderKika.clear();
    HeaderTani.clear();
    if (const TSbtItem *p = ItemOf(parent)) {
        HeaderName = p->Sub.Name;
        HeaderKika = p->Sub.Kika;
        HeaderTani = p->Sub.Tani;
    } else if (treeNode) {
        HeaderName = treeNode->TrNam;
        HeaderKika = treeNode->TrKika;
        HeaderTani = treeNode->TrTani;
    }
    const int count = parent ? parent->ChildCount() : levelView.TopCount();
    for (int i = 0; i < count; ++i) {
        TVstNode *node = parent ? parent->Child(i) : levelView.TopNode(i);
        TSbtItem *item = ItemOf(node);
        if (!item)
            continue;
        TSekPaKbnRow row;
        row.Node = node;
        row.Item = item;
        row.Name = AppendSlashNote(item->Sub.Name, item->Sub.Kika);
        LoadRow(row);
        Rows.push_back(std::move(row));
    }
    ArrangeNumbers();
}

bool TSekPaKbn::Updated(const TSbtItem &item) const
{
    return m_design.KojiUpCount > 0 && item.ZryLock;
}

void TSekPaKbn::LoadRow(TSekPaKbnRow &row)
{
    const TXMLTag &doc = row.Item->Body;
    TXMLNode *block = FindBlock(doc);
    QString kanrihi;
    if (block) {
        row.ZZ = doc.ReadString(block, kZZ);
        for (int k = 1; k <= kZZColumns; ++k) {
            const int c = doc.ReadInteger(block, ZsKey(k), 0);
            if (InColumns(c))
                row.Z[size_t(c - 1)].Checked = true;
        }
        row.SFlg.Checked = doc.ReadBool(block, kSFlg);
        kanrihi = doc.ReadString(block, kKanrihi);
    }
    const auto it = std::find_if(Classes.begin(), Classes.end(),
                                 [&kanrihi](const TKanrihiItem &c) { return c.Code == kanrihi; });
    row.ClassPosition = it != Classes.end() ? it->Position : 0;
    row.ClassEnabled = !Updated(*row.Item);
}

void TSekPaKbn::ArrangeNumbers()
{
    // 1: the numbers as stored, the first holder of a number keeping it.
    TZZList entries;
    std::vector<bool> taken(1, true); // index 0 is never a number
    auto isTaken = [&taken](int n) { return n < int(taken.size()) && taken[size_t(n)]; };
    auto take = [&taken](int n) {
        if (n >= int(taken.size()))
            taken.resize(size_t(n) + 1);
        taken[size_t(n)] = true;
    };
    for (int r = 0; r < int(Rows.size()); ++r) {
        TSekPaKbnRow &row = Rows[size_t(r)];
        if (!IsSyozappiCode(row.Item->Sub.Code)) {
            row.ZZ.clear();
            continue;
        }
        const int n = StrToIntSafe(row.ZZ);
        if (n <= 0 || isTaken(n)) {
            entries.push_back({n, 0, r});
        } else {
            entries.push_back({n, n, r});
            take(n);
        }
    }
    // 2: only material prices can be supplied.
    for (TSekPaKbnRow &row : Rows) {
        if (!IsZairyoPriceCode(row.Item->Sub.Code))
            row.SFlg.Disable();
        else if (Updated(*row.Item))
            row.SFlg.Locked = true;
    }
    // 3: free numbers for the rest; an item is never in its own base.
    for (TZZItem &e : entries) {
        if (e.Assigned == 0) {
            int j = 1;
            while (isTaken(j))
                ++j;
            e.Assigned = j;
            take(j);
            Rows[size_t(e.Row)].ZZ = QString::number(j);
        }
        if (InColumns(e.Assigned))
            Rows[size_t(e.Row)].Z[size_t(e.Assigned - 1)].Disable();
    }
    // 4, 5: a renumbered cost keeps the rows that named its stored number.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TZZItem &a, const TZZItem &b) { return a.Assigned < b.Assigned; });
    for (TSekPaKbnRow &row : Rows)
        for (int i = 1; i <= kZZColumns; ++i) {
            TSekPaKbnCell &cell = row.Z[size_t(i - 1)];
            const auto e = std::find_if(entries.begin(), entries.end(),
                                        [i](const TZZItem &x) { return x.Assigned == i; });
            if (e == entries.end())
                cell.Disable();
            else if (cell.Enabled && InColumns(e->Entered) && row.Z[size_t(e->Entered - 1)].Checked)
                cell.Checked = true;
        }
    // 6: the base of an updated cost stays as it is in the updated rows.
    for (const TZZItem &e : entries) {
        if (!InColumns(e.Assigned) || !Updated(*Rows[size_t(e.Row)].Item))
            continue;
        for (TSekPaKbnRow &row : Rows)
            if (Updated(*row.Item) && row.Z[size_t(e.Assigned - 1)].Enabled)
                row.Z[size_t(e.Assigned - 1)].Locked = true;
    }
}

// ---------------------------------------------------------------- OK and store

QString TSekPaKbn::CycleMessage()
{
    return QStringLiteral("諸雑費の設定が循環参照しています。確認してください。");
}

bool TSekPaKbn::CheckCycles()
{
    for (TSekPaKbnRow &row : Rows)
        row.Resolved = row.ZZ.trimmed().isEmpty();
    for (int pass = 0; pass < 6; ++pass) {
        bool open = false;
        for (size_t q = 0; q < Rows.size(); ++q) {
            TSekPaKbnRow &row = Rows[q];
            if (row.Resolved)
                continue;
            const int n = StrToIntSafe(row.ZZ);
            bool held = false;
            if (InColumns(n))
                for (size_t r = 0; r < Rows.size() && !held; ++r)
                    held = r != q && !Rows[r].Resolved && Rows[r].Z[size_t(n - 1)].Checked;
            row.Resolved = !held;
            open = open || held;
        }
        if (!open)
            break;
    }
    return std::all_of(Rows.begin(), Rows.end(), [](const TSekPaKbnRow &r) { return r.Resolved; });
}

void TSekPaKbn::Store()
{
    for (TSekPaKbnRow &row : Rows) {
        TSbtItem &item = *row.Item;
        TXMLTag &doc = item.Body;
        TXMLNode *block = doc.ForceNode(doc.ForceRoot(), {kBlock});
        doc.WriteStringOrDelete(block, row.ZZ, kZZ);
        for (int i = 1; i <= kZZColumns; ++i) {
            if (row.Z[size_t(i - 1)].Checked)
                doc.WriteInteger(block, i, ZsKey(i));
            else
                doc.DeleteNode(block, {ZsKey(i)});
        }
        if (row.SFlg.Checked)
            doc.WriteString(block, QStringLiteral("1"), kSFlg);
        else
            doc.DeleteNode(block, {kSFlg});
        const int position = std::clamp(row.ClassPosition, 0, int(Classes.size()) - 1);
        const QString code = Classes.empty() ? QString() : Classes[size_t(position)].Code;
        doc.WriteStringOrDelete(block, code, kKanrihi);
        item.Sub.kanrihikbn = code;
        ReadKomkItem(doc, nullptr, item.Komk);
    }
}

void StoreSekPaKbn(TDbTblTool &tool, const TSekPaKbnDesign &design, const TTrObj *treeNode,
                   TVstNode *parent, const TVstTree &levelView)
{
    TSekPaKbn model;
    model.Setup(tool, design, treeNode, parent, levelView);
    model.Store();
}

} // namespace zq::unitprice
