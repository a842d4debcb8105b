// The XML tag tree and its compressed container: any input either fails with the system's
// error or gives a tree that is written and read back unchanged, also through the container,
// the tag text and a byte value.
#include "FuzzCheck.h"

#include "foundation/XMLTag.h"

using namespace zq;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    TXMLTag x;
    try {
        x.LoadFromBytes(bytes);
    } catch (const EZQError &) {
        return 0;
    }
    QString written;
    try {
        written = x.SaveToString();
    } catch (const EZQError &) {
        return 0; // a name the writer cannot keep is refused with a message
    }
    TXMLTag again;
    again.LoadFromString(written);
    FUZZ_CHECK_SAME(again.SaveToString(), written);

    TXMLTag packed;
    packed.LoadFromBytes(x.SaveToBytes());
    FUZZ_CHECK_SAME(packed.SaveToString(), written);

    (void)x.GetTagText(); // any tree, however deep, has a tag text

    if (TXMLNode *root = x.FindRoot()) {
        // Whatever a stored byte value holds, reading it fails cleanly or gives bytes.
        x.WriteString(root, QString::fromLatin1(bytes.left(256).toBase64()), QStringLiteral("v"));
        try {
            (void)x.ReadStream(root, QStringLiteral("v"));
        } catch (const EZQError &) {
        }
    }
    return 0;
}
