/*
 * Builds the flat row list of the open design and holds the figure rules that the transfer and the
 * save share. Gather opens the work tables, reads the design's head values and walks the tree;
 * AddTreeItem makes a row from the tree record Gather has positioned, and AddElements puts a level
 * 4 item's elements straight after it. Conversions and roundings are read before the figures,
 * because units, values and digits depend on them. ElementPlan needs no table: ReadElementSource
 * collects its input from the current line, so the figure can be computed again later.
 */
#include "handover/inputsupport/SupRows.h"

#include "controls/TrNodeRules.h"
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/MasterLists.h"
#include "database/MasterSubtree.h"
#include "foundation/Cp932.h"
#include "foundation/Labels.h"
#include "foundation/LibCSV.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/LibText.h"
#include "foundation/SheetKinds.h"
#include "foundation/TreeRecords.h"
#include "foundation/XMLTag.h"
#include "handover/inputsupport/UISLConfig.h"
#include "mainwindow/VstDisp.h"

#include <QScopeGuard>

namespace zq {

namespace {
constexpr int kHandedOverFlag = 22;

const QString kCalc = QStringLiteral("%blcalc");

// Units are compared regardless of character width and letter case, so "ｋｇ" and "KG" count as the
// same unit.
QString FoldUnit(const QString &unit)
{
    return LCMapStr(unit, kMapHalfWidth | kMapUpperCase);
}

// The tag-text document of a memo field of the current row.
std::unique_ptr<TXMLTag> TagText(TMyTbl &table, int field)
{
    auto doc = std::make_unique<TXMLTag>();
    doc->SetTagText(table.GetString(field));
    return doc;
}

// A null document and a missing block both give an empty text, which the callers treat as nothing
// entered.
QString Block(const TXMLTag *doc, const char *block, const char *item)
{
    if (!doc)
        return {};
    TXMLNode *node = doc->FindNode(doc->FindRoot(), {QString::fromLatin1(block)});
    return node ? doc->ReadString(node, QString::fromLatin1(item)) : QString();
}

// The CSV line of a comma-joined text, so that quoting differences do not count.
QString CsvLine(const QString &text)
{
    TCSVList csv;
    csv.SetCSVText(text);
    return csv.GetCSVText();
}

// Divides the calculated pair by an active conversion into another unit (a factor below 1
// counts as 1), taking its rounding.
void ConvertCalc(const TCnvMarume &cnv, const QString &unit, TSupObj &row)
{
    // With the same unit on both sides nothing is divided and the row keeps the rounding it
    // already has.
    if (!cnv.Active || FoldUnit(unit) == FoldUnit(cnv.Unit))
        return;
    const Extended factor = cnv.Factor < 1 ? 1 : cnv.Factor;
    row.CalcMethod = cnv.ConvKind;
    row.CalcDigits = cnv.ConvDigits;
    // With a factor of 100 a calculated 250 becomes 2.5 and is then rounded by the conversion's
    // rule. The callers have already rounded the figure once by the row's own rule.
    row.CalcNow = RoundValue(cnv.ConvKind, cnv.ConvDigits, row.CalcNow / factor);
    row.CalcPrev = RoundValue(cnv.ConvKind, cnv.ConvDigits, row.CalcPrev / factor);
}

// Call it after ConvertCalc and with row.Unit set to the converted unit, because that unit
// decides. For other units the row stays as it is.
void LumpSumCalc(TSupObj &row)
{
    uint8_t kind = row.CalcMethod;
    int32_t digits = row.CalcDigits;
    if (ApplyLumpSum(row.Unit, row.CalcNow, kind, digits)) {
        ApplyLumpSum(row.Unit, row.CalcPrev, kind, digits);
        row.CalcMethod = kind;
        row.CalcDigits = digits;
    }
}

} // namespace

// For the unit 式 a value of 12.5 becomes 1 and a zero stays 0, with kind 1 and digits 0 as the
// rule. For another unit it returns false and touches nothing, so the caller still has to round.
bool ApplyLumpSum(const QString &unit, Extended &value, uint8_t &kind, int32_t &digits)
{
    if (unit != u"式")
        return false;
    if (!FloatIsZero(value))
        value = 1;
    else
        value = 0;
    kind = 1;
    digits = 0;
    return true;
}

// Converts the calculated figure, settles 式, lets a changed design fall back on the previous
// figure and rounds last. The returned Cnv is the line's own conversion, not the merged one, so
// that it can be stored with the line.
TPlanFigure ElementPlan(const TElementPlanSource &s, bool changedDesign, bool copyRounding)
{
    TPlanFigure out;
    out.Cnv = s.Cnv;
    // Done before the two merges so that both work with the copied rounding.
    if (copyRounding) {
        out.Cnv.HasAll = 1;
        out.Cnv.AllKind = s.Rounding.G.Kind;
        out.Cnv.AllDigits = s.Rounding.G.Digits;
    }
    TLsCnvMarume merged;
    MergeLsCnvMarume(out.Cnv, s.ItemCnv, 0, merged);
    TMarume item;
    item.S.Kind = s.ItemSumKind;
    item.S.Digits = s.ItemSumDigits;
    TMarume rounding;
    MergeMarumeS(out.Cnv, item, s.Rounding, rounding, 0);
    // The later steps judge by the unit the figure has after conversion; the line's own unit holds
    // only without an active conversion.
    const QString unit = merged.Active ? merged.Unit : s.Unit;
    out.Value = ConvertLsCnvValue(merged, s.Unit, 0, 0, s.Calc);
    // A lump sum is final: it is neither compared with the previous figure nor rounded, and its
    // rule is already set.
    if (ApplyLumpSum(unit, out.Value, out.Kind, out.Digits))
        return out;
    // The comparison takes the converted but still unrounded figure, and the choice comes before
    // the rule is looked up because the rule is fetched with the chosen value.
    if (changedDesign)
        out.Value = ChooseLsCnvValue(merged, rounding, unit, out.Value, s.PlanPrev);
    if (merged.Active) {
        GetLsCnvRule(merged, out.Value, out.Kind, out.Digits);
    } else {
        out.Kind = rounding.G.Kind;
        out.Digits = rounding.G.Digits;
    }
    out.Value = RoundValue(out.Kind, out.Digits, out.Value);
    return out;
}

// Returns as many entries as asked for, padded with empty ones, and drops text beyond them. With
// width 40 and 3 lines, 25 two-byte characters give 20, 5 and an empty line.
QStringList WrapBytesLines(const QString &text, int width, int lines)
{
    QStringList out;
    QString line;
    int bytes = 0;
    const auto endLine = [&] {
        out << line;
        line.clear();
        bytes = 0;
    };
    for (qsizetype i = 0; i < text.size() && out.size() < lines; ++i) {
        const QChar c = text.at(i);
        // CR alone ends a line, so CR LF counts as one break and a lone LF as none.
        if (c == u'\n')
            continue;
        if (c == u'\r') {
            endLine();
            continue;
        }
        // Both halves of a surrogate pair are measured and added together, and the index then
        // skips the second half; a cut can't split the character.
        const bool pair = c.isHighSurrogate() && i + 1 < text.size();
        const QString ch = pair ? text.mid(i, 2) : QString(c);
        const int size = int(Cp932Length(ch));
        // The line ends only when the next character does not fit, so a CR right after a full line
        // adds no empty line.
        if (bytes + size > width)
            endLine();
        // Ending the line may have filled the last one; the current character is then dropped.
        if (out.size() >= lines)
            break;
        line += ch;
        bytes += size;
        if (pair)
            ++i;
    }
    if (!line.isEmpty() && out.size() < lines)
        out << line;
    while (out.size() < lines)
        out << QString();
    return out;
}

// Tests the record last read, so ReadRecord must come first. The list passes the flag according to
// its settings, while the save passes false and therefore also reaches lines that are not shown.
bool IsElementRow(TTblTLW &lines, bool handedOverOnly)
{
    return lines.GetInteger(tlwDELCOUNT) == 0 && lines.GetSmallint(tlwSENTAKUSIGN) == 1 &&
           lines.GetFlag(rfCounted) == 1 && lines.GetSmallint(tlwTANSLISTLEVEL) == 6 &&
           (!handedOverOnly || lines.GetFlag(kHandedOverFlag) == 1);
}

// The item must already have its conversion and sum rounding, which AddTreeItem fills before any
// element is read. The current record of Lines supplies the rest.
TElementPlanSource ReadElementSource(TTblTLW &lines, const TLsObj &sheet, const TSupObj &item)
{
    TElementPlanSource s;
    ReadLsCnvMarume(s.Cnv, lines.GetString(tlwCONVERTTBL));
    // The defaults of the sheet kind come first and the line's own text is read over them; the
    // other way round the defaults would replace the stored rounding.
    InitMarume(sheet.LsTyp, s.Rounding);
    ReadLsMarumeGZ(sheet, s.Rounding, lines.GetString(tlwTANSLISTMARUME));
    s.ItemCnv = item.TrCnv;
    s.ItemSumKind = item.SumMethod;
    s.ItemSumDigits = item.SumDigits;
    s.Unit = Block(TagText(lines, tlwTANSLISTSANSIKI).get(), "%blcalc", "%unt");
    s.Calc = lines.GetFloat(tlwTANSLISTNUM1);
    s.PlanPrev = lines.GetFloat(tlwZENKTANSPLANNUM);
    return s;
}

// Keeps the work tables open for one Gather run. The index choices fit the lookups below: tree
// records by number, sheets by the item they belong to, lines by their sheet.
struct TSupRowGatherer::TTables
{
    explicit TTables(TDbZQ &db)
        : Db(db)
    {
        Db.OpenWorkTables();
        Db.TblTRW->SelectIndex(0);
        Db.TblSLW->SelectIndex(1);
        Db.TblTLW->SelectIndex(1);
    }
    ~TTables()
    {
        // The ranges are lifted before the tables close, also when an exception ends the walk.
        Db.TblSLW->CancelRange();
        Db.TblTLW->CancelRange();
        Db.CloseWorkTables();
    }
    TDbZQ &Db;
};

TSupRowGatherer::TSupRowGatherer(TVstDisp &tree, const TUISLConfigObj &config)
    : m_tree(tree)
    , m_config(config)
{
}

void TSupRowGatherer::ReadDesign(TTables &t)
{
    TTblATW &a = *t.Db.TblATW;
    a.First();
    // Without a record the design keeps the defaults Gather has just set.
    if (a.Eof())
        return;
    a.ReadRecord();
    const auto field = [&](const char *name) { return a.IndexOfField(QLatin1String(name)); };
    m_design.RevisionCount = a.GetSmallint(field("KOJIUPCOUNT"));
    m_design.KenCode = a.GetString(field("KENCODE"));
    m_design.RenkeiKubn = a.GetSmallint(field("RENKEIKUBN"));
    m_design.SystemKubn = a.GetSmallint(field("SYSTEMKUBN"));
    m_design.KojiName = a.GetString(field("KOJINAME"));
    m_design.KojiNameLines = WrapBytesLines(m_design.KojiName, 40, 3);
    m_design.KojiJigo = a.GetString(field("KOJIJIGO"));
    m_design.KojiTisaki = a.GetString(field("KOJITISAKI"));
    m_design.KojiKubnName = a.GetString(field("KOJIKUBNNAME"));
    m_design.JichitaiCode = a.GetString(field("JICHITAICODE"));
    // Only the シノベ県 form's book shows the year edition of the masters.
    TDbTblTool tool(&t.Db);
    if (m_config.FormQOB && tool.TableExists<TTblMAS>(std::nullopt))
        m_design.Nendo = NendoOfYmd(tool, qint16(m_design.SystemKubn), m_design.JichitaiCode,
                                    GetBugakYmd(tool, &a).Ymd);
}

// Visits the nodes in tree order, so a row's place in the list follows from the tree. One TTables
// object covers the whole walk and closes the tables on leaving.
TSupRowList TSupRowGatherer::Gather(IUISLProgress *progress)
{
    TSupRowList rows;
    // A second run starts from empty head values instead of those of the previous one.
    m_design = {};
    TTables tables(m_tree.Db());
    ReadDesign(tables);
    int count = 0;
    for (TVstNode *n = m_tree.FirstNode(); n; n = n->GetNext())
        ++count;
    if (progress)
        progress->Start(count);
    // The walk starts at the second node; the first gets no row. An empty tree gives an empty
    // list.
    TVstNode *first = m_tree.FirstNode();
    TVstNode *node = first ? first->GetNext() : nullptr;
    while (node) {
        if (progress)
            progress->Step();
        const TTrObj *obj = m_tree.Record(node);
        // FindKey also positions the tree table, and both ReadRecord here and AddTreeItem rely on
        // that position.
        if (!obj || !tables.Db.TblTRW->FindKey({obj->TrNo})) {
            node = node->GetNext();
            continue;
        }
        // Jumps past the whole branch, so the nodes below it are not looked at either.
        if (AllItemsChecked(node)) {
            node = NextNodeSameOrHigherLevel(node);
            continue;
        }
        TTblTRW &tr = *tables.Db.TblTRW;
        tr.ReadRecord();
        // Levels 1 to 3 need no quantity flag; a level 4 item without it is left out together with
        // its elements.
        const bool counted = obj->TrLvl != 4 || tr.GetFlag(trfQuantityInput) == 1;
        if (counted && obj->TrLvl >= 1 && obj->TrLvl <= 4 && tr.GetSmallint(trwSENTAKUSIGN) == 1 &&
            obj->TrNo != 0)
            AddTreeItem(tables, node, rows);
        node = node->GetNext();
    }
    return rows;
}

// Leaves both received texts untouched unless the design's RenkeiKubn is 1. The system class
// decides which block of the document holds them.
void TSupRowGatherer::ReadReceived(const TXMLTag *doc, TSupObj &row) const
{
    if (m_design.RenkeiKubn != 1)
        return;
    if (GyomuKbnClass(m_design.SystemKubn) == 201) {
        row.SSNow = Block(doc, "%blwebestima", "%konk_estima_num");
        row.SSPrev = Block(doc, "%blwebestima", "%zenk_estima_num");
    } else {
        row.SSNow = Block(doc, "%blraku", "%konk_num");
        row.SSPrev = Block(doc, "%blraku", "%zenk_num");
    }
}

// Expects the tree table on the record of this node. The rounding and the conversion are settled
// first, then the calculated figures, then the design figures with their rules.
void TSupRowGatherer::AddTreeItem(TTables &t, TVstNode *node, TSupRowList &rows)
{
    TTblTRW &tr = *t.Db.TblTRW;
    const TTrObj *obj = m_tree.Record(node);
    auto row = std::make_unique<TSupObj>();
    TSupObj &r = *row;
    InitMarume(skOriginalSummary, r.Marume);
    ReadTrMarume(obj, r.Marume, tr.GetString(trwTREEMARUME));
    ReadTrCnvMarume(r.TrCnv, tr.GetString(trwCONVERTTBL));
    // An inactive conversion takes over the item's A rounding, since the rules for the design
    // figures are fetched from TrCnv here and again in the transfer.
    if (!r.TrCnv.Active) {
        r.TrCnv.ConvKind = r.TrCnv.AllKind = r.Marume.A.Kind;
        r.TrCnv.ConvDigits = r.TrCnv.AllDigits = r.Marume.A.Digits;
    }
    r.TreeNo = obj->TrNo;
    r.Level = obj->TrLvl;
    r.Code = tr.GetString(trwMSYOCODE);
    r.Name = tr.GetString(trwMSYONAME);
    r.Spec = tr.GetString(trwMSYOKIKA);
    // The stored unit is kept apart from r.Unit, which may already be the converted one;
    // ConvertCalc needs the stored unit to see whether there is anything to convert.
    const QString unit = tr.GetString(trwMSYOTANI);
    r.Unit = r.TrCnv.Active ? r.TrCnv.Unit : unit;
    if (!m_config.FormGYO)
        r.Remarks = tr.GetString(trwTEKIYO);
    r.CalcMethod = r.Marume.A.Kind;
    r.CalcDigits = r.Marume.A.Digits;
    r.CalcNow = RoundValue(r.CalcMethod, r.CalcDigits, tr.GetFloat(trwKONKCALCNUM));
    r.CalcPrev = RoundValue(r.CalcMethod, r.CalcDigits, tr.GetFloat(trwZENKCALCNUM));
    r.SumMethod = r.Marume.S.Kind;
    r.SumDigits = r.Marume.S.Digits;
    // The conversion runs first, because the lump sum rule looks at the converted unit and
    // replaces the figure by 1 or 0.
    ConvertCalc(r.TrCnv, unit, r);
    LumpSumCalc(r);
    // The stored design figure is shown without rounding; its rule is only noted, except that a
    // unit of 式 sets the figure to 1 or 0.
    r.PlanNow = tr.GetFloat(trwKONKPLANNUM);
    GetTrCnvRule(r.TrCnv, r.PlanNow, r.PlanMethod, r.PlanDigits);
    ApplyLumpSum(r.Unit, r.PlanNow, r.PlanMethod, r.PlanDigits);
    r.PlanPrev = tr.GetFloat(trwZENKPLANNUM);
    GetTrCnvRule(r.TrCnv, r.PlanPrev, r.PlanPrevMethod, r.PlanPrevDigits);
    ApplyLumpSum(r.Unit, r.PlanPrev, r.PlanPrevMethod, r.PlanPrevDigits);
    const auto tagText = TagText(tr, trwTREESANSIKI);
    const TXMLTag *doc = tagText.get();
    r.TaikeiCheck = Block(doc, "%blwebestima", "%seki_taikeck").toUpper();
    r.Special = qint16(tr.GetFlag(trfSpecial) == 1 ? 1 : 0);
    r.CopyPath = Block(doc, "%blcalc", "%trdna");
    // An empty path never counts as the same category, even if the node's own path were empty too.
    r.SameCategory =
        !r.CopyPath.isEmpty() &&
        CsvLine(r.CopyPath) == CsvLine(GetMsyoCodePath(m_tree, TVstDisp::HandleOf(node)));
    r.HasInpPlan = !Block(doc, "%blcalc", "%inp_plannum").isEmpty();
    r.HasRenPlan = !Block(doc, "%blcalc", "%ren_plannum").isEmpty();
    r.Contents = tr.GetString(trwSEKISANSIKI);
    ReadReceived(doc, r);
    // The reference stays valid while AddElements appends more rows, because the list holds
    // pointers and growing it does not move the row itself. The local pointer is empty after the
    // move.
    TSupObj &item = r;
    rows.push_back(std::move(row));
    if (item.Level == 4 && !m_itemsOnly && m_tree.GetDaikaLs(node))
        AddElements(t, item, rows);
}

// Besides adding rows it completes the item: the sheet's number and kind, which the save needs to
// find the lines again, and the per-unit text with its rounding.
void TSupRowGatherer::AddElements(TTables &t, TSupObj &item, TSupRowList &rows)
{
    TTblSLW &sheets = *t.Db.TblSLW;
    TTblTLW &lines = *t.Db.TblTLW;
    const QVariantList key{0, item.TreeNo};
    sheets.SetRange(key, key);
    for (sheets.First(); !sheets.Eof(); sheets.Next()) {
        sheets.ReadRecord();
        const QString kindCode = sheets.GetString(slwSUMLISTKUBN);
        // Sheets with a delete count or of another base kind are passed over before anything is
        // noted in the item.
        if (sheets.GetInteger(slwDELCOUNT) != 0 ||
            SheetKindBase(SheetKindFromCode(kindCode)) != skPriceBreakdown)
            continue;
        TLsObj sheet;
        sheet.LsTyp = SheetKindFromCode(kindCode);
        item.SheetKind = kindCode;
        item.SheetNo = sheets.GetInteger(slwSUMLISTNO);
        const QString sheetRounding = sheets.GetString(slwSUMLISTMARUME);
        lines.SetRange({item.SheetNo}, {item.SheetNo});
        for (lines.First(); !lines.Eof(); lines.Next()) {
            lines.ReadRecord();
            const auto tagText = TagText(lines, tlwTANSLISTSANSIKI);
            const TXMLTag *doc = tagText.get();
            // The root line gives no row of its own. Its per-unit text goes to the item, while the
            // rounding for it comes from the sheet record.
            if (IsTLWRootRow(lines)) {
                item.PerUnit = Block(doc, "%blcalc", "%per");
                TMarume perUnit;
                InitMarume(sheet.LsTyp, perUnit);
                ReadLsMarumeCE(sheet, perUnit, sheetRounding);
                item.PerUnitMethod = perUnit.E[0].Kind;
                item.PerUnitDigits = perUnit.E[0].Digits;
                continue;
            }
            if (!IsElementRow(lines, !m_config.DspNoRenLv6))
                continue;
            auto row = std::make_unique<TSupObj>();
            TSupObj &e = *row;
            // Kept in the row so that the transfer can compute the design quantity after the
            // tables are closed.
            e.PlanSource = ReadElementSource(lines, sheet, item);
            const TElementPlanSource &s = e.PlanSource;
            TLsCnvMarume merged;
            // The line's conversion is combined with the item's for display here; the row keeps
            // the unmerged one in LsCnv, because that is what gets stored.
            MergeLsCnvMarume(s.Cnv, item.TrCnv, 0, merged);
            TMarume rounding;
            MergeMarumeS(s.Cnv, item.Marume, s.Rounding, rounding, 0);
            e.TreeNo = lines.GetInteger(tlwTANSLISTNO);
            // Elements are level 6 in the line table but 5 in the list, right below their level 4
            // item.
            e.Level = 5;
            e.Code = Block(doc, "%blcalc", "%zcd");
            e.Name = lines.GetString(tlwTANSLISTNAME);
            e.Unit = merged.Active ? merged.Unit : s.Unit;
            const QString kika = lines.GetString(tlwTANSLISTKIKA);
            // The form decides what the columns hold: the specification moves into the remarks, or
            // the code takes their place, or both show their own fields. Only in the last case may
            // the remarks be saved.
            if (m_config.FormQOB) {
                e.Remarks = kika;
            } else if (m_config.FormGYO) {
                e.Spec = kika;
                e.Remarks = e.Code;
            } else {
                e.Spec = kika;
                e.Remarks = lines.GetString(tlwTANSLISTTEKIYO);
            }
            e.CalcMethod = rounding.G.Kind;
            e.CalcDigits = rounding.G.Digits;
            e.CalcNow = RoundValue(e.CalcMethod, e.CalcDigits, s.Calc);
            e.CalcPrev =
                RoundValue(e.CalcMethod, e.CalcDigits, lines.GetFloat(tlwZENKTANSLISTNUM1));
            ConvertCalc(merged, s.Unit, e);
            LumpSumCalc(e);
            e.PlanNow = lines.GetFloat(tlwTANSPLANNUM);
            GetLsCnvRule(merged, e.PlanNow, e.PlanMethod, e.PlanDigits);
            ApplyLumpSum(e.Unit, e.PlanNow, e.PlanMethod, e.PlanDigits);
            e.PlanPrev = s.PlanPrev;
            GetLsCnvRule(merged, e.PlanPrev, e.PlanPrevMethod, e.PlanPrevDigits);
            ApplyLumpSum(e.Unit, e.PlanPrev, e.PlanPrevMethod, e.PlanPrevDigits);
            // The item's conversion is copied into the element because the transfer merges it
            // again when rounding is copied.
            e.TrCnv = item.TrCnv;
            e.LsCnv = s.Cnv;
            e.SumMethod = s.Rounding.G.Kind;
            e.SumDigits = s.Rounding.G.Digits;
            e.Marume = s.Rounding;
            e.TaikeiCheck = Block(doc, "%blcalc", "%seki_taikeck").toUpper();
            e.Special = qint16(IsSpecialItemCode(e.Code) ? 1 : 0);
            e.SameCategory = !lines.GetString(tlwTANICODE).isEmpty() && item.SameCategory;
            // An item path "1,2" and an element code "X" give "1,2,X".
            e.CopyPath = item.CopyPath + u',' + e.Code;
            e.HasInpPlan = !Block(doc, "%blcalc", "%inp_plannum").isEmpty();
            e.HasRenPlan = !Block(doc, "%blcalc", "%ren_plannum").isEmpty();
            e.Contents = lines.GetString(tlwTANSSEKISANSIKI);
            e.ElementFlag = qint16(lines.GetFlag(rfMaterialKind));
            ReadReceived(doc, e);
            rows.push_back(std::move(row));
        }
        // Lifted before the next sheet sets its own range on the same table.
        lines.CancelRange();
    }
    sheets.CancelRange();
}

} // namespace zq
