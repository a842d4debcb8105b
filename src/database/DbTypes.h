#pragma once
// Declarations shared by tables, queries and record buffers: field, flag and index
// declarations, the typed accessors built on them, and the database errors.
#include "foundation/XMLTag.h"
#include "foundation/ZQTypes.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

namespace zq {

// Field data types of declarations (codes as stored in declarations).
enum TFieldType : quint8 {
    ftUnknown = 0, // nameless placeholder: occupies an index, creates no column
    ftString = 1,
    ftSmallint = 2,
    ftInteger = 3,
    ftFloat = 6,
    ftBlob = 15,
    ftMemo = 16,
};

// Index options (a set of bits).
enum TIndexOption : quint8 { ixPrimary = 1, ixUnique = 2, ixCaseInsensitive = 8 };

// A database failure; Transient marks errors after which reconnecting and retrying can help.
class EDatabaseError : public EZQError
{
public:
    explicit EDatabaseError(QString message, bool transient = false)
        : EZQError(std::move(message))
        , m_transient(transient)
    {
    }
    bool Transient() const { return m_transient; }

private:
    bool m_transient;
};
// A write refused by a unique index.
ZQ_DECLARE_ERROR(EKeyViolation, EDatabaseError)
// A table lock that could not be taken.
ZQ_DECLARE_ERROR(ETableLockError, EZQError)
// A statement that waited its bounded time for a lock another connection holds.
ZQ_DECLARE_ERROR(EDatabaseBusy, EDatabaseError)

// "<subject>は他のユーザーが使用中です。…": the message of a busy table or design.
QString BusyMessage(const QString &subject);
// Refuses, with a message naming What, a value no database keeps as given: a NaN number (stored
// as nothing or refused) or a text holding U+0000 or another character XML cannot carry.
void CheckStorableText(const QString &text, const QString &what);
void CheckStorable(const QVariant &value, const QString &what);

// A column value in its own type, for rows that go to the database without a QVariant per
// value: none, a whole number, a real or a text (an empty text is a text, not none).
struct TSqlValue
{
    enum TKind : quint8 { Null, Integer, Float, Text };
    TKind Kind = Null;
    qint64 Int = 0;
    double Real = 0;
    QString Str;
};
using TSqlValues = std::vector<TSqlValue>;
// The value as the paths that bind QVariants take it, and back (a kind it has no place for
// is refused with EDatabaseError).
QVariant ToVariant(const TSqlValue &value);
TSqlValue FromVariant(const QVariant &value);
// Whether a value of the type is a whole number (signed or unsigned, 16 to 64 bits).
bool IsIntegerMetaType(int typeId);

// Identifiers that reach SQL text must be plain names: [A-Za-z0-9_]+.
bool IsSafeIdentifier(QStringView name);
// Returns name, or throws EDatabaseError when it is not a plain name.
const QString &CheckedIdentifier(const QString &name);
// The same for a table name that may carry one schema prefix ("owner.name").
const QString &CheckedTableName(const QString &name);

// One declared field with its value buffers.
struct TMyFldItem
{
    QString Name;
    quint8 DataType = ftUnknown;
    qint32 Size = 0;
    quint8 Required = 0;
    quint8 AsXML = 0;
    qint32 IntegerValue = 0;
    Extended FloatValue = 0;
    QString StringValue;
    QVariant VariantValue{0};
    // The document of an ftMemo field with AsXML (stored as tag text), owned by the item.
    std::unique_ptr<TXMLTag> XMLValue;

    TMyFldItem() = default;
    TMyFldItem(const TMyFldItem &other);
    TMyFldItem &operator=(const TMyFldItem &other);
    TMyFldItem(TMyFldItem &&) = default;
    TMyFldItem &operator=(TMyFldItem &&) = default;
    bool IsXML() const { return DataType == ftMemo && AsXML; }

    void ClearBuffer();
    // A declaration with empty buffers.
    static TMyFldItem Declared(const QString &name, quint8 dataType, qint32 size, quint8 required,
                               quint8 asXML);
};

// One declared flag: Width characters from Start (1-based) of the text field HostField.
struct TMyFlgItem
{
    int Start = 1;
    int Width = 1;
    int HostField = 0;
};

// One declared index: field names joined with ";".
struct TMyIdxItem
{
    QString Name;
    QString Fields;
    quint8 Options = 0;
    QStringList FieldList() const { return Fields.split(QLatin1Char(';'), Qt::SkipEmptyParts); }
};

using TMyFld = std::vector<TMyFldItem>;
using TMyFlg = std::vector<TMyFlgItem>;
using TMyIdx = std::vector<TMyIdxItem>;

// Tag text to a document and back; an empty text is an empty document.
void TagTextToDoc(const QString &text, TXMLTag &doc);
QString DocToTagText(const TXMLTag *doc);
// Makes target a copy of source (an empty document when there is none).
void CopyDoc(const TXMLTag *source, TXMLTag &target);

class TMyFieldAccess;
// A field's document: an XML memo's own one, or any other field's text read as tag text.
std::shared_ptr<TXMLTag> DocumentOf(TMyFieldAccess &source, int index);

// Flag arithmetic on a host text.
int FlagValue(const QString &host, const TMyFlgItem &flag);
QString FlagStore(QString host, int hostSize, const TMyFlgItem &flag, int value);

// The four two-member flag codes.
enum class TFlagCode1 { First, Second };
enum class TFlagCode2 { First, Second };
enum class TFlagCode3 { First, Second };
enum class TFlagCode4 { First, Second };

// Field and flag declarations with the typed accessors that tables and record buffers share.
// Declarations are made by the class's own declaration hook, run on first use.
class TMyFieldAccess
{
public:
    virtual ~TMyFieldAccess();

    void ClearFields();
    void AddField(const QString &name, quint8 dataType, qint32 size, quint8 required, quint8 asXML);
    int IndexOfField(const QString &name);
    void ClearFlags();
    void AddFlag(int hostField, int width);
    const TMyFld &Fields() { return FieldItems(); }
    const TMyFlg &Flags();
    int FieldCount() { return int(Fields().size()); }

    virtual qint32 GetInteger(int index) = 0;
    virtual void SetInteger(int index, qint32 value) = 0;
    virtual qint16 GetSmallint(int index) = 0;
    virtual void SetSmallint(int index, qint16 value) = 0;
    virtual Extended GetFloat(int index) = 0;
    virtual void SetFloat(int index, Extended value) = 0;
    virtual QString GetString(int index) = 0;
    virtual void SetString(int index, const QString &value) = 0;
    virtual QVariant GetVariant(int index) = 0;
    virtual void SetVariant(int index, const QVariant &value) = 0;
    // Only for ftMemo fields with AsXML. The document returned belongs to this object and
    // stays valid until the field is read again.
    virtual TXMLTag *GetXML(int index) = 0;
    virtual void SetXML(int index, const TXMLTag *doc) = 0;
    virtual bool GetBoolean(int index);
    virtual void SetBoolean(int index, bool value);
    virtual int GetFlag(int flag);
    virtual void SetFlag(int flag, int value);
    virtual qint32 GetFlagInteger(int flag);
    virtual void SetFlagInteger(int flag, qint32 value);
    virtual qint16 GetFlagSmallint(int flag);
    virtual void SetFlagSmallint(int flag, qint16 value);
    virtual TFlagCode1 GetFlagCode1(int flag);
    virtual void SetFlagCode1(int flag, TFlagCode1 value);
    virtual TFlagCode2 GetFlagCode2(int flag);
    virtual void SetFlagCode2(int flag, TFlagCode2 value);
    virtual TFlagCode3 GetFlagCode3(int flag);
    virtual void SetFlagCode3(int flag, TFlagCode3 value);
    virtual TFlagCode4 GetFlagCode4(int flag);
    virtual void SetFlagCode4(int flag, TFlagCode4 value);
    virtual bool GetFlagBoolean(int flag);
    virtual void SetFlagBoolean(int flag, bool value);

protected:
    // Runs the declaration hook once, before the declarations are first used.
    void EnsureDeclared()
    {
        if (!m_declared)
            Declare();
    }
    virtual void RunDeclare() = 0;
    // Called after the field list changed (buffers of rows follow it).
    virtual void FieldsChanged() {}
    TMyFld &FieldItems()
    {
        EnsureDeclared();
        return m_fields;
    }
    TMyFldItem &FieldItem(int index)
    {
        TMyFld &f = FieldItems();
        if (index < 0 || index >= int(f.size()))
            ThrowNoField(index);
        return f[size_t(index)];
    }
    TMyFldItem &XMLItem(int index);

private:
    void Declare();
    [[noreturn]] static void ThrowNoField(int index);

    TMyFld m_fields;
    TMyFlg m_flags;
    bool m_declared = false;
};

} // namespace zq
