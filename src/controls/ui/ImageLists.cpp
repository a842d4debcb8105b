/*
 * Draws the program's shared icons and keeps each list from its first use to the end of the
 * program. Folder, Item, Badge and Mark paint the 16-pixel base pictures; Greyed and Locked derive
 * further forms, which AddTriple stores next to the base, so a form is reached by adding to an
 * index. ResImages serves the lists by enum value and builds them from TreeImages, SheetImages or
 * a resource folder. The lists hold pixmaps and ResImages fills its slots without a lock, so they
 * belong to the GUI thread and need a running application.
 */
#include "controls/ui/ImageLists.h"

#include "controls/ui/ControlsResources.h"
#include "foundation/SheetKinds.h"

#include <QDir>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace zq {

namespace {

// The shapes below use fixed coordinates for a 16-pixel square, so a new value here would not
// scale them.
constexpr int kSize = 16;

// A new pixmap has undefined contents, so it is made transparent before anything is painted on it.
QPixmap Blank()
{
    QPixmap p(kSize, kSize);
    p.fill(Qt::transparent);
    return p;
}

// A folder of the node levels 0-3, tinted.
QPixmap Folder(const QColor &fill)
{
    QPixmap p = Blank();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // With antialiasing, half-pixel coordinates put the one-pixel pen in the middle of a pixel
    // row, which keeps straight edges sharp.
    path.moveTo(1.5, 3.5);
    path.lineTo(6.5, 3.5);
    path.lineTo(8, 5);
    path.lineTo(14.5, 5);
    path.lineTo(14.5, 13.5);
    path.lineTo(1.5, 13.5);
    path.closeSubpath();
    g.setPen(fill.darker(160));
    g.setBrush(fill);
    g.drawPath(path);
    g.drawLine(QPointF(1.5, 6.5), QPointF(14.5, 6.5));
    return p;
}

// A sheet of an item, with its group's colour band.
QPixmap Item(const QColor &band, bool input)
{
    QPixmap p = QIcon(QStringLiteral(":/icons/sheet.svg")).pixmap(kSize, kSize);
    QPainter g(&p);
    g.fillRect(QRect(4, 12, 8, 2), band);
    // The grey line through the sheet is what sets an item without input apart from one with it.
    if (!input) {
        g.setPen(QPen(QColor(0x90, 0x90, 0x90), 1));
        g.drawLine(5, 7, 11, 7);
    }
    return p;
}

// Squeezes the grey value of each pixel into 160 to 255 and cuts its alpha to three quarters.
// Black becomes 160, a grey of 128 becomes 160 + 47 = 207, white stays 255, and an opaque pixel
// ends with alpha 191.
QPixmap Greyed(const QPixmap &source)
{
    QImage image = source.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const int v = 160 + qGray(c.rgb()) * 95 / 255;
            image.setPixelColor(x, y, QColor(v, v, v, c.alpha() * 3 / 4));
        }
    return QPixmap::fromImage(image);
}

// Adds a small padlock in the lower right corner. The copy shares its data with the source until
// the painter opens it, so the source itself stays as it was.
QPixmap Locked(const QPixmap &source)
{
    QPixmap p = source;
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(0x60, 0x40, 0x10), 1.2));
    g.setBrush(Qt::NoBrush);
    // Arc angles count in sixteenths of a degree: 180 * 16 is the upper half circle, the shackle
    // over the body drawn next.
    g.drawArc(QRectF(10, 7.5, 4, 5), 0, 180 * 16);
    g.setBrush(QColor(0xe0, 0xa0, 0x20));
    g.drawRect(QRectF(9.5, 10.5, 5, 4));
    return p;
}

// Stores the base at the given index, its greyed form at + 1 and its locked form at + 2. A short
// list first grows with null icons, so an index of 3 on an empty list gives six entries with 0 to
// 2 null. Entries already there are overwritten.
void AddTriple(QList<QIcon> &list, int at, const QPixmap &base)
{
    while (list.size() < at + 3)
        list << QIcon();
    list[at] = QIcon(base);
    list[at + 1] = QIcon(Greyed(base));
    list[at + 2] = QIcon(Locked(base));
}

// A badge in the lower left corner: price sheets a triangle, unit-quantity sheets a square.
QPixmap Badge(bool price, bool unit, bool composed)
{
    QPixmap p = Blank();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(Qt::white, 1));
    if (unit) {
        g.setBrush(QColor(0x2e, 0x8b, 0x57));
        // The square moves from 0.5 to 5.5 when it shares the badge with a triangle. The triangle
        // is painted later and covers the strip where they overlap.
        g.drawRect(QRectF(price ? 5.5 : 0.5, 9.5, 6, 6));
    }
    if (price) {
        // The composed flag only changes the triangle's colour, so it has no effect on a badge
        // without a price.
        g.setBrush(composed ? QColor(0xc0, 0x30, 0x30) : QColor(0xe8, 0x80, 0x20));
        QPainterPath t;
        t.moveTo(0.5, 15.5);
        t.lineTo(4, 8.5);
        t.lineTo(7.5, 15.5);
        t.closeSubpath();
        g.drawPath(t);
    }
    return p;
}

QPixmap Mark(int marks)
{
    QPixmap p = Blank();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    // The bits are drawn independently: a value of 3 shows the red and the blue circle side by
    // side, and 7 adds the yellow box below them.
    if (marks & 1) {
        g.setBrush(QColor(0xd0, 0x20, 0x20));
        g.drawEllipse(QRectF(1, 1, 6, 6));
    }
    if (marks & 2) {
        g.setBrush(QColor(0x20, 0x50, 0xd0));
        g.drawEllipse(QRectF(9, 1, 6, 6));
    }
    if (marks & 4) {
        g.setBrush(QColor(0xf0, 0xc0, 0x00));
        g.drawRoundedRect(QRectF(4, 8, 8, 7), 1.5, 1.5);
        // The pen is switched on only here, after the filled shapes, so that none of them gets an
        // outline.
        g.setPen(QPen(Qt::black, 1.4));
        g.drawLine(QPointF(8, 9.5), QPointF(8, 12.3));
        g.drawPoint(QPointF(8, 13.8));
    }
    return p;
}

} // namespace

const QList<QIcon> &TreeImages()
{
    static const QList<QIcon> images = [] {
        // The resources must be registered before Item loads its sheet picture from them.
        InitControlsResources();
        QList<QIcon> l;
        AddTriple(l, 0, Folder(QColor(0x5b, 0x8d, 0xd9)));  // 事業区分
        AddTriple(l, 3, Folder(QColor(0x6f, 0xb5, 0x5e)));  // 工事区分
        AddTriple(l, 6, Folder(QColor(0xf2, 0xc1, 0x4e)));  // 工種
        AddTriple(l, 9, Folder(QColor(0xe3, 0x8b, 0x4f)));  // 種別
        AddTriple(l, 12, Folder(QColor(0xc9, 0x6b, 0xc9))); // 種別 一般
        AddTriple(l, 15, Item(QColor(0x30, 0x70, 0xc0), true));
        AddTriple(l, 18, Item(QColor(0x30, 0x70, 0xc0), false));
        const QColor groups[] = {QColor(0x20, 0x90, 0x90), QColor(0x60, 0xa0, 0x30),
                                 QColor(0x90, 0x60, 0xc0), QColor(0x70, 0x70, 0x70),
                                 QColor(0xb0, 0x50, 0x30)};
        // The five groups take the bases 21, 24, 27, 30 and 33, which leaves 36 for the next
        // triple.
        for (int i = 0; i < 5; ++i)
            AddTriple(l, 21 + 3 * i, Item(groups[i], true));
        AddTriple(l, 36, Item(QColor(0x40, 0x80, 0xb0), false));
        // The list is filled up with null icons because the badges below are assigned by index,
        // which needs the entries to exist.
        while (l.size() < 52)
            l << QIcon();
        l[39] = QIcon(Badge(true, false, false));
        l[40] = QIcon(Badge(true, false, true));
        l[41] = QIcon(Badge(false, true, false));
        l[42] = QIcon(Badge(true, true, false));
        l[43] = QIcon(Badge(true, true, true));
        // The greyed badges follow five places after the plain ones: 39 goes to 44 and 43 goes to
        // 48.
        for (int i = 39; i <= 43; ++i)
            l[i + 5] = QIcon(Greyed(l[i].pixmap(kSize, kSize)));
        QPixmap material = Blank();
        {
            // The inner block ends the painter before the pixmap is copied into the icons.
            QPainter g(&material);
            g.setRenderHint(QPainter::Antialiasing);
            g.setPen(QColor(0x50, 0x50, 0x50));
            g.setBrush(QColor(0xb0, 0xc4, 0xde));
            g.drawEllipse(QRectF(3.5, 3.5, 9, 9));
        }
        AddTriple(l, 49, material);
        // Further sheet items of the groups the tree may show, in the same three forms.
        for (int k = 0; l.size() < 78; ++k)
            AddTriple(l, 52 + 3 * k, Item(QColor::fromHsv(k * 40, 150, 180), k % 2 == 0));
        // Nine triples from index 52 make 79 images, so the cut to 78 drops the third form of the
        // last one.
        return l.mid(0, 78);
    }();
    return images;
}

const QList<QIcon> &MarkStateImages()
{
    static const QList<QIcon> images = [] {
        // Index 0 is a null icon for no state at all. Marks of 0 give a transparent picture at
        // index 1, and marks of 5 are found at index 6.
        QList<QIcon> l{QIcon()};
        for (int marks = 0; marks < 8; ++marks)
            l << QIcon(Mark(marks));
        return l;
    }();
    return images;
}

// Walks the sheet kind table and places pictures at the indexes that the kinds and their variants
// name. Entries that no kind claims below the highest index stay null, which SheetList relies on
// to find the gaps.
const QList<QIcon> &SheetImages()
{
    static const QList<QIcon> images = [] {
        InitControlsResources();
        QList<QIcon> l;
        const auto put = [&](int at, const QPixmap &p) {
            // The table need not be sorted by image index, so the list grows up to whichever index
            // is asked for. A later picture at the same index replaces the earlier one.
            while (l.size() <= at)
                l << QIcon();
            l[at] = QIcon(p);
        };
        for (const TSheetKind &kind : SheetKindTable()) {
            QList<int> bases;
            // A negative image index means that the kind, or below the variant, has no picture of
            // its own.
            if (kind.Image >= 0)
                bases << kind.Image;
            for (const TSheetVariant &v : kind.Variants)
                if (v.Image >= 0)
                    bases << v.Image;
            // Kinds of one class share a hue. A shifted class value of 6 gives 420, which wraps
            // round to 60.
            const int hue = (SheetKindClass(kind.Code) >> 20) * 70 % 360;
            for (int base : bases) {
                QPixmap p = QIcon(QStringLiteral(":/icons/sheet.svg")).pixmap(kSize, kSize);
                {
                    QPainter g(&p);
                    g.fillRect(QRect(4, 2, 5, 3), QColor::fromHsv(hue, 160, 200));
                }
                put(base, p);
                put(base + 1, Locked(p));
                // This kind fills four places from its base and the others fill two, so the bases
                // in the table must leave that much room.
                if (SheetKindBase(kind.Code) == skGeneralCalc) {
                    put(base + 2, Greyed(p));
                    put(base + 3, Locked(Greyed(p)));
                }
            }
        }
        return l;
    }();
    return images;
}

namespace {

// The rows are looked up by the enum's number, so their order must follow TResImageList. Count
// sets the length in SheetList; the other builders take theirs from the folder or from TreeImages.
constexpr TImageListInfo kLists[kResImageListCount] = {
    {"ImgCheck", 4, {16, 16}},       {"ImgMask", 89, {16, 16}},
    {"ImgLsvSmall", 66, {16, 16}},   {"ImgLsvLarge", 66, {32, 32}},
    {"ImgRefFigList", 24, {64, 64}}, {"ImgCollateList", 2, {112, 54}},
    {"ImgMan", 1, {16, 16}},         {"ImgMenu", 108, {16, 16}},
    {"ImgRen", 6, {16, 16}},         {"ImgModule", 13, {16, 16}},
    {"ImgTree34", 78, {34, 16}},     {"ImgTree16", 78, {16, 16}},
};

// A list drawn from its folder of pictures, in file-name order.
QList<QIcon> FromFolder(const TImageListInfo &info)
{
    InitControlsResources();
    QList<QIcon> l;
    const QString folder = QStringLiteral(":/lists/") + QLatin1String(info.Name);
    // The names are sorted as text and their order becomes the image index. Numbers in them need
    // leading zeros, since "10" sorts before "2".
    const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
    for (const QString &file : files) {
        QIcon icon;
        icon.addPixmap(QIcon(folder + u'/' + file).pixmap(info.Size));
        l << icon;
    }
    return l;
}

// Sheet images at a size; kinds without their own picture take the plain sheet.
QList<QIcon> SheetList(const TImageListInfo &info)
{
    QList<QIcon> l;
    const QList<QIcon> &sheets = SheetImages();
    const QIcon plain(QStringLiteral(":/icons/sheet.svg"));
    for (int i = 0; i < info.Count; ++i) {
        const QIcon &icon = i < sheets.size() && !sheets[i].isNull() ? sheets[i] : plain;
        const QPixmap p = icon.pixmap(16, 16);
        l << QIcon(info.Size == p.size()
                       ? p
                       : p.scaled(info.Size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    return l;
}

// Tree images with the check box of the node on their left.
QList<QIcon> Tree34(const TImageListInfo &info)
{
    QList<QIcon> l;
    // An empty check list yields a null icon here, and the nodes are then drawn without a box.
    const QPixmap box = ResImages(TResImageList::ImgCheck).value(0).pixmap(16, 16);
    for (const QIcon &node : TreeImages()) {
        QPixmap p(info.Size);
        p.fill(Qt::transparent);
        QPainter g(&p);
        g.drawPixmap(0, 0, box);
        // The box covers columns 0 to 15 and the node 18 to 33, which fills the 34 pixels with a
        // gap of two.
        g.drawPixmap(18, 0, node.pixmap(16, 16));
        g.end();
        l << QIcon(p);
    }
    return l;
}

QList<QIcon> MakeList(TResImageList list)
{
    const TImageListInfo &info = kLists[int(list)];
    switch (list) {
    case TResImageList::ImgLsvSmall:
    case TResImageList::ImgLsvLarge:
        return SheetList(info);
    case TResImageList::ImgTree16:
        return TreeImages();
    case TResImageList::ImgTree34:
        return Tree34(info);
    default:
        return FromFolder(info);
    }
}

} // namespace

TImageListInfo ResImageListInfo(TResImageList list)
{
    return kLists[int(list)];
}

const QList<QIcon> &ResImages(TResImageList list)
{
    static QList<QIcon> lists[kResImageListCount];
    static bool made[kResImageListCount] = {};
    const int i = int(list);
    // Building one list may ask for another, as ImgTree34 does for ImgCheck; each has its own slot
    // and flag, so the nested call is complete on return. A list that asked for itself would
    // recurse without end, because the flag is set last.
    if (!made[i]) {
        lists[i] = MakeList(list);
        made[i] = true;
    }
    return lists[i];
}

QIcon OverlaidIcon(const QIcon &image, const QIcon &overlay)
{
    // The gaps in the lists hold null icons, which give a null pixmap that cannot be painted on.
    // The overlay then goes onto a transparent square.
    QPixmap p = image.pixmap(kSize, kSize);
    if (p.isNull())
        p = Blank();
    QPainter g(&p);
    g.drawPixmap(0, 0, overlay.pixmap(kSize, kSize));
    return QIcon(p);
}

} // namespace zq
