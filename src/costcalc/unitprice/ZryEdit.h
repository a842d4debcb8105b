#pragma once
// The material row editor (材料の追加/変更, 単価の追加/変更) without its window: which panels,
// buttons and captions a row of a sheet kind, mode and revision state gets, the values the
// fields show, which fields take input as the classes change, the checks of the typed code and
// rates, and OK writing the working copies back into the caller's records.
#include "calcsheets/SbtItem.h"
#include "database/MasterLookups.h"
#include "formula/rules/TankaList.h"

#include <optional>
#include <vector>

namespace zq {

class TDbZQ;
class TTblZAM;
struct TLsObj;

namespace unitprice {

using calcsheets::TSbtItem;
using calcsheets::TZryObj;

// A combo entry: its text and the value it carries.
struct TZryComboEntry
{
    QString Text;
    int Value = 0;
};
const std::vector<TZryComboEntry> &ZairDistEntries(bool priceSheet);
const std::vector<TZryComboEntry> &ZairSagyoEntries();
const std::vector<TZryComboEntry> &ZairDoshituEntries();
const std::vector<TZryComboEntry> &ZairCyotatuEntries();
const std::vector<TZryComboEntry> &ZairVolExistEntries();
// The index of the entry carrying Value, else that of Default.
int ComboIndexOf(const std::vector<TZryComboEntry> &entries, int value, int defaultValue);

// The characters a typed material code may begin with.
bool IsZairCodeStart(QChar c);
// Whether a key typed at Position of the code edit is taken (control characters always).
bool ZairCodeKeyAccepted(int position, QChar key);
// The first character when it may begin a code (else an empty code), then only "#", digits
// and ASCII letters of the rest.
QString NormalizeZairCode(const QString &text);
// 土量変化率 and 使用率 as the fields show them: three decimals.
QString FormatRate(Extended value);
// The price fields' text: rounded down, "#,##0" with the decimals that remain.
QString FormatPrice(Extended value);

// What the editor reads of the masters and the work.
class IZryEditMasters
{
public:
    virtual ~IZryEditMasters() = default;
    // A new user code of the work; Reserve keeps it from being given again.
    virtual QString NewZairCode(bool reserve) = 0;
    virtual std::optional<TZairyoMasterRow> FindMaterial(const QString &code) = 0;
    // The material's conversion rule and rounding for the sheet; false when none is valid.
    virtual bool ReadRounding(const QString &code, TLsCnvMarume &cnv, TMarume &marume) = 0;
};

// The masters of Db's open work at its master date.
class TZryEditDbMasters : public IZryEditMasters
{
public:
    TZryEditDbMasters(TDbZQ &db, const TLsObj &sheet, qint16 systemKubn, QString jichitaiCode,
                      QString masterDate);
    ~TZryEditDbMasters() override;
    QString NewZairCode(bool reserve) override;
    std::optional<TZairyoMasterRow> FindMaterial(const QString &code) override;
    bool ReadRounding(const QString &code, TLsCnvMarume &cnv, TMarume &marume) override;

private:
    TDbZQ &m_db;
    const TLsObj &m_sheet;
    qint16 m_systemKubn;
    QString m_jichitaiCode, m_masterDate;
    std::unique_ptr<TTblZAM> m_materials;
};

enum class TZryEditMode { AddFromMaster = 0, AddSpecial = 1, Change = 2 };

// The row's setting: the sheet, the mode, the node's item (none for the cost build-up sheet)
// and the project's values and options.
struct TZryEditContext
{
    const TLsObj *Sheet = nullptr;
    TZryEditMode Mode = TZryEditMode::Change;
    TSbtItem *Item = nullptr; // the node's item; its typed price is changed by OK
    bool HasNode = false;
    bool NodeHasChildren = false;
    int NodeImageIndex = -1;
    qint16 SystemKubn = 0;
    QString JichitaiCode;
    int KojiUpCount = 0;
    QString MasterDate; // "YYYYMMDD"
    int DruvoMode = 0;
    bool QZQMode = false;     // the ホルテナ edition
    bool CityVariant = false; // the ツバロ市 or ヴェスラ市水道局 client variant
    int RenkeiSP = 1;         // the setting "%renkeisp"
    bool Lv6SaibLink = false; // "%basicmarumelv6saiblink"
    int Lv6LinkMode = 1;      // "%basicmarumelv6linkmode"
};

// What the fields show.
struct TZryEditFields
{
    QString Code, CodeView, Name, Kika, Tani, DName, DTani;
    int Dist = 1, Sagyo = 0, Doshitu = 0, Cyotatu = 0, VolExist = 0;
    QString Doryo, Siyo;
    QString DspMstTanka, DspMstZenTanka, MstTanka, MstYmd;
};

// Which fields take input.
struct TZryEditInput
{
    bool Dist = true, Name = true, Kika = true, Tani = true, UnitFixedList = false;
    bool Sagyo = true, Doshitu = true, Cyotatu = true, Doryo = true, Siyo = true;
    bool MstTanka = false, BtnMstTanka = false;
};

// The arrangement SetupControls and SetupCodeButtons decide once.
struct TZryEditLayout
{
    QString Caption, OkCaption, TabCaption, CodeCaption, SearchCaption;
    bool MainPanel = true, VolExistPanel = true, MasterTexts = true;
    bool MstTankaPanel = false, MstYmdPanel = false;
    bool OkVisible = true;
    bool CodeVisible = true, CodeEditable = false;
    bool RefZ = false, RefN = false, RefR = false, IniZ = false, ConvSP = false;
    int IconIndex = 49;
};

// What a caller puts into the fields once the dialog is set up (an empty one leaves its field
// alone); a preset code switches automatic numbering off.
struct TZryEditPreset
{
    std::optional<QString> Code, Name, Kika, Tani;
};

class TZryEditModel
{
public:
    // Copies the caller's records, arranges the dialog and shows the row.
    void Setup(const TZryEditContext &context, IZryEditMasters &masters, TMarume *marume,
               TLsCnvMarume *cnvMarume, TZryObj *zry);

    const TZryEditContext &Context() const { return m_ctx; }
    const TZryEditLayout &Layout() const { return m_layout; }
    const TZryEditInput &Input() const { return m_input; }
    TZryEditFields &Fields() { return m_fields; }
    const TZryObj &Working() const { return m_zry; }
    TZryObj &Working() { return m_zry; }
    TLsCnvMarume &WorkingCnv() { return m_cnv; }
    TMarume &WorkingMarume() { return m_marume; }
    bool PriceSheet() const { return m_priceSheet; }
    bool Locked() const { return m_locked; }

    bool AutoSpecialCode = false;
    bool PriceChanged = false;

    // Re-decides the fields' input after a class change or a fill; fixes dependent values.
    void UpdateInputState();
    void CodeChanged();
    // A key of the code edit: whether it is taken; a taken one ends automatic numbering.
    bool CodeKeyPress(int position, QChar key);
    void CodeExit();
    void SagyoChanged();
    void DoshituChanged();
    void DoryoExit();
    void SiyoExit();
    void MstTankaExit();
    void ApplyPreset(const TZryEditPreset &preset);
    // A material the searches or the reset handed back.
    void ShowPicked(const TZryObj &picked);
    void ReadMaterialRounding(const QString &code);
    // The fields copied into the working record, as the reset dialog takes it.
    void FieldsToWorking();
    // The request of the registered-price reference.
    TFYTankaItem PriceRequest() const;
    void PriceChosen(Extended price);
    // スペシャルに変換 after the user agreed: the row gets a new special code on OK.
    void ConvertToSpecial();
    // The failed check's message and the field ("code" or "name"), or none when the caller's
    // records were written.
    struct TCheckFailure
    {
        QString Message;
        QString Field;
    };
    std::optional<TCheckFailure> Ok();

private:
    void SetupControls();
    void SetupCodeButtons();
    void ShowRow();
    bool EarthworkSagyo() const;
    void SetPriceFieldsEmpty();

    TZryEditContext m_ctx;
    IZryEditMasters *m_masters = nullptr;
    TMarume *m_callerMarume = nullptr;
    TLsCnvMarume *m_callerCnv = nullptr;
    TZryObj *m_callerZry = nullptr;
    TZryObj m_zry;
    TLsCnvMarume m_cnv;
    TMarume m_marume;
    TZryEditFields m_fields;
    TZryEditInput m_input;
    TZryEditLayout m_layout;
    bool m_priceSheet = false;
    bool m_locked = false;
    int m_originalDist = 1;
};

} // namespace unitprice
} // namespace zq

namespace zq::unitprice {
// The project's values of Db's open work: system class, municipality, master date, revision count.
void ReadZryEditProject(TDbZQ &db, TZryEditContext &context);
} // namespace zq::unitprice
