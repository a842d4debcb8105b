/*
 * Works out from plain values whether a work may be edited, how a list layout is read and written
 * as text, how three columns share a width and which file name is shown. FormatListLayout writes
 * five fields in the order in which ParseListLayout reads them. What is remembered between calls
 * is the last result inside TColumnFitter and the shown name that the caller of StatusFileText
 * keeps.
 */
#include "mainwindow/MainFormRules.h"

#include "foundation/Labels.h"
#include "foundation/LibNumber.h"

#include <QStringList>
#include <cmath>

namespace zq {

TProductCheck CheckDataProduct(int code)
{
    // The groups of tens; a negative code belongs to none of them.
    const int group = code < 0 ? -1 : (code / 10) * 10;
    // Code 35 falls into group 30 and may be edited; 25 falls into 20 and is refused by name; 50
    // is refused as unknown.
    if (group == 0 || group == 10 || group == 30 || group == 40)
        return {};
    const QString word = group == 20 ? QStringLiteral("ペトラン") : QStringLiteral("不明な製品");
    return {false,
            ExpandDesignWord(
                QStringLiteral("%1で開かれた$$データの為、編集することは出来ません。").arg(word))};
}

std::optional<TListLayout> ParseListLayout(const QString &commaText)
{
    if (commaText.isEmpty())
        return std::nullopt;
    // Splitting a non-empty text yields at least one field, so fields[0] exists.
    const QStringList fields = commaText.split(QLatin1Char(','));
    TListLayout layout;
    layout.PanelWidth = StrToIntSafe(fields[0]);
    if (fields.size() > 1) {
        const int style = StrToIntSafe(fields[1]);
        // A style outside 0 to 3 leaves ViewStyle unset instead of being clamped.
        if (style >= 0 && style <= 3)
            layout.ViewStyle = style;
    }
    if (fields.size() > 4)
        layout.Columns = std::array<int, 3>{StrToIntSafe(fields[2]), StrToIntSafe(fields[3]),
                                            StrToIntSafe(fields[4])};
    return layout;
}

QString FormatListLayout(int panelWidth, int viewStyle, const std::array<int, 3> &columns)
{
    return QStringLiteral("%1,%2,%3,%4,%5")
        .arg(panelWidth)
        .arg(viewStyle)
        .arg(columns[0])
        .arg(columns[1])
        .arg(columns[2]);
}

std::optional<std::array<int, 3>> TColumnFitter::Fit(int clientWidth,
                                                     const std::array<int, 3> &widths)
{
    const int sum = widths[0] + widths[1] + widths[2];
    const std::array<int, 5> now{widths[0], widths[1], widths[2], sum, clientWidth};
    bool same = true;
    // A negative value never counts as a change. The initial -1 entries differ from any real
    // width, so the first call fits.
    for (size_t i = 0; i < now.size(); ++i)
        if (now[i] >= 0 && now[i] != m_last[i])
            same = false;
    if (same)
        return std::nullopt;
    std::array<int, 3> fitted{};
    int remaining = clientWidth;
    for (size_t i = 0; i < 3; ++i) {
        // With client width 500 and widths 10, 100 and 890 the shares 5, 50 and 445 become 50, 50
        // and 400. Three zero widths at client width 200 give 60 each, and column 0 then grows to
        // 80.
        const double ratio = sum == 0 ? 0.3 : double(widths[i]) / sum;
        int width = int(std::trunc(clientWidth * ratio));
        if (0.1 * clientWidth > width)
            width = int(std::trunc(0.1 * clientWidth));
        if (width > 0.8 * clientWidth)
            width = int(std::trunc(0.8 * clientWidth));
        if (width > remaining)
            width = remaining;
        fitted[i] = width;
        remaining -= width;
    }
    fitted[0] += clientWidth - (fitted[0] + fitted[1] + fitted[2]);
    // The fitted widths add up to the client width, so it also fills the slot compared with the
    // sum.
    m_last = {fitted[0], fitted[1], fitted[2], clientWidth, clientWidth};
    return fitted;
}

QString StatusFileText(const TFileNameInput &input, QString &shown)
{
    if (!input.WorkOpen)
        return {};
    if (!input.FromDesignFile)
        return QStringLiteral("(設計書管理DB)");
    // Once the name is "新規" it stays, even if the file appears later, until the caller resets it.
    if (shown != QStringLiteral("新規"))
        shown = input.Exists ? input.FileName : QStringLiteral("新規");
    // The suffix goes into the returned text only, so it cannot pile up in the remembered name.
    if (input.Exists && input.ReadOnly)
        return shown + QStringLiteral(" [読み取り専用]");
    return shown;
}

} // namespace zq
