#pragma once
// Reading a design file into the database and writing the open work into one. The window
// around it (progress, questions, the registration form) is reached through the interfaces
// below, so the procedures run and are tested without one.
#include "mainwindow/DesignFile.h"

#include <QString>
#include <optional>

namespace zq {

class TDbTblTool;
class TDbZQ;
class TTblATW;
class TXMLTag;
class IDesignTreeView;

// What a read or write needs of the window that runs it.
class IDesignFileHost
{
public:
    virtual ~IDesignFileHost() = default;
    virtual void SetProgressMaximum(int maximum) = 0;
    // One step done; events may run.
    virtual void ProgressStep() = 0;
    virtual IDesignTreeView &TreeView() = 0;
    // Designs older than 0x201800 with old unit-quantity sheets: true to read them as price
    // sheets, false as unit-quantity sheets, nothing when the user cancelled.
    virtual std::optional<bool> AskUnitSheetsAsPriceSheets() = 0;
};

// The registration form's import action: from the attribute record read from the file (in the
// table's buffers), it closes the current work, registers a new work of the user, creates its
// tables and writes its attribute record.
class IDesignImportRegistrar
{
public:
    struct TResult
    {
        QString WorkNo;
        // The system class was changed on the form: the tree's items get new names codes.
        bool SystemClassChanged = false;
    };
    virtual ~IDesignImportRegistrar() = default;
    // Nothing when the registration did not happen (the read then ends quietly).
    virtual std::optional<TResult> RegisterImportedDesign(TTblATW &fileRecord,
                                                          const QString &designFile) = 0;
};

enum class TDesignReadKind {
    NewWork,       // the file becomes a new work of the user
    ReferenceWork, // into the side work "<work>REF" for the data-import dialog
    SectionWork,   // attribute, tree and sheet tables only, into the side work "<work>TMP"
};

enum class TDesignFileResult { Done = 1, Quiet = 2 };

// Where the save dialog starts for the open work: the folder and name of the file the work was
// last read from or written to, else the design's name and code in the default folder, with the
// characters file names cannot hold made full-width.
struct TProposedDesignFile
{
    QString Folder;
    QString BaseName;
    // The name was changed: the user is told (DesignFileNameCharsMessage).
    bool CharactersReplaced = false;
};
TProposedDesignFile ProposeDesignFile(TTblATW &atw, const QString &defaultFolder);

// Positions Atw (open) on the work's attribute record and reads it; a work without one is
// damaged and raises.
void ReadWorkAttributes(TTblATW &atw);
// Ties the work to a design file in its attribute record's settings block (empty texts untie
// it); Region, when given, is stored as the region of the system that wrote the file.
void TieWorkToDesignFile(TTblATW &atw, const QString &folder, const QString &name,
                         const std::optional<QString> &region = std::nullopt);
QString DesignFileNameCharsMessage();

class TDesignFileIO
{
public:
    TDesignFileIO(TDbZQ &db, IDesignFileHost &host);

    // Writes the open work into File. Raises EZQError with the user's message; the old file
    // survives any failure.
    void Write(const QString &file);
    // Reads File. Raises EZQError with the user's message after undoing what the read did: no
    // half-made work, side-work tables, lock or temporary files stay behind.
    TDesignFileResult Read(const QString &file, TDesignReadKind kind,
                           IDesignImportRegistrar *registrar = nullptr);

    // Reads File whole into the work tables of WorkNo, made anew and brought to the current data
    // version; a failed read drops them again. Raises EZQError with the user's message.
    void ReadIntoWork(const QString &file, const QString &workNo);

    // The work number the last read filled.
    QString ReadWorkNo() const { return m_workNo; }
    // The version of the last file read.
    const TDBVerList &ReadVersion() const { return m_version; }

    static int ProgressMaximumFor(quint32 version);

private:
    TDesignFileResult ReadFrom(const QString &folder, const QString &file, TDesignReadKind kind,
                               IDesignImportRegistrar *registrar);
    void ExtractInto(const QString &file, const QString &folder);
    // The 13 table files of the work, named in Folder, with their lines of the manifest.
    void WriteTableFiles(TDbTblTool &tool, const TDBVerList &version, const QString &designFile,
                         const QString &folder, TDesignManifest &manifest);
    void CheckAttributeTexts(const QString &folder, const QString &file, const QString &designCode);
    void CreateSideWork(const QString &workNo);
    // A side work set made anew and filled from the folder's table files.
    void ImportSideWork(const QString &folder, const QString &file, TDesignReadKind kind,
                        const QString &designCode, const QString &workNo, bool stepAfterCreating);
    void ImportTables(const QString &folder, const QString &file, TDesignReadKind kind,
                      const QString &designCode, const QString &workNo);
    void Upgrade(const QString &workNo);
    void RenewNamesCodes();
    void UndoRead(TDesignReadKind kind, const QString &file, bool locked);

    TDbZQ &m_db;
    IDesignFileHost &m_host;
    QString m_workNo;
    TDBVerList m_version{};
};

} // namespace zq
