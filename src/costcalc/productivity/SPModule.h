#pragma once
// The construction-package unit price (施工パッケージ): a unit-price row whose code is a
// package code is priced from its "%blsp_data" block. The module fills the row's lower rows
// from the package's items, turns the block and those rows into answers for the parameter set
// "C0407050", writes the set's outputs back into the block by the package rounding, and splits
// off what the listed items and groups do not cover.
#include "costcalc/ParamSet.h"
#include "foundation/ZQResource.h"

#include <array>
#include <functional>

namespace zq {

class ISTSheet;
class TDbTblTool;
class TTblMME;
class TVstNode;
class TVstTree;
class TXMLNode;
class TXMLTag;

inline const QString kPackageParamCode = QStringLiteral("C0407050");

// The package rounding parameters of the resource file ("ParamPsMarume").
struct TSPRounding
{
    TPsMarume Tnk{2, 2};     // PsM_2SPTnk: the package price
    TPsMarume Kin1{3, -904}; // PsM_2SPKin1, then PsM_2SPKin2: amounts
    TPsMarume Kin2{2, 2};
    TPsMarume Kin3{2, 0}; // PsM_2SPKin3: amounts from Jn3 on when Chk3 is set
    bool Chk3 = false;
    Extended Jn3 = 1000;
    // The program's resource file, else the defaults.
    static TSPRounding FromResource();
};

class TSPModule
{
public:
    TSPRounding Rounding = TSPRounding::FromResource();
    // The busy cursor around a job (on, then off on every path); none: no cursor.
    std::function<void(bool)> BusyCursor;

    // Remembers the sheet and loads the parameter set for the date (the set in memory serves
    // while its key stays the same). Gyomu: the business code (a system class gives itself).
    void Setup(ISTSheet &form, TVstTree *view, TDbTblTool &tool, const QString &applyYmd,
               const QString &jichitaiCode, int gyomu);
    // Replaces the package row's lower rows by one row per item of its block, named from the
    // names master (Names, or the tool's M_MEISYO when none).
    void FillRows(TVstNode *node, TTblMME *names = nullptr);
    // Prices the package into its block; Given -1 lets the set compute the price, another
    // value fixes it (answer J102).
    void Calculate(TVstNode *node, Extended given);
    // "%sp_xx000001kin"/"ritu": the price and 100 % less the items and groups not supplied.
    void SplitRemainder(TVstNode *node);
    Extended RoundAmount(Extended x) const;

    // Counts the elements Name of Block and puts each into slot "%sp_no" - 1 when that lies in
    // 0 .. N (a later element of the same number wins); slots 0 .. N are emptied first.
    static qint16 CountItems(const TXMLTag &doc, TXMLNode *block, int n, TXMLNode **slots,
                             const QString &name);
    // The parameter set in memory (shared by every module of the program).
    static const TParamSet &ParamSet();
    // Drops the set in memory, so that the next set-up reads the tables (another database).
    static void ForgetParamSet();

private:
    enum TGroup { Labour, Material, Machine, Market, GroupCount };
    // The package row's block, after the guard; nullptr when there is nothing to do.
    TXMLNode *PackageBlock(TVstNode *node) const;
    void CountGroups(const TXMLTag &doc, TXMLNode *block);
    void FillItemRow(TVstNode *node, TXMLNode *item, TTblMME &names);
    QStringList AnswerLines(TVstNode *node, TXMLTag &doc, TXMLNode *block, Extended given);
    void WriteOutputs(TXMLTag &doc, TXMLNode *block, const TSPMPKList &outputs);

    ISTSheet *m_form = nullptr;
    TVstTree *m_view = nullptr;
    TDbTblTool *m_tool = nullptr;
    QString m_dateKey;
    int m_systemKubn = 0;
    QString m_jichitaiCode;
    std::array<std::array<TXMLNode *, 8>, GroupCount> m_slots{};
    std::array<qint16, GroupCount> m_counts{};
};

} // namespace zq
