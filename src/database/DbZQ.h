#pragma once
// The program's one database controller: the registration and login, the free-space and
// version checks, the settings block of a design, and the life of the user's work (the private
// copy of a design's tables that the program edits).
#include "database/DesignTables.h"
#include "database/MyDb.h"

#include <QString>
#include <memory>

namespace zq {

class TXMLTag;
class TDbTblTool;
struct TZQRegistry;

// What the controller needs of the tree view that shows a work's tree; the main window
// implements it.
class IDesignTreeView {
public:
    virtual ~IDesignTreeView() = default;
    // Removes every node and the sheet list's items.
    virtual void ClearTree() = 0;
    // The look of a view with a design (true) or without one.
    virtual void SetDesignLook(bool designOpen) = 0;
    // Adds the top node that stands for the design.
    virtual void InsertRoot(const QString &caption) = 0;
    // Loads the nodes below the top node from the work's tree table (open, index 0).
    virtual void LoadChildren(TTblTRW &tree) = 0;
    // Writes the nodes' checked and expanded states back into the tree table.
    virtual void SaveNodeStates(TTblTRW &tree) = 0;
};

class TDbZQ : public TMyDb {
public:
    TDbZQ();
    ~TDbZQ() override;

    QString Alias;
    QString SchemaOwner;
    QString UserName;
    QString Password;
    bool Modified = false;
    // The session user that keys the user's control record (set by PrepareUser).
    QString UserId;
    qint16 GyomuKubn = 0;

    std::unique_ptr<TTblADM> TblADM;
    std::unique_ptr<TTblUSM> TblUSM;
    std::unique_ptr<TTblCTD> TblCTD;
    std::unique_ptr<TTblATW> TblATW;
    std::unique_ptr<TTblTRW> TblTRW;

    void SetupSession() override;

    // ---- registration and login
    // The registration's key below the settings base key.
    static QString RegistrationKey();
    // Keeps the password readable by its owner only; it then wins over any scrambled one.
    static void SavePassword(const QString &password);
    static QString PasswordFile();
    bool ReadRegistration();
    void Connect();
    bool Login();
    bool CheckDatabaseVersion();
    bool PrepareUser();
    bool CheckDiskSpace();
    // The identity of this session's work: the login user on this host.
    static QString SessionUserId();

    // ---- the design's settings block
    void LoadEnvBlock(TZQRegistry &record, TXMLTag *document = nullptr);
    void SaveEnvBlock(TZQRegistry &record, TXMLTag *document = nullptr);

    // ---- the user's work
    QString WorkId() { return TblCTD->GetString(TTblCTD::fWorkId); }
    bool CreateWorkTables();
    void LoadDesignIntoWork(const QString &kojiCode);
    void OpenWorkTables();
    void CloseWorkTables();
    bool OpenDesignTree(IDesignTreeView &tree, bool newDesign);
    void StoreWorkAsDesign(IDesignTreeView &tree, const QString &kojiCode);
    void EndSession(IDesignTreeView &tree);
    void CloseDesign(IDesignTreeView &tree);

private:
    void DropWorkSet(TDbTblTool &tool, const QString &workNo);
};

// Suffixes of the further table sets of a work: the set a design file is read into for reference,
// and the set another design's data is imported into. Table names hold letters and digits only.
inline const QString kWorkRefSuffix = QStringLiteral("REF");
inline const QString kWorkImportSuffix = QStringLiteral("TMP");

inline const QString kDbVersionText = QStringLiteral("2024.01");

} // namespace zq
