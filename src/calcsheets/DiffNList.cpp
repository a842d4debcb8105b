/*
 * Pairs the lines of two texts and lays out what is left unequal. AddLines feeds PrepareLine,
 * which gives each non-blank line an exact key; Compare then hands both lists to a TComparison
 * that owns the lines while it works. Each pass looks up old lines by key, links pairs in rising
 * order and undoes links that cross; every pass but the last also shifts old positions towards
 * their partners. The keys come from the virtual MakeKey of the list Compare is called on, so that
 * list must be of the class its items need. Its formula engine and token buffer serve both the
 * patterns and the similarity rates.
 */
#include "calcsheets/DiffNList.h"

#include "foundation/Cp932.h"
#include "foundation/Digest.h"

#include <algorithm>
#include <climits>
#include <unordered_map>

namespace zq::calcsheets {

namespace {

// The exact pass uses the keys PrepareLine made; passes 1 to 5 are the levels MakeKey knows. The
// last one keys on place alone, whatever the text.
constexpr int kExactPass = 0;
constexpr int kLastLevel = 5;

bool IsBlankChar(QChar c)
{
    return c == u' ' || c == u'\u3000';
}

// PrepareLine starts its keys with an asterisk and MakeKey writes hexadecimal digits, so the first
// character tells whether a line still has its exact key.
bool IsExactKey(const QString &key)
{
    return key.startsWith(u'*');
}

// Digits is a minimum width: 26 in 3 digits gives "01A", while 4096 gives the four characters
// "1000".
QString Hex(unsigned value, int digits)
{
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

// Candidates ranked by their rates, highest first, then by position.
void RankByRate(std::vector<TTextDiffItem *> &items)
{
    std::stable_sort(items.begin(), items.end(), [](TTextDiffItem *a, TTextDiffItem *b) {
        if (a->Rate != b->Rate)
            return a->Rate > b->Rate;
        return a->Position < b->Position;
    });
}

// Candidates searches the old lines by binary search and needs this order. Among equal keys it
// yields them by rising position.
bool KeyThenPosition(const TTextDiffItem *a, const TTextDiffItem *b)
{
    const int c = QString::compare(a->Key, b->Key);
    return c != 0 ? c < 0 : a->Position < b->Position;
}

bool ByPosition(const TTextDiffItem *a, const TTextDiffItem *b)
{
    return a->Position < b->Position;
}

// The leading whole characters of Text that fit into Bytes CP932 bytes.
QString LeftBytes(const QString &text, qsizetype bytes)
{
    return text.left(Cp932IndexOfByte(text, bytes));
}

// Text cut to Bytes on a character boundary and padded with blanks to exactly Bytes.
QString FitBytes(const QString &text, qsizetype bytes)
{
    // A double-byte character that straddles the limit is left out whole, so the cut can be one
    // byte short; the padding is therefore measured on the cut text, not on the original.
    const QString cut = LeftBytes(text, bytes);
    return cut + QString(bytes - Cp932Length(cut), u' ');
}

} // namespace

// ------------------------------------------------------------------ items

void TTextDiffItem::Assign(const TTextDiffItem &other)
{
    // Partner is copied as a bare pointer without ownership. The match state, pool slot and cached
    // tokens of a comparison are not copied.
    Position = other.Position;
    Text = other.Text;
    Partner = other.Partner;
    Trimmed = other.Trimmed;
    Pattern = other.Pattern;
    PartnerPosition = other.PartnerPosition;
    Exact = other.Exact;
    Crc = other.Crc;
    Key = other.Key;
    Rate = other.Rate;
}

void TDiffNItem::Assign(const TTextDiffItem &other)
{
    TTextDiffItem::Assign(other);
    // A source that is a plain text item has no block data, and then Data, Paragraph and LineNo
    // keep their values.
    if (const auto *n = dynamic_cast<const TDiffNItem *>(&other)) {
        Data = n->Data;
        Paragraph = n->Paragraph;
        LineNo = n->LineNo;
    }
}

// ------------------------------------------------------------------ the list

TTextDiffList::TTextDiffList() = default;
TTextDiffList::~TTextDiffList() = default;

TRPCore &TTextDiffList::Engine()
{
    if (!m_engine)
        m_engine = std::make_unique<TRPCore>();
    return *m_engine;
}

QString TTextDiffList::TrimBlanks(const QString &text)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && IsBlankChar(text.at(begin)))
        ++begin;
    while (end > begin && IsBlankChar(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

std::unique_ptr<TTextDiffItem> TTextDiffList::NewItem() const
{
    return std::make_unique<TTextDiffItem>();
}

// A blank line is freed here along with its item, but its position was already given out by
// AddLines, so gaps in Position are normal.
void TTextDiffList::PrepareLine(std::unique_ptr<TTextDiffItem> item)
{
    item->Trimmed = TrimBlanks(item->Text);
    if (item->Trimmed.isEmpty())
        return;
    item->PartnerPosition = -1;
    item->Exact = true;
    item->Crc = TextCrc16(item->Trimmed);
    // The first byte of the line joins the checksum to make the key more selective: checksum 1A2B
    // and a line starting with "A" give "*1A2B41". The line is not empty here, though Candidates
    // still compares the texts.
    const QByteArray first = Cp932Encode(item->Trimmed.left(2));
    item->Key = u'*' + Hex(item->Crc, 4) + Hex(quint8(first.at(0)), 2);
    item->Rate = 0;
    Append(std::move(item));
}

void TTextDiffList::MakeKey(TTextDiffItem &item, int level)
{
    // Level 1 asks for the same pattern at the same place, levels 2 to 4 for the pattern anywhere,
    // level 5 for the place alone. Checksum 1A2B at position 26 gives "1A2B01A", "1A2B" and "01A".
    // Clearing Exact matters to Assemble, which drops matched lines unseen while it is set.
    item.Pattern = Pattern(item.Trimmed, level);
    if (item.Trimmed.isEmpty())
        return;
    item.Exact = false;
    item.Crc = TextCrc16(item.Pattern);
    if (level == 1)
        item.Key = Hex(item.Crc, 4) + Hex(unsigned(item.Position), 3);
    else if (level >= 2 && level <= 4)
        item.Key = Hex(item.Crc, 4);
    else if (level == kLastLevel)
        item.Key = Hex(unsigned(item.Position), 3);
}

void TTextDiffList::InitItem(TTextDiffItem &item)
{
    // The negative position is what makes IsFiller true.
    item.Position = -1;
    item.Text.clear();
    item.Trimmed.clear();
    item.Pattern.clear();
    item.Partner = nullptr;
    item.PartnerPosition = -1;
    item.Exact = false;
    item.Crc = 0;
    item.Key.clear();
    item.Rate = 0;
}

// Levels 1, 2 and 5 replace numbers but keep names and operators; level 3 replaces those as well,
// and level 4 also drops repeats of a marker other than the name marker. Tokens name a, binary +,
// number 2, binary +, number 3 give "a+$値$+$値$" at level 1, "$変$$演$$値$$演$$値$" at level 3 and
// "$変$$演$$値$" at level 4.
QString TTextDiffList::Pattern(const QString &text, int level)
{
    Engine().Tokenize({text}, m_tokens);
    QString out;
    auto once = [&out](const QString &marker) {
        if (!out.contains(marker))
            out += marker;
    };
    const QString value = QStringLiteral("$値$"), digits = QStringLiteral("$数$"),
                  name = QStringLiteral("$変$"), oper = QStringLiteral("$演$");
    for (int i = 0; i < m_tokens.Count(); ++i) {
        const TRPItem &t = *m_tokens.GetItem(i);
        if (t.Kind() == RPKind::Hash)
            break; // the annotation after "#" is no part of the formula
        if (t.Kind() == RPKind::Blank || t.Kind() == RPKind::EndOfLine ||
            t.Kind() == RPKind::HiddenText)
            continue;
        // A name that starts with a half-width digit counts with the malformed numbers and gets a
        // marker of its own, even at the levels that keep other names.
        const bool digitName =
            t.Kind() == RPKind::BadNumber || (t.Kind() == RPKind::Name && !t.Text().isEmpty() &&
                                              t.Text().at(0) >= u'0' && t.Text().at(0) <= u'9');
        if (t.Kind() == RPKind::Number) {
            level == 4 ? once(value) : void(out += value);
        } else if (digitName) {
            level == 4 ? once(digits) : void(out += digits);
        } else if (t.Kind() == RPKind::Name) {
            out += level >= 3 && level <= 4 ? name : t.Text();
        } else if (t.Kind() == RPKind::Binary) {
            if (level == 4)
                once(oper);
            else
                out += level == 3 ? oper : t.Text();
        } else {
            // Whatever is left, neither number, name nor binary operator, shares the operator
            // marker at level 4 and is kept as written at the others.
            level == 4 ? once(oper) : void(out += t.Text());
        }
    }
    return out;
}

const QStringList &TTextDiffList::RateTokens(TTextDiffItem &item)
{
    // One line may be rated against many others, so its tokens are read once and kept in the item.
    // Unlike Pattern, this keeps hidden text and whatever follows a "#".
    if (!item.m_tokensRead) {
        Engine().Tokenize({item.Trimmed.toLower()}, m_tokens);
        for (int i = 0; i < m_tokens.Count(); ++i) {
            const TRPItem &t = *m_tokens.GetItem(i);
            if (t.Kind() != RPKind::Blank && t.Kind() != RPKind::EndOfLine)
                item.m_tokens << t.Text();
        }
        item.m_tokensRead = true;
    }
    return item.m_tokens;
}

// The rate is matches divided by all tokens of Item, plus one for each step backwards, plus the
// leftovers of Other. Tokens a, +, b against b, +, a: all three match, but + and b are found
// before the previous hit, so the total grows from 3 to 5 and the rate is 60.
void TTextDiffList::TokenRate(TTextDiffItem &item, TTextDiffItem &other)
{
    const QStringList &a = RateTokens(item);
    // A copy, because each hit is removed: a repeated token needs as many counterparts, and the
    // next token in order moves to the index just hit, which is not a step back.
    QStringList b = RateTokens(other);
    qsizetype total = a.size(), matches = 0, last = 0;
    for (const QString &token : a) {
        const qsizetype k = b.indexOf(token);
        if (k < 0)
            continue;
        if (k < last)
            ++total;
        last = k;
        ++matches;
        b.removeAt(k);
    }
    total += b.size();
    item.Rate = total == 0 ? 0 : double(matches) / double(total) * 100;
}

// ------------------------------------------------------------------ the comparison

// The working lists of one comparison; owns every line until the output takes it.
class TTextDiffList::TComparison
{
public:
    TComparison(TTextDiffList &owner, TTextDiffList &newLines, TTextDiffList &oldLines)
        : m_owner(owner)
    {
        Take(newLines, m_allNew);
        Take(oldLines, m_allOld);
    }

    // Candidates needs the old lines sorted by key before every MatchPass. Keys are remade at each
    // level for the lines still unmatched, which includes those just unlinked, and after Align has
    // changed the positions that the base keys contain.
    void Run(TTextDiffList &outNew, TTextDiffList &outOld)
    {
        Remaining();
        std::stable_sort(m_old.begin(), m_old.end(), KeyThenPosition);
        MatchPass(kExactPass);
        for (int level = 1; level <= kLastLevel; ++level) {
            Remaining();
            for (TTextDiffItem *n : m_new)
                m_owner.MakeKey(*n, level);
            for (TTextDiffItem *o : m_old)
                m_owner.MakeKey(*o, level);
            std::stable_sort(m_old.begin(), m_old.end(), KeyThenPosition);
            MatchPass(level);
        }
        Assemble(outNew, outOld);
    }

private:
    // The slot is the item's index in the pool, by which Assemble finds its owner again. Growth of
    // the pool moves the owning pointers, not the items, so the raw pointers in the other lists
    // stay valid.
    void Take(TTextDiffList &list, std::vector<TTextDiffItem *> &all)
    {
        for (auto &item : list.m_items) {
            item->m_slot = int(m_pool.size());
            all.push_back(item.get());
            m_pool.push_back(std::move(item));
        }
        list.m_items.clear();
    }

    // The unmatched lines of both texts, each in position order.
    void Remaining()
    {
        m_new.clear();
        m_old.clear();
        for (TTextDiffItem *n : m_allNew)
            if (!n->m_matched)
                m_new.push_back(n);
        for (TTextDiffItem *o : m_allOld)
            if (!o->m_matched)
                m_old.push_back(o);
        std::stable_sort(m_old.begin(), m_old.end(), ByPosition);
    }

    // The unmatched old lines with N's key; on the exact pass only those of N's very text, so
    // that two lines sharing a checksum never pass for equal.
    std::vector<TTextDiffItem *> Candidates(const TTextDiffItem &n, bool exact) const
    {
        std::vector<TTextDiffItem *> out;
        auto it = std::lower_bound(m_old.begin(), m_old.end(), n.Key,
                                   [](const TTextDiffItem *o, const QString &key) {
                                       return QString::compare(o->Key, key) < 0;
                                   });
        // Lines matched earlier in the same pass are still in the sorted list, hence the test for
        // them here.
        for (; it != m_old.end() && (*it)->Key == n.Key; ++it)
            if (!(*it)->m_matched && (!exact || (*it)->Trimmed == n.Trimmed))
                out.push_back(*it);
        return out;
    }

    // New lines are taken in input order. An old line at the same position wins at once; otherwise
    // the best rated candidate is chosen, and it must in turn prefer this new line. A line that
    // loses stays unmatched and is tried again at the next level.
    void MatchPass(int pass)
    {
        const bool exact = pass == kExactPass;
        std::unordered_map<QString, std::vector<TTextDiffItem *>> newByKey;
        for (TTextDiffItem *n : m_new)
            newByKey[n->Key].push_back(n);
        int highest = 0;
        for (TTextDiffItem *n : m_new) {
            std::vector<TTextDiffItem *> candidates = Candidates(*n, exact);
            if (candidates.empty())
                continue;
            auto same = std::find_if(candidates.begin(), candidates.end(),
                                     [n](TTextDiffItem *o) { return o->Position == n->Position; });
            TTextDiffItem *o = same != candidates.end() ? *same : nullptr;
            if (!o) {
                if (candidates.size() > 1) {
                    for (TTextDiffItem *c : candidates)
                        m_owner.TokenRate(*c, *n);
                    RankByRate(candidates);
                }
                o = candidates.front();
                std::vector<TTextDiffItem *> rivals;
                for (TTextDiffItem *r : newByKey[o->Key])
                    if (!r->m_matched && (!exact || r->Trimmed == o->Trimmed))
                        rivals.push_back(r);
                if (rivals.size() > 1) {
                    for (TTextDiffItem *r : rivals)
                        m_owner.TokenRate(*r, *o);
                    RankByRate(rivals);
                    if (rivals.front() != n)
                        continue;
                }
            }
            // Within a pass, partners must not go backwards; conflicts with links of earlier
            // passes are left to UndoCrossings.
            if (o->Position < highest)
                continue;
            highest = o->Position;
            Link(*n, *o, pass);
        }
        UndoCrossings(pass);
        if (pass != kLastLevel)
            Align();
    }

    static void Link(TTextDiffItem &n, TTextDiffItem &o, int pass)
    {
        n.Partner = &o;
        n.PartnerPosition = o.Position;
        o.Partner = &n;
        o.PartnerPosition = n.Position;
        n.m_matched = o.m_matched = true;
        n.m_matchedIn = o.m_matchedIn = pass;
    }

    // Both ends are released together, so Remaining offers both lines to the next level.
    static void Unlink(TTextDiffItem &n)
    {
        TTextDiffItem *o = n.Partner;
        for (TTextDiffItem *line : {&n, o}) {
            if (!line)
                continue;
            line->Partner = nullptr;
            line->PartnerPosition = -1;
            line->m_matched = false;
            line->m_matchedIn = -1;
        }
    }

    // Highest is the furthest partner position met so far; a line whose partner lies before it
    // crosses an earlier link. A non-exact link of this pass gives way itself. An older or exact
    // one stands, and the links before it are undone backwards. With new 5 linked to old 9 now and
    // new 7 to old 4 earlier, the link of new 5 goes.
    void UndoCrossings(int pass)
    {
        int highest = INT_MIN;
        for (size_t i = 0; i < m_allNew.size(); ++i) {
            TTextDiffItem &n = *m_allNew[i];
            if (n.m_matched && n.PartnerPosition < highest) {
                if (!IsExactKey(n.Key) && n.m_matchedIn == pass) {
                    Unlink(n);
                } else {
                    for (size_t j = i; j-- > 0;) {
                        TTextDiffItem &p = *m_allNew[j];
                        if (!p.m_matched)
                            continue;
                        if (p.PartnerPosition < n.PartnerPosition || IsExactKey(p.Key))
                            break;
                        Unlink(p);
                    }
                }
            }
            if (n.m_matched)
                highest = std::max(highest, n.PartnerPosition);
        }
    }

    // Old lines move down to the places of their partners, the unmatched ones after them with
    // them.
    void Align()
    {
        // Old lines at 3, 4 and 5, with 3 matched to new 6 and 5 to new 9: the first moves by 3 to
        // 6, the unmatched one follows to 7, and the last moves by 4 to 9. A partner that is not
        // further down resets the shift to 0.
        int shift = 0, last = 0;
        for (TTextDiffItem *o : m_allOld) {
            if (o->m_matched) {
                if (o->PartnerPosition > o->Position && o->PartnerPosition > last) {
                    shift = o->PartnerPosition - o->Position;
                    // The new line's record of its partner's place must follow the move, since
                    // UndoCrossings compares these values.
                    o->Partner->PartnerPosition = o->Position + shift;
                } else {
                    shift = 0;
                }
            }
            o->Position += shift;
            last = o->Position;
        }
    }

    // Each gap needs a filler of its own, because the output takes over every row item by its
    // slot. NewItem supplies the class that InitItem casts to.
    TTextDiffItem *Filler()
    {
        std::unique_ptr<TTextDiffItem> item = m_owner.NewItem();
        m_owner.InitItem(*item);
        item->m_slot = int(m_pool.size());
        m_pool.push_back(std::move(item));
        return m_pool.back().get();
    }

    // Pairs from the exact pass are left out, even where their outer blanks differ. The rest is
    // merged by position into two row lists of equal length, and an item may enter them once at
    // most, as its ownership is moved out at the end.
    void Assemble(TTextDiffList &outNew, TTextDiffList &outOld)
    {
        std::vector<TTextDiffItem *> news, olds, rowsNew, rowsOld;
        for (TTextDiffItem *n : m_allNew)
            if (!(n->m_matched && n->Exact))
                news.push_back(n);
        for (TTextDiffItem *o : m_allOld)
            if (!(o->m_matched && o->Exact))
                olds.push_back(o);
        std::stable_sort(news.begin(), news.end(), ByPosition);
        std::stable_sort(olds.begin(), olds.end(), ByPosition);
        size_t first = 0; // the old lines before it have gone out
        auto row = [&](TTextDiffItem *n, TTextDiffItem *o) {
            rowsNew.push_back(n ? n : Filler());
            rowsOld.push_back(o ? o : Filler());
        };
        // The search starts at the first old line not yet put out, so a line already placed is not
        // found again.
        auto at = [&](int position) {
            return size_t(
                std::lower_bound(olds.begin() + std::ptrdiff_t(first), olds.end(), position,
                                 [](const TTextDiffItem *o, int p) { return o->Position < p; }) -
                olds.begin());
        };
        for (TTextDiffItem *n : news) {
            if (!n->m_matched) {
                const size_t k = at(n->Position);
                if (k == olds.size() || olds[k]->Position != n->Position) {
                    row(n, nullptr);
                    continue;
                }
                // The new line goes beside the first waiting old line, not the one at its own
                // position. With old 4, 5 and 6 waiting and new 6 unmatched, the rows are new 6
                // with old 4, then old 5 and old 6 each against a filler.
                row(n, olds[first]);
                for (size_t i = first + 1; i <= k; ++i)
                    row(nullptr, olds[i]);
                first = k + 1;
                continue;
            }
            size_t k = at(n->Partner->Position);
            // After Align several old lines can share a position, so the partner itself is looked
            // for among them.
            while (k < olds.size() && olds[k]->Position == n->Partner->Position &&
                   olds[k] != n->Partner)
                ++k;
            // The partner may already have gone out beside an unmatched new line; this line then
            // stands alone.
            if (k == olds.size() || olds[k] != n->Partner) {
                row(n, nullptr);
                continue;
            }
            for (size_t i = first; i < k; ++i)
                row(nullptr, olds[i]);
            // A pair linked after the exact pass can still have equal text; it uses up the old
            // line without making a row.
            if (n->Text != n->Partner->Text)
                row(n, n->Partner);
            first = k + 1;
        }
        for (size_t i = first; i < olds.size(); ++i)
            row(nullptr, olds[i]);
        for (TTextDiffItem *n : rowsNew)
            outNew.m_items.push_back(std::move(m_pool[size_t(n->m_slot)]));
        for (TTextDiffItem *o : rowsOld)
            outOld.m_items.push_back(std::move(m_pool[size_t(o->m_slot)]));
    }

    TTextDiffList &m_owner;
    std::vector<std::unique_ptr<TTextDiffItem>> m_pool;
    std::vector<TTextDiffItem *> m_allNew, m_allOld; // in their order of input
    std::vector<TTextDiffItem *> m_new, m_old;       // remaining
};

void TTextDiffList::Compare(TTextDiffList &newLines, TTextDiffList &oldLines, TTextDiffList &outNew,
                            TTextDiffList &outOld)
{
    // The outputs are emptied before the inputs are read, so they must be different lists. The
    // comparison object ends with its statement and frees the lines that no row took.
    outNew.Clear();
    outOld.Clear();
    TComparison(*this, newLines, oldLines).Run(outNew, outOld);
    // Output lines point at partners that went with the working lists.
    for (auto *list : {&outNew, &outOld})
        for (auto &item : list->m_items)
            item->Partner = nullptr;
}

// ------------------------------------------------------------------ blocks and lines

std::unique_ptr<TTextDiffItem> TDiffNList::NewItem() const
{
    return std::make_unique<TDiffNItem>();
}

void TDiffNList::MakeKey(TTextDiffItem &item, int level)
{
    TTextDiffList::MakeKey(item, level);
    if (item.Trimmed.isEmpty())
        return;
    const auto &n = static_cast<const TDiffNItem &>(item);
    if (level == 1)
        item.Key = Hex(item.Crc, 4) + Hex(unsigned(n.Paragraph), 3) + Hex(unsigned(n.LineNo), 3);
    else if (level == kLastLevel)
        item.Key = Hex(unsigned(n.Paragraph), 3) + Hex(unsigned(n.LineNo), 3);
}

void TDiffNList::InitItem(TTextDiffItem &item)
{
    TTextDiffList::InitItem(item);
    auto &n = static_cast<TDiffNItem &>(item);
    n.Data = nullptr;
    n.Paragraph = -1;
    n.LineNo = -1;
}

// The counter and the line number also advance over blank lines that PrepareLine drops. Lines "a",
// "" and "b" from counter 5 leave items at 5 and 7 and the counter at 8.
void TDiffNList::AddLines(const TRowItem *data, const QStringList &lines, int &counter,
                          int paragraph)
{
    for (int i = 0; i < lines.size(); ++i) {
        auto item = std::make_unique<TDiffNItem>();
        item->Position = counter++;
        item->Text = lines.at(i);
        item->Data = data;
        item->Paragraph = paragraph;
        item->LineNo = i;
        PrepareLine(std::move(item));
    }
}

void TDiffNList::CompareToText(TDiffNList &newLines, TDiffNList &oldLines, QStringList &strings)
{
    TDiffNList outNew, outOld;
    Compare(newLines, oldLines, outNew, outOld);
    SideBySide(strings, outNew, outOld);
}

void TDiffNList::SideBySide(QStringList &strings, const TDiffNList &outNew,
                            const TDiffNList &outOld)
{
    strings.clear();
    auto side = [](const TDiffNList &list, int i) -> QString {
        if (i >= list.Count() || list.GetItem(i)->IsFiller())
            return QString();
        const TDiffNItem &item = *list.GetItem(i);
        // The prefix takes 11 bytes while block and line have at most three digits; with 60 bytes
        // of text that makes the 71 of the left column.
        return QString::asprintf(" %3d/%3d : ", item.Paragraph + 1, item.LineNo + 1) +
               LeftBytes(item.Text, 60);
    };
    const int rows = std::max(outNew.Count(), outOld.Count());
    // An empty left side still becomes 71 blanks, which keeps the separator in its column.
    for (int i = 0; i < rows; ++i)
        strings << FitBytes(side(outNew, i), 71) + QStringLiteral(" ｜ ") + side(outOld, i);
}

} // namespace zq::calcsheets
