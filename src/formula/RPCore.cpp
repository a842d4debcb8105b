/*
 * Turns formula text into tokens, orders them as reverse-polish lines and evaluates these on a
 * stack of values. Tokenize comes first, then Compile or CompileFirst, which cut the tokens into
 * statements and sort them by operator level, then Evaluate or EvaluateFirst. Lines hold plain
 * pointers to tokens owned by the token list, so the list must outlive them; evaluation writes
 * errors and values back into those tokens. Program caches a ready form of a line, reused while
 * engine and tokens still fit. Assigned results are kept as records that later lines of the same
 * evaluation can read.
 */
#include "formula/RPCore.h"

#include "foundation/Cp932.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/LibText.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace zq {

// ---------------------------------------------------------------------------------------
// Values

TRPValue TRPValue::FromInteger(int64_t value)
{
    TRPValue v;
    v.m_type = Type::Integer;
    v.m_int = value;
    // The real is filled beside the integer because ToReal returns m_real for both number types.
    v.m_real = Extended(value);
    return v;
}

TRPValue TRPValue::FromText(const QString &text)
{
    TRPValue v;
    v.m_type = Type::Text;
    v.m_text = text;
    return v;
}

// Text is read as a number on demand; text that is no number throws ERPNotCalcStr, which RunLine
// reports as TextValue.
Extended TRPValue::ToReal() const
{
    if (m_type != Type::Text)
        return m_real;
    Extended x = 0;
    if (!TryTextToFloat(m_text, x))
        throw ERPNotCalcStr(TRPCore::ErrorText(nullptr, RPError::TextValue, false));
    return x;
}

QString TRPValue::ToString() const
{
    switch (m_type) {
    case Type::Text:
        return m_text;
    case Type::Integer:
        // Printed from the integer itself, so the digits do not pass through the real formatting.
        return IntToPlainStr(m_int);
    case Type::Real:
        break;
    }
    return FloatToPlainStr(m_real);
}

// ---------------------------------------------------------------------------------------
// Names

int RPCompareNames(const QString &a, const QString &b)
{
    // The sorted lists and Bisect share this order, so it must give the same answer wherever it is
    // called. Changing it means sorting every list again before the next search.
    const qsizetype n = std::min(a.size(), b.size());
    const QChar *pa = a.constData();
    const QChar *pb = b.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ca = pa[i].unicode();
        const char16_t cb = pb[i].unicode();
        if (ca == cb)
            continue;
        if (ca < 0x80 && cb < 0x80)
            return ca < cb ? -1 : 1;
        // Past the common prefix and not plain ASCII: order by the CP932 bytes; texts that
        // differ only in characters CP932 lacks still must not compare equal.
        const int r = Cp932Compare(a.mid(i), b.mid(i));
        if (r != 0)
            return r;
        return QStringView(a).mid(i).compare(QStringView(b).mid(i)) < 0 ? -1 : 1;
    }
    // One name is the start of the other or they are equal: the shorter comes first, so "log"
    // sorts before "log10".
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// Brings a name to the form used for look-up: half width, and lower case unless keepCase is set.
// Plain ASCII has no width to fold, so it skips the mapping call.
QString RPFoldName(const QString &text, bool keepCase)
{
    bool ascii = true;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return keepCase ? text : text.toLower();
    return LCMapStr(text, keepCase ? kMapHalfWidth : (kMapHalfWidth | kMapLowerCase));
}

namespace {

// Lower bound of key in a sorted sequence of names; found tells whether it is there.
template <typename Get> int Bisect(int count, const QString &key, Get nameAt, int &insertPos)
{
    // With names a, c, e and key d: mid 1 is c, so lo becomes 2; mid 2 is e, so hi becomes 1 and
    // the search ends with insertPos 2, the place where d keeps the order. Among equal names the
    // result is whichever the halving meets first.
    int lo = 0;
    int hi = count - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int r = RPCompareNames(nameAt(mid), key);
        if (r == 0) {
            insertPos = mid;
            return mid;
        }
        if (r < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    insertPos = lo;
    return -1;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Lists

TRPFunc *TRPFuncs::NewItem()
{
    // Entries are held by pointer, so their addresses survive growth and Sort. Tokens and the
    // engine's own entry pointers rely on that.
    m_items.push_back(std::make_unique<TRPFunc>());
    return m_items.back().get();
}

// Setting a name does not move the entry: Sort has to run before Find can be relied on again.
void TRPFuncs::SetItem(TRPFunc *entry, const QString &name, int32_t level, const QString &pair,
                       const QString &text, uint8_t shown, int32_t kind, TRPOp op)
{
    entry->Name = name;
    entry->Level = level;
    entry->Pair = pair;
    entry->Text = text;
    entry->Shown = shown;
    entry->Kind = kind;
    entry->Op = op;
}

TRPFunc *TRPFuncs::Find(const QString &name) const
{
    int pos = 0;
    const int i = Bisect(
        Count(), name, [this](int k) -> const QString & { return m_items[size_t(k)]->Name; }, pos);
    return i < 0 ? nullptr : m_items[size_t(i)].get();
}

void TRPFuncs::Sort()
{
    std::stable_sort(m_items.begin(), m_items.end(), [](const auto &a, const auto &b) {
        return RPCompareNames(a->Name, b->Name) < 0;
    });
}

TRPItems::TRPItems(TRPItems &&other) noexcept
{
    *this = std::move(other);
}

TRPItems::~TRPItems()
{
    // The list owns its tokens through raw pointers, so they are deleted by hand here.
    DeleteAll();
}

TRPItems &TRPItems::operator=(TRPItems &&other) noexcept
{
    if (this != &other) {
        // The tokens held so far are freed first; pointers that lines keep to them end here. The
        // tokens taken over keep their addresses, so lines built on the other list stay usable.
        DeleteAll();
        CurrentToken = other.CurrentToken;
        ErrorToken = other.ErrorToken;
        ErrorCode = other.ErrorCode;
        m_items = std::move(other.m_items);
        m_lastIndex = other.m_lastIndex;
        m_lastCompare = other.m_lastCompare;
        other.m_items.clear();
        // Without a remembered position the emptied list appends the next item instead of
        // inserting at a stale index.
        other.m_lastIndex = -1;
        Changed();
        other.Changed();
    }
    return *this;
}

// Frees the tokens but leaves CurrentToken and ErrorToken alone; Clear resets those as well.
void TRPItems::DeleteAll()
{
    for (TRPItem *item : m_items)
        delete item;
    m_items.clear();
}

void TRPItems::Changed()
{
    // A fresh number for each change lets a holder of an earlier generation notice that the list
    // is no longer the one it knew.
    m_generation = ++s_latestGeneration;
}

// Without append, the item goes where the last IndexOf left its position, which keeps a sorted
// list sorted after a failed search. With no valid position it goes to the end.
TRPItem *TRPItems::NewItem(bool append)
{
    Changed();
    // The unique_ptr holds the item until the list has it, so a throwing insertion does not leak
    // it.
    auto item = std::make_unique<TRPItem>();
    if (append || m_lastIndex < 0 || m_lastIndex >= Count())
        m_items.push_back(item.get());
    else
        m_items.insert(m_items.begin() + m_lastIndex, item.get());
    return item.release();
}

// Makes copies of the other list's tokens; both lists then own their own. Function entries are
// shared.
void TRPItems::AddFrom(const TRPItems &other)
{
    Changed();
    // Room is reserved before the loop so that push_back cannot throw after release has given up
    // the new token.
    m_items.reserve(m_items.size() + other.m_items.size());
    for (const TRPItem *item : other.m_items)
        m_items.push_back(std::make_unique<TRPItem>(*item).release());
}

// Needs a sorted list. Besides the answer it leaves the found or insertion position in
// m_lastIndex, which a following NewItem uses, and 0 or 1 in m_lastCompare for found or not.
int TRPItems::IndexOf(const QString &key)
{
    const int i = Bisect(
        Count(), key, [this](int k) -> const QString & { return m_items[size_t(k)]->Name(); },
        m_lastIndex);
    m_lastCompare = i < 0 ? 1 : 0;
    return i;
}

// Walks the list from the start, so it also works on tokens in source order, where the halving
// search of IndexOf would not. The name must match exactly; nothing is folded here.
TRPItem *TRPItems::Locate(const QString &key) const
{
    for (TRPItem *item : m_items) {
        if (item->Name() == key)
            return item;
    }
    return nullptr;
}

void TRPItems::Sort()
{
    Changed();
    std::stable_sort(m_items.begin(), m_items.end(), [](const TRPItem *a, const TRPItem *b) {
        return RPCompareNames(a->Name(), b->Name()) < 0;
    });
}

TRPItem *TRPItems::FindName(const QString &name, bool keepCase)
{
    const QString key = RPFoldName(name, keepCase);
    // A name that is empty after folding finds nothing, even if the list holds an item without a
    // name.
    if (key.isEmpty())
        return nullptr;
    const int i = IndexOf(key);
    return i < 0 ? nullptr : GetItem(i);
}

void TRPItems::Delete(int index)
{
    // at() throws for an index out of range before anything is changed. The unique_ptr then frees
    // the token when the method returns, after the list has let go of it.
    std::unique_ptr<TRPItem> item(m_items.at(size_t(index)));
    // Both markers are cleared if they point to the token being freed, so neither is left
    // dangling.
    if (CurrentToken == item.get())
        CurrentToken = nullptr;
    if (ErrorToken == item.get())
        ErrorToken = nullptr;
    Changed();
    m_items.erase(m_items.begin() + index);
}

void TRPItems::Clear()
{
    Changed();
    DeleteAll();
    CurrentToken = nullptr;
    ErrorToken = nullptr;
    ErrorCode = 0;
    m_lastIndex = -1;
    m_lastCompare = 0;
}

bool TRPItems::Contains(const TRPItem *item) const
{
    if (!item)
        return false;
    // Compares addresses and does not look into the item, so a pointer to a token that is already
    // gone may be asked about. ErrorText depends on this before it reads the error token's line.
    return std::find(m_items.begin(), m_items.end(), item) != m_items.end();
}

TRPLinks::TRPLinks() = default;
TRPLinks::~TRPLinks() = default;

// The copy shares the tokens and takes no compiled program with it; Program builds one for the
// copy when it is first evaluated.
TRPLinks::TRPLinks(const TRPLinks &other)
    : m_items(other.m_items)
{
}

TRPLinks &TRPLinks::operator=(const TRPLinks &other)
{
    if (this != &other) {
        m_items = other.m_items;
        Changed();
    }
    return *this;
}

void TRPLinks::Add(TRPItem *item)
{
    Changed();
    // The pointer is stored without ownership: the token belongs to a TRPItems list or to the
    // engine.
    m_items.push_back(item);
}

void TRPLinks::Clear()
{
    Changed();
    m_items.clear();
}

// Puts the item at the position left by the last IndexOf, so a failed search followed by Insert
// keeps the order. No change of the list may come between the two calls.
void TRPLinks::Insert(TRPItem *item)
{
    Changed();
    if (m_lastIndex < 0 || m_lastIndex >= Count())
        m_items.push_back(item);
    else
        m_items.insert(m_items.begin() + m_lastIndex, item);
}

void TRPLinks::InsertAt(int index, TRPItem *item)
{
    Changed();
    m_items.insert(m_items.begin() + index, item);
}

void TRPLinks::Remove(int index)
{
    Changed();
    m_items.erase(m_items.begin() + index);
}

TRPItem *TRPLinks::Pop()
{
    // An empty list gives null rather than an error, so callers have to test the result.
    if (m_items.empty())
        return nullptr;
    Changed();
    TRPItem *item = m_items.back();
    m_items.pop_back();
    return item;
}

void TRPLinks::SetTop(TRPItem *item)
{
    Changed();
    // On an empty list there is no top to replace and the item is not added.
    if (!m_items.empty())
        m_items.back() = item;
}

void TRPLinks::AddAll(const TRPItems &tokens)
{
    Changed();
    m_items.reserve(m_items.size() + size_t(tokens.Count()));
    for (int i = 0; i < tokens.Count(); ++i)
        m_items.push_back(tokens.GetItem(i));
}

int TRPLinks::IndexOf(const QString &key)
{
    const int i = Bisect(
        Count(), key, [this](int k) -> const QString & { return m_items[size_t(k)]->Name(); },
        m_lastIndex);
    m_lastCompare = i < 0 ? 1 : 0;
    return i;
}

void TRPLinks::Sort()
{
    Changed();
    std::stable_sort(m_items.begin(), m_items.end(), [](const TRPItem *a, const TRPItem *b) {
        return RPCompareNames(a->Name(), b->Name()) < 0;
    });
}

TRPLinks *TRPLines::AddNew()
{
    // Lines are held by pointer, so the address returned stays valid while further lines are
    // added; ConvertToLines keeps using it as the open statement.
    m_lines.push_back(std::make_unique<TRPLinks>());
    return m_lines.back().get();
}

// ---------------------------------------------------------------------------------------
// Engine

namespace {
// Counts up before use, so serials start at 1 and no two engines share one. A line's cached
// program is thus not taken for that of another engine, even one created at the same address.
uint64_t g_engineSerial = 0;
}

TRPCore::TRPCore()
    : m_serial(++g_engineSerial)
{
    RegisterOperators();
}

TRPCore::~TRPCore() = default;

void TRPCore::RegisterOperators()
{
    struct Row
    {
        const char16_t *name;
        int32_t kind;
        int32_t level;
        TRPOp op;
        const char16_t *pair;
    };
    // Level is the binding strength used by ConvertStatement: a higher one is applied first.
    // Closing brackets and separators are low so that they flush what stands before them, operands
    // are at 9, above the operators and functions. Pair names the matching bracket.
    static const Row rows[] = {
        {u"=", RPKind::Assign, 0, TRPOp::Assign, u""},
        {u")", RPKind::Close, 1, TRPOp::None, u"("},
        {u"}", RPKind::Close, 1, TRPOp::None, u"{"},
        {u"]", RPKind::Close, 1, TRPOp::None, u"["},
        {u",", RPKind::Separator, 2, TRPOp::NextArgument, u""},
        {u"+", RPKind::Binary, 3, TRPOp::Add, u""},
        {u"-", RPKind::Binary, 3, TRPOp::Subtract, u""},
        {u"==", RPKind::Compare, 4, TRPOp::Equal, u""},
        {u"<", RPKind::Compare, 4, TRPOp::Less, u""},
        {u">", RPKind::Compare, 4, TRPOp::Greater, u""},
        {u"<=", RPKind::Compare, 4, TRPOp::LessEqual, u""},
        {u"≦", RPKind::Compare, 4, TRPOp::LessEqual, u""},
        {u">=", RPKind::Compare, 4, TRPOp::GreaterEqual, u""},
        {u"≧", RPKind::Compare, 4, TRPOp::GreaterEqual, u""},
        {u"<>", RPKind::Compare, 4, TRPOp::NotEqual, u""},
        {u"!=", RPKind::Compare, 4, TRPOp::NotEqual, u""},
        {u"*", RPKind::Binary, 5, TRPOp::Multiply, u""},
        {u"×", RPKind::Binary, 5, TRPOp::Multiply, u""},
        {u"/", RPKind::Binary, 5, TRPOp::Divide, u""},
        {u"÷", RPKind::Binary, 5, TRPOp::Divide, u""},
        {u"^", RPKind::Binary, 6, TRPOp::Power, u""},
        {u"++", RPKind::Unary, 7, TRPOp::Plus, u""},
        {u"--", RPKind::Unary, 7, TRPOp::Negate, u""},
        {u"sqrt", RPKind::Function, 8, TRPOp::Sqrt, u""},
        {u"√", RPKind::Function, 8, TRPOp::Sqrt, u""},
        {u"cbr", RPKind::Function, 8, TRPOp::Cbr, u""},
        {u"3√", RPKind::Function, 8, TRPOp::Cbr, u""},
        {u"log", RPKind::Function, 8, TRPOp::Log, u""},
        {u"log10", RPKind::Function, 8, TRPOp::Log, u""},
        {u"ln", RPKind::Function, 8, TRPOp::Ln, u""},
        {u"exp", RPKind::Function, 8, TRPOp::Exp, u""},
        {u"sin", RPKind::Function, 8, TRPOp::Sin, u""},
        {u"cos", RPKind::Function, 8, TRPOp::Cos, u""},
        {u"tan", RPKind::Function, 8, TRPOp::Tan, u""},
        {u"arcsin", RPKind::Function, 8, TRPOp::ArcSin, u""},
        {u"arccos", RPKind::Function, 8, TRPOp::ArcCos, u""},
        {u"arctan", RPKind::Function, 8, TRPOp::ArcTan, u""},
        {u"sinh", RPKind::Function, 8, TRPOp::Sinh, u""},
        {u"cosh", RPKind::Function, 8, TRPOp::Cosh, u""},
        {u"tanh", RPKind::Function, 8, TRPOp::Tanh, u""},
        {u"arcsinh", RPKind::Function, 8, TRPOp::ArcSinh, u""},
        {u"arccosh", RPKind::Function, 8, TRPOp::ArcCosh, u""},
        {u"arctanh", RPKind::Function, 8, TRPOp::ArcTanh, u""},
        {u"deg", RPKind::Function, 8, TRPOp::Deg, u""},
        {u"rad", RPKind::Function, 8, TRPOp::Rad, u""},
        {u"grad", RPKind::Function, 8, TRPOp::Grad, u""},
        {u"int", RPKind::Function, 8, TRPOp::Int, u""},
        {u"fix", RPKind::Function, 8, TRPOp::Fix, u""},
        {u"round", RPKind::Function, 8, TRPOp::Round, u""},
        {u"roundup", RPKind::Function, 8, TRPOp::RoundUp, u""},
        {u"rounddown", RPKind::Function, 8, TRPOp::RoundDown, u""},
        {u"max", RPKind::Function, 8, TRPOp::Max, u""},
        {u"min", RPKind::Function, 8, TRPOp::Min, u""},
        {u"abs", RPKind::Function, 8, TRPOp::Abs, u""},
        {u"if", RPKind::Function, 8, TRPOp::If, u""},
        {u"mod", RPKind::Function, 8, TRPOp::Mod, u""},
        {u"", RPKind::Number, 9, TRPOp::None, u""},
        {u"pai", RPKind::Constant, 9, TRPOp::Pi, u""},
        {u"π", RPKind::Constant, 9, TRPOp::Pi, u""},
        {u"(", RPKind::Open, 10, TRPOp::None, u")"},
        {u"{", RPKind::Open, 10, TRPOp::None, u"}"},
        {u"[", RPKind::Open, 10, TRPOp::None, u"]"},
    };
    for (const Row &r : rows) {
        TRPFunc *entry = m_funcs.NewItem();
        m_funcs.SetItem(entry, QString::fromUtf16(r.name), r.level, QString::fromUtf16(r.pair),
                        QString(), 1, r.kind, r.op);
    }
    // Find halves the list, so the look-ups below work only after this sort.
    m_funcs.Sort();
    // The entry with the empty name stands for operands: Tokenize gives it to numbers and names so
    // that they have level 9.
    m_operand = m_funcs.Find(QString());
    // Tokenize cuts "==", "++" and "--" into single characters, so typed text does not reach these
    // three entries. FormStatement assigns them once it knows what a "=", "+" or "-" means.
    m_equalEntry = m_funcs.Find(QStringLiteral("=="));
    m_plusEntry = m_funcs.Find(QStringLiteral("++"));
    m_negateEntry = m_funcs.Find(QStringLiteral("--"));
}

// ---------------------------------------------------------------------------------------
// Scanning and tokenising

namespace {

// Characters that end a word and, blanks aside, form a token of their own. Being here does not
// make a character an operator. The period is left out so that "1.5" stays whole, and so is the
// root sign, which lets "3√" be met as one token; the comma is in, so "1,234" becomes three
// tokens.
bool IsDelimiter(char16_t c)
{
    switch (c) {
    case u' ':
    case u'\u3000':
    case u'+':
    case u'-':
    case u'*':
    case u'/':
    case u'(':
    case u')':
    case u'{':
    case u'}':
    case u'[':
    case u']':
    case u'^':
    case u'=':
    case u',':
    case u'<':
    case u'>':
    case u'＋':
    case u'－':
    case u'×':
    case u'＊':
    case u'÷':
    case u'／':
    case u'（':
    case u'）':
    case u'｛':
    case u'｝':
    case u'［':
    case u'］':
    case u'＾':
    case u'＝':
    case u'，':
    case u'＜':
    case u'＞':
    case u'≦':
    case u'≧':
    case u'!':
    case u'！':
    case u'\'':
    case u'\u2018':
    case u'\u2019':
    case u'"':
    case u'\u201C':
    case u'\u201D':
    case u'#':
    case u'＃':
    case u'\t':
    case u'?':
    case u'`':
    case u'&':
    case u'|':
    case u'~':
    case u'\\':
    case u'@':
    case u':':
    case u';':
    case u'？':
    case u'゛':
    case u'＆':
    case u'｜':
    case u'￥':
    case u'＠':
    case u'：':
    case u'；':
        return true;
    default:
        return false;
    }
}

bool IsBlankChar(char16_t c)
{
    return c == u' ' || c == u'\u3000';
}

// The quote or hash kind of a token's text: 15, 16, 17, or 0.
int32_t QuoteKindOf(const QString &text)
{
    // Straight and curly forms give the same kind, so a text opened with one may be closed with
    // the other.
    if (text.size() != 1)
        return 0;
    switch (text.at(0).unicode()) {
    case u'\'':
    case u'\u2018':
    case u'\u2019':
        return RPKind::ShownText;
    case u'"':
    case u'\u201C':
    case u'\u201D':
        return RPKind::HiddenText;
    case u'#':
    case u'＃':
        return RPKind::Hash;
    default:
        return 0;
    }
}

bool IsBlankName(const QString &name)
{
    for (const QChar c : name) {
        // Control characters up to 0x20, tabs included, count as blank beside the full-width
        // space. An empty name is blank too.
        if (c.unicode() > 0x20 && c.unicode() != 0x3000)
            return false;
    }
    return true;
}

bool ParseNumberName(const QString &name, Extended &value)
{
    // Thousands separators are dropped before reading, so a name "1,234" gives 1234.
    if (name.contains(u','))
        return TryTextToFloat(QString(name).remove(u','), value);
    return TryTextToFloat(name, value);
}

bool IsOperandKind(int32_t kind)
{
    return kind == RPKind::Number || kind == RPKind::Name || kind == RPKind::Constant;
}

bool TakesPart(int32_t kind)
{
    // Leaves out blanks and the kinds from Marker to EndOfLine. This is a range test, so the
    // numeric order of the RPKind constants matters: a new kind placed inside that range would
    // drop out of calculation.
    return kind != RPKind::Blank && (kind < RPKind::Marker || kind > RPKind::EndOfLine);
}

} // namespace

// With a text a new scan begins; without one the last scan goes on. The position is kept in the
// engine, so one scan must finish before another starts. An empty result means the text is used
// up.
QString TRPCore::NextToken(const QString *text)
{
    if (text) {
        m_scanText = *text;
        m_scanPos = 0;
        m_scanLen = int(text->size());
    }
    const int size = int(m_scanText.size());
    if (m_scanPos >= size)
        return QString();
    const QChar *p = m_scanText.constData();
    int j = m_scanPos;
    // Stops at the next delimiter. If that is the current character, it becomes the token itself,
    // so "a  +1" gives "a", the two blanks as one token, "+" and "1".
    while (j < size && !IsDelimiter(p[j].unicode()))
        ++j;
    int end;
    if (j == size)
        end = size;
    else if (j > m_scanPos)
        end = j;
    else if (IsBlankChar(p[j].unicode())) {
        end = j + 1;
        while (end < size && IsBlankChar(p[end].unicode()))
            ++end;
    } else {
        end = j + 1;
    }
    const QString token = m_scanText.mid(m_scanPos, end - m_scanPos);
    m_scanPos = end;
    return token;
}

// Works in three passes: cut the lines into tokens, join characters that belong together, then
// give each token its kind. Joining must precede classification, as "<=" has an entry of its own.
// Returns the number of tokens, end-of-line tokens included.
int TRPCore::Tokenize(const QStringList &lines, TRPItems &tokens, bool keepCase)
{
    // Frees the tokens of an earlier run: lines compiled from this list must not be used any more.
    tokens.Clear();
    for (int lineNo = 0; lineNo < lines.size(); ++lineNo) {
        const QString &line = lines.at(lineNo);
        int column = 0;
        QString token = NextToken(&line);
        while (!token.isEmpty()) {
            TRPItem *item = tokens.NewItem();
            // The name is folded for look-up while the text keeps what was typed, which JoinTokens
            // needs to give the lines back.
            item->SetName(RPFoldName(token, false));
            item->SetText(token);
            item->SetColumn(column);
            item->SetLine(lineNo);
            item->SetKind(RPKind::Blank);
            // Columns are counted by CP932 length rather than by QChar, so a full-width character
            // moves the next token on by two.
            column += int(Cp932Length(token));
            token = NextToken();
        }
        // Each line gets an end token, even an empty one. It stops joining and open quotes at the
        // line's end and tells JoinTokens where to break.
        TRPItem *eol = tokens.NewItem();
        eol->SetKind(RPKind::EndOfLine);
        eol->SetColumn(column);
        eol->SetLine(lineNo);
    }

    // Joining: "<=", ">=", "<>", "!=" and the marker "<x>".
    for (int i = 1; i < tokens.Count(); ++i) {
        TRPItem *prev = tokens.GetItem(i - 1);
        TRPItem *item = tokens.GetItem(i);
        if (prev->Kind() == RPKind::EndOfLine || item->Kind() == RPKind::EndOfLine)
            continue;
        // Only direct neighbours meet here: in "< =" the blank is a token between the two, so
        // nothing is joined.
        const QString pair = prev->Name() + item->Name();
        if (pair == u">=" || pair == u"<=" || pair == u"<>" || pair == u"!=") {
            prev->SetName(pair);
            prev->EditText() += item->Text();
            tokens.Delete(i);
            continue; // the item after the one that moved up is next
        }
        // The middle must be a single half-width character, so "<a>" becomes one marker while
        // "<ab>" stays three tokens.
        if (prev->Name() == u"<" && Cp932Length(item->Text()) == 1 && i + 1 < tokens.Count()) {
            TRPItem *next = tokens.GetItem(i + 1);
            if (next->Kind() != RPKind::EndOfLine && next->Name() == u">") {
                prev->EditName() += item->Name() + next->Name();
                prev->EditText() += item->Text() + next->Text();
                prev->SetKind(RPKind::Marker);
                // The later token goes first; deleting i first would move the ">" down to i.
                tokens.Delete(i + 1);
                tokens.Delete(i);
                continue;
            }
        }
    }

    // Classification.
    int32_t quote = 0;
    // Quotes set the kind of what they enclose, a hash run only its display kind. Both end with
    // the line at the latest.
    bool hashRun = false;
    for (int i = 0; i < tokens.Count(); ++i) {
        TRPItem *item = tokens.GetItem(i);
        if (item->Kind() == RPKind::EndOfLine) {
            quote = 0;
            hashRun = false;
            continue;
        }
        const int32_t own = QuoteKindOf(item->Text());
        if (own != 0) {
            item->SetKind(own);
            item->SetDisplayKind(own);
        }
        if (quote == 0) {
            if (own == RPKind::ShownText || own == RPKind::HiddenText)
                quote = own;
            else if (own == RPKind::Hash)
                hashRun = !hashRun;
        } else if (own == quote) {
            // Only a quote of the kind that opened the text closes it. Another quote or a hash
            // inside keeps its own kind and neither ends the text nor starts a hash run.
            quote = 0;
        } else if (own == 0) {
            item->SetKind(quote);
            item->SetDisplayKind(quote);
        }
        // Between hashes only the way of showing changes; the kind found below stays as it would
        // be elsewhere.
        if (hashRun && (item->DisplayKind() == 0 || item->DisplayKind() == item->Kind()))
            item->SetDisplayKind(RPKind::Hash);
        // Becomes Bang unless the function list has a "!" of its own; "!=" was joined before and
        // does not come here.
        if (item->Name() == u"!" && !m_funcs.Find(item->Name())) {
            item->SetKind(RPKind::Bang);
            continue;
        }
        if (item->Kind() != RPKind::Blank)
            continue;
        // Kind stays Blank, which TakesPart uses to keep the token out of the statements while
        // JoinTokens still writes it.
        if (IsBlankName(item->Name()))
            continue;
        if (const TRPFunc *entry = m_funcs.Find(item->Name())) {
            item->SetKind(entry->Kind);
            item->SetFunc(entry);
            continue;
        }
        // Neither operator nor function: the token is an operand and gets the operand entry with
        // its level, even if it proves to be a bad number below.
        item->SetFunc(m_operand);
        Extended value = 0;
        if (ParseNumberName(item->Name(), value)) {
            item->SetKind(RPKind::Number);
            item->SetValue(TRPValue(value));
            item->SetRoundKind(kRoundHalfUp);
            const qsizetype dot = item->Name().indexOf(u'.');
            // The decimals typed become the digits: in "12.50" the period is at 2 and the length
            // is 5, so 5 - 2 - 1 gives 2. Without a period it is 0.
            item->SetDigits(dot < 0 ? 0 : int32_t(item->Name().size() - dot - 1));
            item->SetState(RPState::Own);
        } else {
            const char16_t first = item->Name().at(0).unicode();
            // A word that starts like a number but does not read as one, such as "3x", is not
            // accepted as a name.
            if (first == u'.' || (first >= u'0' && first <= u'9')) {
                item->SetKind(RPKind::BadNumber);
            } else {
                item->SetKind(RPKind::Name);
                if (keepCase)
                    item->SetName(RPFoldName(item->Text(), true));
            }
        }
    }
    return tokens.Count();
}

// Reverses Tokenize by stringing the typed texts together; blanks and quotes are tokens too, so
// nothing of a line is lost.
void TRPCore::JoinTokens(QStringList &lines, const TRPItems &tokens)
{
    lines.clear();
    QString current;
    bool pending = false;
    for (int i = 0; i < tokens.Count(); ++i) {
        const TRPItem *item = tokens.GetItem(i);
        if (item->Kind() == RPKind::EndOfLine) {
            lines.append(current);
            current.clear();
            pending = false;
        } else {
            current += item->Text();
            pending = true;
        }
    }
    // Tokens after the last end-of-line token still form a line. A list that ends with one adds no
    // empty line here.
    if (pending)
        lines.append(current);
}

// ---------------------------------------------------------------------------------------
// Conversion to reverse-polish lines

int TRPCore::Compile(TRPItems &tokens, TRPLines &lines)
{
    TRPLines statements;
    return ConvertToLines(tokens, statements, lines);
}

int TRPCore::CompileFirst(TRPItems &tokens, TRPLinks &line)
{
    TRPLines statements;
    TRPLines lines;
    // Every statement is converted, so the code returned may come from a statement after the one
    // handed out, and on an error the line may still be filled. Check the code before using the
    // line.
    const int code = ConvertToLines(tokens, statements, lines);
    line.Clear();
    for (int i = 0; i < lines.Count(); ++i) {
        const TRPLinks *l = lines.GetItem(i);
        if (!l->IsEmpty()) {
            for (int k = 0; k < l->Count(); ++k)
                line.Add(l->GetItem(k));
            break;
        }
    }
    return code;
}

// Cuts the tokens into statements and converts each into a line. The statements keep source order
// for the caller, the lines hold the order of calculation; both point to the tokens of the list.
// The first failing statement ends the work.
int TRPCore::ConvertToLines(TRPItems &tokens, TRPLines &statements, TRPLines &lines)
{
    statements.Clear();
    lines.Clear();
    tokens.ErrorCode = 0;
    tokens.ErrorToken = nullptr;
    tokens.CurrentToken = nullptr;

    // A token list may be compiled again: undo what an earlier conversion changed.
    for (int i = 0; i < tokens.Count(); ++i) {
        TRPItem *t = tokens.GetItem(i);
        // FormStatement changes kind and entry but not the name, so an entry whose name differs
        // from the token's shows such a change: a sign "-" points to "--" and goes back to the
        // binary "-".
        if ((t->Kind() == RPKind::Compare || t->Kind() == RPKind::Unary) && t->Func() &&
            t->Func()->Name != t->Name()) {
            if (const TRPFunc *entry = m_funcs.Find(t->Name())) {
                t->SetKind(entry->Kind);
                t->SetFunc(entry);
            }
        }
    }

    // Statements.
    TRPLinks *current = nullptr;
    // Once a statement is open, prev points to its last token, so the tests below may read it
    // whenever open is false.
    const TRPItem *prev = nullptr;
    for (int i = 0; i < tokens.Count(); ++i) {
        TRPItem *t = tokens.GetItem(i);
        if (!TakesPart(t->Kind()))
            continue;
        // Statements have no separator, and a line break alone does not end one. A new one begins
        // at "!" or where two tokens cannot follow each other in an expression.
        bool open = current == nullptr || t->Kind() == RPKind::Bang;
        if (!open && IsOperandKind(t->Kind()) && IsOperandKind(prev->Kind()))
            open = true;
        // There is no implied multiplication: in "A (B+C)" the bracket begins a new statement, and
        // so does whatever operand, function or bracket follows a closing bracket.
        if (!open && (t->Kind() == RPKind::Function || t->Kind() == RPKind::Open) &&
            IsOperandKind(prev->Kind()))
            open = true;
        if (!open && prev->Kind() == RPKind::Close &&
            (t->Kind() == RPKind::Open || t->Kind() == RPKind::Function ||
             IsOperandKind(t->Kind())))
            open = true;
        // A "-" at the start of a line may be a sign or go on subtracting. After "A+B=C" the
        // statement is complete, so "-D" on the next line starts another; after "A+B" alone it
        // continues as A+B-D. After a statement led by "!" it also starts another.
        if (!open && t->Kind() == RPKind::Binary && t->Name() == u"-" &&
            t->Line() != prev->Line()) {
            const int n = current->Count();
            if (current->GetItem(0)->Kind() == RPKind::Bang)
                open = true;
            else if (n >= 2 && current->GetItem(n - 1)->Kind() == RPKind::Name &&
                     current->GetItem(n - 2)->Kind() == RPKind::Assign)
                open = true;
        }
        if (open)
            current = statements.AddNew();
        current->Add(t);
        prev = t;
    }

    for (int s = 0; s < statements.Count(); ++s) {
        // The copy has its own order but the same tokens, so kinds changed by FormStatement are
        // seen through the source-order statement as well.
        TRPLinks statement =
            *statements.GetItem(s); // formed on a copy: statements stay in source order
        FormStatement(statement);
        TRPLinks *line = lines.AddNew();
        const int32_t code = ConvertStatement(statement, *line, tokens);
        if (code != 0) {
            tokens.ErrorCode = code;
            // ConvertStatement left the token it stopped at in CurrentToken.
            tokens.ErrorToken = tokens.CurrentToken;
            return code;
        }
    }
    return 0;
}

void TRPCore::FormStatement(TRPLinks &st)
{
    // a. Target written first: "!A = expr" becomes "expr = A".
    int removed = 0;
    while (!st.IsEmpty() && st.GetItem(0)->Kind() == RPKind::Bang) {
        st.Remove(0);
        ++removed;
    }
    if (removed > 0 && st.Count() >= 2 && st.GetItem(0)->Kind() == RPKind::Name &&
        st.GetItem(1)->Kind() == RPKind::Assign) {
        TRPItem *name = st.GetItem(0);
        TRPItem *assign = st.GetItem(1);
        st.Remove(0);
        st.Remove(0);
        int end = st.Count();
        // Steps back over targets already at the end so that the moved one comes before them: "!A
        // = 5 = B" leaves "5 = B", end goes from 3 to 1, and the result is "5 = A = B".
        while (end >= 2 && st.GetItem(end - 1)->Kind() == RPKind::Name &&
               st.GetItem(end - 2)->Kind() == RPKind::Assign)
            end -= 2;
        st.InsertAt(end, assign);
        st.InsertAt(end + 1, name);
    }

    // b. From the end: "=" stays an assignment while only names and "=" have been passed.
    bool onlyTargets = true;
    // So "A+1 = B = C" assigns to B and C, while in "A = B+1" the "=" is passed after 1 and "+"
    // and becomes a comparison. To assign with the target in front, the statement needs the
    // leading "!".
    for (int i = st.Count() - 1; i >= 0; --i) {
        TRPItem *t = st.GetItem(i);
        if (t->Kind() == RPKind::Assign) {
            if (!onlyTargets) {
                // The name stays "=", which is how ConvertToLines recognises and undoes the change
                // when the tokens are compiled again.
                t->SetKind(RPKind::Compare);
                t->SetFunc(m_equalEntry);
            }
        } else if (t->Kind() != RPKind::Name) {
            onlyTargets = false;
        }
    }

    // c. Signs.
    for (int i = 0; i < st.Count(); ++i) {
        TRPItem *t = st.GetItem(i);
        if (t->Kind() != RPKind::Binary || (t->Name() != u"+" && t->Name() != u"-"))
            continue;
        // A "+" or "-" with no operand before it is a sign: in "2*-3" the "-" follows a binary
        // operator. After an operand or a closing bracket it stays binary.
        const int32_t before = i == 0 ? -1 : st.GetItem(i - 1)->Kind();
        if (i == 0 || before == RPKind::Assign || before == RPKind::Binary ||
            before == RPKind::Open || before == RPKind::Compare || before == RPKind::Separator) {
            t->SetKind(RPKind::Unary);
            t->SetFunc(t->Name() == u"+" ? m_plusEntry : m_negateEntry);
        }
    }

    // d. With one token on the left, the names on the right are shown by name.
    int count = 0;
    // Counts the tokens before the first assignment, signs aside. For "-5 = A" that is 1 and A is
    // shown by name; for "2+3 = A" it is 3 and the names keep their display kind. The calculation
    // is not affected.
    int i = 0;
    for (; i < st.Count() && st.GetItem(i)->Kind() != RPKind::Assign; ++i) {
        if (st.GetItem(i)->Kind() != RPKind::Unary)
            ++count;
    }
    for (++i; i < st.Count() && count <= 1; ++i) {
        TRPItem *t = st.GetItem(i);
        if (t->Kind() != RPKind::Name)
            continue;
        if (t->DisplayKind() == RPDisplay::Normal)
            t->SetDisplayKind(RPDisplay::ByName);
        else if (t->DisplayKind() == RPDisplay::ByName)
            ++count;
    }
}

// Operands and operators share one stack, and a token first sends out what binds at least as
// strongly. In "1+2*3" the "*" sends out 2 but not "+", giving 1 2 3 * +. Equal levels go out too,
// so "2^3^2" becomes 2 3 ^ 2 ^ and is worked from the left. Signs rank above "^": "-2^2" becomes 2
// -- 2 ^.
int32_t TRPCore::ConvertStatement(TRPLinks &st, TRPLinks &out, TRPItems &tokens)
{
    auto levelOf = [this](const TRPItem *t) {
        // A token without an entry is treated as an operand.
        return t->Func() ? t->Func()->Level : m_operand->Level;
    };
    std::vector<TRPItem *> stack;
    stack.reserve(size_t(st.Count()));
    bool prevUnary = false;
    for (int i = 0; i < st.Count(); ++i) {
        TRPItem *t = st.GetItem(i);
        tokens.CurrentToken = t;
        const bool unary = t->Kind() == RPKind::Unary;
        if (!(unary && prevUnary)) {
            const int32_t level = levelOf(t);
            // An opening bracket holds back what lies below it until its partner arrives.
            while (!stack.empty() && stack.back()->Kind() != RPKind::Open &&
                   levelOf(stack.back()) >= level) {
                out.Add(stack.back());
                stack.pop_back();
            }
        }
        prevUnary = unary;
        // The closing bracket's low level has emptied the stack down to the nearest opening
        // bracket. If there is none, or it is of another shape, as in "(1]", the brackets do not
        // match.
        if (t->Kind() == RPKind::Close) {
            if (stack.empty() || stack.back()->Kind() != RPKind::Open || !t->Func() ||
                stack.back()->Name() != t->Func()->Pair)
                return RPError::BracketMismatch;
            // Both brackets go out, closing one first, and Program passes over such a pair.
            // "max(1,2)" becomes 1 2 , ) ( max, so the separator runs before the function.
            out.Add(t);
            out.Add(stack.back());
            stack.pop_back();
            continue;
        }
        stack.push_back(t);
    }
    // An opening bracket still waiting goes out without its partner. That is no error here;
    // Program turns it into BracketOpen when the line is evaluated.
    while (!stack.empty()) {
        out.Add(stack.back());
        stack.pop_back();
    }
    return 0;
}

// ---------------------------------------------------------------------------------------
// Evaluation

int32_t TRPCore::SymbolOf(const QString &name)
{
    // Gives a name the same number for as long as the engine knows it, adding it on first use. The
    // number indexes m_symbols, so entries must not be removed or reordered while programs hold
    // such numbers.
    const auto it = m_symbolIndex.constFind(name);
    if (it != m_symbolIndex.constEnd())
        return it.value();
    const int32_t sym = int32_t(m_symbols.size());
    TSymbol symbol;
    symbol.name = name;
    symbol.percent = name.startsWith(u'%');
    symbol.epoch = SymbolEpoch(symbol.percent);
    m_symbols.push_back(std::move(symbol));
    m_symbolIndex.insert(name, sym);
    return sym;
}

// Numbers are read and names tied to their symbols once; the lines are evaluated from this.
const TRPProgram &TRPCore::Program(const TRPLinks &line)
{
    // The serial is checked because symbol numbers and function entries belong to one engine. A
    // program that no longer fits is built anew and replaces the old one.
    if (line.m_program && line.m_program->engine == m_serial && line.m_program->StillFits())
        return *line.m_program;
    auto program = std::make_unique<TRPProgram>();
    program->engine = m_serial;
    const int n = line.Count();
    // A line of one or two tokens, such as "-5", is not evaluated: RunLine answers Format for it.
    // An empty line is not too short.
    program->tooShort = n > 0 && n <= 2;
    program->code.reserve(size_t(n));
    const bool symbols = UsesSymbols();
    for (int i = 0; i < n; ++i) {
        TRPItem *t = line.GetItem(i);
        // Each step starts as a failure with Format and is changed below if the token can be run.
        // A failing step is reported when it is reached, so earlier steps still run and may report
        // their own error first.
        TRPProgram::Instr in{TRPProgram::Fail, TRPOp::None, uint8_t(t->Kind()), RPError::Format, t};
        if (t->Kind() == RPKind::Number) {
            Extended value = 0;
            // The number is read from the name again rather than taken from the token's value, and
            // a name that no longer reads gives BadNumber.
            if (ParseNumberName(t->Name(), value)) {
                TRPVal v;
                v.x = value;
                v.tok = t;
                v.roundKind = t->RoundKind();
                v.digits = t->Digits();
                v.flags = TRPVal::IsToken;
                in.code = TRPProgram::Number;
                in.arg = int32_t(program->numbers.size());
                program->numbers.push_back(v);
            } else {
                in.arg = RPError::BadNumber;
            }
        } else if (t->Kind() == RPKind::Name) {
            in.code = TRPProgram::Name;
            // Without symbols the step gets -1, for which the base VariableOf finds nothing.
            in.arg = symbols ? SymbolOf(t->Name()) : -1;
        } else if (t->Func() && t->Func()->Op != TRPOp::None && t->Kind() != RPKind::Reserved) {
            in.code = TRPProgram::Operation;
            in.op = t->Func()->Op;
        } else if (t->Kind() == RPKind::Reserved) {
            in.arg = RPError::ReservedWord;
        } else if (t->Kind() == RPKind::Open) {
            in.arg = RPError::BracketOpen;
        } else if (t->Kind() == RPKind::Close) {
            // A closing bracket directly followed by its opening bracket: the pair is passed.
            if (i + 1 < n && line.GetItem(i + 1)->Kind() == RPKind::Open) {
                // Skips the opening bracket, and the loop then steps past it. The code can
                // therefore be shorter than the line, so their indexes must not be mixed.
                ++i;
                continue;
            }
            in.arg = RPError::BracketOpen;
        }
        if (t->Kind() == RPKind::Number)
            program->textFits.push_back({t, t->Name().data_ptr().data(), t->Name()});
        program->code.push_back(in);
    }
    MakeFast(*program);
    program->epochs[0] = SymbolEpoch(false);
    program->epochs[1] = SymbolEpoch(true);
    program->lastToken = n > 0 ? line.GetItem(n - 1) : nullptr;
    // The tokens the fast steps do not start come first.
    program->checkAll = !program->fast;
    bool assigned = false;
    // An assignment followed by End alone leaves the flag as it was; with any other step after it,
    // the whole set of kinds is to be checked.
    for (const TRPFastStep &st : program->steps) {
        if (assigned && st.code != TRPFastStep::End)
            program->checkAll = true;
        if (st.code == TRPFastStep::Assign)
            assigned = true;
    }
    // Operations with a step of their own check their token there; the rest (worked out when
    // made ready, argument separators, assignments) are checked before.
    std::unordered_set<const TRPItem *> checkedByStep;
    for (const TRPFastStep &st : program->steps) {
        if (st.code != TRPFastStep::StartNumber && st.code != TRPFastStep::Read &&
            st.code != TRPFastStep::Assign && st.code != TRPFastStep::End)
            checkedByStep.insert(st.token);
    }
    program->kindFits.reserve(program->code.size());
    // First the tokens without a check of their own, then the rest; fastKinds marks the border.
    // For "1+2=A", if "+" has its own step, "=" alone comes first, so fastKinds is 1 and the other
    // four entries follow.
    for (const bool started : {false, true}) {
        for (const TRPProgram::Instr &in : program->code) {
            const bool startedByStep = in.code == TRPProgram::Number ||
                                       in.code == TRPProgram::Name || checkedByStep.count(in.token);
            if (startedByStep == started)
                program->kindFits.push_back({in.token, int32_t(in.kind)});
        }
        if (!started)
            program->fastKinds = program->kindFits.size();
    }
    line.m_program = std::move(program);
    return *line.m_program;
}

int TRPCore::Evaluate(TRPItems &tokens, const TRPLines &lines, Extended &result)
{
    // Reset once for the whole run and not per line, so that a line can use what earlier lines
    // assigned.
    ResetEvaluation();
    result = 0;
    tokens.ErrorCode = 0;
    tokens.ErrorToken = nullptr;
    for (int i = 0; i < lines.Count(); ++i) {
        const TRPLinks *line = lines.GetItem(i);
        // A "!" standing alone leaves an empty line, which is passed without touching the result.
        if (line->IsEmpty())
            continue;
        const int code = EvaluateLine(tokens, *line, result);
        // The first error ends the run; lines after it are not evaluated. Otherwise the result is
        // that of the last line run.
        if (code != 0)
            return code;
    }
    return 0;
}

// Runs a single line as a whole evaluation: the reset means that assignments made by an earlier
// call are not carried in.
int TRPCore::EvaluateFirst(TRPItems &tokens, const TRPLinks &line, Extended &result)
{
    ResetEvaluation();
    tokens.ErrorCode = 0;
    tokens.ErrorToken = nullptr;
    return EvaluateLine(tokens, line, result);
}

int TRPCore::EvaluateInFull(TRPItems &tokens, const TRPProgram *ready, const TRPLinks &line,
                            Extended &result)
{
    // A ready program goes straight to the step loop. Without one, the line's own program is
    // fetched or built and its fast steps are tried first.
    const int32_t code = ready ? RunLine(tokens, *ready, line, result, false)
                               : RunLine(tokens, Program(line), line, result, true);
    // Written on failure only, so the caller must have cleared the code beforehand, as Evaluate
    // and EvaluateFirst do.
    if (code != 0)
        tokens.ErrorCode = code;
    return code;
}

int32_t TRPCore::RunLine(TRPItems &tokens, const TRPProgram &program, const TRPLinks &line,
                         Extended &result, bool tryFast)
{
    m_vals.clear();
    m_argCount = 0;
    result = 0;
    if (line.IsEmpty())
        return 0;
    if (program.tooShort) {
        tokens.ErrorToken = line.GetItem(0);
        return RPError::Format;
    }
    // The fast steps count only if they finish. On any other end the line is run again from its
    // beginning, and the state is cleared below because the attempt may have left values behind.
    if (tryFast && m_fastLines && program.fast &&
        RunFast(tokens, program, result) == TFastEnd::Done)
        return 0;
    m_vals.clear();
    m_argCount = 0;
    result = 0;
    int32_t code = 0;
    const TRPProgram::Instr *in = program.code.data();
    const TRPProgram::Instr *const end = in + program.code.size();
    for (; in != end; ++in) {
        TRPItem *t = in->token;
        switch (in->code) {
        case TRPProgram::Number:
            // Error marks of an earlier run are removed; otherwise RaiseError, which keeps the
            // first code, would leave the old one standing.
            t->SetErrorCode(0);
            t->SetErrorSource(nullptr);
            m_vals.push_back(program.numbers[size_t(in->arg)]);
            continue;
        case TRPProgram::Name: {
            StartName(t);
            // Made in place: copying a freshly stored 80-bit value stalls the processor.
            TRPVal &v = m_vals.emplace_back();
            v.tok = t;
            v.sym = in->arg;
            v.x = t->Value().Number();
            // The name is pushed without looking it up. An assignment target may have no value
            // yet, so ResolveName, not this step, reports an undefined name.
            v.flags = TRPVal::IsToken | TRPVal::Unresolved | TRPVal::NameKind;
            continue;
        }
        case TRPProgram::Operation:
            // An operation can report failure by setting this code or by throwing; both end up in
            // code.
            m_handlerError = 0;
            try {
                Operation(in->op, t);
                code = m_handlerError;
            } catch (const ERPFormat &) {
                code = RPError::Format;
            } catch (const ERPNotRef &) {
                code = RPError::NotDefined;
            } catch (const ERPNotLet &) {
                code = RPError::NoTarget;
            } catch (const ERPNotCalcStr &) {
                code = RPError::TextValue;
            } catch (const EZeroDivide &) {
                code = RPError::ZeroDivide;
            } catch (const EMathError &) {
                code = RPError::Math;
            } catch (const std::exception &) {
                code = RPError::Undefined;
            }
            // Separators count the arguments for the function that follows; any other operation
            // ends that count, so it does not leak into the next function.
            if (in->op != TRPOp::NextArgument)
                m_argCount = 0;
            break;
        case TRPProgram::Fail:
            code = in->arg;
            break;
        }
        if (code != 0)
            break;
    }
    if (code != 0) {
        tokens.CurrentToken = in->token;
        tokens.ErrorToken = in->token;
        // A single value left at the point of failure is still handed out as the result, along
        // with the error code.
        if (m_vals.size() == 1)
            result = ValueOf(m_vals.back(), false);
        return code;
    }
    tokens.CurrentToken = line.GetItem(line.Count() - 1);
    if (m_vals.size() == 1) {
        const TRPVal &top = m_vals.back();
        result = ValueOf(top, false);
        // The one value left may carry an error passed on from an operand. It is reported with the
        // token where it arose, or the line's last token if no token is known.
        if (top.Has(TRPVal::HasSource)) {
            tokens.ErrorToken = top.srcTok ? top.srcTok : line.GetItem(line.Count() - 1);
            return top.srcCode != 0 ? top.srcCode : RPError::Undefined;
        }
        return 0;
    }
    // More than one value, or none at all (a cell range that no function took): the line
    // has no answer.
    tokens.ErrorToken = line.GetItem(line.Count() - 1);
    return RPError::Format;
}

// ---------------------------------------------------------------------------------------
// Errors

QString TRPCore::ErrorText(const TRPItems *tokens, int32_t code, bool withLine)
{
    QString text;
    switch (code) {
    case 0:
        return QString();
    case RPError::Undefined:
        text = QStringLiteral("未定義異常");
        break;
    case RPError::Conversion:
    case RPError::Format:
    case RPError::Index:
        text = QStringLiteral("算式異常");
        break;
    case RPError::NotDefined:
        text = QStringLiteral("変数未定義");
        break;
    case RPError::TextValue:
        text = QStringLiteral("演算異常(文字列)");
        break;
    case RPError::BracketMismatch:
    case RPError::BracketOpen:
        text = QStringLiteral("括弧不整合");
        break;
    case RPError::ZeroDivide:
        text = QStringLiteral("ゼロ除算");
        break;
    case RPError::Math:
        text = QStringLiteral("演算異常");
        break;
    case RPError::NoTarget:
        text = QStringLiteral("代入先未設定");
        break;
    case RPError::ReservedWord:
        text = QStringLiteral("予約語使用");
        break;
    case RPError::BadNumber:
        text = QStringLiteral("無効な文字列");
        break;
    case RPError::NoFormula:
        text = QStringLiteral("算式未入力");
        break;
    case RPError::NoAnswer:
        text = QStringLiteral("答え未設定");
        break;
    case RPError::NoUnitQuantity:
        text = QStringLiteral("単位数量未設定");
        break;
    // An unknown code is shown as its number and gets no line.
    default:
        return QStringLiteral("未定義異常(%1)").arg(code);
    }
    // The line is added only while the error token is still in the list, which is tested before it
    // is read. Lines count from 0, so Line() 2 is shown as 3.
    if (withLine && tokens && code >= -13 && code <= -1 && tokens->Contains(tokens->ErrorToken))
        text += QStringLiteral("(%1行目)").arg(tokens->ErrorToken->Line() + 1);
    return text;
}

void TRPCore::RaiseError(int32_t code, TRPItem *token)
{
    // With a token the error is noted there, the first one winning, and the caller goes on.
    // Without one the matching exception is thrown, which RunLine turns back into the same code;
    // codes that have no exception do nothing.
    if (token) {
        if (token->ErrorCode() == 0)
            token->SetErrorCode(code);
        return;
    }
    switch (code) {
    case RPError::NoTarget:
        throw ERPNotLet(ErrorText(nullptr, code, false));
    case RPError::Math:
        throw EMathError(QStringLiteral("演算エラー"));
    case RPError::ZeroDivide:
        throw EZeroDivide(QStringLiteral("Floating point division by zero"));
    case RPError::TextValue:
        throw ERPNotCalcStr(ErrorText(nullptr, code, false));
    case RPError::NotDefined:
        throw ERPNotRef(ErrorText(nullptr, code, false));
    case RPError::Format:
        throw ERPFormat(ErrorText(nullptr, code, false));
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------
// Items and values

TRPValue TRPVal::ToValue() const
{
    switch (type) {
    case TRPValue::Type::Text:
        // The value borrows its text by pointer; with none set it becomes an empty text.
        return text ? *text : TRPValue::FromText(QString());
    case TRPValue::Type::Integer:
        return TRPValue::FromInteger(int64_t(x));
    case TRPValue::Type::Real:
        break;
    }
    return TRPValue(x);
}

Extended TRPCore::ValueOf(const TRPItem *item, bool strict)
{
    if (item->Value().IsText()) {
        // Text counts as 0. In strict use the code set here makes RunLine stop after the current
        // operation, though this call itself returns normally.
        if (strict)
            m_handlerError = RPError::TextValue;
        return 0;
    }
    const Extended x = item->Value().Number();
    // A value not marked exact is taken as its plain decimal form would read, which drops digits
    // beyond that form.
    return item->Exact() ? x : FloatToPlainValue(x);
}

Extended TRPCore::ValueOf(const TRPVal &v, bool strict)
{
    if (v.type == TRPValue::Type::Text) {
        if (strict)
            m_handlerError = RPError::TextValue;
        return 0;
    }
    return v.exact ? v.x : FloatToPlainValue(v.x);
}

namespace {

// Assigning a string that is already there would still touch its count twice.
void Share(QString &to, const QString &from)
{
    if (!to.isSharedWith(from))
        to = from;
}

} // namespace

void TRPCore::CopyItemInFull(const TRPItem &source, TRPItem &target)
{
    // An equal name is not a change of structure.
    if (!target.Name().isSharedWith(source.Name()))
        target.SetName(source.Name());
    Share(target.EditText(), source.Text());
    CopyFields(source, target);
    if (source.Value().IsText())
        target.SetValue(source.Value());
    else
        target.EditValue().SetNumber(source.Value().GetType(), source.Value().Number());
}

TRPVal TRPCore::NewTemp(TRPItem *token)
{
    // A value without a name or variable of its own; the token is kept so that an error can be
    // placed.
    TRPVal v;
    v.tok = token;
    v.flags = TRPVal::NameBlank;
    return v;
}

TRPVal TRPCore::PopVal()
{
    // An operation that wants more operands than the line supplies ends here, and RunLine reports
    // Format.
    if (m_vals.empty())
        throw ERPFormat(ErrorText(nullptr, RPError::Format, false));
    TRPVal v = m_vals.back();
    m_vals.pop_back();
    return v;
}

void TRPCore::RaiseError(int32_t code, TRPVal &v)
{
    // The first error of a value is kept. It is also noted on the token, but only if the value
    // stands for that token and is not a result worked out from others.
    if (v.ownCode != 0)
        return;
    v.ownCode = code;
    if (v.Has(TRPVal::IsToken) && v.tok->ErrorCode() == 0)
        v.tok->SetErrorCode(code);
}

TRPCore::TPassed TRPCore::PassedError(const TRPVal *a, const TRPVal *b)
{
    // The left operand is asked first, so with errors on both sides the left one is reported. A
    // source passed on earlier goes before the operand's own code, which keeps the place where the
    // trouble began.
    for (const TRPVal *operand : {a, b}) {
        if (!operand)
            continue;
        if (operand->flags & TRPVal::HasSource)
            return {operand->srcTok, operand->srcCode, true};
        if (operand->ownCode != 0)
            return {(operand->flags & TRPVal::IsToken) ? operand->tok : nullptr, operand->ownCode,
                    true};
    }
    return {};
}

// Sets up a stack slot as a fresh result. The slot may be the one an operand occupied, so passed
// must be taken with PassedError beforehand: the fields it is read from are overwritten here.
void TRPCore::MakeResult(TRPVal &slot, TRPItem *token, const TPassed &passed)
{
    slot.x = 0;
    slot.text = nullptr;
    slot.tok = token;
    slot.srcTok = passed.token;
    slot.srcCode = passed.code;
    slot.ownCode = 0;
    slot.digits = 0;
    slot.sym = -1;
    slot.type = TRPValue::Type::Real;
    slot.exact = 1;
    slot.roundKind = 0;
    slot.flags = passed.any ? (TRPVal::NameBlank | TRPVal::HasSource) : TRPVal::NameBlank;
}

// Same rule as PassedError, applied to a result that already exists: a source it has is kept, then
// the left operand's error is taken, then the right one's. Tells whether the result now carries an
// error.
bool TRPCore::PropagateError(TRPVal &result, const TRPVal *a, const TRPVal *b)
{
    for (const TRPVal *operand : {a, b}) {
        if (!operand || result.Has(TRPVal::HasSource))
            continue;
        if (operand->Has(TRPVal::HasSource)) {
            result.srcTok = operand->srcTok;
            result.srcCode = operand->srcCode;
            result.flags |= TRPVal::HasSource;
        } else if (operand->ownCode != 0) {
            result.srcTok = operand->Has(TRPVal::IsToken) ? operand->tok : nullptr;
            result.srcCode = operand->ownCode;
            result.flags |= TRPVal::HasSource;
        }
    }
    return result.Has(TRPVal::HasSource);
}

// The base engine knows only what its own lines assigned.
TRPItem *TRPCore::VariableOf(int32_t sym)
{
    if (sym < 0)
        return nullptr;
    const TSymbol &s = Symbol(sym);
    // A binding counts only with the stamp of the current evaluation, so old bindings need not be
    // cleared one by one.
    return s.stamp == m_evalStamp ? s.bound : nullptr;
}

void TRPCore::ResolveName(TRPVal &v)
{
    // Cleared before the search, so a name that is not defined is not looked up a second time. The
    // error stays on the value and is passed on by the operations instead of being thrown.
    v.flags &= ~TRPVal::Unresolved;
    TRPItem *variable = VariableOf(v.sym);
    if (!variable) {
        RaiseError(RPError::NotDefined, v);
        return;
    }
    ApplyVariable(v, variable);
}

const Extended &TRPCore::RoundedValue(TRPItem &variable)
{
    // Compared by its bits, the value is loaded as a real only when it is rounded anew.
    const Extended &v = variable.Value().Real();
    // The last rounding is reused while kind, digits and value are all the same. All three must be
    // compared: 1.25 rounded to one digit is no answer for two digits.
    if (variable.m_roundedKind != variable.RoundKind() ||
        variable.m_roundedDigits != variable.Digits() || !SameBits(variable.m_roundedFrom, v)) {
        variable.m_rounded = RoundValue(variable.RoundKind(), variable.Digits(), v);
        CopyReal(variable.m_roundedFrom, v);
        variable.m_roundedKind = variable.RoundKind();
        variable.m_roundedDigits = variable.Digits();
    }
    return variable.m_rounded;
}

void TRPCore::ApplyVariable(TRPVal &v, TRPItem *variable)
{
    TRPItem *t = v.tok;
    // Variables are read at full precision: only the results of + - * / are read back.
    v.exact = 1;
    if (ReadNumber(t, variable, v.x, v.type, v.roundKind, v.digits))
        return;
    t->SetValue(variable->Value());
    // Text variable: the number part is 0 and the text is borrowed from the token, where it was
    // just copied. It must not be replaced while v is in use.
    v.x = 0;
    v.type = TRPValue::Type::Text;
    v.text = &t->Value();
    v.roundKind = variable->RoundKind();
    v.digits = variable->Digits();
    t->SetRoundKind(v.roundKind);
    t->SetDigits(v.digits);
    t->SetState(RPState::Copied);
    NoteAnswer(variable);
}

// Keeps a snapshot of the assigned target, so later changes to the token do not alter what
// following lines read. The record is reached by name through m_refs and by number through its
// symbol.
void TRPCore::KeepAssigned(TRPItem *target, int32_t sym)
{
    // Records are reused from one evaluation to the next and held by pointer, so those already in
    // m_refs and the symbols stay valid while the pool grows.
    if (m_assignedUsed == m_assigned.size())
        m_assigned.push_back(std::make_unique<TRPItem>());
    TRPItem *record = m_assigned[m_assignedUsed++].get();
    *record = TRPItem();
    CopyItem(*target, *record);
    // Leaves the insertion position for Insert below. With A and C present, B gives position 1 and
    // the list becomes A, B, C.
    const int i = m_refs.IndexOf(record->Name());
    if (i >= 0) {
        // A second assignment to a name replaces its record in place; the name is the same, so the
        // order holds and the newest value is found.
        m_refs.Remove(i);
        m_refs.InsertAt(i, record);
    } else {
        m_refs.Insert(record);
    }
    if (sym >= 0) {
        TSymbol &s = Symbol(sym);
        s.bound = record;
        s.stamp = m_evalStamp;
    }
}

// The base engine has no operations beyond its own, so one that arrives here ends the line with
// Format.
void TRPCore::DialectOperation(TRPOp, TRPItem *)
{
    throw ERPFormat(ErrorText(nullptr, RPError::Format, false));
}

} // namespace zq
