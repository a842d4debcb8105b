#pragma once
// What the reference dialogs share: shown modally over their owner where the user last left
// them on this screen size, the placement kept when they close, and a minimum size.
#include "foundation/ui/FormEx.h"

class QTreeWidget;

namespace zq {

class TRefForm : public TFormEx
{
    Q_OBJECT
public:
    explicit TRefForm(QWidget *owner);
    // The stored placement, else centred over Owner; the modal result.
    int ShowModalOver(QWidget *owner);

protected:
    void done(int result) override;
    // The form icon: image Index of the tree images, when there is one.
    void UseTreeIcon(int index);
    // Disables or enables the buttons, Panel and the close command together.
    void SetBusy(bool busy, QWidget *panel);
};

// A list view of rows with the captions as columns after a column 0 hidden at width 0, which the
// user cannot widen.
QTreeWidget *NewRefList(QWidget *parent, const QStringList &captions);

// Control under a caption line, in a panel of Parent.
QWidget *CaptionedPanel(QWidget *parent, const QString &caption, QWidget *control);

} // namespace zq
