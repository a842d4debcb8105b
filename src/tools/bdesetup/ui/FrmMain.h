#pragma once
// The form of the database set-up tool "BDEセットアップ": the choice of installing the engine,
// opening its configuration or setting the alias with the database registration, and the
// fields of the alias.
#include "foundation/ui/FormEx.h"
#include "tools/bdesetup/BdeSetup.h"

#include <optional>

class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zq::bdesetup {

// Asks the user for a folder.
class IFolderChooser
{
public:
    virtual ~IFolderChooser() = default;
    // The chosen folder, nothing when the choice was cancelled.
    virtual std::optional<QString> ChooseFolder(QWidget *parent, const QString &start) = 0;
};

// The desktop's folder dialog.
class TFolderDialogChooser : public IFolderChooser
{
public:
    std::optional<QString> ChooseFolder(QWidget *parent, const QString &start) override;
};

class TFrmMain : public TFormEx
{
    Q_OBJECT
public:
    // Engine and Chooser must outlive the form.
    TFrmMain(IDbEngine &engine, IFolderChooser &chooser, QWidget *owner = nullptr);

    // Applies the enabling rule (with the engine asked again).
    void EnableControls(bool enable);
    TSetupAction ChosenAction() const;
    // The alias fields as the alias action reads them.
    TAliasInput AliasInput() const;

    // ---- controls (named as in the form's design)
    QRadioButton *rdoBDEInst;
    QRadioButton *rdoBDEAdmin;
    QRadioButton *rdoBDEAlias;
    QRadioButton *rdoSQLite;
    QRadioButton *rdoPostgreSQL;
    QLineEdit *EdtAlias;
    QLineEdit *EdtPath;
    QPushButton *BtnPath;
    QLineEdit *EdtServer;
    QLineEdit *EdtPort;
    QLineEdit *EdtDatabase;
    QLineEdit *EdtUser;
    QLineEdit *EdtPass;
    QPushButton *BtnExec;
    QPushButton *BtnClose;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BtnPathClick();
    void BtnExecClick();
    void RunInstall();
    void RunAlias();
    QLineEdit *EditOf(TInputField field) const;
    QLineEdit *AddField(QGridLayout *grid, int row, const QString &name, const QString &caption);

    IDbEngine &m_engine;
    IFolderChooser &m_chooser;
    QGroupBox *m_group;
    std::vector<QLabel *> m_labels;
};

} // namespace zq::bdesetup
