#pragma once
// Level rounding settings without their window: how the quantity of one tree item, or of several
// at once, is rounded where it is summarised (TMarume) and converted into another unit by ranges
// (TTrCnvMarume). With several items a field that differs is shown empty and each item keeps its
// own value unless the user sets it: kinds 0 and digit code -900 stand for "keep", and ten apply
// flags do the same for the fields compared as text or flag.
#include "mainwindow/TrEdit.h"

#include <array>
#include <optional>
#include <vector>

namespace zq {

class TMyFieldAccess;
class TMemTRW;

// The fields with an apply flag.
enum TMarumeApply {
    maUnit,
    maActive,
    maCnvUnit,
    maBase,
    maLower1,
    maLower2,
    maLower3,
    maUpper1,
    maUpper2,
    maUpper3,
    maCount
};

// The kind and digit combos of the dialog, in the order of the controls.
enum TMarumeCombo {
    mcTrd,  // converted value
    mcArd1, // ranges 1-3
    mcArd2,
    mcArd3,
    mcOrd,  // その他
    mcArd,  // target 1: the summary quantity
    mcSrd,  // target 2: the calculation-sheet quantity
    mcErd1, // target 4: the quantity per unit
    mcErd2, // list target 1: the quantity statement
    mcErd3, // target 5: the formula result
    mcCount
};

struct TMarumeRule
{
    uint8_t Kind = 0; // 0: none chosen
    int32_t Digits = kDigitsUnchanged;
};

// What the controls show.
struct TMarumeMsValues
{
    bool Convert = false;
    QString Unit;
    QString Base;
    std::array<QString, 3> Lower;
    std::array<QString, 2> Upper;
    std::array<TMarumeRule, mcCount> Rules;
};

// The kinds a combo offers (1-3, or 1-6 for the ranges and その他).
QList<int> MarumeKinds(TMarumeCombo combo);
// The digit codes a combo offers for Kind: "有効数位１桁" (-901) is left out for the kinds on
// units of five.
QList<int32_t> MarumeDigits(TMarumeCombo combo, uint8_t kind);

// One item of the calling editor: its record, its tree row and its two rounding records.
struct TMarumeTarget
{
    TTrObj *Obj = nullptr;
    TMyFieldAccess *Row = nullptr;
    TMarume *Marume = nullptr;
    TTrCnvMarume *Cnv = nullptr;
};

class TMarumeMs
{
public:
    TMarumeMs();
    ~TMarumeMs();

    // ---- the callers' protocol
    void SetAllCommon();
    void MergeNode(const TTrObj &obj, TMyFieldAccess &buffer, const TMarume &item, TMarume &dialog,
                   const TTrCnvMarume &itemCnv, TTrCnvMarume &dialogCnv, TMyFieldAccess &itemRow);
    void Setup(TMyFieldAccess &buffer, const TLsObj &sheet, bool several, TMarume &dialog,
               TTrCnvMarume &dialogCnv, bool flagsPrepared);
    // Whether the item's calculation-sheet rounding (target 2) changed.
    bool ApplyToNode(const TTrObj &obj, TMyFieldAccess &buffer, TMarume &item,
                     const TMarume &dialog, TTrCnvMarume &itemCnv, const TTrCnvMarume &dialogCnv,
                     TMyFieldAccess &itemRow);

    // ---- shown values and the change handlers
    TMarumeMsValues V;
    bool ApplyFlag(TMarumeApply flag) const { return m_apply[flag]; }
    // The user changed a field with an apply flag.
    void Changed(TMarumeApply flag);
    // A kind combo changed: the digits follow the kind's list.
    void KindChanged(TMarumeCombo combo);
    void ShowRounding();
    bool Several() const { return m_several; }
    bool LumpSum() const;

    // ---- look
    QString InfoCaption() const;
    QString Name() const;
    QString Kika() const;
    QString Tani() const;
    QString Quantity() const;
    bool DetailRowsShown() const;  // 計算書: 当り数量の数位, 数量調書, 算式結果
    bool PerUnitRowsShown() const; // 当り数量の数位 and 数量調書
    bool InfoQuantityShown() const;
    bool UpdButtonShown() const { return !m_several; }
    QString UpdButtonCaption() const;

    // ---- OK: the question, the base check and the store; false leaves the dialog open.
    // Raises EZQError for a conversion base below 1.
    bool Ok();
    // The master values of the one item (BtnMarumeUpd); true when they were shown.
    bool MasterValues(ITreeMasterDialogs &dialogs, const TTrEditDesign &design, TDbZQ &db);

private:
    void StoreRounding();

    std::array<bool, maCount> m_apply{};
    TMyFieldAccess *m_buffer = nullptr;
    TLsObj m_sheet;
    bool m_several = false;
    TMarume *m_marume = nullptr;
    TTrCnvMarume *m_cnv = nullptr;
    TMarumeItem m_shownA; // target 1 as it stood at set-up
    TMarumeRule m_srdAtSetup;
};

// The callers' protocol over a list of items: the first item's row in a buffer and its records in
// the dialog's, the others merged. Run opens the dialog (Show returns true for OK) and applies
// to every item; the indexes of the items to recalculate, or nothing when cancelled.
class TMarumeMsRun
{
public:
    TMarumeMsRun(const TLsObj &sheet, std::vector<TMarumeTarget> items);
    ~TMarumeMsRun();
    TMarumeMs &Form() { return m_form; }
    std::optional<std::vector<int>> Run(const std::function<bool(TMarumeMs &form)> &show);

private:
    TMarumeMs m_form;
    TLsObj m_sheet;
    std::vector<TMarumeTarget> m_items;
    std::unique_ptr<TMemTRW> m_buffer;
    TMarume m_marume;
    TTrCnvMarume m_cnv;
};

} // namespace zq
