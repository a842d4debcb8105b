#pragma once
// The design registration form: the conditions of a new design, its properties, save as. The
// values and what OK stores live in TKEntry; the form shows them and hands the user's input over.
#include "foundation/ui/FormEx.h"
#include "mainwindow/KEntry.h"

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QWidget;

namespace zq {

class TDbZQ;
class IDesignTreeView;

// A master set the system-class list offers.
struct TKEntrySystemClass
{
    QString Caption;
    int SystemKubn = -1;
    QString JichitaiCode;
};

class TFrmKEntry : public TFormEx
{
public:
    TFrmKEntry(TDbZQ &db, QWidget *owner = nullptr);
    ~TFrmKEntry() override;

    // Prepares the form for the action: caption, OK handler, rows shown, values loaded (the open
    // work's attribute record for properties and save as, cleared values otherwise).
    void Setup(IDesignTreeView &tree, TKEntryAction action, bool registerFlag, bool forceUpdate,
               const std::vector<TKEntrySystemClass> &systemClasses);
    TKEntry &Entry() { return *m_entry; }
    bool Result() const { return m_result; }

    void CreateKojiClick();
    void UpdateKojiClick();
    void SaveAsKojiClick();

    QComboBox *SystemKubn = nullptr;
    QLineEdit *KojiCode = nullptr;
    QLineEdit *EdtKojiName = nullptr;
    QLineEdit *KojiTisaki = nullptr;
    QLineEdit *KojiKoki = nullptr;
    QLineEdit *KojiKokiSt = nullptr;
    QLineEdit *KojiKokiEnd1 = nullptr;
    QLineEdit *KojiKokiEnd2 = nullptr;
    QLineEdit *KojiYMD = nullptr;
    QComboBox *CmbSekoKenName = nullptr;
    QComboBox *CmbSekoChikuName = nullptr;
    QComboBox *KojiHachu = nullptr;
    QLineEdit *KojiKeiyaku = nullptr;
    QLineEdit *KojiKosy = nullptr;
    QLineEdit *KojiVolume = nullptr;
    QLineEdit *KojiAttr = nullptr;
    QPlainTextEdit *KojiTekiyo = nullptr;
    QPushButton *BtnSlct = nullptr;
    QTabWidget *PgcSlct = nullptr;
    QPushButton *BtnOK = nullptr;
    QPushButton *BtnCancel = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void BuildControls();
    QWidget *BuildComposition();
    QLineEdit *AddEdit(const QString &name, bool rightAligned = false);
    void ShowFields();
    void ReadFields();
    void SystemKubnChange();
    void KojiDateExit();
    void KojiKokiChange();
    void RunOk(const std::function<void()> &store);

    TDbZQ &m_db;
    IDesignTreeView *m_tree = nullptr;
    std::unique_ptr<TKEntry> m_entry;
    std::vector<TKEntrySystemClass> m_systemClasses;
    bool m_register = false;
    bool m_forceUpdate = false;
    bool m_result = false;
    bool m_showing = false;
    QWidget *m_codeRow = nullptr;
    QWidget *m_kokiRow = nullptr;
    QWidget *m_cover = nullptr;
    QWidget *m_composition = nullptr;
    QLabel *m_end2Mark = nullptr;
};

} // namespace zq
