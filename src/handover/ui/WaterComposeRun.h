#pragma once
// The water-supply composition as the main window runs it after the Excel folder: under the
// "処理中" wait window, which shows each phase's message at once; a failure is reported.
#include <QString>
#include <functional>

class QWidget;

namespace zq {

class TDbZQ;
class TVstDisp;

// False when the composition failed (its message shown). Shown, when given, is called with each
// phase's message once the wait window shows it.
bool RunWaterComposition(TDbZQ &db, TVstDisp &view, QWidget *owner,
                         const std::function<void(const QString &)> &shown = {});

} // namespace zq
