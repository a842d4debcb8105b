/*
 * Edits the size, angle, scale and trim of a picture held in a TOLEInfo. SetOLEInfo fills the
 * boxes and must come before ShowModal; nothing is written back until BtnOKClick. Sizes in
 * centimetres and rates in percent depend on each other: a change in one box recalculates the
 * others through UpdateRates, against a base size chosen by ChkRefOriginal. Two guards stop these
 * updates from calling each other in a circle: the static flag s_eventsEnabled, which all
 * instances share, and m_detached, which marks a single size box.
 */
#include "sheetgrid/ui/OLEStyle.h"

#include "controls/ui/EditUpDown.h"
#include "foundation/Graphics.h"
#include "foundation/LibNumber.h"
#include "foundation/NumberFormat.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

namespace zq {

bool TOLEStyle::s_eventsEnabled = true;

namespace {

const QString kCm = QStringLiteral("0.## cm");

// Turns the shared events flag off for a scope and back on at its end, also on failure.
class TEventsOff
{
public:
    explicit TEventsOff(bool &flag)
        : m_flag(flag)
    {
        m_flag = false;
    }
    // Sets the flag to true and not to its earlier value. When scopes are nested, the end of the
    // inner one turns events on again for the rest of the outer one; the callers of UpdateRates
    // have to reckon with that.
    ~TEventsOff() { m_flag = true; }

private:
    bool &m_flag;
};

QGroupBox *Group(const QString &title, const QList<QPair<QString, QWidget *>> &rows)
{
    auto *box = new QGroupBox(title);
    auto *grid = new QGridLayout(box);
    int row = 0;
    for (const auto &[caption, field] : rows) {
        auto *label = new QLabel(caption);
        // The buddy link makes the caption's Alt shortcut, such as &E, move the focus to the
        // field.
        label->setBuddy(field);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    return box;
}

} // namespace

TOLEStyle::TOLEStyle(QWidget *owner)
    : TFormEx(owner)
{
    FormCreate();
}

// Builds a box with a lower limit of 0, so sizes, rates and trims do not go negative. The upper
// limit counts only when maxEnabled is true: the centimetre boxes pass 100 but leave it switched
// off.
TEditUpDown *TOLEStyle::NewEdit(const QString &format, Extended increment, Extended max,
                                bool maxEnabled)
{
    auto *edit = new TEditUpDown;
    edit->SetFormat(format);
    edit->SetIncrement(increment);
    edit->SetMin(0);
    edit->SetMinEnabled(true);
    edit->SetMax(max);
    edit->SetMaxEnabled(maxEnabled);
    edit->SetText(FormatFloatPattern(format, 0));
    // The boxes grow with the dialog: the figures stay in their middle.
    edit->SetLayout(tlCenter);
    edit->setMinimumWidth(110);
    edit->setMinimumHeight(edit->fontMetrics().height() + 10);
    return edit;
}

void TOLEStyle::FormCreate()
{
    s_eventsEnabled = true;
    setWindowTitle(QStringLiteral("図の書式設定"));
    setObjectName(QStringLiteral("OLEStyle"));

    EditSizeHeight = NewEdit(kCm, 0.1L, 100, false);
    EditSizeWidth = NewEdit(kCm, 0.1L, 100, false);
    // Steps of 90 from 0 to 270, with typing switched off, leave the quarter turns 0, 90, 180 and
    // 270.
    EditSizeAngle = NewEdit(QStringLiteral("0 °"), 90, 270, true);
    EditSizeAngle->SetReadOnly(true);
    EditRateHeight = NewEdit(QStringLiteral("0.# %"), 1, 200, true);
    EditRateWidth = NewEdit(QStringLiteral("0.# %"), 1, 200, true);
    LblOriginalHeight = new QLabel;
    LblOriginalWidth = new QLabel;
    ChkHoldAspect = new QCheckBox(QStringLiteral("縦横比を固定する(&A)"));
    ChkRefOriginal = new QCheckBox(QStringLiteral("元のサイズを基準にする(&R)"));
    ChkPrnAutoSize = new QCheckBox(QStringLiteral("印刷時にサイズを自動調整する(&F)"));
    for (QCheckBox *c : {ChkHoldAspect, ChkRefOriginal, ChkPrnAutoSize})
        c->setChecked(true);
    BtnSizeReset = new QPushButton(QStringLiteral("リセット(&S)"));
    EditTrimLeft = NewEdit(kCm, 0.1L, 100, false);
    EditTrimTop = NewEdit(kCm, 0.1L, 100, false);
    EditTrimRight = NewEdit(kCm, 0.1L, 100, false);
    EditTrimBottom = NewEdit(kCm, 0.1L, 100, false);
    BtnTrimReset = new QPushButton(QStringLiteral("リセット(&S)"));
    BtnOK = new QPushButton(QStringLiteral("OK"));
    BtnCancel = new QPushButton(QStringLiteral("キャンセル"));
    BtnOK->setDefault(true);

    TabSize = new QWidget;
    auto *size = new QGridLayout(TabSize);
    size->addWidget(
        Group(QStringLiteral("サイズと角度"), {{QStringLiteral("高さ(&E):"), EditSizeHeight},
                                               {QStringLiteral("幅(&D):"), EditSizeWidth},
                                               {QStringLiteral("回転角度(&T):"), EditSizeAngle}}),
        0, 0);
    size->addWidget(Group(QStringLiteral("倍率"), {{QStringLiteral("高さ(&H):"), EditRateHeight},
                                                   {QStringLiteral("幅(&W):"), EditRateWidth}}),
                    0, 1);
    auto *original = new QGroupBox(QStringLiteral("原型のサイズ"));
    auto *originalRow = new QHBoxLayout(original);
    originalRow->addWidget(new QLabel(QStringLiteral("高さ:")));
    originalRow->addWidget(LblOriginalHeight, 1);
    originalRow->addWidget(new QLabel(QStringLiteral("幅:")));
    originalRow->addWidget(LblOriginalWidth, 1);
    originalRow->addWidget(BtnSizeReset);
    size->addWidget(original, 1, 0, 1, 2);
    auto *checks = new QVBoxLayout;
    for (QCheckBox *c : {ChkHoldAspect, ChkRefOriginal, ChkPrnAutoSize})
        checks->addWidget(c);
    size->addLayout(checks, 2, 0, 1, 2);
    size->setRowStretch(3, 1);

    TabTrim = new QWidget;
    auto *trim = new QGridLayout(TabTrim);
    trim->addWidget(
        Group(QStringLiteral("トリミング範囲"), {{QStringLiteral("左(&L):"), EditTrimLeft},
                                                 {QStringLiteral("上(&T):"), EditTrimTop},
                                                 {QStringLiteral("右(&R):"), EditTrimRight},
                                                 {QStringLiteral("下(&B):"), EditTrimBottom}}),
        0, 0);
    trim->addWidget(BtnTrimReset, 0, 1, Qt::AlignBottom);
    trim->setRowStretch(1, 1);
    trim->setColumnStretch(0, 1);

    Pages = new QTabWidget;
    Pages->addTab(TabSize, QStringLiteral("サイズ"));
    Pages->addTab(TabTrim, QStringLiteral("トリミング"));
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(BtnCancel);
    bottom->addWidget(BtnOK);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Pages, 1);
    layout->addLayout(bottom);

    for (TEditUpDown *e : {EditSizeWidth, EditSizeHeight}) {
        connect(e, &TEditUpDown::OnChange, this, [this, e] { EditSizeChange(e); });
        connect(e, &TEditUpDown::OnExit, this, [this, e] { EditSizeChange(e); });
    }
    for (TEditUpDown *e : {EditRateWidth, EditRateHeight}) {
        connect(e, &TEditUpDown::OnChange, this, [this, e] { EditRateChange(e); });
        connect(e, &TEditUpDown::OnExit, this, [this, e] { EditRateChange(e); });
    }
    // clicked, unlike toggled, is raised only by the user, so the setChecked calls in SetOLEInfo
    // and BtnSizeResetClick do not run these handlers.
    connect(ChkHoldAspect, &QCheckBox::clicked, this, &TOLEStyle::ChkHoldAspectClick);
    connect(ChkRefOriginal, &QCheckBox::clicked, this, &TOLEStyle::ChkRefOriginalClick);
    connect(ChkPrnAutoSize, &QCheckBox::clicked, this, &TOLEStyle::ChkRefOriginalClick);
    connect(BtnSizeReset, &QPushButton::clicked, this, &TOLEStyle::BtnSizeResetClick);
    connect(BtnTrimReset, &QPushButton::clicked, this, &TOLEStyle::BtnTrimResetClick);
    connect(BtnOK, &QPushButton::clicked, this, &TOLEStyle::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TOLEStyle::reject);
}

// ------------------------------------------------------------------ rates

Extended TOLEStyle::BaseWidth() const
{
    return ChkRefOriginal->isChecked() ? StrToFloatSafe(LblOriginalWidth->text()) : m_initialWidth;
}

Extended TOLEStyle::BaseHeight() const
{
    return ChkRefOriginal->isChecked() ? StrToFloatSafe(LblOriginalHeight->text())
                                       : m_initialHeight;
}

// Derives both rates from the size boxes and shows them rounded, while m_rateWidth and
// m_rateHeight keep the exact figures: 4.5 cm on a base of 8 cm gives 56.25 and shows 56. The box
// given as source is not rewritten, so the user's typing stays as it is; nullptr rewrites both.
// Events are on when this returns, whatever they were before.
void TOLEStyle::UpdateRates(TEditUpDown *source)
{
    const auto rate = [](Extended size, Extended base) {
        const Extended r = size / base * 100;
        // A base of 0 would give infinity or NaN, so the rate becomes 0 instead.
        return base == 0 || !std::isfinite(double(r)) ? Extended(0) : r;
    };
    m_rateWidth = rate(EditSizeWidth->Position(), BaseWidth());
    m_rateHeight = rate(EditSizeHeight->Position(), BaseHeight());
    TEventsOff off(s_eventsEnabled);
    // Whole percentages, half to even.
    if (source != EditRateWidth)
        EditRateWidth->SetPosition(std::nearbyint(double(m_rateWidth)));
    if (source != EditRateHeight)
        EditRateHeight->SetPosition(std::nearbyint(double(m_rateHeight)));
}

// Sets a size box while m_detached names it, so that EditSizeChange ignores the change. The events
// flag alone is not enough in EditRateChange, where UpdateRates has already turned it on again.
// The earlier mark comes back even if SetPosition throws.
void TOLEStyle::SetDetached(TEditUpDown *edit, Extended value)
{
    TEditUpDown *before = m_detached;
    m_detached = edit;
    try {
        edit->SetPosition(value);
    } catch (...) {
        m_detached = before;
        throw;
    }
    m_detached = before;
}

// ------------------------------------------------------------------ loading and OK

void TOLEStyle::SetOLEInfo(TOLEInfo *info)
{
    // The pointer is kept, not copied, and must stay valid until OK has written to it; null is not
    // allowed here.
    m_info = info;
    TEventsOff off(s_eventsEnabled);
    // The labels, the initial sizes and ChkRefOriginal must all be set before UpdateRates, which
    // takes its base from them.
    LblOriginalWidth->setText(
        FormatFloatPattern(kCm, ConvertWidth96(luPixel, luCentimetre, info->NaturalWidth)));
    LblOriginalHeight->setText(
        FormatFloatPattern(kCm, ConvertHeight96(luPixel, luCentimetre, info->NaturalHeight)));
    m_initialWidth = info->GetSize(0);
    m_initialHeight = info->GetSize(1);
    EditSizeWidth->SetPosition(m_initialWidth);
    EditSizeHeight->SetPosition(m_initialHeight);
    EditSizeAngle->SetPosition(info->GetAngle());
    ChkHoldAspect->setChecked(info->HoldAspect);
    ChkRefOriginal->setChecked(info->RefOriginal);
    ChkPrnAutoSize->setChecked(info->PrnAutoSize);
    UpdateRates(nullptr);
    // UpdateRates has turned events on again, so they are switched off once more for the trim
    // boxes.
    s_eventsEnabled = false;
    // The order left, top, right, bottom is the index order of GetTrim and must match the array in
    // BtnOKClick.
    TEditUpDown *trims[] = {EditTrimLeft, EditTrimTop, EditTrimRight, EditTrimBottom};
    for (int i = 0; i < 4; ++i)
        trims[i]->SetPosition(info->GetTrim(i));
}

int TOLEStyle::ShowModal(QWidget *form)
{
    CenterOnControl(form);
    return ShowModalForm();
}

void TOLEStyle::BtnOKClick()
{
    if (m_info) {
        // Index 0 is the width and 1 the height, as in SetOLEInfo.
        m_info->SetSize(0, EditSizeWidth->Position());
        m_info->SetSize(1, EditSizeHeight->Position());
        m_info->SetAngle(qint32(std::lround(double(EditSizeAngle->Position()))));
        m_info->HoldAspect = ChkHoldAspect->isChecked();
        m_info->RefOriginal = ChkRefOriginal->isChecked();
        m_info->PrnAutoSize = ChkPrnAutoSize->isChecked();
        TEditUpDown *trims[] = {EditTrimLeft, EditTrimTop, EditTrimRight, EditTrimBottom};
        for (int i = 0; i < 4; ++i)
            m_info->SetTrim(i, trims[i]->Position());
        m_info->Modified = true;
    }
    accept();
}

// ------------------------------------------------------------------ handlers

void TOLEStyle::EditSizeChange(TEditUpDown *sender)
{
    if (!s_eventsEnabled || sender == m_detached)
        return;
    // Must run before the block below, which copies the fresh m_rateWidth or m_rateHeight to the
    // other side.
    UpdateRates(nullptr);
    TEventsOff off(s_eventsEnabled);
    if (ChkHoldAspect->isChecked()) {
        if (sender == EditSizeWidth) {
            m_rateHeight = m_rateWidth;
            EditRateHeight->SetPosition(m_rateHeight);
            EditSizeHeight->SetPosition(BaseHeight() * m_rateHeight / 100);
        } else if (sender == EditSizeHeight) {
            m_rateWidth = m_rateHeight;
            EditRateWidth->SetPosition(m_rateWidth);
            EditSizeWidth->SetPosition(BaseWidth() * m_rateWidth / 100);
        }
    }
    UpdateRates(sender);
}

// Turns a typed rate into a size. On a base of 8 x 4 cm, 50 in the width rate sets the width to 4
// cm; with the aspect held, the height then becomes 2 cm. The sender is passed to UpdateRates so
// that its own text is left alone.
void TOLEStyle::EditRateChange(TEditUpDown *sender)
{
    if (!s_eventsEnabled)
        return;
    {
        TEventsOff off(s_eventsEnabled);
        const Extended r = StrToFloatSafe(sender->Text());
        if (sender == EditRateWidth)
            SetDetached(EditSizeWidth, BaseWidth() * r / 100);
        else if (sender == EditRateHeight)
            SetDetached(EditSizeHeight, BaseHeight() * r / 100);
        // Refreshes the rate of the changed side from its new size, because the held aspect below
        // uses that figure. It also turns events on, so the next size has to go through
        // SetDetached.
        UpdateRates(sender);
        if (ChkHoldAspect->isChecked()) {
            if (sender == EditRateWidth)
                SetDetached(EditSizeHeight, BaseHeight() * m_rateWidth / 100);
            else if (sender == EditRateHeight)
                SetDetached(EditSizeWidth, BaseWidth() * m_rateHeight / 100);
        }
    }
    // The other side may have changed since the last call, so its rate is worked out again.
    UpdateRates(sender);
}

// Returns size, angle and both options to the natural state in the boxes only; the trims stay, and
// the picture changes only with OK.
void TOLEStyle::BtnSizeResetClick()
{
    if (!m_info)
        return;
    {
        TEventsOff off(s_eventsEnabled);
        EditSizeWidth->SetPosition(ConvertWidth96(luPixel, luCentimetre, m_info->NaturalWidth));
        EditSizeHeight->SetPosition(ConvertHeight96(luPixel, luCentimetre, m_info->NaturalHeight));
        EditSizeAngle->SetPosition(0);
        ChkHoldAspect->setChecked(true);
        ChkRefOriginal->setChecked(true);
    }
    // Runs after ChkRefOriginal is checked, so the rates are measured against the natural size.
    UpdateRates(nullptr);
}

void TOLEStyle::BtnTrimResetClick()
{
    TEventsOff off(s_eventsEnabled);
    for (TEditUpDown *e : {EditTrimLeft, EditTrimTop, EditTrimRight, EditTrimBottom})
        e->SetPosition(0);
}

// Checking the box does not adjust the sizes; the common rate is applied at the next change of a
// size or rate.
void TOLEStyle::ChkHoldAspectClick()
{
    UpdateRates(nullptr);
}

// Switching the base changes the rates shown, while the sizes stay as they are.
void TOLEStyle::ChkRefOriginalClick()
{
    UpdateRates(nullptr);
}

} // namespace zq
