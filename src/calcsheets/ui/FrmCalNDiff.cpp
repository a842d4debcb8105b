// The update difference listing of the formula sheet and the window that shows it.
#include "calcsheets/UpdateDiff.h"
#include "calcsheets/ui/FrmCalN.h"
#include "calcsheets/ui/FrmDiff.h"
#include "controls/TrNodeRules.h"
#include "controls/ui/FrmProgress.h"
#include "database/DesignTables.h"
#include "foundation/SheetKinds.h"
#include "foundation/TreeRecords.h"

#include <QScopeGuard>

namespace zq::calcsheets {

namespace {

// The item's name and 規格: its tree row's, or the material's without one.
std::pair<QString, QString> ItemTexts(const TSbtItem &item)
{
    // The cast reaches the row readers through a const item; only reads follow.
    auto &rows = const_cast<TMemTRW &>(item.TreeRows);
    if (rows.Count() > 0)
        return {rows.GetString(trwMSYONAME), rows.GetString(trwMSYOKIKA)};
    return {item.Sub.Name, item.Sub.Kika};
}

} // namespace

// The result and common run in parallel: the shared items come first, flagged true, then the
// tree's items, flagged false. With two shared and three tree items the flags read true, true,
// false, false, false.
std::vector<TSbtItem *> TFrmCalN::DiffItems(std::vector<bool> &common) const
{
    std::vector<TSbtItem *> items = CommonItems();
    common.assign(items.size(), true);
    TVstItemWalk walk(*LvlItem);
    for (TVstNode *node = walk.GetFirstNode(false); node; node = walk.GetNextNode(node))
        if (TSbtItem *item = node->DataAs<TSbtItem>()) {
            items.push_back(item);
            common.push_back(false);
        }
    return items;
}

void TFrmCalN::BuildDiffList(QStringList &lines)
{
    lines.clear();
    std::vector<TDiffNodeText> path;
    // The climb goes from FNode up to the root, and inserting at the front turns that round, so
    // the path reads from the root down. A node without a record adds nothing.
    for (TVstNode *node = FNode; node; node = node->GetParent())
        if (const TTrObj *record = GetTrObj(node))
            path.insert(path.begin(), {record->TrNam, record->TrKika});
    TUpdateDiffList listing(Cycle.BaseKind(), std::move(path),
                            SheetCaption(FLsData.LsTyp, &FLsData), FLsData.LsNam);
    std::vector<bool> common;
    const std::vector<TSbtItem *> items = DiffItems(common);
    TFrmProgress progress(this);
    // An item takes two steps, so the third of five items moves the bar to 5 and then 6 of 10.
    progress.SetMax(int(items.size()) * 2);
    progress.ShowProgress(this);
    // What was listed stays listed, also when an item fails.
    const auto done = qScopeGuard([&] { lines << listing.Lines; });
    int position = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        progress.SetPosition(++position);
        TSbtItem &item = *items[i];
        progress.SetPosition(++position);
        const auto [name, kika] = ItemTexts(item);
        listing.AddItem(name, kika, common[i], item.Rows, item.OldRows);
    }
}

void TFrmCalN::MIDiffListClick()
{
    // The listing is finished before the dialog exists, so the progress window, which is local to
    // BuildDiffList, is gone by the time the result is shown.
    QStringList lines;
    BuildDiffList(lines);
    TFrmDiff dialog(this);
    dialog.Setup(lines);
    dialog.Execute(this);
}

} // namespace zq::calcsheets
