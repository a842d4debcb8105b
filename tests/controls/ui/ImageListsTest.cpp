// The shared image lists: each holds as many pictures as it is made for, at its size, and the
// lists drawn for the program show a different picture at every place.
#include "controls/ui/ImageLists.h"

#include <QCryptographicHash>
#include <QImage>
#include <QSet>
#include <gtest/gtest.h>

using namespace zq;

namespace {

QImage Picture(const QIcon &icon, QSize size)
{
    return icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
}

bool HasInk(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}

} // namespace

TEST(ImageLists, EveryListHasItsCountAndSize)
{
    struct Case
    {
        TResImageList list;
        const char *name;
        int count;
        QSize size;
        int distinct; // how many different pictures the places hold; 0: not checked
    };
    const Case cases[] = {
        {TResImageList::ImgCheck, "ImgCheck", 4, {16, 16}, 4},
        {TResImageList::ImgMask, "ImgMask", 89, {16, 16}, 89},
        {TResImageList::ImgLsvSmall, "ImgLsvSmall", 66, {16, 16}, 0},
        {TResImageList::ImgLsvLarge, "ImgLsvLarge", 66, {32, 32}, 0},
        // Six figures in four states; the three without a C repeat their plain state.
        {TResImageList::ImgRefFigList, "ImgRefFigList", 24, {64, 64}, 21},
        {TResImageList::ImgCollateList, "ImgCollateList", 2, {112, 54}, 2},
        {TResImageList::ImgMan, "ImgMan", 1, {16, 16}, 1},
        {TResImageList::ImgMenu, "ImgMenu", 108, {16, 16}, 108},
        {TResImageList::ImgRen, "ImgRen", 6, {16, 16}, 6},
        {TResImageList::ImgModule, "ImgModule", 13, {16, 16}, 13},
        {TResImageList::ImgTree34, "ImgTree34", 78, {34, 16}, 0},
        {TResImageList::ImgTree16, "ImgTree16", 78, {16, 16}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TImageListInfo info = ResImageListInfo(c.list);
        EXPECT_STREQ(info.Name, c.name);
        EXPECT_EQ(info.Count, c.count);
        EXPECT_EQ(info.Size, c.size);
        const QList<QIcon> &images = ResImages(c.list);
        ASSERT_EQ(images.size(), c.count);
        QSet<QByteArray> seen;
        int drawn = 0;
        for (const QIcon &icon : images) {
            const QImage image = Picture(icon, c.size);
            EXPECT_EQ(image.size(), c.size);
            drawn += HasInk(image);
            seen.insert(QCryptographicHash::hash(
                QByteArrayView(image.constBits(), image.sizeInBytes()), QCryptographicHash::Md5));
        }
        if (c.distinct > 0) {
            EXPECT_EQ(drawn, c.count);
            EXPECT_EQ(seen.size(), c.distinct);
        }
    }
}
