#pragma once
// The CSV hand-over (数量計算連携ファイル形式): the open design's tree with its current design
// quantities as comma-separated records for the estimating system, CP932 with CR LF.
#include "foundation/ZQTypes.h"

#include <QString>
#include <QStringList>

namespace zq {

class TDbZQ;
class IProgressBar;
struct TCnvMarume;

// The code an item is handed over by: a level-0 "J" code and a "Z" code down to level 3 as
// they stand, an OP or Y code as "Y<level>9<code>", any other as "Y<code>".
QString HandoverItemCode(int level, const QString &code);
// The quantity rounded by the case of the item's conversion rule that covers it, else by the
// rule for all values.
Extended HandoverQuantity(const TCnvMarume &rule, Extended quantity);
// The era year ("%.2d"; "00" before every era) and the era date ("YYMMDD") of a "YYYYMMDD"
// date; empty for a text that is no date.
QString EraYearText(const QString &ymd);
QString EraDateText(const QString &ymd);

class TSekRenC18
{
public:
    explicit TSekRenC18(TDbZQ &db, IProgressBar *progress = nullptr);
    // The records of the open work in file order, after the design's numbers are brought up
    // to date (those stay in the design). Office and User are written trimmed. Raises when a
    // text the file must carry has a character CP932 cannot hold, naming the item.
    QStringList BuildCSVLines(const QString &office, const QString &user);
    // Writes the records to FileName (replaced only by a whole file); raises
    // "\"<name>\"の書き込みに失敗しました。" when it cannot be written.
    void WriteCSVFile(const QString &fileName, const QString &office, const QString &user);

private:
    TDbZQ &m_db;
    IProgressBar *m_progress;
};

} // namespace zq
