/*
 * Turns the lines of one price sheet into the rows of an editable quantity table and stores the
 * edited classes, remarks and attachment numbers back. Load makes one TUkRowObj per material line,
 * scales its quantity to the whole item and fills the display cells; the attachment uses go into
 * the shared TSkParm. The editing methods change cells and ClassObj together and set Modified,
 * which Save goes by. Save reads each changed record anew and replaces just the parts edited here,
 * so Load has to run first.
 */
#include "summaries/quantityclasses/UkEdit.h"

#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/MasterTables.h"
#include "foundation/Labels.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/NumberFormat.h"
#include "foundation/SheetKinds.h"
#include "foundation/TreeRecords.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQRegistry.h"
#include "summaries/PriceRows.h"
#include "summaries/quantityclasses/SkMaster.h"

#include <cmath>

namespace zq {

namespace {

const QString kLumpSum = QStringLiteral("式");
// Flag 29 of a TANSLISTDAT row: its existence-output kind.
constexpr int kExistenceFlag = 29;
// Index of the line table whose leading key is the sheet number; Load sets its range on that
// number alone.
constexpr int kRowsBySheet = 1;

// A unit "is" a text when it is a non-empty part of that text.
bool Is(const QString &unit, const QString &text)
{
    return !unit.isEmpty() && text.contains(unit);
}

QString Shown(const QString &text, const TMarumeItem &rounding, const QString &unit)
{
    QString out;
    FormatQuantityText(text, rounding.Kind, rounding.Digits, out, 1, unit);
    return out;
}

QString Head(TXMLTag &doc, const QString &name)
{
    return doc.ReadString(doc.GetNode(doc.FindRoot(), {QStringLiteral("%blcalc")}), name);
}

} // namespace

QString FormatQuantity4(Extended value)
{
    const Extended v = RoundValue(kRoundDown, 4, value);
    return FormatFloatPattern(
        v == std::trunc(v) ? QStringLiteral("#,##0") : QStringLiteral("#,##0.####"), v);
}

bool TUkRowObj::ShowsExistence() const
{
    return GlobalSettings.BasicVolExist && ExistenceKind == 1;
}

TUkEditModel::TUkEditModel(TDbZQ &db, TSkParm &parm, const TSkRowObj &summary)
    : m_db(db)
    , m_parm(parm)
    , m_summary(summary)
{
}

// Reverse of GridRow: grid row 2 is the first entry of Rows. The two rows above it and rows past
// the end give null, so callers have to test the result.
TUkRowObj *TUkEditModel::RowAt(int gridRow) const
{
    const int i = gridRow - 2;
    return i >= 0 && i < int(Rows.size()) ? Rows[size_t(i)].get() : nullptr;
}

// Replaces all rows, so pointers from an earlier RowAt are no longer valid. Without a price sheet
// it returns early with TableEmpty set and no rows.
void TUkEditModel::Load()
{
    Rows.clear();
    TDbTblTool tool(&m_db);
    tool.SetWorkNo(m_db.WorkId());
    MasterDate = DesignMasterDate(tool);
    TPooledTable<TTblSLW> sheets(tool, std::nullopt, true);
    TPooledTable<TTblTLW> lines(tool, std::nullopt, true);
    TPooledTable<TTblAHW> attachments(tool, std::nullopt, true);
    TPooledTable<TTblARM> references(tool, std::nullopt, true);
    const QString itemUnit = m_summary.ClassObj.ItemUnit;
    const QString total = m_summary.ClassObj.TotalText.trimmed();
    HeadLabel = total + itemUnit + QStringLiteral("当り");
    sheets->SelectIndex(0);
    if (m_summary.PriceSheetNo == 0 || !sheets->FindKey({m_summary.PriceSheetNo})) {
        TableEmpty = true;
        return;
    }
    sheets->ReadRecord();
    TLsObj sheet;
    sheet.LsNo = m_summary.PriceSheetNo;
    sheet.LsTyp = SheetKindFromCode(sheets->GetString(slwSUMLISTKUBN));
    TMarume sheetRounding;
    ClearMarume(sheetRounding);
    ReadLsMarumeCE(sheet, sheetRounding, sheets->GetString(slwSUMLISTMARUME));
    // The total is a display text with thousands separators, which have to go before the
    // conversion: "1,200" becomes 1200.
    const Extended totalValue = StrToFloatSafe(QString(total).remove(u','));
    const auto kindOf = [&](qint32 code) { return AttachmentKindCode(*attachments, code); };
    lines->SelectIndex(kRowsBySheet);
    lines->SetRange({sheet.LsNo}, {sheet.LsNo});
    for (lines->First(); !lines->Eof(); lines->Next()) {
        lines->ReadRecord();
        if (lines->GetInteger(tlwDELCOUNT) != 0)
            continue;
        TXMLTag doc;
        ReadRowBlock(lines->GetString(tlwTANSLISTSANSIKI), lines->GetString(tlwTANSLISTNAME), doc);
        // The root row makes no table row. It supplies the reference quantity and unit that the
        // quantities of the material lines are computed with, so it has to come before them in the
        // index order.
        if (IsTLWRootRow(*lines)) {
            RefUnit = Head(doc, QStringLiteral("%unt"));
            if (RefUnit.trimmed().isEmpty())
                RefUnit = itemUnit;
            RefQuantity =
                Shown(Head(doc, QStringLiteral("%per")), sheetRounding.C, RefUnit).trimmed();
            PerRefHeading = RefQuantity + RefUnit + QStringLiteral("当り");
            continue;
        }
        if (!IsMaterialRow(*lines))
            continue;
        auto row = std::make_unique<TUkRowObj>();
        TUkRowObj &r = *row;
        // Taken before the row is appended, so Rows.size() is still the index this row will get.
        // The attachment uses are recorded under this number.
        const int gridRow = GridRow(int(Rows.size()));
        r.TanslistNo = lines->GetInteger(tlwTANSLISTNO);
        m_parm.TableLineNos.insert(r.TanslistNo);
        ClearMarume(r.Rounding);
        ReadLsMarumeGZ(sheet, r.Rounding, lines->GetString(tlwTANSLISTMARUME));
        r.BreakdownCode = Head(doc, QStringLiteral("%zcd"));
        r.ClassObj.Unit = Head(doc, QStringLiteral("%unt"));
        r.Cell(ukcUnit) = r.ClassObj.Unit;
        r.Cell(ukcName) = lines->GetString(tlwTANSLISTNAME);
        r.Cell(ukcSpec) = lines->GetString(tlwTANSLISTKIKA);
        references->SelectIndex(0);
        const QString none = QStringLiteral("0000000");
        // Both ends of the range are the same key, so a range that is not empty means a reference
        // record exists for exactly this breakdown code.
        references->SetRange({10, none, none, none, r.BreakdownCode},
                             {10, none, none, none, r.BreakdownCode});
        r.NeedsAttachment = !r.BreakdownCode.isEmpty() && !references->IsEmpty();

        // The computing unit decides both quantities.
        const QString unit = r.Cell(ukcUnit);
        // Stays empty for a blank unit, which leaves all four quantity texts empty. NFKC turns
        // full-width signs into plain ones, so "式％" is recognised as "式%"; a unit outside the
        // three special ones is kept as written.
        QString computing;
        if (!unit.trimmed().isEmpty()) {
            const QString half = unit.normalized(QString::NormalizationForm_KC);
            computing =
                Is(RefUnit, kLumpSum) ? RefUnit
                : (half == QStringLiteral("式%") || half == kLumpSum || half == QStringLiteral("%"))
                    ? half
                    : unit;
        }
        const Extended num1 = lines->GetFloat(tlwTANSLISTNUM1);
        const bool lumpItem = Is(itemUnit, kLumpSum) || Is(RefUnit, kLumpSum);
        if (!computing.isEmpty()) {
            const Extended ref = StrToFloatSafe(QString(RefQuantity).remove(u','));
            // The stored quantity applies to the reference quantity and is scaled to the total: 5
            // per 100 with a total of 200 gives 10. For a lump sum it is taken as it stands, and a
            // reference quantity of 0 gives 0 instead of a division by zero.
            const Extended whole = lumpItem ? num1 : (ref == 0 ? 0 : num1 * totalValue / ref);
            r.WholeText = FormatQuantity4(whole);
            r.WholeShown = Shown(r.WholeText, r.Rounding.G, unit);
            // A quantity per reference makes no sense for lump sums and percentages, so these show
            // a dash in both texts.
            const bool perRef = computing != QStringLiteral("式%") && computing != kLumpSum &&
                                computing != QStringLiteral("%") && !lumpItem;
            r.PerRefText = perRef ? FormatQuantity4(num1) : QStringLiteral("－");
            r.PerRefShown = perRef ? Shown(r.PerRefText, r.Rounding.G, unit) : r.PerRefText;
        }
        r.Cell(ukcWhole) = r.WholeShown;
        r.Cell(ukcPerRef) = r.PerRefShown;
        r.ClassObj.Quantity = r.WholeText.trimmed();
        r.ClassObj.TotalText = r.WholeShown.trimmed();
        r.ExistenceKind = lines->GetFlag(kExistenceFlag);
        r.Existence = lines->GetSmallint(tlwKONKVOLEXIST);

        r.ClassObj.Attachments = ReadAttachmentBlock(doc);
        const qsizetype before = r.ClassObj.Attachments.size();
        // Numbers whose sheet no longer exists are dropped. The row then counts as modified, so
        // that the next Save also removes them from the stored block.
        r.ClassObj.Attachments.removeIf(
            [&](const QString &key) { return !AttachmentExists(*attachments, key.toInt()); });
        r.Modified = r.ClassObj.Attachments.size() != before;
        r.StoredRemark = doc.ReadString(
            doc.GetNode(doc.FindRoot(), {QStringLiteral("%blsrkb"), QStringLiteral("%skh")}),
            QStringLiteral("%bko"));
        r.Cell(ukcRemark) = r.StoredRemark;
        // Overwrites just the cells filled above. The quantity texts, ClassObj and StoredRemark
        // keep the real values, and Save takes the remark from StoredRemark.
        if (r.ShowsExistence()) {
            for (int c : {ukcUnit, ukcWhole, ukcPerRef})
                r.Cell(c) = QStringLiteral("－");
            r.Cell(ukcRemark) = QStringLiteral("必要の有無＝") + UmuText(r.Existence);
        }
        ReadClassBlock(doc, r.ClassObj);
        RefreshClassCells(r);
        // A stored pattern wins; the master is asked when the block gave none. This also decides
        // whether Save takes the class texts from the cells.
        if (r.ClassObj.Pattern == kPatternNone)
            if (const auto p = FirstClassPattern(
                    TBreakdownClassMaster(tool, r.BreakdownCode).Entries(), MasterDate))
                r.ClassObj.Pattern = *p;
        r.Cell(ukcAttach) = CountedMark(QStringLiteral("別紙"), int(r.ClassObj.Attachments.size()));
        m_parm.AttachmentUses.ApplyAttachments(gridRow, r.ClassObj.Attachments, 1, kindOf);
        Rows.push_back(std::move(row));
    }
    // Has to wait until after the loop, since RefUnit is known once the root row has been read.
    if (Is(itemUnit, kLumpSum) || Is(RefUnit, kLumpSum))
        HeadLabel.clear();
    TableEmpty = Rows.empty();
}

void TUkEditModel::AttachmentsChanged(TUkRowObj &row)
{
    row.Cell(ukcAttach) = CountedMark(QStringLiteral("別紙"), int(row.ClassObj.Attachments.size()));
    row.Modified = true;
}

// Line patterns have placeholders filled in and rounded with the row's own quantity rounding. For
// the grid pattern or none, the "^R" marks in the level text become line breaks. The column
// arithmetic needs the three class columns to be consecutive in TUkCol.
void TUkEditModel::RefreshClassCells(TUkRowObj &row) const
{
    const TSkbObj &k = row.ClassObj;
    const bool lines = k.Pattern != kPatternNone && k.Pattern != kPatternGrid;
    for (int level = 1; level <= 3; ++level)
        row.Cell(ukcClass1 + level - 1) =
            lines ? k.LevelTextRounded(level, 3, row.Rounding.G.Kind, row.Rounding.G.Digits)
                  : k.LevelText(level).replace(QStringLiteral("^R"), QStringLiteral("\r\n"));
}

std::unique_ptr<IClassMaster> TUkEditModel::MasterOf(TDbTblTool &tool, const TUkRowObj &row) const
{
    return std::make_unique<TBreakdownClassMaster>(tool, row.BreakdownCode);
}

void TUkEditModel::ClassTaken(TUkRowObj &row)
{
    RefreshClassCells(row);
    // While the remark column shows the existence text, the new remark goes into StoredRemark
    // alone.
    if (!row.ShowsExistence())
        row.Cell(ukcRemark) = row.ClassObj.Remark;
    row.StoredRemark = row.ClassObj.Remark;
    row.Modified = true;
}

// The pattern and the attachments stay, so a new class can be chosen for the row in the same way
// as before.
void TUkEditModel::ClearClass(TUkRowObj &row)
{
    row.ClassObj.ClearClass();
    for (int c = ukcClass1; c <= ukcClass3; ++c)
        row.Cell(c).clear();
    if (!row.ShowsExistence())
        row.Cell(ukcRemark).clear();
    row.StoredRemark.clear();
    row.Modified = true;
}

// A remark is copied to StoredRemark at once. A class text stays in its cell until Save, which
// reads it from there for the grid pattern or none.
void TUkEditModel::CellEdited(TUkRowObj &row, int col, const QString &text)
{
    row.Cell(col) = text;
    if (col == ukcRemark)
        row.StoredRemark = text;
    row.Modified = true;
}

void TUkEditModel::Save()
{
    TDbTblTool tool(&m_db);
    tool.SetWorkNo(m_db.WorkId());
    TPooledTable<TTblTLW> lines(tool, std::nullopt, true);
    lines->SelectIndex(0);
    for (const auto &row : Rows) {
        TUkRowObj &r = *row;
        // Untouched rows are not written, and a line that can no longer be found is passed over.
        if (!r.Modified || !lines->FindKey({r.TanslistNo}))
            continue;
        lines->ReadRecord();
        // The block is parsed from the record as it is now, not kept from Load, so elements not
        // handled here survive the save.
        TXMLTag doc;
        ReadRowBlock(lines->GetString(tlwTANSLISTSANSIKI), r.Cell(ukcName), doc);
        // The other children of the head stay.
        TXMLNode *head = ForceClassHead(doc);
        // Removed first, because a blank remark is not added again and the old one would otherwise
        // remain.
        doc.DeleteNode(head, {QStringLiteral("%bko")});
        // An existence text shown in the remark column is display only.
        doc.AddStringIfNotBlank(head, r.StoredRemark.trimmed(), QStringLiteral("%bko"));
        WriteAttachmentBlock(doc, head, r.ClassObj.Attachments);
        TSkbObj &k = r.ClassObj;
        // With these patterns the cells hold the current texts, so they are split back into lines
        // before writing. With line patterns the cells show expanded text, and storing that would
        // lose the placeholders.
        if (k.Pattern == kPatternNone || k.Pattern == kPatternGrid)
            for (int level = 1; level <= 3; ++level)
                k.Text(level) = CellLines(r.Cell(ukcClass1 + level - 1));
        WriteClassBlock(doc, k, true);
        lines->Edit();
        lines->SetString(tlwTANSLISTSANSIKI, doc.GetTagText());
        lines->Post();
    }
    m_db.Modified = true;
}

} // namespace zq
