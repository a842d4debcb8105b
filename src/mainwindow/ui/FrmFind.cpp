/*
 * Collects a search text, a direction and a case option and emits them as the Find signal; the
 * searching itself is left to whoever is connected. The receiver can call KeepClearOf with the
 * place of a match to move the window off it. Cancel only hides the window, so the text and
 * options are still there at the next show.
 */
#include "mainwindow/ui/FrmFind.h"

#include "controls/ui/ControlsResources.h"
#include "foundation/ScreenArea.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

namespace zq {

TFrmFind::TFrmFind(QWidget *owner)
    : QDialog(owner)
    , m_text(new QLineEdit(this))
    , m_case(new QCheckBox(QStringLiteral("大文字と小文字を区別する(&C)"), this))
    , m_up(new QRadioButton(QStringLiteral("上へ(&U)"), this))
    , m_down(new QRadioButton(QStringLiteral("下へ(&D)"), this))
    , m_find(new QPushButton(ControlsIcon(QStringLiteral("find")), QStringLiteral("次を検索(&F)"),
                             this))
{
    setWindowTitle(QStringLiteral("検索"));
    setModal(false);
    m_text->setAttribute(Qt::WA_InputMethodEnabled, true);
    auto *label = new QLabel(QStringLiteral("検索する文字列(&N):"), this);
    label->setBuddy(m_text);
    auto *direction = new QGroupBox(QStringLiteral("方向"), this);
    auto *directions = new QHBoxLayout(direction);
    directions->addWidget(m_up);
    directions->addWidget(m_down);
    // The two radio buttons exclude each other and one is checked from the start, so Down() alone
    // tells the direction.
    m_down->setChecked(true);
    auto *cancel =
        new QPushButton(ControlsIcon(QStringLiteral("abort")), QStringLiteral("キャンセル"), this);
    m_find->setDefault(true);
    // The text starts empty and so the button starts disabled; the textChanged handler below keeps
    // them in step, so a click never emits Find with an empty text.
    m_find->setEnabled(false);

    auto *grid = new QGridLayout;
    grid->addWidget(label, 0, 0);
    grid->addWidget(m_text, 0, 1, 1, 2);
    grid->addWidget(m_case, 1, 0, 1, 2, Qt::AlignBottom);
    grid->addWidget(direction, 1, 2);
    grid->setColumnStretch(1, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_find);
    buttons->addWidget(cancel);
    buttons->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(buttons);
    // Room for sixteen full-width characters in the current font.
    m_text->setMinimumWidth(fontMetrics().horizontalAdvance(QString(16, QChar(0x3042))));

    connect(m_text, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_find->setEnabled(!text.isEmpty()); });
    connect(m_find, &QPushButton::clicked, this,
            [this] { Q_EMIT Find(FindText(), Down(), MatchCase()); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::hide);
}

// Tries below, above, right and then left of the area, taking the first side with room. With the
// area's bottom at 500, a gap of 8 and a window 200 high, 708 fits a work area ending at 1039, so
// the top goes to 508. Does nothing while the window is hidden or already clear.
void TFrmFind::KeepClearOf(const QRect &area)
{
    // The frame's rectangle includes the title bar, and move() also positions the frame, so the
    // two agree.
    QRect outer = frameGeometry();
    if (!isVisible() || !outer.intersects(area))
        return;
    const QRect work = Screens().WorkArea(area);
    const int gap = fontMetrics().height() / 2;
    if (area.bottom() + gap + outer.height() <= work.bottom())
        outer.moveTop(area.bottom() + gap);
    else if (area.top() - gap - outer.height() >= work.top())
        outer.moveBottom(area.top() - gap);
    else if (area.right() + gap + outer.width() <= work.right())
        outer.moveLeft(area.right() + gap);
    else
        outer.moveRight(std::max(work.left() + outer.width(), area.left() - gap));
    move(outer.topLeft());
}

QString TFrmFind::FindText() const
{
    return m_text->text();
}

bool TFrmFind::Down() const
{
    return m_down->isChecked();
}

bool TFrmFind::MatchCase() const
{
    return m_case->isChecked();
}

} // namespace zq
