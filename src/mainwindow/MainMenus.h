#pragma once
// The main window's menus, pop-up menu and tool bar as data: every item with its name, caption,
// place, shortcut, icon and whether it is hidden before the program sets it up. The window
// builds its actions from this table; the menu state is computed on the same names.
#include <QString>
#include <span>

namespace zq {

enum class TMenuItemKind { Item, Separator, SubMenu };

struct TMenuItemDef
{
    const char *Name;
    const char16_t *Caption;
    const char *Parent; // the menu or sub-menu it belongs to ("" for the menu bar)
    TMenuItemKind Kind;
    bool Hidden;          // hidden before start-up touches it
    const char *Shortcut; // "" for none
    const char *Icon;     // name in the shared icon set; "" for none
};

// The main menu's items in order, menus before their items.
std::span<const TMenuItemDef> MainMenuItems();
// The pop-up menu's items in order. An item "PM<X>" is the twin of "MI<X>" and shares its action.
std::span<const TMenuItemDef> PopupMenuItems();

struct TToolButtonDef
{
    const char *Name;
    const char *Item;        // the item whose action it runs; "" for a divider
    const char16_t *Caption; // caption and hint of the button
};
std::span<const TToolButtonDef> ToolButtons();

// The main item a pop-up twin follows ("PMCut" -> "MICut"); empty when it has none.
QString MainTwinOf(const QString &popupName);
const TMenuItemDef *FindMenuItem(const QString &name);

} // namespace zq
