#pragma once
// The tree item editor without its window: adds a special item at a chosen level and position,
// or changes an item's name, size and grade (規格), unit, summary text, classes and rates. It holds
// the level and panel rules, the work-class dependants, the quote from the master and the stores
// into the tree row; the dialog shows and edits its values.
#include "database/MasterLookups.h"
#include "formula/Marume.h"
#include "foundation/TreeRecords.h"
#include "foundation/ZQTypes.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

namespace zq {

class TDbZQ;
class TVstDisp;
class TVstNode;
class TMyFieldAccess;

// A tree-row flag (FLAG position 13, numbered from 0) that only the tree dialogs use.
inline constexpr int trfSimDelete = 12; // シミュレーションで削除

// What the editors need of the open design.
struct TTrEditDesign
{
    bool CostLinked = false;
    bool QZQMode = false; // the ホルテナ edition
    int RevisionCount = 0;
    TDesignMasterKey Master; // master date, system, municipality and business category
};
// The open design's values (raises without an open work).
TTrEditDesign ReadTrEditDesign(TDbZQ &db, bool qzqMode);

// One entry of a classification list: its text and stored code.
struct TTrEditChoice
{
    QString Text;
    int Code = 0;
};
enum class TTrEditList { SagyoKbn, DoshituKbn, CyotatuKbn, VolExistFlag, VolExist, OnOff };
const std::vector<TTrEditChoice> &TrEditChoices(TTrEditList list);

// The levels an addition offers from an anchor of Level (-1 and 0: the design and 事業区分).
struct TTrAddLevels
{
    int Same = 0;
    int Child = 1;
    bool SameOffered = false;
    bool ChildOffered = true;
    bool ChildChosen = true;
};
TTrAddLevels TrEditAddLevels(bool costLinked, int syukeiKind, int level);

// The optional panels shown for an item of a level.
struct TTrEditPanels
{
    bool UnitReadOnly = true; // the unit as text instead of the list
    bool SaibFlag = false;
    bool SDelFlag = false;
    bool SagyoKbn = false;
    bool DoshituKbn = false;
    bool CyotatuKbn = false;
    bool DoryoHenkaRitu = false;
    bool SiyoRitu = false;
    bool VolExistFlag = false;
    bool VolExist = false;
};
// SheetGroup: the group of the 種別 above the item; UnitLocked: a cost-linked revised design
// whose node is updated.
TTrEditPanels TrEditPanels(int level, int sheetGroup, bool unitLocked);

// Read-only and enabled states of the controls for the chosen level.
struct TTrEditStates
{
    bool RefShown = true;
    QString RefCaption;
    bool NameReadOnly = false; // name and size and grade; the master's name label hidden
    bool TekiyoReadOnly = false;
    bool FlagsReadOnly = false; // 総括表に集計 and シミュレーションで削除
    bool UnitEnabled = true;
    bool DoshituEnabled = true;
    bool CyotatuEnabled = true;
    bool RatesEditable = true;
};

// The values shown in the dialog; a class code of -1 has no entry chosen.
struct TTrEditValues
{
    QString MsyoCode;
    QString MsyoName;
    QString MsyoKika;
    QString MsyoTani;
    QString Tekiyo;
    int SaibFlag = 1;
    int SDelFlag = 0;
    int SagyoKbn = 0;
    int DoshituKbn = 0;
    int CyotatuKbn = 0;
    int VolExistFlag = 0;
    int VolExist = 0;
    QString DoryoHenkaRitu;
    QString SiyoRitu;
    QString KonkNum;
    QString ZenkNum;
    QString ZougenNum;
    QString MasterName; // the master's name and unit, for comparison
    QString MasterTani;
};

// The fields a quote or a restore takes: 名称, 規格, 単位, 設定区分, 丸め設定.
using TQuoteChoices = std::array<bool, 5>;
enum TQuoteField { qfName, qfKika, qfTani, qfSettei, qfMarume };

// The master dialogs that the tree dialogs call.
class ITreeMasterDialogs
{
public:
    virtual ~ITreeMasterDialogs() = default;
    // The hierarchy master in quote mode: the user picks one master item of Item's level. On
    // true Item holds its names code, a copy of its calculation text and its business
    // category, and Choices (when given) the fields chosen.
    virtual bool QuoteFromMaster(TTrObj &item, TQuoteChoices *choices) = 0;
    // Which fields of an item of Level are restored from the master.
    virtual bool ChooseRestoreFields(TQuoteChoices &choices, int level, TVstNode *node) = 0;
};

// An empty name at OK.
class ETrEditNameMissing : public EZQError
{
public:
    ETrEditNameMissing();
};

// A rate or quantity typed as something other than a number.
class ETrEditBadNumber : public EZQError
{
public:
    using EZQError::EZQError;
};

// The master item of a design node: the tree master valid at the design's date for its system
// and municipality, the item found by code, business category and the path of CalcDoc.
bool FindDesignMasterItem(TDbZQ &db, const TDesignMasterKey &design, const QString &code,
                          qint16 category, const TXMLTag *calcDoc, TMstItmTRM &item);

// Rate text with three decimals (half up); false for a text that is not a number.
bool FormatRate3(const QString &text, QString &out);

class TTrEdit
{
public:
    TTrEdit(TVstDisp &view, const TTrEditDesign &design);

    // Mode 1 adds beside or under Node, mode 3 changes Node; Level -1: Node's own level.
    void Setup(TVstNode *node, int mode, int level);
    int Mode() const { return m_mode; }
    TVstNode *Node() const { return m_node; }
    const TTrEditDesign &Design() const { return m_design; }

    // ---- levels and position (add mode)
    const TTrAddLevels &Levels() const { return m_levels; }
    int AddLevel() const;
    // Whether the new item goes under the anchor (first or last child) rather than beside it.
    bool AddsBelow() const;
    // The level radio switched (rdoAddKindClick): Child picks the child level.
    void ChooseLevel(bool child);
    // Second position: "直ぐ下" / "末尾"; else "直ぐ上" / "先頭".
    bool PositionSecond = true;
    QString PositionCaption(bool second) const;
    // Both levels' panels, for sizing the window for the larger.
    TTrEditPanels PanelsFor(int level) const;

    // ---- texts and states
    QString WindowCaption() const;
    QString TabCaption() const;
    QString OkCaption() const;
    const TTrEditPanels &Panels() const { return m_panels; }
    TTrEditStates States() const;
    QString CodeView() const;
    bool Locked() const { return m_locked; }
    QStringList Units;

    // ---- values and their change handlers
    TTrEditValues V;
    void WorkClassChanged();
    void SoilClassChanged();
    // Leaving a rate field; raises ETrEditBadNumber for a text that is not a number (the field
    // then holds the default).
    void ChangeRateLeft();
    void UseRateLeft();
    void UnitChanged();

    // ---- previous-quantity correction (Ctrl+Insert)
    bool CorrectionOffered() const;
    // Asks the question; true when the mode is on.
    bool EnterCorrectionMode();
    bool CorrectionMode() const { return m_correction; }
    // The user's text of the previous quantity, taken once on leaving the field.
    void PrevQuantityEdited() { m_prevEdited = true; }
    void PrevQuantityLeft();

    // ---- master reference or restore (BtnTRMRef)
    bool MasterReference(ITreeMasterDialogs &dialogs);
    bool RoundingQuoted() const { return m_quoted; }
    const QString &RoundingText() const { return m_treeMarume; }
    const QString &ConversionText() const { return m_convertTbl; }

    // ---- OK: CreateSpecial in add mode, EditTree in change mode
    // Raises ETrEditNameMissing for an empty name and stores nothing. An addition runs in one
    // transaction; a failure leaves the tables and the tree as they were.
    void Commit();
    TVstNode *RecalcNode() const { return m_recalcNode; }
    TVstNode *AddedNode() const { return m_added; }
    // Runs inside the addition's transaction after the item's row is complete (tests fail it).
    std::function<void()> AfterStore;

private:
    TDbZQ &Db() const;
    const TTrObj *NodeRecord() const;
    int SheetGroupAbove(int level) const;
    void ApplyLevel(int level);
    void InitNewItem(int level);
    void LoadItem();
    void SettleLoadedClasses();
    void FormatQuantities();
    void ApplyMasterFields(const TMstItmTRM &master, const TTrObj &quoted,
                           const TQuoteChoices &choices, int level);
    void StoreItem(TVstNode *node);
    void AddItem();
    QString DefaultChangeRate() const;
    bool WorkClassRated() const { return V.SagyoKbn >= 1 && V.SagyoKbn <= 6; }

    TVstDisp &m_view;
    TTrEditDesign m_design;
    TVstNode *m_node = nullptr;
    int m_mode = 3;
    int m_level = 0; // the chosen level
    TTrAddLevels m_levels;
    TTrEditPanels m_panels;
    bool m_locked = false;
    bool m_newItem = false;
    bool m_correction = false;
    bool m_prevEdited = false;
    bool m_quoted = false;
    qint16 m_std = 0;
    qint16 m_spc = 0;
    QString m_msyoCodeSeq;
    QString m_convertTbl;
    QString m_treeMarume;
    QString m_treeSansiki;
    TMarume m_marume;
    TFTrDruvoItem m_syukei;
    QString m_konkRaw;
    QString m_zenkRaw;
    TVstNode *m_recalcNode = nullptr;
    TVstNode *m_added = nullptr;
};

} // namespace zq
