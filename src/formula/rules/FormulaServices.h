/*
 * Declares the stateless adapter through which callers holding an IFormulaServices reach the
 * formula code; its methods are const, and results come back as return values or through reference
 * arguments.
 */
#pragma once
// The formula subsystem's side of the database layer's formula services.
#include "database/FormulaServices.h"

namespace zq {

class TFormulaServices : public IFormulaServices
{
public:
    TRoundRule TreeQuantityRule(const TTrObj &node, const QString &text) const override;
    // Here and in MergeSheetRounding, text is both input and output: it is read before the
    // overlays and then overwritten with the merged settings.
    void MergeTreeRounding(const TTrObj &node, const QStringList &overlays,
                           QString &text) const override;
    void MergeSheetRounding(const TLsObj &sheet, TSheetRounding part, const QStringList &overlays,
                            QString &text) const override;
    void ReadTpna(TLsObj &sheet, const TXMLTag &document) const override;
    void WriteTpna(const TLsObj &sheet, TXMLTag &document) const override;
    QStringList RenameSqrFunction(const QString &text, bool callsOnly) const override;
    void WriteTrSyukeiItem(TMyTbl &treeTable, const TTrObj &node) const override;
    QString TreeConversionText(const QString &unit, const TRoundRule &rule) const override;
    QString UnitRowConversion(const QString &masterText) const override;
    // An empty optional means that no value was found, which callers must keep apart from a
    // computed 0.
    std::optional<Extended> UnitRowQuantity(const QString &formula, const QString &answer,
                                            const QString &rowRounding,
                                            bool caseSensitive) const override;
    void RegisterInputTanka(TDbTblTool &tool, qint32 sumListNo) const override;
};

} // namespace zq
