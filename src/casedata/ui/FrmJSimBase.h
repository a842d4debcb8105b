#pragma once
// 積算条件事例データ判定: the open design's head data, the extraction of one department's
// registered jobs by prefecture, district, office and period with their rates, the choice of
// up to twenty of them and the condition check-list workbook written from that choice.
#include "casedata/CaseJudgeSession.h"
#include "casedata/CheckList.h"
#include "foundation/ui/FormEx.h"
#include "sheetgrid/Sheet.h"
#include "sheetgrid/ui/DesignOutput.h"

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPainter;
class QRect;
class QSplitter;
class QStatusBar;
class QToolBar;
class QToolButton;

namespace zq {

class TDbZQ;
class TDesignGrid;
class TDesignSpred;
class TFrmJSimSFlg;
class TXlsCtrlJob;

class TFrmJSimBase : public TFormEx
{
    Q_OBJECT
public:
    explicit TFrmJSimBase(QWidget *owner = nullptr);
    ~TFrmJSimBase() override;

    // The design, the boxes, the head panels and the prompt row.
    void Setup(TDbZQ &db);
    int Execute(QWidget *caller);
    void done(int result) override;

    void BtnJLstFilterClick();
    void MIPut_ExcelClick();
    // The judged job of a data row (0 the first) toggles its mark.
    void ToggleRow(int row);
    // The judged jobs into the grid, or the prompt row while there are none.
    void ShowJobs();
    TDesignGrid *GridJGM() const;
    TJSimSession &Session() const { return *m_session; }
    TJSimJobModel &Jobs() const { return *m_jobs; }

    // The output-item dialog's answer (nothing: cancelled), the file chosen for a proposed
    // name and how a finished book is opened; tests put their own here.
    std::function<std::optional<TCheckListChoices>(TFrmJSimSFlg &dialog)> AskOutputItems;
    std::function<std::optional<TExcelTarget>(TXlsCtrlJob &job, const QString &proposal)>
        ChooseExportFile;
    std::function<void(const QString &fileName)> OpenWrittenBook;

    QComboBox *CmbFBumon = nullptr;
    QComboBox *CmbFKen = nullptr;
    QComboBox *CmbFChiku = nullptr;
    QComboBox *CmbFJimusyo = nullptr;
    QLineEdit *EdtFKokiS = nullptr;
    QLineEdit *EdtFKokiE = nullptr;
    QToolButton *BtnJLstFilter = nullptr;
    QLabel *PnlSJigyoKubn = nullptr;
    QLabel *PnlSKoujiKubn = nullptr;
    QLabel *PnlSKen = nullptr;
    QLabel *PnlSChiku = nullptr;
    QLabel *PnlSJimusyo = nullptr;
    QLabel *PnlSKokiS = nullptr;
    QLabel *PnlSKokiE = nullptr;
    TDesignSpred *Book_JGM = nullptr;
    QAction *MIPut_Excel = nullptr;
    QAction *MIToolBar = nullptr;
    QAction *MIStatusBar = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void BuildWindow();
    void InitJobGrid();
    void Book_JGMDrawCell(TDesignGrid *grid, QPainter &painter, int col, int row,
                          const QRect &rect);
    QWidget *BuildLeftPane();
    void FillConditions();
    void FillDistricts();
    void ShowDesignHead();
    void CmbFBumonChange();
    void EdtFKokiExit(QLineEdit *box);
    TJSimFilter Filter() const;
    void SaveSelection();

    TDbZQ *m_db = nullptr;
    std::unique_ptr<TJSimSession> m_session;
    std::unique_ptr<TJSimJobModel> m_jobs;
    TJSim_JGMList m_noJobs;
    QSplitter *m_splitter = nullptr;
    QToolBar *m_toolBar = nullptr;
    QStatusBar *m_statusBar = nullptr;
    TSheetHead m_head;
    QString m_remembered;
    QStringList m_districts;
};

// The command 積算条件事例データ判定 of the main window and the cost build-up sheet.
void RunCaseJudgement(TDbZQ &db, QWidget *owner);

} // namespace zq
