#pragma once
// The working schedule editor: the head panel of the work information with the
// construction-period check, the installation's command switches, the work-class parameters
// without which no schedule opens, the colours of the schedule's cells, and the bar chart
// painted over the chart sheet and edited with the mouse.
#include "controls/ui/GridEx.h"
#include "foundation/Graphics.h"
#include "schedule/db/CoDbLists.h"
#include "schedule/editor/CoBarChart.h"
#include "schedule/excel/CoScheduleBook.h"
#include "schedule/ui/FrmCoEditBase.h"

#include <QFont>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QLayoutItem;

class QTimer;

class QFileDialog;

namespace zq {

class TZQXlsCtrl;

class TFrmCoEditModl : public TFrmCoEditBase
{
    Q_OBJECT
public:
    explicit TFrmCoEditModl(QWidget *owner = nullptr);

    // Reads the switches and the work-class list; false (after the message) when
    // "工事区分Ab.dat" is not in the program folder.
    virtual bool StartIdle();
    void ApplyColors(TDesignSpred *book) override;
    void SetTitle() override;
    void RecalcSchedule(int row) override;
    void AfterViewChange() override {}
    void BarDoubleClicked(int x, int y, int rowHeight) override;
    void BarClicked(int x, int y, Qt::KeyboardModifiers shift, int rowHeight) override;
    void ClearPeriodSelection() override;
    void UpdateMenus() override;
    // With the task tree focused the clipboard items act on its rows (delete only marks the
    // schedule modified, paste does nothing); otherwise as on the data sheet.
    void MICutClick() override;
    void MICopyClick() override;
    void MIDeleteClick() override;
    void MIPasteClick() override;
    // The data grid's whole rows follow the tree's, or both are emptied.
    void SyncRowSelection(TDesignGrid *grid);
    // 工事詳細情報: the details of the information panel shown or hidden.
    void ShowWorkInfoPanel(bool flag);
    // 期間の調整 of the task at the data cell or of the run marked in the chart; 期間の追加 and
    // 期間の削除 of the last period, on the data sheet only.
    void MIDtEdtClick();
    void MIDtAddClick();
    void MIDtDelClick();
    // The attributes dialog (with a calculated rate put in, when given) and what follows it;
    // true on OK.
    bool EditAttributes(const QString &presetRate);
    // The width of the tree panel kept per screen size under Key + "\Forms" (at least 320).
    void LoadTreePanelWidth(const QString &key);
    void SaveTreePanelWidth(const QString &key) const;

    // ---- the bar chart
    TBarChart &Chart() const { return *m_chart; }
    // The chart as it lies over Grid now; the bar list follows it.
    TChartScene LayoutChart(TDesignGrid *grid);
    void PaintChart(TDesignSpred *spread, QPainter &painter);
    static void PaintScene(QPainter &painter, const TChartScene &scene, const QFont &font);
    void DesignBookGridMouseDown(TDesignGrid *grid, Qt::MouseButton button, TShiftState shift,
                                 int x, int y);
    void DesignBookMouseMove(TDesignGrid *grid, TShiftState shift, int x, int y);
    void DesignBookMouseUp(TDesignGrid *grid, Qt::MouseButton button, TShiftState shift, int x,
                           int y);
    void BarDrawTimer();
    void ApplyBarDrag();
    void MICriticalPassClick();
    QTimer *BarDraw = nullptr;
    QAction *MICriticalPass = nullptr, *PMCriticalPass = nullptr;

    // Excel出力 (kBookFull) and Excel出力(簡易版) (kBookSimple): the schedule workbook under the
    // progress window, then opened.
    void MIExcelClick(int mode);
    // 工程表データ読み込み: the quantities and first periods from a workbook's data sheet.
    void MIImportXLSClick();
    void ImportScheduleBook(const QString &file);
    // The save dialog of the workbook; empty when cancelled.
    QString ChooseExcelFile(const QString &suffix);
    TCoBookLabels BookLabels() const;
    // How file dialogs are answered (tests put a chooser here; empty: cancelled) and what opens
    // a written book.
    std::function<QString(QFileDialog &dialog)> FileChooser;
    std::function<void(const QString &file)> OpenWrittenBook;

    // 工程表登録, 工程表アシスト and 工程表アシスト(AI); the databases written meanwhile are
    // compacted at close.
    void MIPlanSaveClick();
    void MIPlanAssistClick();
    void MIPlanAssistAIClick();
    void CompactAssistDatabases();
    QString PlanStandardPath, PlanAssistPath, CaseDataPath, CaseDataConnect;
    TMDbFileList CompactFiles;
    QAction *MIPlanAssist = nullptr, *PMPlanAssist = nullptr, *MIPlanAssistAI = nullptr,
            *PMPlanAssistAI = nullptr;

    TTAbList WorkClasses;
    bool ShowWorkInfo = true;
    bool PlanRegistration = false;
    bool ProvisionalImport = false;
    bool ScheduleImport = false;
    bool MailSubmission = false;
    bool ModifiedAtLoad = false;

    QWidget *PnlInfo = nullptr;
    QLabel *LblCoKojiName = nullptr, *LblCoJigo = nullptr, *LblCoKubn = nullptr,
           *LblCoKokiJStt = nullptr, *LblCoKokiJEnd = nullptr, *LblCoKokiJDay = nullptr,
           *LblCoKokiMDay = nullptr, *LblCoKojihi = nullptr, *LblCoJunbi = nullptr,
           *LblCoAtoka = nullptr, *LblCoUkyuR = nullptr, *LblCoCalcDay = nullptr,
           *LblCoResult = nullptr;
    QAction *TBSetLnk = nullptr, *TBDtEdt = nullptr, *TBDtAdd = nullptr, *TBDtDel = nullptr;
    QAction *MIKojiInfo = nullptr;
    QAction *MIDtEdt = nullptr, *MIDtAdd = nullptr, *MIDtDel = nullptr, *PMDtEdt = nullptr,
            *PMDtAdd = nullptr, *PMDtDel = nullptr;
    QAction *MIExcelSimple = nullptr, *MIRegist = nullptr, *MIProvisional = nullptr,
            *MIScheduleImport = nullptr, *MIMail = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // A caption panel and its value panel in the information grid at (Row, Col).
    QLabel *InfoField(const QString &caption, const char *name, int row, int col);
    // A caption with two value panels (a rate and its days).
    std::pair<QLabel *, QLabel *> InfoPair(const QString &caption, const char *first,
                                           const char *second, int row, int col);
    // The caption panel beside a value panel of InfoField.
    QLabel *InfoCaption(QLabel *value) const;
    // Paints a panel's background.
    static void ColourPanel(QLabel *label, TColor color);

private:
    void CreateInfoPanel();
    void CreateModlCommands();
    void CreateChart();
    void CreateAssistCommands();
    // The plan databases beside the program; registration goes off without them.
    void PrepareAssistPaths();
    // The label font of the chart: the sheets' font at 9 points.
    QFont ChartFont() const;
    // The information panel in two pairs a row when four do not fit on the screen.
    void FitInfoPanel();
    bool TreeHasFocus() const;
    struct TInfoCell
    {
        QLayoutItem *Item;
        int Row, Col, RowSpan, ColSpan;
    };
    std::vector<TInfoCell> m_infoCells;
    int m_infoWide = 0;
    bool m_infoNarrow = false;
    void WriteBookFile(const QString &file, int mode, TZQXlsCtrl &ctrl);
    bool m_widthLoaded = false;
    bool m_excelRunning = false;
    std::unique_ptr<TBarChart> m_chart;
    Qt::KeyboardModifiers m_pressShift;
};

} // namespace zq
