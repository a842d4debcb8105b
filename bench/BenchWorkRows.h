#pragma once
// Rows of a design's work tables as the benchmarks that need a large design write them.
#include "database/DesignTables.h"
#include "foundation/SheetKinds.h"

namespace zqbench {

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

} // namespace zqbench
