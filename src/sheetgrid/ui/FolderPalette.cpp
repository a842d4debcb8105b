#include "FolderPalette.h"

#include "DesignSpred.h"

#include "foundation/Colors.h"

namespace zq {

void SetFolderPalette(TDesignSpred &book)
{
    book.SetPaletteColor(41, 0xF0F0F0, QStringLiteral("システム色：ボタンの色"));
    book.SetPaletteColor(42, 0x0000FF, QStringLiteral("システム色：エラー"));
    book.SetPaletteColor(43, int32_t(GetColorFontMemo(false)), QStringLiteral("システム色：メモ"));
    book.SetPaletteColor(44, int32_t(GetColorBackOnlyDisplay(false)),
                         QStringLiteral("システム色：入力不可"));
}

} // namespace zq
