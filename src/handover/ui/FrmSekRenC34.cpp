/*
 * Runs the C34 job in the common hand-over window, with premium rates read at construction and so
 * ready before RunJob.
 */
#include "handover/ui/FrmSekRenC34.h"

#include "foundation/IniFile.h"
#include "foundation/ZQResource.h"
#include "handover/xml/C34Export.h"

namespace zq {

TFrmSEKREN_C34::TFrmSEKREN_C34(TDbZQ &db, QWidget *owner)
    : TFrmSekRen(db, QStringLiteral("FrmSEKREN_C34"), owner)
{
    LoadPremiumRates();
}

void TFrmSEKREN_C34::LoadPremiumRates()
{
    // The qualifier is needed: the member of the same name hides the free function and would be
    // found instead.
    m_rates = zq::LoadPremiumRates(GetIniFileName(GetSystemID()));
}

void TFrmSEKREN_C34::RunJob(IProgressBar &bar)
{
    TSekRenC34 job(m_db, m_rates, &bar);
    if (Exporting()) {
        job.ExportFile(FileName());
    } else {
        // Concerns imports only and must precede ImportFile.
        job.SetWaterworks(m_waterworks);
        job.ImportFile(FileName());
    }
}

int RunSekRenC34Export(TDbZQ &db, QWidget *owner,
                       const std::function<QString(QFileDialog &)> &chooser)
{
    TFrmSEKREN_C34 form(db, owner);
    form.Setup(kSekRenExportCaption);
    return RunSekRenForm(form, owner, chooser);
}

int RunSekRenC34Import(TDbZQ &db, QWidget *owner, bool waterworks,
                       const std::function<QString(QFileDialog &)> &chooser)
{
    TFrmSEKREN_C34 form(db, owner);
    form.Setup(kSekRenImportCaption);
    // Has to be set before the window is shown, because showing it starts the job.
    form.SetWaterworks(waterworks);
    return RunSekRenForm(form, owner, chooser);
}

} // namespace zq
