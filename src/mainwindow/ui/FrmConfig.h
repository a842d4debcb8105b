#pragma once
// The environment-settings dialog ("環境設定"): the pages of the settings table as widgets over
// one TConfigState. Every edit goes to the state, which applies the pages' rules; the widgets
// show what the state holds. OK, the settings file buttons and the loading go through
// TConfigSession, so the dialog keeps no values and no logic of its own.
#include "foundation/ui/FormEx.h"
#include "mainwindow/ConfigSession.h"
#include "mainwindow/ConfigState.h"

#include <QColor>
#include <QHash>
#include <optional>

class QCheckBox;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace zq {

class TDbZQ;

class TFrmConfig : public TFormEx, private IConfigStateObserver
{
    Q_OBJECT
public:
    explicit TFrmConfig(TDbZQ &db, QWidget *owner = nullptr);
    ~TFrmConfig() override;

    // Loads the settings in force and shows the pages whose tag the page mask has.
    void Setup(int pageMask);
    // Centred over the owner, modal; 1 after OK, 2 after Cancel.
    int ShowDialog(QWidget *owner);
    // The batch-print dialog edits the front matter only: no defaults box, no settings files.
    void HideSettingsFileButtons();

    TConfigState &State() { return m_state; }
    bool DefaultChecked() const;

    // The two buttons without their file dialogs.
    bool ExportSettingsFile(const QString &fileName);
    bool ImportSettingsFile(const QString &fileName);

protected:
    // The colour dialog and the file dialogs; tests answer them.
    virtual std::optional<QColor> ChooseColour(const QColor &initial);
    virtual QString ChooseSettingsFile(bool save);
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // キャンセル, Escape and the window's close (result 2) drop a change only when the user says
    // so.
    void reject() override;

private:
    void ConfigStateChanged() override;
    void BuildPages();
    QWidget *BuildPage(const TConfigPage &page);
    QWidget *BuildGroup(int group);
    QWidget *BuildControl(const TConfigControl &c, QWidget *parent);
    QWidget *BuildColourRow(const TConfigControl &c, QWidget *parent);
    QWidget *BuildPalette();
    QWidget *BuildNameGrid();
    QWidget *BuildOutputGrid();
    QWidget *BuildButtons();
    void ShowState();
    void ShowNameGrid();
    void NameGridMenu(const QPoint &at);
    void ChangeColour(const QString &name);
    void SelectPaletteEntry(int index);
    void BtnOKClick();
    void BtnExpConfigClick();
    void BtnImpConfigClick();
    bool eventFilter(QObject *watched, QEvent *event) override;

    TConfigSession m_session;
    TConfigState m_state;
    QVariantList m_shownValues;
    QListWidget *m_pageList = nullptr;
    QTabWidget *m_pages = nullptr;
    QHash<QString, QWidget *> m_widgets; // by control name
    QTableWidget *m_nameGrid = nullptr;
    QTableWidget *m_outputGrid = nullptr;
    QPlainTextEdit *m_preview = nullptr;
    QCheckBox *m_default = nullptr;
    QPushButton *m_export = nullptr;
    QPushButton *m_import = nullptr;
    int m_paletteSelected = 0;
    bool m_showing = false;
};

} // namespace zq
