// The sheet settings: layout by kind, loading, the checks of OK and the store.
#include "SheetSettings.h"

#include "CalcItem.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/UnitRowsFromMaster.h"
#include "formula/HeadTags.h"
#include "foundation/ErrorLog.h"
#include "foundation/Labels.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/LibText.h"
#include "foundation/TreeRecords.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQRegistry.h"
#include "sheetgrid/LnkCellList.h"

#include <QScopeGuard>

namespace zq::calcsheets {

namespace {

// Block under the document root that holds the header style (%cdefna) and the block line setting
// (%blckline); loading and storing must use the same name.
const QString kBlTpna = QStringLiteral("%bltpna");
const QString kCellData = QStringLiteral("%celldata");

int Type(int kind)
{
    return SheetKindEditor(kind);
}

bool In(int value, std::initializer_list<int> set)
{
    return std::find(set.begin(), set.end(), value) != set.end();
}

bool IsFreeForm(int kind)
{
    return SheetKindBase(kind) == skFreeForm;
}

bool IsUnitSheet(int kind)
{
    return In(SheetKindBase(kind), {skUnitQuantityCalc, skPriceBreakdown});
}

// Tag of the cell in row 1 of the given column, where an average table keeps an item caption.
// LoadValues reads and StoreValues writes through it, so the two agree on the place.
QString HeadingCell(int column)
{
    return TXMLTag::MakeTagName(QStringLiteral("%cell"), column, 1);
}

// The answer variable letter of a group.
QString AnswerLetter(int group)
{
    // LoadValues adds 1 to 4 to the letter, so group 0x40000 starts with V1, V2, V3 and V4. A
    // group without a letter starts with blank answer names.
    switch (group) {
    case 0x30000:
    case 0x60000:
        return QStringLiteral("N");
    case 0x40000:
        return QStringLiteral("V");
    case 0x50000:
        return QStringLiteral("A");
    case 0x70000:
    case 0x80000:
        return QStringLiteral("W");
    default:
        return QString();
    }
}

QString Unblanked(QString text)
{
    return RemoveChars(text, kBlanks);
}

} // namespace

// Entry i is the column of item caption i, so the order must match the Headings array. Variant
// 0xA00 gives 3, 6, 9, 12 for the first family and 4, 6, 8, 10 for the second; a kind of neither
// family has no caption cells.
QList<int> HeadingColumns(int kind)
{
    const int base = SheetKindBase(kind);
    const bool first = In(base, {skAvgSectionVolume, skAvgWidthArea, skAvgSlopeArea});
    const bool second = In(base, {skAvgDistanceVolume, skAvgDistanceArea});
    if (!first && !second)
        return {};
    switch (SheetKindVariant(kind)) {
    case 0x000:
    case 0x100:
    case 0x200:
        return {first ? 3 : 4};
    case 0x300:
    case 0x400:
        return {first ? 4 : 5};
    case 0x500:
    case 0x600:
    case 0x900:
        return first ? QList<int>{3, 6} : QList<int>{4, 6};
    case 0x700:
    case 0x800:
        return first ? QList<int>{3, 6, 9} : QList<int>{4, 6, 8};
    case 0xA00:
        return first ? QList<int>{3, 6, 9, 12} : QList<int>{4, 6, 8, 10};
    default:
        return {};
    }
}

TLsEditModel::TLsEditModel(TDbZQ &db)
    : m_db(db)
{
}

TLsEditModel::~TLsEditModel() = default;

// Read from the header on each call, so the answer changes as soon as StoreValues assigns a new
// LsTyp. Before Setup it is 0.
int TLsEditModel::Kind() const
{
    return m_in.LsObj ? m_in.LsObj->LsTyp : 0;
}

TXMLTag &TLsEditModel::SheetXml()
{
    return m_rows.Xml();
}

// Null without an embedding record, which makes the callers skip their link work. The list is a
// working copy; the record's own links change only at the end of Store.
TLnkCellList *TLsEditModel::Links()
{
    return m_in.CalcRec ? &m_links : nullptr;
}

const TLnkCellList *TLsEditModel::Links() const
{
    return m_in.CalcRec ? &m_links : nullptr;
}

// The conversions edit this model's own rows, document and links, so what they change goes out
// with the next StoreRows. They read the new kind from the sheet row, which has to be set first.
TStyleBuffers TLsEditModel::Buffers()
{
    return {m_sheet, m_calc, m_units, SheetXml(), Links()};
}

// The order matters: Arrange puts the style index into m_values, and LoadValues keeps it and
// checks the stored header style against the finished layout. A drawing chosen for an earlier
// sheet is forgotten here, so Store can't apply it to this one.
void TLsEditModel::Setup(const TLsEditInputs &inputs)
{
    m_in = inputs;
    m_drawing.reset();
    m_links.Clear();
    if (m_in.CalcRec)
        m_links.Assign(&m_in.CalcRec->Links);
    LoadRows();
    Arrange();
    LoadValues();
}

// With an embedding record only its sheet row is copied, and Calc and Units stay empty. Otherwise
// all three buffers are filled from the work tables by sheet number.
void TSettingsRows::Load(TDbZQ &db, const TLsObj &header, TCalcItem *calcRec)
{
    Sheet.Clear();
    Calc.Clear();
    Units.Clear();
    if (calcRec) {
        TMemSLW &source = calcRec->SheetRow;
        if (source.Count() > 0) {
            source.SetRow(0);
            Sheet.AddRow();
            source.CopyToMem(Sheet);
        }
    } else {
        db.OpenWorkTables();
        // The guard closes the tables on an exception too, so a failed read doesn't leave them
        // open.
        const auto close = qScopeGuard([&db] { db.CloseWorkTables(); });
        TTblSLW &sheets = *db.TblSLW;
        sheets.SelectIndex(0);
        if (sheets.FindKey({header.LsNo})) {
            sheets.ReadRecord();
            Sheet.AddRow();
            sheets.CopyToMem(Sheet);
            // A range with the sheet number at both ends limits the walk to the rows of this
            // sheet; it is cancelled afterwards so that it doesn't limit later users of the table.
            const auto copyRows = [&](TMyTbl &table, TMyMem &target) {
                table.SelectIndex(1);
                table.SetRange({header.LsNo}, {header.LsNo});
                for (table.First(); !table.Eof(); table.Next()) {
                    table.ReadRecord();
                    target.AddRow();
                    table.CopyToMem(target);
                }
                table.CancelRange();
            };
            copyRows(*db.TblCLW, Calc);
            copyRows(*db.TblTLW, Units);
        }
    }
    // Reached for an unknown sheet number as well as for an embedding record without rows. Later
    // code counts on row 0 being there.
    if (Sheet.Count() == 0) {
        Sheet.AddRow();
        Sheet.SetInteger(slwSUMLISTNO, header.LsNo);
        Sheet.SetString(slwSUMLISTKUBN, SheetKindCode(header.LsTyp));
    }
    Sheet.SetRow(0);
    // Xml() dereferences the document without a test, so a row without one gets an empty document
    // here. ForceRoot then gives it a root, which the FindRoot calls of loading rely on.
    if (!Sheet.GetXML(slwSUMLISTSANSIKI)) {
        TXMLTag empty;
        Sheet.SetXML(slwSUMLISTSANSIKI, &empty);
    }
    Xml().ForceRoot();
}

// Needs a Load before it, which provides row 0 and its document. Row 0 is made current first
// because the rows may have been left at another position.
TXMLTag &TSettingsRows::Xml()
{
    Sheet.SetRow(0);
    return *Sheet.GetXML(slwSUMLISTSANSIKI);
}

// An embedding record takes the sheet row alone. In the tables, existing records are overwritten
// and none are added.
void TSettingsRows::Store(TDbZQ &db, const TLsObj &header, TCalcItem *calcRec)
{
    Sheet.SetRow(0);
    if (calcRec) {
        TMemSLW &target = calcRec->SheetRow;
        if (target.Count() == 0)
            target.AddRow();
        target.SetRow(0);
        Sheet.CopyToMem(target);
        return;
    }
    // Each buffered row finds its record by its own key; a row whose record is gone is passed over
    // and the rest are still written.
    const auto update = [](TMyTbl &table, TDesignMem &rows, int key) {
        table.SelectIndex(0);
        for (int i = 0; i < rows.Count(); ++i) {
            rows.SetRow(i);
            if (!table.FindKey({rows.GetInteger(key)}))
                continue;
            table.ReadRecord();
            table.CopyFromMem(rows, 2);
        }
    };
    TTblSLW &sheets = *db.TblSLW;
    sheets.SelectIndex(0);
    if (!sheets.FindKey({header.LsNo}))
        return;
    sheets.ReadRecord();
    sheets.CopyFromMem(Sheet, 2);
    update(*db.TblCLW, Calc, clwCALCLISTNO);
    update(*db.TblTLW, Units, tlwTANSLISTNO);
}

// Sets only the header style fields, so both the full layout and a caller with just a node can use
// it.
void ArrangeHeadStyles(TLsEditLayout &l, const TTrObj *node)
{
    l.HeaderStyles = {QStringLiteral("規定帳票名称"), QStringLiteral("＄＄＄＄＄")};
    l.HeaderStyle1 = node != nullptr;
    // Without a node, or with a level outside the name table, the placeholder caption stays.
    // Otherwise style 1 is captioned with the level's name, its blanks removed, followed by 名.
    if (node && node->TrLvl >= 0 && node->TrLvl < GetLevelNames().size()) {
        l.SaibLabel = GetLevelNames().at(node->TrLvl);
        l.HeaderStyles[1] = Unblanked(l.SaibLabel) + QStringLiteral("名");
    }
    l.HeadEditable = node && (node->TrLvl >= 2 || node->TrSpc == 1);
}

// Three cases: no node gives style 0 with empty fields; a sheet being edited reads what its
// document holds; a sheet being added takes the style from the option and the texts from the node.
void LoadHeadValues(TLsEditValues &v, int kind, TXMLTag &doc, const TTrObj *node, int mode)
{
    TTpna tpna;
    ReadTpna(tpna, doc);
    v.UserNameChecked = tpna.Flag == 1;
    // Without a label of its own the sheet shows the standard caption of its kind. The mask clears
    // the low 12 bits, so 0x31500 is looked up as 0x31000 and the variant doesn't matter.
    v.UserName = v.UserNameChecked ? tpna.Text : SheetCaption(kind & ~0xFFF, nullptr);
    TXMLNode *block = doc.GetNode(doc.FindRoot(), {kBlTpna});
    if (!node) {
        v.HeaderStyle = 0;
        v.SaibName.clear();
        v.KikaLines.clear();
    } else if (mode != 1) {
        v.HeaderStyle = doc.ReadInteger(block, QStringLiteral("%cdefna"), 0);
        GetHeadSabt(node, doc, block, v.SaibName);
        v.KikaLines = GetHeadKika(node, doc, block);
    } else {
        v.HeaderStyle = GlobalSettings.CalcNameDefName;
        v.SaibName = node->TrNam;
        // A 規格 of blanks only gives no lines at all, rather than one blank line.
        v.KikaLines =
            TrimChars(node->TrKika, kBlanks).isEmpty() ? QStringList() : QStringList{node->TrKika};
    }
}

// The label is written in either case. Without withStyle the function stops there, so a header
// style already in the document stays as it was.
void StoreHeadValues(const TLsEditValues &v, TXMLTag &doc, TTrObj *node, bool withStyle)
{
    WriteTpna(TTpna{v.UserName, quint8(v.UserNameChecked ? 1 : 0)}, doc);
    if (!withStyle)
        return;
    TXMLNode *block = doc.ForceNode(doc.ForceRoot(), {kBlTpna});
    doc.WriteInteger(block, v.HeaderStyle, QStringLiteral("%cdefna"));
    SetHeadSabt(node, doc, block, v.SaibName);
    SetHeadKika(node, doc, block, v.KikaLines);
}

void TLsEditModel::LoadRows()
{
    m_rows.Load(m_db, *m_in.LsObj, m_in.CalcRec);
}

// Decides whether the style is a list to choose from. When adding, that holds for all but summary
// and free-form kinds; when editing, it depends on the kind, its variant and where the sheet is
// opened from.
bool TLsEditModel::StyleOffered() const
{
    const int kind = Kind(), base = SheetKindBase(kind), variant = SheetKindVariant(kind);
    if (IsSummarySheetKind(kind))
        return false;
    if (m_in.Mode == 1)
        return !IsFreeForm(kind);
    // True when the sheet being set is the one open in the editor that started the dialog; types
    // 769 and 770 then offer no style change.
    const bool own = m_in.LsObj == m_in.EditorLsObj;
    // Tallies and unit sheets are excluded inside an embedding record. Unit sheets also need
    // variant 0, which fits their conversion being one-way. For 769 and 770 the variants 0x300 and
    // 0x400 are fixed, while 801 and 802 offer the list in any case.
    return (base == skQuantityTally && !m_in.CalcRec) ||
           (IsUnitSheet(kind) && variant == 0 && !m_in.CalcRec) ||
           (In(Type(kind), {769, 770}) && variant != 0x300 && variant != 0x400 && !own) ||
           In(Type(kind), {801, 802});
}

// Builds a new layout from the kind and the inputs and puts it in place at the end, so no flag of
// an earlier sheet survives. It also sets m_values.StyleIndex, which LoadValues has to carry over.
void TLsEditModel::Arrange()
{
    const int kind = Kind(), type = Type(kind), base = SheetKindBase(kind),
              group = SheetKindGroup(kind);
    TLsEditLayout l;
    l.OkCaption = ActionCaption(m_in.Mode);
    l.WindowCaption = QStringLiteral("計算書の") + Unblanked(l.OkCaption);
    l.PageCaption = IsSummarySheetKind(kind) ? QStringLiteral("総括表情報")
                    : IsTallySheetKind(kind) ? QStringLiteral("集計表情報")
                                             : QStringLiteral("計算書情報");
    l.UserName = type != 1009;
    l.UserNameMax = IsSummarySheetKind(kind) ? 30 : 40;
    const bool general = In(type, {865, 867, 868});
    l.ListNameLabel = general ? QStringLiteral("ブロック") : QStringLiteral("名　　称");
    l.CalcSybt = general;
    l.HeaderStyle = !general;
    const bool unitGroups = group == 0x90000 || group == 0xA0000;
    // These kinds have no header style, whatever was set above. Of them only the unit groups keep
    // the list name.
    if (IsSummarySheetKind(kind) || IsTallySheetKind(kind) || unitGroups) {
        l.HeaderStyle = false;
        l.ListName = unitGroups;
    }
    const TTrObj *node = m_in.TrObj;
    ArrangeHeadStyles(l, node);
    // The third caption makes header style 2 valid for this type; for a list of two captions
    // LoadValues turns a stored 2 into 0.
    if (type == 3)
        l.HeaderStyles << QStringLiteral("無し");
    l.KikaForStyle1 = node && node->TrLvl > 1;
    l.Style = !IsSummarySheetKind(kind) && !(IsTallySheetKind(kind) && type != 517) &&
              !In(type, {3, 771, 785, 803, 833, 849, 866, 1009});
    l.StyleAsList = StyleOffered();
    // A kind without variants to list falls back to the read-only style, and ChosenKind then
    // answers the sheet's own kind.
    if (l.StyleAsList) {
        const TSheetVariantChoice choice = ListSheetKindVariants(*m_in.LsObj, m_in.Mode == 1);
        l.Styles = choice.Items;
        m_values.StyleIndex = choice.Selected;
        l.StyleAsList = !l.Styles.isEmpty();
    }
    l.Answers = m_in.LsObj->LsLCf == 1 && !In(base, {skGeneralCalcE, skGeneralRecord}) &&
                !IsSummarySheetKind(kind) && !IsTallySheetKind(kind) && !unitGroups &&
                group != 0xF0000;
    l.Division = type == 785;
    l.Print = type == 1009 && SheetKindVariant(kind) == 0;
    l.BlockLines = In(type, {865, 881, 897});
    // Store applies a chosen drawing only to sheets in the work tables, so the master reference
    // isn't offered inside an embedding record.
    l.MasterRef = !m_in.CalcRec && unitGroups && base != skPriceBreakdown;
    l.ListNameInfoColour = In(type, {865, 881});
    m_layout = l;
}

// Only the variant is replaced. Without a list, or with an index outside it such as -1 for no
// selection, the present kind is the answer, so callers needn't test for a choice.
int TLsEditModel::ChosenKind() const
{
    const int kind = Kind();
    if (!m_layout.StyleAsList || m_values.StyleIndex < 0 ||
        m_values.StyleIndex >= m_layout.Styles.size())
        return kind;
    return SetSheetKindVariant(kind, m_layout.Styles.at(m_values.StyleIndex)->Code);
}

// Follows the chosen style, not the stored one, so the rows change with a selection before
// anything is saved.
TAnswerRows TLsEditModel::AnswerRows() const
{
    TAnswerRows rows;
    const int kind = ChosenKind();
    rows.Captions.fill(QStringLiteral("項　　　目"));
    if (!m_layout.Answers || IsFreeForm(kind))
        return rows;
    const QList<int> columns = HeadingColumns(kind);
    const int variant = SheetKindVariant(kind);
    rows.Shown[0] = true;
    // Variants up to 0x400 have a single answer. Its item caption is offered only where
    // HeadingColumns knows a cell for it.
    if (variant <= 0x400) {
        rows.Heading[0] = !columns.isEmpty();
        return rows;
    }
    QStringList captions;
    if (In(variant, {0x500, 0x600, 0x900}))
        captions = {QStringLiteral("項目（左）"), QStringLiteral("項目（右）")};
    else if (In(variant, {0x700, 0x800}))
        captions = {QStringLiteral("項目（左）"), QStringLiteral("項目（中）"),
                    QStringLiteral("項目（右）")};
    else if (variant == 0xA00)
        captions = {QStringLiteral("項目（１）"), QStringLiteral("項目（２）"),
                    QStringLiteral("項目（３）"), QStringLiteral("項目（４）")};
    // Each caption opens one row: 0x500 shows rows 0 and 1, 0xA00 all four. A variant above 0x400
    // that has no captions here keeps row 0 alone, without a heading.
    for (int i = 0; i < captions.size(); ++i) {
        rows.Shown[size_t(i)] = rows.Heading[size_t(i)] = true;
        rows.Captions[size_t(i)] = captions.at(i);
    }
    return rows;
}

// Changes only the buffered document; the tables keep the blocks until Store.
void TLsEditModel::StyleClicked()
{
    if (SheetKindBase(Kind()) != skQuantityTally)
        return;
    TXMLTag &doc = SheetXml();
    for (const char *name : {"%sheetattr", "%colsattr", "%rowsattr", "%cellattr", "%celldata"})
        doc.DeleteNode(doc.FindRoot(), {QLatin1String(name)});
}

// Starts from empty fields and fills them from the sheet row, its document, the header, the node
// and the links. Needs the layout of Arrange, as it clears the header fields that the layout
// doesn't offer.
void TLsEditModel::LoadValues()
{
    const int kind = Kind(), group = SheetKindGroup(kind);
    TLsEditValues &v = m_values;
    // The index comes from Arrange and not from the rows, so it is saved across the reset.
    const int styleIndex = v.StyleIndex;
    v = TLsEditValues();
    v.StyleIndex = styleIndex;
    m_sheet.SetRow(0);
    TXMLTag &doc = SheetXml();
    v.TypeName = SheetKindName(kind, 0xFFF000);
    const TTrObj *node = m_in.TrObj;
    // The node's name is proposed only for a new sheet of group 0x30000 with the option at 1;
    // otherwise the stored name stands.
    if (m_in.Mode == 1 && GlobalSettings.CalcNameDefName == 1 && node && group == 0x30000)
        v.ListName = node->TrNam;
    else
        v.ListName = m_sheet.GetString(slwLISTNAME);
    // For this type the name in the header replaces the one just read from the row.
    if (Type(kind) == 1009 && SheetKindVariant(kind) == 0)
        v.ListName = m_in.LsObj->LsNam;
    LoadHeadValues(v, kind, doc, node, m_in.Mode);
    if (!m_layout.HeaderStyle) {
        v.HeaderStyle = 0;
        v.SaibName.clear();
        v.KikaLines.clear();
    }
    // The stored number may come from a kind with more styles, so one outside the captions becomes
    // 0.
    if (v.HeaderStyle < 0 || v.HeaderStyle >= m_layout.HeaderStyles.size())
        v.HeaderStyle = 0;
    v.CalcSybt = m_sheet.GetString(slwLISTSYBT);
    v.StyleName = SheetKindName(kind, 0xF00);
    v.Division = m_sheet.GetFlag(slfProportional) == 1;
    v.Deduction = m_sheet.GetSmallint(slwSUMLISTKOJO) != 0;
    v.PrintOn = m_sheet.GetFlag(slfFreeFormPrint) == 1;
    // Only 3 and 4 are accepted; a missing or different number is shown as -1.
    const int lines =
        doc.ReadInteger(doc.GetNode(doc.FindRoot(), {kBlTpna}), QStringLiteral("%blckline"), -1);
    v.BlockLines = lines == 3 || lines == 4 ? lines : -1;
    // The kind's rounding is set up first and the sheet's own rounding text is read after it. Both
    // must come before the formatter below is used, since it takes kind and digits from m_marume.
    InitMarume(kind, m_marume);
    ReadLsMarumeCE(*m_in.LsObj, m_marume, m_sheet.GetString(slwSUMLISTMARUME));
    const auto format = [this](Extended x) {
        return FormatRoundValue(m_marume.S.Kind, m_marume.S.Digits, kFmtAlign, x,
                                QStringLiteral("#,##0"), 3);
    };
    v.Quantities.fill(format(0));
    const QString letter = AnswerLetter(group);
    // Default names and zero quantities go in first, so an answer without a link still shows
    // something: V1 to V4 with 0 for group 0x40000.
    for (int i = 0; i < 4; ++i)
        v.Answers[size_t(i)] = letter.isEmpty() ? QString() : letter + QString::number(i + 1);
    // Link kinds 1 to 4 stand for answers 1 to 4. A link found replaces both the default name and
    // the zero with its own name and formatted value.
    if (TLnkCellList *links = Links())
        for (int i = 0; i < 4; ++i)
            if (const TLnkCellObj *link = links->FindLink(uint8_t(i + 1), QString())) {
                v.Answers[size_t(i)] = link->Name;
                v.Quantities[size_t(i)] = format(ShownNumberValue(link->Value));
            }
    // Caption i is read from the column at place i. With columns 3 and 6, Headings[0] comes from
    // column 3, Headings[1] from column 6, and the other two stay empty.
    const QList<int> columns = HeadingColumns(kind);
    TXMLNode *cells = doc.GetNode(doc.FindRoot(), {kCellData});
    for (int i = 0; i < columns.size() && i < 4; ++i)
        v.Headings[size_t(i)] = doc.ReadString(cells, HeadingCell(columns.at(i)));
}

// The list name is required only where it is in use: the field is offered and header style 0 is
// selected, or there is no header style. Tabs count as blanks, so a name made of them is missing
// too.
bool TLsEditModel::NameMissing() const
{
    const bool nameShown =
        m_layout.ListName && (!m_layout.HeaderStyle || m_values.HeaderStyle == 0);
    return nameShown && TrimChars(m_values.ListName, kBlanks + QStringLiteral("\t")).isEmpty();
}

// Names the stored kind, not the chosen one, because the messages tell the user which style is
// being left.
QString TLsEditModel::KindWithVariantName() const
{
    return SheetKindName(Kind(), 0xFFFF00);
}

// Choosing the style the sheet already has is no change, so it needs neither a material nor a
// confirmation.
bool TLsEditModel::IrreversibleStyleChange() const
{
    return m_layout.StyleAsList && IsUnitSheet(Kind()) && ChosenKind() != Kind();
}

// The conversion moves the root row's figure into a material row, so a change with a figure but no
// material is refused with this message. No value means that OK may go on.
std::optional<QString> TLsEditModel::FigureNeedsMaterial()
{
    if (!IrreversibleStyleChange() || HasMaterialForFigure(m_units))
        return std::nullopt;
    return QStringLiteral("%1の図を変換するために最低１つの材料が必要です。")
        .arg(KindWithVariantName());
}

QString TLsEditModel::IrreversibleQuestion() const
{
    return QStringLiteral("%1へ戻すことは出来ませんがよろしいですか？").arg(KindWithVariantName());
}

// Checks the shown answers against the links of kind 5. Names are trimmed just as StoreValues
// trims them, so the name tested is the name stored. Outside an embedding record there are no
// links to clash with.
std::optional<QString> TLsEditModel::DuplicateVariable() const
{
    const TLnkCellList *links = Links();
    if (!links)
        return std::nullopt;
    const TAnswerRows rows = AnswerRows();
    for (int i = 0; i < 4; ++i) {
        if (!rows.Shown[size_t(i)])
            continue;
        const QString name = m_values.Answers[size_t(i)].trimmed();
        if (links->FindLink(5, name))
            return QStringLiteral("変数名%1は既に使用されています。")
                .arg(QStringLiteral(" [") + name + QStringLiteral("] "));
    }
    return std::nullopt;
}

// Only remembers the choice; rows and header stay untouched until Store, so leaving the dialog
// costs nothing.
void TLsEditModel::ChooseStandardDrawing(const TTanRefChoice &choice)
{
    m_drawing = choice;
}

// Needs a chosen drawing and open work tables; Store calls it inside its transaction. It changes
// the tables first and then brings the buffers into line with them.
void TLsEditModel::ApplyStandardDrawing()
{
    const TUnitRowsResult result = zq::ApplyStandardDrawing(
        m_db, *m_in.LsObj,
        {qint16(m_drawing->SystemKubn), m_drawing->JichitaiCode, m_drawing->TaniCode});
    m_sheet.SetRow(0);
    // The kind code is taken from the header after the drawing has been applied, so row and header
    // agree before StoreValues starts.
    m_sheet.SetString(slwSUMLISTKUBN, SheetKindCode(m_in.LsObj->LsTyp));
    // An empty rounding in the result leaves the sheet's present one in place.
    if (!result.SheetRounding.isEmpty())
        m_sheet.SetString(slwSUMLISTMARUME, result.SheetRounding);
    if (result.Incomplete)
        m_sheet.SetFlag(slfIncomplete, 1);
    // The unit rows are read again from the table. With the earlier buffer, StoreRows would write
    // the rows from before the drawing over the new ones.
    m_units.Clear();
    TTblTLW &rows = *m_db.TblTLW;
    rows.SelectIndex(1);
    rows.SetRange({m_in.LsObj->LsNo}, {m_in.LsObj->LsNo});
    for (rows.First(); !rows.Eof(); rows.Next()) {
        rows.ReadRecord();
        m_units.AddRow();
        rows.CopyToMem(m_units);
    }
    rows.CancelRange();
}

// Moves the fields into the buffers and sets the header's kind; StoreRows does the writing. The
// kind is settled first, since the links and captions below are placed by the new layout.
void TLsEditModel::StoreValues()
{
    const TLsEditValues &v = m_values;
    const int kind = Kind();
    TXMLTag &doc = SheetXml();
    m_sheet.SetRow(0);
    // A free-form sheet of variant 0 keeps only its print flag here; its name, label and style are
    // left alone.
    if (IsFreeForm(kind) && SheetKindVariant(kind) == 0) {
        m_sheet.SetFlag(slfFreeFormPrint, v.PrintOn ? 1 : 0);
    } else {
        if (m_layout.StyleAsList) {
            const int chosen = ChosenKind();
            // The new code goes into the sheet row before the conversion, which reads it from
            // there. The header still holds the old kind, which the table conversion needs to know
            // the old columns.
            m_sheet.SetString(slwSUMLISTKUBN, SheetKindCode(chosen));
            if (chosen != m_in.LsObj->LsTyp) {
                if (IsUnitSheet(kind))
                    ConvertUnitPriceFigure(Buffers());
                else
                    ConvertTableLayout(Buffers(), m_in.LsObj->LsTyp);
            }
            // From here Kind() answers the new kind, while the local variable still holds the old
            // one.
            m_in.LsObj->LsTyp = SheetKindFromCode(m_sheet.GetString(slwSUMLISTKUBN));
        }
        m_sheet.SetRow(0);
        StoreHeadValues(v, doc, m_in.TrObj, m_layout.HeaderStyle);
        TXMLNode *block = doc.ForceNode(doc.ForceRoot(), {kBlTpna});
        doc.DeleteNode(block, {QStringLiteral("%prnpgset")});
        if (m_layout.BlockLines)
            doc.WriteInteger(block, v.BlockLines, QStringLiteral("%blckline"));
        m_sheet.SetString(slwLISTNAME, v.ListName);
        m_sheet.SetString(slwLISTSYBT, v.CalcSybt);
        m_sheet.SetFlag(slfProportional, v.Division ? 1 : 0);
        m_sheet.SetSmallint(slwSUMLISTKOJO, v.Deduction ? 1 : 0);
    }
    // A shown answer renames its link or, if there is none, adds one without a value. Links of
    // hidden answers are left as they are.
    if (TLnkCellList *links = Links()) {
        const TAnswerRows rows = AnswerRows();
        for (int i = 0; i < 4; ++i) {
            if (!rows.Shown[size_t(i)])
                continue;
            const QString name = v.Answers[size_t(i)].trimmed();
            if (TLnkCellObj *link = links->FindLink(uint8_t(i + 1), QString()))
                link->Name = name;
            else
                links->AddLink(uint8_t(i + 1), name, nullptr, QString());
        }
    }
    // Captions go to the columns of the new style, and only after the conversion. In a table
    // growing from 6 to 9 columns, a caption written to column 6 beforehand would be taken for the
    // total column and moved to 9.
    const QList<int> columns = HeadingColumns(ChosenKind());
    for (int i = 0; i < columns.size() && i < 4; ++i) {
        if (columns.at(i) <= 0)
            continue;
        TXMLNode *cells = doc.ForceNode(doc.ForceRoot(), {kCellData});
        doc.WriteString(cells, v.Headings[size_t(i)], HeadingCell(columns.at(i)));
    }
    m_sheet.SetRow(0);
    m_sheet.SetXML(slwSUMLISTSANSIKI, &doc);
}

void TLsEditModel::StoreRows()
{
    m_rows.Store(m_db, *m_in.LsObj, m_in.CalcRec);
}

// Two ways out: an embedding record is updated in memory, without a transaction, while other
// sheets are written to the work tables in one transaction. The header's name fields follow only
// after success.
void TLsEditModel::Store()
{
    // Everything below may fail half way: the header is put back and the buffers read again.
    const TLsObj header = *m_in.LsObj;
    // Declared before the table guard and the transaction, so on an exception it runs after both
    // have ended. LoadRows can then open the tables itself and reads what they hold after the
    // failure.
    auto restore = qScopeGuard([&] {
        *m_in.LsObj = header;
        // The guard runs while another exception is on its way; a second one leaving it would end
        // the program, so it is logged and dropped.
        try {
            LoadRows();
            if (m_in.CalcRec)
                m_links.Assign(&m_in.CalcRec->Links);
        } catch (...) {
            LogCurrentError("sheet settings: reading the sheet again");
        }
    });
    if (m_in.CalcRec) {
        StoreValues();
        if (BeforeCommit)
            BeforeCommit();
        StoreRows();
        // Last step of this branch, so the record keeps its old links if anything before it
        // throws.
        m_in.CalcRec->Links.Assign(&m_links);
    } else {
        m_db.OpenWorkTables();
        const auto close = qScopeGuard([this] { m_db.CloseWorkTables(); });
        TMyTransaction tx(m_db);
        // The drawing comes before the fields because it replaces unit rows, kind and rounding. A
        // style conversion in StoreValues then works on the new rows.
        if (m_drawing && IsUnitSheet(Kind()))
            ApplyStandardDrawing();
        StoreValues();
        StoreRows();
        if (BeforeCommit)
            BeforeCommit();
        tx.Commit();
    }
    // After this point the store counts as done, and the old header is no longer put back.
    restore.dismiss();
    // For this kind StoreValues skipped the label and the names, so the header mustn't take them
    // either.
    if (IsFreeForm(Kind()) && SheetKindVariant(Kind()) == 0)
        return;
    m_in.LsObj->LsUserLNam = m_values.UserName;
    m_in.LsObj->LsUserLDef = m_values.UserNameChecked;
    m_in.LsObj->LsNam = m_values.ListName;
    m_in.LsObj->LsBlk = m_values.CalcSybt;
}

} // namespace zq::calcsheets
