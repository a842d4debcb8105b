#pragma once
// What the case registration window edits: every department with its jobs, the display lists
// of the live ones, the department edits, deleting jobs, turning one design's case model into
// a job of a department, and the save that merges it all into the case tables.
#include "casedata/CaseModel.h"

#include <QString>
#include <optional>
#include <vector>

namespace zq {

class TMyDb;

class TCaseRegistry
{
public:
    explicit TCaseRegistry(TMyDb &db);

    // All departments and their jobs from the tables (tree, sheet and unit-price rows stay in
    // the tables); the model is then unmodified.
    void LoadCases();

    TJBMList &Departments() { return m_departments; }
    // The live departments in display order.
    const TJBMLink &Displayed() const { return m_displayed; }
    // The live jobs of a department, by identity.
    static const TJGMLink &DisplayedJobs(const TJBMItem &department) { return department.JobIndex; }
    bool Modified() const { return m_modified; }

    // Department edits by display row (0-based); each renumbers the display order.
    TJBMItem *AddDepartment(int row);
    void DeleteDepartment(int row);
    void RenameDepartment(int row, const QString &name);
    // Exchanges a row with the one above (Delta -1) or below (+1); false when there is none.
    bool MoveDepartment(int row, int delta);
    void DeleteJobs(TJBMItem &department, const std::vector<TJGMItem *> &jobs);

    // Puts the case of one design into the department as a job: a job of the same identity is
    // registered again under its number, else a new job is added. The labels of missing
    // required values give the problem text instead.
    std::optional<QString> RegisterWorkAsJob(TJBMItem &department, const TJAT_WorkItem &work,
                                             const QString &fileName);

    // Writes every change into the case tables in one transaction and loads them again. A
    // department without name stops the save before anything is written.
    void Save();

    static void RebuildJobIndex(TJBMItem &department);

private:
    void RebuildDisplay();
    void Renumber();

    TMyDb &m_db;
    TJBMList m_departments;
    TJBMLink m_displayed;
    bool m_modified = false;
};

} // namespace zq
