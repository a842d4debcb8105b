#pragma once
// The rules of the unit-price sheet's sketch panel: the heights its splitter accepts, the height
// a resized window keeps, and the stored layout value that remembers it per screen size.
#include <QString>

namespace zq::unitprice {

// A height from eight text lines up to two thirds of the grid frame.
bool FigureHeightAccepted(int height, int textHeight, int frameHeight);
// The height after the window was resized: within those bounds, the lower bound first given way.
int FigureHeightOnResize(int height, int textHeight, int frameHeight);
// The panel height kept in field 3 (0-based) of a CSV layout value; 0 when absent or not a number.
int StoredFigureHeight(const QString &layout);
// The layout value with field 3 replaced by Height, missing fields added as 0.
QString WithFigureHeight(const QString &layout, int height);

} // namespace zq::unitprice
