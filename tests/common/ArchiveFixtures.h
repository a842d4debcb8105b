#pragma once
// Archives built by hand for tests: what old archivers wrote, which no tool here writes.
#include <QByteArray>
#include <utility>
#include <vector>

namespace zqtest {

namespace detail {

inline quint16 Crc16(const QByteArray &data)
{
    quint16 crc = 0;
    for (char c : data) {
        crc ^= quint8(c);
        for (int i = 0; i < 8; ++i)
            crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    return crc;
}

inline void PutLE(QByteArray &b, quint32 v, int n)
{
    for (int i = 0; i < n; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

} // namespace detail

// An LHA archive of stored (-lh0-) members with level-0 headers, as old DOS archivers wrote.
// Names are the members' bytes as stored (CP932, "\" between folders).
inline QByteArray LhaArchive(const std::vector<std::pair<QByteArray, QByteArray>> &members)
{
    using namespace detail;
    QByteArray out;
    for (const auto &[name, data] : members) {
        QByteArray h("-lh0-");
        PutLE(h, quint32(data.size()), 4); // packed size
        PutLE(h, quint32(data.size()), 4); // original size
        PutLE(h, 0x5A210000u, 4);          // DOS time stamp
        h.append(char(0x20));              // attribute
        h.append(char(0));                 // header level
        h.append(char(name.size()));
        h.append(name);
        PutLE(h, Crc16(data), 2);
        quint8 sum = 0;
        for (char c : h)
            sum += quint8(c);
        out.append(char(h.size()));
        out.append(char(sum));
        out.append(h);
        out.append(data);
    }
    out.append(char(0));
    return out;
}

} // namespace zqtest
