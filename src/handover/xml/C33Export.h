#pragma once
// The C33 hand-over job on the open work: the export of the design's plan quantities per
// revision into a C33 hand-over file, and the row numbers given before every C33 hand-over.
#include <QString>
#include <memory>
#include <vector>

namespace zq {

class IProgressBar;
class TDbTblTool;
class TDbZQ;
class TXMLDoc;
class TXMLNode;
class TXMLTag;

// The installation settings that choose the details of a C33 file.
struct TC33Settings
{
    // 積算連携支援機能: the detailed corrections are exchanged, the date has eight characters
    // and the file stays declared "Shift_JIS"; off: one bulk labour rate, six characters, "MS932".
    bool HandoverSupportMode = true;
    // The track-work edition: special item codes are handed over with the prefix "BUT".
    bool RailwayEditionMode = false;
};

// One row of the tree master, as a new design looks up its business, system and municipality.
struct TSekRenTRMItem
{
    int Level = 0;
    QString MsyoCode;
    QString KanriCode;
    int SequenceNo = 0;
    int GyomuKubn = 0;
    int SystemKubn = 0;
    QString JichitaiCode;
    QString ConvertTbl;
    QString TreeMarume;
};

class TSekRenTRMList
{
public:
    TSekRenTRMItem &AddItem();
    int Count() const { return int(m_items.size()); }
    const TSekRenTRMItem &operator[](int index) const { return m_items[size_t(index)]; }
    // By level, then code (ordinal), then sequence.
    void Sort();
    // The first item of Level and Code in the sorted list; nullptr when none.
    const TSekRenTRMItem *Find(int level, const QString &code) const;

private:
    std::vector<TSekRenTRMItem> m_items;
};

// The item of the first row of level 0 or above it whose code head the list holds.
const TSekRenTRMItem *FindMasterRootItem(const TSekRenTRMList &list, const TXMLNode *root);
// "BUGAKARI_YYYYMM" as a date: a month gets its first day, blanks and "*" stand for zeros.
QString HandoverDateOf(const QString &month);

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

    // Reads a C33 hand-over file: into the open work, or into a new work of the user when none
    // is open. The file is read through a copy and changes only when the user has its numbers
    // repaired. Raises the file's, the revision's, the division's or the connection message;
    // then no table has changed (nor, for a new design, is a work left registered).
    void ImportFile(const QString &fileName);
    // The two paths of ImportFile over the parsed document; true when the copy TempFileName was
    // repaired and is to replace the chosen file.
    bool ImportIntoOpenDesign(TXMLTag &doc, const QString &fileName, const QString &tempFileName);
    bool ImportAsNewDesign(TXMLTag &doc, const QString &fileName, const QString &tempFileName);

private:
    class TPasses;
    class TImport;

    TDbZQ &m_db;
    TC33Settings m_settings;
    IProgressBar *m_progress;
    std::unique_ptr<TDbTblTool> m_tool;
};

} // namespace zq
