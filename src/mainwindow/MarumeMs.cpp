/*
 * Holds the logic of a rounding dialog for one or several tree nodes. TMarumeMsRun::Run drives it:
 * the first node's values become the dialog's working copies, MergeNode clears the apply flag of a
 * value in which another node differs, and Setup fills the view. Ok checks the view and stores it
 * in the working copies, and ApplyToNode then writes the flagged values to each node. Changed sets
 * a flag again. The form keeps pointers to the buffer and both working records, so they must live
 * as long as it is used.
 */
#include "mainwindow/MarumeMs.h"

#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/RowBuffers.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/MessageService.h"
#include "foundation/NumberEntry.h"
#include "foundation/SheetKinds.h"
#include "foundation/XMLTag.h"

namespace zq {

namespace {

// A digit code that is offered only outside kinds 4 to 6; MarumeDigits and KindChanged keep to
// this.
constexpr int32_t kSignificant1 = -901;
const QString kLumpSum = QStringLiteral("式");

bool FiveUnit(uint8_t kind)
{
    return kind >= 4 && kind <= 6;
}

// The record fields behind the combos.
TMarumeItem *Target(TMarume &m, TMarumeCombo combo)
{
    // Null means that the combo's rule lives in the conversion record; ShowRounding and
    // StoreRounding then turn to CnvRule and SetCnvRule.
    switch (combo) {
    case mcArd:
        return &m.A;
    case mcSrd:
        return &m.S;
    case mcErd1:
        return &m.G;
    case mcErd2:
        return &m.E[0];
    case mcErd3:
        return &m.C;
    default:
        return nullptr;
    }
}

TMarumeRule CnvRule(const TTrCnvMarume &c, TMarumeCombo combo)
{
    switch (combo) {
    case mcTrd:
        return {c.ConvKind, c.ConvDigits};
    case mcArd1:
    case mcArd2:
    case mcArd3:
        // Needs mcArd1 to mcArd3 to be consecutive: mcArd3 gives index 2.
        return {c.CaseKind[size_t(combo - mcArd1)], c.CaseDigits[size_t(combo - mcArd1)]};
    case mcOrd:
        return {c.AllKind, c.AllDigits};
    default:
        return {};
    }
}

// Must map the combos exactly as CnvRule does, or a rule would be stored in another place than it
// was read from.
void SetCnvRule(TTrCnvMarume &c, TMarumeCombo combo, const TMarumeRule &r)
{
    switch (combo) {
    case mcTrd:
        c.ConvKind = r.Kind;
        c.ConvDigits = r.Digits;
        break;
    case mcArd1:
    case mcArd2:
    case mcArd3:
        c.CaseKind[size_t(combo - mcArd1)] = r.Kind;
        c.CaseDigits[size_t(combo - mcArd1)] = r.Digits;
        break;
    case mcOrd:
        c.AllKind = r.Kind;
        c.AllDigits = r.Digits;
        break;
    default:
        break;
    }
}

} // namespace

// Kind 0 is not in either list; ShowRounding uses it for a stored kind that the combo does not
// offer.
QList<int> MarumeKinds(TMarumeCombo combo)
{
    const bool six = combo == mcArd1 || combo == mcArd2 || combo == mcArd3 || combo == mcOrd;
    return six ? QList<int>{1, 2, 3, 4, 5, 6} : QList<int>{1, 2, 3};
}

QList<int32_t> MarumeDigits(TMarumeCombo combo, uint8_t kind)
{
    QList<int32_t> codes;
    // For mcErd3 and kind 1 this gives -3 to 6 plus -901; for mcArd1 and kind 5 just -3 to 3.
    for (int32_t d = -3; d <= (combo == mcErd3 ? 6 : 3); ++d)
        codes << d;
    if (!FiveUnit(kind))
        codes << kSignificant1;
    return codes;
}

// ------------------------------------------------------------------ the form's model

TMarumeMs::TMarumeMs() = default;
TMarumeMs::~TMarumeMs() = default;

void TMarumeMs::SetAllCommon()
{
    // The starting point for merging: MergeNode only clears flags.
    m_apply.fill(true);
}

void TMarumeMs::MergeNode(const TTrObj &, TMyFieldAccess &buffer, const TMarume &item,
                          TMarume &dialog, const TTrCnvMarume &itemCnv, TTrCnvMarume &dialogCnv,
                          TMyFieldAccess &itemRow)
{
    // The flag is tested first, so once a difference has blanked the value, later nodes are no
    // longer compared with it. Units "m", "m2", "m" clear the flag at the second node and leave
    // the unit empty.
    if (m_apply[maUnit] && itemRow.GetString(trwMSYOTANI) != buffer.GetString(trwMSYOTANI)) {
        m_apply[maUnit] = false;
        buffer.SetString(trwMSYOTANI, QString());
    }
    if (m_apply[maActive] && itemCnv.Active != dialogCnv.Active) {
        m_apply[maActive] = false;
        dialogCnv.Active = 0;
    }
    if (m_apply[maCnvUnit] && itemCnv.Unit != dialogCnv.Unit) {
        m_apply[maCnvUnit] = false;
        dialogCnv.Unit.clear();
    }
    // The factor itself stays as it was; ShowRounding shows a blank while the flag is off.
    if (m_apply[maBase] && itemCnv.Factor != dialogCnv.Factor)
        m_apply[maBase] = false;
    for (size_t i = 0; i < 3; ++i) {
        // Adding i relies on the three flags for lower bounds being consecutive, and likewise for
        // the upper ones.
        if (m_apply[maLower1 + i] && itemCnv.Lower[i] != dialogCnv.Lower[i]) {
            m_apply[maLower1 + i] = false;
            dialogCnv.Lower[i].clear();
        }
        if (m_apply[maUpper1 + i] && itemCnv.Upper[i] != dialogCnv.Upper[i]) {
            m_apply[maUpper1 + i] = false;
            dialogCnv.Upper[i].clear();
        }
    }
    KeepCommonRounding(dialog, dialogCnv, item, itemCnv);
}

void TMarumeMs::Setup(TMyFieldAccess &buffer, const TLsObj &sheet, bool several, TMarume &dialog,
                      TTrCnvMarume &dialogCnv, bool flagsPrepared)
{
    m_buffer = &buffer;
    m_sheet = sheet;
    m_several = several;
    m_marume = &dialog;
    m_cnv = &dialogCnv;
    // Run has already merged the nodes. Setting all flags here would lose the differences found
    // and make the first node's values overwrite the others.
    if (!flagsPrepared)
        SetAllCommon();
    // Quantity() goes on using this copy, so the quantity shown does not follow later edits of the
    // rule.
    m_shownA = dialog.A;
    ShowRounding();
    // Taken after ShowRounding, which may replace a rule that is not offered. Comparing with the
    // raw record would let Ok ask about a change the user never made.
    m_srdAtSetup = V.Rules[mcSrd];
}

void TMarumeMs::ShowRounding()
{
    const TTrCnvMarume &c = *m_cnv;
    V.Convert = c.Active != 0 && m_apply[maActive];
    V.Unit = c.Unit;
    // Blank when the nodes differ; a factor below 1 appears as "0".
    V.Base = !m_apply[maBase] ? QString()
             : c.Factor < 1   ? QStringLiteral("0")
                              : IntToPlainStr(c.Factor);
    for (size_t i = 0; i < 3; ++i)
        V.Lower[i] = c.Lower[i];
    // The view takes two upper bounds; StoreRounding clears the third.
    for (size_t i = 0; i < 2; ++i)
        V.Upper[i] = c.Upper[i];
    for (int i = 0; i < mcCount; ++i) {
        const auto combo = TMarumeCombo(i);
        TMarumeRule r;
        if (const TMarumeItem *t = Target(*m_marume, combo))
            r = {t->Kind, t->Digits};
        else
            r = CnvRule(c, combo);
        // The kind is settled first because the digits offered depend on it. In mcArd1 kind 5 with
        // -901 keeps its kind but gets kDigitsUnchanged; in mcArd kind 5 becomes 0, and -901 is
        // then allowed.
        if (!MarumeKinds(combo).contains(r.Kind))
            r.Kind = 0;
        if (!MarumeDigits(combo, r.Kind).contains(r.Digits))
            r.Digits = kDigitsUnchanged;
        V.Rules[size_t(i)] = r;
    }
}

void TMarumeMs::Changed(TMarumeApply flag)
{
    // From here on the value is written to all the nodes, even where they differed before.
    m_apply[flag] = true;
}

void TMarumeMs::KindChanged(TMarumeCombo combo)
{
    TMarumeRule &r = V.Rules[size_t(combo)];
    // Going from kind 2 to 5 with -901 selected gives 3, since -901 is no longer in the list.
    if (FiveUnit(r.Kind) && r.Digits == kSignificant1)
        r.Digits = 3;
}

bool TMarumeMs::LumpSum() const
{
    // Tani() is empty for several nodes, so this is false for them.
    return Tani() == kLumpSum;
}

QString TMarumeMs::InfoCaption() const
{
    // Without a buffer the level counts as 0 and gets the general caption.
    switch (m_buffer ? m_buffer->GetSmallint(trwTREELEVEL) : 0) {
    case 2:
        return QStringLiteral("工種情報");
    case 3:
        return QStringLiteral("種別情報");
    case 4:
        return QStringLiteral("細別情報");
    default:
        return QStringLiteral("名称情報");
    }
}

QString TMarumeMs::Name() const
{
    // With several nodes the buffer holds the first one's name, which would not hold for the rest.
    return m_several || !m_buffer ? QString() : m_buffer->GetString(trwMSYONAME);
}

QString TMarumeMs::Kika() const
{
    return m_several || !m_buffer ? QString() : m_buffer->GetString(trwMSYOKIKA);
}

QString TMarumeMs::Tani() const
{
    return m_several || !m_buffer ? QString() : m_buffer->GetString(trwMSYOTANI);
}

QString TMarumeMs::Quantity() const
{
    if (m_several || !m_buffer)
        return QString();
    const Extended x = m_buffer->GetFloat(trwKONKCALCNUM);
    // A lump sum shows 1 for any quantity but zero: 12.5 becomes 1 and 0 stays 0.
    if (LumpSum())
        return FormatRoundValue(1, 0, kFmtAlign, FloatIsZero(x) ? 0 : 1, QStringLiteral("#,##0"),
                                3);
    return FormatRoundValue(m_shownA.Kind, m_shownA.Digits, kFmtAlign, x, QStringLiteral("#,##0"),
                            3);
}

bool TMarumeMs::DetailRowsShown() const
{
    const int c = SheetKindClass(m_sheet.LsTyp);
    return c != skcSummary && c != skcTally;
}

bool TMarumeMs::PerUnitRowsShown() const
{
    return DetailRowsShown() && m_sheet.LsTyp != skGeneralCalc;
}

bool TMarumeMs::InfoQuantityShown() const
{
    return !DetailRowsShown();
}

QString TMarumeMs::UpdButtonCaption() const
{
    // The same flag value makes MasterValues open the master selection instead of asking to
    // restore the initial values.
    return m_buffer && m_buffer->GetFlag(trfSpecial) == 1 ? QStringLiteral("丸め情報参照")
                                                          : QStringLiteral("初期値に戻す");
}

bool TMarumeMs::Ok()
{
    const TMarumeRule &srd = V.Rules[mcSrd];
    // Asked only on summary and tally sheets, and only if this rule differs from Setup. A refusal
    // returns before anything is stored.
    if (!DetailRowsShown() &&
        (srd.Kind != m_srdAtSetup.Kind || srd.Digits != m_srdAtSetup.Digits) &&
        Messages().Show(MsgKind::Confirm, MsgCaption(MsgKind::Confirm),
                        QStringLiteral("集計数量の丸め設定が変更されました。保存して再計算を行い"
                                       "ます。\r\nよろしいですか？"),
                        MsgButtons::YesNo, MsgAnswer::Yes) != MsgAnswer::Yes)
        return false;
    // The bounds are read by their digits: an exponent is written out before they are kept.
    if (!StorableRangeBounds({&V.Lower[0], &V.Lower[1], &V.Lower[2], &V.Upper[0], &V.Upper[1]}))
        return false;
    // A base below 1 raises only while conversion is on. Otherwise it becomes "0" if it applies to
    // the nodes, and a base that differs between them keeps its text.
    if (StrToIntSafe(V.Base) < 1) {
        if (V.Convert)
            throw EZQError(QStringLiteral("変換基数は1以上の数値を入力してください。"));
        if (m_apply[maBase])
            V.Base = QStringLiteral("0");
    }
    // Runs after all checks, so a refused entry leaves the working records as they were.
    StoreRounding();
    return true;
}

void TMarumeMs::StoreRounding()
{
    TTrCnvMarume &c = *m_cnv;
    c.Active = V.Convert ? 1 : 0;
    c.Unit = V.Unit;
    c.Factor = StrToIntSafe(V.Base);
    for (size_t i = 0; i < 3; ++i)
        c.Lower[i] = V.Lower[i];
    c.Upper[0] = V.Upper[0];
    c.Upper[1] = V.Upper[1];
    // There is no entry for this bound in the view, so a value from the first node must not be
    // passed on to the others.
    c.Upper[2].clear();
    for (int i = 0; i < mcCount; ++i) {
        const auto combo = TMarumeCombo(i);
        const TMarumeRule &r = V.Rules[size_t(i)];
        if (TMarumeItem *t = Target(*m_marume, combo)) {
            t->Kind = r.Kind;
            t->Digits = r.Digits;
        } else {
            SetCnvRule(c, combo, r);
        }
    }
}

bool TMarumeMs::ApplyToNode(const TTrObj &obj, TMyFieldAccess &buffer, TMarume &item,
                            const TMarume &dialog, TTrCnvMarume &itemCnv,
                            const TTrCnvMarume &dialogCnv, TMyFieldAccess &itemRow)
{
    // Writes both records out as text, so that one comparison before and after shows whether the
    // stored form changes.
    const auto texts = [&] {
        QString cnv = itemRow.GetString(trwCONVERTTBL);
        QString rounding = itemRow.GetString(trwTREEMARUME);
        WriteTrCnvMarume(itemCnv, cnv);
        WriteTrMarume(&obj, item, rounding);
        return std::pair{cnv, rounding};
    };
    const auto before = texts();
    if (m_apply[maUnit])
        itemRow.SetString(trwMSYOTANI, buffer.GetString(trwMSYOTANI));
    if (m_apply[maActive])
        itemCnv.Active = dialogCnv.Active;
    if (m_apply[maCnvUnit])
        itemCnv.Unit = dialogCnv.Unit;
    if (m_apply[maBase])
        itemCnv.Factor = dialogCnv.Factor;
    for (size_t i = 0; i < 3; ++i) {
        if (m_apply[maLower1 + i])
            itemCnv.Lower[i] = dialogCnv.Lower[i];
        if (m_apply[maUpper1 + i])
            itemCnv.Upper[i] = dialogCnv.Upper[i];
    }
    // Copied before TakeSetRounding alters the item. Only a change of kind or digits in this one
    // rule makes the method return true.
    const TMarumeItem oldS = item.S;
    TakeSetRounding(item, itemCnv, dialog, dialogCnv);
    const bool recalc = item.S.Kind != oldS.Kind || item.S.Digits != oldS.Digits;
    // The unit is not part of the compared texts, so changing it alone does not set the flag.
    if (texts() != before)
        itemRow.SetFlag(trfRoundingChanged, 1);
    return recalc;
}

bool TMarumeMs::MasterValues(ITreeMasterDialogs &dialogs, const TTrEditDesign &design, TDbZQ &db)
{
    // A master belongs to a single node's code, so nothing can be fetched for several.
    if (m_several || !m_buffer)
        return false;
    TMyFieldAccess &b = *m_buffer;
    const qint16 level = b.GetSmallint(trwTREELEVEL);
    std::unique_ptr<TTrObj> temp = NewTrObj(level);
    if (b.GetFlag(trfSpecial) == 1) {
        // Read in before the dialog opens, so that the temporary node already carries the classes
        // when it is passed on.
        if (design.CostLinked)
            ParseTallyClasses(b.GetString(trwSYUKEITAIKUBN), b.GetString(trwKASETUKOUFLAG),
                              b.GetString(trwSYUKOUSYUCODE), temp->TrSyukei);
        if (!dialogs.QuoteFromMaster(*temp, nullptr))
            return false;
    } else {
        temp->TrCode = b.GetString(trwMSYOCODE);
        temp->TrXml->SetTagText(b.GetString(trwTREESANSIKI));
        temp->TrGyomu = design.Master.GyomuKubn;
        if (AskYesNo(QStringLiteral("初期値に戻してもよろしいですか？"), MsgAnswer::Yes) !=
            MsgAnswer::Yes)
            return false;
    }
    if (temp->TrCode.isEmpty())
        return false;
    TMstItmTRM master;
    // Nothing has been changed up to here, so an unknown code leaves the dialog's values as they
    // are.
    if (!FindDesignMasterItem(db, design.Master, temp->TrCode, temp->TrGyomu, temp->TrXml.get(),
                              master)) {
        ShowError(QStringLiteral("丸め設定の更新に利用可能なマスタがありません。"));
        return false;
    }
    std::unique_ptr<TTrObj> masterLevel = NewTrObj(qint16(master.Int(trmTREELEVEL)));
    // Cleared first so that no earlier rule survives where the master's text sets none.
    ClearMarume(*m_marume);
    ReadTrMarume(masterLevel.get(), *m_marume, master.Str(trmTREEMARUME));
    ReadTrCnvMarume(*m_cnv, master.Str(trmCONVERTTBL));
    // Must follow ReadTrMarume: without an overall rule of its own the conversion record takes it
    // from the rounding just read.
    if (!m_cnv->HasAll) {
        m_cnv->AllKind = m_marume->A.Kind;
        m_cnv->AllDigits = m_marume->A.Digits;
    }
    // The rule remembered by Setup is left alone, so Ok still notices when the master brought
    // another one.
    ShowRounding();
    return true;
}

// ------------------------------------------------------------------ the callers' protocol

TMarumeMsRun::TMarumeMsRun(const TLsObj &sheet, std::vector<TMarumeTarget> items)
    : m_sheet(sheet)
    , m_items(std::move(items))
    , m_buffer(std::make_unique<TMemTRW>())
{
}

TMarumeMsRun::~TMarumeMsRun() = default;

// Returns the positions in m_items that need recalculating. No value means there were no items or
// the dialog was cancelled; an empty list means it was accepted and none needs it.
std::optional<std::vector<int>> TMarumeMsRun::Run(const std::function<bool(TMarumeMs &)> &show)
{
    if (m_items.empty())
        return std::nullopt;
    m_form.SetAllCommon();
    m_buffer->Clear();
    m_buffer->AddRow();
    const TMarumeTarget &first = m_items.front();
    CopyByName(*first.Row, *m_buffer, true);
    // Copies, so a cancelled dialog leaves the nodes untouched even after MasterValues has written
    // to its records.
    m_marume = *first.Marume;
    m_cnv = *first.Cnv;
    // Starts at 1 because item 0 supplied the values compared against.
    for (size_t i = 1; i < m_items.size(); ++i) {
        const TMarumeTarget &t = m_items[i];
        m_form.MergeNode(*t.Obj, *m_buffer, *t.Marume, m_marume, *t.Cnv, m_cnv, *t.Row);
    }
    m_form.Setup(*m_buffer, m_sheet, m_items.size() > 1, m_marume, m_cnv, true);
    if (!show(m_form))
        return std::nullopt;
    std::vector<int> recalc;
    // Includes the first node, which so far has only been copied from.
    for (size_t i = 0; i < m_items.size(); ++i) {
        const TMarumeTarget &t = m_items[i];
        if (m_form.ApplyToNode(*t.Obj, *m_buffer, *t.Marume, m_marume, *t.Cnv, m_cnv, *t.Row))
            recalc.push_back(int(i));
    }
    return recalc;
}

} // namespace zq
