#pragma once
// One 細別 item of a formula sheet (TSbtItem) with its record copies, roundings, material data,
// stored body and rows, and the sheet's list of items (TSbtList), which also writes an item
// into the clipboard's item payload and reads one back.
#include "calcsheets/RowList.h"
#include "database/RowBuffers.h"
#include "formula/Marume.h"
#include "formula/rules/CorrectionRules.h"
#include "foundation/XMLTag.h"

#include <array>
#include <memory>

namespace zq {
class TVstNode;
struct TLsObj;
} // namespace zq

namespace zq::calcsheets {

// The result of an item's last evaluation.
struct TErrInfo
{
    qint32 RowError = 0; // the first non-zero result of a row
    qint32 QuantityError = 0;
    qint32 CheckCode = 0; // set by descendants (the unit-price sheet's condition checks)
    qint32 FurtherCode = 0;
    quint8 Flag = 0;
    TRowItem *ErrorRow = nullptr;
    qint32 ShownCode = 0;
    QString Message;
};

// The code and text an embedded sheet that is incomplete gives its row.
constexpr qint32 kIncompleteSheetError = -1000;
QString IncompleteSheetText(); // "計算書未完成"
// The code an item stored with calculation errors carries from its load until it is evaluated.
constexpr qint32 kStoredItemError = -1001;

// The material data of an item (the unit-price sheets'): the "Sub" group of the item payload.
struct TMaterialData
{
    QString Code, Name, Kika, Tani, PerAnsr, PerSury;
    qint32 SagyoFlag = 0, DoshituFlag = 0, CyotatuFlag = 0, VolExistFlag = 0;
    QString DoryoHenkaRitu, SiyoRitu;
    qint32 SansikiChkFlag = 1, SekRenkeiFlag = 1, ZairDist = 1;
    QString kanrihikbn, hoseitaiflg, ZenkPerSury, KikaiHosei01;
    Extended msttnk = 0;
    QString mstken, mstcik, mstymd;
};
// The name the material searches give the record they fill.
using TZryObj = TMaterialData;

// The figures of a unit-price block, in their stored order: five display figures, two
// calculated sums, then the header item's twenty overhead figures.
enum TDruvoValue : int {
    dvDspSur = 0,
    dvDspTnk,
    dvDspTnks,
    dvDspKin,
    dvDspKins,
    dvCldSumKin,
    dvCldSumKins,
    dvHeadRitsuK,
    dvHeadRitsuG,
    dvHeadRitsuI,
    dvHeadTaisyoKJ,
    dvHeadTaisyoKS,
    dvHeadTaisyoGJ,
    dvHeadTaisyoGS,
    dvHeadTaisyoIJ,
    dvHeadHitaisyoKJ,
    dvHeadHitaisyoKS,
    dvHeadHitaisyoGJ,
    dvHeadHitaisyoGS,
    dvHeadHitaisyoIJ,
    dvHeadTaisyoK,
    dvHeadTaisyoG,
    dvHeadTaisyoI,
    dvHeadKinK,
    dvHeadKinG,
    dvHeadKinI,
    dvHeadKSumKin,
    dvValueCount,
    dvItemValueCount = dvHeadRitsuK, // an item row keeps only the figures before the header's
};
// "%dspsur" ...
QString DruvoValueName(int value);
// The nine management-cost classes: "", "0", "1", "2", "5", "7", "9", "P", "T".
inline constexpr int kKanrihiClassCount = 9;
QString KanrihiClassCode(int index);

// A unit-price block of an item ("%blktankakeiyaku", "%blztankakeiyaku"): the typed price and
// the price sheet's figures, with two management-cost tallies of nine classes.
struct TDruvoItem
{
    QString InpTnk;
    std::array<Extended, dvValueCount> Values{};
    std::array<Extended, kKanrihiClassCount> Kanrihi{};
    std::array<Extended, kKanrihiClassCount> KanrihiS{};
    Extended &operator[](TDruvoValue v) { return Values[size_t(v)]; }
    Extended operator[](TDruvoValue v) const { return Values[size_t(v)]; }
};
// The block Name below Node: "%inptnk", the first Count figures and both class tallies, which
// are emptied first and keep only the classes that are not zero.
void WriteDruvoBlock(TXMLTag &xml, TXMLNode *node, const TDruvoItem &p, const QString &name,
                     int count = dvValueCount);
// Absent keys read as 0 (the text as empty); figures from Count on are left as they are.
void ReadDruvoBlock(const TXMLTag &xml, TXMLNode *node, TDruvoItem &p, const QString &name,
                    int count = dvValueCount);

class TSbtItem
{
public:
    TSbtItem();
    ~TSbtItem();
    TSbtItem(const TSbtItem &) = delete;
    TSbtItem &operator=(const TSbtItem &) = delete;

    bool Entry = false;
    TVstNode *Node = nullptr; // the item's node in the 細別 tree
    TMemTRW TreeRows;
    TMemCLW CalcRows;
    TMemTLW UnitRows;
    TMarume Marume;
    TTrCnvMarume TrCnvMarume;
    TLsCnvMarume LsCnvMarume;
    qint32 TreeNo = 0; // TREENO of the item's tree row
    qint32 RowNo = 0;  // CALCLISTNO or TANSLISTNO of the item's own row
    TMaterialData Sub;
    quint8 SaibFlag = 1; // the item carries its own quantity
    quint8 ISltOrg = 1;
    quint8 ISlt = 1;
    qint32 KonkVolExist = 0;
    qint32 ZenkVolExist = 0;
    quint8 KosnFlag = 0;
    QString Tekiyo;
    TXMLTag Body;   // holds "%blcalc" and "%blcalc_old"; its root always exists
    QString Answer; // the quantity variable (変数または実数)
    QString Sryo;
    QString SryoCyos;
    QString ZenkSryo1, ZenkSryo2;
    QString BugaKikaBng, EDA, SEKIKOUBUNRUI;
    QString SEKITAIKECK = QStringLiteral("9");
    TErrInfo Err;
    // The row objects of the item's formula editor (its object list); made with the editor.
    std::unique_ptr<TObjList> Objects;
    qint32 WrittenRows = 0; // rows of kinds 2 to 6 the last store wrote
    bool RowsRead = false;  // the rows were read from the body (or built by the editor)
    TRowList Rows;          // the current rows, rebuilt from the editor before each evaluation
    TRowList OldRows;       // read from "%blcalc_old"
    quint8 PrintFlag = 0;
    QString StartDate, DateText;
    std::array<TDruvoItem, 2> Tanka; // "%blktankakeiyaku", "%blztankakeiyaku"
    bool ZryLock = false;
    TFKomkItem Komk;              // "%blst_data"
    QString WorkText1, WorkText2; // cleared on creation and on transfer
};

class TSbtList : public TListObject<TSbtItem>
{
public:
    // A new item with the defaults, appended.
    TSbtItem *AddNew() override;

    // Writes the item payload onto Node. Sheet gives the kind ("LsTyp"), the rounding tags and
    // whether the unit-price blocks go with it (a 代価表 or no kind).
    static void WriteItemXML(TXMLTag &xml, TXMLNode *node, TSbtItem &item, const TLsObj *sheet);
    // Fills a new item from Node and returns the payload's kind code, so that the caller can
    // refuse items of another kind. The item has no keys: tree number, row number and every
    // record's key are 0.
    static QString ReadItemXML(const TXMLTag &xml, TXMLNode *node, TSbtItem &item,
                               const TLsObj *sheet);
};

} // namespace zq::calcsheets
