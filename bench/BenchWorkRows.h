#pragma once
// Rows of a design's work tables as the benchmarks that need a large design write them.
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "foundation/SheetKinds.h"

#include <array>
#include <vector>

namespace zqbench {

// The tree benchmark's shapes: 2 × 4 × 10 × 10 × 24 = 19 200 細別 under 890 upper nodes, and a
// tenth of that.
inline constexpr std::array<int, 5> kSmallDesign{1, 2, 5, 10, 18};
inline constexpr std::array<int, 5> kLargeDesign{2, 4, 10, 10, 24};

// The tree of a generated design: levels 0-4 with Fan[level] children under each node of the
// level above, numbered from 1 in level order; Node(no, level, parent, order) writes each.
// Returns the number of nodes.
template <class WriteNode> int GenerateTree(const std::array<int, 5> &fan, WriteNode node)
{
    int next = 0;
    std::vector<qint32> parents{0};
    for (int level = 0; level <= 4; ++level) {
        std::vector<qint32> made;
        for (qint32 parent : parents)
            for (int i = 0; i < fan[size_t(level)]; ++i) {
                node(++next, level, parent, i);
                made.push_back(next);
            }
        parents = std::move(made);
    }
    return next;
}

// A live, picked-up tree row named after its number, appended and left for the caller to fill
// further and post.
inline void BeginTreeRow(zq::TTblTRW &tree, qint32 no, int level, qint32 parent, int order,
                         const QString &flag)
{
    using namespace zq;
    tree.Append();
    tree.SetInteger(trwTREENO, no);
    tree.SetSmallint(trwTREELEVEL, qint16(level));
    tree.SetInteger(trwPARENTNO, parent);
    tree.SetInteger(trwTREEORDER, order);
    tree.SetInteger(trwRENKEICODE, 0);
    tree.SetInteger(trwDELCOUNT, 0);
    tree.SetSmallint(trwSENTAKUSIGN, 1);
    tree.SetString(trwMSYONAME, QStringLiteral("掘削工 %1").arg(no));
    tree.SetString(trwFLAG, flag);
}

// A live sheet of Kind, the first of its tree node.
inline void AppendSheetRow(zq::TTblSLW &sheets, qint32 no, qint32 treeNo, int kind,
                           const QString &name)
{
    using namespace zq;
    sheets.Append();
    sheets.SetInteger(slwSUMLISTNO, no);
    sheets.SetSmallint(slwCONNECTFLAG, 0);
    sheets.SetInteger(slwTREENO, treeNo);
    sheets.SetInteger(slwSUMLISTORDER, 0);
    sheets.SetInteger(slwRENKEICODE, 0);
    sheets.SetInteger(slwDELCOUNT, 0);
    sheets.SetString(slwSUMLISTKUBN, SheetKindCode(kind));
    sheets.SetString(slwLISTNAME, name);
    sheets.Post();
}

// Opens the work's tables emptied.
inline void OpenEmptied(zq::TDbZQ &db, std::initializer_list<zq::TDesignWorkTbl *> tables)
{
    for (zq::TDesignWorkTbl *t : tables) {
        t->DeclareWork(db.WorkId());
        t->Open();
        db.Run(QStringLiteral("DELETE FROM %1").arg(t->TableName()));
    }
}

// A live, picked-up row of a 代価表 (level 0 for its head row, else 6), appended and left for
// the caller to fill further and post.
inline void BeginUnitRow(zq::TTblTLW &lines, qint32 no, qint32 sheetNo, int order,
                         const QString &name)
{
    using namespace zq;
    lines.Append();
    lines.SetInteger(tlwTANSLISTNO, no);
    lines.SetSmallint(tlwTANSLISTLEVEL, qint16(order == 0 ? 0 : 6));
    lines.SetInteger(tlwPARENTNO, 0);
    lines.SetInteger(tlwTANSLISTORDER, order);
    lines.SetInteger(tlwSUMLISTNO, sheetNo);
    lines.SetInteger(tlwRENKEICODE, 0);
    lines.SetInteger(tlwDELCOUNT, 0);
    lines.SetSmallint(tlwSENTAKUSIGN, 1);
    lines.SetString(tlwTANSLISTNAME, name);
}

} // namespace zqbench
