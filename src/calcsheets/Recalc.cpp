/*
 * Recalculates the items of a formula sheet and turns each item's answer into a rounded quantity,
 * an error code and a message. The engine's variables are running state: an item sees what the
 * items before it assigned, so the walk order matters, common items first. Options, reference
 * lists and compiled rows must be in place before RecalcFormula, which calls RecalcNode per item;
 * that evaluates the rows, then derives the quantity, with hooks called in between. The text
 * functions at the end only read what this left in the item.
 */
#include "calcsheets/Recalc.h"
#include "formula/rules/CalcVars.h"
#include "foundation/ZQRegistry.h"

#include "calcsheets/CalcItem.h"
#include "calcsheets/FormulaSheet.h"
#include "foundation/Labels.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/LibText.h"
#include "foundation/StationText.h"

#include <algorithm>
#include <cmath>

namespace zq::calcsheets {

namespace {

const QString kQuantityFormat = QStringLiteral("#,##0");

void CopyVariables(const TRPItems &from, TRPItems &to)
{
    // Cleared first so that To becomes a copy of From, not a merge of both.
    to.Clear();
    to.AddFrom(from);
}

// A formula row holds something besides blanks and line ends.
bool HasTokens(const TRPItems &tokens)
{
    for (int i = 0; i < tokens.Count(); ++i) {
        const int32_t kind = tokens.GetItem(i)->Kind();
        if (kind != RPKind::Blank && kind != RPKind::EndOfLine)
            return true;
    }
    return false;
}

// Lines a row takes in the editor: its formula lines, one for an object's placeholder.
int EditorLines(const TRowItem &row)
{
    // A formula row without text still takes one line, hence the minimum of 1. ErrorTokenPlace
    // adds these numbers up, so they must match what the editor shows.
    return row.Kind == rkFormula ? int(std::max<qsizetype>(row.Lines.size(), 1)) : 1;
}

// The value text of a link as a variable: rounding half-up at the decimals the text shows.
void StoreLinkVariable(TRPZQ &engine, const TLnkCellObj &link, bool caseSensitive)
{
    const QString value = TLnkCellList::GetLinkValue(&link).trimmed();
    // A link without a value or without a name defines no variable.
    if (value.isEmpty() || link.Name.isEmpty())
        return;
    TRPItems one;
    TRPItem *v = one.NewItem();
    v->SetText(link.Name);
    v->SetName(RPFoldName(link.Name, caseSensitive));
    Extended x = 0;
    TryGroupedToFloat(HalfWidthIfNumber(value), x);
    v->SetValue(TRPValue(x));
    v->SetRoundKind(kRoundHalfUp);
    // The decimals are counted from the text: "12.50" has its dot at 2 and length 5, so 5 - 2 - 1
    // = 2 digits; "12" has none and gets 0.
    const int dot = value.indexOf(QLatin1Char('.'));
    v->SetDigits(dot < 0 ? 0 : int32_t(value.size() - dot - 1));
    v->SetKind(RPKind::Name);
    v->SetState(RPState::Own);
    engine.StoreVariables(one);
}

// One display line per link: names padded to the longest, the "." positions lined up.
QStringList LinkLines(const TLnkCellList &links)
{
    // Two passes are needed, since the padding of the first line depends on the widest of all.
    // With the values "5.25" and "120" the integer width is 3, so "5.25" gets two blanks before it
    // and "120" none. Links without a value are skipped and do not widen the columns.
    int nameWidth = 0, intWidth = 0;
    std::vector<std::pair<QString, QString>> shown;
    for (const auto &link : links) {
        const QString value = TLnkCellList::GetLinkValue(link.get()).trimmed();
        if (value.isEmpty())
            continue;
        shown.emplace_back(link->Name, value);
        nameWidth = std::max(nameWidth, LengthMB(link->Name));
        const int dot = value.indexOf(QLatin1Char('.'));
        intWidth = std::max(intWidth, LengthMB(dot < 0 ? value : value.left(dot)));
    }
    QStringList lines;
    for (const auto &[name, value] : shown) {
        const int dot = value.indexOf(QLatin1Char('.'));
        const int width = LengthMB(dot < 0 ? value : value.left(dot));
        lines << name + Spaces(nameWidth - LengthMB(name)) + QStringLiteral(" = ") +
                     Spaces(intWidth - width) + value;
    }
    return lines;
}

} // namespace

// The engine receives the addresses of the lists, not their content, so the lists have to stay
// where they are and be refilled in place, as GatherReferenceLists does.
TRecalcCycle::TRecalcCycle()
{
    // The engine looks up the names its own lines do not assign in these lists, the first
    // keeping what it found.
    for (TRPItems &list : ReferenceLists)
        Engine.Cache().Add(&list);
}

void TRecalcCycle::GatherReferenceLists(TDbTblTool &tool, const TCalcTree *tree, TTreeNode node,
                                        const TLsObj *sheet, const TRPItems *excelVars)
{
    TRPItems &nodeVars = ReferenceLists[1];
    TRPItems &links = ReferenceLists[2];
    nodeVars.Clear();
    links.Clear();
    // A caller that already has the Excel variables passes them in, which saves gathering them
    // again through the tool.
    if (excelVars)
        links.AddFrom(*excelVars);
    else
        GatherExcelVariables(links, tool);
    // Without a tree or a node this list stays empty, so no names of an earlier node remain.
    if (tree && node)
        GatherNodeVariables(nodeVars, tool, *tree, node, sheet);
    // Sorting comes after the last addition, as a later one could land out of order.
    nodeVars.Sort();
    links.Sort();
}

bool TRecalcCycle::IsLinkedName(const QString &name) const
{
    // ReferenceLists[0] is not asked, so a name found only there does not count as linked.
    return ReferenceLists[1].Locate(name) || ReferenceLists[2].Locate(name);
}

bool TRecalcCycle::SheetFlagsAskRecalc(TCalcItem &calc)
{
    const auto set = [](TMyFieldAccess &row, int flag) {
        return row.GetFlagCode2(flag) == TFlagCode2::Second;
    };
    // The scan moves the current row of both buffers and does not put it back; a caller that
    // relies on a position must set it again.
    if (calc.SheetRow.Count() > 0) {
        calc.SheetRow.SetRowIndex(0);
        if (set(calc.SheetRow, 4))
            return true;
    }
    for (int i = 0; i < calc.CalcRows.Count(); ++i) {
        calc.CalcRows.SetRowIndex(i);
        for (int flag : {4, 11, 10})
            if (set(calc.CalcRows, flag))
                return true;
    }
    return false;
}

bool TRecalcCycle::SheetIsStale(TCalcItem &calc) const
{
    if (Recalculating && SheetFlagsAskRecalc(calc))
        return true;
    // Compares the variables the sheet used with those now in VarsSeen, so VarsSeen must be filled
    // first, as EvaluateLinks does. Variables the sheet did not use play no part. The value alone
    // does not decide: an unchanged 10 whose digits went from 0 to 2 makes the sheet stale too.
    for (int i = 0; i < calc.VarsUsed.Count(); ++i) {
        const TRPItem *used = calc.VarsUsed.GetItem(i);
        const TRPItem *seen = calc.VarsSeen.FindName(
            used->Text().isEmpty() ? used->Name() : used->Text(), CaseSensitive);
        if (!seen || seen->Value().GetType() != used->Value().GetType() ||
            seen->Value().ToString() != used->Value().ToString() ||
            seen->RoundKind() != used->RoundKind() || seen->Digits() != used->Digits())
            return true;
    }
    return false;
}

void TRecalcCycle::ReadOptions(const TZQRegistry &options)
{
    // Tokens are built with this setting, so rows compiled before it changed need CompileItem
    // again.
    CaseSensitive = options.BasicSysAnsCaseSensitive;
    ThousandsSeparators = options.BasicCalComPutSepComma;
    VolExist = options.BasicVolExist;
}

void TRecalcCycle::CompileItem(TSbtItem &item)
{
    for (const auto &row : item.Rows) {
        if (row->Kind != rkFormula)
            continue;
        // The old code is dropped before compiling. CompileResult is renewed here as well; between
        // two compilations EvaluateFormulaRow also records calculation errors in it.
        row->Compiled.Clear();
        Engine.Tokenize(row->Lines, row->Tokens, CaseSensitive);
        row->CompileResult = Engine.Compile(row->Tokens, row->Compiled);
    }
}

void TRecalcCycle::RecalcFormula(int mode, TSbtItem *target)
{
    // Mode 0 walks everything from empty variables and saves their state just before Target. The
    // other modes start from that saved state, so they need an earlier mode 0 run with the same
    // Target: mode 1 recalculates Target and what follows, any other mode Target alone.
    if (mode == 0) {
        Engine.Variables().Clear();
        auto walk = [&](const std::vector<TSbtItem *> &items) {
            for (TSbtItem *item : items) {
                // The copy must precede RecalcNode, or the saved state would already contain what
                // Target itself assigns.
                if (item == target)
                    CopyVariables(Engine.Variables(), VariablesBefore);
                RecalcNode(*item, false);
            }
        };
        walk(CommonItems);
        walk(Items);
        return;
    }
    CopyVariables(VariablesBefore, Engine.Variables());
    if (!target)
        return;
    if (mode != 1) {
        RecalcNode(*target, true);
        return;
    }
    auto from = [&](const std::vector<TSbtItem *> &items, bool all) {
        auto it = all ? items.begin() : std::find(items.begin(), items.end(), target);
        for (; it != items.end(); ++it)
            RecalcNode(**it, *it == target);
    };
    // The common items come before the rest. With common items A, B and items C, D, target B
    // recalculates B, C, D, while target C recalculates C, D. A target in neither list
    // recalculates nothing.
    if (std::find(CommonItems.begin(), CommonItems.end(), target) != CommonItems.end()) {
        from(CommonItems, false);
        from(Items, true);
    } else {
        from(Items, false);
    }
}

void TRecalcCycle::RecalcNode(TSbtItem &item, bool isTarget)
{
    // These variables belong to one item. Left in place, a "%材料名称" set by one item would also name
    // the next.
    Engine.PercentVariables().Clear();
    if (item.Objects || item.Rows.Count() > 0) {
        Engine.RefList().Clear();
        for (const TRPItems &list : ReferenceLists)
            Engine.RefList().AddAll(list);
        EvaluateItem(item);
    }
    if (Hooks)
        Hooks->ResolveRowFormula(item);
    // Runs for items without rows too, since their answer may be a plain number. It follows
    // ResolveRowFormula so that it works on the item as that hook leaves it.
    CalcRowValue(item);
    if (Hooks)
        Hooks->CalcNode(item);
    if (Hooks && LoadsNodeRows(item, isTarget))
        Hooks->LoadNodeRows(item);
}

// In the mode 0 walk IsTarget is false even for the target, so outside a batch run that walk loads
// no node rows.
bool TRecalcCycle::LoadsNodeRows(const TSbtItem &item, bool isTarget) const
{
    // A price table looks its unit prices up in batch runs only.
    if (BaseKind() == skPriceBreakdown && BatchRun && (isTarget || HandoverImportRun))
        return true;
    // The walk over the top items runs once per recalculation, not once per item.
    return (isTarget || BatchRun) &&
           std::find(TopItems.begin(), TopItems.end(), &item) != TopItems.end();
}

void TRecalcCycle::EvaluateFormulaRow(TRowItem &row, bool blankIsError)
{
    // The result is not kept in the row; the item's quantity is taken later from the engine's
    // variables, by CalcRowValue.
    Extended result = 0;
    int code = 0;
    if (row.CompileResult == 0)
        code = Engine.Calculate(row.Tokens, row.Compiled, result);
    const bool tokens = HasTokens(row.Tokens);
    // MarkSkipped also runs for rows that did not compile, but its code counts only when Calculate
    // reported none.
    if (row.CompileResult != 0 || tokens) {
        const int skipped = Engine.MarkSkipped(row.Tokens, row.Compiled);
        if (code == 0)
            code = skipped;
    }
    if (!tokens && code == 0 && blankIsError)
        code = RPError::NoFormula;
    // An error of the calculation is recorded as the compile result, so one field carries either
    // kind, and EvalResult repeats it.
    if (code != 0 && row.CompileResult == 0)
        row.CompileResult = code;
    row.EvalResult = row.CompileResult;
    // Built last and for failing rows as well, so a row with an error still has its display lines.
    Engine.ItemsToLines(row.DspLines, row.Tokens, DisplayWidth, true, false, true,
                        ThousandsSeparators);
}

void TRecalcCycle::EvaluateLinks(TRowItem &row)
{
    TObjItem *obj = row.Object;
    if (row.Kind == rkSheet && obj && obj->Calc) {
        TCalcItem &calc = *obj->Calc;
        // Taken at this point of the walk, the copy holds what the rows and items above have
        // assigned, which is what SheetIsStale compares with.
        CopyVariables(Engine.Variables(), calc.VarsSeen);
        if (!BatchRun && SheetIsStale(calc) && Hooks)
            Hooks->StoreEmbeddedSheet(calc);
        // The links are read after the sheet may have been stored by the hook, so that the
        // variables and the display lines take the values it left.
        for (const auto &link : calc.Links)
            StoreLinkVariable(Engine, *link, CaseSensitive);
        row.DspLines = LinkLines(calc.Links);
        row.EvalResult = TFormulaSheet::EmbeddedSheetResult(calc);
    } else if (obj && obj->Figure) {
        for (const auto &link : obj->Figure->Links)
            StoreLinkVariable(Engine, *link, CaseSensitive);
        row.DspLines = LinkLines(obj->Figure->Links);
        row.EvalResult = 0;
    } else {
        row.EvalResult = 0;
    }
}

void TRecalcCycle::EvaluateItem(TSbtItem &item)
{
    item.Err.RowError = 0;
    item.Err.ErrorRow = nullptr;
    const TMarumeItem &c = item.Marume.C;
    Engine.SetDefaultRounding(c.Kind, c.Digits);
    // Empty lines beside a row object are spacing, not a missing formula: blank formula rows
    // count as one only when the item has no formula at all.
    const bool formulas = std::any_of(item.Rows.begin(), item.Rows.end(), [](const auto &row) {
        return row->Kind == rkFormula && HasTokens(row->Tokens);
    });
    for (const auto &row : item.Rows) {
        row->EvalResult = -1;
        if (row->Kind == rkFormula)
            EvaluateFormulaRow(*row, !formulas);
        else
            EvaluateLinks(*row);
        // The first failing row is the one reported. The rows after it are still evaluated, and
        // may assign variables later items use.
        if (row->EvalResult != 0 && item.Err.RowError == 0) {
            item.Err.RowError = row->EvalResult;
            item.Err.ErrorRow = row.get();
        }
    }
    if (!IsUnitPriceSheet())
        return;
    if (item.Err.RowError == 0 && item.Rows.Count() == 0 && item.Answer.trimmed().isEmpty())
        item.Err.QuantityError = RPError::NoFormula;
    // The material variables name the item.
    auto take = [&](const char *name, QString &field) {
        TRPItem *v = Engine.PercentVariables().FindName(QString::fromUtf8(name), CaseSensitive);
        // A name the formulas did not assign leaves the item's field as it was.
        if (v)
            field = TrimChars(v->Value().ToString(), kBlanks);
    };
    take("%材料名称", item.Sub.Name);
    take("%材料規格", item.Sub.Kika);
    take("%材料単位", item.Sub.Tani);
}

TMarumeItem TRecalcCycle::QuantityRounding(const TSbtItem &item) const
{
    // The first matching case wins: a general calculation with a variant uses the item's own G
    // rule unmerged, a unit price sheet the G rule merged from three sources, and any other sheet
    // the item's S rule.
    if (BaseKind() == skGeneralCalc && HasVariant())
        return item.Marume.G;
    if (IsUnitPriceSheet()) {
        TMarume merged;
        MergeMarumeS(item.LsCnvMarume, NodeRounding, item.Marume, merged, 0);
        return merged.G;
    }
    return item.Marume.S;
}

QString FormatQuantity(Extended x, uint8_t kind, int32_t digits)
{
    return FormatRoundValue(kind, digits, kFmtAlign, x, kQuantityFormat, 3);
}

QString FormatQuantityText(const QString &text, uint8_t kind, int32_t digits)
{
    Extended x = 0;
    // Full-width digits are converted first, so "１２" is read as 12. Blank or non-numeric text
    // gives an empty string, not a formatted 0.
    const QString half = LCMapStr(text, kMapHalfWidth).trimmed();
    return !half.isEmpty() && TryGroupedToFloat(half, x) ? FormatQuantity(x, kind, digits)
                                                         : QString();
}

void TRecalcCycle::CalcRowValue(TSbtItem &item)
{
    const TMarumeItem rule = QuantityRounding(item);
    TErrInfo &err = item.Err;
    // The quantity is kept as a double: one past its range is refused, not stored as infinite.
    auto format = [&](Extended x) {
        // Rounded serves the range test only; FormatQuantity receives the unrounded x and the same
        // rule. A value such as 1e400 becomes infinite as a double, so it yields an empty quantity
        // and a Math error.
        const Extended rounded = RoundValue(rule.Kind, rule.Digits, x);
        if (std::isfinite(double(rounded)))
            return FormatQuantity(x, rule.Kind, rule.Digits);
        err.QuantityError = RPError::Math;
        return QString();
    };
    Extended x = 0;
    const QString answer = item.Answer.trimmed();
    if (!answer.isEmpty() && TryGroupedToFloat(answer, x)) {
        // The error is reset before format runs, because format may set it to Math; the other
        // order would wipe that out.
        err.QuantityError = 0;
        item.Sryo = format(x);
    } else {
        item.Sryo.clear();
        err.QuantityError = 0;
        if (item.SaibFlag == 1 && (item.Rows.Count() > 0 || !answer.isEmpty())) {
            // An answer that is not a number is taken as a variable name. An unknown or empty name
            // ends as NoAnswer and leaves the quantity empty.
            TRPItem *v = Engine.FindVariable(answer, CaseSensitive);
            if (v && !answer.isEmpty()) {
                QString text;
                TRPCore::ValueText(v, text);
                Extended value = 0;
                TryGroupedToFloat(text, value);
                item.Sryo = format(value);
                Engine.NoteAnswer(v);
            } else {
                err.QuantityError = RPError::NoAnswer;
            }
        } else if (item.Rows.Count() == 0 && answer.isEmpty() && IsUnitPriceSheet()) {
            err.QuantityError = RPError::NoFormula;
        }
    }
    // On a unit price sheet a missing formula or empty answer is forgiven unless SansikiChkFlag is
    // 1 and ZairDist is not 9. An answer naming an unknown variable stays an error either way.
    if (IsUnitPriceSheet() &&
        (err.QuantityError == RPError::NoFormula ||
         (err.QuantityError == RPError::NoAnswer && answer.isEmpty())) &&
        (item.Sub.SansikiChkFlag != 1 || item.Sub.ZairDist == 9))
        err.QuantityError = 0;

    // One code is shown, by rank: row error, quantity error, check code, then the further code,
    // which counts only while ConditionText is empty. A row error thus hides a quantity error in
    // the same item.
    err.ShownCode = err.RowError        ? err.RowError
                    : err.QuantityError ? err.QuantityError
                                        : err.CheckCode;
    if (err.ShownCode == 0 && ConditionText.isEmpty())
        err.ShownCode = err.FurtherCode;
    // Must come last, as MessageOf works from ShownCode.
    err.Message = MessageOf(item);
}

bool TRecalcCycle::FormulaErrorRow(const TSbtItem &item) const
{
    const TRowItem *row = item.Err.ErrorRow;
    // The token must still belong to this row's list, since ErrorTokenPlace goes on to read its
    // position.
    return row && row->Kind == rkFormula && row->Tokens.Contains(row->Tokens.ErrorToken);
}

QString TRecalcCycle::MessageOf(const TSbtItem &item) const
{
    const qint32 code = item.Err.ShownCode;
    switch (code) {
    case 0:
    case kConditionSilent:
        return QString();
    case kIncompleteSheetError:
        return IncompleteSheetText();
    case kConditionUnset:
        return QStringLiteral("積算条件を確認してください(未設定またはエラー)");
    case kConditionRecheck:
        return QStringLiteral("積算条件を確認してください(条件の再確認が必要)");
    case kConditionRevised:
        return QStringLiteral("積算条件を確認してください(基準改定により条件の再確認が必要)");
    default:
        break;
    }
    QString text = TRPCore::ErrorText(nullptr, code, false);
    int line = 0, column = 0, length = 0;
    // A line number is added only when the shown code is the row error itself, as only that has a
    // token to point at, and only for codes from -13 to -1 other than TextValue.
    if (code <= -1 && code >= -13 && code != RPError::TextValue && code == item.Err.RowError &&
        ErrorTokenPlace(item, line, column, length))
        text += QStringLiteral("(%1行目)").arg(line + 1);
    return text;
}

bool TRecalcCycle::ErrorTokenPlace(const TSbtItem &item, int &line, int &column, int &length) const
{
    if (!FormulaErrorRow(item))
        return false;
    int before = 0;
    for (const auto &row : item.Rows) {
        if (row.get() == item.Err.ErrorRow)
            break;
        before += EditorLines(*row);
    }
    const TRPItem *token = item.Err.ErrorRow->Tokens.ErrorToken;
    line = before + token->Line();
    column = token->Column();
    length = LengthMB(token->Text());
    return true;
}

bool TRecalcCycle::ItemIsValid(const TSbtItem &item) const
{
    // CheckCode is left out: it can supply the message, but does not make the item invalid.
    return item.Err.RowError == 0 && item.Err.QuantityError == 0 &&
           (item.Err.FurtherCode == 0 || !ConditionText.isEmpty());
}

QString TRecalcCycle::QuantityText(const TSbtItem &item, int which) const
{
    // An error message takes the place of quantity 0 only; the other two are shown regardless. It
    // is tested before SaibFlag, so the message also appears for items that have no quantity.
    if (!ItemIsValid(item) && which == 0)
        return item.Err.Message;
    if (item.SaibFlag != 1)
        return QString();
    if (VolExist && item.Sub.VolExistFlag == 1)
        return UmuText(which == 0 ? item.KonkVolExist : item.ZenkVolExist);
    return which == 0 ? item.Sryo : which == 1 ? item.ZenkSryo1 : item.ZenkSryo2;
}

QString TRecalcCycle::QuantityUnitText(const TSbtItem &item) const
{
    // The same condition under which QuantityText returns UmuText instead of a number, where a
    // unit would be out of place; the two must change together.
    if (item.SaibFlag == 1 && VolExist && item.Sub.VolExistFlag == 1)
        return QString();
    return item.Sub.Tani;
}

QString NormalizeQuantityText(const QString &text)
{
    return HalfWidthIfNumber(text);
}

} // namespace zq::calcsheets
