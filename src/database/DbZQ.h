#pragma once
// The program's one database controller: the registration and login, the free-space and
// version checks, the business category, the settings block of a design, and the life of the
// user's work (the private copy of a design's tables that the program edits).
#include "database/DesignTables.h"
#include "database/FormulaServices.h"
#include "database/GyomuOptions.h"
#include "database/MasterLookups.h"
#include "database/MasterTables.h"
#include "database/MyDb.h"
#include "database/MyMem.h"
#include "database/MyQry.h"
#include "database/ObjectTables.h"
#include "foundation/DBVersions.h"
#include "foundation/TreeRecords.h"
#include "foundation/XMLTag.h"

#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <span>

namespace zq {

class TDbTblTool;
class IWorkTree;
class TDesignNode;
struct TZQRegistry;

// What the controller needs of the tree view that shows a work's tree; the main window
// implements it.
class IDesignTreeView
{
public:
    virtual ~IDesignTreeView() = default;
    // Removes every node (with the undo list and the tree clipboard) and the sheet list's items.
    virtual void ClearTree() = 0;
    // The look of a view with a design open (window colour) or without one (button face).
    virtual void SetDesignLook(bool designOpen) = 0;
    // Adds the node that stands for the design as the last top-level node; it has children.
    virtual void InsertRoot(std::unique_ptr<TTrObj> root) = 0;
    // Fills the sheet list with the top node's sheet entries.
    virtual void ShowRootSheets() = 0;
    // The progress window while a tree loads: shown with its message and maximum, advanced by
    // LoadChildren, hidden after a short pause.
    virtual void ShowProgress(const QString &message, int maximum) = 0;
    virtual void HideProgress() = 0;
    // Loads the nodes below the top node from the work's tree table (open, index 0), in order.
    virtual void LoadChildren(TTblTRW &tree) = 0;
    // Expands the top node (not the nodes below it).
    virtual void ExpandRoot() = 0;
    // The top node is incomplete when it has no children or a selected child is incomplete.
    virtual void UpdateRootMark() = 0;
    // Writes the nodes' checked and expanded states back into the tree table.
    virtual void SaveNodeStates(TTblTRW &tree) = 0;
};

// Shows the business-category choice; true and Code set when a category was chosen.
using TCategoryChooser = std::function<bool(const TGkbnOptions &categories, int32_t preselected,
                                            const QString &cancelCaption, int32_t &code)>;

class TDbZQ : public TMyDb
{
public:
    TDbZQ();
    ~TDbZQ() override;

    QString Alias;
    QString SchemaOwner;
    QString UserName;
    QString Password;
    bool Modified = false;
    // A recalculation run is in progress: editors opened by it skip their interactive work.
    bool ReCalcRunning = false;
    int ReCalcMode = 0;        // the mode of the run in progress, 0 outside runs
    bool ReCalcSelect = false; // the run may clear and re-derive the picked-up signs
    TXMLTag ScratchXml1;
    TXMLTag ScratchXml2;
    TUnitNameCache MsyoTaniList;
    TUnitNameCache ZairTaniList;
    qint16 GyomuKubn = 0;
    TGkbnOptions GyomuOptions;
    TSMstOptions MasterOptions;
    std::unique_ptr<TMyQry> Query;

    // The session user that keys the user's control record (set by PrepareUser).
    QString UserId;
    // The track-work quotation edition: offers the railway business category.
    bool TrackWorkMode = false;
    // The business-category dialog (the main window installs it).
    TCategoryChooser CategoryChooser;
    // The wait window with the busy cursor (the main window installs it): shown with its
    // caption, hidden with an empty one.
    std::function<void(const QString &caption)> WaitWindow;
    // Free space in MB of the drive holding a folder; negative when it cannot be read.
    std::function<double(const QString &folder)> FreeSpaceMB;
    // The rounding, heading and tally services of the formula library (the program installs
    // them at start-up).
    std::unique_ptr<IFormulaServices> FormulaServices;
    // The installed services; raises when none are installed.
    const IFormulaServices &Formula() const;

    // ---- resident tables (created when the session is set up)
    std::unique_ptr<TTblADM> TblADM;
    std::unique_ptr<TTblZAM> TblZAM;
    std::unique_ptr<TTblZRM> TblZRM;
    std::unique_ptr<TTblTAM> TblTAM;
    std::unique_ptr<TTblFGM> TblFGM;
    std::unique_ptr<TTblGYM> TblGYM;
    std::unique_ptr<TTblUSM> TblUSM;
    std::unique_ptr<TTblTKM> TblTKM;
    std::unique_ptr<TTblTNK> TblTNK;
    std::unique_ptr<TTblPAM> TblPAM;
    std::unique_ptr<TTblMAS> TblMAS;
    std::unique_ptr<TTblLIM> TblLIM;
    std::unique_ptr<TTblMBB> TblMBB;
    std::unique_ptr<TTblSKM> TblSKM;
    std::unique_ptr<TTblUKM> TblUKM;
    std::unique_ptr<TTblATM> TblATM;
    std::unique_ptr<TTblARM> TblARM;
    std::unique_ptr<TTblSCM> TblSCM;
    std::unique_ptr<TTblSEM> TblSEM;
    std::unique_ptr<TTblCTD> TblCTD;
    std::unique_ptr<TTblATD> TblATD;
    std::unique_ptr<TTblTRD> TblTRD;
    std::unique_ptr<TTblSLD> TblSLD;
    std::unique_ptr<TTblCLD> TblCLD;
    std::unique_ptr<TTblTLD> TblTLD;
    std::unique_ptr<TTblFGD> TblFGD;
    std::unique_ptr<TTblAHD> TblAHD;
    std::unique_ptr<TTblEXF> TblEXF;
    std::unique_ptr<TTblULD> TblULD;
    std::unique_ptr<TTblFCD> TblFCD;
    std::unique_ptr<TTblLID> TblLID;
    std::unique_ptr<TTblKRD> TblKRD;
    std::unique_ptr<TTblATW> TblATW;
    std::unique_ptr<TTblTRW> TblTRW;
    std::unique_ptr<TTblSLW> TblSLW;
    std::unique_ptr<TTblCLW> TblCLW;
    std::unique_ptr<TTblTLW> TblTLW;
    std::unique_ptr<TTblFGW> TblFGW;
    std::unique_ptr<TTblAHW> TblAHW;
    std::unique_ptr<TTblEXW> TblEXW;
    std::unique_ptr<TTblULW> TblULW;
    std::unique_ptr<TTblFCW> TblFCW;
    std::unique_ptr<TTblLIW> TblLIW;
    std::unique_ptr<TTblKRW> TblKRW;
    // Second objects: other designs and users while the resident ones keep their position.
    std::unique_ptr<TTblZAM> TblZAM2;
    std::unique_ptr<TTblZRM> TblZRM2;
    std::unique_ptr<TTblTAM> TblTAM2;
    std::unique_ptr<TTblFGM> TblFGM2;
    std::unique_ptr<TTblUSM> TblUSM2;
    std::unique_ptr<TTblTNK> TblTNK2;
    std::unique_ptr<TTblMBB> TblMBB2;
    std::unique_ptr<TTblCTD> TblCTD2;
    std::unique_ptr<TTblATD> TblATD2;
    std::unique_ptr<TTblTRD> TblTRD2;
    std::unique_ptr<TTblSLD> TblSLD2;
    std::unique_ptr<TTblCLD> TblCLD2;
    std::unique_ptr<TTblTLD> TblTLD2;
    std::unique_ptr<TTblFGD> TblFGD2;
    std::unique_ptr<TTblAHD> TblAHD2;
    std::unique_ptr<TTblEXF> TblEXF2;
    std::unique_ptr<TTblULD> TblULD2;
    std::unique_ptr<TTblFCD> TblFCD2;
    std::unique_ptr<TTblLID> TblLID2;
    std::unique_ptr<TTblKRD> TblKRD2;
    std::unique_ptr<TTblATW> TblATW2;
    std::unique_ptr<TTblTRW> TblTRW2;
    std::unique_ptr<TTblSLW> TblSLW2;
    std::unique_ptr<TTblCLW> TblCLW2;
    std::unique_ptr<TTblTLW> TblTLW2;
    std::unique_ptr<TTblFGW> TblFGW2;
    std::unique_ptr<TTblAHW> TblAHW2;
    std::unique_ptr<TTblEXW> TblEXW2;
    std::unique_ptr<TTblULW> TblULW2;
    std::unique_ptr<TTblFCW> TblFCW2;
    std::unique_ptr<TTblLIW> TblLIW2;
    std::unique_ptr<TTblKRW> TblKRW2;
    // Third work-table objects.
    std::unique_ptr<TTblATW> TblATW3;
    std::unique_ptr<TTblTRW> TblTRW3;
    std::unique_ptr<TTblSLW> TblSLW3;

    void SetupSession() override;
    void CreateTables();
    void FreeTables();

    // ---- option lists, registration and login
    // The business categories (sorted by their order) and the master systems.
    void BuildOptionLists();
    // The registration's key below the settings base key.
    static QString RegistrationKey();
    // Keeps the password readable by its owner only; it then wins over any scrambled one.
    static void SavePassword(const QString &password);
    // The user's password file, the same whichever program of the installation asks.
    static QString PasswordFile();
    bool ReadRegistration();
    // Writes the machine-wide registration that ReadRegistration reads: the alias, the user and
    // an empty "Pass" (the password goes only to the owner-only file). Raises EZQError when the
    // settings cannot be written.
    static void WriteRegistration(const QString &alias, const QString &user,
                                  const QString &password);
    void Connect();
    void Disconnect();
    // Logs in to the registered database (or ChosenAlias when set). A database that cannot be
    // reached is reported in the user's words, nothing is created on the way, and
    // LoginUnreachable is set: another alias may be chosen then.
    bool Login();
    QString ChosenAlias;
    bool LoginUnreachable = false;
    bool CheckDatabaseVersion();
    // Completes Version from the version table (by number, version text or export header).
    static bool FindDBVersion(TDBVerList &version);
    bool PrepareUser();
    bool CheckDiskSpace();
    // The identity of this session's work: the login user on this host.
    static QString SessionUserId();

    // ---- business category
    bool SelectBusinessCategory();
    bool ChangeBusinessCategory();
    // GYOMUKUBN of the user's work; -1 when the user has no work.
    qint16 GetWorkBusinessCategory();
    QString TreeCaption(int code) const;

    // ---- the design's settings block
    void LoadEnvBlock(TZQRegistry &record, TXMLTag *document = nullptr);
    void SaveEnvBlock(TZQRegistry &record, TXMLTag *document = nullptr);
    // Writes Value as a Boolean under Node unless the element exists.
    static void SetDefaultBool(TXMLTag &doc, TXMLNode *node, const QString &name, bool value);
    // Blocks written before 0x201900 hold the summary items of one group: both groups take
    // them, and the single items go.
    static void SplitEnvSummaryGroups(TXMLTag &doc, TXMLNode *env);
    // Before 0x202000 the quantity display of each summary group was a Boolean: it becomes the
    // number 1 or 0.
    static void EnvSummaryDisplayToNumber(TXMLTag &doc, TXMLNode *env);
    // Whether two settings documents differ in the case sensitivity of variable names.
    static bool CaseSensitivityDiffers(TXMLTag &docA, TXMLTag &docB);

    // ---- the user's work
    QString WorkId() { return TblCTD->GetString(TTblCTD::fWorkId); }
    bool CreateWorkTables();
    // Creates (or replaces) the thirteen work tables of a work number under the control
    // table's lock; raises on failure.
    void CreateWorkSet(const QString &workNo);
    // Drops the work tables of a work number that exist.
    void DropWorkSet(TDbTblTool &tool, const QString &workNo);
    // Appends the rows of the work tables 2-13 of work From to those of work To, in the order
    // they were stored, in one transaction (the attribute tables are left alone).
    void CopyWorkRows(const QString &from, const QString &to);
    void LoadDesignIntoWork(const QString &kojiCode);
    void OpenWorkTables();
    void CloseWorkTables();
    bool OpenDesignTree(IDesignTreeView &tree, bool newDesign);
    void StoreWorkAsDesign(IDesignTreeView &tree, const QString &kojiCode);
    // Stores the work as the design KojiCode in one transaction and raises on failure. Replace
    // puts the work's rows of all thirteen tables in place of the design's stored ones.
    void StoreWork(IDesignTreeView &tree, const QString &kojiCode, bool replace);
    void EndSession(IDesignTreeView &tree);
    void CloseDesign(IDesignTreeView &tree);
    qint16 GetPrintStartPage();
    // An item of the work's kept state ("%blkeepstate" of KOJISANSIKI); empty when absent.
    QString GetKeepState(const QString &item);
    void SetKeepState(const QString &item, const QString &value);

    // ---- user codes
    // The next user names code for an item of Level in the work; always true.
    bool NewMsyoCode(const QString &workNo, QString &code, int level, bool store);
    // Replaces an empty or special Code with the next user material code; true when Code was
    // a special item code. Any other Code stays.
    bool NewZairCode(const QString &workNo, QString &code, bool store);
    // Gives every item of the current work's tree a sequence number unique within its names
    // code; false when a number had to be dropped or none was free.
    bool RenumberMsyoCodeSeq();

    // ---- print marks
    // The default print mark (0 or 1) of a sheet of Kind of Node under print pattern 1-3 (any
    // other pattern: 1); CalcSheetCount is the number of the node's general calculation sheets.
    int DefaultPrintMark(int kind, int pattern, int calcSheetCount, const TTrObj &node);
    // With Save stores the print marks of the tree's nodes and sheets (TrWSlt, LsWSlt);
    // without it loads them (Pattern 0) or sets the defaults of print pattern 1-3.
    void PrintSelection(IWorkTree &tree, bool save, int pattern);
    // Stores or loads the link marks the same way (a design without them has all linked).
    void LinkSelection(IWorkTree &tree, bool save);

    // ---- incomplete marks, quantity roll-up and the recalculation search
    // After Sheet of Node was stored (or Node's content changed): re-derives the sheet's mark,
    // rolls the quantities up into TallySheet and the items, and unless SkipAncestors
    // re-derives the marks of Node and every node above it.
    void RefreshIncompleteMarks(IWorkTree &tree, TDesignNode *node, TLsObj *tallySheet,
                                TLsObj *sheet, bool skipAncestors);
    // Item's calculated quantity (KONKCALCNUM) summed from its rows in Parent's calculation
    // sheets, as the quantity tally of Parent rolls it up.
    void RetotalItemQuantity(const TTrObj &parent, const TTrObj &item);
    // The 細別 of the 一般 種別 TreeNo take their calculated quantities from its calculation
    // sheets as RetotalItemQuantity sums them, when no 数量集計表 of the node rolls them up; a
    // node of another group, or one with a tally, is left to its tally's re-total.
    void RetotalUntalliedItems(qint32 treeNo);
    // Marks the live sheets of Node and their rows for recalculation (OnlyFlagged: only sheets
    // with estimating answers or already incomplete).
    void MarkNodeForRecalc(IWorkTree &tree, TDesignNode *node, bool onlyFlagged);
    // MarkNodeForRecalc with OnlyFlagged for every picked-up node of Node's subtree, children
    // first, under a progress window.
    void SearchRecalcSheets(IWorkTree &tree, TDesignNode *node);

    // ---- tree-node and sheet records
    // Writes the tree row of a node just inserted into the tree (its TrNo the master's sequence
    // number until then) with the sheets it starts with; SheetName names an automatic general
    // sheet. The work tables are open. Without UnitPriceSheet an item priced by a unit-quantity
    // code starts without its unit-price sheet (its caller adds the materials itself).
    void AddTreeNodeRecord(IWorkTree &tree, TDesignNode *node, const QString &sheetName,
                           TDbTblTool *tool = nullptr, bool unitPriceSheet = true);
    // Appends the sheet-list row of a new sheet of Node and numbers Entry with it.
    void AddListRecord(TTrObj &node, TLsObj &entry, TDbTblTool &tool);
    // Fills a sheet entry from the current sheet-list row of a work.
    void LoadLsObj(TTblSLW &sheets, TLsObj &entry) const;
    // Deletes a sheet with its rows and everything their blocks refer to. Without a tool, one on
    // the current work is used (also below).
    void DeleteList(TLsObj &entry, TDbTblTool *tool = nullptr);
    // Marks a node, its sheets and (for an item without list class) its rows in the parent's
    // sheets deleted with generation DelCount; Purge deletes them. Checked and Expanded are the
    // node's states in the tree view.
    void MarkNodeDeleted(const TTrObj &node, bool checked, bool expanded, qint32 delCount,
                         bool purge, TDbTblTool *tool = nullptr);
    // Writes the record of a pasted node from its source record (in SourceWorkNo, or the
    // current work) under Parent, with copies of its sheets; AsNew (a node that loses its group)
    // leaves the sheets of that group behind. Unless KeepRefs the parent's rows of the item
    // follow the new number.
    void CopyTreeNodeRecord(TTrObj &node, const TTrObj *parent, bool keepRefs, bool asNew,
                            TDbTblTool *tool = nullptr, const QString &sourceWorkNo = QString());
    // Moves the general-calculation rows of an item from its old quantity node to its new one.
    void RelinkMovedItem(const TTrObj &oldParent, const TTrObj &item, const TTrObj &newParent,
                         TDbTblTool *tool = nullptr);
    // A sheet's blank mark from an editor's rows (its sheet row, unit-quantity rows and
    // calculation rows) by the rule the recheck of stored sheets follows; the sheet row's flag 4
    // and the entry's bit 4 follow.
    static void UpdateListBlank(TLsObj &entry, TMyMem &sheetRow, TMyMem &unitRows,
                                TMyMem &calcRows);
    void SetPrintStartPage(qint16 page);

    // ---- conversion of a work read from an older design file
    // Runs, in their fixed order, the conversions whose version lies above the file's data
    // version on the tables of WorkNo; AfterStep runs after each. AsPriceSheets is the user's
    // answer about the old unit-quantity sheets (false when not asked).
    void UpgradeWork(const TDBVerList &version, const QString &workNo, bool asPriceSheets,
                     const std::function<void()> &afterStep = {});
    // Whether the work holds old unit-quantity calculation sheets (asked about before 0x201800).
    bool HasUnitQuantitySheets(const TDBVerList &version, const QString &workNo);
    void Upgrade30000(const TDBVerList &version, const QString &workNo);
    void Upgrade40000(const TDBVerList &version, const QString &workNo);
    void Upgrade45000(const TDBVerList &version, const QString &workNo);
    void Upgrade46000(const TDBVerList &version, const QString &workNo);
    void Upgrade47000(const TDBVerList &version, const QString &workNo);
    void Upgrade50000(const TDBVerList &version, const QString &workNo);
    void Upgrade50300(const TDBVerList &version, const QString &workNo);
    void Upgrade200800(const TDBVerList &version, const QString &workNo);
    void Upgrade201000(const TDBVerList &version, const QString &workNo);
    void Upgrade201100(const TDBVerList &version, const QString &workNo);
    void Upgrade201101(const TDBVerList &version, const QString &workNo);
    void Upgrade201200(const TDBVerList &version, const QString &workNo);
    void Upgrade201300(const TDBVerList &version, const QString &workNo);
    void Upgrade201301(const TDBVerList &version, const QString &workNo);
    void Upgrade201700(const TDBVerList &version, const QString &workNo);
    void Upgrade201701(const TDBVerList &version, const QString &workNo);
    void Upgrade201800(const TDBVerList &version, const QString &workNo, int extra,
                       bool asPriceSheets);
    void Upgrade201900(const TDBVerList &version, const QString &workNo);
    void Upgrade202000(const TDBVerList &version, const QString &workNo);

private:
    struct TUpgradeStep
    {
        quint32 Threshold;
        void (TDbZQ::*Run)(const TDBVerList &,
                           const QString &); // none: the sheet-kind question's step
    };
    static std::span<const TUpgradeStep> UpgradeSteps();
    std::array<TDesignWorkTbl *, 12> ResidentWorkTables() const;
    void LoadTree(IDesignTreeView &tree, bool newDesign);
    bool ChooseCategory(const QString &cancelCaption);
    void SelectionMarks(IWorkTree &tree, bool save, int pattern, bool link);
    void AddUnitPriceSheet(TTrObj &node, const QString &unitCode, TDbTblTool &tool,
                           const QString &date, qint16 system, const QString &city, bool linked);
};

// Whether an older database was brought to this program's version.
bool CheckDatabaseUpdate(TDbZQ &controller, bool silent);

inline const QString kDbVersionText = QStringLiteral("2024.01");

// A new work of the user for design KojiCode with its empty tables. Unless kept, it is taken
// back whole (its tables and the user's control record) when it goes: a design that could not
// be built leaves no work behind.
class TNewWork
{
public:
    TNewWork(TDbZQ &db, qint16 dataId, const QString &kojiCode);
    ~TNewWork();
    TNewWork(const TNewWork &) = delete;
    TNewWork &operator=(const TNewWork &) = delete;
    // False when the tables could not be made (the database layer said why).
    bool Created() const { return m_created; }
    const QString &WorkNo() const { return m_workNo; }
    void Keep() { m_kept = true; }

private:
    TDbZQ &m_db;
    QString m_workNo;
    bool m_created = false;
    bool m_kept = false;
};

} // namespace zq
