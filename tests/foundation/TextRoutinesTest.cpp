// CRC keys, log lines, date texts of edit boxes, and the number and station texts users type.
#include "ZqTest.h"
#include "foundation/Clock.h"
#include "foundation/Cp932.h"
#include "foundation/DateUtil.h"
#include "foundation/Digest.h"
#include "foundation/StationText.h"
#include "foundation/TextFile.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace zq;

namespace {
QString U(const char *s)
{
    return QString::fromUtf8(s);
}

// Keeps the remembered station symbol of one test from leaking into the next.
struct SymbolGuard
{
    // Takes the symbol a test wants to start from. The destructor sets "No." and not the symbol
    // found before, so every guarded test ends in the program's starting state.
    explicit SymbolGuard(const QString &start) { SetStationSymbol(start); }
    ~SymbolGuard() { SetStationSymbol(QStringLiteral("No.")); }
};
} // namespace

TEST(TextCrc16, MatchesTheArcCheckWithItsBytesExchanged)
{
    struct Case
    {
        const char *text;
        quint16 crc;
    };
    // CRC-16/ARC gives 0xBB3D for the usual check text "123456789"; the value wanted here is
    // 0x3DBB, the same two bytes exchanged. Empty text gives 0.
    const Case cases[] = {
        {"", 0x0000},
        {"123456789", 0x3DBB},
        {"abc", 0x3897},
        {"A", 0xC030},
        // The CP932 bytes 0x82 0xA0, not the UTF-16 or UTF-8 ones.
        {"あ", 0x60D8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TextCrc16(U(c.text)), c.crc);
    }
}

TEST(LogLines, StampOnlyWhatHasText)
{
    // A fixed clock makes the stamp predictable, and its one-digit parts show that each is padded
    // to two digits.
    SetClock([] { return QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)); });
    EXPECT_EQ(FormatLogLine(U("保存しました")), U("[2024-03-05 07:08:09] 保存しました"));
    EXPECT_EQ(FormatLogLine(QString()), QString());

    // The flag asks for a stamp: true stamps the line and false adds it as it stands. An empty
    // line is still added when a stamp is asked for, but stays empty.
    QStringList lines;
    AddLogLine(lines, U("開始"), true);
    AddLogLine(lines, QString(), true);
    AddLogLine(lines, U("そのまま"), false);
    // The lines got their stamps when they were added, so the fixed clock can go before they are
    // compared. Left in place, it would reach into later tests.
    SetClock({});
    EXPECT_EQ(lines, QStringList({U("[2024-03-05 07:08:09] 開始"), QString(), U("そのまま")}));

    const QString file = QDir(zqtest::TempRoot()).filePath(QStringLiteral("DifLog.txt"));
    // The file is appended to, so lines left by an earlier run would stand before the expected
    // ones.
    QFile::remove(file);
    ASSERT_TRUE(AppendLogFile(file, {U("一行目")}));
    ASSERT_TRUE(AppendLogFile(file, {U("二行目"), U("三行目")}));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The second call adds behind the first. The file holds CP932 text, with CR LF after the last
    // line too.
    EXPECT_EQ(Cp932Decode(f.readAll()), U("一行目\r\n二行目\r\n三行目\r\n"));
    // Missing folders are not made; the failure comes back as false.
    EXPECT_FALSE(
        AppendLogFile(zqtest::TempRoot() + QStringLiteral("/no/such/folder/x.log"), {U("x")}));
}

TEST(DateTexts, SlashYmdCutsWithoutChecking)
{
    EXPECT_EQ(SlashYmd(QStringLiteral("20240315")), QStringLiteral("2024/03/15"));
    // The cut is by place, after four and six characters, so letters get slashes as digits do.
    // Empty text stays empty and does not become "//".
    EXPECT_EQ(SlashYmd(QStringLiteral("ABCDEFGH")), QStringLiteral("ABCD/EF/GH"));
    EXPECT_EQ(SlashYmd(QString()), QString());
}

TEST(DateTexts, EditBoxesHoldSlashedDatesAndStoreEightDigits)
{
    struct Case
    {
        const char *box, *ymd;
    };
    // Short months and days are padded and a missing day becomes the first. A day the calendar
    // lacks, such as 30 February, gives empty text and does not roll over into March.
    const Case toYmd[] = {
        {"2024/03/15", "20240315"},
        {"2024/3/5", "20240305"},
        {"2024年3月5日", "20240305"},
        {"2024/03", "20240301"},
        {"", ""},
        {"あいう", ""},
        {"2024/02/30", ""},
    };
    for (const Case &c : toYmd) {
        SCOPED_TRACE(c.box);
        EXPECT_EQ(DateEditToYmd(U(c.box)), U(c.ymd));
    }
    EXPECT_EQ(YmdToDateEdit(QStringLiteral("20240315")), QStringLiteral("2024/03/15"));
    EXPECT_EQ(YmdToDateEdit(QString()), QString());
}

TEST(NumberTexts, FullWidthInputBecomesNumbers)
{
    struct Case
    {
        const char *text, *station, *ifNumber, *number;
    };
    // The three routines differ in how much they change. For "ＮＯ．１＾５" the station text gets
    // half-width digits and point and "～" for the caret but keeps its letters; HalfWidthIfNumber
    // leaves the whole text alone, as it is no number; NormalizeNumText keeps the digits and the
    // point, .15, and gives "0.15". Text without digits gives "0" there.
    const Case cases[] = {
        {"１２３。５", "123.5", "123.5", "123.5"},
        {"１，２３４。５", "1，234.5", "1,234.5", "1234.5"},
        {"ＮＯ．１＾５", "ＮＯ.1～5", "ＮＯ．１＾５", "0.15"},
        {"－１２", "-12", "-12", "-12"},
        {"No.1^2", "No.1～2", "No.1^2", "0.12"},
        {"あ", "あ", "あ", "0"},
        {"", "", "", "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NormalizeStationText(U(c.text)), U(c.station));
        EXPECT_EQ(HalfWidthIfNumber(U(c.text)), U(c.ifNumber));
        EXPECT_EQ(NormalizeNumText(U(c.text)), U(c.number));
    }
    EXPECT_EQ(FixDecimalPoint(U("1。2。3")), U("1.2.3"));
    // The minus sign that input methods type for the full-width minus is a station sign too.
    EXPECT_EQ(NormalizeStationText(U("No.−１")), U("No.-1"));
}

TEST(StationSymbols, BarePartsTakeTheRememberedSymbol)
{
    struct Case
    {
        const char *remembered, *text;
        int caret;
        const char *completed;
        int movedCaret;
        const char *rememberedAfter;
    };
    // Bare parts take the symbol of the first part, or the remembered one if the first part is
    // bare too. In "No.1～X2～-3" the last part gets "No." and not the X before it, and X is not
    // remembered. An empty first part empties the whole result and leaves the caret alone.
    const Case cases[] = {
        {"No.", "No.1～5", 6, "No.1～No.5", 9, "No."},
        {"No.", "A1～2+5", 6, "A1～A2+5", 7, "A"},
        {"BP.", "3～4", 3, "BP.3～BP.4", 9, "BP."},
        // A caret inside the first part moves by the symbols inserted before it only.
        {"BP.", "3～4", 1, "BP.3～BP.4", 4, "BP."},
        {"No.", "No.1～", 5, "No.1～", 5, "No."},
        {"No.", "No.1～X2～-3", 2, "No.1～X2～No.-3", 2, "No."},
        {"No.", "No.1〜2", 6, "No.1～No.2", 9, "No."},
        {"No.", "～5", 2, "", 2, "No."},
        {"No.", "", 0, "", 0, "No."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Made anew for each row, so a symbol remembered by one row, such as "A", does not reach
        // the next.
        SymbolGuard guard(U(c.remembered));
        // The call moves the caret through its argument, so it gets a copy, and the call has to
        // come before the two checks below.
        int caret = c.caret;
        EXPECT_EQ(CompleteStationSymbols(U(c.text), caret), U(c.completed));
        EXPECT_EQ(caret, c.movedCaret);
        EXPECT_EQ(StationSymbol(), U(c.rememberedAfter));
    }
}

TEST(StationSymbols, TheProgramStartsWithNo)
{
    EXPECT_EQ(StationSymbol(), QStringLiteral("No."));
}

TEST(CaretMapping, ByteCaretsFollowTheCharactersBeforeThem)
{
    struct Case
    {
        int position;
        const char *before, *after;
        int mapped;
    };
    // Positions count CP932 bytes on both sides. Half-width kana take one byte, so position 2 in
    // "ｱｲｳ" is two characters, or four bytes of "アイウ". A position past the end, 9 in "abc", stops
    // at the end of the new text: three characters, six bytes.
    const Case cases[] = {
        // Two bytes of "１" then one of "2": two characters, which in the half-width text are two
        // bytes.
        {3, "１2３", "123", 2},  {2, "12", "１２", 4},    {0, "abc", "あいう", 0},
        {9, "abc", "あいう", 6}, {2, "ｱｲｳ", "アイウ", 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.before);
        EXPECT_EQ(MapSelStart(c.position, U(c.before), U(c.after)), c.mapped);
    }
}
