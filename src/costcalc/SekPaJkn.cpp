/*
 * Shows and stores labour, material and productivity corrections for a tree branch or a list of
 * items. SetupTree or SetupItems chooses the target and has Load merge the stored values into
 * m_shown. Check returns the first message for incomplete input, or an empty text. Write then goes
 * through the branch in the database or through the items in memory, and both ways end in
 * WriteValues, which changes one document. Set-up has to come first, as it decides the read-only
 * state and the target.
 */
#include "costcalc/SekPaJkn.h"

#include "costcalc/PriceSheets.h"
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/MasterTables.h"
#include "foundation/LibCSV.h"
#include "foundation/LibNumber.h"
#include "foundation/SheetKinds.h"
#include "foundation/XMLTag.h"
#include "mainwindow/MainWork.h"
#include "mainwindow/VstDisp.h"

#include <algorithm>
#include <functional>

namespace zq {

namespace {

const QString kBlock = QStringLiteral("%blst_data");
const QString kDefaultRule = QStringLiteral("02");

// Merges one further target's value: a difference empties the shown one for good.
template <class T, class Same> void Merge(std::optional<T> &shown, const T &value, Same same)
{
    // Once emptied, the value stays empty even if later targets agree again: 1.1, 1.3, 1.1 ends
    // empty.
    if (shown && !same(*shown, value))
        shown.reset();
}

bool SameFloat(Extended a, Extended b)
{
    return FloatEquals(a, b);
}

bool SameText(const QString &a, const QString &b)
{
    return a == b;
}

std::array<bool, 4> ClassesOf(const QString &flags)
{
    std::array<bool, 4> out{};
    // Flag positions are counted from 1 in the text and from 0 in the array.
    for (int i = 0; i < 4; ++i)
        out[size_t(i)] = FlagCharIs1(flags, i + 1);
    return out;
}

} // namespace

TLabourRule ParseLabourRule(const QString &text, TRRule_List &rules)
{
    // Field 0 is the rule code and field 1 the shift code. An empty or unknown rule code becomes
    // the default, while the shift code is kept as read, so the rule list must be filled before
    // this is called.
    TCSVList fields;
    fields.SetCSVText(text);
    TLabourRule rule{fields.ReadString(0, QString()), fields.ReadString(1, QString())};
    if (rule.Code.isEmpty() || !rules.Find(rule.Code))
        rule.Code = kDefaultRule;
    return rule;
}

void LoadShiftList(TRShift_DList &list, const QString &shiftCode, const QStringList &lines)
{
    list.ShiftCode = shiftCode;
    list.Clear();
    for (const QString &line : lines) {
        if (line.isEmpty())
            continue;
        TCSVList fields;
        fields.SetCSVText(line);
        TRShift_DItem *item = list.NewItem();
        // The first two fields are taken out as numbers, but the whole line is kept as well:
        // WriteValues stores Text again, so further fields survive a load and save unchanged.
        item->Group = fields.ReadInteger(0, 0);
        item->Row = fields.ReadInteger(1, 0);
        item->Text = line;
    }
    list.Sort();
}

TSekPaDesign ReadSekPaDesign(TDbZQ &db)
{
    TSekPaDesign design;
    // Without an open work, or without an attribute row below, the caller gets a default design
    // instead of an error.
    if (!IsWorkOpen(db))
        return design;
    TDbTblTool tool(&db);
    tool.SetWorkNo(db.WorkId());
    TPooledTable<TTblATW> attributes(tool, std::nullopt, true);
    attributes->First();
    if (attributes->Eof())
        return design;
    attributes->ReadRecord();
    design.RevisionCount =
        attributes->GetSmallint(attributes->IndexOfField(QStringLiteral("KOJIUPCOUNT")));
    const TXMLTag *doc = attributes->GetXML(atwKojiSansiki);
    TXMLNode *block = doc ? doc->FindNode(doc->FindRoot(), {kBlock}) : nullptr;
    design.RoumuRate2 = block ? doc->ReadFloat(block, QStringLiteral("%st_roumuhosei2")) : 0;
    return design;
}

// ---------------------------------------------------------------- set-up and loading

TSekPaJkn::TSekPaJkn(TSekPaJknKind kind)
    : m_kind(kind)
{
    // The rules are filled and sorted once here; loading, checking and writing all look codes up
    // in this list.
    AddLabourRules(m_rules);
    m_rules.Sort();
}

void TSekPaJkn::SetupTree(TDbZQ &db, TVstDisp &tree, TVstNode *node)
{
    m_db = &db;
    m_tree = &tree;
    m_node = node;
    m_items.clear();
    m_design = ReadSekPaDesign(db);
    TTrObj *record = tree.Record(node);
    // A node is locked only when the design has been revised and its record carries the lock;
    // either alone leaves it editable.
    m_readOnly = m_design.RevisionCount > 0 && record && record->TrLock;
    // Reset before the early returns, so a node without a record or row shows the design's second
    // rate and nothing of the node set up before.
    m_shown = {};
    m_shown.RoumuRate2 = m_design.RoumuRate2;
    if (!record)
        return;
    TDbTblTool tool(&db);
    tool.SetWorkNo(db.WorkId());
    TPooledTable<TTblTRW> rows(tool, std::nullopt, true);
    rows->SelectIndex(0);
    if (!rows->FindKey({record->TrNo}))
        return;
    rows->ReadRecord();
    if (!record->TrXml)
        record->TrXml = std::make_unique<TXMLTag>();
    // The record's document is refreshed from the table first, so the values shown are the stored
    // ones.
    record->TrXml->SetTagText(rows->GetString(trwTREESANSIKI));
    Load({record->TrXml.get()});
}

void TSekPaJkn::SetupItems(const TSekPaDesign &design, std::vector<ISekPaItem *> items)
{
    m_db = nullptr;
    // Write takes a null tree as the sign to work on the items. The items are held as plain
    // pointers and must outlive this set-up.
    m_tree = nullptr;
    m_node = nullptr;
    m_items = std::move(items);
    m_design = design;
    m_readOnly = false;
    std::vector<const TXMLTag *> docs;
    for (ISekPaItem *item : m_items) {
        // In a revised design, a single updated item makes the whole selection read-only.
        m_readOnly = m_readOnly || (design.RevisionCount > 0 && item->Updated());
        docs.push_back(&item->Document());
    }
    m_shown = {};
    m_shown.RoumuRate2 = design.RoumuRate2;
    Load(docs);
}

void TSekPaJkn::Load(const std::vector<const TXMLTag *> &docs)
{
    const bool rules = m_kind == TSekPaJknKind::Rules;
    for (size_t i = 0; i < docs.size(); ++i) {
        TFKomkItem k;
        ReadKomkItem(*docs[i], nullptr, k);
        const TLabourRule rule = ParseLabourRule(k.RoumuHoseiKbn, m_rules);
        // For rules the stored factor is converted before it is shown or compared; WriteValues
        // makes the opposite call, with false, before storing.
        const Extended bugakari =
            rules ? CorrectionFactor(true, k.BugakariHoseiRtu) : k.BugakariHoseiRtu;
        // The first document sets the values and the later ones can only empty them: rates 1.1,
        // 1.1, 1.3 keep 1.1 after the second and show nothing after the third. Shift lines and
        // class flags are taken from the first document without a comparison.
        if (i == 0) {
            if (rules) {
                m_shown.RuleCode = rule.Code;
                LoadShiftList(m_shifts, rule.ShiftCode, k.RoumuSch);
                m_shown.Classes = ClassesOf(k.BugakariHoseiKbn);
            }
            m_shown.RoumuRate = k.RoumuHoseiRtu;
            m_shown.ZairyoCoef = k.ZairyoHoseiKeisu;
            m_shown.Bugakari = bugakari;
            continue;
        }
        if (rules)
            Merge(m_shown.RuleCode, rule.Code, SameText);
        Merge(m_shown.RoumuRate, k.RoumuHoseiRtu, SameFloat);
        Merge(m_shown.ZairyoCoef, k.ZairyoHoseiKeisu, SameFloat);
        Merge(m_shown.Bugakari, bugakari, SameFloat);
    }
}

// ---------------------------------------------------------------- OK

QString TSekPaJkn::Check(const TSekPaJknInput &in) const
{
    // Plain settings and input with no part chosen have nothing to check. Otherwise the tests run
    // in order and the first failure is returned.
    if (m_kind != TSekPaJknKind::Rules || (!in.Labour && !in.Material && !in.Productivity))
        return {};
    auto &rules = const_cast<TRRule_List &>(m_rules);
    const TRRule_Item *rule = in.RuleCode.isEmpty() ? nullptr : rules.Find(in.RuleCode);
    if (in.Labour && !rule)
        return QStringLiteral("労務単価補正「規制」を選択してください。");
    // This has to follow the test above, which has already returned for Labour without a rule, so
    // rule is not null when it is read here.
    if (in.Labour && rule->UseSchedule && (m_shifts.ShiftCode.isEmpty() || m_shifts.Count() == 0))
        return QStringLiteral("労務単価補正「施工時間帯補正」を設定してください。");
    if (in.Material && FloatIsZero(in.ZairyoCoef))
        return QStringLiteral("材料単価補正「補正係数」を設定してください。");
    if (in.Productivity &&
        std::none_of(in.Classes.begin(), in.Classes.end(), [](bool b) { return b; }))
        return QStringLiteral("歩掛補正の対象区分を設定してください。");
    if (in.Productivity && FloatIsZero(in.Bugakari))
        return QStringLiteral("歩掛補正「補正係数」を設定してください。");
    return {};
}

void TSekPaJkn::WriteValues(TXMLTag &doc, const QString &code, const TSekPaJknInput &in) const
{
    // Plain settings are written straight into the block, and a part that is not chosen keeps its
    // stored value.
    if (m_kind == TSekPaJknKind::Plain) {
        TXMLNode *block = doc.ForceNode(doc.ForceRoot(), {kBlock});
        if (in.Labour)
            doc.WriteFloat(block, in.RoumuRate, QStringLiteral("%st_roumuhoseirtu"));
        if (in.Material)
            doc.WriteFloat(block, in.ZairyoCoef, QStringLiteral("%st_zairyohoseikeisu"));
        if (in.Productivity)
            doc.WriteFloat(block, in.Bugakari, QStringLiteral("%st_bugakarihoseirtu"));
        return;
    }
    auto &rules = const_cast<TRRule_List &>(m_rules);
    const TRRule_Item *rule = rules.Find(in.RuleCode);
    TFKomkItem k;
    // Without a known rule the labour fields stay unset, and the call at the end leaves the labour
    // part out even if it was chosen.
    if (rule) {
        TCSVList kbn;
        kbn << rule->Code;
        // A schedule rule X with shift code S is stored as "X,S", other rules as "X" alone;
        // ParseLabourRule reads both forms back.
        if (rule->UseSchedule)
            kbn << m_shifts.ShiftCode;
        k.RoumuHoseiKbn = kbn.GetCSVText();
        // A rule that does not use the bulk rate stores 0, whatever rate was entered.
        k.RoumuHoseiRtu = rule->UseBulkRate ? in.RoumuRate : 0;
    }
    for (int i = 0; i < m_shifts.Count(); ++i)
        k.RoumuSch << m_shifts[i]->Text;
    k.ZairyoHoseiKeisu = in.ZairyoCoef;
    k.BugakariHoseiKbn =
        FormatCorrectionFlags(in.Classes[0], in.Classes[1], in.Classes[2], in.Classes[3]);
    k.BugakariHoseiRtu = CorrectionFactor(false, in.Bugakari);
    // The last three arguments select the parts to write, so k can carry values for parts the user
    // did not choose.
    WriteKomkCorrections(doc, nullptr, k, code, in.Labour && rule, in.Material, in.Productivity);
}

void TSekPaJkn::Write(const TSekPaJknInput &in)
{
    // Check is not called here; the input is written as given, so the caller has to run Check
    // first.
    if (m_readOnly || (!in.Labour && !in.Material && !in.Productivity))
        return;
    if (m_tree) {
        WriteTree(in);
        return;
    }
    for (ISekPaItem *item : m_items)
        WriteItem(*item, in);
}

void TSekPaJkn::WriteItem(ISekPaItem &item, const TSekPaJknInput &in)
{
    WriteValues(item.Document(), item.Code(), in);
    // Called after the document has changed, so the item can read the new values when it is told.
    item.SettingsChanged();
    // The same input goes down to all descendants, each written with its own code; a null child is
    // passed over.
    for (int i = 0; i < item.ChildCount(); ++i)
        if (ISekPaItem *child = item.Child(i))
            WriteItem(*child, in);
}

void TSekPaJkn::WriteTree(const TSekPaJknInput &in)
{
    TDbTblTool tool(m_db);
    tool.SetWorkNo(m_db->WorkId());
    // The branch is written whole or not at all.
    TMyTransaction tx(*m_db);
    TPooledTable<TTblTRW> rows(tool, std::nullopt, true);
    rows->SelectIndex(0);
    TPooledTable<TTblSLW> sheets(tool, std::nullopt, true);
    sheets->SelectIndex(1);
    TPooledTable<TTblTLW> lines(tool, std::nullopt, true);
    lines->SelectIndex(1);

    // The second labour rate belongs to the work as a whole, not to the branch, so it is stored
    // once in the attribute row.
    if (m_kind == TSekPaJknKind::Rules && in.Labour) {
        TPooledTable<TTblATW> attributes(tool, std::nullopt, true);
        attributes->First();
        if (!attributes->Eof()) {
            attributes->ReadRecord();
            TXMLTag doc;
            // The stored document is copied first, because SetXML below replaces the column and
            // the other nodes must be kept.
            if (const TXMLTag *stored = attributes->GetXML(atwKojiSansiki))
                doc.SetTagText(stored->GetTagText());
            doc.WriteFloat(doc.ForceNode(doc.ForceRoot(), {kBlock}), in.RoumuRate2,
                           QStringLiteral("%st_roumuhosei2"));
            attributes->Edit();
            attributes->SetXML(atwKojiSansiki, &doc);
            attributes->Post();
        }
    }

    const auto writeLines = [&](qint32 sheetNo) {
        lines->SetRange({sheetNo}, {sheetNo});
        for (lines->First(); !lines->Eof(); lines->Next()) {
            lines->ReadRecord();
            // Deleted lines and a sheet's root row keep their documents as they are.
            if (lines->GetInteger(tlwDELCOUNT) != 0 || IsTLWRootRow(*lines))
                continue;
            TXMLTag doc;
            doc.SetTagText(lines->GetString(tlwTANSLISTSANSIKI));
            // A line passes its own item code, while tree rows further down pass an empty one.
            WriteValues(doc, lines->GetString(tlwZAIRCODE), in);
            lines->Edit();
            lines->SetString(tlwTANSLISTSANSIKI, doc.GetTagText());
            lines->Post();
        }
    };
    // A std::function, as the lambda has to call itself by name for the children.
    const std::function<void(TVstNode *)> writeNode = [&](TVstNode *node) {
        TTrObj *record = m_tree->Record(node);
        if (record && rows->FindKey({record->TrNo})) {
            rows->ReadRecord();
            if (!record->TrXml)
                record->TrXml = std::make_unique<TXMLTag>();
            TXMLTag &doc = *record->TrXml;
            // The values are written onto the text now in the table, so other settings stored in
            // the row are kept.
            doc.SetTagText(rows->GetString(trwTREESANSIKI));
            WriteValues(doc, QString(), in);
            rows->Edit();
            rows->SetString(trwTREESANSIKI, doc.GetTagText());
            rows->Post();

            for (qint32 sheetNo : LivePriceSheets(*sheets, record->TrNo))
                writeLines(sheetNo);
        }
        // Children are visited even when the node itself has no record or row.
        for (int i = 0; i < node->ChildCount(); ++i)
            writeNode(node->Child(i));
    };
    writeNode(m_node);
    tx.Commit();
}

} // namespace zq
