#pragma once
// The window of the unit-quantity master exchange (単位数量マスタインポート / エクスポート): the
// file-job window of the hand-over, with the master file's dialogs and folder; it runs the
// transfer once when shown and shows how it ended.
#include "handover/ui/FrmSekRen.h"

namespace zq {

inline const QString kTanImportCaption = QStringLiteral("単位数量マスタインポート");
inline const QString kTanExportCaption = QStringLiteral("単位数量マスタエクスポート");

class TFrmTANIMP : public TFrmSekRen
{
public:
    TFrmTANIMP(TDbZQ &db, QWidget *owner);

    // The mode by its caption; its file dialog starts in the remembered folder.
    void SetMode(const QString &mode);
    bool Importing() const { return m_mode == kTanImportCaption; }
    QFileDialog &FileDialog() { return Importing() ? OpenDialog() : SaveDialog(); }
    // The file dialog of the mode (through Chooser when given); false when none was chosen.
    bool ChooseFile(const std::function<QString(QFileDialog &)> &chooser = {});

    // Remembers the chosen file's folder as the folder of these files.
    void done(int result) override;

protected:
    void RunJob(IProgressBar &bar) override;

private:
    QString m_mode = kTanImportCaption;
};

} // namespace zq
