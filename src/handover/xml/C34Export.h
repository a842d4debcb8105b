#pragma once
// The C34 hand-over job on the open work: the export of the design into a hand-over file, the
// row numbers given before every hand-over, and the node sheets the imports find or make.
#include "handover/xml/C34Document.h"

#include <QString>
#include <memory>

namespace zq {

class IProgressBar;
class TDbTblTool;
class TDbZQ;
class TXMLDoc;
class TXMLTag;
struct TLsObj;
struct TTrObj;

class TSekRenC34
{
public:
    TSekRenC34(TDbZQ &db, const TPremiumRates &rates, IProgressBar *progress = nullptr);
    ~TSekRenC34();
    TSekRenC34(const TSekRenC34 &) = delete;
    TSekRenC34 &operator=(const TSekRenC34 &) = delete;

    // Writes the open design to FileName, which is replaced only by a whole file; raises the
    // write message when it cannot be written. What the export stores in the design stays, and
    // the design is marked modified, also when the file could not be written.
    void ExportFile(const QString &fileName);
    // Fills Doc (whose root exists) from the open work; FileName is remembered in the design.
    void WriteHandoverFile(TXMLDoc &doc, const QString &fileName);
    // Quantity numbers of every live tree item and row; false when one was met twice.
    bool NumberUniqueRows();
    // The node's sheet of the base kind in its list (true), or a new one added (false); the
    // sheet is made in the work table when it has none there.
    bool EnsureNodeSheet(TTrObj &node, TLsObj *&sheet, int kind);
    // True when the work holds a live sheet of the base kind under the node: Sheet takes its
    // number and kind.
    bool FindStoredSheet(const TTrObj &node, TLsObj &sheet, int kind);

    // Reads a hand-over file: into the open work, or into a new work of the user when none is
    // open. The file is read through a copy and changes only when the user has its numbers
    // repaired. Raises the file's, the revision's, the division's or the connection message;
    // then no table has changed (nor, for a new design, is a work left registered).
    void ImportFile(const QString &fileName);
    // The two paths of ImportFile over the parsed document; true when the copy TempFileName was
    // repaired and is to replace the chosen file.
    bool ImportAsNewDesign(TXMLTag &doc, const QString &fileName, const QString &tempFileName);
    bool ImportIntoOpenDesign(TXMLTag &doc, const QString &fileName, const QString &tempFileName);
    // A new design of the water-supply installation belongs to its business and system codes.
    void SetWaterworks(bool on) { m_waterworks = on; }

private:
    class TPasses;
    class TImport;

    TDbZQ &m_db;
    TPremiumRates m_rates;
    IProgressBar *m_progress;
    std::unique_ptr<TDbTblTool> m_tool;
    bool m_waterworks = false;
};

// The deepest row level a hand-over file may carry (the rows of a unit-price sheet nest below
// its item): the lists an import keeps per level never grow from a number read in the file.
constexpr int kDeepestHandoverLevel = 40;

} // namespace zq
