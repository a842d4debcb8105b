#pragma once
// The design registration form: the conditions of a new design, its properties, save as. The
// values and what OK stores live in TKEntry; the form shows them and hands the user's input over.
#include "mainwindow/InstallOptions.h"
#include "mainwindow/KEntry.h"
#include "mainwindow/ui/DialogParts.h"

#include <QDate>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTimer;
class QWidget;

namespace zq {

class TDbZQ;
class IDesignTreeView;

class TFrmKEntry : public TEntryDialog, private IKEntryComposer
{
public:
    TFrmKEntry(TDbZQ &db, QWidget *owner = nullptr);
    ~TFrmKEntry() override;

    // The installation options the form follows (quotation mode, district row, batch update);
    // set before Setup.
    void SetInstallOptions(const TInstallOptions &options) { m_options = options; }
    // Runs the batch update and recalculation after a change of date or district.
    void SetBatchUpdate(IKEntryBatchUpdate *update) { m_batchUpdate = update; }
    // Prepares the form for the action: caption, OK handler, rows shown, values loaded (the open
    // work's attribute record for properties and save as, cleared values otherwise). An empty
    // class list takes the master sets of the current business category.
    void Setup(IDesignTreeView &tree, TKEntryAction action, bool registerFlag, bool forceUpdate,
               const std::vector<TKEntrySystemClass> &systemClasses);
    TKEntry &Entry() { return *m_entry; }
    bool Result() const { return m_result; }
    // Import: after the caller filled Entry() from the file, the fields show its values.
    void ShowEntry();
    // Import: OK is pressed as soon as the form shows, and the form closes by itself.
    bool AutoRun = false;

    void CreateKojiClick();
    void UpdateKojiClick();
    void SaveAsKojiClick();
    void ImportKojiClick();
    void BtnSlctClick();
    void BtnSetGyomukubnClick();
    // The calendar of a date field; Chooser stands in for the calendar window in tests.
    void CalendarClick(QLineEdit *field);
    std::function<std::optional<QDate>(const QDate &shown)> CalendarChooser;

    QComboBox *SystemKubn = nullptr;
    QLineEdit *SystemKubnDisp = nullptr;
    QPushButton *BtnSetGyomukubn = nullptr;
    QLineEdit *KojiCode = nullptr;
    QLineEdit *EdtKojiName = nullptr;
    QLineEdit *KojiTisaki = nullptr;
    QLineEdit *KojiKoki = nullptr;
    QLineEdit *KojiKokiSt = nullptr;
    QLineEdit *KojiKokiEnd1 = nullptr;
    QLineEdit *KojiKokiEnd2 = nullptr;
    QPushButton *BtnCalKojiKokiSt = nullptr;
    QPushButton *BtnCalKojiKokiEnd1 = nullptr;
    QPushButton *BtnCalKojiKokiEnd2 = nullptr;
    QLineEdit *KojiYMD = nullptr;
    QPushButton *BtnCalKojiYMD = nullptr;
    QComboBox *CmbSekoKenName = nullptr;
    QComboBox *CmbSekoChikuName = nullptr;
    QComboBox *KojiHachu = nullptr;
    QLineEdit *KojiKeiyaku = nullptr;
    QLineEdit *KojiKosy = nullptr;
    QLineEdit *KojiVolume = nullptr;
    QLineEdit *KojiAttr = nullptr;
    QPlainTextEdit *KojiTekiyo = nullptr;
    QLineEdit *EdtQZKojiBangou = nullptr;
    QLineEdit *EdtQZHakkouBi = nullptr;
    QPushButton *BtnQZHakkouBi = nullptr;
    QLineEdit *EdtQZAteSyaName = nullptr;
    QLineEdit *EdtQZAteDaiName = nullptr;
    QLineEdit *EdtQZKaisyaName = nullptr;
    QLineEdit *EdtQZKaisyaJyusyo = nullptr;
    QLineEdit *EdtQZDaiHyoYakuName = nullptr;
    QLineEdit *EdtQZDaiHyoShimei = nullptr;
    QCheckBox *ChkQZDairiPut = nullptr;
    QLineEdit *EdtQZDairiName = nullptr;
    QLineEdit *EdtQZDairiShimei = nullptr;
    QCheckBox *ChkQZDefault = nullptr;
    QPushButton *BtnSlct = nullptr;
    QTabWidget *PgcSlct = nullptr;
    // Business and construction classes of main (0) and incidental (1) works.
    std::array<QListWidget *, 2> LBRakuTrLvlI{};
    std::array<QListWidget *, 2> LBRakuTrLvlU{};
    // LstMaster_1, LstSlave1_1, LstSlave2_1, LstMaster_2 ... in list order.
    std::array<QListWidget *, 9> LstWorks{};

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void BuildControls();
    QWidget *BuildTop();
    QWidget *BuildCover();
    QWidget *BuildQuotation();
    QWidget *BuildComposition();
    QLineEdit *AddEdit(const QString &name, bool rightAligned = false);
    QPushButton *CalendarButton(const QString &name, QLineEdit *field);
    void ShowFields();
    void ReadFields();
    void FillSystemClasses(const std::vector<TKEntrySystemClass> &classes);
    void SelectSystemClass(int systemKubn, const QString &code);
    void SystemKubnChange();
    void ArrangeRows();
    bool DistrictShown() const;
    void FillPrefectures(const QString &kenCode, const QString &chikuCode, bool firstDistrict);
    void FillDistricts(const QString &chikuCode, bool firstDistrict);
    void CmbSekoKenNameChange();
    void KojiYMDExit();
    void DateChanged();
    void KojiDateExit();
    void KojiKokiChange();
    void ShowComposition();
    // The tree of a new design is composed in the "処理中" windows.
    void ComposeWorks(TVstDisp &tree, const std::array<QStringList, 9> &codes) override;
    void ComposeClasses(TVstDisp &tree, int gyomuKubn, const std::vector<TKEntryClass> &incidental,
                        const std::vector<TKEntryClass> &main) override;
    void RunOk(const std::function<void()> &store);
    void PrepareEntry();

    TDbZQ &m_db;
    IDesignTreeView *m_tree = nullptr;
    std::unique_ptr<TKEntry> m_entry;
    std::vector<TKEntrySystemClass> m_systemClasses;
    TInstallOptions m_options;
    IKEntryBatchUpdate *m_batchUpdate = nullptr;
    TKEntryAction m_action = TKEntryAction::New;
    bool m_register = false;
    bool m_forceUpdate = false;
    bool m_result = false;
    bool m_showing = false;
    bool m_autoRunDone = false;
    qint16 m_savedGyomu = 0;
    QString m_ymdOnEnter;
    QStringList m_kenCodes, m_chikuKenCodes, m_chikuCodes;
    QWidget *m_codeRow = nullptr;
    QWidget *m_kokiRow = nullptr;
    QWidget *m_districtRow = nullptr;
    QWidget *m_cover = nullptr;
    QWidget *m_quotation = nullptr;
    QWidget *m_composition = nullptr;
    QLabel *m_end2Mark = nullptr;
    QTimer *ExitTimer = nullptr;
    std::array<QWidget *, 5> m_pages{};
};

} // namespace zq
