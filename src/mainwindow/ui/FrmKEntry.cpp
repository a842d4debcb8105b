/*
 * Lets the user fill in a design's header data for one of four actions: creating, changing, saving
 * as or importing it. Setup makes a TKEntry for the action, loads or clears it and fills the
 * widgets, so it has to run before the form is shown or OK pressed. Edits go back through
 * ReadFields, and the entry computes periods and stores the design, while this form reports its
 * errors and sets m_result. The combo boxes hold captions only: the matching codes stand in lists
 * at the same index, so a box and its codes are refilled together. While m_showing is set, filling
 * the class box does not count as a choice.
 */
#include "mainwindow/ui/FrmKEntry.h"

#include "controls/ui/ControlsResources.h"
#include "controls/ui/FrmCalendar.h"
#include "database/DbZQ.h"
#include "database/DesignClass.h"
#include "database/MasterLookups.h"
#include "foundation/Clock.h"
#include "foundation/Colors.h"
#include "foundation/DateUtil.h"
#include "foundation/ErrorLog.h"
#include "foundation/Labels.h"
#include "foundation/MessageService.h"
#include "foundation/RecentFiles.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ui/FittingScrollArea.h"
#include "foundation/ui/InputState.h"
#include "mainwindow/MainFormRules.h"
#include "mainwindow/SSlctREJ.h"
#include "mainwindow/SSlctREN.h"
#include "mainwindow/ui/FrmSSlctREJ.h"
#include "mainwindow/ui/FrmSSlctREN.h"
#include "mainwindow/ui/FrmTreeCompose.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace zq {

namespace {

constexpr int kLabelWidth = 96;
// LoadRecentHachu may hand back a longer list; Setup cuts it to this length before filling the
// combo box.
constexpr int kMaxRecentHachu = 10;

QLabel *RowLabel(const QString &text)
{
    auto *label = new QLabel(text);
    // Captions line up, and a larger font widens them instead of cutting them off.
    label->setMinimumWidth(std::max(kLabelWidth, label->sizeHint().width()));
    return label;
}

// A null caption gives a row without a label, while an empty but non-null one still gets its
// column. The stretch at the end keeps the widgets to the left. The row widget is returned so that
// a caller can hide caption and fields in one go, as ArrangeRows does with the code, period and
// district rows.
QWidget *Row(QVBoxLayout *into, const QString &caption, std::initializer_list<QWidget *> widgets)
{
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    if (!caption.isNull())
        h->addWidget(RowLabel(caption));
    for (QWidget *w : widgets)
        h->addWidget(w);
    h->addStretch(1);
    into->addWidget(row);
    return row;
}

QLabel *Mark(const QString &text)
{
    return new QLabel(text);
}

// A date box reformats its text on leaving and on Enter; no date empties it.
QString NormalDate(const QString &text)
{
    return YmdToDateEdit(DateEditToYmd(text));
}

// A period date is reformatted when it reads as a date; other text stays as typed, for OK to
// refuse with a word instead of storing the period without it.
QString PeriodDate(const QString &text)
{
    // An empty result means the text is not a date. Unlike NormalDate, which would empty the box
    // here, the typed text is handed back unchanged.
    const QString ymd = DateEditToYmd(text);
    return ymd.isEmpty() ? text : YmdToDateEdit(ymd);
}

// Fields the user must fill show the user's input colour.
void InputColour(QWidget *w)
{
    // Only the Base colour of the widget's own palette is replaced, so its text and selection
    // colours stay as they were.
    QPalette p = w->palette();
    p.setColor(QPalette::Base, ToQColor(GetColorInfoBack(false)));
    w->setPalette(p);
}

// The master sets whose designs have main works only.
bool NationalMasterSet(const QString &caption)
{
    // Captions are compared whole, full-width letters and brackets included. A caption that
    // differs in one character counts as not national, and the incidental works page is then
    // offered for it.
    static const QStringList names = {QStringLiteral("国土交通省"),
                                      QStringLiteral("ＵＲ都市機構"),
                                      QStringLiteral("農林省"),
                                      QStringLiteral("道路公団"),
                                      QStringLiteral("国土交通省(積上型積算方式)"),
                                      QStringLiteral("国土交通省(ユニットプライス型積算方式)")};
    return names.contains(caption);
}

// These lists only show the composition: no selection and no focus, so Tab passes over them. They
// are at least three text lines high plus 8 pixels for the frame, and 14 full-width characters
// wide.
QListWidget *CompositionList(const QFontMetrics &fm)
{
    auto *list = new QListWidget;
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setFocusPolicy(Qt::NoFocus);
    list->setMinimumHeight(fm.lineSpacing() * 3 + 8);
    list->setMinimumWidth(fm.horizontalAdvance(QString(14, QChar(0x3000))));
    return list;
}

// The layout has no parent yet; the caller's addLayout takes it over, and with it the label and
// the list. The list has the stretch, so spare height goes to it and not to the caption.
QVBoxLayout *Captioned(const QString &caption, QWidget *w)
{
    auto *v = new QVBoxLayout;
    v->setSpacing(0);
    auto *label = new QLabel(caption);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Raised);
    v->addWidget(label);
    v->addWidget(w, 1);
    return v;
}

} // namespace

// Only the widgets are made here. m_entry stays null until Setup, which is why SystemKubnChange
// tests for it.
TFrmKEntry::TFrmKEntry(TDbZQ &db, QWidget *owner)
    : TEntryDialog(owner)
    , m_db(db)
{
    setObjectName(QStringLiteral("FrmKEntry"));
    BuildControls();
    // Ends an automatic run that left the form open. showEvent starts it after hiding the window,
    // and 200 ms later the form closes with the outcome held in m_result.
    ExitTimer = new QTimer(this);
    ExitTimer->setSingleShot(true);
    ExitTimer->setInterval(200);
    connect(ExitTimer, &QTimer::timeout, this, [this] { done(m_result ? Accepted : Rejected); });
}

TFrmKEntry::~TFrmKEntry()
{
    // Closing the form moves the focus out of a box, whose handlers read the entry: they are
    // cut off before the entry goes.
    for (QLineEdit *edit : findChildren<QLineEdit *>())
        disconnect(edit, nullptr, this, nullptr);
}

// The name does three jobs: it is the object name, the key for the byte limit, and what RunOk
// looks up when a failed check names the field to focus. Renaming a box therefore changes its
// limit and its error focus too.
QLineEdit *TFrmKEntry::AddEdit(const QString &name, bool rightAligned)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(name);
    if (rightAligned)
        edit->setAlignment(Qt::AlignRight);
    // A limit of zero or less means no limit and no width of its own. Otherwise a limit of 10
    // gives a fixed box of 12 digits plus 16 pixels, 40 gives a minimum of 40 digits, and 200 is
    // held to a minimum of 60 so that one long text does not stretch the form.
    const int limit = KEntryByteLimit(name);
    if (limit > 0) {
        const int digit = fontMetrics().horizontalAdvance(QLatin1Char('0'));
        // Short numbers and dates get boxes of their own size, texts room to grow.
        if (limit <= 10)
            edit->setFixedWidth(digit * (limit + 2) + 16);
        else
            edit->setMinimumWidth(digit * std::min(limit, 60) + 16);
        // Typing stops at the limit; a paste that would not fit is cut there with a word.
        connect(edit, &QLineEdit::textEdited, this, [edit, name, limit](const QString &text) {
            ClipEditBytes(edit, limit, text, KEntryTooLongMessage(name));
        });
    }
    // The filter gives the boxes their Enter key handling and notes the date or selects the text
    // when some of them get the focus.
    edit->installEventFilter(this);
    return edit;
}

// The field pointer is copied into the click handler, so the edit box must exist before its button
// is made. The button takes no focus: a click leaves the cursor where it was and does not fire
// editingFinished, so CalendarClick has to reformat the text and run the exit handlers itself.
QPushButton *TFrmKEntry::CalendarButton(const QString &name, QLineEdit *field)
{
    auto *b = new QPushButton(ControlsIcon(QStringLiteral("calendar")), QString());
    b->setObjectName(name);
    b->setToolTip(QStringLiteral("カレンダー"));
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    connect(b, &QPushButton::clicked, this, [this, field] { CalendarClick(field); });
    return b;
}

void TFrmKEntry::BuildControls()
{
    // The fields scroll on a screen too small for them; the buttons stay below.
    auto *body = new QWidget;
    auto *fields = new QVBoxLayout(body);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->addWidget(BuildTop());
    m_cover = BuildCover();
    fields->addWidget(m_cover);
    m_quotation = BuildQuotation();
    fields->addWidget(m_quotation);
    m_composition = BuildComposition();
    // The composition panel alone has a stretch, so it takes the spare height when the form is
    // made taller.
    fields->addWidget(m_composition, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new TFittingScrollArea(body, this), 1);
    layout->addLayout(ButtonRow(QIcon(), QString()));
}

QWidget *TFrmKEntry::BuildTop()
{
    auto *top = new QFrame;
    auto *rows = new QVBoxLayout(top);
    rows->setContentsMargins(4, 4, 4, 4);

    SystemKubn = new QComboBox;
    SystemKubn->setObjectName(QStringLiteral("SystemKubn"));
    SystemKubn->setMinimumWidth(320);
    SystemKubnDisp = new QLineEdit;
    SystemKubnDisp->setObjectName(QStringLiteral("SystemKubnDisp"));
    SystemKubnDisp->setMinimumWidth(320);
    // For a design that already exists the class is shown in this locked box; ArrangeRows swaps it
    // with the combo box according to the action.
    SetEditInputState(SystemKubnDisp, false);
    BtnSetGyomukubn =
        new QPushButton(ControlsIcon(QStringLiteral("settings")), QStringLiteral("業務選択"));
    BtnSetGyomukubn->setObjectName(QStringLiteral("BtnSetGyomukubn"));
    BtnSetGyomukubn->setAutoDefault(false);
    Row(rows, QStringLiteral("体系区分"), {SystemKubn, SystemKubnDisp, BtnSetGyomukubn});
    // The signal also comes when the list is cleared, filled or set by code. Without the m_showing
    // test, opening an existing design would run SystemKubnChange and throw away its loaded
    // composition and date.
    connect(SystemKubn, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_showing)
            SystemKubnChange();
    });
    connect(BtnSetGyomukubn, &QPushButton::clicked, this, &TFrmKEntry::BtnSetGyomukubnClick);

    KojiCode = AddEdit(QStringLiteral("KojiCode"));
    KojiCode->setAttribute(Qt::WA_InputMethodEnabled, false);
    connect(KojiCode, &QLineEdit::textEdited, this, [this](const QString &text) {
        // setText moves the cursor to the end, so the position is put back, or typing in the
        // middle of a code would jump after each letter. setText does not emit textEdited, so this
        // handler does not call itself.
        const int pos = KojiCode->cursorPosition();
        KojiCode->setText(text.toUpper());
        KojiCode->setCursorPosition(pos);
    });
    m_codeRow = Row(rows, QStringLiteral("コ　ー　ド"), {KojiCode});
    EdtKojiName = AddEdit(QStringLiteral("EdtKojiName"));
    Row(rows, QStringLiteral("名　　　称"), {EdtKojiName});
    KojiTisaki = AddEdit(QStringLiteral("KojiTisaki"));
    Row(rows, QStringLiteral("地　先　名"), {KojiTisaki});

    KojiKoki = AddEdit(QStringLiteral("KojiKoki"), true);
    KojiKokiSt = AddEdit(QStringLiteral("KojiKokiSt"));
    KojiKokiEnd1 = AddEdit(QStringLiteral("KojiKokiEnd1"));
    KojiKokiEnd2 = AddEdit(QStringLiteral("KojiKokiEnd2"));
    BtnCalKojiKokiSt = CalendarButton(QStringLiteral("BtnCalKojiKokiSt"), KojiKokiSt);
    BtnCalKojiKokiEnd1 = CalendarButton(QStringLiteral("BtnCalKojiKokiEnd1"), KojiKokiEnd1);
    BtnCalKojiKokiEnd2 = CalendarButton(QStringLiteral("BtnCalKojiKokiEnd2"), KojiKokiEnd2);
    m_end2Mark = Mark(QStringLiteral("～"));
    // The second end date, its button and its mark belong to designs with revisions; ShowFields
    // shows or hides them. The row as a whole is hidden for a new design.
    m_kokiRow = Row(rows, QStringLiteral("工　　　 期"),
                    {KojiKoki, Mark(QStringLiteral("日")), KojiKokiSt, BtnCalKojiKokiSt,
                     Mark(QStringLiteral("～")), KojiKokiEnd1, BtnCalKojiKokiEnd1, m_end2Mark,
                     KojiKokiEnd2, BtnCalKojiKokiEnd2});
    // textEdited comes from typing only, so the setText calls in KojiKokiChange and KojiDateExit
    // can write the day count back without starting the calculation again.
    connect(KojiKoki, &QLineEdit::textEdited, this, [this] { KojiKokiChange(); });
    for (QLineEdit *date : {KojiKokiSt, KojiKokiEnd1, KojiKokiEnd2})
        connect(date, &QLineEdit::editingFinished, this, [this] { KojiDateExit(); });

    KojiYMD = AddEdit(QStringLiteral("KojiYMD"));
    connect(KojiYMD, &QLineEdit::editingFinished, this, [this] { KojiYMDExit(); });
    BtnCalKojiYMD = CalendarButton(QStringLiteral("BtnCalKojiYMD"), KojiYMD);
    Row(rows, QStringLiteral("適用年月日"), {KojiYMD, BtnCalKojiYMD});

    CmbSekoKenName = new QComboBox;
    CmbSekoKenName->setObjectName(QStringLiteral("CmbSekoKenName"));
    CmbSekoKenName->setMinimumWidth(180);
    CmbSekoChikuName = new QComboBox;
    CmbSekoChikuName->setObjectName(QStringLiteral("CmbSekoChikuName"));
    CmbSekoChikuName->setMinimumWidth(220);
    m_districtRow = Row(rows, QStringLiteral("施工地区"), {CmbSekoKenName, CmbSekoChikuName});
    // There is no m_showing test here; code that refills this box blocks its signals instead, so
    // the handler runs for a prefecture the user picked.
    connect(CmbSekoKenName, &QComboBox::currentIndexChanged, this,
            [this] { CmbSekoKenNameChange(); });
    return top;
}

QWidget *TFrmKEntry::BuildCover()
{
    auto *panel = new QFrame;
    panel->setObjectName(QStringLiteral("PnlKagami"));
    auto *cover = new QVBoxLayout(panel);
    cover->setContentsMargins(4, 4, 4, 4);
    KojiHachu = new QComboBox;
    KojiHachu->setObjectName(QStringLiteral("KojiHachu"));
    KojiHachu->setEditable(true);
    KojiHachu->setMinimumWidth(260);
    // A typed office name stays in the edit line and is not added to the list when Enter is
    // pressed.
    KojiHachu->setInsertPolicy(QComboBox::NoInsert);
    Row(cover, QStringLiteral("事務所名"), {KojiHachu});
    KojiKeiyaku = AddEdit(QStringLiteral("KojiKeiyaku"));
    Row(cover, QStringLiteral("契約区分"), {KojiKeiyaku});
    KojiKosy = AddEdit(QStringLiteral("KojiKosy"));
    Row(cover, QStringLiteral("主　工　種"), {KojiKosy});
    KojiVolume = AddEdit(QStringLiteral("KojiVolume"), true);
    connect(KojiVolume, &QLineEdit::editingFinished, this,
            [this] { KojiVolume->setText(KEntryVolumeText(KojiVolume->text())); });
    Row(cover, QStringLiteral("仕　事　量"), {KojiVolume});
    KojiAttr = AddEdit(QStringLiteral("KojiAttr"));
    Row(cover, QStringLiteral("現場条件"), {KojiAttr});
    KojiTekiyo = new QPlainTextEdit;
    KojiTekiyo->setObjectName(QStringLiteral("KojiTekiyo"));
    KojiTekiyo->setFixedHeight(fontMetrics().lineSpacing() * 3 + 12);
    KojiTekiyo->setMinimumWidth(480);
    // Tab leaves the box instead of putting a tab character into the text, so the keyboard path
    // through the form does not end here.
    KojiTekiyo->setTabChangesFocus(true);
    KojiTekiyo->installEventFilter(this);
    Row(cover, QStringLiteral("摘　　　要"), {KojiTekiyo});
    return panel;
}

QWidget *TFrmKEntry::BuildQuotation()
{
    auto *panel = new QFrame;
    panel->setObjectName(QStringLiteral("PnlQZQMode"));
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(4, 4, 4, 4);
    int row = 0;
    // Makes one box and stores it in the member passed by reference. The column counts caption and
    // field pairs: column 0 uses grid columns 0 and 1, column 1 uses 2 and 3. The row is captured
    // by reference, so raising it between calls moves on to the next line.
    auto add = [&](const QString &caption, QLineEdit *&edit, const QString &name, int column,
                   QWidget *extra = nullptr) {
        edit = AddEdit(name);
        grid->addWidget(RowLabel(caption), row, column * 2);
        auto *h = new QHBoxLayout;
        h->addWidget(edit);
        if (extra)
            h->addWidget(extra);
        h->addStretch(1);
        grid->addLayout(h, row, column * 2 + 1);
    };
    add(QStringLiteral("工事等番号"), EdtQZKojiBangou, QStringLiteral("EdtQZKojiBangou"), 0);
    // This pair is laid out by hand because the calendar button needs the finished box, while add
    // would create the box only after its arguments had been made.
    EdtQZHakkouBi = AddEdit(QStringLiteral("EdtQZHakkouBi"));
    BtnQZHakkouBi = CalendarButton(QStringLiteral("BtnQZHakkouBi"), EdtQZHakkouBi);
    grid->addWidget(RowLabel(QStringLiteral("見積書発行日")), row, 2);
    {
        auto *h = new QHBoxLayout;
        h->addWidget(EdtQZHakkouBi);
        h->addWidget(BtnQZHakkouBi);
        h->addStretch(1);
        grid->addLayout(h, row, 3);
    }
    connect(EdtQZHakkouBi, &QLineEdit::editingFinished, this,
            [this] { EdtQZHakkouBi->setText(NormalDate(EdtQZHakkouBi->text())); });
    ++row;
    add(QStringLiteral("宛先（社名）"), EdtQZAteSyaName, QStringLiteral("EdtQZAteSyaName"), 0);
    add(QStringLiteral("宛先（代表）"), EdtQZAteDaiName, QStringLiteral("EdtQZAteDaiName"), 1);
    ++row;
    add(QStringLiteral("会社名"), EdtQZKaisyaName, QStringLiteral("EdtQZKaisyaName"), 0);
    add(QStringLiteral("会社住所"), EdtQZKaisyaJyusyo, QStringLiteral("EdtQZKaisyaJyusyo"), 1);
    ++row;
    add(QStringLiteral("代表役職名"), EdtQZDaiHyoYakuName, QStringLiteral("EdtQZDaiHyoYakuName"),
        0);
    add(QStringLiteral("代表氏名"), EdtQZDaiHyoShimei, QStringLiteral("EdtQZDaiHyoShimei"), 1);
    ++row;
    ChkQZDairiPut = new QCheckBox(QStringLiteral("代理人出力しない"));
    ChkQZDairiPut->setObjectName(QStringLiteral("ChkQZDairiPut"));
    grid->addWidget(ChkQZDairiPut, row, 1);
    ++row;
    add(QStringLiteral("代理人役職名"), EdtQZDairiName, QStringLiteral("EdtQZDairiName"), 0);
    add(QStringLiteral("代理人氏名"), EdtQZDairiShimei, QStringLiteral("EdtQZDairiShimei"), 1);
    ++row;
    ChkQZDefault = new QCheckBox(QStringLiteral("デフォルトとして使用する"));
    ChkQZDefault->setObjectName(QStringLiteral("ChkQZDefault"));
    grid->addWidget(ChkQZDefault, row, 1);
    grid->setColumnStretch(3, 1);
    return panel;
}

QWidget *TFrmKEntry::BuildComposition()
{
    auto *panel = new QFrame;
    panel->setObjectName(QStringLiteral("PnlClient"));
    auto *v = new QVBoxLayout(panel);
    v->setContentsMargins(4, 4, 4, 4);
    BtnSlct = new QPushButton(ControlsIcon(QStringLiteral("tree-folder")),
                              QStringLiteral("事業区分・工事区分選択"));
    BtnSlct->setObjectName(QStringLiteral("BtnSlct"));
    BtnSlct->setAutoDefault(false);
    connect(BtnSlct, &QPushButton::clicked, this, &TFrmKEntry::BtnSlctClick);
    auto *h = new QHBoxLayout;
    h->addWidget(BtnSlct);
    h->addStretch(1);
    v->addLayout(h);
    PgcSlct = new QTabWidget;
    PgcSlct->setObjectName(QStringLiteral("PgcSlct"));
    const QFontMetrics fm = fontMetrics();
    // Pages 0 and 1 show main and incidental works. Each has two lists read side by side: row n on
    // the left names the business class of the work class in row n on the right.
    for (int kind = 0; kind < 2; ++kind) {
        auto *page = new QWidget;
        auto *grid = new QHBoxLayout(page);
        LBRakuTrLvlI[size_t(kind)] = CompositionList(fm);
        LBRakuTrLvlU[size_t(kind)] = CompositionList(fm);
        grid->addLayout(Captioned(QStringLiteral("事業区分"), LBRakuTrLvlI[size_t(kind)]), 1);
        grid->addLayout(Captioned(QStringLiteral("工事区分"), LBRakuTrLvlU[size_t(kind)]), 1);
        m_pages[size_t(kind)] = page;
        PgcSlct->addTab(page,
                        kind == 0 ? QStringLiteral(" 本工事 ") : QStringLiteral(" 附帯工事 "));
    }
    static const char *const captions[] = {"本工事", "附帯工事", "補償工事"};
    for (int works = 0; works < 3; ++works) {
        auto *page = new QWidget;
        auto *grid = new QHBoxLayout(page);
        for (int kind = 0; kind < 3; ++kind) {
            QListWidget *list = CompositionList(fm);
            // The nine lists run page by page, three kinds to a page: the third kind on the second
            // page is 1 * 3 + 2 = 5. ShowComposition puts WorkNames into them by the same index.
            LstWorks[size_t(works * 3 + kind)] = list;
            grid->addLayout(Captioned(QString::fromUtf8(captions[kind]), list), 1);
        }
        // Works pages follow the two class pages, so their tab indexes are 2 to 4. ArrangeRows
        // shows and hides tabs by these numbers, so the order in which they are added matters.
        m_pages[size_t(2 + works)] = page;
        // 0xFF11 is the full-width digit one, so the pages are numbered with full-width 1 to 3.
        PgcSlct->addTab(page, QStringLiteral(" 工事%1 ").arg(QChar(0xFF11 + works)));
    }
    v->addWidget(PgcSlct, 1);
    return panel;
}

// Copies the options and flags into the entry. Setup calls it before the entry is cleared or
// loaded; a later change to m_options or m_batchUpdate reaches the entry only when this runs
// again.
void TFrmKEntry::PrepareEntry()
{
    TKEntry &e = *m_entry;
    e.QuotationMode = m_options.OptQZQMode;
    e.BatchUpdateOption = m_options.OptQZQMode || m_options.OptDruvo || m_options.OptRenC33;
    e.BatchUpdate = m_batchUpdate;
    e.ForceUpdate = m_forceUpdate;
    e.Register = m_register;
    e.CalendarBase = GlobalSettings.KPLNCtrlBase;
}

// Opens the form for one action on the current work. It may be called again on the same form: the
// entry, the lists and the OK handler are all replaced. A class list passed in is used as it is,
// and an empty one is replaced by the classes of the current business category.
void TFrmKEntry::Setup(IDesignTreeView &tree, TKEntryAction action, bool registerFlag,
                       bool forceUpdate, const std::vector<TKEntrySystemClass> &systemClasses)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    m_tree = &tree;
    m_action = action;
    m_entry = std::make_unique<TKEntry>(m_db, action);
    // Gives the entry this form as its way to open the composing windows, ComposeWorks and
    // ComposeClasses, while it builds a design.
    m_entry->Composer = this;
    m_register = registerFlag;
    m_forceUpdate = forceUpdate;
    m_result = false;
    // Noted before the user can choose another business category, so that done can put it back
    // when the form is not accepted.
    m_savedGyomu = m_db.GyomuKubn;
    PrepareEntry();

    QStringList hachu;
    LoadRecentHachu(hachu);
    KojiHachu->clear();
    KojiHachu->addItems(hachu.mid(0, kMaxRecentHachu));

    const bool isNew = action == TKEntryAction::New;
    const bool saveAs = action == TKEntryAction::SaveAs;
    const bool import = action == TKEntryAction::Import;
    QString caption = QStringLiteral("検索条件(鏡)");
    QString icon = QStringLiteral("properties");
    QString ok = QStringLiteral("変　更");
    if (isNew) {
        caption = QStringLiteral("新規作成");
        icon = QStringLiteral("file-new");
        ok = QStringLiteral("作　成");
    } else if (saveAs) {
        caption = ExpandDesignWord(registerFlag ? QStringLiteral("$$の登録")
                                                : QStringLiteral("別$$として保存"));
        icon = QStringLiteral("file-save-as");
    } else if (import) {
        caption = ExpandDesignWord(QStringLiteral("$$を開く"));
        icon = QStringLiteral("file-open");
        ok = QStringLiteral("読み込み");
    }
    setWindowTitle(caption);
    setWindowIcon(ControlsIcon(icon));
    BtnOK->setIcon(ControlsIcon(icon));
    BtnOK->setText(ok);
    // Removes the handler of an earlier Setup. With two connected, one click would store the
    // design twice.
    disconnect(BtnOK, &QPushButton::clicked, this, nullptr);
    connect(BtnOK, &QPushButton::clicked, this, [this] {
        switch (m_action) {
        case TKEntryAction::New:
            CreateKojiClick();
            break;
        case TKEntryAction::SaveAs:
            SaveAsKojiClick();
            break;
        case TKEntryAction::Import:
            ImportKojiClick();
            break;
        default:
            UpdateKojiClick();
        }
    });

    if (isNew || import) {
        FillSystemClasses(systemClasses.empty() ? KEntrySystemClasses(m_db, m_db.GyomuKubn)
                                                : systemClasses);
        m_entry->Clear();
        // The default class is set silently and SystemKubnChange is then called by hand. Filling
        // the list has already made entry 0 current, so choosing 0 again would give no signal and
        // the date, district and rows would stay unset.
        m_showing = true;
        SystemKubn->setCurrentIndex(KEntryDefaultSystemClass(m_db, m_db.GyomuKubn, m_systemClasses,
                                                             GlobalSettings.DefSystemKubnName));
        m_showing = false;
        SystemKubnChange();
    } else {
        TTblATW atw(&m_db);
        atw.DeclareWork(m_db.WorkId());
        atw.Open();
        // The table is closed on leaving this block, also when reading the attributes or loading
        // the entry throws.
        const auto close = qScopeGuard([&] { atw.Close(); });
        ReadWorkAttributes(atw);
        m_entry->Load(atw);
        const TKEntryFields &f = m_entry->Fields;
        FillSystemClasses(systemClasses.empty() ? KEntrySystemClasses(m_db, m_db.GyomuKubn,
                                                                      f.SystemKubn, f.JichitaiCode)
                                                : systemClasses);
        // This also sets the index silently. The change handler must not run here, as it would
        // drop the values just loaded and set the date to the first of the month.
        SelectSystemClass(f.SystemKubn, f.JichitaiCode);
        m_entry->SystemClassName = SystemKubn->currentText();
        SystemKubnDisp->setText(SystemKubn->currentText());
        m_entry->LoadComposition();
    }
    // The order matters: ArrangeRows reads the class in the entry, and ShowFields fills the date
    // box that FillPrefectures then reads to pick the valid prefectures. A new or imported design
    // had its prefectures filled by SystemKubnChange.
    ArrangeRows();
    ShowFields();
    if (!isNew && !import)
        FillPrefectures(m_entry->Fields.KenCode, m_entry->Fields.ChikuCode, false);
    // ArrangeRows locks the district of a revised design. If either list came out empty there is
    // nothing to keep on show, so both are opened again; ReadFields then takes the district from
    // the lists instead of leaving the entry's own.
    const bool revised = m_entry->RevisionCount() > 0;
    if ((action == TKEntryAction::Properties || saveAs) && revised &&
        (CmbSekoKenName->count() == 0 || CmbSekoChikuName->count() == 0)) {
        CmbSekoKenName->setEnabled(true);
        CmbSekoChikuName->setEnabled(true);
    }
    ShowComposition();
    QWidget *first = isNew ? EdtKojiName : import ? KojiCode : KojiTisaki;
    first->setFocus();
    FitToContent();
    AskBeforeDroppingValues();
}

// Keeps the classes in the order of the box, since the box index is used directly as an index into
// m_systemClasses. Clearing and adding the first item both move the current index, hence
// m_showing.
void TFrmKEntry::FillSystemClasses(const std::vector<TKEntrySystemClass> &classes)
{
    m_systemClasses = classes;
    m_showing = true;
    SystemKubn->clear();
    for (const TKEntrySystemClass &c : classes)
        SystemKubn->addItem(c.Caption);
    m_showing = false;
}

// Both the class number and the code must match. Without a match the first entry is chosen, and an
// empty list gives -1. The loop does not stop at a hit, so of two equal entries the later one
// wins.
void TFrmKEntry::SelectSystemClass(int systemKubn, const QString &code)
{
    m_showing = true;
    int index = SystemKubn->count() ? 0 : -1;
    for (int i = 0; i < int(m_systemClasses.size()); ++i)
        if (m_systemClasses[size_t(i)].SystemKubn == systemKubn &&
            m_systemClasses[size_t(i)].JichitaiCode == code)
            index = i;
    SystemKubn->setCurrentIndex(index);
    m_showing = false;
}

bool TFrmKEntry::DistrictShown() const
{
    const TKEntryFields &f = m_entry->Fields;
    return IsCostLinkedDesign(f.SystemKubn, f.JichitaiCode) && !m_options.OptWaterworks;
}

// Starts the entry afresh for the chosen class: composition, date and district are reset, and the
// name and code typed so far stay. Callers that set the box silently call this themselves when
// they want the reset.
void TFrmKEntry::SystemKubnChange()
{
    if (!m_entry)
        return;
    const int i = SystemKubn->currentIndex();
    const bool chosen = i >= 0 && i < int(m_systemClasses.size());
    TKEntry &e = *m_entry;
    // -1 stands for no class chosen; BtnSlctClick tests for it before it opens a dialog.
    e.Fields.SystemKubn = chosen ? m_systemClasses[size_t(i)].SystemKubn : -1;
    e.Fields.JichitaiCode = chosen ? m_systemClasses[size_t(i)].JichitaiCode : QString();
    e.SystemClassName = chosen ? m_systemClasses[size_t(i)].Caption : QString();
    // These copied values go with the class that was left, so they are taken out. GYOMUKUBN is not
    // among them: BtnSetGyomukubnClick puts it in just before calling this, and it has to survive.
    for (const char *name : {"KOJIJIGOCODE", "KOJIJIGO", "KOJIKUBN", "KOJIKUBNNAME", "KOJITANKAYMD",
                             "KOJIBUGAKYMD", "GYOSCODE", "KOJIKENNAME", "KOJICITYNAME"})
        e.Copies.remove(QString::fromLatin1(name));
    e.ClearComposition();
    e.Fields.KojiYMD = KEntryFirstOfMonth();
    // The date goes into the box before the prefectures are filled, because FillPrefectures reads
    // it from there and not from the entry.
    KojiYMD->setText(e.Fields.KojiYMD);
    FillPrefectures(GlobalSettings.DefSekoKenCode, QString(), true);
    ArrangeRows();
    ShowComposition();
}

// Shows, hides and locks rows by action, class and number of revisions. It reads the class from
// the entry, so Fields.SystemKubn, Fields.JichitaiCode and SystemClassName must be set first.
void TFrmKEntry::ArrangeRows()
{
    const bool isNew = m_action == TKEntryAction::New;
    const bool saveAs = m_action == TKEntryAction::SaveAs;
    const bool import = m_action == TKEntryAction::Import;
    const bool revised = m_entry->RevisionCount() > 0;
    SystemKubn->setVisible(isNew || import);
    SystemKubnDisp->setVisible(!isNew && !import);
    BtnSetGyomukubn->setVisible(isNew);
    m_codeRow->setVisible(saveAs || import);
    // The code can be typed for an import or when saving registers the design; a plain save under
    // another name shows it locked.
    SetEditInputState(KojiCode, import || (saveAs && m_register));
    m_kokiRow->setVisible(!isNew);
    SetEditInputState(KojiYMD, !import);
    BtnCalKojiYMD->setVisible(!import);
    m_districtRow->setVisible(DistrictShown());
    // A new design can choose its district, an import cannot, and the other actions can as long as
    // the design has no revisions. Setup may loosen this afterwards when a list is empty.
    const bool districtEditable = isNew || (!import && !revised);
    CmbSekoKenName->setEnabled(districtEditable);
    CmbSekoChikuName->setEnabled(districtEditable);
    m_composition->setVisible(!import);
    BtnSlct->setVisible(isNew);
    m_cover->setVisible(!isNew && !m_options.OptQZQMode);
    m_quotation->setVisible(!isNew && m_options.OptQZQMode);
    for (QWidget *w : {static_cast<QWidget *>(EdtKojiName), static_cast<QWidget *>(CmbSekoKenName),
                       static_cast<QWidget *>(CmbSekoChikuName)})
        InputColour(w);
    if (!import)
        InputColour(KojiYMD);

    // The works pages for the 201 group; main works only for the national master sets.
    const bool works = GyomuKbnClass(m_entry->Fields.SystemKubn) == 201;
    const bool mainOnly = NationalMasterSet(m_entry->SystemClassName);
    // For class group 201 tabs 2, 3 and 4 are shown. For the others tab 0 is shown, and tab 1
    // joins it unless the set has main works only; tab 0 then also loses the word for main works
    // from its caption.
    for (int p = 0; p < 5; ++p)
        PgcSlct->setTabVisible(p, works ? p >= 2 : (p == 0 || (p == 1 && !mainOnly)));
    PgcSlct->setTabText(0, mainOnly ? QStringLiteral(" 工  事 ") : QStringLiteral(" 本工事 "));
    // The current tab is moved to the first visible one, since the tab that was open may just have
    // been hidden.
    PgcSlct->setCurrentIndex(works ? 2 : 0);
    // The form takes the height of its rows again (as far as the screen allows).
    if (isVisible())
        FitToContent();
}

// Refills the prefectures valid on the date in the box, then the districts of the selected one. An
// empty or unknown kenCode selects nothing, and the district list is then empty too.
void TFrmKEntry::FillPrefectures(const QString &kenCode, const QString &chikuCode,
                                 bool firstDistrict)
{
    QStringList names;
    const QString ymd = DateEditToYmd(KojiYMD->text());
    try {
        FillKenLists(m_db, &names, &m_chikuKenCodes, &m_kenCodes, ymd);
    } catch (...) {
        // Without the prefecture master the district stays unchosen, which OK reports when it
        // needs one.
        LogCurrentError("registration form: prefectures");
        // A failure can leave the lists partly filled. All three are emptied together so that an
        // index never pairs a name with the wrong code.
        names.clear();
        m_kenCodes.clear();
        m_chikuKenCodes.clear();
    }
    {
        // Unblocked, the change signal would run CmbSekoKenNameChange, which picks the first
        // district and knows nothing of chikuCode.
        const QSignalBlocker block(CmbSekoKenName);
        CmbSekoKenName->clear();
        CmbSekoKenName->addItems(names);
        CmbSekoKenName->setCurrentIndex(kenCode.isEmpty() ? -1 : int(m_kenCodes.indexOf(kenCode)));
    }
    FillDistricts(chikuCode, firstDistrict);
}

void TFrmKEntry::FillDistricts(const QString &chikuCode, bool firstDistrict)
{
    QStringList names;
    m_chikuCodes.clear();
    const int ken = CmbSekoKenName->currentIndex();
    // With no prefecture selected, the codes stay empty and the box is simply cleared.
    if (ken >= 0 && ken < m_kenCodes.size()) {
        try {
            FillChikuLists(m_db, &names, &m_chikuCodes, m_kenCodes[ken],
                           DateEditToYmd(KojiYMD->text()));
        } catch (...) {
            LogCurrentError("registration form: districts");
            names.clear();
            m_chikuCodes.clear();
        }
    }
    const QSignalBlocker block(CmbSekoChikuName);
    CmbSekoChikuName->clear();
    CmbSekoChikuName->addItems(names);
    // An empty code is not searched for. If the wanted district is missing on this date,
    // firstDistrict decides: true takes entry 0, false leaves -1, so a stored district that cannot
    // be found shows as unchosen instead of turning into another one.
    int index = chikuCode.isEmpty() ? -1 : int(m_chikuCodes.indexOf(chikuCode));
    if (index < 0 && firstDistrict && !names.isEmpty())
        index = 0;
    CmbSekoChikuName->setCurrentIndex(index);
}

void TFrmKEntry::CmbSekoKenNameChange()
{
    // The old district code means nothing under another prefecture, so the first district of the
    // new one is taken.
    FillDistricts(QString(), true);
}

// The comparison follows the reformatting, so the same date typed in another form reloads nothing.
// m_ymdOnEnter is updated before DateChanged, because Enter calls this once from eventFilter and
// the box calls it again on losing the focus; the second call then finds no difference.
void TFrmKEntry::KojiYMDExit()
{
    KojiYMD->setText(NormalDate(KojiYMD->text()));
    if (KojiYMD->text() != m_ymdOnEnter) {
        m_ymdOnEnter = KojiYMD->text();
        DateChanged();
    }
}

void TFrmKEntry::DateChanged()
{
    // The class lists and the districts depend on the date.
    if (m_action == TKEntryAction::New) {
        // The classes picked for a new design come from the masters of the old date, so they have
        // to be picked again. Other actions keep their composition.
        m_entry->ClearComposition();
        ShowComposition();
    }
    // The chosen codes are taken before FillPrefectures replaces the lists they are read from.
    const int ken = CmbSekoKenName->currentIndex();
    const int chiku = CmbSekoChikuName->currentIndex();
    QString kenCode = ken >= 0 && ken < m_kenCodes.size() ? m_kenCodes[ken] : QString();
    QString chikuCode = chiku >= 0 && chiku < m_chikuCodes.size() ? m_chikuCodes[chiku] : QString();
    // When both boxes are locked for a revised design, the entry holds the true district; the
    // boxes may show none if it was not found in the lists.
    if (m_entry->RevisionCount() > 0 && !CmbSekoKenName->isEnabled() &&
        !CmbSekoChikuName->isEnabled()) {
        kenCode = m_entry->Fields.KenCode;
        chikuCode = m_entry->Fields.ChikuCode;
    }
    if (kenCode.isEmpty())
        kenCode = GlobalSettings.DefSekoKenCode;
    FillPrefectures(kenCode, chikuCode, true);
}

void TFrmKEntry::CalendarClick(QLineEdit *field)
{
    // The picker opens on the date in the box, or on today when the text is no date. A
    // CalendarChooser, if set, answers in place of the calendar window.
    const QDate shown = QDate::fromString(NormalDate(field->text()), QStringLiteral("yyyy/MM/dd"));
    const QDate start = shown.isValid() ? shown : Today();
    const std::optional<QDate> chosen =
        CalendarChooser ? CalendarChooser(start) : PickCalendarDate(this, start);
    if (!chosen)
        return;
    // The button takes no focus, so the box may not have noted its date on FocusIn. It is noted
    // here, before the text changes, and KojiYMDExit reloads the lists if the picked date differs
    // from it.
    if (field == KojiYMD)
        m_ymdOnEnter = KojiYMD->text();
    // setText does not fire editingFinished, so the exit handler of the field is called by hand
    // below.
    field->setText(chosen->toString(QStringLiteral("yyyy/MM/dd")));
    if (field == KojiYMD) {
        KojiYMDExit();
    } else if (field == KojiKokiSt || field == KojiKokiEnd1 || field == KojiKokiEnd2) {
        KojiDateExit();
    }
    if (field != EdtQZHakkouBi)
        field->setFocus();
}

void TFrmKEntry::BtnSetGyomukubnClick()
{
    if (!CommandGuard().Enter())
        return;
    // The class is remembered because refilling the list loses the selection. It is chosen again
    // if the new category has it, otherwise the first class is; either way SystemKubnChange then
    // resets the entry.
    const int oldClass = m_entry->Fields.SystemKubn;
    const QString oldCode = m_entry->Fields.JichitaiCode;
    if (!m_db.ChangeBusinessCategory())
        return;
    m_entry->Copies.insert(QStringLiteral("GYOMUKUBN"), m_db.GyomuKubn);
    FillSystemClasses(KEntrySystemClasses(m_db, m_db.GyomuKubn));
    SelectSystemClass(oldClass, oldCode);
    SystemKubnChange();
}

void TFrmKEntry::BtnSlctClick()
{
    if (!CommandGuard().Enter())
        return;
    // The checks below look at the entry, so it first takes over what is in the boxes, the date
    // above all.
    ReadFields();
    TKEntry &e = *m_entry;
    const QString ymd = DateEditToYmd(e.Fields.KojiYMD);
    if (e.Fields.SystemKubn < 0) {
        ShowWarning(QStringLiteral("体系区分は必ず選択してください。"));
        return;
    }
    if (ymd.isEmpty()) {
        ShowWarning(QStringLiteral("適用年月日は必ず選択してください。"));
        return;
    }
    if (!KEntryMastersHoldClasses(m_db, m_db.GyomuKubn,
                                  {e.SystemClassName, e.Fields.SystemKubn, e.Fields.JichitaiCode},
                                  ymd)) {
        ShowInfo(KEntryNoClassesMessage(e.SystemClassName));
        return;
    }
    // Group 201 picks work codes for three works, the other classes pick trees of business and
    // work classes. Either way the entry changes only after the dialog was accepted.
    if (GyomuKbnClass(e.Fields.SystemKubn) == 201) {
        TFrmSSlctREJ dialog(this);
        dialog.Setup(2, LoadREJClasses(m_db, m_db.GyomuKubn, e.Fields.SystemKubn,
                                       e.Fields.JichitaiCode, ymd));
        dialog.LoadLists(e.WorkCodes);
        if (dialog.exec() != QDialog::Accepted)
            return;
        dialog.StoreLists(e.WorkCodes, e.WorkNames);
    } else {
        std::unique_ptr<TSSlctRENTree> main, sub;
        {
            // The wait cursor covers the loading alone; this block ends before the dialog opens,
            // which would otherwise show the hourglass.
            QApplication::setOverrideCursor(Qt::WaitCursor);
            const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
            // An earlier choice is offered again as a copy, so Cancel leaves the entry's own trees
            // as they are. Without one the tree is read from the masters. In both cases the
            // incidental tree starts as a copy of the main one if it has none of its own.
            if (e.MainTree && !e.MainTree->Roots.empty()) {
                main = e.MainTree->Clone();
                sub = e.SubTree ? e.SubTree->Clone() : main->Clone();
            } else {
                main = LoadRENTree(m_db, m_db.GyomuKubn, e.Fields.SystemKubn, e.Fields.JichitaiCode,
                                   ymd, IsMachineEquipmentBusiness(m_db.GyomuKubn));
                sub = main->Clone();
            }
        }
        TFrmSSlctREN3 dialog(this);
        dialog.Setup(2, std::move(main), std::move(sub), NationalMasterSet(e.SystemClassName));
        if (dialog.exec() != QDialog::Accepted)
            return;
        e.TakeClassTrees(dialog.TakeMain(), dialog.TakeIncidental());
    }
    ShowComposition();
}

// Runs the composing window on the entry's behalf, which reaches it through Composer. The window
// works on the given tree and is modal, so the entry goes on only after it has closed.
void TFrmKEntry::ComposeWorks(TVstDisp &tree, const std::array<QStringList, 9> &codes)
{
    TFrmSSlctREJ2 window(m_db, this);
    window.Setup(&tree, false, codes);
    window.ShowModal(this);
}

void TFrmKEntry::ComposeClasses(TVstDisp &tree, int gyomuKubn,
                                const std::vector<TKEntryClass> &incidental,
                                const std::vector<TKEntryClass> &main)
{
    TFrmSSlctREN2 window(m_db, this);
    window.Setup(&tree, false, gyomuKubn, incidental, main);
    window.ShowModal(this);
}

// Rewrites all lists from the entry, whichever pages are visible, so no old rows remain when the
// class group changes.
void TFrmKEntry::ShowComposition()
{
    const TKEntry &e = *m_entry;
    const std::vector<TKEntryClass> *kinds[] = {&e.MainClasses, &e.SubClasses};
    for (int k = 0; k < 2; ++k) {
        LBRakuTrLvlI[size_t(k)]->clear();
        LBRakuTrLvlU[size_t(k)]->clear();
        // The business name stands beside its first child only. One with three children gives the
        // name and two blanks on the left against three names on the right, so the rows stay
        // level. A business without children gives no row.
        for (const TKEntryClass &business : *kinds[k]) {
            bool first = true;
            for (const TKEntryClass &c : business.Children) {
                LBRakuTrLvlI[size_t(k)]->addItem(first ? business.Name : QStringLiteral(" "));
                LBRakuTrLvlU[size_t(k)]->addItem(c.Name);
                first = false;
            }
        }
    }
    for (int i = 0; i < 9; ++i) {
        LstWorks[size_t(i)]->clear();
        LstWorks[size_t(i)]->addItems(e.WorkNames[size_t(i)]);
    }
}

// Shows the entry again after its values were changed. The steps keep the order of Setup: class,
// rows, fields with the date, then the prefectures for that date. A district that is not found
// stays unchosen.
void TFrmKEntry::ShowEntry()
{
    const TKEntryFields &f = m_entry->Fields;
    SelectSystemClass(f.SystemKubn, f.JichitaiCode);
    m_entry->SystemClassName = SystemKubn->currentText();
    ArrangeRows();
    ShowFields();
    FillPrefectures(f.KenCode, f.ChikuCode, false);
}

// Setting text from code fires neither textEdited nor editingFinished, so no period is
// recalculated and no list reloaded while the boxes are filled.
void TFrmKEntry::ShowFields()
{
    const TKEntryFields &f = m_entry->Fields;
    KojiCode->setText(f.KojiCode);
    EdtKojiName->setText(f.KojiName);
    KojiTisaki->setText(f.KojiTisaki);
    KojiKoki->setText(f.KojiKoki);
    KojiKokiSt->setText(f.KojiKokiSt);
    KojiKokiEnd1->setText(f.KojiKokiEnd1);
    KojiKokiEnd2->setText(f.KojiKokiEnd2);
    KojiYMD->setText(f.KojiYMD);
    // The shown date counts as already handled; without this, leaving the box unchanged could look
    // like a new date and reload the districts.
    m_ymdOnEnter = f.KojiYMD;
    KojiHachu->setEditText(f.KojiHachu);
    KojiKeiyaku->setText(f.KojiKeiyaku);
    KojiKosy->setText(f.KojiKosy);
    KojiVolume->setText(f.KojiVolume);
    KojiAttr->setText(f.KojiAttr);
    KojiTekiyo->setPlainText(f.KojiTekiyo);
    const TKEntryQuote &q = f.Quote;
    EdtQZKojiBangou->setText(q.KojiBangou);
    EdtQZHakkouBi->setText(q.HakkouBi);
    EdtQZAteSyaName->setText(q.AteSyaName);
    EdtQZAteDaiName->setText(q.AteDaiName);
    EdtQZKaisyaName->setText(q.KaisyaName);
    EdtQZKaisyaJyusyo->setText(q.KaisyaJyusyo);
    EdtQZDaiHyoYakuName->setText(q.DaiHyoYakuName);
    EdtQZDaiHyoShimei->setText(q.DaiHyoShimei);
    ChkQZDairiPut->setChecked(q.DairiPut);
    EdtQZDairiName->setText(q.DairiName);
    EdtQZDairiShimei->setText(q.DairiShimei);
    ChkQZDefault->setChecked(false);
    // Once a design has revisions its first end date is fixed and the second one, hidden until
    // then, takes the changes.
    const bool revised = m_entry->RevisionCount() > 0;
    SetEditInputState(KojiKokiEnd1, !revised);
    BtnCalKojiKokiEnd1->setEnabled(!revised);
    KojiKokiEnd2->setVisible(revised);
    BtnCalKojiKokiEnd2->setVisible(revised);
    m_end2Mark->setVisible(revised);
}

// Takes everything from the widgets into the entry, hidden panels included, and is called before
// each step in which the entry checks, calculates or stores. Only the code is trimmed; the other
// texts go in as typed.
void TFrmKEntry::ReadFields()
{
    TKEntryFields &f = m_entry->Fields;
    f.KojiCode = KojiCode->text().trimmed();
    f.KojiName = EdtKojiName->text();
    f.KojiTisaki = KojiTisaki->text();
    f.KojiKoki = KojiKoki->text();
    f.KojiKokiSt = KojiKokiSt->text();
    f.KojiKokiEnd1 = KojiKokiEnd1->text();
    f.KojiKokiEnd2 = KojiKokiEnd2->text();
    f.KojiYMD = KojiYMD->text();
    f.KojiHachu = KojiHachu->currentText();
    f.KojiKeiyaku = KojiKeiyaku->text();
    f.KojiKosy = KojiKosy->text();
    f.KojiVolume = KojiVolume->text();
    f.KojiAttr = KojiAttr->text();
    f.KojiTekiyo = KojiTekiyo->toPlainText();
    // The district as chosen in the lists; a revised design whose lists stay closed keeps its own.
    if (CmbSekoKenName->isEnabled() || CmbSekoChikuName->isEnabled() ||
        m_action == TKEntryAction::New) {
        // An open list with nothing selected stores empty codes and so clears an earlier district.
        // The upper bounds guard against code lists that are shorter than the box, above all after
        // a failed load.
        const int ken = CmbSekoKenName->currentIndex();
        const int chiku = CmbSekoChikuName->currentIndex();
        const bool hasKen = ken >= 0 && ken < m_kenCodes.size();
        f.KenCode = hasKen ? m_kenCodes[ken] : QString();
        f.ChikuKenCode = hasKen && ken < m_chikuKenCodes.size() ? m_chikuKenCodes[ken] : QString();
        f.ChikuCode = chiku >= 0 && chiku < m_chikuCodes.size() ? m_chikuCodes[chiku] : QString();
    }
    TKEntryQuote &q = f.Quote;
    q.KojiBangou = EdtQZKojiBangou->text();
    q.HakkouBi = EdtQZHakkouBi->text();
    q.AteSyaName = EdtQZAteSyaName->text();
    q.AteDaiName = EdtQZAteDaiName->text();
    q.KaisyaName = EdtQZKaisyaName->text();
    q.KaisyaJyusyo = EdtQZKaisyaJyusyo->text();
    q.DaiHyoYakuName = EdtQZDaiHyoYakuName->text();
    q.DaiHyoShimei = EdtQZDaiHyoShimei->text();
    q.DairiPut = ChkQZDairiPut->isChecked();
    q.DairiName = EdtQZDairiName->text();
    q.DairiShimei = EdtQZDairiShimei->text();
    m_entry->QuoteDefault = ChkQZDefault->isChecked();
    m_entry->DistrictShown = DistrictShown();
}

// A change to a date leads to the day count: all three dates are reformatted, the entry
// recalculates, and only the count is written back.
void TFrmKEntry::KojiDateExit()
{
    for (QLineEdit *date : {KojiKokiSt, KojiKokiEnd1, KojiKokiEnd2})
        date->setText(PeriodDate(date->text()));
    ReadFields();
    m_entry->RecomputePeriod();
    KojiKoki->setText(m_entry->Fields.KojiKoki);
}

// The opposite way to KojiDateExit: the typed day count sets the end dates. Both end dates are
// written back, as the one in use depends on whether the design has revisions.
void TFrmKEntry::KojiKokiChange()
{
    ReadFields();
    m_entry->SetPeriod(KojiKoki->text());
    KojiKoki->setText(m_entry->Fields.KojiKoki);
    KojiKokiEnd1->setText(m_entry->Fields.KojiKokiEnd1);
    KojiKokiEnd2->setText(m_entry->Fields.KojiKokiEnd2);
}

// The frame around all four OK actions: read the boxes, run the store, report what it throws.
// After an error the form stays open with its values, so the user can correct and try again.
void TFrmKEntry::RunOk(const std::function<void()> &store)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    BtnOK->setEnabled(false);
    BtnCancel->setEnabled(false);
    // Runs on every way out. m_result tells success from failure: after a failed store both
    // buttons work again, after a success they stay disabled so that a closing form cannot store
    // twice.
    const auto restore = qScopeGuard([this] {
        QApplication::restoreOverrideCursor();
        BtnOK->setEnabled(!m_result);
        BtnCancel->setEnabled(!m_result);
    });
    ReadFields();
    try {
        store();
    } catch (const EKEntryCheck &e) {
        ShowError(e.Message());
        // The exception names the widget by its object name. If no such child is found, only the
        // message is shown.
        if (auto *focus = findChild<QWidget *>(e.Focus()))
            focus->setFocus();
        return;
    } catch (const EZQError &e) {
        ShowError(e.Message());
        return;
    } catch (const std::exception &e) {
        ShowError(QString::fromUtf8(e.what()));
        return;
    }
}

void TFrmKEntry::CreateKojiClick()
{
    RunOk([this] {
        // An empty return means that no design was made although nothing was thrown; the form then
        // stays open and m_result stays false. ImportKojiClick treats its result in the same way.
        if (!m_entry->CreateDesign(*m_tree).isEmpty()) {
            m_result = true;
            accept();
        }
    });
}

void TFrmKEntry::UpdateKojiClick()
{
    RunOk([this] {
        // There is no result to test: returning without an exception is the success. m_result is
        // set before accept, so that the guard in RunOk leaves the buttons disabled.
        m_entry->UpdateDesign();
        m_result = true;
        accept();
    });
}

void TFrmKEntry::SaveAsKojiClick()
{
    RunOk([this] {
        m_entry->SaveAsDesign(m_tree);
        m_result = true;
        accept();
    });
}

void TFrmKEntry::ImportKojiClick()
{
    RunOk([this] {
        if (!m_entry->ImportDesign(*m_tree, false).isEmpty()) {
            m_result = true;
            accept();
        }
    });
}

void TFrmKEntry::showEvent(QShowEvent *event)
{
    TEntryDialog::showEvent(event);
    if (!AutoRun || m_autoRunDone)
        return;
    // The form can be shown more than once, but the automatic OK may be pressed only the first
    // time. The flag is set before the click is queued.
    m_autoRunDone = true;
    // Waits until the show event is finished, so that OK does not run and close the form in the
    // middle of being shown.
    QTimer::singleShot(0, this, [this] {
        BtnOK->click();
        // A successful OK has already closed the form. Still being visible means that nothing was
        // stored, so it is hidden and the timer closes it as rejected.
        if (isVisible()) {
            hide();
            ExitTimer->start();
        }
    });
}

// Both accept and reject end here, so Cancel and Escape restore the category in the same way.
void TFrmKEntry::done(int result)
{
    // The business category chosen with "業務選択" holds only for a design that was made.
    if (result != Accepted)
        m_db.GyomuKubn = m_savedGyomu;
    TEntryDialog::done(result);
}

bool TFrmKEntry::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        auto *edit = qobject_cast<QLineEdit *>(watched);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter moves on to the next field like Tab; with Ctrl held it passes through to its
        // normal handling. The notes box is not a line edit, so Enter still starts a new line
        // there.
        if (enter && edit && !(key->modifiers() & Qt::ControlModifier)) {
            if (edit == KojiKokiSt || edit == KojiKokiEnd1 || edit == KojiKokiEnd2)
                edit->setText(PeriodDate(edit->text()));
            else if (edit == EdtQZHakkouBi)
                edit->setText(NormalDate(edit->text()));
            else if (edit == KojiYMD)
                KojiYMDExit();
            // The key is swallowed, so it neither presses the default button nor reaches the box.
            // Moving the focus then makes the box fire editingFinished; the handlers find text
            // that is already reformatted and change nothing more.
            focusNextChild();
            return true;
        }
    } else if (event->type() == QEvent::FocusIn) {
        // The date is noted for the comparison in KojiYMDExit. Selecting all in the number boxes
        // is queued, because a mouse click that brings the focus sets the cursor afterwards and
        // would undo a selection made at once.
        if (watched == KojiYMD)
            m_ymdOnEnter = KojiYMD->text();
        else if (watched == KojiKoki || watched == KojiVolume)
            QMetaObject::invokeMethod(static_cast<QLineEdit *>(watched), &QLineEdit::selectAll,
                                      Qt::QueuedConnection);
        else if (watched == KojiTekiyo)
            KojiTekiyo->moveCursor(QTextCursor::Start);
    }
    return TEntryDialog::eventFilter(watched, event);
}

} // namespace zq
