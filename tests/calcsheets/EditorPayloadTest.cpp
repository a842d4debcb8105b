/*
 * Checks the XML payload that carries editor lines and embedded figures, by writing it, turning it
 * into bytes and reading it back. A line has a type and either text or a figure, and a figure is
 * stored as its content plus a record of size, angle, flags and trims. The tests fix the names and
 * the order of the stored fields as well as the values read back, and the defaults used when parts
 * are absent.
 */
#include "calcsheets/EditorPayload.h"
#include "PictureBytes.h"
#include "ZqTest.h"
#include "calcsheets/CalcBlock.h"
#include "calcsheets/Payloads.h"
#include "controls/OleContent.h"
#include "foundation/XMLNode.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

using namespace zq;
using namespace zq::calcsheets;
using namespace Qt::StringLiterals;

namespace {

} // namespace

TEST(EditorPayload, LinesRoundTripWithTheirTypesAndText)
{
    TXMLTag out;
    out.ForceRoot();
    SetPayloadText(out, AddPayloadLine(out, 2), QStringLiteral("a = 1\nb = a * 2"));
    // A line without text or figure must survive too, as it is told apart by its type alone.
    AddPayloadLine(out, 7);
    const QByteArray bytes = out.SaveToBytes();
    EXPECT_TRUE(bytes.startsWith("PXML"));

    TXMLTag in;
    LoadPayload(bytes, in);
    const auto lines = PayloadLines(in);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(PayloadLineType(in, lines[0]), 2);
    // Line breaks come back as carriage return and line feed although the text was given with line
    // feeds only.
    EXPECT_EQ(PayloadLineText(in, lines[0]), QStringLiteral("a = 1\r\nb = a * 2"));
    EXPECT_EQ(PayloadLineType(in, lines[1]), 7);
    EXPECT_FALSE(HasOleFigure(in, lines[1]));
}

TEST(EditorPayload, FigureRecordRoundTripsValueForValue)
{
    TOLEContent source;
    source.LoadFromStreamEx(SavePoleStream(zqtest::BmpBytes(40, 20), true), 2);
    TOLEInfo &info = source.GetInfo();
    info.Normalize();
    info.SetSize(0, 3.25L);
    info.SetSize(1, 1.5L);
    info.SetAngle(90);
    // These three flags differ from the defaults wherever the record has to prove itself:
    // HoldAspect and PrnAutoSize default to true, so a lost field would show up as true again.
    info.HoldAspect = false;
    info.RefOriginal = true;
    info.PrnAutoSize = false;
    // The index runs left, top, right, bottom, while the record stores left, right, top, bottom.
    // With four different values a swap shows: index 1 must come out as CropTop=0.2 and index 2 as
    // CropRight=0.3.
    info.SetTrim(0, 0.1L);
    info.SetTrim(1, 0.2L);
    info.SetTrim(2, 0.3L);
    info.SetTrim(3, 0.45L);

    TXMLTag doc;
    TXMLNode *line = AddPayloadLine(doc, 6);
    WriteOleFigure(doc, line, source);
    // The order of the children as stored.
    QStringList names;
    // Nodes that are not elements are skipped, so only the named fields and their order count.
    for (TXMLNode *n = line->FirstChild(); n; n = n->NextSibling())
        if (n->IsElement())
            names << n->Name();
    EXPECT_EQ(names, (QStringList{QStringLiteral("OLETYPE"), QStringLiteral("OLEBIN"),
                                  QStringLiteral("OLEINFO")}));
    TXMLNode *record = doc.FindNode(line, {QStringLiteral("OLEINFO")});
    QStringList fields;
    for (TXMLNode *n = record->FirstChild(); n; n = n->NextSibling())
        if (n->IsElement())
            fields << n->Name() + QLatin1Char('=') + doc.ReadString(n, QString());
    EXPECT_EQ(fields, (QStringList{u"FigWidth=3.25"_s, u"FigHeight=1.5"_s, u"FigAngle=90"_s,
                                   u"HoldAspect=0"_s, u"RefOriginal=1"_s, u"PrnAutoSize=0"_s,
                                   u"CropLeft=0.1"_s, u"CropRight=0.3"_s, u"CropTop=0.2"_s,
                                   u"CropBottom=0.45"_s}));
    // The stored type is 1 although the content kind in the container is 2, so the two numbers
    // must not be compared directly. Reading the payload gives kind 2 again.
    EXPECT_EQ(doc.ReadString(line, QStringLiteral("OLETYPE")), QStringLiteral("1"));

    // Through the payload bytes and back into another container.
    TXMLTag back;
    LoadPayload(doc.SaveToBytes(), back);
    TOLEContent target;
    ReadOleFigure(back, PayloadLines(back)[0], target);
    EXPECT_EQ(target.GetContentKind(), 2);
    EXPECT_EQ(target.Raw(), source.Raw());
    TOLEInfo &read = target.GetInfo();
    EXPECT_EQ(read.GetSize(0), 3.25L);
    EXPECT_EQ(read.GetSize(1), 1.5L);
    EXPECT_EQ(read.GetAngle(), 90);
    EXPECT_FALSE(read.HoldAspect);
    EXPECT_TRUE(read.RefOriginal);
    EXPECT_FALSE(read.PrnAutoSize);
    // Compared without tolerance: 0.1 has no exact binary form, so the stored text must be read
    // back in long double precision to equal 0.1L.
    EXPECT_EQ(read.GetTrim(0), 0.1L);
    EXPECT_EQ(read.GetTrim(1), 0.2L);
    EXPECT_EQ(read.GetTrim(2), 0.3L);
    EXPECT_EQ(read.GetTrim(3), 0.45L);
}

TEST(EditorPayload, AbsentFieldsTakeTheirDefaults)
{
    TOLEContent source;
    source.LoadFromStreamEx(SavePoleStream(zqtest::BmpBytes(96, 48), true), 2);
    TXMLTag doc;
    TXMLNode *line = AddPayloadLine(doc, 5);
    WriteOleFigure(doc, line, source);
    // Only the content is left.
    doc.DeleteNode(line, {QStringLiteral("OLEINFO")});
    TOLEContent target;
    ReadOleFigure(doc, line, target);
    TOLEInfo &info = target.GetInfo();
    // The size comes from the picture (96 x 48 pixels at 96 per inch).
    EXPECT_NEAR(double(info.GetSize(0)), 2.54, 1e-9);
    EXPECT_NEAR(double(info.GetSize(1)), 1.27, 1e-9);
    EXPECT_EQ(info.GetAngle(), 0);
    EXPECT_TRUE(info.HoldAspect);
    EXPECT_TRUE(info.RefOriginal);
    EXPECT_TRUE(info.PrnAutoSize);
    EXPECT_EQ(info.GetTrim(3), 0);

    // No "OLEBIN": an object without content.
    TXMLTag empty;
    // Reading such a line is allowed and leaves the container empty.
    TXMLNode *bare = AddPayloadLine(empty, 4);
    TOLEContent fresh;
    ReadOleFigure(empty, bare, fresh);
    EXPECT_EQ(fresh.GetContentKind(), 0);
}
