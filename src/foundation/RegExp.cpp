#include "RegExp.h"

#include "foundation/Cp932.h"

#include <QRegularExpression>

namespace zq {

namespace {

// Anchors as the scripting engine has them. Outside multi-line mode "$" matches only at the
// very end of the text, not also before a final line break as PCRE's does. In multi-line
// mode "^" and "$" match at every line end: LF, CR, U+2028 and U+2029 (PCRE knows LF only).
// Anchors outside a class and not escaped are rewritten accordingly.
QString ScriptAnchors(const QString &pattern, bool multiLine)
{
    static const QString kLineStart = QStringLiteral("(?<![^\\n\\r\\x{2028}\\x{2029}])");
    static const QString kLineEnd = QStringLiteral("(?![^\\n\\r\\x{2028}\\x{2029}])");
    QString out;
    out.reserve(pattern.size() + 4);
    bool inClass = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == u'\\' && i + 1 < pattern.size()) {
            out += c;
            out += pattern.at(++i);
        } else if (inClass) {
            inClass = c != u']';
            out += c;
        } else if (c == u'[') {
            inClass = true;
            out += c;
            // A "]" right after "[" or "[^" belongs to the class.
            if (i + 1 < pattern.size() && pattern.at(i + 1) == u'^')
                out += pattern.at(++i);
            if (i + 1 < pattern.size() && pattern.at(i + 1) == u']')
                out += pattern.at(++i);
        } else if (c == u'$') {
            out += multiLine ? kLineEnd : QStringLiteral("\\z");
        } else if (c == u'^' && multiLine) {
            out += kLineStart;
        } else {
            out += c;
        }
    }
    return out;
}

// A compiled pattern; a pattern the engine rejects raises with the pattern in the message.
QRegularExpression Compile(const QString &pattern, int flags)
{
    QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption;
    if (flags & reIgnoreCase)
        options |= QRegularExpression::CaseInsensitiveOption;
    QRegularExpression re(ScriptAnchors(pattern, flags & reMultiLine), options);
    if (!re.isValid())
        throw ERegExpError(QStringLiteral("検索条件：") + pattern);
    return re;
}

// Expands the $-references of a replacement for one match.
QString Expand(const QString &replacement, const QRegularExpressionMatch &m, const QString &text)
{
    QString out;
    out.reserve(replacement.size());
    const int groups = m.regularExpression().captureCount();
    for (qsizetype i = 0; i < replacement.size(); ++i) {
        const QChar c = replacement.at(i);
        if (c != u'$' || i + 1 >= replacement.size()) {
            out += c;
            continue;
        }
        const QChar n = replacement.at(i + 1);
        if (n == u'$') {
            out += u'$';
            ++i;
        } else if (n == u'&') {
            out += m.captured(0);
            ++i;
        } else if (n == u'`') {
            out += text.left(m.capturedStart(0));
            ++i;
        } else if (n == u'\'') {
            out += text.mid(m.capturedEnd(0));
            ++i;
        } else if (n.isDigit() && n != u'0') {
            // Two digits when that names an existing group, else one; a missing group stays
            // literal.
            int g = n.digitValue();
            qsizetype used = 1;
            if (i + 2 < replacement.size() && replacement.at(i + 2).isDigit()) {
                const int g2 = g * 10 + replacement.at(i + 2).digitValue();
                if (g2 <= groups) {
                    g = g2;
                    used = 2;
                }
            }
            if (g <= groups) {
                out += m.captured(g);
                i += used;
            } else {
                out += c;
            }
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

std::unique_ptr<TRegExpList> RegExpExecute(const QString &text, const QString &pattern, int flags)
{
    const QRegularExpression re = Compile(pattern, flags);
    auto list = std::make_unique<TRegExpList>();
    auto add = [&](const QRegularExpressionMatch &m) {
        const QString value = m.captured(0);
        list->Add({Cp932ByteOfIndex(text, m.capturedStart(0)), Cp932Length(value), value});
    };
    if (flags & reGlobal) {
        auto it = re.globalMatch(text);
        while (it.hasNext())
            add(it.next());
    } else {
        const QRegularExpressionMatch m = re.match(text);
        if (m.hasMatch())
            add(m);
    }
    return list;
}

bool RegExpTest(const QString &text, const QString &pattern, int flags)
{
    return Compile(pattern, flags & ~reGlobal).match(text).hasMatch();
}

QString RegExpReplace(const QString &text, const QString &pattern, const QString &replacement,
                      int flags)
{
    const QRegularExpression re = Compile(pattern, flags);
    QString out;
    qsizetype last = 0;
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(last, m.capturedStart(0) - last);
        out += Expand(replacement, m, text);
        last = m.capturedEnd(0);
        if (!(flags & reGlobal))
            break;
    }
    out += QStringView(text).mid(last);
    return out;
}

} // namespace zq
