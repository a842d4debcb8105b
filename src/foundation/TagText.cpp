// Tag text: the line form of a TXMLTag tree in which the database keeps every XML memo.
#include "XMLTag.h"

#include <QSet>

namespace zq {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Membership in a set of ASCII names.
bool In(const QString &s, std::initializer_list<const char *> set)
{
    for (const char *m : set)
        if (s == QLatin1String(m))
            return true;
    return false;
}

bool IsBlockName(const QString &t, const QString &parentTag)
{
    if (t.startsWith(QLatin1String("%bl")) && t != QLatin1String("%blckline"))
        return true;
    if (t.startsWith(QLatin1String("%sp_tank_")))
        return true;
    if (In(t, {"%entry_tank_t", "%grp_uti_b", "%sheetform", "%sheetattr", "%sheetdata",
               "%sheetlink", "%colsattr", "%rowsattr", "%cellattr", "%celldata", "%seko", "%skh",
               "%skb", "%utt", "%att", "%lvl", "%case"}))
        return true;
    return t == QLatin1String("%sheet") && parentTag.isEmpty();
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

class TextWriter
{
public:
    TextWriter(const QString &rootName, QStringList &lines)
        : m_root(rootName)
        , m_lines(lines)
    {
    }

    void Element(const TXMLNode *e, const QString &parentTag)
    {
        const QString &n = e->Name();
        const QString t = QLatin1Char('%') + n;
        QString tag;
        if (n == m_root || n == QLatin1String("line") || n == QLatin1String("mtdata")) {
            if (n == QLatin1String("line") && parentTag == QLatin1String("%lvl"))
                m_lines << QString();
        } else if (IsBlockName(t, parentTag)) {
            m_lines << (IsEqualsBlock(t) ? t + QLatin1Char('=') : t);
            tag = t;
        } else if (t.startsWith(QLatin1String("%kbsum_"))) {
            m_lines << QLatin1String("%kbsum=") + t.mid(t.indexOf(QLatin1Char('_')) + 1)
                                                      .replace(QLatin1Char('-'), QLatin1Char(','));
            tag = QStringLiteral("%kbsum");
        } else if (t == QLatin1String("%txt") || t == QLatin1String("%dsp")) {
            m_lines << t;
            tag = t;
        } else {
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
        }
        for (const TXMLNode *c = e->FirstChild(); c; c = c->NextSibling()) {
            if (c->IsElement())
                Element(c, tag);
            else if (c->IsText())
                Text(c->Value());
        }
        if (!tag.isEmpty())
            m_lines << QLatin1Char('/') + tag;
    }

private:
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
            w.Element(n, QString());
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
            if (L.startsWith(QLatin1Char('%'))) {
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
