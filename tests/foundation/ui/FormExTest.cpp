/*
 * Tests the form base class in three areas: saving, loading and centring its placement, walking
 * its child controls to compare, lock, enable or clone them, and running it modally over an owner.
 * Placement tests put a FakeScreen in place of the real one, so the expected coordinates do not
 * depend on the machine, and exchange values with the form through the registry below kKey. Modal
 * tests queue a timer before the blocking call, because the code that looks at the form and ends
 * it has to run inside its event loop.
 */
#include "foundation/ui/FormEx.h"
#include "GuiWait.h"
#include "ZqTest.h"
#include "foundation/ScreenArea.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>

using namespace zq;

namespace {

const QString kKey = QStringLiteral("Software\\VorelSystem\\ZQFORMTEST");

// A screen of any size, installed for the life of the guard.
class FakeScreen : public IScreenArea
{
public:
    // Installs itself and keeps the area that was active before. Guards may be nested, provided
    // they end in reverse order, as local objects do; each then puts back the one below it.
    FakeScreen(QSize size, QRect work)
        : m_size(size)
        , m_work(work)
        , m_previous(SetScreenArea(this))
    {
    }
    ~FakeScreen() override { SetScreenArea(m_previous); }
    QSize ScreenSize() const override { return m_size; }
    // The rectangle is ignored, so the screen acts as a single monitor.
    QRect WorkArea(const QRect &) const override { return m_work; }

private:
    QSize m_size;
    QRect m_work;
    IScreenArea *m_previous;
};

// The stored value names contain the program's base name, so the tests derive it from the running
// executable instead of fixing it.
QString Program()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

// A missing key gives an empty string, which then fails the caller's comparison with the expected
// text.
QString StoredValue(const QString &name)
{
    TRegistry reg;
    if (!reg.OpenKeyReadOnly(kKey + QStringLiteral("\\Forms")))
        return {};
    return reg.ReadString(name);
}

void StoreValue(const QString &name, const QString &value)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kKey + QStringLiteral("\\Forms"), true));
    reg.WriteString(name, value);
    reg.CloseKey();
}

// A widget class that the walks treat as one opaque control.
class Opaque : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
};

} // namespace

TEST(FormPlacement, MaximisedFormKeepsItsNormalRectanglePerScreenSize)
{
    FakeScreen screen({1920, 1080}, {0, 0, 1920, 1040});
    {
        TFormEx form;
        form.setObjectName(QStringLiteral("FrmPrn"));
        form.resize(800, 600);
        form.move(100, 50);
        form.ShowForm();
        form.setWindowState(Qt::WindowMaximized);
        // The window system may apply the state later, so the test waits before it saves.
        ASSERT_TRUE(zqtest::WaitUntil([&] { return form.isMaximized(); }));
        form.SavePlacement(RegRoot::CurrentUser, kKey);
    }
    // The value holds state, top, left, width and height, with 2 for maximised. Top comes before
    // left, so move(100, 50) is stored as 50,100. The rectangle is the one from before maximising,
    // not the full screen.
    EXPECT_EQ(StoredValue(QStringLiteral("1920x1080.") + Program() + QStringLiteral("_FrmPrn")),
              QStringLiteral("2,50,100,800,600"));

    // Every instance of the form class shares the value: the first load applies it.
    TFormEx again;
    again.setObjectName(QStringLiteral("FrmPrn_2"));
    // Different from the stored 800 by 600, so the size checked below can only come from the
    // registry.
    again.resize(300, 300);
    ASSERT_TRUE(again.LoadPlacement(RegRoot::CurrentUser, kKey, false));
    EXPECT_TRUE(again.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(again.NormalPlacement(), QRect(100, 50, 800, 600));
    EXPECT_EQ(again.pos(), QPoint(100, 50));
    EXPECT_EQ(again.size(), QSize(800, 600));

    // A later load without ApplyNow reads the value but leaves the window alone.
    again.setWindowState(Qt::WindowNoState);
    again.move(5, 5);
    EXPECT_TRUE(again.LoadPlacement(RegRoot::CurrentUser, kKey, false));
    EXPECT_EQ(again.pos(), QPoint(5, 5));
    // With ApplyNow set, the stored position is applied again even though this form has already
    // been placed.
    EXPECT_TRUE(again.LoadPlacement(RegRoot::CurrentUser, kKey, true));
    EXPECT_EQ(again.pos(), QPoint(100, 50));

    // A form shown the toolkit's way and maximised still saves its normal rectangle.
    {
        TFormEx plain;
        plain.setObjectName(QStringLiteral("FrmPlain"));
        plain.resize(500, 400);
        plain.move(60, 70);
        plain.show();
        plain.setWindowState(Qt::WindowMaximized);
        ASSERT_TRUE(zqtest::WaitUntil([&] { return plain.isMaximized(); }));
        plain.SavePlacement(RegRoot::CurrentUser, kKey);
    }
    EXPECT_EQ(StoredValue(QStringLiteral("1920x1080.") + Program() + QStringLiteral("_FrmPlain")),
              QStringLiteral("2,70,60,500,400"));

    // On another screen size the value is not found; the form centres itself.
    FakeScreen smaller({1366, 768}, {0, 0, 1366, 728});
    TFormEx other;
    other.setObjectName(QStringLiteral("FrmPrn"));
    other.resize(400, 300);
    // The screen size is part of the value name, so what was saved for 1920x1080 does not reach
    // this screen.
    EXPECT_FALSE(other.LoadPlacement(RegRoot::CurrentUser, kKey, false));
    other.CenterOnWorkArea();
    // (1366 - 400) / 2 = 483 and (728 - 300) / 2 = 214. The height is that of the work area, not
    // the 768 of the screen.
    EXPECT_EQ(other.pos(), QPoint(483, 214));
}

// Size is settled first, then position. In the first case left 3000 is pulled back to 1920 - 400 =
// 1520. A width of 2500 shrinks to 1920, so left becomes 0. Numbers that cannot be read count as
// 0, and a value without a size leaves the form's own. With the bar on the left, the limits are 40
// and 40 + 1326 = 1366, so left 1200 becomes 966.
TEST(FormPlacement, LoadedPlacementIsClampedIntoTheWorkArea)
{
    struct Case
    {
        QSize screen;
        QRect work;
        QString value;
        bool sizeable;
        QRect expected; // position and size of the window afterwards
        bool maximised;
    } cases[] = {
        {{1920, 1080}, {0, 0, 1920, 1040}, "0,10,3000,400,300", true, {1520, 10, 400, 300}, false},
        {{1920, 1080}, {0, 0, 1920, 1040}, "1,10,10,300,200", true, {10, 10, 300, 200}, false},
        {{1920, 1080}, {0, 0, 1920, 1040}, "1,10,10,300,200", false, {10, 10, 500, 400}, false},
        {{1920, 1080}, {0, 0, 1920, 1040}, "0,900,-50,2500,300", true, {0, 740, 1920, 300}, false},
        {{1920, 1080}, {0, 0, 1920, 1040}, "0,abc,x,400,300", true, {0, 0, 400, 300}, false},
        {{1920, 1080}, {0, 0, 1920, 1040}, "2,20,30", true, {30, 20, 640, 480}, true},
        // A smaller screen with a task bar on the left.
        {{1366, 768}, {40, 0, 1326, 728}, "0,600,1200,400,300", true, {966, 428, 400, 300}, false},
        {{1366, 768}, {40, 0, 1326, 728}, "0,600,0,400,300", false, {40, 328, 500, 400}, false},
    };
    int serial = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        FakeScreen screen(c.screen, c.work);
        // A name of its own for each case keeps the stored value of one from being read by
        // another.
        const QString form = QStringLiteral("FrmClamp%1").arg(++serial);
        StoreValue(QStringLiteral("%1x%2.").arg(c.screen.width()).arg(c.screen.height()) +
                       Program() + QLatin1Char('_') + form,
                   c.value);
        TFormEx f;
        f.setObjectName(form);
        // A form of fixed size takes the position from the value but not the size, and is clamped
        // with its own 500 by 400: top 600 becomes 728 - 400 = 328.
        if (c.sizeable)
            f.resize(640, 480);
        else
            f.setFixedSize(500, 400);
        // The first load of a form moves it even without ApplyNow.
        ASSERT_TRUE(f.LoadPlacement(RegRoot::CurrentUser, kKey, false));
        EXPECT_EQ(QRect(f.pos(), f.size()), c.expected);
        EXPECT_EQ(bool(f.windowState() & Qt::WindowMaximized), c.maximised);
    }
}

// The number that tells instances of one form apart is cut off, so they share a stored value. An
// underscore followed by letters, or by nothing, belongs to the name and stays.
TEST(FormPlacement, PlacementNameDropsATrailingNumber)
{
    struct Case
    {
        const char *form, *expected;
    } cases[] = {
        {"FrmX_12", "FrmX"}, {"Frm_A_B", "Frm_A_B"}, {"FrmCalG_2", "FrmCalG"}, {"Frm_", "Frm_"}};
    for (const Case &c : cases) {
        TFormEx f;
        f.setObjectName(QString::fromLatin1(c.form));
        EXPECT_EQ(f.PlacementName(), QLatin1Char('.') + Program() + QLatin1Char('_') +
                                         QString::fromLatin1(c.expected));
    }
}

// The form's centre goes onto the control's centre: 300 - 100 = 200 and 300 - 50 = 250. Near the
// lower right corner that would be 1750, 1000, which is pulled back to 1720, 940 so that the whole
// form stays visible.
TEST(FormPlacement, CentringOverAControlStaysInsideTheWorkArea)
{
    FakeScreen screen({1920, 1080}, {0, 0, 1920, 1040});
    struct Case
    {
        QRect control;
        QPoint expected;
    } cases[] = {
        {{100, 100, 400, 400}, {200, 250}},
        {{1800, 1000, 100, 100}, {1720, 940}},
        {{-300, -300, 100, 100}, {0, 0}},
    };
    for (const Case &c : cases) {
        QWidget over;
        over.setGeometry(c.control);
        over.move(c.control.topLeft());
        TFormEx f;
        f.setFixedSize(200, 100);
        f.CenterOnControl(&over);
        EXPECT_EQ(f.pos(), c.expected);
    }
}

// A form centred before it is first shown is centred with the size its layout gives it, not
// with the toolkit's first guess; one larger than the work area is made to fit it.
TEST(FormPlacement, CentringUsesTheLaidOutSizeAndFitsTheWorkArea)
{
    FakeScreen screen({1366, 768}, {0, 0, 1366, 740});
    QWidget owner;
    owner.setGeometry(100, 50, 1000, 600);
    // The owner has to be shown first, because its frame is unknown before that.
    owner.show();
    // Before it shows, a form's frame is taken to be its owner's.
    const QSize frame = owner.frameGeometry().size() - owner.size();
    const QRect outer = owner.frameGeometry();
    {
        TFormEx f(&owner);
        auto *layout = new QVBoxLayout(&f);
        auto *body = new QFrame(&f);
        body->setMinimumSize(420, 260);
        layout->addWidget(body);
        f.CenterOnControl(&owner);
        const QSize laidOut = f.size();
        // The form has not been shown yet, so centring itself must have made the layout settle the
        // size.
        EXPECT_EQ(laidOut, f.sizeHint());
        // Both outer sizes count: the frame is added to the form's size before half of the
        // difference to the owner is taken.
        EXPECT_EQ(f.pos(),
                  QPoint(outer.left() + (outer.width() - laidOut.width() - frame.width()) / 2,
                         outer.top() + (outer.height() - laidOut.height() - frame.height()) / 2));
    }
    {
        TFormEx f(&owner);
        auto *layout = new QVBoxLayout(&f);
        layout->addWidget(new QFrame(&f));
        f.resize(1770, 1050);
        f.CenterOnControl(&owner);
        // pos() is the corner of the frame while size() leaves the frame out, so the fitted size
        // is the work area less the frame.
        const QRect fitted(QPoint(0, 0), QSize(1366, 740) - frame);
        EXPECT_EQ(QRect(f.pos(), f.size()), fitted);
        f.CenterOnWorkArea();
        EXPECT_EQ(QRect(f.pos(), f.size()), fitted);
    }
}

TEST(FormControls, SnapshotNoticesEditsInWalkedControlsOnly)
{
    TFormEx form;
    auto *panel = new QFrame(&form);
    auto *edit = new QLineEdit(panel);
    auto *group = new QGroupBox(&form);
    auto *check = new QCheckBox(group);
    auto *tabs = new QTabWidget(&form);
    auto *page = new QWidget;
    tabs->addTab(page, QStringLiteral("頁"));
    auto *combo = new QComboBox(page);
    combo->addItems({QStringLiteral("甲"), QStringLiteral("乙")});
    auto *spin = new QSpinBox(&form);
    // The field sits inside a widget class the walk does not enter, so an edit there must go
    // unnoticed.
    auto *hidden = new QLineEdit(new Opaque(&form));

    const std::vector<std::function<void()>> edits = {
        [&] { edit->setText(QStringLiteral("新")); },
        [&] { check->setChecked(true); },
        [&] { combo->setCurrentIndex(1); },
        [&] { spin->setValue(7); },
    };
    for (size_t i = 0; i < edits.size(); ++i) {
        // A new snapshot in each round makes the edits before it the baseline, so a change found
        // afterwards comes from this control alone.
        form.SnapshotValues();
        EXPECT_FALSE(form.ValuesChanged()) << i;
        edits[i]();
        EXPECT_TRUE(form.ValuesChanged()) << i;
    }
    form.SnapshotValues();
    hidden->setText(QStringLiteral("内部"));
    EXPECT_FALSE(form.ValuesChanged());
}

TEST(FormControls, LockedControlsFireNoChangeEvents)
{
    TFormEx form;
    auto *panel = new QFrame(&form);
    auto *edit = new QLineEdit(panel);
    auto *check = new QCheckBox(&form);
    auto *muted = new QLineEdit(&form);
    muted->blockSignals(true); // muted by its owner: stays so
    int fired = 0;
    QObject::connect(edit, &QLineEdit::textChanged, [&] { ++fired; });
    QObject::connect(check, &QCheckBox::toggled, [&] { ++fired; });

    // Locking blocks the signals of the controls but not their values: the text and the check mark
    // still change.
    form.LockControlEvents(true);
    edit->setText(QStringLiteral("一"));
    check->setChecked(true);
    EXPECT_EQ(fired, 0);
    form.LockControlEvents(false);
    edit->setText(QStringLiteral("二"));
    check->setChecked(false);
    EXPECT_EQ(fired, 2);
    // Unlocking must release what the lock blocked and nothing else, or a control muted by its
    // owner would start to send signals.
    EXPECT_TRUE(muted->signalsBlocked());

    // Below one parent only.
    form.LockControlEvents(true, panel);
    edit->setText(QStringLiteral("三"));
    check->setChecked(true);
    // The field on the panel stays silent while the box outside it fires, so the count rises by
    // one to 3.
    EXPECT_EQ(fired, 3);
    // No parent is named here, yet the lock set below the panel is lifted too.
    form.LockControlEvents(false);
    EXPECT_FALSE(edit->signalsBlocked());
}

TEST(FormControls, EnableButtonsReachesPanelsGroupsAndPages)
{
    TFormEx form;
    auto *onForm = new QPushButton(&form);
    // Two levels deep, a group inside a frame, so the walk has to go on through nested containers.
    auto *inGroup = new QPushButton(new QGroupBox(new QFrame(&form)));
    auto *tabs = new QTabWidget(&form);
    auto *page = new QWidget;
    tabs->addTab(page, QStringLiteral("頁"));
    auto *onPage = new QPushButton(page);
    auto *inside = new QPushButton(new Opaque(&form));
    form.EnableButtons(false);
    EXPECT_FALSE(onForm->isEnabled());
    EXPECT_FALSE(inGroup->isEnabled());
    EXPECT_FALSE(onPage->isEnabled());
    EXPECT_TRUE(inside->isEnabled());
    // Limited to the page, so the button directly on the form keeps its disabled state.
    form.EnableButtons(true, page);
    EXPECT_TRUE(onPage->isEnabled());
    EXPECT_FALSE(onForm->isEnabled());

    const QRect r(10, 10, 100, 50);
    onForm->setGeometry(r);
    // The right and lower edges count as inside: 10 + 100 = 110 and 10 + 50 = 60 are accepted, 111
    // is not. The point is in the coordinates of the control's parent, as its geometry is.
    for (auto [point, inside] : std::vector<std::pair<QPoint, bool>>{
             {{10, 10}, true}, {{110, 60}, true}, {{111, 60}, false}, {{9, 30}, false}})
        EXPECT_EQ(TFormEx::ControlContains(onForm, point), inside) << point.x() << "," << point.y();
}

TEST(FormModal, OwnerIsBusyWhileAnOwnerModalFormRuns)
{
    TFormEx owner;
    owner.show();
    struct Case
    {
        bool close; // close the window instead of setting a result
        int expected;
    } cases[] = {{false, 5}, {true, 0}};
    for (const Case &c : cases) {
        TFormEx child(&owner);
        // Both start with the opposite of what is expected, so a timer that never fired would show
        // up as a failure.
        bool ownerEnabled = true;
        Qt::CursorShape ownerCursor = Qt::ArrowCursor;
        // Queued before the blocking call below and run by its event loop, while the owner is
        // busy.
        QTimer::singleShot(0, &child, [&] {
            ownerEnabled = owner.isEnabled();
            ownerCursor = owner.cursor().shape();
            if (c.close)
                child.close();
            else
                child.done(5);
        });
        // Returns when the form is finished: 5 from done, or 0 when the window is merely closed.
        EXPECT_EQ(child.ShowOwnerModal(false), c.expected);
        EXPECT_FALSE(ownerEnabled);
        EXPECT_EQ(ownerCursor, Qt::WaitCursor);
        // The owner must be usable again after both ways of ending, with its cursor put back.
        EXPECT_TRUE(owner.isEnabled());
        EXPECT_EQ(owner.cursor().shape(), Qt::ArrowCursor);
    }
}

TEST(FormModal, TheFormShownOwnerModalTakesClicksWhileItsOwnerIsDisabled)
{
    TFormEx owner;
    auto *ownerButton = new QPushButton(QStringLiteral("所有者"), &owner);
    int ownerClicks = 0;
    QObject::connect(ownerButton, &QPushButton::clicked, [&ownerClicks] { ++ownerClicks; });
    owner.show();
    TFormEx child(&owner);
    auto *ok = new QPushButton(QStringLiteral("ＯＫ"), &child);
    QObject::connect(ok, &QPushButton::clicked, &child, [&child] { child.done(7); });
    bool childEnabled = false;
    QTimer::singleShot(0, &child, [&] {
        childEnabled = child.isEnabled() && ok->isEnabled();
        QTest::mouseClick(ownerButton, Qt::LeftButton); // refused: the owner is busy
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    // Should the click not reach the form, the loop still ends and the test fails, not hangs.
    QTimer::singleShot(3000, &child, [&child] {
        // Skipped when the form has already ended, so a late timer does not overwrite the result
        // 7.
        if (child.isVisible())
            child.done(-1);
    });
    EXPECT_EQ(child.ShowOwnerModal(false), 7);
    EXPECT_TRUE(childEnabled);
    EXPECT_EQ(ownerClicks, 0);
    EXPECT_TRUE(owner.isEnabled());
    // The same click that was refused before now counts, which shows that the refusal came from
    // the disabled owner.
    QTest::mouseClick(ownerButton, Qt::LeftButton);
    EXPECT_EQ(ownerClicks, 1);
}

TEST(FormModal, CloseCommandCanBeWithdrawnFromTheUser)
{
    TFormEx form;
    form.show();
    // The native window handle exists only once the form has been shown, and closing through it
    // takes the user's path.
    ASSERT_TRUE(form.windowHandle());
    form.EnableCloseCommand(false);
    form.windowHandle()->close(); // as the title bar's close button does
    EXPECT_TRUE(form.isVisible());
    // Withdrawing the command stops the user's request to close, not a result set by the program,
    // so code can still end the form.
    form.reject(); // a result set from code
    EXPECT_FALSE(form.isVisible());
    form.show();
    form.EnableCloseCommand(true);
    form.windowHandle()->close();
    EXPECT_FALSE(form.isVisible());
}

namespace {
class RowForm : public TFormEx
{
public:
    std::vector<std::pair<QString, QString>> connected; // copy, source
protected:
    // Called for the copied row and for each copied child. Recording the names shows both the
    // pairs and the order in which they come.
    void ConnectClone(QWidget *copy, const QWidget *source) override
    {
        connected.emplace_back(copy->objectName(), source->objectName());
    }
};
// Q_OBJECT gives the class a meta-object of its own, so the cloning can tell it from the QLineEdit
// it derives from.
class Unregistered : public QLineEdit
{
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
};
} // namespace

TEST(FormControls, RowsAreClonedWithRowNumbersInTheirNames)
{
    RowForm form;
    auto *area = new QWidget(&form);
    auto *row = new QFrame(area);
    row->setObjectName(QStringLiteral("PnlRow00"));
    row->setFrameShape(QFrame::Panel);
    row->setGeometry(0, 0, 300, 24);
    auto *name = new QLineEdit(row);
    name->setObjectName(QStringLiteral("Edt_Name_00"));
    name->setGeometry(40, 2, 100, 20);
    name->setMaxLength(20);
    name->setReadOnly(true);
    auto *flag = new QCheckBox(QStringLiteral("支"), row);
    flag->setObjectName(QStringLiteral("Chk_Z1_00"));
    flag->setGeometry(150, 2, 40, 20);
    flag->setChecked(true);
    // Created last but placed furthest left, so the order of creation and the order of position
    // differ.
    auto *unit = new QLabel(QStringLiteral("m3"), row);
    unit->setObjectName(QStringLiteral("LblUnit"));
    unit->setGeometry(2, 2, 30, 20);
    (new Unregistered(row))->setObjectName(QStringLiteral("Edt_Odd_00"));

    // The trailing 00 of each name is replaced by the row number in two digits, so 7 gives 07.
    QWidget *copy = form.CloneControlTree(7, area, row);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->objectName(), QStringLiteral("PnlRow07"));
    EXPECT_EQ(static_cast<QFrame *>(copy)->frameShape(), QFrame::Panel);
    auto *copiedName = copy->findChild<QLineEdit *>(QStringLiteral("Edt_Name_07"));
    ASSERT_TRUE(copiedName);
    EXPECT_EQ(copiedName->geometry(), name->geometry());
    EXPECT_EQ(copiedName->maxLength(), 20);
    EXPECT_TRUE(copiedName->isReadOnly());
    auto *copiedFlag = copy->findChild<QCheckBox *>(QStringLiteral("Chk_Z1_07"));
    ASSERT_TRUE(copiedFlag);
    EXPECT_TRUE(copiedFlag->isChecked());
    EXPECT_EQ(copiedFlag->text(), QStringLiteral("支"));
    const auto labels = copy->findChildren<QLabel *>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0]->text(), QStringLiteral("m3"));
    // A name without the row digits would be the same in each row, so the copy is left without
    // one.
    EXPECT_TRUE(labels[0]->objectName().isEmpty());
    // No factory is known for this class yet, so the control is left out and not copied as a plain
    // QLineEdit.
    EXPECT_FALSE(copy->findChild<Unregistered *>());
    // Children are created by position (top, then left), each handed to the form to connect.
    const std::vector<std::pair<QString, QString>> expected = {{"PnlRow07", "PnlRow00"},
                                                               {"", "LblUnit"},
                                                               {"Edt_Name_07", "Edt_Name_00"},
                                                               {"Chk_Z1_07", "Chk_Z1_00"}};
    // The three children share top 2, so their left edges 2, 40 and 150 decide. The row itself
    // comes before them.
    EXPECT_EQ(form.connected, expected);

    // The factory only builds the control; name and row number are still set by the cloning, as
    // the copy for row 8 shows. It is registered after the check that such a control is skipped.
    RegisterControlFactory(Unregistered::staticMetaObject, [](const QWidget &, QWidget *parent) {
        return new Unregistered(parent);
    });
    QWidget *second = form.CloneControlTree(8, area, row);
    EXPECT_TRUE(second->findChild<Unregistered *>(QStringLiteral("Edt_Odd_08")));
}

TEST(FormModal, MinimisedFormRestoresItselfWhenSoConfigured)
{
    TFormEx form;
    form.SetIgnoreMinimized(true);
    form.show();
    form.setWindowState(Qt::WindowMinimized);
    // The restoring does not happen within the state change itself. The form is still minimised
    // here and comes back once WaitUntil lets events run.
    EXPECT_TRUE(form.isMinimized());
    EXPECT_TRUE(zqtest::WaitUntil([&] { return !form.isMinimized(); }));
}

#include "FormExTest.moc"
