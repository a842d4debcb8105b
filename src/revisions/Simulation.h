#pragma once
// The station simulation (シミュレーション): every station-based sheet of the picked-up part of
// the tree re-run for a new station range, written into the open design's work tables at once
// (there is no undo), with items marked "シミュレーションで削除" that are left without sheets
// deleted or un-picked, and the log "SimLog.txt".
#include "revisions/StationRange.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace zq {

class TDbTblTool;
class TDbZQ;
class TVstDisp;

// The five input fields of the dialog, as typed.
struct TSimInput
{
    QString StartMain, EndMain, StartPlus, EndPlus, Spacing;
    bool Level6 = true;
};
enum TSimField : int { sfStartMain, sfEndMain, sfStartPlus, sfEndPlus, sfSpacing };
struct TSimInputError
{
    int Field; // TSimField
    QString Message;
};
// The range of valid input, or the first field refused with its warning.
std::optional<TSimInputError> CheckSimInput(const TSimInput &input, TSimRange &range);

// What a run reports while it goes.
class ISimProgress
{
public:
    virtual ~ISimProgress() = default;
    virtual void SetMaximum(int maximum) = 0;
    virtual void Step() = 0;
    // One line of the log, also shown to the user.
    virtual void Line(const QString &line) = 0;
};

class TSimulation
{
public:
    explicit TSimulation(TVstDisp &tree);
    ~TSimulation();
    TSimulation(const TSimulation &) = delete;
    TSimulation &operator=(const TSimulation &) = delete;

    // The log file, rewritten by every run: in the user's data folder.
    static QString LogPath();

    // The whole run: a fresh log with the range line, then the tree walk. Raises on a failure
    // of the tables; what was done up to there stays.
    void Execute(const TSimRange &range, ISimProgress *progress = nullptr);
    // False when a log line could not be written to the file (the user still saw it).
    bool LogWritten() const { return m_logWritten; }

private:
    struct TXlsLnk
    {
        qint32 Key, OldOrder, OldRow, NewRow;
    };

    void RunSimulation();
    bool SimDeleteMarked(qint32 treeNo);
    int LiveSheetCount(qint32 treeNo, bool skipPriceSheets);
    int ParentItemRows(qint32 parentTreeNo, qint32 itemTreeNo);
    std::vector<qint32> LiveSheets(qint16 connect, qint32 treeNo);
    void SimulateSheet(qint32 sumListNo, int depth);
    void RenumberExcelLinks(class TMemSLW &sheet, std::vector<TXlsLnk> &links);
    void StartLog();
    void AddLog(const QString &line);
    void Step();

    TVstDisp &m_tree;
    TDbZQ &m_db;
    std::unique_ptr<TDbTblTool> m_tool;
    TSimRange m_range;
    ISimProgress *m_progress = nullptr;
    int m_maximum = 0;
    QString m_nodeIndent;
    QString m_logPath;
    bool m_logWritten = true;
};

} // namespace zq
