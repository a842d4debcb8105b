/*
 * Turns a list of fields into one CSV record and back, and reads or writes single fields as typed
 * values. SetCSVText and IsOpenRecord share Parse, which either fills the list or only tells
 * whether the text stops inside a quoted field. The typed readers go through Field, so a missing
 * field and an empty one both give the caller's default. The typed writers turn their value into
 * text and leave the placing to WriteString.
 */
#include "LibCSV.h"

#include "LibList.h"
#include "LibNumber.h"

namespace zq {

namespace {

// Blanks and control characters call for quotes too, because Parse skips blanks before a plain
// field and ends the field at a control character.
bool NeedsQuotes(const QString &field)
{
    for (QChar c : field) {
        const char16_t u = c.unicode();
        if (u <= 0x20 || u == u'"' || u == u',')
            return true;
    }
    return false;
}

bool IsControlOrBlank(QChar c)
{
    return c.unicode() >= 0x01 && c.unicode() <= 0x20;
}

} // namespace

QString TCSVList::GetCSVText() const
{
    // A lone empty field is written as two quotes; as empty text it would read back as no field at
    // all.
    if (size() == 1 && at(0).isEmpty())
        return QStringLiteral("\"\"");
    QString out;
    for (qsizetype i = 0; i < size(); ++i) {
        if (i > 0)
            out += u',';
        const QString &field = at(i);
        if (m_alwaysQuote || NeedsQuotes(field)) {
            QString quoted = field;
            quoted.replace(u'"', QStringLiteral("\"\""));
            out += u'"' + quoted + u'"';
        } else {
            out += field;
        }
    }
    return out;
}

void TCSVList::SetCSVText(const QString &Text)
{
    clear();
    Parse(Text, this);
}

bool TCSVList::IsOpenRecord(const QString &Text)
{
    return Parse(Text, nullptr);
}

bool TCSVList::Parse(const QString &Text, QStringList *out)
{
    // A zero character ends the record, as the end of the text does.
    const qsizetype zero = Text.indexOf(QChar(0));
    const QStringView t = QStringView(Text).left(zero < 0 ? Text.size() : zero);
    qsizetype i = 0;
    const qsizetype n = t.size();
    auto skipBlanks = [&] {
        while (i < n && IsControlOrBlank(t[i]))
            ++i;
    };
    skipBlanks();
    while (i < n) {
        QString field;
        if (t[i] == u'"') {
            ++i;
            bool closed = false;
            while (i < n) {
                if (t[i] == u'"') {
                    if (i + 1 < n && t[i + 1] == u'"') {
                        field += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                field += t[i++];
            }
            // Text that simply runs out leaves the record open, and the partial field is still
            // delivered. A field cut by a zero character counts as finished.
            if (!closed && zero < 0) {
                if (out)
                    out->append(field);
                return true;
            }
        } else {
            const qsizetype start = i;
            // A space inside a plain field is kept, so "a b, c" gives "a b" and "c".
            while (i < n && t[i].unicode() >= 0x20 && t[i] != u',')
                ++i;
            field = t.mid(start, i - start).toString();
        }
        if (out)
            out->append(field);
        skipBlanks();
        // The comma is optional here: text right after a closing quote starts the next field.
        if (i < n && t[i] == u',') {
            ++i;
            skipBlanks();
        }
    }
    return false;
}

// The pointer refers to the list's own element, so it must not be kept across a change of the
// list.
const QString *TCSVList::Field(int Index) const
{
    if (Index < 0 || Index >= size() || at(Index).isEmpty())
        return nullptr;
    return &at(Index);
}

QString TCSVList::ReadString(int Index, const QString &Default) const
{
    const QString *f = Field(Index);
    return f ? *f : Default;
}

// The default stands in only for a missing or empty field; text without a number gives 0.
int32_t TCSVList::ReadInteger(int Index, int32_t Default) const
{
    const QString *f = Field(Index);
    return f ? StrToIntSafe(*f) : Default;
}

Extended TCSVList::ReadFloat(int Index, Extended Default) const
{
    const QString *f = Field(Index);
    return f ? StrToFloatSafe(*f) : Default;
}

bool TCSVList::ReadBool(int Index, bool Default) const
{
    const QString *f = Field(Index);
    return f ? StrToIntSafe(*f) != 0 : Default;
}

void TCSVList::WriteString(int Index, const QString &Value)
{
    if (Index < 0)
        throw EListError(Index);
    if (Index < size()) {
        replace(Index, Value);
        return;
    }
    // Writing index 4 into a list of two fields first appends empty fields 2 and 3, so the value
    // lands at 4.
    while (size() < Index)
        append(QString());
    append(Value);
}

void TCSVList::WriteInteger(int Index, int64_t Value)
{
    WriteString(Index, IntToPlainStr(Value));
}

void TCSVList::WriteFloat(int Index, Extended Value)
{
    WriteString(Index, FloatToPlainStr(Value));
}

void TCSVList::WriteBool(int Index, bool Value)
{
    WriteString(Index, Value ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace zq
