/*
 * Carries rounding settings from the caller's records into the editable values V and back. Setup
 * keeps pointers to those records and fills V, the dialog changes V, and Ok checks it and writes
 * it through the pointers, so the records must outlive Ok. For several rows the caller first runs
 * SetAllCommon and MergeRow, since Setup already reads the marks, and after Ok calls ApplyToRow
 * for each row. The marks link these steps: one that is on means that the field is common to the
 * rows or was changed by the user, and only such fields are copied back.
 */
#include "calcsheets/MarumeLs.h"

#include "database/DesignTables.h"
#include "database/RowBuffers.h"
#include "foundation/Labels.h"
#include "foundation/LibNumber.h"
#include "foundation/MessageService.h"
#include "foundation/NumberEntry.h"
#include "foundation/SheetKinds.h"

namespace zq::calcsheets {

namespace {

// A special digits code outside the ordinary run of -3 to 6. Digits adds it only for sheets that
// pass OffersSignificant.
constexpr int32_t kSignificant1 = -901;

bool FiveUnit(uint8_t kind)
{
    // Kinds 4 to 6 are offered by the case boxes alone and exclude kSignificant1 there.
    return kind >= 4 && kind <= 6;
}

bool CaseBox(TMarumeLsBox box)
{
    // Relies on the enum order: mbCase1 to mbOther must stay the first values of TMarumeLsBox.
    return box <= mbOther;
}

TMarumeItem &Target(TMarume &m, TMarumeLsBox box)
{
    switch (box) {
    case mbZ:
        return m.G;
    case mbE1:
    case mbE2:
    case mbE3:
    case mbE4:
        return m.E[size_t(box - mbE1)];
    case mbA:
        return m.A;
    case mbC:
        return m.C;
    // Boxes before mbZ would also end up at S, so the loops over targets start at mbZ.
    default:
        return m.S;
    }
}

const TMarumeItem &Target(const TMarume &m, TMarumeLsBox box)
{
    return Target(const_cast<TMarume &>(m), box);
}

// The conversion rule's kind and digits behind a box of the 総括表 group.
std::pair<uint8_t &, int32_t &> CnvPair(TLsCnvMarume &c, TMarumeLsBox box)
{
    switch (box) {
    case mbCase1:
    case mbCase2:
    case mbCase3:
        // The pair holds references, so assigning to its parts changes the record itself.
        return {c.CaseKind[size_t(box - mbCase1)], c.CaseDigits[size_t(box - mbCase1)]};
    case mbOther:
        return {c.AllKind, c.AllDigits};
    default:
        return {c.ConvKind, c.ConvDigits};
    }
}

// ShowCnv and Ok both walk this list, so a box is loaded and stored by the same mapping.
constexpr std::array<TMarumeLsBox, 5> kCnvBoxes{mbCase1, mbCase2, mbCase3, mbOther, mbConv};

QString BaseText(int32_t factor)
{
    return factor <= 0 ? QStringLiteral("0") : QString::number(factor);
}

// The conversion fields of a record into a side's values; the base only while its mark is on.
void ShowCnv(const TLsCnvMarume &c, bool baseShown, TMarumeLsValues &v)
{
    // Link, LinkMode and the target rules are not touched here; callers set those they need
    // themselves.
    v.Active = c.Active != 0;
    v.Unit = c.Unit;
    v.Base = baseShown ? BaseText(c.Factor) : QString();
    for (size_t i = 0; i < 3; ++i)
        v.Lower[i] = c.Lower[i];
    for (size_t i = 0; i < 2; ++i)
        v.Upper[i] = c.Upper[i];
    for (TMarumeLsBox box : kCnvBoxes) {
        auto [k, d] = CnvPair(const_cast<TLsCnvMarume &>(c), box);
        v.Rules[box] = {k, d};
    }
}

} // namespace

TMarumeLs::TMarumeLs()
{
    ClearMarume(m_trMarume);
}

TMarumeLs::~TMarumeLs() = default;

// ------------------------------------------------------------------ several rows

void TMarumeLs::SetAllCommon()
{
    m_marks.fill(true);
}

void TMarumeLs::MergeRow(TLsCnvMarume &c, const TLsCnvMarume &rc, TMarume &m, const TMarume &rm)
{
    const auto differs = [this](TMarumeLsMark mark, bool different) {
        // Once a mark is off, later rows are no longer compared. With digit shifts 1, 0 and 1, the
        // second row sets the working copy to -1 and the third leaves it so.
        if (!m_marks[mark] || !different)
            return false;
        m_marks[mark] = false;
        return true;
    };
    if (differs(mkLink, c.FollowTree != rc.FollowTree))
        c.FollowTree = 0;
    if (differs(mkLinkMode, c.DigitShift != rc.DigitShift))
        c.DigitShift = -1;
    if (differs(mkActive, c.Active != rc.Active))
        c.Active = 0;
    if (differs(mkUnit, c.Unit != rc.Unit))
        c.Unit.clear();
    // The base stays but is no longer shown.
    differs(mkBase, c.Factor != rc.Factor);
    // The marks are found by adding i, so the three lower and the three upper marks must each stay
    // consecutive in the enum.
    for (size_t i = 0; i < 3; ++i) {
        if (differs(TMarumeLsMark(mkLower1 + i), c.Lower[i] != rc.Lower[i]))
            c.Lower[i].clear();
        if (differs(TMarumeLsMark(mkUpper1 + i), c.Upper[i] != rc.Upper[i]))
            c.Upper[i].clear();
    }
    // Rounding rules have no marks; a rule that differs is shown by kind 0 and unchanged digits
    // instead.
    KeepCommonRounding(m, c, rm, rc);
}

void TMarumeLs::SetRefCommonFlags(const std::array<bool, mkHalf> &marks)
{
    // Fills the second half, positions 12 to 23, and leaves the row's own marks alone. Linked
    // reads the base mark from there.
    std::copy(marks.begin(), marks.end(), m_marks.begin() + mkHalf);
}

bool TMarumeLs::ApplyToRow(const TLsCnvMarume &c, TLsCnvMarume &rc, const TMarume &m,
                           TMarume &rm) const
{
    if (m_marks[mkLink])
        rc.FollowTree = c.FollowTree;
    if (m_marks[mkLinkMode])
        rc.DigitShift = c.DigitShift;
    if (m_marks[mkActive])
        rc.Active = c.Active;
    if (m_marks[mkUnit])
        rc.Unit = c.Unit;
    if (m_marks[mkBase])
        rc.Factor = c.Factor;
    for (size_t i = 0; i < 3; ++i) {
        if (m_marks[mkLower1 + i])
            rc.Lower[i] = c.Lower[i];
        if (m_marks[mkUpper1 + i])
            rc.Upper[i] = c.Upper[i];
    }
    // A copy is needed because the next call changes rm in place. The result compares kind and
    // digits only, not the use mark or the name.
    const TMarumeItem sBefore = rm.S;
    TakeSetRounding(rm, rc, m, c);
    return rm.S.Kind != sBefore.Kind || rm.S.Digits != sBefore.Digits;
}

// ------------------------------------------------------------------ set-up and values

void TMarumeLs::Setup(TMyFieldAccess *treeRecord, const TLsObj &sheet, const TZryObj *material,
                      TLsCnvMarume *cnv, TMarume &marume, bool several, bool designMode)
{
    // Sheet and material are copied, while cnv and marume stay the caller's objects. The marks are
    // deliberately not reset, as they come from the merge that ran before.
    m_sheet = sheet;
    m_material = material ? std::optional<TZryObj>(*material) : std::nullopt;
    m_cnv = cnv;
    m_marume = &marume;
    m_several = several;
    m_designMode = designMode;
    m_summaryChanged = false;
    m_trCnv = TTrCnvMarume();
    ClearMarume(m_trMarume);
    // Without a tree record the cleared tree values stay, and Linked works from those.
    if (treeRecord) {
        ReadTrCnvMarume(m_trCnv, treeRecord->GetString(trwCONVERTTBL));
        const std::unique_ptr<TTrObj> level = NewTrObj(treeRecord->GetSmallint(trwTREELEVEL));
        ReadTrMarume(level.get(), m_trMarume, treeRecord->GetString(trwTREEMARUME));
    }
    LoadValues();
}

void TMarumeLs::LoadValues()
{
    V = TMarumeLsValues();
    // In sheet-level use there is no conversion record, so the conversion rules keep kind 0 and
    // unchanged digits.
    if (m_cnv) {
        ShowCnv(*m_cnv, m_marks[mkBase], V);
        V.Link = m_cnv->FollowTree != 0;
        V.LinkMode = m_cnv->DigitShift == 0 || m_cnv->DigitShift == 1 ? m_cnv->DigitShift : -1;
    }
    // Rules is indexed by the box itself, Used and Names by its distance from mbZ: mbC is 11 in
    // Rules but 6 in the other two.
    for (int b = mbZ; b < mbCount; ++b) {
        const TMarumeItem &t = Target(*m_marume, TMarumeLsBox(b));
        V.Rules[size_t(b)] = {t.Kind, t.Digits};
        V.Used[size_t(b - mbZ)] = t.Used != 0;
        V.Names[size_t(b - mbZ)] = t.Caption;
    }
    // Must come before the list check below. A case box with kind 4 and digits -901 becomes 3
    // here; otherwise the check would drop its digits to no choice.
    NormaliseCaseDigits(V);
    // A code the box does not offer shows no choice.
    for (int b = 0; b < mbCount; ++b) {
        // The kind is settled first because the digits list depends on it. A stored kind 5 in
        // mbConv, for example, becomes 0.
        TMarumeLsRule &r = V.Rules[size_t(b)];
        if (!Kinds(TMarumeLsBox(b)).contains(r.Kind))
            r.Kind = 0;
        if (!Digits(TMarumeLsBox(b), r.Kind).contains(r.Digits))
            r.Digits = kDigitsUnchanged;
    }
    // Taken after the clean-up, so that Ok sees a changed s rule only when V was altered after
    // loading.
    m_sAtLoad = V.Rules[mbS];
}

void TMarumeLs::NormaliseCaseDigits(TMarumeLsValues &v) const
{
    if (!OffersSignificant())
        return;
    // Digits 3 is the last code that the case boxes offer for these kinds.
    for (TMarumeLsBox box : {mbCase1, mbCase2, mbCase3, mbOther})
        if (FiveUnit(v.Rules[box].Kind) && v.Rules[box].Digits == kSignificant1)
            v.Rules[box].Digits = 3;
}

bool TMarumeLs::OffersSignificant() const
{
    const int base = SheetKindBase(m_sheet.LsTyp);
    return base == skUnitQuantityCalc || base == skPriceBreakdown;
}

void TMarumeLs::Changed(TMarumeLsMark mark)
{
    // Lets ApplyToRow write the field to every row, even where the rows differed before.
    m_marks[mark] = true;
}

void TMarumeLs::KindChanged(TMarumeLsBox box)
{
    // V must already hold the new kind. Going from kind 1 to 4 with digits -901 then gives 3.
    if (CaseBox(box))
        NormaliseCaseDigits(V);
}

TMarumeLsValues TMarumeLs::Linked() const
{
    // A made-up record with the link switched on is merged with the tree's settings in
    // temporaries, so the preview changes neither V nor the caller's records.
    TLsCnvMarume linkedTo;
    linkedTo.FollowTree = 1;
    linkedTo.DigitShift = int16_t(V.LinkMode);
    TLsCnvMarume cnv;
    MergeLsCnvMarume(linkedTo, m_trCnv, 1, cnv);
    TMarume cleared, marume;
    ClearMarume(cleared);
    MergeMarumeS(linkedTo, m_trMarume, cleared, marume, 1);
    // Starting from V keeps the own values for whatever the link does not replace here: the link
    // fields, the use marks, the names and all targets except z.
    TMarumeLsValues v = V;
    ShowCnv(cnv, m_marks[mkHalf + mkBase], v);
    v.Rules[mbZ] = {marume.G.Kind, marume.G.Digits};
    NormaliseCaseDigits(v);
    return v;
}

// ------------------------------------------------------------------ lists

QList<int> TMarumeLs::Kinds(TMarumeLsBox box)
{
    return CaseBox(box) ? QList<int>{1, 2, 3, 4, 5, 6} : QList<int>{1, 2, 3};
}

QList<int32_t> TMarumeLs::Digits(TMarumeLsBox box, uint8_t kind) const
{
    QList<int32_t> codes;
    const int base = SheetKindBase(m_sheet.LsTyp);
    // Only target c can go beyond three places. On a price breakdown sheet it offers -3 to 6 and
    // -901, eleven codes, while s offers -3 to 3 and -901, eight codes.
    const bool morePlaces = box == mbC && (base == skGeneralCalc || OffersSignificant());
    for (int32_t d = -3; d <= (morePlaces ? 6 : 3); ++d)
        codes << d;
    if (OffersSignificant() && !(CaseBox(box) && FiveUnit(kind)))
        codes << kSignificant1;
    return codes;
}

// ------------------------------------------------------------------ look

bool TMarumeLs::SummaryGroupShown() const
{
    const int cls = SheetKindClass(m_sheet.LsTyp), base = SheetKindBase(m_sheet.LsTyp);
    return cls == skcSummary || cls == skcTally ||
           (base == skGeneralCalc && SheetKindVariant(m_sheet.LsTyp) == 0x100) ||
           base == skPriceBreakdown || base == skGeneralCalcE;
}

bool TMarumeLs::MaterialShown() const
{
    const int base = SheetKindBase(m_sheet.LsTyp);
    return m_material && !m_several && SheetKindClass(m_sheet.LsTyp) == skcCalc &&
           (base == skUnitQuantityCalc || base == skPriceBreakdown);
}

QString TMarumeLs::MaterialName() const
{
    // MaterialShown also tests that a material is present, so the optional is read only when it
    // holds one.
    return MaterialShown() ? m_material->Name : QString();
}

QString TMarumeLs::MaterialKika() const
{
    return MaterialShown() ? m_material->Kika : QString();
}

QString TMarumeLs::MaterialTani() const
{
    return MaterialShown() ? m_material->Tani : QString();
}

QString TMarumeLs::TabCaption() const
{
    switch (SheetKindClass(m_sheet.LsTyp)) {
    case skcSummary:
        return QStringLiteral("細別情報");
    case skcTally:
        return QStringLiteral("集計表情報");
    case skcCalc:
        return SheetKindBase(m_sheet.LsTyp) == skPriceBreakdown ? QStringLiteral("単価情報")
                                                                : QStringLiteral("計算書情報");
    default:
        return QString();
    }
}

bool TMarumeLs::CRowAtE2() const
{
    const int base = SheetKindBase(m_sheet.LsTyp);
    return base == skAvgDistanceVolume || base == skAvgDistanceArea;
}

bool TMarumeLs::UpdButtonShown() const
{
    // The same rows as the material information.
    return MaterialShown();
}

QString TMarumeLs::UpdButtonCaption() const
{
    // MasterValues branches on the same code test, so the caption tells whether a click opens a
    // search or asks to restore the initial values.
    return m_material && IsSpecialItemCode(m_material->Code) ? QStringLiteral("丸め情報参照")
                                                             : QStringLiteral("初期値に戻す");
}

// ------------------------------------------------------------------ OK and the master

bool TMarumeLs::Ok()
{
    // Both checks run before the first write, so a false result leaves the caller's records
    // unchanged.
    const bool sChanged = V.Rules[mbS] != m_sAtLoad;
    if (sChanged && SheetKindClass(m_sheet.LsTyp) == skcTally &&
        AskYesNo(QStringLiteral("集計数量の丸め設定が変更されました。保存して再計算を行います。"
                                "\r\nよろしいですか？"),
                 MsgAnswer::Yes) != MsgAnswer::Yes)
        return false;
    // The bounds are read by their digits: an exponent is written out before they are kept.
    if (!StorableRangeBounds({&V.Lower[0], &V.Lower[1], &V.Lower[2], &V.Upper[0], &V.Upper[1]}))
        return false;
    if (m_cnv) {
        TLsCnvMarume &c = *m_cnv;
        c.FollowTree = V.Link ? 1 : 0;
        c.DigitShift = int16_t(V.LinkMode);
        c.Active = V.Active ? 1 : 0;
        c.Unit = V.Unit;
        // With several rows, a base left empty because they differ is not passed on: ApplyToRow
        // skips it while its mark is off.
        c.Factor = StrToIntSafe(V.Base);
        for (size_t i = 0; i < 3; ++i)
            c.Lower[i] = V.Lower[i];
        c.Upper[0] = V.Upper[0];
        c.Upper[1] = V.Upper[1];
        // V has no field for a third upper bound, so the working record's is emptied.
        c.Upper[2].clear();
        for (TMarumeLsBox box : kCnvBoxes) {
            auto [k, d] = CnvPair(c, box);
            k = V.Rules[box].Kind;
            d = V.Rules[box].Digits;
        }
    }
    for (int b = mbZ; b < mbCount; ++b) {
        TMarumeItem &t = Target(*m_marume, TMarumeLsBox(b));
        const TMarumeLsRule &r = V.Rules[size_t(b)];
        t.Used = V.Used[size_t(b - mbZ)] ? 1 : 0;
        t.Caption = V.Names[size_t(b - mbZ)];
        // A sheet's own rounding keeps its rule where the box shows no choice: the keep values
        // are no rule of a sheet.
        if (r.Kind != 0 || m_cnv)
            t.Kind = r.Kind;
        if (r.Digits != kDigitsUnchanged || m_cnv)
            t.Digits = r.Digits;
    }
    // Set only when the store went through; Setup resets it.
    m_summaryChanged = sChanged;
    return true;
}

// Replaces values in V only; the caller's records change when Ok runs.
bool TMarumeLs::MasterValues(IMarumeLsMaster &master)
{
    if (!m_material || m_several)
        return false;
    QString code;
    if (IsSpecialItemCode(m_material->Code)) {
        TMarumeLsSearch search = TMarumeLsSearch::ByName;
        // The system code decides the search of a material sheet; a 代価表 always looks up prices.
        const int system = m_systemClass;
        // On sheets other than price breakdowns, system codes up to 100 search materials, 101 to
        // 200 unit prices, and higher ones by name.
        if (SheetKindBase(m_sheet.LsTyp) == skPriceBreakdown || (system > 100 && system <= 200))
            search = TMarumeLsSearch::UnitPrice;
        else if (system <= 100)
            search = TMarumeLsSearch::Material;
        const std::optional<QString> picked = master.PickCode(search);
        if (!picked)
            return false;
        code = *picked;
    } else {
        if (AskYesNo(QStringLiteral("初期値に戻してもよろしいですか？"), MsgAnswer::Yes) !=
            MsgAnswer::Yes)
            return false;
        code = m_material->Code;
    }
    if (code.isEmpty())
        return false;
    // The look-up fills temporaries, so a failed one leaves the shown values as they were. The
    // rounding starts from the initial values for the sheet kind.
    TLsCnvMarume cnv;
    TMarume marume;
    InitMarume(m_sheet.LsTyp, marume);
    if (!master.Lookup(m_sheet, code, cnv, marume)) {
        ShowError(QStringLiteral("丸め設定の更新に利用可能なマスタがありません。"));
        return false;
    }
    ShowCnv(cnv, m_marks[mkBase], V);
    V.Link = cnv.FollowTree != 0;
    V.LinkMode = cnv.DigitShift == 0 || cnv.DigitShift == 1 ? cnv.DigitShift : -1;
    // Only targets z and c are taken over. The others, s included, keep their values, so this step
    // cannot by itself cause the tally question in Ok.
    V.Rules[mbZ] = {marume.G.Kind, marume.G.Digits};
    V.Rules[mbC] = {marume.C.Kind, marume.C.Digits};
    NormaliseCaseDigits(V);
    return true;
}

} // namespace zq::calcsheets
