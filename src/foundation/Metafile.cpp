/*
 * Inspects, turns, greys and builds metafiles as little-endian bytes in a QByteArray, without
 * playing them. MetafileKind tells from the leading bytes what the data is; sizes can be read from
 * three kinds, while rotation and grey conversion take enhanced metafiles only. Both visit the
 * source through WalkEmf: rotation writes a new record stream under a base transform, grey
 * conversion patches colours in a copy of unchanged layout. A new metafile starts with
 * HeaderRecord, gets its records and an EOF record, and needs Finish last, because the header's
 * size and record count stay zero until then.
 */
#include "foundation/Metafile.h"

#include "foundation/Graphics.h"

#include <QtEndian>
#include <cmath>

namespace zq {

namespace {

constexpr quint32 kEmfSignature = 0x464D4520; // " EMF"
constexpr quint32 kPlaceableKey = 0x9AC6CDD7;
// Length of the fixed header that HeaderRecord writes; a description, if present, starts right
// behind it, so this is also its offset.
constexpr int kEmfHeaderSize = 108;

// Only the record types that need special treatment or are written here. Rotation copies the
// others unchanged, and grey conversion leaves them alone.
enum : quint32 {
    emrHeader = 1,
    emrEof = 14,
    emrSetTextColor = 24,
    emrSetBkColor = 25,
    emrSetWorldTransform = 35,
    emrModifyWorldTransform = 36,
    emrCreatePen = 38,
    emrCreateBrushIndirect = 39,
    emrExtFloodFill = 53,
    emrSetGraphicsMode = 67,
    emrBitBlt = 76,
    emrStretchBlt = 77,
    emrStretchDIBits = 81,
    emrExtCreatePen = 95,
};

// Left multiply applies the new transform before the current one, which lets the picture's own
// transforms run inside the rotation.
enum : quint32 { mwtIdentity = 1, mwtLeftMultiply = 2, mwtSet = 4 };

// The readers below don't check bounds: the caller must know that the whole value lies inside the
// array. They work at unaligned offsets and on hosts of either byte order.
quint32 U32(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}
qint32 I32(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<qint32>(b.constData() + at);
}
quint16 U16(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}
qint16 I16(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<qint16>(b.constData() + at);
}
// Overwrites four existing bytes and can't lengthen the array. The non-const data() detaches it
// first, so other QByteArrays sharing the bytes keep theirs.
void PutU32(QByteArray &b, qsizetype at, quint32 v)
{
    qToLittleEndian(v, b.data() + at);
}

void AppendU32(QByteArray &b, quint32 v)
{
    char raw[4];
    qToLittleEndian(v, raw);
    b.append(raw, 4);
}
void AppendI32(QByteArray &b, qint32 v)
{
    AppendU32(b, quint32(v));
}
void AppendFloat(QByteArray &b, float v)
{
    // The float's bit pattern is copied as it is; a numeric cast to quint32 would lose fraction
    // and sign.
    quint32 bits;
    std::memcpy(&bits, &v, 4);
    AppendU32(b, bits);
}

// One record of an enhanced metafile: where it starts and how long it is.
struct TEmfRecord
{
    // An offset rather than a pointer, so that it also fits a copy with the same layout, as in
    // RecolorMetafile.
    qsizetype At = 0;
    quint32 Type = 0;
    // Counts the whole record, including the eight bytes of type and size.
    quint32 Size = 0;
};

// Walks the records; false when a record runs past the end or has an impossible size.
template <typename Visit> bool WalkEmf(const QByteArray &emf, Visit visit)
{
    qsizetype at = 0;
    while (at + 8 <= emf.size()) {
        const TEmfRecord r{at, U32(emf, at), U32(emf, at + 4)};
        // A size below 8 could keep the walk from advancing, for instance 0 would loop forever.
        // Past this check, a visitor may read r.Size bytes from r.At.
        if (r.Size < 8 || r.Size % 4 != 0 || r.Size > quint64(emf.size() - at))
            return false;
        // The visitor runs before later records are checked, so a caller must be ready to discard
        // its work when the walk returns false.
        visit(r);
        at += r.Size;
        // The EOF record ends the walk, and bytes after it are ignored. Without one, the records
        // must fill the data exactly.
        if (r.Type == emrEof)
            return true;
    }
    return at == emf.size();
}

// 2-D transform as the metafile stores it: x' = x M11 + y M21 + Dx, y' = x M12 + y M22 + Dy.
struct TXForm
{
    double M11 = 1, M12 = 0, M21 = 0, M22 = 1, Dx = 0, Dy = 0;
    // This transform followed by Next.
    TXForm Then(const TXForm &n) const
    {
        // Row-vector product, this matrix on the left. The order matters: a shift by (-10, 0)
        // followed by a doubling takes x = 15 to 10, the reverse order takes it to 20.
        return {M11 * n.M11 + M12 * n.M21,      M11 * n.M12 + M12 * n.M22,
                M21 * n.M11 + M22 * n.M21,      M21 * n.M12 + M22 * n.M22,
                Dx * n.M11 + Dy * n.M21 + n.Dx, Dx * n.M12 + Dy * n.M22 + n.Dy};
    }
};

void AppendXForm(QByteArray &b, const TXForm &x)
{
    for (double v : {x.M11, x.M12, x.M21, x.M22, x.Dx, x.Dy})
        AppendFloat(b, float(v));
}

// Record of 36 bytes: type and size (8), six floats (24) and the mode (4).
void AppendModifyTransform(QByteArray &b, const TXForm &x, quint32 mode)
{
    AppendU32(b, emrModifyWorldTransform);
    AppendU32(b, 36);
    AppendXForm(b, x);
    AppendU32(b, mode);
}

QByteArray HeaderRecord(const TEmfHeader &h)
{
    QByteArray desc;
    for (QChar c : h.Description) {
        char raw[2];
        qToLittleEndian(c.unicode(), raw);
        desc.append(raw, 2);
    }
    // Records must be a multiple of four bytes long. Three characters make 6 bytes and are padded
    // to 8, while the character count in the header stays 3.
    while (desc.size() % 4)
        desc.append('\0');
    QByteArray b;
    AppendU32(b, emrHeader);
    AppendU32(b, quint32(kEmfHeaderSize + desc.size()));
    for (qint32 v : h.Bounds)
        AppendI32(b, v);
    for (qint32 v : h.Frame)
        AppendI32(b, v);
    AppendU32(b, kEmfSignature);
    AppendU32(b, 0x10000);
    // This field lands at byte 48 and the next one at 52, the offsets Finish writes to; fields
    // inserted before them would break that.
    AppendU32(b, 0); // total bytes, set when the file is complete
    AppendU32(b, 0); // records, likewise
    AppendU32(b, h.Handles);
    AppendU32(b, quint32(h.Description.size()));
    AppendU32(b, h.Description.isEmpty() ? 0 : kEmfHeaderSize);
    AppendU32(b, 0); // palette entries
    AppendI32(b, h.Device[0]);
    AppendI32(b, h.Device[1]);
    AppendI32(b, h.Millimeters[0]);
    AppendI32(b, h.Millimeters[1]);
    AppendU32(b, 0); // pixel format
    AppendU32(b, 0);
    AppendU32(b, 0); // no OpenGL
    AppendI32(b, h.Millimeters[0] * 1000);
    AppendI32(b, h.Millimeters[1] * 1000);
    b.append(desc);
    return b;
}

QByteArray EofRecord()
{
    QByteArray b;
    // Type, size 20, no palette entries, their offset 16, and the size once more as the record's
    // last field.
    for (quint32 v : {quint32(emrEof), 20u, 0u, 16u, 20u})
        AppendU32(b, v);
    return b;
}

// Sets the total size and record count of a finished metafile.
void Finish(QByteArray &emf)
{
    quint32 records = 0;
    // The count includes the header and the EOF record. The walk's result isn't looked at, so the
    // caller must pass well-formed records.
    WalkEmf(emf, [&](const TEmfRecord &) { ++records; });
    PutU32(emf, 48, quint32(emf.size()));
    PutU32(emf, 52, records);
}

// The reference device of metafiles made here: 96 pixels per inch in whole millimetres.
constexpr qint32 kDevice[2] = {1920, 1440};
// 1920 pixels over 508 mm (20 inches) and 1440 over 381 mm (15 inches) both give exactly 96 per
// inch.
constexpr qint32 kMillimeters[2] = {508, 381};

// The frame is in hundredths of a millimetre, converted with the header's own device resolution:
// 2540 units at 1920 pixels per 508 mm are 2540 * 1920 / 50800 = 96 pixels. Without a usable
// device size, 96 pixels per inch are assumed. Axis 0 is horizontal, 1 vertical.
Extended FramePixels(const TEmfHeader &h, int axis)
{
    const Extended hundredths = h.Frame[axis + 2] - h.Frame[axis];
    if (h.Device[axis] > 0 && h.Millimeters[axis] > 0)
        return hundredths * h.Device[axis] / (h.Millimeters[axis] * 100.0L);
    return hundredths * 96 / 2540;
}

// Uses the same scale as FramePixels; the two must agree, or the turned picture would be shifted
// against its frame.
Extended FrameOrigin(const TEmfHeader &h, int axis)
{
    if (h.Device[axis] > 0 && h.Millimeters[axis] > 0)
        return Extended(h.Frame[axis]) * h.Device[axis] / (h.Millimeters[axis] * 100.0L);
    return Extended(h.Frame[axis]) * 96 / 2540;
}

// ------------------------------------------------------------------ grey bitmaps

qint64 DibStride(qint64 width, int bits)
{
    // Rows are padded to whole 32-bit units: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
    // units, so 12 bytes.
    return (width * bits + 31) / 32 * 4;
}

// Turns the bitmap of a bit-block record grey when it is a valid uncompressed bitmap.
void RecolorDib(QByteArray &emf, qsizetype record, quint32 size, quint32 offBmi, quint32 cbBmi,
                quint32 offBits, quint32 cbBits, int levels)
{
    // Offsets count from the start of the record. The sums are formed in 64 bits so that large
    // values can't wrap around and pass. A record without a bitmap has cbBmi 0 and leaves here.
    if (cbBmi < 40 || quint64(offBmi) + cbBmi > size || quint64(offBits) + cbBits > size)
        return;
    const qsizetype bmi = record + offBmi;
    const quint32 headerSize = U32(emf, bmi);
    const qint64 width = I32(emf, bmi + 4);
    // A negative height marks top-down rows. Row order doesn't matter for greying, so only the
    // magnitude is used.
    const qint64 height = std::llabs(I32(emf, bmi + 8));
    const int bits = U16(emf, bmi + 14);
    const quint32 compression = U32(emf, bmi + 16);
    if (headerSize < 40 || headerSize > cbBmi || width <= 0 || height <= 0 ||
        (compression != 0 && compression != 3))
        return;
    // Bitmaps with a palette keep their pixel indexes; only the palette entries turn grey.
    if (bits <= 15) {
        if (bits != 1 && bits != 4 && bits != 8)
            return;
        const quint32 used = U32(emf, bmi + 32);
        // Zero colours used means a full palette, for example 256 entries at 8 bits, which then
        // need 1024 bytes behind the header.
        const quint32 entries = used ? used : (1u << bits);
        if (quint64(headerSize) + 4ull * entries > cbBmi)
            return;
        for (quint32 i = 0; i < entries; ++i) {
            uchar *p = reinterpret_cast<uchar *>(emf.data()) + bmi + headerSize + 4 * i;
            const int y = PixelGrey(p[2], p[1], p[0], levels, 8);
            // Entries are stored blue, green, red; the fourth byte is left as it was.
            p[0] = p[1] = p[2] = uchar(y);
        }
        return;
    }
    if (bits != 16 && bits != 24 && bits != 32)
        return;
    const qint64 stride = DibStride(width, bits);
    if (stride * height > qint64(cbBits))
        return;
    for (qint64 row = 0; row < height; ++row) {
        uchar *line = reinterpret_cast<uchar *>(emf.data()) + record + offBits + row * stride;
        for (qint64 x = 0; x < width; ++x) {
            if (bits == 16) {
                uchar *p = line + 2 * x;
                const quint16 v = quint16(p[0] | (p[1] << 8));
                const int y = PixelGrey((v >> 10) & 0x1F, (v >> 5) & 0x1F, v & 0x1F, levels, 5);
                // The top bit isn't part of a channel and is kept. The 5-bit grey goes into all
                // three channels: 16 gives 0x4210.
                const quint16 g = quint16((v & 0x8000) | (y << 10) | (y << 5) | y);
                p[0] = uchar(g);
                p[1] = uchar(g >> 8);
            } else {
                uchar *p = line + x * (bits / 8);
                const int y = PixelGrey(p[2], p[1], p[0], levels, 8);
                p[0] = p[1] = p[2] = uchar(y);
            }
        }
    }
}

void RecolorColour(QByteArray &emf, qsizetype at, int levels)
{
    const quint32 c = U32(emf, at);
    // The top byte isn't part of the red, green and blue value, so it is carried over unchanged.
    PutU32(emf, at, (c & 0xFF000000) | GreyColor(c & 0xFFFFFF, levels));
}

} // namespace

// ------------------------------------------------------------------ kind and size

TMetafileKind MetafileKind(const QByteArray &data)
{
    // 88 bytes is the shortest header accepted, and it covers each fixed field that ReadEmfHeader
    // reads.
    if (data.size() >= 88 && U32(data, 0) == emrHeader && U32(data, 40) == kEmfSignature)
        return TMetafileKind::Enhanced;
    if (data.size() >= 22 + 18 && U32(data, 0) == kPlaceableKey)
        return TMetafileKind::Placeable;
    if (data.size() >= 18 && (U16(data, 0) == 1 || U16(data, 0) == 2) && U16(data, 2) == 9 &&
        (U16(data, 4) == 0x0100 || U16(data, 4) == 0x0300))
        return TMetafileKind::Windows;
    return TMetafileKind::None;
}

QSize MetafilePixelSize(const QByteArray &data)
{
    switch (MetafileKind(data)) {
    case TMetafileKind::Enhanced: {
        const TEmfHeader h = ReadEmfHeader(data);
        const auto px = [&](int axis) {
            // Always converts at 96 pixels per inch, whatever device the header names, unlike
            // FramePixels.
            return int(std::lround((h.Frame[axis + 2] - h.Frame[axis]) * 96.0 / 2540.0));
        };
        return {px(0), px(1)};
    }
    case TMetafileKind::Placeable: {
        const int inch = U16(data, 14);
        // The units per inch are a divisor below. With 1440 of them, a box 2880 units wide is 192
        // pixels. A zero gives the default QSize, which is invalid.
        if (inch == 0)
            return {};
        const auto px = [&](int from, int to) {
            return int(std::lround((I16(data, to) - I16(data, from)) * 96.0 / inch));
        };
        return {px(6, 10), px(8, 12)};
    }
    case TMetafileKind::Windows: {
        // Without a placeable header the window extent is the only size there is.
        qsizetype at = 18;
        while (at + 6 <= data.size()) {
            // Record sizes count 16-bit words and include the three words of size and function.
            // Anything smaller is malformed, and a size of 0 would never advance.
            const quint64 words = U32(data, at);
            const quint16 function = U16(data, at + 4);
            if (words < 3 || words * 2 > quint64(data.size() - at))
                break;
            if (function == 0x020C && words >= 5)
                return {std::abs(I16(data, at + 8)), std::abs(I16(data, at + 6))};
            if (function == 0)
                break;
            at += qsizetype(words * 2);
        }
        return {};
    }
    case TMetafileKind::None:
        break;
    }
    return {};
}

TEmfHeader ReadEmfHeader(const QByteArray &emf)
{
    if (MetafileKind(emf) != TMetafileKind::Enhanced)
        throw EMetafileError(QStringLiteral("拡張メタファイルではありません。"));
    TEmfHeader h;
    for (int i = 0; i < 4; ++i) {
        h.Bounds[i] = I32(emf, 8 + 4 * i);
        h.Frame[i] = I32(emf, 24 + 4 * i);
    }
    h.Records = U32(emf, 52);
    h.Handles = U16(emf, 56);
    h.Device[0] = I32(emf, 72);
    h.Device[1] = I32(emf, 76);
    h.Millimeters[0] = I32(emf, 80);
    h.Millimeters[1] = I32(emf, 84);
    const quint32 chars = U32(emf, 60), offset = U32(emf, 64);
    const quint32 headerSize = U32(emf, 4);
    // A description that doesn't lie wholly inside the header record is ignored rather than
    // reported, and Description stays empty.
    if (chars > 0 && offset >= 88 && quint64(offset) + 2ull * chars <= headerSize &&
        headerSize <= quint64(emf.size())) {
        for (quint32 i = 0; i < chars; ++i)
            h.Description.append(QChar(U16(emf, offset + 2 * i)));
    }
    return h;
}

// ------------------------------------------------------------------ rotation

QByteArray RotateMetafile(const QByteArray &emf, int degrees)
{
    // Integer division drops the remainder, so -89 to 89 degrees return the input as it is.
    // ReadEmfHeader is called only for its exception on data that isn't an enhanced metafile.
    if (degrees / 90 == 0) {
        ReadEmfHeader(emf);
        return emf;
    }
    return RotateMetafileBy(emf, degrees);
}

// Turns in quarter steps by putting a base transform ahead of the picture's records and rewriting
// those that would replace it. Unlike RotateMetafile, it rewrites the metafile even for no turn,
// which moves the frame's origin to (0, 0). Broken records raise EMetafileError.
QByteArray RotateMetafileBy(const QByteArray &emf, int degrees)
{
    const TEmfHeader src = ReadEmfHeader(emf);
    // Whole turns bring the picture back, and a turn to the left is three to the right.
    const int turns = ((degrees / 90) % 4 + 4) % 4;
    const double theta = turns * M_PI / 2;
    const auto clean = [](double v) { return std::abs(v) <= 1e-16 ? 0.0 : v; };
    const double c = clean(std::cos(theta)), s = clean(std::sin(theta));
    // Whole pixels, as the picture's size is taken everywhere else.
    const Extended w = std::round(FramePixels(src, 0)), h = std::round(FramePixels(src, 1));
    // The shift brings the turned picture back to positive coordinates. For one turn of a 200 x
    // 100 picture, x' = 100 - y and y' = x: the top left corner moves to (100, 0) and the bottom
    // left to (0, 0).
    TXForm turn{c, s, -s, c, double(w), double(h)};
    if (turns == 1)
        turn.Dx = double(h), turn.Dy = 0;
    else if (turns == 3)
        turn.Dx = 0, turn.Dy = double(w);
    else if (turns == 0)
        turn.Dx = turn.Dy = 0;
    const TXForm origin{1, 0, 0, 1, -double(FrameOrigin(src, 0)), -double(FrameOrigin(src, 1))};
    // The frame's corner has to reach (0, 0) before the turn, because the shifts above assume a
    // picture that starts there.
    const TXForm base = origin.Then(turn);

    const bool odd = turns % 2 == 1;
    TEmfHeader out = src;
    const qint32 fw = src.Frame[2] - src.Frame[0], fh = src.Frame[3] - src.Frame[1];
    out.Frame[0] = out.Frame[1] = 0;
    out.Frame[2] = odd ? fh : fw;
    out.Frame[3] = odd ? fw : fh;
    const qint32 pw = qint32(std::lround(double(odd ? h : w)));
    const qint32 ph = qint32(std::lround(double(odd ? w : h)));
    out.Bounds[0] = out.Bounds[1] = 0;
    // Bounds include their last pixel, so a side of 100 pixels ends at 99.
    out.Bounds[2] = std::max(0, pw - 1);
    out.Bounds[3] = std::max(0, ph - 1);

    QByteArray result = HeaderRecord(out);
    AppendU32(result, emrSetGraphicsMode);
    AppendU32(result, 12);
    AppendU32(result, 2); // advanced mode, so that the world transform applies
    AppendModifyTransform(result, base, mwtSet);
    QByteArray eof;
    const bool ok = WalkEmf(emf, [&](const TEmfRecord &r) {
        const QByteArray record = emf.mid(r.At, r.Size);
        switch (r.Type) {
        case emrHeader:
        case emrSetGraphicsMode:
            // The new header is already written. The source's graphics mode records are dropped,
            // since one that left advanced mode would disable the transforms.
            return;
        case emrEof:
            eof = record;
            return;
        case emrSetWorldTransform:
            // The picture's own transforms act inside the turn, never replace it.
            if (r.Size >= 32) {
                // Base first, then the picture's matrix multiplied from the left: points pass
                // through the picture's transform and then through the turn.
                AppendModifyTransform(result, base, mwtSet);
                result.append(record.left(32));
                // The copied 32 bytes are type, size and matrix. Type and size are patched in
                // place, and the mode appended below completes the 36-byte record.
                PutU32(result, result.size() - 32, emrModifyWorldTransform);
                PutU32(result, result.size() - 28, 36);
                AppendU32(result, mwtLeftMultiply);
            }
            return;
        case emrModifyWorldTransform:
            if (r.Size >= 36 && U32(record, 32) == mwtIdentity) {
                // A reset to identity must go back to the turn; a true identity would draw what
                // follows unrotated.
                AppendModifyTransform(result, base, mwtSet);
                return;
            }
            if (r.Size >= 36 && U32(record, 32) == mwtSet) {
                AppendModifyTransform(result, base, mwtSet);
                result.append(record);
                // The mode is the record's last field when it is 36 bytes long, so it is replaced
                // from the end.
                PutU32(result, result.size() - 4, mwtLeftMultiply);
                return;
            }
            result.append(record);
            return;
        default:
            result.append(record);
        }
    });
    if (!ok)
        throw EMetafileError(QStringLiteral("メタファイルのレコードが壊れています。"));
    // The source's EOF record was held back to come last; a source that ends without one gets a
    // plain one.
    result.append(eof.isEmpty() ? EofRecord() : eof);
    Finish(result);
    return result;
}

// ------------------------------------------------------------------ grey conversion

bool RecolorMetafile(QByteArray &emf, int levels)
{
    if (MetafileKind(emf) != TMetafileKind::Enhanced)
        return false;
    // Changes go to a copy, so a broken record found halfway leaves the caller's data untouched.
    // Sizes and offsets don't change, which is why Finish isn't needed.
    QByteArray work = emf;
    work.detach();
    const bool ok = WalkEmf(emf, [&](const TEmfRecord &r) {
        // Skips a record too short to hold the colour at this offset.
        const auto colourAt = [&](quint32 offset) {
            if (offset + 4 <= r.Size)
                RecolorColour(work, r.At + offset, levels);
        };
        switch (r.Type) {
        case emrSetTextColor:
        case emrSetBkColor:
            colourAt(8);
            break;
        case emrCreatePen:
            colourAt(24);
            break;
        case emrCreateBrushIndirect:
        case emrExtFloodFill:
            colourAt(16);
            break;
        case emrExtCreatePen:
            colourAt(40);
            break;
        case emrBitBlt:
        case emrStretchBlt:
            // The bitmap's offsets and sizes are read from bytes 84 to 99, so a shorter record
            // can't be examined.
            if (r.Size >= 100)
                RecolorDib(work, r.At, r.Size, U32(work, r.At + 84), U32(work, r.At + 88),
                           U32(work, r.At + 92), U32(work, r.At + 96), levels);
            break;
        case emrStretchDIBits:
            if (r.Size >= 80)
                RecolorDib(work, r.At, r.Size, U32(work, r.At + 48), U32(work, r.At + 52),
                           U32(work, r.At + 56), U32(work, r.At + 60), levels);
            break;
        default:
            break;
        }
    });
    if (ok)
        emf = work;
    return ok;
}

// ------------------------------------------------------------------ bitmap as metafile

QByteArray MetafileFromBitmap(const QImage &image, int width, int height)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const qint64 stride = DibStride(rgb.width(), 24);
    // Zero-filled, which also sets the padding at the end of each row.
    QByteArray bits(qsizetype(stride * rgb.height()), '\0');
    for (int row = 0; row < rgb.height(); ++row) {
        // Bottom-up rows of blue, green, red.
        const uchar *in = rgb.constScanLine(rgb.height() - 1 - row);
        uchar *out = reinterpret_cast<uchar *>(bits.data()) + row * stride;
        for (int x = 0; x < rgb.width(); ++x) {
            out[3 * x] = in[3 * x + 2];
            out[3 * x + 1] = in[3 * x + 1];
            out[3 * x + 2] = in[3 * x];
        }
    }
    TEmfHeader h;
    h.Bounds[2] = std::max(0, width - 1);
    h.Bounds[3] = std::max(0, height - 1);
    h.Frame[2] = qint32(std::lround(width * 2540.0 / 96.0));
    h.Frame[3] = qint32(std::lround(height * 2540.0 / 96.0));
    std::copy(std::begin(kDevice), std::end(kDevice), h.Device);
    std::copy(std::begin(kMillimeters), std::end(kMillimeters), h.Millimeters);
    QByteArray emf = HeaderRecord(h);

    AppendU32(emf, emrStretchDIBits);
    // 80 fixed bytes, 40 for the bitmap header, then the pixels. The padded rows keep the total a
    // multiple of four, as WalkEmf demands.
    AppendU32(emf, quint32(80 + 40 + bits.size()));
    for (qint32 v : {0, 0, std::max(0, width - 1), std::max(0, height - 1)})
        AppendI32(emf, v);
    for (qint32 v : {0, 0, 0, 0, rgb.width(), rgb.height()})
        AppendI32(emf, v);
    // Bitmap header at 80 with 40 bytes, pixels at 120: the same fields RecolorDib receives, so
    // these pictures can be greyed later.
    for (quint32 v : {80u, 40u, 120u, quint32(bits.size()), 0u, 0x00CC0020u})
        AppendU32(emf, v);
    // The target size may differ from the image's own size; playback then stretches the pixels.
    AppendI32(emf, width);
    AppendI32(emf, height);
    // BITMAPINFOHEADER: 24 bits, uncompressed.
    for (qint32 v : {40, rgb.width(), rgb.height()})
        AppendI32(emf, v);
    AppendU32(emf, 1u | (24u << 16));
    // 3780 pixels per metre is 96 per inch, rounded.
    for (quint32 v : {0u, quint32(bits.size()), 3780u, 3780u, 0u, 0u})
        AppendU32(emf, v);
    emf.append(bits);
    emf.append(EofRecord());
    Finish(emf);
    return emf;
}

} // namespace zq
