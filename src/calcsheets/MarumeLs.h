#pragma once
// The rounding settings of a sheet, or of the selected material and quantity rows of a sheet,
// without their window (TMarumeLs): the choice lists per sheet kind, merging several rows into
// one view (a value that differs shows empty: kind 0 and digits -900 keep each row's own, and 24
// common marks do the same for the conversion fields compared as text or flag), the view that
// linking to the 細別's rounding would give, storing, applying to every row, and the master
// look-up of a unit-price row.
#include "calcsheets/SbtItem.h"
#include "formula/Marume.h"
#include "foundation/TreeRecords.h"

#include <QList>
#include <QString>
#include <array>
#include <optional>

namespace zq {
class TMyFieldAccess;
}

namespace zq::calcsheets {

// The kind and digits boxes: the case rows 1-3 and その他, the conversion, the material target z
// (the record's G), and the sheet targets e1-e4, a, c and s.
enum TMarumeLsBox {
    mbCase1,
    mbCase2,
    mbCase3,
    mbOther,
    mbConv,
    mbZ,
    mbE1,
    mbE2,
    mbE3,
    mbE4,
    mbA,
    mbC,
    mbS,
    mbCount
};
// The rounding targets with a use mark and a name: the boxes from mbZ on.
inline constexpr int kMarumeLsTargets = mbCount - mbZ;

// The positions of the common marks in each half (own side 0-11, linked side 12-23).
enum TMarumeLsMark {
    mkLink,
    mkLinkMode,
    mkSpare,
    mkActive,
    mkUnit,
    mkBase,
    mkLower1,
    mkLower2,
    mkLower3,
    mkUpper1,
    mkUpper2,
    mkUpper3,
    mkHalf
};
using TMarumeLsMarks = std::array<bool, 2 * mkHalf>;

struct TMarumeLsRule
{
    uint8_t Kind = 0; // 0: no choice
    int32_t Digits = kDigitsUnchanged;
    bool operator==(const TMarumeLsRule &) const = default;
};

// What one side of the dialog shows.
struct TMarumeLsValues
{
    bool Link = false;
    int LinkMode = -1; // 1 one place below the 細別's digits, 0 the same, -1 no choice
    bool Active = false;
    QString Unit;
    QString Base;
    std::array<QString, 3> Lower;
    std::array<QString, 2> Upper;
    std::array<TMarumeLsRule, mbCount> Rules;
    std::array<bool, kMarumeLsTargets> Used{};
    std::array<QString, kMarumeLsTargets> Names;
};

// Which material search picks the code of a special item.
enum class TMarumeLsSearch { UnitPrice, Material, ByName };

// What the master look-up needs of the program.
class IMarumeLsMaster
{
public:
    virtual ~IMarumeLsMaster() = default;
    // The code the user picks in the search; nothing when the search is cancelled.
    virtual std::optional<QString> PickCode(TMarumeLsSearch search) = 0;
    // The material's conversion rounding and rounding for the sheet; false when the master has
    // no valid row of it.
    virtual bool Lookup(const TLsObj &sheet, const QString &code, TLsCnvMarume &cnv,
                        TMarume &marume) = 0;
};

class TMarumeLs
{
public:
    TMarumeLs();
    ~TMarumeLs();

    // ---- the row-level callers' protocol
    void SetAllCommon();
    // Merges one more row (RowCnv, RowMarume) into the working copies.
    void MergeRow(TLsCnvMarume &cnv, const TLsCnvMarume &rowCnv, TMarume &marume,
                  const TMarume &rowMarume);
    // The twelve marks of the linked half.
    void SetRefCommonFlags(const std::array<bool, mkHalf> &marks);
    // Writes the result into one row; true when the row's s target changed.
    bool ApplyToRow(const TLsCnvMarume &cnv, TLsCnvMarume &rowCnv, const TMarume &marume,
                    TMarume &rowMarume) const;
    bool Mark(int index) const { return m_marks[size_t(index)]; }

    // TreeRecord is the 細別 node's row (none in sheet-level use), Material and Cnv the row's
    // records (none in sheet-level use); Marume is edited in place on OK.
    void Setup(TMyFieldAccess *treeRecord, const TLsObj &sheet, const TZryObj *material,
               TLsCnvMarume *cnv, TMarume &marume, bool several, bool designMode);

    // The design's system code, which decides the search of a special item.
    void SetSystemClass(int systemClass) { m_systemClass = systemClass; }

    // ---- shown values and the change handlers
    TMarumeLsValues V;
    // The user changed a field with a mark (own side).
    void Changed(TMarumeLsMark mark);
    // A kind box changed: a case box's digits follow its list.
    void KindChanged(TMarumeLsBox box);
    // The values the link to the 細別 gives, for the linked view.
    TMarumeLsValues Linked() const;

    // ---- lists
    static QList<int> Kinds(TMarumeLsBox box);
    // The digit codes Box offers while its kind box shows Kind.
    QList<int32_t> Digits(TMarumeLsBox box, uint8_t kind) const;

    // ---- look
    const TLsObj &Sheet() const { return m_sheet; }
    bool DesignMode() const { return m_designMode; }
    bool SeveralRows() const { return m_several; }
    bool RowLevel() const { return m_cnv != nullptr; }
    // The material information and the 総括表 group.
    bool SummaryGroupShown() const;
    bool MaterialShown() const;
    QString MaterialName() const;
    QString MaterialKika() const;
    QString MaterialTani() const;
    QString TabCaption() const;
    // The c row stands where the e2 row would.
    bool CRowAtE2() const;
    bool UpdButtonShown() const;
    QString UpdButtonCaption() const;

    // ---- OK: the tally sheet's question and the store; false leaves the dialog open.
    bool Ok();
    bool SummaryChanged() const { return m_summaryChanged; }
    // The master's rounding of the row's material into the shown own values (BtnMarumeUpd);
    // true when they were replaced.
    bool MasterValues(IMarumeLsMaster &master);

private:
    void LoadValues();
    void NormaliseCaseDigits(TMarumeLsValues &v) const;
    bool OffersSignificant() const;

    TMarumeLsMarks m_marks{};
    TLsObj m_sheet;
    std::optional<TZryObj> m_material;
    TLsCnvMarume *m_cnv = nullptr;
    TMarume *m_marume = nullptr;
    bool m_several = false;
    bool m_designMode = false;
    bool m_summaryChanged = false;
    int m_systemClass = 0;
    TTrCnvMarume m_trCnv;
    TMarume m_trMarume;
    TMarumeLsRule m_sAtLoad;
};

} // namespace zq::calcsheets
