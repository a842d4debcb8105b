#pragma once
// What the file properties dialog shows of a design file: sizes, times and attributes.
#include <QString>
#include <QtGlobal>

namespace zq {

// "1,000 バイト", "0.99 KB (1,023 バイト)", "117 MB (123,456,789 バイト)".
QString FormatFileSize(qint64 size);

struct TFileProperties
{
    QString FileName;
    QString Folder;
    bool Exists = false;
    QString Size;       // "(新規)" for a file not yet saved
    QString SizeOnDisk; // whole allocation units of the file's file system
    QString Created;    // "yyyy/MM/dd hh:mm:ss", empty when unknown
    QString Modified;
    QString Accessed;
    bool ReadOnly = false;
    bool Hidden = false;
    bool Archive = false; // file systems here keep no archive or system attribute
    bool System = false;
    // "<name>のプロパティ", empty for a blank name.
    QString Caption() const;
};

// ClusterBytes: the allocation unit; 0 asks the file's file system.
TFileProperties ReadFileProperties(const QString &path, qint64 clusterBytes = 0);

} // namespace zq
