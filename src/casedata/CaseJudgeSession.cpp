/*
 * Supplies the judgement window with its data: TJSimSession loads the design and the choices for
 * the extraction boxes, two functions keep the last choices in the registry, and TJSimJobModel
 * shows the judged jobs in a grid. The session owns the loaded lists, while the model only refers
 * to a job list owned elsewhere, which must outlive it. Whoever changes that list has to call
 * Reload afterwards.
 */
#include "casedata/CaseJudgeSession.h"

#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "foundation/DateUtil.h"
#include "foundation/LibCSV.h"
#include "foundation/Registry.h"
#include "foundation/SettingsStorage.h"

#include <QScopeGuard>

namespace zq {

namespace {

const QString kSelectionValue = QStringLiteral("DefJSimSelLst");

// Joins the first four, next two and next two characters with slashes before formatting. A blank
// text comes back unchanged, and so does one whose formatting throws, so a bad date never breaks
// the grid.
QString ShownDate(const QString &ymd)
{
    if (ymd.trimmed().isEmpty())
        return ymd;
    try {
        return FormatDateText(ymd.left(4) + u'/' + ymd.mid(4, 2) + u'/' + ymd.mid(6, 2),
                              QStringLiteral("yyyy/MM/dd"), ymd);
    } catch (const std::exception &) {
        return ymd;
    }
}

} // namespace

// m_design is declared before m_judgement and so already exists when the judgement's constructor
// receives it; keep that order.
TJSimSession::TJSimSession(TDbZQ &db)
    : m_db(db)
    , m_judgement(db, m_design)
{
}

void TJSimSession::LoadDesign()
{
    m_db.OpenWorkTables();
    // Set only after the tables have opened, so they are closed again even when loading throws.
    const auto close = qScopeGuard([this] { m_db.CloseWorkTables(); });
    TDbTblTool tool(&m_db);
    LoadCaseWork(tool, *m_db.TblATW, *m_db.TblTRW, *m_db.TblSLW, *m_db.TblTLW, m_design);
}

void TJSimSession::LoadConditions()
{
    EnsureCaseTables(m_db);
    TDbTblTool tool(&m_db);
    TTblJBM *jbm = TakeCaseTable<TTblJBM>(tool);
    TTblJGM *jgm = nullptr;
    // Set up before the second table is taken, so the first is released even if that step throws;
    // the null test covers this case.
    const auto release = qScopeGuard([&] {
        tool.ReleaseTable(jbm);
        if (jgm)
            tool.ReleaseTable(jgm);
    });
    jgm = TakeCaseTable<TTblJGM>(tool);
    // The lists are emptied first, so the conditions can be loaded again without doubling.
    m_departments.Clear();
    LoadJBMList(*jbm, m_departments);
    for (TJBMItem *department : m_departments)
        LoadJGMList(*jgm, department->Jobs, department->DBUMONNO);
    m_departments.SortByDspNo();
    m_prefectures = CasePrefectures(m_db);
    m_offices.Clear();
    LoadCaseOffices(m_db, m_offices);
}

QStringList TJSimSession::Districts(const QString &prefecture)
{
    return CaseDistricts(m_db, prefecture);
}

int TJSimSession::SelectedCount()
{
    int count = 0;
    for (const auto &job : m_judgement.Jobs())
        count += job->Selected ? 1 : 0;
    return count;
}

QStringList LoadJSimSelection()
{
    // Four empty texts are returned when the key is absent, so callers can always index all four
    // boxes.
    QStringList names(4);
    TRegistryEx reg(RegRoot::CurrentUser);
    if (!reg.OpenKeyReadOnly(OptionsKeyPath()))
        return names;
    TCSVList csv;
    csv.SetCSVText(reg.ReadStringDef(kSelectionValue, QString()));
    for (int i = 0; i < 4; ++i)
        names[i] = csv.ReadString(i, QString());
    return names;
}

void SaveJSimSelection(const QStringList &names)
{
    TRegistry reg(RegRoot::CurrentUser);
    if (!reg.OpenKey(OptionsKeyPath(), true))
        return;
    TCSVList csv;
    // value() gives an empty text past the end, so a shorter list still writes four fields and
    // each box keeps its position.
    for (int i = 0; i < 4; ++i)
        csv.WriteString(i, names.value(i));
    reg.WriteString(kSelectionValue, csv.GetCSVText());
    reg.CloseKey();
}

// ------------------------------------------------------------------ the grid's rows

TJSimJobModel::TJSimJobModel(TJSim_JGMList &jobs, QObject *parent)
    : QAbstractTableModel(parent)
    , m_jobs(jobs)
{
}

// An empty job list still reports one row, which carries the prompt; Job returns null for it.
// Valid parents have no children because the table is flat.
int TJSimJobModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : std::max(1, m_jobs.Count());
}

int TJSimJobModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 10;
}

QVariant TJSimJobModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char16_t *const headers[] = {u"選択",     u"業務名",     u"地先名",   u"地区名",
                                              u"事務所名", u"適用年月日", u"工期(自)", u"工期(至)",
                                              u"変更回数", u"類似率"};
    if (orientation != Qt::Horizontal || section < 0 || section >= 10)
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromUtf16(headers[section]);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}

QVariant TJSimJobModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int col = index.column();
    if (role == Qt::TextAlignmentRole)
        return int(
            (col == 1 || col == 2 || col == 3 || col == 4 ? Qt::AlignLeft : Qt::AlignHCenter) |
            Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    const TJSim_JGMItem *judged = Job(index.row());
    // On the prompt row only the job name column has text; the others stay empty.
    if (!judged)
        return col == 1 ? QStringLiteral("≪条件を指定し抽出してください≫") : QString();
    const TJGMItem &job = *judged->Job;
    switch (col) {
    case 0:
        return judged->Selected ? QStringLiteral("○") : QString();
    case 1:
        return job.VGYOUMUNAME;
    case 2:
        return job.VGYOUMUTISAKI;
    case 3:
        return job.VCHIKUNAME;
    case 4:
        return job.VJIMUSYONAME;
    case 5:
        return ShownDate(job.CBUGAKYMD);
    case 6:
        return ShownDate(job.CKOKIS);
    case 7:
        return ShownDate(job.CKOKIE);
    case 8:
        return QStringLiteral("第%1回").arg(job.DUPCOUNT);
    case 9:
        return QStringLiteral("%1%").arg(double(SimJobRate(*judged)), 0, 'f', 2);
    }
    return {};
}

TJSim_JGMItem *TJSimJobModel::Job(int row) const
{
    return row >= 0 && row < m_jobs.Count() ? m_jobs[row] : nullptr;
}

bool TJSimJobModel::ToggleSelected(int row)
{
    TJSim_JGMItem *judged = Job(row);
    if (!judged)
        return false;
    judged->Selected = !judged->Selected;
    // Only the first column shows the mark, so only that cell is announced as changed.
    Q_EMIT dataChanged(index(row, 0), index(row, 0));
    return true;
}

// The list has already been changed by the caller; the empty reset makes the views drop their
// indexes and read everything again.
void TJSimJobModel::Reload()
{
    beginResetModel();
    endResetModel();
}

} // namespace zq
