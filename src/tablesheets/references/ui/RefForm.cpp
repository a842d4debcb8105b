// The shared part of the reference dialogs.
#include "RefForm.h"

#include "controls/ui/ImageLists.h"
#include "foundation/Registry.h"
#include "foundation/ZQResource.h"

#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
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
    // The placement is written while the dialog is still open; the base call then ends the exec()
    // in ShowModalOver with this result.
    TFormEx::done(result);
}

void TRefForm::UseTreeIcon(int index)
{
    // With 5 images, index 4 is the last one that sets an icon; index 5 leaves the form's icon as
    // it was.
    if (TreeImages().size() > index)
        setWindowIcon(TreeImages().at(index));
}

void TRefForm::SetBusy(bool busy, QWidget *panel)
{
    EnableButtons(!busy);
    // Panel may be null, and then only the buttons and the close command change.
    if (panel)
        panel->setEnabled(!busy);
    EnableCloseCommand(!busy);
}

QTreeWidget *NewRefList(QWidget *parent, const QStringList &captions)
{
    auto *list = new QTreeWidget(parent);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // The empty first caption belongs to the hidden column 0, so caption i stands in column i + 1:
    // two captions fill columns 1 and 2.
    list->setHeaderLabels(QStringList{QString()} + captions);
    list->header()->setSectionResizeMode(0, QHeaderView::Fixed);
    // Without this the header's own minimum section size would keep column 0 wider than 0.
    list->header()->setMinimumSectionSize(0);
    list->setColumnWidth(0, 0);
    // Resizing back to 0 emits the signal once more; the size test ends that second call.
    QObject::connect(list->header(), &QHeaderView::sectionResized, list,
                     [list](int section, int, int size) {
                         if (section == 0 && size != 0)
                             list->header()->resizeSection(0, 0);
                     });
    return list;
}

QWidget *CaptionedPanel(QWidget *parent, const QString &caption, QWidget *control)
{
    auto *panel = new QWidget(parent);
    auto *l = new QVBoxLayout(panel);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new QLabel(caption, panel));
    // From here the panel owns the control and deletes it with itself.
    control->setParent(panel);
    l->addWidget(control, 1);
    return panel;
}

} // namespace zq
