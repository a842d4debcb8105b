// Tag text: the line form of a TXMLTag tree in which the database keeps every XML memo.
#include "XMLTag.h"

#include <QSet>

namespace zq {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// Opens a block inside a block of the same name: a plain opener there only re-enters the open
// block, so nesting would be lost on reading.
const QString kNestedOpener = QStringLiteral("%%");

// Membership in a set of ASCII names.
bool In(const QString &s, std::initializer_list<const char *> set)
{
    for (const char *m : set)
        if (s == QLatin1String(m))
            return true;
    return false;
}

bool IsBlockName(const QString &t)
{
    if (t.startsWith(QLatin1String("%bl")) && t != QLatin1String("%blckline"))
        return true;
    if (t.startsWith(QLatin1String("%sp_tank_")))
        return true;
    if (In(t, {"%entry_tank_t", "%grp_uti_b", "%sheetform", "%sheetattr", "%sheetdata",
               "%sheetlink", "%colsattr", "%rowsattr", "%cellattr", "%celldata", "%seko", "%skh",
               "%skb", "%utt", "%att", "%lvl", "%case"}))
        return true;
    return false; // "%sheet" is a block where the reader opens one (see TextWriter::Open)
}

bool IsEqualsBlock(const QString &t)
{
    return In(t,
              {"%blseko", "%bldays", "%seko", "%sheet", "%skb", "%lvl", "%case", "%sp_tank_uwk_e"});
}

const char *const kIndexedPrefixes[] = {
    "%list_",     "%cols_",     "%rows_",       "%cell_",       "%listfoot_",  "%colsfoot_",
    "%rowsfoot_", "%cellfoot_", "%colsize_",    "%rowsize_",    "%delcol_",    "%delrow_",
    "%margecol_", "%margerow_", "%coloutflag_", "%rowoutflag_", "%colorpalet_"};

bool HasIndexedPrefix(const QString &t)
{
    for (const char *p : kIndexedPrefixes)
        if (t.startsWith(QLatin1String(p)))
            return true;
    return false;
}

// Splits at CR LF, a lone CR or a lone LF.
QStringList SplitBreaks(const QString &v)
{
    QStringList parts;
    qsizetype start = 0;
    const qsizetype n = v.size();
    const QChar *p = v.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i].unicode();
        if (c != '\r' && c != '\n')
            continue;
        parts << v.mid(start, i - start);
        if (c == '\r' && i + 1 < n && p[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    parts << v.mid(start);
    return parts;
}

// Block openers whose value the reader takes as the block's own text.
bool ReadsBlockValue(const QString &t)
{
    return (t.startsWith(QLatin1String("%bl")) && t != QLatin1String("%blckline")) ||
           t.startsWith(QLatin1String("%sp_tank_")) ||
           In(t, {"%seko", "%skh", "%skb", "%utt", "%att", "%lvl", "%case"});
}

// The element the reader has open when it reads e's line: rows are no blocks of their own.
const TXMLNode *ReadingParent(const TXMLNode *e)
{
    const TXMLNode *p = e->ParentNode();
    while (p->ParentNode() && p->ParentNode()->IsElement() &&
           (p->Name() == QLatin1String("line") || p->Name() == QLatin1String("mtdata")))
        p = p->ParentNode();
    return p;
}

bool HasElementChild(const TXMLNode *e)
{
    for (const TXMLNode *c = e->FirstChild(); c; c = c->NextSibling())
        if (c->IsElement())
            return true;
    return false;
}

// The first text the writer would put on a line (indentation line feeds are skipped).
const TXMLNode *FirstText(const TXMLNode *e)
{
    for (const TXMLNode *c = e->FirstChild(); c; c = c->NextSibling())
        if (c->IsText() && !c->Value().isEmpty() && c->Value() != QLatin1String("\n"))
            return c;
    return nullptr;
}

class TextWriter
{
public:
    TextWriter(const QString &rootName, QStringList &lines)
        : m_root(rootName)
        , m_lines(lines)
    {
    }

    // Depth-first in document order with a stack of its own, so that no depth of tree can
    // exhaust the call stack.
    void Write(const TXMLNode *top)
    {
        struct Frame
        {
            QString tag; // what the element passes to its children
            const TXMLNode *next;
            const TXMLNode *written; // the text already on the element's line
        };
        std::vector<Frame> stack;
        auto enter = [&](const TXMLNode *e, const QString &parentTag) {
            const TLine line = Open(e, parentTag);
            // The value goes on the element's own line, wherever its text stands among
            // the children; otherwise it would be glued to the line of a child.
            const TXMLNode *text = line.value ? FirstText(e) : nullptr;
            if (text)
                Text(text->Value());
            stack.push_back({line.tag, e->FirstChild(), text});
        };
        enter(top, QString());
        while (!stack.empty()) {
            const TXMLNode *c = stack.back().next;
            if (!c) {
                if (!stack.back().tag.isEmpty())
                    m_lines << QLatin1Char('/') + stack.back().tag;
                stack.pop_back();
                continue;
            }
            stack.back().next = c->NextSibling();
            if (c->IsElement())
                enter(c, stack.back().tag);
            else if (c->IsText() && c != stack.back().written)
                Text(c->Value());
        }
    }

private:
    struct TLine
    {
        QString tag; // what the element passes to its children
        bool value;  // the line ends in "=" and takes the element's text
    };

    // Writes the element's own line, if any.
    TLine Open(const TXMLNode *e, const QString &parentTag)
    {
        const QString &n = e->Name();
        const QString t = QLatin1Char('%') + n;
        if (n == m_root || n == QLatin1String("line") || n == QLatin1String("mtdata")) {
            if (n == QLatin1String("line") && parentTag == QLatin1String("%lvl"))
                m_lines << QString();
            return {QString(), false};
        }
        if (IsBlockName(t)) {
            // A block that holds a text the reader takes from its opener gets "=", or the
            // text would be glued to its name.
            const bool equals = IsEqualsBlock(t) || (FirstText(e) && ReadsBlockValue(t));
            if (!equals && ReadingParent(e)->Name() == n) {
                m_lines << kNestedOpener + n;
                return {t, false};
            }
            m_lines << (equals ? t + QLatin1Char('=') : t);
            return {t, equals};
        }
        if (t == QLatin1String("%sheet") &&
            !ReadingParent(e)->Name().startsWith(QLatin1String("sheet"))) {
            m_lines << t + QLatin1Char('='); // read back as a block wherever it stands
            return {t, true};
        }
        if (t.startsWith(QLatin1String("%kbsum_"))) {
            m_lines << QLatin1String("%kbsum=") + t.mid(t.indexOf(QLatin1Char('_')) + 1)
                                                      .replace(QLatin1Char('-'), QLatin1Char(','));
            return {QStringLiteral("%kbsum"), false};
        }
        if (t == QLatin1String("%txt") || t == QLatin1String("%dsp")) {
            m_lines << t;
            return {t, false};
        }
        if (HasElementChild(e) && !FirstText(e)) {
            // An unknown block: written as one, so that its children stay inside it when the
            // text is read again (an item line cannot hold them).
            m_lines << (ReadingParent(e)->Name() == n ? kNestedOpener + n : t);
            return {t, false};
        }
        QString line = t;
        if (HasIndexedPrefix(t)) {
            const qsizetype u = t.indexOf(QLatin1Char('_'));
            line = t.left(u) + QLatin1Char('[') +
                   t.mid(u + 1).replace(QLatin1Char('-'), QLatin1Char(',')) + QLatin1Char(']');
        } else if (t.startsWith(QLatin1String("%ColorPalette"))) {
            line = n;
        } else if (t != QLatin1String("%sheet") &&
                   ((parentTag == QLatin1String("%bltpna") && t.size() == 4 &&
                     (t[1] == QLatin1Char('A') || t[1] == QLatin1Char('S') ||
                      t[1] == QLatin1Char('C'))) ||
                    In(parentTag, {"%sheetattr", "%sheetdata", "%sheetlink"}))) {
            line = n;
        }
        m_lines << line + QLatin1Char('=');
        return {QString(), true};
    }

    void Text(const QString &v)
    {
        if (v == QLatin1String("\n") || m_lines.isEmpty())
            return;
        const QString &last = m_lines.last();
        QStringList parts = SplitBreaks(v);
        if (last == QLatin1String("%txt") || last == QLatin1String("%dsp")) {
            if (v.isEmpty())
                return;
            if (parts.size() > 1 && parts.last().isEmpty())
                parts.removeLast(); // the text's closing line break ends its last line
            m_lines << parts;
            return;
        }
        m_lines.last() += parts.first();
        m_lines << parts.mid(1);
    }

    const QString &m_root;
    QStringList &m_lines;
};

bool SplitLine(const QString &line, QString &name, QString &value)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return false;
    name = line.left(eq);
    value = line.mid(eq + 1);
    return true;
}

bool EndsRow(const QString &v)
{
    static const QSet<QString> ends = {QStringLiteral("全体図"), QStringLiteral("詳細図"),
                                       QStringLiteral("参照図"), QStringLiteral("算　式"),
                                       QStringLiteral("計算書"), QStringLiteral("改　頁")};
    return v.isEmpty() || ends.contains(v);
}

// Counts the child elements of each name that the reader made, so that "first child of
// that name" needs no scan of blocks that hold thousands of rows when there is none.
class ChildIndex
{
public:
    TXMLNode *First(TXMLNode *parent, const QString &name)
    {
        if (m_counts.value(Key(parent, name)) == 0)
            return nullptr;
        return parent->FirstChildElement(name);
    }
    TXMLNode *Append(TXMLNode *parent, const QString &name)
    {
        ++m_counts[Key(parent, name)];
        return parent->AppendChild(TXMLNode::NewElement(name));
    }
    TXMLNode *Force(TXMLNode *parent, const QString &name)
    {
        TXMLNode *e = First(parent, name);
        return e ? e : Append(parent, name);
    }
    void Move(TXMLNode *e, TXMLNode *to)
    {
        --m_counts[Key(e->ParentNode(), e->Name())];
        ++m_counts[Key(to, e->Name())];
        to->AppendChild(e->Detach());
    }

private:
    using KeyType = std::pair<const TXMLNode *, QString>;
    static KeyType Key(const TXMLNode *parent, const QString &name) { return {parent, name}; }
    QHash<KeyType, int> m_counts;
};

// Sets the element's first text child, or gives it one.
TXMLNode *SetText(TXMLNode *e, const QString &value)
{
    for (TXMLNode *c = e->FirstChild(); c; c = c->NextSibling())
        if (c->IsText()) {
            c->SetValue(value);
            return e;
        }
    e->AppendChild(TXMLNode::NewText(value));
    return e;
}

} // namespace

QString TXMLTag::GetTagText() const
{
    QStringList lines;
    SaveTagLines(lines);
    QString text;
    for (const QString &l : lines)
        text += l + kCrLf;
    return text;
}

void TXMLTag::SaveTagLines(QStringList &List) const
{
    List.clear();
    TreeToTagText(List);
}

void TXMLTag::TreeToTagText(QStringList &Lines) const
{
    TextWriter w(m_rootName, Lines);
    for (const TXMLNode *n = m_doc->FirstChild(); n; n = n->NextSibling())
        if (n->IsElement())
            w.Write(n);
}

void TXMLTag::SetTagText(const QString &Text)
{
    QStringList lines = SplitBreaks(Text);
    if (lines.last().isEmpty())
        lines.removeLast(); // a closing line break makes no empty last line
    LoadTagLines(lines);
}

int TXMLTag::LoadTagLines(const QStringList &List)
{
    TagTextToTree(List);
    return CountNodes(FindRoot());
}

void TXMLTag::TagTextToTree(const QStringList &Lines)
{
    TXMLNode *root = NewDocument();
    TXMLNode *C = root;
    std::vector<TXMLNode *> stack{root};
    std::vector<TXMLNode *> pending;
    std::vector<TXMLNode *> rows;

    auto addPending = [&pending](TXMLNode *e) {
        if (std::find(pending.begin(), pending.end(), e) == pending.end())
            pending.push_back(e);
    };
    ChildIndex index;
    auto moveInto = [&pending, &index](TXMLNode *row) {
        for (TXMLNode *e : pending)
            index.Move(e, row);
        pending.clear();
    };
    auto open = [&](TXMLNode *e) {
        C = e;
        stack.push_back(e);
        pending.clear();
    };
    auto newChild = [&index](TXMLNode *parent, const QString &name) {
        return index.Append(parent, name);
    };

    const qsizetype count = Lines.size();
    for (qsizetype i = 0; i < count; ++i) {
        const QString &L = Lines[i];
        QString name, value;
        if (!SplitLine(L, name, value)) {
            // ---- bare line
            if (L == QLatin1String("%txt") || L == QLatin1String("%dsp")) {
                const QString closer = QLatin1Char('/') + L;
                QString text;
                bool any = false;
                qsizetype j = i + 1;
                for (; j < count && Lines[j] != closer; ++j) {
                    text += Lines[j] + kCrLf;
                    any = true;
                }
                i = j; // resume after the closer
                TXMLNode *e = index.Force(C, NormalizeName(L));
                if (any)
                    SetText(e, text);
                addPending(e);
                if (L == QLatin1String("%txt")) {
                    TXMLNode *row = newChild(C, QStringLiteral("line"));
                    moveInto(row);
                    rows.push_back(row);
                } else if (!rows.empty()) {
                    moveInto(rows.back());
                }
                continue;
            }
            const QString n = NormalizeName(L);
            if (n.isEmpty())
                continue;
            if (L.startsWith(kNestedOpener)) {
                open(newChild(C, n));
            } else if (L.startsWith(QLatin1Char('%'))) {
                if (C->Name() == n) {
                    pending.clear();
                    continue;
                }
                const bool alwaysNew =
                    In(L, {"%bll4mod_data", "%blsp_roumudata", "%blsp_zairyodata",
                           "%blsp_shijyodata", "%blsp_kikaidata", "%blst_jyoken"});
                TXMLNode *e = alwaysNew ? nullptr : index.First(C, n);
                open(e ? e : newChild(C, n));
            } else if (L.startsWith(QLatin1Char('/'))) {
                if (stack.size() > 1)
                    stack.pop_back();
                C = stack.back();
                pending.clear(); // items of a closed block never move into rows outside it
            }
            continue;
        }

        // ---- line with a name
        qsizetype lead = 0;
        while (lead < name.size() && name[lead].unicode() <= 0x20)
            ++lead;
        name = name.mid(lead);

        if (In(name, {"%seko", "%skh", "%skb", "%utt", "%att", "%lvl", "%case"}) ||
            (name == QLatin1String("%sheet") && !C->Name().startsWith(QLatin1String("sheet")))) {
            TXMLNode *e = newChild(C, NormalizeName(name));
            e->AppendChild(TXMLNode::NewText(value));
            open(e);
            if (name == QLatin1String("%lvl")) {
                qsizetype j = i + 1;
                for (; j < count && Lines[j] != QLatin1String("/%lvl"); ++j) {
                    QString rn, rv;
                    if (SplitLine(Lines[j], rn, rv) && rn == QLatin1String("%alt"))
                        SetText(index.Force(e, QStringLiteral("alt")), rv);
                    else
                        newChild(e, QStringLiteral("line"))
                            ->AppendChild(TXMLNode::NewText(Lines[j]));
                }
                i = j - 1; // the closer is read as an ordinary line next
            }
            continue;
        }
        if (name == QLatin1String("%kbsum")) {
            open(newChild(C, QStringLiteral("kbsum_") + value));
            continue;
        }
        if (C->Name() == QLatin1String("blmtmeisai") && name.startsWith(QLatin1String("%mt"))) {
            if (name == QLatin1String("%mtlvl"))
                rows.push_back(newChild(C, QStringLiteral("mtdata")));
            if (!rows.empty())
                SetText(index.Force(rows.back(), NormalizeName(name)), value);
            continue;
        }
        if ((name.startsWith(QLatin1String("%bl")) && name != QLatin1String("%blckline")) ||
            name.startsWith(QLatin1String("%sp_tank_"))) {
            const QString n = NormalizeName(name);
            if (C->Name() == n) {
                SetText(C, value);
            } else if (In(name, {"%blseko", "%bldays", "%seko", "%sp_tank_uwk_e"})) {
                TXMLNode *e = newChild(C, n);
                e->AppendChild(TXMLNode::NewText(value));
                stack.push_back(C = e);
            } else {
                stack.push_back(C = SetText(index.Force(C, n), value));
            }
            pending.clear();
            continue;
        }

        // ---- item
        if (name == QLatin1String("%fnm") || name.startsWith(QLatin1String("%cell["))) {
            const bool fnm = name == QLatin1String("%fnm");
            qsizetype j = i + 1;
            for (; j < count; ++j) {
                const QString &next = Lines[j];
                if (next.startsWith(QLatin1Char('%')) || next.startsWith(QLatin1String("/%"))) {
                    if (!fnm)
                        break;
                    QString nn, nv;
                    const QString head = SplitLine(next, nn, nv) ? nn : next;
                    if (IsXmlNmtokens(NormalizeName(head, QStringLiteral("/%"))))
                        break;
                }
                value += kCrLf + next;
            }
            i = j - 1;
        }
        if (const qsizetype b = name.indexOf(QLatin1Char('[')); b >= 0) {
            QString inside = name.mid(b + 1);
            inside.remove(QLatin1Char('['))
                .remove(QLatin1Char(']'))
                .replace(QLatin1Char(','), QLatin1Char('-'));
            name = name.left(b) + QLatin1Char('_') + inside;
        }
        const QString itemName = NormalizeName(name);
        if (itemName.isEmpty())
            continue; // no element can carry an empty name
        const bool alwaysNew =
            In(name, {"%cllvar", "%claval", "%clbval", "%clcval", "%cldval", "%clval", "%xlvar",
                      "%atc", "%st_roumusch", "%par", "%lnk", "%hrest", "%hholi"});
        TXMLNode *e = SetText(alwaysNew ? newChild(C, itemName) : index.Force(C, itemName), value);
        addPending(e);
        const QString &en = e->Name();
        if (In(en, {"per", "unt", "zcd", "numb", "changerate", "userate", "alt", "eda",
                    "seki_kou_bunrui", "seki_taikeck", "inp_plannum", "mcal", "keta", "cmcal",
                    "cketa"}) ||
            (C->Name() == QLatin1String("blvar") &&
             In(en, {"cllvar", "claval", "clbval", "clcval", "cldval", "clval", "xlvar"})))
            pending.clear();
        if (en == QLatin1String("typ") && EndsRow(value))
            moveInto(newChild(C, QStringLiteral("line")));
    }
}

} // namespace zq
