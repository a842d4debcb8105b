// The C34 hand-over import: the estimating system's answer read into the open work, or into a
// new work of the user when none is open. Each import is one transaction over the work tables,
// so a file that fails part-way changes nothing.
#include "handover/xml/C34Export.h"

#include "controls/ProgressState.h"
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/MasterLists.h"
#include "database/MasterTables.h"
#include "formula/Marume.h"
#include "formula/rules/ItemCodes.h"
#include "foundation/DateUtil.h"
#include "foundation/Labels.h"
#include "foundation/LibCSV.h"
#include "foundation/LibNumber.h"
#include "foundation/MessageService.h"
#include "foundation/SheetKinds.h"
#include "foundation/TreeRecords.h"
#include "foundation/XMLTag.h"
#include "handover/TrList.h"
#include "handover/xml/C34Document.h"
#include "handover/xml/HandoverFile.h"
#include "handover/xml/HandoverImport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>

#include <vector>

namespace zq {

namespace {

QString E(const TXMLNode *row, const char *name)
{
    return RowText(row, name);
}

bool Has(const TXMLNode *row, const char *name)
{
    return RowHas(row, name);
}

int Level(const TXMLNode *row)
{
    return RowLevel(row);
}

bool Picked(const TXMLNode *row)
{
    return RowPicked(row);
}

QString Today()
{
    return HandoverToday();
}

QString Now()
{
    return HandoverNow();
}

// The plan quantity of a row and whether it changed since it was handed over.
struct TPlan
{
    QString Text, Previous;
    // Starts as true so that a row with no record of an earlier hand-over is treated as changed
    // and its quantity is taken over.
    bool Changed = true;
};

} // namespace

// One import over the work's tables.
class TSekRenC34::TImport : public THandoverImport
{
public:
    TImport(TSekRenC34 &job, TXMLTag &doc, const QString &fileName, bool openDesign)
        : THandoverImport(job.m_db, *job.m_tool, job.m_progress, doc, fileName, openDesign)
        , m_job(job)
    {
    }

private:
    bool NumberUniqueRows() override { return m_job.NumberUniqueRows(); }
    void NewAttributes() override;
    void EditAttributes() override;
    QString MirrorNodeCode(int level, const QString &division, const QString &block,
                           const QString &code, const QString &sequence) const override;
    QString MirrorUnitCode(int level, const QString &zairCode,
                           const QString &taniCode) const override;
    TTrItem *Match(const TXMLNode *row, int level) override;
    void NodeRow(TXMLNode *row, int level, TTrItem *match) override;
    void UnitRow(TXMLNode *row, int level, TTrItem *match) override;

    void WriteHeader(TTblATW &a, const QString &planYmd);
    TPlan Plan(const TXMLNode *row, const TXMLTag &blocks) const;
    void WriteBlocks(TXMLTag &blocks, const TXMLNode *row, bool node, const TPlan &plan,
                     bool keepMd5);
    void CalcRow(TTrObj &parent, TTrObj &node, const TXMLNode *row, const TPlan &plan, bool edit,
                 const TTrCnvMarume &conversion);
    void UnitHeader(TLsObj &sheet, TTrObj &node, bool edit);
    QString DocumentKey(int level, int fields) const;

    TSekRenC34 &m_job;
};

// Fills the attribute fields common to a new and an open design. The caller must have put the
// record into append or edit state and posts it afterwards. The one plan date goes into three date
// fields.
void TSekRenC34::TImport::WriteHeader(TTblATW &a, const QString &planYmd)
{
    const auto set = [&a](const char *field, const QString &value) {
        a.SetString(a.IndexOfField(QString::fromLatin1(field)), value);
    };
    set("KOJICODE", E(m_root, "KOJI_CODE"));
    a.SetSmallint(a.IndexOfField(QStringLiteral("RENKEIKUBN")), 1);
    set("KOJINAME", E(m_root, "SURYO_KOJI_NAME"));
    set("KOJITISAKI", E(m_root, "SURYO_KOJI_TISAKI"));
    set("SEKICODE", E(m_root, "SEKI_CODE"));
    set("KOJIPLANYMD", planYmd);
    set("KOJITANKAYMD", planYmd);
    set("KOJIBUGAKYMD", planYmd);
    a.SetSmallint(a.IndexOfField(QStringLiteral("KOJIUPCOUNT")),
                  qint16(StrToIntSafe(E(m_root, "HENKOU_SU"))));
    set("KOJIUPDATEYMD", Today());
    set("KOJIUPDATEHHMM", Now());
}

void TSekRenC34::TImport::NewAttributes()
{
    TPooledTable<TTblATW> attributes(Tool(), std::nullopt, true);
    TTblATW &a = *attributes;
    a.Append();
    // A six-character month form gets its first day; blanks and "*" stand for zeros.
    QString ymd = E(m_root, "BUGAKARI_YYYYMM");
    // "202404" becomes "20240401". A blank-padded "2024 4" also has six characters, becomes "2024
    // 401" and, with the blank replaced, "20240401".
    if (ymd.size() == 6)
        ymd += QStringLiteral("01");
    ymd.replace(u' ', u'0').replace(u'*', u'0');
    WriteHeader(a, ymd);
    const auto set = [&a](const char *field, const QString &value) {
        a.SetString(a.IndexOfField(QString::fromLatin1(field)), value);
    };
    const bool waterworks = m_job.m_waterworks;
    a.SetSmallint(a.IndexOfField(QStringLiteral("GYOMUKUBN")), waterworks ? 9 : 1);
    a.SetSmallint(a.IndexOfField(QStringLiteral("SYSTEMKUBN")), waterworks ? 101 : 1);
    set("JICHITAICODE", QStringLiteral("99999"));
    for (const char *f : {"KOJIJIGOCODE", "KOJIJIGO", "KOJIKUBN", "KOJIKUBNNAME"})
        set(f, QString());
    set("KOJIMAKEYMD", Today());
    set("KOJIMAKEHHMM", Now());
    a.SetInteger(atwDelCount, 0);

    // Comes after the fields and before the post, so that settings and header are stored in one
    // record write.
    StoreHandoverSettings(a);
    a.Post();
}

void TSekRenC34::TImport::EditAttributes()
{
    TPooledTable<TTblATW> attributes(Tool(), std::nullopt, true);
    TTblATW &a = *attributes;
    // The revision is checked before the record goes into edit state, so a refused file leaves the
    // attributes untouched.
    CheckRevision(a);
    const QString month = E(m_root, "BUGAKARI_YYYYMM");
    // A file without the month falls back on the design's own date instead of emptying the three
    // date fields.
    const QString planYmd = month.isEmpty() ? GetBugakYmd(Tool(), &a).Ymd
                                            : NormalizeDateText(month, QStringLiteral("YYYYMMDD"));
    a.Edit();
    WriteHeader(a, planYmd);
    StoreHandoverSettings(a);
    a.Post();
}

TPlan TSekRenC34::TImport::Plan(const TXMLNode *row, const TXMLTag &blocks) const
{
    TPlan plan;
    // The plan element is preferred because the export multiplies "KONK_NUM" by the productivity
    // rate. For a plan of 10 at a rate of 0.8 they hold 10 and 8, and reading the 8 as the plan
    // would apply the rate again at the next export.
    plan.Text = Has(row, "MSTSURYO") ? E(row, "MSTSURYO") : E(row, "KONK_NUM");
    plan.Previous = Has(row, "ZENMSTSURYO") ? E(row, "ZENMSTSURYO") : E(row, "ZENK_NUM");
    // The plan is compared with the quantity kept in the block, both brought to six decimals: a
    // stored "10" and a received "10.0000004" count as equal, "10.5" as changed. If the block or
    // its item is missing, Changed stays true.
    TXMLNode *sekisan = blocks.FindNode(blocks.FindRoot(), {QStringLiteral("%blsekisan")});
    // The block's item names are stored without their "%": the block reads them back.
    if (const std::optional<QString> out =
            sekisan ? blocks.GetNodeText(sekisan, QStringLiteral("%out_konk_num")) : std::nullopt)
        plan.Changed =
            FormatQuantity6(StrToFloatSafe(plan.Text)) != FormatQuantity6(StrToFloatSafe(*out));
    return plan;
}

// Lays the values of a file row over the formula blocks of a node or unit row. Blocks are found or
// made, not replaced, so items that are not named here survive. Plan has to be worked out
// beforehand, since it decides whether the quantity items are touched.
void TSekRenC34::TImport::WriteBlocks(TXMLTag &blocks, const TXMLNode *row, bool node,
                                      const TPlan &plan, bool keepMd5)
{
    TXMLNode *root = blocks.ForceRoot();
    TXMLNode *sekisan = blocks.ForceNode(root, {QStringLiteral("%blsekisan")});
    // An empty value deletes the item, so an element the file leaves out also clears what the
    // design held before.
    const auto put = [&blocks](TXMLNode *block, const char *item, const QString &value) {
        blocks.WriteStringOrDelete(block, value, QString::fromLatin1(item));
    };
    put(sekisan, "%sys_kbn", E(row, "SYS_KBN"));
    // The code a node arrives with is kept as its original code; HandoverNodeCode sends it back at
    // the next export if the design has a division.
    if (node)
        put(sekisan, "%org_msyocode", E(row, "MSYO_CODE"));
    else
        put(sekisan, "%keijyo_flg", E(row, "KEIJYO_FLG"));
    put(sekisan, "%val_zenk", E(row, "ZENK_NUM"));
    put(sekisan, "%val_konk", E(row, "KONK_NUM"));
    put(sekisan, "%kbn_syukei", E(row, "SYUKEI"));
    put(sekisan, "%kbn_kasetu", E(row, "KASETU"));
    if (node)
        put(sekisan, "%kbn_kanrihi", E(row, "KANRIHI"));
    for (const auto &[item, tag] : {std::pair{"%kbn_setubi", "SETUBI"},
                                    {"%kbn_optkbn", "OPTKBN"},
                                    {"%flg_ukousei", "UKOUSEI"},
                                    {"%buga_hflg", "BUGAKARIFLG"},
                                    {"%buga_ritul", "BUGAKARIH"},
                                    {"%tanka_zenk", "ZENTANKA"},
                                    {"%tanka_konk", "TANKA"},
                                    {"%uniq_sekisan", "UNIQUESEKISAN"},
                                    {"%uniq_suryo", "UNIQUESURYOKEISAN"}})
        put(sekisan, item, E(row, tag));
    // The progress quantities keep their other fields; only the first one comes back.
    for (const auto &[item, tag] :
         {std::pair{"%deki_val", "DEK_NUM"}, {"%deki_rval", "DEKKONR_NUM"}}) {
        TCSVList fields;
        // A stored "7,3" with a received 9 becomes "9,3".
        fields.SetCSVText(blocks.ReadString(sekisan, QString::fromLatin1(item)));
        fields.WriteString(0, E(row, tag));
        const QString joined = fields.GetCSVText();
        // A lone empty field comes out as nothing or as a pair of quotes. It is not written, so a
        // row without progress values gets no empty item.
        if (!QString(joined).remove(u'"').isEmpty())
            blocks.WriteString(sekisan, joined, QString::fromLatin1(item));
    }

    // An unchanged plan leaves both quantity items alone, so a quantity entered in the design
    // outlasts an answer that merely repeats it.
    if (plan.Changed) {
        TXMLNode *calc = blocks.ForceNode(root, {QStringLiteral("%blcalc")});
        // The entered quantity has to go, because the export prefers it to the received one and
        // would otherwise hand the old number over again.
        blocks.WriteStringOrDelete(calc, QString(), QStringLiteral("%inp_plannum"));
        blocks.WriteStringOrDelete(calc, plan.Text, QStringLiteral("%ren_plannum"));
    }

    TXMLNode *data = blocks.ForceNode(root, {QStringLiteral("%blst_data")});
    put(data, "%st_tyuya", E(row, "TYUYAKBN"));
    // The same division is stored a second time as the one the received rates belong to. DayNight
    // compares the two and falls back on the bulk rates once the first has been altered.
    put(data, "%st_tyuya_ren", E(row, "TYUYAKBN"));
    put(data, "%st_ikkatuh", E(row, "IKKATUH"));
    put(data, "%st_roumuikkatuh", E(row, "ROUMUIKKATUHRITUCALC"));
    put(data, "%st_symd", E(row, "BUGAYM"));
    if (!node) {
        put(data, "%st_kanrihi", E(row, "KANRIHI"));
        put(data, "%st_tankahoseikeisu", E(row, "TANKAHOSEI"));
        put(data, "%st_tankamarume", E(row, "TANKAMARUME"));
        // Shifted back exactly where the export shifted them, so a round trip keeps them.
        MachineItems(blocks, data, row, Level(row) + 1);
        // UnitRow passes m_open here, so the item is removed only when that is false. Nodes do not
        // reach this branch, and the value NodeRow passes has no effect.
        if (!keepMd5)
            blocks.WriteStringOrDelete(data, QString(), QStringLiteral("%st_jmd5"));
    }

    // The answered conditions replace the ones held before.
    ReplaceConditions(blocks, data, row);
}

// Stores a file row of the tree levels as a tree record, new or matched, and enters it in the path
// for the rows below. Parents must come before their children, because the parent number is read
// from the path entry one level up. At level 4 it also keeps the sheet values and sees to the
// calculation row in the parent's sheet.
void TSekRenC34::TImport::NodeRow(TXMLNode *row, int level, TTrItem *match)
{
    TPathItem &own = m_path[size_t(level)];
    const qint32 parentNo = level > 0 ? m_path[size_t(level - 1)].Id : 0;
    TPooledTable<TTblTRW> tree(Tool(), std::nullopt, true);
    TTblTRW &t = *tree;
    bool edit = false;
    const qint32 no = OpenNodeRow(t, match, edit);
    const qint32 order = own.Count++;
    SetNodeKeys(t, row, level, parentNo, order);
    // A node shown in a converted unit takes the handed-over unit as its conversion's.
    TTrCnvMarume conversion;
    // A new record has no conversion to read, so its unit goes straight into the unit field below.
    if (edit)
        ReadTrCnvMarume(conversion, t.GetString(trwCONVERTTBL));
    // With an active conversion the node's own unit field is left alone. CalcRow needs that unit
    // later to convert the received quantity.
    if (conversion.Active) {
        conversion.Unit = E(row, "MSYO_TANI");
        QString text;
        WriteTrCnvMarume(conversion, text);
        t.SetString(trwCONVERTTBL, text);
    } else {
        t.SetString(trwMSYOTANI, E(row, "MSYO_TANI"));
    }
    TXMLTag blocks;
    // A matched record keeps its blocks as a base to write over; a new one starts empty, which
    // makes its plan count as changed.
    blocks.SetTagText(edit ? t.GetString(trwTREESANSIKI) : QString());
    // Compared with the blocks as the design holds them, before WriteBlocks lays the file's values
    // over them.
    const TPlan plan = Plan(row, blocks);
    t.SetFloat(trwZENKPLANNUM, StrToFloatSafe(plan.Previous));
    t.SetFloat(trwKONKPLANNUM, StrToFloatSafe(plan.Text));
    t.SetFlag(4, 1);
    t.SetFlag(5, Picked(row) ? 1 : 0);
    for (const int f : {6, 8, 17})
        t.SetFlagBoolean(f, true);
    const bool special = IsOPorYCode(t.GetString(trwMSYOCODE));
    // Flags 14 and 19 are set as opposites: 0 and 1 for a code IsOPorYCode accepts, 1 and 0 for
    // the others.
    t.SetFlag(14, special ? 0 : 1);
    t.SetFlag(19, special ? 1 : 0);
    t.SetFlag(21, 1);
    WriteBlocks(blocks, row, true, plan, true);
    t.SetString(trwTREESANSIKI, blocks.GetTagText());
    // Read from the record before it is posted. With a conversion this is the node's own unit, not
    // the one from the file.
    const QString unit = t.GetString(trwMSYOTANI);
    t.Post();

    // From here on, rows below find their parent number and object in the path. The entry stays
    // until another row of this level replaces it.
    own.Row = row;
    own.Id = no;
    own.Obj = MakeObj(level, no, parentNo, order, row);
    own.Obj->TrTani = unit;
    StandardSheets(*own.Obj, level);
    if (level == 4) {
        // UnitHeader needs these two values when the first unit row below arrives, so they are
        // kept under the node's object.
        m_pers.insert(own.Obj, {E(row, "TANSU_ZPER"), E(row, "TANSU_KPER")});
        if (TTrObj *parent = m_path[3].Obj)
            CalcRow(*parent, *own.Obj, row, plan, edit, conversion);
    }
}

// Gives the parent's general calculation sheet a row for the node, or updates the answer of the
// one it has. The caller has already posted the node's record.
void TSekRenC34::TImport::CalcRow(TTrObj &parent, TTrObj &node, const TXMLNode *row,
                                  const TPlan &plan, bool edit, const TTrCnvMarume &conversion)
{
    TLsObj *sheet = nullptr;
    EnsureSheet(parent, sheet, skGeneralCalc);
    TPooledTable<TTblCLW> rows(Tool(), std::nullopt, true);
    TTblCLW &c = *rows;
    c.SelectIndex(0);
    // A newly added node cannot have a calculation row yet, so the search is made only for an
    // edited one.
    const qint32 existing = edit ? FindCalcRow(c, *sheet, node) : 0;
    if (existing && c.FindKey({existing})) {
        c.ReadRecord();
        // An unchanged plan leaves the existing answer as it stands in the design.
        if (!plan.Changed)
            return;
        Extended value = StrToFloatSafe(plan.Text);
        // The plan comes in the converted unit, whereas the sheet counts in the node's own, so an
        // active conversion is applied before the answer is stored.
        if (conversion.Active)
            value = ConvertTrCnvValue(conversion, node.TrTani, 0, value, value);
        c.Edit();
        c.SetString(clwCALCLISTANSWER, FormatNumber8(value));
        c.Post();
        return;
    }
    // An edited node may lack a calculation row. If its plan is unchanged, the added row gets an
    // empty quantity instead of one the design did not hold.
    AppendItemCalcRow(c, *sheet, node, plan.Changed ? plan.Text : QString(), E(row, "MSYO_TANI"));
    c.Post();
}

// Writes the head record of a unit-price sheet, with the unit of the node and the two values
// NodeRow kept for it. UnitRow calls this only when the sheet was new to the node's list, so later
// rows of the sheet do not write the head again.
void TSekRenC34::TImport::UnitHeader(TLsObj &sheet, TTrObj &node, bool edit)
{
    TPooledTable<TTblTLW> rows(Tool(), std::nullopt, true);
    TTblTLW &t = *rows;
    t.SelectIndex(0);
    TXMLTag blocks;
    OpenSheetHeader(t, sheet, edit, blocks);
    // A node without an entry yields a pair of empty texts.
    const auto [previousPer, currentPer] = m_pers.value(&node);
    TXMLNode *root = blocks.ForceRoot();
    blocks.WriteString(blocks.ForceNode(root, {QStringLiteral("%blcalc_old")}), previousPer,
                       QStringLiteral("%per"));
    TXMLNode *calc = blocks.ForceNode(root, {QStringLiteral("%blcalc")});
    blocks.WriteString(calc, node.TrTani, QStringLiteral("%unt"));
    blocks.WriteString(calc, currentPer, QStringLiteral("%per"));
    t.SetString(tlwTANSLISTSANSIKI, blocks.GetTagText());
    t.Post();
}

// Stores a file row below the items as a record of the item's unit-price sheet, making the sheet
// and its head on the way when they are not in the node's list yet. The row belongs to the level 4
// node last entered in the path.
void TSekRenC34::TImport::UnitRow(TXMLNode *row, int level, TTrItem *match)
{
    TTrObj *node = m_path[4].Obj;
    if (!node)
        return; // no item above it to price
    // Unit rows are kept one level deeper in the table than in the file: level 5 of the file is
    // level 6 here. WriteBlocks uses the same step when it hands the level to MachineItems.
    const int unitLevel = level + 1;
    TLsObj *sheet = nullptr;
    if (!EnsureSheet(*node, sheet, skPriceBreakdown))
        UnitHeader(*sheet, *node, m_open);

    TPooledTable<TTblTLW> rows(Tool(), std::nullopt, true);
    TTblTLW &t = *rows;
    bool edit = false;
    TXMLTag blocks;
    const qint32 no = OpenUnitRow(t, match, row, unitLevel, edit, blocks);
    const QString code = E(row, "TANKA_CODE");
    const QString zairCode = GetCodeHead(5, code);
    SetUnitKeys(t, row, unitLevel, *sheet);
    t.SetString(tlwTANSLISTKIKA, E(row, "MSYO_KIKA"));
    const TPlan plan = Plan(row, blocks);
    t.SetFloat(tlwZENKTANSPLANNUM, StrToFloatSafe(plan.Previous));
    t.SetFloat(tlwTANSPLANNUM, StrToFloatSafe(plan.Text));
    // The answer is replaced only for a changed plan. A new row has no stored quantity to compare
    // with, so it does get its answer.
    if (plan.Changed)
        t.SetString(tlwTANSLISTANSWER, plan.Text);
    t.SetFlag(4, 1);
    t.SetFlagBoolean(22, true);
    t.SetFlagBoolean(23, true);
    t.SetFlag(24, GetCodeKind(code));
    TXMLNode *root = blocks.ForceRoot();
    // The previous and the current "%per" are kept in separate blocks, the same two the export
    // reads them from.
    blocks.WriteString(blocks.ForceNode(root, {QStringLiteral("%blcalc_old")}),
                       E(row, "TANSU_ZPER"), QStringLiteral("%per"));
    TXMLNode *calc = blocks.ForceNode(root, {QStringLiteral("%blcalc")});
    blocks.WriteString(calc, zairCode, QStringLiteral("%zcd"));
    blocks.WriteString(calc, E(row, "MSYO_TANI"), QStringLiteral("%unt"));
    blocks.WriteString(calc, E(row, "TANSU_KPER"), QStringLiteral("%per"));
    WriteBlocks(blocks, row, false, plan, m_open);
    t.SetString(tlwTANSLISTSANSIKI, blocks.GetTagText());
    t.Post();
    // Kept by unit level after the record is posted; a later row of the same level replaces the
    // entry.
    m_unitNo[size_t(unitLevel)] = no;
    m_unitCode[size_t(unitLevel)] = code;
}

// ---------------------------------------------------------------- the open design's mirror

QString TSekRenC34::TImport::DocumentKey(int level, int fields) const
{
    // Builds the key of a path from the codes of its first Fields levels. Level 2 with three
    // fields gives the codes of levels 0, 1 and 2, and with two fields the key of the parent. A
    // level without a row adds an empty code, so the later codes keep their positions.
    QStringList codes;
    for (int n = 0; n < fields && n <= level; ++n) {
        const TXMLNode *row = m_path[size_t(n)].Row;
        codes << (!row     ? QString()
                  : n <= 4 ? E(row, "MSYO_CODE")
                           : GetCodeHead(n, E(row, "TANKA_CODE")));
    }
    return CsvLine(codes);
}

// Finds the design's counterpart of a file row, or adds a new item for it. The key is built from
// m_path and not from Row, so the path must already hold this row at its level.
TTrItem *TSekRenC34::TImport::Match(const TXMLNode *row, int level)
{
    const QString key = DocumentKey(level, level + 1);
    const qint32 unique = StrToIntSafe(E(row, "UNIQUESURYOKEISAN"));
    TTrItem *match = m_byUnique.FindByUnique(unique);
    // The row number counts only if its item is still free and has the same key. Otherwise the
    // first free item with that key is taken, which still matches a row whose number is missing or
    // belongs to another item.
    if (!(match && !match->Used && match->Name == key))
        match = m_byName.FindFreeByName(key);
    if (match) {
        // A taken item is marked so that a second file row with equal codes gets the next free one
        // and two rows do not write to the same record.
        match->Used = true;
        return match;
    }
    // A new row: it must have a counterpart of its parent.
    const QString parentKey = DocumentKey(level, level);
    // The export puts a common-cost row of its own above such first-level nodes. It has no record
    // in the design, so its missing counterpart is accepted and the new item gets no parent.
    const bool underCommon = level == 1 && m_path[0].Row && IsCommonCostRow(m_path[0].Row);
    TTrItem *parent = level > 0 ? m_byName.FindByName(parentKey) : nullptr;
    // Raised for any other new row without a known parent, naming the number the file gave it.
    if (level > 0 && !parent && !underCommon)
        throw EZQError(NotConnectedText(unique));
    return AddNewItem(level, parent, key, unique);
}

// ---------------------------------------------------------------- the job's entries

void TSekRenC34::ImportFile(const QString &fileName)
{
    THandoverReadFrame frame(fileName);
    // The order matters: whether a work is open is asked only when the database is connected.
    const bool open = m_db.Connected() && m_db.TblCTD->IsWorkOpen();
    const bool repaired = open ? ImportIntoOpenDesign(frame.Doc(), fileName, frame.CopyName())
                               : ImportAsNewDesign(frame.Doc(), fileName, frame.CopyName());
    // Reached only when the import came through; an exception leaves before the repaired copy
    // could take the place of the chosen file.
    frame.Finish(repaired);
}

bool TSekRenC34::ImportAsNewDesign(TXMLTag &doc, const QString &fileName,
                                   const QString &tempFileName)
{
    return TImport(*this, doc, fileName, false).Execute(tempFileName);
}

bool TSekRenC34::ImportIntoOpenDesign(TXMLTag &doc, const QString &fileName,
                                      const QString &tempFileName)
{
    return TImport(*this, doc, fileName, true).Execute(tempFileName);
}

// Gives a stored node the code the export would hand it over by, taking the original code from its
// block. It goes through the same HandoverNodeCode, so a change to that function affects both
// directions and the keys keep fitting the file.
QString TSekRenC34::TImport::MirrorNodeCode(int level, const QString &division,
                                            const QString &block, const QString &code,
                                            const QString &sequence) const
{
    TXMLTag doc;
    doc.SetTagText(block);
    const QString original =
        doc.ReadString(doc.FindNode(doc.FindRoot(), {QStringLiteral("%blsekisan")}),
                       QStringLiteral("%org_msyocode"));
    return HandoverNodeCode(level, division, original, code, sequence);
}

QString TSekRenC34::TImport::MirrorUnitCode(int level, const QString &zairCode,
                                            const QString &taniCode) const
{
    // Cut to the level's head just as DocumentKey cuts "TANKA_CODE"; if only one side changed,
    // unit rows would no longer find their counterparts.
    return GetCodeHead(level, HandoverUnitCode(zairCode, taniCode));
}

} // namespace zq
