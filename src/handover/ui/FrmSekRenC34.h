#pragma once
// The hand-over window of variant C34: the export and the two imports of a C34 file, with the
// installation's bulk premium rates.
#include "handover/ui/FrmSekRen.h"
#include "handover/xml/C34Document.h"

namespace zq {

class TFrmSEKREN_C34 : public TFrmSekRen
{
public:
    TFrmSEKREN_C34(TDbZQ &db, QWidget *owner = nullptr);

    // An import into a new design makes it one of the water-supply installation.
    void SetWaterworks(bool on) { m_waterworks = on; }

    void LoadPremiumRates();
    const TPremiumRates &PremiumRates() const { return m_rates; }

protected:
    void RunJob(IProgressBar &bar) override;

private:
    bool m_waterworks = false;
    TPremiumRates m_rates;
};

// File > 積算連携エクスポート of variant C34: the save dialog (run through Chooser when given),
// then the hand-over window; its result, or kResultCancel when no file was chosen.
int RunSekRenC34Export(TDbZQ &db, QWidget *owner,
                       const std::function<QString(QFileDialog &)> &chooser = {});
// File > 積算連携インポート of variant C34: the open dialog, then the hand-over window.
int RunSekRenC34Import(TDbZQ &db, QWidget *owner, bool waterworks,
                       const std::function<QString(QFileDialog &)> &chooser = {});

} // namespace zq
