#pragma once
// The surplus-soil summary (残土集計表): the tallied items of the design tree and the soil rows of
// their 代価表, each classed by work, procurement and soil, converted with a change rate and a
// use rate into the usable volume of its class combination and the unsuitable rest, and per soil
// class the balance of excavation and unsuitable soil against fill and backfill of reused soil.
// Everything is derived from the work tables when loaded; only the rates and remarks the user
// edits are stored back.
#include "foundation/ZQTypes.h"

#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <vector>

namespace zq {

class TDbZQ;
class TVstDisp;

// The texts of the three classes; a code without a text gives an empty text.
QString DokoWorkClassName(int code);
QString DokoProcurementName(int code);
QString DokoSoilClassName(int code);

// One entry of the summary: a tree item of level 0 to 4, a soil row (level 5) or, in form 2 of
// the output, a soil class's total (level -1).
struct TModObj
{
    quint8 Used = 0; // listed on the sheet
    qint16 Level = -1;
    qint32 TreeNo = -1;
    qint32 ListNo = -1; // SUMLISTNO of a soil row's sheet
    qint32 RowNo = -1;  // TANSLISTNO of a soil row
    TModObj *Parent = nullptr;
    qint32 UseCol = -1;   // grid column of the usable volume
    qint32 WasteCol = -1; // grid column of the unsuitable rest
    qint32 ListKind = 0;
    QString Code, Name, Kika, Unit;
    qint16 DispFlag1 = 0, DispFlag2 = 0;
    Extended Quantity = 0; // the rounded design quantity
    quint8 RoundKind = 1;
    qint32 RoundDigits = 3;
    qint32 SagyoKbn = 0, DoshituKbn = 0, CyotatuKbn = 0; // work, soil, procurement class
    QString ChangeRate, UseRate, Biko;
    QString UseQty, WasteQty;
    std::array<QString, 7> Key; // the order key: orders of the levels 0-4 and of the soil row
    quint8 Modified = 0;

    QString OrderKey() const;
    // Entries of level 4 and 5 with a work class that converts volumes (1 to 6).
    bool HasVolumes() const;
};

// A class combination that has a column.
struct TDokoColumn
{
    int Work = 0;
    int Soil = 0;
    int Procurement = 0;
    int Order = 0;
};

class TDokoModel
{
public:
    // Fixed grid columns before the combination columns.
    static constexpr int kColKosyu = 1, kColSyubetu = 2, kColSaibetu = 3, kColKomoku = 4,
                         kColKika = 5, kColUnit = 6, kColQuantity = 7, kColChangeRate = 8,
                         kColUseRate = 9;
    static int FootLabelRow(int n) { return 2 * n - 1; }
    static int FootValueRow(int n) { return 2 * n; }

    // The entries of the tree's tallied items and their soil rows, sorted, with their columns:
    // LoadData, the combination table, the columns and their assignment, and the volumes.
    void Load(TDbZQ &db, TVstDisp &tree);
    void LoadData(TDbZQ &db, TVstDisp &tree);
    void InitComboOrder();
    void CollectColumns();
    void AssignColumns();

    // 9 + the place of the combination among the columns; -1 when it has none.
    int ColumnOf(int work, int procurement, int soil) const;
    int RemarkColumn() const { return 10 + int(Columns.size()); }
    // The place (1-based) of a soil class in the soil list; 0 when absent.
    int SoilIndex(int soil) const;

    // The rates as the row shows them (the defaults filled in) and its two volumes.
    static void ComputeRow(TModObj &entry);
    // Per soil class the sums of each combination column and the balance.
    void UpdateFoot();
    // The value row's text of a combination column (empty: nothing summed) and the balance.
    QString FootSum(int soilIndex, int col) const;
    QString Balance(int soilIndex) const;

    // An entry typed into a row's change rate, use rate or remark cell, as the cell then shows
    // it; the row and the foot are computed again.
    QString AcceptChangeRate(TModObj &entry, const QString &typed);
    QString AcceptUseRate(TModObj &entry, const QString &typed);
    QString AcceptRemark(TModObj &entry, const QString &typed);

    // Writes the edited entries' rates and remarks into their blocks; the design is modified.
    void Save(TDbZQ &db);

    std::vector<std::unique_ptr<TModObj>> Entries;
    std::array<int, 1000> ComboOrder{};
    std::array<int, 1000> ComboMet{};
    std::vector<TDokoColumn> Columns;
    QStringList Soils;
    int RevisionCount = 0;
    int RenkeiKubn = 0;

private:
    static int Combo(int work, int procurement, int soil)
    {
        return work * 100 + procurement * 10 + soil;
    }
    // Per soil class (index - 1) the value-row texts by combination column, and the balance.
    std::vector<std::vector<QString>> m_footSums;
    QStringList m_balances;
};

} // namespace zq
