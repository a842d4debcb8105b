/*
 * Fills fixed palette entries of a design book with system colours. The colours are computed at
 * the moment of the call, so a later change in the settings needs another call. SetDesignPalette
 * also puts the user's own colours in entries 0 to 39, which the system entries from 41 up never
 * overwrite.
 */
#include "FolderPalette.h"

#include "DesignSpred.h"

#include "DesignGrid.h"
#include "foundation/Colors.h"
#include "foundation/ZQRegistry.h"

namespace zq {

void SetFolderPalette(TDesignSpred &book)
{
    book.SetPaletteColor(41, 0xF0F0F0, QStringLiteral("システム色：ボタンの色"));
    book.SetPaletteColor(42, 0x0000FF, QStringLiteral("システム色：エラー"));
    book.SetPaletteColor(43, int32_t(GetColorFontMemo(false)), QStringLiteral("システム色：メモ"));
    book.SetPaletteColor(44, int32_t(GetColorBackOnlyDisplay(false)),
                         QStringLiteral("システム色：入力不可"));
}

void SetDesignPalette(TDesignSpred &book)
{
    TColorPalette *palette = book.WorkGrid()->GetColorPalette();
    for (int i = 0; i < 40; ++i) {
        const int32_t color = GlobalSettings.ColorPalette[i];
        // A stored -1 means no user colour, and the entry stays as the book has it.
        if (color != -1)
            book.SetPaletteColor(i, color, palette->GetName(i));
    }
    const struct
    {
        int index;
        int32_t color;
        const char *name;
    } system[] = {
        {41, 0xF0F0F0, "システム色：ボタンの色"},
        {42, 0x0000FF, "システム色：エラー"},
        {43, int32_t(GetColorFontMemo(false)), "システム色：メモ"},
        {45, int32_t(GetColorFontNum(false)), "システム色：数値"},
        {44, int32_t(GetColorBackOnlyDisplay(false)), "システム色：入力不可"},
        {46, int32_t(GetColorFontPMemo(false)), "システム色：印刷時メモ-フォント色"},
        {47, int32_t(GetColorBackPMemo(false)), "システム色：印刷時メモ-バック色"},
        {55, int32_t(GetColorPrintHide()), "システム色：印刷時文字-隠蔽色"},
    };
    // The table holds narrow strings, so the names must reach fromUtf8 as UTF-8 bytes.
    for (const auto &s : system)
        book.SetPaletteColor(s.index, s.color, QString::fromUtf8(s.name));
}

} // namespace zq
