#pragma once
// The sheet list's entries: the images of an entry's item and the name of a copied sheet.
// (New entries are made by AddLsObj of the tree records.)
#include "controls/VstTree.h"
#include "foundation/TreeRecords.h"

namespace zq {

struct TLsItemImages
{
    int Image = -1;
    int State = -1;
};

// The kind's image, one further for a locked sheet and two more for a general calculation sheet
// that is not done; the state image is the mark + 1. Both -1 without an entry.
TLsItemImages LsItemImages(const TLsObj *entry);
// Gives a list item whose object is a sheet entry its images.
void SetLsItemImages(TVstNode &item);
// With Copy, the entry's name becomes its name + "～コピー", or with "(2)", "(3)" ... after it,
// the first that no entry of the node's sheet list has; without Copy the name stays.
void MakeCopyName(const TTrObj &node, TLsObj &entry, bool copy);

} // namespace zq
