/*
 * Builds and places a small non-modal window with an animation beside two stacked labels. The
 * constructor makes the widgets and hands their layout to a grid; ShowOver then sizes, positions
 * and shows the window in that order. Pause and ShowOver both let events run, so other handlers
 * may be entered before they return.
 */
#include "controls/ui/BusyForm.h"

#include "controls/ui/Animate.h"
#include "controls/ui/ControlsResources.h"
#include "foundation/SystemServices.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <algorithm>

namespace zq {

// With glyphs 12 pixels wide the text needs 192, so a Width of 209 stands; at 14 pixels it needs
// 224 and wins.
QLabel *CentredLabel(QWidget *parent, const QString &name, const QString &text, int width)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    // Sixteen full-width characters on a line at any font size: the phases' messages fit.
    label->setMinimumWidth(
        std::max(width, label->fontMetrics().horizontalAdvance(QString(16, QChar(0x3042)))));
    return label;
}

TBusyForm::TBusyForm(QWidget *owner, const QString &caption, const QString &message,
                     const QString &comment, const QString &commentName)
    : TFormEx(owner,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    InitControlsResources();
    setWindowTitle(caption);
    setModal(false);
    EnableCloseCommand(false);
    m_animate = new TAnimate(this);
    m_animate->setObjectName(QStringLiteral("Animate"));
    m_animate->setFixedSize(ScaleDpi(48), ScaleDpi(48));
    if (ResourceExists(QStringLiteral("avFINDCOMP"), QStringLiteral("AVI")))
        m_animate->LoadClip(QStringLiteral(":/AVI/avFINDCOMP"));
    m_message = CentredLabel(this, QStringLiteral("LblMessage"), message, ScaleDpi(209));
    m_comment = CentredLabel(this, commentName, comment, ScaleDpi(209));
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(ScaleDpi(16), ScaleDpi(16), ScaleDpi(16), ScaleDpi(12));
    m_grid->setHorizontalSpacing(ScaleDpi(8));
    m_grid->addWidget(m_animate, 0, 0, 2, 1, Qt::AlignTop);
    m_grid->addWidget(m_message, 0, 1);
    m_grid->addWidget(m_comment, 1, 1);
    m_grid->setColumnStretch(1, 1);
    // The window follows the grid's size hint, so longer text enlarges it and the user cannot
    // resize it.
    m_grid->setSizeConstraint(QLayout::SetFixedSize);
}

void TBusyForm::Pause()
{
    if (isVisible())
        WaitWithMessages(300);
}

void TBusyForm::ShowOver(QWidget *owner, TNoOwner place)
{
    // Centring needs the final size, so this comes before any placement.
    adjustSize();
    if (owner) {
        CenterOnControl(owner);
    } else if (place == TNoOwner::WorkArea) {
        CenterOnWorkArea();
    } else if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect r = frameGeometry();
        // On a 1920 by 1080 screen at the origin, a 300 by 100 window lands at (810, 490).
        r.moveCenter(screen->geometry().center());
        move(r.topLeft());
    }
    ShowForm();
    QCoreApplication::processEvents();
}

} // namespace zq
