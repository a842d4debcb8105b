#pragma once
// Process-wide texts: the messages that follow the revision mode (update, 更新, or design
// change, 設計書変更), fixed messages of the general calculation sheet, and shared names.
#include <QString>
#include <QStringList>

namespace zq {

enum class TUpdateMsg {
    RunFailed,
    RunNotExecuted,
    IncompleteData,
    NoSimulation,
    PriceSheetDone,
    PriceSheetDoneIgnored,
    SheetDone,
    NoCut,
    NoMove,
    NoDelete,
    NoActionIntoTree,
    NoOverwrite,
    NoDeselectStandard,
    NoAddBelow,
    NoDeselect,
    ParagraphKeepsOld,
    RevisionCount,
    RunSucceeded,
    DoneMarker,
    NoDifferences,
    DiffListDesign,
    DiffListNode,
};
inline constexpr int UpdateMsgCount = 22;

// Selects the update-mode texts (true) or the design-change texts (false). Update mode
// holds until the first call.
void SelectUpdateMessages(bool updateMode);
const QString &UpdateMessage(TUpdateMsg role);

extern const QString MsgCGDirectInputSeveral;
extern const QString MsgCGDirectInputNotStandard;
extern const QString MsgCGDisconnect;
extern const QString MsgCGDisconnectNamed;

// Codes beginning with this prefix are special items ("WYB" until start-up sets it).
extern QString SpecialItemCodePrefix;
// Heading of the number column ("No." until the sheet code finds its own).
extern QString NumberColumnHeading;

// Border-line names of attached-sheet formats, and their common name.
extern const QStringList BorderLineNames;
extern const QString BorderLineCommonName;

} // namespace zq
