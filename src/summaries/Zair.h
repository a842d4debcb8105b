#pragma once
// The material summary (材料集計表): the materials the design's tallied items need, read once from
// the tree and the work tables into three lists, and summed by one of three methods (over the
// whole design, per work type or per kind) into the lines of the sheet and of its tree pane.
// Headless: the editor lays the lines out, a test reads them directly.
#include "formula/Marume.h"
#include "foundation/TreeRecords.h"
#include "foundation/ZQTypes.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace zq {

class TDbZQ;
class TVstDisp;
class TVstNode;

namespace summaries {

// The summing methods, numbered as "%editsummode" stores them.
enum class TZairMethod { Koji = 1, Kosy = 2, Syub = 3 };

// One row the load makes: a group node (kinds 1 to 3), an item without a price sheet (4) or a
// material row of an item's 代価表 (5). Not the material record of the price sheets.
struct TZryObj
{
    int Kind = -1;
    TVstNode *Node = nullptr;
    TTrObj TrObj; // level, names, unit and sheets' presence of the node
    qint32 ListNo = -1;
    QString Name1, Name2, Name3;
    QString ItemName, ItemKika, ItemUnit;
    Extended ItemQty = 0;
    uint8_t ItemRoundKind = 1;
    int32_t ItemRoundDigits = 3;
    Extended Per = 0;
    QString PerUnit;
    QString ZairCode, ZairName, ZairKika, ZairUnit;
    Extended ZairQty = 0;
    uint8_t ZairRoundKind = 1;
    int32_t ZairRoundDigits = 3;
    QString Code1, Code2, Code3;
    TMarume Marume;
    bool HasPriceSheet = false; // the node has a 代価表 (its quantity takes the material rounding)
    // What the row adds to its line: kind 5 its share ZairQty × ItemQty / Per (nothing without
    // a per-quantity), kind 4 the item's quantity, a group row nothing.
    Extended Contribution() const;
};

// A line of the summary: a sheet row (kinds 2 to 5) and a node of the pane (every kind).
struct TZairLine
{
    int Kind = 0;
    const TZryObj *First = nullptr; // the row that began the line
    bool GridRow = false;
    QString WorkType, Sort, Name, Kika, Unit; // 工種, 種別, 名称, 規格, 単位
    bool HasQuantity = false;
    Extended Quantity = 0;
    uint8_t RoundKind = 1;
    int32_t RoundDigits = 3;
    int PaneParent = -1; // index of the pane line above it; -1 the pane's root
    // The quantity as the sheet shows it, rounded by the line's rounding; empty without one.
    QString ShownQuantity() const;
};

struct TZairOptions
{
    // 有無の入力: a material row marked for it whose volume is 0 is left out.
    bool VolExist = false;
};

class TZairRows
{
public:
    // Reads the rows of the tallied nodes of Tree (its design open in Db) and sorts the lists.
    void Load(TDbZQ &db, TVstDisp &tree, const TZairOptions &options);
    // The lines of Method, in sheet order.
    std::vector<TZairLine> Lines(TZairMethod method) const;
    // The items whose 代価表 gives no per-quantity: their materials add nothing.
    QStringList ItemsWithoutPer;

    const std::vector<TZryObj *> &List(TZairMethod method) const;
    int Count() const { return int(m_rows.size()); }

private:
    std::vector<std::unique_ptr<TZryObj>> m_rows;
    std::vector<TZryObj *> m_work, m_workType, m_kind;
};

// The sort key of Row for Method: each part padded with blanks and cut to its length.
QString ZairKey(const TZryObj &row, TZairMethod method);
// Whether A's key goes before B's, compared by their CP932 bytes.
bool ZairKeyLess(const QString &a, const QString &b);

// The stored method of the open design ("%editsummode"; 種別単位 when none) and its store.
TZairMethod ReadZairMethod(TDbZQ &db);
void WriteZairMethod(TDbZQ &db, TZairMethod method);

} // namespace summaries
} // namespace zq
