/*
 * Lets the user pick a shift system and enter, for three groups of four condition rows, a labour
 * condition, a night premium and start and end times. The constructor builds the rows through
 * ConditionRow, which records their controls in m_rows, and the later loops work through that
 * list. Setup fills the controls from the caller's TRShift_DList and keeps a pointer to it, so
 * that list has to outlive the dialog's use. CmbRShiftChange enables the groups the chosen shift
 * code covers. BtnOKClick reads the rows back and hands them to StoreShiftRows, whose refusal
 * text, if there is one, keeps the dialog open.
 */
#include "costcalc/ui/FrmSekSekouSch.h"

#include "controls/ui/ControlsResources.h"
#include "controls/ui/EditUpDown.h"
#include "foundation/LibCSV.h"
#include "foundation/LibNumber.h"
#include "foundation/MessageService.h"
#include "foundation/ScreenArea.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace zq {

namespace {

const char16_t *const kConditionNames[] = {u"条件①", u"条件②", u"条件③", u"条件④"};
const char16_t *const kGroupNames[] = {u" １の組 ", u" ２の組 ", u" ３の組 "};

// Greys a control or gives it back the application's own colours. The enabled colours come from
// the application palette, not from the widget, because the widget's own palette may still hold
// the grey of an earlier call. Base and Button are both set, since a combo box may be drawn with
// either, depending on the style.
void Paint(QWidget *w, bool enabled)
{
    QPalette p = w->palette();
    const QColor c =
        enabled ? QApplication::palette().color(QPalette::Base) : QColor(Qt::lightGray);
    p.setColor(QPalette::Base, c);
    p.setColor(QPalette::Button, enabled ? QApplication::palette().color(QPalette::Button) : c);
    w->setPalette(p);
}

QLabel *Caption(const QString &text)
{
    auto *l = new QLabel(text);
    l->setAlignment(Qt::AlignCenter);
    l->setFrameShape(QFrame::StyledPanel);
    return l;
}

} // namespace

TFrmSekSekouSch::TFrmSekSekouSch(QWidget *owner)
    : TEntryDialog(owner)
{
    setObjectName(QStringLiteral("FrmSekSekouSch"));
    setWindowTitle(QStringLiteral("施工時間帯の設定"));
    AddShiftSystems(m_systems);
    AddWorkTimeConditions(m_conditions);
    AddNightPremiums(m_nights);
    // The lists are sorted before any combo box is filled from them. The combo items are later
    // read back as pointers to TRParam_Item, so the lists must stay alive and keep their items as
    // long as the combos are used.
    for (TRParam_List *list : {&m_systems, &m_conditions, &m_nights})
        list->Sort();

    auto *layout = new QVBoxLayout(this);
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("PnlHeader"));
    auto *h = new QHBoxLayout(header);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(new QLabel(QStringLiteral("交替制")));
    CmbRShift = new QComboBox;
    CmbRShift->setObjectName(QStringLiteral("CmbRShift"));
    m_systems.FillItems(*CmbRShift);
    CmbRShift->setCurrentIndex(0);
    h->addWidget(CmbRShift);
    h->addStretch(1);
    layout->addWidget(header);

    auto *field = new QWidget;
    field->setObjectName(QStringLiteral("PnlField"));
    auto *groups = new QVBoxLayout(field);
    groups->setContentsMargins(0, 0, 0, 0);
    for (int g = 1; g <= 3; ++g) {
        auto *box = new QGroupBox(QString::fromUtf16(kGroupNames[g - 1]));
        box->setObjectName(QStringLiteral("GrpRShift%1").arg(g));
        auto *grid = new QGridLayout(box);
        grid->setVerticalSpacing(2);
        const struct
        {
            const char *name;
            const char16_t *text;
            int column;
        } titles[] = {{"PnlRJkn", u"労働条件", 1},
                      {"PnlRSth", u"開　始", 2},
                      {"PnlRExt", u"深夜割増の適用", 3},
                      {"PnlREth", u"終　了", 4}};
        for (const auto &t : titles) {
            QLabel *title = Caption(QString::fromUtf16(t.text));
            title->setObjectName(QString::fromLatin1(t.name) + QString::number(g));
            grid->addWidget(title, 0, t.column);
        }
        // Grid row 0 holds the titles and column 0 the condition names, so condition c sits in
        // grid row c and its four cells in columns 1 to 4.
        for (int c = 1; c <= 4; ++c) {
            grid->addWidget(new QLabel(QString::fromUtf16(kConditionNames[c - 1])), c, 0);
            // The row's cells go under their titles: labour, start, night, end.
            const std::array<QWidget *, 4> cells = ConditionRow(g, c);
            for (int k = 0; k < 4; ++k)
                grid->addWidget(cells[size_t(k)], c, k + 1);
        }
        grid->setColumnStretch(1, 1);
        grid->setColumnStretch(3, 1);
        GrpRShift[size_t(g - 1)] = box;
        groups->addWidget(box);
    }
    // With a large font the three groups can be taller than the screen: they scroll then, and
    // the shift choice and the buttons stay in sight.
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("ScrField"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(field);
    layout->addWidget(scroll, 1);
    layout->addLayout(
        ButtonRow(ControlsIcon(QStringLiteral("mark-done")), QStringLiteral("設　定")));
    const QSize wanted = field->sizeHint();
    // The horizontal scroll bar is switched off, so the width of the vertical one is added;
    // otherwise it would cover the right edge of the groups when it appears.
    scroll->setMinimumWidth(wanted.width() + scroll->verticalScrollBar()->sizeHint().width());
    // The room the screen leaves below the title bar, the shift choice and the buttons.
    constexpr int kTitleBar = 40;
    // What the layout needs besides the scroll area: shift choice, buttons, margins and spacing.
    // With 100 for that and a work area 600 high, room is 600 - 40 - 100 = 460, so groups wanting
    // 700 get 460 and scroll, while groups wanting 400 get their full 400. The minimum never drops
    // below 120.
    const int rest = layout->sizeHint().height() - scroll->sizeHint().height();
    const int room = Screens().WorkArea(QRect()).height() - kTitleBar - rest;
    scroll->setMinimumHeight(std::max(std::min(wanted.height(), room), 120));

    m_rows.Sort();
    connect(CmbRShift, &QComboBox::currentIndexChanged, this, &TFrmSekSekouSch::CmbRShiftChange);
    connect(BtnOK, &QPushButton::clicked, this, &TFrmSekSekouSch::BtnOKClick);
    // The first index was set before the signal was connected, so the groups' initial state has to
    // be set by hand.
    CmbRShiftChange();
}

TFrmSekSekouSch::~TFrmSekSekouSch() = default;

// Builds the controls of one condition row, registers them in m_rows and returns the four cells in
// title order. The names come in another order: labour, night, start hour, start minute, end hour,
// end minute.
std::array<QWidget *, 4> TFrmSekSekouSch::ConditionRow(int group, int row)
{
    const QStringList names = ShiftControlNames(group, row);
    auto controls = std::make_unique<TRShiftRowControls>();
    const auto combo = [&](const QString &name, const TRParam_List &list) {
        auto *c = new QComboBox;
        c->setObjectName(name);
        list.FillItems(*c);
        // A combo box selects its first item by itself when filled; clearing that lets an
        // untouched row read as "nothing chosen".
        c->setCurrentIndex(-1);
        return c;
    };
    const auto time = [&](const QString &name, bool hour) {
        auto *e = new TEditUpDown;
        e->setObjectName(name);
        e->SetFormat(QStringLiteral("00"));
        // Hours step by 1 from 0 to 23; minutes step by 30 up to 30, so the buttons offer only 00
        // and 30.
        e->SetIncrement(hour ? 1 : 30);
        e->SetMin(0);
        e->SetMax(hour ? 23 : 30);
        e->SetMinEnabled(true);
        e->SetMaxEnabled(true);
        e->SetAlignment(Qt::AlignRight);
        e->SetMaxLength(3);
        e->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("000")) + 36);
        connect(e, &TEditUpDown::OnExit, this, [e, hour] {
            const QString text =
                hour ? NormalizeShiftHour(e->Text()) : NormalizeShiftMinute(e->Text());
            // The field's own exit then takes the value; an empty field must stay so.
            e->SetPosition(StrToFloatSafe(text));
            e->SetText(text);
        });
        // Pressing the down button in an empty field puts 00 there, so the field has a value to
        // work from.
        connect(e->DownButton(), &QToolButton::pressed, this, [e] {
            if (e->Text().isEmpty())
                e->SetText(QStringLiteral("00"));
        });
        return e;
    };
    controls->Jkn = combo(names[0], m_conditions);
    controls->Ext = combo(names[1], m_nights);
    controls->Sth = time(names[2], true);
    controls->Stm = time(names[3], false);
    controls->Eth = time(names[4], true);
    controls->Etm = time(names[5], false);

    const auto span = [](TEditUpDown *hour, TEditUpDown *minute, const QString &after) {
        auto *w = new QWidget;
        auto *l = new QHBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(hour);
        l->addWidget(new QLabel(QStringLiteral("時")));
        l->addWidget(minute);
        l->addWidget(new QLabel(after));
        l->addStretch(1);
        return w;
    };
    const std::array<QWidget *, 4> cells{
        controls->Jkn, span(controls->Sth, controls->Stm, QStringLiteral("分～")), controls->Ext,
        span(controls->Eth, controls->Etm, QStringLiteral("分"))};

    TRShift_FItem *item = m_rows.NewItem(true);
    item->Number = m_rows.Count();
    item->Group = group;
    item->Row = row;
    // The item only borrows the controls; m_controls owns the struct. Moving the unique_ptr does
    // not move the struct itself, so this pointer stays valid as the vector grows.
    item->Controls = controls.get();
    m_controls.push_back(std::move(controls));
    return cells;
}

// Code of the selected item, or an empty string when nothing is selected.
QString TFrmSekSekouSch::ChosenCode(const QComboBox *combo)
{
    const int i = combo->currentIndex();
    return i < 0 ? QString()
                 : static_cast<const TRParam_Item *>(combo->itemData(i).value<void *>())->Code;
}

// Selects the first item with this code; an unknown code leaves the combo without a selection.
void TFrmSekSekouSch::SelectCode(QComboBox *combo, const QString &code)
{
    combo->setCurrentIndex(-1);
    for (int i = 0; i < combo->count(); ++i)
        if (static_cast<const TRParam_Item *>(combo->itemData(i).value<void *>())->Code == code) {
            combo->setCurrentIndex(i);
            return;
        }
}

void TFrmSekSekouSch::Setup(TRShift_DList &list)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    EnableButtons(false);
    const auto restore = qScopeGuard([this] {
        EnableButtons(true);
        QGuiApplication::restoreOverrideCursor();
    });
    m_list = &list;
    SelectCode(CmbRShift, list.ShiftCode);
    // A stored shift code that is not in the list falls back to the first system, so the shift
    // choice is not left blank.
    if (CmbRShift->currentIndex() < 0)
        CmbRShift->setCurrentIndex(0);
    for (int i = 0; i < m_rows.Count(); ++i) {
        const TRShift_FItem &r = *m_rows[i];
        TRShiftRowControls &c = *r.Controls;
        const TRShift_DItem *stored = list.Find(r.Group, r.Row);
        TCSVList fields;
        if (stored)
            fields.SetCSVText(stored->Text);
        // Fields 2 and 3 hold the labour and night codes, 4 and 5 the start and end as hour and
        // minute digits run together: "0830" is split below into "08" and "30". An empty text
        // gives two blank fields.
        const QString start = fields.ReadString(4, QString());
        const QString end = fields.ReadString(5, QString());
        if (stored) {
            SelectCode(c.Jkn, fields.ReadString(2, QString()));
            SelectCode(c.Ext, fields.ReadString(3, QString()));
        } else {
            c.Jkn->setCurrentIndex(-1);
            c.Ext->setCurrentIndex(-1);
        }
        c.Sth->SetText(start.mid(0, 2));
        c.Stm->SetText(start.mid(2, 2));
        c.Eth->SetText(end.mid(0, 2));
        c.Etm->SetText(end.mid(2, 2));
    }
    CmbRShiftChange();
}

void TFrmSekSekouSch::CmbRShiftChange()
{
    // The shift code is read as the number of groups in use: with 2, groups 1 and 2 are enabled
    // and group 3 is greyed. Entries in a disabled group are not cleared, so they reappear when a
    // larger system is chosen again.
    const int n = StrToIntSafe(ChosenCode(CmbRShift));
    for (int g = 1; g <= 3; ++g)
        GrpRShift[size_t(g - 1)]->setEnabled(n >= g);
    for (int i = 0; i < m_rows.Count(); ++i) {
        const TRShift_FItem &r = *m_rows[i];
        const bool on = n >= r.Group;
        const TRShiftRowControls &c = *r.Controls;
        for (QWidget *w : std::initializer_list<QWidget *>{c.Jkn, c.Ext})
            Paint(w, on);
        for (TEditUpDown *e : {c.Sth, c.Stm, c.Eth, c.Etm})
            Paint(e->Edit(), on);
    }
}

void TFrmSekSekouSch::BtnOKClick()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    EnableButtons(false);
    // Restores the buttons and the cursor on both ways out, the refusal as well as the acceptance.
    const auto restore = qScopeGuard([this] {
        EnableButtons(true);
        QGuiApplication::restoreOverrideCursor();
    });
    std::vector<TShiftRowInput> rows;
    // Rows of disabled groups are gathered too; the shift code is passed along with them, so
    // StoreShiftRows can tell which groups are in use.
    for (int i = 0; i < m_rows.Count(); ++i) {
        const TRShift_FItem &r = *m_rows[i];
        const TRShiftRowControls &c = *r.Controls;
        TShiftRowInput in;
        in.Group = r.Group;
        in.Row = r.Row;
        if (c.Jkn->currentIndex() >= 0)
            in.Labour = ChosenCode(c.Jkn);
        if (c.Ext->currentIndex() >= 0)
            in.Night = ChosenCode(c.Ext);
        in.StartHour = c.Sth->Text();
        in.StartMinute = c.Stm->Text();
        in.EndHour = c.Eth->Text();
        in.EndMinute = c.Etm->Text();
        rows.push_back(in);
    }
    // Stands in when Setup was never called: the rows still go through StoreShiftRows, but the
    // result is dropped with this local list.
    TRShift_DList scratch;
    const QString refusal = StoreShiftRows(ChosenCode(CmbRShift), rows, m_list ? *m_list : scratch);
    if (!refusal.isEmpty()) {
        Messages().Show(MsgKind::Warning, MsgCaption(MsgKind::Confirm), refusal, MsgButtons::Ok,
                        MsgAnswer::Ok);
        return;
    }
    accept();
}

} // namespace zq
