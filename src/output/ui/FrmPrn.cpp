/*
 * Shows a print book one page at a time as an image and prints it from the same window, while also
 * being the host through which callers drive the output engine. AddForm, StartDoc, PrintBook,
 * EndDoc and DeleteLastForm go straight to the engine, whose page drawing comes back through a
 * virtual method of the form. In the preview SetBook fixes the book and its page count, and
 * paging, scaling and resizing lead to ShowPage, which draws into the last added output and copies
 * that output's image to the label. A preview output therefore has to be added before the window
 * is shown.
 */
#include "output/ui/FrmPrn.h"

#include "controls/ui/ControlsResources.h"
#include "controls/ui/FrmProgress.h"
#include "controls/ui/ImageLists.h"
#include "foundation/LibText.h"
#include "foundation/Registry.h"
#include "foundation/SettingsStorage.h"
#include "foundation/SheetKinds.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ZQResource.h"
#include "output/ui/PrinterUnit.h"
#include "output/ui/PrnDialog.h"
#include "sheetgrid/Sheet.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <optional>

namespace zq {

namespace {

// The scales of the menu, in menu order.
constexpr int kScales[] = {-1, 200, 150, 100, 75, 50};

// A negative scale has no percentage and gets the automatic caption; 150 gives "150%".
QString ScaleCaption(int scale)
{
    return scale < 0 ? QStringLiteral("自動調整") : QStringLiteral("%1%").arg(scale);
}

QIcon MenuImage(int index)
{
    // An index past the end of the list gives an empty icon, so the action still works by its
    // text. The index must not be negative.
    const QList<QIcon> &images = ResImages(TResImageList::ImgMenu);
    return index < images.size() ? images[index] : QIcon();
}

// The progress window as the page loop moves it.
class TProgressAdapter : public IPrnProgress
{
public:
    // Keeps only a reference, so the progress window must outlive the adapter.
    explicit TProgressAdapter(TFrmProgress &progress)
        : m_progress(progress)
    {
    }
    void Reset(int max) override
    {
        m_progress.SetMin(0);
        m_progress.SetMax(max);
        m_progress.SetPosition(0);
    }
    // Counts on from the window's own position, so the adapter holds no counter that could drift
    // from it.
    void Advance() override { m_progress.SetPosition(m_progress.GetPosition() + 1); }

private:
    TFrmProgress &m_progress;
};

} // namespace

// The engine, drawing its pages through the form's RenderPages.
class TFrmPrn::TOutput : public TPrnOutput
{
public:
    TOutput(TFrmPrn &form)
        : TPrnOutput(form, PrintFormFolder())
        , m_form(form)
    {
    }
    // Sends the engine's page drawing to the form's virtual method, whose default returns through
    // DrawPage. This detour is what lets a descendant of the form draw its pages differently.
    int RenderPages(const TXlsPrnBook &book, int pageNo, const TPageInfo &info,
                    const TPrnPage &page) override
    {
        return m_form.RenderPages(book, pageNo, info, page);
    }
    // The qualified call picks the base drawing outright. Without the qualifier it would reach the
    // override above, go to the form and come back here without end.
    int DrawPage(const TXlsPrnBook &book, int pageNo, const TPageInfo &info, const TPrnPage &page)
    {
        return TPrnOutput::RenderPages(book, pageNo, info, page);
    }

private:
    TFrmPrn &m_form;
};

TFrmPrn::TFrmPrn(QWidget *owner)
    : TFormEx(owner, Qt::Window)
    , m_dialog(std::make_unique<TPrnDialog>(this))
    , m_output(std::make_unique<TOutput>(*this))
{
    setObjectName(QStringLiteral("FrmPrn"));
    setWindowTitle(QStringLiteral("印刷プレビュー"));
    setMinimumSize(500, 400);
    setSizeGripEnabled(true);

    ActPrint =
        new QAction(ControlsIcon(QStringLiteral("print")), QStringLiteral("印刷(&P)..."), this);
    ActPrint->setIconText(QStringLiteral("印刷"));
    ActFirst = new QAction(MenuImage(39), QStringLiteral("最初のページ"), this);
    ActFirst->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    ActPrev = new QAction(MenuImage(40), QStringLiteral("前のページ"), this);
    ActPrev->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_P), QKeySequence(Qt::Key_PageUp)});
    ActNext = new QAction(MenuImage(41), QStringLiteral("次のページ"), this);
    ActNext->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_N), QKeySequence(Qt::Key_PageDown)});
    ActLast = new QAction(MenuImage(42), QStringLiteral("最後のページ"), this);
    ActLast->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    ActScale = new QAction(MenuImage(12), QStringLiteral("表示倍率"), this);
    ActClose =
        new QAction(ControlsIcon(QStringLiteral("exit")), QStringLiteral("閉じる(&C)"), this);
    // Adding the actions to the form itself ties their shortcuts to the window, not just to the
    // menus and tool bar that show them.
    for (QAction *a : {ActPrint, ActFirst, ActPrev, ActNext, ActLast, ActScale, ActClose})
        addAction(a);

    ScaleGroup = new QActionGroup(this);
    MnuScale = new QMenu(QStringLiteral("表示倍率"), this);
    MnuScale->setIcon(MenuImage(12));
    for (const int scale : kScales) {
        QAction *a = MnuScale->addAction(ScaleCaption(scale));
        a->setCheckable(true);
        // The scale travels with the entry, so the tick can be set by comparing values instead of
        // positions.
        a->setData(scale);
        ScaleGroup->addAction(a);
        connect(a, &QAction::triggered, this, [this, scale] { SetScale(scale); });
    }
    ActScale->setMenu(MnuScale);

    auto *menus = new QMenuBar(this);
    QMenu *file = menus->addMenu(QStringLiteral("ファイル(&F)"));
    file->addAction(ActPrint);
    file->addSeparator();
    file->addAction(ActClose);
    QMenu *view = menus->addMenu(QStringLiteral("表示(&V)"));
    view->addActions({ActFirst, ActPrev, ActNext, ActLast});
    view->addSeparator();
    view->addMenu(MnuScale);
    QMenu *help = menus->addMenu(QStringLiteral("ヘルプ(&H)"));
    MITopic =
        help->addAction(ControlsIcon(QStringLiteral("help")), QStringLiteral("トピックの検索(&H)"));
    MIMorlaWeb = help->addAction(ControlsIcon(QStringLiteral("web")),
                                 QStringLiteral("MORLA-Web ページ(&W)"));
    help->addSeparator();
    MIVersion = help->addAction(ControlsIcon(QStringLiteral("about")),
                                QStringLiteral("バージョン情報(&A)"));
    MITopic->setObjectName(QStringLiteral("MITopic"));
    MIMorlaWeb->setObjectName(QStringLiteral("MIMorlaWeb"));
    MIVersion->setObjectName(QStringLiteral("MIVersion"));

    ToolBar = new QToolBar(this);
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolBar->addAction(ActPrint);
    ToolBar->addSeparator();
    ToolBar->addActions({ActFirst, ActPrev, ActNext, ActLast});
    ToolBar->addSeparator();
    ToolBar->addAction(ActScale);
    // Splits the button: its face triggers ActScale and so steps through the scales, while its
    // arrow opens the menu.
    if (auto *button = qobject_cast<QToolButton *>(ToolBar->widgetForAction(ActScale)))
        button->setPopupMode(QToolButton::MenuButtonPopup);
    ToolBar->addSeparator();
    ToolBar->addAction(ActClose);

    PageImage = new QLabel;
    PageImage->setObjectName(QStringLiteral("PageImage"));
    PageImage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    PageImage->setCursor(Qt::OpenHandCursor);
    ScrollBox = new QScrollArea;
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    // The scroll area leaves the label's size alone by default, so the label keeps the image size
    // that ShowPage gives it and larger pages scroll.
    ScrollBox->setWidget(PageImage);
    ScrollBox->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    ScrollBox->setBackgroundRole(QPalette::Dark);
    // A scroll bar that came and went with the page's height would change the width to fit.
    ScrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The viewport is watched for resizing and the wheel, the label for dragging.
    ScrollBox->viewport()->installEventFilter(this);
    PageImage->installEventFilter(this);

    LblName = new QLabel(QStringLiteral("帳票名称"));
    LblName->setObjectName(QStringLiteral("LblName"));
    LblPage = new QLabel(QStringLiteral("頁情報"));
    LblPage->setObjectName(QStringLiteral("LblPage"));
    auto *status = new QStatusBar;
    status->setSizeGripEnabled(false);
    status->addWidget(LblName, 1);
    status->addPermanentWidget(LblPage);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->setMenuBar(menus);
    root->addWidget(ToolBar);
    root->addWidget(ScrollBox, 1);
    root->addWidget(status);

    connect(ActPrint, &QAction::triggered, this, &TFrmPrn::PrintFromPreview);
    connect(ActFirst, &QAction::triggered, this, [this] { GoToPage(0); });
    connect(ActPrev, &QAction::triggered, this, [this] { GoToPage(m_current - 1); });
    connect(ActNext, &QAction::triggered, this, [this] { GoToPage(m_current + 1); });
    connect(ActLast, &QAction::triggered, this, [this] { GoToPage(m_count - 1); });
    connect(ActScale, &QAction::triggered, this, &TFrmPrn::NextScale);
    connect(ActClose, &QAction::triggered, this, [this] { done(QDialog::Rejected); });

    // A stored value that is not in the menu, such as 120, falls back to the automatic scale, so
    // that one entry is always ticked.
    const int stored = GlobalSettings.DefPrntViewScale;
    m_scale = std::find(std::begin(kScales), std::end(kScales), stored) != std::end(kScales)
                  ? stored
                  : -1;
    // setChecked does not emit triggered, so ticking the entry here neither redraws nor writes the
    // setting back.
    for (QAction *a : ScaleGroup->actions())
        a->setChecked(a->data().toInt() == m_scale);
    UpdateNavigation();
}

// Defined here because TOutput is complete only in this source, and unique_ptr needs the complete
// type to delete it.
TFrmPrn::~TFrmPrn() = default;

TPrnOutput &TFrmPrn::Output() const
{
    return *m_output;
}

TPrnDialog *TFrmPrn::GetPrnDialog() const
{
    return m_callerDialog ? m_callerDialog : m_dialog.get();
}

TPrnDev *TFrmPrn::AddForm(int kind, TPrnDev *ref, const QString &documentName)
{
    return m_output->AddForm(kind, ref, documentName);
}

int TFrmPrn::StartDoc()
{
    return m_output->StartDoc();
}

// Without a progress window the engine gets a null pointer. The adapter lives on the stack and is
// valid just for this call; start is passed by reference, so what the engine changes in it reaches
// the caller.
int TFrmPrn::PrintBook(TXlsPrnBook &book, TFrmProgress *progress, TStartInfo &start)
{
    std::optional<TProgressAdapter> bar;
    if (progress)
        bar.emplace(*progress);
    return m_output->PrintBook(book, bar ? &*bar : nullptr, start);
}

int TFrmPrn::EndDoc(bool complete)
{
    return m_output->EndDoc(complete);
}

void TFrmPrn::DeleteLastForm()
{
    m_output->DeleteLastForm();
}

TPrnDev *TFrmPrn::LastForm() const
{
    return m_output->LastForm();
}

// The default drawing goes to DrawPage, not to the engine's RenderPages, which would call this
// method again.
int TFrmPrn::RenderPages(const TXlsPrnBook &book, int pageNo, const TPageInfo &info,
                         const TPrnPage &page)
{
    return m_output->DrawPage(book, pageNo, info, page);
}

TPrnChoice TFrmPrn::PrintChoice()
{
    return GetPrnDialog()->PrintChoice();
}

std::unique_ptr<IPrnDevice> TFrmPrn::OpenPrinter(const QString &documentName)
{
    return OpenPrinterDevice(documentName, this);
}

// ---- the preview

void TFrmPrn::SetBook(TXlsPrnBook *book)
{
    // The book is kept by pointer and not owned, so it must stay alive while the form can still
    // draw or print it. Null is allowed: it gives zero pages and disables printing and paging.
    m_book = book;
    m_current = 0;
    m_count = book ? int(m_output->PagesOf(*book).size()) : 0;
    // No real area has a size of -1, so the next unforced ShowPage draws the new book even if the
    // window has not changed.
    m_lastWidth = m_lastHeight = -1;
    UpdateNavigation();
}

// The book is set first because showing the form already draws a page. Returns 0 once the modal
// form has closed.
int TFrmPrn::PreviewBook(TXlsPrnBook &book)
{
    SetBook(&book);
    ShowModalForm();
    return 0;
}

void TFrmPrn::showEvent(QShowEvent *event)
{
    // The placement is restored on the first show only; later shows keep the place the user left
    // the window in. With nothing stored the window fills the work area.
    if (!m_placed) {
        m_placed = true;
        if (!LoadPlacement(RegRoot::CurrentUser, GetRegistryKey(), true))
            MaximizeOnWorkArea();
    }
    TFormEx::showEvent(event);
    // ShowPage does nothing while the form is hidden, so a book or page chosen before now is drawn
    // here.
    ShowPage(true);
}

void TFrmPrn::resizeEvent(QResizeEvent *event)
{
    TFormEx::resizeEvent(event);
    FitToolBar();
}

void TFrmPrn::HookHelpItems(QObject *context, const std::function<void()> &topic,
                            const std::function<void()> &webPage,
                            const std::function<void()> &version)
{
    const std::pair<QAction *, const std::function<void()> *> items[] = {
        {MITopic, &topic}, {MIMorlaWeb, &webPage}, {MIVersion, &version}};
    for (const auto &[item, handler] : items) {
        // Dropping the earlier connections makes a second call replace the handlers instead of
        // running both. An empty function leaves the item unconnected, and using context as the
        // receiver ends the connection when that object is destroyed.
        disconnect(item, &QAction::triggered, nullptr, nullptr);
        if (*handler)
            connect(item, &QAction::triggered, context, *handler);
    }
}

void TFrmPrn::FitToolBar()
{
    // Captions are switched on before measuring. Measured with icons alone, the bar would seem to
    // fit and the captions would not return properly after the window is widened.
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    if (ToolBar->sizeHint().width() > width())
        ToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
}

void TFrmPrn::done(int result)
{
    // The placement is saved before the base class closes the form, while the window still has the
    // geometry the user gave it.
    SavePlacement(RegRoot::CurrentUser, GetRegistryKey());
    TFormEx::done(result);
}

void TFrmPrn::UpdateNavigation()
{
    // Without pages m_current is 0 and m_count is 0, so 0 > 0 and 0 < -1 both fail and no paging
    // command is enabled. On the first of three pages only next and last are.
    ActFirst->setEnabled(m_current > 0);
    ActPrev->setEnabled(m_current > 0);
    ActNext->setEnabled(m_current < m_count - 1);
    ActLast->setEnabled(m_current < m_count - 1);
    ActPrint->setEnabled(m_book && m_count > 0);
}

void TFrmPrn::GoToPage(int index)
{
    // The paging actions pass their target unchecked and rely on this test; for an empty book the
    // last-page action asks for -1.
    if (index < 0 || index >= m_count || index == m_current)
        return;
    m_current = index;
    ShowPage(true);
}

void TFrmPrn::ShowPage(bool force)
{
    if (!isVisible())
        return;
    const QSize area = ScrollBox->viewport()->size();
    if (!force && area.width() == m_lastWidth && area.height() == m_lastHeight)
        return;
    // Noted before drawing, because resizing the label below can bring or remove the horizontal
    // scroll bar and send another viewport resize here. A repeat with the same size then ends at
    // the test above.
    m_lastWidth = area.width();
    m_lastHeight = area.height();
    UpdateNavigation();
    TPrnPage page;
    // When the page cannot be located, the image and captions of the last drawing stay as they
    // are.
    if (!m_book || m_output->LocatePage(*m_book, m_current, page) != 0)
        return;
    const TPageNumbering numbering = TPageNumbering::OfBook(*m_book, m_output->PagesOf(*m_book));
    qreal dpi = 96;
    if (const QScreen *s = screen())
        dpi = s->logicalDotsPerInchX();
    // The view has to be set before the page is rendered, as it carries the scale, the width to
    // fit and the screen resolution. RenderPage counts pages from 1, m_current from 0.
    m_output->SetPreviewView({m_scale, area.width(), dpi});
    m_output->RenderPage(*m_book, m_current + 1, numbering.PreviewInfo(m_current), page);
    // The drawn image is fetched from the last output. With none added, a null image empties the
    // label.
    const TPrnDev *last = LastForm();
    const QImage image = last ? last->Control->PreviewImage : QImage();
    PageImage->setPixmap(QPixmap::fromImage(image));
    PageImage->resize(image.size());
    const TXlsPrnSheetInfo *info = m_book->SheetAt(page);
    // The sheet's name serves as the caption unless the entry has a record, whose caption then
    // takes its place.
    QString name = info && info->Sheet ? info->Sheet->Name : QString();
    if (info && info->Record)
        name = SheetCaption(info->Record->LsTyp, &*info->Record);
    LblName->setText(name);
    // Index 2 of 12 pages shows as 3/12 in full-width characters.
    LblPage->setText(
        LCMapStr(QStringLiteral("%1/%2").arg(m_current + 1).arg(m_count), kMapFullWidth));
}

QImage TFrmPrn::PageImageShown() const
{
    return PageImage->pixmap().toImage();
}

void TFrmPrn::SetScale(int scale)
{
    // The ticks are set here as well because NextScale arrives without a menu click. The value
    // goes both to GlobalSettings, which the next preview form reads when it is built, and to the
    // registry.
    m_scale = scale;
    for (QAction *a : ScaleGroup->actions())
        a->setChecked(a->data().toInt() == scale);
    ShowPage(true);
    GlobalSettings.DefPrntViewScale = scale;
    TRegistry reg;
    reg.OpenKey(OptionsKeyPath(), true);
    reg.WriteInteger(QStringLiteral("DefPrntViewScale"), scale);
    reg.CloseKey();
}

// Steps one place back in kScales. At 100, index 3, (3 + 6 - 1) % 6 is 2 and gives 150; at the
// automatic scale, index 0, it is 5 and gives 50. Adding the count keeps the remainder from going
// negative.
void TFrmPrn::NextScale()
{
    const auto at = std::find(std::begin(kScales), std::end(kScales), m_scale);
    const qsizetype index = at == std::end(kScales) ? 0 : at - std::begin(kScales);
    const qsizetype count = qsizetype(std::size(kScales));
    SetScale(kScales[(index + count - 1) % count]);
}

// Returns true when the event belonged to a drag and must go no further. A move counts only after
// a left press and while that button is still down.
bool TFrmPrn::DragEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        m_dragging = true;
        m_dragAt = mouse->globalPosition().toPoint();
        PageImage->setCursor(Qt::ClosedHandCursor);
        return true;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (!m_dragging || !(mouse->buttons() & Qt::LeftButton))
            return false;
        // Global positions are used because the label itself moves as the area scrolls, which
        // would distort positions relative to it.
        const QPoint at = mouse->globalPosition().toPoint();
        const QPoint moved = at - m_dragAt;
        m_dragAt = at;
        // Subtracting makes the page follow the hand: 10 pixels to the right take the bar from 50
        // to 40. The bars limit the value to their own range.
        ScrollBox->horizontalScrollBar()->setValue(ScrollBox->horizontalScrollBar()->value() -
                                                   moved.x());
        ScrollBox->verticalScrollBar()->setValue(ScrollBox->verticalScrollBar()->value() -
                                                 moved.y());
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
            return false;
        m_dragging = false;
        PageImage->setCursor(Qt::OpenHandCursor);
        return true;
    default:
        return false;
    }
}

bool TFrmPrn::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == PageImage && DragEvent(event))
        return true;
    if (watched == ScrollBox->viewport()) {
        // Only the automatic scale follows the size of the window; a fixed scale needs no new
        // drawing.
        if (event->type() == QEvent::Resize && m_scale < 0)
            ShowPage(false);
        if (event->type() == QEvent::Wheel) {
            auto *wheel = static_cast<QWheelEvent *>(event);
            // A wheel notch is 120 units, so 240 upward is 2 steps and moves the bar up by 6
            // single steps. Returning true keeps the scroll area from scrolling a second time.
            const int steps = wheel->angleDelta().y() / 120;
            QScrollBar *bar = ScrollBox->verticalScrollBar();
            bar->setValue(bar->value() - steps * 3 * bar->singleStep());
            return true;
        }
    }
    return TFormEx::eventFilter(watched, event);
}

// ---- printing from the preview

void TFrmPrn::PrintFromPreview()
{
    // Taken before the printer is added, since LastForm would then return the printer's output.
    TPrnDev *preview = LastForm();
    if (!m_book || !preview)
        return;
    TPrnDialog *dialog = GetPrnDialog();
    dialog->Options = poPageNums;
    if (!dialog->Execute())
        return;
    TStartInfo start = dialog->GetPrnStartInfo();
    SetMouseCursor(this, Qt::WaitCursor);
    setEnabled(false);
    // The guards run in reverse order on every way out: the document ends, the printer output is
    // deleted, then the form is enabled again. Disabling the form keeps the user from paging or
    // printing again meanwhile.
    const auto restore = qScopeGuard([this] {
        setEnabled(true);
        SetMouseCursor(this, Qt::ArrowCursor);
    });
    AddForm(kPrnPrinter, preview, preview->Control->DocumentName);
    // Removing the printer output makes the preview the last form again, which ShowPage depends on
    // for its image.
    const auto remove = qScopeGuard([this] { DeleteLastForm(); });
    if (StartDoc() < 0)
        return;
    // Set up only after a successful start, so a document that did not start is not ended, though
    // its output is still deleted.
    const auto end = qScopeGuard([this] { EndDoc(); });
    m_output->PrintPages(*m_book, nullptr, start);
}

} // namespace zq
