#pragma once
// The rows of the input-support list: the picked-up tree items of levels 1 to 4 and, below each
// level-4 item with a 代価表, its level-6 estimating elements, with their quantities of this and
// the previous revision, gathered from the open design's work tables; and the one computation of
// the design quantity that the transfer shows and the save stores.
#include "formula/Marume.h"
#include "foundation/ZQTypes.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace zq {

class TVstDisp;
class TVstNode;
class TXMLTag;
struct TUISLConfigObj;

// What an element's design quantity is computed from.
struct TElementPlanSource
{
    TLsCnvMarume Cnv;     // the row's own conversion (CONVERTTBL)
    TMarume Rounding;     // the row's own rounding (TANSLISTMARUME)
    TTrCnvMarume ItemCnv; // its level-4 item's conversion
    uint8_t ItemSumKind = 1;
    int32_t ItemSumDigits = 3;
    QString Unit;          // "%unt"
    Extended Calc = 0;     // TANSLISTNUM1
    Extended PlanPrev = 0; // ZENKTANSPLANNUM
};

// A design quantity with the rounding it is shown with, and the conversion record to store.
struct TPlanFigure
{
    Extended Value = 0;
    uint8_t Kind = 1;
    int32_t Digits = 3;
    TLsCnvMarume Cnv;
};

// The design quantity of an element: the calculated quantity converted; in a changed design the
// previous design quantity while the calculated one counts as unchanged; rounded as shown; a
// lump sum ("式") 1 when not zero. With CopyRounding the conversion takes the row's total rounding.
TPlanFigure ElementPlan(const TElementPlanSource &source, bool changedDesign, bool copyRounding);

class TTblTLW;
struct TLsObj;
struct TSupObj;
// The source of the design quantity of the current row of Lines, an element of Sheet below Item.
TElementPlanSource ReadElementSource(TTblTLW &lines, const TLsObj &sheet, const TSupObj &item);
// Whether the current row of Lines is a live, picked-up, counted level-6 element; with
// HandedOverOnly it must also be handed over to the estimating system.
bool IsElementRow(TTblTLW &lines, bool handedOverOnly);

// A quantity of a lump-sum unit is 1 when not zero, shown without decimals.
bool ApplyLumpSum(const QString &unit, Extended &value, uint8_t &kind, int32_t &digits);

// What a listed item shows: its names and its quantities with their roundings.
struct TSupItemValues
{
    qint32 TreeNo = 0;
    qint32 Level = -1; // 1-4 tree items, 5 elements
    QString Code;
    QString Name;
    QString Spec;
    QString Unit;
    QString Remarks;
    Extended CalcNow = 0;
    Extended CalcPrev = 0;
    uint8_t CalcMethod = 1;
    int32_t CalcDigits = 3;
    Extended PlanNow = 0;
    uint8_t PlanMethod = 1;
    int32_t PlanDigits = 3;
    Extended PlanPrev = 0;
    uint8_t PlanPrevMethod = 1;
    int32_t PlanPrevDigits = 3;
};

struct TSupObj : TSupItemValues
{
    QString TaikeiCheck;
    qint16 Special = 0;
    QString SheetKind;
    qint32 SheetNo = 0;
    QString PerUnit;
    uint8_t PerUnitMethod = 1;
    int32_t PerUnitDigits = 3;
    bool SameCategory = false;
    QString CopyPath;
    QString SSNow;
    QString SSPrev;
    TTrCnvMarume TrCnv;
    TLsCnvMarume LsCnv;
    uint8_t SumMethod = 1;
    int32_t SumDigits = 3;
    TMarume Marume;
    bool HasInpPlan = false;
    bool HasRenPlan = false;
    QString Contents;
    qint16 ElementFlag = 1;
    TElementPlanSource PlanSource; // elements only

    bool IsElement() const { return Level == 5; }
    // The design quantity was entered by hand or taken over from the estimating system.
    bool PlanFixed() const { return HasInpPlan || HasRenPlan; }
};
using TSupRowList = std::vector<std::unique_ptr<TSupObj>>;

// What the list shows of the design itself.
struct TUISLDesign
{
    int RevisionCount = 0; // KOJIUPCOUNT: 0 initial design, else a changed one
    QString KenCode;
    int RenkeiKubn = 0;
    int SystemKubn = 0;
    QString KojiName;
    QStringList KojiNameLines; // three lines of at most 40 bytes
    QString KojiJigo;
    QString KojiTisaki;
    QString KojiKubnName;
    QString JichitaiCode;
    QString Nendo; // the year edition of the masters at the design's master date
    bool Changed() const { return RevisionCount >= 1; }
};

// Progress of a long walk.
class IUISLProgress
{
public:
    virtual ~IUISLProgress() = default;
    virtual void Start(int maximum) = 0;
    virtual void Step() = 0;
};

// Lines of at most Width CP932 bytes, never splitting a character: CR starts a new line, LF is
// dropped, text beyond the last line is dropped and missing lines are empty.
QStringList WrapBytesLines(const QString &text, int width, int lines);

// Gathers the list's rows from the open design of Tree with the effective settings.
class TSupRowGatherer
{
public:
    TSupRowGatherer(TVstDisp &tree, const TUISLConfigObj &config);
    // Rows in list order; the work tables are closed again, also on failure.
    TSupRowList Gather(IUISLProgress *progress = nullptr);
    const TUISLDesign &Design() const { return m_design; }
    // The tree items alone, without the elements below them.
    void SetItemsOnly(bool value) { m_itemsOnly = value; }

private:
    struct TTables;
    void ReadDesign(TTables &t);
    void AddTreeItem(TTables &t, TVstNode *node, TSupRowList &rows);
    void AddElements(TTables &t, TSupObj &item, TSupRowList &rows);
    void ReadReceived(const TXMLTag *doc, TSupObj &row) const;

    TVstDisp &m_tree;
    const TUISLConfigObj &m_config;
    TUISLDesign m_design;
    bool m_itemsOnly = false;
};

} // namespace zq
