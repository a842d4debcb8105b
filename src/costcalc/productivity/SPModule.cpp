/*
 * Prices a construction-package row from the block stored in its body and builds the lower rows
 * that show the package's items. Setup comes before FillRows and Calculate: it keeps the sheet,
 * date and codes and loads the parameter set, which the whole program shares. FillRows turns block
 * elements into child rows. Calculate reads the prices of those rows, evaluates numbered answers
 * with the set and writes the outputs into the block, where SplitRemainder picks up the rounded
 * figures. All three first sort the block's elements into m_slots, whose pointers belong to that
 * one row's document.
 */
#include "costcalc/productivity/SPModule.h"

#include "calcsheets/SbtItem.h"
#include "controls/VstTree.h"
#include "costcalc/PackageBlock.h"
#include "costcalc/productivity/STModule.h"
#include "database/DbTblTool.h"
#include "database/MasterCaches.h"
#include "database/MasterTables.h"
#include "formula/rules/CorrectionRules.h"
#include "formula/rules/ItemCodes.h"
#include "formula/rules/KikaiSonryo.h"
#include "foundation/DateUtil.h"
#include "foundation/Labels.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/LibText.h"
#include "foundation/XMLTag.h"

#include <QScopeGuard>

namespace zq {

using calcsheets::TSbtItem;

namespace {

// The set the package price was last computed with, for the whole program.
TParamSet &SharedSet()
{
    // Created on first use and shared by all modules, so a Setup with another key replaces the set
    // for the others too.
    static TParamSet set;
    return set;
}

// Per group: its element, its slots, the first answer of slot 1 and the output keys of slot 1
// (share, amount, quantity); the remainder's element infix.
struct TGroupDef
{
    const QString &Element;
    int Slots;
    // Each slot takes four answers in a row, so slot index s starts at FirstAnswer + 4 * s. Six
    // labour slots from 3 fill J03 to J26, J27 is the material share, and the materials go on at
    // J28.
    int FirstAnswer;
    // Output keys rise by one per slot: labour shares are 2 to 7, and key 8 is the labour
    // remainder. Slots must agree with these gaps.
    int ShareKey, AmountKey, QuantityKey;
    const char *Rest;
};
// In the module's group order: labour, materials, machines, market units.
const TGroupDef kGroups[] = {{kPackageLabour, 6, 3, 2, 32, 60, "rx"},
                             {kPackageMaterial, 8, 28, 9, 39, 66, "zx"},
                             {kPackageMachine, 6, 78, 23, 53, 78, "kx"},
                             {kPackageMarket, 4, 61, 18, 48, 74, "qx"}};

// The validity columns of the names master (the others are the name look-ups').
enum { mmeCSYMD = 3, mmeCEYMD };

TSbtItem *ItemOf(const TVstNode *node)
{
    return node ? node->DataAs<TSbtItem>() : nullptr;
}

TXMLNode *SettingsBlock(TXMLTag &doc)
{
    return doc.ForceNode(doc.ForceRoot(), {QStringLiteral("%blst_data")});
}

QString Num(Extended x)
{
    return FloatToPlainStr(x);
}

// The first direct child of Node whose item code is Code.
TSbtItem *ChildWithCode(TVstNode *node, const QString &code)
{
    // With two children of the same code the first one answers for both, since nothing but the
    // code is compared.
    for (int i = 0; i < node->ChildCount(); ++i)
        if (TSbtItem *c = ItemOf(node->Child(i)); c && c->Sub.Code == code)
            return c;
    return nullptr;
}

// Switches the busy cursor on for its lifetime and off in the destructor, so early returns and
// exceptions restore it too.
class TCursorScope
{
public:
    explicit TCursorScope(const std::function<void(bool)> &busy)
        : m_busy(busy)
    {
        if (m_busy)
            m_busy(true);
    }
    ~TCursorScope()
    {
        if (m_busy)
            m_busy(false);
    }
    // A copy would call the function with false a second time, while the first scope is still
    // running.
    TCursorScope(const TCursorScope &) = delete;
    TCursorScope &operator=(const TCursorScope &) = delete;

private:
    // A reference, so the function object must outlive the scope; here it is the module's own
    // BusyCursor.
    const std::function<void(bool)> &m_busy;
};

} // namespace

TSPRounding TSPRounding::FromResource()
{
    TSPRounding r;
    // Without a resource object the member defaults of TSPRounding stay in force.
    if (const TZQResource *res = ZQResource()) {
        r.Tnk = res->PsM_2SPTnk;
        r.Kin1 = res->PsM_2SPKin1;
        r.Kin2 = res->PsM_2SPKin2;
        r.Kin3 = res->PsM_2SPKin3;
        r.Chk3 = res->PsM_2SPChk3;
        r.Jn3 = res->PsM_2SPKJn3;
    }
    return r;
}

const TParamSet &TSPModule::ParamSet()
{
    return SharedSet();
}

void TSPModule::ForgetParamSet()
{
    SharedSet().Clear();
    // Setup compares the key, not the contents, so this empty key is what makes it load again.
    SharedSet().Key = TParamSetKey{};
}

void TSPModule::Setup(ISTSheet &form, TVstTree *view, TDbTblTool &tool, const QString &applyYmd,
                      const QString &jichitaiCode, int gyomu)
{
    m_form = &form;
    m_view = view;
    m_tool = &tool;
    // Kept in the masters' date form, because FillItemRow compares it as text with the validity
    // dates.
    m_dateKey = ToMasterYmd(applyYmd);
    m_systemKubn = GyomuKbnGroup(gyomu);
    m_jichitaiCode = jichitaiCode;
    // All four parts decide whether the loaded set still fits; a change of date alone is enough
    // for a new load.
    const TParamSetKey key{m_systemKubn, m_jichitaiCode, kPackageParamCode, m_dateKey};
    if (!(SharedSet().Key == key)) {
        // A failed load leaves no key, so the next set-up tries again.
        SharedSet().Key = TParamSetKey{};
        SharedSet().Load(tool, key);
    }
    // The slots may still point into the document of a row handled earlier.
    m_slots = {};
    m_counts = {};
}

// Amounts go through Kin1 and then Kin2, in that order. With Chk3 set and Jn3 at 1000, 999 still
// takes these two steps, while 1000 and 1500 are rounded by Kin3 alone.
Extended TSPModule::RoundAmount(Extended x) const
{
    if (!Rounding.Chk3 || x < Rounding.Jn3)
        return RoundValue(Rounding.Kin2.Kind, Rounding.Kin2.Pos,
                          RoundValue(Rounding.Kin1.Kind, Rounding.Kin1.Pos, x));
    return RoundValue(Rounding.Kin3.Kind, Rounding.Kin3.Pos, x);
}

qint16 TSPModule::CountItems(const TXMLTag &doc, TXMLNode *block, int n, TXMLNode **slots,
                             const QString &name)
{
    // N is the highest index, not the size, so the caller's array needs N + 1 places.
    for (int i = 0; i <= n; ++i)
        slots[i] = nullptr;
    qint16 count = 0;
    for (TXMLNode *e = block ? doc.GetNode(block, {name}) : nullptr; e; e = doc.NextNode(e)) {
        // Elements whose number fits no slot are counted as well, so a count above zero does not
        // prove that a slot is filled.
        ++count;
        const int no = doc.ReadInteger(e, QStringLiteral("%sp_no"));
        if (no >= 1 && no <= n + 1)
            slots[no - 1] = e;
    }
    return count;
}

TXMLNode *TSPModule::PackageBlock(TVstNode *node) const
{
    // Looks without creating anything: another kind of row, an empty body or a missing block gives
    // nullptr, and the callers then leave the block as it is.
    TSbtItem *item = ItemOf(node);
    if (!item || !IsSekoPCode(item->Sub.Code))
        return nullptr;
    const TXMLTag &doc = item->Body;
    TXMLNode *root = doc.FindRoot();
    return root ? doc.FindNode(root, {kPackageBlock}) : nullptr;
}

void TSPModule::CountGroups(const TXMLTag &doc, TXMLNode *block)
{
    // Passes the last slot index of each group. The largest group has 8 slots, which is also the
    // inner size of m_slots; a larger group would need that array enlarged.
    for (int g = 0; g < GroupCount; ++g)
        m_counts[size_t(g)] = CountItems(doc, block, kGroups[g].Slots - 1,
                                         m_slots[size_t(g)].data(), kGroups[g].Element);
}

// ---------------------------------------------------------------- rows

void TSPModule::FillRows(TVstNode *node, TTblMME *names)
{
    TSbtItem *item = ItemOf(node);
    if (!item || !IsSekoPCode(item->Sub.Code))
        return;
    TCursorScope cursor(BusyCursor);
    // Runs before the block is looked up, so a package row without a block ends up with no lower
    // rows.
    DeleteLowerRows(*m_form, m_view, node);
    // Declared out here so that a table taken from the pool lives until the last item row is
    // filled.
    std::optional<TPooledTable<TTblMME>> own;
    if (!names) {
        own.emplace(*m_tool, QString(), true);
        names = &**own;
    }
    names->SelectIndex(0);
    TXMLNode *block = PackageBlock(node);
    if (!block)
        return;
    CountGroups(item->Body, block);
    // Rows appear by group and then by "%sp_no", whatever the order of the elements in the block.
    for (int g = 0; g < GroupCount; ++g)
        for (int s = 0; s < kGroups[g].Slots; ++s)
            if (TXMLNode *e = m_slots[size_t(g)][size_t(s)])
                FillItemRow(node, e, *names);
}

void TSPModule::FillItemRow(TVstNode *node, TXMLNode *e, TTblMME &names)
{
    const TSbtItem &package = *ItemOf(node);
    const TXMLTag &pdoc = package.Body;
    const QString code = pdoc.ReadString(e, QStringLiteral("%sp_cd"));
    const QString kanrihi = pdoc.ReadString(e, QStringLiteral("%sp_cmstkanrihi"));
    const bool supplied =
        pdoc.ReadString(e, QStringLiteral("%sp_cshikyuhin")) == QLatin1String("1");
    QString category =
        TrimChars(pdoc.ReadString(e, QStringLiteral("%sp_cKikaihosei")).left(2), kBlanks);
    // A machine without a correction category of its own counts as category "20", which also
    // affects its unit label below.
    if (category.isEmpty() && IsKikaiCode(code))
        category = QStringLiteral("20");
    // Tested before the insertion, so an element without a code leaves no blank row behind.
    if (code.isEmpty())
        return;

    TVstNode *childNode = m_form->InsertItem(node);
    TSbtItem &child = *ItemOf(childNode);
    TXMLTag &doc = child.Body;
    TXMLNode *st = SettingsBlock(doc);
    child.ISlt = package.ISlt;
    child.Answer = QStringLiteral("0");
    child.Sryo = QStringLiteral("0");
    // An item the names master lacks still shows its code, so that the price can find it.
    child.Sub.Code = code;
    childNode->SetText(code);

    QString factor = pdoc.ReadString(e, QStringLiteral("%sp_cwarimashi"));
    if (!factor.isEmpty()) {
        // A factor meant as a divisor is stored as its reciprocal: 4 with "/" becomes 0.25. A
        // divisor of zero gives "0" instead of a division by zero.
        if (TrimChars(pdoc.ReadString(e, QStringLiteral("%sp_cenzan")), kBlanks) ==
            QLatin1String("/")) {
            const Extended divisor = StrToFloatSafe(factor);
            factor = FloatIsZero(divisor) ? QStringLiteral("0") : Num(1 / divisor);
        }
        doc.WriteString(st, factor, QStringLiteral("%st_tankahoseikeisu"));
    }
    if (!category.isEmpty()) {
        child.Sub.KikaiHosei01 = category;
        doc.WriteStringOrDelete(st, category, QStringLiteral("%kikaih1"));
    }

    names.SetRange({m_systemKubn, m_jichitaiCode, code}, {m_systemKubn, m_jichitaiCode, code});
    // The table may belong to the caller and serves the next item as well, so the range is lifted
    // on every way out.
    const auto cancel = qScopeGuard([&names] { names.CancelRange(); });
    // Walks backwards from the end of the range, so among several records valid on the date the
    // last in index order wins. Both validity limits are inclusive.
    for (names.Last(); !names.Bof(); names.Prior()) {
        if (names.GetString(mmeCSYMD) > m_dateKey || names.GetString(mmeCEYMD) < m_dateKey)
            continue;
        calcsheets::TMaterialData &sub = child.Sub;
        sub.Code = names.GetString(mmeCCD);
        sub.Name = names.GetString(mmeVNAME);
        sub.Kika = names.GetString(mmeVKIKAKU);
        sub.Tani = category.isEmpty() ? names.GetString(mmeVTANI)
                                      : GetKyoyoLabel(names.GetString(mmeVTANI), category,
                                                      GetKikaiKubn2(*m_tool, sub.Code, m_dateKey));
        childNode->SetText(AppendSlashNote(sub.Name, sub.Kika));
        // The block's own class goes before that of the names master. AnswerLines writes the row's
        // class back into the block, so it survives a refill.
        sub.kanrihikbn = kanrihi.isEmpty() ? names.GetString(mmeCYOBI2) : kanrihi;
        doc.WriteStringOrDelete(st, sub.kanrihikbn, QStringLiteral("%st_kanrihi"));
        if (supplied)
            doc.WriteBool(st, true, QStringLiteral("%st_sflg"));
        sub.hoseitaiflg = names.GetString(mmeCHOSEIFLG);
        doc.WriteString(st, sub.hoseitaiflg, QStringLiteral("%st_hoseitaisyouflg"));
        break;
    }
    // Comes last, so that the body passed in already holds the factor, category and flags written
    // above.
    ReadKomkItem(doc, nullptr, child.Komk);
}

// ---------------------------------------------------------------- price

QStringList TSPModule::AnswerLines(TVstNode *node, TXMLTag &doc, TXMLNode *block, Extended given)
{
    const auto answer = [](int no, const QString &value) -> QString {
        return QString::asprintf("!J%.2d=", no) + value;
    };
    // The block holds shares in percent and the set receives fractions: 35 becomes 0.35.
    const auto share = [&](const char *name) {
        return Num(doc.ReadFloat(block, QLatin1String(name)) / 100);
    };
    QStringList lines{answer(1, Num(doc.ReadFloat(block, QStringLiteral("%sp_dmsttanka")))),
                      answer(2, share("%sp_droumukr")), answer(27, share("%sp_dzairyokr")),
                      answer(60, share("%sp_dshijyokr")), answer(77, share("%sp_dkikaikr"))};
    for (int g = 0; g < GroupCount; ++g) {
        for (int s = 0; s < kGroups[g].Slots; ++s) {
            const int a = kGroups[g].FirstAnswer + 4 * s;
            TXMLNode *e = m_slots[size_t(g)][size_t(s)];
            if (!e) {
                // An empty slot still answers, with number 0, standard price 1, share 0 and
                // current price 0, so that each answer the set may ask for exists.
                lines << answer(a, QStringLiteral("0")) << answer(a + 1, QStringLiteral("1"))
                      << answer(a + 2, QStringLiteral("0")) << answer(a + 3, QStringLiteral("0"));
                continue;
            }
            const TSbtItem *row = ChildWithCode(node, doc.ReadString(e, QStringLiteral("%sp_cd")));
            // A standard price of zero is passed as 1, the same value an empty slot gives.
            const Extended master = doc.ReadFloat(e, QStringLiteral("%sp_dmsttanka"));
            lines << answer(a, IntToPlainStr(doc.ReadInteger(e, QStringLiteral("%sp_no"))))
                  << answer(a + 1, FloatIsZero(master) ? QStringLiteral("1") : Num(master))
                  << answer(a + 2, Num(doc.ReadFloat(e, QStringLiteral("%sp_dkr")) / 100))
                  << answer(a + 3, Num(row ? row->Tanka[0][calcsheets::dvDspTnk] : 0));
            if (row) {
                // Copies the row's class and supplied flag into the element. SplitRemainder and a
                // later FillRows read them there, not from the row.
                doc.WriteString(e, row->Sub.kanrihikbn, QStringLiteral("%sp_cmstkanrihi"));
                doc.WriteString(e, row->Komk.SFlg ? QStringLiteral("1") : QString(),
                                QStringLiteral("%sp_cshikyuhin"));
            }
        }
    }
    lines << answer(102, Num(given)) << answer(103, ItemOf(node)->Sub.Code);
    for (int no = 104; no <= 113; ++no)
        lines << answer(no, QStringLiteral("1"));
    return lines;
}

void TSPModule::Calculate(TVstNode *node, Extended given)
{
    TXMLNode *block = PackageBlock(node);
    if (!block)
        return;
    TCursorScope cursor(BusyCursor);
    TXMLTag &doc = ItemOf(node)->Body;
    // Must precede AnswerLines and WriteOutputs, which both work on the slots filled here.
    CountGroups(doc, block);
    TRPModule engine;
    {
        TRPItems tokens;
        Extended result = 0;
        EvaluateModuleLines(engine, AnswerLines(node, doc, block, given), tokens, result);
        engine.CollectAnswers(tokens);
    }
    const TParamSet &set = SharedSet();
    // The constants are evaluated once the answers are in the engine, and the outputs are
    // collected after the constants.
    set.EvaluateConstants(engine);
    TSPMPKList outputs;
    set.CollectOutputs(engine, outputs);
    WriteOutputs(doc, block, outputs);
}

void TSPModule::WriteOutputs(TXMLTag &doc, TXMLNode *block, const TSPMPKList &outputs)
{
    const auto write = [&](TXMLNode *n, int key, const char *name, auto &&value) {
        // An output the set did not deliver leaves the earlier value in the block untouched.
        if (const TSPMPKItem *o = outputs.Find(key))
            doc.WriteFloat(n, value(o->Value), QLatin1String(name));
    };
    const auto plain = [](Extended v) { return v; };
    const auto amount = [this](Extended v) { return RoundAmount(v); };
    write(block, 1, "%sp_p0000001kin",
          [this](Extended v) { return RoundValue(Rounding.Tnk.Kind, Rounding.Tnk.Pos, v); });
    write(block, 8, "%sp_rx000001ritu", plain);
    write(block, 17, "%sp_zx000001ritu", plain);
    write(block, 22, "%sp_qx000001ritu", plain);
    write(block, 29, "%sp_kx000001ritu", plain);
    write(block, 30, "%sp_xx000001ritu", plain);
    // The price before rounding, kept beside the rounded price of key 1.
    write(block, 31, "%sp_p0000001maekin", plain);
    write(block, 38, "%sp_rx000001kin", amount);
    write(block, 47, "%sp_zx000001kin", amount);
    write(block, 52, "%sp_qx000001kin", amount);
    write(block, 59, "%sp_kx000001kin", amount);
    for (int g = 0; g < GroupCount; ++g) {
        for (int s = 0; s < kGroups[g].Slots; ++s) {
            TXMLNode *e = m_slots[size_t(g)][size_t(s)];
            if (!e)
                continue;
            write(e, kGroups[g].ShareKey + s, "%sp_dcikkr", plain);
            // The same output is stored twice, as computed and rounded. For the material slot with
            // index 2 the keys are 9 + 2 = 11 for the share, 39 + 2 = 41 for the amount and 66 + 2
            // = 68 for the quantity.
            write(e, kGroups[g].AmountKey + s, "%sp_dmaekin", plain);
            write(e, kGroups[g].AmountKey + s, "%sp_dkin", amount);
            write(e, kGroups[g].QuantityKey + s, "%sp_dsur", plain);
        }
    }
}

void TSPModule::SplitRemainder(TVstNode *node)
{
    TXMLNode *block = PackageBlock(node);
    if (!block)
        return;
    TXMLTag &doc = ItemOf(node)->Body;
    CountGroups(doc, block);
    // Starts from the rounded price and 100 %. A price of 1000 with listed amounts 300 and 200 and
    // a group remainder of 50 leaves 450.
    Extended p = doc.ReadFloat(block, QStringLiteral("%sp_p0000001kin"));
    Extended r = 100;
    for (int g = 0; g < GroupCount; ++g) {
        if (m_counts[size_t(g)] > 0) {
            for (int s = 0; s < kGroups[g].Slots; ++s) {
                TXMLNode *e = m_slots[size_t(g)][size_t(s)];
                // A supplied item is not subtracted, so its amount and share stay in the
                // remainder.
                if (!e || doc.ReadString(e, QStringLiteral("%sp_cshikyuhin")) == QLatin1String("1"))
                    continue;
                p -= doc.ReadFloat(e, QStringLiteral("%sp_dkin"));
                r -= doc.ReadFloat(e, QStringLiteral("%sp_dcikkr"));
            }
        }
        const QString rest = QStringLiteral("%sp_") + QLatin1String(kGroups[g].Rest);
        // Subtracted even for a group without elements, as the set can give such a group a
        // remainder of its own.
        p -= doc.ReadFloat(block, rest + QStringLiteral("000001kin"));
        r -= doc.ReadFloat(block, rest + QStringLiteral("000001ritu"));
    }
    doc.WriteFloat(block, p, QStringLiteral("%sp_xx000001kin"));
    // Replaces the share that WriteOutputs stored under this name from key 30, so a new Calculate
    // must be followed by a new split.
    doc.WriteFloat(block, r, QStringLiteral("%sp_xx000001ritu"));
}

} // namespace zq
