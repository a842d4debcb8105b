#pragma once
// What the main window hands to its companion programs.
#include <QStringList>
#include <optional>

namespace zq {

class TDbZQ;

// The other-design reference program's arguments: "-kpln", "-gcst" and "-dtym" with 1 for the
// schedule and cost functions that are on, and the installation's value for the program.
QStringList KojRefInArguments(bool schedule, bool druvo, int dtym);
// The drawing-term list program's arguments: "-jkbn" and the open work's KOJIJIGO; nothing
// without an open work or without its attribute record.
std::optional<QStringList> ZQWLstArguments(TDbZQ &db);

} // namespace zq
