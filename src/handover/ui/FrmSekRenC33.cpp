/*
 * Ties the C33 job to the common hand-over window: the entry functions fix the mode through Setup,
 * and RunSekRenForm leads to RunJob.
 */
#include "handover/ui/FrmSekRenC33.h"

namespace zq {

TFrmSEKREN_C33::TFrmSEKREN_C33(TDbZQ &db, const TC33Settings &settings, QWidget *owner)
    : TFrmSekRen(db, QStringLiteral("FrmSEKREN_C33"), owner)
    , m_settings(settings)
{
}

// Catches nothing itself: an exception from the job goes up to TFrmSekRen::Run, which shows it and
// sets the abort result.
void TFrmSEKREN_C33::RunJob(IProgressBar &bar)
{
    TSekRenC33 job(m_db, m_settings, &bar);
    if (Exporting())
        job.ExportFile(FileName());
    else
        job.ImportFile(FileName());
}

int RunSekRenC33Export(TDbZQ &db, const TC33Settings &settings, QWidget *owner,
                       const std::function<QString(QFileDialog &)> &chooser)
{
    TFrmSEKREN_C33 form(db, settings, owner);
    form.Setup(kSekRenExportCaption);
    return RunSekRenForm(form, owner, chooser);
}

int RunSekRenC33Import(TDbZQ &db, const TC33Settings &settings, QWidget *owner,
                       const std::function<QString(QFileDialog &)> &chooser)
{
    TFrmSEKREN_C33 form(db, settings, owner);
    form.Setup(kSekRenImportCaption);
    return RunSekRenForm(form, owner, chooser);
}

} // namespace zq
