#pragma once
// The master tables: work-breakdown tree, materials, unit quantities, figures, productivity
// standards, prices and rates, regions, parameters, quantity classes, attachments and the
// estimating names. Each is declared from one field table; the detail tables of a standard and
// the material-price table exist once per suffix (fiscal year and kind, or price edition).
#include "database/DbTblTool.h"
#include "database/MyTbl.h"
#include "database/TableDefs.h"

#include <vector>

namespace zq {

// A master table declared from its field table.
class TMasterTbl : public TMyTbl
{
public:
    TMasterTbl(TMyDb *owner, const TTableDef &def)
        : TMyTbl(owner)
        , m_def(def)
    {
    }
    const TTableDef &Def() const { return m_def; }

protected:
    void DeclareTable() override { DeclareStoredForm(*this, m_def); }

private:
    const TTableDef &m_def;
};

// A master table whose physical name is its base name followed by a suffix; the table pool
// names it for the key it is asked for.
class TSuffixMasterTbl : public TMasterTbl
{
public:
    using TMasterTbl::TMasterTbl;
    static constexpr TTblKeyKind kKeyKind = TTblKeyKind::KeyNamed;
    void NameForKey(const QString &key) override;

protected:
    void DeclareTable() override;
};

// Declares Table as Def's table for Suffix: the bare base name when Suffix is empty, else the
// base name followed by Suffix, index names likewise. Nothing changes when the table already
// bears that name. A suffix that is not a plain name is refused (EDatabaseError).
void DeclareSuffixTable(TMyTbl &table, const TTableDef &def, const QString &suffix);

// ---- field tables
const TTableDef &TableDefTRM(); // TREEMST
const TTableDef &TableDefZAM(); // ZAIRYMST
const TTableDef &TableDefZRM(); // ZAIREFERMST
const TTableDef &TableDefTSM(); // TANSUMST
const TTableDef &TableDefTAM(); // TANSUREFERMST
const TTableDef &TableDefFGM(); // FIGUREMST
const TTableDef &TableDefSEM(); // SEKOUMST
const TTableDef &TableDefSCM(); // SYSTEMCONVMST
const TTableDef &TableDefLIM(); // LISTMST
const TTableDef &TableDefMBA(); // M_BUGAKANRI
const TTableDef &TableDefMBJ(); // M_BUGAJ<suffix>
const TTableDef &TableDefMBK(); // M_BUGAK<suffix>
const TTableDef &TableDefMBT(); // M_BUGAT<suffix>
const TTableDef &TableDefMBH(); // M_BUGAH<suffix>
const TTableDef &TableDefMKT(); // M_KIKAITANKAMST
const TTableDef &TableDefMRT(); // M_ROUMUTANKAMST
const TTableDef &TableDefMZT(); // M_ZAIRYTANKAMST<suffix>
const TTableDef &TableDefMKH(); // M_KANRIHIMST
const TTableDef &TableDefMKS(); // M_KOUSYU
const TTableDef &TableDefMRN(); // M_SYOKEIHINAME
const TTableDef &TableDefMRS(); // M_SYOKEIHIS
const TTableDef &TableDefMDH(); // M_DAITOSHIKEISU
const TTableDef &TableDefMRK(); // M_SYOKEIHIK, the overhead rates per main work type
const TTableDef &TableDefMRE(); // M_SYOKEIHIKT, the suspension-cost coefficients per term
const TTableDef &TableDefTNK(); // TANKAMST
const TTableDef &TableDefGYM(); // GYOSEIMST
const TTableDef &TableDefTKM(); // TIKENMST
const TTableDef &TableDefMKN(); // M_KENMST
const TTableDef &TableDefMCH(); // M_CHIKUMST
const TTableDef &TableDefPAM(); // PARAMMST
const TTableDef &TableDefMAS(); // M_ASSISTANCE
const TTableDef &TableDefSKM(); // SURKBNMST
const TTableDef &TableDefUKM(); // UTIKBNMST
const TTableDef &TableDefATM(); // ATTACHMST
const TTableDef &TableDefARM(); // ATTREFERMST
const TTableDef &TableDefMME(); // M_MEISYO
const TTableDef &TableDefMBB(); // M_BUGAKIKABNG
const TTableDef &TableDefMBR(); // M_BUNRUI, the classification of the names master
const TTableDef &TableDefMPM(); // M_PARAKANRI, the head row of a parameter set
const TTableDef &TableDefMPJ(); // M_PARAJ, its questions and answers
const TTableDef &TableDefMPT(); // M_PARAT, its constants and formulas
const TTableDef &TableDefMPK(); // M_PARAK, its output items
const TTableDef &TableDefMSP(); // M_SEKOUPACKAGE<work id>, the construction packages
const TTableDef &TableDefMSX(); // M_SEKOUPACKIDX<work id>, which package applies

// The item groups of a construction package, in the order of their fields.
enum class TPackageGroup { Roumu, Zairyo, Shijyo, Kikai };
// Offsets within one package item: code, master price, second value, share, operator,
// surcharge, rounding, management-cost class, then the supplied flag (materials, market units)
// or the machine correction text (machines).
enum {
    mspiCD,
    mspiMSTTANKA,
    mspiUR,
    mspiKR,
    mspiENZAN,
    mspiWARIMASHI,
    mspiMARUME,
    mspiKANRIHI,
    mspiSHIKYUHIN,
    mspiKIKAIHOSEI = mspiSHIKYUHIN
};
// The field number of item K (1-based) of Group at Offset.
int MspItemField(TPackageGroup group, int k, int offset);
enum TMspField {
    mspSYSTEMKUBN,
    mspJICHITAICODE,
    mspBUGAKARICODE,
    mspSTARTYMD,
    mspQUITYMD,
    mspPACKAGENO,
    mspBUGAKARINAME,
    mspDMSTTANKA,
    mspDROUMUKR,
    mspDZAIRYOKR = 57,
    mspDSHIJYOKR = 130,
    mspDKIKAIKR = 167,
    mspFieldCount = 225
};
enum TMsxField {
    msxSYSTEMKUBN,
    msxJICHITAICODE,
    msxBUGAKARICODE,
    msxSTARTYMD,
    msxQUITYMD,
    msxPACKAGENO,
    msxANSWERCODE
};

// Every master field table; the suffix tables appear with their bare names.
const std::vector<const TTableDef *> &MasterTableDefs();
// The field table of a master by its bare table name; nullptr when none.
const TTableDef *MasterTableDef(const QString &baseName);

#define ZQ_MASTER_TABLE(CODE, BASE)                                                                \
    class TTbl##CODE : public BASE                                                                 \
    {                                                                                              \
    public:                                                                                        \
        explicit TTbl##CODE(TMyDb *owner)                                                          \
            : BASE(owner, TableDef##CODE())                                                        \
        {                                                                                          \
        }                                                                                          \
    };

ZQ_MASTER_TABLE(TRM, TMasterTbl)
ZQ_MASTER_TABLE(ZAM, TMasterTbl)
ZQ_MASTER_TABLE(ZRM, TMasterTbl)
ZQ_MASTER_TABLE(TSM, TMasterTbl)
ZQ_MASTER_TABLE(TAM, TMasterTbl)
ZQ_MASTER_TABLE(SEM, TMasterTbl)
ZQ_MASTER_TABLE(SCM, TMasterTbl)
ZQ_MASTER_TABLE(LIM, TMasterTbl)
ZQ_MASTER_TABLE(MBA, TMasterTbl)
ZQ_MASTER_TABLE(MBJ, TSuffixMasterTbl)
ZQ_MASTER_TABLE(MBK, TSuffixMasterTbl)
ZQ_MASTER_TABLE(MBT, TSuffixMasterTbl)
ZQ_MASTER_TABLE(MBH, TSuffixMasterTbl)
ZQ_MASTER_TABLE(MKT, TMasterTbl)
ZQ_MASTER_TABLE(MRT, TMasterTbl)
ZQ_MASTER_TABLE(MZT, TSuffixMasterTbl)
ZQ_MASTER_TABLE(MKH, TMasterTbl)
ZQ_MASTER_TABLE(MKS, TMasterTbl)
ZQ_MASTER_TABLE(MRN, TMasterTbl)
ZQ_MASTER_TABLE(MRS, TMasterTbl)
ZQ_MASTER_TABLE(MDH, TMasterTbl)
ZQ_MASTER_TABLE(MRK, TMasterTbl)
ZQ_MASTER_TABLE(MRE, TMasterTbl)
ZQ_MASTER_TABLE(GYM, TMasterTbl)
ZQ_MASTER_TABLE(TKM, TMasterTbl)
ZQ_MASTER_TABLE(MKN, TMasterTbl)
ZQ_MASTER_TABLE(MCH, TMasterTbl)
ZQ_MASTER_TABLE(PAM, TMasterTbl)
ZQ_MASTER_TABLE(MAS, TMasterTbl)
ZQ_MASTER_TABLE(UKM, TMasterTbl)
ZQ_MASTER_TABLE(ATM, TMasterTbl)
ZQ_MASTER_TABLE(MME, TMasterTbl)
ZQ_MASTER_TABLE(MBB, TMasterTbl)
ZQ_MASTER_TABLE(MBR, TMasterTbl)
ZQ_MASTER_TABLE(MPM, TMasterTbl)
ZQ_MASTER_TABLE(MPJ, TMasterTbl)
ZQ_MASTER_TABLE(MPT, TMasterTbl)
ZQ_MASTER_TABLE(MPK, TMasterTbl)
ZQ_MASTER_TABLE(MSP, TSuffixMasterTbl)
ZQ_MASTER_TABLE(MSX, TSuffixMasterTbl)

class TObjectContainer;

// Standard figures.
class TTblFGM : public TMasterTbl
{
public:
    explicit TTblFGM(TMyDb *owner)
        : TMasterTbl(owner, TableDefFGM())
    {
    }
    // The current row's picture and style into the container.
    void LoadFigure(TObjectContainer &container);
};
enum { fgmFIGRCODE, fgmFIGRNAME, fgmFIGRKUBN, fgmSUPPLYKUBN, fgmFIGRFORM, fgmFIGRINFO };

// Unit prices of the schedule and estimate features.
class TTblTNK : public TMasterTbl
{
public:
    explicit TTblTNK(TMyDb *owner)
        : TMasterTbl(owner, TableDefTNK())
    {
    }
    // Sets unit price N (1 to 10), the field "TNKTANKA<N>".
    void SetTanka(int n, Extended value);
};

// Quantity classes; rows of a work category fall back to the common work category.
class TTblSKM : public TMasterTbl
{
public:
    explicit TTblSKM(TMyDb *owner)
        : TMasterTbl(owner, TableDefSKM())
    {
    }
    void SetRangeFor(const QString &koji, const QString &kosy, const QString &syub,
                     const QString &code);
    bool FindFor(const QString &koji, const QString &kosy, const QString &syub, const QString &code,
                 const QString &order, qint32 branch);
};

// Attached-sheet references, with the same fallback.
class TTblARM : public TMasterTbl
{
public:
    explicit TTblARM(TMyDb *owner)
        : TMasterTbl(owner, TableDefARM())
    {
    }
    void SetRangeFor(qint16 flag, const QString &koji, const QString &kosy, const QString &syub,
                     const QString &saib);
};

// The common work category that quantity classes and attachments fall back to.
inline const QString kCommonWorkCategory = QStringLiteral("J00090");

// The naming routines the table pool calls for the suffix tables.
inline void DeclareMBJ(TMyTbl &table, const QString &suffix)
{
    DeclareSuffixTable(table, TableDefMBJ(), suffix);
}
inline void DeclareMBK(TMyTbl &table, const QString &suffix)
{
    DeclareSuffixTable(table, TableDefMBK(), suffix);
}
inline void DeclareMBT(TMyTbl &table, const QString &suffix)
{
    DeclareSuffixTable(table, TableDefMBT(), suffix);
}
inline void DeclareMBH(TMyTbl &table, const QString &suffix)
{
    DeclareSuffixTable(table, TableDefMBH(), suffix);
}
inline void DeclareMZT(TMyTbl &table, const QString &suffix)
{
    DeclareSuffixTable(table, TableDefMZT(), suffix);
}
// The package tables exist once per work id of the productivity standards.
inline void DeclareMasterMSP(TMyTbl &table, const QString &number)
{
    DeclareSuffixTable(table, TableDefMSP(), number);
}
inline void DeclareMasterMSX(TMyTbl &table, const QString &number)
{
    DeclareSuffixTable(table, TableDefMSX(), number);
}

// A table taken from a tool's pool and given back on every way out.
template <class T> class TPooledTable
{
public:
    TPooledTable(TDbTblTool &tool, const std::optional<QString> &key, bool open)
        : m_tool(tool)
        , m_table(tool.GetTable<T>(key, open))
    {
    }
    ~TPooledTable() { m_tool.ReleaseTable(m_table); }
    TPooledTable(const TPooledTable &) = delete;
    TPooledTable &operator=(const TPooledTable &) = delete;
    T *operator->() const { return m_table; }
    T &operator*() const { return *m_table; }

private:
    TDbTblTool &m_tool;
    T *m_table;
};

// A query of the tool's pool, given back on every way out.
class TPooledQuery
{
public:
    explicit TPooledQuery(TDbTblTool &tool)
        : m_tool(tool)
        , m_query(tool.GetQuery())
    {
    }
    ~TPooledQuery() { m_tool.ReleaseQuery(m_query); }
    TPooledQuery(const TPooledQuery &) = delete;
    TPooledQuery &operator=(const TPooledQuery &) = delete;
    TMyQry &operator*() const { return *m_query; }
    TMyQry *operator->() const { return m_query; }

private:
    TDbTblTool &m_tool;
    TMyQry *m_query;
};

// Field numbers of ZAIRYMST.
enum TZamField {
    zamSYSTEMKUBN,
    zamJICHITAICODE,
    zamZAIRCODE,
    zamSTARTYMD,
    zamQUITYMD,
    zamNENDOHAN,
    zamZAIRNAME,
    zamZAIRKIKA,
    zamZAIRTANI,
    zamZAIRDIST,
    zamSUPPLYKUBN,
    zamCONVERTTBL,
    zamTANIMARUME,
    zamTOTALFLAG,
    zamTOROKUDATE,
    zamHENKODATE
};

// Field numbers of TANSUMST.
enum TTsmField {
    tsmSYSTEMKUBN,
    tsmJICHITAICODE,
    tsmTANINO,
    tsmSTARTYMD,
    tsmQUITYMD,
    tsmNENDOHAN,
    tsmTANILEVEL,
    tsmTANICODE,
    tsmTANIORDER,
    tsmSUPPLYKUBN,
    tsmZAIRCODE,
    tsmANSWERVAR,
    tsmCONVERTTBL,
    tsmTANIMARUME,
    tsmFLAG,
    tsmTOROKUDATE,
    tsmHENKODATE,
    tsmTANISANSIKI,
};

// Field numbers of LISTMST.
enum TLimField { limLISTKUBN, limCONVERTTBL, limMARUME, limLISTATTR };

// Field numbers of TREEMST.
enum TTrmField {
    trmGYOMUKUBN,
    trmSYSTEMKUBN,
    trmJICHITAICODE,
    trmSEQUENCENO,
    trmTREEORDER,
    trmSTARTYMD,
    trmQUITYMD,
    trmTREELEVEL,
    trmNENDOHAN,
    trmMSYOCODE,
    trmKANRICODE,
    trmLISTKUBN,
    trmMSYONAME,
    trmMSYOKIKA,
    trmMSYOKIKA2,
    trmMSYOTANI,
    trmSEKISANTANI,
    trmCONVERTTBL,
    trmTREEMARUME,
    trmTANICODE,
    trmTOTALFLAG,
    trmSYUKEITAIKUBN,
    trmKASETUKOUFLAG,
    trmSYUKOUSYUCODE,
    trmTOROKUDATE,
    trmHENKODATE,
    trmTREESANSIKI,
    trmFieldCount
};

} // namespace zq
