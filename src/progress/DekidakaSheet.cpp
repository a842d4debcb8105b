/*
 * Holds the progress-quantity table of a work: it loads the tree into rows, works out what each
 * cell shows and writes typed changes back. A row pairs a tree node with a TSBObj that m_objs
 * owns, while the rows and the numbering only point to it. The fill methods read the tables'
 * current records, and CellOf serves the grid from the filled objects. CommitCell carries an edit
 * to the object and its record, and to the node where that holds the value. NumberUchiSheets must
 * run again whenever the set of rows changes.
 */
#include "progress/DekidakaSheet.h"

#include "controls/TrNodeRules.h"
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/MasterTables.h"
#include "formula/RPXls.h"
#include "foundation/Cp932.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/MessageService.h"
#include "foundation/SheetKinds.h"

#include <QScopeGuard>
#include <algorithm>

namespace zq::progress {

using costsheet::kEstimatingColor;
using costsheet::kGeneralCalcSheetType;
using costsheet::kGeneralGroup;
using costsheet::kHandEnteredColor;

namespace {

// Node names in the settings text of a record. The first block holds the plan flags and a 内訳 row's
// name and unit, the second the progress-quantity line.
const QString kCalcBlock = QStringLiteral("%blcalc");
const QString kSekisanBlock = QStringLiteral("%blsekisan");
const QString kDekiValue = QStringLiteral("%deki_val");

// Answers null when the document has no such block; the readers below test for that.
TXMLNode *Block(const TXMLTag &doc, const QString &name)
{
    return doc.FindNode(doc.FindRoot(), {name});
}

// Field 0 of the progress-quantity line.
QString ReadDeki(const TXMLTag &doc, TCSVList &csv)
{
    // A missing block is read as an empty line, so the answer is then an empty string. StoreDeki
    // writes the same field.
    TXMLNode *block = Block(doc, kSekisanBlock);
    csv.SetCSVText(block ? doc.ReadString(block, kDekiValue) : QString());
    return csv.ReadString(0, QString());
}

QString Plain(Extended value)
{
    return FloatToPlainStr(value);
}

// Removes half-width and full-width spaces only; a line break at the end stops it and stays.
QString TrimTrailingSpaces(QString text)
{
    while (!text.isEmpty() && (text.back() == u' ' || text.back() == u'\u3000'))
        text.chop(1);
    return text;
}

} // namespace

// The rounding is cleared here because FillUchiRow does not set it.
std::unique_ptr<TSBObj> NewRow()
{
    auto row = std::make_unique<TSBObj>();
    ClearMarume(row->Marume);
    return row;
}

// The reverse of Col. The test for a positive column keeps grid column 0 and the -1 of a hidden
// code column from matching; dcCount means no field.
TDekidakaColumn TDekidakaColumns::FieldAt(int gridCol) const
{
    for (int c = 0; c < dcCount; ++c)
        if (Col[size_t(c)] == gridCol && gridCol > 0)
            return TDekidakaColumn(c);
    return dcCount;
}

TDekidakaColumns DekidakaColumns(bool showCode)
{
    TDekidakaColumns c;
    const int shift = showCode ? 1 : 0;
    c.Col[dcCode] = showCode ? 1 : -1;
    // Showing the code column moves all later fields one grid column to the right.
    for (int f = dcName; f < dcCount; ++f)
        c.Col[size_t(f)] = f + shift;
    return c;
}

// Breaks the text by its CP932 byte width, in which a full-width character counts two, and pads
// with line ends up to the wanted number of lines. Width 4 and 3 lines turn ABCDE into ABCD, line
// end, E, line end: the third line is empty. Text beyond the last line is dropped.
QString WrapFixedLines(const QString &text, int width, int lines)
{
    QString out, pending;
    int pendingBytes = 0;
    const auto endLine = [&] {
        out += pending + QStringLiteral("\r\n");
        pending.clear();
        pendingBytes = 0;
        --lines;
    };
    // Whole code points are used so that a surrogate pair is never split between lines.
    const QList<uint> chars = text.toUcs4();
    for (qsizetype i = 0; i < chars.size() && lines > 0; ++i) {
        const char32_t c = chars[i];
        // Only the carriage return ends a line, so a CR LF pair counts once and a lone line feed
        // simply disappears.
        if (c == u'\n')
            continue;
        if (c == u'\r') {
            endLine();
            continue;
        }
        const int bytes = Cp932CharBytes(c);
        if (pendingBytes + bytes > width)
            endLine();
        // The wrap just above may have used up the last line; without this check the character
        // would start one line too many.
        if (lines <= 0)
            break;
        pending += QString::fromUcs4(&c, 1);
        pendingBytes += bytes;
    }
    if (lines > 0 && !pending.isEmpty()) {
        out += pending;
        --lines;
    }
    for (; lines > 0; --lines)
        out += QStringLiteral("\r\n");
    return out;
}

// ---------------------------------------------------------------- loading

TDekidakaSheet::TDekidakaSheet(TDbZQ &db, TVstTree &mainTree, bool showCode, TVstTree *view)
    : TTreeRowSheet(db, mainTree, view)
    , Columns(DekidakaColumns(showCode))
{
    MaterialsShown = true;
}

// The rows, the numbering and the tree go before m_objs, which owns the row objects the first two
// point to.
TDekidakaSheet::~TDekidakaSheet()
{
    m_rows.clear();
    m_numbering = TUchiNumbering();
    Tree.Clear();
    m_objs.clear();
}

// Drops the old rows in the same order as the destructor, loads the tree while the tables are
// open, and numbers the sheets once all rows exist.
void TDekidakaSheet::LoadData()
{
    m_rows.clear();
    m_numbering = TUchiNumbering();
    m_objs.clear();
    {
        const TOpenTables tables = OpenTables();
        Tree.BeginUpdate();
        // Ends the tree's update even when loading throws. Being declared after the tables, it
        // runs before they are released.
        const auto restore = qScopeGuard([this] { Tree.EndUpdate(); });
        if (TVstNode *root = LoadTree()) {
            Tree.SetExpanded(root, true);
            Tree.SelectNodes({root}, true, false);
        }
    }
    NumberUchiSheets();
}

void TDekidakaSheet::NodeCopied()
{
    ProgressStep();
}

void TDekidakaSheet::ProgressShow(int maximum)
{
    if (OnProgressShow)
        OnProgressShow(maximum);
}

void TDekidakaSheet::ProgressStep()
{
    if (OnProgressStep)
        OnProgressStep();
}

void TDekidakaSheet::ProgressHide()
{
    if (OnProgressHide)
        OnProgressHide();
}

void TDekidakaSheet::ShowMaterialsAfterSync(TVstNode *node)
{
    ShowMaterialNodes(node, MaterialsShown, false);
}

// A row needs a positive item number, a level from 1 to kUchiLevel and TrISlt equal to 1; a level
// 4 node also needs TrSryInp.
bool TDekidakaSheet::IsRowShown(const TVstNode *node) const
{
    const TTrObj *obj = GetTrObj(node);
    if (!obj || obj->TrNo <= 0 || obj->TrLvl < 1 || obj->TrLvl > kUchiLevel)
        return false;
    if (obj->TrLvl == 4 && !obj->TrSryInp)
        return false;
    if (obj->TrISlt != 1)
        return false;
    // A 内訳 node (the deepest nodes of the tree) hidden by the view item 材料 (レベル６) has
    // no row.
    return obj->TrLvl != kUchiLevel || node->Visible();
}

// A negative position, or one past the end, appends. The row is filled before it joins the table,
// so a 内訳 row finds its parent's row only if that was inserted earlier.
void TDekidakaSheet::InsertRow(TVstNode *node, int position)
{
    m_objs.push_back(NewRow());
    TSBObj *obj = m_objs.back().get();
    FillRow(node, *obj);
    const int at = position < 0 || position > int(m_rows.size()) ? int(m_rows.size()) : position;
    m_rows.insert(m_rows.begin() + at, TDekidakaRow{node, obj});
}

// Expects the node's record to be the current one in its table, because the fill methods read
// fields without searching. RefreshRow arranges this through AtNodeRecord.
void TDekidakaSheet::FillRow(TVstNode *node, TSBObj &row)
{
    const TTrObj *obj = GetTrObj(node);
    if (!obj)
        return;
    if (obj->TrLvl == kUchiLevel)
        FillUchiRow(node, row);
    else
        FillTreeRow(node, row);
}

// The mere presence of the node sets a flag; its value is not read.
void TDekidakaSheet::ReadPlanFlags(const TXMLTag &doc, TSBObj &row) const
{
    TXMLNode *calc = Block(doc, kCalcBlock);
    row.InpPlan = calc && doc.FindNode(calc, {QStringLiteral("%inp_plannum")});
    row.RenPlan = calc && doc.FindNode(calc, {QStringLiteral("%ren_plannum")});
}

void TDekidakaSheet::FillUchiRow(TVstNode *node, TSBObj &row)
{
    TTblTLW &t = *Db.TblTLW;
    const TTrObj *obj = GetTrObj(node);
    row.ItemNo = obj->TrNo;
    row.Level = kUchiLevel;
    row.Code = obj->TrCode;
    row.Name = obj->TrNam;
    row.Kika = obj->TrKika;
    row.Tani = obj->TrTani;
    row.Biko = t.GetString(tlwTANSLISTTEKIYO);
    m_uchiTag.SetTagText(t.GetString(tlwTANSLISTSANSIKI));
    ReadPlanFlags(m_uchiTag, row);
    // A blank answer counts as 0 whatever the number field holds.
    row.Quantity =
        t.GetString(tlwTANSLISTANSWER).trimmed().isEmpty() ? 0 : t.GetFloat(tlwTANSLISTNUM1);
    ReadLsCnvMarume(row.LsCnvMarume, t.GetString(tlwCONVERTTBL));
    // The 細別's row is filled first: its conversion reaches its 内訳 rows.
    TVstNode *item = node->GetParent();
    const int itemRow = RowOfNode(item);
    // The parent's conversion is merged in only when the parent has a row and exactly one price
    // sheet.
    if (itemRow >= 0 && CountSheetsOfType(item, costsheet::kPriceSheetType) == 1) {
        // Merged into a separate object because the row's own conversion is one of the inputs.
        TLsCnvMarume merged;
        MergeLsCnvMarume(row.LsCnvMarume, m_rows[size_t(itemRow)].Obj->TrCnvMarume, 0, merged);
        row.LsCnvMarume = merged;
    }
    row.QuantityText = Plain(ConvertLsCnvValue(row.LsCnvMarume, row.Tani, 0, 0, row.Quantity));
    // A planned number, typed by hand or taken from estimating, replaces the design quantity as
    // the contract; without either flag the two texts are equal.
    row.KeiyakuText =
        row.InpPlan || row.RenPlan ? Plain(t.GetFloat(tlwTANSPLANNUM)) : row.QuantityText;
    QString unit = row.Tani, shown;
    // Called for the contract's rounding kind and digits, which the cells, the limit check and the
    // report use later. The shown text is dropped, and unit is a copy so that the row keeps its
    // own unit.
    FormatLsCnvValue(row.LsCnvMarume, unit, row.KeiyakuKind, shown, 0, row.KeiyakuKeta,
                     StrToFloatSafe(row.KeiyakuText));
    row.DekiText = ReadDeki(m_uchiTag, m_csv);
}

// The counterpart of FillUchiRow for the upper levels. Here names and unit come from the record,
// not from the node.
void TDekidakaSheet::FillTreeRow(TVstNode *node, TSBObj &row)
{
    TTblTRW &t = *Db.TblTRW;
    const TTrObj *obj = GetTrObj(node);
    row.ItemNo = t.GetInteger(trwTREENO);
    row.Level = obj->TrLvl;
    row.Code = t.GetString(trwMSYOCODE);
    row.Name = t.GetString(trwMSYONAME);
    row.Kika = t.GetString(trwMSYOKIKA);
    row.Tani = t.GetString(trwMSYOTANI);
    row.Biko = t.GetString(trwTEKIYO);
    m_treeTag.SetTagText(t.GetString(trwTREESANSIKI));
    ReadPlanFlags(m_treeTag, row);
    row.Quantity = TreeQuantity(node);
    ClearMarume(row.Marume);
    ReadTrMarume(obj, row.Marume, t.GetString(trwTREEMARUME));
    ReadTrCnvMarume(row.TrCnvMarume, t.GetString(trwCONVERTTBL));
    // Without an active conversion the row's own rounding is put in its place, so the convert and
    // format calls below still receive it.
    if (!row.TrCnvMarume.Active) {
        row.TrCnvMarume.AllKind = row.Marume.A.Kind;
        row.TrCnvMarume.AllDigits = row.Marume.A.Digits;
    }
    row.QuantityText = Plain(ConvertTrCnvValue(row.TrCnvMarume, row.Tani, 0, 0, row.Quantity));
    row.KeiyakuText =
        row.InpPlan || row.RenPlan ? Plain(t.GetFloat(trwKONKPLANNUM)) : row.QuantityText;
    QString unit = row.Tani, shown;
    FormatTrCnvValue(row.TrCnvMarume, unit, row.KeiyakuKind, shown, 0, row.KeiyakuKeta,
                     StrToFloatSafe(row.KeiyakuText));
    // Of the upper levels only level 4 carries a progress line; the others show nothing.
    row.DekiText = obj->TrLvl == 4 ? ReadDeki(m_treeTag, m_csv) : QString();
}

// A 細別 of a general 種別 has a quantity only where its general calculation sheet answers it.
Extended TDekidakaSheet::TreeQuantity(TVstNode *node) const
{
    const Extended calcNum = Db.TblTRW->GetFloat(trwKONKCALCNUM);
    const TTrObj *obj = GetTrObj(node);
    TVstNode *parent = node->GetParent();
    const TTrObj *parentObj = GetTrObj(parent);
    // The calculation sheet matters only for a level 4 node under a general parent; all others
    // take the stored number.
    if (obj->TrLvl != 4 || !parentObj || parentObj->TrGrp != kGeneralGroup)
        return calcNum;
    TLsObj *sheet = nullptr;
    const int count = CountSheetsOfType(parent, kGeneralCalcSheetType, &sheet);
    // Several sheets, or a single one of another variant, leave the stored number in force.
    if (count > 1 || (count == 1 && SheetKindVariant(sheet->LsTyp) != 0))
        return calcNum;
    // No sheet, or one that cannot be positioned, means no quantity.
    if (count == 0 || !const_cast<TDekidakaSheet *>(this)->PositionSheet(sheet->LsNo))
        return 0;
    TTblCLW &calc = *Db.TblCLW;
    calc.SelectIndex(1);
    if (!calc.FindKey({sheet->LsNo, obj->TrNo}))
        return 0;
    calc.ReadRecord();
    // The sheet only decides whether there is a quantity: a blank answer gives 0, any other gives
    // the number stored in the tree table and not the answer itself.
    return calc.GetString(clwCALCLISTANSWER).trimmed().isEmpty() ? 0 : calcNum;
}

// ---------------------------------------------------------------- rows

void TDekidakaSheet::RefreshRow(TVstNode *node)
{
    // Refills the existing object in place, so pointers held by the numbering stay valid. A node
    // without a row is ignored.
    const int row = RowOfNode(node);
    if (row >= 0)
        AtNodeRecord(node, [&] { FillRow(node, *m_rows[size_t(row)].Obj); });
}

void TDekidakaSheet::RemoveRow(TVstNode *node)
{
    const int row = RowOfNode(node);
    if (row < 0)
        return;
    // The pointer is taken before the row is erased, since it is needed to find the owned object.
    // The numbering still refers to that object until it is rebuilt at the end.
    const TSBObj *obj = m_rows[size_t(row)].Obj;
    m_rows.erase(m_rows.begin() + row);
    std::erase_if(m_objs, [obj](const auto &p) { return p.get() == obj; });
    NumberUchiSheets();
}

// Copies from the node into the row without touching the database, the opposite direction to
// CommitCell.
void TDekidakaSheet::RowNamesChanged(TVstNode *node)
{
    const TTrObj *obj = GetTrObj(node);
    if (const int row = RowOfNode(node); obj && row >= 0) {
        TSBObj &r = *m_rows[size_t(row)].Obj;
        r.Code = obj->TrCode;
        r.Name = obj->TrNam;
        r.Kika = obj->TrKika;
        r.Tani = obj->TrTani;
    }
}

TVstNode *TDekidakaSheet::NodeOfItem(qint32 level, qint32 itemNo) const
{
    return SheetNodeOf(qint16(level), itemNo);
}

// Mode 1 only removes rows whose node is no longer picked or is a hidden 内訳 node; any other mode
// only adds missing ones. Both change the row set, so the numbering follows.
void TDekidakaSheet::RebuildRows(int mode)
{
    if (mode == 1) {
        std::erase_if(m_rows, [this](const TDekidakaRow &r) {
            const TTrObj *obj = GetTrObj(r.Node);
            const bool hidden = obj && obj->TrLvl == kUchiLevel && !r.Node->Visible();
            if (obj && (obj->TrISlt != 1 || hidden)) {
                std::erase_if(m_objs, [&r](const auto &p) { return p.get() == r.Obj; });
                return true;
            }
            return false;
        });
    } else {
        AddMissingRows();
    }
    NumberUchiSheets();
}

// Rebuilds the numbering from the rows in table order. InsertRow does not call it, so a caller
// that adds rows must do so afterwards.
void TDekidakaSheet::NumberUchiSheets()
{
    std::vector<TUchiRowRef> rows;
    rows.reserve(m_rows.size());
    for (const TDekidakaRow &r : m_rows)
        rows.push_back({r.Node, r.Obj});
    m_numbering.Number(rows);
}

// ---------------------------------------------------------------- cells

TSBCell TDekidakaSheet::CellOf(int row, TDekidakaColumn column, int firstGridRow) const
{
    TSBCell cell;
    if (row < 0 || row >= int(m_rows.size()))
        return cell;
    const TSBObj &o = *m_rows[size_t(row)].Obj;
    const bool uchi = o.Level > 4;
    // Negative digits count as 0 for the progress and remainder cells; the contract cell keeps
    // them as they are.
    const int32_t digits = std::max(o.KeiyakuKeta, 0);
    switch (column) {
    case dcCode:
        cell.Text = o.Code;
        break;
    case dcName:
        cell.Text = o.Name;
        break;
    case dcKika:
        cell.Text = o.Kika;
        break;
    case dcTani:
        cell.Text = o.Tani;
        break;
    case dcKeiyaku:
        cell.Text = o.KeiyakuText;
        cell.KindIndex = RoundKindToIndex(o.KeiyakuKind);
        cell.Digits = o.KeiyakuKeta;
        // A number typed by hand takes precedence over an estimating one when both flags are set;
        // -1 means no special colour.
        cell.FontColor = o.InpPlan ? kHandEnteredColor : o.RenPlan ? kEstimatingColor : -1;
        break;
    case dcDeki:
        cell.Text = o.DekiText;
        // Kind 3 rounds up, matching what the report does with the total.
        cell.KindIndex = RoundKindToIndex(3);
        cell.Digits = digits;
        cell.Protected = !uchi;
        break;
    case dcZan:
        if (uchi) {
            // The remainder is a grid formula within its own row: with the first grid row 2, table
            // row 3 subtracts in grid row 5.
            const QString rowName = XlsRowName(firstGridRow + row);
            cell.Text = QStringLiteral("=%1-%2").arg(XlsColName(Columns[dcKeiyaku]) + rowName,
                                                     XlsColName(Columns[dcDeki]) + rowName);
            cell.Digits = digits;
        }
        break;
    case dcBiko:
        cell.Text = o.Biko;
        cell.Protected = false;
        break;
    case dcCount:
        break;
    }
    return cell;
}

// The row must exist, as there is no range check here. A numbered level 4 row gets its sheet
// caption on a line above the remark.
QString TDekidakaSheet::RemarkText(int row) const
{
    const TSBObj &o = *m_rows[size_t(row)].Obj;
    const int number = o.Level == 4 ? m_numbering.UchiNoOf(o) : 0;
    return TrimTrailingSpaces(number > 0 ? UchiSheetCaptionNo(number) + u'\n' + o.Biko : o.Biko);
}

QString TDekidakaSheet::UnitText(int row) const
{
    return ShownUnit(*m_rows[size_t(row)].Obj);
}

// An active conversion supplies its own unit. The cast gives both choices the common base type, so
// either can be bound to the reference.
QString ShownUnit(const TSBObj &o)
{
    const TCnvMarume &cnv =
        o.Level == kUchiLevel ? static_cast<const TCnvMarume &>(o.LsCnvMarume) : o.TrCnvMarume;
    return cnv.Active ? cnv.Unit : o.Tani;
}

// ---------------------------------------------------------------- edits

void TDekidakaSheet::EditRecord(const TSBObj &obj,
                                const std::function<void(TMyTbl &, bool uchi)> &change)
{
    // Finds the record by item number and runs the change between Edit and Post, so a change
    // function only sets fields. When the record is not found the function is not called.
    const auto edit = [&](TMyTbl &table, bool uchi) {
        table.SelectIndex(0);
        if (!table.FindKey({obj.ItemNo}))
            return;
        table.ReadRecord();
        table.Edit();
        change(table, uchi);
        table.Post();
    };
    if (obj.Level == kUchiLevel) {
        TPooledTable<TTblTLW> rows(Tool(), std::nullopt, true);
        edit(*rows, true);
    } else {
        TPooledTable<TTblTRW> tree(Tool(), std::nullopt, true);
        edit(*tree, false);
    }
    Modified = true;
}

// Upper nodes also have a counterpart in the main tree, whose caption must follow; a 内訳 node is
// not looked up there.
void TDekidakaSheet::Recaption(TVstNode *node)
{
    ShowNodeCaption(node);
    if (TVstNode *main = GetTrObj(node)->TrLvl == kUchiLevel ? nullptr : MainNodeOf(node))
        ShowNodeCaption(main);
}

// Unchanged text returns early and writes nothing. False comes only from a refused progress
// quantity; a row outside the table counts as accepted.
bool TDekidakaSheet::CommitCell(TDekidakaColumn column, int row, QString &text)
{
    if (row < 0 || row >= int(m_rows.size()))
        return true;
    TDekidakaRow &r = m_rows[size_t(row)];
    TSBObj &o = *r.Obj;
    TTrObj *node = GetTrObj(r.Node);
    // A 内訳 row keeps its name and unit in its settings text too; its node's copy follows.
    const auto writeCalc = [&](TMyTbl &table, const QString &tag) {
        m_uchiTag.SetTagText(table.GetString(tlwTANSLISTSANSIKI));
        m_uchiTag.WriteString(m_uchiTag.ForceNode(m_uchiTag.ForceRoot(), {kCalcBlock}), text, tag);
        table.SetString(tlwTANSLISTSANSIKI, m_uchiTag.GetTagText());
        // Without this the node would keep the settings text from before the edit.
        if (node->TrXml)
            node->TrXml->SetTagText(m_uchiTag.GetTagText());
    };
    switch (column) {
    case dcName:
        if (text == o.Name)
            return true;
        o.Name = text;
        EditRecord(o, [&](TMyTbl &t, bool uchi) {
            t.SetString(uchi ? tlwTANSLISTNAME : trwMSYONAME, text);
            if (uchi)
                writeCalc(t, QStringLiteral("%alt"));
        });
        node->TrNam = text;
        Recaption(r.Node);
        return true;
    case dcKika:
        if (text == o.Kika)
            return true;
        o.Kika = text;
        node->TrKika = text;
        EditRecord(o, [&](TMyTbl &t, bool uchi) {
            t.SetString(uchi ? tlwTANSLISTKIKA : trwMSYOKIKA, text);
        });
        Recaption(r.Node);
        return true;
    case dcTani:
        if (text == o.Tani)
            return true;
        o.Tani = text;
        node->TrTani = text;
        EditRecord(o, [&](TMyTbl &t, bool uchi) {
            if (uchi)
                writeCalc(t, QStringLiteral("%unt"));
            else
                t.SetString(trwMSYOTANI, text);
        });
        return true;
    case dcBiko:
        if (text == o.Biko)
            return true;
        o.Biko = text;
        EditRecord(o, [&](TMyTbl &t, bool uchi) {
            t.SetString(uchi ? tlwTANSLISTTEKIYO : trwTEKIYO, text);
        });
        return true;
    case dcDeki:
        return CommitDeki(r, text);
    // Code, contract and remainder end up here: they cannot be changed through this table, so the
    // text is not stored.
    default:
        return true;
    }
}

// Blank text skips the checks and clears the quantity. A number must lie between 0 and the
// contract rounded by its own rule, within the tolerance: with a contract of 10, 10 passes while
// 11 and -1 are refused.
bool TDekidakaSheet::CommitDeki(TDekidakaRow &r, QString &text)
{
    TSBObj &o = *r.Obj;
    if (!text.trimmed().isEmpty()) {
        Extended value = 0;
        const bool number = TryGroupedToFloat(text.trimmed(), value);
        const Extended limit =
            RoundValue(o.KeiyakuKind, o.KeiyakuKeta, StrToFloatSafe(o.KeiyakuText));
        if (!number || value < -kFloatTolerance || value - limit > kFloatTolerance) {
            Messages().Show(MsgKind::Error, MsgCaption(MsgKind::Error),
                            number ? QStringLiteral("契約高を超えています。")
                                   : QStringLiteral("合計出来高には数値を入力してください。"),
                            MsgButtons::Ok, MsgAnswer::Ok);
            // Hands the stored text back to the caller in place of the refused one.
            text = o.DekiText;
            return false;
        }
    }
    // Compares texts, not values, so 5 and 5.0 count as a change.
    if (text == o.DekiText)
        return true;
    o.DekiText = text;
    EditRecord(o, [&](TMyTbl &t, bool uchi) { StoreDeki(t, uchi, text); });
    return true;
}

// Needs a record already in edit, as EditRecord provides. It reads the current line first and
// replaces field 0 alone, so the other fields and the rest of the settings text survive; a missing
// block is created.
void TDekidakaSheet::StoreDeki(TMyTbl &table, bool uchi, const QString &text)
{
    const int field = uchi ? tlwTANSLISTSANSIKI : trwTREESANSIKI;
    TXMLTag &doc = uchi ? m_uchiTag : m_treeTag;
    doc.SetTagText(table.GetString(field));
    TXMLNode *block = doc.ForceNode(doc.ForceRoot(), {kSekisanBlock});
    m_csv.SetCSVText(doc.ReadString(block, kDekiValue));
    m_csv.WriteString(0, text);
    doc.WriteString(block, m_csv.GetCSVText(), kDekiValue);
    table.SetString(field, doc.GetTagText());
}

} // namespace zq::progress
