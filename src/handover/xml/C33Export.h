#pragma once
// The C33 hand-over job on the open work: the export of the design's plan quantities per
// revision into a C33 hand-over file, and the row numbers given before every C33 hand-over.
#include <QString>
#include <memory>

namespace zq {

class IProgressBar;
class TDbTblTool;
class TDbZQ;
class TXMLDoc;

// The installation settings that choose the details of a C33 file.
struct TC33Settings
{
    // 積算連携支援機能: the detailed corrections are exchanged, the date has eight characters
    // and the file stays declared "Shift_JIS"; off: one bulk labour rate, six characters, "MS932".
    bool HandoverSupportMode = true;
    // The track-work edition: special item codes are handed over with the prefix "BUT".
    bool RailwayEditionMode = false;
};

class TSekRenC33
{
public:
    TSekRenC33(TDbZQ &db, const TC33Settings &settings, IProgressBar *progress = nullptr);
    ~TSekRenC33();
    TSekRenC33(const TSekRenC33 &) = delete;
    TSekRenC33 &operator=(const TSekRenC33 &) = delete;

    // Writes the open design to FileName, which is replaced only by a whole file; raises the
    // write message when it cannot be written. What the export stores in the design stays, and
    // the design is marked modified, also when the file could not be written.
    void ExportFile(const QString &fileName);
    // Fills Doc (whose root exists) from the open work.
    void WriteHandoverFile(TXMLDoc &doc);
    // Quantity numbers of every live tree item and row, then the registered prices' variant
    // numbers; false when a quantity number was met twice (it is replaced either way).
    bool NumberUniqueRows();
    // The declaration a written or repaired file carries.
    QString FileEncoding() const;

private:
    class TPasses;

    TDbZQ &m_db;
    TC33Settings m_settings;
    IProgressBar *m_progress;
    std::unique_ptr<TDbTblTool> m_tool;
};

} // namespace zq
