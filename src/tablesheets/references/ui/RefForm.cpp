// The shared part of the reference dialogs.
#include "RefForm.h"

#include "controls/ui/ImageLists.h"
#include "foundation/Registry.h"
#include "foundation/ZQResource.h"

#include <QLabel>
#include <QVBoxLayout>

namespace zq {

TRefForm::TRefForm(QWidget *owner)
    : TFormEx(owner)
{
    setMinimumSize(600, 400);
}

int TRefForm::ShowModalOver(QWidget *owner)
{
    if (!LoadPlacement(RegRoot::CurrentUser, GetRegistryKey(), true))
        CenterOnControl(owner);
    return exec();
}

void TRefForm::done(int result)
{
    // Every way of closing passes here: a choice, Cancel, Escape and the close box.
    SavePlacement(RegRoot::CurrentUser, GetRegistryKey());
    TFormEx::done(result);
}

void TRefForm::UseTreeIcon(int index)
{
    if (TreeImages().size() > index)
        setWindowIcon(TreeImages().at(index));
}

void TRefForm::SetBusy(bool busy, QWidget *panel)
{
    EnableButtons(!busy);
    if (panel)
        panel->setEnabled(!busy);
    EnableCloseCommand(!busy);
}

QWidget *CaptionedPanel(QWidget *parent, const QString &caption, QWidget *control)
{
    auto *panel = new QWidget(parent);
    auto *l = new QVBoxLayout(panel);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new QLabel(caption, panel));
    control->setParent(panel);
    l->addWidget(control, 1);
    return panel;
}

} // namespace zq
