#pragma once
// The batch update of the application date and the construction district (一括更新処理): the
// two project attributes chosen (the prefecture and district lists valid at the date), written
// into the work, and every 代価表 of the tree, or of one subtree, refreshed from the masters for
// them without a window.
#include "formula/rules/ProjectCosts.h"

#include <QString>
#include <QStringList>

namespace zq {
class TDbZQ;
class TVstDisp;
class TVstNode;
struct TLsObj;
} // namespace zq
namespace zq::printouts {
class TSekPaPrnOptList_IKT;
}

namespace zq::unitprice {

// What a run shows while it walks the tree.
class ISekPaIkkatsuProgress
{
public:
    virtual ~ISekPaIkkatsuProgress() = default;
    virtual void Start(int maximum) = 0;
    // The item being processed (empty: cleared).
    virtual void Message(const QString &name) = 0;
    virtual void Step() = 0;
    virtual void Finish() = 0;
};

class TSekPaIkkatsu
{
public:
    explicit TSekPaIkkatsu(TDbZQ &db);

    // Keeps the tree (may be none for reading the names only), the start node (none: the whole
    // tree) and the mode (2: only sheets priced for another date or district, 0: every sheet
    // with rows); reads the project's date and district and fills the lists for them.
    void Setup(TVstDisp *tree, TVstNode *start, int mode);

    // ---- the choice as the dialog shows it
    bool ChangeDate = false;     // 適用年月日 ticked
    bool ChangeDistrict = false; // 施工地区 ticked
    QString Date;                // "YYYY/MM/DD" or empty
    // Prefectures valid at the date: "code：name", KENCODE, CHIKUKENCODE; the selected row.
    QStringList KenTexts, KenCodes, ChikuKenCodes;
    int KenIndex = -1;
    // Districts of the selected prefecture: "code：name", CHIKUCODE; the selected row.
    QStringList ChikuTexts, ChikuCodes;
    int ChikuIndex = -1;
    int KojiUpCount = 0;
    TFSekoChikuItem SetupDistrict; // as the combos showed it after Setup

    // Fills both lists for the date and selects District in them (cleared where not found).
    void ShowDistrict(const TFSekoChikuItem &district);
    // A prefecture chosen: its districts for the date, none selected.
    void SelectKen(int index);
    void SelectChiku(int index);
    // The district of the selected rows (empty codes where nothing is selected).
    TFSekoChikuItem District() const;
    QString KenText() const { return KenTexts.value(KenIndex); }
    QString ChikuText() const { return ChikuTexts.value(ChikuIndex); }
    // A date typed or picked: normalised ("YYYY/MM/DD", empty when it is no date) and, when it
    // changed, the lists filled again for it.
    void SetDate(const QString &text);
    // 施工地区 may be changed: always in the first issue, in a changed design only while the
    // district is incomplete.
    bool DistrictChangeAllowed() const;
    bool StartAllowed() const { return ChangeDate || ChangeDistrict; }

    // The print-out's date and place names.
    void FillPrintList(printouts::TSekPaPrnOptList_IKT &list) const;

    // 開始: the checks, the ticked attributes written into the work, then the sheets refreshed.
    // Raises with the message when a check fails (nothing written).
    void Start(ISekPaIkkatsuProgress &progress);
    // The refresh alone, with the date and district as they stand (the callers that wrote the
    // attributes themselves).
    void UpdateSheets(ISekPaIkkatsuProgress &progress);
    // Whether the 代価表 needs the refresh in this mode (mode 2 also marks it for the
    // recalculation that follows).
    bool SheetNeedsUpdate(TLsObj &sheet);

private:
    void FillKen();
    void FillChiku();
    TDbZQ &m_db;
    TVstDisp *m_tree = nullptr;
    TVstNode *m_start = nullptr;
    int m_mode = 0;
};

} // namespace zq::unitprice
