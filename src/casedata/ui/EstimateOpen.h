#pragma once
// 積算情報参考資料を開く: the choice of an estimating system's input-data list and its conversion
// into the user's new work under a wait window.
#include <QString>
#include <functional>
#include <memory>

class QFileDialog;
class QWidget;

namespace zq {

class TDbZQ;

// The open dialog of an input-data list, starting in the remembered estimating-link folder.
std::unique_ptr<QFileDialog> EstimateFileDialog(QWidget *owner);

// Chooses the file (through Chooser when given, else the dialog itself) and converts it; the
// file's folder is remembered. True when a new work was made; false when cancelled or when
// nothing could be made. A failure while building reaches the caller.
bool OpenEstimateAsDesign(TDbZQ &db, QWidget *owner,
                          const std::function<QString(QFileDialog &)> &chooser = {});

} // namespace zq
