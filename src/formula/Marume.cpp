/*
 * Holds the rounding settings of tree nodes and sheets and applies them to quantities, including
 * conversion to another unit. Settings travel as tagged text: a TBlock parses it, the target lists
 * say which kind and digits tags belong to a node or sheet, and writing puts the whole document
 * back. Reads leave a value alone when its tag is missing or unreadable, which lets callers layer
 * several texts over defaults. The conversion records add a unit, a factor and a table of three
 * cases with an "AL" rule for the rest. Formatting converts first, then picks the case from the
 * converted size, then rounds.
 */
#include "formula/Marume.h"

#include "foundation/LibCSV.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/LibText.h"
#include "foundation/NumberFormat.h"
#include "foundation/SheetKinds.h"
#include "foundation/TreeRecords.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQRegistry.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zq {

namespace {

// Sheets of this group keep their totals under the G tags, and have column settings just when
// LsLCf is 1.
constexpr int kGroupGeneral = 0x030000;

// For these groups the single S target does not exist, the columns shrink to E1, and totals use
// the Z tags.
bool IsUnitSheetGroup(int kind)
{
    const int g = SheetKindGroup(kind);
    return g == 0x090000 || g == 0x0A0000;
}

// A block's document: loaded from the text, written back whole so other tags survive.
class TBlock
{
public:
    explicit TBlock(const QString &text)
    {
        m_tag.SetTagText(text);
        // Forcing the root lets an empty text be read and written like any other.
        m_root = m_tag.ForceRoot();
    }
    TXMLTag &Tag() { return m_tag; }
    TXMLNode *Root() const { return m_root; }
    QString Text() const { return m_tag.GetTagText(); }

    // The integer of a child; nothing when missing or not a number.
    static bool ReadInt(const TXMLTag &tag, TXMLNode *node, const char *name, int32_t &value)
    {
        const std::optional<QString> text = tag.GetNodeText(node, QString::fromLatin1(name));
        if (!text)
            return false;
        int32_t v = 0;
        if (!TryTextToInt(text->trimmed(), v))
            return false;
        // The caller's value is assigned after both checks, so a failed read keeps a default or
        // the result of an earlier text.
        value = v;
        return true;
    }
    static void ReadKind(const TXMLTag &tag, TXMLNode *node, const char *name, uint8_t &kind)
    {
        int32_t index = 0;
        // The text stores an index, not the kind itself; reading and writing must both go through
        // the conversion.
        if (ReadInt(tag, node, name, index))
            kind = RoundKindFromIndex(index);
    }
    static void WriteKind(TXMLTag &tag, TXMLNode *node, const char *name, uint8_t kind)
    {
        tag.WriteInteger(node, RoundKindToIndex(kind), QString::fromLatin1(name));
    }

    void ReadTarget(TMarumeItem &item, const char *kindTag, const char *digitsTag) const
    {
        ReadKind(m_tag, m_root, kindTag, item.Kind);
        ReadInt(m_tag, m_root, digitsTag, item.Digits);
    }
    void WriteTarget(const TMarumeItem &item, const char *kindTag, const char *digitsTag)
    {
        WriteKind(m_tag, m_root, kindTag, item.Kind);
        m_tag.WriteInteger(m_root, item.Digits, QString::fromLatin1(digitsTag));
    }

private:
    TXMLTag m_tag;
    // Points into m_tag, so a block is handed on by reference and must not be copied.
    TXMLNode *m_root = nullptr;
};

// The input columns' tags: "%emcal1" .. "%eketa4".
const char *const kEKindTags[4] = {"%emcal1", "%emcal2", "%emcal3", "%emcal4"};
// Parallel to the kind tags and to TMarume::E: index 2 stands for "%emcal3", "%eketa3" and E[2].
const char *const kEDigitTags[4] = {"%eketa1", "%eketa2", "%eketa3", "%eketa4"};

// The targets a routine reads or writes, in order.
enum class T { A, S, U, G, Z, C, E1, E2, E3, E4 };

using Targets = std::vector<T>;

// The same table serves both directions, so a target cannot be read under one tag and written
// under another.
void Transfer(TBlock &block, TMarume &m, const Targets &targets, bool write)
{
    for (const T t : targets) {
        TMarumeItem *item = nullptr;
        const char *k = nullptr;
        const char *d = nullptr;
        switch (t) {
        case T::A:
            item = &m.A, k = "%amcal", d = "%aketa";
            break;
        case T::S:
            item = &m.S, k = "%smcal", d = "%sketa";
            break;
        case T::U:
            item = &m.U, k = "%umcal", d = "%uketa";
            break;
        case T::G:
            item = &m.G, k = "%gmcal", d = "%gketa";
            break;
        case T::Z:
            // Z has no item of its own: it shares G and differs in its tags. No target list may
            // hold both, or one would overwrite the other.
            item = &m.G, k = "%zmcal", d = "%zketa";
            break;
        case T::C:
            item = &m.C, k = "%cmcal", d = "%cketa";
            break;
        default: {
            // Relies on E1 to E4 being consecutive and last in the enum: E3 minus E1 is 2, the
            // index of the third column.
            const int e = int(t) - int(T::E1);
            item = &m.E[size_t(e)], k = kEKindTags[e], d = kEDigitTags[e];
            break;
        }
        }
        if (write)
            block.WriteTarget(*item, k, d);
        else
            block.ReadTarget(*item, k, d);
    }
}

void ReadTargets(TMarume &m, const QString &text, const Targets &targets)
{
    if (targets.empty())
        return;
    TBlock block(text);
    Transfer(block, m, targets, false);
}

// With no targets the text is left exactly as it was, not even parsed and rebuilt.
void WriteTargets(const TMarume &m, QString &text, const Targets &targets)
{
    if (targets.empty())
        return;
    TBlock block(text);
    // Transfer needs a changeable record because it also reads; the copy keeps marume const.
    TMarume copy = m;
    Transfer(block, copy, targets, true);
    text = block.Text();
}

bool IsTreeLevel4(const TTrObj *treeObj)
{
    return treeObj && treeObj->TrLvl == 4;
}

// The targets of a sheet's S block.
Targets TargetsS(const TLsObj &sheet)
{
    if (sheet.LsLCf == 0 && !IsUnitSheetGroup(sheet.LsTyp))
        return {T::S};
    return {};
}

// S appears here when LsLCf is 1 and in TargetsS when it is 0, so no sheet has it in both parts.
Targets TargetsCE(const TLsObj &sheet)
{
    if (IsUnitSheetGroup(sheet.LsTyp))
        return {T::E1};
    if (SheetKindGroup(sheet.LsTyp) == kGroupGeneral) {
        if (sheet.LsLCf == 1)
            return {T::S, T::C, T::E1, T::E2, T::E3, T::E4};
        return {};
    }
    if (sheet.LsLCf == 1)
        return {T::S, T::C, T::E1, T::E2, T::E3, T::E4};
    return {T::C, T::E1, T::E2, T::E3, T::E4};
}

bool IsBlank(const QString &s)
{
    return TrimChars(s, kBlanks).isEmpty();
}

// Row i of the case table holds for value.
bool CaseApplies(const TCnvMarume &r, int i, Extended value)
{
    const bool lowerBlank = IsBlank(r.Lower[size_t(i)]);
    const bool upperBlank = IsBlank(r.Upper[size_t(i)]);
    const bool lower = !lowerBlank && value >= StrToFloatSafe(r.Lower[size_t(i)]);
    const bool upper = !upperBlank && value < StrToFloatSafe(r.Upper[size_t(i)]);
    // The lower limit is included and the upper one is not: with 10 and 100, 10 fits and 100 does
    // not. One blank limit leaves that side open; the last term makes a row with both blank fit
    // nothing.
    return (lower || lowerBlank) && (upper || upperBlank) && (lower || upper);
}

// Rows are tried in order, so the first wins where ranges overlap. The result counts from 1, with
// -1 for no match, and CaseRule depends on that.
int FindCase(const TCnvMarume &r, Extended value)
{
    for (int i = 0; i < 3; ++i)
        if (CaseApplies(r, i, value))
            return i + 1;
    return -1;
}

void ReadCnv(TCnvMarume &r, TBlock &block)
{
    TXMLTag &tag = block.Tag();
    TXMLNode *root = block.Root();
    if (const auto unt = tag.GetNodeText(root, QStringLiteral("%unt"))) {
        TCSVList csv;
        csv.SetCSVText(*unt);
        r.Unit = csv.value(0);
        r.Active = csv.value(1).trimmed() == u"1" ? 1 : 0;
    }
    TBlock::ReadKind(tag, root, "%tmcal", r.ConvKind);
    TBlock::ReadInt(tag, root, "%tketa", r.ConvDigits);
    TBlock::ReadInt(tag, root, "%base", r.Factor);
    int row = 0;
    for (TXMLNode *c = tag.GetNode(root, {QStringLiteral("%case")}); c; c = tag.NextNode(c)) {
        const QString text = tag.GetNodeText(c).value_or(QString());
        // The "AL" entry is recognised by its text and may stand anywhere among the cases; it
        // takes up no row.
        if (text.trimmed() == u"AL") {
            r.HasAll = 1;
            TBlock::ReadKind(tag, c, "%amcal", r.AllKind);
            TBlock::ReadInt(tag, c, "%aketa", r.AllDigits);
            continue;
        }
        // Further rows are ignored, but the loop goes on because "AL" may still follow.
        if (row >= 3)
            continue;
        TCSVList csv;
        csv.SetCSVText(text);
        r.Lower[size_t(row)] = csv.value(0);
        r.Upper[size_t(row)] = csv.value(1);
        TBlock::ReadKind(tag, c, "%amcal", r.CaseKind[size_t(row)]);
        TBlock::ReadInt(tag, c, "%aketa", r.CaseDigits[size_t(row)]);
        // Blank rows count too, so a row keeps its position when the three are written and read
        // again.
        ++row;
    }
}

void WriteCnv(const TCnvMarume &r, TBlock &block)
{
    TXMLTag &tag = block.Tag();
    TXMLNode *root = block.Root();
    TCSVList unt;
    unt << r.Unit << (r.Active ? QStringLiteral("1") : QStringLiteral("0"));
    tag.WriteString(root, unt.GetCSVText(), QStringLiteral("%unt"));
    TBlock::WriteKind(tag, root, "%tmcal", r.ConvKind);
    tag.WriteInteger(root, r.ConvDigits, QStringLiteral("%tketa"));
    tag.WriteInteger(root, r.Factor, QStringLiteral("%base"));
    // New cases are appended, so old ones must go first; otherwise they would fill the three rows
    // at the next read. The search restarts each time because the found node is deleted.
    while (TXMLNode *old = tag.GetNode(root, {QStringLiteral("%case")}))
        tag.DeleteNode(old);
    auto addCase = [&](const QString &text, uint8_t kind, int32_t digits) {
        TXMLNode *c = tag.AddString(root, text, QStringLiteral("%case"));
        TBlock::WriteKind(tag, c, "%amcal", kind);
        tag.WriteInteger(c, digits, QStringLiteral("%aketa"));
    };
    for (size_t i = 0; i < 3; ++i) {
        // Limits 10 and 100 give "10,100", an open lower side gives ",100", and an open upper side
        // just "10".
        QString text = r.Lower[i];
        if (!r.Upper[i].isEmpty())
            text += u',' + r.Upper[i];
        addCase(text, r.CaseKind[i], r.CaseDigits[i]);
    }
    // Written whether or not HasAll is set, so a record read back from this text has it set.
    addCase(QStringLiteral("AL"), r.AllKind, r.AllDigits);
}

// Width and case are ignored when units are compared: "ｍ" and "M" both become "M".
QString FoldUnit(const QString &unit)
{
    return LCMapStr(unit, kMapHalfWidth | kMapUpperCase);
}

// An exact match, without folding or trimming, unlike the test in FormatQuantityText, which
// accepts 式 anywhere in the unit.
bool IsLumpSumUnit(const QString &unit)
{
    return unit == u"式";
}

// The case rounding of a value, else the "AL" rounding.
void CaseRule(const TCnvMarume &r, int row, uint8_t &kind, int32_t &digits)
{
    // row counts from 1, as FindCase returns it; -1 selects the "AL" rule.
    if (row > 0) {
        kind = r.CaseKind[size_t(row - 1)];
        digits = r.CaseDigits[size_t(row - 1)];
    } else {
        kind = r.AllKind;
        digits = r.AllDigits;
    }
}

// unitText goes in as the value's unit and comes out as the unit to print; kind and digits return
// the rounding that was used.
void FormatCnvValue(const TCnvMarume &r, QString &unitText, uint8_t &kind, QString &text,
                    uint8_t convert, int32_t &digits, Extended value)
{
    if (convert && CnvApplies(r, unitText)) {
        // With factor 1000, 2500 becomes 2.5 and is rounded by the conversion's own rule; the case
        // below is then chosen for 2.5, not for 2500.
        value = RoundValue(r.ConvKind, r.ConvDigits, value / r.Factor);
        unitText = r.Unit;
    }
    // The absolute value makes -50 use the same row as 50.
    CaseRule(r, FindCase(r, std::fabs(value)), kind, digits);
    // Tested after the unit may have been replaced, so a conversion into 式 also prints 1, or 0 for
    // a zero value, whatever the case table says.
    if (IsLumpSumUnit(unitText)) {
        kind = 1;
        digits = 0;
        value = FloatIsZero(value) ? 0 : 1;
    }
    text = FormatRoundValue(kind, digits, 0, value, QStringLiteral("#0"), 3);
}

// A value whose unit needs no conversion comes back unrounded. multiply chooses the direction:
// factor 1000 turns 2500 into 2.5 without it and 2.5 into 2500 with it.
Extended ConvertCnvValue(const TCnvMarume &r, const QString &unitText, uint8_t multiply,
                         Extended fallback, Extended value)
{
    if (!CnvApplies(r, unitText))
        return value;
    uint8_t kind = r.ConvKind;
    int32_t digits = r.ConvDigits;
    value = multiply ? value * r.Factor : value / r.Factor;
    if (IsLumpSumUnit(r.Unit)) {
        if (multiply) {
            if (FloatIsZero(value))
                return 0;
            // A lump sum of 1 no longer tells the quantity behind it: 250 converts to 1, and
            // multiplying back returns the caller's fallback of 250, or 1 when the fallback is
            // zero.
            return FloatIsZero(fallback) ? 1 : fallback;
        }
        kind = 1;
        digits = 0;
        value = FloatIsZero(value) ? 0 : 1;
    }
    return RoundValue(kind, digits, value);
}

// The way back rounds by the kind and digits the caller passes, not by the record's conversion
// rule.
Extended RevertCnvValue(const TCnvMarume &r, const QString &unitText, uint8_t kind, int32_t digits,
                        Extended value)
{
    if (!CnvApplies(r, unitText))
        return value;
    return RoundValue(kind, digits, value * r.Factor);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Rounding records

namespace {

// F(kind, digits, their kind, their digits) on every pair the multi-record editors handle.
template <class F>
void ZipRoundingPairs(TMarume &m, TCnvMarume &c, const TMarume &other, const TCnvMarume &otherCnv,
                      F &&f)
{
    // Conversion, cases, "AL" and the rounding items are visited; U, the unit, the factor and the
    // case limits are left alone.
    f(c.ConvKind, c.ConvDigits, otherCnv.ConvKind, otherCnv.ConvDigits);
    for (size_t i = 0; i < 3; ++i)
        f(c.CaseKind[i], c.CaseDigits[i], otherCnv.CaseKind[i], otherCnv.CaseDigits[i]);
    f(c.AllKind, c.AllDigits, otherCnv.AllKind, otherCnv.AllDigits);
    const auto item = [&](TMarumeItem &t, const TMarumeItem &o) {
        f(t.Kind, t.Digits, o.Kind, o.Digits);
    };
    item(m.A, other.A);
    item(m.S, other.S);
    item(m.G, other.G);
    item(m.C, other.C);
    for (size_t i = 0; i < m.E.size(); ++i)
        item(m.E[i], other.E[i]);
}

} // namespace

// Called once per further record, it reduces marume and cnv to what all agree on. Kinds 1 and 2
// become 0, while equal digits 2 and 2 stay 2; once a value is marked as differing, no later
// record brings it back.
void KeepCommonRounding(TMarume &marume, TCnvMarume &cnv, const TMarume &other,
                        const TCnvMarume &otherCnv)
{
    ZipRoundingPairs(marume, cnv, other, otherCnv,
                     [](uint8_t &kind, int32_t &digits, uint8_t theirKind, int32_t theirDigits) {
                         if (kind != theirKind)
                             kind = 0;
                         if (digits != theirDigits)
                             digits = kDigitsUnchanged;
                     });
}

// The counterpart of KeepCommonRounding: kind 0 and kDigitsUnchanged mean "not set" and leave the
// target's value. Kind and digits are judged separately, so one can change without the other.
void TakeSetRounding(TMarume &marume, TCnvMarume &cnv, const TMarume &from,
                     const TCnvMarume &fromCnv)
{
    ZipRoundingPairs(marume, cnv, from, fromCnv,
                     [](uint8_t &kind, int32_t &digits, uint8_t setKind, int32_t setDigits) {
                         if (setKind != 0)
                             kind = setKind;
                         if (setDigits != kDigitsUnchanged)
                             digits = setDigits;
                     });
}

QString MarumeKindName(int kind)
{
    static const QString names[] = {
        QStringLiteral("四捨五入"),         QStringLiteral("切り捨て"),
        QStringLiteral("切り上げ"),         QStringLiteral("四捨五入(５単位)"),
        QStringLiteral("切り捨て(５単位)"), QStringLiteral("切り上げ(５単位)")};
    // Kinds count from 1 and the array from 0; kind 0, the mark for differing records, gets an
    // empty name.
    return kind >= 1 && kind <= 6 ? names[kind - 1] : QString();
}

QString MarumeDigitName(int32_t digits)
{
    static const QString whole[] = {QStringLiteral("整数位４桁"), QStringLiteral("整数位３桁"),
                                    QStringLiteral("整数位２桁"), QStringLiteral("整数位１桁")};
    static const QString fullDigits = QStringLiteral("０１２３４５６");
    // The offset maps -3 to the first entry, 整数位４桁, and 0 to the last, 整数位１桁.
    if (digits >= -3 && digits <= 0)
        return whole[digits + 3];
    // The digit itself is the index into the full-width string: 2 gives 小数以下２桁.
    if (digits >= 1 && digits <= 6)
        return QStringLiteral("小数以下") + fullDigits.at(digits) + QStringLiteral("桁");
    if (digits == -901)
        return QStringLiteral("有効数位１桁");
    return QString();
}

// Everything is reset first, including captions and values from an earlier sheet. Kind 0 skips the
// table of sheet kinds and so brings no column headings.
void InitMarume(int sheetKind, TMarume &marume)
{
    marume = TMarume();
    marume.U.Digits = 0;
    if (const TSheetKind *row =
            sheetKind != 0 ? FindSheetKind(SheetKindBase(sheetKind)) : nullptr) {
        TCSVList captions;
        captions.SetCSVText(row->Headings);
        // This is the order of the kind's heading list: four input columns, then C, G and S. A
        // reordering here would attach captions to the wrong items.
        TMarumeItem *byField[7] = {&marume.E[0], &marume.E[1], &marume.E[2], &marume.E[3],
                                   &marume.C,    &marume.G,    &marume.S};
        for (int i = 0; i < 7 && i < captions.size(); ++i) {
            byField[i]->Caption = captions.at(i);
            // A blank heading leaves the item unused, though its caption is still set.
            if (!IsBlank(captions.at(i)))
                byField[i]->Used = 1;
        }
    }
    if (SheetKindClass(sheetKind) == 0x200000) {
        marume.A.Used = 1;
        marume.A.Caption = QStringLiteral("数量");
    }
}

void ClearMarume(TMarume &marume)
{
    InitMarume(0, marume);
}

// Level 4 nodes have three targets, the others and a null node just A. Nothing is reset here, so
// call ClearMarume first unless the text is to be layered over earlier values.
void ReadTrMarume(const TTrObj *treeObj, TMarume &marume, const QString &text)
{
    if (IsTreeLevel4(treeObj))
        ReadTargets(marume, text, {T::A, T::S, T::U});
    else
        ReadTargets(marume, text, {T::A});
}

void WriteTrMarume(const TTrObj *treeObj, const TMarume &marume, QString &text)
{
    if (IsTreeLevel4(treeObj))
        WriteTargets(marume, text, {T::A, T::S, T::U});
    else
        WriteTargets(marume, text, {T::A});
}

// Differs from WriteTrMarume at level 4 in writing C instead of U; U tags already in the text
// survive.
void WriteTrMarumeSC(const TTrObj *treeObj, const TMarume &marume, QString &text)
{
    if (IsTreeLevel4(treeObj))
        WriteTargets(marume, text, {T::A, T::S, T::C});
    else
        WriteTargets(marume, text, {T::A});
}

// A sheet with no S target leaves marume untouched.
void ReadLsMarumeS(const TLsObj &sheet, TMarume &marume, const QString &text)
{
    ReadTargets(marume, text, TargetsS(sheet));
}

void WriteLsMarumeS(const TLsObj &sheet, const TMarume &marume, QString &text)
{
    WriteTargets(marume, text, TargetsS(sheet));
}

// C belongs to the totals as well, so when both parts are read into one record, the later read
// decides it.
void ReadLsMarumeCE(const TLsObj &sheet, TMarume &marume, const QString &text)
{
    ReadTargets(marume, text, TargetsCE(sheet));
}

void WriteLsMarumeCE(const TLsObj &sheet, const TMarume &marume, QString &text)
{
    WriteTargets(marume, text, TargetsCE(sheet));
}

// Whichever tags the group uses, the total's rounding lands in marume.G. Sheets outside these
// groups change nothing.
void ReadLsMarumeGZ(const TLsObj &sheet, TMarume &marume, const QString &text)
{
    if (SheetKindGroup(sheet.LsTyp) == kGroupGeneral)
        ReadTargets(marume, text, {T::G, T::C});
    else if (IsUnitSheetGroup(sheet.LsTyp)) {
        if (SheetKindVariant(sheet.LsTyp) == 0x100)
            ReadTargets(marume, text, {T::E1, T::Z, T::C});
        else
            ReadTargets(marume, text, {T::Z, T::C});
    }
}

void WriteLsMarumeGZ(const TLsObj &sheet, const TMarume &marume, QString &text)
{
    if (SheetKindGroup(sheet.LsTyp) == kGroupGeneral)
        WriteTargets(marume, text, {T::G, T::C});
    else if (IsUnitSheetGroup(sheet.LsTyp))
        WriteTargets(marume, text, {T::Z, T::C});
}

// Starts from a fresh record, so unlike ReadTrMarume it cannot layer one text over another.
void ReadTrCnvMarume(TTrCnvMarume &record, const QString &text)
{
    record = TTrCnvMarume();
    TBlock block(text);
    ReadCnv(record, block);
}

void WriteTrCnvMarume(const TTrCnvMarume &record, QString &text)
{
    TBlock block(text);
    WriteCnv(record, block);
    text = block.Text();
}

void ReadLsCnvMarume(TLsCnvMarume &record, const QString &text)
{
    record = TLsCnvMarume();
    TBlock block(text);
    if (const auto sbln = block.Tag().GetNodeText(block.Root(), QStringLiteral("%sbln"))) {
        TCSVList csv;
        csv.SetCSVText(*sbln);
        record.FollowTree = csv.value(0).trimmed() == u"1" ? 1 : 0;
        int32_t shift = 0;
        // The shift is stored in 16 bits; clamping turns 40000 into 32767 instead of letting it
        // wrap to a negative shift.
        if (TryTextToInt(csv.value(1).trimmed(), shift))
            record.DigitShift = int16_t(std::clamp(shift, -32768, 32767));
    }
    ReadCnv(record, block);
}

void WriteLsCnvMarume(const TLsCnvMarume &record, QString &text)
{
    TBlock block(text);
    // The flag and the shift share one tag: following the tree with a shift of -1 is written as
    // "1,-1".
    block.Tag().WriteString(block.Root(),
                            (record.FollowTree ? QStringLiteral("1,") : QStringLiteral("0,")) +
                                IntToPlainStr(record.DigitShift),
                            QStringLiteral("%sbln"));
    WriteCnv(record, block);
    text = block.Text();
}

// The value is compared with its sign, unlike in FindCnvCase: with just an upper limit of 10, -50
// fits here but its absolute value 50 does not.
void GetTrCnvRule(const TTrCnvMarume &record, Extended value, uint8_t &kind, int32_t &digits)
{
    CaseRule(record, FindCase(record, value), kind, digits);
}

void GetLsCnvRule(const TLsCnvMarume &record, Extended value, uint8_t &kind, int32_t &digits)
{
    GetTrCnvRule(record, value, kind, digits);
}

// ---------------------------------------------------------------------------------------
// Conversion and quantity text

int32_t AdaptDigits(int32_t digits, int32_t shift)
{
    // The marker for "not set" must pass through unshifted, or TakeSetRounding would no longer
    // recognise it.
    if (digits == kDigitsUnchanged)
        return digits;
    // Holds the result between -3 and 3: digits 2 with a shift of 2 give 3, not 4.
    return std::clamp(digits + shift, -3, 3);
}

void FormatQuantityText(const QString &text, uint8_t kind, int32_t digits, QString &out,
                        uint8_t showLumpSum, const QString &unitText)
{
    // out is emptied before text is read, so the two must not be the same string.
    out.clear();
    if (text.isEmpty())
        return;
    const Extended x = NumberTextValue(text);
    // A unit containing 式 shows 0 or 1 without decimals, or stays empty when showLumpSum is off;
    // the digits argument is ignored.
    if (unitText.contains(u'式')) {
        if (showLumpSum)
            out = FormatRoundValue(kind, 0, kFmtAlign, FloatIsZero(x) ? 0 : 1, QStringLiteral("#0"),
                                   3);
        return;
    }
    out = FormatRoundValue(kind, digits, kFmtAlign, x, QStringLiteral("#0"), 3);
}

void FormatAnswerText(const QString &text, uint8_t kind, int32_t digits, QString &out)
{
    // An empty answer and the text "RL" pass through unchanged instead of being read as numbers.
    if (text.isEmpty() || text == u"RL") {
        out = text;
        return;
    }
    out = FormatRoundValue(kind, digits, kFmtAlign, NumberTextValue(text), QStringLiteral("#0"), 3);
}

void FormatGroupedValue(const QString &text, QString &out)
{
    // Cutting to four decimals comes before the test for a fraction: 1234.00001 becomes 1234 and
    // prints as "1,234", while 1234.56789 prints as "1,234.5678".
    const Extended x = RoundValue(kRoundDown, 4, NumberTextValue(text));
    const bool fraction = !FloatIsZero(x - std::trunc(x));
    out = FormatFloatPattern(fraction ? QStringLiteral("#,##0.####") : QStringLiteral("#,##0"), x);
}

int FindCnvCase(const TTrCnvMarume &record, Extended value)
{
    return FindCase(record, std::fabs(value));
}

int FindLsCnvCaseAbs(const TLsCnvMarume &record, Extended value)
{
    return FindCnvCase(record, value);
}

// Equal units after folding mean the value is already in the record's unit, so converting it again
// would apply the factor twice.
bool CnvApplies(const TCnvMarume &record, const QString &unitText)
{
    // A malformed factor reads as 0: dividing by it would print inf or NaN.
    return record.Active && record.Factor != 0 && FoldUnit(record.Unit) != FoldUnit(unitText);
}

void FormatTrCnvValue(const TTrCnvMarume &record, QString &unitText, uint8_t &kind, QString &text,
                      uint8_t convert, int32_t &digits, Extended value)
{
    FormatCnvValue(record, unitText, kind, text, convert, digits, value);
}

// FollowTree and DigitShift are not looked at here or in the other sheet conversions;
// MergeLsCnvMarume is what applies them to a record.
void FormatLsCnvValue(const TLsCnvMarume &record, QString &unitText, uint8_t &kind, QString &text,
                      uint8_t convert, int32_t &digits, Extended value)
{
    FormatCnvValue(record, unitText, kind, text, convert, digits, value);
}

Extended ConvertTrCnvValue(const TTrCnvMarume &record, const QString &unitText, uint8_t multiply,
                           Extended fallback, Extended value)
{
    return ConvertCnvValue(record, unitText, multiply, fallback, value);
}

Extended ConvertLsCnvValue(const TLsCnvMarume &record, const QString &unitText, uint8_t multiply,
                           Extended fallback, Extended value)
{
    return ConvertCnvValue(record, unitText, multiply, fallback, value);
}

Extended RevertTrCnvValue(const TTrCnvMarume &record, const QString &unitText, uint8_t kind,
                          int32_t digits, Extended value)
{
    return RevertCnvValue(record, unitText, kind, digits, value);
}

Extended RevertLsCnvValue(const TLsCnvMarume &record, const QString &unitText, uint8_t kind,
                          int32_t digits, Extended value)
{
    return RevertCnvValue(record, unitText, kind, digits, value);
}

// x is the value that may be kept, y the one that may replace it, and z is used in style 1 alone.
// kx and ky are the roundings of x and y, mk a common rounding.
bool WithinTolerance(uint8_t mk, int32_t md, uint8_t kx, int32_t dx, uint8_t ky, int32_t dy,
                     Extended x, Extended y, Extended z)
{
    const Extended t = RoundValue(kx, dx, x);
    const Extended u = RoundValue(ky, dy, y);
    const Extended r = RoundValue(mk, md, y);
    const Extended o = RoundValue(mk, md, z);
    const int style = GlobalSettings.BasicSumStyle_08000;
    // Style 0 compares both values under their own rounding, style 1 compares y and z under the
    // common one, and other styles compare y under the common one with x under its own.
    const Extended diff = style == 0 ? u - t : (style == 1 ? r - o : r - t);
    // One unit of the last place of rounded x: position 2 gives 0.01. The difference must be
    // strictly smaller, so 1.23 against 1.24 is not within it.
    const Extended unit = std::pow(10.0L, -Extended(SignificantDigitPos(dx, t)));
    // With the option off the answer is false, and the choosing functions then take the other
    // value.
    return GlobalSettings.BasicSumMPlanNumCal && FloatLess(std::fabs(diff), unit);
}

namespace {

// The case roundings of two values, taken without conversion.
void CaseRoundings(const TCnvMarume &r, const QString &unit, Extended first, Extended second,
                   uint8_t &k1, int32_t &d1, uint8_t &k2, int32_t &d2)
{
    // The unit matters just for 式, where both values get kind 1 and digits 0 instead of their case
    // rounding.
    QString u = r.Active ? r.Unit : unit;
    QString text;
    // The 0 for convert keeps the value undivided; the formatted text is thrown away, as just kind
    // and digits are wanted.
    FormatCnvValue(r, u, k1, text, 0, d1, first);
    u = r.Active ? r.Unit : unit;
    FormatCnvValue(r, u, k2, text, 0, d2, second);
}

} // namespace

bool TrCnvValueUnchanged(const TTrCnvMarume &record, const TMarume &marume, const QString &unitText,
                         Extended a, Extended b, Extended c)
{
    uint8_t ka = 0, kb = 0;
    int32_t da = 0, db = 0;
    CaseRoundings(record, unitText, a, b, ka, da, kb, db);
    return WithinTolerance(marume.A.Kind, marume.A.Digits, ka, da, kb, db, a, b, c);
}

// Keeps a while b differs from it by less than one unit of its last place, so rounding noise does
// not replace it.
Extended ChooseTrCnvValue(const TTrCnvMarume &record, const TMarume &marume,
                          const QString &unitText, Extended a, Extended b, Extended c)
{
    return TrCnvValueUnchanged(record, marume, unitText, a, b, c) ? a : b;
}

bool LsCnvWithinTolerance(const TLsCnvMarume &record, const TMarume &marume,
                          const QString &unitText, Extended a, Extended b)
{
    uint8_t ka = 0, kb = 0;
    int32_t da = 0, db = 0;
    // The roles are reversed from the tree version: b is the value to keep and a the candidate, so
    // b and its rounding go first here and in the call below.
    CaseRoundings(record, unitText, b, a, kb, db, ka, da);
    return WithinTolerance(marume.G.Kind, marume.G.Digits, kb, db, ka, da, b, a, b);
}

Extended ChooseLsCnvValue(const TLsCnvMarume &record, const TMarume &marume,
                          const QString &unitText, Extended a, Extended b)
{
    // Returns b when the two are close enough, matching the reversed roles above.
    return LsCnvWithinTolerance(record, marume, unitText, a, b) ? b : a;
}

void MergeLsCnvMarume(const TLsCnvMarume &lsRecord, const TTrCnvMarume &trRecord, uint8_t force,
                      TLsCnvMarume &result)
{
    // The copy comes first so that FollowTree and DigitShift stay the sheet's own after the tree's
    // part is laid over it.
    result = lsRecord;
    if (!force && !lsRecord.FollowTree)
        return;
    static_cast<TCnvMarume &>(result) = trRecord;
    // The case and "AL" digits are shifted, the conversion digits are not: tree digits 2 with a
    // shift of -1 become 1.
    for (size_t i = 0; i < 3; ++i)
        result.CaseDigits[i] = AdaptDigits(trRecord.CaseDigits[i], lsRecord.DigitShift);
    result.AllDigits = AdaptDigits(trRecord.AllDigits, lsRecord.DigitShift);
}

void MergeMarumeS(const TLsCnvMarume &lsRecord, const TMarume &trMarume, const TMarume &sheetMarume,
                  TMarume &result, uint8_t force)
{
    result = sheetMarume;
    if (!force && !lsRecord.FollowTree)
        return;
    // The tree's S rounding becomes the sheet's G rounding, with the sheet's shift on the digits;
    // the other items stay the sheet's.
    result.G.Kind = trMarume.S.Kind;
    result.G.Digits = AdaptDigits(trMarume.S.Digits, lsRecord.DigitShift);
}

} // namespace zq
