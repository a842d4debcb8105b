#pragma once
// The free comment of a tree node: kept in the node's blocks (TREESANSIKI) as "%comment" of
// "%blcalc", each line break written as "<CR><LF>", trailing line breaks left out.
#include <QString>

namespace zq {

class TDbZQ;
struct TTrObj;

// The comment as the user wrote it (line breaks CR LF); empty when there is none.
QString ReadNodeComment(const TTrObj &node);
// Stores Text as the comment of Node's row in the open work, keeping the row's other blocks as
// stored; a blank comment removes the element. The record's document takes the stored blocks.
// False when the row is gone (nothing stored).
bool StoreNodeComment(TDbZQ &db, TTrObj &node, const QString &text);

} // namespace zq
