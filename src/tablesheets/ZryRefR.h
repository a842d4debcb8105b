#pragma once
// The unit-price search "単価検索" without its window: eight pages by kind of price, each
// searched by up to three words of name and 規格, by code, or through the classification boxes
// of M_BUNRUI, at the project's price date (or one of its contract price dates); machines with a
// day-of-use rate bring their "供用日" row along, the rules on miscellaneous costs are checked
// when a row is chosen, and the last search is kept in the caller's record.
#include "calcsheets/SbtItem.h"
#include "formula/rules/ProjectCosts.h"
#include "foundation/LibList.h"

#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <vector>

namespace zq {

class TDbTblTool;
class TMyDb;
class TMyQry;
class TVstNode;
class TVstTree;

using calcsheets::TZryObj;

class TZryList : public TListObject<TZryObj>
{
};

inline constexpr int kZryRefPageCount = 8;
inline constexpr int kZryRefBoxCount = 4;
inline constexpr int kZryRefMaterialPage = 2;
inline constexpr int kZryRefMachineCostPage = 4;
inline constexpr int kZryRefConstructionPage = 5;

enum class TZryRefMode : quint8 { Name = 0, Code = 1, Bunrui = 2 };

struct TZryRefPage
{
    QString Caption;
    // The condition on the master code, "%1" standing for the column.
    QString CodeCondition;
    QString YogoKbn; // kind of the classification; empty: the page has none
};
const TZryRefPage &ZryRefPage(int page);

// One entry of a classification box.
struct TBunruiEntry
{
    QString Name;
    qint32 No = 0;
};

struct TBunruiBox
{
    bool Enabled = false;
    std::vector<TBunruiEntry> Entries;
    int Selected = -1;
};

// A result as the list shows it.
struct TZryRefRow
{
    QString Code, Name, Kika, Tani;
    QString Price; // "1,234円"; empty outside cost-calculation mode and for no price
};

struct TZryRefArgs
{
    TZryObj *ZryObj = nullptr;
    bool StartOnConstructionPage = false;
    const TVstTree *TreeItem = nullptr;
    const TVstNode *TreeNode = nullptr;
    TFTankaSearch *SearchCond = nullptr;
    // The main window's cost-calculation mode: prices are shown in mode 1 only.
    quint8 CostCalcMode = 0;
};

class TZryRefR
{
public:
    // Searches the masters of Db for the project of work WorkNo (its attribute table).
    TZryRefR(TMyDb &db, const QString &workNo);
    ~TZryRefR();
    TZryRefR(const TZryRefR &) = delete;
    TZryRefR &operator=(const TZryRefR &) = delete;

    // ---- set-up, in this order; a database failure raises out of each step
    // Keeps the arguments and reads the project: system group, municipality, district, contract
    // price dates and price date.
    void Setup(const TZryRefArgs &args);
    // The deepest classification level of each page.
    void LoadLevels();
    // The first mode and page, then the caller's last search restored and run.
    void Start();

    // ---- what the dialog does
    void SetMode(TZryRefMode mode);
    void SetPage(int page);
    // The date box's entry Index comes in force (with contract price dates only).
    void SelectDate(int index);
    // Box's entry Index is selected: the next box is filled and the search runs.
    void SelectBox(int box, int index);
    // Runs the search of the current mode; warnings go to the message service.
    void Find();
    // Chooses result Row for the caller; false (after a warning) when a rule refuses it.
    bool Choose(int row);

    QString NameText, CodeText;

    // ---- state
    TZryRefMode Mode() const { return m_mode; }
    int Page() const { return m_page; }
    bool NameEnabled() const { return m_mode == TZryRefMode::Name; }
    bool CodeEnabled() const { return m_mode == TZryRefMode::Code; }
    const TBunruiBox &Box(int box) const { return m_boxes[size_t(box)]; }
    int Level(int page) const { return m_levels[size_t(page)]; }
    bool DatePanelVisible() const { return m_dateCount >= 1; }
    // The date box: "YYYY/MM/DD" texts and the selected entry.
    const QStringList &DateTexts() const { return m_dateTexts; }
    int DateIndex() const { return m_dateIndex; }
    QString PriceYmd() const { return m_priceYmd; }
    QString DateKey() const { return m_dateKey; }
    bool ShowsPrices() const { return m_showPrices; }
    const TZryList &Results() const { return m_results; }
    const std::vector<TZryRefRow> &Rows() const { return m_rows; }
    // Counts the times the results were emptied: a view refills its list when it changes.
    int ResultsVersion() const { return m_resultsVersion; }
    const TFTankaSearch &CurrentCond() const { return m_cond; }

private:
    // The values of a classification query: the project, the row kind, the date key and the mark
    // of rows to ignore; with a level, also the page's kind, the level and the parent.
    void BindBunruiKey(TMyQry &q, const QString &rowKind) const;
    void BindBunruiLevel(TMyQry &q, int level, qint32 parent, const QString &rowKind) const;
    void FillLevel(int level);
    void PrepareBoxes();
    void RestoreSearch(const TFTankaSearch &cond);
    void RestoreBoxes(const TFTankaSearch &cond);
    void Clear();
    void TextSearch();
    void BunruiSearch();
    // Adds the result of a master row, and on the machine-cost page its day-of-use companion.
    void AddResult(const QString &code, const QString &name, const QString &kika,
                   const QString &tani, const QString &cyobi2, const QString &choseiFlg);
    void AddRow(std::unique_ptr<TZryObj> result);
    void KeepCond();
    bool SyozappiAllowed(const QString &code) const;
    QStringList Words() const;

    TMyDb &m_db;
    std::unique_ptr<TDbTblTool> m_tool;
    TZryRefArgs m_args;
    qint16 m_systemGroup = 0;
    QString m_municipality;
    TFSekoChikuItem m_chiku;
    qint16 m_dateCount = 0;
    QString m_priceYmd, m_dateKey;
    QStringList m_dates, m_dateTexts;
    int m_dateIndex = -1;
    bool m_showPrices = false;
    std::array<int, kZryRefPageCount> m_levels{-1, -1, -1, -1, -1, -1, -1, -1};
    TZryRefMode m_mode = TZryRefMode::Name;
    int m_page = kZryRefMaterialPage;
    std::array<TBunruiBox, kZryRefBoxCount> m_boxes;
    TZryList m_results;
    std::vector<TZryRefRow> m_rows;
    TFTankaSearch m_cond;
    int m_resultsVersion = 0;
};

} // namespace zq
