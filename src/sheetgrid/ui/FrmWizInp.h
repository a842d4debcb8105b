#pragma once
// The import wizard "外部ファイルの取り込み　ウィザード": reads a CSV file or a sheet of a book
// into a read-only preview, lets the user map file columns to the sheet's columns, pick the
// two-tier layout and delete rows, and hands the sheet editor CSV lines in the sheet's column
// order.
#include "foundation/TreeRecords.h"
#include "foundation/ui/FormEx.h"
#include "sheetgrid/WizInpModel.h"
#include "sheetgrid/ui/DesignCommandServices.h"

#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QStatusBar;

namespace zq {

class TDesignGrid;
class TVistaOpenDialog;

class TFrmWizInp : public TFormEx, public IImportWizard
{
    Q_OBJECT
public:
    // File rows the preview grid holds at first and adds each time it is scrolled to its end.
    static constexpr int kPreviewChunk = 2000;

    explicit TFrmWizInp(QWidget *owner = nullptr);
    ~TFrmWizInp() override;

    void Setup(const TLsObj &head, TDesignGrid *target) override;
    // Asks for the file, loads it and shows the wizard: 1 OK, 2 cancel (also for a cancelled
    // file dialog, which leaves the wizard unshown).
    int Execute(QWidget *editor) override;
    // The CSV lines in the target's column order (owned by the wizard).
    QStringList GetImportLines() override;
    // 0 "１段", 1 "２段（上段）", 2 "２段（下段）".
    int GetLayout() override;

    // Steps of Execute and the handlers, open to the tests.
    void LoadFile(const QString &fileName);
    bool ListBookSheets(const QString &fileName);
    void LoadBookSheet(const QString &fileName, int index);
    void LoadCsvFile(const QString &fileName);
    void BuildColumnChoices();
    void PaintLayout(int layout);
    void CmbColLstChange(int index);
    void BtnDeleteClick();
    // Adds the next rows of the file to the preview; false when all are shown.
    bool ShowMoreRows();
    const TWizInpModel &Model() const { return m_model; }
    // The open dialog while Execute shows it; nil otherwise.
    TVistaOpenDialog *OpenDialog() const { return m_openDialog.get(); }

    QWidget *PnlTop = nullptr;
    QLabel *LblFileName = nullptr;
    QLabel *EdtFileName = nullptr;
    QWidget *PnlSheet = nullptr;
    QLabel *LblSheet = nullptr;
    QComboBox *CmbSheet = nullptr;
    QWidget *PnlType = nullptr;
    QLabel *LblType = nullptr;
    QComboBox *CmbList = nullptr;
    QWidget *PnlClient = nullptr;
    TDesignGrid *DesignGrid = nullptr;
    QComboBox *CmbColLst = nullptr;
    QPushButton *BtnOK = nullptr;
    QPushButton *BtnCancel = nullptr;
    QPushButton *BtnDelete = nullptr;
    QStatusBar *StatusBar1 = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;

private:
    class TPreviewGrid;
    void BuildForm();
    void SetupPreview();
    void FillPreview(int firstRow, int lastRow);
    void RefreshLayout();
    void ShowCounts();
    void DesignGridSelectionChange();
    void CmbSheetChange(int index);
    // Runs a load with the hourglass and, for a large file, the progress window; a failure
    // leaves the preview empty and tells the user.
    void RunLoad(const QString &fileName,
                 const std::function<TImportTable(const TImportProgress &)> &read);
    void FormClose();

    TWizInpModel m_model;
    TLsObj m_head;
    TDesignGrid *m_target = nullptr;
    QString m_fileName;
    std::vector<int> m_sheetIndexes; // book sheet of each CmbSheet entry
    std::unique_ptr<TVistaOpenDialog> m_openDialog;
    bool m_closed = false;
};

} // namespace zq
