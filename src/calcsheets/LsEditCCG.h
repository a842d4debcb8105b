#pragma once
// The settings of a general calculation table (汎用計算表) as its settings dialog edits them:
// up to 24 items with type, name, rounding, column formula and totals, the page, and the header
// labels of one to three lines with their merged areas; read from and written into the sheet's
// settings document.
#include "formula/HeadTags.h"
#include "foundation/LibList.h"

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace zq {

class TLnkCellList;
class TXMLTag;

namespace calcsheets {

// Item types by their stored code.
enum TKomkType : uint8_t { ktText = 1, ktValue = 2, ktStation = 3, ktDistance = 4, ktFormula = 5 };

inline constexpr int KomkMax = 24;
inline constexpr int KomkMin = 3;
inline constexpr int HeadLinesMax = 3;
inline constexpr int32_t KomkNoDigits = -900;

struct TKomk
{
    QString Name;
    uint8_t Type = ktValue;
    uint8_t RoundKind = 1; // 1 四捨五入, 2 切り捨て, 3 切り上げ, 0 なし
    int32_t Digits = 3; // -3 (整数位４桁) to 3 (小数以下３桁); KomkNoDigits none chosen
    QString Formula;
    bool Subtotal = false;
    QString Variable;
    bool Average = false;
};

// The settings the dialog shows and stores.
class TLsEditCCG
{
public:
    std::array<TKomk, KomkMax> Items;
    int Count = KomkMin;
    int HeadLines = 1;
    bool A3 = false;
    bool Portrait = true;
    int Zoom = 100;
    int RowsPerPage = 25;
    bool PrintTotals = true;
    int PrnGuide = -1; // -1 as the environment says, 1 print, 0 do not
    TTpna Tpna;
    int HeaderStyle = 0; // 0 standard name, 1 node name and 規格
    // Label texts by item (0-23) and line (0-2), and the merged areas (item and line ranges).
    std::array<std::array<QString, HeadLinesMax>, KomkMax> Labels;
    std::vector<TGridRect> Merges;

    // The item's full-width letter, "ａ" to "ｘ".
    static QString ItemLetter(int item);
    // Rows per page of a paper by default; a count typed kept within its range.
    static int PaperRows(bool a3, bool portrait);
    static int ClampCount(int count);
    static int ClampRows(int rows, bool a3, bool portrait);
    static int ClampZoom(int zoom);
    // Whether the column formula of Item checks: empty, or computing with every item's test
    // value (1 for a, 2 for b ...) without an error other than a division by zero or an
    // arithmetic fault.
    static bool FormulaValid(int item, const QString &formula);
    // An item from its stored CSV line (name, type, rounding kind less one, digits, formula,
    // totals, variable, average); the digits as stored.
    static TKomk ReadKomk(const QString &csv);
    // The column element's CSV line of an item; a type outside 1..5 is written as 数値.
    static QString WriteKomk(const TKomk &k);

    // Reads the settings of Document; Editing reads the header style too.
    void Load(const TXMLTag &document, bool editing);
    // Writes the settings into Document and moves the stored link positions below a changed
    // header (Links: the cell links of the table in use, may be nil).
    void Store(TXMLTag &document, TLnkCellList *links) const;

    // The merged area that holds a label cell (item, line); the cell alone when none.
    TGridRect AreaOf(int item, int line) const;
    // Merges the cells of Area (dissolving the areas inside it first), or dissolves every area
    // that meets it.
    void Merge(const TGridRect &area);
    void Dissolve(const TGridRect &area);
    // The header lines count from now on; areas reaching below the header are cut there.
    void SetHeadLines(int lines);

private:
    int m_loadedHeadLines = 1;
    // The page values whose change marks the column layout changed, as loaded.
    bool m_loadedA3 = false;
    bool m_loadedPortrait = true;
    int m_loadedCount = KomkMin;
    bool m_loadedTotals = true;
};

} // namespace calcsheets
} // namespace zq
