#pragma once
// The system colours the design's folder grids give palette entries 41 to 44.

namespace zq {

class TDesignSpred;

void SetFolderPalette(TDesignSpred &book);

} // namespace zq
