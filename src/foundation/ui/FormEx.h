#pragma once
// The base of every window and dialog: ownership by an owner window, a remembered normal
// placement per form and screen size, centring inside the work area, an owner-modal show loop,
// busy feedback while disabled, value snapshots, temporary muting of input-control events and
// cloning of control rows.
#include "foundation/Registry.h"

#include <QDialog>
#include <QEventLoop>
#include <QPointer>
#include <QWindow>
#include <functional>
#include <vector>

namespace zq {

// One control seen by a walk of the form: its parent, and the value text or muted state.
struct TFormControl_Item
{
    QPointer<QWidget> Control;
    QPointer<QWidget> Parent;
    QString Text;
};
using TFormControl_List = std::vector<TFormControl_Item>;

// Makes an empty control of the same class as Source inside NewParent. The toolkit cannot copy
// widgets, so every class that rows of controls are cloned from has one; the toolkit's panels,
// frames, labels, edits, spin boxes, memos, radio buttons, combo boxes and check boxes are
// registered already.
using TControlFactory = std::function<QWidget *(const QWidget &source, QWidget *newParent)>;
void RegisterControlFactory(const QMetaObject &controlClass, TControlFactory factory);

// Sets the cursor of one control, unless the busy cursor is suppressed.
void SetMouseCursor(QWidget *control, Qt::CursorShape cursor);

class TFormEx : public QDialog
{
    Q_OBJECT
public:
    explicit TFormEx(QWidget *owner = nullptr, Qt::WindowFlags flags = {});
    ~TFormEx() override;

    // Record the current bounds as the normal placement, then show.
    void ShowForm();
    int ShowModalForm();
    // Shows the form, sets the owner's Enabled to OwnerEnabled and runs events until a result is
    // set (done/accept/reject) or the form closes; the owner is enabled again on every path.
    int ShowOwnerModal(bool ownerEnabled);

    // The size the layout asks for, no larger than the work area of the owner's screen (a form
    // whose content scrolls can be that small).
    void FitToContent();
    void CenterOnWorkArea();
    // Maximised over the whole work area: its normal placement is that area too, so that it
    // fills the screen also where no window manager maximises windows.
    void MaximizeOnWorkArea();
    void CenterOnControl(const QWidget *control);
    // Centred on Owner, or inside the work area without one.
    void CenterOnOwner(const QWidget *owner);

    // The placement value "state,top,left,width,height" under Key + "\Forms", named by the
    // screen size and PlacementName (state 1 minimised, 2 maximised, else 0).
    void SavePlacement(RegRoot root, const QString &key);
    // Reads and clamps the value; the first load after creation, or one with ApplyNow, also moves
    // the window (and sizes a sizeable one). False when no value was found.
    bool LoadPlacement(RegRoot root, const QString &key, bool applyNow);
    // Whether a dialog may close without what changed in it: true where nothing changed, else
    // the user's answer to Question (No the default).
    static bool MayDropChanges(bool changed, const QString &question);
    // From now on Escape, Cancel and the window's close drop the values the form shows, once
    // changed, only when the user says so.
    void
    AskBeforeDroppingValues(const QString &question = QStringLiteral(
                                "入力内容は変更されています。保存せずに閉じてよろしいですか？"));
    // ".<program>_<form name>", a trailing "_<integer>" of the form name dropped.
    QString PlacementName() const;
    // The screen size followed by PlacementName: "<W>x<H><placement name>".
    QString PlacementValueName() const;
    // The form's further layout values (column widths, say) as one text: the value named by the
    // placement's name and ".Param" under Key + "\Forms"; empty when there is none. A form with
    // two lists keeps one value each (Suffix ".Param1", ".Param2").
    QString ReadLayoutValue(RegRoot root, const QString &key,
                            const QString &suffix = QStringLiteral(".Param")) const;
    void WriteLayoutValue(RegRoot root, const QString &key, const QString &text,
                          const QString &suffix = QStringLiteral(".Param")) const;
    QRect NormalPlacement() const { return m_normal; }
    // A form whose minimum and maximum sizes differ can be sized by the user.
    bool IsSizeable() const;

    // Lets the user close the window (title bar, window menu, close()) or not; setting a result
    // (done, accept, reject) closes it either way.
    void EnableCloseCommand(bool enabled);
    bool CloseCommandEnabled() const { return m_closeEnabled; }
    void done(int result) override;
    void reject() override;
    void SetFocusedControl(QWidget *control);
    QWidget *PreviousActiveControl() const { return m_previousActive; }
    // Pixels given at 96 dpi, at the screen's vertical resolution (truncated).
    int ScaleDpi(int pixels) const;

    void SnapshotValues();
    bool ValuesChanged() const;
    // Point in the control's parent coordinates; edges included.
    static bool ControlContains(const QWidget *control, const QPoint &point);
    // Lock true mutes the signals of the input controls below Parent (the form when null);
    // false gives every muted control its signals back.
    void LockControlEvents(bool lock, QWidget *parent = nullptr);
    void EnableButtons(bool enabled, QWidget *parent = nullptr);

    // A copy of Source in NewParent (null for a class without a factory); a name ending in two
    // digits gets Index in their place.
    QWidget *CloneControl(int index, QWidget *newParent, const QWidget *source);
    // Clones Source, then its child controls into the copy, recursively, by position.
    QWidget *CloneControlTree(int index, QWidget *newParent, const QWidget *source);

    // The INI file's [SETTING] "IGNOREMINIMIZED" switch, read at creation: a minimised form
    // restores itself after a second.
    bool IgnoreMinimized() const { return m_ignoreMinimized; }
    void SetIgnoreMinimized(bool ignore) { m_ignoreMinimized = ignore; }

protected:
    // Signals cannot be copied: a form that clones controls connects the copy here.
    virtual void ConnectClone(QWidget *copy, const QWidget *source);
    // Enter moves the focus on to the next control, as in the program's entry forms; true when
    // Event was that key.
    bool FocusNextOnEnter(const QKeyEvent *event);

    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void TakeNormalPlacement();
    void TakeLaidOutSize();
    // Frame width and height around the client area: the form's own once shown, else its owner
    // window's.
    QSize FrameExtent() const;
    void ClampPlacement();
    void ApplyNormalPlacement(bool size);

    QRect m_normal;
    bool m_applyPlacement = true;
    bool m_closed = false;
    bool m_closeEnabled = true;
    bool m_settingResult = false;
    bool m_ignoreMinimized = false;
    QPointer<QWidget> m_previousActive;
    QEventLoop *m_ownerLoop = nullptr;
    QPointer<QWindow> m_nativeWindow;
    TFormControl_List m_savedEvents;
    TFormControl_List m_snapshot;
    QString m_dropQuestion;
    TFormControl_List m_shownValues;
};

} // namespace zq
