/*
 * Brings the rows of a hand-over document into the design database, as a new design or as an
 * update of the open one. Execute runs the import in a transaction, and Run walks the rows in file
 * order while m_path holds the current row of each level, so that a row can be placed under the
 * ones before it. For an open design, the stored nodes and unit-price rows are first mirrored in
 * memory with keys built from their ancestors' codes; mirrored rows that stay unused lose their
 * selection at the end. The Open and Set helpers work on a table's current record and leave
 * posting to their caller. The question about repairing the file comes after the commit.
 */
#include "handover/xml/HandoverImport.h"

#include "controls/ProgressState.h"
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "formula/rules/ItemCodes.h"
#include "foundation/Labels.h"
#include "foundation/LibCSV.h"
#include "foundation/LibNumber.h"
#include "foundation/MessageService.h"
#include "foundation/SheetKinds.h"
#include "foundation/TreeRecords.h"
#include "foundation/XMLTag.h"
#include "handover/xml/C34Document.h"
#include "handover/xml/C34Export.h"
#include "handover/xml/HandoverFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

namespace zq {

namespace {

const QString kCommonCost = QStringLiteral("共通仮設費");
const QString kCommonCostCode = QStringLiteral("0320100001001");

// Each live sheet of the node: its number and kind, in the sheets' order.
template <class F> void ForEachStoredSheet(TDbZQ &db, TDbTblTool &tool, const TTrObj &node, F f)
{
    // A tool set to another work (a design built for the case registration) keeps it.
    if (tool.GetWorkNo().isEmpty())
        tool.SetWorkNo(db.WorkId());
    TPooledTable<TTblSLW> table(tool, std::nullopt, false);
    TPooledQuery q(tool);
    // Closes the query on every way out, also when f ends the walk early or throws.
    const auto close = qScopeGuard([&] { q->Close(); });
    q->GetSQL() = QStringList{
        QStringLiteral("Select SUMLISTNO, CONNECTFLAG, TREENO, SUMLISTORDER, SUMLISTKUBN"),
        QStringLiteral("From %1").arg(table->TableName()),
        QStringLiteral("Where CONNECTFLAG = :AConnectFlg And TREENO = :ATreeNo And DELCOUNT = 0"),
        QStringLiteral("Order by CONNECTFLAG, TREENO, SUMLISTORDER")};
    q->ParamByName(QStringLiteral("AConnectFlg")).SetAsInteger(0);
    q->ParamByName(QStringLiteral("ATreeNo")).SetAsInteger(node.TrNo);
    q->Open();
    // f answers true to go on and false to stop at the current sheet.
    for (q->First(); !q->Eof(); q->Next())
        if (!f(q->FieldByName(QStringLiteral("SUMLISTNO")).AsInteger(),
               SheetKindFromCode(q->FieldByName(QStringLiteral("SUMLISTKUBN")).AsString())))
            return;
}

} // namespace

bool FindStoredSheet(TDbZQ &db, TDbTblTool &tool, const TTrObj &node, TLsObj &sheet, int kind)
{
    bool found = false;
    ForEachStoredSheet(db, tool, node, [&](qint32 no, int stored) {
        // Kinds are compared by their base, so the stored kind may differ from the one asked for;
        // the sheet takes over the stored one. The first match in sheet order wins, and without a
        // match the sheet stays as it was.
        if (SheetKindBase(stored) != SheetKindBase(kind))
            return true;
        sheet.LsNo = no;
        sheet.LsTyp = stored;
        found = true;
        return false;
    });
    return found;
}

int CountStoredSheets(TDbZQ &db, TDbTblTool &tool, const TTrObj &node, int kind)
{
    int count = 0;
    ForEachStoredSheet(db, tool, node, [&](qint32, int stored) {
        count += SheetKindBase(stored) == SheetKindBase(kind) ? 1 : 0;
        return true;
    });
    return count;
}

// Looks for the sheet in the node's list, adds it there if needed, and then makes sure that it has
// a database record. The result tells whether the sheet was already in the list, not whether it
// was already stored.
bool EnsureNodeSheet(TDbZQ &db, TDbTblTool &tool, TTrObj &node, TLsObj *&sheet, int kind)
{
    sheet = nullptr;
    if (node.LsList)
        for (int i = 0; i < node.LsList->Count() && !sheet; ++i)
            if (SheetKindBase((*node.LsList)[i]->LsTyp) == SheetKindBase(kind))
                sheet = (*node.LsList)[i];
    const bool listed = sheet != nullptr;
    if (!sheet)
        sheet = AddLsObj(node, kind);
    if (!sheet)
        throw EZQError(QStringLiteral("シートの種類 %1 はありません。").arg(kind, 0, 16));
    // The search also copies the stored number and kind into the sheet, so a record is added only
    // when the database has none of this kind for the node.
    if (!FindStoredSheet(db, tool, node, *sheet, kind))
        db.AddListRecord(node, *sheet, tool);
    return listed;
}

// Appends a calculation row for the node but does not post it. The sheet must already carry its
// stored number, because the row refers to it through SUMLISTNO.
void AppendItemCalcRow(TTblCLW &c, const TLsObj &sheet, const TTrObj &node, const QString &answer,
                       const QString &unit)
{
    const qint32 no = c.NewIntegerKey(clwCALCLISTNO);
    c.Append();
    c.SetInteger(clwCALCLISTNO, no);
    c.SetInteger(clwSUMLISTNO, sheet.LsNo);
    // The order column holds the node's number, which is how FindCalcRow finds this row again.
    c.SetInteger(clwCALCLISTORDER, node.TrNo);
    c.SetInteger(clwRENKEICODE, 0);
    c.SetInteger(clwDELCOUNT, 0);
    c.SetSmallint(clwSENTAKUSIGN, 1);
    c.SetSmallint(clwCALCLISTEDAB, 0);
    c.SetString(clwCALCLISTKUBN, SheetKindCode(sheet.LsTyp));
    c.SetString(clwCALCLISTNAME, node.TrNam);
    c.SetString(clwCALCLISTANSWER, answer);
    c.SetString(clwFLAG, QString(32, u'0'));
    c.SetFlag(rfIncomplete, 1);
    TXMLTag blocks;
    TXMLNode *calc = blocks.ForceNode(blocks.ForceRoot(), {QStringLiteral("%blcalc")});
    blocks.WriteString(calc, node.TrCode, QStringLiteral("%zcd"));
    blocks.WriteString(calc, unit, QStringLiteral("%unt"));
    c.SetString(clwCALCLISTSANSIKI, blocks.GetTagText());
}

QString RowText(const TXMLNode *row, const char *name)
{
    return ElementText(row, QString::fromLatin1(name));
}

// Tells an element that is present but empty from one that is absent; a null row has none.
bool RowHas(const TXMLNode *row, const char *name)
{
    return row && row->FirstChildElement(QString::fromLatin1(name));
}

int RowLevel(const TXMLNode *row)
{
    return StrToIntSafe(RowText(row, "TREE_LEVEL"));
}

bool RowPicked(const TXMLNode *row)
{
    // Both spellings of a selection count: "TRUE" with blanks around it and "1" are picked, "0" is
    // not.
    const QString s = RowText(row, "SENTAKUSIGN").trimmed();
    return s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || StrToIntSafe(s) != 0;
}

bool IsCommonCostRow(const TXMLNode *row)
{
    // The name needs only to contain the text, so additions before or after it do not matter.
    return RowLevel(row) <= 0 && RowText(row, "L0_NAME").contains(kCommonCost);
}

QString CsvLine(const QStringList &fields)
{
    TCSVList line;
    for (int i = 0; i < fields.size(); ++i)
        line.WriteString(i, fields[i]);
    return line.GetCSVText();
}

QString HandoverToday()
{
    return QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
}

QString HandoverNow()
{
    // Hours and minutes keep their leading zeros: five past nine in the morning gives 0905.
    return QTime::currentTime().toString(QStringLiteral("HHmm"));
}

QString FolderWithSeparator(const QString &fileName)
{
    QString folder = QDir::toNativeSeparators(QFileInfo(fileName).absolutePath());
    // The root folder of a drive already ends with a separator and must not get a second one.
    if (!folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    return folder;
}

void ReplaceConditions(TXMLTag &blocks, TXMLNode *data, const TXMLNode *row)
{
    // All old condition blocks go first, so conditions that the file no longer has do not survive.
    // The search starts anew each time because the node found before has been deleted.
    while (TXMLNode *old = blocks.FindNode(data, {QStringLiteral("%blst_jyoken")}))
        blocks.DeleteNode(old);
    for (const TXMLNode *c = row->FirstChild(); c; c = c->NextSibling()) {
        if (!c->IsElement() || c->Name() != QLatin1String("JYOKEN_DATA"))
            continue;
        TXMLNode *j = blocks.AddNode(data, {QStringLiteral("%blst_jyoken")});
        // Each pair names the stored item and the element it is read from. The new blocks follow
        // the order of the JYOKEN_DATA elements in the row.
        for (const auto &[item, tag] : {std::pair{"%st_j", "QUESTION_NO"},
                                        {"%st_jname", "QUESTION_NAME"},
                                        {"%st_jkind", "QUESTION_KIND"},
                                        {"%st_jtype", "INPUT_METHOD"},
                                        {"%st_jslct", "SENTAKU"},
                                        {"%st_a", "ANSWER_NO"},
                                        {"%st_aname", "ANSWER_NAME"},
                                        {"%st_atani", "MSYO_TANI"},
                                        {"%st_value", "ANSWER_NUM"}})
            blocks.WriteStringOrDelete(j, RowText(c, tag), QString::fromLatin1(item));
    }
}

QString NotConnectedText(qint32 uniqueNo)
{
    return QStringLiteral("工種体系データの接続情報に誤りがあります。\r\n"
                          "連携XMLデータの内容を確認してください。(%1)")
        .arg(uniqueNo);
}

// ---------------------------------------------------------------- the import

THandoverImport::THandoverImport(TDbZQ &db, TDbTblTool &tool, IProgressBar *progress, TXMLTag &doc,
                                 const QString &fileName, bool openDesign)
    : m_db(db)
    , m_tool(tool)
    , m_progressBar(progress)
    , m_doc(doc)
    , m_root(doc.FindRoot())
    , m_file(fileName)
    , m_open(openDesign)
{
    // Without a root the list of rows stays empty, and the loops over it do nothing.
    for (TXMLNode *r = m_root ? m_root->FirstChild() : nullptr; r; r = r->NextSibling())
        if (r->IsElement() && r->Name() == kHandoverRow)
            m_rows.push_back(r);
    m_path.resize(size_t(kDeepestHandoverLevel) + 1);
    // These two are indexed by the stored unit level, which is one above the level in the document
    // (see BuildMirror), so they need one entry more than m_path.
    m_unitNo.assign(size_t(kDeepestHandoverLevel) + 2, 0);
    m_unitCode.resize(size_t(kDeepestHandoverLevel) + 2);
}

THandoverImport::~THandoverImport() = default;

void THandoverImport::Progress(int done)
{
    if (!m_progressBar || m_rows.empty())
        return;
    // The index counts from zero, hence the plus one: with 250 rows, index 4 gives 5 * 100 / 250 =
    // 2, and the last row gives 100. The 64-bit product cannot overflow for large files.
    const int at = int((qint64(done) + 1) * 100 / qint64(m_rows.size()));
    // Many rows share one percentage; the bar is moved and events are handled only when it
    // changes.
    if (at == m_progress)
        return;
    m_progress = at;
    m_progressBar->SetPosition(at);
    // Lets the window repaint but holds back mouse and keyboard input, so the user cannot start
    // something else in the middle of the import.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

TTrObj *THandoverImport::MakeObj(int level, qint32 no, qint32 parent, qint32 order,
                                 const TXMLNode *row)
{
    // m_objs owns the object; the returned pointer must not be deleted and is valid only as long
    // as m_objs keeps it.
    m_objs.push_back(NewTrObj(qint16(level)));
    TTrObj *obj = m_objs.back().get();
    obj->TrNo = no;
    obj->TrPNo = parent;
    obj->TrOrder = order;
    if (row) {
        obj->TrCode = GetCodeHead(level, RowText(row, "MSYO_CODE"));
        obj->TrNam = ElementText(row, LevelNameTag(level));
        obj->TrTani = RowText(row, "MSYO_TANI");
    }
    return obj;
}

bool THandoverImport::EnsureSheet(TTrObj &node, TLsObj *&sheet, int kind)
{
    return EnsureNodeSheet(m_db, m_tool, node, sheet, kind);
}

// Gives a node the sheets its level calls for: four for the design itself (level below 0), two for
// levels 0 and 1, three for level 2, four for level 3 and none for deeper ones. Sheets that exist
// already are kept, since EnsureSheet adds only what is lacking.
void THandoverImport::StandardSheets(TTrObj &node, int level)
{
    std::vector<int> kinds;
    if (level < 0)
        kinds = {skCover, skContents, skOriginalSummary, skDesignSummary};
    else if (level <= 3)
        kinds = {skSubCover, skCommonCalc};
    if (level == 2)
        kinds.push_back(skWorkTypeSummary);
    if (level == 3) {
        kinds.push_back(skQuantityTally);
        kinds.push_back(skGeneralCalc);
    }
    for (const int kind : kinds) {
        TLsObj *sheet = nullptr;
        EnsureSheet(node, sheet, kind);
    }
}

void THandoverImport::PickUpAncestors()
{
    // One entry for each of the levels 0 to 4, holding the last row met there. Parents come before
    // their children in the file, so they are known when a picked row is reached.
    std::vector<TXMLNode *> path(5, nullptr);
    for (TXMLNode *row : m_rows) {
        const int level = RowLevel(row);
        if (level < 0 || level > 4)
            continue;
        path[size_t(level)] = row;
        if (!RowPicked(row))
            continue;
        // Marks the rows above in the document itself, so RowPicked answers true for them from now
        // on. A picked row of level 3 marks the current rows of levels 0, 1 and 2.
        for (int l = 0; l < level; ++l)
            if (path[size_t(l)])
                SetElement(path[size_t(l)], QStringLiteral("SENTAKUSIGN"), QStringLiteral("true"));
    }
}

// Runs a query whose parameters are named P0, P1 and so on, in the order of the values, all bound
// as integers. It returns the column of the first record, or 0 when there is none, so the Order by
// of the query decides between several hits.
qint32 THandoverImport::FindRow(const QString &column, const QString &sql,
                                const QVariantList &values)
{
    TPooledQuery q(Tool());
    const auto close = qScopeGuard([&] { q->Close(); });
    q->GetSQL() = QStringList{sql};
    for (int i = 0; i < values.size(); ++i)
        q->ParamByName(QStringLiteral("P%1").arg(i)).SetAsInteger(values[i].toInt());
    q->Open();
    q->First();
    return q->Eof() ? 0 : q->FieldByName(column).AsInteger();
}

void THandoverImport::CheckRevision(TTblATW &a)
{
    if (!ReadAttributeRecord(a))
        throw EZQError(QStringLiteral("設計書の属性がありません。"));
    // The number of design changes must be the same in the file and in the design; otherwise the
    // import is refused.
    if (StrToIntSafe(RowText(m_root, "HENKOU_SU")) !=
        a.GetSmallint(a.IndexOfField(QStringLiteral("KOJIUPCOUNT"))))
        throw EZQError(
            QStringLiteral("この連携XMLデータは、異なる変更回数のためインポートできません。"
                           "\r\n連携XMLデータの内容を確認してください。"));
    // The division is no column of its own: it is read from the settings text of the attribute
    // record and must equal the file's exactly, an empty one included.
    TXMLTag settings;
    settings.SetTagText(a.GetString(atwKojiSansiki));
    const QString division =
        settings.ReadString(settings.FindNode(settings.FindRoot(), {QStringLiteral("%blsekisan")}),
                            QStringLiteral("%seki_kubn"));
    if (division != RowText(m_root, "SEKI_KUBN"))
        throw EZQError(
            QStringLiteral("この連携XMLデータは、設計書区分が異なるためインポートできません。"
                           "\r\n連携XMLデータの内容を確認してください。"));
}

// Writes the file's place and the estimate's data into the attribute record. The record must
// already be open for changes, and the caller posts it.
void THandoverImport::StoreHandoverSettings(TTblATW &a,
                                            const std::function<void(TXMLTag &, TXMLNode *)> &more)
{
    TXMLTag settings;
    // Starts from the stored settings, so entries that are not written here stay in the text.
    settings.SetTagText(a.GetString(atwKojiSansiki));
    TXMLNode *root = settings.ForceRoot();
    TXMLNode *env = settings.ForceNode(root, {QStringLiteral("%blenv")});
    settings.WriteString(env, FolderWithSeparator(m_file), QStringLiteral("%sekrenfilepath"));
    settings.WriteString(env, QFileInfo(m_file).fileName(), QStringLiteral("%sekrenfilename"));
    TXMLNode *sekisan = settings.ForceNode(root, {QStringLiteral("%blsekisan")});
    settings.WriteString(sekisan, RowText(m_root, "SEKISAN_KOJI_NAME"),
                         QStringLiteral("%sekisan_koji_name"));
    settings.WriteString(sekisan, RowText(m_root, "SEKISAN_KOJI_TISAKI"),
                         QStringLiteral("%sekisan_koji_tisaki"));
    settings.WriteString(sekisan, RowText(m_root, "SEKI_KUBN"), QStringLiteral("%seki_kubn"));
    // The caller's additions go into the same document before it is turned back into text; after
    // that they would be lost.
    if (more)
        more(settings, root);
    a.SetString(atwKojiSansiki, settings.GetTagText());
    // Fills a field only when it is empty, so a name or place already entered in the design is not
    // overwritten by the file.
    const auto fill = [&a](const char *field, const QString &value) {
        const int i = a.IndexOfField(QString::fromLatin1(field));
        if (a.GetString(i).isEmpty())
            a.SetString(i, value);
    };
    fill("KOJINAME", RowText(m_root, "SEKISAN_KOJI_NAME"));
    fill("KOJITISAKI", RowText(m_root, "SEKISAN_KOJI_TISAKI"));
    a.SetSmallint(atwProduct, qint16(GetProductCode(true)));
}

// Opens the matched node's record for editing, or appends a new one when there is no match, the
// match has no number yet, or its record is not found. Returns the record's number; edit tells
// which case applied.
qint32 THandoverImport::OpenNodeRow(TTblTRW &t, TTrItem *match, bool &edit)
{
    t.SelectIndex(0);
    edit = match && match->Id != 0 && t.FindKey({match->Id});
    if (edit) {
        t.ReadRecord();
        t.Edit();
        return match->Id;
    }
    const qint32 no = t.NewIntegerKey(trwTREENO);
    t.Append();
    t.SetInteger(trwTREENO, no);
    t.SetSmallint(trwHONFUTAIKUBN, 0);
    t.SetInteger(trwDELCOUNT, 0);
    t.SetString(trwFLAG, QString(32, u'0'));
    // The item learns the number of its new record, so a later search through the same item can
    // find it.
    if (match)
        match->Id = no;
    return no;
}

void THandoverImport::SetNodeKeys(TTblTRW &t, const TXMLNode *row, int level, qint32 parentNo,
                                  qint32 order)
{
    // The keys are written for new and matched records alike, so a matched node also takes over
    // the place, order and selection it has in the file. The code is split into head and tail,
    // each with its own column.
    const QString code = RowText(row, "MSYO_CODE");
    t.SetSmallint(trwTREELEVEL, qint16(level));
    t.SetInteger(trwPARENTNO, parentNo);
    t.SetInteger(trwTREEORDER, order);
    t.SetInteger(trwRENKEICODE, 0);
    t.SetSmallint(trwSENTAKUSIGN, RowPicked(row) ? 1 : 0);
    t.SetString(trwMSYOCODE, GetCodeHead(level, code));
    t.SetString(trwMSYOCODESEQ, GetCodeTail(level, code));
    t.SetString(trwMSYONAME, ElementText(row, LevelNameTag(level)));
    t.SetString(trwMSYOKIKA, RowText(row, "MSYO_KIKA"));
    t.SetString(trwLISTKUBN, SheetGroupCode(level == 3 ? 0x30000 : 0));
}

qint32 THandoverImport::OpenUnitRow(TTblTLW &t, TTrItem *match, const TXMLNode *row, int unitLevel,
                                    bool &edit, TXMLTag &blocks)
{
    t.SelectIndex(0);
    edit = match && match->Id != 0 && t.FindKey({match->Id});
    if (edit) {
        t.ReadRecord();
        t.Edit();
        // A matched row brings its stored blocks along, so the caller changes single entries and
        // keeps the rest. For a new row the blocks stay as they were passed in.
        blocks.SetTagText(t.GetString(tlwTANSLISTSANSIKI));
        return match->Id;
    }
    const qint32 no = t.NewIntegerKey(tlwTANSLISTNO);
    t.Append();
    t.SetInteger(tlwTANSLISTNO, no);
    // Only a new row takes its order from the file; a matched row keeps the stored one here.
    t.SetInteger(tlwTANSLISTORDER, StrToIntSafe(RowText(row, "DATA_ORDER")));
    t.SetInteger(tlwDELCOUNT, 0);
    t.SetString(tlwFLAG, QString(32, u'0'));
    if (match)
        match->Id = no;
    // Remembers the unit rows above a new row in an open design, for Unpick to treat at the end. A
    // new row of unit level 8 notes the rows of levels 6 and 7; a zero means that no row stands at
    // that level.
    if (m_open)
        for (int l = 6; l < unitLevel; ++l)
            if (const qint32 above = m_unitNo[size_t(l)])
                m_newUnitAncestors.push_back(above);
    return no;
}

void THandoverImport::SetUnitKeys(TTblTLW &t, const TXMLNode *row, int unitLevel,
                                  const TLsObj &sheet)
{
    const QString code = RowText(row, "TANKA_CODE");
    t.SetSmallint(tlwTANSLISTLEVEL, qint16(unitLevel));
    // The parent is the row last noted one level higher, so m_unitNo must be up to date before a
    // child is stored.
    t.SetInteger(tlwPARENTNO, m_unitNo[size_t(unitLevel - 1)]);
    t.SetInteger(tlwSUMLISTNO, sheet.LsNo);
    t.SetInteger(tlwRENKEICODE, 0);
    t.SetSmallint(tlwSENTAKUSIGN, 1);
    t.SetString(tlwTANSLISTKUBN, SheetKindCode(sheet.LsTyp));
    // The head is cut by the rule of level 5 whatever the row's own level is; the whole code goes
    // into TANICODE.
    t.SetString(tlwZAIRCODE, GetCodeHead(5, code));
    t.SetString(tlwTANICODE, code);
    t.SetString(tlwTANSLISTNAME, ElementText(row, LevelNameTag(unitLevel)));
}

// Opens the level-0 row that stands for the sheet itself, editing the existing one or appending a
// new one. With find false no search is made and a row is always appended. Returns whether one was
// found; only then are the blocks loaded from the record.
bool THandoverImport::OpenSheetHeader(TTblTLW &t, const TLsObj &sheet, bool find, TXMLTag &blocks)
{
    const qint32 existing =
        find ? FindRow(QStringLiteral("TANSLISTNO"),
                       QStringLiteral("Select TANSLISTNO From %1 Where SUMLISTNO = :P0 And "
                                      "TANSLISTLEVEL = 0 And DELCOUNT = 0 Order by TANSLISTNO")
                           .arg(t.TableName()),
                       {sheet.LsNo})
             : 0;
    const bool found = existing && t.FindKey({existing});
    if (found) {
        t.ReadRecord();
        t.Edit();
        blocks.SetTagText(t.GetString(tlwTANSLISTSANSIKI));
    } else {
        const qint32 no = t.NewIntegerKey(tlwTANSLISTNO);
        t.Append();
        t.SetInteger(tlwTANSLISTNO, no);
        t.SetSmallint(tlwTANSLISTLEVEL, 0);
        t.SetInteger(tlwPARENTNO, 0);
        t.SetInteger(tlwTANSLISTORDER, 0);
        t.SetInteger(tlwDELCOUNT, 0);
        t.SetString(tlwFLAG, QString(32, u'0'));
    }
    t.SetInteger(tlwSUMLISTNO, sheet.LsNo);
    t.SetString(tlwTANSLISTKUBN, SheetKindCode(sheet.LsTyp));
    t.SetInteger(tlwRENKEICODE, 0);
    t.SetSmallint(tlwSENTAKUSIGN, 1);
    return found;
}

qint32 THandoverImport::FindCalcRow(TTblCLW &c, const TLsObj &sheet, const TTrObj &node)
{
    // Asks for the pair that AppendItemCalcRow stores, the sheet's number and the node's number in
    // the order column. The answer is 0 when the node has no row in this sheet.
    return FindRow(QStringLiteral("CALCLISTNO"),
                   QStringLiteral("Select CALCLISTNO From %1 Where SUMLISTNO = :P0 And "
                                  "CALCLISTORDER = :P1 And DELCOUNT = 0 Order by CALCLISTNO")
                       .arg(c.TableName()),
                   {sheet.LsNo, node.TrNo});
}

void THandoverImport::MachineItems(TXMLTag &blocks, TXMLNode *data, const TXMLNode *row,
                                   int unitLevel) const
{
    blocks.WriteStringOrDelete(data, RowText(row, "ZSFLG"), QStringLiteral("%st_zsflg"));
    for (int n = 1; n <= 5; ++n)
        blocks.WriteStringOrDelete(data, ElementText(row, QStringLiteral("ZSKBN%1").arg(n)),
                                   QStringLiteral("%st_zs%1").arg(n));
    for (int n = 1; n <= 2; ++n)
        blocks.WriteStringOrDelete(data, ElementText(row, QStringLiteral("KIKAIKBN%1").arg(n)),
                                   QStringLiteral("%kikaikbn%1").arg(n));
    blocks.WriteStringOrDelete(data, RowText(row, "HOSEI1"), QStringLiteral("%hosei1"));
    const QString code = RowText(row, "TANKA_CODE");
    // The correction values are shifted only when the row's own code qualifies and the code of the
    // unit above, together with KIKAIKBN1, asks for it. That is why m_unitCode must already hold
    // the upper row's code; below unit level 1 an empty code is used.
    const bool shifted =
        IsKikaiCode(code) &&
        UsesShiftedCorrections(unitLevel >= 1 ? m_unitCode[size_t(unitLevel - 1)] : QString(),
                               RowText(row, "KIKAIKBN1"));
    for (int n = 1; n <= 15; ++n) {
        const QString text = ElementText(row, QStringLiteral("KIKAIH%1").arg(n));
        blocks.WriteStringOrDelete(data, shifted ? ShiftCorrectionValue(n, text, -1) : text,
                                   QStringLiteral("%kikaih%1").arg(n));
    }
}

// ---------------------------------------------------------------- the open design's mirror

QString THandoverImport::MirrorKey(const TTrItem *item, bool headOnly) const
{
    // One field for each level from 0 to the item's own, so a field's position tells its level. If
    // a level-2 item has ancestors at level 0 only, the middle field stays empty instead of
    // closing up.
    QStringList codes(item->Level + 1);
    std::vector<bool> filled(size_t(item->Level) + 1, false);
    // The nearest ancestor of a level holds it: a common item stands below its level-0 node.
    for (const TTrItem *a = item; a; a = a->Parent)
        if (a->Level >= 0 && a->Level <= item->Level && !filled[size_t(a->Level)]) {
            filled[size_t(a->Level)] = true;
            // headOnly shortens the item's own code alone; the ancestors always enter with their
            // full codes.
            codes[a->Level] = a == item && headOnly ? GetCodeHead(a->Level, a->Code) : a->Code;
        }
    return CsvLine(codes);
}

QString THandoverImport::MirrorOrders(const TTrItem *item) const
{
    QStringList orders(item->Level + 1);
    std::vector<bool> filled(size_t(item->Level) + 1, false);
    for (const TTrItem *a = item; a; a = a->Parent)
        if (a->Level >= 0 && a->Level <= item->Level && !filled[size_t(a->Level)]) {
            filled[size_t(a->Level)] = true;
            // Six digits with leading zeros make the text sort like the numbers: 000012 comes
            // before 000100, while 12 would come after 100.
            orders[a->Level] = QStringLiteral("%1").arg(a->Order, 6, 10, QChar(u'0'));
        }
    return CsvLine(orders);
}

// Loads the stored nodes first, then the unit-price rows, and links both to their parents. Only
// then are the keys built, because each key needs the whole chain of ancestors.
void THandoverImport::BuildMirror()
{
    TPooledTable<TTblATW> attributes(Tool(), std::nullopt, true);
    QString division;
    if (ReadAttributeRecord(*attributes)) {
        TXMLTag settings;
        settings.SetTagText(attributes->GetString(atwKojiSansiki));
        // The division goes into the making of each node's code; without an attribute record it
        // stays empty.
        division = settings.ReadString(
            settings.FindNode(settings.FindRoot(), {QStringLiteral("%blsekisan")}),
            QStringLiteral("%seki_kubn"));
    }
    const auto sekisanOf = [](const QString &block, const QString &name) {
        TXMLTag doc;
        doc.SetTagText(block);
        return doc.ReadString(doc.FindNode(doc.FindRoot(), {QStringLiteral("%blsekisan")}), name);
    };
    const auto uniqueOf = [&sekisanOf](const QString &block) {
        return StrToIntSafe(sekisanOf(block, QStringLiteral("%uniq_suryo")));
    };
    const bool mirrorsCommon = MirrorsCommonCost();

    // Nodes, with their parent numbers kept until every node is known.
    std::vector<std::pair<TTrItem *, qint32>> parents;
    {
        TPooledTable<TTblTRW> tree(Tool(), std::nullopt, true);
        TTblTRW &t = *tree;
        t.SelectIndex(1);
        for (t.First(); !t.Eof(); t.Next()) {
            t.ReadRecord();
            if (t.GetInteger(trwDELCOUNT) != 0)
                continue;
            const qint32 no = t.GetInteger(trwTREENO);
            // A number that is already listed is skipped, so each record has one item.
            if (m_nodes.FindById(no))
                continue;
            TTrItem *item = m_nodes.AddItem(false);
            item->Id = no;
            item->Level = t.GetSmallint(trwTREELEVEL);
            const QString block = t.GetString(trwTREESANSIKI);
            item->Code = MirrorNodeCode(item->Level, division, block, t.GetString(trwMSYOCODE),
                                        t.GetString(trwMSYOCODESEQ));
            item->Order = t.GetInteger(trwTREEORDER);
            item->UniqueNo = uniqueOf(block);
            parents.push_back({item, t.GetInteger(trwPARENTNO)});
            if (mirrorsCommon && item->Level == 1 &&
                t.GetString(trwMSYONAME).contains(kCommonCost)) {
                // Puts an extra level-0 item between this level-1 node and its stored parent.
                // MirrorKey takes the nearest ancestor of a level, so the key gets the common cost
                // code instead of the code of the real level-0 node.
                TTrItem *common = m_common.AddItem(true);
                common->Level = 0;
                common->Code = kCommonCostCode;
                item->Parent = common;
            }
        }
    }
    for (auto &[item, parentNo] : parents) {
        TTrItem *parent = m_nodes.FindById(parentNo);
        if (item->Parent) // the common item stands where the parent would
            item->Parent->Parent = parent;
        else
            item->Parent = parent;
    }

    // Rows of the unit-price sheets whose node is in the tree, without their header rows.
    TTrList sheets;
    {
        TPooledTable<TTblSLW> list(Tool(), std::nullopt, true);
        TTblSLW &s = *list;
        s.SelectIndex(0);
        for (s.First(); !s.Eof(); s.Next()) {
            s.ReadRecord();
            // Deleted sheets and sheets of other kinds are left out, and with them all of their
            // rows, as a row without a listed sheet is skipped below.
            if (s.GetInteger(slwDELCOUNT) != 0 ||
                SheetKindBase(SheetKindFromCode(s.GetString(slwSUMLISTKUBN))) != skPriceBreakdown)
                continue;
            TTrItem *node = m_nodes.FindById(s.GetInteger(slwTREENO));
            const qint32 no = s.GetInteger(slwSUMLISTNO);
            if (!node || sheets.FindById(no))
                continue;
            TTrItem *sheet = sheets.AddItem(false);
            sheet->Id = no;
            sheet->Parent = node;
        }
    }
    std::vector<std::pair<TTrItem *, qint32>> rowParents;
    {
        TPooledTable<TTblTLW> rows(Tool(), std::nullopt, true);
        TTblTLW &t = *rows;
        t.SelectIndex(1);
        for (t.First(); !t.Eof(); t.Next()) {
            t.ReadRecord();
            // Level 0 is the sheet's header row, which has no counterpart among the document's
            // rows.
            if (t.GetInteger(tlwDELCOUNT) != 0 || t.GetSmallint(tlwTANSLISTLEVEL) == 0)
                continue;
            TTrItem *sheet = sheets.FindById(t.GetInteger(tlwSUMLISTNO));
            const qint32 no = t.GetInteger(tlwTANSLISTNO);
            if (!sheet || m_units.FindById(no))
                continue;
            TTrItem *item = m_units.AddItem(false);
            item->Id = no;
            // Stored unit levels are one higher than those of the document: a stored 6 becomes
            // level 5, the first one below the node levels 0 to 4.
            item->Level = t.GetSmallint(tlwTANSLISTLEVEL) - 1;
            item->Code =
                MirrorUnitCode(item->Level, t.GetString(tlwZAIRCODE), t.GetString(tlwTANICODE));
            item->Order = t.GetInteger(tlwTANSLISTORDER);
            item->UniqueNo = uniqueOf(t.GetString(tlwTANSLISTSANSIKI));
            // The node is the parent for now; it stays so for rows whose parent number leads to no
            // listed row, and the loop after this one replaces it for the others.
            item->Parent = sheet->Parent;
            rowParents.push_back({item, t.GetInteger(tlwPARENTNO)});
        }
    }
    for (auto &[item, parentNo] : rowParents)
        if (TTrItem *parent = m_units.FindById(parentNo))
            item->Parent = parent;

    for (TTrList *list : {&m_nodes, &m_common, &m_units})
        for (int i = 0; i < list->Count(); ++i) {
            TTrItem *item = (*list)[i];
            item->Name = MirrorKey(item, false);
            item->Name2 = MirrorOrders(item);
            // Every item goes into two lists, one to be searched by key and one by unique number.
            // Both are sorted once, after the last item is in.
            m_byName.AddRef(item, true);
            m_byUnique.AddRef(item, true);
        }
    m_byName.SortByName();
    m_byUnique.SortByUnique();
}

QString THandoverImport::DocumentOrder(int level) const
{
    QStringList orders;
    for (int n = 0; n <= level; ++n) {
        // Gives the orders of the rows on the current path in the same form as MirrorOrders, so
        // the two can be compared as text. A level without a row leaves its field empty.
        const TXMLNode *row = m_path[size_t(n)].Row;
        orders << (row ? QStringLiteral("%1").arg(StrToIntSafe(RowText(row, "DATA_ORDER")), 6, 10,
                                                  QChar(u'0'))
                       : QString());
    }
    return CsvLine(orders);
}

// Enters a row that the open design does not have yet into the mirror, so that rows after it can
// be matched with it or placed under it. Levels up to 4 belong to the nodes, deeper ones to the
// units.
TTrItem *THandoverImport::AddNewItem(int level, TTrItem *parent, const QString &key, qint32 unique)
{
    TTrList &owner = level <= 4 ? m_nodes : m_units;
    TTrItem *item = owner.AddItem(true);
    item->Level = level;
    item->Parent = parent;
    item->Name = key;
    item->Name2 = DocumentOrder(level);
    item->UniqueNo = unique;
    // Marked as used from the start, otherwise Unpick would take away the selection of the row
    // just imported.
    item->Used = true;
    m_byName.FindByName(key);
    m_byName.AddRef(item, false);
    m_byUnique.FindByUnique(unique);
    m_byUnique.AddRef(item, false);
    return item;
}

void THandoverImport::Unpick()
{
    {
        TPooledTable<TTblTRW> tree(Tool(), std::nullopt, true);
        tree->SelectIndex(0);
        for (int i = 0; i < m_nodes.Count(); ++i) {
            const TTrItem *item = m_nodes[i];
            // Used items came with the file, and items without a number have no record to change.
            // What remains is stored in the design but absent from the file: it is not deleted,
            // only no longer selected.
            if (item->Used || item->Id == 0 || !tree->FindKey({item->Id}))
                continue;
            tree->ReadRecord();
            tree->Edit();
            tree->SetSmallint(trwSENTAKUSIGN, 0);
            tree->Post();
        }
    }
    TPooledTable<TTblTLW> rows(Tool(), std::nullopt, true);
    rows->SelectIndex(0);
    for (int i = 0; i < m_units.Count(); ++i) {
        const TTrItem *item = m_units[i];
        if (item->Used || item->Id == 0 || !rows->FindKey({item->Id}))
            continue;
        rows->ReadRecord();
        rows->Edit();
        rows->SetSmallint(tlwSENTAKUSIGN, 0);
        rows->Post();
    }
    // The unit rows above newly added ones lose their %st_jmd5 entry. A row may be noted several
    // times, once for each new row below it; repeating the step changes nothing more.
    for (const qint32 no : m_newUnitAncestors) {
        if (!rows->FindKey({no}))
            continue;
        rows->ReadRecord();
        TXMLTag blocks;
        blocks.SetTagText(rows->GetString(tlwTANSLISTSANSIKI));
        TXMLNode *data = blocks.FindNode(blocks.FindRoot(), {QStringLiteral("%blst_data")});
        if (!data)
            continue;
        blocks.WriteStringOrDelete(data, QString(), QStringLiteral("%st_jmd5"));
        rows->Edit();
        rows->SetString(tlwTANSLISTSANSIKI, blocks.GetTagText());
        rows->Post();
    }
}

bool THandoverImport::NeedsRepair(bool codesOk, bool numbersOk)
{
    // One failed check is enough to propose a repair, but only for a file that names no division.
    return !(codesOk && numbersOk) && RowText(m_root, "SEKI_KUBN").isEmpty();
}

bool THandoverImport::Run()
{
    if (m_progressBar) {
        m_progressBar->SetMinimum(0);
        m_progressBar->SetMaximum(100);
        m_progressBar->SetPosition(0);
    }
    Tool().SetWorkNo(m_db.WorkId());
    // Both results are kept until the end: a failed check does not stop the import, it only leads
    // to the question about repairing the file.
    const bool codesOk = m_db.RenumberMsyoCodeSeq();
    const bool numbersOk = NumberUniqueRows();
    if (m_open) {
        BuildMirror();
        EditAttributes();
    } else {
        NewAttributes();
        // The object of level -1 with number 0 stands for the design itself and receives the
        // sheets that belong to no node.
        TTrObj *top = MakeObj(-1, 0, 0, 0, nullptr);
        StandardSheets(*top, -1);
    }
    FirstPass();

    for (size_t i = 0; i < m_rows.size(); ++i) {
        Progress(int(i));
        TXMLNode *row = m_rows[i];
        const int level = RowLevel(row);
        if (IsCommonCostRow(row)) {
            // Its branch stands under the level-0 node before it: the row counts for the keys only.
            TPathItem &top = m_path[0];
            // Only the row is exchanged. The number and object of the level-0 node stay in place,
            // so the rows that follow are stored under that node while their keys are formed with
            // the common cost row.
            top.Row = row;
            for (size_t l = 1; l < m_path.size(); ++l)
                m_path[l].Row = nullptr, m_path[l].Id = 0, m_path[l].Obj = nullptr;
            continue;
        }
        // The lists kept per level never grow from a number read in the file.
        if (level < 0 || level > kDeepestHandoverLevel)
            throw EZQError(NotConnectedText(StrToIntSafe(RowText(row, "UNIQUESURYOKEISAN"))));
        // Entries below the new row belong to the branch before it. When a level-1 row follows a
        // level-3 row, levels 2 and deeper are emptied, so no later row lands under an old parent.
        for (size_t l = size_t(level) + 1; l < m_path.size(); ++l)
            m_path[l] = TPathItem{};
        // Must come before the matching and storing, because DocumentOrder reads the row of the
        // item's own level from the path as well.
        m_path[size_t(level)].Row = row;
        TTrItem *match = m_open ? Match(row, level) : nullptr;
        if (level <= 4)
            NodeRow(row, level, match);
        else
            UnitRow(row, level, match);
    }
    // Which items are unused is certain only after the last row.
    if (m_open)
        Unpick();
    return NeedsRepair(codesOk, numbersOk);
}

// After the rows are stored: the question whether the file's numbers are to be repaired.
static bool AskRepair(bool needed, const QString &tempFileName)
{
    if (!needed ||
        Messages().Show(
            MsgKind::Warning, QStringLiteral("警告"),
            QStringLiteral("連携XMLデータの連番に誤りがあります、修正してよろしいですか？"),
            MsgButtons::YesNo, MsgAnswer::Yes) != MsgAnswer::Yes)
        return false;
    // Repairs the file on disk, not the loaded document. The result is true only when the file was
    // rewritten, so a false answer means that it is unchanged.
    RepairFileSerials(tempFileName);
    return true;
}

bool THandoverImport::Execute(const QString &tempFileName)
{
    bool ask = false;
    if (m_open) {
        {
            TMyTransaction transaction(m_db);
            ask = Run();
            transaction.Commit();
        }
        // Set after the commit, so an import that ends in an exception does not mark the design as
        // modified.
        m_db.Modified = true;
    } else {
        // A design that could not be built whole is taken back with its work.
        TNewWork work(m_db, 1, RowText(m_root, "KOJI_CODE"));
        // When no work could be created, nothing has been imported, and the repair question is not
        // asked either.
        if (!work.Created())
            return false;
        {
            TMyTransaction transaction(m_db);
            ask = Run();
            transaction.Commit();
        }
        // Reached only after the commit has gone through; an exception before this point leaves
        // the new work without Keep.
        work.Keep();
    }
    // The question waits until the transaction is over, so the database is not held while the user
    // decides. Answering no leaves the imported data in place.
    return AskRepair(ask, tempFileName);
}

} // namespace zq
