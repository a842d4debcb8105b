#include "foundation/Digest.h"
#include "ZqTest.h"

#include <QBuffer>
#include <gtest/gtest.h>

using namespace zq;

TEST(Digest, Md5AsLowerCaseHex)
{
    EXPECT_EQ(MD5String(QString()), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_EQ(MD5String(QStringLiteral("abc")), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    // 56 bytes need a second padding block (RFC 1321 test suite value of the 62-byte text below
    // is checked too)
    const QByteArray b56(56, 'a');
    EXPECT_EQ(MD5Buffer(b56.constData(), b56.size()),
              QStringLiteral("3b0c8ac703f828b04c6c197006d17218"));
    EXPECT_EQ(
        MD5String(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789")),
        QStringLiteral("d174ab98d277d9f5a5611c2c9f419d9f"));
    // the bytes are the CP932 bytes of the text
    const QByteArray sjis("\x82\xa0", 2); // あ
    EXPECT_EQ(MD5String(QString::fromUtf8("あ")), MD5Buffer(sjis.constData(), 2));
    EXPECT_EQ(MD5Buffer("abcdef", 3), MD5String(QStringLiteral("abc")));
}

TEST(Digest, Base64EncodesFromTheStreamPosition)
{
    struct Case
    {
        const char *bytes;
        const char *text;
    };
    for (const Case c :
         {Case{"Ma", "TWE="}, Case{"Man", "TWFu"}, Case{"M", "TQ=="}, Case{"", ""}}) {
        QByteArray data = QByteArray("xx") + c.bytes;
        QBuffer buf(&data);
        buf.open(QIODevice::ReadOnly);
        buf.seek(2);
        EXPECT_EQ(EncodeBase64(buf, 100), QString::fromLatin1(c.text)) << c.bytes;
    }
    QByteArray data("Manners");
    QBuffer buf(&data);
    buf.open(QIODevice::ReadOnly);
    EXPECT_EQ(EncodeBase64(buf, 3), QStringLiteral("TWFu"));
    EXPECT_EQ(buf.pos(), 3);
}

TEST(Digest, Base64DecodesTolerantly)
{
    struct Case
    {
        const char *text;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"TWFu", "Man"},
        {"TWE=", "Ma"},
        {"TQ==", "M"},
        {"TWF", ""},                              // shorter than a group: nothing
        {"TWFuTQ", "Man"},                        // a short tail is ignored
        {"TQ==TWFu", "MMan"},                     // padding inside: that group gives one byte
        {"T!Fu", QByteArray::fromBase64("TAFu")}, // outside the alphabet: 0
        {"TW=u", "M"},                            // "=" third: one byte
        {"TW F", QByteArray::fromBase64("TWAF")}, // blanks are not skipped
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        QByteArray out("<");
        QBuffer buf(&out);
        buf.open(QIODevice::ReadWrite);
        buf.seek(1);
        EXPECT_EQ(DecodeBase64(buf, QString::fromLatin1(c.text)), c.bytes.size());
        EXPECT_EQ(out, "<" + c.bytes);
    }
}
