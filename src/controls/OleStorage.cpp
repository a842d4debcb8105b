/*
 * Turns embedded objects from bytes into fields and back. The outer layer is a twelve-byte header
 * in front of a compound file; inside that, libgsf delivers the streams as a flat list with paths
 * for names, and small parsers pick the class record, the packaged file and the preview out of it.
 * Writing goes the other way: records are built as byte arrays and handed to WriteOleStorage as a
 * list of streams. Unusable input raises EOleError, except that a damaged class record or preview
 * is skipped and an unusable picture comes back empty.
 */
#include "controls/OleStorage.h"

#include "foundation/Cp932.h"

#include <QFileInfo>
#include <QtEndian>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include <map>
#include <memory>
#include <mutex>

namespace zq {

namespace {

constexpr char kSignature[] = "BDOC";
const QByteArray kCompoundMagic = QByteArray::fromHex("d0cf11e0a1b11ae1");
const QString kCompObj = QStringLiteral("\u0001CompObj");
const QString kNative = QStringLiteral("\u0001Ole10Native");
const QString kPackage = QStringLiteral("Package");
// The class of packaged files.
const QByteArray kPackageClass = QByteArray::fromHex("0c00030000000000c000000000000046");

// libgsf wants gsf_init before its other calls, so reading and writing both start here; call_once
// keeps it to one run even when threads arrive together.
void InitGsf()
{
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });
}

// Releases GObject references for unique_ptr, so libgsf objects are let go when an EOleError
// leaves a function as well as on a normal return.
struct TUnref
{
    void operator()(gpointer p) const
    {
        if (p)
            g_object_unref(p);
    }
};
template <typename T> using TGPtr = std::unique_ptr<T, TUnref>;

QString NameOf(GsfInput *in)
{
    return QString::fromUtf8(gsf_input_name(in));
}

QByteArray ReadAll(GsfInput *in)
{
    const gsf_off_t size = gsf_input_size(in);
    // Checked before the buffer is allocated, so a wrong size in a damaged file cannot ask for
    // more than 1 GiB.
    if (size < 0 || size > (qint64(1) << 30))
        throw EOleError(QStringLiteral("埋め込みオブジェクトのストリームが大きすぎます。"));
    QByteArray data(qsizetype(size), '\0');
    // An empty stream skips the read, so a null result here means failure.
    if (size > 0 && !gsf_input_read(in, size_t(size), reinterpret_cast<guint8 *>(data.data())))
        throw EOleError(QStringLiteral("埋め込みオブジェクトのストリームを読み込めません。"));
    return data;
}

// Walks the tree depth first and appends each stream under its path: stream c in folder b of
// folder a becomes "a/b/c". Folders get no entry of their own, so an empty one leaves no trace in
// the list.
void Collect(GsfInfile *dir, const QString &prefix, QList<TOleStream> &out, int depth)
{
    if (depth > 32)
        throw EOleError(QStringLiteral("埋め込みオブジェクトの構造が壊れています。"));
    const int n = gsf_infile_num_children(dir);
    for (int i = 0; i < n; ++i) {
        TGPtr<GsfInput> child(gsf_infile_child_by_index(dir, i));
        if (!child)
            continue;
        const QString name = prefix + NameOf(child.get());
        // libgsf gives plain streams of a compound file the infile type too, but with a negative
        // child count, so the count has to tell folders from streams.
        if (GSF_IS_INFILE(child.get()) && gsf_infile_num_children(GSF_INFILE(child.get())) >= 0)
            Collect(GSF_INFILE(child.get()), name + QLatin1Char('/'), out, depth + 1);
        else
            out.append({name, ReadAll(child.get())});
    }
}

// A little-endian reader that never reads past the end.
class TReader
{
public:
    // Keeps a reference, not a copy: the byte array must outlive the reader.
    explicit TReader(const QByteArray &data)
        : m_data(data)
    {
    }
    bool Has(qsizetype n) const { return m_at + n <= m_data.size(); }
    quint32 U32()
    {
        if (!Has(4))
            throw EOleError(QStringLiteral("埋め込みオブジェクトのデータが壊れています。"));
        const quint32 v = qFromLittleEndian<quint32>(m_data.constData() + m_at);
        m_at += 4;
        return v;
    }
    quint16 U16()
    {
        if (!Has(2))
            throw EOleError(QStringLiteral("埋め込みオブジェクトのデータが壊れています。"));
        const quint16 v = qFromLittleEndian<quint16>(m_data.constData() + m_at);
        m_at += 2;
        return v;
    }
    QByteArray Bytes(quint64 n)
    {
        // Compared with what is left instead of being added to m_at, so a huge length taken from
        // the data cannot overflow a sum.
        if (n > quint64(m_data.size() - m_at))
            throw EOleError(QStringLiteral("埋め込みオブジェクトのデータが壊れています。"));
        const QByteArray b = m_data.mid(m_at, qsizetype(n));
        m_at += qsizetype(n);
        return b;
    }
    QByteArray CString()
    {
        // The NUL is stepped over but not returned; a text without one is an error and does not
        // run on to the end.
        const qsizetype end = m_data.indexOf('\0', m_at);
        if (end < 0)
            throw EOleError(QStringLiteral("埋め込みオブジェクトのデータが壊れています。"));
        const QByteArray b = m_data.mid(m_at, end - m_at);
        m_at = end + 1;
        return b;
    }
    // A length-prefixed text whose length counts its closing NUL.
    QString Text()
    {
        QByteArray b = Bytes(U32());
        if (b.endsWith('\0'))
            b.chop(1);
        return Cp932Decode(b);
    }

private:
    const QByteArray &m_data;
    qsizetype m_at = 0;
};

void AppendU32(QByteArray &b, quint32 v)
{
    char raw[4];
    qToLittleEndian(v, raw);
    b.append(raw, 4);
}
void AppendU16(QByteArray &b, quint16 v)
{
    char raw[2];
    qToLittleEndian(v, raw);
    b.append(raw, 2);
}

// Fields are stored as they are read, so a record that breaks off after the user type still leaves
// UserType set when the caller catches the error.
void ReadCompObj(const QByteArray &data, TOleObjectInfo &info)
{
    TReader r(data);
    r.Bytes(28);
    info.UserType = r.Text();
    // The marker says what follows: a four-byte format number after either of the two top values,
    // nothing after 0, and otherwise a format name of that many bytes. Each case must be consumed
    // exactly, or the ProgID would be read from the wrong place.
    const quint32 marker = r.U32();
    if (marker == 0xFFFFFFFF || marker == 0xFFFFFFFE)
        r.U32();
    else if (marker != 0)
        r.Bytes(marker);
    if (r.Has(4))
        info.ProgID = r.Text();
}

// A packaged file: its label, its path and its bytes.
struct TNative
{
    QByteArray Label;
    QByteArray Path;
    QByteArray Data;
};

TNative ReadNative(const QByteArray &data)
{
    TReader r(data);
    r.U32();
    r.U16();
    TNative n;
    n.Label = r.CString();
    n.Path = r.CString();
    r.U16();
    r.U16();
    r.Bytes(r.U32()); // the path the file was unpacked to
    n.Data = r.Bytes(r.U32());
    return n;
}

QByteArray WriteNative(const TNative &n)
{
    QByteArray body;
    AppendU16(body, 2);
    body.append(n.Label).append('\0');
    body.append(n.Path).append('\0');
    AppendU16(body, 0);
    AppendU16(body, 3);
    // The length counts the closing NUL: a path of 8 bytes is announced as 9.
    AppendU32(body, quint32(n.Path.size() + 1));
    body.append(n.Path).append('\0');
    AppendU32(body, quint32(n.Data.size()));
    body.append(n.Data);
    QByteArray out;
    // The leading size does not count its own four bytes, and it can only be written once the body
    // is complete.
    AppendU32(out, quint32(body.size()));
    return out + body;
}

TOlePresentation ReadPresentation(const QByteArray &data)
{
    TReader r(data);
    TOlePresentation p;
    const quint32 marker = r.U32();
    if (marker == 0xFFFFFFFF || marker == 0xFFFFFFFE)
        p.Format = int(r.U32());
    else if (marker != 0)
        r.Bytes(marker); // a registered format by name: none the loaders know
    const quint32 device = r.U32();
    // The length includes its own four bytes, which are already read: 20 leaves 16 to skip, and 4
    // or less leaves nothing.
    if (device > 4)
        r.Bytes(device - 4);
    r.U32(); // aspect
    r.U32(); // index
    r.U32(); // advise flags
    r.U32();
    p.ExtentX = qint32(r.U32());
    p.ExtentY = qint32(r.U32());
    p.Data = r.Bytes(r.U32());
    return p;
}

QByteArray CompObj(const QString &userType, const QString &progId)
{
    QByteArray b;
    AppendU32(b, 0xFFFE0001);
    AppendU32(b, 0x00000A03);
    AppendU32(b, 0xFFFFFFFF);
    b.append(QByteArray(16, '\0'));
    const auto text = [&](const QString &t) {
        const QByteArray raw = Cp932Encode(t);
        AppendU32(b, quint32(raw.size() + 1));
        b.append(raw).append('\0');
    };
    text(userType);
    // A marker of 0 lets ReadCompObj go straight on to the ProgID.
    AppendU32(b, 0);
    text(progId);
    AppendU32(b, 0x71B239F4);
    AppendU32(b, 0);
    AppendU32(b, 0);
    AppendU32(b, 0);
    return b;
}

} // namespace

// ------------------------------------------------------------------ object stream

QByteArray MakeObjectStream(const QByteArray &storage, int aspect)
{
    QByteArray b(kSignature, 4);
    AppendU32(b, quint32(aspect));
    AppendU32(b, quint32(storage.size()));
    return b + storage;
}

QByteArray ObjectStreamStorage(const QByteArray &stream, int *aspect)
{
    if (stream.size() < 12 || !stream.startsWith(kSignature))
        throw EOleError(QStringLiteral("不正なストリーム フォーマット"));
    const quint32 length = qFromLittleEndian<quint32>(stream.constData() + 8);
    // Bytes beyond the stated length are dropped; only too few are an error. The aspect is written
    // after both checks, so a failed call leaves the caller's value alone.
    if (length > quint64(stream.size() - 12))
        throw EOleError(QStringLiteral("不正なストリーム フォーマット"));
    if (aspect)
        *aspect = int(qFromLittleEndian<quint32>(stream.constData() + 4));
    return stream.mid(12, qsizetype(length));
}

bool IsCompoundFile(const QByteArray &data)
{
    return data.startsWith(kCompoundMagic);
}

// ------------------------------------------------------------------ compound files

QByteArray WriteOleStorage(const QList<TOleStream> &streams, const QByteArray &classId)
{
    InitGsf();
    TGPtr<GsfOutput> sink(gsf_output_memory_new());
    TGPtr<GsfOutfile> root(gsf_outfile_msole_new(sink.get()));
    // libgsf reads sixteen bytes from the pointer, so an id of any other size, such as the empty
    // default, is passed over.
    if (classId.size() == 16)
        gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(root.get()),
                                       reinterpret_cast<const guint8 *>(classId.constData()));
    // Folders stay open until everything below them is written.
    std::map<QString, TGPtr<GsfOutput>> folders;
    // Finds or makes each folder along the path. "a/b" uses the keys "a/" and "a/b/", so streams
    // that share a folder share one open object, and an empty path gives the root. A key sorts
    // before longer ones that begin with it, which is why the reverse walk below closes "a/b/"
    // before "a/".
    const auto folder = [&](const QString &path) -> GsfOutfile * {
        GsfOutfile *parent = root.get();
        QString sofar;
        for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            sofar += part + QLatin1Char('/');
            auto it = folders.find(sofar);
            if (it == folders.end())
                it = folders
                         .emplace(sofar, TGPtr<GsfOutput>(gsf_outfile_new_child(
                                             parent, part.toUtf8().constData(), TRUE)))
                         .first;
            parent = GSF_OUTFILE(it->second.get());
        }
        return parent;
    };
    for (const TOleStream &s : streams) {
        const qsizetype slash = s.Name.lastIndexOf(QLatin1Char('/'));
        GsfOutfile *dir = folder(slash < 0 ? QString() : s.Name.left(slash));
        TGPtr<GsfOutput> out(
            gsf_outfile_new_child(dir, s.Name.mid(slash + 1).toUtf8().constData(), FALSE));
        if (!out || !gsf_output_write(out.get(), size_t(s.Data.size()),
                                      reinterpret_cast<const guint8 *>(s.Data.constData())))
            throw EOleError(QStringLiteral("埋め込みオブジェクトを書き込めません。"));
        gsf_output_close(out.get());
    }
    // Deepest folders first.
    for (auto it = folders.rbegin(); it != folders.rend(); ++it)
        gsf_output_close(it->second.get());
    folders.clear();
    // Closing the root completes the compound file in the sink, so the bytes are taken only
    // afterwards. They are copied because the sink's memory goes when the function returns.
    gsf_output_close(GSF_OUTPUT(root.get()));
    auto *memory = GSF_OUTPUT_MEMORY(sink.get());
    return QByteArray(reinterpret_cast<const char *>(gsf_output_memory_get_bytes(memory)),
                      qsizetype(gsf_output_size(sink.get())));
}

QList<TOleStream> ReadOleStorage(const QByteArray &storage, QByteArray *classId)
{
    InitGsf();
    if (!IsCompoundFile(storage))
        throw EOleError(QStringLiteral("埋め込みオブジェクトの形式ではありません。"));
    // With FALSE libgsf only borrows the bytes, so they must stay alive until the streams have
    // been copied out.
    TGPtr<GsfInput> input(gsf_input_memory_new(
        reinterpret_cast<const guint8 *>(storage.constData()), storage.size(), FALSE));
    GError *error = nullptr;
    TGPtr<GsfInfile> root(gsf_infile_msole_new(input.get(), &error));
    if (!root) {
        const QString cause = error ? QString::fromUtf8(error->message) : QString();
        if (error)
            g_error_free(error);
        throw EOleError(QStringLiteral("埋め込みオブジェクトを読み込めません。%1").arg(cause));
    }
    // The caller gets sixteen bytes or an empty array, and WriteOleStorage accepts both.
    if (classId) {
        classId->resize(16);
        if (!gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(root.get()),
                                           reinterpret_cast<guint8 *>(classId->data())))
            classId->clear();
    }
    QList<TOleStream> streams;
    Collect(root.get(), QString(), streams, 0);
    return streams;
}

TOleObjectInfo ReadOleObjectInfo(const QByteArray &storage)
{
    TOleObjectInfo info;
    const QList<TOleStream> streams = ReadOleStorage(storage);
    bool presentation = false;
    for (const TOleStream &s : streams) {
        // Names are whole paths, so only records directly in the root match, not those of an
        // object nested in a folder.
        if (s.Name == kCompObj) {
            try {
                ReadCompObj(s.Data, info);
            } catch (const EOleError &) {
                // A damaged class record leaves the object nameless, not unusable.
            }
        } else if (!presentation && s.Name.startsWith(QLatin1String("\u0002OlePres"))) {
            try {
                // A preview that fails to parse leaves the flag false, so the next preview stream
                // gets its turn.
                info.Presentation = ReadPresentation(s.Data);
                presentation = true;
            } catch (const EOleError &) {
            }
        } else if (s.Name == kNative) {
            // An error here goes to the caller, unlike the two cases above. This stream wins over
            // "Package" in either order: it overwrites the document, while "Package" is taken only
            // when none is set.
            const TNative n = ReadNative(s.Data);
            info.Label = Cp932Decode(n.Label);
            info.DocumentStream = s.Name;
            info.Document = n.Data;
        } else if (s.Name == kPackage && info.DocumentStream.isEmpty()) {
            info.DocumentStream = s.Name;
            info.Document = s.Data;
        }
    }
    if (info.DocumentStream.isEmpty())
        info.Document = storage;
    return info;
}

QByteArray MakePackageStorage(const QString &fileName, const QByteArray &data)
{
    const QByteArray path = Cp932Encode(fileName);
    const QByteArray label = Cp932Encode(QFileInfo(fileName).fileName());
    return WriteOleStorage({{kCompObj, CompObj(QStringLiteral("Package"), kPackage)},
                            {kNative, WriteNative({label, path, data})}},
                           kPackageClass);
}

QByteArray MakeDocumentStorage(const QString &progId, const QString &userType,
                               const QString &streamName, const QByteArray &data,
                               const QByteArray &classId)
{
    return WriteOleStorage({{kCompObj, CompObj(userType, progId)}, {streamName, data}}, classId);
}

QByteArray ReplaceOleDocument(const QByteArray &storage, const QByteArray &document)
{
    const TOleObjectInfo info = ReadOleObjectInfo(storage);
    // Here the whole storage was the document, so the new document is the new storage.
    if (info.DocumentStream.isEmpty())
        return document;
    QByteArray classId;
    QList<TOleStream> streams = ReadOleStorage(storage, &classId);
    for (TOleStream &s : streams) {
        if (s.Name != info.DocumentStream)
            continue;
        if (s.Name == kNative) {
            // Parsed and rebuilt so that the label and path survive and the stored lengths match
            // the new data.
            TNative n = ReadNative(s.Data);
            n.Data = document;
            s.Data = WriteNative(n);
        } else {
            s.Data = document;
        }
    }
    return WriteOleStorage(streams, classId);
}

// ------------------------------------------------------------------ previews

QByteArray PresentationPicture(const TOlePresentation &p, int *kind)
{
    const QByteArray &d = p.Data;
    if (p.Format == 8 && d.size() >= 40) {
        // A bitmap file: its header, then the bitmap as the clipboard holds it.
        const quint32 header = qFromLittleEndian<quint32>(d.constData());
        const int bits = qFromLittleEndian<quint16>(d.constData() + 14);
        const quint32 compression = qFromLittleEndian<quint32>(d.constData() + 16);
        quint32 colours = qFromLittleEndian<quint32>(d.constData() + 32);
        if (colours == 0 && bits <= 8)
            colours = 1u << bits;
        // Where the pixels start in the finished file. A 40-byte header at 8 bits with a colour
        // count of 0 means 256 colours: 14 + 40 + 1024 = 1078. The sum is 64 bits wide so that a
        // large count cannot wrap past the check below.
        quint64 offset = 14ull + header + 4ull * colours;
        // In this mode three colour masks of four bytes each stand between a 40-byte header and
        // the pixels.
        if (compression == 3 && header == 40)
            offset += 12;
        if (header < 12 || offset > quint64(d.size()) + 14)
            return {};
        QByteArray b("BM");
        AppendU32(b, quint32(14 + d.size()));
        AppendU32(b, 0);
        AppendU32(b, quint32(offset));
        if (kind)
            *kind = 2;
        return b + d;
    }
    if (p.Format == 14) {
        if (kind)
            *kind = 3;
        return d;
    }
    if (p.Format == 3 && d.size() >= 18) {
        // A placeable header whose box is the extent in hundredths of a millimetre.
        QByteArray b;
        AppendU32(b, 0x9AC6CDD7);
        // The box runs from 0,0 to the extent at 2540 units per inch, so an extent of 5080 makes
        // two inches. Clamping keeps each side positive and within a signed 16-bit field.
        for (quint16 v : {quint16(0), quint16(0), quint16(0), quint16(qBound(1, p.ExtentX, 32767)),
                          quint16(qBound(1, p.ExtentY, 32767)), quint16(2540)})
            AppendU16(b, v);
        AppendU32(b, 0);
        // The checksum is the XOR of the ten 16-bit words before it, so all the other fields must
        // be in place first.
        quint16 sum = 0;
        for (int i = 0; i < 10; ++i)
            sum ^= qFromLittleEndian<quint16>(b.constData() + 2 * i);
        AppendU16(b, sum);
        if (kind)
            *kind = 3;
        return b + d;
    }
    // Kind is left untouched whenever the result is empty.
    return {};
}

} // namespace zq
