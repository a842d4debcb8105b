#pragma once
// The page head of a printed standard table: the caption, then the lines of the sheet's
// default-name kind (名称 alone, or 種別, ブロック and 区分, 細別 and 規格), and the unit
// right-aligned on the line the head record chooses.
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>

namespace zq {

class TPageHead;

// What the head prints, taken from the editor when a book is written.
struct TCalXHead
{
    std::array<uint8_t, 14> Items{}; // the sheet's head record; bit 1 of an item = printed
    int NameKind = 0;                // "%cdefna"
    int Level = 0;                   // tree level of the sheet's node
    QString LevelName;               // the level names' entry of that level
    QString NameCaption;             // the 名称 head panel's caption
    QString Name;
    QString Kind; // 種別
    QString Saib; // 細別
    QStringList Kika;
    // The sheet row's name, type text and connection flag.
    QString SheetName;
    QString SheetType;
    int ConnectFlag = 0;
    QString UnitCaption;
    QString Unit; // as CalXUnitText builds it
    double LineHeight = 14.25;
    // When no line is the unit's, the unit goes on the last line of the head.
    bool UnitOnLastLine = false;
};

// The unit text of the head: quantity + unit + "当り" as the head panels show them.
QString CalXUnitText(const QString &unit, bool perShown, bool quantityShown,
                     const QString &quantity);

// Writes the head on every copy of the page; AtUnitLine, when given, writes more on the unit's
// output row of each copy.
void WriteCalXHead(TPageHead &page, const TCalXHead &head,
                   const std::function<void(int row)> &atUnitLine = {});
// Writes the head into the copy begun last, without finishing the page.
void WriteCalXHeadLines(TPageHead &page, const TCalXHead &head,
                        const std::function<void(int row)> &atUnitLine = {});

} // namespace zq
