/*
 * Holds the state behind a row editor: Setup copies the caller's row, conversion rule and rounding
 * into working copies, settles the layout and fills the fields. Field events then rewrite those
 * fields, and UpdateInputState decides from them which ones take input, clearing or defaulting the
 * values that depend on a class. Ok checks the fields, moves them into the working row and writes
 * the three copies back through the pointers Setup was given, so these, the masters object and the
 * context's sheet and item must outlive the model. ReadZryEditProject fills only the project part
 * of a context and has to run before Setup, which takes a copy.
 */
#include "costcalc/unitprice/ZryEdit.h"

#include "database/DbZQ.h"
#include "database/MasterTables.h"
#include "formula/Marume.h"
#include "formula/rules/ItemCodes.h"
#include "formula/rules/ZairyoMarume.h"
#include "foundation/Labels.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/NumberEntry.h"
#include "foundation/SheetKinds.h"
#include "foundation/TreeRecords.h"
#include "tablesheets/references/ZryRef.h"

#include <QScopeGuard>

namespace zq::unitprice {

namespace {

QString L(const char *text)
{
    return QString::fromUtf8(text);
}

// 掘削, 床掘, 路体盛土, 路床盛土, 埋戻し, 盛土: the kinds with a soil conversion.
bool IsEarthwork(int sagyo)
{
    // Relies on the values 1 to 6 being contiguous; 0 (対象外) and 9 (残土処理) fall outside, so neither
    // gets soil rates.
    return sagyo >= 1 && sagyo <= 6;
}

// 路体盛土, 路床盛土, 盛土: the kinds whose soil is procured.
bool IsFill(int sagyo)
{
    // No range test is possible here, because 埋戻し (5) lies between two fill kinds but is not one.
    return sagyo == 3 || sagyo == 4 || sagyo == 6;
}

QString DateCaption(const QString &ymd)
{
    // "20240401" becomes "2024/04/01"; a text shorter than eight characters is passed through as
    // it is.
    if (ymd.size() < 8)
        return ymd;
    return ymd.left(4) + u'/' + ymd.mid(4, 2) + u'/' + ymd.mid(6, 2);
}

QString WithoutBlanks(QString text)
{
    return text.remove(u' ').remove(u'\u3000');
}

} // namespace

// ------------------------------------------------------------------ combos and texts

const std::vector<TZryComboEntry> &ZairDistEntries(bool priceSheet)
{
    static const std::vector<TZryComboEntry> price{{L("標準"), 1}, {L("施工単価"), 2}};
    static const std::vector<TZryComboEntry> other{
        {L("標準"), 1}, {L("施工単価"), 2}, {L("積算条件"), 9}};
    // Value 9 is offered on other sheets only. A price row that carries 9 finds no entry and shows
    // the default 1.
    return priceSheet ? price : other;
}

const std::vector<TZryComboEntry> &ZairSagyoEntries()
{
    // The list order is not the value order: 盛土 (6) stands before 埋戻し (5). An index must therefore
    // go through Value and never be stored as the class.
    static const std::vector<TZryComboEntry> e{
        {L("対象外"), 0},   {L("掘削"), 1}, {L("床掘"), 2},   {L("路体盛土"), 3},
        {L("路床盛土"), 4}, {L("盛土"), 6}, {L("埋戻し"), 5}, {L("残土処理"), 9}};
    return e;
}

const std::vector<TZryComboEntry> &ZairDoshituEntries()
{
    static const std::vector<TZryComboEntry> e{
        {L("対象外"), 0},   {L("砂質土及び砂"), 1}, {L("粘性土"), 2},
        {L("レキ質土"), 3}, {L("軟岩Ⅰ"), 4},        {L("軟岩Ⅱ"), 5},
        {L("中硬岩"), 6},   {L("硬岩Ⅰ"), 7},        {L("岩魂・玉石"), 8}};
    return e;
}

const std::vector<TZryComboEntry> &ZairCyotatuEntries()
{
    static const std::vector<TZryComboEntry> e{
        {L("対象外"), 0}, {L("流用土"), 1}, {L("発生土"), 2}, {L("採取土"), 3}, {L("購入土"), 4}};
    return e;
}

const std::vector<TZryComboEntry> &ZairVolExistEntries()
{
    static const std::vector<TZryComboEntry> e{{L("数値で出力"), 0}, {L("有無で出力"), 1}};
    return e;
}

int ComboIndexOf(const std::vector<TZryComboEntry> &entries, int value, int defaultValue)
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].Value == value)
            return int(i);
    // The second search looks for the default itself, so the recursion ends after one step, with 0
    // if even the default is absent. For the price list, value 9 and default 1, the first pass
    // finds nothing and the second returns index 0.
    return value == defaultValue ? 0 : ComboIndexOf(entries, defaultValue, defaultValue);
}

bool IsZairCodeStart(QChar c)
{
    // The match is case-sensitive, which is why both cases are listed. Digits are not in the set,
    // so a code cannot begin with one.
    return QStringView(u"#CDIKLMQRSTVWZcdiklmqrstvwz").contains(c);
}

static bool IsCodeChar(QChar c)
{
    // The limit to ASCII is needed because isLetterOrNumber also accepts full-width digits, kana
    // and kanji.
    return c == u'#' || (c.unicode() < 0x80 && c.isLetterOrNumber());
}

bool ZairCodeKeyAccepted(int position, QChar key)
{
    // Control characters such as backspace (0x08) must pass at every position, or the edit could
    // not be corrected.
    if (key.unicode() < 0x20 || key.unicode() == 0x7F)
        return true;
    return position == 0 ? IsZairCodeStart(key) : IsCodeChar(key);
}

QString NormalizeZairCode(const QString &text)
{
    // "Z-0 1a" becomes "Z01a", while "1Z" becomes empty because its first character is refused;
    // later characters are not tried as a new start.
    if (text.isEmpty() || !IsZairCodeStart(text.at(0)))
        return {};
    QString code(text.at(0));
    for (QChar c : QStringView(text).mid(1))
        if (IsCodeChar(c))
            code += c;
    return code;
}

QString FormatRate(Extended value)
{
    return FormatRoundValue(1, 3, 2, value, QStringLiteral("#0"), 3);
}

QString FormatPrice(Extended value)
{
    return FormatRoundValue(2, 3, 3, value, QStringLiteral("#,##0"), 3);
}

namespace {

// A typed rate or price is read with its exponent ("1e3" is 1000, not 13); one too large to be
// written in digits is refused with a word.
bool TypedValue(const QString &caption, const QString &text, Extended &value)
{
    // Value is filled in even when the number is refused, so callers have to test the result
    // before using it.
    QString typed = text.trimmed();
    value = StrToFloatSafe(typed);
    return StorableNumber(caption, typed, value);
}

} // namespace

// ------------------------------------------------------------------ the database's masters

TZryEditDbMasters::TZryEditDbMasters(TDbZQ &db, const TLsObj &sheet, qint16 systemKubn,
                                     QString jichitaiCode, QString masterDate)
    : m_db(db)
    , m_sheet(sheet)
    , m_systemKubn(systemKubn)
    , m_jichitaiCode(std::move(jichitaiCode))
    , m_masterDate(std::move(masterDate))
    , m_materials(std::make_unique<TTblZAM>(&db))
{
}

// Defined here because the header only forward-declares TTblZAM, and the unique_ptr needs the
// complete type to delete it.
TZryEditDbMasters::~TZryEditDbMasters() = default;

QString TZryEditDbMasters::NewZairCode(bool reserve)
{
    QString code;
    m_db.NewZairCode(m_db.WorkId(), code, reserve);
    return code;
}

std::optional<TZairyoMasterRow> TZryEditDbMasters::FindMaterial(const QString &code)
{
    return FindValidZairyoRow(*m_materials, m_systemKubn, m_jichitaiCode, code, m_masterDate);
}

bool TZryEditDbMasters::ReadRounding(const QString &code, TLsCnvMarume &cnv, TMarume &marume)
{
    return GetZairyoMarume(*m_materials, m_sheet, m_systemKubn, m_jichitaiCode, code, m_masterDate,
                           cnv, marume);
}

// ------------------------------------------------------------------ set-up

void TZryEditModel::Setup(const TZryEditContext &context, IZryEditMasters &masters, TMarume *marume,
                          TLsCnvMarume *cnvMarume, TZryObj *zry)
{
    m_ctx = context;
    m_masters = &masters;
    m_callerMarume = marume;
    m_callerCnv = cnvMarume;
    m_callerZry = zry;
    // From here on edits touch only these copies; a dialog that is dropped without Ok leaves the
    // caller's three records as they were.
    m_marume = *marume;
    m_cnv = *cnvMarume;
    m_zry = *zry;
    m_priceSheet = SheetKindBase(m_ctx.Sheet->LsTyp) == skPriceBreakdown;
    // A row counts as locked only in a revised project (count above 0) and when its own item
    // carries the lock; without an item it is never locked.
    m_locked = m_ctx.KojiUpCount > 0 && m_ctx.Item && m_ctx.Item->ZryLock;
    if (!m_ctx.HasNode)
        m_layout.IconIndex = 49;
    else if (m_priceSheet)
        m_layout.IconIndex = m_ctx.NodeImageIndex;
    else
        m_layout.IconIndex = std::max(0, m_ctx.NodeImageIndex - 49) / 2 * 2 + 49;
    // The order matters: ShowRow reads the price and date panels decided by SetupControls, and
    // SetupCodeButtons reads the code that ShowRow puts into the fields.
    SetupControls();
    ShowRow();
    SetupCodeButtons();
}

void TZryEditModel::SetupControls()
{
    const TZryEditMode mode = m_ctx.Mode;
    AutoSpecialCode = mode == TZryEditMode::AddSpecial;
    m_layout.OkCaption = mode == TZryEditMode::Change ? L("変　更") : L("追　加");
    PriceChanged = false;
    m_layout.Caption =
        (m_priceSheet ? L("単価の") : L("材料の")) + WithoutBlanks(m_layout.OkCaption);
    m_layout.TabCaption = L("材料情報");
    m_layout.CodeCaption = L("材料コード");
    m_layout.SearchCaption = L("材料検索");
    if (SheetKindBase(m_ctx.Sheet->LsTyp) == skUnitQuantityCalc) {
        m_layout.MainPanel = false;
        m_layout.VolExistPanel = !m_ctx.QZQMode;
    }
    // What follows overrides the material captions and panels for price sheets only.
    if (!m_priceSheet)
        return;
    m_layout.TabCaption = L("単価情報");
    m_layout.CodeCaption = L("コ　ー　ド");
    m_layout.SearchCaption = L("単価検索");
    m_layout.VolExistPanel = false;
    m_layout.MasterTexts = false;
    if (mode != TZryEditMode::Change)
        return;
    const QString &code = m_zry.Code;
    // Standard means a code that is neither empty nor special; only such rows can show the price
    // and date panels.
    const bool standard = !code.isEmpty() && !IsSpecialItemCode(code);
    m_layout.MstTankaPanel = m_ctx.DruvoMode == 1 && standard && IsPricedCode(code);
    // In a revised project each standard row shows its price date. Otherwise the date appears only
    // when it differs from the project's master date.
    if (m_ctx.KojiUpCount > 0 && m_ctx.HasNode) {
        m_layout.MstYmdPanel = standard;
        m_layout.OkVisible = !m_locked;
    } else if (m_ctx.HasNode) {
        m_layout.MstYmdPanel = standard && m_zry.mstymd != m_ctx.MasterDate;
    }
}

void TZryEditModel::SetupCodeButtons()
{
    const QString &code = m_fields.Code;
    m_layout.CodeEditable = false;
    // A row being changed keeps its code fixed when the code starts with a character that could
    // not be typed there; an empty code stays open to input.
    if (GyomuKbnClass(m_ctx.SystemKubn) == 201 && m_ctx.RenkeiSP != 1)
        m_layout.CodeEditable =
            m_ctx.Mode != TZryEditMode::Change || code.isEmpty() || IsZairCodeStart(code.at(0));
    m_layout.RefZ = m_layout.RefN = m_layout.RefR = m_layout.IniZ = m_layout.ConvSP = false;
    if (m_priceSheet) {
        m_layout.CodeVisible = false;
        // On a price sheet a special row gets RefR and another row ConvSP, the latter only in
        // change mode; a locked row gets neither.
        if (IsSpecialItemCode(code))
            m_layout.RefR = !m_locked;
        else
            m_layout.ConvSP = m_ctx.Mode == TZryEditMode::Change && !m_locked;
        return;
    }
    // Exactly one button is switched on from here. The conditional expression yields the chosen
    // flag itself, so the assignment sets RefR or RefN directly.
    if (m_ctx.SystemKubn > 100) {
        (GyomuKbnClass(m_ctx.SystemKubn) == 101 && m_ctx.CityVariant ? m_layout.RefR
                                                                     : m_layout.RefN) = true;
    } else if (IsSpecialItemCode(code)) {
        m_layout.RefZ = true;
    } else {
        m_layout.IniZ = true;
    }
}

void TZryEditModel::ShowRow()
{
    m_fields.DName.clear();
    m_fields.DTani.clear();
    if (m_ctx.Mode == TZryEditMode::AddSpecial) {
        TZryObj fresh;
        // The number is only looked up for display; Ok asks again and reserves it, so cancelling
        // uses up no code.
        fresh.Code = m_masters->NewZairCode(false);
        fresh.SagyoFlag = fresh.DoshituFlag = fresh.CyotatuFlag = fresh.VolExistFlag = 0;
        fresh.SansikiChkFlag = fresh.SekRenkeiFlag = fresh.ZairDist = 1;
        fresh.msttnk = 0;
        m_zry = fresh;
    } else if (const auto row = m_masters->FindMaterial(m_zry.Code)) {
        // Only a row newly taken from the master adopts the master's conversion and rounding. A
        // row being changed keeps the settings passed in by the caller.
        if (m_ctx.Mode == TZryEditMode::AddFromMaster) {
            ReadLsCnvMarume(m_cnv, row->ConvertTbl);
            ReadLsMarumeGZ(*m_ctx.Sheet, m_marume, row->TaniMarume);
        }
        m_fields.DName = row->Name;
        m_fields.DTani = row->Tani;
    }
    m_fields.Code = m_zry.Code;
    m_fields.Name = m_zry.Name;
    m_fields.Kika = m_zry.Kika;
    m_fields.Tani = m_zry.Tani;
    // Kept as stored, before the next step maps a value without an entry to the default, because
    // Ok compares the chosen value with this one.
    m_originalDist = m_zry.ZairDist;
    // Going through the entries ensures that the fields hold only values the combos offer: a
    // stored SagyoFlag of 7 would show as 0.
    const auto valueOr = [](const std::vector<TZryComboEntry> &entries, int value, int def) {
        return entries[size_t(ComboIndexOf(entries, value, def))].Value;
    };
    m_fields.Dist = valueOr(ZairDistEntries(m_priceSheet), m_zry.ZairDist, 1);
    m_fields.Sagyo = valueOr(ZairSagyoEntries(), m_zry.SagyoFlag, 0);
    m_fields.Doshitu = valueOr(ZairDoshituEntries(), m_zry.DoshituFlag, 0);
    m_fields.Cyotatu = valueOr(ZairCyotatuEntries(), m_zry.CyotatuFlag, 0);
    m_fields.VolExist = valueOr(ZairVolExistEntries(), m_zry.VolExistFlag, 0);
    m_fields.Doryo = m_zry.DoryoHenkaRitu.trimmed();
    m_fields.Siyo = m_zry.SiyoRitu.trimmed();
    CodeChanged();
    if (m_priceSheet) {
        m_fields.DspMstTanka.clear();
        m_fields.DspMstZenTanka.clear();
        m_fields.MstTanka.clear();
        m_fields.MstYmd.clear();
        if (m_layout.MstTankaPanel && m_ctx.HasNode && m_ctx.Item) {
            m_fields.DspMstTanka = FormatPrice(m_zry.msttnk);
            const QString typed = m_ctx.Item->Tanka[0].InpTnk;
            m_fields.MstTanka = FormatPrice(StrToFloatSafe(typed));
            const QString previous = m_ctx.Item->Tanka[1].InpTnk;
            // The previous price is shown only on a locked row, and only when its text differs
            // from the present one.
            if (m_locked && previous != typed)
                m_fields.DspMstZenTanka =
                    L("（前回 ") + FormatPrice(StrToFloatSafe(previous)) + L("）");
        }
        if (m_layout.MstYmdPanel && m_ctx.HasNode)
            m_fields.MstYmd = DateCaption(m_zry.mstymd);
    }
    // Has to come last, since it clears or completes the values just filled in, such as an empty
    // 土量変化率 of an earthwork row.
    UpdateInputState();
}

// ------------------------------------------------------------------ input state

bool TZryEditModel::EarthworkSagyo() const
{
    return IsEarthwork(m_fields.Sagyo);
}

void TZryEditModel::SetPriceFieldsEmpty()
{
    // Texts and input flags go together, so a row without a price panel keeps no price that could
    // be taken for a typed one.
    m_fields.DspMstTanka.clear();
    m_fields.DspMstZenTanka.clear();
    m_fields.MstTanka.clear();
    m_input.MstTanka = false;
    m_input.BtnMstTanka = false;
}

void TZryEditModel::UpdateInputState()
{
    // Starting from the defaults makes the flags depend on the present fields and context alone,
    // not on the previous call.
    TZryEditInput &in = m_input;
    in = TZryEditInput{};
    const QString &code = m_fields.Code;
    // An empty code is treated as special because ConvertToSpecial leaves the code empty until Ok
    // assigns the new one.
    if (m_priceSheet && (code.isEmpty() || IsSpecialItemCode(code))) {
        if (m_locked) {
            in.Dist = in.Name = in.Kika = in.Tani = false;
            in.UnitFixedList = true;
        } else {
            // The distribution can be chosen only for an existing node that has no children.
            in.Dist = m_ctx.HasNode && !m_ctx.NodeHasChildren;
        }
        m_fields.MstYmd.clear();
        SetPriceFieldsEmpty();
    } else if (m_priceSheet) {
        // For a standard code on a price sheet, name, 規格, unit and distribution take no input.
        in.Dist = in.Name = in.Kika = in.Tani = false;
        if (!m_layout.MstYmdPanel)
            m_fields.MstYmd.clear();
        if (!m_layout.MstTankaPanel) {
            // The price opens for input only on an unlocked row whose item has ISlt 1. A code
            // accepted by IsKikaiCode additionally needs a msttnk of 0.
            SetPriceFieldsEmpty();
        } else if (!m_locked && m_ctx.Item && m_ctx.Item->ISlt == 1 &&
                   (!IsKikaiCode(code) || m_zry.msttnk == 0)) {
            in.MstTanka = in.BtnMstTanka = true;
        }
    }
    // The lock closes the class fields on price sheets only; on other sheets they stay open even
    // for a locked row.
    const bool classLock = m_priceSheet && m_locked;
    in.Sagyo = !classLock;
    // The classes are settled before the rates below, because the default 土量変化率 is looked up with
    // both Sagyo and Doshitu.
    if (m_fields.Sagyo == 0) {
        m_fields.Doshitu = 0;
        in.Doshitu = false;
    } else {
        in.Doshitu = !classLock;
    }
    // Leaving the fill kinds drops the procurement class: changing 盛土 (6) to 掘削 (1) resets 購入土 (4)
    // to 0.
    if (IsFill(m_fields.Sagyo)) {
        in.Cyotatu = !classLock;
    } else {
        m_fields.Cyotatu = 0;
        in.Cyotatu = false;
    }
    if (EarthworkSagyo()) {
        in.Doryo = in.Siyo = !classLock;
        // Only an empty rate receives the default for the classes; a rate already present is
        // merely reformatted. SagyoChanged depends on this difference.
        m_fields.Doryo = m_fields.Doryo.isEmpty()
                             ? GetDokoDoryoRate(m_fields.Sagyo, m_fields.Doshitu)
                             : FormatRate(StrToFloatSafe(m_fields.Doryo));
        m_fields.Siyo =
            m_fields.Siyo.isEmpty() ? L("1.000") : FormatRate(StrToFloatSafe(m_fields.Siyo));
    } else {
        m_fields.Doryo.clear();
        m_fields.Siyo.clear();
        in.Doryo = in.Siyo = false;
    }
}

// ------------------------------------------------------------------ field events

void TZryEditModel::CodeChanged()
{
    m_fields.CodeView = ItemSystemLabel(m_fields.Code, m_ctx.Sheet->LsTyp);
}

void TZryEditModel::ApplyPreset(const TZryEditPreset &preset)
{
    // Without ending automatic numbering, Ok would replace the preset code with a new one.
    if (preset.Code) {
        AutoSpecialCode = false;
        m_fields.Code = *preset.Code;
        CodeChanged();
    }
    // Whether the optional is set decides, not whether its text is empty: a preset holding an
    // empty string clears the field.
    for (const auto &[value, field] :
         {std::pair{&preset.Name, &m_fields.Name}, std::pair{&preset.Kika, &m_fields.Kika},
          std::pair{&preset.Tani, &m_fields.Tani}})
        if (*value)
            *field = **value;
}

bool TZryEditModel::CodeKeyPress(int position, QChar key)
{
    if (!ZairCodeKeyAccepted(position, key))
        return false;
    // Characters below 0x20 are accepted without ending automatic numbering; only a key from 0x20
    // upwards does that.
    if (key.unicode() >= 0x20)
        AutoSpecialCode = false;
    return true;
}

void TZryEditModel::CodeExit()
{
    // The key check sees single keys only. Deleting the first character of "Z12" leaves "12",
    // which is turned into an empty code here.
    m_fields.Code = NormalizeZairCode(m_fields.Code);
    CodeChanged();
}

void TZryEditModel::SagyoChanged()
{
    // The rate is replaced first, because UpdateInputState would keep the old class's rate as if
    // it had been typed.
    DoshituChanged();
    UpdateInputState();
}

void TZryEditModel::DoshituChanged()
{
    // Overwrites a typed rate as well, since it belonged to the former class; 使用率 is left alone.
    if (EarthworkSagyo())
        m_fields.Doryo = GetDokoDoryoRate(m_fields.Sagyo, m_fields.Doshitu);
}

void TZryEditModel::DoryoExit()
{
    Extended rate = 0;
    // An empty text is tested first and never reaches TypedValue, so it returns to the default
    // without a refusal. A refused number ends at the same default.
    m_fields.Doryo = m_fields.Doryo.trimmed().isEmpty() ||
                             !TypedValue(QStringLiteral("土量変化率"), m_fields.Doryo, rate)
                         ? GetDokoDoryoRate(m_fields.Sagyo, m_fields.Doshitu)
                         : FormatRate(rate);
}

void TZryEditModel::SiyoExit()
{
    // A disabled 使用率 has been emptied on purpose; without this check, leaving the field would put
    // "1.000" back.
    if (!m_input.Siyo)
        return;
    if (m_fields.Siyo.trimmed().isEmpty()) {
        m_fields.Siyo = L("1.000");
        return;
    }
    // The rate is held between 0 and 1: 1.5 becomes 1, -0.2 becomes 0 and 0.85 stays.
    const Extended v = NumberTextValue(m_fields.Siyo.trimmed());
    m_fields.Siyo = FormatRate(v >= 0 ? std::min<Extended>(v, 1) : 0);
}

void TZryEditModel::MstTankaExit()
{
    // An empty price stays empty; only a refused one falls back to the item's price.
    if (m_fields.MstTanka.trimmed().isEmpty())
        return;
    Extended price = 0;
    if (TypedValue(QStringLiteral("マスタ単価"), m_fields.MstTanka, price))
        m_fields.MstTanka = FormatPrice(price);
    else // the price the row has
        m_fields.MstTanka =
            m_ctx.Item ? FormatPrice(StrToFloatSafe(m_ctx.Item->Tanka[0].InpTnk)) : QString();
}

void TZryEditModel::ShowPicked(const TZryObj &picked)
{
    // The picked code is not taken over: the code field and automatic numbering stay as they are.
    m_fields.Name = picked.Name;
    m_fields.Kika = picked.Kika;
    m_fields.Tani = picked.Tani;
    const auto valueOr = [](const std::vector<TZryComboEntry> &entries, int value, int def) {
        return entries[size_t(ComboIndexOf(entries, value, def))].Value;
    };
    // A distribution closed to input must not change through a picked material either.
    if (m_input.Dist)
        m_fields.Dist = valueOr(ZairDistEntries(m_priceSheet), picked.ZairDist, 1);
    m_fields.Sagyo = valueOr(ZairSagyoEntries(), picked.SagyoFlag, 0);
    m_fields.Doshitu = valueOr(ZairDoshituEntries(), picked.DoshituFlag, 0);
    m_fields.Cyotatu = valueOr(ZairCyotatuEntries(), picked.CyotatuFlag, 0);
    m_fields.Doryo = picked.DoryoHenkaRitu.trimmed();
    m_fields.Siyo = picked.SiyoRitu.trimmed();
    m_fields.VolExist = valueOr(ZairVolExistEntries(), picked.VolExistFlag, 0);
    // Completes what was picked: empty rates of an earthwork class get their defaults, and classes
    // that do not fit the work kind are reset.
    UpdateInputState();
}

void TZryEditModel::ReadMaterialRounding(const QString &code)
{
    m_masters->ReadRounding(code, m_cnv, m_marume);
    // These settings have to follow ReadRounding, which would otherwise overwrite them with the
    // material's own rule.
    if (m_ctx.Lv6SaibLink) {
        m_cnv.FollowTree = 1;
        m_cnv.DigitShift = qint16(m_ctx.Lv6LinkMode);
    }
}

void TZryEditModel::FieldsToWorking()
{
    // Only members that have a field are replaced; others, such as msttnk, mstymd and PerSury,
    // keep their working values.
    m_zry.Code = m_fields.Code;
    m_zry.Name = m_fields.Name;
    m_zry.Kika = m_fields.Kika;
    m_zry.Tani = m_fields.Tani;
    m_zry.SagyoFlag = m_fields.Sagyo;
    m_zry.DoshituFlag = m_fields.Doshitu;
    m_zry.CyotatuFlag = m_fields.Cyotatu;
    m_zry.VolExistFlag = m_fields.VolExist;
    m_zry.DoryoHenkaRitu = m_fields.Doryo.trimmed();
    m_zry.SiyoRitu = m_fields.Siyo.trimmed();
    m_zry.ZairDist = m_fields.Dist;
}

TFYTankaItem TZryEditModel::PriceRequest() const
{
    TFYTankaItem request;
    request.Code = m_fields.Code;
    // With the date panel the row's own date is asked for, "2024/04/01" going back to "20240401";
    // otherwise the project's master date is used. The slashes are removed from a copy, as the
    // method must not alter the field.
    request.Ymd = m_layout.MstYmdPanel ? QString(m_fields.MstYmd).remove(u'/') : m_ctx.MasterDate;
    request.Name = m_fields.Name;
    request.Kika = m_fields.Kika;
    request.Tani = m_fields.Tani;
    return request;
}

void TZryEditModel::PriceChosen(Extended price)
{
    // Passing through MstTankaExit gives a chosen price the same check and format as a typed one.
    m_fields.MstTanka = FloatToPlainStr(price);
    MstTankaExit();
}

void TZryEditModel::ConvertToSpecial()
{
    // The flag is what lets the emptied code pass the check in Ok; typing a printable key
    // afterwards ends it again.
    AutoSpecialCode = true;
    m_fields.Code.clear();
}

// ------------------------------------------------------------------ OK

std::optional<TZryEditModel::TCheckFailure> TZryEditModel::Ok()
{
    // A row turned special gets its code below, so only a typed code can be missing.
    if (m_fields.Code.isEmpty() && !AutoSpecialCode)
        return TCheckFailure{m_priceSheet ? L("コードは必ず入力してください。")
                                          : L("材料コードは必ず入力してください。"),
                             QStringLiteral("code")};
    // Both checks stand before the first write, so a failure leaves the working row and the
    // caller's records unchanged.
    if (m_fields.Name.isEmpty())
        return TCheckFailure{m_priceSheet ? L("名称は必ず入力してください。")
                                          : L("材料名は必ず入力してください。"),
                             QStringLiteral("name")};
    const QString typedCode = m_fields.Code;
    FieldsToWorking();
    // The new code is reserved only after the checks have passed, so a refused OK uses up no
    // number.
    m_zry.Code = AutoSpecialCode ? m_masters->NewZairCode(true) : typedCode;
    if (m_priceSheet) {
        // An unchanged distribution keeps its per-unit values. A change to 施工単価 (2) starts them at
        // "1" and "1.000", and a change to anything else empties them.
        if (m_fields.Dist != m_originalDist) {
            const bool perUnit = m_fields.Dist == 2;
            m_zry.PerAnsr = perUnit ? L("1") : QString();
            m_zry.PerSury = perUnit ? L("1.000") : QString();
        }
        TSbtItem *item = m_ctx.Item;
        if (m_layout.MstTankaPanel && !AutoSpecialCode && item && item->ISlt == 1 && !m_locked) {
            const Extended typed = StrToFloatSafe(m_fields.MstTanka);
            // Numbers are compared rather than texts, so formatting alone does not mark the price
            // as changed. A real change goes straight into the node's item, not into a working
            // copy.
            if (!FloatEquals(typed, StrToFloatSafe(item->Tanka[0].InpTnk))) {
                item->Tanka[0].InpTnk = FloatToPlainStr(typed);
                PriceChanged = true;
            }
        }
    }
    *m_callerZry = m_zry;
    *m_callerCnv = m_cnv;
    *m_callerMarume = m_marume;
    return std::nullopt;
}

} // namespace zq::unitprice

namespace zq::unitprice {

void ReadZryEditProject(TDbZQ &db, TZryEditContext &context)
{
    const TZryRefDesign design = ReadZryRefDesign(db);
    context.SystemKubn = qint16(design.SystemKubn);
    context.JichitaiCode = design.JichitaiCode;
    context.MasterDate = design.Date;
    db.OpenWorkTables();
    // Set up right after opening, so the work tables are closed on every way out, including an
    // exception while the count is read.
    const auto close = qScopeGuard([&db] { db.CloseWorkTables(); });
    context.KojiUpCount =
        db.TblATW->GetSmallint(db.TblATW->IndexOfField(QStringLiteral("KOJIUPCOUNT")));
}

} // namespace zq::unitprice
