/*
 * Keeps an owned tree of classes in which the rank of a chosen class is its place in the order of
 * choice among its siblings. A tree is filled from the tree master with nothing chosen, then
 * driven through Click, which toggles one class, lets the installation classes follow the
 * fabrication classes and puts the auto-appended class behind the last choice. Choose and Release
 * carry a change upwards through the Parent pointers, so the classes above a choice are ranked
 * too. RENOkRefusal reads the ranks of two trees and gives the message that stops OK.
 */
#include "mainwindow/SSlctREN.h"

#include "database/MasterLookups.h"
#include "foundation/LibText.h"

#include <QRegularExpression>
#include <algorithm>

namespace zq {

namespace {

const QString kFabrication = QStringLiteral("製作工");
const QString kInstallation = QStringLiteral("据付工");

// Takes away the ASCII round and square brackets; full-width brackets stay and take part in the
// name comparison.
QString WithoutBrackets(QString text)
{
    static const QRegularExpression brackets(QStringLiteral("[()\\[\\]]"));
    return text.remove(brackets);
}

// Each copy gets the new parent, not c->Parent, so no pointer of the copy leads back into the
// source tree. The nodes are held by unique_ptr, so copy.get() stays valid when the vectors grow.
void CopyClasses(const std::vector<std::unique_ptr<TRenClass>> &from,
                 std::vector<std::unique_ptr<TRenClass>> &to, TRenClass *parent)
{
    for (const auto &c : from) {
        auto copy = std::make_unique<TRenClass>();
        copy->Code = c->Code;
        copy->Name = c->Name;
        copy->Level = c->Level;
        copy->Rank = c->Rank;
        copy->Parent = parent;
        CopyClasses(c->Children, copy->Children, copy.get());
        to.push_back(std::move(copy));
    }
}

void AddMasterClasses(TMasterNodeView &view, TMasterNode *first, TSSlctRENTree &tree,
                      TRenClass *parent, int maxLevel)
{
    for (TMasterNode *n = first; n; n = view.GetNextSibling(n)) {
        const TMstItmTRM *item = view.Item(n);
        // A node without an item or deeper than maxLevel is skipped together with everything below
        // it.
        if (!item || item->Int(trmTREELEVEL) > maxLevel)
            continue;
        const QString code = item->Str(trmMSYOCODE);
        const QString name = item->Str(trmMSYONAME);
        TRenClass *c = parent ? parent->AddChild(code, name) : tree.AddRoot(code, name);
        AddMasterClasses(view, view.GetFirstChild(n), tree, c, maxLevel);
    }
}

} // namespace

// A TRenClass pointer taken from this tree does not belong to the copy; the class has to be looked
// up again there.
std::unique_ptr<TSSlctRENTree> TSSlctRENTree::Clone() const
{
    auto copy = std::make_unique<TSSlctRENTree>(m_machine);
    CopyClasses(Roots, copy->Roots, nullptr);
    return copy;
}

std::unique_ptr<TSSlctRENTree> LoadRENTree(TMyDb &db, int gyomuKubn, int systemKubn,
                                           const QString &municipality, const QString &date,
                                           bool machineEquipment)
{
    const int maxLevel = machineEquipment ? 2 : 1;
    TMemNodeView view;
    TMstLstTRM list;
    QueryTreeMaster(db, &view, list, qint16(gyomuKubn), qint16(systemKubn), municipality, date,
                    maxLevel);
    auto tree = std::make_unique<TSSlctRENTree>(machineEquipment);
    // Codes and names are copied into the tree, so view and list may end with this function.
    AddMasterClasses(view, view.FindFirst(), *tree, nullptr, maxLevel);
    return tree;
}

// The first refusal wins. The main works need a construction class, while the incidental works may
// stay wholly empty: they are refused when a chosen business class has none below it.
QString RENOkRefusal(const TSSlctRENTree &main, const TSSlctRENTree &incidental)
{
    if (main.MachineEquipment() && main.ChosenBusinessClasses() > 1)
        return QStringLiteral("本工事には複数の事業区分を設定出来ません。");
    if (incidental.MachineEquipment() && incidental.ChosenBusinessClasses() > 1)
        return QStringLiteral("附帯工事には複数の事業区分を設定出来ません。");
    if (main.NoConstructionClassChosen())
        return QStringLiteral("本工事を選択してください。");
    if (incidental.BusinessClassWithoutConstruction())
        return QStringLiteral("附帯工事を選択してください。");
    return {};
}

TRenClass *TRenClass::AddChild(const QString &code, const QString &name)
{
    auto child = std::make_unique<TRenClass>();
    child->Code = code;
    child->Name = name;
    child->Level = Level + 1;
    child->Parent = this;
    Children.push_back(std::move(child));
    return Children.back().get();
}

// Compares by prefix, so a longer code that begins with one of these counts as well.
bool IsAutoAppendedClass(const QString &code)
{
    static const QStringList prefixes = {QStringLiteral("111930"), QStringLiteral("211930"),
                                         QStringLiteral("710040"), QStringLiteral("H81000"),
                                         QStringLiteral("HG0112"), QStringLiteral("G010003"),
                                         QStringLiteral("J00099"), QStringLiteral("JU99000001")};
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [&](const QString &p) { return code.startsWith(p); });
}

QString RenDisplayText(const TRenClass &node, bool machineEquipment)
{
    QString name = node.Name;
    if (machineEquipment && node.Level == 2)
        name.remove(
            QRegularExpression(QStringLiteral("製作$"), QRegularExpression::CaseInsensitiveOption));
    // The 30 spaces are added before the cut, so a short name also fills the width and the ranks
    // stand in one column.
    QString text = LeftBytesMB(name + QString(30, QLatin1Char(' ')), 30);
    if (node.Rank != -1)
        text += RightBytesMB(QStringLiteral("    ") + QString::number(node.Rank), 8);
    return text;
}

// The search takes the leftmost match, so a name ending in "設備製作" loses the whole ending although
// "製作$" stands earlier in the pattern: "水門設備製作" gives "水門".
QString RenFabricationStem(const QString &name)
{
    static const QRegularExpression tail(QStringLiteral("(設備$|製作$|設備製作$)"));
    QString stem = name;
    const QRegularExpressionMatch m = tail.match(stem);
    if (m.hasMatch())
        stem.remove(m.capturedStart(), m.capturedLength());
    return stem;
}

TRenClass *TSSlctRENTree::AddRoot(const QString &code, const QString &name)
{
    auto root = std::make_unique<TRenClass>();
    root->Code = code;
    root->Name = name;
    Roots.push_back(std::move(root));
    return Roots.back().get();
}

std::vector<std::unique_ptr<TRenClass>> &TSSlctRENTree::Siblings(TRenClass &node)
{
    return node.Parent ? node.Parent->Children : Roots;
}

// Auto-appended classes and, for mechanical equipment, 据付工 only follow other choices, so their
// rank must not keep a parent chosen once the last real choice is gone.
bool TSSlctRENTree::CountsAsRankedSibling(const TRenClass &node) const
{
    return node.Rank != -1 && !IsAutoAppendedClass(node.Code) &&
           !(m_machine && node.Name == kInstallation);
}

// A new rank is one above the highest sibling, starting at 1; a class that has a rank keeps it.
// Auto-appended siblings are passed over: with ranks 1 and 2 and the appended class at 3, the next
// choice also gets 3, and Click then moves the appended class to 4.
void TSSlctRENTree::Choose(TRenClass &node)
{
    if (node.Rank == -1) {
        int highest = 0;
        for (const auto &s : Siblings(node))
            if (s.get() != &node && !IsAutoAppendedClass(s->Code))
                highest = std::max(highest, s->Rank);
        node.Rank = highest + 1;
    }
    if (node.Parent)
        Choose(*node.Parent);
}

// Closes the gap among the siblings: of ranks 1, 2 and 3, releasing 2 turns 3 into 2. The parent
// stays chosen while another sibling counts, otherwise it is released in the same way, up to the
// root.
void TSSlctRENTree::Release(TRenClass &node)
{
    const int rank = node.Rank;
    auto &siblings = Siblings(node);
    if (rank != -1)
        for (const auto &s : siblings)
            if (s->Rank > rank)
                --s->Rank;
    node.Rank = -1;
    if (!node.Parent)
        return;
    const bool othersChosen = std::any_of(siblings.begin(), siblings.end(),
                                          [&](const auto &s) { return CountsAsRankedSibling(*s); });
    if (othersChosen)
        Choose(*node.Parent);
    else
        Release(*node.Parent);
}

void TSSlctRENTree::ClearRanks(TRenClass &node)
{
    node.Rank = -1;
    for (const auto &c : node.Children)
        ClearRanks(*c);
}

// Clears without closing gaps, which is enough because Choose does not count these classes. It has
// to run before ReAppend, as Choose would leave an old rank unchanged.
void TSSlctRENTree::ResetAutoAppended(std::vector<std::unique_ptr<TRenClass>> &group)
{
    for (const auto &n : group) {
        if (IsAutoAppendedClass(n->Code))
            ClearRanks(*n);
        else
            ResetAutoAppended(n->Children);
    }
}

// Walks down from the roots through the highest-ranked class of each group, that is, along the
// latest choices. An auto-appended class found deeper replaces one found higher up, and the one
// left at the end is chosen behind its siblings.
void TSSlctRENTree::ReAppend()
{
    TRenClass *last = nullptr;
    std::vector<std::unique_ptr<TRenClass>> *group = &Roots;
    while (group && !group->empty()) {
        TRenClass *highest = nullptr;
        for (const auto &n : *group) {
            if (IsAutoAppendedClass(n->Code))
                last = n.get();
            else if (n->Rank != -1 && (!highest || n->Rank > highest->Rank))
                highest = n.get();
        }
        group = highest ? &highest->Children : nullptr;
    }
    if (last)
        Choose(*last);
}

// Ranks the children of 据付工 after the chosen children of 製作工 in the same group. The stems are
// gathered while walking, so 製作工 has to come before 据付工 among the siblings.
void TSSlctRENTree::FollowFabrication(std::vector<std::unique_ptr<TRenClass>> &group)
{
    std::vector<TStem> stems;
    for (const auto &n : group) {
        if (n->Name == kFabrication) {
            stems.clear();
            int highest = 0;
            for (const auto &c : n->Children) {
                if (c->Rank == -1)
                    continue;
                stems.push_back({c->Rank, RenFabricationStem(c->Name)});
                highest = std::max(highest, c->Rank);
            }
            // The temporary works follow the last fabrication class: with ranks 1 and 2 chosen,
            // this stem gets 3. Without any choice it is left out too, and 据付工 stays cleared.
            if (!stems.empty())
                stems.push_back({highest + 1, QStringLiteral("仮設工")});
            std::stable_sort(stems.begin(), stems.end(),
                             [](const TStem &a, const TStem &b) { return a.Rank < b.Rank; });
        } else if (n->Name == kInstallation) {
            // The old ranks must go first, since Choose keeps an existing rank and the order could
            // then not follow a changed fabrication order.
            ClearRanks(*n);
            for (const TStem &s : stems) {
                // The stem is the user's data: matched as text, never as a pattern.
                const QRegularExpression starts(
                    QLatin1Char('^') + QRegularExpression::escape(WithoutBrackets(s.Stem)),
                    QRegularExpression::CaseInsensitiveOption);
                // The stems come in rank order, so the ranks given here repeat that order. A class
                // matched by two stems keeps the rank from the first.
                for (const auto &c : n->Children)
                    if (starts.match(WithoutBrackets(c->Name)).hasMatch())
                        Choose(*c);
            }
        } else {
            FollowFabrication(n->Children);
        }
    }
}

void TSSlctRENTree::Click(TRenClass &node)
{
    if (node.Rank == -1)
        Choose(node);
    else
        Release(node);
    // The installation classes come before the auto-appended step, because ReAppend looks for the
    // highest ranks and needs them final.
    if (m_machine)
        FollowFabrication(Roots);
    ResetAutoAppended(Roots);
    ReAppend();
}

// Of the level-1 classes only 製作工 is entered, so the classes below 据付工 are not offered for a
// click; FollowFabrication sets them.
void TSSlctRENTree::ListMachine(TRenClass &node, std::vector<TRenClass *> &into) const
{
    for (const auto &c : node.Children) {
        if (c->Level == 2)
            into.push_back(c.get());
        if (c->Name == kFabrication)
            ListMachine(*c, into);
    }
}

std::vector<TRenClass *> TSSlctRENTree::ListedClasses(TRenClass &business) const
{
    std::vector<TRenClass *> listed;
    if (m_machine) {
        ListMachine(business, listed);
        return listed;
    }
    for (const auto &c : business.Children)
        if (!IsAutoAppendedClass(c->Code))
            listed.push_back(c.get());
    return listed;
}

int TSSlctRENTree::ChosenBusinessClasses() const
{
    return int(
        std::count_if(Roots.begin(), Roots.end(), [](const auto &r) { return r->Rank != -1; }));
}

// Looking at level 1 is enough for mechanical equipment too, because choosing a level-2 class
// ranks its parent.
bool TSSlctRENTree::NoConstructionClassChosen() const
{
    return std::none_of(Roots.begin(), Roots.end(), [](const auto &r) {
        return std::any_of(r->Children.begin(), r->Children.end(),
                           [](const auto &c) { return c->Rank != -1; });
    });
}

bool TSSlctRENTree::BusinessClassWithoutConstruction() const
{
    return std::any_of(Roots.begin(), Roots.end(), [](const auto &r) {
        return r->Rank != -1 && std::none_of(r->Children.begin(), r->Children.end(),
                                             [](const auto &c) { return c->Rank != -1; });
    });
}

} // namespace zq
