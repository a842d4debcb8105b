// The spreadsheet program registered for .xlsx books and the file types of the Excel dialogs.
#include "output/ExcelPresence.h"
#include "ZqTest.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zq;

namespace {

TEST(ExcelFileTypes, FilterOfFile)
{
    const struct
    {
        const char *file;
        int row;
    } cases[] = {{"book.XLSX", 3}, {"data.csv", 1}, {"noext", 0}, {"  ", 0},
                 {"a.xlsm", 4},    {"old.xls", 5},  {"x.xml", 2}};
    // Addresses are compared, so the result must be the table's own row and not an equal copy.
    // Case is ignored, and a name that is blank or has no extension gives row 0.
    for (const auto &c : cases)
        EXPECT_EQ(&ExcelFilterOfFile(QString::fromUtf8(c.file)), &ExcelFilterTable()[size_t(c.row)])
            << c.file;
    EXPECT_EQ(ExcelFilterOfFile(QStringLiteral("book.xlsx")).Version, 2007);
    // The blank at the end is part of the caption.
    EXPECT_EQ(ExcelFilterTable()[2].Caption, QStringLiteral("XMLデータ (*.xml) "));
}

TEST(ExcelFileTypes, DialogListingsAndChoices)
{
    const QString xlsx = QStringLiteral("Microsoft Excel ブック (*.xlsx)");
    const QString xls = QStringLiteral("Microsoft Excel 97-2003 ブック (*.xls)");
    const QString xlsm = QStringLiteral("Microsoft Excel マクロ有効ブック (*.xlsm)");
    // A filter is a chain of caption and pattern pairs, and chosen counts these pairs from 1. An
    // extension that is among the codes narrows the list to its own pair and loses its dot and
    // upper case: .XLSM becomes xlsm. For csv, which these codes don't offer, the filter is empty
    // but the extension is kept.
    const struct
    {
        unsigned codes;
        const char *ext;
        int index;
        QString filter;
        int chosen;
        const char *defaultExt;
    } cases[] = {
        {ExcelCodes({0}), "", 5, xlsx + "|*.xlsx|" + xls + "|*.xls", 1, "xlsx"},
        {ExcelCodes({0}), "", 1, xlsx + "|*.xlsx|" + xls + "|*.xls", 2, "xls"},
        {ExcelCodes({0, 1}), ".XLSM", 0, xlsm + "|*.xlsm", 1, "xlsm"},
        {ExcelCodes({0, 1}), "", 0, xlsx + "|*.xlsx|" + xlsm + "|*.xlsm|" + xls + "|*.xls", 1,
         "xlsx"},
        {ExcelCodes({0}), "csv", 0, "", 1, "csv"},
    };
    for (const auto &c : cases) {
        const TExcelDialogSetup setup =
            ExcelDialogSetup(c.codes, QString::fromUtf8(c.ext), c.index);
        EXPECT_EQ(setup.Filter, c.filter) << c.ext << c.index;
        EXPECT_EQ(setup.FilterIndex, c.chosen) << c.ext << c.index;
        EXPECT_EQ(setup.DefaultExt, QString::fromUtf8(c.defaultExt)) << c.ext << c.index;
        // The chosen entry reads back as its row of the table.
        if (!setup.Filter.isEmpty()) {
            EXPECT_EQ(ExcelFilterOfFilter(setup.Filter, setup.FilterIndex).Extension,
                      setup.DefaultExt);
        }
    }
    // An unknown pattern, index 0 and an index past the last pair all fall back to the first row.
    EXPECT_EQ(&ExcelFilterOfFilter(QStringLiteral("x|*.x"), 1), &ExcelFilterTable().front());
    EXPECT_EQ(&ExcelFilterOfFilter(xlsx + "|*.xlsx", 0), &ExcelFilterTable().front());
    EXPECT_EQ(&ExcelFilterOfFilter(xlsx + "|*.xlsx", 3), &ExcelFilterTable().front());
    EXPECT_TRUE(IsExcel2007OrLater());
    EXPECT_FALSE(IsVersion2007OrLater(2003));
}

// A desktop of the test's own: its user folders, none of the system's.
class ExcelPresenceTest : public ::testing::Test
{
protected:
    QTemporaryDir none;
    // Read while the object is built, thus before SetUp replaces both variables.
    QByteArray savedDirs = qgetenv("XDG_DATA_DIRS"), savedConfigDirs = qgetenv("XDG_CONFIG_DIRS");
    // The user's folders don't depend on the two variables changed below, so the paths stay valid
    // for the whole test.
    const QString apps = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    const QString config = QStandardPaths::writableLocation(QStandardPaths::ConfigLocation);
    void SetUp() override
    {
        // An empty folder stands in for the system's, so programs installed on the machine can't
        // answer for .xlsx.
        qputenv("XDG_DATA_DIRS", QFile::encodeName(none.path()));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(none.path()));
        QDir().mkpath(apps);
        QDir().mkpath(config);
    }
    void TearDown() override
    {
        qputenv("XDG_DATA_DIRS", savedDirs);
        qputenv("XDG_CONFIG_DIRS", savedConfigDirs);
        // Removing a file that was never written does no harm, so this also works when a test
        // stops early.
        for (const QString &file : QStringList{apps + QStringLiteral("/calc.desktop"),
                                               apps + QStringLiteral("/sheet.desktop"),
                                               config + QStringLiteral("/mimeapps.list")})
            QFile::remove(file);
    }
    static void Write(const QString &file, const QByteArray &text)
    {
        // The file is closed on return, so its text is on disk before the next check reads it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
};

TEST_F(ExcelPresenceTest, ProgramRegisteredForXlsx)
{
    QString message, path;
    // Has to come before any entry is written: nothing is registered yet, which gives 0 and the
    // message.
    EXPECT_EQ(CheckExcel(&message), 0);
    EXPECT_EQ(message, QString::fromUtf16(kExcelMissing));
    EXPECT_FALSE(GetAssocProgram(path, QStringLiteral(".xlsx"), false, false));
    EXPECT_TRUE(path.isEmpty());

    const QByteArray mime = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
    // Registered, but the program is not installed.
    Write(apps + QStringLiteral("/calc.desktop"),
          "[Desktop Entry]\nType=Application\nName=Calc\nExec=/no/such/calc %U\nMimeType=" + mime +
              ";\n");
    // An entry alone isn't enough; the program in its Exec line must exist.
    EXPECT_EQ(CheckExcel(), 0);
    // A program that exists, chosen by the user's mimeapps.list over the other entry.
    Write(apps + QStringLiteral("/sheet.desktop"),
          "[Desktop Entry]\nType=Application\nName=Sheet\nExec=sh -c true %f\n");
    Write(config + QStringLiteral("/mimeapps.list"),
          "[Default Applications]\n" + mime + "=sheet.desktop;calc.desktop;\n");
    // The sheet entry names no file type itself. It is found through the user's list, where it
    // stands before calc.
    EXPECT_EQ(CheckExcel(), 2);
    // The extension works with or without its dot. With both flags off the path is the program's
    // full path; with both on it is the command line as registered, less the %f placeholder.
    EXPECT_TRUE(GetAssocProgram(path, QStringLiteral("xlsx"), false, false));
    EXPECT_EQ(path, QStandardPaths::findExecutable(QStringLiteral("sh")));
    EXPECT_TRUE(GetAssocProgram(path, QStringLiteral(".xlsx"), true, true));
    EXPECT_EQ(path, QStringLiteral("sh -c true"));
}

} // namespace
