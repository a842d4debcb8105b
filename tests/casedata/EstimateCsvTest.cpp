// The CSV estimate exports: both layouts into the estimate document, the recognition of a
// layout by its header lines, and the project attributes taken from the document.
#include "EstimateDocDump.h"
#include "ZqTest.h"
#include "casedata/EstimateDoc.h"
#include "database/RowBuffers.h"
#include "foundation/Clock.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zq;

namespace {

QString U(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Writes sample files into a temporary directory and records the messages shown, so that a test
// can check both the document read and whether the user was told anything.
class EstimateCsvTest : public ::testing::Test
{
protected:
    // A CSV file in CP932, as the estimating system writes it.
    QString Csv(const char *name, const char *utf8Lines)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        // EXPECT is used because an ASSERT cannot stand in a function that returns a value. The
        // file is closed when f goes out of scope, so the content is complete before a reader
        // opens the path.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        QStringEncoder enc("windows-31j");
        f.write(enc.encode(U(utf8Lines)));
        return path;
    }
    // Lists the items as name and level, with one dot in front for each step of nesting.
    QStringList Items(TXMLTag &doc) { return zqtest::EstimateItems(doc); }
    QString Header(TXMLTag &doc, const char *name) { return zqtest::EstimateHeader(doc, name); }
    QTemporaryDir dir;
    zqtest::MessageScript messages;
};

// Two header lines, the heading that identifies the layout, then the rows. The sixth field is the
// level: 4 for 土砂掘削. A row of level 6 leaves the first seven fields empty and starts with its name
// in the eighth, followed later by code, date and pairs of question and answer.
const char *const kLayout1 =
    "工事名,県道改良工事,,事業区分,,道路改良,,工期　自,令和6年4月1日\r\n"
    "工事地名,八王子市,,工事区分,,道路改良工事,,工期　至,2024年10月31日\r\n"
    "工事区分・工種・種別・細別・メモ等,規格,単位,数量,,,,施工名称（レベル６）\r\n"
    "直接工事費,,式,1,1,1,1\r\n"
    "道路改良,,式,1,,1\r\n"
    "　道路土工,,式,1,,2\r\n"
    "掘削工,,式,1,,3\r\n"
    "　土砂掘削,ＢＨ０.８,m3,1200,1,4\r\n"
    ",,,,,,,掘削,m3,,昼間,WC123456789-AB,2024年4月1日,J01 土質,砂質土,J02 施工,,J03\r\n"
    "工事費計,,式,1,1,1,1\r\n";

} // namespace

TEST_F(EstimateCsvTest, FirstLayoutNestsTheBreakdownAndSkipsCostRows)
{
    TXMLTag doc;
    ASSERT_TRUE(ReadEstimateCSV1(Csv("a.csv", kLayout1), doc));
    EXPECT_EQ(Header(doc, "工事名"), U("県道改良工事"));
    EXPECT_EQ(Header(doc, "工事区分"), U("道路改良工事"));
    EXPECT_EQ(Header(doc, "工期至"), QStringLiteral("20241031"));
    // The rows 直接工事費 and 工事費計 are missing although they have level 1 like 道路改良. The ideographic
    // blanks in front of names are gone, and level 6 hangs directly below level 4.
    EXPECT_EQ(Items(doc),
              U("道路改良/1,.道路土工/2,..掘削工/3,...土砂掘削/4,....掘削/6").split(u','));

    TXMLNode *body = doc.GetNode(doc.FindRoot(), {U("体系ブロック")});
    // The path counts nesting, not levels: five elements lead through levels 1, 2, 3 and 4 to the
    // item of level 6.
    TXMLNode *work = doc.GetNode(body, {U("体系"), U("体系"), U("体系"), U("体系"), U("体系")});
    ASSERT_TRUE(work);
    // Only the first ten characters of WC123456789-AB are kept, so the last digit goes as well as
    // the suffix.
    EXPECT_EQ(doc.ReadString(work, U("コード")), QStringLiteral("WC12345678"));
    EXPECT_EQ(doc.ReadString(work, U("歩掛適用年月")), QStringLiteral("20240401"));
    EXPECT_EQ(doc.ReadString(work, U("施工条件")), U("昼間"));
    // A pair without answer and the last, unpaired field are left out.
    EXPECT_EQ(doc.CountNodes(work, U("J条件")), 1);
    TXMLNode *j = doc.GetNode(work, {U("J条件")});
    EXPECT_EQ(doc.ReadString(j, U("設問")), QStringLiteral("J01"));
    EXPECT_EQ(doc.ReadString(j, U("設問名")), U("土質"));
    EXPECT_EQ(doc.ReadString(j, U("回答名")), U("砂質土"));
    EXPECT_TRUE(messages->shown.empty());
}

TEST_F(EstimateCsvTest, AFileWithoutTheFirstLayoutsHeadingIsReadAsTheSecond)
{
    const QString path =
        Csv("b.csv", "工事名,河川護岸工事,,,,,\r\n"
                     "工事地名,多摩川,,,,,\r\n"
                     "事業区分,河川改修,,,,,\r\n"
                     "工期　自,2024/04/01,,,,,\r\n"
                     "レベル,名称,規格(レベル５),単位,数量,単位数量,施工名称(レベル６),単位\r\n"
                     "1,直接工事費,,式,1,,,\r\n"
                     "1,護岸,,式,1,,,\r\n"
                     "4,ブロック積,間知,m2,300,10,,\r\n"
                     "6,,,,,,ブロック据付,m2\r\n");
    TXMLTag doc;
    // The first reader refuses the file by its return value and shows nothing; the general reader
    // then goes on to the second layout.
    EXPECT_FALSE(ReadEstimateCSV1(path, doc));
    ReadEstimateCSV(path, doc);
    EXPECT_TRUE(messages->shown.empty());
    EXPECT_EQ(Header(doc, "工事名"), U("河川護岸工事"));
    EXPECT_EQ(Header(doc, "工期自"), QStringLiteral("20240401"));
    // The level comes from the first column here. ブロック積 of level 4 stands beside 護岸 of level 1,
    // with no level 2 or 3 between them, and only ブロック据付 is nested.
    EXPECT_EQ(Items(doc), U("護岸/1,ブロック積/4,.ブロック据付/6").split(u','));

    // Neither heading is found in this file, and only then is an error shown, once.
    TXMLTag none;
    ReadEstimateCSV(Csv("c.csv", "何か,別の,データ\r\n"), none);
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_EQ(messages->shown[0].caption, U("エラー"));
}

TEST_F(EstimateCsvTest, FileKindsAndDates)
{
    // 1 is a CSV file and 2 a workbook, whatever the case of the extension. Any other extension
    // gives 0 and a message that ends with the path in brackets.
    EXPECT_EQ(GetEstimateFileKind(QStringLiteral("/x/a.CSV")), 1);
    EXPECT_EQ(GetEstimateFileKind(QStringLiteral("/x/a.xls")), 2);
    EXPECT_EQ(GetEstimateFileKind(QStringLiteral("/x/a.Xlsx")), 2);
    EXPECT_TRUE(messages->shown.empty());
    EXPECT_EQ(GetEstimateFileKind(QStringLiteral("/x/a.txt")), 0);
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_TRUE(messages->shown[0].text.endsWith(QStringLiteral("[/x/a.txt]")));

    // Blanks and an asterisk used as padding before a digit are accepted. An impossible month, an
    // empty field or plain words give an empty date instead of a wrong one.
    const std::pair<const char *, const char *> dates[] = {{"2024年4月1日", "20240401"},
                                                           {"2024/ 4/ 1", "20240401"},
                                                           {"2024/4/*1", "20240401"},
                                                           {"2024年13月1日", ""},
                                                           {"", ""},
                                                           {"未定", ""}};
    for (auto [text, ymd] : dates)
        EXPECT_EQ(EstimateCsvDate(U(text)), QString::fromLatin1(ymd)) << text;
}

TEST_F(EstimateCsvTest, ProjectAttributesComeFromTheHeader)
{
    SetClock([] { return QDateTime(QDate(2025, 6, 10), QTime(14, 5)); });
    TXMLTag doc;
    TEstimateDocWriter w(doc);
    w.SetHeader(U("工事名"), U("県道改良工事"));
    w.SetHeader(U("工期自"), QStringLiteral("20240403"));
    w.SetHeader(U("工期至"), QStringLiteral("20240401"));
    w.SetHeader(U("変更回数"), QStringLiteral("2"));
    // Each of the two dates occurs twice, so the count alone does not decide between them.
    for (const char *ym : {"20240301", "20240401", "20240301", "20240401"}) {
        TXMLNode *e = w.AddItem(4);
        w.Put(doc.AddNode(e, {U("体系")}), U("歩掛適用年月"), QString::fromLatin1(ym));
    }
    TMemATW rec;
    const QString file = dir.filePath(QStringLiteral("見積.csv"));
    FillProjectAttributes(file, doc, rec);
    // Reset before the first ASSERT, since a failing one leaves the test at once and would keep
    // the fixed clock for the tests after it.
    SetClock({});
    ASSERT_EQ(rec.Count(), 1);
    // Both helpers look a field up by name and hold rec by reference, so after the second fill
    // below they read the new values.
    auto s = [&](const char *f) { return rec.GetString(rec.IndexOfField(QString::fromLatin1(f))); };
    auto i = [&](const char *f) {
        return rec.GetInteger(rec.IndexOfField(QString::fromLatin1(f)));
    };
    EXPECT_EQ(s("KOJINAME"), U("県道改良工事"));
    // The period counts both its first and last day: the same day twice gives 1, as checked at the
    // end. From the 3rd back to the 1st are three days, with a minus sign for the reversed order.
    EXPECT_EQ(i("KOJIKOKI"), -3);                            // start two days after the end
    EXPECT_EQ(s("KOJIPLANYMD"), QStringLiteral("20240401")); // a tie: the later one
    EXPECT_EQ(s("KOJIBUGAKYMD"), QStringLiteral("20240401"));
    EXPECT_EQ(i("KOJIUPCOUNT"), 2);
    EXPECT_EQ(s("JICHITAICODE"), QStringLiteral("99999"));
    EXPECT_EQ(s("KOJIMAKEYMD"), QStringLiteral("20250610"));
    EXPECT_EQ(s("KOJIMAKEHHMM"), QStringLiteral("1405"));
    EXPECT_EQ(i("PRODUCT"), 10);
    const TXMLTag *settings = rec.GetXML(rec.IndexOfField(QStringLiteral("KOJISANSIKI")));
    ASSERT_TRUE(settings);
    TXMLNode *env = settings->GetNode(settings->FindRoot(), {QStringLiteral("%blenv")});
    EXPECT_EQ(settings->ReadString(env, QStringLiteral("%sekrenfilename")), U("見積.csv"));
    // The directory is stored apart from the file name and ends with a slash.
    EXPECT_EQ(settings->ReadString(env, QStringLiteral("%sekrenfilepath")), dir.path() + u'/');

    TXMLTag same;
    TEstimateDocWriter w2(same);
    w2.SetHeader(U("工期自"), QStringLiteral("20240401"));
    w2.SetHeader(U("工期至"), QStringLiteral("20240401"));
    FillProjectAttributes(file, same, rec);
    EXPECT_EQ(i("KOJIKOKI"), 1);
    EXPECT_EQ(s("KOJIPLANYMD"), QStringLiteral("20240401")); // no 歩掛適用年月: the start
}
