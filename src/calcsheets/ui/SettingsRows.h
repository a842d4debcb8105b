#pragma once
// The rows the settings dialogs are made of: a caption of a given width in full-width
// characters beside its field, and a row of radio buttons whose ids are their values; and the
// store of their OK with its error message.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QWidget;

namespace zq::calcsheets {

QWidget *SettingsRow(QWidget *parent, const QString &caption, QWidget *field, int captionWidth,
                     QLabel **label = nullptr);
QWidget *SettingsRadios(QWidget *parent, QButtonGroup *group, const QStringList &captions,
                        const QList<int> &ids);
// Checks the button of Id, if the group has one.
void CheckButton(QButtonGroup *group, int id);
// Runs the store of OK; a failure is shown with the user's message and gives false.
bool StoreSettings(const std::function<void()> &store);

} // namespace zq::calcsheets
