#pragma once
// The unit-quantity search master exchange: TANSUREFERMST extended from a distributed ".zqt"
// file (a password-protected ZIP archive of CSV texts) or written out to one.
#include <QString>
#include <functional>

namespace zq {

class TMyDb;

// The message of an archiver result code for this exchange; Default for codes outside the
// table (blank: "異常が発生しました。"), followed by the code.
QString ArchiveResultText(int code, const QString &defaultText);
// The divisor that keeps a progress bar over Size bytes below about a thousand steps.
qint64 ProgressStep(qint64 size);

class TTanImp
{
public:
    explicit TTanImp(TMyDb &db);

    // Progress of a transfer: (position, maximum).
    std::function<void(qint64, qint64)> Progress;

    // "単位数量検索.CSV" of every master row in one archive. Raises with the message.
    void ExportMaster(const QString &fileName);
    // Every CSV member appended to the master, level-1 items replacing the same item after
    // the user agreed. One transaction: a failure or a refusal leaves the master as it was.
    void ImportMaster(const QString &fileName);

private:
    // The number of rows appended from the file.
    int ImportFile(const QString &path);

    TMyDb &m_db;
    // Carried from line to line and file to file.
    qint32 m_number = 0;
    qint32 m_parent = 0;
};

} // namespace zq
