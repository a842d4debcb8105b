/*
 * Connects an interface of the database layer to the rounding, tokenizing and price functions of
 * the formula code. The rounding methods share one pattern: a local TMarume gets its starting
 * state, Read functions fill it from settings text, and the result is returned as a rule or
 * written back by the matching Write function. The two methods that work on formulas build their
 * own TRPZQ engine and hand one token list from step to step. Working data lives in locals and
 * arguments, so the calls need no order among themselves; UnitRowConversion also reads
 * GlobalSettings.
 */
#include "formula/rules/FormulaServices.h"

#include "formula/HeadTags.h"
#include "formula/Marume.h"
#include "formula/RPZQ.h"
#include "formula/rules/CorrectionRules.h"
#include "formula/rules/TankaList.h"
#include "foundation/LibNumber.h"
#include "foundation/LibText.h"
#include "foundation/TreeRecords.h"
#include "foundation/ZQRegistry.h"

namespace zq {

TRoundRule TFormulaServices::TreeQuantityRule(const TTrObj &node, const QString &text) const
{
    TMarume marume;
    ClearMarume(marume);
    ReadTrMarume(&node, marume, text);
    return {marume.A.Kind, marume.A.Digits};
}

void TFormulaServices::MergeTreeRounding(const TTrObj &node, const QStringList &overlays,
                                         QString &text) const
{
    TMarume marume;
    ClearMarume(marume);
    ReadTrMarume(&node, marume, text);
    // The overlays go into the same record after the base text and in list order, so reordering
    // the list can change the merged result.
    for (const QString &overlay : overlays)
        ReadTrMarume(&node, marume, overlay);
    WriteTrMarume(&node, marume, text);
}

void TFormulaServices::MergeSheetRounding(const TLsObj &sheet, TSheetRounding part,
                                          const QStringList &overlays, QString &text) const
{
    TMarume marume;
    // The starting values depend on the sheet's type, so this must come before any text is read.
    InitMarume(sheet.LsTyp, marume);
    const auto read = [&](const QString &t) {
        switch (part) {
        case TSheetRounding::Single:
            ReadLsMarumeS(sheet, marume, t);
            break;
        case TSheetRounding::Columns:
            ReadLsMarumeCE(sheet, marume, t);
            break;
        case TSheetRounding::Totals:
            ReadLsMarumeGZ(sheet, marume, t);
            break;
        }
    };
    read(text);
    for (const QString &overlay : overlays)
        read(overlay);
    // The writer has to match the reader chosen above, because the record was loaded for that part
    // alone.
    switch (part) {
    case TSheetRounding::Single:
        WriteLsMarumeS(sheet, marume, text);
        break;
    case TSheetRounding::Columns:
        WriteLsMarumeCE(sheet, marume, text);
        break;
    case TSheetRounding::Totals:
        WriteLsMarumeGZ(sheet, marume, text);
        break;
    }
}

void TFormulaServices::ReadTpna(TLsObj &sheet, const TXMLTag &document) const
{
    TTpna tpna;
    // The zq:: prefix is needed: inside the class the plain name finds the member function, which
    // hides the namespace one.
    zq::ReadTpna(tpna, document);
    sheet.LsUserLNam = tpna.Text;
    sheet.LsUserLDef = tpna.Flag != 0;
}

void TFormulaServices::WriteTpna(const TLsObj &sheet, TXMLTag &document) const
{
    // The flag is stored as 1 or 0, so any other nonzero value read by ReadTpna comes back as 1.
    zq::WriteTpna(TTpna{sheet.LsUserLNam, quint8(sheet.LsUserLDef ? 1 : 0)}, document);
}

void TFormulaServices::WriteTrSyukeiItem(TMyTbl &treeTable, const TTrObj &node) const
{
    zq::WriteTrSyukeiItem(treeTable, node);
}

QString TFormulaServices::TreeConversionText(const QString &unit, const TRoundRule &rule) const
{
    TTrCnvMarume record;
    record.Active = 1;
    record.Unit = unit;
    // With a factor of 1, the same rule is entered twice, as the conversion rounding and as the
    // rounding of the All fields.
    record.Factor = 1;
    record.ConvKind = rule.Kind;
    record.ConvDigits = rule.Digits;
    record.HasAll = 1;
    record.AllKind = rule.Kind;
    record.AllDigits = rule.Digits;
    QString text;
    WriteTrCnvMarume(record, text);
    return text;
}

QStringList TFormulaServices::RenameSqrFunction(const QString &text, bool callsOnly) const
{
    TRPZQ engine;
    TRPItems tokens;
    // Line ends are unified first, so that splitting at LF leaves no CR at the end of a line.
    engine.Tokenize(NormalizeToLF(text).split(QLatin1Char('\n')), tokens, false);
    const QString oldName = QStringLiteral("sqr");
    for (int i = 0; i < tokens.Count(); ++i) {
        TRPItem *t = tokens.GetItem(i);
        if (t->Name() != oldName)
            continue;
        // Blanks between the name and the bracket are skipped, so "sqr (2)" is renamed while "sqr
        // + 1" or a trailing "sqr" stays.
        if (callsOnly) {
            int next = i + 1;
            while (next < tokens.Count() && tokens.GetItem(next)->Kind() == RPKind::Blank)
                ++next;
            if (next >= tokens.Count() || tokens.GetItem(next)->Kind() != RPKind::Open)
                continue;
        }
        // Name and text are changed together to keep the token consistent. The added letter
        // follows the case of the last one: "Sqr" becomes "Sqrt" and "SQR" becomes "SQRT".
        t->EditName() += QLatin1Char('t');
        t->EditText() += t->Text().endsWith(QLatin1Char('r')) ? QLatin1Char('t') : QLatin1Char('T');
    }
    QStringList lines;
    TRPCore::JoinTokens(lines, tokens);
    return lines;
}

QString TFormulaServices::UnitRowConversion(const QString &masterText) const
{
    TLsCnvMarume record;
    ReadLsCnvMarume(record, masterText);
    if (GlobalSettings.BasicMarumeLv6SaibLink) {
        record.FollowTree = 1;
        record.DigitShift = qint16(GlobalSettings.BasicMarumeLv6LinkMode);
    }
    QString text;
    WriteLsCnvMarume(record, text);
    return text;
}

std::optional<Extended> TFormulaServices::UnitRowQuantity(const QString &formula,
                                                          const QString &answer,
                                                          const QString &rowRounding,
                                                          bool caseSensitive) const
{
    Extended value = 0;
    // An answer that already reads as a number is returned at once, without parsing the formula.
    if (TryGroupedToFloat(answer, value))
        return value;
    TLsObj sheet;
    // This sheet exists just to carry a type for the rounding functions.
    sheet.LsTyp = 0x4A1000;
    TMarume marume;
    InitMarume(sheet.LsTyp, marume);
    ReadLsMarumeGZ(sheet, marume, rowRounding);
    TRPZQ engine;
    engine.SetDefaultRounding(marume.G.Kind, marume.G.Digits);
    TRPItems tokens;
    TRPLines lines;
    engine.Tokenize(formula.split(u'\n'), tokens, caseSensitive);
    if (engine.Compile(tokens, lines) != 0)
        return std::nullopt;
    Extended result = 0;
    if (engine.Calculate(tokens, lines, result) != 0)
        return std::nullopt;
    // The answer is now taken as a variable name, which can have its value only after the
    // calculation. An unknown name gives nullopt, as a failed compilation or calculation does.
    if (const TRPItem *variable = engine.FindVariable(answer, caseSensitive))
        return variable->Value().ToReal();
    return std::nullopt;
}

void TFormulaServices::RegisterInputTanka(TDbTblTool &tool, qint32 sumListNo) const
{
    zq::RegisterInputTanka(tool, sumListNo);
}

} // namespace zq
