#pragma once
// What a benchmark side built, as a count of lines and a digest of them, so that two sides that
// built the same show the same text.
#include <QCryptographicHash>
#include <QString>
#include <string>

namespace zqbench {

class LineDigest
{
public:
    void Add(const QString &line)
    {
        ++m_lines;
        m_hash.addData(line.toUtf8());
    }
    // "<count> <what>, <first 16 hex digits>".
    std::string Text(const char *what) const
    {
        return QStringLiteral("%1 %2, %3")
            .arg(m_lines)
            .arg(QString::fromLatin1(what), QString::fromLatin1(m_hash.result().toHex().left(16)))
            .toStdString();
    }

private:
    int m_lines = 0;
    QCryptographicHash m_hash{QCryptographicHash::Md5};
};

} // namespace zqbench
