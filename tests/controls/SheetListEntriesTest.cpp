// Sheet-list entries: the images of an entry's item, the name of a copied sheet and the
// clipboard formats that carry copied things.
#include "controls/SheetListEntries.h"
#include "ZqTest.h"
#include "controls/ClipboardFormats.h"
#include "controls/VstNodes.h"

#include <QMimeData>
#include <gtest/gtest.h>

using namespace zq;

namespace {
QString S(const char *s)
{
    return QString::fromUtf8(s);
}
} // namespace

TEST(SheetListEntries, ItemImagesShowLockDoneStateAndMark)
{
    struct Case
    {
        int kind;
        bool locked;
        quint8 done, mark;
        int image, state;
    };
    // For 0x431100 the image starts at 40, plus 1 when locked and plus 2 when not done, so both
    // give 43. For 0x441000 it starts at 5 and only the lock adds 1. The state is the mark plus 1:
    // 4 gives 5, and 255 is read as -1 and gives 0.
    const Case cases[] = {
        {0x431100, false, 1, 4, 40, 5},  // 一般計算書, done
        {0x431100, true, 1, 4, 41, 5},   // locked
        {0x431100, false, 0, 0, 42, 1},  // not done
        {0x431100, true, 0, 0, 43, 1},   // locked and not done: + 3
        {0x441000, true, 0, 4, 6, 5},    // not done counts for 一般計算書 only
        {0x441000, false, 1, 255, 5, 0}, // the mark is a signed byte
    };
    TVstNodes list;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        TLsObj entry;
        entry.LsTyp = c.kind;
        entry.LsLock = c.locked;
        entry.LsDone = c.done;
        entry.LsMrk = c.mark;
        TVstNode *item = list.AddChild(nullptr, QString(), &entry);
        SetLsItemImages(*item);
        EXPECT_EQ(item->ImageIndex(), c.image);
        EXPECT_EQ(item->StateIndex(), c.state);
    }
    TVstNode *bare = list.AddChildText(nullptr, QString());
    // An image is set beforehand so that the -1 expected below proves a reset and not just an
    // untouched default.
    bare->SetImageIndex(7);
    SetLsItemImages(*bare); // no entry behind the item
    EXPECT_EQ(bare->ImageIndex(), -1);
    EXPECT_EQ(bare->StateIndex(), -1);
}

TEST(SheetListEntries, CopyNamesTakeTheFirstFreeNumber)
{
    struct Case
    {
        const char *existing, *name;
        bool copy;
        const char *result;
    };
    // The first copy has no number and counting starts at 2. The lowest gap is filled, so "(2)" is
    // taken even when "(3)" exists. Without the copy flag the name stays as it is, although the
    // node already holds it.
    const Case cases[] = {
        {"A", "A", true, "A～コピー"},
        {"A,A～コピー", "A", true, "A～コピー(2)"},
        {"A,A～コピー,A～コピー(2)", "A", true, "A～コピー(3)"},
        {"A,A～コピー,A～コピー(3)", "A", true, "A～コピー(2)"},
        {"a～コピー", "A", true, "A～コピー"}, // names compare exactly
        {"A,A～コピー", "A", false, "A"},
        {"", "計算書", true, "計算書～コピー"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.existing);
        TTrObj node;
        // Splitting an empty string would yield one empty name, so that case skips the list and
        // runs MakeCopyName on a node that was given none.
        if (*c.existing) {
            node.LsList = std::make_unique<TLsObjOwnList>();
            for (const QString &name : S(c.existing).split(u',')) {
                auto e = std::make_unique<TLsObj>();
                e->LsNam = name;
                // The list takes ownership of the entry; e is null after the move.
                node.LsList->Add(std::move(e));
            }
        }
        TLsObj entry;
        entry.LsNam = S(c.name);
        // The entry being named is not in the node's list. Its name is compared with those in the
        // list and the result is written back to LsNam.
        MakeCopyName(node, entry, c.copy);
        EXPECT_EQ(entry.LsNam, S(c.result));
    }
}

TEST(ClipboardFormats, EachFormatTravelsAsItsOwnMimeTypeWithItsBytesUnchanged)
{
    // The index is cast to TClipFormat below, so the names must stand in the order of the enum,
    // with one for each index under kClipFormatCount.
    const char *names[] = {"コルネア 算式",           "コルネア 材料",
                           "コルネア 体系",           "コルネア 計算書",
                           "コルネア 算式(テキスト)", "コルネア 算式(オブジェクト)",
                           "コルネア 算式(計算書)",   "コルネア 算式(改ページ)"};
    QStringList types;
    QMimeData data;
    for (int i = 0; i < kClipFormatCount; ++i) {
        const auto format = TClipFormat(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(ClipFormatName(format), S(names[i]));
        const QString type = ClipFormatMimeType(format);
        EXPECT_TRUE(type.startsWith(QStringLiteral("application/x-zq-")));
        EXPECT_EQ(ClipFormatOfMimeType(type), format);
        types << type;
        // Bytes of any value, NULs included, come back as they went.
        const QByteArray payload = QByteArray("PXML\0\x01\xff", 7) + QByteArray::number(i);
        // All formats share one QMimeData, so from the second pass on this also shows that
        // payloads stored earlier are not mistaken for this format's. The index at the end of each
        // payload makes them differ.
        EXPECT_FALSE(HasClipPayload(data, format));
        SetClipPayload(data, format, payload);
        EXPECT_TRUE(HasClipPayload(data, format));
        EXPECT_EQ(ClipPayload(data, format), payload);
    }
    // The size still equals the format count only if no two formats share a MIME type.
    types.removeDuplicates();
    EXPECT_EQ(types.size(), kClipFormatCount);
    // A foreign type maps to no format, and reading a format that was never stored gives empty
    // bytes.
    EXPECT_EQ(ClipFormatOfMimeType(QStringLiteral("text/plain")), std::nullopt);
    EXPECT_TRUE(ClipPayload(QMimeData(), TClipFormat::Taikei).isEmpty());
}
