#pragma once
// The export wizard "外部ファイルに書き出し　ウィザード": the user picks and orders the sheet's
// named columns and the title, data and memo switches; OK asks for the file and writes the sheet's
// modified rows as CSV.
#include "foundation/ui/FormEx.h"
#include "sheetgrid/WizOutModel.h"
#include "sheetgrid/ui/DesignCommandServices.h"

#include <memory>

class QCheckBox;
class QListWidget;
class QPushButton;
class QStatusBar;

namespace zq {

class TDesignGrid;
class TVistaSaveDialog;

class TFrmWizOut : public TFormEx, public IExportWizard
{
    Q_OBJECT
public:
    explicit TFrmWizOut(QWidget *owner = nullptr);
    ~TFrmWizOut() override;

    void Setup(TDesignGrid *grid) override;
    // Shows the wizard over the editor; 1 when a file was written, 2 otherwise.
    int Execute(QWidget *editor) override;

    // Handlers, open to the tests.
    void BtnInpClick();
    void BtnInpAllClick();
    void BtnOutClick();
    void BtnOutAllClick();
    void BtnOKClick();
    // Writes the file with the hourglass; a failure is told and leaves the wizard open.
    bool WriteCsv(const QString &fileName);
    const TWizOutModel *Model() const { return m_model.get(); }
    // The save dialog while OK shows it; nil otherwise.
    TVistaSaveDialog *SaveDialog() const { return m_saveDialog.get(); }

    QCheckBox *ChkTitle = nullptr;
    QCheckBox *ChkData = nullptr;
    QCheckBox *ChkMemo = nullptr;
    QListWidget *LstSysFields = nullptr;
    QListWidget *LstOutFields = nullptr;
    QPushButton *BtnInp = nullptr;
    QPushButton *BtnInpAll = nullptr;
    QPushButton *BtnOut = nullptr;
    QPushButton *BtnOutAll = nullptr;
    QPushButton *BtnOK = nullptr;
    QPushButton *BtnCancel = nullptr;
    QStatusBar *StatusBar1 = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    void BuildForm();
    void ShowOutFields();

    TDesignGrid *m_grid = nullptr;
    std::unique_ptr<TWizOutModel> m_model;
    std::unique_ptr<TVistaSaveDialog> m_saveDialog;
    QString m_folder;
};

} // namespace zq
