#pragma once
// One row of the page or cell property grid as the sheet model fills it: how the value is edited,
// the text shown, the choices of a pick list and whether the row is shown as not applicable.
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace zq {

enum class TPropEditKind : uint8_t { Text, ReadOnly, List, YesNo, Button, Color };

struct TPropValue
{
    TPropEditKind Edit = TPropEditKind::ReadOnly;
    QString Value;
    // A caption other than the item's own; empty keeps the item's.
    QString Caption;
    QStringList PickList;
    // Codes of the pick-list entries, where entries stand for codes of their own.
    QList<int> PickTags;
    // Read-only in the button-face colours: the item does not apply here.
    bool Greyed = false;
    // Colour rows: the palette index (below 0 the default colour), its colour and its name.
    int PaletteIndex = -1;
    uint32_t Color = 0;
    QString ColorName;

    // The tag of the pick-list entry Text; -1 when it has none.
    int TagOf(const QString &text) const
    {
        const int at = int(PickList.indexOf(text));
        return at >= 0 && at < PickTags.size() ? PickTags[at] : -1;
    }
};

// The text of an item that cannot be set here.
inline QString NotSettableText()
{
    return QStringLiteral("設定不可");
}

} // namespace zq
