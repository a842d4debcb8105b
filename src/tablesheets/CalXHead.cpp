/*
 * Writes the head of a printed standard table onto each copy of a page. The caption comes first,
 * then the lines picked by the default-name kind, and last the unit, right-aligned on one of those
 * lines. While the lines are written, the row the unit belongs to is remembered. That row stays
 * empty when no line claims it, and then neither the unit nor the caller's extra output is
 * written, unless the head asks for its last line instead. Beginning each copy and finishing the
 * page is done around the lines, so a caller of the inner function must do both itself.
 */
#include "tablesheets/CalXHead.h"

#include "output/PageHead.h"
#include "sheetgrid/DesignHead.h"

#include <initializer_list>
#include <optional>

namespace zq {

namespace {

constexpr double kCaptionHeight = 19.5;

bool Printed(const TCalXHead &head, THeadItem item)
{
    return head.Items[item] & 2;
}

bool UnitAt(const TCalXHead &head, std::initializer_list<int> positions)
{
    for (int p : positions)
        if (head.Items[hiTaniMode] == p)
            return true;
    return false;
}

// The lines of default-name kind 1; gives the unit's row.
std::optional<int> KindOneLines(TPageHead &page, const TCalXHead &head)
{
    std::optional<int> unit;
    const bool level4 = head.Level == 4;
    // The row is taken before the line is written, because afterwards the page may stand on
    // another row. A later line that claims the unit replaces an earlier claim, so with unit mode
    // 0 and every line printed the unit ends up on the last 規格 line.
    auto line = [&](const QString &text, bool unitHere) {
        if (unitHere)
            unit = page.Row();
        page.Line(text, head.LineHeight);
    };
    if (Printed(head, hiSyub))
        line(level4 ? QStringLiteral("種　　別：") + head.Kind : QString(),
             UnitAt(head, {2, 0, 4, 5}));
    // These two lines depend on the connection flag, not on a printed bit of the head record.
    if (head.ConnectFlag == 1) {
        line(level4 ? QStringLiteral("ブロック：") + head.SheetName : QString(),
             UnitAt(head, {0, 4, 5}));
        line(level4 ? QStringLiteral("区　　分：") + head.SheetType : QString(),
             UnitAt(head, {0, 4, 5}));
    }
    if (Printed(head, hiSaib))
        line(head.LevelName + QStringLiteral("：") + head.Saib, UnitAt(head, {3, 0, 4, 5}));
    if (Printed(head, hiKika)) {
        // Below level 2 the line stays blank but still holds the place and takes the unit,
        // whatever the unit mode is.
        if (head.Level < 2) {
            line(QString(), true);
        } else if (head.Kika.isEmpty()) {
            line(QStringLiteral("規　　格："), true);
        } else {
            for (qsizetype i = 0; i < head.Kika.size(); ++i)
                line((i == 0 ? QStringLiteral("規　　格：") : QStringLiteral("　        ")) +
                         head.Kika[i],
                     true);
        }
    }
    return unit;
}

} // namespace

QString CalXUnitText(const QString &unit, bool perShown, bool quantityShown,
                     const QString &quantity)
{
    const QString per = perShown ? QStringLiteral("当り") : QString();
    return (quantityShown ? quantity : QString()) + unit + per;
}

void WriteCalXHead(TPageHead &page, const TCalXHead &head,
                   const std::function<void(int row)> &atUnitLine)
{
    for (const TPageHead::TCopy &copy : page.Copies()) {
        page.Begin(copy);
        WriteCalXHeadLines(page, head, atUnitLine);
    }
    page.Finish();
}

void WriteCalXHeadLines(TPageHead &page, const TCalXHead &head,
                        const std::function<void(int row)> &atUnitLine)
{
    const int top = page.Row();
    page.Caption(page.Info().Caption, kCaptionHeight);
    std::optional<int> unit;
    if (head.NameKind == 0) {
        page.Skip(3);
        if (Printed(head, hiMsyo)) {
            if (UnitAt(head, {0, 4, 5}))
                unit = page.Row();
            page.Line(head.NameCaption + QStringLiteral("：") + head.Name, head.LineHeight);
        }
        page.Skip();
    } else if (head.NameKind == 1) {
        unit = KindOneLines(page, head);
    }
    // The fallback needs at least one row used since the start of this copy; without that, the row
    // before would lie above the head.
    if (!unit && head.UnitOnLastLine && page.Row() > top)
        unit = page.Row() - 1;
    if (Printed(head, hiTani) && unit)
        page.RightText(*unit, head.UnitCaption.isEmpty()
                                  ? head.Unit
                                  : head.UnitCaption + QStringLiteral("：") + head.Unit);
    if (atUnitLine && unit)
        atUnitLine(*unit);
}

} // namespace zq
