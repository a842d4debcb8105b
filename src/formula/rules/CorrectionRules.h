#pragma once
// Price corrections of a sheet: the lists behind the cost-condition and work-time schedule
// dialogs, the sheet's price settings in its "%blst_data" block, which correction applies to
// which item code, the aggregation settings of a tree node and the management-cost kinds.
#include "foundation/LibList.h"
#include "foundation/TreeRecords.h"
#include "foundation/ZQTypes.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <cstdint>
#include <vector>

namespace zq {

class TXMLTag;
class TXMLNode;
class TMyFieldAccess;
class TMyTbl;

// Fills a combo box (anything with clear() and addItem(text, data)) with names and records.
template <class Combo, class List> void FillNames(Combo &combo, const List &list)
{
    combo.clear();
    for (int i = 0; i < list.Count(); ++i)
        combo.addItem(list[i]->Name, QVariant::fromValue(static_cast<void *>(list[i])));
}

struct TRRule_Item
{
    QString Code;
    QString Name;
    bool UseSchedule = false;
    bool UseBulkRate = false;
    bool UseBulkRate2 = false;
};

class TRRule_List : public TFindOrderList<TRRule_Item>
{
public:
    TRRule_Item *Find(const QString &code);
    void Sort();
    TRRule_Item *AddRule(const QString &code, const QString &name, bool schedule, bool bulk,
                         bool bulk2);
    template <class Combo> void FillCombo(Combo &combo) const { FillNames(combo, *this); }
};
// The labour correction rules the cost-condition dialog offers.
void AddLabourRules(TRRule_List &list);

struct TRParam_Item
{
    QString Code;
    QString Name;
};

class TRParam_List : public TFindOrderList<TRParam_Item>
{
public:
    TRParam_Item *Find(const QString &code);
    void Sort();
    TRParam_Item *AddParam(const QString &code, const QString &name);
    template <class Combo> void FillItems(Combo &combo) const { FillNames(combo, *this); }
};
// The choices of the work-time schedule dialog.
void AddShiftSystems(TRParam_List &list);
void AddWorkTimeConditions(TRParam_List &list);
void AddNightPremiums(TRParam_List &list);

// The controls of one schedule row (condition and extra combo boxes, start and end hour and
// minute edits), defined by the schedule dialog.
struct TRShiftRowControls;

// One row of the schedule dialog and its controls (not owned).
struct TRShift_FItem
{
    int32_t Number = 0;
    int32_t Group = 0;
    int32_t Row = 0;
    TRShiftRowControls *Controls = nullptr;
};

class TRShift_FList : public TFindOrderList<TRShift_FItem>
{
public:
    TRShift_FItem *Find(int32_t group, int32_t row);
    void Sort();
};
// Control names of one schedule row ("CmbRJkn%d_%d" ... "EdtREtm%d_%d"), in field order.
QStringList ShiftControlNames(int group, int row);

struct TRShift_DItem
{
    int32_t Group = 0;
    int32_t Row = 0;
    QString Text; // the row's settings as one CSV line
};

class TRShift_DList : public TListObject<TRShift_DItem>
{
public:
    QString ShiftCode;
    TRShift_DItem *NewItem();
    // Row 0 finds some entry of the group.
    TRShift_DItem *Find(int32_t group, int32_t row) const;
    void Sort();
};

// Sheet price settings.
struct TFKomkItem
{
    QString ZsFlg;
    std::array<bool, 5> Zs{};
    bool SFlg = false;
    QString Kanrihi;
    int32_t KanrihiKind = 9;
    QString RoumuHoseiKbn;
    QStringList RoumuSch;
    Extended RoumuHoseiRtu = 0;
    Extended ZairyoHoseiKeisu = 0;
    QString BugakariHoseiKbn;
    Extended BugakariHoseiRtu = 0;
    QString TankaHoseiKeisu;
    QString TankaMarume;
    QString Siki8Code;
};

bool FlagCharIs1(const QString &flags, int position);
QString FormatCorrectionFlags(int labour, int material, int machine, int market);
bool LabourCorrectionApplies(const QString &code);
bool MaterialCorrectionApplies(const QString &code);
bool ProductivityCorrectionApplies(const QString &code, const QString &flags);
// Percentage to factor (x / 100 + 1) or back ((x - 1) * 100).
Extended CorrectionFactor(bool toFactor, Extended x);

void InitKomkItem(TFKomkItem &item);
// Node defaults to the document's root.
void ReadKomkItem(const TXMLTag &doc, TXMLNode *node, TFKomkItem &item);
// Writes the corrections only where they apply to the item code.
void WriteKomkItem(TXMLTag &doc, TXMLNode *node, const TFKomkItem &item, const QString &code);
// Writes the corrections switched on that also apply to the code (labour, material and
// productivity parts) into the "%blst_data" block below Node (the root by default), creating it.
void WriteKomkCorrections(TXMLTag &doc, TXMLNode *node, const TFKomkItem &item, const QString &code,
                          bool labour, bool material, bool productivity);
// Copies the corrections that apply to the code from source to destination and writes those
// parts of the destination into the document's "%blst_data".
void ApplyKomkItem(const TFKomkItem &source, TFKomkItem &destination, TXMLTag &doc,
                   const QString &code);

// Management-cost kinds.
struct TFKanrihiItem
{
    QString Code;
    int32_t Kind = 9;
    std::array<uint8_t, 16> Flags{};
};
const std::vector<TFKanrihiItem> &KanrihiTable();
// "*" counts as the empty code; an unknown code gives the first entry.
const TFKanrihiItem &FindKanrihi(const QString &code);

// Aggregation settings of a tree node (TFTrDruvoItem, with the codes TallyClassCodes and
// TemporaryWorksCodes, lives with the tree records).
extern const QStringList SyukeiClassNames;
extern const QStringList KasetuItemNames;
extern const QStringList KasetuItemNames2; // "現場環境改善費" for the last

void InitTrSyukeiItem(TFTrDruvoItem &item);
void DecodeTrSyukei(const QString &syukeiTaiKubn, const QString &kasetuKouFlag,
                    const QString &syukousyuCode, TFTrDruvoItem &item);
// A tree table row or tree record buffer.
void ReadTrSyukeiItem(TMyFieldAccess &row, TFTrDruvoItem &item);
void WriteTrSyukeiItem(TMyFieldAccess &row, const TFTrDruvoItem &item);
// The same for the current record of a tree work table from a node record.
void WriteTrSyukeiItem(TMyTbl &treeTable, const TTrObj &node);
void CopyTrSyukeiItem(const TFTrDruvoItem &source, TFTrDruvoItem &destination);
bool SameTrSyukei(const TFTrDruvoItem &a, const TFTrDruvoItem &b);
bool IsSyukeiAllowed(int level, const TFTrDruvoItem &node, const TFTrDruvoItem &parent);

// Constant tables of the cost build-up.
extern const QStringList SyokeihiItemNames;
extern const QStringList SyokeihiItemNames2;
extern const QStringList SyokeihiItemCodes;
extern const QStringList SyokeihiShortNames;
extern const QStringList SyokeihiShortNames2;
extern const QStringList CostTotalNames;
extern const QStringList CostTotalCodes;
extern const QStringList SyokeihiCaptions;

// Work records of the overhead calculation.
struct TFSyokeihiTotal
{
    Extended Amount = 0;
    QString Text;
};
struct TFSyokeihiBlock
{
    std::vector<std::vector<Extended>> Values; // value groups
    std::array<TFSyokeihiTotal, 19> Totals;
};
struct TFSyokeihiWork
{
    std::array<TFSyokeihiBlock, 3> Blocks;
};
struct TFSyokeihiResult
{
    QStringList Texts;
    std::vector<Extended> Values;
};
void ClearSyokeihiBlockValues(TFSyokeihiBlock &block);
void ClearSyokeihiBlockTotals(TFSyokeihiBlock &block);
void ClearSyokeihiBlock(TFSyokeihiBlock &block);
void ClearSyokeihiBlocks(TFSyokeihiWork &work);
void InitSyokeihiResult(TFSyokeihiResult &result);

} // namespace zq
