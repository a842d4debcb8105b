#pragma once
// Shared pieces of the table-file readers and writers: the conversions of old flag texts, and
// the list through which equal long texts go only once into side files.
#include "foundation/LibList.h"

#include <QByteArray>
#include <QString>

namespace zq {

// FLAG texts of old data versions lack the first flag position: "0" + Text.
QString ConvertOldFlag(const QString &Text);
// Old TOTALFLAG texts: the first character, read as a number, selects a three-character
// prefix (1 "110", 2 "510", 3 "910", else "000") that replaces it.
QString ConvertOldTotalFlag(const QString &Text);

struct TCSVFUnItem
{
    QByteArray Text; // CP932 bytes, compared byte-wise
    qint32 Number = 0;
};

// Texts already written as side files, sorted by their bytes.
class TCSVFUnList : public TListObject<TCSVFUnItem>
{
public:
    // Texts longer than this many bytes are never shared.
    static constexpr int kMaxSharedBytes = 1024;

    // The number under which Text is written: the number of an identical text written
    // before, or Number (and Text is remembered when it is short enough).
    qint32 FindOrAdd(const QString &Text, qint32 Number);
    // Exchanges items I and J when I's text sorts after J's; true when it exchanged.
    bool CompareExchange(int I, int J);
    // Item I's text against the search text (<0, 0, >0).
    int CompareSearch(int I) const;

private:
    QByteArray m_search;
};

} // namespace zq
