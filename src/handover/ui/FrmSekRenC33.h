#pragma once
// The hand-over window of variant C33 with the installation's two C33 settings: the export and
// the two imports of a C33 file.
#include "handover/ui/FrmSekRen.h"
#include "handover/xml/C33Export.h"

namespace zq {

class TFrmSEKREN_C33 : public TFrmSekRen
{
public:
    TFrmSEKREN_C33(TDbZQ &db, const TC33Settings &settings, QWidget *owner = nullptr);

protected:
    void RunJob(IProgressBar &bar) override;

private:
    TC33Settings m_settings;
};

// File > 積算連携エクスポート of variant C33: the save dialog (run through Chooser when given),
// then the hand-over window; its result, or kResultCancel when no file was chosen.
int RunSekRenC33Export(TDbZQ &db, const TC33Settings &settings, QWidget *owner,
                       const std::function<QString(QFileDialog &)> &chooser = {});

// File > 積算連携インポート of variant C33 (and of the CSV variant): the open dialog, then the
// hand-over window; its result, or kResultCancel when no file was chosen.
int RunSekRenC33Import(TDbZQ &db, const TC33Settings &settings, QWidget *owner,
                       const std::function<QString(QFileDialog &)> &chooser = {});

} // namespace zq
