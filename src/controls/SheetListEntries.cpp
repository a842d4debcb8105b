/*
 * Derives the image pair that shows an entry's kind, lock, completion and mark, and finds a free
 * name for a copied sheet.
 */
#include "controls/SheetListEntries.h"

#include "foundation/SheetKinds.h"

namespace zq {

TLsItemImages LsItemImages(const TLsObj *entry)
{
    if (!entry)
        return {};
    int image = SheetKindImage(entry->LsTyp);
    if (entry->LsLock)
        image += 1;
    // With a kind image of 10, a locked general calculation sheet that is not done gets 10 + 1 + 2
    // = 13.
    if (SheetKindBase(entry->LsTyp) == skGeneralCalc && entry->LsDone == 0)
        image += 2;
    return {image, int(qint8(entry->LsMrk)) + 1};
}

void SetLsItemImages(TVstNode &item)
{
    const TLsItemImages images = LsItemImages(item.DataAs<TLsObj>());
    item.SetImageIndex(images.Image);
    item.SetStateIndex(images.State);
}

void MakeCopyName(const TTrObj &node, TLsObj &entry, bool copy)
{
    if (!copy)
        return;
    const auto taken = [&node](const QString &name) {
        if (!node.LsList)
            return false;
        for (int i = 0; i < node.LsList->Count(); ++i)
            if (node.LsList->GetItem(i)->LsNam == name)
                return true;
        return false;
    };
    const QString base = entry.LsNam + QStringLiteral("～コピー");
    QString name = base;
    // The count starts at 2 because the bare base name stands for the first copy. A node without a
    // sheet list has no taken names, so the base is used.
    for (int attempt = 2; taken(name); ++attempt)
        name = base + QStringLiteral("(%1)").arg(attempt);
    entry.LsNam = name;
}

} // namespace zq
