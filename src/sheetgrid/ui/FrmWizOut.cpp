/*
 * Lets the user choose and order the sheet columns that go into a CSV file. Setup builds a new
 * model from the grid's sheet. The button and check box handlers change that model, and
 * ShowOutFields refills the right-hand list from it, so the list mirrors the model and is no
 * source of its own. Setup has to come before Execute, because the handlers do nothing without a
 * model. OK asks for a file name and writes; a cancelled dialog or a failed write leaves the form
 * open.
 */
#include "FrmWizOut.h"

#include "controls/ui/ControlsResources.h"
#include "controls/ui/VistaDialog.h"
#include "foundation/LibText.h"
#include "foundation/MessageService.h"
#include "foundation/Registry.h"
#include "foundation/SettingsStorage.h"
#include "foundation/TextFile.h"
#include "foundation/ZQResource.h"
#include "sheetgrid/ui/DesignGrid.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QVBoxLayout>

namespace zq {

namespace {

// Registry value under OptionsKeyPath that keeps the folder of the last export written; Execute
// reads it and BtnOKClick stores it.
const QString kOutFolder = QStringLiteral("DefExportWizOutFolder");

} // namespace

TFrmWizOut::TFrmWizOut(QWidget *owner)
    : TFormEx(owner)
{
    BuildForm();
}

TFrmWizOut::~TFrmWizOut() = default;

void TFrmWizOut::BuildForm()
{
    setObjectName(QStringLiteral("FrmWizOut"));
    setWindowTitle(QStringLiteral("外部ファイルに書き出し　ウィザード"));
    setWindowIcon(ControlsIcon(QStringLiteral("file-save")));
    setMinimumSize(520, 380);
    resize(600, 440);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 0);

    auto *checks = new QHBoxLayout;
    ChkTitle = new QCheckBox(QStringLiteral("項目名を出力"));
    ChkData = new QCheckBox(QStringLiteral("データを出力"));
    ChkMemo = new QCheckBox(QStringLiteral("メモを出力"));
    for (QCheckBox *c : {ChkTitle, ChkData, ChkMemo})
        checks->addWidget(c);
    checks->addStretch(1);
    ChkTitle->setObjectName(QStringLiteral("ChkTitle"));
    ChkData->setObjectName(QStringLiteral("ChkData"));
    ChkMemo->setObjectName(QStringLiteral("ChkMemo"));
    layout->addLayout(checks);

    auto *lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("項目一覧:")), 0, 0);
    lists->addWidget(new QLabel(QStringLiteral("出力する項目:")), 0, 2);
    LstSysFields = new QListWidget;
    LstSysFields->setObjectName(QStringLiteral("LstSysFields"));
    LstOutFields = new QListWidget;
    LstOutFields->setObjectName(QStringLiteral("LstOutFields"));
    lists->addWidget(LstSysFields, 1, 0);
    lists->addWidget(LstOutFields, 1, 2);
    auto *arrows = new QVBoxLayout;
    BtnInp = new QPushButton(QStringLiteral(">"));
    BtnInpAll = new QPushButton(QStringLiteral(">>"));
    BtnOut = new QPushButton(QStringLiteral("<"));
    BtnOutAll = new QPushButton(QStringLiteral("<<"));
    BtnInp->setObjectName(QStringLiteral("BtnInp"));
    BtnInpAll->setObjectName(QStringLiteral("BtnInpAll"));
    BtnOut->setObjectName(QStringLiteral("BtnOut"));
    BtnOutAll->setObjectName(QStringLiteral("BtnOutAll"));
    arrows->addStretch(1);
    for (QPushButton *b : {BtnInp, BtnInpAll, BtnOut, BtnOutAll}) {
        b->setFixedWidth(48);
        arrows->addWidget(b);
    }
    arrows->addStretch(1);
    lists->addLayout(arrows, 1, 1);
    lists->setColumnStretch(0, 1);
    lists->setColumnStretch(2, 1);
    layout->addLayout(lists, 1);

    auto *buttons = new QHBoxLayout;
    BtnOK = new QPushButton(ControlsIcon(QStringLiteral("file-save")), QStringLiteral("OK"));
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnCancel =
        new QPushButton(ControlsIcon(QStringLiteral("abort")), QStringLiteral("キャンセル"));
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    buttons->addStretch(1);
    for (QPushButton *b : {BtnOK, BtnCancel}) {
        // Enter moves the focus here (see eventFilter), so no button may become the dialog's
        // automatic default and be pressed by it.
        b->setAutoDefault(false);
        b->setMinimumWidth(96);
        buttons->addWidget(b);
    }
    for (QPushButton *b : {BtnInp, BtnInpAll, BtnOut, BtnOutAll})
        b->setAutoDefault(false);
    layout->addLayout(buttons);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    layout->addWidget(StatusBar1);

    for (QWidget *w :
         std::initializer_list<QWidget *>{ChkTitle, ChkData, ChkMemo, LstSysFields, LstOutFields,
                                          BtnInp, BtnInpAll, BtnOut, BtnOutAll, BtnOK, BtnCancel})
        w->installEventFilter(this);
    connect(BtnInp, &QPushButton::clicked, this, &TFrmWizOut::BtnInpClick);
    connect(BtnInpAll, &QPushButton::clicked, this, &TFrmWizOut::BtnInpAllClick);
    connect(BtnOut, &QPushButton::clicked, this, &TFrmWizOut::BtnOutClick);
    connect(BtnOutAll, &QPushButton::clicked, this, &TFrmWizOut::BtnOutAllClick);
    // A double click works like the arrow button: its first click has already made the item
    // current, which is what the handler acts on.
    connect(LstSysFields, &QListWidget::itemDoubleClicked, this, &TFrmWizOut::BtnInpClick);
    connect(LstOutFields, &QListWidget::itemDoubleClicked, this, &TFrmWizOut::BtnOutClick);
    connect(BtnOK, &QPushButton::clicked, this, &TFrmWizOut::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(2); });
    // The model exists only after Setup, so the three switch handlers check for it.
    connect(ChkTitle, &QCheckBox::toggled, this, [this](bool on) {
        if (m_model)
            m_model->Title = on;
    });
    connect(ChkData, &QCheckBox::toggled, this, [this](bool on) {
        if (m_model)
            m_model->Data = on;
    });
    connect(ChkMemo, &QCheckBox::toggled, this, [this](bool on) {
        if (m_model)
            m_model->Memo = on;
    });
}

// The grid must not be null. It is kept because BtnOKClick takes the sheet name from it. A
// repeated call replaces the model, and the fields chosen before go with it.
void TFrmWizOut::Setup(TDesignGrid *grid)
{
    m_grid = grid;
    m_model = std::make_unique<TWizOutModel>(grid->Sheet());
    LstSysFields->clear();
    LstSysFields->addItems(m_model->SysFields());
    // Selects a first row so that ">" has a current item to work on at once.
    if (LstSysFields->count() > 0)
        LstSysFields->setCurrentRow(0);
    // setChecked raises toggled when the state changes, and the handler writes the value into
    // m_model. The new model must therefore be in place first; it then just gets its own value
    // back.
    ChkTitle->setChecked(m_model->Title);
    ChkData->setChecked(m_model->Data);
    ChkMemo->setChecked(m_model->Memo);
    ChkData->setEnabled(m_model->MemoEnabled());
    ChkMemo->setEnabled(m_model->MemoEnabled());
    ShowOutFields();
}

int TFrmWizOut::Execute(QWidget *editor)
{
    // The form is centred on the editor only when no placement could be loaded.
    if (!LoadPlacement(RegRoot::CurrentUser, GetRegistryKey(), true))
        CenterOnControl(editor);
    TRegistryEx reg;
    reg.OpenKey(OptionsKeyPath(), true);
    m_folder = reg.ReadStringDef(kOutFolder, QString());
    reg.CloseKey();
    // Results other than 1, such as the 0 of a plain QDialog reject, are reported as 2.
    return ShowModalForm() == 1 ? 1 : 2;
}

// Clearing the list loses the current row, so it is read first and set again afterwards, limited
// to the new last row. With three fields and row 2 removed, min(2, 1) selects row 1; an empty list
// gives -1, which means no selection.
void TFrmWizOut::ShowOutFields()
{
    const int row = LstOutFields->currentRow();
    LstOutFields->clear();
    if (!m_model)
        return;
    LstOutFields->addItems(m_model->OutFields());
    LstOutFields->setCurrentRow(std::min(row, LstOutFields->count() - 1));
    StatusBar1->showMessage(QStringLiteral("出力する項目: %1 / %2")
                                .arg(LstOutFields->count())
                                .arg(LstSysFields->count()));
}

void TFrmWizOut::BtnInpClick()
{
    if (m_model && LstSysFields->currentItem()) {
        m_model->AddField(LstSysFields->currentItem()->text());
        ShowOutFields();
        // Replaces the row that ShowOutFields kept with the last one.
        LstOutFields->setCurrentRow(LstOutFields->count() - 1);
    }
}

void TFrmWizOut::BtnInpAllClick()
{
    if (m_model) {
        m_model->AddAllFields();
        ShowOutFields();
    }
}

// Because ShowOutFields keeps the row number, repeated clicks remove one field after another: with
// A, B, C and row 1 current, B goes and C becomes current.
void TFrmWizOut::BtnOutClick()
{
    if (m_model && LstOutFields->currentRow() >= 0) {
        m_model->RemoveField(LstOutFields->currentRow());
        ShowOutFields();
    }
}

void TFrmWizOut::BtnOutAllClick()
{
    if (m_model) {
        m_model->ClearFields();
        ShowOutFields();
    }
}

void TFrmWizOut::BtnOKClick()
{
    if (!m_model)
        return;
    m_saveDialog = std::make_unique<TVistaSaveDialog>(this);
    m_saveDialog->Filter = QStringLiteral("カンマ区切り（*.csv）|*.csv");
    m_saveDialog->FilterIndex = 1;
    m_saveDialog->DefaultExt = QStringLiteral("csv");
    m_saveDialog->InitialDir = FolderOrMyDocuments(m_folder);
    m_saveDialog->Title = QStringLiteral("外部ファイルへの出力");
    // A sheet name may hold characters a file name cannot.
    m_saveDialog->FileName = ToFullWidthChars(m_grid->Sheet()->Name, QStringLiteral("\\/:*?\"<>|"));
    const bool chosen = m_saveDialog->Execute();
    // The name has to be copied before the reset below destroys the dialog.
    const QString fileName = m_saveDialog->FileName;
    m_saveDialog.reset();
    // WriteCsv runs only for a chosen, non-empty name. The folder is stored after it, so a failed
    // write does not change the remembered folder.
    if (!chosen || fileName.isEmpty() || !WriteCsv(fileName))
        return;
    TRegistry reg;
    reg.OpenKey(OptionsKeyPath(), true);
    reg.WriteString(kOutFolder, QFileInfo(fileName).absolutePath());
    reg.CloseKey();
    done(1);
}

// Needs the model, which BtnOKClick has checked. Only EZQError is turned into a message and false;
// other exceptions pass to the caller, and the scope guard resets the cursor on that way out too.
bool TFrmWizOut::WriteCsv(const QString &fileName)
{
    SetMouseCursor(this, Qt::WaitCursor);
    const auto restore = qScopeGuard([this] { SetMouseCursor(this, Qt::ArrowCursor); });
    try {
        m_model->WriteCsv(fileName);
    } catch (const EZQError &e) {
        ShowError(e.Message());
        return false;
    }
    return true;
}

// The type test must stay first, since the cast to QKeyEvent is valid only for key events.
// Returning true swallows an Enter that has moved the focus, so the widget does not see it.
bool TFrmWizOut::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && FocusNextOnEnter(static_cast<QKeyEvent *>(event)))
        return true;
    return TFormEx::eventFilter(watched, event);
}

// OK and Cancel both end here, as does QDialog's own reject, so the placement is saved whichever
// way the form closes.
void TFrmWizOut::done(int result)
{
    SavePlacement(RegRoot::CurrentUser, GetRegistryKey());
    TFormEx::done(result);
}

} // namespace zq
