/*
 * Checks names and values on their way to the database, converts between TSqlValue and QVariant,
 * and implements the field and flag declarations that tables and record buffers share. Flags have
 * no storage of their own: each is a run of digits inside a host text field, so reading one cuts
 * it out of that text and writing one rewrites the text. The typed accessors end in the virtual
 * GetInteger, SetInteger, GetString and SetString. Declarations are built on first use, through
 * EnsureDeclared.
 */
#include "database/DbTypes.h"

#include "foundation/LibNumber.h"

#include <cmath>
#include <emmintrin.h>

namespace zq {

// Only ASCII letters, digits and the underscore pass; full-width letters and digits are refused,
// and so is an empty name.
bool IsSafeIdentifier(QStringView name)
{
    // No regular expression: "$" would let a trailing line feed through.
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (!((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
              u == '_'))
            return false;
    }
    return true;
}

const QString &CheckedIdentifier(const QString &name)
{
    if (!IsSafeIdentifier(name))
        throw EDatabaseError(
            QStringLiteral("名前「%1」はデータベースの名前に使えません。").arg(name));
    return name;
}

const QString &CheckedTableName(const QString &name)
{
    // A name, or a schema and a name joined by one point (checked without taking them apart:
    // every statement of a cursor checks its table).
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    // Only the first point separates: "a.b" passes, "a.b.c" fails because "b.c" still holds a
    // point, and ".b" fails on its empty schema.
    const bool safe = dot < 0 ? IsSafeIdentifier(name)
                              : IsSafeIdentifier(QStringView(name).left(dot)) &&
                                    IsSafeIdentifier(QStringView(name).mid(dot + 1));
    if (!safe)
        throw EDatabaseError(
            QStringLiteral("名前「%1」はデータベースの名前に使えません。").arg(name));
    return name;
}

bool IsIntegerMetaType(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

QString BusyMessage(const QString &subject)
{
    return QStringLiteral("%1は他のユーザーが使用中です。しばらくしてから再度実行してください。")
        .arg(subject);
}

// Returns silently when the text can be kept and throws EDatabaseError otherwise. Surrogates pass,
// so characters beyond U+FFFF are accepted without a check of their pairing.
void CheckStorableText(const QString &text, const QString &what)
{
    // Table files are XML, which has no form at all for these: the text could not be kept.
    // Eight characters at a time while all are ordinary ones (U+0020 to U+FFFD): less U+0020,
    // the others wrap round or stay above U+FFDD.
    const QChar *p = text.constData();
    const qsizetype size = text.size();
    qsizetype i = 0;
    const __m128i first = _mm_set1_epi16(0x20);
    const __m128i span = _mm_set1_epi16(qint16(0xFFFD - 0x20));
    for (; i + 8 <= size; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        // The saturating subtraction leaves 0 exactly for ordinary characters. "A" gives 0x21 and
        // then 0; a line feed wraps to 0xFFEA and leaves 0x0D; U+FFFE gives 0xFFDE and leaves 1.
        const __m128i past = _mm_subs_epu16(_mm_sub_epi16(v, first), span);
        // Tab, line feed and carriage return also stop the fast loop, though they are allowed. The
        // loop below decides about them and checks the rest one by one, including a tail of fewer
        // than eight characters.
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(past, _mm_setzero_si128())) != 0xFFFF)
            break;
    }
    for (; i < size; ++i) {
        const char16_t u = p[i].unicode();
        if ((u >= 0x20 && u < 0xFFFE) || u == u'\t' || u == u'\n' || u == u'\r')
            continue;
        // A NUL anywhere in the text is reported in preference to another control character found
        // before it.
        if (text.contains(QChar(0)))
            throw EDatabaseError(
                QStringLiteral(
                    "%1の文字列にNUL文字（文字コード0）が含まれています。保存できません。")
                    .arg(what));
        throw EDatabaseError(QStringLiteral("%1の文字列に制御文字（文字コード%2）が含まれて"
                                            "います。保存できません。")
                                 .arg(what, QString::number(uint(u))));
    }
}

QVariant ToVariant(const TSqlValue &value)
{
    switch (value.Kind) {
    case TSqlValue::Integer:
        return QVariant(qlonglong(value.Int));
    case TSqlValue::Float:
        return QVariant(value.Real);
    case TSqlValue::Text:
        // Bound as a text even when empty, as the cursor binds its empty texts.
        return value.Str.isEmpty() ? QVariant(QStringLiteral("")) : QVariant(value.Str);
    case TSqlValue::Null:
        break;
    }
    return QVariant();
}

// The narrower integer types and bool widen to 64 bits, and float widens to double. An unsigned
// 64-bit value is refused, since its upper half does not fit the signed Int.
TSqlValue FromVariant(const QVariant &value)
{
    TSqlValue v;
    if (value.isNull())
        return v;
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::Bool:
        v.Kind = TSqlValue::Integer;
        v.Int = value.toLongLong();
        return v;
    case QMetaType::Double:
    case QMetaType::Float:
        v.Kind = TSqlValue::Float;
        v.Real = value.toDouble();
        return v;
    case QMetaType::QString:
        v.Kind = TSqlValue::Text;
        v.Str = value.toString();
        return v;
    default:
        throw EDatabaseError(QStringLiteral("値の型「%1」は行に書き込めません。")
                                 .arg(QString::fromLatin1(value.typeName())));
    }
}

// Null values and types other than reals and texts pass unchecked. What goes into the message to
// tell the user which value was refused.
void CheckStorable(const QVariant &value, const QString &what)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        if (std::isnan(value.toDouble()))
            throw EDatabaseError(
                QStringLiteral("%1の値が数値ではありません（NaN）。保存できません。").arg(what));
        // Both databases would keep an infinity, and every reader would take it as a quantity.
        if (std::isinf(value.toDouble()))
            throw EDatabaseError(
                QStringLiteral("%1の値が保存できる数値の範囲を超えています。保存できません。")
                    .arg(what));
        break;
    case QMetaType::QString:
        // The type is known to be QString here, so the text is read in place instead of being
        // copied out of the variant.
        CheckStorableText(*static_cast<const QString *>(value.constData()), what);
        break;
    default:
        break;
    }
}

TMyFldItem::TMyFldItem(const TMyFldItem &o)
    : Name(o.Name)
    , DataType(o.DataType)
    , Size(o.Size)
    , Required(o.Required)
    , AsXML(o.AsXML)
    , IntegerValue(o.IntegerValue)
    , FloatValue(o.FloatValue)
    , StringValue(o.StringValue)
    , VariantValue(o.VariantValue)
{
    // The document is owned through a unique_ptr, so a copied item needs its own. Sharing is not
    // possible, and edits to one item must not show in the other.
    if (o.XMLValue) {
        XMLValue = std::make_unique<TXMLTag>();
        CopyDoc(o.XMLValue.get(), *XMLValue);
    }
}

TMyFldItem &TMyFldItem::operator=(const TMyFldItem &o)
{
    if (this != &o) {
        // The copy is finished before this item changes, so an exception while copying leaves it
        // intact. The move below picks the defaulted move assignment, not this operator again.
        TMyFldItem copy(o);
        *this = std::move(copy);
    }
    return *this;
}

// Clears the values and keeps the declaration. The document is emptied, not replaced, so pointers
// to it stay valid.
void TMyFldItem::ClearBuffer()
{
    IntegerValue = 0;
    FloatValue = 0;
    StringValue.clear();
    // An integer 0, the same as the member's initial value, not a null variant.
    VariantValue = QVariant(0);
    if (XMLValue)
        XMLValue->ResetDocument();
}

void TagTextToDoc(const QString &text, TXMLTag &doc)
{
    if (text.isEmpty())
        doc.ResetDocument();
    else
        doc.SetTagText(text);
}

QString DocToTagText(const TXMLTag *doc)
{
    return doc ? doc->GetTagText() : QString();
}

void CopyDoc(const TXMLTag *source, TXMLTag &target)
{
    // Copying a document onto itself must leave it alone; the null case below empties the target.
    if (source == &target)
        return;
    if (source)
        target.CopyFrom(*source);
    else
        target.ResetDocument();
}

TMyFldItem TMyFldItem::Declared(const QString &name, quint8 dataType, qint32 size, quint8 required,
                                quint8 asXML)
{
    TMyFldItem item;
    item.Name = name;
    item.DataType = dataType;
    item.Size = size;
    item.Required = required;
    item.AsXML = asXML;
    // From here on an XML memo item has a document, so users of XMLItem need not create one.
    if (item.IsXML())
        item.XMLValue = std::make_unique<TXMLTag>();
    return item;
}

// ---- flags

// Digits of a flag, read tolerantly: blank or anything else reads 0.
int FlagValue(const QString &host, const TMyFlgItem &flag)
{
    // Flags are digits: read in place; anything else as leniently as ever.
    const QStringView part = QStringView(host).mid(flag.Start - 1, flag.Width);
    // Nine digits at most reach 999999999, which fits an int; longer flags go to the general
    // conversion. A host text too short to reach the flag gives an empty part, which reads 0.
    if (part.size() <= 9) {
        int value = 0;
        bool digits = true;
        for (const QChar c : part) {
            const char16_t u = c.unicode();
            if (u < u'0' || u > u'9') {
                digits = false;
                break;
            }
            value = value * 10 + (u - u'0');
        }
        if (digits)
            return value;
    }
    return StrToIntSafe(part.toString());
}

// Returns the host text with one flag replaced, at exactly hostSize characters. Host "1" of size 4
// is first padded to "1000"; storing 7 in a flag with Start 2 and Width 2 then gives "1070".
QString FlagStore(QString host, int hostSize, const TMyFlgItem &flag, int value)
{
    if (host.size() != hostSize) {
        if (host.size() < hostSize)
            host += QString(hostSize - host.size(), QLatin1Char('0'));
        host.truncate(hostSize);
    }
    // Zero padding fills the whole width, so no digit of the old value remains; the cut keeps a
    // wide value from running into the next flag.
    const QString digits =
        QStringLiteral("%1").arg(value, flag.Width, 10, QLatin1Char('0')).left(flag.Width);
    host.replace(flag.Start - 1, digits.size(), digits);
    host.truncate(hostSize);
    return host;
}

// ---- declarations

TMyFieldAccess::~TMyFieldAccess() = default;

void TMyFieldAccess::Declare()
{
    // Set before the hook runs: the hook's own AddField and AddFlag calls pass through
    // EnsureDeclared and would otherwise start the declaration again without end.
    m_declared = true;
    RunDeclare();
}

void TMyFieldAccess::ThrowNoField(int index)
{
    throw EZQError(QStringLiteral("フィールド番号 %1 は宣言されていません。").arg(index));
}

// An index out of range already throws in FieldItem, before the type is checked.
TMyFldItem &TMyFieldAccess::XMLItem(int index)
{
    TMyFldItem &f = FieldItem(index);
    if (!f.IsXML())
        throw EZQError(QStringLiteral("フィールド「%1」はXMLのメモではありません。").arg(f.Name));
    return f;
}

const TMyFlg &TMyFieldAccess::Flags()
{
    EnsureDeclared();
    return m_flags;
}

// The flags stay declared and go on naming their host fields by position.
void TMyFieldAccess::ClearFields()
{
    EnsureDeclared();
    m_fields.clear();
    FieldsChanged();
}

void TMyFieldAccess::AddField(const QString &name, quint8 dataType, qint32 size, quint8 required,
                              quint8 asXML)
{
    EnsureDeclared();
    // Growing the vector can move the items, so references obtained from FieldItem or XMLItem
    // before this call must not be used after it.
    m_fields.push_back(TMyFldItem::Declared(name, dataType, size, required, asXML));
    FieldsChanged();
}

// The comparison is case-sensitive, and of equal names the lowest index wins. Returns -1 when
// there is no match.
int TMyFieldAccess::IndexOfField(const QString &name)
{
    const TMyFld &f = FieldItems();
    for (size_t i = 0; i < f.size(); ++i)
        if (f[i].Name == name)
            return int(i);
    return -1;
}

void TMyFieldAccess::ClearFlags()
{
    EnsureDeclared();
    m_flags.clear();
}

void TMyFieldAccess::AddFlag(int hostField, int width)
{
    EnsureDeclared();
    m_flags.push_back({1, width, hostField});
    // Start positions follow from the order of declaration, counted separately for each host
    // field: widths 1, 2 and 1 on one field start at 1, 2 and 4. Reordering AddFlag calls
    // therefore changes where stored flags are read.
    int start = 1;
    for (TMyFlgItem &f : m_flags)
        if (f.HostField == hostField) {
            f.Start = start;
            start += f.Width;
        }
}

// ---- typed accessors built on the primitive ones

bool TMyFieldAccess::GetBoolean(int index)
{
    // Only 1 counts as true; 2 or -1 reads as false.
    return GetInteger(index) == 1;
}
void TMyFieldAccess::SetBoolean(int index, bool value)
{
    SetInteger(index, value ? 1 : 0);
}

static const TMyFlgItem &FlagItem(const TMyFlg &flags, int flag)
{
    if (flag < 0 || flag >= int(flags.size()))
        throw EZQError(QStringLiteral("フラグ番号 %1 は宣言されていません。").arg(flag));
    return flags[size_t(flag)];
}

int TMyFieldAccess::GetFlag(int flag)
{
    const TMyFlgItem &f = FlagItem(Flags(), flag);
    return FlagValue(GetString(f.HostField), f);
}

void TMyFieldAccess::SetFlag(int flag, int value)
{
    const TMyFlgItem f = FlagItem(Flags(), flag);
    // The declared size of the host field sets the length of the stored text, so a shorter text is
    // filled up with zeros on the first write.
    const int size = FieldItem(f.HostField).Size;
    SetString(f.HostField, FlagStore(GetString(f.HostField), size, f, value));
}

qint32 TMyFieldAccess::GetFlagInteger(int flag)
{
    return GetFlag(flag);
}
void TMyFieldAccess::SetFlagInteger(int flag, qint32 value)
{
    SetFlag(flag, value);
}
qint16 TMyFieldAccess::GetFlagSmallint(int flag)
{
    // Flags of up to four digits always fit; from 32768 on a value would not keep its number in 16
    // bits.
    return qint16(GetFlag(flag));
}
void TMyFieldAccess::SetFlagSmallint(int flag, qint16 value)
{
    SetFlag(flag, value);
}

template <class Code> static Code CodeOf(int v)
{
    // Anything but 1 reads as First. A stored 2 thus reads as First, and writing that code back
    // stores 0.
    return v == 1 ? Code::Second : Code::First;
}
template <class Code> static int CodeValue(Code c)
{
    return c == Code::Second ? 1 : 0;
}

TFlagCode1 TMyFieldAccess::GetFlagCode1(int flag)
{
    return CodeOf<TFlagCode1>(GetFlag(flag));
}
void TMyFieldAccess::SetFlagCode1(int flag, TFlagCode1 v)
{
    SetFlag(flag, CodeValue(v));
}
TFlagCode2 TMyFieldAccess::GetFlagCode2(int flag)
{
    return CodeOf<TFlagCode2>(GetFlag(flag));
}
void TMyFieldAccess::SetFlagCode2(int flag, TFlagCode2 v)
{
    SetFlag(flag, CodeValue(v));
}
TFlagCode3 TMyFieldAccess::GetFlagCode3(int flag)
{
    return CodeOf<TFlagCode3>(GetFlag(flag));
}
void TMyFieldAccess::SetFlagCode3(int flag, TFlagCode3 v)
{
    SetFlag(flag, CodeValue(v));
}
TFlagCode4 TMyFieldAccess::GetFlagCode4(int flag)
{
    return CodeOf<TFlagCode4>(GetFlag(flag));
}
void TMyFieldAccess::SetFlagCode4(int flag, TFlagCode4 v)
{
    SetFlag(flag, CodeValue(v));
}
bool TMyFieldAccess::GetFlagBoolean(int flag)
{
    // The same rule as GetBoolean: a flag holding 2 is false, although it is not zero.
    return GetFlag(flag) == 1;
}
void TMyFieldAccess::SetFlagBoolean(int flag, bool value)
{
    SetFlag(flag, value ? 1 : 0);
}

} // namespace zq
