#pragma once
// The checks before a hand-over (連携データ検査): duplicated special and V codes, separators in
// names and 規格, names and units that differ from the masters, 細別 without input on
// their 代価表 and, for year-converted systems, items and materials the masters of the inspection
// date do not hold. Each check writes its findings into the log, grouped by their place in the
// tree. The checks change no design data.
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace zq {

class TDbZQ;

// True when Text holds a comma, a double quote or a tab.
bool HasSeparatorChar(const QString &text);

class TChkRD
{
public:
    explicit TChkRD(TDbZQ &db);
    ~TChkRD();
    TChkRD(const TChkRD &) = delete;
    TChkRD &operator=(const TChkRD &) = delete;

    // The inspection date as "YYYYMMDD"; empty: the master checks write their heading only and
    // the year checks nothing.
    void SetInspectionDate(const QString &ymd) { m_date = ymd; }
    // Called with the check (1-8) and the rows of its table visited so far, of how many.
    std::function<void(int check, int done, int rows)> Progress;

    // The eight checks in order; the log keeps what was written when one fails (it raises).
    void RunChecks();
    const QStringList &Log() const { return m_log; }

    // One check each, appending to the log; the work's tables are read on the first.
    void CheckDuplicateCodes();
    void CheckTreeNameChars();
    void CheckRowNameChars();
    void CheckTreeMaster();
    void CheckRowMaster();
    void CheckPriceSheetInput();
    void CheckTreeYear();
    void CheckRowYear();

private:
    class TData;
    TData &Data();

    TDbZQ &m_db;
    QString m_date;
    QStringList m_log;
    std::unique_ptr<TData> m_data;
};

} // namespace zq
