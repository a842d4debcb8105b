#pragma once
// A design built from an estimate document: the attribute row, a tree whose levels 0 to 4 follow
// the estimate's breakdown with the standard sheets of each level, one general-calculation row
// per 細別 on its 種別's sheet, and a 代価表 per 細別 holding its construction and resource items.
#include <QString>
#include <functional>

namespace zq {

class TDbTblTool;
class TDbZQ;
class TMemATW;
class TTblATW;
class TTblCLW;
class TTblTLW;
class TTblTRW;
class TXMLTag;

// Writes the design of Doc into the open work tables of the tool's work number. Attributes is
// the project row of the estimate (FillProjectAttributes); SkipCommonTemporary leaves out the
// 共通仮設費 branch at levels 0 and 1 (a CSV export prices it elsewhere). Doc gains the level-0
// element the tree's top item is made of.
void BuildDesignFromEstimate(TDbZQ &db, TXMLTag &doc, TDbTblTool &tool, bool skipCommonTemporary,
                             TTblTLW &tlw, TTblCLW &clw, TTblTRW &trw, TTblATW &atw,
                             TMemATW &attributes);

// Registers a new work for the current user and builds the design in it, in one transaction.
// False when the work's tables could not be made; a failure while building takes the work back
// and reaches the caller.
bool CreateWorkFromEstimate(TDbZQ &db, TXMLTag &doc, TMemATW &attributes, bool skipCommonTemporary);

// Reads the estimate file by its kind, calls Loaded when given, and builds it as the user's new
// work. An unsupported extension is told to the user and creates nothing. True when a work was
// created.
bool ConvertEstimateToWork(TDbZQ &db, const QString &fileName,
                           const std::function<void()> &loaded = {});

} // namespace zq
