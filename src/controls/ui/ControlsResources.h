#pragma once
// The resources of the controls: the icon set (":/icons/<name>.svg") and the animation clip of
// the progress and wait windows (":/AVI/avFINDCOMP").
#include <QIcon>
#include <QString>

namespace zq {

// Makes the resources of this library known; safe to call more than once.
void InitControlsResources();
// An icon of the set by name ("abort", "sheet", "tree-folder", ...).
QIcon ControlsIcon(const QString &name);

} // namespace zq
