// Tag text. An input whose first byte is even is read as it stands: reading, writing and
// reading again never fail. An odd first byte makes the rest of the input choose a text in
// the grammar's own form (blocks of rows, unknown and valued blocks, text blocks, continued
// and indexed items): it reads and writes back exactly, and saving it again changes nothing.
#include "FuzzCheck.h"

#include "foundation/XMLTag.h"

using namespace zq;

namespace {

QString Written(const QString &text)
{
    TXMLTag x;
    x.SetTagText(text);
    return x.GetTagText();
}

class Generator
{
public:
    Generator(const uint8_t *data, size_t size)
        : m_data(data)
        , m_size(size)
    {
    }

    QString Document()
    {
        const int blocks = 1 + Pick(3);
        for (int b = 0; b < blocks; ++b) {
            switch (Pick(4)) {
            case 0:
                Line(QStringLiteral("%blseko=") + Value());
                Body(2, false);
                Line(QStringLiteral("/%blseko"));
                break;
            case 1:
                Line(QStringLiteral("%kbsum=%1").arg(Pick(100)));
                Body(2, false);
                Line(QStringLiteral("/%kbsum"));
                break;
            default:
                Block(2);
                break;
            }
        }
        return m_text;
    }

private:
    int Pick(int n) { return m_pos < m_size ? m_data[m_pos++] % n : 0; }
    void Line(const QString &l) { m_text += l + QStringLiteral("\r\n"); }

    // A value of one line: the characters that matter to the grammar among plain ones.
    QString Value(bool nonEmpty = false)
    {
        static const char16_t chars[] = u"ab =,%/[]#\"\t全角　ｱ1";
        QString v;
        const int n = Pick(8) + (nonEmpty ? 1 : 0);
        for (int i = 0; i < n; ++i)
            v += QChar(chars[Pick(int(std::size(chars)) - 1)]);
        return v;
    }

    // A block of a name of its own: a known block, one with a value, or one of an unknown name.
    void Block(int depth)
    {
        const int n = m_names++;
        QString name;
        switch (Pick(3)) {
        case 0:
            name = QStringLiteral("%blk%1").arg(n);
            Line(name);
            break;
        case 1:
            name = QStringLiteral("%blv%1").arg(n);
            Line(name + QLatin1Char('=') + Value(true));
            break;
        default:
            name = QStringLiteral("%u%1").arg(n);
            Line(name);
            break;
        }
        Body(depth, true);
        Line(QLatin1Char('/') + name);
    }

    void Body(int depth, bool needRow)
    {
        if (Pick(3) == 0)
            Line(QStringLiteral("%unt=") + Value()); // never grouped into a row
        const int rows = Pick(3) + (needRow ? 1 : 0);
        for (int r = 0; r < rows; ++r) {
            Line(QStringLiteral("%nam=") + Value());
            if (Pick(2))
                Line(QStringLiteral("%par=") + Value()), Line(QStringLiteral("%par=") + Value());
            if (Pick(2)) {
                Line(QStringLiteral("%cell[%1,%2]=").arg(Pick(50)).arg(Pick(50)) + Value());
                Line(QStringLiteral("c") + Value());
            }
            if (Pick(2)) {
                Line(QStringLiteral("%fnm=") + Value());
                Line(QStringLiteral("c") + Value());
                Line(QStringLiteral("%*"));
            }
            if (Pick(3) == 0) {
                Line(QStringLiteral("%txt"));
                const int n = 1 + Pick(3);
                for (int i = 0; i < n; ++i)
                    Line(QStringLiteral("t") + Value());
                Line(QStringLiteral("/%txt"));
            } else {
                static const char *const ends[] = {"計算書", "算　式", "全体図", "改　頁", ""};
                Line(QStringLiteral("%typ=") + QString::fromUtf8(ends[Pick(5)]));
            }
        }
        if (depth > 1 && Pick(2)) {
            if (Pick(2)) {
                Line(QStringLiteral("%sheet=") + Value());
                Body(depth - 1, false);
                Line(QStringLiteral("/%sheet"));
            } else {
                Block(depth - 1);
            }
        }
    }

    const uint8_t *m_data;
    size_t m_size;
    size_t m_pos = 0;
    int m_names = 0;
    QString m_text;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    if (data[0] % 2 == 0) {
        const QString written = Written(zqfuzz::Text(data + 1, size - 1));
        (void)Written(written);
        return 0;
    }
    const QString text = Generator(data + 1, size - 1).Document();
    FUZZ_CHECK_SAME(Written(text), text);
    return 0;
}
