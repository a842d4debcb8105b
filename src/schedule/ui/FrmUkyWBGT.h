#pragma once
// 工期設定における不稼働率算定: the rain and holiday rate of the schedule from statistics of past
// fiscal years — holidays, rain days and hot working hours over averaging periods — shown as
// the data read, a day summary and one rate per cause, and carried into the schedule's
// construction information and period conditions.
#include "foundation/JpnCalendar.h"
#include "foundation/ui/FormEx.h"
#include "schedule/model/CoLibData.h"
#include "schedule/weather/XcoConditions.h"
#include "schedule/weather/XcoIni.h"
#include "schedule/weather/XcoRates.h"
#include "schedule/weather/XcoSheets.h"

#include <array>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPainter;
class QPushButton;
class QSpinBox;
class QStatusBar;
class QTabWidget;
class QTimer;
class QToolBar;

namespace zq {

class TCoHoliday_List;
class TDesignGrid;
class TDesignSpred;
class TXMLTag;
struct TCoScheduleInfo;

class TFrmUkyWBGT : public TFormEx
{
    Q_OBJECT
public:
    // IniFile: the program's INI file when empty; Eras: the resource file's when null; the
    // fiscal years offered end with that of Today (the current date when null).
    explicit TFrmUkyWBGT(QWidget *owner = nullptr, const QString &iniFile = QString(),
                         const TJpnYear_List *eras = nullptr, const QDate &today = QDate());
    ~TFrmUkyWBGT() override;

    // Editor: the schedule window (it is asked for the construction information); Info: its
    // period summary (the scheduled span); NonWorkDays: the schedule-wide list.
    void Setup(QWidget *Editor, const TCoScheduleMode &Mode, bool Editable,
               const TCoHoliday_List *NonWorkDays, const TCoScheduleInfo *Info, TXMLTag *Document);
    // 1 when the period conditions written at close differ from those read at open, else 2.
    int ShowModalOver(QWidget *Editor);
    int Result() const { return m_result; }

    // The construction information dialog with a proposed rate; true when confirmed and the
    // schedule recalculated.
    std::function<bool(const QString &rate)> ConstructionEntry;
    // How the data folders are chosen (tests answer here).
    TWeatherFileChooser ChoosePrecFolder, ChooseWbgtFolder;

    // Handlers.
    void MICSV_GetPRECClick();
    void MICSV_GetWBGTClick();
    void BtnSetKSJknClick();
    void Req_UkySyukeiTimer();
    void EdtKSJDayExit();
    void EdtKSFRateExit(int Cause);

    const TXCO_PRECList &Precipitation() const { return m_prec; }
    const TXCO_WBGTList &Wbgt() const { return m_wbgt; }
    const TXCO_SDATList &Summary() const { return m_sdat; }
    const TXcoRates &Rates() const { return m_rates; }
    bool Summarizing() const { return m_summarizing; }

    QLineEdit *EdtPrecLvl = nullptr, *EdtWbgtLvl = nullptr;
    QComboBox *CmbPrecIF = nullptr, *CmbWbgtIF = nullptr;
    QSpinBox *EdtTimeS = nullptr, *EdtTimeE = nullptr;
    QLineEdit *EdtUkyHoli = nullptr, *EdtUkyPrec = nullptr, *EdtUkyWbgt = nullptr,
              *EdtUkyValue = nullptr;
    QLabel *LblUkyInfoHoli = nullptr, *LblUkyInfoPrec = nullptr, *LblUkyInfoWbgt = nullptr;
    QGroupBox *GrpKSJkn = nullptr;
    QLineEdit *EdtKSJDay = nullptr;
    std::array<QLineEdit *, 3> EdtKSFRate{}, EdtKSFDay{};
    QPushButton *BtnSetKSJkn = nullptr;
    QTabWidget *PageControl = nullptr;
    QLabel *LblPREC_CityName = nullptr, *LblWBGT_CityName = nullptr;
    QCheckBox *ChkErrPREC = nullptr, *ChkErrWBGT = nullptr;
    TDesignSpred *Book_PREC = nullptr, *Book_WBGT = nullptr, *Book_SDAT = nullptr;
    std::array<QSpinBox *, 3> EdtSYear{};
    std::array<QComboBox *, 3> CmbSNendo{};
    std::array<QLabel *, 3> LblSDate{};
    QAction *MICSV_GetPREC = nullptr, *MICSV_GetWBGT = nullptr, *MIClose = nullptr,
            *MIToolBar = nullptr, *MIStatusBar = nullptr;
    QToolBar *ToolBar = nullptr;
    QStatusBar *StatusBar = nullptr;
    QTimer *Req_UkySyukei = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void BuildControls();
    void BuildMenus();
    QWidget *BuildDataPage(QLabel *&city, QCheckBox *&errors, TDesignSpred *&book,
                           const char *bookName);
    QWidget *BuildSummaryPage();
    void BuildSheets();
    void ShowSettings();
    void ReadSettings();
    void ComputeAveragingPeriod(int Cause);
    void JudgePrecipitation();
    void JudgeWbgt();
    void ShowPrecipitation(bool Reset);
    void ShowWbgt(bool Reset);
    void Summarize();
    void ComputeRates();
    void LoadConditions();
    void StoreConditions();
    void UpdateNonWorkDays(int Cause);
    void StoreSettings();
    // Placement and period conditions saved once, however the form is closed.
    void FormClose();
    bool CellLook(TDesignGrid *grid, int col, int row, TXcoCellLook &look) const;
    void ColorCell(TDesignGrid *grid, int col, int row, QColor &color, bool font);
    void DrawHeadingCell(TDesignGrid *grid, QPainter &painter, int col, int row, const QRect &rect);
    int WorkingSpanNonWorkDays() const;

    std::unique_ptr<TXCO_INIObj> m_settings;
    TXCO_PRECList m_prec;
    TXCO_PRECLink m_precLink;
    TXCO_WBGTList m_wbgt;
    TXCO_WBGTLink m_wbgtLink;
    TXCO_SDATList m_sdat;
    TXCO_SDATLink m_sdatLink;
    TXCO_NendoList m_nendo;
    TCalendarCoEx m_calendar;

    QWidget *m_editor = nullptr;
    TCoScheduleMode m_mode;
    bool m_editable = true;
    const TCoHoliday_List *m_nonWorkDays = nullptr;
    const TCoScheduleInfo *m_info = nullptr;
    TXMLTag *m_doc = nullptr;

    TXcoRates m_rates;
    std::array<TEntExtended, 3> m_calc;
    TFieldData m_loaded;
    int m_result = 2;
    bool m_stored = false;
    bool m_summarizing = false;
    bool m_filling = false;
    bool m_placementLoaded = false;
};

} // namespace zq
