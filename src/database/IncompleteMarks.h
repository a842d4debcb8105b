#pragma once
// The incomplete (blank) mark of a sheet computed from its buffered table rows.

namespace zq {

class TMemCLW;

// The incomplete mark of a sheet of Kind from its table rows, as the recheck of stored sheets
// computes it: a live row flagged incomplete, in error or for recalculation, or fewer rows than
// the kind needs.
bool TableRowsIncomplete(int kind, TMemCLW &rows);

} // namespace zq
