/*
 * Turns the text of a cell formula into a tree, and the tree into either the postfix token bytes
 * of a book or a value. TXlsFormulaParser is a recursive descent parser with one method for each
 * level of precedence; nodes lie in one vector and refer to each other by index, with -1 passed up
 * as failure. Encode and Evaluate walk that finished tree from its root and do not change it.
 * TXlsSheetValues brings in the sheet: it looks up a model cell, calculates its formula on demand
 * and keeps the result, with marks that stop a formula that reads itself.
 */
#include "output/workbook/XlsFormula.h"

#include "foundation/LibRound.h"
#include "output/workbook/XlsModel.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace zq {

namespace {

// The book's operator tokens.
enum : uint8_t {
    tAdd = 0x03,
    tSub = 0x04,
    tMul = 0x05,
    tDiv = 0x06,
    tPower = 0x07,
    tConcat = 0x08,
    tLT = 0x09,
    tLE = 0x0A,
    tEQ = 0x0B,
    tGE = 0x0C,
    tGT = 0x0D,
    tNE = 0x0E,
    tUplus = 0x12,
    tUminus = 0x13,
    tPercent = 0x14,
    tParen = 0x15,
    tStr = 0x17,
    tBool = 0x1D,
    tInt = 0x1E,
    tNum = 0x1F,
    // The first function token is for a fixed number of arguments, the second is followed by a
    // byte with the count.
    tFuncV = 0x41,
    tFuncVarV = 0x42,
    // The class is part of the token: 0x24 is a cell passed as a reference, 0x44 the same cell
    // read as a value. EncodeNode picks one by the place the cell stands in.
    tRefR = 0x24,
    tRefV = 0x44,
    tAreaR = 0x25,
};

// The parser stores the position in kFunctions as the node's Op and Eval casts it back to this
// type, so a new function must be put at the same place in both lists. SUM is 1 here, while its
// number in the book is 4.
enum TFn : uint8_t {
    fIf,
    fSum,
    fMin,
    fMax,
    fSin,
    fCos,
    fTan,
    fAtan,
    fPi,
    fSqrt,
    fExp,
    fLn,
    fLog10,
    fAbs,
    fInt,
    fSign,
    fRound,
    fMod,
    fAsin,
    fAcos,
    fLog,
    fIsBlank,
    fCountA,
    fTrunc,
    fRoundUp,
    fRoundDown,
    fSinh,
    fCosh,
    fTanh,
    fAsinh,
    fAcosh,
    fAtanh,
    fPower,
    fRadians,
    fDegrees
};

// A function of the book: its number, its argument counts, whether its token carries the count,
// and the class of each argument (V value, R reference; the last one repeats).
struct TFunction
{
    // In capitals, because the parser raises the typed name before it compares.
    const char16_t *Name;
    uint16_t Id;
    // Both bounds are inclusive and checked while parsing.
    uint8_t MinArgs, MaxArgs;
    bool Variable;
    // "VRR" of IF means a value for the condition and references for both branches; a function
    // without arguments has an empty text.
    const char *Classes;
};

// In the order of TFn.
constexpr TFunction kFunctions[] = {
    {u"IF", 1, 2, 3, true, "VRR"},       {u"SUM", 4, 1, 30, true, "R"},
    {u"MIN", 6, 1, 30, true, "R"},       {u"MAX", 7, 1, 30, true, "R"},
    {u"SIN", 15, 1, 1, false, "V"},      {u"COS", 16, 1, 1, false, "V"},
    {u"TAN", 17, 1, 1, false, "V"},      {u"ATAN", 18, 1, 1, false, "V"},
    {u"PI", 19, 0, 0, false, ""},        {u"SQRT", 20, 1, 1, false, "V"},
    {u"EXP", 21, 1, 1, false, "V"},      {u"LN", 22, 1, 1, false, "V"},
    {u"LOG10", 23, 1, 1, false, "V"},    {u"ABS", 24, 1, 1, false, "V"},
    {u"INT", 25, 1, 1, false, "V"},      {u"SIGN", 26, 1, 1, false, "V"},
    {u"ROUND", 27, 2, 2, false, "V"},    {u"MOD", 39, 2, 2, false, "V"},
    {u"ASIN", 98, 1, 1, false, "V"},     {u"ACOS", 99, 1, 1, false, "V"},
    {u"LOG", 109, 1, 2, true, "V"},      {u"ISBLANK", 129, 1, 1, false, "V"},
    {u"COUNTA", 169, 1, 30, true, "R"},  {u"TRUNC", 197, 1, 2, true, "V"},
    {u"ROUNDUP", 212, 2, 2, false, "V"}, {u"ROUNDDOWN", 213, 2, 2, false, "V"},
    {u"SINH", 229, 1, 1, false, "V"},    {u"COSH", 230, 1, 1, false, "V"},
    {u"TANH", 231, 1, 1, false, "V"},    {u"ASINH", 232, 1, 1, false, "V"},
    {u"ACOSH", 233, 1, 1, false, "V"},   {u"ATANH", 234, 1, 1, false, "V"},
    {u"POWER", 337, 2, 2, false, "V"},   {u"RADIANS", 342, 1, 1, false, "V"},
    {u"DEGREES", 343, 1, 1, false, "V"},
};

// Rows and columns are counted from 0, so 65535 and 255 are the last ones. Within these limits a
// row fills 16 bits and a column leaves bits 14 and 15 free for the relative marks.
constexpr int kMaxBookRows = 65536;
constexpr int kMaxBookCols = 256;

// The fifth argument of SUM has index 4, which is cut to 0, the last letter of "R". The test for n
// > 0 must come first, as n - 1 would wrap around for an empty text.
bool IsRefClass(const TFunction &f, size_t arg)
{
    const size_t n = std::strlen(f.Classes);
    return n > 0 && f.Classes[std::min(arg, n - 1)] == 'R';
}

// The low byte goes first whatever the machine's own order: 0x0102 is written as 02 01.
void PutU16(QByteArray &out, uint16_t v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void PutDouble(QByteArray &out, double v)
{
    char b[8];
    qToLittleEndian(v, b);
    out.append(b, 8);
}

} // namespace

// ---- parsing

class TXlsFormulaParser
{
public:
    // Only a reference to the text is kept, so the text must outlive the parser.
    explicit TXlsFormulaParser(const QString &text)
        : m_text(text)
    {
        // Room for the usual formula at once.
        m_formula.m_nodes.reserve(size_t(std::min<qsizetype>(text.size(), 16)));
    }

    // The whole text must be used up: "1+2)" stops before the bracket and gives nothing. The text
    // comes without a leading "=". The tree is moved out at the end, so a parser runs once.
    std::optional<TXlsFormula> Run()
    {
        const int root = Comparison();
        Skip();
        if (root < 0 || m_pos != m_text.size())
            return std::nullopt;
        m_formula.m_root = root;
        return std::move(m_formula);
    }

private:
    using TNode = TXlsFormula::TNode;

    void Skip()
    {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
    }
    // Leading spaces are skipped even when the token does not match. The match is by prefix, so
    // callers have to try a longer operator before a shorter one that begins it.
    bool Eat(QStringView token)
    {
        Skip();
        if (!QStringView(m_text).mid(m_pos).startsWith(token))
            return false;
        m_pos += token.size();
        return true;
    }
    // Nodes are handed on by index because a growing vector would move them and break pointers.
    int Add(TNode node)
    {
        m_formula.m_nodes.push_back(std::move(node));
        return int(m_formula.m_nodes.size() - 1);
    }
    // A failed operand makes the result -1, so the loops of the callers need no check of their
    // own: once left is -1 it stays -1 up to Run.
    int Binary(uint8_t op, int left, int right)
    {
        if (left < 0 || right < 0)
            return -1;
        TNode n;
        n.Kind = TNode::nBinary;
        n.Op = op;
        n.Args = {left, right};
        return Add(std::move(n));
    }

    // The loosest level, and the entry for bracketed expressions and function arguments too.
    int Comparison()
    {
        int left = Concat();
        for (;;) {
            uint8_t op = 0;
            // "<>" and "<=" must be tried before "<", and ">=" before ">"; otherwise "<" would be
            // eaten alone and the rest would fail as an operand.
            if (Eat(u"<>"))
                op = tNE;
            else if (Eat(u"<="))
                op = tLE;
            else if (Eat(u">="))
                op = tGE;
            else if (Eat(u"<"))
                op = tLT;
            else if (Eat(u">"))
                op = tGT;
            else if (Eat(u"="))
                op = tEQ;
            else
                return left;
            left = Binary(op, left, Concat());
        }
    }
    // Looser than the sums: "a"&1+2 joins "a" with 3.
    int Concat()
    {
        int left = Additive();
        while (Eat(u"&"))
            left = Binary(tConcat, left, Additive());
        return left;
    }
    // Each result becomes the left side of the next operator, so 10-4-3 is (10-4)-3 = 3.
    int Additive()
    {
        int left = Multiplicative();
        for (;;) {
            if (Eat(u"+"))
                left = Binary(tAdd, left, Multiplicative());
            else if (Eat(u"-"))
                left = Binary(tSub, left, Multiplicative());
            else
                return left;
        }
    }
    int Multiplicative()
    {
        int left = Power();
        for (;;) {
            if (Eat(u"*"))
                left = Binary(tMul, left, Power());
            else if (Eat(u"/"))
                left = Binary(tDiv, left, Power());
            else
                return left;
        }
    }
    // Also from left to right: 2^3^2 is (2^3)^2 = 64, not 512.
    int Power()
    {
        int left = Unary();
        while (Eat(u"^"))
            left = Binary(tPower, left, Unary());
        return left;
    }
    // A sign binds closer than "^", as the spreadsheet has it: -2^2 is 4.
    int Unary()
    {
        uint8_t op = 0;
        if (Eat(u"-"))
            op = tUminus;
        else if (Eat(u"+"))
            op = tUplus;
        if (!op)
            return Postfix();
        // The call to itself lets signs follow one another, as in --2. The operand includes its
        // percent signs, so -5% is the negative of 5%.
        const int operand = Unary();
        if (operand < 0)
            return -1;
        TNode n;
        n.Kind = TNode::nUnary;
        n.Op = op;
        n.Args = {operand};
        return Add(std::move(n));
    }
    int Postfix()
    {
        int node = Primary();
        // Percent signs may be repeated, each dividing by 100 again: 50%% is 0.005.
        while (node >= 0 && Eat(u"%")) {
            TNode n;
            n.Kind = TNode::nPercent;
            n.Args = {node};
            node = Add(std::move(n));
        }
        return node;
    }
    int Primary()
    {
        Skip();
        if (m_pos >= m_text.size())
            return -1;
        const QChar c = m_text[m_pos];
        if (c == u'(') {
            ++m_pos;
            const int inner = Comparison();
            if (inner < 0 || !Eat(u")"))
                return -1;
            // The brackets get a node of their own although the tree already holds the order,
            // because the book has a token for them and they would otherwise be lost from the
            // written formula.
            TNode n;
            n.Kind = TNode::nParen;
            n.Args = {inner};
            return Add(std::move(n));
        }
        if (c == u'"')
            return Text();
        if (c.isDigit() || c == u'.')
            return Number();
        return Name();
    }
    int Number()
    {
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && (m_text[m_pos].isDigit() || m_text[m_pos] == u'.'))
            ++m_pos;
        // The exponent is taken only when a digit follows the E and its sign. In "2E+" the
        // position stays at the E, and the leftover text then fails the formula.
        if (m_pos < m_text.size() && (m_text[m_pos] == u'E' || m_text[m_pos] == u'e')) {
            qsizetype p = m_pos + 1;
            if (p < m_text.size() && (m_text[p] == u'+' || m_text[p] == u'-'))
                ++p;
            if (p < m_text.size() && m_text[p].isDigit()) {
                m_pos = p;
                while (m_pos < m_text.size() && m_text[m_pos].isDigit())
                    ++m_pos;
            }
        }
        bool ok = false;
        TNode n;
        n.Kind = TNode::nNumber;
        n.Number = m_text.mid(start, m_pos - start).toDouble(&ok);
        // A number too large for a double, such as 1E999, fails the parse instead of going in as
        // infinity.
        return ok && std::isfinite(n.Number) ? Add(std::move(n)) : -1;
    }
    // Starts on the opening quote. A doubled quote inside stands for one, so "a""b" holds a"b.
    int Text()
    {
        QString value;
        for (++m_pos; m_pos < m_text.size(); ++m_pos) {
            if (m_text[m_pos] != u'"') {
                value += m_text[m_pos];
            } else if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == u'"') {
                value += u'"';
                ++m_pos;
            } else {
                ++m_pos;
                TNode n;
                n.Kind = TNode::nText;
                n.Text = value;
                return Add(std::move(n));
            }
        }
        // The text ended before its closing quote.
        return -1;
    }
    // A reference "$A$1" at the position: row, column and their "$" marks.
    bool Reference(int &row, int &col, uint8_t &abs)
    {
        // Works on a copy of the position; m_pos moves only on success, so Name can read the same
        // characters again as a function name.
        qsizetype p = m_pos;
        abs = 0;
        // Bit 2 marks a fixed column and bit 1 a fixed row: "$A1" gives 2, "A$1" gives 1 and
        // "$A$1" gives 3.
        if (p < m_text.size() && m_text[p] == u'$')
            abs |= 2, ++p;
        qint64 c = 0;
        const qsizetype letters = p;
        // Letters count in base 26 with A as 1: AA is 1 * 26 + 1 = 27, which becomes column 26
        // counted from 0. Four letters at most keep the number far inside an int.
        while (p < m_text.size() && m_text[p].toUpper() >= u'A' && m_text[p].toUpper() <= u'Z' &&
               p - letters < 4)
            c = c * 26 + (m_text[p++].toUpper().unicode() - u'A' + 1);
        if (p == letters)
            return false;
        if (p < m_text.size() && m_text[p] == u'$')
            abs |= 1, ++p;
        qint64 r = 0;
        const qsizetype digits = p;
        // A ninth digit is left standing and then refused by the check below, so the row fits an
        // int.
        while (p < m_text.size() && m_text[p].isDigit() && p - digits < 8)
            r = r * 10 + m_text[p++].digitValue();
        // What follows decides whether this was a reference at all: LOG10( reads as column LOG,
        // row 10, until the bracket shows it is a function. Row 0 is refused because rows in the
        // text start at 1.
        if (p == digits || r < 1 ||
            (p < m_text.size() && (m_text[p].isLetterOrNumber() || m_text[p] == u'_' ||
                                   m_text[p] == u'(' || m_text[p] == u'!')))
            return false;
        row = int(r - 1);
        col = int(c - 1);
        m_pos = p;
        return true;
    }
    // Tries a reference first, then a function when a bracket follows the name, and last TRUE or
    // FALSE.
    int Name()
    {
        TNode ref;
        uint8_t abs = 0;
        if (Reference(ref.Row1, ref.Col1, abs)) {
            ref.Kind = TNode::nRef;
            ref.Abs = abs;
            const qsizetype colon = m_pos;
            if (Eat(u":")) {
                Skip();
                if (!Reference(ref.Row2, ref.Col2, abs)) {
                    m_pos = colon;
                    return -1;
                }
                ref.Kind = TNode::nArea;
                // The marks of the second corner go into bits 2 and 3: "A1:$B$2" gives 3 << 2 =
                // 12. EncodeNode shifts them back.
                ref.Abs |= uint8_t(abs << 2);
                // Rows and columns are ordered separately, so "A3:B1" becomes A1:B3. The loops of
                // EachCell count upwards and would visit nothing otherwise.
                if (ref.Row2 < ref.Row1)
                    std::swap(ref.Row1, ref.Row2);
                if (ref.Col2 < ref.Col1)
                    std::swap(ref.Col1, ref.Col2);
            }
            return Add(std::move(ref));
        }
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && (m_text[m_pos].isLetterOrNumber() || m_text[m_pos] == u'.'))
            ++m_pos;
        const QString name = m_text.mid(start, m_pos - start).toUpper();
        if (name.isEmpty())
            return -1;
        if (!Eat(u"(")) {
            if (name != QLatin1String("TRUE") && name != QLatin1String("FALSE"))
                return -1;
            TNode n;
            n.Kind = TNode::nBool;
            n.Number = name == QLatin1String("TRUE") ? 1 : 0;
            return Add(std::move(n));
        }
        // A function that is not in the table fails the whole parse; the cell then falls back on
        // the value that came with it.
        const auto *f = std::find_if(std::begin(kFunctions), std::end(kFunctions),
                                     [&](const TFunction &fn) { return name == fn.Name; });
        if (f == std::end(kFunctions))
            return -1;
        TNode n;
        n.Kind = TNode::nFunc;
        n.Op = uint8_t(f - std::begin(kFunctions));
        // An empty list is taken here, as for PI(). Past this point each argument must be there:
        // "IF(A1,,2)" fails at the second comma.
        if (!Eat(u")")) {
            do {
                const int arg = Comparison();
                if (arg < 0)
                    return -1;
                n.Args.push_back(arg);
            } while (Eat(u","));
            if (!Eat(u")"))
                return -1;
        }
        // Eval relies on this check when it reads arguments by index without asking how many there
        // are.
        if (n.Args.size() < f->MinArgs || n.Args.size() > f->MaxArgs)
            return -1;
        return Add(std::move(n));
    }

    const QString &m_text;
    qsizetype m_pos = 0;
    TXlsFormula m_formula;
};

std::optional<TXlsFormula> TXlsFormula::Parse(const QString &text)
{
    return TXlsFormulaParser(text).Run();
}

// ---- encoding

bool TXlsFormula::Encode(QByteArray &out) const
{
    // EncodeNode may fail after it has written some tokens. They go into a buffer of their own, so
    // on failure the caller's bytes are unchanged.
    QByteArray tokens;
    if (m_root < 0 || !EncodeNode(m_root, false, tokens))
        return false;
    out += tokens;
    return true;
}

// Writes operands before their operator: 1+2*3 becomes 1, 2, 3, tMul, tAdd. Reference says whether
// the place accepts a reference; operators ask for values, functions ask by the class of each
// argument.
bool TXlsFormula::EncodeNode(int index, bool reference, QByteArray &out) const
{
    const TNode &n = m_nodes[size_t(index)];
    // For "$B3" the column is 1 and its mark is fixed while the row is relative, which gives
    // 0x8001.
    const auto column = [&](int col, uint8_t abs) {
        // The relative marks: bit 14 the column's, bit 15 the row's.
        PutU16(out, uint16_t(col | (abs & 2 ? 0 : 0x4000) | (abs & 1 ? 0 : 0x8000)));
    };
    switch (n.Kind) {
    case TNode::nNumber:
        // Whole numbers up to 65535 take 3 bytes instead of the 9 of a double; 65536 and 0.5 go
        // the long way. A typed minus is an operator of its own and not part of the number.
        if (n.Number >= 0 && n.Number <= 65535 && n.Number == std::trunc(n.Number)) {
            out += char(tInt);
            PutU16(out, uint16_t(n.Number));
        } else {
            out += char(tNum);
            PutDouble(out, n.Number);
        }
        return true;
    case TNode::nText: {
        // The length is stored in a single byte.
        if (n.Text.size() > 255)
            return false;
        // One flag covers the whole text: a single character above 0xFF makes all of them two
        // bytes wide.
        const bool wide =
            std::any_of(n.Text.begin(), n.Text.end(), [](QChar c) { return c.unicode() > 0xFF; });
        out += char(tStr);
        out += char(n.Text.size());
        out += char(wide ? 1 : 0);
        for (QChar c : n.Text)
            wide ? PutU16(out, c.unicode()) : void(out += char(c.unicode()));
        return true;
    }
    case TNode::nBool:
        out += char(tBool);
        out += char(n.Number != 0);
        return true;
    case TNode::nRef:
        // The parser accepts larger addresses, such as column LOG, so the limits of the book are
        // checked here.
        if (n.Row1 >= kMaxBookRows || n.Col1 >= kMaxBookCols)
            return false;
        out += char(reference ? tRefR : tRefV);
        PutU16(out, uint16_t(n.Row1));
        column(n.Col1, n.Abs);
        return true;
    case TNode::nArea:
        // A range where one value is wanted would be cut to one cell by the spreadsheet.
        if (!reference || n.Row2 >= kMaxBookRows || n.Col2 >= kMaxBookCols)
            return false;
        out += char(tAreaR);
        PutU16(out, uint16_t(n.Row1));
        PutU16(out, uint16_t(n.Row2));
        column(n.Col1, n.Abs);
        column(n.Col2, uint8_t(n.Abs >> 2));
        return true;
    case TNode::nUnary:
    case TNode::nPercent:
        if (!EncodeNode(n.Args[0], false, out))
            return false;
        out += char(n.Kind == TNode::nPercent ? uint8_t(tPercent) : n.Op);
        return true;
    case TNode::nBinary:
        if (!EncodeNode(n.Args[0], false, out) || !EncodeNode(n.Args[1], false, out))
            return false;
        out += char(n.Op);
        return true;
    case TNode::nParen:
        // Brackets hand the wanted class on, so SUM((A1:A3)) can still be written.
        if (!EncodeNode(n.Args[0], reference, out))
            return false;
        out += char(tParen);
        return true;
    case TNode::nFunc: {
        const TFunction &f = kFunctions[n.Op];
        for (size_t i = 0; i < n.Args.size(); ++i)
            if (!EncodeNode(n.Args[i], IsRefClass(f, i), out))
                return false;
        // SUM(A1,B1) ends in 42 02 04 00: the token, two arguments, and number 4 with its low byte
        // first.
        if (f.Variable) {
            out += char(tFuncVarV);
            out += char(n.Args.size());
        } else {
            out += char(tFuncV);
        }
        PutU16(out, f.Id);
        return true;
    }
    }
    return false;
}

// ---- evaluation

namespace {

bool IsError(const TXlsValue &v)
{
    return v.Kind == TXlsValue::vError;
}

// The number a value stands for; a text that is no number is an error.
TXlsValue ToNumber(const TXlsValue &v)
{
    // A blank counts as 0, but an empty text is an error. " 12 " becomes 12, and an error comes
    // back unchanged so that its kind is kept.
    switch (v.Kind) {
    case TXlsValue::vBlank:
        return TXlsValue::Num(0);
    case TXlsValue::vNumber:
    case TXlsValue::vBool:
        return TXlsValue::Num(v.Number);
    case TXlsValue::vText: {
        bool ok = false;
        const double d = v.Text.trimmed().toDouble(&ok);
        return ok ? TXlsValue::Num(d) : TXlsValue::Err(kXlsErrValue);
    }
    case TXlsValue::vError:
        break;
    }
    return v;
}

// Turns an overflow or an undefined result, such as the root of a negative number by a power, into
// #NUM!.
TXlsValue Checked(double v)
{
    return std::isfinite(v) ? TXlsValue::Num(v) : TXlsValue::Err(kXlsErrNum);
}

// Numbers before texts before Booleans; texts without regard to case.
int Compare(const TXlsValue &a, const TXlsValue &b)
{
    const auto rank = [](const TXlsValue &v) {
        return v.Kind == TXlsValue::vText ? 1 : v.Kind == TXlsValue::vBool ? 2 : 0;
    };
    // Copies, because a blank takes on the kind of the other side: it equals both 0 and an empty
    // text, and two blanks are equal as 0 and 0.
    TXlsValue x = a, y = b;
    if (x.Kind == TXlsValue::vBlank)
        x = y.Kind == TXlsValue::vText ? TXlsValue::Str(QString()) : TXlsValue::Num(0);
    if (y.Kind == TXlsValue::vBlank)
        y = x.Kind == TXlsValue::vText ? TXlsValue::Str(QString()) : TXlsValue::Num(0);
    // Different kinds are ordered by kind alone, so the text "1" is greater than the number 5.
    // Errors do not get here, as Eval returns them first.
    if (rank(x) != rank(y))
        return rank(x) < rank(y) ? -1 : 1;
    if (x.Kind == TXlsValue::vText)
        return x.Text.compare(y.Text, Qt::CaseInsensitive);
    return x.Number < y.Number ? -1 : x.Number > y.Number ? 1 : 0;
}

// ROUND, ROUNDUP and ROUNDDOWN through the system's rounding, so that a cell shows what the
// editor showed.
TXlsValue RoundBy(uint8_t kind, const TXlsValue &x, const TXlsValue &digits)
{
    const TXlsValue n = ToNumber(x), d = ToNumber(digits);
    // When both arguments are errors, that of the number wins.
    if (IsError(n))
        return n;
    if (IsError(d))
        return d;
    // A fraction in the number of places is dropped, so 2.7 means 2. The limits also keep the
    // conversion to int in range for huge values.
    const int places = int(std::clamp(std::trunc(d.Number), -15.0, 15.0));
    return Checked(double(RoundValue(kind, places, Extended(n.Number))));
}

} // namespace

QString XlsValueText(const TXlsValue &value)
{
    switch (value.Kind) {
    case TXlsValue::vNumber: {
        // Fifteen digits hide the noise of binary fractions: 0.1+0.2 gives "0.3". The exponent is
        // written with a capital E, as in 1E+20.
        QString s = QString::number(value.Number, 'g', 15);
        return s.replace(QLatin1String("e"), QLatin1String("E"));
    }
    case TXlsValue::vText:
        return value.Text;
    case TXlsValue::vBool:
        return value.Number ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case TXlsValue::vError:
        switch (value.Error) {
        case kXlsErrDiv0:
            return QStringLiteral("#DIV/0!");
        case kXlsErrRef:
            return QStringLiteral("#REF!");
        case kXlsErrNum:
            return QStringLiteral("#NUM!");
        default:
            return QStringLiteral("#VALUE!");
        }
    case TXlsValue::vBlank:
        break;
    }
    return QString();
}

TXlsValue TXlsFormula::Evaluate(const TXlsCellReader &cells) const
{
    return m_root < 0 ? TXlsValue::Err(kXlsErrValue) : Eval(m_root, cells);
}

// Returns whether the node is a reference at all, not whether every cell was visited. Visit
// returns false to stop early, and the answer is still true.
bool TXlsFormula::EachCell(int index, const TXlsCellReader &cells,
                           const std::function<bool(const TXlsValue &)> &visit) const
{
    const TNode &n = m_nodes[size_t(index)];
    if (n.Kind == TNode::nParen)
        return EachCell(n.Args[0], cells, visit);
    if (n.Kind != TNode::nRef && n.Kind != TNode::nArea)
        return false;
    // The second corner is filled in for areas only; a single cell serves as both of its corners.
    const int row2 = n.Kind == TNode::nArea ? n.Row2 : n.Row1;
    const int col2 = n.Kind == TNode::nArea ? n.Col2 : n.Col1;
    for (int r = n.Row1; r <= row2; ++r)
        for (int c = n.Col1; c <= col2; ++c)
            if (!visit(cells(r, c)))
                return true;
    return true;
}

// Errors travel as values: each step that needs a number checks for one and returns it as its own
// result.
TXlsValue TXlsFormula::Eval(int index, const TXlsCellReader &cells) const
{
    const TNode &n = m_nodes[size_t(index)];
    const auto number = [&](int arg) { return ToNumber(Eval(n.Args[size_t(arg)], cells)); };
    switch (n.Kind) {
    case TNode::nNumber:
        return TXlsValue::Num(n.Number);
    case TNode::nText:
        return TXlsValue::Str(n.Text);
    case TNode::nBool:
        return TXlsValue::Bool(n.Number != 0);
    case TNode::nRef:
        return cells(n.Row1, n.Col1);
    case TNode::nArea:
        // An area has no single value. The functions that accept one read it through EachCell and
        // do not come here.
        return TXlsValue::Err(kXlsErrValue);
    case TNode::nParen:
        return Eval(n.Args[0], cells);
    case TNode::nUnary:
    case TNode::nPercent: {
        const TXlsValue v = number(0);
        if (IsError(v))
            return v;
        return TXlsValue::Num(n.Kind == TNode::nPercent ? v.Number / 100
                              : n.Op == tUminus         ? -v.Number
                                                        : v.Number);
    }
    case TNode::nBinary: {
        // Both sides are calculated first; when both are errors the left one is the result.
        const TXlsValue a = Eval(n.Args[0], cells), b = Eval(n.Args[1], cells);
        if (IsError(a))
            return a;
        if (IsError(b))
            return b;
        // These operators take the values as they are. Joining 1 and 2 gives the text "12", and a
        // comparison must still see the kinds.
        switch (n.Op) {
        case tConcat:
            return TXlsValue::Str(XlsValueText(a) + XlsValueText(b));
        case tLT:
            return TXlsValue::Bool(Compare(a, b) < 0);
        case tLE:
            return TXlsValue::Bool(Compare(a, b) <= 0);
        case tEQ:
            return TXlsValue::Bool(Compare(a, b) == 0);
        case tGE:
            return TXlsValue::Bool(Compare(a, b) >= 0);
        case tGT:
            return TXlsValue::Bool(Compare(a, b) > 0);
        case tNE:
            return TXlsValue::Bool(Compare(a, b) != 0);
        default:
            break;
        }
        // Arithmetic wants numbers, so "3"+1 is 4 and "x"+1 is #VALUE!.
        const TXlsValue x = ToNumber(a), y = ToNumber(b);
        if (IsError(x))
            return x;
        if (IsError(y))
            return y;
        switch (n.Op) {
        case tAdd:
            return Checked(x.Number + y.Number);
        case tSub:
            return Checked(x.Number - y.Number);
        case tMul:
            return Checked(x.Number * y.Number);
        case tDiv:
            return y.Number == 0 ? TXlsValue::Err(kXlsErrDiv0) : Checked(x.Number / y.Number);
        // Only the power is left. 0 to a negative power counts as a division by zero; a result
        // that is not finite becomes #NUM!.
        default:
            if (x.Number == 0 && y.Number < 0)
                return TXlsValue::Err(kXlsErrDiv0);
            return Checked(std::pow(x.Number, y.Number));
        }
    }
    case TNode::nFunc:
        break;
    }

    const TFn fn = TFn(n.Op);
    switch (fn) {
    case fIf: {
        const TXlsValue c = number(0);
        if (IsError(c))
            return c;
        // Only the chosen branch is calculated, so IF(A1=0,0,1/A1) gives no #DIV/0! for an empty
        // A1. Without a third argument a false condition yields FALSE.
        if (c.Number != 0)
            return Eval(n.Args[1], cells);
        return n.Args.size() > 2 ? Eval(n.Args[2], cells) : TXlsValue::Bool(false);
    }
    case fSum:
    case fMin:
    case fMax:
    case fCountA: {
        double sum = 0;
        int count = 0;
        std::optional<TXlsValue> error;
        double low = HUGE_VAL, high = -HUGE_VAL;
        // Numbers of a reference count, texts and blanks in it do not; a direct argument counts
        // as its number.
        const auto take = [&](const TXlsValue &v, bool fromCell) {
            // COUNTA counts whatever is not blank, errors and empty texts included, so it must
            // leave before the check for errors.
            if (fn == fCountA) {
                count += v.Kind != TXlsValue::vBlank;
                return true;
            }
            if (IsError(v)) {
                error = v;
                return false;
            }
            // A TRUE in a cell is passed over, while SUM(TRUE) is 1.
            if (fromCell && v.Kind != TXlsValue::vNumber)
                return true;
            const TXlsValue x = ToNumber(v);
            if (IsError(x)) {
                error = x;
                return false;
            }
            sum += x.Number;
            low = std::min(low, x.Number);
            high = std::max(high, x.Number);
            ++count;
            return true;
        };
        // An argument that is no reference is calculated as one value. An error ends the walk
        // through the cells and then the function, so the first one found is the result.
        for (int arg : n.Args) {
            if (!EachCell(arg, cells, [&](const TXlsValue &v) { return take(v, true); }))
                take(Eval(arg, cells), false);
            if (error)
                return *error;
        }
        if (fn == fCountA)
            return TXlsValue::Num(count);
        if (fn == fSum)
            return Checked(sum);
        // MIN and MAX over cells without numbers give 0; low and high would still be infinite
        // there.
        return TXlsValue::Num(count == 0 ? 0 : fn == fMin ? low : high);
    }
    case fIsBlank:
        return TXlsValue::Bool(Eval(n.Args[0], cells).Kind == TXlsValue::vBlank);
    case fPi:
        return TXlsValue::Num(std::numbers::pi);
    case fRound:
        return RoundBy(kRoundHalfUp, Eval(n.Args[0], cells), Eval(n.Args[1], cells));
    case fRoundUp:
        return RoundBy(kRoundUp, Eval(n.Args[0], cells), Eval(n.Args[1], cells));
    case fRoundDown:
        return RoundBy(kRoundDown, Eval(n.Args[0], cells), Eval(n.Args[1], cells));
    case fTrunc:
        // Cuts towards zero like ROUNDDOWN, to no places when the second argument is left out.
        return RoundBy(kRoundDown, Eval(n.Args[0], cells),
                       n.Args.size() > 1 ? Eval(n.Args[1], cells) : TXlsValue::Num(0));
    default:
        break;
    }

    // The remaining functions take numbers only. Arguments are converted from left to right, and
    // the first error is the result.
    std::vector<double> x;
    for (size_t i = 0; i < n.Args.size(); ++i) {
        const TXlsValue v = number(int(i));
        if (IsError(v))
            return v;
        x.push_back(v.Number);
    }
    // The value is calculated before the test; for an argument out of range it is simply dropped.
    const auto domain = [](bool ok, double v) {
        return ok ? Checked(v) : TXlsValue::Err(kXlsErrNum);
    };
    switch (fn) {
    case fSin:
        return Checked(std::sin(x[0]));
    case fCos:
        return Checked(std::cos(x[0]));
    case fTan:
        return Checked(std::tan(x[0]));
    case fAtan:
        return Checked(std::atan(x[0]));
    case fSqrt:
        return domain(x[0] >= 0, std::sqrt(x[0]));
    case fExp:
        return Checked(std::exp(x[0]));
    case fLn:
        return domain(x[0] > 0, std::log(x[0]));
    case fLog10:
        return domain(x[0] > 0, std::log10(x[0]));
    case fLog: {
        const double base = x.size() > 1 ? x[1] : 10;
        if (x[0] <= 0 || base <= 0)
            return TXlsValue::Err(kXlsErrNum);
        // The logarithm of 1 is 0 and would be the divisor below.
        if (base == 1)
            return TXlsValue::Err(kXlsErrDiv0);
        // Base 10 has its own function because the quotient of two logarithms can miss a whole
        // result: LOG(1000) has to be 3, not 2.9999999999999996.
        return Checked(base == 10 ? std::log10(x[0]) : std::log(x[0]) / std::log(base));
    }
    case fAbs:
        return TXlsValue::Num(std::fabs(x[0]));
    case fInt:
        // Rounds down, not towards zero: INT(-2.5) is -3 where TRUNC gives -2.
        return TXlsValue::Num(std::floor(x[0]));
    case fSign:
        return TXlsValue::Num(x[0] > 0 ? 1 : x[0] < 0 ? -1 : 0);
    case fMod:
        if (x[1] == 0)
            return TXlsValue::Err(kXlsErrDiv0);
        // The result takes the sign of the divisor: MOD(-7,3) is -7 - 3 * -3 = 2 and MOD(7,-3) is
        // -2. std::fmod would follow the first number instead.
        return Checked(x[0] - x[1] * std::floor(x[0] / x[1]));
    case fAsin:
        return domain(std::fabs(x[0]) <= 1, std::asin(x[0]));
    case fAcos:
        return domain(std::fabs(x[0]) <= 1, std::acos(x[0]));
    case fSinh:
        return Checked(std::sinh(x[0]));
    case fCosh:
        return Checked(std::cosh(x[0]));
    case fTanh:
        return Checked(std::tanh(x[0]));
    case fAsinh:
        return Checked(std::asinh(x[0]));
    case fAcosh:
        return domain(x[0] >= 1, std::acosh(x[0]));
    case fAtanh:
        return domain(std::fabs(x[0]) < 1, std::atanh(x[0]));
    case fPower:
        // The same rule as for the "^" operator; the two have to agree.
        if (x[0] == 0 && x[1] < 0)
            return TXlsValue::Err(kXlsErrDiv0);
        return Checked(std::pow(x[0], x[1]));
    case fRadians:
        return TXlsValue::Num(x[0] * std::numbers::pi / 180);
    case fDegrees:
        return TXlsValue::Num(x[0] * 180 / std::numbers::pi);
    default:
        return TXlsValue::Err(kXlsErrValue);
    }
}

// Calculates a formula cell once and keeps the result. The key holds the row above the low 16 bits
// and the column in them, so row 2, column 3 is 131075; a column must therefore stay below 65536.
TXlsSheetValues::TFormulaCell &TXlsSheetValues::Formula(int row, int col, const TXlsModelCell &cell)
{
    // Entries stay where they are while others are added.
    TFormulaCell &f = m_formulas[(int64_t(row) << 16) | col];
    if (f.Done)
        return f;
    // Done stays false here. With A1 as B1+1 and B1 as A1, asking for A1 reaches it again while
    // busy and reads 0; B1 becomes 0 and the outer call then stores 1 for A1.
    if (f.Busy || m_depth > kMaxDepth) {
        // A formula that reads itself, or a chain too deep to follow: the spreadsheet
        // recalculates it.
        f.Value = TXlsValue::Num(0);
        return f;
    }
    // Must be set before the evaluation, which may come back to this cell through the cells it
    // reads.
    f.Busy = true;
    ++m_depth;
    f.Formula = TXlsFormula::Parse(cell.Text);
    // A formula the parser does not know keeps the value text stored with the cell.
    const TXlsValue value = f.Formula ? f.Formula->Evaluate(Reader()) : WriterValue(cell.Value);
    --m_depth;
    // A formula reading an empty cell shows 0.
    f.Value = value.Kind == TXlsValue::vBlank && f.Formula ? TXlsValue::Num(0) : value;
    f.Busy = false;
    f.Done = true;
    return f;
}

// An empty text is blank and "12.5" a number; anything else stays text, "TRUE" included.
TXlsValue TXlsSheetValues::WriterValue(const QString &text)
{
    if (text.isEmpty())
        return {};
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok ? TXlsValue::Num(v) : TXlsValue::Str(text);
}

// A cell the model does not have and one that holds only a format both read as blank. Formulas are
// calculated when first asked for, so their order in the sheet does not matter.
TXlsValue TXlsSheetValues::Value(int row, int col)
{
    const TXlsModelCell *cell = m_sheet.FindCell(row, col);
    if (!cell)
        return {};
    switch (cell->Kind) {
    case TXlsModelCell::cNumber:
        return TXlsValue::Num(cell->Number);
    case TXlsModelCell::cText:
        return TXlsValue::Str(cell->Text);
    case TXlsModelCell::cFormula:
        return Formula(row, col, *cell).Value;
    case TXlsModelCell::cEmpty:
        break;
    }
    return {};
}

} // namespace zq
