/*
 * Lists the attached sheets that a mode offers and carries out that mode's operation on the chosen
 * one. Setup builds the model, which owns the entries and the texts of the window, and must run
 * before Execute. The list shows the entries in the model's order, so a row's number is also its
 * index in Entries. OK and a double click both end in ApplyChoice, which calls the model, opens
 * the designer for a new or edited sheet and closes with Accepted; deleting keeps the list open
 * for further choices.
 */
#include "summaries/quantityclasses/ui/FrmBeSel.h"

#include "controls/ui/ImageLists.h"
#include "database/DbZQ.h"
#include "foundation/MessageService.h"
#include "foundation/ZQResource.h"
#include "summaries/quantityclasses/ui/FrmBeEdit.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPixmap>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zq {

namespace {

constexpr int kSheetImage = 51;

} // namespace

TFrmBeSel::TFrmBeSel(TDbZQ &db, QWidget *owner)
    : TFormEx(owner)
    , m_db(db)
{
    setObjectName(QStringLiteral("FrmBeSel"));
    setWindowTitle(QStringLiteral("別紙接続リスト"));
    setWindowIcon(ResImages(TResImageList::ImgMenu).value(kSheetImage));
    ListView = new QTreeWidget(this);
    ListView->setObjectName(QStringLiteral("ListView"));
    ListView->setRootIsDecorated(false);
    ListView->setColumnCount(1);
    ListView->setHeaderLabels({QStringLiteral("名称")});
    ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView->setIconSize(QSize(16, 16));
    // The column takes 60 characters of the list's font, so the width follows the font in use.
    const int column = QFontMetrics(ListView->font()).horizontalAdvance(QString(60, u'X'));
    ListView->setColumnWidth(0, column);
    ListView->setMinimumWidth(column + ListView->frameWidth() * 2);
    OkButton = new QPushButton(this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    OkButton->setDefault(true);
    CancelButton = new QPushButton(this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ListView, 1);
    layout->addLayout(buttons);
    layout->addWidget(StatusBar);
    setMinimumSize(480, 460);
    setSizeGripEnabled(true);
    const int margin = layout->contentsMargins().left();
    // Leaves room for the list and the margins, but never less than 480: a list of 600 with
    // margins of 9 gives 636, while one of 400 would need 436 and gets 480.
    resize(std::max(480, ListView->minimumWidth() + 4 * margin), 460);
    connect(OkButton, &QPushButton::clicked, this, [this] { ApplyChoice(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { reject(); });
    connect(ListView, &QTreeWidget::itemDoubleClicked, this, [this] { ApplyChoice(); });
}

TFrmBeSel::~TFrmBeSel() = default;

void TFrmBeSel::Setup(TVstDisp *disp, const TSkRowObj *row, TSkParm &parm, int mode,
                      QStringList &attachments, QStringList &changed)
{
    m_disp = disp;
    m_model = std::make_unique<TBeSelModel>(m_db, row, parm, mode, attachments, changed);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    // The model has to be set up before Fill, which reads its entries.
    m_model->Setup();
    Fill();
    setWindowTitle(m_model->Caption());
    OkButton->setText(m_model->OkCaption());
    CancelButton->setText(m_model->CancelCaption());
}

void TFrmBeSel::Fill()
{
    ListView->clear();
    const QIcon mark = ResImages(TResImageList::ImgMenu).value(kSheetImage);
    // Unmarked names keep the mark's room, so that all names line up.
    QPixmap blank(ListView->iconSize());
    // A new pixmap has undefined content, so it must be cleared before it can serve as an empty
    // icon.
    blank.fill(Qt::transparent);
    for (int i = 0; i < int(m_model->Entries.size()); ++i) {
        auto *item = new QTreeWidgetItem(ListView, {m_model->ItemCaption(i)});
        item->setIcon(0, m_model->Entries[size_t(i)].Referenced ? mark : QIcon(blank));
        // The mark is also kept as data, so it can be read from the row without comparing icons.
        item->setData(0, Qt::UserRole, m_model->Entries[size_t(i)].Referenced);
    }
    StatusBar->showMessage(QStringLiteral("%1件").arg(m_model->Entries.size()));
}

// In edit mode a single entry leaves nothing to choose, so its designer opens at once and the list
// never appears. With two or more entries, or in another mode, the list is shown.
int TFrmBeSel::Execute(QWidget *owner)
{
    if (m_model->Mode() == bsmEdit && m_model->Entries.size() == 1) {
        ListView->setCurrentItem(ListView->topLevelItem(0));
        ApplyChoice();
        // ApplyChoice has set the result itself, as no modal loop ran that could return one.
        return result();
    }
    if (!LoadPlacement(RegRoot::CurrentUser, GetRegistryKey(), true))
        CenterOnOwner(owner);
    // From here on ApplyChoice closes the window and done stores its placement.
    m_shown = true;
    // The first entry is preselected, so that OK has something to work on straight away.
    if (ListView->topLevelItemCount() > 0)
        ListView->setCurrentItem(ListView->topLevelItem(0));
    return ShowModalForm();
}

// QDialog brings both accept and reject through here, so the placement is kept however the list
// was ended, and it is read before the base class hides the window.
void TFrmBeSel::done(int result)
{
    if (m_shown)
        SavePlacement(RegRoot::CurrentUser, GetRegistryKey());
    TFormEx::done(result);
}

// The current row alone is not enough: it can remain current after its selection was removed, and
// then -1 is returned so that nothing is done.
int TFrmBeSel::SelectedIndex() const
{
    QTreeWidgetItem *item = ListView->currentItem();
    return item && item->isSelected() ? ListView->indexOfTopLevelItem(item) : -1;
}

// When Setup fails it has already told the user, so the designer is just not shown.
void TFrmBeSel::OpenDesigner(qint32 code)
{
    TFrmBeEdit designer(m_db, this);
    if (designer.Setup(m_disp, nullptr, &m_model->Parm(), code, 0))
        designer.Execute(this);
}

void TFrmBeSel::ApplyChoice()
{
    const int index = SelectedIndex();
    if (index < 0)
        return;
    // A copy, so that the name and code stay valid whatever the model does to its entries during
    // the operation.
    const TBeObj chosen = m_model->Entries[size_t(index)];
    switch (m_model->Mode()) {
    case bsmCreate: {
        const qint32 code = m_model->Create(index);
        // A usable code is above zero. On failure the list stays open and the result is not set.
        if (code <= 0) {
            ShowError(QStringLiteral("「%1」を作成できません。").arg(chosen.MasterName));
            return;
        }
        OpenDesigner(code);
        break;
    }
    case bsmConnect:
        m_model->Connect(index);
        break;
    case bsmDisconnect:
        m_model->Disconnect(index);
        break;
    case bsmEdit:
        OpenDesigner(chosen.AttaCode);
        break;
    case bsmDelete:
        DeleteChosen(index);
        // Returns instead of breaking, so the result is not set to Accepted and the list stays
        // open for the next deletion.
        return;
    default:
        return;
    }
    // Execute returns this value when the list was never shown; accept is only for a window that
    // is open.
    setResult(QDialog::Accepted);
    if (m_shown)
        accept();
}

// A sheet still connected somewhere is not deleted: with three uses the user is told 3件 and the
// method ends. Otherwise the question has No as its default answer.
void TFrmBeSel::DeleteChosen(int index)
{
    const QString name = QStringLiteral("「%1」").arg(m_model->ItemCaption(index));
    if (const int uses = m_model->CountUses(index); uses > 0) {
        Messages().Show(MsgKind::Information, MsgCaption(MsgKind::Confirm),
                        name + QStringLiteral("は接続されています。（%1件）").arg(uses),
                        MsgButtons::Ok, MsgAnswer::Ok);
        return;
    }
    if (Messages().Show(MsgKind::Confirm, MsgCaption(MsgKind::Confirm),
                        QStringLiteral("%1を削除してもよろしいですか？").arg(name),
                        MsgButtons::YesNo, MsgAnswer::No) != MsgAnswer::Yes)
        return;
    m_model->Delete(index);
    // The row must go together with the entry, because rows are used as indexes into Entries.
    // Taking an item out hands it to the caller, who has to delete it.
    delete ListView->takeTopLevelItem(index);
    StatusBar->showMessage(QStringLiteral("%1件").arg(m_model->Entries.size()));
}

// After a delete run this gives false even if sheets were deleted, so a caller must look at
// Changed rather than at the result alone.
bool RunBeSel(TDbZQ &db, TVstDisp *disp, const TSkRowObj &summaryRow, TSkParm &parm, int mode,
              QStringList &attachments, QStringList &changed, QWidget *owner)
{
    TFrmBeSel dialog(db, owner);
    dialog.Setup(disp, &summaryRow, parm, mode, attachments, changed);
    return dialog.Execute(owner) == QDialog::Accepted;
}

} // namespace zq
