#pragma once
// The two forms of a construction schedule: the blocks stored in the design's work tables
// (KOJISANSIKI of the attribute record, TREESANSIKI of each task row) and the schedule document
// the editor works on (鏡ブロック, 体系ブロック, 供用ブロック), with the conversion both ways.
#include <QString>

namespace zq {

class TXMLTag;
class TXMLNode;
class TDbTblTool;
class IWorkTree;
struct TDBVerList;

// The installation's initial values of a new schedule (INI section [初期値]).
struct TScheduleDefaults
{
    QString PrepDays;                      // 準備工
    QString CleanupDays;                   // 後片付け工
    QString Rate = QStringLiteral("0.70"); // 雨休率
};

// What building the document found.
struct TScheduleLoad
{
    bool Existing = false;   // the design already held schedule data
    bool MissingEnd = false; // a stored period had no end day: the editor starts modified
};

// Builds the document from the attribute record, the work-type tree (its picked-up nodes with a
// tree row) and the task rows of the tool's work, between the preparation and the clean-up
// chain.
TScheduleLoad BuildScheduleDocument(TXMLTag &Doc, TDbTblTool &Tool, IWorkTree &Tree,
                                    const TScheduleDefaults &Defaults);
// Writes the header, the usage items and both chains back into the attribute record (nothing
// when the work has none), then every task's blocks into its tree row.
void StoreScheduleDocument(TXMLTag &Doc, TDbTblTool &Tool);

// Every %blseko of Root becomes a 工程履歴 of the task element, %blseko_tosy its 工程当初 and
// %blseko_zenk its 工程前回. ChainTask: the preparation or clean-up task.
// MissingEnd, when given, is set when a period block has no end day.
void ConvertTaskBlocks(const TXMLTag &Blocks, TXMLNode *Root, TXMLTag &Doc, bool ChainTask,
                       const QString &Unit, TXMLNode *TaskElement, bool *MissingEnd = nullptr);
// One task block into one kind element.
void ConvertTaskBlock(TXMLTag &Doc, TXMLNode *KindElement, const TXMLTag &Blocks, TXMLNode *Block,
                      bool ChainTask, const QString &Unit, bool *MissingEnd = nullptr);
// Replaces the %blseko blocks of Target by the task element's 工程履歴 elements.
void WriteTaskBlocks(TXMLTag &Blocks, TXMLNode *Target, TXMLTag &Doc, TXMLNode *TaskElement);

// The version record by number, version text or export banner (trimmed, upper case); Init
// first sets the schedule's format number 0x201901 and clears the texts.
bool FindExportVersion(TDBVerList &Record, bool Init);

} // namespace zq
