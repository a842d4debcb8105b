// The settings dialog driven by keys and clicks: pages by mask, the stored values on every page,
// the rules as the user meets them, OK with its checks, and text that is never clipped.
#include "mainwindow/ui/FrmConfig.h"
#include "ZqTest.h"
#include "database/DbZQ.h"
#include "foundation/Graphics.h"
#include "foundation/SettingsStorage.h"
#include "foundation/ZQRegistry.h"
#include "mainwindow/ConfigControls.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace zq;

namespace {

// The colour dialog answered by the test.
class TestFrmConfig : public TFrmConfig
{
public:
    using TFrmConfig::TFrmConfig;
    // Left empty, it makes ChooseColour return no colour at all, so a test that needs a choice
    // must set it before clicking a colour button.
    std::optional<QColor> answer;
    QColor asked;

protected:
    std::optional<QColor> ChooseColour(const QColor &initial) override
    {
        asked = initial;
        return answer;
    }
};

// The script of message answers and the database are declared before the form, so they exist
// before it is built and outlive it. The form is built before SetUp runs, so a test sets its
// values first and then calls Setup on the form to fill the pages.
class FrmConfigTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // GlobalSettings is shared by the whole process, so each test starts again from the
        // built-in values.
        ApplyBuiltInDefaults(GlobalSettings, {});
        TZQRegistry defaults = GlobalSettings;
        // The defaults are also stored, so that neither the settings in force nor the stored ones
        // carry anything over from an earlier test. SaveOptions works on a copy, which keeps
        // GlobalSettings out of its reach.
        SaveOptions(defaults);
    }
    void TearDown() override { GlobalSettings = TZQRegistry{}; }
    // The ASSERT macros need a function returning void, so a missing widget is reported with
    // EXPECT and its name stands in the message.
    template <class W> W *Find(const QString &name)
    {
        W *w = form.findChild<W *>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    // Hidden pages still count as tabs, so each one is asked for its visibility; the titles come
    // back in tab order.
    QStringList VisiblePages()
    {
        auto *pages = form.findChild<QTabWidget *>();
        QStringList out;
        for (int i = 0; i < pages->count(); ++i)
            if (pages->isTabVisible(i))
                out << pages->tabText(i);
        return out;
    }
    // Climbs from the widget through its parents and brings the scroll area around it to the
    // front. A widget on a page that is not current is hidden and can neither take the focus nor
    // be clicked as a user would. A widget outside the pages, such as the OK button, leaves the
    // current page alone.
    void ShowPageOf(QWidget *w)
    {
        auto *pages = form.findChild<QTabWidget *>();
        for (QWidget *p = w; p; p = p->parentWidget())
            if (auto *scroll = qobject_cast<QScrollArea *>(p))
                pages->setCurrentWidget(scroll);
    }
    // Types Text into the box and leaves it with Tab; Japanese text comes through the input
    // method, as the user's converter commits it.
    void Type(QWidget *w, const QString &text)
    {
        ShowPageOf(w);
        w->setFocus();
        // Ctrl+A selects the old content, so that the new text replaces it instead of being added
        // to it.
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        // One character from 0x80 up sends the whole text through the input method: "1,2" is typed
        // as keys, "内訳" is committed. An empty text counts as ASCII and types nothing.
        bool ascii = true;
        for (QChar c : text)
            ascii = ascii && c.unicode() < 0x80;
        if (ascii) {
            QTest::keyClicks(w, text);
        } else {
            // The selected old text is removed before the composition starts.
            QTest::keyClick(w, Qt::Key_Delete);
            QInputMethodEvent preedit(text, {});
            QApplication::sendEvent(w, &preedit);
            // This event carries no preedit text, so it ends the composition begun above and
            // leaves just the committed text.
            QInputMethodEvent commit;
            commit.setCommitString(text);
            QApplication::sendEvent(w, &commit);
        }
        // Leaving the box is part of the input: corrections such as 150 becoming 99 are checked
        // after the focus has moved on.
        QTest::keyClick(w, Qt::Key_Tab);
    }

    zqtest::MessageScript messages;
    TDbZQ db;
    TestFrmConfig form{db};
};

TEST_F(FrmConfigTest, ThePageMaskChoosesThePages)
{
    // As the batch print opens it: the front matter only, no defaults box, no settings files.
    form.HideSettingsFileButtons();
    // Mask 2 brings up three pages: the cover, the inner cover and the table of contents.
    form.Setup(2);
    EXPECT_EQ(VisiblePages(), QStringList({QStringLiteral("表紙"), QStringLiteral("中表紙"),
                                           QStringLiteral("目次")}));
    // The form is never shown in this test, so isVisible would be false for every widget.
    // isVisibleTo tells whether a widget would appear if the form did.
    for (const char *name : {"ChkDefault", "BtnExpConfig", "BtnImpConfig"})
        EXPECT_FALSE(form.findChild<QWidget *>(QLatin1StringView(name))->isVisibleTo(&form));
    EXPECT_TRUE(form.findChild<QWidget *>(QStringLiteral("BtnOK"))->isVisibleTo(&form));
    TestFrmConfig all(db);
    // The mask is made of two bits, 4097 in all, and 13 pages are expected from it.
    all.Setup(1 | 4096);
    auto *pages = all.findChild<QTabWidget *>();
    int shown = 0;
    for (int i = 0; i < pages->count(); ++i)
        shown += pages->isTabVisible(i) ? 1 : 0;
    EXPECT_EQ(shown, 13);
    // Without a design OK writes the user's defaults, so the box is checked and out of sight.
    EXPECT_TRUE(all.DefaultChecked());
    EXPECT_FALSE(all.findChild<QCheckBox *>(QStringLiteral("ChkDefault"))->isVisibleTo(&all));
}

TEST_F(FrmConfigTest, EveryPageShowsTheStoredValues)
{
    // These values are in GlobalSettings and in the stored options before Setup is called, because
    // Setup fills the pages. The checks by name at the end of the test look for exactly these
    // values.
    GlobalSettings.BasicSktnKyori = 35;
    GlobalSettings.PrintCompanyNameBuf = QStringLiteral("北部測量設計");
    GlobalSettings.BasicSumAStyle[0] = 0;
    GlobalSettings.BasicSumADspMSSK[1] = 2;
    GlobalSettings.SansikiReplaceMul = QStringLiteral("×");
    GlobalSettings.Cov_DaiFontSize = 24;
    GlobalSettings.Print_AS0_02 = 1;
    TZQRegistry stored = GlobalSettings;
    SaveOptions(stored);
    form.Setup(-1);
    // Each widget shows what the state holds, the state what the record holds.
    for (const TConfigControl &c : ConfigControls()) {
        // The kind in the table decides which widget class the pointer is cast to, so a wrong kind
        // there would make the cast invalid. Kinds without a branch here are not compared in this
        // loop; a radio button and some others are looked up by name below.
        SCOPED_TRACE(c.Name.toStdString());
        QWidget *w = form.findChild<QWidget *>(c.Name);
        if (c.Kind == TConfigKind::Check)
            EXPECT_EQ(static_cast<QCheckBox *>(w)->isChecked(), form.State().Checked(c.Name));
        else if (c.Kind == TConfigKind::Combo || c.Kind == TConfigKind::Output)
            EXPECT_EQ(static_cast<QComboBox *>(w)->currentText(), form.State().Text(c.Name));
        else if (c.Kind == TConfigKind::Edit)
            EXPECT_EQ(static_cast<QLineEdit *>(w)->text(), form.State().Text(c.Name));
        else if (c.Kind == TConfigKind::Number) {
            // The number is compared as plain digits, so a value of 35 has to meet the text "35"
            // in the state.
            EXPECT_EQ(QString::number(static_cast<QSpinBox *>(w)->value()),
                      form.State().Text(c.Name));
        }
    }
    EXPECT_EQ(Find<QSpinBox>(QStringLiteral("EudBasicSktnKyori"))->value(), 35);
    EXPECT_EQ(Find<QLineEdit>(QStringLiteral("EdtPrintCompanyName"))->text(), u"北部測量設計");
    EXPECT_EQ(Find<QComboBox>(QStringLiteral("CmbBasicSumAStyle_0"))->currentText(), u"縦様式");
    // The name carries index and value: element 1 holding 2 checks the button ending in _1_2.
    EXPECT_TRUE(Find<QRadioButton>(QStringLiteral("RdoBasicSumADspMSSK_1_2"))->isChecked());
    // One stored text feeds two widgets: since it is not empty the box is checked, and the combo
    // box shows the sign itself.
    EXPECT_TRUE(Find<QCheckBox>(QStringLiteral("ChkSansikiReplaceMul"))->isChecked());
    EXPECT_EQ(Find<QComboBox>(QStringLiteral("CmbSansikiReplaceMul"))->currentText(), u"×");
    EXPECT_EQ(Find<QComboBox>(QStringLiteral("CmbCov_DaiFontSize"))->currentText(), u"24");
    EXPECT_EQ(Find<QComboBox>(QStringLiteral("Print_AS0_02"))->currentText(), u"出力しない");
    EXPECT_FALSE(Find<QCheckBox>(QStringLiteral("ChkBasicSumA2Line_0"))->isEnabled());
}

TEST_F(FrmConfigTest, KeysAndClicksReachTheState)
{
    form.Setup(-1);
    form.show();
    // Focus and mouse clicks need a window that is really on screen, so the test stops here if it
    // does not appear.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    auto *contract = Find<QCheckBox>(QStringLiteral("ChkBasicSumStyle_6"));
    ShowPageOf(contract);
    // A check box reacts only on its indicator and caption. The click goes 8 pixels from the left
    // edge at half height, because the centre of a wide box may lie beyond its text.
    QTest::mouseClick(contract, Qt::LeftButton, {}, QPoint(8, contract->height() / 2));
    EXPECT_TRUE(form.State().Checked(u"ChkBasicSumStyle_6"));
    // The single click has effects on other controls: a combo box moves to its third entry and
    // another check box is disabled.
    EXPECT_EQ(Find<QComboBox>(QStringLiteral("CmbBasicSumStyle_08000"))->currentIndex(), 2);
    EXPECT_FALSE(Find<QCheckBox>(QStringLiteral("ChkBasicSumMStyleA4"))->isEnabled());

    // 150 is above what the box takes, and after Tab both the widget and the state hold 99.
    Type(Find<QSpinBox>(QStringLiteral("EudCov_DaiYoko")), QStringLiteral("150"));
    EXPECT_EQ(Find<QSpinBox>(QStringLiteral("EudCov_DaiYoko"))->value(), 99);
    EXPECT_EQ(form.State().Text(u"EudCov_DaiYoko"), u"99");
    // The comma is dropped and not read as a decimal point: "1,2" becomes 12, shown with three
    // decimals.
    Type(Find<QLineEdit>(QStringLiteral("EdtDOKODoryoRate4")), QStringLiteral("1,2"));
    EXPECT_EQ(Find<QLineEdit>(QStringLiteral("EdtDOKODoryoRate4"))->text(), u"12.000");
    Type(Find<QLineEdit>(QStringLiteral("EdtBasicSumALvl6Name_1")), QStringLiteral("内訳"));
    EXPECT_EQ(form.State().Text(u"EdtBasicSumALvl6Name_1"), u"内訳");

    // Enter moves on to the next control rather than pressing OK.
    auto *title = Find<QLineEdit>(QStringLiteral("EdtMTC_HeadTitle"));
    ShowPageOf(title);
    title->setFocus();
    QTest::keyClick(title, Qt::Key_Return);
    EXPECT_TRUE(form.isVisible());
    EXPECT_NE(QApplication::focusWidget(), title);

    // A colour chosen in the colour dialog; the palette entry that was clicked.
    form.answer = QColor(1, 2, 3);
    QTest::mouseClick(Find<QPushButton>(QStringLiteral("BtnColorFontMemo")), Qt::LeftButton);
    // Red sits in the lowest byte of the stored number: 1, 2, 3 gives 3 * 65536 + 2 * 256 + 1,
    // which is 0x030201.
    EXPECT_EQ(form.State().Colour(u"PnlColorFontMemo"), 0x030201);
    auto *entry = Find<QLabel>(QStringLiteral("PnlColorPalette05"));
    ShowPageOf(entry);
    // The click on the label picks the entry that the palette button changes next. Labels count
    // from 01 and the state from 00, so label 05 is ColorPalette04.
    QTest::mouseClick(entry, Qt::LeftButton);
    QTest::mouseClick(Find<QPushButton>(QStringLiteral("BtnColorPalette")), Qt::LeftButton);
    EXPECT_EQ(form.State().Colour(u"ColorPalette04"), 0x030201);

    // A caption standing on a chosen background stays readable: light text on a dark colour.
    const auto captionOf = [&](const QString &panel) {
        return Find<QWidget>(panel)->palette().color(QPalette::WindowText);
    };
    EXPECT_EQ(captionOf(QStringLiteral("PnlKPLNColorCMsDt")), QColor(Qt::white)); // built-in blue
    EXPECT_EQ(captionOf(QStringLiteral("PnlColorBackOnlyDisplay")), QColor(Qt::black));
    // The print memo's panel shows its font colour on its back colour.
    EXPECT_EQ(captionOf(QStringLiteral("PnlColorPMemo")),
              ToQColor(TColor(form.State().Colour(u"PnlColorFontPMemo"))));
    // A light yellow replaces the dark colour, so the caption has to turn from white to black at
    // once.
    form.answer = QColor(255, 255, 160);
    QTest::mouseClick(Find<QPushButton>(QStringLiteral("BtnKPLNColorCMsDt")), Qt::LeftButton);
    EXPECT_EQ(captionOf(QStringLiteral("PnlKPLNColorCMsDt")), QColor(Qt::black));
}

TEST_F(FrmConfigTest, OkChecksFirstThenStores)
{
    form.Setup(-1);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    auto *ok = Find<QPushButton>(QStringLiteral("BtnOK"));
    // A valid change is made together with an invalid one, to show that OK does not store the
    // valid part alone.
    Type(Find<QSpinBox>(QStringLiteral("EudPrintMarginTop")), QStringLiteral("9"));
    // A single space counts as no title.
    Type(Find<QLineEdit>(QStringLiteral("EdtMTC_HeadTitle")), QStringLiteral(" "));
    QTest::mouseClick(ok, Qt::LeftButton);
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_EQ(messages->shown[0].text, u"目次 - 表題の名称を設定して下さい。");
    EXPECT_TRUE(form.isVisible());
    // The focus lands on the box that has to be corrected.
    EXPECT_EQ(QApplication::focusWidget(), Find<QLineEdit>(QStringLiteral("EdtMTC_HeadTitle")));
    // The margin still has its default of 15 although 9 was typed, because the checks come before
    // anything is stored.
    EXPECT_EQ(GlobalSettings.PrintMarginTop, 15);

    Type(Find<QLineEdit>(QStringLiteral("EdtMTC_HeadTitle")), QStringLiteral("目次"));
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(form.result(), 1);
    EXPECT_EQ(GlobalSettings.PrintMarginTop, 9);
    EXPECT_EQ(GlobalSettings.MTC_HeadTitle, u"目次");
    // The options are loaded into a fresh record, which shows that 9 was really stored and not
    // merely set in GlobalSettings.
    TZQRegistry user;
    LoadOptions(user, false);
    EXPECT_EQ(user.PrintMarginTop, 9);
}

// キャンセル and Escape end the dialog with 2; a value typed or a colour chosen is dropped only
// when the user says so, and nothing is stored.
TEST_F(FrmConfigTest, LeavingChangedSettingsAsksBeforeDroppingThem)
{
    // The key goes to the focused widget when that belongs to this form, as it would from the
    // keyboard. With no focus, or the focus in another window, the form gets it directly.
    const auto escape = [&] {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus && focus->window() == &form ? focus : &form, Qt::Key_Escape);
    };
    const auto cancel = [&] {
        QTest::mouseClick(Find<QPushButton>(QStringLiteral("BtnCancel")), Qt::LeftButton);
    };
    // Each case pairs a change with a way to leave, so that both Escape and the button are tried
    // on a changed form.
    const struct
    {
        const char *name;
        std::function<void()> change, leave;
    } cases[] = {
        {"nothing changed", [] {}, escape},
        {"margin typed",
         [&] { Type(Find<QSpinBox>(QStringLiteral("EudPrintMarginTop")), QStringLiteral("9")); },
         escape},
        {"colour chosen",
         [&] {
             form.answer = QColor(1, 2, 3);
             QTest::mouseClick(Find<QPushButton>(QStringLiteral("BtnColorFontMemo")),
                               Qt::LeftButton);
         },
         cancel},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The same form serves all cases; setting it up again discards what the case before had
        // changed.
        form.Setup(-1);
        const TZQRegistry before = GlobalSettings;
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        messages->shown.clear();
        // The answers are used in order: No for the first attempt to leave, Yes for the second.
        // They are set anew for each case, since the unchanged case uses none of them.
        messages->answers = {MsgAnswer::No, MsgAnswer::Yes};
        c.change();
        const bool changed = std::string(c.name) != "nothing changed";
        if (changed) {
            c.leave();
            EXPECT_TRUE(form.isVisible()) << "No keeps the dialog";
        }
        c.leave();
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.result(), 2);
        // A changed form asks at each of the two attempts, an unchanged one closes at the first
        // without asking.
        ASSERT_EQ(messages->shown.size(), changed ? 2u : 0u);
        if (changed) {
            EXPECT_EQ(messages->shown.front().text,
                      u"設定は変更されています。保存せずに閉じてよろしいですか？");
        }
        EXPECT_TRUE(GlobalSettings == before);
    }
}

TEST_F(FrmConfigTest, SettingsFilesGoThroughThePages)
{
    form.Setup(-1);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("設定.zqe"));
    auto *margin = Find<QSpinBox>(QStringLiteral("EudExcelMarginLeft"));
    auto *names = Find<QTableWidget>(QStringLiteral("DesignBook"));
    Type(margin, QStringLiteral("7"));
    // In row 1 of the table, column 1 holds the name and column 2 its check mark.
    names->item(1, 1)->setText(QStringLiteral("総括表"));
    names->item(1, 2)->setCheckState(Qt::Checked);
    // The export takes what the pages show: the margin of 7 was typed but never confirmed with OK.
    ASSERT_TRUE(form.ExportSettingsFile(file));

    // Margin and name are changed after the export, so the 7 and the name found below can only
    // come from the file.
    Type(margin, QStringLiteral("25"));
    names->item(1, 1)->setText(QString());
    ASSERT_TRUE(form.ImportSettingsFile(file));
    EXPECT_EQ(margin->value(), 7);
    EXPECT_EQ(names->item(1, 1)->text(), u"総括表");
    EXPECT_EQ(names->item(1, 2)->checkState(), Qt::Checked);
    EXPECT_EQ(names->currentRow(), 0);

    // A file that is none leaves the pages as they were and says why.
    QFile junk(dir.filePath(QStringLiteral("junk.zqe")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // The markup is well formed, but its FileExt is zqd, so the refusal depends on the content and
    // not on a parse error.
    junk.write("<ROOT><INFO><FileExt>zqd</FileExt></INFO></ROOT>");
    junk.close();
    // 9 differs from the 7 in the exported file and from the 20 in force, so finding it again
    // proves the page was left alone.
    Type(margin, QStringLiteral("9"));
    EXPECT_FALSE(form.ImportSettingsFile(junk.fileName()));
    ASSERT_FALSE(messages->shown.empty());
    EXPECT_EQ(messages->shown.back().text, u"帳票データではないため、読み込めません。");
    EXPECT_EQ(margin->value(), 9);
    EXPECT_EQ(GlobalSettings.ExcelMarginLeft, 20); // nothing in force before OK
}

TEST_F(FrmConfigTest, NoTextIsClippedOnAnyPage)
{
    form.Setup(-1);
    // boundedTo only ever shrinks: a form already smaller keeps its size.
    form.resize(form.size().boundedTo(QSize(1366, 740)));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    auto *pages = form.findChild<QTabWidget *>();
    // A widget cannot be made smaller than its minimum size, so a layout that needs more than the
    // screen shows up here in spite of the resize above.
    EXPECT_LE(form.width(), 1366);
    EXPECT_LE(form.height(), 768);
    for (int i = 0; i < pages->count(); ++i) {
        if (!pages->isTabVisible(i))
            continue;
        pages->setCurrentIndex(i);
        // The page gets its layout from pending events; before they are handled the widths read
        // below would not be the final ones.
        QApplication::processEvents();
        for (QWidget *w : pages->widget(i)->findChildren<QWidget *>()) {
            // Only labels, buttons and combo boxes that are really shown are measured. Controls
            // that the form hides have no useful width.
            if (!w->isVisible() ||
                !(qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w) ||
                  qobject_cast<QComboBox *>(w)))
                continue;
            // A combo box is as wide as its longest item.
            EXPECT_GE(w->width(), w->sizeHint().width())
                << pages->tabText(i).toStdString() << " " << w->objectName().toStdString();
        }
    }
}

} // namespace
