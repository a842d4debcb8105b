#pragma once
// The material searches: the six levels of the material reference master (大系 down to the
// materials, whose records come from the material master valid at the design's master date),
// the candidates whose name holds a text, and the flat search of the material master by a part
// of the name or the code. Texts are compared in half-width upper case.
#include "tablesheets/references/TanRef.h"

#include <QList>
#include <QString>
#include <array>
#include <vector>

namespace zq {

class TDbZQ;
class TMyDb;
class TVstNode;
class TVstTree;

inline constexpr int kZryRefLevels = 6;
using TZryRefKeys = std::array<qint32, kZryRefLevels>; // ZAIRNO per level, -1 for none

// The caller's previous search: the entries chosen on the six levels and the name typed.
struct TZryRefFindItem
{
    quint8 Used = 0;
    TZryRefKeys Keys{-1, -1, -1, -1, -1, -1};
    QString Name;
};
void InitTankaSelect(TZryRefFindItem &item);

// The form in which searches compare texts.
QString ZryRefFold(const QString &text);

// What the design gives the searches: its class, municipality and master date.
struct TZryRefDesign
{
    int SystemKubn = 0;
    QString JichitaiCode;
    QString Date; // YYYYMMDD
};
TZryRefDesign ReadZryRefDesign(TDbZQ &db);
// The codes of the first selected node of Tree (Tree may be none): its "%trdna", else the codes
// of its path, and its "%utc"; the class is -1 when the node has no tree row.
TTanRefPreselection ReadZryRefNodeKeys(TDbZQ &db, const TVstTree *tree);
// The names codes of Node and its ancestors above level 0, from the top, comma separated.
QString NodeCodePath(const TVstNode *node);

// One entry of a level; on level 5 also its material record.
struct TZryRefObj
{
    qint32 ZairNo = 0;
    qint32 ZairOrder = 0;
    QString Code; // level 0: ZAIRORDER as text; levels 1-5: ZAIRCODE
    QString Text; // as listed
    qint16 SystemKubn = 0;
    QString JichitaiCode, ZairName, ZairKika, ZairTani, Further;
    std::array<qint32, 4> TotalFlags{};
    qint16 ZairDist = 0;
};

// The six levels and their choices: choosing on a level refills every level below it. An entry
// is chosen by the keys of a previous search, else by what fits the node, else when it is the
// only one.
class TZryRefLevels
{
public:
    TZryRefLevels(TMyDb &db, QString date, TTanRefPreselection node);
    // The keys that win over the node's codes; all -1 leaves the node to choose.
    void SetSelKeys(const TZryRefKeys &keys) { m_sel = keys; }
    // Reads level 0 and cascades.
    void Fill();
    const QList<TZryRefObj> &Items(int level) const { return m_items.at(size_t(level)); }
    int Chosen(int level) const { return m_chosen.at(size_t(level)); }
    qint32 ChosenNo(int level) const;
    void Choose(int level, int index);
    // The chosen material, or none.
    const TZryRefObj *Material() const;

private:
    void FillFrom(int level);
    QList<TZryRefObj> ReadLevel(int level, qint32 parent) const;
    QList<TZryRefObj> ReadMaterials(qint32 parent) const;
    int Preselect(int level, const QList<TZryRefObj> &items) const;

    TMyDb &m_db;
    QString m_date;
    TTanRefPreselection m_node;
    TZryRefKeys m_sel{-1, -1, -1, -1, -1, -1};
    std::array<QList<TZryRefObj>, kZryRefLevels> m_items;
    std::array<int, kZryRefLevels> m_chosen{-1, -1, -1, -1, -1, -1};
};

// One candidate of a name search and the path of entries above it.
struct TFindZryItem
{
    TZryRefKeys No{-1, -1, -1, -1, -1, -1};
    std::array<QString, kZryRefLevels> Code, Name, Disp;
    std::array<qint32, kZryRefLevels> Parent{}, Order{};
    QString SortKey;
};

// The level-5 entries whose folded name holds the folded Text, under the level-0 and level-1
// entries of Keys (-1: any), in the order of their paths. Reads each master once.
std::vector<TFindZryItem> FindZryCandidates(TMyDb &db, const QString &text, qint32 group,
                                            qint32 division);
// The six names a row shows: the full path on the top visible row, on the others blank where
// the row stands in the same group as the row above.
QStringList CandidateTexts(const std::vector<TFindZryItem> &list, int row, int topRow);

enum class TZryRefNMode { Name, Code };

// The material master of the class and municipality at Date: one record per code (the newest
// valid), whose folded name or code holds the folded Text, in ordinal code order.
std::vector<TZryRefObj> SearchZryByNameOrCode(TMyDb &db, const TZryRefDesign &design,
                                              TZryRefNMode mode, const QString &text);
// The row of Code in such a list, by bisection; -1 when absent.
int FindZryCode(const std::vector<TZryRefObj> &list, const QString &code);

} // namespace zq
