/*
 * Reads and writes the settings that a project attribute row keeps, and checks or looks up data
 * against them. The place codes are plain columns, while contract rates and overhead corrections
 * are blocks of one XML document in the KOJISANSIKI column. Setters load that document as a copy,
 * change their block and store the whole copy back, so the other blocks survive. The place and the
 * price dates then serve to check the price rows of the sheets. The productivity standards are
 * found by separate queries that share one key and differ in how they treat the date.
 */
#include "formula/rules/ProjectCosts.h"

#include "database/DbTblTool.h"
#include "database/DbTypes.h"
#include "database/DesignTables.h"
#include "database/MasterCaches.h"
#include "database/MasterLists.h"
#include "database/MasterTables.h"
#include "database/MyQry.h"
#include "database/MyTbl.h"
#include "formula/rules/ItemCodes.h"
#include "foundation/DateUtil.h"
#include "foundation/Labels.h"
#include "foundation/LibCSV.h"
#include "foundation/SheetKinds.h"
#include "foundation/XMLTag.h"

#include <QScopeGuard>

namespace zq {

namespace {

// This block holds the three contract rates and also the date list that GetKeiyakuYmdList reads,
// so changing the name cuts stored projects off from both.
const QString kRatesBlock = QStringLiteral("%blktankakeiyaku");
// The position is the correction kind, 0 to 2, that SyokeihiHoseiBlock takes. HasSyokeihiHosei
// looks at position 0 alone.
const QString kSyokeihiBlocks[] = {QStringLiteral("%blksyokeihihosei"),
                                   QStringLiteral("%blzsyokeihihosei"),
                                   QStringLiteral("%bltsyokeihihosei")};

// A missing column raises an error that names it, so callers can pass the result straight to a
// getter or setter without testing for a negative index.
int Field(TMyTbl &table, const char *name)
{
    const int index = table.IndexOfField(QString::fromLatin1(name));
    if (index < 0)
        throw EZQError(QStringLiteral("工事属性の項目 %1 がありません。").arg(QLatin1String(name)));
    return index;
}

QString Column(TMyTbl &table, const char *name)
{
    return table.GetString(Field(table, name));
}

// The project document of the current attribute row, copied (null document when absent).
void LoadProjectDocument(TMyTbl &table, TXMLTag &doc)
{
    // Without a stored document, Doc stays as the caller passed it, which is why the callers hand
    // in a fresh one.
    if (const TXMLTag *stored = table.GetXML(Field(table, "KOJISANSIKI")))
        doc.CopyFrom(*stored);
}

// Stores the document into the current attribute row (posted unless the caller edits).
void StoreProjectDocument(TMyTbl &table, const TXMLTag &doc)
{
    // Browse state means no edit is pending, so the edit is opened and posted here. Otherwise the
    // edit belongs to the caller, and a Post here would commit the row before the caller has
    // finished with it.
    const bool own = table.State() == TTableState::Browse;
    if (own)
        table.Edit();
    table.SetXML(Field(table, "KOJISANSIKI"), &doc);
    if (own)
        table.Post();
}

// Runs Write under the same edit ownership as StoreProjectDocument. Several columns set in one
// callback share one edit and one Post.
template <class F> void EditRow(TMyTbl &table, F &&write)
{
    const bool own = table.State() == TTableState::Browse;
    if (own)
        table.Edit();
    write();
    if (own)
        table.Post();
}

// Every setting of the overhead corrections with its element name.
template <class Item, class F> void ForEachSyokeihiField(Item &item, F &&f)
{
    // Reading and writing both walk this one list, with Item const when writing, so element names
    // cannot drift apart between the two. A setting added here is covered in both directions; its
    // type must suit an overload in TFieldReader and TFieldWriter.
    f(QStringLiteral("%syukousyu"), item.Syukousyu);
    f(QStringLiteral("%kksekoutiiki"), item.KkSekouTiiki);
    f(QStringLiteral("%kkjyosetu"), item.KkJyosetu);
    f(QStringLiteral("%iukeijyoumu"), item.IuKeijyoumu);
    f(QStringLiteral("%iusigaiti"), item.IuSigaiti);
    f(QStringLiteral("%gksekoutiiki"), item.GkSekouTiiki);
    f(QStringLiteral("%gktoukinissu"), item.GkToukiNissu);
    f(QStringLiteral("%gkkoukinissu"), item.GkKoukiNissu);
    f(QStringLiteral("%gksekisetutiiki"), item.GkSekisetuTiiki);
    f(QStringLiteral("%gkkinkyu"), item.GkKinkyu);
    f(QStringLiteral("%gksaboujisuberi"), item.GkSaboujisuberi);
    f(QStringLiteral("%tkkeijyoumu"), item.TkKeijyoumu);
    f(QStringLiteral("%tksekoutiiki"), item.TkSekouTiiki);
    f(QStringLiteral("%tkjyunkoujihi"), item.TkJyunkoujihi);
    f(QStringLiteral("%tktsumiagehiyou"), item.TkTsumiageHiyou);
    f(QStringLiteral("%tktyusinissu"), item.TkTyusiNissu);
    f(QStringLiteral("%ikzaidanhoujin"), item.IkZaidanHoujin);
    f(QStringLiteral("%ikmaebarai"), item.IkMaebarai);
    f(QStringLiteral("%ikkeiyakuhosyou"), item.IkKeiyakuHosyou);
    f(QStringLiteral("%syouhizeiritu"), item.SyouhizeiRitu);
    // The order ties element names to array positions and must not change for stored documents.
    // For example i = 2 gives "gk", so Nin[2] is kept in "%gkniniumu" and "%gkniniritu", and
    // GsNin[2] in "%gsgkniniumu" and "%gsgkniniritu".
    static const char *const parts[] = {"kk", "iu", "gk", "ik", "kr", "kj"};
    for (size_t i = 0; i < 6; ++i) {
        const QString p = QLatin1String(parts[i]);
        f(QStringLiteral("%") + p + QStringLiteral("niniumu"), item.Nin[i].Umu);
        f(QStringLiteral("%") + p + QStringLiteral("niniritu"), item.Nin[i].Value);
    }
    for (size_t i = 0; i < 6; ++i) {
        const QString p = QLatin1String(parts[i]);
        f(QStringLiteral("%gs") + p + QStringLiteral("niniumu"), item.GsNin[i].Umu);
        f(QStringLiteral("%gs") + p + QStringLiteral("niniritu"), item.GsNin[i].Value);
    }
    // These names differ from the group above by a single "t": "%gskkninitumu" belongs to
    // GsNinit[0], "%gskkniniumu" to GsNin[0].
    for (size_t i = 0; i < 6; ++i) {
        const QString p = QLatin1String(parts[i]);
        f(QStringLiteral("%gs") + p + QStringLiteral("ninitumu"), item.GsNinit[i].Umu);
        f(QStringLiteral("%gs") + p + QStringLiteral("ninitkin"), item.GsNinit[i].Value);
    }
    for (size_t i = 0; i < 6; ++i)
        f(QStringLiteral("%gs") + QLatin1String(parts[i]) + QStringLiteral("niniteki"),
          item.GsNinTeki[i]);
    f(QStringLiteral("%gssyouhizeiteki"), item.GsSyouhizeiTeki);
}

// Fills the fields from a block. The present value of a field is passed as the fallback, so a
// setting without an element keeps the default it had before the read; the item must therefore be
// initialised first.
struct TFieldReader
{
    const TXMLTag &Doc;
    TXMLNode *Block;
    void operator()(const QString &name, QString &v) const
    {
        v = Doc.ReadString(Block, name, v).trimmed();
    }
    void operator()(const QString &name, bool &v) const { v = Doc.ReadBool(Block, name, v); }
    void operator()(const QString &name, int32_t &v) const { v = Doc.ReadInteger(Block, name, v); }
    void operator()(const QString &name, Extended &v) const { v = Doc.ReadFloat(Block, name, v); }
};

// Writes the fields into a block, including those that still hold their defaults. The document's
// write calls take the value before the name, the reverse of the reads.
struct TFieldWriter
{
    TXMLTag &Doc;
    TXMLNode *Block;
    void operator()(const QString &name, const QString &v) const
    {
        Doc.WriteString(Block, v, name);
    }
    void operator()(const QString &name, bool v) const { Doc.WriteBool(Block, v, name); }
    void operator()(const QString &name, int32_t v) const { Doc.WriteInteger(Block, v, name); }
    void operator()(const QString &name, Extended v) const { Doc.WriteFloat(Block, v, name); }
};

// Keeps the list ascending, without blanks or duplicates. Adding 20240401, an empty text, 20230401
// and 20240401 again leaves 20230401, 20240401; for dates of this form text order is date order.
void AddSorted(QStringList &list, const QString &text)
{
    if (text.isEmpty() || list.contains(text))
        return;
    list << text;
    list.sort();
}

} // namespace

// ---------------------------------------------------------------- construction place

void InitSekoChiku(TFSekoChikuItem &item)
{
    item = TFSekoChikuItem();
}

// The item is reset before the null test, so without a table the caller gets an initial item and
// not its earlier contents.
void GetSekoChiku(TMyTbl *table, TFSekoChikuItem &item)
{
    InitSekoChiku(item);
    if (!table)
        return;
    item.KenCode = Column(*table, "KENCODE");
    item.ChikuKenCode = Column(*table, "CHIKUKENCODE");
    item.ChikuCode = Column(*table, "CHIKUCODE");
}

void SetSekoChiku(TMyTbl *table, const TFSekoChikuItem &item)
{
    if (!table)
        return;
    EditRow(*table, [&] {
        table->SetString(Field(*table, "KENCODE"), item.KenCode);
        table->SetString(Field(*table, "CHIKUKENCODE"), item.ChikuKenCode);
        table->SetString(Field(*table, "CHIKUCODE"), item.ChikuCode);
    });
}

// Without a table the answer is false, even for an initial item. The codes are compared as exact
// text.
bool SekoChikuEquals(TMyTbl *table, const TFSekoChikuItem &item)
{
    if (!table)
        return false;
    TFSekoChikuItem stored;
    GetSekoChiku(table, stored);
    return stored.KenCode == item.KenCode && stored.ChikuKenCode == item.ChikuKenCode &&
           stored.ChikuCode == item.ChikuCode;
}

// A place counts as set when the three codes are all filled; a partly filled one counts as none.
// The call before the table test is fine because GetSekoChiku accepts null.
bool HasSekoChiku(TMyTbl *table)
{
    TFSekoChikuItem stored;
    GetSekoChiku(table, stored);
    return table && !stored.KenCode.isEmpty() && !stored.ChikuKenCode.isEmpty() &&
           !stored.ChikuCode.isEmpty();
}

// ---------------------------------------------------------------- contract rates

void InitKeiyakuRates(TFKeiyakuRates &rates)
{
    rates = TFKeiyakuRates();
}

// A rate without an element in the block reads as 0.
void ReadKeiyakuRates(const TXMLTag &doc, TFKeiyakuRates &rates)
{
    InitKeiyakuRates(rates);
    TXMLNode *block = doc.FindNode(doc.FindRoot(), {kRatesBlock});
    rates.KyoutuKasetuRitu = doc.ReadFloat(block, QStringLiteral("%kyoutukaseturitu"), 0);
    rates.GenbaKanriRitu = doc.ReadFloat(block, QStringLiteral("%genbakanriritu"), 0);
    rates.IpanKanriRitu = doc.ReadFloat(block, QStringLiteral("%ipankanriritu"), 0);
}

void GetKeiyakuRates(TMyTbl *table, TFKeiyakuRates &rates)
{
    InitKeiyakuRates(rates);
    if (!table)
        return;
    TXMLTag doc;
    LoadProjectDocument(*table, doc);
    ReadKeiyakuRates(doc, rates);
}

// ForceNode supplies the block when the document has none yet, whereas the reading side uses
// FindNode and so leaves the document unchanged.
void WriteKeiyakuRates(TXMLTag &doc, const TFKeiyakuRates &rates)
{
    TXMLNode *block = doc.ForceNode(doc.ForceRoot(), {kRatesBlock});
    doc.WriteFloat(block, rates.KyoutuKasetuRitu, QStringLiteral("%kyoutukaseturitu"));
    doc.WriteFloat(block, rates.GenbaKanriRitu, QStringLiteral("%genbakanriritu"));
    doc.WriteFloat(block, rates.IpanKanriRitu, QStringLiteral("%ipankanriritu"));
}

// The stored document is loaded first because the column is replaced as a whole. Starting from an
// empty document would drop the overhead corrections and the date list.
void SetKeiyakuRates(TMyTbl &table, const TFKeiyakuRates &rates)
{
    TXMLTag doc;
    LoadProjectDocument(table, doc);
    WriteKeiyakuRates(doc, rates);
    StoreProjectDocument(table, doc);
}

// ---------------------------------------------------------------- overhead corrections

TFSyokeihiHoseiItem::TFSyokeihiHoseiItem()
{
    // These texts also reach items read from documents that lack the elements, since TFieldReader
    // falls back to the present value.
    GsNinTeki.fill(QStringLiteral("率=α%  対象額=β"));
    GsSyouhizeiTeki = QStringLiteral("消費税率=α%");
}

// A kind outside 0 to 2 gives an empty name, which the readers answer with defaults and the
// writers by leaving the document alone.
QString SyokeihiHoseiBlock(int kind)
{
    return kind >= 0 && kind <= 2 ? kSyokeihiBlocks[kind] : QString();
}

void InitSyokeihiHosei(TFSyokeihiHoseiItem &item)
{
    item = TFSyokeihiHoseiItem();
}

void ReadSyokeihiHosei(int kind, const TXMLTag &doc, TFSyokeihiHoseiItem &item)
{
    InitSyokeihiHosei(item);
    const QString name = SyokeihiHoseiBlock(kind);
    if (name.isEmpty())
        return;
    if (TXMLNode *block = doc.FindNode(doc.FindRoot(), {name}))
        ForEachSyokeihiField(item, TFieldReader{doc, block});
}

// A table without a name is handled like a null one, and this is settled before a column is looked
// up.
void ReadSyokeihiHosei(int kind, TMyTbl *table, TFSyokeihiHoseiItem &item)
{
    InitSyokeihiHosei(item);
    if (!table || table->TableName().isEmpty())
        return;
    TXMLTag doc;
    LoadProjectDocument(*table, doc);
    ReadSyokeihiHosei(kind, doc, item);
}

// The name is tested before ForceNode, so an unknown kind adds no node to the document.
void WriteSyokeihiHosei(int kind, TXMLTag &doc, const TFSyokeihiHoseiItem &item)
{
    const QString name = SyokeihiHoseiBlock(kind);
    if (name.isEmpty())
        return;
    ForEachSyokeihiField(item, TFieldWriter{doc, doc.ForceNode(doc.ForceRoot(), {name})});
}

// The kind is tested here as well, because the overload below would return quietly and the
// unchanged document would still be stored and posted.
void WriteSyokeihiHosei(int kind, TMyTbl &table, const TFSyokeihiHoseiItem &item)
{
    if (SyokeihiHoseiBlock(kind).isEmpty())
        return;
    TXMLTag doc;
    LoadProjectDocument(table, doc);
    WriteSyokeihiHosei(kind, doc, item);
    StoreProjectDocument(table, doc);
}

// Tests for the presence of the kind 0 block, whatever it contains. A document with blocks of kind
// 1 or 2 alone gives false.
bool HasSyokeihiHosei(TMyTbl *table)
{
    if (!table)
        return false;
    TXMLTag doc;
    LoadProjectDocument(*table, doc);
    return doc.FindNode(doc.FindRoot(), {kSyokeihiBlocks[0]}) != nullptr;
}

// ---------------------------------------------------------------- price dates and places

void GetKeiyakuYmdList(TDbTblTool &tool, TMyTbl *table, QStringList &list, bool includeOwnDate)
{
    list.clear();
    if (!table)
        return;
    // The stored date list counts once KOJIUPCOUNT is above 0; before that the project's own date
    // is the sole candidate.
    if (table->GetSmallint(Field(*table, "KOJIUPCOUNT")) > 0) {
        TXMLTag doc;
        LoadProjectDocument(*table, doc);
        TCSVList csv;
        csv.SetCSVText(doc.ReadString(doc.FindNode(doc.FindRoot(), {kRatesBlock}),
                                      QStringLiteral("%atwmstymdlist")));
        for (const QString &field : csv)
            AddSorted(list, field);
    }
    if (includeOwnDate) {
        const TBugakYmd own = GetBugakYmd(tool, table);
        WarnNendoMissing(own);
        AddSorted(list, own.Ymd);
    }
}

// Stops at the first price row whose date is not among the project's dates or whose place differs
// from the project's. A SheetNo of -1 searches the sheets without a range.
bool HasTankaChikuMismatch(TDbTblTool &tool, TMyTbl &table, qint32 sheetNo)
{
    TFSekoChikuItem place;
    GetSekoChiku(&table, place);
    const bool revised = table.GetSmallint(Field(table, "KOJIUPCOUNT")) > 0;
    QStringList dates;
    GetKeiyakuYmdList(tool, &table, dates, true);

    TPooledTable<TTblTLW> pooled(tool, std::nullopt, true);
    TTblTLW &rows = *pooled;
    const int kubn = rows.IndexOfField(QStringLiteral("TANSLISTKUBN"));
    const int delCount = rows.IndexOfField(QStringLiteral("DELCOUNT"));
    const int sentaku = rows.IndexOfField(QStringLiteral("SENTAKUSIGN"));
    const int zairCode = rows.IndexOfField(QStringLiteral("ZAIRCODE"));
    const int tekiyou = rows.IndexOfField(QStringLiteral("TEKIYOUYMD"));
    const int chikuKen = rows.IndexOfField(QStringLiteral("CHIKUKENCODE"));
    const int chiku = rows.IndexOfField(QStringLiteral("CHIKUCODE"));
    if (sheetNo != -1) {
        // The index is selected before the range because the range values apply to the current
        // index. Equal bounds confine the loop to one sheet.
        rows.SelectIndex(1);
        rows.SetRange({sheetNo}, {sheetNo});
    }
    // The guard also covers the early return from the loop. Being declared after the pooled table,
    // it runs before that is released, so the range is lifted first.
    const auto unrange = qScopeGuard([&] {
        if (sheetNo != -1)
            rows.CancelRange();
    });
    for (rows.First(); !rows.Eof(); rows.Next()) {
        if (SheetKindBase(SheetKindFromCode(rows.GetString(kubn))) != skPriceBreakdown ||
            rows.GetInteger(delCount) != 0 || IsTLWRootRow(rows) || rows.GetSmallint(sentaku) != 1)
            continue;
        const QString code = rows.GetString(zairCode);
        if (IsSpecialItemCode(code))
            continue;
        // Rows flagged Second are passed over in a revised project; without a revision the flag
        // plays no part.
        if (revised && rows.GetFlagCode1(1) == TFlagCode1::Second)
            continue;
        if (!IsTankaCode(code) && !IsSekoCode(code))
            continue;
        // A row with an empty TEKIYOUYMD is a mismatch, as AddSorted keeps blanks out of the
        // dates. KENCODE of the project is not compared.
        if (!dates.contains(rows.GetString(tekiyou)) ||
            rows.GetString(chikuKen) != place.ChikuKenCode ||
            rows.GetString(chiku) != place.ChikuCode)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------- productivity standards

namespace {

// Call this after the SQL is set, since the parameters come from its text. The names must match
// those in StandardKeyLines.
void BindStandardKey(TMyQry &query, qint16 systemKubn, const QString &jichitaiCode,
                     const QString &bugakariCode)
{
    query.ParamByName(QStringLiteral("ASystemKubn")).SetAsSmallint(systemKubn);
    query.ParamByName(QStringLiteral("AJichitaiCode")).SetAsString(jichitaiCode);
    query.ParamByName(QStringLiteral("BUGAKARICODE")).SetAsString(bugakariCode);
}

// The condition lines stand last, so callers can append further " and" lines and an order clause.
QStringList StandardKeyLines(const QString &select)
{
    return {select, QStringLiteral("Where SystemKubn   = :ASystemKubn"),
            QStringLiteral(" and  JichitaiCode = :AJichitaiCode"),
            QStringLiteral(" and  BUGAKARICODE = :BUGAKARICODE")};
}

// The standards whose validity holds Ymd, latest start first.
void PrepareValidityQuery(TMyQry &query, TDbTblTool &tool, qint16 systemKubn,
                          const QString &jichitaiCode, const QString &bugakariCode,
                          const QString &ymd)
{
    // The table object serves to supply the table name. Both ends of the validity are inclusive,
    // and the descending order decides between overlapping periods: with standards from 20200401
    // and 20230401 both valid on 20240110, the one from 20230401 comes first.
    TTblMBA standards(tool.Database);
    query.GetSQL() = StandardKeyLines(QStringLiteral("Select * From ") +
                                      CheckedTableName(standards.TableName())) +
                     QStringList{QStringLiteral(" and  (STARTYMD <= :STARTYMD)"),
                                 QStringLiteral(" and  (QUITYMD  >= :QUITYMD)"),
                                 QStringLiteral("Order By STARTYMD DESC")};
    BindStandardKey(query, systemKubn, jichitaiCode, bugakariCode);
    const QString key = ToMasterYmd(ymd);
    query.ParamByName(QStringLiteral("STARTYMD")).SetAsString(key);
    query.ParamByName(QStringLiteral("QUITYMD")).SetAsString(key);
}

} // namespace

// StartYmd comes back empty when no standard is valid at Ymd; a record whose NoData is not 0
// counts as none.
void GetBugakStartYmd(TDbTblTool &tool, qint16 systemKubn, const QString &jichitaiCode,
                      const QString &bugakariCode, const QString &ymd, QString &startYmd)
{
    startYmd.clear();
    TPooledQuery query(tool);
    PrepareValidityQuery(*query, tool, systemKubn, jichitaiCode, bugakariCode, ymd);
    const TRecMBA *record = MBAVersionCache().FetchHead(*query);
    if (record && record->NoData == 0)
        startYmd = record->Str(mbaSTARTYMD);
}

// Selects by the same query as GetBugakStartYmd but fetches the details too. The result points at
// the record the cache hands out, not at a copy, and is null when there is none.
const TRecMBA *GetBugakStandardAt(TDbTblTool &tool, qint16 systemKubn, const QString &jichitaiCode,
                                  const QString &bugakariCode, const QString &ymd)
{
    TPooledQuery query(tool);
    PrepareValidityQuery(*query, tool, systemKubn, jichitaiCode, bugakariCode, ymd);
    const TRecMBA *record = MBADetailCache().FetchWithDetails(*query, tool);
    return record && record->NoData == 0 ? record : nullptr;
}

// Matches the start date exactly and binds it unconverted, so StartYmd must be in the form of the
// STARTYMD column, as GetBugakStartYmd returns it.
const TRecMBA *GetBugakStandard(TDbTblTool &tool, qint16 systemKubn, const QString &jichitaiCode,
                                const QString &bugakariCode, const QString &startYmd)
{
    TPooledQuery query(tool);
    TTblMBA standards(tool.Database);
    (*query).GetSQL() = StandardKeyLines(QStringLiteral("Select * From ") +
                                         CheckedTableName(standards.TableName())) +
                        QStringList{QStringLiteral(" and  (STARTYMD = :STARTYMD)"),
                                    QStringLiteral("Order By STARTYMD")};
    BindStandardKey(*query, systemKubn, jichitaiCode, bugakariCode);
    (*query).ParamByName(QStringLiteral("STARTYMD")).SetAsString(startYmd);
    const TRecMBA *record = MBADetailCache().FetchWithDetails(*query, tool);
    return record && record->NoData == 0 ? record : nullptr;
}

// Ymd must be the start date of the standard, since STARTYMD is compared for equality: for a start
// of 20230401, the date 20240110 finds no row even if the standard is valid then.
bool HasSikiFlag8(TDbTblTool &tool, qint16 systemKubn, const QString &jichitaiCode,
                  const QString &bugakariCode, const QString &ymd)
{
    const QString suffix = DetailTableSuffix(bugakariCode, QStringLiteral("6"), ymd);
    // Without a table of this suffix the key is an empty text, which is still a set value and
    // differs from the nullopt that HasTankaChikuMismatch passes.
    const std::optional<QString> key = tool.TableExists<TTblMBT>(suffix) ? suffix : QString();
    TPooledTable<TTblMBT> table(tool, key, false);
    TPooledQuery query(tool);
    (*query).GetSQL() = StandardKeyLines(QStringLiteral("Select SIKIFLAG From ") +
                                         CheckedTableName(table->TableName())) +
                        QStringList{QStringLiteral(" and  STARTYMD = :STARTYMD"),
                                    QStringLiteral(" and  SIKIFLAG = :ASIKIFLAG")};
    BindStandardKey(*query, systemKubn, jichitaiCode, bugakariCode);
    (*query).ParamByName(QStringLiteral("STARTYMD")).SetAsString(ToMasterYmd(ymd));
    (*query).ParamByName(QStringLiteral("ASIKIFLAG")).SetAsString(QStringLiteral("8"));
    (*query).Open();
    // The result is taken while the query is open, before Close.
    const bool found = !(*query).IsEmpty();
    (*query).Close();
    return found;
}

// ---------------------------------------------------------------- search records

void InitTankaSearch(TFTankaSearch &record)
{
    record = TFTankaSearch();
}

void CopyTankaSearch(const TFTankaSearch &source, TFTankaSearch &destination)
{
    destination = source;
}

// Assigning a newly built record, as the other Init functions do, means a field added to the type
// is reset without a change here.
void InitTankaSelect(TFTankaSelect &record)
{
    record = TFTankaSelect();
}

} // namespace zq
