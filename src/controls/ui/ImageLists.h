#pragma once
// The shared image lists of the trees and sheet lists, drawn from the icon set: node images by
// level and group (each followed by its not-picked-up and updated forms), the overlays of
// price and unit-quantity sheets, the mark state images, and the sheet images by kind.
#include <QIcon>
#include <QList>
#include <QSize>

namespace zq {

// The twelve image lists the whole program shares, by name.
enum class TResImageList {
    ImgCheck,
    ImgMask,
    ImgLsvSmall,
    ImgLsvLarge,
    ImgRefFigList,
    ImgCollateList,
    ImgMan,
    ImgMenu,
    ImgRen,
    ImgModule,
    ImgTree34,
    ImgTree16,
};
inline constexpr int kResImageListCount = 12;

struct TImageListInfo
{
    const char *Name;
    int Count;
    QSize Size;
};
TImageListInfo ResImageListInfo(TResImageList list);
// The list's images, Count of them, each drawn at the list's size.
const QList<QIcon> &ResImages(TResImageList list);

// Tree node images, indexes 0-51 (overlays at 39-48).
const QList<QIcon> &TreeImages();
// State images of the marks: index = marks + 1 (bit 1 office, 2 contractor, 4 blank).
const QList<QIcon> &MarkStateImages();
// Sheet images by kind image index; + 1 updated, + 2 not done.
const QList<QIcon> &SheetImages();
// Image drawn with Overlay over it, in the same style.
QIcon OverlaidIcon(const QIcon &image, const QIcon &overlay);

} // namespace zq
