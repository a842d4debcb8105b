#pragma once
// The head of a summary editor that stands on one node: what the summaries' SetTitle shows.

class QString;

namespace zq {

class TFrmDesign;

// The caption "<kind> － <sheet>", the node's name in the head item NameItem, its 規格 as shown
// (Kika) and its unit as the unit list's only entry, which the unit label shows whenever the
// head is laid out again.
void ShowSummaryHead(TFrmDesign &form, int nameItem, const QString &name, const QString &kika,
                     const QString &unit);

} // namespace zq
