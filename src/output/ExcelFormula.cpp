/*
 * Formulas of the sheet are rewritten as text for a spreadsheet or for the print book.
 * TranslateFormula normalises the expression, lets the engine turn it into a reverse-polish line
 * and feeds that line item by item to TRebuild, whose stack joins operands into ever larger texts
 * until one is left. An item that the target cannot take ends the translation without a result.
 * Beside this, RoundFormulaText wraps a ready text in a rounding formula, and EvalCellFormulaText
 * computes a cell's value with a different engine and returns it as text.
 */
#include "output/ExcelFormula.h"

#include "formula/RPXls.h"
#include "formula/RPZQ.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/LibText.h"
#include "sheetgrid/CellObj.h"

#include <QRegularExpression>
#include <memory>
#include <vector>

namespace zq {

namespace {

// Precedence of a written node: what binds tighter stands higher.
enum TPrec : int { pCompare = 1, pAdd = 2, pMul = 3, pPower = 4, pUnary = 5, pPrimary = 6 };

// One node of the expression rebuilt from the engine's reverse-polish line.
struct TNode
{
    QString Text; // as written
    // The outermost operator's precedence, by which Wrap decides whether the text needs brackets
    // inside a larger expression.
    int Prec = pPrimary;
    std::vector<QString> Args; // an argument list made by separators; empty for any other node
    bool List = false;
};

using TStack = std::vector<TNode>;

QString Wrapped(const TNode &n, bool wrap)
{
    return wrap ? QStringLiteral("(") + n.Text + QStringLiteral(")") : n.Text;
}

// The names each target evaluates as the sheet does. Angles of the sheet are degrees.
struct TFunctionForm
{
    TRPOp Op;
    // The accepted count of arguments, both ends included; Function refuses a call outside it.
    int MinArgs, MaxArgs;
    const char16_t *Spreadsheet; // "%1" the first argument, "%2" the second; "@" all joined
    const char16_t *PrintBook;
    bool Compound = false; // the spreadsheet form is no single call
};

// The spreadsheet works in radians, hence the conversions round its trigonometric calls. The cube
// root is taken from the absolute value and given its sign back: -8 gives -1 * 2 = -2. The
// remainder of -7 by 3 is -7 - (-2) * 3 = -1, where a spreadsheet's own MOD would give 2.
// Arguments that stand beside an operator in a form carry their own brackets, since they are
// inserted as plain text.
const TFunctionForm kFunctions[] = {
    {TRPOp::Sqrt, 1, 1, u"SQRT(%1)", u"SQRT(%1)"},
    {TRPOp::Cbr, 1, 1, u"SIGN(%1)*ABS(%1)^(1/3)", u"CBR(%1)", true},
    {TRPOp::Log, 1, 2, u"LOG(@)", u"LOG(@)"},
    {TRPOp::Ln, 1, 1, u"LN(%1)", u"LN(%1)"},
    {TRPOp::Exp, 1, 1, u"EXP(%1)", u"EXP(%1)"},
    {TRPOp::Sin, 1, 1, u"SIN(RADIANS(%1))", u"SIN(%1)"},
    {TRPOp::Cos, 1, 1, u"COS(RADIANS(%1))", u"COS(%1)"},
    {TRPOp::Tan, 1, 1, u"TAN(RADIANS(%1))", u"TAN(%1)"},
    {TRPOp::ArcSin, 1, 1, u"DEGREES(ASIN(%1))", u"ARCSIN(%1)"},
    {TRPOp::ArcCos, 1, 1, u"DEGREES(ACOS(%1))", u"ARCCOS(%1)"},
    {TRPOp::ArcTan, 1, 1, u"DEGREES(ATAN(%1))", u"ARCTAN(%1)"},
    {TRPOp::Sinh, 1, 1, u"SINH(%1)", u"SINH(%1)"},
    {TRPOp::Cosh, 1, 1, u"COSH(%1)", u"COSH(%1)"},
    {TRPOp::Tanh, 1, 1, u"TANH(%1)", u"TANH(%1)"},
    {TRPOp::ArcSinh, 1, 1, u"ASINH(%1)", u"ARCSINH(%1)"},
    {TRPOp::ArcCosh, 1, 1, u"ACOSH(%1)", u"ARCCOSH(%1)"},
    {TRPOp::ArcTanh, 1, 1, u"ATANH(%1)", u"ARCTANH(%1)"},
    {TRPOp::Deg, 1, 1, u"DEGREES(%1)", u"DEG(%1)"},
    {TRPOp::Rad, 1, 1, u"RADIANS(%1)", u"RAD(%1)"},
    {TRPOp::Grad, 1, 1, u"(%1)*200/180", u"GRAD(%1)", true},
    {TRPOp::Int, 1, 1, u"INT(%1)", u"INT(%1)"},
    {TRPOp::Fix, 1, 1, u"TRUNC(%1)", u"FIX(%1)"},
    {TRPOp::Round, 2, 2, u"ROUND(@)", u"ROUND(@)"},
    {TRPOp::RoundUp, 2, 2, u"ROUNDUP(@)", u"ROUNDUP(@)"},
    {TRPOp::RoundDown, 2, 2, u"ROUNDDOWN(@)", u"ROUNDDOWN(@)"},
    {TRPOp::Max, 2, 2, u"MAX(@)", u"MAX(@)"},
    {TRPOp::Min, 2, 2, u"MIN(@)", u"MIN(@)"},
    {TRPOp::Abs, 1, 1, u"ABS(%1)", u"ABS(%1)"},
    {TRPOp::If, 3, 3, u"IF(@)", u"IF(@)"},
    // The sheet's remainder keeps the sign of the dividend, as TRUNC does.
    {TRPOp::Mod, 2, 2, u"(%1)-TRUNC((%1)/(%2))*(%2)", u"MOD(@)", true},
    {TRPOp::Sum, 1, 255, u"SUM(@)", u"SUM(@)"},
    {TRPOp::CountA, 1, 255, u"COUNTA(@)", u"COUNTA(@)"},
    {TRPOp::IsBlank, 1, 1, u"ISBLANK(%1)", u"ISBLANK(%1)"},
};

// Null means that the function has no form in the table, and the translation then fails.
const TFunctionForm *FunctionForm(TRPOp op)
{
    for (const TFunctionForm &f : kFunctions)
        if (f.Op == op)
            return &f;
    return nullptr;
}

// Checks the shape alone, on upper-case text: $AB$12 passes, while A0 and a name of four letters
// fail.
bool IsCellReference(const QString &name)
{
    static const QRegularExpression ref(QStringLiteral("^\\$?[A-Z]{1,3}\\$?[1-9][0-9]{0,6}$"));
    return ref.match(name).hasMatch();
}

// Accepts 12, 1., .5 and 1E-3. The text has no sign, because a minus arrives as an operator of its
// own, and the exponent's letter must be a capital.
bool IsNumberText(const QString &name)
{
    static const QRegularExpression number(
        QStringLiteral("^([0-9]+\\.?[0-9]*|\\.[0-9]+)(E[+-]?[0-9]+)?$"));
    return number.match(name).hasMatch();
}

class TRebuild
{
public:
    explicit TRebuild(TFormulaTarget target)
        : m_target(target)
    {
    }

    // False when the line holds something the target cannot take.
    bool Take(const TRPItem &t)
    {
        // Items must come in the line's order, since operators and functions take their operands
        // from the stack. After a false the stack may already have lost nodes, so the rebuild must
        // be given up.
        switch (t.Kind()) {
        case RPKind::Number:
            return Operand(t.Name().toUpper(), IsNumberText(t.Name().toUpper()));
        case RPKind::Name:
            return Operand(t.Name().toUpper(), IsCellReference(t.Name().toUpper()));
        case RPKind::Constant:
            return Operand(m_target == TFormulaTarget::Spreadsheet ? QStringLiteral("PI()")
                                                                   : QStringLiteral("PAI"),
                           true);
        case RPKind::Close:
        case RPKind::Open:
            return true; // the pair of a bracket; the tree keeps the grouping
        case RPKind::Separator:
            return Separator();
        case RPKind::Unary:
            return Unary(t);
        case RPKind::Binary:
        case RPKind::Compare:
            return Binary(t);
        case RPKind::Function:
            return Function(t);
        default:
            return false;
        }
    }

    std::optional<QString> Result() const
    {
        // More than one node means operands that nothing joined, and a list on top means
        // separators outside a function; neither is an expression.
        if (m_stack.size() != 1 || m_stack.back().List)
            return std::nullopt;
        return m_stack.back().Text;
    }

private:
    bool Operand(const QString &text, bool valid)
    {
        if (!valid)
            return false;
        m_stack.push_back({text, pPrimary, {}, false});
        return true;
    }

    bool Pop(TNode &node)
    {
        if (m_stack.empty())
            return false;
        node = std::move(m_stack.back());
        m_stack.pop_back();
        return true;
    }

    // Joins the two topmost nodes into an argument list. The list grows on its left side: for
    // 1,2,3 the first separator makes {1,2} and the second adds 3. A list on the right is refused.
    bool Separator()
    {
        // The right operand was pushed last and is popped first.
        TNode b, a;
        if (!Pop(b) || !Pop(a) || b.List)
            return false;
        TNode list;
        list.List = true;
        list.Args = a.List ? a.Args : std::vector<QString>{a.Text};
        list.Args.push_back(b.Text);
        m_stack.push_back(std::move(list));
        return true;
    }

    bool Unary(const TRPItem &t)
    {
        TNode x;
        if (!Pop(x) || x.List || !t.Func())
            return false;
        const bool negate = t.Func()->Op == TRPOp::Negate;
        if (!negate && t.Func()->Op != TRPOp::Plus)
            return false;
        const QString sign = negate ? QStringLiteral("-") : QStringLiteral("+");
        // In the spreadsheet a sign binds tighter than a power, so the negative of A1^2 is written
        // -(A1^2), while the square of -A1 can be written -A1^2.
        m_stack.push_back({sign + Wrapped(x, Wrap(x, pUnary)), pUnary, {}, false});
        return true;
    }

    // Joins two operands with their operator, adding brackets where the grouping would change. For
    // the spreadsheet, (A1-B1)-C1 comes out as A1-B1-C1, but A1-(B1-C1) keeps its brackets because
    // the right side is tested against the next higher precedence. A list is no operand here.
    bool Binary(const TRPItem &t)
    {
        TNode b, a;
        if (!t.Func() || !Pop(b) || !Pop(a) || a.List || b.List)
            return false;
        QString op;
        int prec = pCompare;
        switch (t.Func()->Op) {
        case TRPOp::Add:
            op = QStringLiteral("+"), prec = pAdd;
            break;
        case TRPOp::Subtract:
            op = QStringLiteral("-"), prec = pAdd;
            break;
        case TRPOp::Multiply:
            op = QStringLiteral("*"), prec = pMul;
            break;
        case TRPOp::Divide:
            op = QStringLiteral("/"), prec = pMul;
            break;
        case TRPOp::Power:
            op = QStringLiteral("^"), prec = pPower;
            break;
        case TRPOp::Range:
            // Both ends of a range must be plain cell references. The result counts as a single
            // operand, so it gets no brackets as an argument or beside an operator.
            if (a.Prec != pPrimary || b.Prec != pPrimary || !IsCellReference(a.Text) ||
                !IsCellReference(b.Text))
                return false;
            m_stack.push_back({a.Text + QStringLiteral(":") + b.Text, pPrimary, {}, false});
            return true;
        case TRPOp::Equal:
            op = QStringLiteral("=");
            break;
        case TRPOp::NotEqual:
            op = QStringLiteral("<>");
            break;
        case TRPOp::Less:
            op = QStringLiteral("<");
            break;
        case TRPOp::Greater:
            op = QStringLiteral(">");
            break;
        case TRPOp::LessEqual:
            op = QStringLiteral("<=");
            break;
        case TRPOp::GreaterEqual:
            op = QStringLiteral(">=");
            break;
        default:
            return false;
        }
        // Written as the line groups it: an equal neighbour on the right keeps its brackets.
        const QString text = Wrapped(a, Wrap(a, prec)) + op + Wrapped(b, Wrap(b, prec + 1));
        // The node carries its operator's precedence upwards, for the operator that will take it
        // as an operand.
        m_stack.push_back({text, prec, {}, false});
        return true;
    }

    bool Function(const TRPItem &t)
    {
        if (!t.Func())
            return false;
        const TRPOp op = t.Func()->Op;
        // These two take no argument, so they are handled before the stack is popped; popping here
        // would eat an operand of the surrounding expression.
        if (op == TRPOp::Pi || op == TRPOp::PiUnit) {
            // The cell dialect's "pi" is pi rounded at nine decimals.
            const bool excel = m_target == TFormulaTarget::Spreadsheet;
            return Operand(op == TRPOp::Pi
                               ? (excel ? QStringLiteral("PI()") : QStringLiteral("PAI"))
                               : (excel ? QStringLiteral("ROUND(PI(),9)") : QStringLiteral("PI()")),
                           true);
        }
        const TFunctionForm *form = FunctionForm(op);
        TNode x;
        if (!form || !Pop(x))
            return false;
        // A function has one node on the stack: a list when separators joined its arguments,
        // otherwise its single argument.
        const std::vector<QString> args = x.List ? x.Args : std::vector<QString>{x.Text};
        if (int(args.size()) < form->MinArgs || int(args.size()) > form->MaxArgs)
            return false;
        QString text = QString::fromUtf16(
            m_target == TFormulaTarget::Spreadsheet ? form->Spreadsheet : form->PrintBook);
        text.replace(QStringLiteral("@"),
                     args.size() > 1 ? QStringList(args.begin(), args.end()).join(QLatin1Char(','))
                                     : args.front());
        // Each place of the argument is filled, so a form that names it twice, such as the cube
        // root, repeats the whole argument text.
        text.replace(QStringLiteral("%1"), args.front());
        if (args.size() > 1)
            text.replace(QStringLiteral("%2"), args[1]);
        // A form that is not one call stands as an operand in brackets.
        const bool compound = m_target == TFormulaTarget::Spreadsheet && form->Compound;
        // The added brackets let the node count as a single operand: the spreadsheet form of Grad
        // for A1 becomes ((A1)*200/180) and can stand beside any operator.
        m_stack.push_back({compound ? QStringLiteral("(") + text + QStringLiteral(")") : text,
                           pPrimary,
                           {},
                           false});
        return true;
    }

    // The print book's engine groups operators its own way (its comparisons bind tighter than a
    // sum): there every operator's operands other than single operands are bracketed.
    bool Wrap(const TNode &child, int prec) const
    {
        // For the print book A1+B1*C1 is therefore written A1+(B1*C1), though the spreadsheet
        // needs no brackets there.
        if (m_target == TFormulaTarget::PrintBook)
            return child.Prec != pPrimary;
        return child.Prec < prec;
    }

    TFormulaTarget m_target;
    TStack m_stack;
};

} // namespace

std::optional<QString> TranslateFormula(const QString &expression, TFormulaTarget target)
{
    // Full-width letters, digits and signs become half-width capitals, the form that the patterns
    // for references and numbers expect.
    const QString text = LCMapStr(expression, kMapHalfWidth | kMapUpperCase).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // One engine per thread is kept between calls, so threads do not share its state.
    static thread_local TRPXls engine;
    TRPItems tokens;
    TRPLines statements, lines;
    engine.Tokenize(QStringList{text}, tokens);
    // The conversion reports success with 0. An expression that yields more than one line has no
    // single formula to stand for it.
    if (engine.ConvertToLines(tokens, statements, lines) != 0 || lines.Count() != 1)
        return std::nullopt;
    TRebuild rebuild(target);
    const TRPLinks &line = *lines.GetItem(0);
    for (int i = 0; i < line.Count(); ++i)
        if (!rebuild.Take(*line.GetItem(i)))
            return std::nullopt;
    return rebuild.Result();
}

QString RoundFormulaText(uint8_t kind, int32_t digits, const QString &x)
{
    static const char16_t *const functions[] = {u"ROUND", u"ROUNDDOWN", u"ROUNDUP"};
    // A kind outside the known range leaves the text unrounded.
    if (kind < kRoundHalfUp || kind > kRoundUpFive)
        return x;
    const bool five = kind >= kRoundHalfUpFive;
    QString places = QString::number(digits);
    // Four values just below the base ask for significant digits instead of decimal places. With
    // digits at base - 3 the text starts with 2, and for 1234 the places are 2 - INT(3.09) = -1,
    // which rounds to 1230, three significant digits. The term (X=0) adds 1 for a zero, so that
    // the logarithm is taken of 1 and not of 0.
    if (digits <= kSignificantDigitsBase - 1 && digits >= kSignificantDigitsBase - 4)
        places = QStringLiteral("%1-INT(LOG(ABS(%2)+(%2=0)))")
                     .arg(kSignificantDigitsBase - digits - 1)
                     .arg(x);
    // Kinds three apart share a function; the later ones differ by rounding to units of five. So
    // 13 with no places gives ROUND(13/5,0)*5 = 15.
    const QString function = QString::fromUtf16(functions[(kind - 1) % 3]);
    if (!five)
        return QStringLiteral("%1(%2,%3)").arg(function, x, places);
    // On units of five: the fifth rounded, times five, the places taken from X itself.
    return QStringLiteral("%1((%2)/5,%3)*5").arg(function, x, places);
}

QString EvalCellFormulaText(const TCellObj &cell, uint8_t roundKind, int32_t digits)
{
    static thread_local TRPZQ engine;
    TRPItems tokens;
    TRPLines lines;
    Extended result = 0;
    // A value text of 12*3 is compiled as 0+12*3, and the added zero leaves its value of 36 as it
    // is.
    engine.Tokenize(QStringList{QStringLiteral("0+") + cell.ValueText(0)}, tokens);
    int32_t code = engine.Compile(tokens, lines);
    // Evaluation runs after a successful compilation, and one code carries the failure of either
    // step to the test below.
    if (code == 0)
        code = engine.Evaluate(tokens, lines, result);
    if (code != 0)
        return QStringLiteral("#Err");
    // The same range of kinds as in RoundFormulaText is rounded; for other kinds the plain number
    // is returned.
    if (roundKind >= kRoundHalfUp && roundKind <= kRoundUpFive)
        return FormatRoundValue(roundKind, digits, 3, result, QStringLiteral("#0"), 0);
    return FloatToPlainStr(result);
}

} // namespace zq
