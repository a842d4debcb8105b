/*
 * Builds and runs the settings dialog from tables: the entries of ConfigPages, ConfigGroups and
 * ConfigControls become widgets, and m_widgets maps control names to them. A change by the user
 * goes from the widget's signal to m_state under the control's name; when the state reports a
 * change, ConfigStateChanged calls ShowState, which writes the state back into the widgets.
 * Loading, accepting and the settings file go through m_session. The constructor builds the
 * widgets; Setup has to run before ShowDialog, as it loads the values, picks the visible pages and
 * notes the values that reject compares with.
 */
#include "mainwindow/ui/FrmConfig.h"

#include "foundation/Colors.h"
#include "foundation/Labels.h"
#include "foundation/MessageService.h"
#include "foundation/SheetKinds.h"
#include "foundation/ZQRegistry.h"
#include "mainwindow/ConfigControls.h"
#include "mainwindow/ConfigFile.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSpinBox>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

namespace zq {

namespace {

using K = TConfigKind;

QString Caption(const QString &text)
{
    return ExpandDesignWord(text);
}

QIcon StandardIcon(QStyle::StandardPixmap icon)
{
    return QApplication::style()->standardIcon(icon);
}

// Controls shown with a caption of their own in front of them.
bool Labelled(const TConfigControl &c)
{
    // Check boxes and colour panels carry their caption themselves, so they get no label in front,
    // and neither does a control with an empty caption.
    return !c.Caption.isEmpty() &&
           (c.Kind == K::Combo || c.Kind == K::Edit || c.Kind == K::Number || c.Kind == K::Radio);
}

// The control's name without its prefix ("PnlColorFontMemo" -> "ColorFontMemo").
QString Bare(const QString &name)
{
    return name.startsWith(u"Pnl") ? name.mid(3) : name;
}

// A whole number with up-down buttons. Any number may be typed; leaving the box holds it in
// its bounds (150 becomes 99) instead of refusing the key.
class TConfigUpDown : public QSpinBox
{
public:
    TConfigUpDown(const TConfigControl &c, QWidget *parent)
        : QSpinBox(parent)
    {
        setRange(c.Min, c.Max);
        setSuffix(c.Suffix);
        // This locks the typed text alone; the up and down buttons still change the value.
        lineEdit()->setReadOnly(c.Has(cfReadOnlyText));
        setAlignment(Qt::AlignRight);
    }
    // The range is deliberately not tested here, so 150 can stand in a box with a maximum of 99
    // while it is typed. Empty text and a lone minus count as unfinished; text that is not a whole
    // number, or does not fit into 64 bits, is refused.
    QValidator::State validate(QString &input, int &) const override
    {
        QString digits = input;
        digits.remove(suffix());
        digits = digits.trimmed();
        if (digits.isEmpty() || digits == u"-")
            return QValidator::Intermediate;
        bool ok = false;
        digits.toLongLong(&ok);
        return ok ? QValidator::Acceptable : QValidator::Invalid;
    }
    // The number is clamped in 64 bits before the cast to int. With bounds 0 and 99, both 150 and
    // 5000000000 give 99, where casting first could turn the large one into some unrelated value.
    int valueFromText(const QString &text) const override
    {
        QString digits = text;
        digits.remove(suffix());
        return int(
            qBound(qlonglong(minimum()), digits.trimmed().toLongLong(), qlonglong(maximum())));
    }
    // Qt calls this when editing ends on text that validate left unfinished, so a box emptied by
    // the user falls back to its minimum.
    void fixup(QString &input) const override { input = QString::number(minimum()); }
};

// Draws the line above the first row of each group of the report-name grid.
class TGroupLineDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        // ShowNameGrid and BuildOutputGrid set this flag on their cells and leave it false in row
        // 0, so no line appears under the header. The line is drawn after the cell itself,
        // otherwise the cell's background would cover it.
        if (index.data(Qt::UserRole + 1).toBool()) {
            painter->save();
            painter->setPen(QPen(option.palette.color(QPalette::WindowText), 1));
            painter->drawLine(option.rect.topLeft(), option.rect.topRight());
            painter->restore();
        }
    }
};

class TProgressWindow : public IConfigProgress
{
public:
    explicit TProgressWindow(QWidget *owner)
        : m_owner(owner)
    {
    }
    void Start(int maximum) override
    {
        // An empty cancel text gives a window without a cancel button, so the work cannot be
        // broken off from here.
        m_dialog = std::make_unique<QProgressDialog>(QString(), QString(), 0, maximum, m_owner);
        m_dialog->setWindowModality(Qt::WindowModal);
        // A duration of 0 together with the first setValue brings the window up at once instead of
        // after Qt's usual delay.
        m_dialog->setMinimumDuration(0);
        m_dialog->setValue(0);
    }
    void Step() override
    {
        // A step before Start or after Finish finds no window and is ignored.
        if (m_dialog)
            m_dialog->setValue(m_dialog->value() + 1);
    }
    void Finish() override { m_dialog.reset(); }

private:
    QWidget *m_owner;
    std::unique_ptr<QProgressDialog> m_dialog;
};

} // namespace

TFrmConfig::TFrmConfig(TDbZQ &db, QWidget *owner)
    : TFormEx(owner)
    , m_session(db)
{
    setObjectName(QStringLiteral("FrmConfig"));
    setWindowTitle(QStringLiteral("環境設定"));
    auto *layout = new QVBoxLayout(this);
    // Twenty-odd pages do not fit one row of tabs: a list beside the pages chooses them.
    auto *body = new QHBoxLayout;
    m_pageList = new QListWidget(this);
    m_pageList->setObjectName(QStringLiteral("LstPages"));
    m_pageList->setSpacing(2);
    m_pages = new QTabWidget(this);
    m_pages->tabBar()->hide();
    m_pages->setDocumentMode(true);
    body->addWidget(m_pageList);
    body->addWidget(m_pages, 1);
    layout->addLayout(body, 1);
    BuildPages();
    // The width comes from the widest caption in the list, so this has to follow BuildPages, which
    // fills it.
    m_pageList->setFixedWidth(m_pageList->sizeHintForColumn(0) + 2 * m_pageList->frameWidth() + 24);
    // List and tabs drive each other. This does not run in a circle, because both signals are sent
    // just when the current index really changes.
    connect(m_pageList, &QListWidget::currentRowChanged, m_pages, &QTabWidget::setCurrentIndex);
    connect(m_pages, &QTabWidget::currentChanged, m_pageList,
            qOverload<int>(&QListWidget::setCurrentRow));
    layout->addWidget(BuildButtons());
    // The observer is set once the widgets exist. ShowState is then called by hand to give them
    // the state's initial values.
    m_state.SetObserver(this);
    ShowState();
    resize(1180, 700);
}

TFrmConfig::~TFrmConfig()
{
    // The widgets go while the state still exists: a box that loses its focus as it goes still
    // hands its text over.
    m_state.SetObserver(nullptr);
    // Clearing the map and the observer first keeps a late text change from writing into widgets
    // that are already gone. Deleting the direct children here is needed because the base class
    // would delete them after m_state has been destroyed; deeper widgets go with their parents.
    m_widgets.clear();
    qDeleteAll(findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
}

// ---------------------------------------------------------------- building the pages

void TFrmConfig::BuildPages()
{
    for (const TConfigPage &page : ConfigPages()) {
        if (page.Tag < 0)
            continue; // never shown, and nothing on it is loaded or stored
        auto *scroll = new QScrollArea(m_pages);
        // Setup finds the page description again by this name. It cannot use the tab index: if the
        // third entry of ConfigPages is left out above, the fourth one is tab 2.
        scroll->setObjectName(page.Name);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(BuildPage(page));
        m_pages->addTab(scroll, page.Caption);
        // Tab and list row are added together, so their numbers stay equal; Setup and the two
        // connections in the constructor rely on that.
        m_pageList->addItem(page.Caption);
    }
}

// Lays out one page: the special grid, if the page has one, then the page's groups in their
// columns. The result has no parent yet; the scroll area in BuildPages takes it over. A page needs
// at least one column, as column[0] is used without a test.
QWidget *TFrmConfig::BuildPage(const TConfigPage &page)
{
    auto *body = new QWidget;
    auto *columns = new QHBoxLayout(body);
    std::vector<QVBoxLayout *> column;
    for (int i = 0; i < page.Columns; ++i) {
        column.push_back(new QVBoxLayout);
        columns->addLayout(column.back(), 1);
    }
    if (page.Id == TConfigPageId::CalcName)
        column[0]->addWidget(BuildNameGrid());
    if (page.Id == TConfigPageId::Print2)
        column[0]->addWidget(BuildOutputGrid());
    if (page.Id == TConfigPageId::Color2)
        column[0]->addWidget(BuildPalette());
    const std::vector<TConfigGroup> &groups = ConfigGroups();
    for (size_t g = 0; g < groups.size(); ++g) {
        // The pages Print2 and Color2 are filled completely by BuildOutputGrid and BuildPalette,
        // so their groups are passed over here.
        if (groups[g].Page != page.Id || page.Id == TConfigPageId::Print2 ||
            page.Id == TConfigPageId::Color2)
            continue;
        // A column number beyond the page's last one is held to it: column 3 on a page with two
        // columns goes into column 1.
        column[size_t(qBound(0, groups[g].Column, page.Columns - 1))]->addWidget(
            BuildGroup(int(g)));
    }
    if (page.Id == TConfigPageId::Mokuji) {
        auto *box = new QGroupBox(QStringLiteral("印刷イメージ"));
        auto *l = new QVBoxLayout(box);
        // This pointer stays null if the page is not built, which is why ShowState tests it.
        m_preview = new QPlainTextEdit(box);
        m_preview->setObjectName(QStringLiteral("MemMTC_Preview"));
        m_preview->setReadOnly(true);
        m_preview->setLineWrapMode(QPlainTextEdit::NoWrap);
        m_preview->setFont(QFont(QStringLiteral("ＭＳ ゴシック"), 8));
        m_preview->setMinimumHeight(120);
        l->addWidget(m_preview);
        column.back()->addWidget(box);
    }
    // The grid pages give the grid the whole height; the others gather their groups at the top.
    if (page.Id != TConfigPageId::CalcName && page.Id != TConfigPageId::Print2)
        for (QVBoxLayout *c : column)
            c->addStretch(1);
    return body;
}

// Lays out the controls whose Group equals this index, in the order of ConfigControls. With
// headings the group is a table with one control per grid cell; without them each row is a
// horizontal box inside a two-column grid, with labels in the first column. In both modes "row" is
// the next free grid row, so the row being filled is row - 1.
QWidget *TFrmConfig::BuildGroup(int index)
{
    const TConfigGroup &group = ConfigGroups()[size_t(index)];
    QWidget *box = group.Caption.isEmpty() ? new QWidget : new QGroupBox(group.Caption);
    if (!group.Name.isEmpty())
        box->setObjectName(group.Name);
    box->setVisible(!group.Hidden);
    auto *grid = new QGridLayout(box);
    const bool table = !group.Headings.isEmpty();
    int row = 0;
    if (table) {
        for (int col = 0; col < group.Headings.size(); ++col)
            grid->addWidget(new QLabel(group.Headings[col], box), 0, col);
        // Row 0 holds the headings. The first control raises row to 2 and so lands in grid row 1.
        row = 1;
    }
    std::vector<const TConfigControl *> members;
    for (const TConfigControl &c : ConfigControls())
        if (c.Group == index)
            members.push_back(&c);
    // The text boxes that check boxes switch on line up in a column of their own.
    const auto boxText = [](const TConfigControl *c) {
        // The box must follow its check box directly in the list, since the row layout below looks
        // just one member ahead for it.
        return c && c->Kind == K::Edit && c->Has(cfSameRow) && !c->Link.isEmpty();
    };
    QHBoxLayout *line = nullptr;
    int column = 0;
    for (size_t m = 0; m < members.size(); ++m) {
        const TConfigControl &c = *members[m];
        // The second colour of a shared panel: the panel already stands in an earlier row, so this
        // row holds the two buttons and spans the full width.
        if (c.Kind == K::Colour && c.Panel != c.Name && m_widgets.contains(c.Panel)) {
            grid->addWidget(BuildColourRow(c, box), row++, 0, 1, -1);
            continue;
        }
        // The flag has an effect only if a row has been started; on the first control of a group a
        // new row is opened regardless.
        const bool sameRow = c.Has(cfSameRow) && (table ? column > 0 : line != nullptr);
        if (!sameRow) {
            if (!table) {
                if (line)
                    line->addStretch(1);
                line = new QHBoxLayout;
                // A labelled row puts its label in the first column and the rest in the second,
                // as a form does; a check box with its text box likewise.
                const bool withText = boxText(m + 1 < members.size() ? members[m + 1] : nullptr);
                // A labelled control's line starts in column 1, leaving column 0 of the same grid
                // row for the label added further down. An unlabelled line starts in column 0 and
                // spans both columns, unless the next member is a text box that needs column 1.
                if (Labelled(c))
                    grid->addLayout(line, row++, 1);
                else
                    grid->addLayout(line, row++, 0, 1, withText ? 1 : 2);
            } else {
                ++row;
                column = 0;
            }
        }
        QWidget *w = c.Kind == K::Colour ? BuildColourRow(c, box) : BuildControl(c, box);
        if (table) {
            // The row counter was already moved on when this row was opened.
            const int r = row - 1;
            if (column == 0 && Labelled(c)) {
                grid->addWidget(new QLabel(Caption(c.Caption), box), r, column++);
            }
            grid->addWidget(w, r, column++);
            continue;
        }
        if (Labelled(c)) {
            auto *label = new QLabel(Caption(c.Caption), box);
            label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
            // ShowState looks the label up by this name to enable and hide it together with its
            // control. Both places drop the first three characters, so "EdtAbc" would have the
            // label "LblAbc"; change them together.
            label->setObjectName(u"Lbl" + c.Name.mid(3));
            label->setBuddy(w);
            if (sameRow)
                line->addWidget(label);
            else
                grid->addWidget(label, row - 1, 0);
        }
        if (boxText(&c)) {
            // The text box goes straight into the grid beside its check box instead of into the
            // line, so such boxes start at the same left edge from row to row.
            grid->addWidget(w, row - 1, 1);
            continue;
        }
        // Text boxes for more than four characters take most of the spare width, 4 parts against 1
        // for the stretch at the end of the line; the other controls get no share.
        line->addWidget(w, c.Kind == K::Edit && c.Max > 4 ? 4 : 0);
        if (c.Kind == K::Edit && !c.Suffix.isEmpty())
            line->addWidget(new QLabel(c.Suffix, box));
        if (!c.Note.isEmpty()) {
            // The note takes a grid row of its own below the control and moves the row counter on.
            auto *note = new QLabel(c.Note, box);
            note->setVisible(!c.Has(cfHidden));
            grid->addWidget(note, row++, 0);
        }
    }
    if (line)
        line->addStretch(1);
    if (!table)
        grid->setColumnStretch(1, 1);
    if (index >= 0 && (group.Name == u"PnlPrintEtc" || group.Name == u"PnlExcelEtc")) {
        auto *reset = new QPushButton(QStringLiteral("初期値に戻す"), box);
        reset->setObjectName(group.Name == u"PnlPrintEtc" ? QStringLiteral("ResetPrintEtc")
                                                          : QStringLiteral("ResetExcelEtc"));
        reset->setIcon(StandardIcon(QStyle::SP_BrowserReload));
        // The handler keeps its own copy of the name, as it runs long after this method has
        // returned.
        const QString panel = group.Name;
        connect(reset, &QPushButton::clicked, this, [this, panel] { m_state.ResetGroup(panel); });
        grid->addWidget(reset, row++, 0, Qt::AlignRight);
    }
    return box;
}

// Creates the widget for one control, connects it to m_state and enters it in m_widgets. The check
// box, combo, text and radio handlers use signals that Qt sends for user input and not for changes
// made by code, so ShowState can set these widgets without feeding the values back.
QWidget *TFrmConfig::BuildControl(const TConfigControl &c, QWidget *parent)
{
    const QString name = c.Name;
    QWidget *w = nullptr;
    switch (c.Kind) {
    case K::Check: {
        auto *box = new QCheckBox(Caption(c.Caption), parent);
        box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        connect(box, &QCheckBox::clicked, this,
                [this, name](bool on) { m_state.SetChecked(name, on); });
        w = box;
        break;
    }
    case K::Combo: {
        auto *combo = new QComboBox(parent);
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        combo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        connect(combo, &QComboBox::activated, this,
                [this, name](int index) { m_state.SetIndex(name, index); });
        w = combo;
        break;
    }
    case K::Edit: {
        auto *edit = new QLineEdit(parent);
        if (c.Max > 0)
            edit->setMaxLength(c.Max);
        if (c.Has(cfRightAligned))
            edit->setAlignment(Qt::AlignRight);
        if (c.Has(cfNoInputMethod)) {
            edit->setAttribute(Qt::WA_InputMethodEnabled, false);
            edit->setInputMethodHints(Qt::ImhPreferLatin | Qt::ImhNoPredictiveText);
        }
        const QFontMetrics fm(edit->font());
        // The width is worked out from 3 to 24 characters, with 24 also used when there is no
        // limit. Half a full-width character is allowed for each: a limit of 10 gives the width of
        // five full-width characters plus two Ms, and a limit of 40 is treated as 24.
        const int chars = c.Max > 0 ? qMin(c.Max, 24) : 24;
        edit->setMinimumWidth(fm.horizontalAdvance(QString(qMax(chars, 3), QChar(u'漢'))) / 2 +
                              fm.horizontalAdvance(QStringLiteral("MM")));
        connect(edit, &QLineEdit::textEdited, this,
                [this, name](const QString &text) { m_state.SetText(name, text); });
        connect(edit, &QLineEdit::editingFinished, this, [this, name, edit] {
            // When the state refuses the text, the focus goes back to the box. The zero timer lets
            // the focus change now under way finish first, since it could otherwise override the
            // call; with the box as context, the timer does nothing once the box is deleted.
            if (!m_state.Leave(name))
                QTimer::singleShot(0, edit, [edit] { edit->setFocus(); });
        });
        if (c.Has(cfRate))
            edit->installEventFilter(this); // the whole text is selected on entry
        w = edit;
        break;
    }
    case K::Number: {
        auto *upDown = new TConfigUpDown(c, parent);
        // Unlike the signals of the other controls, valueChanged is also sent for values set by
        // code, so m_showing keeps ShowState from writing back what it has just read.
        connect(upDown, &QSpinBox::valueChanged, this, [this, name](int value) {
            if (!m_showing)
                m_state.SetText(name, QString::number(value));
        });
        // Leaving the box hands its value over even if valueChanged was not sent, and then lets
        // the state do its work for a field that is left. The result of Leave is not needed, as
        // the box has already held the number to its bounds.
        connect(upDown, &QSpinBox::editingFinished, this, [this, name, upDown] {
            m_state.SetText(name, QString::number(upDown->value()));
            m_state.Leave(name);
        });
        w = upDown;
        break;
    }
    case K::Radio: {
        auto *row = new QWidget(parent);
        auto *l = new QHBoxLayout(row);
        l->setContentsMargins(0, 0, 0, 0);
        auto *buttons = new QButtonGroup(row);
        for (qsizetype i = 0; i < c.Choices.size(); ++i) {
            auto *b = new QRadioButton(c.Choices[i].Text, row);
            // The number in the name is the index of the choice. ShowState finds the button to
            // check by it, and the button id passed to SetIndex is the same number.
            b->setObjectName(c.Name + u'_' + QString::number(i));
            buttons->addButton(b, int(i));
            l->addWidget(b);
        }
        connect(buttons, &QButtonGroup::idClicked, this,
                [this, name](int id) { m_state.SetIndex(name, id); });
        w = row;
        break;
    }
    // These kinds have builders of their own and give null here, so BuildGroup sends colours to
    // BuildColourRow instead.
    case K::Colour:
    case K::Palette:
    case K::Output:
        break;
    }
    if (w) {
        w->setObjectName(c.Name);
        // From here on ShowState fills the widget, and BtnOKClick can put the focus on it when its
        // value is the problem.
        m_widgets.insert(c.Name, w);
    }
    return w;
}

// Makes the row of a colour: the sample panel and the buttons to change and reset it. Two controls
// may name the same panel, one for the font and one for the background. The first of them creates
// the panel; the second finds it in m_widgets and puts a stretch in its place, so its buttons stay
// at the right.
QWidget *TFrmConfig::BuildColourRow(const TConfigControl &c, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    QLabel *panel = qobject_cast<QLabel *>(m_widgets.value(c.Panel));
    if (!panel) {
        panel = new QLabel(Caption(c.Caption), row);
        panel->setObjectName(c.Panel);
        panel->setAutoFillBackground(true);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setMinimumWidth(panel->fontMetrics().horizontalAdvance(QString(14, QChar(u'漢'))));
        panel->setMinimumHeight(panel->sizeHint().height() + 6);
        panel->setAlignment(Qt::AlignCenter);
        // Entered under the panel's name so that a second control with the same panel can find it.
        m_widgets.insert(c.Panel, panel);
        l->addWidget(panel, 1);
    } else {
        l->addStretch(1);
    }
    // The control's own name leads to the same label, and this is the name ShowState looks up.
    m_widgets.insert(c.Name, panel);
    const bool shared = c.Panel != c.Name;
    const QString name = c.Name;
    // With a shared panel the caption has to say which of its two colours the button changes.
    auto *change =
        new QPushButton(shared ? (c.Has(cfFontColour) ? QStringLiteral("フォント色の変更")
                                                      : QStringLiteral("バック色の変更"))
                               : QStringLiteral("色の変更"),
                        row);
    change->setObjectName(u"Btn" + Bare(c.Name));
    change->setIcon(StandardIcon(QStyle::SP_DialogApplyButton));
    connect(change, &QPushButton::clicked, this, [this, name] { ChangeColour(name); });
    auto *reset = new QPushButton(QStringLiteral("初期値に戻す"), row);
    reset->setObjectName(u"Reset" + Bare(c.Name));
    reset->setIcon(StandardIcon(QStyle::SP_BrowserReload));
    connect(reset, &QPushButton::clicked, this, [this, name] { m_state.ResetColour(name); });
    l->addWidget(change);
    l->addWidget(reset);
    return row;
}

// Builds the palette as rows of eight panels, numbered in the order of their controls in
// ConfigControls. A click on a panel selects it through eventFilter, and the change button then
// works on the selected entry, while the reset button resets the whole palette.
QWidget *TFrmConfig::BuildPalette()
{
    auto *box = new QGroupBox(QStringLiteral("パレットの設定"));
    auto *grid = new QGridLayout(box);
    int index = 0;
    for (const TConfigControl &c : ConfigControls()) {
        if (c.Kind != K::Palette)
            continue;
        auto *panel = new QLabel(box);
        panel->setObjectName(
            QStringLiteral("PnlColorPalette%1").arg(index + 1, 2, 10, QChar(u'0')));
        panel->setAutoFillBackground(true);
        panel->setFixedSize(48, 32);
        panel->setToolTip(QStringLiteral("パレット %1").arg(index + 1));
        // This property marks the label as a palette panel for eventFilter and carries its number
        // from 0; the object name and the tip count from 1.
        panel->setProperty("paletteIndex", index);
        panel->installEventFilter(this);
        m_widgets.insert(c.Name, panel);
        // Entry 10, for example, stands in row 1, column 2.
        grid->addWidget(panel, index / 8, index % 8);
        ++index;
    }
    auto *buttons = new QHBoxLayout;
    auto *change = new QPushButton(QStringLiteral("色の変更"), box);
    change->setObjectName(QStringLiteral("BtnColorPalette"));
    change->setIcon(StandardIcon(QStyle::SP_DialogApplyButton));
    connect(change, &QPushButton::clicked, this, [this] {
        // The name is put together from the selection at the time of the click and counts from 0:
        // with entry 3 selected it is "ColorPalette03", although the panel's tip shows 4.
        ChangeColour(QStringLiteral("ColorPalette%1").arg(m_paletteSelected, 2, 10, QChar(u'0')));
    });
    auto *reset = new QPushButton(QStringLiteral("初期値に戻す"), box);
    reset->setObjectName(QStringLiteral("ResetColorPalette"));
    reset->setIcon(StandardIcon(QStyle::SP_BrowserReload));
    connect(reset, &QPushButton::clicked, this, [this] { m_state.ResetPalette(); });
    buttons->addStretch(1);
    buttons->addWidget(change);
    buttons->addWidget(reset);
    // Row 5 lies below the panels as long as there are at most 40 of them, five rows of eight.
    grid->addLayout(buttons, 5, 0, 1, 8);
    return box;
}

// Sets up the grid for renaming reports, still without rows; ShowNameGrid creates those from the
// state. Edits go back through itemChanged.
QWidget *TFrmConfig::BuildNameGrid()
{
    m_nameGrid = new QTableWidget(0, 3);
    m_nameGrid->setObjectName(QStringLiteral("DesignBook"));
    m_nameGrid->setHorizontalHeaderLabels(
        {QStringLiteral("規定帳票名称"), QStringLiteral("変更帳票名称"), QStringLiteral("変更")});
    // The view does not take ownership of a delegate, so the grid is given as its parent.
    m_nameGrid->setItemDelegate(new TGroupLineDelegate(m_nameGrid));
    m_nameGrid->verticalHeader()->setVisible(false);
    m_nameGrid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_nameGrid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_nameGrid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    m_nameGrid->setMinimumHeight(420);
    m_nameGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_nameGrid, &QTableWidget::customContextMenuRequested, this, &TFrmConfig::NameGridMenu);
    connect(m_nameGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        // itemChanged is sent for changes by code as well, and those must not be stored as the
        // user's edits.
        if (m_showing)
            return;
        const QString text =
            item->column() == 2
                ? (item->checkState() == Qt::Checked ? QStringLiteral("1") : QString())
                : item->text();
        m_state.SetNameCell(item->row(), item->column(), text);
    });
    return m_nameGrid;
}

// Builds a grid with one row for each Output control, which stays fixed from then on. The combos
// are still empty here; ShowState fills in their choices.
QWidget *TFrmConfig::BuildOutputGrid()
{
    auto *box = new QGroupBox(QStringLiteral("印刷時の出力設定"));
    auto *l = new QVBoxLayout(box);
    m_outputGrid = new QTableWidget(0, 3, box);
    m_outputGrid->setObjectName(QStringLiteral("DesignBookPrint2"));
    m_outputGrid->setHorizontalHeaderLabels(
        {QStringLiteral("ﾊﾟﾀｰﾝ"), QStringLiteral("規定帳票名称"), QStringLiteral("出力")});
    m_outputGrid->verticalHeader()->setVisible(false);
    m_outputGrid->setItemDelegate(new TGroupLineDelegate(m_outputGrid));
    m_outputGrid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_outputGrid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_outputGrid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    m_outputGrid->setMinimumHeight(420);
    for (const TConfigControl &c : ConfigControls()) {
        if (c.Kind != K::Output)
            continue;
        const int r = m_outputGrid->rowCount();
        m_outputGrid->insertRow(r);
        // For controls of this kind Min holds the pattern number shown in the first column.
        auto *pattern = new QTableWidgetItem(QString::number(c.Min));
        pattern->setTextAlignment(Qt::AlignCenter);
        pattern->setFlags(Qt::ItemIsEnabled);
        // The rows come in blocks of ten, so the line is drawn above rows 10, 20 and so on, but
        // not above row 0.
        pattern->setData(Qt::UserRole + 1, r % 10 == 0 && r > 0);
        auto *kind = new QTableWidgetItem(c.Caption);
        kind->setFlags(Qt::ItemIsEnabled);
        kind->setData(Qt::UserRole + 1, r % 10 == 0 && r > 0);
        m_outputGrid->setItem(r, 0, pattern);
        m_outputGrid->setItem(r, 1, kind);
        auto *combo = new QComboBox;
        combo->setObjectName(c.Name);
        const QString name = c.Name;
        connect(combo, &QComboBox::activated, this,
                [this, name](int index) { m_state.SetIndex(name, index); });
        m_outputGrid->setCellWidget(r, 2, combo);
        // The combo is registered like the other controls, so ShowState and the focus on a problem
        // work inside the grid too.
        m_widgets.insert(c.Name, combo);
    }
    l->addWidget(m_outputGrid);
    return box;
}

// Builds the row at the foot of the dialog. Cancel goes to the overridden reject, so it can ask
// about unsaved changes.
QWidget *TFrmConfig::BuildButtons()
{
    auto *panel = new QWidget(this);
    auto *l = new QHBoxLayout(panel);
    l->setContentsMargins(0, 0, 0, 0);
    m_default = new QCheckBox(QStringLiteral("デフォルトとして使用する"), panel);
    m_default->setObjectName(QStringLiteral("ChkDefault"));
    m_export = new QPushButton(StandardIcon(QStyle::SP_DialogSaveButton),
                               QStringLiteral("設定を保存"), panel);
    m_export->setObjectName(QStringLiteral("BtnExpConfig"));
    m_import = new QPushButton(StandardIcon(QStyle::SP_DialogOpenButton),
                               QStringLiteral("設定を開く"), panel);
    m_import->setObjectName(QStringLiteral("BtnImpConfig"));
    auto *ok =
        new QPushButton(StandardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), panel);
    ok->setObjectName(QStringLiteral("BtnOK"));
    auto *cancel = new QPushButton(StandardIcon(QStyle::SP_DialogCancelButton),
                                   QStringLiteral("キャンセル"), panel);
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    // In a dialog, push buttons are auto-default unless told otherwise; Enter is meant to move on
    // to the next control here.
    for (QPushButton *b : {m_export, m_import, ok, cancel})
        b->setAutoDefault(false);
    l->addWidget(m_default);
    l->addStretch(1);
    l->addWidget(m_export);
    l->addWidget(m_import);
    l->addSpacing(16);
    l->addWidget(ok);
    l->addWidget(cancel);
    connect(ok, &QPushButton::clicked, this, &TFrmConfig::BtnOKClick);
    connect(cancel, &QPushButton::clicked, this, &TFrmConfig::reject);
    connect(m_export, &QPushButton::clicked, this, &TFrmConfig::BtnExpConfigClick);
    connect(m_import, &QPushButton::clicked, this, &TFrmConfig::BtnImpConfigClick);
    return panel;
}

// ---------------------------------------------------------------- showing the state

void TFrmConfig::ConfigStateChanged()
{
    ShowState();
}

// Writes the whole state into the widgets and can be called at any time after they are built.
// Controls without a widget, such as those of pages left out, are skipped. Two guards keep values
// from flowing back: the blocker silences the widget itself, and m_showing is tested by the number
// boxes and the name grid.
void TFrmConfig::ShowState()
{
    m_showing = true;
    for (const TConfigControl &c : ConfigControls()) {
        QWidget *w = m_widgets.value(c.Name);
        if (!w)
            continue;
        const QSignalBlocker block(w);
        const bool enabled = m_state.Enabled(c.Name);
        switch (c.Kind) {
        case K::Check:
            static_cast<QCheckBox *>(w)->setChecked(m_state.Checked(c.Name));
            break;
        case K::Combo:
        case K::Output: {
            auto *combo = static_cast<QComboBox *>(w);
            const QList<TConfigChoice> &choices = m_state.Choices(c.Name);
            QStringList texts;
            for (const TConfigChoice &choice : choices)
                texts << choice.Text;
            // Output rows may hold a choice beyond their list. If a row offers three choices and
            // the stored index is 3, the stored text becomes a fourth item, which can then be
            // selected.
            const int index = m_state.Index(c.Name);
            if (c.Kind == K::Output && index >= texts.size())
                texts << m_state.Text(c.Name); // a stored choice this row does not offer
            QStringList current;
            for (int i = 0; i < combo->count(); ++i)
                current << combo->itemText(i);
            // The items are replaced just when their texts differ, so an ordinary refresh leaves
            // the list and its width alone.
            if (current != texts) {
                combo->clear();
                combo->addItems(texts);
                // Full-width items come out wider than the box's own estimate.
                int widest = 0;
                for (const QString &t : texts)
                    widest = qMax(widest, combo->fontMetrics().horizontalAdvance(t));
                combo->setMinimumWidth(
                    widest + combo->fontMetrics().horizontalAdvance(QStringLiteral("ＭＭＭ")));
            }
            combo->setCurrentIndex(index);
            break;
        }
        case K::Edit: {
            auto *edit = static_cast<QLineEdit *>(w);
            const QString text = m_state.Text(c.Name);
            // setText moves the cursor to the end and drops the selection. As typing itself can
            // lead back here through the state, an unchanged text has to be left alone.
            if (edit->text() != text)
                edit->setText(text);
            QPalette p = edit->palette();
            p.setColor(QPalette::Disabled, QPalette::Base,
                       ToQColor(GetColorBackOnlyDisplay(false)));
            edit->setPalette(p);
            break;
        }
        case K::Number: {
            auto *upDown = static_cast<QSpinBox *>(w);
            // Text that is not a number counts as 0, which the box then holds to its range.
            upDown->setValue(m_state.Text(c.Name).toInt());
            break;
        }
        case K::Radio:
            for (QRadioButton *b : w->findChildren<QRadioButton *>()) {
                // The blocker above covers the surrounding row widget and not the buttons inside
                // it.
                const QSignalBlocker blockButton(b);
                b->setAutoExclusive(false);
                b->setChecked(b->objectName() ==
                              c.Name + u'_' + QString::number(m_state.Index(c.Name)));
                b->setAutoExclusive(true);
            }
            break;
        case K::Colour: {
            QPalette p = w->palette();
            const QColor colour = ToQColor(TColor(m_state.Colour(c.Name)));
            // Font and background are written to different palette roles, so two controls sharing
            // a label do not overwrite each other, whichever comes first.
            if (c.Has(cfFontColour)) {
                p.setColor(QPalette::WindowText, colour);
            } else {
                p.setColor(QPalette::Window, colour);
                // A caption standing on the colour alone is kept readable on a dark one; a panel
                // shared with a font colour shows that colour.
                if (c.Panel == c.Name) {
                    // Brightness weighted for the eye, from 0 to 255. Pure red gives 76 and gets
                    // white text; yellow gives 225 and gets black text.
                    const int luma =
                        (299 * colour.red() + 587 * colour.green() + 114 * colour.blue()) / 1000;
                    p.setColor(QPalette::WindowText,
                               luma < 128 ? QColor(Qt::white) : QColor(Qt::black));
                }
            }
            w->setPalette(p);
            break;
        }
        case K::Palette: {
            auto *panel = static_cast<QLabel *>(w);
            QPalette p = panel->palette();
            p.setColor(QPalette::Window, ToQColor(TColor(m_state.Colour(c.Name))));
            panel->setPalette(p);
            // The selected entry is marked by a sunken frame three pixels wide; the others have
            // none.
            const bool selected = panel->property("paletteIndex").toInt() == m_paletteSelected;
            panel->setFrameShape(selected ? QFrame::Panel : QFrame::NoFrame);
            panel->setFrameShadow(QFrame::Sunken);
            panel->setLineWidth(selected ? 3 : 0);
            break;
        }
        }
        // Colour panels and palette entries do not follow the enabled and visible flags of the
        // state.
        if (c.Kind != K::Colour && c.Kind != K::Palette) {
            w->setEnabled(enabled);
            w->setVisible(m_state.Visible(c.Name));
            if (auto *label = findChild<QLabel *>(u"Lbl" + c.Name.mid(3))) {
                label->setEnabled(enabled);
                label->setVisible(m_state.Visible(c.Name));
            }
        }
    }
    if (m_preview)
        m_preview->setPlainText(m_state.TocPreview().join(u'\n'));
    ShowNameGrid();
    m_showing = false;
}

// Brings the name grid in line with the state's rows. Existing cells are reused and missing ones
// created, so the method serves both the first filling and later refreshes. The grid's signals are
// blocked meanwhile, as setting a cell would otherwise send itemChanged.
void TFrmConfig::ShowNameGrid()
{
    if (!m_nameGrid)
        return;
    const QSignalBlocker block(m_nameGrid);
    const std::vector<TConfigNameRow> &rows = m_state.NameRows();
    m_nameGrid->setRowCount(int(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        const int r = int(i);
        const auto cell = [&](int column) {
            QTableWidgetItem *item = m_nameGrid->item(r, column);
            if (!item) {
                item = new QTableWidgetItem;
                m_nameGrid->setItem(r, column, item);
            }
            item->setData(Qt::UserRole + 1, rows[i].GroupStart && r > 0);
            return item;
        };
        QTableWidgetItem *standard = cell(0);
        standard->setText(rows[i].Kind->Name);
        // Without the editable flag the standard name cannot be overwritten; the second column
        // keeps the default flags and can be edited.
        standard->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        cell(1)->setText(rows[i].Name);
        QTableWidgetItem *use = cell(2);
        use->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        use->setCheckState(rows[i].Use == u"1" ? Qt::Checked : Qt::Unchecked);
    }
}

// ---------------------------------------------------------------- handlers

void TFrmConfig::ChangeColour(const QString &name)
{
    // A cancelled colour dialog gives no value, and the state is then left untouched.
    const std::optional<QColor> chosen = ChooseColour(ToQColor(TColor(m_state.Colour(name))));
    if (chosen)
        m_state.SetColour(name, qint32(FromQColor(*chosen)));
}

void TFrmConfig::SelectPaletteEntry(int index)
{
    m_paletteSelected = index;
    // The selection lives in the form and not in m_state, so no notice of a change comes and the
    // frames have to be redrawn from here.
    ShowState();
}

// Serves two kinds of watched widgets: palette panels, which select their entry on a left click,
// and rate boxes, which select their whole text when they get the focus.
bool TFrmConfig::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        const QVariant index = watched->property("paletteIndex");
        // Widgets without the property give an invalid variant, so a click in a rate box falls
        // through to the normal handling.
        if (index.isValid() && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            SelectPaletteEntry(index.toInt());
            return true;
        }
    }
    if (event->type() == QEvent::FocusIn)
        if (auto *edit = qobject_cast<QLineEdit *>(watched))
            QTimer::singleShot(0, edit, &QLineEdit::selectAll);
    return TFormEx::eventFilter(watched, event);
}

void TFrmConfig::NameGridMenu(const QPoint &at)
{
    QMenu menu(this);
    const QList<QTableWidgetSelectionRange> ranges = m_nameGrid->selectedRanges();
    // The commands work on the first selected block; if nothing is selected, the current cell
    // stands in as a block of one cell.
    const QTableWidgetSelectionRange range =
        ranges.isEmpty()
            ? QTableWidgetSelectionRange(m_nameGrid->currentRow(), m_nameGrid->currentColumn(),
                                         m_nameGrid->currentRow(), m_nameGrid->currentColumn())
            : ranges.first();
    QAction *cut = menu.addAction(QIcon::fromTheme(QStringLiteral("edit-cut")),
                                  QStringLiteral("切り取り(&T)"));
    QAction *copy =
        menu.addAction(QIcon::fromTheme(QStringLiteral("edit-copy")), QStringLiteral("コピー(&C)"));
    QAction *paste = menu.addAction(QIcon::fromTheme(QStringLiteral("edit-paste")),
                                    QStringLiteral("貼り付け(&P)"));
    QAction *remove =
        menu.addAction(StandardIcon(QStyle::SP_TrashIcon), QStringLiteral("削除(&D)"));
    // The grid reports the position relative to its viewport, without the header, so it is
    // converted from there. Closing the menu without a choice gives null, which matches none of
    // the actions below.
    QAction *chosen = menu.exec(m_nameGrid->viewport()->mapToGlobal(at));
    if (chosen == cut)
        QApplication::clipboard()->setText(m_state.CutNames(
            range.topRow(), range.bottomRow(), range.leftColumn(), range.rightColumn()));
    else if (chosen == copy)
        QApplication::clipboard()->setText(m_state.CopyNames(
            range.topRow(), range.bottomRow(), range.leftColumn(), range.rightColumn()));
    else if (chosen == paste)
        m_state.PasteNames(range.topRow(), range.leftColumn(), QApplication::clipboard()->text());
    else if (chosen == remove)
        m_state.DeleteNameRows(range.topRow(), range.bottomRow());
}

// Hands the state to the session for checking and storing. The dialog closes with result 1 if that
// succeeds; after an error or a reported problem it stays open with the user's entries.
void TFrmConfig::BtnOKClick()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard takes the wait cursor back on each way out of this method, including the early
    // returns.
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    // The window belongs to this local object, so it disappears even if Accept throws before it
    // calls Finish.
    TProgressWindow progress(this);
    std::optional<TConfigProblem> problem;
    try {
        problem = m_session.Accept(m_state, DefaultChecked(), &progress);
    } catch (const EZQError &e) {
        ShowError(e.Message());
        return;
    }
    if (problem) {
        ShowWarning(problem->Message);
        // A problem may name a control that has no widget; then the message is all the user gets.
        if (QWidget *w = m_widgets.value(problem->Control)) {
            // Walking up the parents leads to the scroll area that is the control's page. The page
            // is brought to the front first, so the control is visible when it receives the focus.
            // Grids on the way are not QScrollArea objects and are passed over.
            for (QWidget *p = w; p; p = p->parentWidget())
                if (auto *scroll = qobject_cast<QScrollArea *>(p))
                    m_pages->setCurrentWidget(scroll);
            w->setFocus();
        }
        return;
    }
    done(1);
}

void TFrmConfig::BtnExpConfigClick()
{
    const QString file = ChooseSettingsFile(true);
    if (!file.isEmpty())
        ExportSettingsFile(file);
}

void TFrmConfig::BtnImpConfigClick()
{
    const QString file = ChooseSettingsFile(false);
    if (!file.isEmpty())
        ImportSettingsFile(file);
}

// Returns false after an error, which has then already been shown, so the caller need not report
// it again.
bool TFrmConfig::ExportSettingsFile(const QString &fileName)
{
    try {
        return m_session.ExportSettingsFile(m_state, fileName);
    } catch (const EZQError &e) {
        ShowError(e.Message());
        return false;
    }
}

// Reads a settings file into the state. m_shownValues is not renewed, so if the file changed
// values, Cancel afterwards asks before dropping them.
bool TFrmConfig::ImportSettingsFile(const QString &fileName)
{
    try {
        m_session.ImportSettingsFile(m_state, fileName);
    } catch (const EZQError &e) {
        ShowError(e.Message());
        return false;
    }
    // After a successful import both grids start again at their first cell; a grid is null if its
    // page was not built, and the name grid may have no rows.
    for (QTableWidget *grid : {m_nameGrid, m_outputGrid})
        if (grid && grid->rowCount() > 0)
            grid->setCurrentCell(0, 0);
    return true;
}

std::optional<QColor> TFrmConfig::ChooseColour(const QColor &initial)
{
    const QColor c = QColorDialog::getColor(initial, this);
    // Qt reports a cancelled colour dialog by an invalid colour.
    return c.isValid() ? std::optional<QColor>(c) : std::nullopt;
}

// Returns an empty string when the user cancels, which the two button handlers take as nothing to
// do.
QString TFrmConfig::ChooseSettingsFile(bool save)
{
    const QString folder = SettingsFileFolder();
    const QString filter = QStringLiteral("環境設定（*.zqe）(*.zqe)");
    if (!save)
        return QFileDialog::getOpenFileName(this, QStringLiteral("環境設定を開く"), folder, filter);
    // Saving uses a dialog object of its own because a default suffix and a suggested name are set
    // on it: typing "abc" gives "abc.zqe".
    QFileDialog dialog(this, QStringLiteral("環境設定を保存"), folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("zqe"));
    dialog.selectFile(QStringLiteral("環境設定"));
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

// ---------------------------------------------------------------- set-up and showing

void TFrmConfig::Setup(int pageMask)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    const TConfigLoadResult loaded = m_session.LoadSettings(m_state, GlobalSettings, true);
    if (loaded.DefaultHiddenAndChecked) {
        // The box is hidden but still checked, so DefaultChecked keeps passing true to Accept.
        m_default->setChecked(true);
        m_default->setVisible(false);
    }
    int first = -1;
    for (int i = 0; i < m_pages->count(); ++i) {
        const QString name = m_pages->widget(i)->objectName();
        bool shown = false;
        for (const TConfigPage &page : ConfigPages())
            if (page.Name == name)
                shown = ConfigPageShown(page, pageMask);
        // Tab i and list row i belong to the same page, so both are shown or hidden together.
        m_pages->setTabVisible(i, shown);
        m_pageList->item(i)->setHidden(!shown);
        // The first visible page is opened; if the mask leaves none, the current index stays as it
        // is.
        if (shown && first < 0)
            first = i;
    }
    if (first >= 0)
        m_pages->setCurrentIndex(first);
    // This copy must be taken after loading, otherwise the loaded values themselves would count as
    // changes by the user.
    m_shownValues = m_state.Values();
}

void TFrmConfig::reject()
{
    // The current values are compared with those noted by Setup, so a change that was undone by
    // hand does not count. The dialog ends with 2 here and with 1 after OK; if the user declines,
    // it stays open.
    if (MayDropChanges(m_state.Values() != m_shownValues,
                       QStringLiteral("設定は変更されています。保存せずに閉じてよろしいですか？")))
        done(2);
}

int TFrmConfig::ShowDialog(QWidget *owner)
{
    if (owner)
        CenterOnControl(owner);
    // The result is the number given to done: 1 after OK, 2 after closing without saving.
    return ShowModalForm();
}

void TFrmConfig::HideSettingsFileButtons()
{
    // Hiding the check box does not clear it, so DefaultChecked still reports its last setting.
    m_default->setVisible(false);
    m_export->setVisible(false);
    m_import->setVisible(false);
}

bool TFrmConfig::DefaultChecked() const
{
    return m_default->isChecked();
}

void TFrmConfig::keyPressEvent(QKeyEvent *event)
{
    // Enter moves on to the next control, as in the other forms of the program.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // On a push button Enter is left to the base class; elsewhere it is used up here, so it
        // does not reach the dialog's own handling of the key.
        if (!qobject_cast<QPushButton *>(focusWidget())) {
            focusNextChild();
            return;
        }
    }
    TFormEx::keyPressEvent(event);
}

void TFrmConfig::showEvent(QShowEvent *event)
{
    TFormEx::showEvent(event);
    // The rows exist by now, so both grids can open with their first cell as the current one.
    for (QTableWidget *grid : {m_nameGrid, m_outputGrid})
        if (grid && grid->rowCount() > 0)
            grid->setCurrentCell(0, 0);
}

} // namespace zq
