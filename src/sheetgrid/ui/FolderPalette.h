#pragma once
// The system colours the design's folder grids give palette entries 41 to 44.

namespace zq {

class TDesignSpred;

void SetFolderPalette(TDesignSpred &book);
// The palette of the design's sheet windows: the user's colours and the system colours.
void SetDesignPalette(TDesignSpred &book);

} // namespace zq
