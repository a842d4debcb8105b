/*
 * Base dialog that remembers its placement, keeps itself inside the work area, can run modally
 * against its owner alone, and offers helpers that walk, compare, mute and clone its controls.
 * m_normal holds the bounds of the unmaximized window: the placement methods change it,
 * ClampPlacement fits it to the screen, ApplyNormalPlacement moves the window, and move and resize
 * events write back what the user does. Closing passes through a filter on the native window, then
 * reject(), which may ask about changed values, and done(). Snapshots store control texts and
 * compare them later.
 */
#include "FormEx.h"

#include "foundation/Graphics.h"
#include "foundation/IniFile.h"
#include "foundation/LibNumber.h"
#include "foundation/MessageService.h"
#include "foundation/ScreenArea.h"
#include "foundation/ZQResource.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEventLoop>
#include <QFileInfo>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <functional>

namespace zq {

namespace {

// Object name under which showEvent finds the guard again, so that a new native window reuses it
// and no second guard is created.
constexpr char kCloseGuard[] = "TFormExCloseGuard";

// Refuses the native window's close requests while the form withholds its close command.
class TCloseGuard : public QObject
{
public:
    // The form is the parent and so owns the guard. The refuse function is asked at each close
    // request, so later changes of the form's flags count at once.
    TCloseGuard(QObject *form, std::function<bool()> refuse)
        : QObject(form)
        , m_refuse(std::move(refuse))
    {
        setObjectName(QLatin1String(kCloseGuard));
    }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        // ignore() reports the close as refused, and returning true keeps the event from reaching
        // the window at all.
        if (e->type() == QEvent::Close && m_refuse()) {
            e->ignore();
            return true;
        }
        return false;
    }

private:
    std::function<bool()> m_refuse;
};

} // namespace

// ---- control walks ---------------------------------------------------------------------------

namespace {

// The walks descend into panels, group boxes, page controls and their pages only.
bool IsContainer(const QWidget *w)
{
    // The exact class is compared for QWidget and QFrame because labels, text edits and scroll
    // areas derive from them too. A walk therefore visits a scroll area but does not enter it, and
    // the line edit inside a spin box is not visited on its own.
    const QMetaObject *m = w->metaObject();
    return m == &QWidget::staticMetaObject || m == &QFrame::staticMetaObject ||
           qobject_cast<const QGroupBox *>(w) || qobject_cast<const QTabWidget *>(w) ||
           qobject_cast<const QStackedWidget *>(w);
}

QList<QWidget *> ChildControls(const QWidget *parent)
{
    QList<QWidget *> out;
    // Child windows, such as dialogs owned by this form, are left out: their controls belong to
    // them.
    for (QObject *o : parent->children())
        if (auto *w = qobject_cast<QWidget *>(o); w && !w->isWindow())
            out << w;
    return out;
}

template <typename Visit> void Walk(QWidget *parent, const Visit &visit)
{
    for (QWidget *w : ChildControls(parent)) {
        // The parent is visited before its children, and it is handed to the visitor along with
        // the control.
        visit(w, parent);
        if (IsContainer(w))
            Walk(w, visit);
    }
}

// The value text of an input control; false for other controls.
bool ValueText(const QWidget *w, QString &text)
{
    // Labels count as values as well, so a caption changed by code makes a later comparison report
    // a change.
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        text = e->text();
    else if (auto *s = qobject_cast<const QAbstractSpinBox *>(w))
        text = s->text();
    else if (auto *p = qobject_cast<const QPlainTextEdit *>(w))
        text = p->toPlainText();
    else if (auto *t = qobject_cast<const QTextEdit *>(w))
        text = t->toPlainText();
    else if (auto *c = qobject_cast<const QComboBox *>(w))
        text = c->currentText();
    else if (auto *l = qobject_cast<const QLabel *>(w))
        text = l->text();
    else if (qobject_cast<const QCheckBox *>(w) || qobject_cast<const QRadioButton *>(w))
        text = static_cast<const QAbstractButton *>(w)->isChecked() ? QStringLiteral("1")
                                                                    : QStringLiteral("0");
    else
        return false;
    return true;
}

// Controls whose change and click signals are muted while values are loaded from code.
bool HasInputEvents(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w) ||
           qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QTextEdit *>(w) ||
           qobject_cast<const QComboBox *>(w) || qobject_cast<const QCheckBox *>(w);
}

// ---- cloning ---------------------------------------------------------------------------------

QHash<const QMetaObject *, TControlFactory> &Factories()
{
    static QHash<const QMetaObject *, TControlFactory> factories = [] {
        QHash<const QMetaObject *, TControlFactory> f;
        // The argument is a null pointer that only carries the type T to the lambda; it is not
        // dereferenced.
        auto add = [&f]<typename T>(T *) {
            f.insert(&T::staticMetaObject,
                     [](const QWidget &, QWidget *parent) -> QWidget * { return new T(parent); });
        };
        add(static_cast<QWidget *>(nullptr));
        add(static_cast<QFrame *>(nullptr));
        add(static_cast<QLabel *>(nullptr));
        add(static_cast<QLineEdit *>(nullptr));
        add(static_cast<QSpinBox *>(nullptr));
        add(static_cast<QDoubleSpinBox *>(nullptr));
        add(static_cast<QPlainTextEdit *>(nullptr));
        add(static_cast<QTextEdit *>(nullptr));
        add(static_cast<QRadioButton *>(nullptr));
        add(static_cast<QComboBox *>(nullptr));
        add(static_cast<QCheckBox *>(nullptr));
        return f;
    }();
    // The table is filled on the first call and keyed by exact class, so a derived class with its
    // own meta-object needs its own RegisterControlFactory call before it can be cloned.
    return factories;
}

// The static casts rely on the factory having made a copy of the source's own class. Typed-in text
// is not copied; only labels and buttons take over their text.
void CopyProperties(QWidget *copy, const QWidget *source)
{
    copy->setGeometry(source->geometry());
    copy->setSizePolicy(source->sizePolicy());
    copy->setFocusPolicy(source->focusPolicy());
    copy->setToolTip(source->toolTip());
    // Only a palette set on the source itself is copied; otherwise the copy goes on inheriting
    // from its new parent.
    if (source->testAttribute(Qt::WA_SetPalette))
        copy->setPalette(source->palette());
    copy->setAutoFillBackground(source->autoFillBackground());
    // isVisibleTo gives the source's own visibility even while its form is hidden. The call is
    // also needed because a child added to a visible parent stays hidden until it is shown.
    copy->setVisible(source->isVisibleTo(source->parentWidget()));
    if (auto *f = qobject_cast<const QFrame *>(source)) {
        auto *c = static_cast<QFrame *>(copy);
        c->setFrameShape(f->frameShape());
        c->setFrameShadow(f->frameShadow());
        c->setLineWidth(f->lineWidth());
    }
    if (auto *l = qobject_cast<const QLabel *>(source)) {
        auto *c = static_cast<QLabel *>(copy);
        c->setText(l->text());
        c->setAlignment(l->alignment());
    } else if (auto *e = qobject_cast<const QLineEdit *>(source)) {
        auto *c = static_cast<QLineEdit *>(copy);
        c->setAlignment(e->alignment());
        c->setReadOnly(e->isReadOnly());
        c->setMaxLength(e->maxLength());
        c->setFrame(e->hasFrame());
    } else if (auto *s = qobject_cast<const QAbstractSpinBox *>(source)) {
        auto *c = static_cast<QAbstractSpinBox *>(copy);
        c->setAlignment(s->alignment());
        c->setReadOnly(s->isReadOnly());
        c->setFrame(s->hasFrame());
        c->setButtonSymbols(s->buttonSymbols());
    } else if (auto *p = qobject_cast<const QPlainTextEdit *>(source)) {
        static_cast<QPlainTextEdit *>(copy)->setReadOnly(p->isReadOnly());
    } else if (auto *t = qobject_cast<const QTextEdit *>(source)) {
        // The check box is tested before the general button case, which would match it too and
        // lose the tristate setting.
        static_cast<QTextEdit *>(copy)->setReadOnly(t->isReadOnly());
    } else if (auto *cb = qobject_cast<const QCheckBox *>(source)) {
        auto *c = static_cast<QCheckBox *>(copy);
        c->setText(cb->text());
        c->setTristate(cb->isTristate());
        c->setCheckState(cb->checkState());
    } else if (auto *b = qobject_cast<const QAbstractButton *>(source)) {
        auto *c = static_cast<QAbstractButton *>(copy);
        c->setText(b->text());
        c->setChecked(b->isChecked());
    } else if (auto *combo = qobject_cast<const QComboBox *>(source)) {
        // The combo box's items are not copied here, only whether it can be edited.
        static_cast<QComboBox *>(copy)->setEditable(combo->isEditable());
    }
}

// "Edt_Name_00" cloned as row 7 is "Edt_Name_07"; other names are not carried over.
QString CloneName(const QString &name, int index)
{
    if (name.size() < 2)
        return {};
    const QString prefix = name.left(name.size() - 2);
    bool ok = false;
    const int number = name.right(2).toInt(&ok);
    // Formatting the number again rejects endings that parse but are not two plain digits: "+7"
    // parses as 7, yet 7 is written "07", so the name is refused.
    if (!ok || name != prefix + QString::asprintf("%.2d", number))
        return {};
    return prefix + QString::asprintf("%.2d", index);
}

} // namespace

void RegisterControlFactory(const QMetaObject &controlClass, TControlFactory factory)
{
    // A factory registered for a class already in the table replaces the earlier one.
    Factories().insert(&controlClass, std::move(factory));
}

void SetMouseCursor(QWidget *control, Qt::CursorShape cursor)
{
    if (!control || MouseCursorSuppressed())
        return;
    // Pending events are handled before and after the change so that the cursor shows even if long
    // work follows. User input is excluded, so no click or key can start another action in
    // between.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    control->setCursor(cursor);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// ---- TFormEx ---------------------------------------------------------------------------------

TFormEx::TFormEx(QWidget *owner, Qt::WindowFlags flags)
    : QDialog(owner, flags)
{
    // Qt dialogs carry a context-help button by default; forms of this system have none.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_ignoreMinimized =
        TIniFile(GetIniFileName(GetSystemID()))
            .ReadBool(QStringLiteral("SETTING"), QStringLiteral("IGNOREMINIMIZED"), false);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        // Only a move between two controls of this form counts; when focus comes from another
        // window the remembered control stays.
        if (now && isAncestorOf(now) && old && isAncestorOf(old))
            m_previousActive = old;
    });
}

TFormEx::~TFormEx() = default;

bool TFormEx::IsSizeable() const
{
    // Equal minimum and maximum sizes mark a form of fixed size; the placement code then changes
    // only its position.
    return minimumSize() != maximumSize();
}

void TFormEx::TakeNormalPlacement()
{
    // For a window, pos() is the corner of the frame while size() leaves the frame out, so
    // m_normal mixes the two. Code that compares it with the work area must add FrameExtent().
    m_normal = QRect(pos(), size());
}

void TFormEx::ShowForm()
{
    TakeNormalPlacement();
    show();
}

int TFormEx::ShowModalForm()
{
    TakeNormalPlacement();
    return exec();
}

// Shows the form without application modality, sets the owner's enabled state and waits in a local
// event loop until a result is set or the window closes. The scope guards run in reverse order on
// leaving, so the owner is enabled again last, on every way out.
int TFormEx::ShowOwnerModal(bool ownerEnabled)
{
    QWidget *owner = parentWidget();
    TakeNormalPlacement();
    show();
    if (owner) {
        owner->setEnabled(ownerEnabled);
        // Disabling a widget disables its child windows too; this form stays usable unless
        // it was disabled on its own.
        if (!testAttribute(Qt::WA_ForceDisabled))
            setEnabled(true);
    }
    // The owner may be destroyed while the loop runs; the QPointer then becomes null and the guard
    // does nothing.
    const QPointer<QWidget> guardOwner = owner;
    const auto enableOwner = qScopeGuard([guardOwner] {
        if (guardOwner)
            guardOwner->setEnabled(true);
    });
    // Both values may be left from an earlier run and would end the wait at once or return an old
    // result.
    m_closed = false;
    setResult(0);
    QEventLoop loop;
    m_ownerLoop = &loop;
    const auto endLoop = qScopeGuard([this] { m_ownerLoop = nullptr; });
    bool resultSet = false;
    const auto finished = connect(this, &QDialog::finished, &loop, [&] {
        resultSet = true;
        loop.quit();
    });
    // When the application quits, done() ends the wait directly, so the question that reject() may
    // ask is not shown.
    const auto quitting =
        connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { done(QDialog::Rejected); });
    const auto disconnectBoth = qScopeGuard([&] {
        disconnect(finished);
        disconnect(quitting);
    });
    // The return of exec() alone does not end the wait, because an event loop can be stopped from
    // elsewhere; it is entered again until one of the two flags is set.
    while (!resultSet && !m_closed)
        loop.exec(QEventLoop::DialogExec);
    return result();
}

QSize TFormEx::FrameExtent() const
{
    // Before the first show the frame is not known yet: the owner's window has one like it.
    const QWidget *framed = this;
    if (!isVisible()) {
        framed = parentWidget() ? parentWidget()->window() : QApplication::activeWindow();
        if (!framed || !framed->isVisible() || framed->isMaximized() || framed->isFullScreen())
            return {0, 0};
    }
    // A client area of 800x600 in a frame of 816x639 gives 16x39. A hidden form without a suitable
    // window to measure gets 0x0 above.
    return framed->frameGeometry().size() - framed->size();
}

void TFormEx::TakeLaidOutSize()
{
    // A form not sized yet has the size its layout asks for, as it will have when shown.
    if (!isVisible() && !testAttribute(Qt::WA_Resized))
        FitToContent();
}

void TFormEx::FitToContent()
{
    const QWidget *over = parentWidget() ? parentWidget()->window() : this;
    const QRect work = Screens().WorkArea(QRect(over->pos(), over->size()));
    // The frame is subtracted so that the whole window fits: a work area of 1920x1040 and a frame
    // of 16x39 allow at most 1904x1001.
    resize(sizeHint().expandedTo(minimumSizeHint()).boundedTo(work.size() - FrameExtent()));
}

void TFormEx::ClampPlacement()
{
    const QRect work = Screens().WorkArea(m_normal);
    // The window frame (title bar, borders) counts as part of the window.
    const QSize frame = FrameExtent();
    if (IsSizeable()) {
        m_normal.setWidth(std::min(m_normal.width(), work.width() - frame.width()));
        m_normal.setHeight(std::min(m_normal.height(), work.height() - frame.height()));
    }
    int left = std::max(m_normal.left(), work.left());
    int top = std::max(m_normal.top(), work.top());
    const int outerW = m_normal.width() + frame.width();
    const int outerH = m_normal.height() + frame.height();
    // left + width is used because QRect::right() is one less. With a work area 1920 wide from 0,
    // a window of outer width 816 at 1500 would end at 2316 and is moved to 1104.
    if (left + outerW > work.left() + work.width())
        left = work.left() + work.width() - outerW;
    if (top + outerH > work.top() + work.height())
        top = work.top() + work.height() - outerH;
    // A form larger than the work area keeps its title bar on the screen.
    m_normal.moveTo(std::max(left, work.left()), std::max(top, work.top()));
}

void TFormEx::ApplyNormalPlacement(bool sizeToo)
{
    move(m_normal.topLeft());
    if (sizeToo && IsSizeable())
        resize(m_normal.size());
}

void TFormEx::CenterOnWorkArea()
{
    // The size has to be settled first, since m_normal is taken from it and the centring uses that
    // width and height.
    TakeLaidOutSize();
    TakeNormalPlacement();
    const QRect work = Screens().WorkArea(m_normal);
    if (IsSizeable()) {
        m_normal.setWidth(std::min(m_normal.width(), work.width()));
        m_normal.setHeight(std::min(m_normal.height(), work.height()));
    }
    m_normal.moveTo(work.left() + (work.width() - m_normal.width()) / 2,
                    work.top() + (work.height() - m_normal.height()) / 2);
    ClampPlacement();
    ApplyNormalPlacement(true);
}

void TFormEx::MaximizeOnWorkArea()
{
    TakeNormalPlacement();
    // The normal bounds become the work area itself, less the frame, so a sizeable form restored
    // from maximized still fills the screen.
    m_normal = Screens().WorkArea(m_normal);
    ClampPlacement();
    ApplyNormalPlacement(true);
    setWindowState(windowState() | Qt::WindowMaximized);
}

void TFormEx::CenterOnControl(const QWidget *control)
{
    TakeLaidOutSize();
    TakeNormalPlacement();
    if (control) {
        // A window is measured with its frame, in screen coordinates; a child control's corner
        // must first be mapped to the screen.
        const QRect over = control->isWindow()
                               ? QRect(control->pos(), control->frameGeometry().size())
                               : QRect(control->mapToGlobal(QPoint(0, 0)), control->size());
        const QSize frame = FrameExtent();
        // The frame is counted so that the visible window is centred: over a control at 100, 1000
        // wide, a form of 400 plus 16 starts at 100 + 584 / 2 = 392.
        m_normal.moveTo(over.left() + (over.width() - m_normal.width() - frame.width()) / 2,
                        over.top() + (over.height() - m_normal.height() - frame.height()) / 2);
    }
    ClampPlacement();
    // A sizeable form larger than the work area was made to fit it.
    ApplyNormalPlacement(true);
}

void TFormEx::CenterOnOwner(const QWidget *owner)
{
    if (owner)
        CenterOnControl(owner);
    else
        CenterOnWorkArea();
}

bool TFormEx::FocusNextOnEnter(const QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    focusNextChild();
    return true;
}

QString TFormEx::PlacementName() const
{
    // A trailing number is cut so that numbered instances share one placement: "FrmEdit_2" becomes
    // "FrmEdit", while "Frm_Edit" stays whole.
    QString form = objectName();
    const qsizetype cut = form.lastIndexOf(QLatin1Char('_'));
    if (cut >= 0) {
        bool isNumber = false;
        form.mid(cut + 1).toInt(&isNumber);
        if (isNumber)
            form.truncate(cut);
    }
    return QStringLiteral(".%1_%2").arg(
        QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName(), form);
}

QString TFormEx::PlacementValueName() const
{
    const QSize screen = Screens().ScreenSize();
    // The screen size is part of the name, as in "1920x1080.app_FrmEdit", so each resolution keeps
    // its own placement.
    return QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()) + PlacementName();
}

QString TFormEx::ReadLayoutValue(RegRoot root, const QString &key, const QString &suffix) const
{
    try {
        TRegistry reg(root);
        if (!reg.OpenKeyReadOnly(key + QStringLiteral("\\Forms")))
            return QString();
        const QString name = PlacementValueName() + suffix;
        // The type is checked before reading; a missing key, a value of another type and a
        // registry error all give an empty string.
        return reg.GetDataType(name) == RegDataType::String ? reg.ReadString(name) : QString();
    } catch (const ERegistryException &) {
        return QString();
    }
}

void TFormEx::WriteLayoutValue(RegRoot root, const QString &key, const QString &text,
                               const QString &suffix) const
{
    try {
        TRegistry reg(root);
        if (reg.OpenKey(key + QStringLiteral("\\Forms"), true))
            reg.WriteString(PlacementValueName() + suffix, text);
    } catch (const ERegistryException &) {
        // Layout values that cannot be stored are simply not remembered.
    }
}

void TFormEx::SavePlacement(RegRoot root, const QString &key)
{
    const int state = isMinimized() ? 1 : isMaximized() ? 2 : 0;
    // The order is state, top, left, width, height, and LoadPlacement reads it by position. As
    // m_normal is stored, "2,50,100,800,600" means maximized, with 800x600 at left 100, top 50 to
    // return to.
    const QString value = QStringLiteral("%1,%2,%3,%4,%5")
                              .arg(state)
                              .arg(m_normal.top())
                              .arg(m_normal.left())
                              .arg(m_normal.width())
                              .arg(m_normal.height());
    try {
        TRegistry reg(root);
        if (!reg.OpenKey(key + QStringLiteral("\\Forms"), true))
            return;
        reg.WriteString(PlacementValueName(), value);
        reg.CloseKey();
    } catch (const ERegistryException &) {
        // A placement that cannot be stored is simply not remembered.
    }
}

bool TFormEx::LoadPlacement(RegRoot root, const QString &key, bool applyNow)
{
    if (applyNow)
        m_applyPlacement = true;
    // The request to apply holds for this call only and is cleared on every return, including the
    // early ones.
    const auto clearFlag = qScopeGuard([this] { m_applyPlacement = false; });
    QString text;
    try {
        TRegistry reg(root);
        if (!reg.OpenKeyReadOnly(key + QStringLiteral("\\Forms")))
            return false;
        if (reg.GetDataType(PlacementValueName()) == RegDataType::String)
            text = reg.ReadString(PlacementValueName());
    } catch (const ERegistryException &) {
        return false;
    }
    // The present bounds are taken first, so parts missing from the stored text leave the current
    // values in place.
    TakeNormalPlacement();
    if (text.isEmpty())
        return false;
    const QStringList parts = text.split(QLatin1Char(','));
    auto number = [&parts](int i) { return StrToIntSafe(parts.value(i)); };
    if (parts.size() > 1)
        m_normal.moveTop(number(1));
    if (parts.size() > 2)
        m_normal.moveLeft(number(2));
    // A form of fixed size keeps its own size, also when clamped.
    if (parts.size() > 3 && IsSizeable())
        m_normal.setWidth(number(3));
    if (parts.size() > 4 && IsSizeable())
        m_normal.setHeight(number(4));
    ClampPlacement();
    if (m_applyPlacement) {
        // The window must leave the maximized state before its normal bounds are set. It is
        // maximized again only for state 2, so a form saved while minimized comes back at its
        // normal size.
        setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
        ApplyNormalPlacement(true);
        if (number(0) == 2)
            setWindowState(windowState() | Qt::WindowMaximized);
    }
    return true;
}

void TFormEx::EnableCloseCommand(bool enabled)
{
    // The close guard reads this flag at each request, so a change takes effect on a form already
    // shown.
    m_closeEnabled = enabled;
}

void TFormEx::done(int result)
{
    // done() can be entered again, for example from a handler of finished; only the outermost call
    // clears the flag, so the guard lets the close through until that call ends.
    const bool outer = !m_settingResult;
    m_settingResult = true;
    const auto reset = qScopeGuard([this, outer] {
        if (outer)
            m_settingResult = false;
    });
    QDialog::done(result);
}

void TFormEx::SetFocusedControl(QWidget *control)
{
    // Recorded here as well because focusChanged does not fire while the form's window is
    // inactive.
    m_previousActive = focusWidget();
    if (control)
        control->setFocus();
}

int TFormEx::ScaleDpi(int pixels) const
{
    // Sizes are given for 96 dpi and the fraction is cut: 10 pixels at 120 dpi are 12.5, so 12.
    return int(std::trunc(pixels * ScreenDpiY() / 96));
}

void TFormEx::SnapshotValues()
{
    m_snapshot.clear();
    Walk(this, [this](QWidget *w, QWidget *parent) {
        QString text;
        if (ValueText(w, text))
            m_snapshot.push_back({w, parent, text});
    });
}

bool TFormEx::ValuesChanged() const
{
    return std::any_of(m_snapshot.begin(), m_snapshot.end(), [](const TFormControl_Item &item) {
        QString now;
        // Items whose control is null are passed over and do not count as a change.
        return item.Control && ValueText(item.Control, now) && now != item.Text;
    });
}

bool TFormEx::ControlContains(const QWidget *control, const QPoint &point)
{
    const QRect r = control->geometry();
    // The point must be in the coordinates of the control's parent. The far edges are included:
    // left 10 and width 20 accept x from 10 to 30, where QRect::contains stops at 29.
    return point.x() >= r.left() && point.x() <= r.left() + r.width() && point.y() >= r.top() &&
           point.y() <= r.top() + r.height();
}

void TFormEx::LockControlEvents(bool lock, QWidget *parent)
{
    // Unlocking ignores the parent argument and releases everything muted by earlier locks. Locks
    // are not counted, so one unlock ends them all, but controls muted elsewhere are left alone.
    if (!lock) {
        for (const TFormControl_Item &item : m_savedEvents)
            if (item.Control)
                item.Control->blockSignals(false);
        m_savedEvents.clear();
        return;
    }
    Walk(parent ? parent : this, [this](QWidget *w, QWidget *p) {
        // A control muted already (by an earlier lock) stays with that lock.
        if (HasInputEvents(w) && !w->signalsBlocked()) {
            w->blockSignals(true);
            m_savedEvents.push_back({w, p, {}});
        }
    });
}

void TFormEx::EnableButtons(bool enabled, QWidget *parent)
{
    Walk(parent ? parent : this, [enabled](QWidget *w, QWidget *) {
        if (qobject_cast<QPushButton *>(w))
            w->setEnabled(enabled);
    });
}

// Hook for derived forms: a clone has none of the source's signal connections, so an override
// makes them here.
void TFormEx::ConnectClone(QWidget *, const QWidget *) {}

QWidget *TFormEx::CloneControl(int index, QWidget *newParent, const QWidget *source)
{
    if (!source)
        return nullptr;
    const auto factory = Factories().constFind(source->metaObject());
    if (factory == Factories().constEnd())
        return nullptr;
    QWidget *copy = (*factory)(*source, newParent ? newParent : this);
    if (!copy)
        return nullptr;
    copy->setObjectName(CloneName(source->objectName(), index));
    CopyProperties(copy, source);
    // Called last, so that copying the properties does not trigger the handlers connected here.
    ConnectClone(copy, source);
    return copy;
}

QWidget *TFormEx::CloneControlTree(int index, QWidget *newParent, const QWidget *source)
{
    QWidget *copy = CloneControl(index, newParent, source);
    if (!copy || !IsContainer(source))
        return copy;
    QList<QWidget *> children = ChildControls(source);
    // Children are created row by row, then from left to right, because Qt's default tab order
    // follows creation. Those at (200,10), (10,40) and (10,10) are made in the order third, first,
    // second.
    std::stable_sort(children.begin(), children.end(), [](const QWidget *a, const QWidget *b) {
        return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
    });
    for (const QWidget *child : children)
        CloneControlTree(index, copy, child);
    return copy;
}

// ---- events ----------------------------------------------------------------------------------

bool TFormEx::event(QEvent *e)
{
    if (!isEnabled()) {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            const auto button = static_cast<QMouseEvent *>(e)->button();
            if (button == Qt::LeftButton || button == Qt::RightButton ||
                button == Qt::MiddleButton) {
                // A click on a form disabled by an owner-modal child is answered with a beep and
                // goes no further.
                QApplication::beep();
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return QDialog::event(e);
}

void TFormEx::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::EnabledChange) {
        // An owner-modal child runs: show that this form is busy.
        if (isEnabled())
            unsetCursor();
        else
            setCursor(Qt::WaitCursor);
    } else if (e->type() == QEvent::WindowStateChange && isMinimized() && m_ignoreMinimized) {
        // The state is tested again after the second, as the user may have restored the form
        // meanwhile. With this as context the timer is dropped if the form is destroyed.
        QTimer::singleShot(1000, this, [this] {
            if (isMinimized())
                setWindowState(windowState() & ~Qt::WindowMinimized);
        });
    }
    QDialog::changeEvent(e);
}

void TFormEx::closeEvent(QCloseEvent *e)
{
    QDialog::closeEvent(e);
    // QDialog::closeEvent calls reject() on a visible form; if that keeps the form open, the event
    // is ignored and ShowOwnerModal goes on waiting.
    if (e->isAccepted()) {
        m_closed = true;
        if (m_ownerLoop)
            m_ownerLoop->quit();
    }
}

void TFormEx::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Shown without ShowForm and the like: the bounds at first show are the normal placement.
    if (m_normal.isEmpty())
        TakeNormalPlacement();
    // Every close request passes the native window; while the close command is withdrawn only
    // a result set from code (done, accept, reject) may close the form. A filter of its own
    // watches the window: every key the user presses passes the window too, and a form's own
    // filter, written for the controls it watches, must not take those keys a second time.
    if (QWindow *window = windowHandle(); window && window != m_nativeWindow) {
        // The guard is looked up by name and cast because it has no Q_OBJECT macro, which
        // findChild needs to tell its type.
        auto *guard = dynamic_cast<TCloseGuard *>(
            findChild<QObject *>(QLatin1String(kCloseGuard), Qt::FindDirectChildrenOnly));
        if (!guard)
            guard = new TCloseGuard(this, [this] { return !m_closeEnabled && !m_settingResult; });
        window->installEventFilter(guard);
        m_nativeWindow = window;
    }
}

bool TFormEx::eventFilter(QObject *watched, QEvent *e)
{
    return QDialog::eventFilter(watched, e);
}

void TFormEx::moveEvent(QMoveEvent *e)
{
    QDialog::moveEvent(e);
    // Moves while hidden, maximized or minimized are not recorded, so the bounds to restore
    // survive those states.
    if (isVisible() && windowState() == Qt::WindowNoState)
        m_normal.moveTo(pos());
}

void TFormEx::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    if (isVisible() && windowState() == Qt::WindowNoState)
        m_normal.setSize(size());
}

bool TFormEx::MayDropChanges(bool changed, const QString &question)
{
    // Without changes no question is shown, and any answer other than Yes keeps them.
    return !changed || Messages().Show(MsgKind::Confirm, MsgCaption(MsgKind::Confirm), question,
                                       MsgButtons::YesNo, MsgAnswer::No) == MsgAnswer::Yes;
}

namespace {

// What the user can change in one control of a form; lists included.
bool InputText(const QWidget *w, QString &text)
{
    if (auto *list = qobject_cast<const QListWidget *>(w)) {
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->item(i)->text();
        // Joining all items makes an added, removed, renamed or moved entry show up as a different
        // text.
        text = items.join(u'\n');
        return true;
    }
    return ValueText(w, text);
}

} // namespace

// Must be called once the form's values are loaded, since the texts found now are what reject()
// compares with. An empty question turns the asking off.
void TFormEx::AskBeforeDroppingValues(const QString &question)
{
    m_dropQuestion = question;
    m_shownValues.clear();
    // Every control of the window, also those inside scrolled panes.
    for (QWidget *w : findChildren<QWidget *>()) {
        QString text;
        // findChildren also returns controls of child windows, which the window() test leaves out.
        if (w->window() == this && InputText(w, text))
            m_shownValues.push_back({w, nullptr, text});
    }
}

void TFormEx::reject()
{
    const bool changed =
        std::any_of(m_shownValues.begin(), m_shownValues.end(), [](const TFormControl_Item &i) {
            QString now;
            return i.Control && InputText(i.Control, now) && now != i.Text;
        });
    // Returning without QDialog::reject() keeps the form open. Cancel, Escape and the window's
    // close button come through here; accept() does not, so it asks nothing.
    if (!m_dropQuestion.isEmpty() && !MayDropChanges(changed, m_dropQuestion))
        return;
    QDialog::reject();
}

} // namespace zq
