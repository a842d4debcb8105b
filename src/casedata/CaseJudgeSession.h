#pragma once
// What the judgement window works on: the open design's case model, the departments with
// their jobs, the names of the extraction boxes, the judgement itself, the remembered box
// choices, and the job list as a table model for the window's grid.
#include "casedata/CaseSimilarity.h"

#include <QAbstractTableModel>
#include <QStringList>

namespace zq {

class TDbZQ;

class TJSimSession
{
public:
    explicit TJSimSession(TDbZQ &db);

    // The case model of the current work, from its work tables.
    void LoadDesign();
    // Departments (display order) with their jobs, prefectures and offices of the cases.
    void LoadConditions();
    QStringList Districts(const QString &prefecture);

    TJAT_WorkItem &Design() { return m_design; }
    TJBMList &Departments() { return m_departments; }
    const QStringList &Prefectures() const { return m_prefectures; }
    TMJIList &Offices() { return m_offices; }
    TCaseJudgement &Judgement() { return m_judgement; }
    int SelectedCount();

private:
    TDbZQ &m_db;
    TJAT_WorkItem m_design;
    TJBMList m_departments;
    QStringList m_prefectures;
    TMJIList m_offices;
    TCaseJudgement m_judgement;
};

// The choices of the four boxes (department, prefecture, district, office) remembered per user.
QStringList LoadJSimSelection();
void SaveJSimSelection(const QStringList &names);

// The judged jobs as the grid's rows: one prompt row while there are none.
class TJSimJobModel : public QAbstractTableModel
{
public:
    explicit TJSimJobModel(TJSim_JGMList &jobs, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The judged job of a row; nil on the prompt row.
    TJSim_JGMItem *Job(int row) const;
    // Marks or clears the job of a row; false on the prompt row.
    bool ToggleSelected(int row);
    // After the jobs changed.
    void Reload();

private:
    TJSim_JGMList &m_jobs;
};

} // namespace zq
