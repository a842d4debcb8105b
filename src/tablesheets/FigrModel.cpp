/*
 * Turns a figure's dimensions into formula lines, has the formula engine evaluate them and formats
 * the resulting quantity. The dimension labels double as the variable names of the formulas, so
 * FigureDimLabels feeds both the lines that FigureFormulaLines builds and the assignments that
 * TFigrModel::Run puts in front of them. Setup gives the model its mode and its roundings and has
 * to come before Run, whose results stay in the model until the next run. FigureRowTexts is a
 * separate path: it evaluates a finished formula text on an engine the caller supplies.
 */
#include "tablesheets/FigrModel.h"

#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/LibText.h"

namespace zq {

namespace {

const char16_t *const kKindNames[kFigureKindCount] = {u"ヘロン", u"三角形", u"矩　形",
                                                      u"台　形", u"円",     u"オベリスク"};

// Fills each "%s" and "%d" of a pattern with the next argument, in order.
QString Fill(const char16_t *pattern, const QStringList &args)
{
    // The scan walks the pattern and not the output, so a "%s" inside an argument is copied as it
    // is. Fill(u"%s×%s", {Ａ, Ｂ}) gives Ａ×Ｂ; a placeholder beyond the last argument becomes empty
    // text.
    const QString p = QString::fromUtf16(pattern);
    QString out;
    int next = 0;
    for (int i = 0; i < p.size(); ++i) {
        if (p[i] == u'%' && i + 1 < p.size() && (p[i + 1] == u's' || p[i + 1] == u'd')) {
            out += args.value(next++);
            ++i;
        } else {
            out += p[i];
        }
    }
    return out;
}

} // namespace

QString FigureKindName(int kind)
{
    return kind >= 0 && kind < kFigureKindCount ? QString::fromUtf16(kKindNames[kind]) : QString();
}

uint8_t FigureKindOfName(const QString &name)
{
    for (int k = 0; k < kFigureKindCount; ++k)
        if (name == QString::fromUtf16(kKindNames[k]))
            return uint8_t(k);
    return fkHeron;
}

int FigureKindCount(bool volume)
{
    // Dropping the last kind is enough because fkObelisk, the one for volumes only, ends the enum.
    return volume ? kFigureKindCount : kFigureKindCount - 1;
}

std::array<QString, kFigureDimCount> FigureDimLabels(int kind, bool volume)
{
    std::array<QString, kFigureDimCount> l;
    l[0] = QStringLiteral("Ａ");
    l[1] = QStringLiteral("Ｂ");
    l[kFigureCountDim] = QStringLiteral("ヶ所数");
    // The circle uses Ａ for the diameter and Ｂ for the central angle, so like the triangle and the
    // rectangle it has no Ｃ.
    if (kind == fkHeron || kind == fkTrapezoid || kind == fkObelisk)
        l[2] = QStringLiteral("Ｃ");
    // The obelisk has two depths in place of the single extension, which other kinds get in volume
    // mode only. An empty label makes Run leave the dimension out.
    if (kind == fkObelisk) {
        l[3] = QStringLiteral("奥行Ｄ");
        l[4] = QStringLiteral("奥行Ｕ");
    } else if (volume) {
        l[3] = QStringLiteral("延長");
    }
    return l;
}

// The result points into the marume passed in and is valid only as long as that object. The count
// moves with the mode: E[1] for areas, but E[2] for volumes, where E[1] rounds the depths.
const TMarumeItem *FigureDimRounding(const TMarume &marume, int dim, bool volume)
{
    if (dim >= 0 && dim < 3)
        return &marume.E[0];
    if (dim == 3 || dim == 4)
        return volume ? &marume.E[1] : nullptr;
    if (dim == kFigureCountDim)
        return volume ? &marume.E[2] : &marume.E[1];
    return nullptr;
}

Extended FigureDimValue(const QString &text)
{
    // A number as the grid shows it may carry an exponent, whose digits alone are another number.
    return ShownNumberValue(text);
}

bool FigureIsValid(int kind, Extended a, Extended b, Extended c)
{
    switch (kind) {
    case fkHeron:
        // The comparison is strict: sides 3, 4 and 7 are refused since 7 < 7 fails, while 3, 4 and
        // 6 pass.
        return c < a + b;
    case fkTrapezoid:
        return a != 0 && b != 0;
    case fkCircle:
        return a >= 0 && b >= 0 && b <= 360;
    default:
        return true;
    }
}

QString RoundFunctionName(uint8_t kind)
{
    // The mask drops the top bit, so 0x82 gives RoundDown just as 2 does.
    switch (kind & 0x7F) {
    case 2:
        return QStringLiteral("RoundDown");
    case 3:
        return QStringLiteral("RoundUp");
    default:
        return QStringLiteral("Round");
    }
}

// Each line assigns its result to the name after ＝, and the next line reads that name. A
// rectangle's volume takes three: Ａ×Ｂ＝単位面積, 単位面積×延長＝単位体積, 単位体積×ヶ所数＝体積. Collapsed, the second
// assigns 体積 directly and the third is left out.
QStringList FigureFormulaLines(int kind, bool volume, bool collapse, const TMarume &marume)
{
    const auto l = FigureDimLabels(kind, volume);
    const QString a = l[0], b = l[1], c = l[2], d = l[3], e = l[4], n = l[kFigureCountDim];
    const QString plus = QStringLiteral("＋"), minus = QStringLiteral("－");
    const QString q = volume ? QStringLiteral("体積") : QStringLiteral("面積");
    const QString unitArea = QStringLiteral("単位面積"), unitVolume = QStringLiteral("単位体積");
    const QString f4 = RoundFunctionName(marume.C.Kind), d4 = QString::number(marume.C.Digits);
    const QString f1 = RoundFunctionName(marume.S.Kind), d1 = QString::number(marume.S.Digits);
    // Function, digits and target of a step: the quantity itself when it ends a collapsed
    // chain, else the unit quantity.
    struct Step
    {
        QString f, d, t;
    };
    // The rounding changes together with the target: a unit quantity is rounded by marume.C, the
    // final quantity by marume.S. A collapsed chain therefore rounds its last step by S alone.
    const auto step = [&](bool ends, const QString &unit) {
        return ends ? Step{f1, d1, q} : Step{f4, d4, unit};
    };

    QStringList lines;
    if (kind == fkObelisk) {
        const Step s = step(collapse, unitVolume);
        lines << Fill(u"%s(%s/6×(%s×%s%s×%s＋(%s%s)×(%s%s)),%d)＝%s",
                      {s.f, c, a, d, plus + b, e, a, plus + b, d, plus + e, s.d, s.t});
    } else {
        // Half the perimeter gets a line of its own because the root formula uses it four times.
        // It is an intermediate value, so it takes the unit rounding even when the chain is
        // collapsed.
        const QString half = QStringLiteral("算出数量");
        if (kind == fkHeron)
            lines << Fill(u"%s((%s%s%s)÷2,%d)＝%s", {f4, a, plus + b, plus + c, d4, half});
        // In volume mode the area is always a unit area: the extension step ends the chain.
        const Step s = step(collapse && !volume, unitArea);
        switch (kind) {
        case fkHeron:
            lines << Fill(u"%s(√(%s×(%s%s)×(%s%s)×(%s%s)),%d)＝%s",
                          {s.f, half, half, minus + a, half, minus + b, half, minus + c, s.d, s.t});
            break;
        case fkTriangle:
            lines << Fill(u"%s(%s×%s÷2,%d)＝%s", {s.f, a, b, s.d, s.t});
            break;
        case fkRectangle:
            lines << Fill(u"%s(%s×%s,%d)＝%s", {s.f, a, b, s.d, s.t});
            break;
        case fkTrapezoid:
            lines << Fill(u"%s((%s%s)×%s÷2,%d)＝%s", {s.f, a, plus + b, c, s.d, s.t});
            break;
        default:
            lines << Fill(u"%s((%s÷2)^2×π×(%s÷360),%d)＝%s", {s.f, a, b, s.d, s.t});
            break;
        }
        if (volume) {
            const Step x = step(collapse, unitVolume);
            lines << Fill(u"%s(%s×%s,%d)＝%s", {x.f, unitArea, d, x.d, x.t});
        }
    }
    if (!collapse)
        lines << Fill(u"%s(%s×%s,%d)＝%s", {f1, QStringLiteral("単位") + q, n, d1, q});
    return lines;
}

TFigureRowTexts FigureRowTexts(TRPZQFigr &engine, const QString &formula, int wrapWidth,
                               bool groupDigits)
{
    // Each stage runs only while the error code is 0. ItemsToLines replaces the lines last, so
    // after an error they still hold the formula as entered.
    TFigureRowTexts out;
    QStringList lines = formula.split(u'\n');
    // The text is split at LF, so lines joined with CR LF still end in CR, which has to go before
    // the engine sees them.
    for (QString &line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    if (formula.isEmpty())
        return out;
    // The engine is the caller's and may have served another row, whose variables must not reach
    // this formula.
    engine.ClearVariables();
    TRPItems tokens;
    TRPLines compiled;
    Extended result = 0;
    engine.Tokenize(lines, tokens);
    out.ErrorCode = engine.Compile(tokens, compiled);
    if (out.ErrorCode == 0)
        out.ErrorCode = engine.Calculate(tokens, compiled, result);
    if (out.ErrorCode == 0)
        out.ErrorCode = engine.MarkSkipped(tokens, compiled);
    if (out.ErrorCode == 0)
        engine.ItemsToLines(lines, tokens, wrapWidth, true, true, true, groupDigits);
    out.Calculation = lines.join(QStringLiteral("\r\n"));
    // When compiling fails, Calculate has not run and the result is still 0.
    if (!out.Calculation.isEmpty())
        out.Quantity = FloatToPlainStr(result);
    return out;
}

// ------------------------------------------------------------------ TFigrModel

void TFigrModel::Setup(bool volume, const TMarume &marume)
{
    m_volume = volume;
    m_marume = marume;
    // Run keeps the old value lines for a figure that is not valid, so a change of mode or
    // rounding has to clear them here.
    m_valueLines.clear();
}

void TFigrModel::Run(int kind, const TFigureDims &entries, const TFigureValues &values,
                     bool collapseSwitch)
{
    // Only a count of exactly 1 may collapse, since the count step then multiplies by 1. A count
    // of 2 keeps its line whatever the switch says.
    const bool collapse = collapseSwitch && FigureDimValue(entries[kFigureCountDim]) == 1;
    // Built before the validity check, so the formula lines are there even for a figure that is
    // not valid.
    m_formulaLines = FigureFormulaLines(kind, m_volume, collapse, m_marume);
    m_valid = FigureIsValid(kind, FigureDimValue(entries[0]), FigureDimValue(entries[1]),
                            FigureDimValue(entries[2]));
    m_error = 0;
    m_result = 0;
    m_text.clear();
    if (!m_valid)
        return;

    // The assignments must come before the formula lines that use the names. A value of 2.5 for Ａ
    // gives a line such as "#!Ａ=2.5", with the number formatted by the dimension's rounding.
    const auto labels = FigureDimLabels(kind, m_volume);
    for (int i = 0; i < kFigureDimCount; ++i) {
        if (labels[size_t(i)].isEmpty())
            continue;
        const TMarumeItem *r = FigureDimRounding(m_marume, i, m_volume);
        const QString value =
            r ? FormatRoundValue(r->Kind, r->Digits, 0, values[size_t(i)], QStringLiteral("0"), 3)
              : FloatToPlainStr(values[size_t(i)]);
        // "#" keeps the line out of the calculation text; "!" assigns to the name on its left.
        m_text << QStringLiteral("#!") + labels[size_t(i)] + u'=' + value;
    }
    for (const QString &line : m_formulaLines)
        if (!line.trimmed().isEmpty())
            m_text << line;

    m_tokens.Clear();
    m_lines.Clear();
    m_engine.Tokenize(m_text, m_tokens);
    m_error = m_engine.Compile(m_tokens, m_lines);
    if (m_error == 0)
        m_error = m_engine.Evaluate(m_tokens, m_lines, m_result);
    if (m_error == 0)
        m_error = m_engine.MarkSkipped(m_tokens, m_lines);
    // Unlike the texts in FigureRowTexts, the value lines are rebuilt after an engine error too,
    // so they do not stay behind from an earlier figure.
    m_engine.ItemsToLines(m_valueLines, m_tokens, 0, false, false, true, false);
}

void TFigrModel::Run(const TRecFigr &rec, bool collapseSwitch)
{
    TFigureValues values{};
    for (int i = 0; i < kFigureDimCount; ++i)
        values[size_t(i)] = FigureDimValue(rec.Dims[size_t(i)]);
    Run(rec.Kind, rec.Dims, values, collapseSwitch);
}

QString TFigrModel::QuantityText() const
{
    // Both a figure that is not valid and an engine error end here; m_result is not a quantity in
    // either case.
    if (Failed())
        return QStringLiteral("図形エラー");
    return FormatRoundValue(m_marume.S.Kind, m_marume.S.Digits, kFmtAlign, m_result,
                            QStringLiteral("#,##0"), 3);
}

} // namespace zq
