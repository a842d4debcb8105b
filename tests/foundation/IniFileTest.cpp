/*
 * Runs the INI reader and writer, and the settings, help address and manual lookup that depend on
 * files beside the program, against real files in temporary folders. Plain tests hand TIniFile a
 * path; those on the fixture redirect the program path, write files there and watch what reaches
 * the URL opener. The opener and program path outlive a single test, so the fixture restores one
 * and clears the other afterwards. Files are written as raw bytes, which makes encoding and line
 * ends part of what is checked.
 */
#include "foundation/IniFile.h"
#include "ZqTest.h"
#include "foundation/Cp932.h"
#include "foundation/PDFManual.h"
#include "foundation/SystemServices.h"
#include "foundation/ZQResource.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace zq;

namespace {

// Replaces whatever the file held, which lets a test change its settings midway. A failed open
// ends only this helper; the calling test is marked failed but runs on.
void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Points the program at a folder of its own and records what would be opened.
class InstallationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Only the path matters: no program file is created. Its folder is where the tests expect
        // INI and HELP files to be found.
        SetProgramFilePath(m_dir.filePath(QStringLiteral("zqmain")));
        // The returned opener is kept for TearDown. The lambda captures this, so it must not stay
        // installed once the fixture is gone.
        m_previous = SetUrlOpener([this](const QUrl &url) {
            m_opened << url;
            return true;
        });
    }
    void TearDown() override
    {
        SetUrlOpener(m_previous);
        SetProgramFilePath(QString());
    }
    QString Path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
    QList<QUrl> m_opened;
    TUrlOpener m_previous;
};

} // namespace

TEST(IniFile, Cp932AndUtf8WithJapaneseSections)
{
    QTemporaryDir dir;
    // The text packs in the awkward cases: spaces around the equals sign, quotes, a trailing
    // blank, a repeated key, two hexadecimal forms and a value that is no number.
    const QString text = QStringLiteral(
        "; 設定ファイル\r\n[設定]\r\n名前 = \"ＭＳ 明朝\" \r\n件数=0x10\r\n件数=99\r\n"
        "[SETTING]\r\nZQDLOCK=0\r\nBAD=abc\r\nHEX=$1F\r\n");
    const QString cp932 = dir.filePath(QStringLiteral("a.ini"));
    const QString utf8 = dir.filePath(QStringLiteral("b.ini"));
    WriteFile(cp932, Cp932Encode(text));
    // The three leading bytes are the UTF-8 byte order mark; the CP932 file has no mark, yet both
    // must read alike.
    WriteFile(utf8, QByteArray("\xEF\xBB\xBF") + text.toUtf8());
    for (const QString &file : {cp932, utf8}) {
        SCOPED_TRACE(file.toStdString());
        TIniFile ini(file);
        EXPECT_TRUE(ini.SectionExists(QStringLiteral("設定")));
        EXPECT_EQ(ini.ReadString(QStringLiteral("設定"), QStringLiteral("名前"), QString()),
                  u"ＭＳ 明朝");
        // Of two equal keys the first wins, so 0x10 = 16 is returned and not 99; the section
        // listing below names the key once.
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("設定"), QStringLiteral("件数"), 0), 16);
        EXPECT_EQ(ini.ReadSection(QStringLiteral("設定")),
                  QStringList({QStringLiteral("名前"), QStringLiteral("件数")}));
        // Section and key match regardless of case, and the stored 0 beats the default of true.
        EXPECT_FALSE(ini.ReadBool(QStringLiteral("setting"), QStringLiteral("zqdlock"), true));
        // Text that is no number falls back to the caller's default, while $1F is read as 31.
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("SETTING"), QStringLiteral("BAD"), 5), 5);
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("SETTING"), QStringLiteral("HEX"), 0), 31);
        EXPECT_EQ(
            ini.ReadString(QStringLiteral("SETTING"), QStringLiteral("NONE"), QStringLiteral("d")),
            u"d");
        EXPECT_FALSE(ini.ValueExists(QStringLiteral("無い"), QStringLiteral("名前")));
    }
    // A file that does not exist behaves like an empty one and yields defaults.
    TIniFile missing(dir.filePath(QStringLiteral("none.ini")));
    EXPECT_TRUE(missing.ReadBool(QStringLiteral("SETTING"), QStringLiteral("ZQDLOCK"), true));
}

TEST_F(InstallationTest, IniFileNameAndLockSwitch)
{
    EXPECT_EQ(GetIniFileName(QStringLiteral("ABC")), Path(QStringLiteral("ABC.ini")));
    EXPECT_TRUE(ReadDesignLockSwitch()); // no file at all
    // With the upper-case name as the only file present, its lock switch is honoured.
    WriteFile(Path(QStringLiteral("ZQMAIN.ini")), "[SETTING]\nZQDLOCK=0\n");
    EXPECT_FALSE(ReadDesignLockSwitch());
    // The lower-case file now takes over completely. It has no ZQDLOCK, so the switch returns to
    // its default of true, although ZQMAIN.ini was written with 0.
    WriteFile(Path(QStringLiteral("zqmain.ini")), "[SETTING]\nIGNOREMINIMIZED=1\n");
    EXPECT_EQ(GetIniFileName(QStringLiteral("ABC")), Path(QStringLiteral("zqmain.ini")));
    EXPECT_TRUE(ReadDesignLockSwitch());
}

TEST_F(InstallationTest, HelpAddressOpensOnlyWebPagesAndFiles)
{
    struct Case
    {
        // Blanks around the address are trimmed, and one inside it is accepted. The scheme
        // decides: http, https and file open, while other schemes, a bare path and an all-blank
        // value do not.
        const char *helpUrl;
        bool opens;
    } cases[] = {{"https://help.example/zq", true},
                 {"  http://help.example/a b ", true},
                 {"file:///usr/share/doc/zq/index.html", true},
                 {"javascript:alert(1)", false},
                 {"/usr/bin/xterm", false},
                 {"smb://server/share", false},
                 {"   ", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.helpUrl);
        m_opened.clear();
        // Rewritten for each case, so the setting has to be read again on every call.
        WriteFile(Path(QStringLiteral("zqmain.ini")),
                  QByteArray("[SETTING]\nHELPURL=") + c.helpUrl + "\n");
        EXPECT_EQ(OpenHelpURL(), c.opens);
        EXPECT_EQ(m_opened.size(), c.opens ? 1 : 0);
    }
    WriteFile(Path(QStringLiteral("zqmain.ini")), "[SETTING]\nHELPURL=https://help.example/zq\n");
    m_opened.clear();
    OpenHelpURL();
    ASSERT_EQ(m_opened.size(), 1);
    EXPECT_EQ(m_opened.front(), QUrl(QStringLiteral("https://help.example/zq")));
}

TEST_F(InstallationTest, ManualOpensAtTheTopicPage)
{
    CreateSharedObjects(false);
    QDir().mkpath(Path(QStringLiteral("HELP")));
    const QString index = Path(QStringLiteral("HELP/PDFMANUAL.IDX"));
    WriteFile(
        index,
        "<?xml version=\"1.0\"?><ROOT>"
        "<pdf id=\"CVS00\"><filename>calc.pdf</filename><pageno>12</pageno></pdf>"
        "<pdf id=\"ZQMANUAL\"><filename>manual.pdf</filename><pageno>1</pageno></pdf></ROOT>");
    // The index is loaded, then prepared, before any lookup. The PDF files themselves are never
    // created, so ShowManual succeeds without them.
    PDFManual()->Load(index);
    PDFManual()->Prepare();

    EXPECT_TRUE(ShowManual(QStringLiteral("CVS00")));
    ASSERT_EQ(m_opened.size(), 1);
    EXPECT_EQ(m_opened.back().toLocalFile(), Path(QStringLiteral("HELP/calc.pdf")));
    EXPECT_EQ(m_opened.back().fragment(), u"page=12");
    // An id missing from the index falls back to the ZQMANUAL entry.
    EXPECT_TRUE(ShowManual(QStringLiteral("UNKNOWN")));
    EXPECT_EQ(m_opened.back().toLocalFile(), Path(QStringLiteral("HELP/manual.pdf")));

    PDFManual()->Clear();
    // With the index empty there is no fallback either: the call returns false and the opener is
    // not reached, so the count stays at 2.
    EXPECT_FALSE(ShowManual(QStringLiteral("CVS00")));
    EXPECT_EQ(m_opened.size(), 2);
}

TEST(IniFile, WritingKeepsEncodingLayoutAndOtherLines)
{
    QTemporaryDir dir;
    const QString head =
        QStringLiteral("; 設定ファイル\r\n[設定]\r\n名前 = ＭＳ 明朝\r\n\r\n[notify]\r\n");
    const QString cp932 = dir.filePath(QStringLiteral("a.ini"));
    const QString utf8 = dir.filePath(QStringLiteral("b.ini"));
    WriteFile(cp932, Cp932Encode(head + QStringLiteral("LAST=2024/01/01\r\n")));
    WriteFile(utf8,
              QByteArray("\xEF\xBB\xBF") + (head + QStringLiteral("LAST=2024/01/01\r\n")).toUtf8());
    // LAST is replaced in place, NEWS goes to the end of its section, and the new section follows
    // at the end of the file. The existing [notify] keeps its spelling although the writes say
    // NOTIFY.
    const QString expected = head + QStringLiteral("LAST=2024/05/10\r\nNEWS=2024/05/10 09:30\r\n"
                                                   "[設定２]\r\n件数=3\r\n");
    for (const QString &file : {cp932, utf8}) {
        TIniFile ini(file);
        ini.WriteString(QStringLiteral("NOTIFY"), QStringLiteral("LAST"),
                        QStringLiteral("2024/05/10"));
        ini.WriteString(QStringLiteral("NOTIFY"), QStringLiteral("NEWS"),
                        QStringLiteral("2024/05/10 09:30"));
        ini.WriteString(QStringLiteral("設定２"), QStringLiteral("件数"), QStringLiteral("3"));
        EXPECT_EQ(ini.ReadString(QStringLiteral("notify"), QStringLiteral("news"), QString()),
                  QStringLiteral("2024/05/10 09:30"));
        // Read while ini is still alive, which shows that WriteString has stored the change by the
        // time it returns.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        if (file == cp932)
            EXPECT_EQ(bytes, Cp932Encode(expected));
        else
            EXPECT_EQ(bytes, QByteArray(QByteArray("\xEF\xBB\xBF") + expected.toUtf8()));
        EXPECT_EQ(
            TIniFile(file).ReadString(QStringLiteral("設定"), QStringLiteral("名前"), QString()),
            QStringLiteral("ＭＳ 明朝"));
    }

    // A character CP932 lacks is refused before the file is touched; a new file is made.
    EXPECT_THROW(TIniFile(cp932).WriteString(QStringLiteral("NOTIFY"), QStringLiteral("LAST"),
                                             QStringLiteral("\U0001F600")),
                 EZQError);
    QFile f(cp932);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The refused write must leave the earlier contents intact byte for byte.
    EXPECT_EQ(f.readAll(), Cp932Encode(expected));
    const QString fresh = dir.filePath(QStringLiteral("new.ini"));
    TIniFile(fresh).WriteString(QStringLiteral("NOTIFY"), QStringLiteral("LAST"),
                                QStringLiteral("x"));
    EXPECT_EQ(
        TIniFile(fresh).ReadString(QStringLiteral("NOTIFY"), QStringLiteral("LAST"), QString()),
        QStringLiteral("x"));
    // A missing file is created, but a missing folder is not: that raises EZQError.
    EXPECT_THROW(TIniFile(dir.filePath(QStringLiteral("no/such/dir.ini")))
                     .WriteString(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")),
                 EZQError);
}
