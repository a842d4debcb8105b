/*
 * Keeps the sketch panel between eight text lines and two thirds of the frame, and stores its
 * height in one field of a CSV value.
 */
#include "costcalc/unitprice/CalPFigurePanel.h"

#include "foundation/LibCSV.h"

#include <algorithm>

namespace zq::unitprice {

namespace {
constexpr int kHeightField = 3;
constexpr int kLeastLines = 8;
} // namespace

bool FigureHeightAccepted(int height, int textHeight, int frameHeight)
{
    // Integer division comes first: a frame of 500 allows 166 * 2 = 332.
    return height >= kLeastLines * textHeight && height <= frameHeight / 3 * 2;
}

int FigureHeightOnResize(int height, int textHeight, int frameHeight)
{
    // In a small frame the upper bound wins: text height 20 and frame 210 give 140, not 160.
    return std::min(frameHeight / 3 * 2, std::max(height, kLeastLines * textHeight));
}

int StoredFigureHeight(const QString &layout)
{
    TCSVList fields;
    fields.SetCSVText(layout);
    bool ok = false;
    const int height = fields.value(kHeightField).trimmed().toInt(&ok);
    return ok ? height : 0;
}

QString WithFigureHeight(const QString &layout, int height)
{
    TCSVList fields;
    if (!layout.isEmpty())
        fields.SetCSVText(layout);
    // An empty layout with height 200 becomes the fields 0, 0, 0, 200.
    while (fields.size() <= kHeightField)
        fields << QStringLiteral("0");
    fields[kHeightField] = QString::number(height);
    return fields.GetCSVText();
}

} // namespace zq::unitprice
