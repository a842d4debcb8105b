#pragma once
// The property items the table editors show in design mode, in their panel order; the others
// are hidden.
#include "sheetgrid/ui/FrmDesign.h"

#include <span>

namespace zq {

// The page items of the standard tables.
inline constexpr const char16_t *kTablePageItems[] = {
    u"規定名称種類", u"列",   u"行",   u"固定列", u"固定行", u"用紙向き",    u"用紙サイズ",
    u"拡大縮小",     u"細別", u"規格", u"名称",   u"単位",   u"単位項目設定"};
// The page items of the figure sheets: those of the tables with 種別.
inline constexpr const char16_t *kFigurePageItems[] = {
    u"規定名称種類", u"列",   u"行",   u"固定列", u"固定行", u"用紙向き", u"用紙サイズ",
    u"拡大縮小",     u"種別", u"細別", u"規格",   u"名称",   u"単位",     u"単位項目設定"};
// The cell items of both.
inline constexpr const char16_t *kTableCellItems[] = {
    u"列名前",   u"出力区分", u"データタイプ", u"入力桁数",    u"入力保護",
    u"書式",     u"丸め定義", u"丸め種類",     u"丸め桁",      u"小数点位置合わせ",
    u"横位置",   u"縦位置",   u"折り返し桁数", u"フォント名",  u"サイズ",
    u"色",       u"太字",     u"斜体",         u"下線",        u"打消線",
    u"セルの色", u"メモ入力", u"先頭行の処理", u"最終行の処理"};

// The panel row of Caption in Order; 255 hides it.
inline uint8_t PanelRow(const QString &caption, std::span<const char16_t *const> order)
{
    for (size_t i = 0; i < order.size(); ++i)
        if (caption == QStringView(order[i]))
            return uint8_t(i);
    return 255;
}

// Shows the page items of PageOrder and the table cell items, each in its order.
inline void ShowTableItems(TFrmDesign &form, std::span<const char16_t *const> pageOrder)
{
    for (int i = 0; i < TFrmDesign::kPropItems; ++i) {
        form.SetPageItem(i, PanelRow(form.FPageItems[size_t(i)].Caption, pageOrder));
        form.SetCellItem(i, PanelRow(form.FCellItems[size_t(i)].Caption, kTableCellItems));
    }
}

} // namespace zq
