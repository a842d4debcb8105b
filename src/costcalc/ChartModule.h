#pragma once
// The overhead statement (諸経費計算) of a design: per overhead kind a numbered list of inputs
// from the design's amounts, its overhead settings and the rate masters, turned into result
// items by the formulas of the kind's parameter set, posted into the statement's result record
// and, in the full statement, written as one block per kind beside the amounts and totals.
#include "costcalc/ParamSet.h"
#include "formula/rules/ProjectCosts.h"

#include <array>
#include <memory>
#include <vector>

namespace zq {

class TDbTblTool;
class TDbZQ;
class TXMLNode;
class TXMLTag;

// ---- the statement's result record

inline constexpr int kSyukeiKinds = 4;   // aggregation kinds "00" .. "03"
inline constexpr int kKasetuItems = 11;  // temporary-works items "000" .. "109"
inline constexpr int kKanriClasses = 9;  // management-cost classes: none, 0 1 2 5 7 9 P T
inline constexpr int kOverheadKinds = 9; // 共通仮設費 .. 請負工事費
inline constexpr int kCostLevels = 10;   // 工場製作費 .. 工事費計

// Aggregation kinds.
enum TSyukeiKind { sk00, skChokusetu, skKyotuTsumiage, skKojo };
// Temporary-works items by position: "000", "003" 架設等, "100", "101" .. "109".
enum TKasetuItem { kt000, kt003, kt100, kt101, kt102, kt104, kt105, kt106, kt107, kt108, kt109 };
// Management-cost classes by position.
enum TKanriClass { kcNone, kc0, kc1, kc2, kc5, kc7, kc9, kcP, kcT };
// Overhead kinds.
enum TOverheadKind {
    okKyotu,       // 共通仮設費
    okGenba,       // 現場管理費
    okIppan,       // 一般管理費等
    okImage,       // イメージアップ経費 (現場環境改善費)
    okKansetu,     // 間接労務費
    okKojyokan,    // 工場管理費
    okTyugeniji,   // 中止期間中の現場維持費
    okKoujikakaku, // 工事価格
    okUkeoi,       // 請負工事費
};
// Cost levels.
enum TCostLevel {
    hkKojoSeisakuhi,    // 工場製作費
    hkKojoJunKoujihi,   // 工場純工事費
    hkKojoSeisakuGenka, // 工場製作原価
    hkChokusetu,        // 直接工事費
    hkKyotuKasetu,      // 共通仮設費
    hkJunKoujihi,       // 純工事費
    hkGenbaGenka,       // 現場原価
    hkKoujiGenka,       // 工事原価
    hkSyouhizei,        // 消費税相当額
    hkKoujihiKei,       // 工事費計
};

QString SyukeiKindKey(int k);
QString KasetuItemKey(int t);
QString KanriClassCode(int m);
// The parameter code of an overhead kind ("C0702015" ..) and its statement block (empty for
// 請負工事費, which has none).
QString OverheadCode(int j);
QString OverheadBlock(int j);
QString CostLevelCode(int n);

using TKanriAmounts = std::array<Extended, kKanriClasses>;

struct TFSyukeiKinItem
{
    std::array<Extended, kSyukeiKinds> tkkin{};
    std::array<Extended, kSyukeiKinds> tkkins{}; // the supplied-goods amounts
    std::array<TKanriAmounts, kSyukeiKinds> tkkinKbn{};
    std::array<TKanriAmounts, kSyukeiKinds> tkkinsKbn{};
    std::array<Extended, kKasetuItems> krkin{};
    std::array<Extended, kKasetuItems> krkins{};
    std::array<TKanriAmounts, kKasetuItems> krkinKbn{};
    std::array<TKanriAmounts, kKasetuItems> krkinsKbn{};
    std::array<Extended, kOverheadKinds> keijyokin{};
    std::array<Extended, kCostLevels> himokukin{};
    std::array<QString, kOverheadKinds> keijyobiko;
    std::array<QString, kCostLevels> himokubiko;
};
// Sources 0 (this design), 1 and 2 (the statements a changed design keeps).
using TFSyukeiKinItems = std::array<TFSyukeiKinItem, 3>;

void ClearStatementResults(TFSyukeiKinItem &item);
void ClearStatementResults(TFSyukeiKinItems &items);

// ---- numbered inputs and outputs of a kind

struct TParaItem
{
    qint32 Key = 0;
    QString Text;
    Extended Value = 0;
};

class TParaList
{
public:
    void Clear() { m_items.clear(); }
    void Add(const TParaItem &item) { m_items.push_back(item); }
    int Count() const { return int(m_items.size()); }
    const TParaItem &At(int i) const { return m_items.at(size_t(i)); }
    const std::vector<TParaItem> &Items() const { return m_items; }
    // By key ascending; items of one key keep no particular order.
    void Sort();
    // Bisection by key over the sorted list; nullptr when absent.
    const TParaItem *Find(qint32 key) const;
    Extended ValueOf(qint32 key) const;

private:
    std::vector<TParaItem> m_items;
};

// ---- the module

class TChartModule
{
public:
    // Db: the controller whose open work the statement is of (its attribute record, a table
    // tool of the module's own when the caller gives none).
    explicit TChartModule(TDbZQ &db);
    ~TChartModule();
    TChartModule(const TChartModule &) = delete;
    TChartModule &operator=(const TChartModule &) = delete;

    // Keeps the arguments, clears the three result records and every list, reads the site area
    // and the change count of the open work, and loads the masters of the key unless they are
    // the ones in memory already.
    void Prepare(qint16 systemKubn, const QString &jichitaiCode, qint16 gyomuKubn,
                 const QString &referenceYmd, TFSyukeiKinItems *results,
                 const TFSyokeihiHoseiItem *settings, TDbTblTool *tool);
    // Result record Source from the amounts, postings, totals and remarks stored under Node.
    void LoadAmounts(int source, const TXMLTag &doc, TXMLNode *node);
    // The full statement of Source, each kind's block and the record written under Node.
    void WriteStatement(int source, TXMLTag &doc, TXMLNode *node);
    // The rough-estimate statement: no kind blocks, remarks from the settings' templates.
    void WriteGaisanStatement(int source, TXMLTag &doc, TXMLNode *node);
    // The kind's inputs as answers J01 .., its constants, then its outputs by key.
    void EvaluateKind(int source, int kind);
    void AddInput(int source, int kind, Extended value, int &counter);
    void AddOutput(int source, int kind, Extended value, qint32 key);

    const TParaList &Inputs(int source, int kind) const { return m_inputs[Slot(source, kind)]; }
    const TParaList &Outputs(int source, int kind) const { return m_outputs[Slot(source, kind)]; }
    qint16 ChangeCount() const { return m_changeCount; }

    // Drops the masters in memory, so that the next preparation reads the tables again.
    static void ForgetMasters();

private:
    static size_t Slot(int source, int kind) { return size_t(source * kOverheadKinds + kind); }
    TFSyukeiKinItem &Record(int source) { return (*m_results)[size_t(source)]; }
    const TFSyokeihiHoseiItem &Settings() const { return *m_settings; }
    TDbTblTool &Tool();
    void ReadDesign(TDbTblTool &tool);

    // The start of every kind step: its block deleted, its lists emptied.
    void BeginKind(int source, int kind, TXMLTag &doc, TXMLNode *node);
    void AppendInputs(int source, int kind, const std::vector<Extended> &values);
    // The full statement's step after its inputs: evaluated, its block written, the posting
    // key copied into the kind's amount.
    void FinishFullKind(int source, int kind, TXMLTag &doc, TXMLNode *node, qint32 postKey);
    void WriteKindBlock(int source, int kind, TXMLTag &doc, TXMLNode *node);
    // The kind's remark from its template: α the rate, β the object amount.
    void SetRemark(int source, int kind, const QString &tmpl, Extended rate, Extended object);

    // Look-ups in the masters in memory.
    int MrkRow() const; // the main work type's rate row, -1 when none
    Extended Mrk(int field) const;
    bool HasMrs() const;
    Extended Mrs(const char *field) const;
    // TEKIYOKIJUN of a term; none when the term has no row.
    std::optional<QString> TermStandard(const QString &code) const;
    Extended BigCityCoefficient(const QString &termCode) const;
    // The site-area correction of a kind (First: its first rate field): by the term's standard
    // "01" .. "04" the rate, another standard 0 with the big-city coefficient in BigCity.
    Extended SiteAreaCorrection(const QString &termCode, int first, Extended &bigCity) const;
    // The coefficients A, B, a and b of the main work type's suspension-cost term; false when
    // it has no row.
    bool SuspensionCoefficients(std::array<Extended, 4> &values) const;
    Extended AdvancePaymentCorrection() const;
    Extended ContractGuaranteeRate() const;
    Extended SalesTaxPercent() const;
    // A remark template with "α" the rate, "β" the object amount, "[CRLF]" a line break.
    static QString FillRemark(const QString &tmpl, Extended rate, Extended object);
    Extended R0125Price();
    Extended MainWorkTypeNumber() const;

    // Full statement kinds.
    void CalcKyotu(int s, TXMLTag &doc, TXMLNode *node);
    void CalcImage(int s, TXMLTag &doc, TXMLNode *node);
    void CalcGenba(int s, TXMLTag &doc, TXMLNode *node);
    void CalcTyugeniji(int s, TXMLTag &doc, TXMLNode *node, bool gaisan);
    void CalcIppan(int s, TXMLTag &doc, TXMLNode *node);
    void CalcKansetu(int s, TXMLTag &doc, TXMLNode *node);
    void CalcKojyokan(int s, TXMLTag &doc, TXMLNode *node);
    void CalcKoujikakaku(int s, TXMLTag &doc, TXMLNode *node, bool gaisan);
    // The correction by a term's standard: "01" .. Count into the rate fields from First, else
    // Otherwise.
    Extended TermCorrection(const QString &termCode, int first, int count,
                            Extended otherwise) const;
    // Rough-estimate kinds.
    void CalcKyotuGaisan(int s, TXMLTag &doc, TXMLNode *node);
    void CalcImageGaisan(int s, TXMLTag &doc, TXMLNode *node);
    void CalcGenbaGaisan(int s, TXMLTag &doc, TXMLNode *node);
    void CalcIppanGaisan(int s, TXMLTag &doc, TXMLNode *node);
    void CalcKansetuGaisan(int s, TXMLTag &doc, TXMLNode *node);
    void CalcKojyokanGaisan(int s, TXMLTag &doc, TXMLNode *node);
    // The statement frame; Gaisan chooses the kind steps.
    void RunStatement(int source, TXMLTag &doc, TXMLNode *node, bool gaisan);
    void WriteAmounts(int source, TXMLTag &doc, TXMLNode *node);
    // Posts the outputs of the kind into the record: Keys[i] into Targets[i].
    void PostOutputs(int source, int kind,
                     std::initializer_list<std::pair<qint32, Extended *>> keys);

    TDbZQ &m_db;
    TDbTblTool *m_tool = nullptr;
    std::unique_ptr<TDbTblTool> m_ownTool;
    QString m_referenceYmd;
    const TFSyokeihiHoseiItem *m_settings = nullptr;
    TFSyukeiKinItems *m_results = nullptr;
    TFSekoChikuItem m_chiku;
    qint16 m_changeCount = 0;
    std::array<TParaList, 3 * kOverheadKinds> m_inputs;
    std::array<TParaList, 3 * kOverheadKinds> m_outputs;
};

} // namespace zq
