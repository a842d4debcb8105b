#pragma once
// The import of another design's data: the confirmation of what is taken (TFrmSlctImpTyp), the
// self-running progress window (TFrmImportZQD), and the main window's command that reads the
// other design file into the reference work and imports it.
#include "controls/ui/FrmRunOnShow.h"
#include "revisions/ImportZQD.h"

#include <functional>

class QFileDialog;
class QLabel;
class QPushButton;

namespace zq {

class TDbZQ;
class TVstDisp;

class TFrmSlctImpTyp : public TFormEx
{
    Q_OBJECT
public:
    explicit TFrmSlctImpTyp(QWidget *owner = nullptr);
    // Centred over Owner: 1 for 取り込み, else 2.
    int ShowModalOver(QWidget *owner);

    QLabel *LblTitle = nullptr;
    QLabel *LblDesc = nullptr;
    QPushButton *BtnOK = nullptr;
    QPushButton *BtnCancel = nullptr;
};

class TFrmImportZQD : public TFrmRunOnShow, private IImportZQDProgress
{
    Q_OBJECT
public:
    explicit TFrmImportZQD(QWidget *owner = nullptr);

    void Setup(TVstDisp &tree, TImportMode mode, int section);
    // Runs the import while shown: 1 when something was imported, else 2.
    int ShowImport(QWidget *owner);
    const TImportZQD &Import() const { return m_import; }

protected:
    void Execute() override;

private:
    void Phase(const QString &message, int position) override;

    TImportZQD m_import;
};

// The section mode for the work-section list: the section's design is in the import work.
int RunSectionImport(TVstDisp &tree, int section, QWidget *owner);

// 設計書データの取り込み of the main window: the file chosen with Choose (from the reader's open
// dialog), confirmed, read into the reference work and imported; true when something was
// imported (the caller recalculates and refreshes). The reference work goes afterwards.
bool RunImportZQD(TDbZQ &db, TVstDisp &tree, QWidget *owner,
                  const std::function<QString(QFileDialog &dialog)> &choose);

} // namespace zq
