#pragma once
// The ranked choice of business and construction classes for main and incidental works (system
// classes up to 200), without the window: the rank of every class is the order of choice among
// its siblings, the auto-appended classes follow the last choice, and in the mechanical-
// equipment category the installation classes follow the chosen fabrication classes.
#include <QString>
#include <memory>
#include <vector>

namespace zq {

class TMyDb;

struct TRenClass
{
    QString Code;
    QString Name;
    int Level = 0;
    int Rank = -1; // -1: not chosen
    TRenClass *Parent = nullptr;
    std::vector<std::unique_ptr<TRenClass>> Children;

    TRenClass *AddChild(const QString &code, const QString &name);
};

// Construction classes never listed: chosen automatically after the last chosen one.
bool IsAutoAppendedClass(const QString &code);
// The list text: the name cut to 30 bytes, for a chosen class followed by its rank.
QString RenDisplayText(const TRenClass &node, bool machineEquipment);
// A fabrication class's name without its trailing "設備", "製作" or "設備製作".
QString RenFabricationStem(const QString &name);

class TSSlctRENTree
{
public:
    explicit TSSlctRENTree(bool machineEquipment)
        : m_machine(machineEquipment)
    {
    }
    std::vector<std::unique_ptr<TRenClass>> Roots;
    TRenClass *AddRoot(const QString &code, const QString &name);
    bool MachineEquipment() const { return m_machine; }
    // A copy with the same classes and ranks.
    std::unique_ptr<TSSlctRENTree> Clone() const;

    // A click on a class of the right list: the class is chosen or released, then the
    // installation classes and the auto-appended class follow.
    void Click(TRenClass &node);
    void Choose(TRenClass &node);
    void Release(TRenClass &node);

    // The classes the right list shows for a business class, in tree order.
    std::vector<TRenClass *> ListedClasses(TRenClass &business) const;
    // Business classes with a rank.
    int ChosenBusinessClasses() const;
    // No construction class below any business class has a rank.
    bool NoConstructionClassChosen() const;
    // Some chosen business class has no chosen construction class.
    bool BusinessClassWithoutConstruction() const;

private:
    std::vector<std::unique_ptr<TRenClass>> &Siblings(TRenClass &node);
    bool CountsAsRankedSibling(const TRenClass &node) const;
    void ClearRanks(TRenClass &node);
    void ResetAutoAppended(std::vector<std::unique_ptr<TRenClass>> &group);
    void ReAppend();
    struct TStem
    {
        int Rank;
        QString Stem;
    };
    void FollowFabrication(std::vector<std::unique_ptr<TRenClass>> &group);
    void ListMachine(TRenClass &node, std::vector<TRenClass *> &into) const;

    bool m_machine;
};

// The business and construction classes (for the mechanical-equipment category also the work
// classes) of the tree master valid at Date ("YYYYMMDD"), none chosen.
std::unique_ptr<TSSlctRENTree> LoadRENTree(TMyDb &db, int gyomuKubn, int systemKubn,
                                           const QString &municipality, const QString &date,
                                           bool machineEquipment);
// Why OK refuses the choice of main and incidental works; empty when it is accepted.
QString RENOkRefusal(const TSSlctRENTree &main, const TSSlctRENTree &incidental);

} // namespace zq
