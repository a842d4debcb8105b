/*
 * Lets the user pick one category from a fixed set of buttons and hands its code back to the
 * caller. Execute builds the dialog, has Setup assign categories to buttons, and runs it modally.
 * Each button carries its code as a dynamic property, which both the click handler and the search
 * for the preselected category read. Setup must therefore run before the dialog is shown.
 */
#include "FrmGyomukubn.h"

#include "foundation/XMLNode.h"
#include "foundation/ZQResource.h"
#include "foundation/ui/WindowUtil.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace zq {

namespace {
const char *const kCodeProperty = "zqGyomuCode";
QString LabelCaption()
{
    return QStringLiteral("業務選択 ：");
}
} // namespace

TFrmGyomukubn::TFrmGyomukubn(QWidget *owner)
    : TFormEx(owner)
{
    setObjectName(QStringLiteral("FrmGyomukubn"));
    setWindowTitle(QStringLiteral("業務選択"));
    auto *layout = new QVBoxLayout(this);
    m_logo = new QLabel(this);
    m_logo->setObjectName(QStringLiteral("ImgLogo"));
    m_logo->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_logo);
    m_label = new QLabel(LabelCaption(), this);
    m_label->setObjectName(QStringLiteral("LblGyomuKubn"));
    layout->addWidget(m_label);
    auto *grid = new QGridLayout;
    // Buttons fill two columns row by row: i = 5 is named BtnOK06 and sits in row 2, column 1.
    for (int i = 0; i < kButtonCount; ++i) {
        auto *button = new QPushButton(this);
        button->setObjectName(QStringLiteral("BtnOK%1").arg(i + 1, 2, 10, QLatin1Char('0')));
        // Enter presses the button that has the focus: the preselected category at login.
        button->setAutoDefault(true);
        button->hide();
        // The code is read at click time, so Setup can reassign buttons without reconnecting them.
        connect(button, &QPushButton::clicked, this, [this, button] {
            m_chosen = button->property(kCodeProperty).toInt();
            accept();
        });
        grid->addWidget(button, i / 2, i % 2);
        m_buttons[size_t(i)] = button;
    }
    layout->addLayout(grid);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    m_cancel = new QPushButton(QStringLiteral("終了"), this);
    m_cancel->setObjectName(QStringLiteral("BtnCancel"));
    m_cancel->setAutoDefault(true);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    bottom->addWidget(m_cancel);
    layout->addLayout(bottom);
    // Keeps the dialog at its size hint, so it follows the number of buttons shown.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TFrmGyomukubn::Setup(const TGkbnOptions &categories, const QImage &logo, int32_t preselected,
                          const QString &cancelCaption, const QIcon &cancelIcon)
{
    m_preselected = preselected;
    m_cancel->setText(cancelCaption);
    m_cancel->setIcon(cancelIcon);
    m_logo->setPixmap(logo.isNull() ? QPixmap() : QPixmap::fromImage(logo));
    m_logo->setVisible(!logo.isNull());
    // Categories beyond kButtonCount get no button.
    for (int i = 0; i < kButtonCount; ++i) {
        QPushButton *button = m_buttons[size_t(i)];
        if (i < categories.Count()) {
            const TGkbnOption *category = categories[i];
            button->setText(category->Descriptor->Caption);
            button->setEnabled(category->Descriptor->Enabled);
            button->setProperty(kCodeProperty, category->Code);
            button->show();
        } else {
            // An invalid property keeps FocusPreselected from matching an unused button by a code
            // from an earlier Setup.
            button->setProperty(kCodeProperty, QVariant());
            button->hide();
        }
    }
    FocusPreselected();
}

void TFrmGyomukubn::FocusPreselected()
{
    QPushButton *carrier = nullptr;
    // Zero or a negative code means no preselection; focus then goes to the cancel button and the
    // label is emptied.
    if (m_preselected > 0)
        for (QPushButton *button : m_buttons)
            if (button->property(kCodeProperty).isValid() &&
                button->property(kCodeProperty).toInt() == m_preselected) {
                carrier = button;
                break;
            }
    if (!carrier) {
        m_cancel->setFocus();
        m_label->clear();
        return;
    }
    // isVisibleTo also works before the dialog is shown, when isVisible would still be false. A
    // disabled match is named in the label, but the cancel button takes the focus.
    if (carrier->isVisibleTo(this) && carrier->isEnabled())
        carrier->setFocus();
    else
        m_cancel->setFocus();
    m_label->setText(LabelCaption() + QLatin1Char(' ') + carrier->text());
}

void TFrmGyomukubn::showEvent(QShowEvent *event)
{
    TFormEx::showEvent(event);
    ForceForegroundWindow(this);
    // Repeated after Setup's call so that the focus is right once the window is shown and brought
    // forward.
    FocusPreselected();
}

QImage TFrmGyomukubn::LoginLogo()
{
    // Stays null without the resource or its image node, and Setup then hides the logo.
    QImage logo;
    if (const TZQResource *resource = ZQResource())
        if (TXMLNode *images =
                resource->FindNode(resource->FindRoot(), {QStringLiteral("ParamImage")}))
            resource->LoadPicture(logo, images, QStringLiteral("LoginDialog"));
    return logo;
}

bool TFrmGyomukubn::Execute(QWidget *owner, const TGkbnOptions &categories, int32_t preselected,
                            const QString &cancelCaption, int32_t &code, const QIcon &cancelIcon)
{
    TFrmGyomukubn dialog(owner);
    dialog.Setup(categories, LoginLogo(), preselected, cancelCaption, cancelIcon);
    // On cancel, code keeps the caller's value.
    if (dialog.ShowModalForm() != QDialog::Accepted)
        return false;
    code = dialog.ChosenCode();
    return true;
}

} // namespace zq
