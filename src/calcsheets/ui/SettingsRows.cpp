// Caption rows and radio rows of the settings dialogs.
#include "SettingsRows.h"

#include "foundation/MessageService.h"
#include "foundation/ZQTypes.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QWidget>

namespace zq::calcsheets {

// The field is moved into the new panel, so it is destroyed together with the row.
QWidget *SettingsRow(QWidget *parent, const QString &caption, QWidget *field, int captionWidth,
                     QLabel **label)
{
    auto *panel = new QWidget(parent);
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *text = new QLabel(caption, panel);
    // The width is measured in full-width spaces of the label's own font: captionWidth 6 reserves
    // six of them. Being a minimum, it lines up short captions and still lets a longer one grow.
    text->setMinimumWidth(text->fontMetrics().horizontalAdvance(QString(captionWidth, u'　')));
    layout->addWidget(text);
    field->setParent(panel);
    layout->addWidget(field, 1);
    if (label)
        *label = text;
    return panel;
}

// Captions and ids are paired by position, so ids needs at least as many entries as captions.
QWidget *SettingsRadios(QWidget *parent, QButtonGroup *group, const QStringList &captions,
                        const QList<int> &ids)
{
    auto *panel = new QWidget(parent);
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < captions.size(); ++i) {
        auto *button = new QRadioButton(captions.at(i), panel);
        group->addButton(button, ids.at(i));
        layout->addWidget(button);
    }
    layout->addStretch(1);
    return panel;
}

void CheckButton(QButtonGroup *group, int id)
{
    // An id without a button leaves the current choice as it is.
    if (QAbstractButton *b = group->button(id))
        b->setChecked(true);
}

// Returns false once the user has been told of the failure. Exceptions of types other than the two
// caught here pass through to the caller.
bool StoreSettings(const std::function<void()> &store)
{
    try {
        store();
        return true;
    } catch (const EZQError &e) {
        ShowError(e.Message());
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("計算書の設定を保存できませんでした。\n%1")
                      .arg(QString::fromLocal8Bit(e.what())));
    }
    return false;
}

} // namespace zq::calcsheets
