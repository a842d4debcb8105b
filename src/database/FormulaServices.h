#pragma once
// What the database layer needs of the formula subsystem: the rounding records of tree rows
// and sheets, the page heading of a sheet, and the tally columns of tree rows. The formula library
// implements it (TFormulaServices); the controller holds one and passes it to its table tools.
#include "foundation/ZQTypes.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace zq {

class TDbTblTool;
class TMyTbl;
class TXMLTag;
struct TLsObj;
struct TTrObj;

// One rounding: a rounding kind and its digit position.
struct TRoundRule
{
    uint8_t Kind = 1;
    int32_t Digits = 3;
};

// Which of a sheet's roundings a rounding text carries.
enum class TSheetRounding { Single, Columns, Totals };

class IFormulaServices
{
public:
    virtual ~IFormulaServices() = default;

    // The quantity rounding of a tree node: the defaults overlaid by the node's rounding text.
    virtual TRoundRule TreeQuantityRule(const TTrObj &node, const QString &text) const = 0;
    // The node's rounding from the defaults, then Text, then each overlay in turn, written
    // back into Text.
    virtual void MergeTreeRounding(const TTrObj &node, const QStringList &overlays,
                                   QString &text) const = 0;
    // The same for one of a sheet's roundings; the base is the defaults of the sheet's kind.
    virtual void MergeSheetRounding(const TLsObj &sheet, TSheetRounding part,
                                    const QStringList &overlays, QString &text) const = 0;
    // A sheet's page heading from and into its settings document.
    virtual void ReadTpna(TLsObj &sheet, const TXMLTag &document) const = 0;
    virtual void WriteTpna(const TLsObj &sheet, TXMLTag &document) const = 0;
    // The lines of a formula text with the old square-root function "sqr" renamed "sqrt" (its
    // written form keeping its case); with CallsOnly a "sqr" that is not called (a variable)
    // stays.
    virtual QStringList RenameSqrFunction(const QString &text, bool callsOnly) const = 0;
    // Writes the node's tally part into the current record of an open tree work table.
    virtual void WriteTrSyukeiItem(TMyTbl &treeTable, const TTrObj &node) const = 0;
    // The rounding text of a tree node's unit conversion that keeps the node's Unit (factor 1),
    // switched on, converting and rounding with Rule.
    virtual QString TreeConversionText(const QString &unit, const TRoundRule &rule) const = 0;
    // A unit-quantity row's conversion rounding from its master's text, its link flag and mode
    // taken from the settings when they link level-6 roundings.
    virtual QString UnitRowConversion(const QString &masterText) const = 0;
    // The quantity of a unit-quantity row: Answer as a number (its commas dropped), else the
    // value of the variable Answer after the formula ran without error under the row's
    // rounding; nothing when neither gives one.
    virtual std::optional<Extended> UnitRowQuantity(const QString &formula, const QString &answer,
                                                    const QString &rowRounding,
                                                    bool caseSensitive) const = 0;
    // Adds the unit prices entered on a price sheet of the tool's work to its registered prices.
    virtual void RegisterInputTanka(TDbTblTool &tool, qint32 sumListNo) const = 0;
};

// The services, or an error when the program installed none.
inline const IFormulaServices &RequireFormulaServices(const IFormulaServices *services)
{
    if (!services)
        throw EZQError(QStringLiteral("計算式の処理が組み込まれていません。"));
    return *services;
}

} // namespace zq
