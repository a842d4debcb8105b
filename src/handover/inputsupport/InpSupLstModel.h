#pragma once
// The input-support list without its window: the effective settings, the rows of the open
// design, the transfer of calculated into design quantities, and the save of remarks, design
// quantities and estimating contents into the work tables in one transaction.
#include "handover/inputsupport/SupRows.h"
#include "handover/inputsupport/UISLConfig.h"

#include <QHash>

namespace zq {

class TVstDisp;

class TInpSupLstModel
{
public:
    // Stored: the settings as the option record holds them.
    TInpSupLstModel(TVstDisp &tree, const TUISLConfigObj &stored, const TUISLOptions &options);

    void Load(IUISLProgress *progress = nullptr);
    // Calculated into design quantities for every record whose design quantity was neither
    // entered nor received; computed as the save stores them.
    void TransferCalcToPlan();
    // Remarks, transferred design quantities and changed contents into the work tables, all or
    // nothing; the flags are cleared only when everything was stored.
    void Save();

    const TUISLConfigObj Config; // the effective settings
    const TUISLOptions Options;
    TUISLDesign Design;
    TSupRowList Rows;
    bool QuantitiesTransferred = false;
    bool ContentsChanged = false;

private:
    void SaveRemarks();
    void SaveTreePlans();
    void SaveElementPlans(const TSupObj &item, const QHash<qint32, const TSupObj *> &listed);
    void SaveContents();

    TVstDisp &m_tree;
};

} // namespace zq
