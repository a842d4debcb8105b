/*
 * Builds a tabbed dialog for the overhead settings of a project: pages the user edits, and
 * statement pages that show what those settings give. The constructor creates the controls; Setup
 * loads lists, titles and values from the model and must run before the dialog is shown.
 * GatherSettings turns the controls back into one settings item, which feeds validation, saving,
 * the preview and the test for unsaved changes. The statement pages share one preview panel that
 * moves to the chosen page. EnsureOverheadSettings opens the dialog for a project that has no such
 * settings yet.
 */
#include "costcalc/ui/FrmSekPaSkhOpt.h"

#include "controls/ui/ControlsResources.h"
#include "controls/ui/EditUpDown.h"
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/MasterTables.h"
#include "foundation/Colors.h"
#include "foundation/FailureText.h"
#include "foundation/Graphics.h"
#include "foundation/LibCSV.h"
#include "foundation/LibNumber.h"
#include "foundation/MessageService.h"
#include "foundation/NumberFormat.h"
#include "foundation/ZQResource.h"
#include "mainwindow/CostCalcMode.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zq {

namespace {

// Settings as a save would store them, to tell whether any was changed.
QString StoredForm(const TFSyokeihiHoseiItem &settings)
{
    // Comparing the serialised text covers whatever WriteSyokeihiHosei writes without a
    // field-by-field comparison. Setup keeps one such text and reject compares a fresh one with
    // it.
    TXMLTag doc;
    WriteSyokeihiHosei(0, doc, settings);
    return doc.SaveToString();
}

// The overhead kind of each per-kind group, in the settings' order kk iu gk ik kr kj.
const int kKindOf[6] = {okKyotu, okImage, okGenba, okIppan, okKansetu, okKojyokan};
// Parts of object names, in the order of kKindOf: "KK" gives GrpKKNini and GrpGSKKNini. Setup
// finds the group boxes by these names to set their titles, so a change here must keep both sides
// equal.
const char *const kKindKeys[6] = {"KK", "IU", "GK", "IK", "KR", "KJ"};
// The third remark item of each kind.
const char16_t *const kRemarkItems[6] = {u"共通仮設費率=α%", u"現場環境改善費率=α%",
                                         u"現場管理費率=α%", u"一般管理費等率=α%",
                                         u"間接労務費率=α%", u"工場管理費率=α%"};
// Indexed by TSkhChoice. The codes array in LoadSettings relies on the same order.
const char *const kChoiceNames[scChoiceCount] = {
    "CmbSyuKousyu",       "CmbKKSekouTiiki", "CmbKKJyosetu",  "CmbGKSekouTiiki",
    "CmbGKSekiSetuTiiki", "CmbTKSekouTiiki", "CmbIKMaeBarai", "CmbIKKeiyakuHosyou"};
// Indexed by TSkhFlag, as is the flags array in LoadSettings.
const char *const kFlagNames[sfCount] = {"CmbIUKeijyoUmu", "CmbIUSigaiti",
                                         "CmbGKKinkyu",    "CmbGKSabouJisuberi",
                                         "CmbTKKeijyoUmu", "CmbIKZaidanHoujin"};
// Indexed by TSkhPage; the position of a page in StatementTabs is later turned back into that
// enum.
const char *const kPageNames[spCount] = {"TabKyoutuKasetu", "TabImageUp",     "TabKKTsumiage",
                                         "TabGenbaKanri",   "TabKansetuRomu", "TabKojyoKanri",
                                         "TabIppanKanri"};

QString Name(const char *text)
{
    return QString::fromLatin1(text);
}

QComboBox *Combo(const QString &name)
{
    auto *c = new QComboBox;
    c->setObjectName(name);
    // The width hint follows the minimum contents length instead of the longest item, so a long
    // list text does not widen the whole dialog.
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(12);
    return c;
}

QScrollArea *Scrolled(QWidget *content)
{
    auto *area = new QScrollArea;
    // The content grows with the area and gets scroll bars once the area is smaller than the
    // content needs.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(content);
    return area;
}

QColor DisplayOnly()
{
    return ToQColor(GetColorBackOnlyDisplay(false));
}

// A control that cannot be edited takes the input-not-allowed colour.
void SetFieldState(TEditUpDown *field, bool enabled)
{
    field->SetEnabled(enabled);
    // Starts from the application's palette rather than the field's own, so repeated calls do not
    // build on each other and the enabled look stays the standard one.
    QPalette p = QApplication::palette(field->Edit());
    p.setColor(QPalette::Disabled, QPalette::Base, DisplayOnly());
    field->Edit()->setPalette(p);
}

void SetComboState(QComboBox *combo, bool enabled)
{
    combo->setEnabled(enabled);
    QPalette p = QApplication::palette(combo);
    // Which of the two roles fills a combo box depends on the style, so both are set.
    p.setColor(QPalette::Disabled, QPalette::Base, DisplayOnly());
    p.setColor(QPalette::Disabled, QPalette::Button, DisplayOnly());
    combo->setPalette(p);
}

// Bounds the typed value by the field's limits and shows it in the field's format.
Extended FieldValue(const TEditUpDown *field)
{
    // With limits 0 and 999, a typed 1200 gives 999 and -5 gives 0. The field itself is not
    // changed; the OnExit handler does that through Show.
    Extended v = StrToFloatSafe(field->Text());
    if (FloatLess(v, field->Min()))
        v = field->Min();
    if (FloatGreater(v, field->Max()))
        v = field->Max();
    return v;
}

void Show(TEditUpDown *field, Extended value)
{
    // A field without a format gets the plain number. Text and position are set together so that
    // they do not drift apart.
    field->SetText(field->Format().isEmpty() ? FloatToPlainStr(value)
                                             : FormatFloatPattern(field->Format(), value));
    field->SetPosition(value);
}

} // namespace

// The pages and the preview panel are built before the tab signal is connected, and the window
// size comes last because it is measured from the finished settings page.
TFrmSekPaSkhOpt::TFrmSekPaSkhOpt(TDbZQ &db, QWidget *owner)
    : TEntryDialog(owner)
    , m_db(db)
    , m_model(db)
{
    setObjectName(QStringLiteral("FrmSekPaSkhOpt"));
    setWindowTitle(QStringLiteral("諸経費設定"));
    setWindowIcon(ControlsIcon(QStringLiteral("sheet-edit")));
    auto *layout = new QVBoxLayout(this);
    PgeHoseiSettei = new QTabWidget;
    PgeHoseiSettei->setObjectName(QStringLiteral("PgeHoseiSettei"));
    PgeHoseiSettei->setUsesScrollButtons(true);
    PgeHoseiSettei->addTab(BuildSettingsPage(), QStringLiteral("補正設定"));
    for (int p = 0; p < spCount; ++p) {
        auto *page = new QWidget;
        page->setObjectName(Name(kPageNames[p]));
        new QVBoxLayout(page);
        // The page gets just an empty layout, which later receives the shared preview panel; its
        // tab text is set in Setup.
        StatementTabs[size_t(p)] = page;
        PgeHoseiSettei->addTab(page, QString());
    }
    PgeHoseiSettei->addTab(BuildRatesPage(), QStringLiteral("諸経費率任意設定"));
    PgeHoseiSettei->addTab(BuildGaisanPage(), QStringLiteral("諸経費任意設定"));
    layout->addWidget(PgeHoseiSettei, 1);
    BuildPreviewPanel();

    auto *buttons = ButtonRow(ControlsIcon(QStringLiteral("mark-done")), QStringLiteral("設　定"));
    layout->addLayout(buttons);
    connect(BtnOK, &QPushButton::clicked, this, &TFrmSekPaSkhOpt::BtnOKClick);
    // Connected after all addTab calls: the first added tab becomes current at once, and the
    // handler needs GrpPanel, which would not exist yet.
    connect(PgeHoseiSettei, &QTabWidget::currentChanged, this,
            &TFrmSekPaSkhOpt::PgeHoseiSetteiChange);

    // 810 wide as long as the settings fit; a larger font widens the window up to the screen.
    const QRect screenArea = screen() ? screen()->availableGeometry() : QRect(0, 0, 1366, 768);
    // The content inside the scroll area is measured, since the area itself can be smaller than
    // what it holds. TabHoseiSettei was made by Scrolled, which is what makes the cast valid.
    const int need = static_cast<QScrollArea *>(TabHoseiSettei)->widget()->sizeHint().width() +
                     style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 40;
    // The screen has the last word: a need of 900 gives 900 on a screen 1366 wide, but 780 on one
    // 800 wide.
    const int width = std::min(std::max(810, need), screenArea.width() - 20);
    const int height = std::min(690, screenArea.height() - 40);
    // The minimum height never exceeds the chosen height: 600 available pixels give a height of
    // 560 and a minimum of 480, while 500 give 460 for both.
    setMinimumSize(width, std::min(height, 480));
    resize(width, height);
}

// Creates a right-aligned field from 0 to Max that tidies its text when it is left. Chars limits
// the digits, and 0 means no length limit. With Chars 10 and a grouped format the length is 10 + 9
// / 3 = 13, exactly the 13 characters of 2,147,483,647. Integer cuts off decimals on leaving the
// field.
TEditUpDown *TFrmSekPaSkhOpt::NumberField(const QString &name, const QString &format, Extended step,
                                          Extended max, int chars, bool integer)
{
    auto *field = new TEditUpDown;
    field->setObjectName(name);
    field->SetFormat(format);
    field->SetIncrement(step);
    field->SetMin(0);
    field->SetMax(max);
    field->SetMinEnabled(true);
    field->SetMaxEnabled(true);
    field->SetAlignment(Qt::AlignRight);
    // Digits as many as Chars; the separators the field shows while typing come on top.
    if (chars > 0)
        field->SetMaxLength(chars + (format.contains(u',') ? (chars - 1) / 3 : 0));
    // Fields without a length limit are sized for 15 digits, that is 15 + 15 / 3 = 20 zeros plus
    // 40 pixels.
    const int digits = chars > 0 ? chars : 15;
    field->setMinimumWidth(fontMetrics().horizontalAdvance(QString(digits + digits / 3, u'0')) +
                           40);
    field->setMaximumWidth(field->minimumWidth() + 20);
    field->setFixedHeight(QLineEdit().sizeHint().height());
    // Typing is free until the field is left; only then is the value bounded and rewritten. The
    // bounding comes before the cast, and the cast cuts rather than rounds: 12.7 becomes 12.
    connect(field, &TEditUpDown::OnExit, this, [field, integer] {
        Extended v = FieldValue(field);
        if (integer)
            v = Extended(qint64(v));
        Show(field, v);
    });
    return field;
}

QWidget *TFrmSekPaSkhOpt::BuildSettingsPage()
{
    auto *content = new QWidget;
    auto *page = new QVBoxLayout(content);
    auto *columns = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    auto *right = new QVBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    // The combo boxes are made ahead of the groups so that the lines below can place them by enum
    // index. They stay empty here; Setup fills them from the model's lists.
    for (int c = 0; c < scChoiceCount; ++c)
        Choices[size_t(c)] = Combo(Name(kChoiceNames[c]));
    for (int f = 0; f < sfCount; ++f) {
        QComboBox *combo = Combo(Name(kFlagNames[f]));
        combo->setMinimumContentsLength(8);
        // Item 0 is the "off" text and item 1 the "on" text. LoadSettings and GatherSettings
        // depend on these positions.
        combo->addItems({FlagTexts(TSkhFlag(f))[0], FlagTexts(TSkhFlag(f))[1]});
        Flags[size_t(f)] = combo;
    }
    // Adds a titled box to a column and returns its grid. The title is set in Setup, which looks
    // the box up by this object name.
    const auto group = [&](QVBoxLayout *column, const QString &name) {
        auto *box = new QGroupBox;
        box->setObjectName(name);
        auto *grid = new QGridLayout(box);
        grid->setColumnStretch(1, 1);
        column->addWidget(box);
        return grid;
    };
    // A label, then the field with its unit.
    const auto line = [](QGridLayout *grid, const QString &label, QWidget *field,
                         const QString &unit = QString()) {
        // The first row below those in use. An empty grid already counts one row, so the first
        // line lands in row 1 and row 0 stays empty.
        const int r = grid->rowCount();
        grid->addWidget(new QLabel(label), r, 0);
        auto *cell = new QHBoxLayout;
        // Without a unit the field takes the full width; with one it keeps its own width and the
        // stretch goes behind the unit.
        cell->addWidget(field, unit.isEmpty() ? 1 : 0);
        if (!unit.isEmpty()) {
            cell->addWidget(new QLabel(unit));
            cell->addStretch(1);
        }
        grid->addLayout(cell, r, 1);
    };
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("主たる工種")));
    top->addWidget(Choices[scSyuKousyu], 1);
    page->addLayout(top);
    page->addLayout(columns);

    QGridLayout *kk = group(left, QStringLiteral("GrpKyoutuKasetu"));
    line(kk, QStringLiteral("施工地域・工事場所"), Choices[scKKSekouTiiki]);
    line(kk, QStringLiteral("除雪工事"), Choices[scKKJyosetu]);
    QGridLayout *iu = group(left, QStringLiteral("GrpImageUp"));
    line(iu, QStringLiteral("計上"), Flags[sfIuKeijyo]);
    line(iu, QStringLiteral("市街地補正"), Flags[sfIuSigaiti]);
    QGridLayout *ik = group(left, QStringLiteral("GrpIppanKanri"));
    line(ik, QStringLiteral("財団法人等の補正"), Flags[sfIkZaidan]);
    line(ik, QStringLiteral("前払金支出割合"), Choices[scIKMaeBarai]);
    line(ik, QStringLiteral("契約保証"), Choices[scIKKeiyakuHosyou]);
    QGridLayout *other = group(left, QStringLiteral("GrpSonota"));
    // This box has a fixed title, as it belongs to no overhead kind whose name Setup could look
    // up. The parent widget of the grid is the box it was created on.
    static_cast<QGroupBox *>(other->parentWidget())->setTitle(QStringLiteral("その他"));
    EudSyouhiZeiRitu =
        NumberField(QStringLiteral("EudSyouhiZeiRitu"), QStringLiteral("#0"), 1, 999, 3, true);
    line(other, QStringLiteral("消費税率"), EudSyouhiZeiRitu, QStringLiteral("％"));
    left->addStretch(1);

    QGridLayout *gk = group(right, QStringLiteral("GrpGenbaKanri"));
    EudGKToukiNissu =
        NumberField(QStringLiteral("EudGKToukiNissu"), QStringLiteral("#,##0"), 1, 99999, 5, true);
    EudGKKoukiNissu =
        NumberField(QStringLiteral("EudGKKoukiNissu"), QStringLiteral("#,##0"), 1, 99999, 5, true);
    line(gk, QStringLiteral("施工地域・工事場所"), Choices[scGKSekouTiiki]);
    line(gk, QStringLiteral("冬期日数"), EudGKToukiNissu, QStringLiteral("日"));
    line(gk, QStringLiteral("工期日数"), EudGKKoukiNissu, QStringLiteral("日"));
    line(gk, QStringLiteral("積雪寒冷地域"), Choices[scGKSekiSetuTiiki]);
    line(gk, QStringLiteral("緊急工事"), Flags[sfGkKinkyu]);
    line(gk, QStringLiteral("砂防・地すべり"), Flags[sfGkSabo]);
    QGridLayout *tk = group(right, QStringLiteral("GrpTyusiKikan"));
    // The stored amount is a 32-bit integer: the field stops where it ends.
    EudTKJyunKoujiHi = NumberField(QStringLiteral("EudTKJyunKoujiHi"), QStringLiteral("#,##0"),
                                   1000, INT32_MAX, 10, true);
    // GatherSettings casts the whole-number fields of this page to 32 bits, so a maximum set here
    // must not exceed 2,147,483,647.
    EudTKTsumiageHiyou = NumberField(QStringLiteral("EudTKTsumiageHiyou"), QStringLiteral("#,##0"),
                                     1, 999999999, 9, true);
    EudTKTyusiNissu =
        NumberField(QStringLiteral("EudTKTyusiNissu"), QStringLiteral("#,##0"), 1, 99999, 5, true);
    line(tk, QStringLiteral("計上"), Flags[sfTkKeijyo]);
    line(tk, QStringLiteral("施工地域・工事場所"), Choices[scTKSekouTiiki]);
    line(tk, QStringLiteral("中止時点の純工事費"), EudTKJyunKoujiHi, QStringLiteral("円"));
    line(tk, QStringLiteral("積上げ用費用"), EudTKTsumiageHiyou, QStringLiteral("千円"));
    line(tk, QStringLiteral("一時中止日数"), EudTKTyusiNissu, QStringLiteral("日"));
    right->addStretch(1);
    page->addStretch(1);

    // Connected after the items were added, because adding the first item changes the index.
    // UpdateControlStates also touches the fields of the two rate pages, which are built later
    // than this one.
    for (QComboBox *c : {Flags[sfIuKeijyo], Flags[sfTkKeijyo]})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { UpdateControlStates(); });
    // The day count decides whether the snow region can be chosen, so the state follows while
    // typing. It is refreshed on leaving too, after the handler connected earlier in NumberField
    // has bounded the text.
    connect(EudGKToukiNissu, &TEditUpDown::OnChange, this, [this] { UpdateControlStates(); });
    connect(EudGKToukiNissu, &TEditUpDown::OnExit, this, [this] { UpdateControlStates(); });
    TabHoseiSettei = Scrolled(content);
    TabHoseiSettei->setObjectName(QStringLiteral("TabHoseiSettei"));
    return TabHoseiSettei;
}

QWidget *TFrmSekPaSkhOpt::BuildRatesPage()
{
    auto *content = new QWidget;
    auto *rows = new QVBoxLayout(content);
    for (size_t k = 0; k < 6; ++k) {
        const QString key = Name(kKindKeys[k]);
        auto *box = new QGroupBox;
        box->setObjectName(QStringLiteral("Grp%1Nini").arg(key));
        auto *row = new QHBoxLayout(box);
        ChkNini[k] = new QCheckBox(QStringLiteral("補正前率"));
        ChkNini[k]->setObjectName(QStringLiteral("Chk%1Nini").arg(key));
        // A length of 0 leaves typing unlimited; the maximum of 999 takes effect on leaving the
        // field and in FieldValue.
        EudNiniRitsu[k] = NumberField(QStringLiteral("Eud%1NiniRitsu").arg(key),
                                      QStringLiteral("#0.00"), 0.01L, 999, 0, false);
        row->addWidget(ChkNini[k]);
        row->addWidget(EudNiniRitsu[k]);
        row->addWidget(new QLabel(QStringLiteral("％")));
        row->addStretch(1);
        rows->addWidget(box);
        // The clicked signal answers to the user only, not to setChecked, so LoadSettings does not
        // trigger it and Setup refreshes the states itself.
        connect(ChkNini[k], &QCheckBox::clicked, this, [this] { UpdateControlStates(); });
    }
    rows->addStretch(1);
    TabNiniSettei = Scrolled(content);
    TabNiniSettei->setObjectName(QStringLiteral("TabNiniSettei"));
    return TabNiniSettei;
}

// For each kind, the rate (α) and the base amount (β) have their own check box and can be fixed
// independently of each other; the remark is a free text with proposals.
QWidget *TFrmSekPaSkhOpt::BuildGaisanPage()
{
    auto *content = new QWidget;
    auto *rows = new QVBoxLayout(content);
    for (size_t k = 0; k < 6; ++k) {
        const QString key = Name(kKindKeys[k]);
        auto *box = new QGroupBox;
        box->setObjectName(QStringLiteral("GrpGS%1Nini").arg(key));
        auto *grid = new QGridLayout(box);
        grid->setColumnStretch(3, 1);
        ChkGSNini[k] = new QCheckBox(QStringLiteral("諸経費率（α）"));
        ChkGSNini[k]->setObjectName(QStringLiteral("ChkGS%1Nini").arg(key));
        EudGSNiniRitsu[k] = NumberField(QStringLiteral("EudGS%1NiniRitsu").arg(key),
                                        QStringLiteral("#0.00"), 0.01L, 999, 0, false);
        ChkGSNiniTKin[k] = new QCheckBox(QStringLiteral("諸経費対象額（β）"));
        ChkGSNiniTKin[k]->setObjectName(QStringLiteral("ChkGS%1NiniTKin").arg(key));
        // This maximum is far beyond 32 bits, so GatherSettings takes the amount from FieldValue
        // directly and not through its 32-bit conversion.
        EudGSNiniTKin[k] = NumberField(QStringLiteral("EudGS%1NiniTKin").arg(key),
                                       QStringLiteral("#,##0"), 1000, 999999999999.0L, 0, false);
        CmbGSNiniTeki[k] = Combo(QStringLiteral("CmbGS%1NiniTeki").arg(key));
        // The list only offers proposals. Being editable, the box also accepts a stored text that
        // is not among them when LoadSettings calls setCurrentText.
        CmbGSNiniTeki[k]->setEditable(true);
        CmbGSNiniTeki[k]->lineEdit()->setMaxLength(60);
        CmbGSNiniTeki[k]->addItems({QStringLiteral("率=α%  対象額=β"),
                                    QStringLiteral("率=α%[CRLF]対象額=β"),
                                    QString::fromUtf16(kRemarkItems[k])});
        grid->addWidget(ChkGSNini[k], 0, 0);
        grid->addWidget(EudGSNiniRitsu[k], 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("％")), 0, 2);
        grid->addWidget(ChkGSNiniTKin[k], 1, 0);
        grid->addWidget(EudGSNiniTKin[k], 1, 1);
        grid->addWidget(new QLabel(QStringLiteral("円")), 1, 2);
        grid->addWidget(new QLabel(QStringLiteral("摘要")), 2, 0);
        grid->addWidget(CmbGSNiniTeki[k], 2, 1, 1, 3);
        rows->addWidget(box);
        for (QCheckBox *c : {ChkGSNini[k], ChkGSNiniTKin[k]})
            connect(c, &QCheckBox::clicked, this, [this] { UpdateControlStates(); });
    }
    auto *tax = new QGroupBox(QStringLiteral("消費税相当額"));
    tax->setObjectName(QStringLiteral("GrpGSSyouhiZei"));
    auto *taxRow = new QHBoxLayout(tax);
    CmbGSSyouhiZeiTeki = Combo(QStringLiteral("CmbGSSyouhiZeiTeki"));
    CmbGSSyouhiZeiTeki->setEditable(true);
    CmbGSSyouhiZeiTeki->lineEdit()->setMaxLength(60);
    CmbGSSyouhiZeiTeki->addItem(QStringLiteral("消費税率=α%"));
    taxRow->addWidget(new QLabel(QStringLiteral("摘要")));
    taxRow->addWidget(CmbGSSyouhiZeiTeki, 1);
    rows->addWidget(tax);
    rows->addStretch(1);
    TabGSNiniSettei = Scrolled(content);
    TabGSNiniSettei->setObjectName(QStringLiteral("TabGSNiniSettei"));
    return TabGSNiniSettei;
}

// One panel serves all statement pages. It is created without a place and hidden, and
// PgeHoseiSetteiChange puts it into the page being shown. Its hidden state also carries meaning
// there: a hidden panel means that the statement has to be built.
void TFrmSekPaSkhOpt::BuildPreviewPanel()
{
    GrpPanel = new QWidget;
    GrpPanel->setObjectName(QStringLiteral("GrpPanel"));
    auto *layout = new QVBoxLayout(GrpPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("主たる工種")));
    DspSyuKousyu = new QLineEdit;
    DspSyuKousyu->setObjectName(QStringLiteral("DspSyuKousyu"));
    DspSyuKousyu->setReadOnly(true);
    QPalette p = DspSyuKousyu->palette();
    // The line edit is read-only but enabled, so the colour goes to the normal base role and not
    // to the disabled one used by SetComboState.
    p.setColor(QPalette::Base, DisplayOnly());
    DspSyuKousyu->setPalette(p);
    head->addWidget(DspSyuKousyu, 1);
    layout->addLayout(head);
    LstSkhList = new QTableWidget(0, 4);
    LstSkhList->setObjectName(QStringLiteral("LstSkhList"));
    LstSkhList->setHorizontalHeaderLabels(
        {QString(), QStringLiteral("No"), QStringLiteral("項目名"), QStringLiteral("金額・率(%)")});
    // Column 0 is hidden and holds empty cells; the visible ones are 1 to 3, which is why copying
    // and scrolling start from column 1.
    LstSkhList->setColumnHidden(0, true);
    LstSkhList->verticalHeader()->hide();
    LstSkhList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LstSkhList->setSelectionBehavior(QAbstractItemView::SelectRows);
    LstSkhList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    LstSkhList->setShowGrid(true);
    LstSkhList->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    LstSkhList->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    LstSkhList->horizontalHeader()->setSectionResizeMode(3, QHeaderView::ResizeToContents);
    LstSkhList->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(LstSkhList, 1);
    PMCopy = new QAction(ControlsIcon(QStringLiteral("copy")), QStringLiteral("コピー(&C)"), this);
    PMCopy->setObjectName(QStringLiteral("PMCopy"));
    PMDspAllFlg =
        new QAction(ControlsIcon(QStringLiteral("sheet")), QStringLiteral("一覧に全て表示"), this);
    PMDspAllFlg->setObjectName(QStringLiteral("PMDspAllFlg"));
    PMDspAllFlg->setCheckable(true);
    connect(PMCopy, &QAction::triggered, this, &TFrmSekPaSkhOpt::PMCopyClick);
    // Switching the full display only lists the rows again; the statement already built is kept.
    connect(PMDspAllFlg, &QAction::triggered, this, [this] { FillStatementList(); });
    connect(LstSkhList, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // The state of the copy command is settled each time just before the menu opens, so no
        // selection signal has to be followed.
        PMCopy->setEnabled(!LstSkhList->selectionModel()->selectedRows().isEmpty());
        QMenu menu(this);
        menu.addAction(PMCopy);
        menu.addAction(PMDspAllFlg);
        // The position arrives in the coordinates of the table's viewport, not of the table with
        // its header, hence the mapping through the viewport.
        menu.exec(LstSkhList->viewport()->mapToGlobal(at));
    });
    GrpPanel->hide();
}

// The order matters: the model loads first, the combo lists are filled before LoadSettings picks
// items in them, the states follow the loaded values, and the snapshot for the change test comes
// last.
void TFrmSekPaSkhOpt::Setup()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto cursor = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    m_model.Setup();
    const bool rough = CostCalcMode() == 2;
    // The pages the mode does not use are taken out, not hidden: behind a hidden last tab the
    // scrolled tab bar loses its start once another tab is chosen.
    for (int i = PgeHoseiSettei->count() - 1; i >= 0; --i) {
        QWidget *page = PgeHoseiSettei->widget(i);
        const bool settings = page == TabHoseiSettei;
        // Mode 2 keeps the settings page and the page with α and β; the other modes keep
        // everything except the latter. The loop runs backwards because a removal shifts the tabs
        // behind it. removeTab does not delete the page, so its fields are still loaded and
        // gathered, and the values of the unused pages go along in a save.
        if (!settings && (rough ? page != TabGSNiniSettei : page == TabGSNiniSettei))
            PgeHoseiSettei->removeTab(i);
    }
    for (size_t k = 0; k < 6; ++k)
        m_kindNames[k] = m_model.KindName(kKindOf[k]);
    const auto title = [this](const char *name, const QString &text) {
        // The search covers the removed pages as well, since they remain children of the tab
        // widget.
        if (auto *box = findChild<QGroupBox *>(Name(name)))
            box->setTitle(text);
    };
    title("GrpKyoutuKasetu", m_kindNames[0]);
    title("GrpImageUp", m_kindNames[1]);
    title("GrpGenbaKanri", m_kindNames[2]);
    title("GrpIppanKanri", m_kindNames[3]);
    title("GrpTyusiKikan", m_model.KindName(okTyugeniji));
    for (size_t k = 0; k < 6; ++k) {
        // The temporary byte array lives until the call has returned, so passing its data pointer
        // is valid here.
        title(QStringLiteral("Grp%1Nini").arg(Name(kKindKeys[k])).toLatin1().constData(),
              m_kindNames[k]);
        title(QStringLiteral("GrpGS%1Nini").arg(Name(kKindKeys[k])).toLatin1().constData(),
              m_kindNames[k]);
    }
    // For a removed page indexOf gives -1, and setting the text of tab -1 has no effect.
    for (int p = 0; p < spCount; ++p)
        PgeHoseiSettei->setTabText(PgeHoseiSettei->indexOf(StatementTabs[size_t(p)]),
                                   m_model.PageHeading(TSkhPage(p)));
    for (int c = 0; c < scChoiceCount; ++c) {
        Choices[size_t(c)]->clear();
        // Items are added in list order, so a combo index is also the index into the list's Codes,
        // as GatherSettings uses it.
        Choices[size_t(c)]->addItems(m_model.Lists[size_t(c)].Texts);
    }
    LoadSettings();
    UpdateControlStates();
    // No tab signal comes for the page that is already current, so the handler is called by hand
    // to bring the preview into a matching state.
    PgeHoseiSetteiChange(PgeHoseiSettei->currentIndex());
    // Taken from the controls and not from the loaded item: if a field bounds a stored number on
    // reading, both sides of the later comparison contain the bounded number and the user is not
    // asked about a change he did not make.
    m_shownSettings = StoredForm(GatherSettings());
}

// Escape and the window's close button end here as well, so they ask the same question. A value
// that was changed and then put back matches the snapshot and does not count.
void TFrmSekPaSkhOpt::reject()
{
    // The statement pages show what the settings give; only the settings count as a change.
    if (!MayDropChanges(
            StoredForm(GatherSettings()) != m_shownSettings,
            QStringLiteral("入力内容は変更されています。保存せずに閉じてよろしいですか？")))
        return;
    TEntryDialog::reject();
}

void TFrmSekPaSkhOpt::LoadSettings()
{
    const TFSyokeihiHoseiItem s = m_model.LoadSettings();
    // Must stay in the order of TSkhChoice, because the loop uses one index for the code, the list
    // and the combo box.
    const std::array<QString, scChoiceCount> codes{
        s.Syukousyu,       s.KkSekouTiiki, s.KkJyosetu,  s.GkSekouTiiki,
        s.GkSekisetuTiiki, s.TkSekouTiiki, s.IkMaebarai, s.IkKeiyakuHosyou};
    for (int c = 0; c < scChoiceCount; ++c)
        Choices[size_t(c)]->setCurrentIndex(m_model.Lists[size_t(c)].IndexOf(codes[size_t(c)]));
    // Must stay in the order of TSkhFlag for the same reason.
    const std::array<bool, sfCount> flags{s.IuKeijyoumu,     s.IuSigaiti,   s.GkKinkyu,
                                          s.GkSaboujisuberi, s.TkKeijyoumu, s.IkZaidanHoujin};
    for (int f = 0; f < sfCount; ++f)
        Flags[size_t(f)]->setCurrentIndex(flags[size_t(f)] ? 1 : 0);
    Show(EudGKToukiNissu, s.GkToukiNissu);
    Show(EudGKKoukiNissu, s.GkKoukiNissu);
    Show(EudTKJyunKoujiHi, s.TkJyunkoujihi);
    Show(EudTKTsumiageHiyou, s.TkTsumiageHiyou);
    Show(EudTKTyusiNissu, s.TkTyusiNissu);
    Show(EudSyouhiZeiRitu, s.SyouhizeiRitu);
    for (size_t k = 0; k < 6; ++k) {
        // Number and check mark are loaded separately, so a number is shown even while its check
        // box is off.
        ChkNini[k]->setChecked(s.Nin[k].Umu);
        Show(EudNiniRitsu[k], s.Nin[k].Value);
        ChkGSNini[k]->setChecked(s.GsNin[k].Umu);
        Show(EudGSNiniRitsu[k], s.GsNin[k].Value);
        ChkGSNiniTKin[k]->setChecked(s.GsNinit[k].Umu);
        Show(EudGSNiniTKin[k], s.GsNinit[k].Value);
        CmbGSNiniTeki[k]->setCurrentText(s.GsNinTeki[k]);
    }
    CmbGSSyouhiZeiTeki->setCurrentText(s.GsSyouhizeiTeki);
}

// Reads the controls as they stand, unsaved edits and disabled fields included. An unchecked rate
// of 12.50 is gathered as false with 12.50, so the number is still there when the box is checked
// again later.
TFSyokeihiHoseiItem TFrmSekPaSkhOpt::GatherSettings() const
{
    TFSyokeihiHoseiItem s;
    const auto code = [this](TSkhChoice c) {
        // With nothing chosen the combo index is -1, and value() then returns an empty code
        // instead of failing.
        return m_model.Lists[size_t(c)].Codes.value(Choices[size_t(c)]->currentIndex());
    };
    s.Syukousyu = code(scSyuKousyu);
    s.KkSekouTiiki = code(scKKSekouTiiki);
    s.KkJyosetu = code(scKKJyosetu);
    s.GkSekouTiiki = code(scGKSekouTiiki);
    s.GkSekisetuTiiki = code(scGKSekiSetuTiiki);
    s.TkSekouTiiki = code(scTKSekouTiiki);
    s.IkMaebarai = code(scIKMaeBarai);
    s.IkKeiyakuHosyou = code(scIKKeiyakuHosyou);
    const auto flag = [this](TSkhFlag f) { return Flags[size_t(f)]->currentIndex() == 1; };
    s.IuKeijyoumu = flag(sfIuKeijyo);
    s.IuSigaiti = flag(sfIuSigaiti);
    s.GkKinkyu = flag(sfGkKinkyu);
    s.GkSaboujisuberi = flag(sfGkSabo);
    s.TkKeijyoumu = flag(sfTkKeijyo);
    s.IkZaidanHoujin = flag(sfIkZaidan);
    // Bounds first and then cuts off decimals; the limits of these fields keep the result inside
    // 32 bits.
    const auto whole = [](const TEditUpDown *f) { return qint32(FieldValue(f)); };
    s.GkToukiNissu = whole(EudGKToukiNissu);
    s.GkKoukiNissu = whole(EudGKKoukiNissu);
    s.TkJyunkoujihi = whole(EudTKJyunKoujiHi);
    s.TkTsumiageHiyou = whole(EudTKTsumiageHiyou);
    s.TkTyusiNissu = whole(EudTKTyusiNissu);
    s.SyouhizeiRitu = whole(EudSyouhiZeiRitu);
    for (size_t k = 0; k < 6; ++k) {
        s.Nin[k] = {ChkNini[k]->isChecked(), FieldValue(EudNiniRitsu[k])};
        s.GsNin[k] = {ChkGSNini[k]->isChecked(), FieldValue(EudGSNiniRitsu[k])};
        s.GsNinit[k] = {ChkGSNiniTKin[k]->isChecked(), FieldValue(EudGSNiniTKin[k])};
        s.GsNinTeki[k] = CmbGSNiniTeki[k]->currentText();
    }
    s.GsSyouhizeiTeki = CmbGSSyouhiZeiTeki->currentText();
    return s;
}

// Works out every state afresh from the current values, so it can be called at any time and in any
// order. It changes neither values nor check marks.
void TFrmSekPaSkhOpt::UpdateControlStates()
{
    // The main work type can be chosen only while the model's ChangeCount is not above zero.
    SetComboState(Choices[scSyuKousyu], m_model.ChangeCount <= 0);
    // Index 0 is "off", so the urban correction is open only while the item is counted at all.
    SetComboState(Flags[sfIuSigaiti], Flags[sfIuKeijyo]->currentIndex() != 0);
    const bool suspension = Flags[sfTkKeijyo]->currentIndex() != 0;
    SetComboState(Choices[scTKSekouTiiki], suspension);
    for (TEditUpDown *f : {EudTKJyunKoujiHi, EudTKTsumiageHiyou, EudTKTyusiNissu})
        SetFieldState(f, suspension);
    // Uses the bounded number: 0 days closes the snow region, 30 days opens it.
    SetComboState(Choices[scGKSekiSetuTiiki], FloatGreater(FieldValue(EudGKToukiNissu), 0));
    for (size_t k = 0; k < 6; ++k) {
        SetFieldState(EudNiniRitsu[k], ChkNini[k]->isChecked());
        SetFieldState(EudGSNiniRitsu[k], ChkGSNini[k]->isChecked());
        SetFieldState(EudGSNiniTKin[k], ChkGSNiniTKin[k]->isChecked());
    }
}

bool TFrmSekPaSkhOpt::ValidateSettings()
{
    const auto problem = m_model.ValidateSettings(GatherSettings());
    if (!problem)
        return true;
    Messages().Show(MsgKind::Warning, MsgCaption(MsgKind::Warning), problem->Message,
                    MsgButtons::Ok, MsgAnswer::Ok);
    // The page is brought forward before the focus is set, since a combo box on a covered page
    // could not show it. Problem->Focus is an index into Choices.
    PgeHoseiSettei->setCurrentWidget(TabHoseiSettei);
    Choices[size_t(problem->Focus)]->setFocus();
    return false;
}

void TFrmSekPaSkhOpt::BtnOKClick()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    EnableButtons(false);
    // Placed before the first return, so a refused check, a failed save and a success all give
    // back the buttons and the cursor.
    const auto restore = qScopeGuard([this] {
        EnableButtons(true);
        QGuiApplication::restoreOverrideCursor();
    });
    if (!ValidateSettings())
        return;
    try {
        // Reached only with settings that passed the check. If the save throws, the dialog stays
        // open with the input; accept() follows a completed save only and does not pass through
        // the question in reject.
        m_model.SaveSettings(GatherSettings());
    } catch (const std::exception &e) {
        ShowError(FailureText(e));
        return;
    }
    accept();
}

int TFrmSekPaSkhOpt::ShowModalOver(QWidget *owner)
{
    // Centres only when no placement could be loaded. The placement is saved after the dialog
    // closes, whatever its result.
    if (!LoadPlacement(RegRoot::CurrentUser, GetRegistryKey(), true))
        CenterOnControl(owner);
    const int result = ShowModalForm();
    SavePlacement(RegRoot::CurrentUser, GetRegistryKey());
    return result;
}

std::array<QString, 32> TFrmSekPaSkhOpt::DescribeSettings() const
{
    // Describes what the controls show now, which can differ from what is stored.
    return m_model.DescribeSettings(GatherSettings());
}

// ---------------------------------------------------------------- preview

void TFrmSekPaSkhOpt::PgeHoseiSetteiChange(int index)
{
    // Called on each tab change and once from Setup. For a statement page it makes sure that a
    // statement exists, moves the panel there and fills the list; for other pages it drops the
    // statement, because the settings may be edited there.
    QWidget *page = PgeHoseiSettei->widget(index);
    const auto at = std::find(StatementTabs.begin(), StatementTabs.end(), page);
    if (at == StatementTabs.end()) {
        GrpPanel->hide();
        m_model.ClearStatement();
        DspSyuKousyu->clear();
        LstSkhList->setRowCount(0);
        return;
    }
    // isHidden() tells whether the panel itself was hidden, not whether its page is covered. Going
    // from one statement page to another therefore keeps the statement, while coming from an
    // editing page builds it from the current settings.
    if (GrpPanel->isHidden()) {
        try {
            m_model.BuildStatement(GatherSettings());
        } catch (const std::exception &e) {
            // Leaves no half-built statement behind; the page is still shown after the message.
            m_model.ClearStatement();
            ShowError(FailureText(e));
        }
    }
    // Adding the panel to this layout takes it out of the page it was on before.
    page->layout()->addWidget(GrpPanel);
    GrpPanel->show();
    FillStatementList();
}

// Also called by the full-display command, so it finds the page from the current tab itself and
// does nothing on a page without a statement.
void TFrmSekPaSkhOpt::FillStatementList()
{
    const auto at =
        std::find(StatementTabs.begin(), StatementTabs.end(), PgeHoseiSettei->currentWidget());
    if (at == StatementTabs.end())
        return;
    DspSyuKousyu->setText(Choices[scSyuKousyu]->currentText());
    // Stays -1 unless StatementRows reports a heading row, in which case that row is selected
    // below.
    int heading = -1;
    // The distance from the start of StatementTabs is the page number, because the constructor
    // filled the array in enum order: the third entry gives 2.
    const std::vector<TSkhRow> rows = m_model.StatementRows(TSkhPage(at - StatementTabs.begin()),
                                                            PMDspAllFlg->isChecked(), &heading);
    // Going through zero rows drops the old items and with them the old selection.
    LstSkhList->setRowCount(0);
    LstSkhList->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        const TSkhRow &row = rows[size_t(r)];
        const QString cells[] = {QString(), row.No, row.Label, row.Value};
        for (int c = 0; c < 4; ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            if (c == 1)
                item->setTextAlignment(Qt::AlignCenter);
            if (c == 3)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table takes ownership of the item.
            LstSkhList->setItem(r, c, item);
        }
    }
    if (heading >= 0) {
        LstSkhList->selectRow(heading);
        // Uses the cell in column 1, since a table view does not scroll to a cell in a hidden
        // column.
        LstSkhList->scrollToItem(LstSkhList->item(heading, 1), QAbstractItemView::PositionAtTop);
    }
}

void TFrmSekPaSkhOpt::PMCopyClick()
{
    QStringList lines;
    QList<QModelIndex> selected = LstSkhList->selectionModel()->selectedRows();
    // The selection model lists rows in no guaranteed order, so they are sorted to copy them from
    // top to bottom as seen.
    std::sort(selected.begin(), selected.end(),
              [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    for (const QModelIndex &index : selected) {
        TCSVList record;
        record.SetAlwaysQuote(true);
        // Skips the hidden column 0; each record holds number, label and value, all quoted.
        for (int c = 1; c < 4; ++c)
            record << LstSkhList->item(index.row(), c)->text().trimmed();
        lines << record.GetCSVText();
    }
    // With nothing selected the clipboard keeps its content. Records are separated by CR LF, with
    // none after the last.
    if (!lines.isEmpty())
        QGuiApplication::clipboard()->setText(lines.join(QStringLiteral("\r\n")));
}

// Returns true when the project has overhead settings, either already or because the user has just
// saved them, and false when the dialog was cancelled. Stored may be null; it becomes true only in
// the second case, so a caller can tell the two apart.
bool EnsureOverheadSettings(TDbZQ &db, QWidget *owner, bool *stored)
{
    if (stored)
        *stored = false;
    {
        // The block ends the life of the tool and the pooled table before the dialog opens and
        // works with the same database.
        TDbTblTool tool(&db);
        tool.SetWorkNo(db.WorkId());
        TPooledTable<TTblATW> attributes(tool, std::nullopt, true);
        // The record is read first, and its settings are looked at only if that succeeded; either
        // one lacking leads to the dialog.
        if (ReadAttributeRecord(*attributes) && HasSyokeihiHosei(&*attributes))
            return true;
    }
    ShowInfo(QStringLiteral("公共工事費算出を開く前に、諸経費設定を開きます。 \r\n"
                            "主たる工種を設定してください。\r\n"
                            "※主たる工種はツールの諸経費設定からいつでも変更が可能です。"));
    TFrmSekPaSkhOpt dialog(db, owner);
    dialog.Setup();
    // Accepted means that SaveSettings completed, so no second look at the database is needed.
    if (dialog.ShowModalOver(owner) != QDialog::Accepted)
        return false;
    if (stored)
        *stored = true;
    return true;
}

} // namespace zq
