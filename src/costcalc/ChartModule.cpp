/*
 * Works out an overhead statement for one of three result records: amounts are read from XML
 * nodes, overhead kinds are calculated one after another, and their postings build up the cost
 * totals, which go back into the XML. Prepare has to come first, since it binds the caller's
 * records and settings, empties the lists and fills the master cache that the modules share.
 * LoadAmounts then supplies the amounts, and RunStatement drives both the full and the rough
 * statement in a fixed order, because later kinds build on earlier totals. In a full kind step,
 * numbered inputs pass through the formula engine and come back as numbered outputs, one of which
 * is posted to the record.
 */
#include "costcalc/ChartModule.h"

#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/MasterLists.h"
#include "database/MasterLookups.h"
#include "database/MasterTables.h"
#include "formula/rules/TankaList.h"
#include "foundation/DateUtil.h"
#include "foundation/LibNumber.h"
#include "foundation/LibText.h"
#include "foundation/NumberFormat.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQResource.h"

#include <algorithm>

namespace zq {

namespace {

// The position in these tables is the enum value of the header, so an entry may be moved or
// inserted only together with its enumerator and its count constant. The texts are also the
// storage keys of saved statements, so changing one makes stored amounts unreadable.
const char *const kSyukeiKeys[kSyukeiKinds] = {"00", "01", "02", "03"};
const char *const kKasetuKeys[kKasetuItems] = {"000", "003", "100", "101", "102", "104",
                                               "105", "106", "107", "108", "109"};
const char *const kKanriCodes[kKanriClasses] = {"", "0", "1", "2", "5", "7", "9", "P", "T"};
const char *const kOverheadCodes[kOverheadKinds] = {"C0702015", "C0702001", "C0702005",
                                                    "C0702004", "C0702007", "C0702012",
                                                    "C0702025", "C0702009", "C0702051"};
// Runs parallel to kOverheadCodes: the same index gives a kind's parameter code and its block.
const char *const kOverheadBlocks[kOverheadKinds] = {
    "%blsktypkyotu",     "%blsktypgenba",       "%blsktypippan",
    "%blsktypimage",     "%blsktypkansetur",    "%blsktypkojyokan",
    "%blsktyptyugeniji", "%blsktypkoujikakaku", ""};
const char *const kCostLevelCodes[kCostLevels] = {"H0103010", "H0103020", "H0103030", "H0101010",
                                                  "H0101020", "H0101030", "H0101040", "H0100010",
                                                  "H0100020", "H0100030"};

QString Latin(const char *text)
{
    return QString::fromLatin1(text);
}

const QString kAmountsBlock = QStringLiteral("%blsyukeikin");
const QString kPostingsBlock = QStringLiteral("%blkeijyokin");
const QString kTotalsBlock = QStringLiteral("%blhimokukin");
const QString kPostingRemarks = QStringLiteral("%blkeijyobiko");
const QString kTotalRemarks = QStringLiteral("%blhimokubiko");
const QString kR0125 = QStringLiteral("R0125");

// The masters of the last key, shared by every module of the program.
struct TChartMasters
{
    // These four fields say which masters are loaded; the members after them are the data loaded
    // for that key.
    qint16 SystemKubn = 0;
    QString JichitaiCode;
    qint16 GyomuKubn = 0;
    QString DateKey;
    std::array<TParamSet, kOverheadKinds> Params;
    TMemMDH Mdh;
    TMemMRN Mrn;
    TMemMRS Mrs;
    TMemMRK Mrk;
    TMemMRE Mre;
    QString R0125Code, R0125Name, R0125Kika, R0125Tani;

    // DateKey holds the result of ToMasterYmd, so the date passed in must be converted the same
    // way before it is compared.
    bool Is(qint16 s, const QString &j, qint16 g, const QString &d) const
    {
        return SystemKubn == s && JichitaiCode == j && GyomuKubn == g && DateKey == d;
    }
    // Empties the data but keeps the key. Used alone it would let Is() accept empty masters, so
    // the caller must load again or call Forget.
    void Clear()
    {
        for (TParamSet &p : Params)
            p.Clear();
        Mdh.Clear();
        Mrn.Clear();
        Mrs.Clear();
        Mrk.Clear();
        Mre.Clear();
        R0125Code.clear();
        R0125Name.clear();
        R0125Kika.clear();
        R0125Tani.clear();
    }
    void Forget()
    {
        Clear();
        SystemKubn = 0;
        JichitaiCode.clear();
        GyomuKubn = 0;
        DateKey.clear();
    }
};

TChartMasters &Masters()
{
    // Built on first use and kept until the program ends. Look-ups move the current row of these
    // tables, so a value has to be read right after its SetRow.
    static TChartMasters masters;
    return masters;
}

// Start date <= key <= end date as texts: a blank end date is never valid.
bool ValidAt(TMyFieldAccess &row, int start, int quit, const QString &key)
{
    // Text comparison gives date order only while the dates share one fixed-width form. With start
    // "20240401" and end "20250331" both of those days are valid. A blank start date sorts before
    // any key and so sets no lower limit.
    return row.GetString(start) <= key && key <= row.GetString(quit);
}

// The valid rows of (system, municipality, business category) into Mem, in index order.
template <class Tbl>
void LoadValidRows(TDbTblTool &tool, TMyMem &mem, const QVariantList &range, const QString &key)
{
    // A table that does not exist is no error: Mem stays empty and the look-ups fall back to their
    // defaults.
    if (!tool.TableExists<Tbl>(QString()))
        return;
    TPooledTable<Tbl> table(tool, QString(), true);
    table->SelectIndex(0);
    // The same list as lower and upper bound keeps just the rows whose leading index fields equal
    // it.
    table->SetRange(range, range);
    // The field positions are resolved once, ahead of the loop, as they are the same for each row.
    const int start = table->IndexOfField(QStringLiteral("STARTYMD"));
    const int quit = table->IndexOfField(QStringLiteral("QUITYMD"));
    for (table->First(); !table->Eof(); table->Next()) {
        if (!ValidAt(*table, start, quit, key))
            continue;
        mem.AddRow();
        table->CopyToMem(mem);
    }
    // The table goes back to a pool, so the range is lifted before another user can get it.
    table->CancelRange();
}

void LoadR0125(TDbTblTool &tool, TChartMasters &m, const QString &key)
{
    if (!tool.TableExists<TTblMME>(QString()))
        return;
    TPooledTable<TTblMME> names(tool, QString(), true);
    names->SelectIndex(0);
    const QVariantList range{m.SystemKubn, m.JichitaiCode, kR0125};
    names->SetRange(range, range);
    const auto field = [&](const char *name) { return names->IndexOfField(Latin(name)); };
    // Walks from the end of the range and stops at the first valid row, so where several periods
    // overlap the last one in index order wins. Without a valid row the four texts stay empty,
    // which R0125Price takes as no price.
    for (names->Last(); !names->Bof(); names->Prior()) {
        if (!ValidAt(*names, field("CSYMD"), field("CEYMD"), key))
            continue;
        m.R0125Code = names->GetString(field("CCD"));
        m.R0125Name = names->GetString(field("VNAME"));
        m.R0125Kika = names->GetString(field("VKIKAKU"));
        m.R0125Tani = names->GetString(field("VTANI"));
        break;
    }
    names->CancelRange();
}

void LoadMasters(TDbTblTool &tool, TChartMasters &m)
{
    // Reads the key from m itself, so the key fields must be set and the containers emptied before
    // this call.
    for (int j = 0; j < kOverheadKinds; ++j)
        m.Params[size_t(j)].Load(tool, {m.SystemKubn, m.JichitaiCode, OverheadCode(j), m.DateKey});
    const QVariantList range{m.SystemKubn, m.JichitaiCode, m.GyomuKubn};
    LoadValidRows<TTblMDH>(tool, m.Mdh, range, m.DateKey);
    LoadValidRows<TTblMRN>(tool, m.Mrn, range, m.DateKey);
    LoadValidRows<TTblMRK>(tool, m.Mrk, range, m.DateKey);
    LoadValidRows<TTblMRE>(tool, m.Mre, range, m.DateKey);
    LoadValidRows<TTblMRS>(tool, m.Mrs, range, m.DateKey);
    // Sorted once here because the look-ups search by code. Mrs is left in index order on purpose
    // of use: its reader takes row 0, the first valid row.
    m.Mdh.SortByCode();
    m.Mrn.SortByCode();
    m.Mrk.Sort();
    m.Mre.Sort();
    LoadR0125(tool, m, m.DateKey);
}

// Reads every amount key of the record in its stored order (Read) or writes it (Write).
template <class F> void ForEachAmount(TFSyukeiKinItem &r, F &&visit)
{
    // Reading and writing share this one walk, so the key names cannot drift apart. Each of the 4
    // kinds has 2 totals and 2 x 9 class amounts, 80 values; the 11 temporary-works items add 220,
    // which makes 300 visits.
    for (int k = 0; k < kSyukeiKinds; ++k) {
        const QString key = SyukeiKindKey(k);
        visit(QStringLiteral("%tkkin_") + key, r.tkkin[size_t(k)]);
        visit(QStringLiteral("%tkkins_") + key, r.tkkins[size_t(k)]);
        for (int m = 0; m < kKanriClasses; ++m) {
            // For kind 1 and class position 4 the suffix is "01k5", giving "%tkkin_01k5". Class
            // position 0 has an empty code and gives "%tkkin_01k"; the "k" keeps it apart from the
            // total "%tkkin_01".
            const QString suffix = key + QLatin1Char('k') + KanriClassCode(m);
            visit(QStringLiteral("%tkkin_") + suffix, r.tkkinKbn[size_t(k)][size_t(m)]);
            visit(QStringLiteral("%tkkins_") + suffix, r.tkkinsKbn[size_t(k)][size_t(m)]);
        }
    }
    for (int t = 0; t < kKasetuItems; ++t) {
        const QString key = KasetuItemKey(t);
        visit(QStringLiteral("%krkin_") + key, r.krkin[size_t(t)]);
        visit(QStringLiteral("%krkins_") + key, r.krkins[size_t(t)]);
        for (int m = 0; m < kKanriClasses; ++m) {
            const QString suffix = key + QLatin1Char('k') + KanriClassCode(m);
            visit(QStringLiteral("%krkin_") + suffix, r.krkinKbn[size_t(t)][size_t(m)]);
            visit(QStringLiteral("%krkins_") + suffix, r.krkinsKbn[size_t(t)][size_t(m)]);
        }
    }
}

template <size_t N>
void ReadValues(const TXMLTag &doc, TXMLNode *block, std::array<Extended, N> &values,
                QString (*code)(int))
{
    // The code function turns a position into its key, so one loop serves both the postings and
    // the totals.
    for (size_t i = 0; i < N; ++i)
        values[i] = doc.ReadFloat(block, code(int(i)));
}

template <size_t N>
void ReadTexts(const TXMLTag &doc, TXMLNode *block, std::array<QString, N> &texts,
               QString (*code)(int))
{
    for (size_t i = 0; i < N; ++i) {
        const QString text = doc.ReadString(block, code(int(i)));
        // Trimming serves the test alone: a text that is not blank is stored with its outer
        // blanks, and a blank one leaves the element as it was.
        if (!TrimChars(text, kBlanks).isEmpty())
            texts[i] = text;
    }
}

template <size_t N>
void WriteValues(TXMLTag &doc, TXMLNode *block, const std::array<Extended, N> &values,
                 QString (*code)(int))
{
    for (size_t i = 0; i < N; ++i)
        if (!FloatIsZero(values[i]))
            doc.WriteFloat(block, values[i], code(int(i)));
}

template <size_t N>
void WriteTexts(TXMLTag &doc, TXMLNode *block, const std::array<QString, N> &texts,
                QString (*code)(int))
{
    for (size_t i = 0; i < N; ++i)
        if (!TrimChars(texts[i], kBlanks).isEmpty())
            doc.WriteString(block, texts[i], code(int(i)));
}

} // namespace

// ---------------------------------------------------------------- keys and records

QString SyukeiKindKey(int k)
{
    // A position outside the table yields an empty text instead of a read past the array; the
    // other key functions follow the same rule.
    return k >= 0 && k < kSyukeiKinds ? Latin(kSyukeiKeys[k]) : QString();
}

QString KasetuItemKey(int t)
{
    return t >= 0 && t < kKasetuItems ? Latin(kKasetuKeys[t]) : QString();
}

QString KanriClassCode(int m)
{
    return m >= 0 && m < kKanriClasses ? Latin(kKanriCodes[m]) : QString();
}

QString OverheadCode(int j)
{
    return j >= 0 && j < kOverheadKinds ? Latin(kOverheadCodes[j]) : QString();
}

QString OverheadBlock(int j)
{
    return j >= 0 && j < kOverheadKinds ? Latin(kOverheadBlocks[j]) : QString();
}

QString CostLevelCode(int n)
{
    return n >= 0 && n < kCostLevels ? Latin(kCostLevelCodes[n]) : QString();
}

void ClearStatementResults(TFSyukeiKinItem &item)
{
    // Relies on the initialisers in the struct: a numeric array added there without {} would not
    // be reset here.
    item = TFSyukeiKinItem();
}

void ClearStatementResults(TFSyukeiKinItems &items)
{
    for (TFSyukeiKinItem &item : items)
        ClearStatementResults(item);
}

void TParaList::Sort()
{
    // The callback compares two positions, swaps them when they are out of order and reports
    // whether it did. Equal keys count as ordered and report no swap.
    ShellSort(m_items, Count(), [](std::vector<TParaItem> &list, int i, int j) {
        if (list[size_t(i)].Key <= list[size_t(j)].Key)
            return false;
        std::swap(list[size_t(i)], list[size_t(j)]);
        return true;
    });
}

const TParaItem *TParaList::Find(qint32 key) const
{
    // Needs ascending keys. EvaluateKind sorts its outputs, and inputs numbered by a rising
    // counter are in order already; after AddOutput the list must be sorted unless the keys came
    // in ascending. The pointer returned is into the vector, so it is good only until the next
    // Add, Sort or Clear.
    const int i = BinarySearch(m_items, Count(), key,
                               [](const std::vector<TParaItem> &list, int index, qint32 k) {
                                   const qint32 a = list[size_t(index)].Key;
                                   return a < k ? -1 : (a > k ? 1 : 0);
                               });
    return i >= 0 ? &m_items[size_t(i)] : nullptr;
}

Extended TParaList::ValueOf(qint32 key) const
{
    const TParaItem *item = Find(key);
    // A missing key and a stored 0 look the same here; use Find where the difference matters.
    return item ? item->Value : 0;
}

// ---------------------------------------------------------------- module

TChartModule::TChartModule(TDbZQ &db)
    : m_db(db)
{
}

// Defined here, where TDbTblTool is a complete type, as the unique_ptr member needs that to delete
// it.
TChartModule::~TChartModule() = default;

void TChartModule::ForgetMasters()
{
    // Acts on the shared cache, so every module in the program is affected, not just one instance.
    Masters().Forget();
}

TDbTblTool &TChartModule::Tool()
{
    // The caller's tool comes first and is not owned. The module's own tool is made on first need,
    // takes its work number at that moment and is kept for later preparations that bring no tool.
    if (m_tool)
        return *m_tool;
    if (!m_ownTool) {
        m_ownTool = std::make_unique<TDbTblTool>(&m_db);
        m_ownTool->SetWorkNo(m_db.WorkId());
    }
    return *m_ownTool;
}

void TChartModule::ReadDesign(TDbTblTool &tool)
{
    // Reset before the read, so that a work without an attribute record does not inherit the area
    // and change count of the design before it.
    InitSekoChiku(m_chiku);
    m_changeCount = 0;
    TPooledTable<TTblATW> attributes(tool, std::nullopt, true);
    if (!ReadAttributeRecord(*attributes))
        return;
    GetSekoChiku(&*attributes, m_chiku);
    m_changeCount =
        attributes->GetSmallint(attributes->IndexOfField(QStringLiteral("KOJIUPCOUNT")));
}

void TChartModule::Prepare(qint16 systemKubn, const QString &jichitaiCode, qint16 gyomuKubn,
                           const QString &referenceYmd, TFSyukeiKinItems *results,
                           const TFSyokeihiHoseiItem *settings, TDbTblTool *tool)
{
    // The three pointers are kept, not copied, so their targets must outlive the use of this
    // preparation. Results is dereferenced at once and may not be null; settings are first needed
    // by the look-ups and the statement.
    m_tool = tool;
    m_referenceYmd = referenceYmd;
    m_results = results;
    m_settings = settings;
    ClearStatementResults(*m_results);
    for (TParaList &l : m_inputs)
        l.Clear();
    for (TParaList &l : m_outputs)
        l.Clear();
    // Belongs to the open work and not to the master key, so it has to run before the early return
    // below.
    ReadDesign(Tool());

    TChartMasters &m = Masters();
    const QString dateKey = ToMasterYmd(referenceYmd);
    if (m.Is(systemKubn, jichitaiCode, gyomuKubn, dateKey))
        return;
    // The key is set between clearing and loading because LoadMasters takes its ranges from it.
    m.Clear();
    m.SystemKubn = systemKubn;
    m.JichitaiCode = jichitaiCode;
    m.GyomuKubn = gyomuKubn;
    m.DateKey = dateKey;
    try {
        LoadMasters(Tool(), m);
    } catch (...) {
        // Half-read masters must not pass for the key's: the next preparation reads again.
        m.Forget();
        throw;
    }
}

void TChartModule::AddInput(int source, int kind, Extended value, int &counter)
{
    // Counts up before use: a counter starting at 0 gives the first input key 1, which the
    // formulas know as J01. The caller keeps the counter between calls.
    ++counter;
    m_inputs[Slot(source, kind)].Add({counter, QString(), value});
}

void TChartModule::AddOutput(int source, int kind, Extended value, qint32 key)
{
    // For outputs worked out without the formula engine. EvaluateKind empties the same list, so
    // items added before it are lost.
    m_outputs[Slot(source, kind)].Add({key, QString(), value});
}

void TChartModule::EvaluateKind(int source, int kind)
{
    // One engine serves the whole evaluation, so the inputs stored as answers are there when the
    // constants and then the outputs are calculated.
    TRPModule engine;
    TParaList &outputs = m_outputs[Slot(source, kind)];
    outputs.Clear();
    QStringList lines;
    // Each input becomes an assignment line: key 1 with value 1500 gives "!J01=1500". Zeros are
    // passed on too, so that a formula finds each number it refers to.
    for (const TParaItem &item : m_inputs[Slot(source, kind)].Items())
        lines << QString::asprintf("!J%.2d=", item.Key) + FloatToPlainStr(item.Value);
    if (!lines.isEmpty()) {
        TRPItems tokens;
        TRPLines compiled;
        engine.Tokenize(lines, tokens, false);
        Extended result = 0;
        // Compile returns 0 on success, and only then are the lines calculated. The result itself
        // is not used; what counts is the answers collected afterwards.
        if (engine.Compile(tokens, compiled) == 0)
            engine.Calculate(tokens, compiled, result);
        engine.CollectAnswers(tokens);
    }
    // Parameter sets go by kind alone, so the three sources share the same formulas. Constants
    // come before outputs because the outputs are read from the engine's state after them.
    const TParamSet &set = Masters().Params[size_t(kind)];
    set.EvaluateConstants(engine, true);
    TSPMPKList items;
    set.CollectOutputs(engine, items);
    for (const TSPMPKItem &item : items.Items())
        outputs.Add({item.Key, item.Name, item.Value});
    // Find and ValueOf bisect this list, so it has to be left sorted.
    outputs.Sort();
}

void TChartModule::LoadAmounts(int source, const TXMLTag &doc, TXMLNode *node)
{
    TFSyukeiKinItem &r = Record(source);
    // Cleared before the node is tested: a missing node, or one missing block, leaves zeros and
    // empty texts instead of the amounts of an earlier load.
    ClearStatementResults(r);
    if (!node)
        return;
    if (TXMLNode *block = doc.FindNode(node, {kAmountsBlock}))
        ForEachAmount(
            r, [&](const QString &key, Extended &value) { value = doc.ReadFloat(block, key); });
    // Postings are stored by parameter code and totals by cost level code: keijyokin[1] comes from
    // "C0702001" and himokukin[9] from "H0100030".
    if (TXMLNode *block = doc.FindNode(node, {kPostingsBlock}))
        ReadValues(doc, block, r.keijyokin, OverheadCode);
    if (TXMLNode *block = doc.FindNode(node, {kTotalsBlock}))
        ReadValues(doc, block, r.himokukin, CostLevelCode);
    if (TXMLNode *block = doc.FindNode(node, {kPostingRemarks}))
        ReadTexts(doc, block, r.keijyobiko, OverheadCode);
    if (TXMLNode *block = doc.FindNode(node, {kTotalRemarks}))
        ReadTexts(doc, block, r.himokubiko, CostLevelCode);
}

void TChartModule::WriteAmounts(int source, TXMLTag &doc, TXMLNode *node)
{
    TFSyukeiKinItem &r = Record(source);
    // Uses the same keys as LoadAmounts, so what is written here can be read back there.
    TXMLNode *amounts = doc.ForceNode(node, {kAmountsBlock});
    ForEachAmount(r, [&](const QString &key, Extended &value) {
        if (!FloatIsZero(value))
            doc.WriteFloat(amounts, value, key);
    });
    WriteValues(doc, doc.ForceNode(node, {kPostingsBlock}), r.keijyokin, OverheadCode);
    WriteValues(doc, doc.ForceNode(node, {kTotalsBlock}), r.himokukin, CostLevelCode);
    WriteTexts(doc, doc.ForceNode(node, {kPostingRemarks}), r.keijyobiko, OverheadCode);
    WriteTexts(doc, doc.ForceNode(node, {kTotalRemarks}), r.himokubiko, CostLevelCode);
}

void TChartModule::WriteStatement(int source, TXMLTag &doc, TXMLNode *node)
{
    RunStatement(source, doc, node, false);
}

void TChartModule::WriteGaisanStatement(int source, TXMLTag &doc, TXMLNode *node)
{
    RunStatement(source, doc, node, true);
}

void TChartModule::RunStatement(int source, TXMLTag &doc, TXMLNode *node, bool gaisan)
{
    TFSyukeiKinItem &r = Record(source);
    // Only results are reset. The tkkin and krkin amounts are the basis of the calculation and
    // must already be in the record.
    r.keijyokin.fill(0);
    r.himokukin.fill(0);
    r.keijyobiko.fill(QString());
    r.himokubiko.fill(QString());
    // References, not copies: the kind steps post into the same arrays, and each total below is
    // visible to the steps after it.
    auto &h = r.himokukin;
    auto &p = r.keijyokin;

    gaisan ? CalcKansetuGaisan(source, doc, node) : CalcKansetu(source, doc, node);
    // Factory side first. With 500 for skKojo and 100 posted for okKansetu this gives 600; 60 for
    // okKojyokan then makes the factory cost 660.
    h[hkKojoJunKoujihi] = r.tkkin[skKojo] + p[okKansetu];
    gaisan ? CalcKojyokanGaisan(source, doc, node) : CalcKojyokan(source, doc, node);
    h[hkKojoSeisakuGenka] = h[hkKojoJunKoujihi] + p[okKojyokan];
    // When the setting is off the step is skipped and its posting stays at the 0 filled in above,
    // so the sum below needs no special case. The same holds for okTyugeniji.
    if (Settings().IuKeijyoumu)
        gaisan ? CalcImageGaisan(source, doc, node) : CalcImage(source, doc, node);
    gaisan ? CalcKyotuGaisan(source, doc, node) : CalcKyotu(source, doc, node);
    // With 50 built up, 10 for okImage and 40 for okKyotu this is 100; a direct cost of 1000 then
    // gives 1100 on the next line. Both totals must stand before the okGenba step.
    h[hkKyotuKasetu] = r.tkkin[skKyotuTsumiage] + p[okImage] + p[okKyotu];
    h[hkJunKoujihi] = r.tkkin[skChokusetu] + h[hkKyotuKasetu];
    gaisan ? CalcGenbaGaisan(source, doc, node) : CalcGenba(source, doc, node);
    if (Settings().TkKeijyoumu)
        CalcTyugeniji(source, doc, node, gaisan);
    // Continuing the example, 1100 plus 200 for okGenba and 0 for okTyugeniji is 1300, and with
    // the factory's 660 the total cost is 1960. The two steps that follow come after this total is
    // known.
    h[hkGenbaGenka] = h[hkJunKoujihi] + p[okGenba] + p[okTyugeniji];
    h[hkKoujiGenka] = h[hkKojoSeisakuGenka] + h[hkGenbaGenka];
    gaisan ? CalcIppanGaisan(source, doc, node) : CalcIppan(source, doc, node);
    CalcKoujikakaku(source, doc, node, gaisan);
    // Written last, when the postings, totals and remarks of all steps are in place.
    WriteAmounts(source, doc, node);
}

// ---------------------------------------------------------------- kind frame

void TChartModule::BeginKind(int source, int kind, TXMLTag &doc, TXMLNode *node)
{
    // WriteKindBlock leaves zeros out, so an old block kept here would go on showing earlier
    // values wherever the new one is zero.
    doc.DeleteNode(node, {OverheadBlock(kind)});
    m_inputs[Slot(source, kind)].Clear();
    m_outputs[Slot(source, kind)].Clear();
}

void TChartModule::AppendInputs(int source, int kind, const std::vector<Extended> &values)
{
    // Numbering starts at 1 on each call, so the list must be empty, as BeginKind leaves it. The
    // values 500, 0, 12 get keys 1, 2, 3: a zero still takes its number, and the order of the
    // values is therefore what the formulas depend on.
    int counter = 0;
    for (Extended v : values)
        AddInput(source, kind, v, counter);
}

void TChartModule::WriteKindBlock(int source, int kind, TXMLTag &doc, TXMLNode *node)
{
    TXMLNode *block = doc.ForceNode(node, {OverheadBlock(kind)});
    // Inputs are stored as "%J01" and outputs as "%k01", the doubled percent sign standing for a
    // literal one. Inputs 500, 0, 12 leave "%J01" and "%J03": the gap marks the zero and nothing
    // is renumbered.
    for (const TParaItem &item : Inputs(source, kind).Items())
        if (!FloatIsZero(item.Value))
            doc.WriteFloat(block, item.Value, QString::asprintf("%%J%.2d", item.Key));
    for (const TParaItem &item : Outputs(source, kind).Items())
        if (!FloatIsZero(item.Value))
            doc.WriteFloat(block, item.Value, QString::asprintf("%%k%.2d", item.Key));
}

void TChartModule::PostOutputs(int source, int kind,
                               std::initializer_list<std::pair<qint32, Extended *>> keys)
{
    // A key without an output leaves its target unchanged, which after RunStatement's reset means
    // 0. If several outputs carry the same key, the last one in the list is kept.
    for (const TParaItem &item : Outputs(source, kind).Items())
        for (const auto &[key, target] : keys)
            if (item.Key == key)
                *target = item.Value;
}

void TChartModule::FinishFullKind(int source, int kind, TXMLTag &doc, TXMLNode *node,
                                  qint32 postKey)
{
    // Evaluation comes first because both the block and the posting are taken from its outputs;
    // the inputs must be complete by then. With postKey 12 and kind okGenba, output 12 ends up in
    // keijyokin[1].
    EvaluateKind(source, kind);
    WriteKindBlock(source, kind, doc, node);
    PostOutputs(source, kind, {{postKey, &Record(source).keijyokin[size_t(kind)]}});
}

void TChartModule::SetRemark(int source, int kind, const QString &tmpl, Extended rate,
                             Extended object)
{
    // Looks at the posted amount, so it must be called after the kind's posting. A kind that posts
    // 0 gets no remark, and an earlier one is removed.
    QString &remark = Record(source).keijyobiko[size_t(kind)];
    remark.clear();
    if (FloatIsZero(Record(source).keijyokin[size_t(kind)]) || TrimChars(tmpl, kBlanks).isEmpty())
        return;
    remark = FillRemark(tmpl, rate, object);
}

QString TChartModule::FillRemark(const QString &tmpl, Extended rate, Extended object)
{
    // The rate shows at most two decimals and the amount is grouped by thousands: "α% / β" with
    // 12.5 and 1234567 becomes "12.5% / 1,234,567".
    QString text = ReplaceAllText(tmpl, QStringLiteral("α"),
                                  FormatFloatPattern(QStringLiteral("##0.##"), rate));
    text = ReplaceAllText(text, QStringLiteral("β"),
                          FormatFloatPattern(QStringLiteral("#,##0"), object));
    return ReplaceAllText(text, QStringLiteral("[CRLF]"), QStringLiteral("\r\n"));
}

// ---------------------------------------------------------------- master look-ups

int TChartModule::MrkRow() const
{
    return Masters().Mrk.Find(Settings().Syukousyu);
}

Extended TChartModule::Mrk(int field) const
{
    TMemMRK &mrk = Masters().Mrk;
    // Returns 0 both for a missing row and for a stored rate of 0; MrkRow tells the two apart.
    // Field is a column position, which lets the callers step through neighbouring rates.
    const int row = mrk.Find(Settings().Syukousyu);
    if (row < 0)
        return 0;
    mrk.SetRow(row);
    return mrk.GetFloat(field);
}

bool TChartModule::HasMrs() const
{
    return Masters().Mrs.Count() > 0;
}

Extended TChartModule::Mrs(const char *field) const
{
    TMemMRS &mrs = Masters().Mrs;
    if (mrs.Count() == 0)
        return 0;
    // Reads the first valid row, whatever the main work type. An empty table gives 0, so HasMrs is
    // the test for whether there is a row at all.
    mrs.SetRow(0);
    return mrs.GetFloat(mrs.IndexOfField(Latin(field)));
}

std::optional<QString> TChartModule::TermStandard(const QString &code) const
{
    TMemMRN &mrn = Masters().Mrn;
    const int row = mrn.FindCode(code);
    // No row and a blank standard are different answers: SiteAreaCorrection goes on to the
    // big-city coefficient only in the second case.
    if (row < 0)
        return std::nullopt;
    mrn.SetRow(row);
    return TrimChars(mrn.GetString(mrn.IndexOfField(QStringLiteral("TEKIYOKIJUN"))), kBlanks);
}

Extended TChartModule::BigCityCoefficient(const QString &termCode) const
{
    TMemMDH &mdh = Masters().Mdh;
    // Searched by main work type and term together, so one term can carry a different coefficient
    // for each work type.
    const int row = mdh.FindCode(Settings().Syukousyu, termCode);
    if (row < 0)
        return 0;
    mdh.SetRow(row);
    return mdh.GetFloat(mdh.IndexOfField(QStringLiteral("DAITOSHIKEISU")));
}

namespace {

// The number n of a standard "01" .. "0<count>"; 0 for any other text.
int StandardNumber(const std::optional<QString> &standard, int count)
{
    // With count 4, "03" gives 3, while "05", "00", "3" and "13" give 0. The leading zero limits
    // the usable count to 9.
    if (!standard || standard->size() != 2 || !standard->startsWith(QLatin1Char('0')))
        return 0;
    const int n = StrToIntSafe(*standard);
    return n >= 1 && n <= count ? n : 0;
}

} // namespace

Extended TChartModule::SiteAreaCorrection(const QString &termCode, int first,
                                          Extended &bigCity) const
{
    // Set on every path, so the caller never sees a leftover coefficient.
    bigCity = 0;
    const std::optional<QString> standard = TermStandard(termCode);
    if (!standard)
        return 0;
    // The rate fields must lie next to each other in the master: standard "03" reads the second
    // field after First.
    if (const int n = StandardNumber(standard, 4))
        return Mrk(first + n - 1);
    bigCity = BigCityCoefficient(termCode);
    return 0;
}

Extended TChartModule::TermCorrection(const QString &termCode, int first, int count,
                                      Extended otherwise) const
{
    const int n = StandardNumber(TermStandard(termCode), count);
    // The choice rests on the standard and not on the rate, so a recognised standard whose rate is
    // 0 returns 0 and not Otherwise.
    return n ? Mrk(first + n - 1) : otherwise;
}

bool TChartModule::SuspensionCoefficients(std::array<Extended, 4> &values) const
{
    TMemMRE &mre = Masters().Mre;
    // The row depends on the work type and on TkSekouTiiki; when it is missing, Values is left as
    // the caller set it.
    const int row = mre.Find(Settings().Syukousyu, Settings().TkSekouTiiki);
    if (row < 0)
        return false;
    mre.SetRow(row);
    values = {mre.GetFloat(mreTKEISUA), mre.GetFloat(mreTKEISUB), mre.GetFloat(mreTKEISU_A),
              mre.GetFloat(mreTKEISU_B)};
    return true;
}

Extended TChartModule::AdvancePaymentCorrection() const
{
    // "05" takes the fourth rate as "04" does.
    static const char *const kFields[] = {"IMAEH1", "IMAEH2", "IMAEH3", "IMAEH4", "IMAEH4"};
    const int n = StandardNumber(TermStandard(Settings().IkMaebarai), 5);
    // Without a recognised standard the result is 1, which leaves a product unchanged. A
    // recognised standard with no Mrs row gives 0 instead.
    return n ? Mrs(kFields[n - 1]) : 1;
}

Extended TChartModule::ContractGuaranteeRate() const
{
    static const char *const kFields[] = {"IKEIYAKU1", "IKEIYAKU2", "IKEIYAKU3"};
    const int n = StandardNumber(TermStandard(Settings().IkKeiyakuHosyou), 3);
    // Falls back to 0 here, unlike the advance payment correction with its 1.
    return n ? Mrs(kFields[n - 1]) : 0;
}

Extended TChartModule::SalesTaxPercent() const
{
    // A rate of 0 counts as given and means no tax; only a negative value sends the look-up to the
    // masters, by reference date.
    if (Settings().SyouhizeiRitu >= 0)
        return Settings().SyouhizeiRitu;
    const TZQResource *resource = ZQResource();
    if (!resource)
        return 0;
    TDesignMasterKey key;
    key.Date = m_referenceYmd;
    return GetDesignSalesTaxRate(*resource, key);
}

Extended TChartModule::R0125Price()
{
    const TChartMasters &m = Masters();
    if (m.R0125Code.isEmpty())
        return 0;
    TDbTblTool &tool = Tool();
    // Only the item's code and texts come from the shared masters. The price depends on this
    // design's site area and reference date, so it is looked up anew on each call.
    const Extended price = GetTanka(tool, m.R0125Code, m.R0125Tani, nullptr, m_chiku.ChikuKenCode,
                                    m_chiku.ChikuCode, m_referenceYmd);
    return ResolveTanka(tool, m.R0125Code, m_referenceYmd, m.R0125Name, m.R0125Kika, m.R0125Tani,
                        nullptr, price, price);
}

Extended TChartModule::MainWorkTypeNumber() const
{
    // Gives the formulas the work type as a number: "012" becomes 12, and a blank code 0.
    return TrimChars(Settings().Syukousyu, kBlanks).isEmpty()
               ? 0
               : Extended(StrToIntSafe(Settings().Syukousyu));
}

} // namespace zq
