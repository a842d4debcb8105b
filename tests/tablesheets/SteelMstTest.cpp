// Reading the steel master file: which lines each list keeps, their fields and their order.
#include "ZqTest.h"

#include "foundation/Cp932.h"
#include "foundation/TextFile.h"
#include "tablesheets/SteelMst.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zq;

namespace {

// Gives each test an empty directory of its own under the test root; the lists are pointed at the
// directory and find STEELMST.CSV in it themselves.
class SteelMst : public testing::Test
{
protected:
    QTemporaryDir dir{zqtest::TempRoot() + QStringLiteral("/steel-XXXXXX")};

    // Encodes as CP932, the code page in which the lists read the file. The assertion leaves this
    // helper alone, so after a failed open the calling test goes on without a file.
    void Write(const QString &text)
    {
        QFile file(dir.filePath(QStringLiteral("STEELMST.CSV")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Cp932Encode(text));
    }
};

// The SD and H lines are dropped, SE and SR stay. Within SE the order is that of the names as
// text, D10, D13, D6, although the numeric keys 10, 13 and 6 would put D6 first. The short line
// "SE,D6" is kept with an empty mass, hence the two blanks in its row.
TEST_F(SteelMst, RebarListKeepsBarKindsSortedWithNumericKeys)
{
    Write(QStringLiteral("SE,D13,,,0.995\r\nSD,D10,,,0.560\r\nSR,9,,,0.499\r\nSE,D10,,,0.560\r\n"
                         "SE,D6\r\nH,100,100,6,17.2\r\n"));
    TKKLst list;
    list.LoadFrom(dir.path());
    QStringList rows;
    for (const auto &row : list)
        rows << QStringLiteral("%1 %2 %3 %4")
                    .arg(row->Kind, row->Name, row->Mass)
                    .arg(double(row->Key));
    EXPECT_EQ(rows,
              QStringList({QStringLiteral("SE D10 0.560 10"), QStringLiteral("SE D13 0.995 13"),
                           QStringLiteral("SE D6  6"), QStringLiteral("SR 9 0.499 9")}));
    EXPECT_EQ(list.FindMass(QStringLiteral("D13")), QStringLiteral("0.995"));
    EXPECT_EQ(list.FindMass(QStringLiteral("9")), QStringLiteral("0.499"));
    // A name that is not in the list gives no mass at all, which differs from the empty mass of a
    // short line.
    EXPECT_FALSE(list.FindMass(QStringLiteral("D16")));
}

// The blank line becomes a row of five empty fields and sorts first. Sizes are ordered as text, so
// 100 comes before 75 in the second dimension. The file uses lone LF ends here, CR LF in the rebar
// test.
TEST_F(SteelMst, SteelListKeepsEveryLineInTextOrder)
{
    Write(QStringLiteral("H,100,75,6,12.9\nH,100,100,6,17.2\n\n溝形,150,75,6.5,18.6\nL\n"));
    TZZLst list;
    list.LoadFrom(dir.path());
    QStringList rows;
    for (const auto &row : list)
        rows << QStringList({row->Kind, row->Dim1, row->Dim2, row->Dim3, row->Mass}).join(u'|');
    EXPECT_EQ(rows, QStringList({QStringLiteral("||||"), QStringLiteral("H|100|100|6|17.2"),
                                 QStringLiteral("H|100|75|6|12.9"), QStringLiteral("L||||"),
                                 QStringLiteral("溝形|150|75|6.5|18.6")}));
    // The size is split into its dimensions before the search, so "×", "*" and the full-width "＊"
    // all work between them. A size with two dimensions does not find a row with three, as the
    // last check shows.
    const TZZObj *row = list.FindSection(QStringLiteral("H"), QStringLiteral("100×75×6"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->Mass, u"12.9");
    EXPECT_EQ(double(row->Key2), 75.0);
    EXPECT_EQ(list.FindSection(QStringLiteral("溝形"), QStringLiteral("150*75＊6.5"))->Mass,
              u"18.6");
    EXPECT_FALSE(list.FindSection(QStringLiteral("H"), QStringLiteral("100x75")));
}

TEST_F(SteelMst, MissingFileLeavesTheListsAndUnreadableFileIsReportedByName)
{
    TKKLst rebar;
    // A row put in by hand, so that a load that cleared the list before finding no file would be
    // noticed.
    rebar.Add(std::make_unique<TKKObj>(
        TKKObj{QStringLiteral("SE"), QStringLiteral("D10"), QStringLiteral("0.560"), 10}));
    rebar.LoadFrom(dir.path());
    EXPECT_EQ(rebar.Count(), 1);

    // A directory of that name exists but cannot be opened as a file, which separates the
    // unreadable file from the missing one above.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("STEELMST.CSV")));
    TZZLst steel;
    try {
        steel.LoadFrom(dir.path());
        FAIL() << "no error";
    } catch (const EFileError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("STEELMST.CSV"))) << e.what();
    }
}

} // namespace
