/*
 * Checks how TCSVList turns fields into one line of CSV text and back, and how it reads and writes
 * typed values by field index. The tables give the text together with the fields, and the writing
 * test feeds its own output to the reader. The reader is looser than the writer, so the two are
 * not exact opposites. Another test covers a record that a line reader has cut inside a quoted
 * field.
 */
#include "foundation/LibCSV.h"
#include "ZqTest.h"
#include "foundation/LibList.h"

#include <gtest/gtest.h>

using namespace zq;

namespace {
QString U(const char *s)
{
    return QString::fromUtf8(s);
}
// Appends the texts without parsing them, so the expected fields do not depend on the reader under
// test.
TCSVList Fields(std::initializer_list<QString> fields)
{
    TCSVList l;
    for (const QString &f : fields)
        l.append(f);
    return l;
}
} // namespace

TEST(TCSVList, QuotesOnlyWhatNeedsIt)
{
    struct Case
    {
        TCSVList fields;
        bool always;
        const char *text;
    };
    // Blanks, commas, quotes and tabs force quotes, Japanese text does not. A single empty field
    // is written as two quotes, because an empty line already stands for no fields.
    const Case cases[] = {
        {Fields({U("a"), U("b c"), U("d,e"), U("f\"g")}), false, "a,\"b c\",\"d,e\",\"f\"\"g\""},
        {Fields({U("a"), U("b c"), U("d,e"), U("f\"g")}), true, "\"a\",\"b c\",\"d,e\",\"f\"\"g\""},
        {Fields({QString()}), false, "\"\""},
        {Fields({QString(), QString()}), false, ","},
        {Fields({}), false, ""},
        {Fields({U("表示"), U("a\tb"), U("ｶﾅ")}), false, "表示,\"a\tb\",ｶﾅ"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        TCSVList l = c.fields;
        l.SetAlwaysQuote(c.always);
        EXPECT_EQ(l.GetCSVText(), U(c.text));
        // and it reads back
        TCSVList back;
        back.SetCSVText(l.GetCSVText());
        // Two empty fields are written as ",", and a comma at the end of a text starts no further
        // field when read.
        if (c.fields.size() == 2 && c.fields[0].isEmpty() && c.fields[1].isEmpty()) {
            EXPECT_EQ(back.size(), 1) << "two empty fields read back as one";
        } else {
            // Compared as plain string lists, so the quoting flag plays no part.
            EXPECT_EQ(static_cast<const QStringList &>(back),
                      static_cast<const QStringList &>(c.fields));
        }
    }
}

TEST(TCSVList, ReadsRecordsWithTheReadingRules)
{
    struct Case
    {
        const char *text;
        QStringList fields;
    };
    // Blanks before a field are dropped, those after it are kept. A final comma adds nothing, but
    // a quoted empty field after it does. Text right behind a closing quote starts a new field, as
    // in the row that gives q, r and s.
    const Case cases[] = {
        {" a ,\"x\"\"y\",,z", {U("a "), U("x\"y"), QString(), U("z")}},
        {"1,2,", {U("1"), U("2")}},
        {"", {}},
        {"  ", {}},
        {",a", {QString(), U("a")}},
        {"a\tb", {U("a"), U("b")}}, // a control character separates like a comma
        {"\"open", {U("open")}},    // no closing quote: to the end
        {"\"q\"r,s", {U("q"), U("r"), U("s")}},
        {"あ, い ,\"う,え\"", {U("あ"), U("い "), U("う,え")}},
        {"a,\"\"", {U("a"), QString()}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        TCSVList l;
        // The old entry must be gone afterwards: reading replaces the fields and does not add to
        // them.
        l.append(U("old"));
        l.SetCSVText(U(c.text));
        EXPECT_EQ(static_cast<const QStringList &>(l), c.fields);
    }
}

// A line reader cuts a record at the CR LF inside a quoted field; the record is open there.
TEST(TCSVList, TellsARecordCutInsideAQuotedField)
{
    // A doubled quote inside a quoted field is a literal quote and leaves the field open; a third
    // one closes it. A quote in the middle of an unquoted field opens nothing.
    const struct
    {
        const char *text;
        bool open;
    } cases[] = {
        {"a,b", false},          {"a,\"b", true}, {"a,\"b\"\"", true}, {"a,\"b\"\"\"", false},
        {"\"\"", false},         {"\"", true},    {"a,b\"c", false},   {"\"x\",\"y", true},
        {"\"x\r\ny\",z", false}, {"", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TCSVList::IsOpenRecord(U(c.text)), c.open);
    }
    // Joined again, the record gives the field with its line break.
    TCSVList l = Fields({U("一\r\n二"), U("x")});
    const QString text = l.GetCSVText();
    // The first line break lies inside the first field, so the part before it is an opening quote
    // and one character.
    const qsizetype cut = text.indexOf(QStringLiteral("\r\n"));
    EXPECT_TRUE(TCSVList::IsOpenRecord(text.left(cut)));
    TCSVList back;
    back.SetCSVText(text);
    EXPECT_EQ(static_cast<const QStringList &>(back), static_cast<const QStringList &>(l));
}

TEST(TCSVList, TypedReadersAndWriters)
{
    TCSVList l;
    l.SetCSVText(U("abc,,12.5,-3,0"));
    // An index past the end gives the default, as a negative one does below.
    EXPECT_EQ(l.ReadInteger(5, -1), -1);
    EXPECT_EQ(l.ReadInteger(0, -1), 0);  // not a number: 0, not the default
    EXPECT_EQ(l.ReadInteger(1, -1), -1); // empty: the default
    // The fraction is cut off.
    EXPECT_EQ(l.ReadInteger(2, -1), 12);
    EXPECT_EQ(l.ReadFloat(2, -1), 12.5L);
    EXPECT_EQ(l.ReadFloat(-1, 7), 7);
    EXPECT_EQ(l.ReadString(0, U("d")), U("abc"));
    EXPECT_EQ(l.ReadString(1, U("d")), U("d"));
    // Any number but 0 would not prove much with a true default, so the defaults here are the
    // opposite of the result.
    EXPECT_TRUE(l.ReadBool(3, false));
    EXPECT_FALSE(l.ReadBool(4, true));
    EXPECT_TRUE(l.ReadBool(-1, true));

    TCSVList w;
    // Writing beyond the end first fills the gap with empty fields: index 3 in an empty list makes
    // four.
    w.WriteString(3, U("x"));
    EXPECT_EQ(static_cast<const QStringList &>(w),
              (QStringList{QString(), QString(), QString(), U("x")}));
    w.WriteString(1, U("y"));
    EXPECT_EQ(w.at(1), U("y"));
    EXPECT_EQ(w.size(), 4);
    // Writing has no default to fall back on, so a negative index throws where reading does not.
    EXPECT_THROW(w.WriteString(-1, U("z")), EListError);

    TCSVList f;
    f.WriteFloat(0, 1.5L);
    f.WriteFloat(1, 2);
    f.WriteInteger(2, -42);
    f.WriteBool(3, true);
    f.WriteBool(4, false);
    EXPECT_EQ(f.GetCSVText(), U("1.5,2,-42,1,0"));

    TCSVList c;
    // NextFieldIndex returns the current index and then moves on, so the first call gives the
    // value just set.
    c.SetFieldIndex(2);
    EXPECT_EQ(c.NextFieldIndex(), 2);
    EXPECT_EQ(c.NextFieldIndex(), 3);
    // The setter can be chained, and with no fields there is nothing to quote.
    EXPECT_EQ(TCSVList().SetAlwaysQuote(true).GetCSVText(), QString());
}
