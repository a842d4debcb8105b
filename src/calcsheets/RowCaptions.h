#pragma once
// The captions of a row object: on its frame in the formula editor, and in the header-input
// grid and the difference listing.
#include "calcsheets/RowList.h"

namespace zq::calcsheets {

// The frame's caption (the editor shows it as " %s　"): the kind's caption, for an embedded
// sheet its caption and name, for a free form its kind of link and name.
QString RowFrameCaption(const TObjItem &object);
// The content label of an embedded sheet's frame (" %s": the sheet's variable links by its kind
// and layout) and whether it is red (an incomplete sheet, a free form whose link is lost).
struct TRowContent
{
    QString Text;
    bool Red = false;
};
TRowContent RowContentCaption(const TObjItem &object);
// The caption of a row in the header-input grid and the difference listing; empty for kinds
// that have none there.
QString RowGridCaption(int kind, const TObjItem *object);

} // namespace zq::calcsheets
