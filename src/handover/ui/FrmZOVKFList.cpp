/*
 * Manages the register of hand-over files and the files behind it: search, delete, import into the
 * open design and export from it. The constructor logs in to the register and builds the list on
 * it; Setup must then succeed before the window is shown. The click handlers turn an EZQError into
 * a message and leave the work to DeleteSelected, ImportSelected and ExportDesign. The last two
 * run the C33 window on a file the register names, without a file dialog. An export returns to the
 * reloaded list, whereas a finished import closes it and sets the result RunZOVKFList tests.
 */
#include "handover/ui/FrmZOVKFList.h"

#include "controls/ui/ControlsResources.h"
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/MasterTables.h"
#include "foundation/ErrorLog.h"
#include "foundation/SystemServices.h"
#include "foundation/ZQResource.h"
#include "handover/ui/FrmSekRenC33.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace zq {

namespace {

const QString kRowGone = QStringLiteral("連携用ファイルが見つかりません、既に削除されています。");

// The list, with the notice of an empty register in its place.
class TLinkFileView : public QTableView
{
public:
    using QTableView::QTableView;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // Runs first, so that the notice is painted over the empty grid; a view without a model is
        // treated like one without rows.
        QTableView::paintEvent(event);
        if (model() && model()->rowCount() > 0)
            return;
        // A scroll area shows its contents on the viewport, so the painter must be opened on that
        // and not on the view.
        QPainter p(viewport());
        p.fillRect(viewport()->rect(), Qt::white);
        p.setPen(QColor(0xC0, 0xC0, 0xC0));
        p.drawText(viewport()->rect().adjusted(3, 2, -3, -2), Qt::AlignCenter | Qt::TextSingleLine,
                   QStringLiteral("＜＜ 連携ファイルが見つかりません ＞＞"));
    }
};

QPushButton *Button(QWidget *owner, const QString &text, const char *icon, const QString &tip = {})
{
    auto *b = new QPushButton(text, owner);
    b->setIcon(ControlsIcon(QString::fromLatin1(icon)));
    b->setToolTip(tip);
    return b;
}

} // namespace

// ---------------------------------------------------------------- the name dialog

TZOVKFrmFNmInp::TZOVKFrmFNmInp(const QString &sekNo, const QString &userId, QWidget *owner)
    : TFormEx(owner)
{
    setObjectName(QStringLiteral("ZOVKFrmFNmInp"));
    setWindowTitle(QStringLiteral("保存名を入力してください。"));
    EdtFileName = new QLineEdit(this);
    EdtFileName->setObjectName(QStringLiteral("EdtFileName"));
    // Limits only the length; which names are acceptable is decided in done().
    EdtFileName->setMaxLength(80);
    EdtSekNo = new QLineEdit(sekNo, this);
    EdtUserId = new QLineEdit(userId, this);
    for (QLineEdit *shown : {EdtSekNo, EdtUserId}) {
        shown->setReadOnly(true);
        // Qt cuts a longer text at this limit, so the field may show less than the caller's record
        // holds.
        shown->setMaxLength(80);
        // Leaves both fields out of the Tab order: Enter in the save name moves straight on to the
        // save button, while a click still allows copying.
        shown->setFocusPolicy(Qt::ClickFocus);
        // Shown, not typed into: the background of display-only fields.
        QPalette palette = shown->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Window));
        shown->setPalette(palette);
    }
    BtnSave = Button(this, QStringLiteral("保存"), "file-save");
    BtnAbout = Button(this, QStringLiteral("中断"), "abort");
    connect(BtnSave, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(BtnAbout, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    auto *grid = new QGridLayout;
    const std::pair<const char16_t *, QLineEdit *> rows[] = {
        {u"保存名", EdtFileName}, {u"設計書番号", EdtSekNo}, {u"利用者ＩＤ", EdtUserId}};
    int r = 0;
    for (const auto &[label, edit] : rows) {
        grid->addWidget(new QLabel(QString::fromUtf16(label), this), r, 0);
        // The row number is raised only here, so the label and its field land in the same row.
        grid->addWidget(edit, r++, 1);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnSave);
    buttons->addWidget(BtnAbout);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);
    setMinimumWidth(540);
    setMaximumWidth(1024);
}

int TZOVKFrmFNmInp::ShowModal(QWidget *owner)
{
    // Centring is only the fallback for when no stored placement could be loaded.
    if (!LoadPlacement(RegRoot::CurrentUser, GetRegistryKey(), true))
        CenterOnControl(owner);
    return ShowModalForm();
}

QString TZOVKFrmFNmInp::SaveName() const
{
    return EdtFileName->text();
}

void TZOVKFrmFNmInp::done(int result)
{
    // A name that cannot be a file name is refused here, and the dialog stays.
    if (result == QDialog::Accepted) {
        // Only acceptance is checked; the dialog can be cancelled with any name in the field.
        if (const QString error = SaveNameError(SaveName()); !error.isEmpty()) {
            ShowWarning(error);
            EdtFileName->setFocus();
            return;
        }
    }
    // Comes after the check, so a refused name stores no placement.
    SavePlacement(RegRoot::CurrentUser, GetRegistryKey());
    TFormEx::done(result);
}

void TZOVKFrmFNmInp::keyPressEvent(QKeyEvent *event)
{
    // Enter moves on to the next field, as in the other entry forms.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // With the focus on a button Enter has to press it; moving on would make the buttons
        // unreachable by that key.
        if (focusWidget() == BtnSave || focusWidget() == BtnAbout)
            static_cast<QPushButton *>(focusWidget())->click();
        else
            focusNextChild();
        return;
    }
    TFormEx::keyPressEvent(event);
}

// ---------------------------------------------------------------- the list

TFrmZOVKFList::TFrmZOVKFList(TDbZQ &db, const TC33Settings &settings, QWidget *owner)
    : TFormEx(owner)
    , m_db(db)
    , m_settings(settings)
{
    setObjectName(QStringLiteral("FrmZOVKFList"));
    setWindowTitle(QStringLiteral("積算連携"));
    setWindowIcon(ControlsIcon(QStringLiteral("export")));
    LoginName = GetLoginUserName();
    const QString folder = ReadLinkFolder();
    // A failed login does not stop the construction; Setup finds it out through Connected(). The
    // register object is built on the same connection and folder, so it follows the login.
    m_register.Login(folder);
    m_reg = std::make_unique<TZOVKRegister>(m_register, folder);

    // A lone radio button stays checked and is connected to nothing: it only labels the search
    // field.
    auto *find = new QRadioButton(QStringLiteral("保存名で検索"), this);
    find->setChecked(true);
    EdtFileName = new QLineEdit(this);
    EdtFileName->setObjectName(QStringLiteral("EdtFileName"));
    BtnFind = Button(this, QStringLiteral("検 索"), "find");
    // Lets Enter in the search field start the search.
    BtnFind->setDefault(true);
    ChkUserId = new QCheckBox(QStringLiteral("全ての利用者"), this);
    connect(BtnFind, &QPushButton::clicked, this, &TFrmZOVKFList::BtnFindClick);
    // Changing whose files are listed searches again at once, with the name now in the field.
    connect(ChkUserId, &QCheckBox::clicked, this, &TFrmZOVKFList::BtnFindClick);
    auto *info = new QHBoxLayout;
    info->addWidget(find);
    info->addWidget(EdtFileName, 1);
    info->addWidget(BtnFind);
    info->addWidget(ChkUserId);

    LstFiles = new TLinkFileView(this);
    LstFiles->setObjectName(QStringLiteral("LstFiles"));
    LstFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
    LstFiles->setSelectionMode(QAbstractItemView::SingleSelection);
    LstFiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LstFiles->verticalHeader()->hide();
    LstFiles->setWordWrap(false);
    m_model = std::make_unique<TSCIListModel>(*m_reg);
    LstFiles->setModel(m_model.get());
    QHeaderView *header = LstFiles->horizontalHeader();
    header->setSectionsClickable(true);
    // The save name column takes whatever width the others leave.
    header->setSectionResizeMode(2, QHeaderView::Stretch);
    const int unit = fontMetrics().horizontalAdvance(QChar(0x3042));
    // Widths are counted in full-width characters so that they follow the font: with a unit of 16
    // pixels the columns get 144, 144 and 192, and the window below opens 768 wide, as 48 units
    // exceed 640.
    header->resizeSection(0, 9 * unit);
    header->resizeSection(1, 9 * unit);
    header->resizeSection(3, 12 * unit);
    // Sorting can change what is selected, so the buttons are set anew from the current selection.
    connect(header, &QHeaderView::sectionClicked, this, [this](int column) {
        m_model->SortByColumn(column);
        UpdateButtons(true);
    });
    // The selection model exists only since setModel above; another setModel would bring a new one
    // without this connection.
    connect(LstFiles->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { UpdateButtons(true); });
    connect(m_model.get(), &QAbstractItemModel::modelReset, this, &TFrmZOVKFList::FitColumns);

    BtnImport = Button(this, QStringLiteral("連携インポート"), "import",
                       QStringLiteral("連携ファイルのインポート"));
    BtnExport = Button(this, QStringLiteral("連携エクスポート"), "export",
                       QStringLiteral("連携ファイルのエクスポート"));
    BtnDelete =
        Button(this, QStringLiteral("削除"), "delete", QStringLiteral("連携ファイルの削除"));
    BtnClose = Button(this, QStringLiteral("キャンセル"), "exit");
    connect(BtnImport, &QPushButton::clicked, this, &TFrmZOVKFList::BtnImportClick);
    // Same path as the button, with its checks and question; the import takes the selected row and
    // not the index the signal carries.
    connect(LstFiles, &QAbstractItemView::doubleClicked, this, &TFrmZOVKFList::BtnImportClick);
    connect(BtnExport, &QPushButton::clicked, this, &TFrmZOVKFList::BtnExportClick);
    connect(BtnDelete, &QPushButton::clicked, this, &TFrmZOVKFList::BtnDeleteClick);
    connect(BtnClose, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BtnImport);
    buttons->addWidget(BtnExport);
    buttons->addWidget(BtnDelete);
    buttons->addStretch();
    buttons->addWidget(BtnClose);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(info);
    layout->addWidget(LstFiles, 1);
    layout->addLayout(buttons);
    setMinimumSize(640, 480);
    // Room for the four columns at any font size, within the screen.
    resize(std::max(640, 48 * unit), std::max(480, 24 * fontMetrics().height()));
}

TFrmZOVKFList::~TFrmZOVKFList()
{
    // Runs while m_reg and m_model still exist, since members are destroyed only after this body.
    m_register.Disconnect();
}

// False means that the list must not be shown. An EZQError raised in here is left to RunZOVKFList,
// which shows it and gives up as well.
bool TFrmZOVKFList::Setup()
{
    // The login said why it failed.
    if (!m_register.Connected())
        return false;
    m_reg->CheckFolder();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Gives the cursor back even if loading raises an exception.
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    m_model->Load(QString(), ChkUserId->isChecked(), LoginName);
    UpdateButtons(true);
    return true;
}

int TFrmZOVKFList::ShowModal(QWidget *owner)
{
    if (!LoadPlacement(RegRoot::CurrentUser, GetRegistryKey(), true))
        CenterOnControl(owner);
    return ShowModalForm();
}

void TFrmZOVKFList::done(int result)
{
    SavePlacement(RegRoot::CurrentUser, GetRegistryKey());
    TFormEx::done(result);
}

bool TFrmZOVKFList::WorkOpen() const
{
    return m_db.Connected() && !m_db.WorkId().isEmpty();
}

// False locks the list and its actions during a job. True does not enable everything: import and
// delete still need a selected row, and export an open design.
void TFrmZOVKFList::UpdateButtons(bool enabled)
{
    BtnFind->setEnabled(enabled);
    LstFiles->setEnabled(enabled);
    BtnImport->setEnabled(enabled && Selected());
    BtnDelete->setEnabled(enabled && Selected());
    BtnExport->setEnabled(enabled && WorkOpen());
}

// Columns only ever grow: one of 144 pixels becomes 200 for contents that need 200, but goes back
// to 144 if they need 100. Column 2 is left out because it stretches.
void TFrmZOVKFList::FitColumns()
{
    for (const int column : {0, 1, 3}) {
        const int width = LstFiles->columnWidth(column);
        LstFiles->resizeColumnToContents(column);
        LstFiles->setColumnWidth(column, std::max(width, LstFiles->columnWidth(column)));
    }
}

// Null without a selection. The row belongs to the model, so it should not be held across a reload
// of the list.
const TSCIItem *TFrmZOVKFList::Selected() const
{
    const QModelIndexList rows =
        LstFiles->selectionModel() ? LstFiles->selectionModel()->selectedRows() : QModelIndexList();
    return rows.isEmpty() ? nullptr : m_model->Item(rows.constFirst().row());
}

// Also called after a deletion or an export, so the refreshed list keeps the search the user had
// set.
void TFrmZOVKFList::BtnFindClick()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    m_model->Load(EdtFileName->text(), ChkUserId->isChecked(), LoginName);
    UpdateButtons(true);
}

// The first text must end with the heading of the design number, because the number is appended to
// it directly. Any answer but Ok counts as a refusal.
bool TFrmZOVKFList::Confirm(MsgKind kind, const QString &firstLine, const TSCIItem &item)
{
    const QString text = firstLine + item.SekNo + QStringLiteral("\r\n[利用者ＩＤ]\r\n") +
                         item.UserId + QStringLiteral("\r\n[保存名]\r\n") + LinkSaveName(item) +
                         QStringLiteral("\r\n[保存日時]\r\n") + LinkSaveDateText(item);
    return Messages().Show(kind, QStringLiteral("確認"), text, MsgButtons::OkCancel,
                           MsgAnswer::Cancel) == MsgAnswer::Ok;
}

void TFrmZOVKFList::BtnDeleteClick()
{
    try {
        DeleteSelected();
    } catch (const EZQError &) {
        ShowError(CurrentErrorText());
    }
}

void TFrmZOVKFList::DeleteSelected()
{
    const TSCIItem *selected = Selected();
    if (!selected ||
        !Confirm(MsgKind::Warning,
                 QStringLiteral("連携用ファイルを削除します、\r\nよろしいですか？\r\n\r\n"
                                "[設計書番号]\r\n"),
                 *selected))
        return;
    // A copy, so that the deletion no longer depends on the model's row or on the selection.
    const TSCIItem item = *selected;
    UpdateButtons(false);
    // Acts when the function is left, thus after the reload below, and also if the deletion raises
    // an exception.
    const auto enable = qScopeGuard([this] { UpdateButtons(true); });
    // False means the row had already gone. That is only a warning, and the reload then takes the
    // vanished row off the list.
    const bool found = m_reg->DeleteRow(item);
    if (!found)
        Messages().Show(MsgKind::Warning, QStringLiteral("警告"), kRowGone, MsgButtons::Ok,
                        MsgAnswer::Ok);
    BtnFindClick();
}

// Reads through the open design's work number; the export button that leads here is enabled only
// when WorkOpen() holds. Without an attribute record the number is empty.
QString TFrmZOVKFList::DesignNumber() const
{
    TDbTblTool tool(&m_db);
    tool.SetWorkNo(m_db.WorkId());
    TPooledTable<TTblATW> attributes(tool, std::nullopt, true);
    if (!ReadAttributeRecord(*attributes))
        return QString();
    return attributes->GetString(attributes->IndexOfField(QStringLiteral("KOJICODE")));
}

void TFrmZOVKFList::BtnImportClick()
{
    try {
        ImportSelected();
    } catch (const EZQError &) {
        ShowError(CurrentErrorText());
    }
}

// All refusals come before the job: the kind of design, the selection, the folder, the user's
// answer and the file itself. The design is untouched until the C33 window runs.
void TFrmZOVKFList::ImportSelected()
{
    // A design of work done (出来高) is never overwritten by a hand-over file.
    if (!EstimateClass().isEmpty()) {
        Messages().Show(MsgKind::Warning, QStringLiteral("警告"),
                        QStringLiteral("出来高設計書には連携インポート出来ません。"),
                        MsgButtons::Ok, MsgAnswer::Ok);
        return;
    }
    const TSCIItem *selected = Selected();
    if (!selected)
        return;
    m_reg->CheckFolder();
    if (!Confirm(MsgKind::Confirm,
                 QStringLiteral("連携用ファイルをインポートします、\r\nよろしいですか？\r\n\r\n"
                                "[設計書番号]\r\n"),
                 *selected))
        return;
    // A name leading out of the link folder is shown missing and never read.
    const QString file = m_reg->LinkFile(*selected);
    // Ends as an error message in BtnImportClick, with the list still open.
    if (file.isEmpty() || !m_reg->LinkFileExists(*selected))
        throw EZQError(QStringLiteral("連携ファイルが見つかりません[%1]").arg(selected->FileName));
    bool imported = false;
    {
        UpdateButtons(false);
        const auto enable = qScopeGuard([this] { UpdateButtons(true); });
        TFrmSEKREN_C33 form(m_db, m_settings, this);
        form.Setup(kSekRenImportCaption);
        // The file is already known, so the window is run directly and not through RunSekRenForm,
        // which would ask for one.
        form.SetFileName(file);
        form.ShowModal(this);
        // Asked in place of the ShowModal result, which says cancelled when the window was left by
        // Escape even after a finished import.
        imported = form.JobEndedNormally();
    }
    if (!imported)
        return;
    // Set before closing, since RunZOVKFList wants both this text and the accepted result.
    m_result = kSekRenImportCaption;
    done(QDialog::Accepted);
}

// Empty for an ordinary design, and also when no design is open or it has no attribute record;
// ImportSelected refuses whenever the text is not empty.
QString TFrmZOVKFList::EstimateClass() const
{
    if (!WorkOpen())
        return QString();
    TDbTblTool tool(&m_db);
    tool.SetWorkNo(m_db.WorkId());
    TPooledTable<TTblATW> attributes(tool, std::nullopt, true);
    if (!ReadAttributeRecord(*attributes))
        return QString();
    TXMLTag settings;
    settings.SetTagText(attributes->GetString(atwKojiSansiki));
    return settings.ReadString(
        settings.FindNode(settings.FindRoot(), {QStringLiteral("%blsekisan")}),
        QStringLiteral("%seki_kubn"));
}

void TFrmZOVKFList::BtnExportClick()
{
    try {
        ExportDesign();
    } catch (const EZQError &) {
        ShowError(CurrentErrorText());
    }
}

// Builds the register record, enters it, writes the file and takes the entry back if the writing
// failed. Nothing is registered before the name and any overwriting are settled.
void TFrmZOVKFList::ExportDesign()
{
    m_reg->CheckFolder();
    // The values go by position and must follow the order of the fields in TSCIItem; SaveDate and
    // FileName are filled in once the name is known.
    TSCIItem record{QStringLiteral("1"), DesignNumber(), LoginName, {}, {}, {}, {}, {}};
    // Having no value means cancelled, which is kept apart from a name that was given.
    std::optional<QString> name;
    {
        TZOVKFrmFNmInp dialog(record.SekNo, record.UserId, this);
        if (AskSaveName)
            name = AskSaveName(dialog);
        else if (dialog.ShowModal(this) == QDialog::Accepted)
            name = dialog.SaveName();
    }
    if (!name)
        return;
    // Taken after the dialog has closed, so the time spent typing does not count. It has fourteen
    // digits with leading zeros: five past nine and seven seconds ends in 090507.
    record.SaveDate = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    record.FileName = MakeLinkFileName(record, *name);
    record.UKbn = QStringLiteral("3");
    // A row with the same file name means overwriting: it needs the user's consent and changes
    // UKbn from 3 to 2. The question shows the data of the existing row, not of the new one.
    if (const std::optional<TSCIItem> existing = m_reg->FindFileRow(record.FileName)) {
        if (!Confirm(MsgKind::Warning,
                     QStringLiteral("既存の連携用ファイルに上書きします、\r\nよろしいですか？"
                                    "\r\n\r\n[設計書番号]\r\n"),
                     *existing))
            return;
        record.UKbn = QStringLiteral("2");
    }
    // Registered before the file exists, because the path to write comes from the returned row;
    // the same value is what UndoExport needs to go back.
    const TZOVKRegister::TExportRow row =
        m_reg->RegisterExport(record, QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
    bool written = false;
    {
        UpdateButtons(false);
        const auto enable = qScopeGuard([this] { UpdateButtons(true); });
        TFrmSEKREN_C33 form(m_db, m_settings, this);
        form.Setup(kSekRenExportCaption);
        form.SetFileName(m_reg->LinkFile(row.Written));
        form.ShowModal(this);
        written = form.JobEndedNormally();
    }
    // A file that was not written leaves the register as it was.
    if (!written)
        m_reg->UndoExport(row);
    // Reloads after success and failure alike, so the list shows the register as it now stands.
    BtnFindClick();
}

// True only after an import that ended normally, the case in which the design has changed. Closing
// the list after exports or deletions gives false, as does a failed Setup.
bool RunZOVKFList(TDbZQ &db, const TC33Settings &settings, QWidget *owner)
{
    TFrmZOVKFList form(db, settings, owner);
    try {
        if (!form.Setup())
            return false;
    } catch (const EZQError &) {
        ShowError(CurrentErrorText());
        return false;
    }
    return form.ShowModal(owner) == QDialog::Accepted && form.Result() == kSekRenImportCaption;
}

} // namespace zq
