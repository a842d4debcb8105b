#pragma once
// The standard drawing collection (TANSUREFERMST): six levels from 大系 down to the
// unit-quantity sheets, read level by level with the class filter of the mode, the entries that
// fit the design's node preselected, and the class and code under which a chosen sheet's rows
// are kept in the unit-quantity master.
#include <QList>
#include <QString>
#include <array>
#include <optional>

namespace zq {

class TDbTblTool;
class TDbZQ;
class TMyDb;
struct TTrObj;

// One entry of the collection, and the result of a search.
struct TTanRefObj
{
    int SystemKubn = 0;
    QString JichitaiCode;
    qint32 TanRefNo = 0;
    QString TaniCode;
    QString TaniName;
};

// Entries of class 10 and 101 are kept under class 1 and "99999"; a class above 200 under
// "47000"; any other under the design's municipality.
TTanRefObj ResolveTanRef(const TTanRefObj &entry, const QString &projectCity);

struct TTanRefItem
{
    TTanRefObj Ref; // class and number; the code and name only on sheets
    QString Text;   // TANINAME
    QString Code;   // TANICODE, which the node's codes are matched with
};

// What the design's node preselects: the class of level 0, the codes of levels 1-4 and the
// code of the sheet.
struct TTanRefPreselection
{
    int Class = -1;
    std::array<QString, 4> Codes;
    QString UnitCode;
};

// Level 0 for the mode (2: the figure references) and the design's class.
QList<TTanRefItem> ReadTanRefGroups(TMyDb &db, int mode, int projectClass);
// The entries of a level (1-5) under an entry of the level above.
QList<TTanRefItem> ReadTanRefLevel(TMyDb &db, int level, qint32 parentNo);
// The item chosen on a level: level 0 by class (a class-10 entry first), the others by code;
// the only item, or on level 1 the first; -1 for none.
int PreselectTanRef(int level, const QList<TTanRefItem> &items, const TTanRefPreselection &pick);
// The preselection of the design's node: the "%trdna" codes of its tree row, else CodePath (the
// names codes from the top, comma separated), and its "%utc". Mode 2 always picks class 10.
TTanRefPreselection ReadTanRefPreselection(TDbZQ &db, const TTrObj *node, const QString &codePath,
                                           int mode);
// The figure (FIGUREMST code) of a sheet's root row valid at Date; none without one.
std::optional<qint32> TanRefFigure(TDbTblTool &tool, const TTanRefObj &resolved,
                                   const QString &date);

// The six levels with their choices: choosing on a level refills the levels below it.
class TTanRefLevels
{
public:
    TTanRefLevels(TMyDb &db, int mode, int projectClass, TTanRefPreselection pick);
    static constexpr int kLevels = 6;
    // Reads level 0 and cascades.
    void Fill();
    const QList<TTanRefItem> &Items(int level) const { return m_items.at(size_t(level)); }
    int Chosen(int level) const { return m_chosen.at(size_t(level)); }
    // Chooses Index on Level (-1 none) and refills every level below.
    void Choose(int level, int index);
    // The chosen sheet (level 5), or none.
    const TTanRefItem *Sheet() const;

private:
    void FillFrom(int level);
    TMyDb &m_db;
    int m_mode, m_class;
    TTanRefPreselection m_pick;
    std::array<QList<TTanRefItem>, kLevels> m_items;
    std::array<int, kLevels> m_chosen{-1, -1, -1, -1, -1, -1};
};

} // namespace zq
