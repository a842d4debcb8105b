/*
 * Builds the set-up form in code and turns its radio choice into an action: installing the engine,
 * opening its configuration or setting up the alias. Turning on a radio button leads to
 * EnableControls, which asks the engine whether it answers and derives the enabled states from
 * that and the choice. BtnExecClick runs the chosen action and turns its errors into messages. The
 * field texts are passed on as typed; SetupAlias checks them, and EditOf maps the field named in
 * an input error back to its control.
 */
#include "tools/bdesetup/ui/FrmMain.h"

#include "foundation/MessageService.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStyle>
#include <QVBoxLayout>

namespace zq::bdesetup {

std::optional<QString> TFolderDialogChooser::ChooseFolder(QWidget *parent, const QString &start)
{
    const QString folder =
        QFileDialog::getExistingDirectory(parent, QStringLiteral("フォルダの選択"), start);
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}

// The toggled handlers run EnableControls, which touches controls created further down, so no
// button may be checked before the last of them exists. The initial choices therefore stand at the
// end.
TFrmMain::TFrmMain(IDbEngine &engine, IFolderChooser &chooser, QWidget *owner)
    : TFormEx(owner)
    , m_engine(engine)
    , m_chooser(chooser)
{
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(QStringLiteral("BDEセットアップ"));
    setMinimumSize(500, 350);

    auto *layout = new QVBoxLayout(this);
    m_group = new QGroupBox(QStringLiteral("BDE設定ツール"), this);
    auto *box = new QVBoxLayout(m_group);
    const auto radio = [&](const char *name, const QString &caption) {
        auto *r = new QRadioButton(caption, m_group);
        r->setObjectName(QString::fromLatin1(name));
        r->installEventFilter(this);
        box->addWidget(r);
        return r;
    };
    rdoBDEInst = radio("rdoBDEInst", QStringLiteral("BDE のインストールを実行"));
    rdoBDEAdmin = radio("rdoBDEAdmin", QStringLiteral("BDE Administrator の起動"));
    rdoBDEAlias = radio("rdoBDEAlias", QStringLiteral("BDE の環境設定を追加"));
    // Action and kind buttons share m_group as parent, and radio buttons are exclusive among
    // siblings by default. The two button groups keep them apart; without them, choosing
    // PostgreSQL would clear the chosen action.
    auto *actions = new QButtonGroup(this);
    for (QRadioButton *r : {rdoBDEInst, rdoBDEAdmin, rdoBDEAlias}) {
        actions->addButton(r);
        // A change of choice sends toggled twice, off for the old button and on for the new one;
        // reacting to the second suffices.
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                EnableControls(true);
        });
    }

    // The alias fields, indented below their choice.
    auto *grid = new QGridLayout;
    grid->setContentsMargins(style()->pixelMetric(QStyle::PM_IndicatorWidth) * 2, 0, 0, 0);
    grid->setColumnStretch(1, 1);
    auto *kindLabel = new QLabel(QStringLiteral("種類"), m_group);
    kindLabel->setObjectName(QStringLiteral("LblKind"));
    m_labels.push_back(kindLabel);
    grid->addWidget(kindLabel, 0, 0);
    auto *kinds = new QHBoxLayout;
    rdoSQLite = new QRadioButton(QStringLiteral("SQLite (フォルダ)"), m_group);
    rdoSQLite->setObjectName(QStringLiteral("rdoSQLite"));
    rdoPostgreSQL = new QRadioButton(QStringLiteral("PostgreSQL (サーバ)"), m_group);
    rdoPostgreSQL->setObjectName(QStringLiteral("rdoPostgreSQL"));
    auto *kindGroup = new QButtonGroup(this);
    for (QRadioButton *r : {rdoSQLite, rdoPostgreSQL}) {
        kindGroup->addButton(r);
        kinds->addWidget(r);
        r->installEventFilter(this);
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                EnableControls(true);
        });
    }
    kinds->addStretch();
    grid->addLayout(kinds, 0, 1, 1, 2);
    EdtAlias = AddField(grid, 1, QStringLiteral("Alias"), QStringLiteral("エリアス"));
    EdtPath = AddField(grid, 2, QStringLiteral("Path"), QStringLiteral("フォルダ"));
    grid->addWidget(EdtPath, 2, 1, 1, 1);
    BtnPath = new QPushButton(style()->standardIcon(QStyle::SP_DirOpenIcon), QString(), m_group);
    BtnPath->setObjectName(QStringLiteral("BtnPath"));
    BtnPath->setToolTip(QStringLiteral("フォルダの選択"));
    // Buttons in a dialog are auto-default, so Enter in a text field could press one; here Enter
    // moves the focus instead.
    BtnPath->setAutoDefault(false);
    connect(BtnPath, &QPushButton::clicked, this, &TFrmMain::BtnPathClick);
    grid->addWidget(BtnPath, 2, 2);
    EdtServer = AddField(grid, 3, QStringLiteral("Server"), QStringLiteral("サーバ"));
    EdtPort = AddField(grid, 4, QStringLiteral("Port"), QStringLiteral("ポート"));
    EdtPort->setPlaceholderText(QStringLiteral("5432"));
    EdtDatabase = AddField(grid, 5, QStringLiteral("Database"), QStringLiteral("データベース"));
    EdtUser = AddField(grid, 6, QStringLiteral("User"), QStringLiteral("ユーザ"));
    EdtPass = AddField(grid, 7, QStringLiteral("Pass"), QStringLiteral("パスワード"));
    EdtPass->setEchoMode(QLineEdit::Password);
    box->addLayout(grid);
    box->addStretch();
    layout->addWidget(m_group);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    BtnExec = new QPushButton(style()->standardIcon(QStyle::SP_DialogApplyButton),
                              QStringLiteral("実行"), this);
    BtnExec->setObjectName(QStringLiteral("BtnExec"));
    BtnClose = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton),
                               QStringLiteral("終了"), this);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    for (QPushButton *b : {BtnExec, BtnClose}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    connect(BtnExec, &QPushButton::clicked, this, &TFrmMain::BtnExecClick);
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
    layout->addLayout(buttons);

    // Checking SQLite already runs EnableControls while no action is chosen, which ChosenAction
    // reports as Admin. If the engine does not answer, the check of Admin is undone at once by its
    // handler, and the form opens with the installation chosen.
    rdoSQLite->setChecked(true);
    rdoBDEAdmin->setChecked(true);
    EnableControls(true);
    resize(sizeHint().expandedTo(minimumSize()));
}

// EnableControls relies on the buddy link set here to grey a caption together with its field; the
// event filter adds the Enter handling.
QLineEdit *TFrmMain::AddField(QGridLayout *grid, int row, const QString &name,
                              const QString &caption)
{
    auto *label = new QLabel(caption, m_group);
    label->setObjectName(QStringLiteral("Lbl") + name);
    auto *edit = new QLineEdit(m_group);
    edit->setObjectName(QStringLiteral("Edt") + name);
    edit->installEventFilter(this);
    label->setBuddy(edit);
    grid->addWidget(label, row, 0);
    grid->addWidget(edit, row, 1, 1, 2);
    m_labels.push_back(label);
    return edit;
}

TSetupAction TFrmMain::ChosenAction() const
{
    if (rdoBDEInst->isChecked())
        return TSetupAction::Install;
    if (rdoBDEAlias->isChecked())
        return TSetupAction::Alias;
    return TSetupAction::Admin;
}

void TFrmMain::EnableControls(bool enable)
{
    // The engine is asked anew on each call, because an installation may have changed the answer.
    const TControlStates s = EnableRule(enable, m_engine.Answers(), ChosenAction());
    rdoBDEInst->setEnabled(s.Install);
    BtnExec->setEnabled(s.Install);
    BtnClose->setEnabled(s.Install);
    rdoBDEAdmin->setEnabled(s.Admin);
    rdoBDEAlias->setEnabled(s.Alias);
    // The rule overrides the choice when the engine does not answer, and then in favour of the
    // installation. The blocker stops this button's toggled signal from entering EnableControls
    // again; the button group still clears the previous choice.
    if (s.Chosen != ChosenAction()) {
        const QSignalBlocker block(rdoBDEInst);
        rdoBDEInst->setChecked(true);
    }
    // Within the alias fields, those of the other kind of database stay off.
    const bool sqlite = rdoSQLite->isChecked();
    const std::pair<QWidget *, bool> fields[] = {
        {rdoSQLite, true},  {rdoPostgreSQL, true}, {EdtAlias, true},   {EdtPath, sqlite},
        {BtnPath, sqlite},  {EdtServer, !sqlite},  {EdtPort, !sqlite}, {EdtDatabase, !sqlite},
        {EdtUser, !sqlite}, {EdtPass, !sqlite},
    };
    // With the alias action and SQLite chosen, the alias, folder and folder button come on while
    // server to password stay off; with another action the whole table is off.
    for (const auto &[widget, own] : fields)
        widget->setEnabled(s.AliasFields && own);
    for (QLabel *label : m_labels)
        label->setEnabled(label->buddy() ? label->buddy()->isEnabled() : s.AliasFields);
}

TAliasInput TFrmMain::AliasInput() const
{
    TAliasInput in;
    in.Alias = EdtAlias->text();
    // Server texts typed before switching to SQLite remain in their disabled fields but do not
    // enter the result.
    if (rdoSQLite->isChecked()) {
        in.Type = kDriverSQLite;
        in.Folder = EdtPath->text();
        return in;
    }
    in.Type = kDriverPostgreSQL;
    in.Server = EdtServer->text();
    in.Port = EdtPort->text();
    in.Database = EdtDatabase->text();
    in.User = EdtUser->text();
    in.Password = EdtPass->text();
    return in;
}

QLineEdit *TFrmMain::EditOf(TInputField field) const
{
    switch (field) {
    case TInputField::Alias:
        return EdtAlias;
    case TInputField::Folder:
        return EdtPath;
    case TInputField::Server:
        return EdtServer;
    case TInputField::Port:
        return EdtPort;
    case TInputField::Database:
        return EdtDatabase;
    case TInputField::Password:
        return EdtPass;
    }
    // Reached for a value outside the enumerators; BtnExecClick uses the result without a null
    // check.
    return EdtAlias;
}

void TFrmMain::BtnPathClick()
{
    // A cancelled choice leaves the text in the field as it was.
    if (const std::optional<QString> folder =
            m_chooser.ChooseFolder(this, TrimBlanks(EdtPath->text())))
        EdtPath->setText(*folder);
}

void TFrmMain::BtnExecClick()
{
    // ESetupInput derives from EZQError and has to be caught first, or the field in error would be
    // lost. The focus moves before the message is shown, so the user returns to that field.
    try {
        switch (ChosenAction()) {
        case TSetupAction::Install:
            RunInstall();
            break;
        case TSetupAction::Admin:
            m_engine.StartAdmin();
            break;
        case TSetupAction::Alias:
            RunAlias();
            break;
        }
    } catch (const ESetupInput &e) {
        EditOf(e.Field())->setFocus();
        ShowError(e.Message());
    } catch (const EZQError &e) {
        ShowError(e.Message());
    }
}

void TFrmMain::RunInstall()
{
    EnableControls(false);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    bool installed = false;
    {
        // The inner block ends before the message, so cursor and controls are back to normal while
        // it is read. When InstallBDE throws, the guard runs during unwinding, ahead of the error
        // message in BtnExecClick.
        const auto restore = qScopeGuard([this] {
            QGuiApplication::restoreOverrideCursor();
            EnableControls(true);
        });
        installed = InstallBDE(m_engine);
    }
    Messages().Show(MsgKind::Information, MsgCaption(MsgKind::Confirm),
                    QString::fromUtf16(installed ? kMsgInstalled : kMsgAlreadyInstalled),
                    MsgButtons::Ok, MsgAnswer::Ok);
}

void TFrmMain::RunAlias()
{
    SetupAlias(AliasInput());
    Messages().Show(MsgKind::Information, MsgCaption(MsgKind::Confirm),
                    QString::fromUtf16(kMsgAliasSet), MsgButtons::Ok, MsgAnswer::Ok);
}

// Installed on the radio buttons and text fields; the push buttons keep their own key handling.
// The event type is tested first because the cast is valid for key events alone.
bool TFrmMain::eventFilter(QObject *watched, QEvent *event)
{
    // Enter moves on to the next control.
    if (event->type() == QEvent::KeyPress && FocusNextOnEnter(static_cast<QKeyEvent *>(event)))
        return true;
    return TFormEx::eventFilter(watched, event);
}

} // namespace zq::bdesetup
