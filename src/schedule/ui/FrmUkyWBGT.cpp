// The non-working-day rate form.
#include "schedule/ui/FrmUkyWBGT.h"

#include "controls/ui/ControlsResources.h"
#include "controls/ui/FrmProgress.h"
#include "controls/ui/HelpMenu.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/LibText.h"
#include "foundation/MessageService.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQResource.h"
#include "foundation/ui/WindowUtil.h"
#include "schedule/model/HolidayLib.h"
#include "schedule/model/PeriodCalc.h"
#include "schedule/model/TaskTree.h"
#include "schedule/ui/CoDialogParts.h"
#include "schedule/ui/WeatherFolders.h"
#include "schedule/weather/XcoSheets.h"
#include "sheetgrid/Sheet.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"
#include "sheetgrid/ui/FolderPalette.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace zq {

namespace {

// Index into the arrays of three kept per cause: year boxes, spans, date labels, rate and day
// fields, and m_calc. Captions, object names and pointer tables are written in the same order, so
// a change here has to be made in all of them.
enum { kHoli = 0, kPrec = 1, kWbgt = 2 };

// Shown beside the rates that LoadConditions takes from the document; ComputeRates clears it once
// rates come from the weather data.
const QString kPrevious = QStringLiteral("(前回計算結果)");

// Gives the text of the rate fields. The unrounded numbers remain in m_rates and, after the
// transfer button, in m_calc.
QString Rounded2(Extended value)
{
    return FormatRoundValue(1, 2, 0, value, QStringLiteral("#0"), 2);
}

QString Whole(Extended value)
{
    return FormatRoundValue(1, 0, 0, value, QStringLiteral("#0"), 0);
}

QString Trimmed(const QString &text)
{
    return TrimChars(text, kBlanks);
}

QLineEdit *Edit(const char *name, int chars, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SetFieldChars(e, chars);
    SelectTextOnEntry(e);
    return e;
}

QSpinBox *UpDown(const char *name, int min, int max, QWidget *parent)
{
    auto *s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(min, max);
    s->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Typing changes nothing until the edit is left; stepping at once.
    s->setKeyboardTracking(false);
    return s;
}

// The list index is used directly as the Condition value: 0 for 以上, which includes the threshold,
// 1 for を超える, which excludes it. Reordering the texts would turn stored settings round.
QComboBox *ConditionBox(const char *name, QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems({QStringLiteral("以上"), QStringLiteral("を超える")});
    return c;
}

QLabel *Caption(const QString &text, QWidget *parent)
{
    return new QLabel(text, parent);
}

} // namespace

// Controls come first, then the settings are read and put into them, and the summary timer is made
// last. No weather data is read here; that waits for Setup.
TFrmUkyWBGT::TFrmUkyWBGT(QWidget *owner, const QString &iniFile, const TJpnYear_List *eras,
                         const QDate &today)
    : TFormEx(owner)
{
    setObjectName(QStringLiteral("FrmUkyWBGT"));
    setWindowTitle(QStringLiteral("工期設定における不稼働率算定"));
    SetScheduleWindowIcon(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    BuildControls();
    BuildMenus();
    // 740 pixels high and its frame do not fit every screen: the work area sets the limit then.
    int minHeight = 740;
    // A work area 768 pixels high gives 728, since 40 are kept for the frame; from 780 upwards the
    // 740 stands.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        minHeight = std::min(minHeight, screen->availableGeometry().height() - 40);
    // A larger font widens the condition groups beyond 800 pixels.
    setMinimumSize(std::max(800, layout()->minimumSize().width()), minHeight);
    resize(std::max(960, minimumWidth()), minHeight);
    ChoosePrecFolder = zq::ChoosePrecipitationFolder(this);
    // The qualifier picks the free function; inside the class the plain name means the member
    // being assigned.
    ChooseWbgtFolder = zq::ChooseWbgtFolder(this);

    // FormCreate.
    m_placementLoaded = LoadPlacement(RegRoot::CurrentUser, GetRegistryKey(), true);
    // A first position only: ShowModalOver centres the form on the editor when no placement was
    // loaded.
    if (!m_placementLoaded)
        CenterOnWorkArea();
    m_settings = std::make_unique<TXCO_INIObj>(iniFile);
    // Without a list from the caller the resource's list is used. If that is missing too, m_nendo
    // is not built and the year boxes stay empty.
    if (!eras && ZQResource())
        eras = &ZQResource()->JpnYearList();
    if (eras)
        m_nendo.Build(*eras, today.isValid() ? today : QDate::currentDate());
    m_prec.Threshold = m_settings->PrecThreshold;
    // Anything but 1 in the settings becomes 0, so the value fits the two entries of the condition
    // box.
    m_prec.Condition = quint8(m_settings->PrecCondition == 1 ? 1 : 0);
    m_wbgt.StartHour = m_settings->WbgtStartHour;
    m_wbgt.EndHour = m_settings->WbgtEndHour;
    m_wbgt.Threshold = m_settings->WbgtThreshold;
    m_wbgt.Condition = quint8(m_settings->WbgtCondition == 1 ? 1 : 0);
    const std::array<int, 3> years = {m_settings->HolidayYear, m_settings->PrecYear,
                                      m_settings->WbgtYear};
    const std::array<int, 3> spans = {m_settings->HolidayYears, m_settings->PrecYears,
                                      m_settings->WbgtYears};
    // Selects the stored year in each box. A year that is not in the list falls back to the first
    // entry, and an empty list leaves index -1, which ComputeAveragingPeriod reports as "#Err".
    for (int k = 0; k < 3; ++k) {
        QComboBox *box = CmbSNendo[size_t(k)];
        // The handlers are already connected. Unblocked, filling the box would run ReadSettings on
        // fields that are still empty, overwrite the thresholds just loaded, and start a timer
        // that does not exist yet.
        const QSignalBlocker block(box);
        int selected = 0;
        for (int i = 0; i < m_nendo.Count(); ++i) {
            box->addItem(m_nendo[i]->Caption, m_nendo[i]->Year);
            if (m_nendo[i]->Year == years[size_t(k)])
                selected = i;
        }
        box->setCurrentIndex(m_nendo.Count() > 0 ? selected : -1);
        const QSignalBlocker blockYears(EdtSYear[size_t(k)]);
        const int span = spans[size_t(k)];
        // A span outside 1 to 10 becomes 1, not the nearest limit: both 0 and 11 give 1.
        EdtSYear[size_t(k)]->setValue(span >= 1 && span <= 10 ? span : 1);
    }

    // Starting a running timer restarts it, so several changes less than half a second apart lead
    // to one summary.
    Req_UkySyukei = new QTimer(this);
    Req_UkySyukei->setSingleShot(true);
    Req_UkySyukei->setInterval(500);
}

TFrmUkyWBGT::~TFrmUkyWBGT()
{
    // FormDestroy: the settings object writes the INI file as it goes.
    StoreSettings();
    // The books are child widgets and outlive this class's members, so they are emptied while the
    // data and links of the form still exist.
    for (TDesignSpred *book : {Book_PREC, Book_WBGT, Book_SDAT})
        book->Clear();
    m_settings.reset();
}

// The signals are connected at the end, after the controls have their initial entries and ranges,
// so building them triggers no reading or judging.
void TFrmUkyWBGT::BuildControls()
{
    const TFormBars bars = AddFormBars(this);
    QVBoxLayout *layout = bars.Layout;
    ToolBar = bars.Tools;
    // Matches the unticked menu item that BuildMenus creates for it.
    ToolBar->hide();

    auto *top = new QWidget(this);
    auto *topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(8, 6, 8, 4);

    auto *conditions = new QVBoxLayout;
    auto *grpPrec = new QGroupBox(QStringLiteral("降水量"), top);
    auto *precLayout = new QGridLayout(grpPrec);
    EdtPrecLvl = Edit("EdtPrecLvl", 6, grpPrec);
    CmbPrecIF = ConditionBox("CmbPrecIF", grpPrec);
    precLayout->addWidget(Caption(QStringLiteral("降水量の日合計(mm)"), grpPrec), 0, 0);
    precLayout->addWidget(EdtPrecLvl, 0, 1);
    precLayout->addWidget(Caption(QStringLiteral("不稼働日とする条件"), grpPrec), 1, 0);
    precLayout->addWidget(CmbPrecIF, 1, 1);
    conditions->addWidget(grpPrec);
    auto *grpWbgt = new QGroupBox(QStringLiteral("暑さ指数(WBGT)"), top);
    auto *wbgtLayout = new QGridLayout(grpWbgt);
    EdtTimeS = UpDown("EdtTimeS", 1, 24, grpWbgt);
    EdtTimeE = UpDown("EdtTimeE", 1, 24, grpWbgt);
    EdtWbgtLvl = Edit("EdtWbgtLvl", 6, grpWbgt);
    CmbWbgtIF = ConditionBox("CmbWbgtIF", grpWbgt);
    wbgtLayout->addWidget(Caption(QStringLiteral("対象時間(開始)"), grpWbgt), 0, 0);
    wbgtLayout->addWidget(EdtTimeS, 0, 1);
    wbgtLayout->addWidget(Caption(QStringLiteral("対象時間(終了)"), grpWbgt), 1, 0);
    wbgtLayout->addWidget(EdtTimeE, 1, 1);
    wbgtLayout->addWidget(Caption(QStringLiteral("WBGT"), grpWbgt), 2, 0);
    wbgtLayout->addWidget(EdtWbgtLvl, 2, 1);
    wbgtLayout->addWidget(Caption(QStringLiteral("不稼働日とする条件"), grpWbgt), 3, 0);
    wbgtLayout->addWidget(CmbWbgtIF, 3, 1);
    conditions->addWidget(grpWbgt);
    conditions->addStretch(1);
    topLayout->addLayout(conditions);

    auto *grpUky = new QGroupBox(QStringLiteral("雨休率"), top);
    auto *ukyLayout = new QGridLayout(grpUky);
    EdtUkyHoli = Edit("EdtUkyHoli", 6, grpUky);
    EdtUkyPrec = Edit("EdtUkyPrec", 6, grpUky);
    EdtUkyWbgt = Edit("EdtUkyWbgt", 6, grpUky);
    EdtUkyValue = Edit("EdtUkyValue", 6, grpUky);
    LblUkyInfoHoli = new QLabel(grpUky);
    LblUkyInfoPrec = new QLabel(grpUky);
    LblUkyInfoWbgt = new QLabel(grpUky);
    const QStringList ukyCaptions = {QStringLiteral("休日"), QStringLiteral("降雨"),
                                     QStringLiteral("ＷＢＧＴ"), QStringLiteral("全体")};
    // The first three follow the cause order and have an info label; the fourth is the total and
    // has none. All four are display only, because their values are computed or loaded.
    const std::array<QLineEdit *, 4> ukyEdits = {EdtUkyHoli, EdtUkyPrec, EdtUkyWbgt, EdtUkyValue};
    const std::array<QLabel *, 3> ukyInfos = {LblUkyInfoHoli, LblUkyInfoPrec, LblUkyInfoWbgt};
    for (int i = 0; i < 4; ++i) {
        ukyLayout->addWidget(Caption(ukyCaptions[i], grpUky), i, 0);
        SetDisplayOnly(ukyEdits[size_t(i)], true);
        ukyLayout->addWidget(ukyEdits[size_t(i)], i, 1);
        if (i < 3)
            ukyLayout->addWidget(ukyInfos[size_t(i)], i, 2);
    }
    ukyLayout->setRowStretch(4, 1);
    topLayout->addWidget(grpUky);

    auto *ksj = new QVBoxLayout;
    GrpKSJkn = new QGroupBox(QStringLiteral("実働日数・作業不能日数"), top);
    GrpKSJkn->setObjectName(QStringLiteral("GrpKSJkn"));
    auto *ksjLayout = new QGridLayout(GrpKSJkn);
    EdtKSJDay = Edit("EdtKSJDay", 6, GrpKSJkn);
    ksjLayout->addWidget(Caption(QStringLiteral("実工事日数"), GrpKSJkn), 0, 0);
    ksjLayout->addWidget(EdtKSJDay, 0, 2);
    ksjLayout->addWidget(Caption(QStringLiteral("日間"), GrpKSJkn), 0, 3);
    const QStringList causes = {QStringLiteral("不能日数(休日)"), QStringLiteral("不能日数(降雨)"),
                                QStringLiteral("不能日数(WBGT)")};
    const char *rateNames[] = {"EdtKSFRateHoli", "EdtKSFRatePrec", "EdtKSFRateWbgt"};
    const char *dayNames[] = {"EdtKSFDayHoli", "EdtKSFDayPrec", "EdtKSFDayWbgt"};
    for (int k = 0; k < 3; ++k) {
        EdtKSFRate[size_t(k)] = Edit(rateNames[k], 6, GrpKSJkn);
        // The day fields have no handler of their own. What is typed there stays until the working
        // days or the rate of the same cause is left, which computes the field anew.
        EdtKSFDay[size_t(k)] = Edit(dayNames[k], 6, GrpKSJkn);
        ksjLayout->addWidget(Caption(causes[k], GrpKSJkn), k + 1, 0);
        ksjLayout->addWidget(EdtKSFRate[size_t(k)], k + 1, 1);
        ksjLayout->addWidget(EdtKSFDay[size_t(k)], k + 1, 2);
        ksjLayout->addWidget(Caption(QStringLiteral("日間"), GrpKSJkn), k + 1, 3);
    }
    ksj->addWidget(GrpKSJkn);
    BtnSetKSJkn = new QPushButton(QStringLiteral("↑ 実働日数・作業不能日数集計 ↑"), top);
    BtnSetKSJkn->setObjectName(QStringLiteral("BtnSetKSJkn"));
    BtnSetKSJkn->setIcon(ControlsIcon(QStringLiteral("recalculate")));
    // In a dialog an auto-default button reacts to Enter, while this form uses Enter to move to
    // the next field.
    BtnSetKSJkn->setAutoDefault(false);
    ksj->addWidget(BtnSetKSJkn);
    ksj->addStretch(1);
    topLayout->addLayout(ksj);
    topLayout->addStretch(1);
    layout->addWidget(top);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    // The import handlers select their page by number, 0 for precipitation and 1 for WBGT, so the
    // order of these tabs matters.
    PageControl->addTab(BuildDataPage(LblPREC_CityName, ChkErrPREC, Book_PREC, "Book_PREC"),
                        QStringLiteral("降水量"));
    PageControl->addTab(BuildDataPage(LblWBGT_CityName, ChkErrWBGT, Book_WBGT, "Book_WBGT"),
                        QStringLiteral("WBGT"));
    PageControl->addTab(BuildSummaryPage(), QStringLiteral("集計"));
    layout->addWidget(PageControl, 1);
    // The total row's own height, not the scroll area's least one; a sheet laid out on a
    // hidden page gets it once it has its size.
    Book_SDAT->FootGrid()->setMinimumHeight(1);
    // The update is put off to the next turn of the event loop, after the resize has finished.
    // Before BuildSheets there is no sheet, hence the test, and with the book as context a pending
    // call is dropped when the book is destroyed.
    connect(Book_SDAT, &TDesignSpred::OnResize, this, [this] {
        QTimer::singleShot(0, Book_SDAT, [this] {
            if (Book_SDAT->WorkGrid()->Sheet())
                Book_SDAT->UpdateGrids(4);
        });
    });
    StatusBar = new QStatusBar(this);
    layout->addWidget(StatusBar);

    // The input controls' events.
    connect(EdtPrecLvl, &QLineEdit::editingFinished, this, [this] {
        ReadSettings();
        JudgePrecipitation();
    });
    connect(CmbPrecIF, &QComboBox::currentIndexChanged, this, [this] {
        ReadSettings();
        JudgePrecipitation();
    });
    connect(EdtWbgtLvl, &QLineEdit::editingFinished, this, [this] {
        ReadSettings();
        JudgeWbgt();
    });
    connect(CmbWbgtIF, &QComboBox::currentIndexChanged, this, [this] {
        ReadSettings();
        JudgeWbgt();
    });
    for (QSpinBox *hour : {EdtTimeS, EdtTimeE})
        connect(hour, &QSpinBox::valueChanged, this, [this] {
            ReadSettings();
            JudgeWbgt();
        });
    // A new year or span changes the averaging period but not which days count as non-working, so
    // the data is not judged again and only the summary is requested.
    for (int k = 0; k < 3; ++k) {
        connect(EdtSYear[size_t(k)], &QSpinBox::valueChanged, this, [this] {
            ReadSettings();
            Req_UkySyukei->start();
        });
        connect(CmbSNendo[size_t(k)], &QComboBox::currentIndexChanged, this, [this] {
            ReadSettings();
            Req_UkySyukei->start();
        });
        connect(EdtKSFRate[size_t(k)], &QLineEdit::editingFinished, this,
                [this, k] { EdtKSFRateExit(k); });
    }
    connect(EdtKSJDay, &QLineEdit::editingFinished, this, &TFrmUkyWBGT::EdtKSJDayExit);
    connect(BtnSetKSJkn, &QPushButton::clicked, this, &TFrmUkyWBGT::BtnSetKSJknClick);
    // setChecked does not emit clicked, so the reset inside ShowPrecipitation does not call it a
    // second time.
    connect(ChkErrPREC, &QCheckBox::clicked, this, [this] { ShowPrecipitation(false); });
    connect(ChkErrWBGT, &QCheckBox::clicked, this, [this] { ShowWbgt(false); });
}

// Creates one page and hands its label, check box and book back through the reference parameters,
// which the caller passes as members.
QWidget *TFrmUkyWBGT::BuildDataPage(QLabel *&city, QCheckBox *&errors, TDesignSpred *&book,
                                    const char *bookName)
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    auto *head = new QHBoxLayout;
    city = new QLabel(page);
    errors = new QCheckBox(QStringLiteral("エラー行のみ"), page);
    head->addWidget(city, 1);
    head->addWidget(errors);
    layout->addLayout(head);
    book = new TDesignSpred(page);
    book->setObjectName(QString::fromLatin1(bookName));
    layout->addWidget(book, 1);
    return page;
}

QWidget *TFrmUkyWBGT::BuildSummaryPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    auto *periods = new QGridLayout;
    const QStringList causes = {QStringLiteral("休日"), QStringLiteral("降水量"),
                                QStringLiteral("ＷＢＧＴ")};
    const char *yearNames[] = {"EdtSYearHoli", "EdtSYearPrec", "EdtSYearWbgt"};
    const char *nendoNames[] = {"CmbSNendoHoli", "CmbSNendoPrec", "CmbSNendoWbgt"};
    const char *dateNames[] = {"LblSDateHoli", "LblSDatePrec", "LblSDateWbgt"};
    for (int k = 0; k < 3; ++k) {
        const auto i = size_t(k);
        EdtSYear[i] = UpDown(yearNames[k], 1, 10, page);
        CmbSNendo[i] = new QComboBox(page);
        CmbSNendo[i]->setObjectName(QString::fromLatin1(nendoNames[k]));
        LblSDate[i] = new QLabel(page);
        LblSDate[i]->setObjectName(QString::fromLatin1(dateNames[k]));
        periods->addWidget(Caption(causes[k], page), k, 0);
        periods->addWidget(Caption(QStringLiteral("過去"), page), k, 1);
        periods->addWidget(EdtSYear[i], k, 2);
        periods->addWidget(Caption(QStringLiteral("ヶ年平均"), page), k, 3);
        periods->addWidget(CmbSNendo[i], k, 4);
        periods->addWidget(LblSDate[i], k, 5);
    }
    // The empty seventh column takes the spare width and keeps the controls together at the left.
    periods->setColumnStretch(6, 1);
    layout->addLayout(periods);
    Book_SDAT = new TDesignSpred(page);
    Book_SDAT->setObjectName(QStringLiteral("Book_SDAT"));
    layout->addWidget(Book_SDAT, 1);
    return page;
}

// Has to run after BuildControls, since it uses the menu bar in the layout, ToolBar and StatusBar.
void TFrmUkyWBGT::BuildMenus()
{
    const auto action = [this](const QString &caption, const char *icon) {
        auto *a = new QAction(caption, this);
        a->setIcon(ControlsIcon(QString::fromLatin1(icon)));
        return a;
    };
    MICSV_GetPREC = action(QStringLiteral("降水量データの取得(&1)..."), "import");
    MICSV_GetWBGT = action(QStringLiteral("暑さ指数(WBGT)データの取得(&2)..."), "import");
    MIClose = action(QStringLiteral("閉じる(&C)"), "exit");
    MIToolBar = action(QStringLiteral("ツールバー(&T)"), "toolbar");
    MIStatusBar = action(QStringLiteral("ステータスバー(&B)"), "statusbar");
    MIToolBar->setCheckable(true);
    // Both states are set before the items are connected to the bars, so nothing is switched while
    // the menu is being built.
    MIToolBar->setChecked(false);
    MIStatusBar->setCheckable(true);
    MIStatusBar->setChecked(true);
    auto *bar = qobject_cast<QMenuBar *>(layout()->menuBar());
    QMenu *file = bar->addMenu(QStringLiteral("ファイル(&F)"));
    file->addActions({MICSV_GetPREC, MICSV_GetWBGT});
    file->addSeparator();
    file->addAction(MIClose);
    QMenu *view = bar->addMenu(QStringLiteral("表示(&V)"));
    view->addActions({MIToolBar, MIStatusBar});
    const THelpItems help = AddHelpMenu(bar, this, QString(), true);
    help.Topic->setText(QStringLiteral("トピックの検索(&C)"));
    auto *helpButton = new QAction(help.Topic->icon(), QStringLiteral("ヘルプ"), this);
    connect(helpButton, &QAction::triggered, help.Topic, &QAction::trigger);
    ToolBar->addAction(helpButton);
    connect(MICSV_GetPREC, &QAction::triggered, this, &TFrmUkyWBGT::MICSV_GetPRECClick);
    connect(MICSV_GetWBGT, &QAction::triggered, this, &TFrmUkyWBGT::MICSV_GetWBGTClick);
    connect(MIClose, &QAction::triggered, this, &QWidget::close);
    connect(MIToolBar, &QAction::toggled, ToolBar, &QWidget::setVisible);
    connect(MIStatusBar, &QAction::toggled, StatusBar, &QWidget::setVisible);
}

void TFrmUkyWBGT::BuildSheets()
{
    // Common setup of the three books; returns the work sheet for the caller to lay out. A total
    // row is requested for the summary alone, and it is reached through FootGrid.
    const auto start = [this](TDesignSpred &book, const QString &name, int cols, int headRows,
                              int totalRows) {
        book.Clear();
        SetDesignPalette(book);
        book.NewSheet(name, 0, cols, 15, 0, headRows, 0, totalRows);
        book.SetTabSheetVisible(false);
        book.SetInputMode(false, false);
        book.SetDesignMode(false);
        TDesignGrid &grid = *book.WorkGrid();
        grid.SetLsTyp(-1);
        grid.SetASelectAll(false);
        grid.SetAEnterCursor(CursorRight);
        connect(&book, &TDesignSpred::OnSetColor, this,
                [this](TDesignGrid *g, int col, int row, QColor &color, TColorState state) {
                    ColorCell(g, col, row, color, state == sFontColor);
                });
        connect(&book, &TDesignSpred::OnDrawCell, this,
                [this](TDesignGrid *g, QPainter *painter, int col, int row, const QRect &rect,
                       TGridDrawState) { DrawHeadingCell(g, *painter, col, row, rect); });
        // Zeroing the key, which is passed by reference, takes Enter away from the grid; the focus
        // goes to the next control instead.
        connect(&book, &TDesignSpred::OnKeyDown, this,
                [this](TDesignGrid *, int &key, TShiftState) {
                    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                        key = 0;
                        focusNextChild();
                    }
                });
        return grid.Sheet();
    };
    BuildPrecSheet(*start(*Book_PREC, QStringLiteral("降水量"), xcosheet::kPrecCols,
                          xcosheet::kPrecHeadRows, 0));
    BuildWbgtSheet(*start(*Book_WBGT, QStringLiteral("暑さ指数(WBGT)"), xcosheet::kWbgtCols,
                          xcosheet::kWbgtHeadRows, 0));
    TSheet *summary =
        start(*Book_SDAT, QStringLiteral("集計"), xcosheet::kSdatCols, xcosheet::kSdatHeadRows, 1);
    BuildSummarySheet(*summary, *Book_SDAT->FootGrid()->Sheet());
    FillSummarySheet(*summary, *Book_SDAT->FootGrid()->Sheet(), m_sdatLink);
    for (TDesignSpred *book : {Book_PREC, Book_WBGT, Book_SDAT})
        book->UpdateGrids(7);
}

// Maps a grid to its link data and returns false when there is nothing to colour. During a fill
// that is the answer for all grids, because the Items lists are being emptied and rebuilt and a
// repaint must not index into them. The total row's grid matches none of the cases either.
bool TFrmUkyWBGT::CellLook(TDesignGrid *grid, int col, int row, TXcoCellLook &look) const
{
    if (m_filling)
        return false;
    if (Book_PREC && grid == Book_PREC->WorkGrid())
        look = PrecCellLook(m_precLink, col, row);
    else if (Book_WBGT && grid == Book_WBGT->WorkGrid())
        look = WbgtCellLook(m_wbgtLink, col, row);
    else if (Book_SDAT && grid == Book_SDAT->WorkGrid())
        look = SummaryCellLook(m_sdatLink, col, row);
    else
        return false;
    return true;
}

// Applies to rows 1 up to the number of fixed rows, and there only to cells whose look has a
// background; other cells keep their normal drawing.
void TFrmUkyWBGT::DrawHeadingCell(TDesignGrid *grid, QPainter &painter, int col, int row,
                                  const QRect &rect)
{
    // Heading cells are drawn as buttons; a status that asks for a check gets its colour here.
    TXcoCellLook look;
    if (row < 1 || row > grid->Sheet()->GetFixedRows() || !CellLook(grid, col, row, look) ||
        !look.Back.isValid())
        return;
    painter.save();
    // Leaving one pixel free on each side keeps the button's edge visible.
    painter.fillRect(rect.adjusted(1, 1, -1, -1), look.Back);
    QFont f(QStringLiteral("ＭＳ ゴシック"));
    f.setPointSize(10);
    painter.setFont(f);
    painter.setPen(GridColors::WindowText);
    painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine,
                     grid->Sheet()->GetCell(col, row, 0)->DisplayText(0));
    painter.restore();
}

// Called separately for text and background. An explicit background wins over shading, and a
// colour for which the look has no entry is left as it came in.
void TFrmUkyWBGT::ColorCell(TDesignGrid *grid, int col, int row, QColor &color, bool font)
{
    TXcoCellLook look;
    if (!CellLook(grid, col, row, look))
        return;
    if (font) {
        if (look.Font.isValid())
            color = look.Font;
        return;
    }
    if (look.Back.isValid())
        color = look.Back;
    else if (look.Shade)
        color = ShadeColor(color);
}

// All pointers are kept, so their objects must outlive the form. Document may be null: the
// conditions are then neither loaded nor stored. The sheets must exist before the Show methods
// fill them.
void TFrmUkyWBGT::Setup(QWidget *Editor, const TCoScheduleMode &Mode, bool Editable,
                        const TCoHoliday_List *NonWorkDays, const TCoScheduleInfo *Info,
                        TXMLTag *Document)
{
    m_editor = Editor;
    m_mode = Mode;
    m_editable = Editable;
    m_nonWorkDays = NonWorkDays;
    m_info = Info;
    m_doc = Document;
    {
        TWaitCursor busy;
        BuildSheets();
        // Req_UkySyukeiTimer asks ValuesChanged before it sums, so this first snapshot is taken
        // before the weather folders are read.
        SnapshotValues();
        // Must precede ReadSettings below, which copies the fields back into m_prec and m_wbgt;
        // with the fields still empty the stored thresholds would be lost.
        ShowSettings();
        ReadPrecipitationFolder(*m_settings, m_prec, true, ChoosePrecFolder);
        ReadWbgtFolder(*m_settings, m_wbgt, true, ChooseWbgtFolder, StationsFileName());
        ReadSettings();
        ShowPrecipitation(true);
        ShowWbgt(true);
        // Puts the document's previous results into the rate fields. They stay until a summary
        // replaces them through ComputeRates.
        LoadConditions();
    }
    // The unique connection keeps a repeated Setup from running the summary handler twice per
    // timeout.
    connect(Req_UkySyukei, &QTimer::timeout, this, &TFrmUkyWBGT::Req_UkySyukeiTimer,
            Qt::UniqueConnection);
}

// The result is set by StoreConditions while the form closes, so it is read after ShowModalForm
// returns; the dialog code itself is not used.
int TFrmUkyWBGT::ShowModalOver(QWidget *Editor)
{
    if (!m_placementLoaded)
        CenterOnControl(Editor);
    ShowModalForm();
    return m_result;
}

void TFrmUkyWBGT::ShowSettings()
{
    // Without the blockers the first changed control would run ReadSettings, which would overwrite
    // the settings not yet shown with the old contents of the other fields.
    const QSignalBlocker b1(EdtPrecLvl), b2(CmbPrecIF), b3(EdtTimeS), b4(EdtTimeE), b5(EdtWbgtLvl),
        b6(CmbWbgtIF);
    EdtPrecLvl->setText(FloatToPlainStr(m_prec.Threshold));
    CmbPrecIF->setCurrentIndex(m_prec.Condition);
    // Hours outside the range are pulled to its ends, 0 to 1 and 30 to 24, and the next
    // ReadSettings takes the corrected value over.
    EdtTimeS->setValue(std::clamp(m_wbgt.StartHour, 1, 24));
    EdtTimeE->setValue(std::clamp(m_wbgt.EndHour, 1, 24));
    EdtWbgtLvl->setText(FloatToPlainStr(m_wbgt.Threshold));
    CmbWbgtIF->setCurrentIndex(m_wbgt.Condition);
    for (int k = 0; k < 3; ++k)
        ComputeAveragingPeriod(k);
}

// Takes over all input fields whichever one changed, and derives the three averaging periods anew.
// It judges nothing; the callers do that afterwards when needed.
void TFrmUkyWBGT::ReadSettings()
{
    const auto threshold = [](QLineEdit *edit) {
        // The parsed number is written back, so the field shows the value that is really used. The
        // signals are blocked meanwhile.
        const Extended value = StrToFloatSafe(edit->text());
        const QSignalBlocker block(edit);
        edit->setText(FloatToPlainStr(value));
        return value;
    };
    m_prec.Threshold = threshold(EdtPrecLvl);
    // An index of -1, meaning no selection, is stored as 0.
    m_prec.Condition = quint8(std::max(0, CmbPrecIF->currentIndex()));
    m_wbgt.Threshold = threshold(EdtWbgtLvl);
    m_wbgt.Condition = quint8(std::max(0, CmbWbgtIF->currentIndex()));
    // The up-down controls keep their values inside 1-24 and 1-10 themselves.
    m_wbgt.StartHour = EdtTimeS->value();
    m_wbgt.EndHour = EdtTimeE->value();
    for (int k = 0; k < 3; ++k)
        ComputeAveragingPeriod(k);
}

// Derives the first and last date of one cause's averaging period from its year box and span, and
// writes them into m_sdat, where Summarize finds them. With no year selected the label shows
// "#Err" and the dates in m_sdat stay as they were.
void TFrmUkyWBGT::ComputeAveragingPeriod(int Cause)
{
    QComboBox *box = CmbSNendo[size_t(Cause)];
    QLabel *label = LblSDate[size_t(Cause)];
    if (box->currentIndex() < 0) {
        label->setText(QStringLiteral("#Err"));
        return;
    }
    // Both tables are indexed by Cause and so must follow kHoli, kPrec, kWbgt.
    qint32 *from[] = {&m_sdat.HolidayFrom, &m_sdat.PrecFrom, &m_sdat.WbgtFrom};
    qint32 *to[] = {&m_sdat.HolidayTo, &m_sdat.PrecTo, &m_sdat.WbgtTo};
    AveragingPeriod(box->currentData().toInt(), EdtSYear[size_t(Cause)]->value(), *from[Cause],
                    *to[Cause]);
    label->setText(AveragingPeriodLabel(*from[Cause], *to[Cause]));
}

// Judges the loaded days again after a changed threshold or condition. The link holds pointers to
// the same items, so it is enough to refresh the judgement cells and repaint; the rows are not
// rebuilt. Without data there is nothing to judge and no summary is requested.
void TFrmUkyWBGT::JudgePrecipitation()
{
    if (m_prec.Count() == 0)
        return;
    zq::JudgePrecipitation(m_prec);
    RefreshPrecJudgement(*Book_PREC->WorkGrid()->Sheet(), m_precLink);
    Book_PREC->WorkGrid()->viewport()->update();
    Req_UkySyukei->start();
}

// The WBGT counterpart of JudgePrecipitation, also run when the hours change.
void TFrmUkyWBGT::JudgeWbgt()
{
    if (m_wbgt.Count() == 0)
        return;
    zq::JudgeWbgt(m_wbgt);
    RefreshWbgtJudgement(*Book_WBGT->WorkGrid()->Sheet(), m_wbgtLink);
    Book_WBGT->WorkGrid()->viewport()->update();
    Req_UkySyukei->start();
}

namespace {

// The progress window over a disabled form with the sheet's colours detached; all undone at
// the end, also on failure.
class TFillScope
{
public:
    // The focus widget is noted before the form is disabled, since disabling takes the focus away.
    // It is held in a QPointer in case the widget is gone by the end.
    TFillScope(QWidget *form, bool &filling, const QString &message)
        : m_form(form)
        , m_filling(filling)
        , m_focus(form->focusWidget())
    {
        m_progress.setWindowTitle(QStringLiteral("処理中"));
        m_progress.LblComment()->setText(message);
        m_progress.ShowProgress(form);
        m_form->setEnabled(false);
        m_filling = true;
    }
    ~TFillScope()
    {
        // The flag is cleared first so that repaints after this point get their colours again. The
        // form is enabled before the focus is set, because a disabled widget cannot take it.
        m_filling = false;
        m_form->setEnabled(true);
        m_progress.hide();
        // The progress window took the activation; the user goes on where he was.
        if (m_form->isVisible()) {
            m_form->activateWindow();
            if (m_focus)
                m_focus->setFocus();
        }
    }
    // A copy would undo everything a second time when destroyed.
    TFillScope(const TFillScope &) = delete;
    TFillScope &operator=(const TFillScope &) = delete;

private:
    QWidget *m_form;
    bool &m_filling;
    QPointer<QWidget> m_focus;
    TWaitCursor m_busy;
    TFrmProgress m_progress;
};

} // namespace

// Judges the data and rebuilds the sheet from it. With Reset, used for newly read data, the error
// filter is switched off and the cursor goes to the first data row; the check box passes false to
// keep both.
void TFrmUkyWBGT::ShowPrecipitation(bool Reset)
{
    {
        TFillScope scope(this, m_filling, QStringLiteral("降水量データを取得中"));
        zq::JudgePrecipitation(m_prec);
        if (Reset)
            ChkErrPREC->setChecked(false);
        // The cast copies the head part alone. The rows follow as pointers into m_prec, so the
        // link has to be rebuilt whenever m_prec is read anew.
        static_cast<TXCO_PRECHead &>(m_precLink) = m_prec;
        m_precLink.Items.clear();
        m_precLink.ErrorCount = 0;
        for (int i = 0; i < m_prec.Count(); ++i) {
            TXCO_PRECItem *item = m_prec[i];
            // Errors are counted over all items, before the filter: of 365 days with 3 errors the
            // filter lists 3 rows and otherwise 365, and ErrorCount is 3 both times.
            m_precLink.ErrorCount += item->Error ? 1 : 0;
            if (!ChkErrPREC->isChecked() || item->Error)
                m_precLink.Items.push_back(item);
        }
        TDesignGrid &grid = *Book_PREC->WorkGrid();
        FillPrecSheet(*grid.Sheet(), m_precLink);
        grid.UpdateCheckBoxes();
        Book_PREC->UpdateGrids(7);
        if (Reset)
            grid.GotoCell(1, grid.Sheet()->FirstDataRow());
    }
    LblPREC_CityName->setText(m_prec.Count() > 0
                                  ? QStringLiteral("地点：%1").arg(m_prec.StationName)
                                  : QStringLiteral("≪降水量データを取得してください。≫"));
    // Requested after the fill scope has ended, and not at all without data.
    if (m_prec.Count() > 0)
        Req_UkySyukei->start();
}

// Does for WBGT what ShowPrecipitation does for rain, with its own link, filter box and book; the
// rules for Reset and for rebuilding the pointers are the same.
void TFrmUkyWBGT::ShowWbgt(bool Reset)
{
    {
        TFillScope scope(this, m_filling, QStringLiteral("暑さ指数(WBGT)データを取得中"));
        zq::JudgeWbgt(m_wbgt);
        if (Reset)
            ChkErrWBGT->setChecked(false);
        static_cast<TXCO_WBGTHead &>(m_wbgtLink) = m_wbgt;
        m_wbgtLink.Items.clear();
        m_wbgtLink.ErrorCount = 0;
        for (int i = 0; i < m_wbgt.Count(); ++i) {
            TXCO_WBGTItem *item = m_wbgt[i];
            m_wbgtLink.ErrorCount += item->Error ? 1 : 0;
            if (!ChkErrWBGT->isChecked() || item->Error)
                m_wbgtLink.Items.push_back(item);
        }
        TDesignGrid &grid = *Book_WBGT->WorkGrid();
        FillWbgtSheet(*grid.Sheet(), m_wbgtLink);
        grid.UpdateCheckBoxes();
        Book_WBGT->UpdateGrids(7);
        if (Reset)
            grid.GotoCell(1, grid.Sheet()->FirstDataRow());
    }
    LblWBGT_CityName->setText(m_wbgt.Count() > 0
                                  ? QStringLiteral("地点：%1").arg(m_wbgt.StationName)
                                  : QStringLiteral("≪暑さ指数(WBGT)データを取得してください。≫"));
    if (m_wbgt.Count() > 0)
        Req_UkySyukei->start();
}

// Runs half a second after the last request. Nothing happens if a summary is already running or
// the values equal the last snapshot. The new snapshot follows the summary, so the next comparison
// is with what was just summed.
void TFrmUkyWBGT::Req_UkySyukeiTimer()
{
    Req_UkySyukei->stop();
    if (m_summarizing || !ValuesChanged())
        return;
    ReadSettings();
    Summarize();
    SnapshotValues();
}

void TFrmUkyWBGT::Summarize()
{
    m_summarizing = true;
    // The guard resets the flag on an exception too; left set, it would block all later summaries.
    const auto done = qScopeGuard([this] { m_summarizing = false; });
    {
        TFillScope scope(this, m_filling, QStringLiteral("気象データを集計中"));
        zq::Summarize(m_sdat, m_prec, m_wbgt, m_calendar);
        // As with the other links, the head is copied and the rows are pointers, here into m_sdat,
        // which zq::Summarize has just filled.
        static_cast<TXCO_SDATHead &>(m_sdatLink) = m_sdat;
        m_sdatLink.Items.clear();
        for (int i = 0; i < m_sdat.Count(); ++i)
            m_sdatLink.Items.push_back(m_sdat[i]);
        TDesignGrid &grid = *Book_SDAT->WorkGrid();
        FillSummarySheet(*grid.Sheet(), *Book_SDAT->FootGrid()->Sheet(), m_sdatLink);
        grid.UpdateCheckBoxes();
        Book_SDAT->UpdateGrids(7);
    }
    // Stands outside the block so that the form is enabled again before the rate fields are
    // updated.
    ComputeRates();
}

void TFrmUkyWBGT::ComputeRates()
{
    m_rates = zq::ComputeRates(m_sdat, EdtSYear[kHoli]->value(), EdtSYear[kPrec]->value(),
                               EdtSYear[kWbgt]->value());
    EdtUkyHoli->setText(Rounded2(m_rates.Holiday));
    EdtUkyPrec->setText(Rounded2(m_rates.Rain));
    EdtUkyWbgt->setText(Rounded2(m_rates.Wbgt));
    // The total adds the unrounded rates, so it can differ in the last place from the sum of the
    // fields: 28.574, 10.334 and 1.114 make 40.022, while 28.57, 10.33 and 1.11 make 40.01.
    EdtUkyValue->setText(Rounded2(m_rates.Holiday + m_rates.Rain + m_rates.Wbgt));
    for (QLabel *label : {LblUkyInfoHoli, LblUkyInfoPrec, LblUkyInfoWbgt})
        label->clear();
}

// Fills the fields from the document. m_loaded is kept because StoreConditions passes it along
// with the new values on closing. Without a document the method returns before touching any field
// or enabled state.
void TFrmUkyWBGT::LoadConditions()
{
    if (!m_doc)
        return;
    m_loaded = zq::LoadConditions(*m_doc, &m_calc);
    EdtKSJDay->setText(m_loaded.KSJDay.Text);
    Extended sum = 0;
    const std::array<QLineEdit *, 3> shown = {EdtUkyHoli, EdtUkyPrec, EdtUkyWbgt};
    for (size_t k = 0; k < 3; ++k) {
        EdtKSFRate[k]->setText(m_loaded.Rate[k].Text);
        EdtKSFDay[k]->setText(m_loaded.Days[k].Text);
        // A cause without stored text is shown blank, not as zero; its value still goes into the
        // sum.
        shown[k]->setText(m_calc[k].Text.isEmpty() ? QString() : Rounded2(m_calc[k].Value));
        sum += m_calc[k].Value;
    }
    EdtUkyValue->setText(Rounded2(sum));
    for (QLabel *label : {LblUkyInfoHoli, LblUkyInfoPrec, LblUkyInfoWbgt})
        label->setText(kPrevious);
    // When not editable, the weather pages still work, but the working-day fields and the transfer
    // button are locked.
    GrpKSJkn->setEnabled(m_editable);
    BtnSetKSJkn->setEnabled(m_editable);
}

// Counts the days from Earliest to Latest, both included, that have an entry in the non-work-day
// list; from the 1st to the 7th, seven days are looked up. A day counts once at most. Missing
// lists or an invalid date give 0.
int TFrmUkyWBGT::WorkingSpanNonWorkDays() const
{
    int count = 0;
    if (!m_nonWorkDays || !m_info)
        return 0;
    for (QDate d = m_info->Earliest; d.isValid() && m_info->Latest.isValid() && d <= m_info->Latest;
         d = d.addDays(1))
        count += m_nonWorkDays->FindForDate(d) ? 1 : 0;
    return count;
}

// Transfers the rates into the condition fields after a confirmation. The order matters:
// construction entry first, then the working days, then the rates, and last the non-work days,
// which are computed from the other two. The question differs when no summary exists, because the
// rates shown are then the previous ones.
void TFrmUkyWBGT::BtnSetKSJknClick()
{
    const QString question =
        m_sdat.Count() > 0
            ? QStringLiteral("不稼働率算定結果を工期設定条件に反映しますか？")
            : QStringLiteral("集計データが無いため、前回処理結果で工期設定の条件を初期化します。"
                             "\r\nよろしいですか？");
    if (Messages().Show(MsgKind::Confirm, MsgCaption(MsgKind::Confirm), question, MsgButtons::YesNo,
                        MsgAnswer::Yes) != MsgAnswer::Yes)
        return;
    // An unset callback or a false answer ends the transfer with all fields unchanged. It runs
    // before the document is read below, so values it stores there are the ones used.
    if (!ConstructionEntry || !ConstructionEntry(EdtUkyValue->text()))
        return;

    if (m_doc && m_info) {
        // A task that is not found counts as 0 days.
        const auto chainDays = [this](const QString &name) {
            TXMLNode *task = FindTaskNodes(*m_doc, name, 4, nullptr);
            return task ? StrToIntSafe(m_doc->ReadString(task, QStringLiteral("施工日数"))) : 0;
        };
        TXMLNode *mirror = m_doc->FindNode(m_doc->FindRoot(), {sched::kMirrorBlock});
        // The rate comes from the document's mirror block, not from the field on this form.
        const Extended rate = StrToFloatSafe(m_doc->ReadString(mirror, QStringLiteral("雨休率")));
        EdtKSJDay->setText(WorkingDaysText(m_info->PlannedDays, chainDays(sched::kPreparation),
                                           chainDays(sched::kCleanup), WorkingSpanNonWorkDays(),
                                           rate));
    }
    const std::array<QLineEdit *, 3> shown = {EdtUkyHoli, EdtUkyPrec, EdtUkyWbgt};
    for (size_t k = 0; k < 3; ++k) {
        // The trimmed text goes to the rate field and, with its parsed number, to m_calc. When
        // data exists, the number is then replaced by the unrounded one: text 28.57 can stand
        // beside value 28.574.
        const QString text = Trimmed(shown[k]->text());
        m_calc[k] = {text, StrToFloatSafe(text)};
        EdtKSFRate[k]->setText(RateFieldText(text));
    }
    // The unrounded rates where their data is there; else the value shown stays.
    if (m_sdat.Count() > 0)
        m_calc[kHoli].Value = m_rates.Holiday;
    if (m_prec.Count() > 0)
        m_calc[kPrec].Value = m_rates.Rain;
    if (m_wbgt.Count() > 0)
        m_calc[kWbgt].Value = m_rates.Wbgt;
    for (int k = 0; k < 3; ++k)
        UpdateNonWorkDays(k);
}

// The present day text is handed in as well, so NonWorkDaysText has the old value at hand besides
// the two it computes from.
void TFrmUkyWBGT::UpdateNonWorkDays(int Cause)
{
    const auto i = size_t(Cause);
    EdtKSFDay[i]->setText(
        NonWorkDaysText(EdtKSJDay->text(), EdtKSFRate[i]->text(), EdtKSFDay[i]->text()));
}

// An emptied field stays empty and does not become "0"; other input is rewritten as a whole
// number. All three causes depend on this field, so all three are updated.
void TFrmUkyWBGT::EdtKSJDayExit()
{
    const QString text = Trimmed(EdtKSJDay->text());
    EdtKSJDay->setText(text.isEmpty() ? QString() : Whole(StrToFloatSafe(text)));
    for (int k = 0; k < 3; ++k)
        UpdateNonWorkDays(k);
}

// A rate affects its own cause alone, so the other day fields keep their contents, including typed
// ones.
void TFrmUkyWBGT::EdtKSFRateExit(int Cause)
{
    QLineEdit *edit = EdtKSFRate[size_t(Cause)];
    edit->setText(RateFieldText(edit->text()));
    UpdateNonWorkDays(Cause);
}

// If the folder read returns false, sheet, settings and page stay as they are. Otherwise
// ReadSettings runs before ShowPrecipitation, so the new data is judged by the values now in the
// fields.
void TFrmUkyWBGT::MICSV_GetPRECClick()
{
    if (!ReadPrecipitationFolder(*m_settings, m_prec, false, ChoosePrecFolder))
        return;
    ReadSettings();
    ShowPrecipitation(true);
    PageControl->setCurrentIndex(0);
}

// Follows the same order as the precipitation import and then shows the WBGT page.
void TFrmUkyWBGT::MICSV_GetWBGTClick()
{
    if (!ReadWbgtFolder(*m_settings, m_wbgt, false, ChooseWbgtFolder, StationsFileName()))
        return;
    ReadSettings();
    ShowWbgt(true);
    PageControl->setCurrentIndex(1);
}

// Works once per form: m_stored is set first and makes later calls return. The rates are stored as
// the field's text together with the number in m_calc, which may have more decimals.
void TFrmUkyWBGT::StoreConditions()
{
    if (m_stored)
        return;
    m_stored = true;
    if (m_doc) {
        TFieldData data;
        data.KSJDay.Text = EdtKSJDay->text();
        for (size_t k = 0; k < 3; ++k) {
            data.Rate[k] = {EdtKSFRate[k]->text(), m_calc[k].Value};
            data.Days[k].Text = EdtKSFDay[k]->text();
        }
        m_result = zq::StoreConditions(*m_doc, data, m_loaded, &m_calc);
    }
    // Kept in the settings even when there is no document.
    m_settings->RainRate = EdtUkyValue->text();
}

// Called from the destructor while the controls still exist, since it reads the year boxes and
// spans.
void TFrmUkyWBGT::StoreSettings()
{
    if (!m_settings)
        return;
    TXCO_INIObj &s = *m_settings;
    // Stores the year itself, not the list position, which shifts as years are added. No selection
    // gives 0; a year not in the list makes the constructor choose the first entry.
    const auto year = [this](int k) {
        QComboBox *box = CmbSNendo[size_t(k)];
        return box->currentIndex() >= 0 ? box->currentData().toInt() : 0;
    };
    s.HolidayYear = year(kHoli);
    s.PrecYear = year(kPrec);
    s.WbgtYear = year(kWbgt);
    s.HolidayYears = EdtSYear[kHoli]->value();
    s.PrecYears = EdtSYear[kPrec]->value();
    s.WbgtYears = EdtSYear[kWbgt]->value();
    // Thresholds, conditions and hours come from the values last taken over by ReadSettings, not
    // from the fields.
    s.PrecThreshold = m_prec.Threshold;
    s.PrecCondition = m_prec.Condition;
    s.WbgtThreshold = m_wbgt.Threshold;
    s.WbgtCondition = m_wbgt.Condition;
    s.WbgtStartHour = m_wbgt.StartHour;
    s.WbgtEndHour = m_wbgt.EndHour;
}

// Saves the placement before StoreConditions, which sets the flag tested here, so a second call
// during the same closing does nothing.
void TFrmUkyWBGT::FormClose()
{
    if (m_stored)
        return;
    SavePlacement(RegRoot::CurrentUser, GetRegistryKey());
    StoreConditions();
}

// Closing by the window button can pass through here and through done() as well; FormClose allows
// for both.
void TFrmUkyWBGT::closeEvent(QCloseEvent *event)
{
    FormClose();
    TFormEx::closeEvent(event);
}

void TFrmUkyWBGT::done(int result)
{
    FormClose();
    TFormEx::done(result);
}

void TFrmUkyWBGT::keyPressEvent(QKeyEvent *event)
{
    // Enter that moved the focus must not reach the base class, where a dialog could take it as
    // its default button.
    if (FocusNextOnEnter(event))
        return;
    TFormEx::keyPressEvent(event);
}

} // namespace zq
