/*
 * Searches the price master for a design and copies the chosen price into the row being edited.
 * Setup has to run first, as it fixes the system, municipality and date that the queries bind;
 * LoadLevels then finds the classification depth of the pages, and Start sets mode and page and
 * repeats an earlier search. A search empties the results, queries by text or by the
 * classification boxes, and passes its hits through AddResult into two parallel lists, m_results
 * with the full objects and m_rows with the display texts. Choose takes a row index that is valid
 * for both.
 */
#include "tablesheets/ZryRefR.h"

#include "controls/VstTree.h"
#include "database/DbTblTool.h"
#include "database/DesignTables.h"
#include "database/MasterLists.h"
#include "database/MasterTables.h"
#include "database/MyDb.h"
#include "formula/rules/ItemCodes.h"
#include "formula/rules/KikaiSonryo.h"
#include "formula/rules/TankaList.h"
#include "foundation/DateUtil.h"
#include "foundation/Labels.h"
#include "foundation/LibRound.h"
#include "foundation/LibText.h"
#include "foundation/MessageService.h"

namespace zq::calcsheets {

// What a machine's day-of-use companion reads and writes of a result.
static QString KyoyoRowCode(const TZryObj &row)
{
    return row.Code;
}
static QString KyoyoRowUnit(const TZryObj &row)
{
    return row.Tani;
}
static void SetKyoyoRowUnit(TZryObj &row, const QString &unit, const QString &daysKind)
{
    row.Tani = unit;
    row.KikaiHosei01 = daysKind;
}

} // namespace zq::calcsheets

namespace zq {

namespace {

// The position in this table is the page number, so the order must agree with the kZryRef page
// constants. "%1" takes the column name of the query at hand. An empty last field means a page
// without classification. "ZS" codes are kept out of the material page because they have a page of
// their own.
const TZryRefPage kPages[kZryRefPageCount] = {
    {QStringLiteral("労務単価"), QStringLiteral("(%1 like 'R%')"), QStringLiteral("2")},
    {QStringLiteral("市場単価"), QStringLiteral("(%1 like 'Q%')"), QStringLiteral("5")},
    {QStringLiteral("材料単価"),
     QStringLiteral("(((%1 like 'Z%') and not (%1 like 'ZS%')) or (%1 like 'L%') or "
                    "(%1 like 'V%'))"),
     QStringLiteral("3")},
    {QStringLiteral("機械運転"), QStringLiteral("(%1 like 'K%')"), QStringLiteral("1")},
    {QStringLiteral("機械損料"), QStringLiteral("(%1 like 'M%')"), QStringLiteral("1")},
    {QStringLiteral("施工単価"),
     QStringLiteral("((%1 like 'D%') or (%1 like 'W%') or (%1 like 'CB%'))"), QStringLiteral("4")},
    {QStringLiteral("登録単価"), QStringLiteral("(%1 like 'Y%')"), QString()},
    {QStringLiteral("諸雑費"), QStringLiteral("(%1 like 'ZS%')"), QString()},
};

// Row kinds of the classification table: kCategory rows fill the boxes, kLeaf rows carry the price
// codes.
const QString kCategory = QStringLiteral("1");
const QString kLeaf = QStringLiteral("2");
const QString kIgnored = QStringLiteral("1");

QString Upper(const QString &text)
{
    // Folds width and case together, so a full-width "Ａ" and a plain "a" both compare as "A".
    return LCMapStr(text, kMapHalfWidth | kMapUpperCase);
}

// The conditions of a classification query: system, municipality, kind, level, parent, row
// kind, validity at the date key and not to be ignored.
QStringList BunruiWhere()
{
    // LoadLevels picks these lines by position, 0, 1 and 5 to 8, leaving out kind, level and
    // parent. A line added or moved here has to be followed there.
    return {QStringLiteral("Where (SYSTEMKUBN    = :ASYSTEMKUBN)"),
            QStringLiteral("And   (JICHITAICODE  = :AJICHITAICODE)"),
            QStringLiteral("And   (YOGOKBN       = :AYOGOKBN)"),
            QStringLiteral("And   (BUNRUILEVEL   = :ABUNRUILEVEL)"),
            QStringLiteral("And   (PARENTNO      = :APARENTNO)"),
            QStringLiteral("And   (BUNRUIKBN     = :ABUNRUIKBN)"),
            QStringLiteral("And   (STARTYMD     <= :ASTARTYMD)"),
            QStringLiteral("And   (QUITYMD      >= :AQUITYMD)"),
            // An empty mark is stored as null, and a row without the mark is in use.
            QStringLiteral("And   (COALESCE(UPDATEKUBN, '') <> :AUPDATEKUBN)")};
}

QString BunruiTable(TMyDb &db)
{
    TTblMBR table(&db);
    // A table name cannot be bound as a parameter and is joined into the SQL text, so it goes
    // through CheckedTableName first.
    return CheckedTableName(table.TableName());
}

bool IsRoundingSyozappi(const QString &code)
{
    return IsCodeZS3(code) || IsCodeZS8(code);
}

QString ItemCode(const TVstNode *node)
{
    const auto *item = node->DataAs<calcsheets::TSbtItem>();
    return item ? item->Sub.Code : QString();
}

} // namespace

const TZryRefPage &ZryRefPage(int page)
{
    // The page is used as an index as it stands; callers must pass 0 to kZryRefPageCount - 1.
    return kPages[page];
}

TZryRefR::TZryRefR(TMyDb &db, const QString &workNo)
    : m_db(db)
    , m_tool(std::make_unique<TDbTblTool>(&db))
{
    m_tool->SetWorkNo(workNo);
}

TZryRefR::~TZryRefR() = default;

// ---------------------------------------------------------------- set-up

void TZryRefR::Setup(const TZryRefArgs &args)
{
    m_args = args;
    InitTankaSearch(m_cond);
    m_showPrices = args.CostCalcMode == 1;
    m_page = args.StartOnConstructionPage ? kZryRefConstructionPage : kZryRefMaterialPage;
    TPooledTable<TTblATW> atw(*m_tool, std::nullopt, true);
    atw->First();
    // The attributes below all come from the first record of this table, so without one there is
    // nothing to search by.
    if (atw->Eof())
        throw EZQError(QStringLiteral("作業用ファイルが壊れています。[%1]").arg(atw->TableName()));
    atw->ReadRecord();
    const auto field = [&](const char *name) { return atw->IndexOfField(QLatin1String(name)); };
    m_systemGroup = qint16(GyomuKbnGroup(atw->GetSmallint(field("SYSTEMKUBN"))));
    m_municipality = atw->GetString(field("JICHITAICODE"));
    GetSekoChiku(&*atw, m_chiku);
    m_dateCount = atw->GetSmallint(field("KOJIUPCOUNT"));
    m_priceYmd = GetBugakYmd(*m_tool, &*atw).Ymd;
    // m_dateKey is the master's form of m_priceYmd and goes into the queries; the two must change
    // together, as SelectDate does.
    m_dateKey = ToMasterYmd(m_priceYmd);
    // Without counted dates the price date is the only entry, and SelectDate then does nothing.
    if (m_dateCount < 1)
        m_dates = QStringList{m_priceYmd};
    else
        GetKeiyakuYmdList(*m_tool, &*atw, m_dates, true);
    // Stays -1 when the price date is not among the listed dates.
    m_dateIndex = int(m_dates.indexOf(m_priceYmd));
    m_dateTexts.clear();
    for (const QString &ymd : std::as_const(m_dates))
        m_dateTexts << SlashYmd(ymd);
}

void TZryRefR::LoadLevels()
{
    // -1 marks a page without classification: PrepareBoxes then enables no box and BunruiSearch
    // ends at once.
    m_levels.fill(-1);
    TPooledQuery q(*m_tool);
    const QStringList where = BunruiWhere();
    q->GetSQL() = QStringList{
        QStringLiteral("Select YOGOKBN, max(BUNRUILEVEL) as BUNRUILEVEL from ") + BunruiTable(m_db),
        where[0],
        where[1],
        where[5],
        where[6],
        where[7],
        where[8],
        QStringLiteral("Group By YOGOKBN"),
        QStringLiteral("Order By YOGOKBN")};
    BindBunruiKey(*q, kCategory);
    q->Open();
    for (q->First(); !q->Eof(); q->Next()) {
        const QString kind = q->FieldByName(QStringLiteral("YOGOKBN")).AsString();
        const int level = q->FieldByName(QStringLiteral("BUNRUILEVEL")).AsInteger();
        // No early exit from this loop, because pages may share a kind: both machine pages carry
        // "1" and take their level from the same record.
        for (int page = 0; page < kZryRefPageCount; ++page)
            if (!kPages[page].YogoKbn.isEmpty() && kPages[page].YogoKbn == kind)
                m_levels[size_t(page)] = level;
    }
    q->Close();
}

void TZryRefR::Start()
{
    SetMode(m_mode);
    SetPage(m_page);
    // Comes last because RestoreSearch compares the stored values with the page and mode set
    // above.
    if (m_args.SearchCond && m_args.SearchCond->Flag1)
        RestoreSearch(*m_args.SearchCond);
}

void TZryRefR::RestoreSearch(const TFTankaSearch &cond)
{
    // The page goes first: SetPage empties the results and resets the boxes, which would undo
    // selections restored before it. Mode and date are changed only where they differ.
    if (cond.Number >= 0 && cond.Number < kZryRefPageCount && cond.Number != m_page)
        SetPage(cond.Number);
    if (cond.Flag2 <= quint8(TZryRefMode::Bunrui) && TZryRefMode(cond.Flag2) != m_mode)
        SetMode(TZryRefMode(cond.Flag2));
    if (DatePanelVisible() && cond.Texts[0] != m_priceYmd) {
        // A stored date that this design does not list is passed over, and the current date stays.
        const int index = int(m_dates.indexOf(cond.Texts[0]));
        if (index >= 0)
            SelectDate(index);
    }
    NameText = cond.Texts[1];
    CodeText = cond.Texts[2];
    RestoreBoxes(cond);
    Find();
}

void TZryRefR::RestoreBoxes(const TFTankaSearch &cond)
{
    // Works from the top box down, because FillLevel reads the selection of the box above. A
    // stored index outside the entries ends the restoring there and leaves the boxes below without
    // a selection.
    for (int level = 0; level < kZryRefBoxCount; ++level) {
        TBunruiBox &box = m_boxes[size_t(level)];
        const int entry = cond.Selectors[size_t(level)];
        if (entry < 0 || entry >= int(box.Entries.size()))
            return;
        box.Selected = entry;
        // The test for the last box has to stand first, as it guards the access to level + 1.
        if (level == kZryRefBoxCount - 1 || !m_boxes[size_t(level) + 1].Enabled || !box.Enabled)
            return;
        FillLevel(level + 1);
    }
}

// ---------------------------------------------------------------- modes, pages, dates, boxes

void TZryRefR::SetMode(TZryRefMode mode)
{
    // Unlike SetPage, a change of mode leaves the present results standing until the next search.
    m_mode = mode;
    if (mode == TZryRefMode::Bunrui) {
        PrepareBoxes();
        return;
    }
    for (TBunruiBox &box : m_boxes)
        box.Enabled = false;
}

void TZryRefR::PrepareBoxes()
{
    for (TBunruiBox &box : m_boxes)
        box = TBunruiBox();
    const int deepest = m_levels[size_t(m_page)];
    // Levels count from 0: a deepest level of 1 enables boxes 0 and 1, and -1 enables none. Only
    // box 0 is filled at once, since the others need a selection above them.
    for (int level = 0; level <= std::min(deepest, kZryRefBoxCount - 1); ++level)
        m_boxes[size_t(level)].Enabled = true;
    if (m_boxes[0].Enabled)
        FillLevel(0);
}

void TZryRefR::BindBunruiKey(TMyQry &q, const QString &rowKind) const
{
    // Binds what every classification query has in common; BindBunruiLevel adds the three
    // parameters that the query of LoadLevels does not contain. The same date goes to both ends,
    // so a row counts when its start is not after it and its end not before it.
    q.ParamByName(QStringLiteral("ASYSTEMKUBN")).SetAsSmallint(m_systemGroup);
    q.ParamByName(QStringLiteral("AJICHITAICODE")).SetAsString(m_municipality);
    q.ParamByName(QStringLiteral("ABUNRUIKBN")).SetAsString(rowKind);
    q.ParamByName(QStringLiteral("ASTARTYMD")).SetAsString(m_dateKey);
    q.ParamByName(QStringLiteral("AQUITYMD")).SetAsString(m_dateKey);
    q.ParamByName(QStringLiteral("AUPDATEKUBN")).SetAsString(kIgnored);
}

void TZryRefR::BindBunruiLevel(TMyQry &q, int level, qint32 parent, const QString &rowKind) const
{
    BindBunruiKey(q, rowKind);
    q.ParamByName(QStringLiteral("AYOGOKBN")).SetAsString(kPages[m_page].YogoKbn);
    q.ParamByName(QStringLiteral("ABUNRUILEVEL")).SetAsInteger(level);
    q.ParamByName(QStringLiteral("APARENTNO")).SetAsInteger(parent);
}

void TZryRefR::FillLevel(int level)
{
    // The boxes from this level down are emptied before any early return, because their entries
    // hang on the selection that has just changed.
    for (int box = level; box < kZryRefBoxCount; ++box) {
        m_boxes[size_t(box)].Entries.clear();
        m_boxes[size_t(box)].Selected = -1;
    }
    if (!m_boxes[size_t(level)].Enabled)
        return;
    // Rows of the top level have parent 0; further down the parent is the number of the entry
    // selected above. Without such a selection the box stays empty.
    qint32 parent = 0;
    if (level > 0) {
        const TBunruiBox &above = m_boxes[size_t(level) - 1];
        if (above.Selected < 0 || above.Selected >= int(above.Entries.size()))
            return;
        parent = above.Entries[size_t(above.Selected)].No;
    }
    TPooledQuery q(*m_tool);
    q->GetSQL() = QStringList{QStringLiteral("Select BUNRUIORDER, BUNRUINO, BUNRUINAME from ") +
                              BunruiTable(m_db)} +
                  BunruiWhere() + QStringList{QStringLiteral("Order By BUNRUIORDER")};
    BindBunruiLevel(*q, level, parent, kCategory);
    q->Open();
    for (q->First(); !q->Eof(); q->Next())
        m_boxes[size_t(level)].Entries.push_back(
            {q->FieldByName(QStringLiteral("BUNRUINAME")).AsString(),
             q->FieldByName(QStringLiteral("BUNRUINO")).AsInteger()});
    q->Close();
}

void TZryRefR::SetPage(int page)
{
    m_page = page;
    // The results were found under the former page's code condition, so they are dropped with it.
    Clear();
    if (m_mode == TZryRefMode::Bunrui)
        PrepareBoxes();
    else
        for (TBunruiBox &box : m_boxes)
            box.Enabled = false;
}

void TZryRefR::SelectDate(int index)
{
    if (m_dateCount <= 0 || index < 0 || index >= m_dates.size())
        return;
    m_dateIndex = index;
    m_priceYmd = m_dates[index];
    m_dateKey = ToMasterYmd(m_priceYmd);
    // Setting the same page again drops the results of the former date and, in classification
    // mode, reloads box 0 with the entries valid at the new one.
    SetPage(m_page);
}

void TZryRefR::SelectBox(int box, int index)
{
    TBunruiBox &changed = m_boxes[size_t(box)];
    // An index outside the entries becomes -1, which makes FillLevel leave the boxes below empty.
    changed.Selected = index >= 0 && index < int(changed.Entries.size()) ? index : -1;
    if (box < kZryRefBoxCount - 1 && m_boxes[size_t(box) + 1].Enabled)
        FillLevel(box + 1);
    // Runs after each selection; in classification mode the results stay empty until the deepest
    // box has one.
    Find();
}

// ---------------------------------------------------------------- searching

void TZryRefR::Clear()
{
    m_results.Clear();
    m_rows.clear();
    // Counts the times the results were emptied, not the rows added afterwards.
    ++m_resultsVersion;
}

void TZryRefR::Find()
{
    Clear();
    // Each search starts from a fresh condition, even one that stops at the warning below;
    // KeepCond fills it only when rows were found.
    InitTankaSearch(m_cond);
    if ((m_mode == TZryRefMode::Name && NameText.trimmed().isEmpty()) ||
        (m_mode == TZryRefMode::Code && CodeText.trimmed().isEmpty())) {
        ShowWarning(QStringLiteral("単価を検索する条件を指定してください。"));
        return;
    }
    if (m_mode == TZryRefMode::Bunrui)
        BunruiSearch();
    else
        TextSearch();
    KeepCond();
}

void TZryRefR::KeepCond()
{
    // A search without hits is not kept, so it is not handed back for a later restore.
    if (!m_args.SearchCond || m_rows.empty())
        return;
    m_cond.Flag1 = true;
    m_cond.Number = m_page;
    m_cond.Flag2 = quint8(m_mode);
    m_cond.Texts = {m_priceYmd, NameText.trimmed(), CodeText.trimmed()};
    // Disabled boxes are stored as -1, the value at which RestoreBoxes stops.
    for (int box = 0; box < kZryRefBoxCount; ++box)
        m_cond.Selectors[size_t(box)] =
            m_boxes[size_t(box)].Enabled ? m_boxes[size_t(box)].Selected : -1;
}

QStringList TZryRefR::Words() const
{
    // Code mode always gives exactly one word, on which the words[0] in TextSearch relies.
    if (m_mode == TZryRefMode::Code)
        return {Upper(CodeText).trimmed()};
    std::unique_ptr<QStringList> tokens;
    SplitToList(tokens, Upper(NameText), QStringLiteral(" "));
    // At most three words count: of "a b c d" only the first three are searched for.
    return tokens->mid(0, 3);
}

void TZryRefR::TextSearch()
{
    const QStringList words = Words();
    // A word "*", or nothing but empty words, lists the whole page. The words are compared in the
    // loop below and not in the SQL, so that Upper can fold both sides alike.
    const bool all =
        words.contains(QStringLiteral("*")) ||
        std::all_of(words.begin(), words.end(), [](const QString &w) { return w.isEmpty(); });
    TTblMME names(&m_db);
    TPooledQuery q(*m_tool);
    q->GetSQL() = QStringList{
        // The columns a result takes, not the master's fifty.
        QStringLiteral("Select CCD, VNAME, VKIKAKU, VTANI, CYOBI2, CHOSEIFLG From ") +
            CheckedTableName(names.TableName()),
        QStringLiteral("Where SystemKubn   = :ASystemKubn"),
        QStringLiteral(" and  JichitaiCode = :AJichitaiCode"),
        QStringLiteral(" and  cKbn         = '3'"),
        QStringLiteral(" and  ") + kPages[m_page].CodeCondition.arg(QStringLiteral("CCD"))};
    // The date goes in as a value: it comes from design attributes an imported file carries.
    if (!m_dateKey.isEmpty())
        q->GetSQL() << QStringLiteral(" And ((cSymd <= :ASYMD) and (cEymd >= :AEYMD))");
    q->GetSQL() << QStringLiteral("Order By cCd, cDspSeq");
    q->ParamByName(QStringLiteral("ASystemKubn")).SetAsSmallint(m_systemGroup);
    q->ParamByName(QStringLiteral("AJichitaiCode")).SetAsString(m_municipality);
    // The two date parameters exist only when the date clause was added above, so both places must
    // test the same condition.
    if (!m_dateKey.isEmpty()) {
        q->ParamByName(QStringLiteral("ASYMD")).SetAsString(m_dateKey);
        q->ParamByName(QStringLiteral("AEYMD")).SetAsString(m_dateKey);
    }
    q->Open();
    const auto text = [&](const char *name) {
        return q->FieldByName(QLatin1String(name)).AsString();
    };
    for (q->First(); !q->Eof(); q->Next()) {
        const QString code = text("CCD");
        if (!all) {
            if (m_mode == TZryRefMode::Code) {
                // The typed code may stand anywhere in the master's code, not only at its start.
                if (!Upper(code).contains(words[0]))
                    continue;
            } else {
                const QString name = Upper(text("VNAME")), kika = Upper(text("VKIKAKU"));
                // Every word has to occur, but each may do so in either field: one can match the
                // name and another the specification.
                const bool match = std::all_of(words.begin(), words.end(), [&](const QString &w) {
                    return w.isEmpty() || name.contains(w) || kika.contains(w);
                });
                if (!match)
                    continue;
            }
        }
        AddResult(code, text("VNAME"), text("VKIKAKU"), text("VTANI"), text("CYOBI2"),
                  text("CHOSEIFLG"));
    }
    q->Close();
    if (m_rows.empty())
        ShowWarning(QStringLiteral("条件に一致する単価は見つかりませんでした。"));
}

void TZryRefR::BunruiSearch()
{
    const int deepest = m_levels[size_t(m_page)];
    if (deepest < 0 || deepest >= kZryRefBoxCount)
        return;
    const TBunruiBox &box = m_boxes[size_t(deepest)];
    // Only a selection in the deepest box searches; one higher up merely fills the box below it.
    if (!box.Enabled || box.Selected < 0 || box.Selected >= int(box.Entries.size()))
        return;
    TPooledQuery q(*m_tool);
    q->GetSQL() = QStringList{QStringLiteral("Select BUNRUIORDER, BUNRUICODE, STARTYMD from ") +
                              BunruiTable(m_db)} +
                  BunruiWhere() +
                  QStringList{QStringLiteral("And ") +
                                  kPages[m_page].CodeCondition.arg(QStringLiteral("BUNRUICODE")),
                              QStringLiteral("Order By BUNRUIORDER")};
    // The leaves lie one level below the deepest category: with a deepest level of 1, level 2 is
    // read with the selected entry as parent.
    BindBunruiLevel(*q, deepest + 1, box.Entries[size_t(box.Selected)].No, kLeaf);
    q->Open();
    TPooledTable<TTblMME> names(*m_tool, std::nullopt, true);
    names->SelectIndex(0);
    const auto field = [&](const char *name) {
        return names->GetString(names->IndexOfField(QLatin1String(name)));
    };
    for (q->First(); !q->Eof(); q->Next()) {
        const QString code = q->FieldByName(QStringLiteral("BUNRUICODE")).AsString();
        const QString start = q->FieldByName(QStringLiteral("STARTYMD")).AsString();
        // The start date is part of the key, so a classification row without a master row of the
        // same code and start date is passed over.
        if (!names->FindKey({m_systemGroup, m_municipality, code, start}))
            continue;
        AddResult(field("CCD"), field("VNAME"), field("VKIKAKU"), field("VTANI"), field("CYOBI2"),
                  field("CHOSEIFLG"));
    }
    q->Close();
}

void TZryRefR::AddResult(const QString &code, const QString &name, const QString &kika,
                         const QString &tani, const QString &cyobi2, const QString &choseiFlg)
{
    auto result = std::make_unique<TZryObj>();
    result->Code = code;
    result->Name = name;
    result->Kika = kika;
    result->Tani = tani;
    result->SekRenkeiFlag = 1;
    result->ZairDist = GetCodeKind(code);
    result->kanrihikbn = cyobi2;
    result->hoseitaiflg = choseiFlg;
    result->mstken = m_chiku.ChikuKenCode;
    result->mstcik = m_chiku.ChikuCode;
    result->mstymd = m_priceYmd;
    // The companion is made while result still owns the object, and added after it, so that it
    // stands directly below its machine.
    std::unique_ptr<TZryObj> companion;
    if (m_page == kZryRefMachineCostPage)
        companion = MakeKyoyoRow(*result, m_dateKey, *m_tool);
    AddRow(std::move(result));
    if (companion)
        AddRow(std::move(companion));
}

void TZryRefR::AddRow(std::unique_ptr<TZryObj> result)
{
    // The display texts are copied before the object is moved into m_results.
    TZryRefRow row{result->Code, result->Name, result->Kika, result->Tani, QString()};
    if (m_showPrices) {
        result->msttnk = GetTankaWithTool(result->Code, result->Tani, nullptr, m_chiku.ChikuKenCode,
                                          m_chiku.ChikuCode, m_dateKey, *m_tool);
        // A price of zero leaves the price column empty instead of showing "0円".
        if (result->msttnk != 0)
            row.Price = FormatRoundValue(kRoundDown, 2, kFmtOptionalDecimals | kFmtAlign,
                                         result->msttnk, QStringLiteral("#,##0"), 3) +
                        QStringLiteral("円");
    }
    // Both lists must grow together, since Choose applies the index of a displayed row to
    // m_results.
    m_results.Add(std::move(result));
    m_rows.push_back(std::move(row));
}

// ---------------------------------------------------------------- choosing

bool TZryRefR::SyozappiAllowed(const QString &code) const
{
    // Without a tree position, or for a code of another kind, there are no siblings to check
    // against.
    if (!m_args.TreeItem || !m_args.TreeNode || !IsSyozappiCode(code))
        return true;
    const TVstNode *parent = m_args.TreeNode->GetParent();
    // Nodes at the top level have no parent, so their row of siblings starts at the tree's first
    // top node.
    const TVstNode *node =
        parent ? parent->GetFirstChild()
               : (m_args.TreeItem->TopCount() ? m_args.TreeItem->TopNode(0) : nullptr);
    int others = 0;
    for (; node; node = node->GetNextSibling()) {
        // The node being edited is skipped because the chosen code takes the place of its present
        // one.
        if (node == m_args.TreeNode)
            continue;
        const QString other = ItemCode(node);
        if (!IsSyozappiCode(other))
            continue;
        // Four others and the chosen one make the permitted five; a fifth other means that the
        // choice would be the sixth.
        if (++others == 5) {
            ShowWarning(QStringLiteral("諸雑費の設定は最大５つまでです。"));
            return false;
        }
        // Codes accepted by IsCodeZS3 and IsCodeZS8 count as one group, of which the siblings may
        // hold a single member.
        if (IsRoundingSyozappi(other) && IsRoundingSyozappi(code)) {
            ShowWarning(QStringLiteral(
                "諸雑費（まるめ）または諸雑費（率＋まるめ）の設定はどちらか１つです。"));
            return false;
        }
    }
    return true;
}

bool TZryRefR::Choose(int row)
{
    if (row < 0 || row >= m_results.Count())
        return false;
    const TZryObj &chosen = *m_results[row];
    // Tested before anything is written, so a refused choice leaves the target and the caller's
    // condition untouched.
    if (!SyozappiAllowed(chosen.Code))
        return false;
    if (TZryObj *target = m_args.ZryObj) {
        // The assignment replaces the whole object, so this flag of the target is saved across it.
        const auto keep = target->SansikiChkFlag;
        *target = chosen;
        target->SansikiChkFlag = keep;
        // For these codes the specification moves into the name: "A" with "B" becomes "A B" and
        // Kika is emptied. A blank specification adds nothing to the name.
        if (IsSekoCode(chosen.Code)) {
            if (!chosen.Kika.trimmed().isEmpty())
                target->Name = chosen.Name + QStringLiteral(" ") + chosen.Kika;
            target->Kika.clear();
        }
    }
    // The condition goes back to the caller only with a successful choice, ready for the next
    // Start to restore.
    if (m_args.SearchCond && m_cond.Flag1)
        CopyTankaSearch(m_cond, *m_args.SearchCond);
    return true;
}

} // namespace zq
