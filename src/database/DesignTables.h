#pragma once
// The work and stored tables of a design's own data. A work table object has no declarations
// until it is declared for a work number; its stored class derives from it and is declared by
// its constructor. Copies between the forms match fields by name.
#include "database/MyTbl.h"
#include "database/TableDefs.h"
#include "foundation/RecordLists.h"

namespace zq {

struct TLsObj;

// The work form of a design table.
class TDesignWorkTbl : public TMyTbl
{
public:
    TDesignWorkTbl(TMyDb *owner, const TTableDef &def)
        : TMyTbl(owner)
        , m_def(def)
    {
    }
    const TTableDef &Def() const { return m_def; }

    // Declares name, fields, flags and indexes for the work number.
    void DeclareWork(const QString &workNo) { DeclareWorkForm(*this, m_def, workNo); }
    // Creates the declared table physically (an existing one is replaced).
    void CreateWork();

    static constexpr TTblKeyKind kKeyKind = TTblKeyKind::WorkTable;
    void NameForKey(const QString &key) override { DeclareWork(key); }

    // Declaration index of DELCOUNT when it marks deleted rows; -1 otherwise.
    int RowDelCountField();

protected:
    virtual bool IsStoredForm() const { return false; }

private:
    const TTableDef &m_def;
};

// Stored-form operations shared by every pair.
void CopyStoredToWork(TMyTbl &stored, TMyTbl &work, const QString &kojiCode,
                      const QString &newCode);
void CopyWorkToStored(TMyTbl &stored, TDesignWorkTbl &work, const QString &kojiCode,
                      bool keepExisting);
void DeleteStoredDesign(TMyTbl &stored, const QString &kojiCode);

// The stored form of the work class W.
template <class W> class TDesignStoredTbl : public W
{
public:
    using W::W;

    static constexpr TTblKeyKind kKeyKind = TTblKeyKind::None;
    void NameForKey(const QString &) override {}

    // Appends to Work every stored row of the design, deleted rows included, in key order.
    void CopyToWork(W &work, const QString &kojiCode)
    {
        CopyStoredToWork(*this, work, kojiCode, kojiCode);
    }
    // Appends the live rows of Work as design KojiCode; unless KeepExisting the design's
    // stored rows go first.
    void CopyFromWork(W &work, const QString &kojiCode, bool keepExisting)
    {
        CopyWorkToStored(*this, work, kojiCode, keepExisting);
    }
    // Deletes the design's stored rows (with an empty code: the rows without a code).
    void DeleteDesign(const QString &kojiCode) { DeleteStoredDesign(*this, kojiCode); }

protected:
    void DeclareTable() override { DeclareStoredForm(*this, this->Def()); }
    bool IsStoredForm() const override { return true; }
};

#define ZQ_WORK_TABLE(CODE, DEF)                                                                   \
    class TTbl##CODE##W : public TDesignWorkTbl                                                    \
    {                                                                                              \
    public:                                                                                        \
        explicit TTbl##CODE##W(TMyDb *owner)                                                       \
            : TDesignWorkTbl(owner, DEF())                                                         \
        {                                                                                          \
        }                                                                                          \
    };
#define ZQ_STORED_TABLE(CODE, STORED)                                                              \
    class TTbl##STORED : public TDesignStoredTbl<TTbl##CODE##W>                                    \
    {                                                                                              \
    public:                                                                                        \
        using TDesignStoredTbl::TDesignStoredTbl;                                                  \
    };                                                                                             \
    inline void DeclareWork##CODE##W(TTbl##CODE##W &table, const QString &workNo)                  \
    {                                                                                              \
        table.DeclareWork(workNo);                                                                 \
    }                                                                                              \
    inline void CreateWork##CODE##W(TTbl##CODE##W &table)                                          \
    {                                                                                              \
        table.CreateWork();                                                                        \
    }

// ---- flags of the FLAG and TOTALFLAG texts, numbered from 0 across both

// Tree nodes (TREEDAT).
enum TTreeFlag : int {
    trfRevised = 0,        // data of an earlier revision (KOJIUPCOUNT above 0)
    trfLock = 1,           // 更新済み: neither cut nor deleted
    trfOfficeMark = 2,     // 役所修正
    trfContractorMark = 3, // 業者修正
    trfIncomplete = 4,     // blank mark
    trfChecked = 5,        // checked in the tree view when its state was saved
    trfExpanded = 6,       // expanded when the tree state was saved
    // The tree view keeps its saved state one place earlier: expanded, then shown.
    trfStateExpanded = 5,
    trfStateVisible = 6,
    trfQuantityInput = 8, // 数量の入力 要 / 総括表に集計
    trfStandard = 14,     // digit: 1 for a node of the standard hierarchy (標準体系)
    trfLockKept = 16,     // the lock as old designs carried it; cleared on copies
    trfPrintMark = 17,
    trfSpecial = 19,         // digit: 1 for a special node
    trfRoundingChanged = 20, // the user changed the rounding
    trfLinkMark = 21,
    trfUnitPriceLinked = 22, // the item has a unit-price sheet with a linked figure row
    trfPriceComposed = 23,   // level-4 node whose price sheet was composed with it
    trfMaterialFlags =
        24, // four flags from the item's master: work kind, soil, procurement, output
};

// Sheets (SUMLISTDAT).
enum TSheetFlag : int {
    slfRevised = 0,
    slfLock = 1,
    slfOfficeMark = 2,
    slfContractorMark = 3,
    slfIncomplete = 4,
    slfProportional = 9,   // 按分分割
    slfFreeFormPrint = 13, // a linked free form is printed
    slfPrintMark = 17,
    slfLinkMark = 18,
    slfForcedIncomplete = 21,
    slfEstimateAnswers = 22,
    slfUnitPriceLinked = 24, // unit-price sheet with a linked figure row
};

// A sheet entry from a SUMLISTDAT row (a table's or a buffer's): number, connect flag, order,
// the three marks, the revised and lock flags, name, variant name and the unit-price link mark.
// The kind, the selection marks and the page heading are the caller's.
void ReadLsObjFields(TMyFieldAccess &row, TLsObj &entry);

// Calculation rows (CALCLISTDAT) and unit-quantity rows (TANSLISTDAT).
enum TRowFlag : int {
    rfRevised = 0,
    rfLock = 1,
    rfIncomplete = 4,
    rfError = 10,
    rfNeedsRecalc = 11,
    rfPageBreak = 15,      // calculation rows only
    rfSelected = 21,       // mirrors SENTAKUSIGN
    rfCounted = 23,        // unit-quantity rows: the row counts
    rfMaterialFlags = 24,  // calculation rows: four flags from the material master
    rfMaterialKind = 24,   // unit-quantity rows: ZAIRDIST; 9 excludes the row
    rfPriceSheetMark = 29, // unit-quantity rows
};

// ---- design attribute table
ZQ_WORK_TABLE(AT, TableDefAT)
ZQ_STORED_TABLE(AT, ATD)

// Counter fields of the attribute record.
enum TATWField {
    atwKojiCode = 0,
    atwRenkeiKubn = 1,
    atwSystemKubn = 11,
    atwJichitaiCode = 12,
    atwTaikeiSpNo = 44,
    atwKojiSpNo = 45,
    atwKojiSpL4No = 46,
    atwKojiSpL5No = 47,
    atwDelCount = 48,
    atwProduct = 49,
    atwKojiSansiki = 54,
};

// Reads the work's attribute record (the first and only one); false when the work has none.
bool ReadAttributeRecord(TTblATW &table);
// The next number of counter field FieldIndex (44-47) of the work's attribute record; 0 and
// nothing stored when the table holds no record.
qint32 NextATWNumber(TTblATW &table, int fieldIndex, bool store);
// The next deletion generation. A work without attribute record is damaged: that raises,
// so that no row is ever marked deleted with a number that is not a generation.
qint32 NextATWDelCount(TTblATW &table, bool store);
// Copies the stored record of design SourceCode into the work under the code NewCode.
void CopyStoredATW(TTblATD &stored, TTblATW &work, const QString &sourceCode,
                   const QString &newCode);

// ---- tree table
ZQ_WORK_TABLE(TR, TableDefTR)
ZQ_STORED_TABLE(TR, TRD)
// Appends the stored tree of the design to the work tree.
inline void LoadDesignTree(TTblTRD &stored, TTblTRW &work, const QString &kojiCode)
{
    stored.CopyToWork(work, kojiCode);
}

// ---- sheets, rows, objects and lists
ZQ_WORK_TABLE(SL, TableDefSL)
ZQ_STORED_TABLE(SL, SLD)
ZQ_WORK_TABLE(CL, TableDefCL)
ZQ_STORED_TABLE(CL, CLD)
ZQ_WORK_TABLE(FG, TableDefFG)
ZQ_STORED_TABLE(FG, FGD)
ZQ_WORK_TABLE(AH, TableDefAH)
ZQ_STORED_TABLE(AH, AHD)
// (the stored Excel folder is declared with the object operations)
ZQ_WORK_TABLE(EX, TableDefEX)
ZQ_WORK_TABLE(UL, TableDefUL)
ZQ_STORED_TABLE(UL, ULD)
ZQ_WORK_TABLE(FC, TableDefFC)
ZQ_STORED_TABLE(FC, FCD)
ZQ_WORK_TABLE(LI, TableDefLI)
ZQ_STORED_TABLE(LI, LID)
ZQ_WORK_TABLE(YL, TableDefYL)
ZQ_STORED_TABLE(YL, YLD)

// Field numbers of the work forms (field 0 is the placeholder; the stored form's KOJICODE).
enum TTRWField {
    trwTREENO = 1,
    trwTREELEVEL,
    trwPARENTNO,
    trwTREEORDER,
    trwRENKEICODE,
    trwDELCOUNT,
    trwSENTAKUSIGN,
    trwHONFUTAIKUBN,
    trwMSYOCODE,
    trwMSYOCODESEQ,
    trwKANRICODE,
    trwMSYONAME,
    trwMSYOKIKA,
    trwMSYOKIKA2,
    trwMSYOTANI,
    trwCONVERTTBL,
    trwTREEMARUME,
    trwZENKCALCHOZNNUM,
    trwZENKCALCNUM,
    trwKONKCALCNUM,
    trwZENKPLANHOZNNUM,
    trwZENKPLANNUM,
    trwKONKPLANNUM,
    trwZENKKEIYAKHOZNNUM,
    trwZENKKEIYAKNUM,
    trwKONKKEIYAKNUM,
    trwZOUGENNUM,
    trwZENKVOLEXIST,
    trwKONKVOLEXIST,
    trwZENKPLANVOLEXIST,
    trwKONKPLANVOLEXIST,
    trwZENKKEIYAKVOLEXIST,
    trwKONKKEIYAKVOLEXIST,
    trwTEKIYO,
    trwPLANTEKIYO,
    trwGSUMTEKIYO,
    trwLISTKUBN,
    trwSTARTYMD,
    trwFLAG,
    trwTOTALFLAG,
    trwSYUKEITAIKUBN,
    trwKASETUKOUFLAG,
    trwSYUKOUSYUCODE,
    trwTREESANSIKI,
    trwSEKISANSIKI,
};
enum TSLWField {
    slwSUMLISTNO = 1,
    slwCONNECTFLAG,
    slwTREENO,
    slwSUMLISTORDER,
    slwRENKEICODE,
    slwDELCOUNT,
    slwSENTAKUSIGN,
    slwSUMLISTKUBN,
    slwLISTNAME,
    slwLISTSYBT,
    slwSUMLISTTEKIYO,
    slwSUMLISTKOJO,
    slwSUMLISTMARUME,
    slwSUMLISTNUM1,
    slwSUMLISTNUM2,
    slwSUMLISTNUM3,
    slwSUMLISTNUM4,
    slwZENKSUMLISTNUM1,
    slwZENKSUMLISTNUM2,
    slwZENKSUMLISTNUM3,
    slwZENKSUMLISTNUM4,
    slwFLAG,
    slwSUMLISTSANSIKI,
};
enum TCLWField {
    clwCALCLISTNO = 1,
    clwSUMLISTNO,
    clwCALCLISTORDER,
    clwRENKEICODE,
    clwDELCOUNT,
    clwSENTAKUSIGN,
    clwCALCLISTEDAB,
    clwCALCLISTKUBN,
    clwCALCLISTNAME,
    clwCALCLISTSOKUTEN,
    clwCALCLISTICHI,
    clwCALCLISTKIKA,
    clwCALCLISTMARUME,
    clwCALCLISTTEKIYO,
    clwCALCLISTKOJO,
    clwCALCLISTNUM1,
    clwCALCLISTNUM2,
    clwZENKCALCLISTNUM1,
    clwZENKCALCLISTNUM2,
    clwZENKVOLEXIST,
    clwKONKVOLEXIST,
    clwCALCLISTANSWER,
    clwFLAG,
    clwTOTALFLAG,
    clwCALCLISTSANSIKI,
};
enum TTLWField {
    tlwTANSLISTNO = 1,
    tlwTANSLISTLEVEL,
    tlwPARENTNO,
    tlwTANSLISTORDER,
    tlwSUMLISTNO,
    tlwRENKEICODE,
    tlwDELCOUNT,
    tlwSENTAKUSIGN,
    tlwTANSLISTKUBN,
    tlwZAIRCODE,
    tlwTANICODE,
    tlwTANSLISTNAME,
    tlwTANSLISTICHI,
    tlwTANSLISTKIKA,
    tlwTANSLISTKIKA2,
    tlwCONVERTTBL,
    tlwTANSLISTMARUME,
    tlwTANSLISTTEKIYO,
    tlwTANSLISTKOJO,
    tlwTANSLISTNUM1,
    tlwTANSLISTNUM2,
    tlwZENKTANSLISTNUM1,
    tlwZENKTANSLISTNUM2,
    tlwTANSPLANNUM,
    tlwZENKTANSPLANNUM,
    tlwZENKVOLEXIST,
    tlwKONKVOLEXIST,
    tlwTANSLISTANSWER,
    tlwFLAG,
    tlwTOTALFLAG,
    tlwCHIKUKENCODE,
    tlwCHIKUCODE,
    tlwTEKIYOUYMD,
    tlwMSTTANKA,
    tlwTANSLISTSANSIKI,
    tlwTANSSEKISANSIKI,
};
enum TAHWField {
    ahwATTACODE = 1,
    ahwATTAFLAG,
    ahwDELCOUNT,
    ahwATTAORDER,
    ahwATTAKUBN,
    ahwATTANAME,
    ahwATTACONT,
};
enum TLIWField { liwLISTKUBN = 1, liwDELCOUNT, liwCONVERTTBL, liwMARUME, liwLISTATTR };
enum TFGWField {
    fgwFIGRCODE = 1,
    fgwDELCOUNT,
    fgwSENTAKUSIGN,
    fgwFIGRNAME,
    fgwFIGRKUBN,
    fgwFIGRFORM,
    fgwFIGRINFO,
};

// ---- link records
class TTblKRW : public TDesignWorkTbl
{
public:
    explicit TTblKRW(TMyDb *owner)
        : TDesignWorkTbl(owner, TableDefKR())
    {
    }
    enum { fRecordId = 1, fRenkeiNo = 2, fDataHozon = 3 };
    // The next free link number of a record kind: above the largest in use, wrapping to 1;
    // "Index is Full" after a whole cycle.
    static qint32 NextRenkeiNo(TTblKRW &table, const QString &recordId, int fieldNo);
};
ZQ_STORED_TABLE(KR, KRD)

// ---- unit-quantity rows
class TTblTLW : public TDesignWorkTbl
{
public:
    explicit TTblTLW(TMyDb *owner)
        : TDesignWorkTbl(owner, TableDefTL())
    {
    }
    enum { fTansListNo = 1, fLevel = 2, fParentNo = 3, fOrder = 4 };

    // Keeps the map of old to new row numbers on the table (not owned) and sorts it by old
    // number.
    static void SetNumberMap(TTblTLW &table, TIDXList &map);
    // The new number paired with Old, or 0 when the sorted map has none.
    static qint32 MapNumber(TTblTLW &table, TIDXList &map, qint32 old);

    TIDXList *NumberMap = nullptr;
    qint32 MapOld = 0;
};
ZQ_STORED_TABLE(TL, TLD)

// True when the current row of a unit-quantity table is a sheet's root row.
bool IsTLWRootRow(TTblTLW &table);

// ---- control and administration tables
class TTblADM : public TMyTbl
{
public:
    using TMyTbl::TMyTbl;

protected:
    void DeclareTable() override { DeclareStoredForm(*this, TableDefADM()); }
};

class TTblUSM : public TMyTbl
{
public:
    using TMyTbl::TMyTbl;

protected:
    void DeclareTable() override { DeclareStoredForm(*this, TableDefUSM()); }
};

// "指定された設計書は現在使用中です。"
QString DesignInUseMessage();

class TTblCTD : public TMyTbl
{
public:
    using TMyTbl::TMyTbl;
    enum { fUserId, fFileId, fWorkId, fDataId, fKojiCode, fContStut, fHnkoFlag, fProduct };

    // Positions the open table on the user's work record.
    bool FindUserWork(const QString &userId);
    // A work is open when the buffers name one and the table itself is closed.
    bool IsWorkOpen();
    // Gives the work of design KojiCode that Holder left interrupted to the user, under the
    // administration lock; raises the in-use message when another user was quicker or Holder
    // opened it again meanwhile.
    void TakeOverWork(const QString &userId, qint16 dataId, const QString &kojiCode,
                      const QString &holder);
    // Registers a new work for the user under the administration lock; the buffers then hold
    // the record written, its work number in field 2. A work of a stored design (DataId 0) is
    // refused with the in-use message when another user's work holds the design: the check
    // and the record are made under one lock, so of users opening it at once exactly one gets it.
    void AddWork(const QString &userId, qint16 dataId, const QString &kojiCode);
    // Another user than UserId whose work holds stored design KojiCode; empty when none.
    QString OtherHolder(const QString &userId, const QString &kojiCode);
    // The next free work number ("%.4d") upward from the highest in use, wrapping after 9999.
    static QString NextWorkId(TTblCTD &table);
    // Deletes the user's work record and clears the buffers.
    void RemoveWork(const QString &userId);

private:
    void RegisterWork(const QString &userId, qint16 dataId, const QString &kojiCode);

protected:
    void DeclareTable() override { DeclareStoredForm(*this, TableDefCTD()); }
};

} // namespace zq
