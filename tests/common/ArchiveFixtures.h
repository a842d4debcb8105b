#pragma once
// Archives built by hand for tests: what old archivers wrote, which no tool here writes.
#include <QByteArray>
#include <algorithm>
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

struct ZipMember
{
    QByteArray name; // the bytes as stored
    QByteArray data;
    bool utf8Flag = false;    // general-purpose bit 11: the name is UTF-8
    qint64 declaredSize = -1; // the size the headers claim after expansion; -1: the data's
};

// A ZIP of stored members, names as given with or without the UTF-8 flag, as many archivers
// write them (the packer here always flags its names).
inline QByteArray StoredZip(const std::vector<ZipMember> &members)
{
    using namespace detail;
    const auto crc32 = [](const QByteArray &data) {
        quint32 crc = 0xFFFFFFFFu;
        for (char c : data) {
            crc ^= quint8(c);
            for (int i = 0; i < 8; ++i)
                crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        }
        return ~crc;
    };
    QByteArray out, central;
    for (const ZipMember &m : members) {
        const quint32 offset = quint32(out.size());
        const quint32 crc = crc32(m.data);
        const quint32 flags = m.utf8Flag ? 0x800 : 0;
        const auto common = [&](QByteArray &h) {
            PutLE(h, 20, 2);    // version needed
            PutLE(h, flags, 2); // flags
            PutLE(h, 0, 2);     // stored
            PutLE(h, 0, 4);     // time and date
            PutLE(h, crc, 4);
            PutLE(h, quint32(m.data.size()), 4);
            PutLE(h,
                  quint32(m.declaredSize < 0 ? m.data.size()
                                             : std::min<qint64>(m.declaredSize, 0xFFFFFFFF)),
                  4);
            PutLE(h, quint32(m.name.size()), 2);
            PutLE(h, 0, 2); // extra length
        };
        PutLE(out, 0x04034b50u, 4);
        common(out);
        out.append(m.name);
        out.append(m.data);
        PutLE(central, 0x02014b50u, 4);
        PutLE(central, 20, 2); // version made by
        common(central);
        PutLE(central, 0, 2); // comment length
        PutLE(central, 0, 2); // disk
        PutLE(central, 0, 2); // internal attributes
        PutLE(central, 0, 4); // external attributes
        PutLE(central, offset, 4);
        central.append(m.name);
    }
    const quint32 at = quint32(out.size());
    out.append(central);
    PutLE(out, 0x06054b50u, 4);
    PutLE(out, 0, 4);
    PutLE(out, quint32(members.size()), 2);
    PutLE(out, quint32(members.size()), 2);
    PutLE(out, quint32(central.size()), 4);
    PutLE(out, at, 4);
    PutLE(out, 0, 2);
    return out;
}

} // namespace zqtest
