/*
 * Checks the names of free forms before a folder is saved, a pasted or renamed row gets its name,
 * or a form file is imported. Each check only answers a message or an empty result and changes
 * nothing.
 */
#include "FreeFormFolder.h"

#include "FreeFormFile.h"

#include <QHash>

namespace zq {

namespace {

const QString kTaken = QStringLiteral("既にそのフォーム名称は作成されています。");

} // namespace

std::optional<TFreeFolderProblem> CheckFreeFolder(const std::vector<TFreeFolderRow> &rows)
{
    // Blank names get a pass of their own, so a missing name in a late row is reported before a
    // duplicate further up.
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].InUse && rows[i].Name.trimmed().isEmpty())
            return TFreeFolderProblem{int(i), QStringLiteral("フォーム名称が入力されていません。")};
    QHash<QString, int> seen;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].InUse)
            continue;
        // Names are trimmed before comparing, so "A" and "A " clash here, while the two checks
        // below compare them as given.
        const QString name = rows[i].Name.trimmed();
        if (seen.contains(name))
            return TFreeFolderProblem{
                int(i), QStringLiteral("フォーム名称「%1」が重複しています。").arg(name)};
        seen.insert(name, int(i));
    }
    return std::nullopt;
}

QString CheckNewFormName(const QString &name, const std::vector<QString> &existing)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("名称が入力されていないので出力出来ません。");
    for (const QString &e : existing)
        if (e == name)
            return kTaken;
    return QString();
}

QString CheckRenamedForm(const std::vector<TFreeFolderRow> &rows, int row, const QString &name)
{
    for (size_t i = 0; i < rows.size(); ++i)
        if (int(i) != row && rows[i].InUse && rows[i].Name == name)
            return kTaken;
    return QString();
}

QString CheckFolderImport(const TXMLTag &form)
{
    if (FreeFormName(form).trimmed().isEmpty())
        return QStringLiteral("フォーム形式のデータではありません。");
    return QString();
}

} // namespace zq
