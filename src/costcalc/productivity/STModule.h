#pragma once
// The productivity module: connects a unit-price row that carries a productivity code to its
// standard. It builds the question/answer tree of the standard valid at the design's date,
// restores the answers stored in the row, lets the user answer in the condition dialog or
// checks the stored answers without one, and, when the answers are new or changed, rebuilds
// the row's settings and the rows below it.
#include "costcalc/MdlTree.h"
#include "costcalc/productivity/L4Module.h"
#include "database/MasterCaches.h"
#include "formula/rules/ProjectCosts.h"
#include "formula/rules/TankaList.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace zq {

class TDbTblTool;
class TRecMBA;
class TVstNode;
class TVstTree;
class TXMLNode;
class TXMLTag;

namespace calcsheets {
class TSbtItem;
}

// The condition statuses of a unit-price row.
inline constexpr int kStatusUnset = -1101;   // not set or in error
inline constexpr int kStatusRecheck = -1102; // the conditions must be checked again
inline constexpr int kStatusMasterChanged = -1103;
// "積算条件を確認してください(...)", empty for 0 and unknown codes.
QString ConditionStatusText(int status);

// Set while rows are reloaded to take over conditions changed outside the row, and while a
// recalculation runs with Shift held: every stored key counts as changed.
extern quint8 ForceModuleRebuild;
// Set while a recalculation runs with Shift and Ctrl held: the unit-price sheets it opens take
// their items' names, 規格 and units from the names master again.
extern quint8 ForceNameRefresh;
// Set while the recalculation after a batch update of date and district runs: the unit-price
// sheets it opens take their master prices afresh.
extern quint8 PriceRefreshRecalc;
class TForceModuleRebuild
{
public:
    TForceModuleRebuild() { ForceModuleRebuild = 1; }
    ~TForceModuleRebuild() { ForceModuleRebuild = 0; }
    TForceModuleRebuild(const TForceModuleRebuild &) = delete;
    TForceModuleRebuild &operator=(const TForceModuleRebuild &) = delete;
};

// The unit-price sheet as the module changes it.
class ISTSheet
{
public:
    virtual ~ISTSheet() = default;
    // A new item (the sheet's defaults) as the last child of Parent; its node.
    virtual TVstNode *InsertItem(TVstNode *parent) = 0;
    // Takes the node's subtree out of the tree and its items out of the sheet.
    virtual void DeleteItem(TVstNode *node) = 0;
};

// Deletes every row below Node through Form, the view not repainted meanwhile.
void DeleteLowerRows(ISTSheet &form, TVstTree *view, TVstNode *node);

// The condition dialog of one run (施工条件入力); only an interactive run shows it.
class ISTConditionDialog
{
public:
    virtual ~ISTConditionDialog() = default;
    virtual TTrvMdl &Tree() = 0;
    // Modal; 1 after OK.
    virtual int ShowModal() = 0;
};
using TSTDialogFactory =
    std::function<std::unique_ptr<ISTConditionDialog>(const calcsheets::TSbtItem &row)>;

// The answers of a tree by question and answer number.
class TAnsList
{
public:
    struct TAnsItem
    {
        int Question = 0;
        int Answer = 0;
        TTrMdlObj *Node = nullptr;
    };
    void NewItem(int question, int answer, TTrMdlObj *node);
    void Sort();
    TTrMdlObj *Find(int question, int answer) const;
    // The first entry of the question; nullptr when none.
    const TAnsItem *FindQuestion(int question) const;
    int Count() const { return int(m_items.size()); }

private:
    std::vector<TAnsItem> m_items;
};

// The item fields the module reads and keeps (the unit-price sheet's model holds them).
const TXMLTag &ItemSettings(const calcsheets::TSbtItem &item);
TXMLTag &ItemSettings(calcsheets::TSbtItem &item);
int ItemConditionStatus(const calcsheets::TSbtItem &item);
void SetItemConditionStatus(calcsheets::TSbtItem &item, int status);
QString ItemProductivityStart(const calcsheets::TSbtItem &item);
void SetItemProductivityStart(calcsheets::TSbtItem &item, const QString &ymd);
QString ItemPackageWorkId(const calcsheets::TSbtItem &item);
void SetItemPackageWorkId(calcsheets::TSbtItem &item, const QString &id);

// The questions and answers of a standard's conditions under Root (the answer "計上しない"
// first for a question with several answers).
void AddStandardQuestions(TTrvMdl &tree, TMdlNode *root, const TRecMBA *standard);
// The answer lines of the selected answer nodes: "!J%.2d=..." and "!DJ%.2d=..."; MultiNames
// (when given) receives "dj%.2d" of every question with several answers.
QStringList AnswerLines(const TTrvMdl &tree, QStringList *multiNames = nullptr);

class TSTModule
{
public:
    TSTModule() = default;

    // The database's batch-recalculation flag.
    bool BatchRecalc = false;
    // Whether Shift is held now (interactive OK); none: never.
    std::function<bool()> ShiftHeld;
    // The busy cursor around an interactive rebuild (on, then off on every path).
    std::function<void(bool)> BusyCursor;
    // The condition dialog of an interactive run; without, the run cannot be interactive.
    TSTDialogFactory DialogFactory;

    // Checks the conditions of Node's row, showing the dialog when Interactive. Variables: the
    // sheet's engine variables (may be null). Afterwards Rebuilt tells whether rows changed.
    void Execute(ISTSheet &form, TDbTblTool &tool, const QString &applyYmd, bool interactive,
                 TVstNode *node, TVstTree &view, TRPItems *variables);
    void RunConditions(TDbTblTool &tool, TVstNode *node, TRPItems *variables, bool interactive);
    // Fills the tree and returns the stored key.
    QString BuildConditionTree(TTrvMdl &tree, TVstNode *node, TRPItems *variables,
                               TDbTblTool &tool);
    // 0 unchanged (or "NEW"/"ORG"), 1 incomplete without stored answers, 2 changed, 3
    // incomplete.
    int CheckAnswers(TTrvMdl &tree, const QString &key);
    static QString ReadStartYmd(const calcsheets::TSbtItem &row);
    // Stores the answers in the row and sets its unit and unit quantity from the standard; Key
    // receives the new key.
    void Rebuild(TTrvMdl &tree, TVstNode *node, QString &key, TDbTblTool &tool);
    // Deletes every row below Node.
    bool ClearSubRows(TVstNode *node);

    bool Rebuilt() const { return m_rebuilt != 0; }
    QString ApplyYmd() const { return m_applyYmd; }
    int SystemKubn() const { return m_systemKubn; }
    const QString &JichitaiCode() const { return m_jichitaiCode; }
    const TFSekoChikuItem &Chiku() const { return m_chiku; }

    // The text of a module variable (J, DJ or T and digits) in Engine, "0" when it has none;
    // any other text unchanged.
    static QString VarValueText(TRPModule &engine, const QString &text);
    // Formula wrapped in the rounding a MARUME text gives ("P3": round(x,-903), "IC2":
    // rounddown(x,-1)); unchanged without one.
    static QString WrapRounding(const QString &formula, const QString &marume);

private:
    // The working objects of one rebuild.
    struct TRebuildRun
    {
        TRPModule E;
        TRPModule H;
        THItems Children;
        std::map<QString, QString> Constants; // "T"nn (folded) to an item code or text
        QStringList MachineCodes;
        std::unique_ptr<TFYTankaList> Prices;
        QStringList MultiNames;
    };
    const TRecMBA *StandardOf(TDbTblTool &tool, const QString &code, const QString &start) const;
    const TRecMME *FindName(TDbTblTool &tool, const QString &code) const;
    static bool EvalCondition(TRebuildRun &run, const QString &text, bool &usesMulti);
    static void EvaluateLines(TRPModule &engine, const QStringList &lines);
    void AddConstants(TRebuildRun &run, const TRecMBA &standard, TDbTblTool &tool);
    Extended MachinePrice(TRebuildRun &run, const QString &code, TDbTblTool &tool);
    void AddComponents(TRebuildRun &run, const TRecMBA &standard, TVstNode *node, TDbTblTool &tool);
    // A package row: the first package whose answer condition holds goes into its block and
    // fills its lower rows; without one the block goes.
    void ChoosePackage(TRebuildRun &run, TVstNode *node, TDbTblTool &tool);
    void RunChildConditions(TRebuildRun &run, const TRecMBK *component, const QString &g,
                            TVstNode *childNode, const calcsheets::TSbtItem &row, TDbTblTool &tool);

    // The header line "'<master database date>/<application date>".
    QString HeaderLine() const;
    void RestoreAnswers(TTrvMdl &tree, const calcsheets::TSbtItem &row, TRPItems *variables);

    ISTSheet *m_form = nullptr;
    TVstTree *m_view = nullptr;
    QString m_applyYmd;
    int m_systemKubn = 0;
    QString m_jichitaiCode;
    QString m_adminDate;
    quint8 m_rebuilt = 0;
    TFSekoChikuItem m_chiku;
};

} // namespace zq
