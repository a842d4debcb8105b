#pragma once
// The database versions, newest first; row 0 is this program's own.
#include <QString>
#include <span>

namespace zq {

struct TDBVerList
{
    quint32 Number;       // the version text's digits read as hexadecimal digits
    QString Version;      // "2024.01"
    QString ExportHeader; // "ZQ System Export Version 2024.01"
    QString ShortName;    // "Ver2024.01"; empty for the oldest rows
};

std::span<const TDBVerList> DBVerList();
// Index of the first row with that number, version text or export header; -1 when none.
int FindDBVersionByNumber(quint32 number);
int FindDBVersionByText(const QString &version);
int FindDBVersionByHeader(const QString &header);

} // namespace zq
