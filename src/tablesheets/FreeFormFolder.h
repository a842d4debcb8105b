#pragma once
// The name rules of the design's free-form folder, without a window: the check before saving,
// the new name asked for pasted rows, a renamed row, and the form file taken into a row.
#include "foundation/XMLTag.h"

#include <QString>
#include <optional>
#include <vector>

namespace zq {

struct TFreeFolderRow
{
    bool InUse = false; // a folder row, not an empty grid row
    QString Name;
};

struct TFreeFolderProblem
{
    int Row = -1; // index into the rows given
    QString Message;
};

// The check before saving: a folder row without a name, then a name that two rows carry (as a
// paste can leave them), naming it; nothing when the folder can be saved.
std::optional<TFreeFolderProblem> CheckFreeFolder(const std::vector<TFreeFolderRow> &rows);

// Why the name typed for pasted rows cannot be taken (blank, or one of Existing, compared
// exactly); empty when it can.
QString CheckNewFormName(const QString &name, const std::vector<QString> &existing);

// Whether row Row may take Name: no other folder row has it. Empty when it may, else the message.
QString CheckRenamedForm(const std::vector<TFreeFolderRow> &rows, int row, const QString &name);

// A form file read for a folder row: refused (the message) when it carries no form name.
QString CheckFolderImport(const TXMLTag &form);

} // namespace zq
