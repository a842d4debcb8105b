#pragma once
// Embedded objects as bytes: the container's object stream ("BDOC", draw aspect, storage image)
// and the compound file inside it, read and written with libgsf. Nothing here runs an object.
#include "foundation/ZQTypes.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace zq {

ZQ_DECLARE_ERROR(EOleError, EZQError)

inline constexpr int kDrawAspectContent = 1;
inline constexpr int kDrawAspectIcon = 4;

// The container's object stream: signature, draw aspect and the compound file byte for byte.
QByteArray MakeObjectStream(const QByteArray &storage, int aspect = kDrawAspectContent);
// Raises EOleError "不正なストリーム フォーマット" when the signature or length is wrong.
QByteArray ObjectStreamStorage(const QByteArray &stream, int *aspect = nullptr);

bool IsCompoundFile(const QByteArray &data);

// One stream of a compound file; Name is its path below the root ("dir/name").
struct TOleStream
{
    QString Name;
    QByteArray Data;
};

// A compound file holding the streams (folders made as their paths need) under a class id.
QByteArray WriteOleStorage(const QList<TOleStream> &streams, const QByteArray &classId = {});
// Every stream of a compound file with its path; raises EOleError when it is no compound file.
QList<TOleStream> ReadOleStorage(const QByteArray &storage, QByteArray *classId = nullptr);

// The preview an object carries: clipboard format 3 (a Windows metafile without its placeable
// header), 8 (a device-independent bitmap) or 14 (an enhanced metafile), and its extent.
struct TOlePresentation
{
    int Format = 0;
    qint32 ExtentX = 0; // HIMETRIC
    qint32 ExtentY = 0;
    QByteArray Data;
};

// What a compound file says about its object.
struct TOleObjectInfo
{
    QString ProgID;   // programmatic identifier
    QString UserType; // the class's name for people
    QString Label;    // a packaged file's name
    TOlePresentation Presentation;
    // The document a program opens: the packaged file, a stored package, or the storage itself.
    QString DocumentStream; // empty: the whole compound file is the document
    QByteArray Document;
};

// Raises EOleError when the bytes are no compound file.
TOleObjectInfo ReadOleObjectInfo(const QByteArray &storage);

// A compound file that packages a file of any kind, as embedded files are kept.
QByteArray MakePackageStorage(const QString &fileName, const QByteArray &data);
// A compound file of an embedded document kept in one stream (as "Package" holds an .xlsx book),
// with its class record and class id.
QByteArray MakeDocumentStorage(const QString &progId, const QString &userType,
                               const QString &streamName, const QByteArray &data,
                               const QByteArray &classId);
// The storage with its document (see TOleObjectInfo) replaced by Document.
QByteArray ReplaceOleDocument(const QByteArray &storage, const QByteArray &document);

// A presentation as picture bytes the loaders know: a BMP file, a placeable Windows metafile or
// an enhanced metafile; empty when the format is none of them.
QByteArray PresentationPicture(const TOlePresentation &presentation, int *kind = nullptr);

} // namespace zq
