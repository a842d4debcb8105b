#pragma once
// The two quantity-class masters as the class dialogs read them: the entries of one summary item
// (SURKBNMST, falling back to "J00090") or breakdown line (UTIKBNMST), their validity at the
// design's reference date, the listing of the selection grid with headings and repeated texts
// blanked, and taking one listed entry into a class.
#include "summaries/quantityclasses/SkbObj.h"

#include <array>
#include <optional>
#include <vector>

namespace zq {

class TDbTblTool;
class TDbZQ;

// One master entry.
struct TClassEntry
{
    // The key fields before the branch number: SUKBKOJI..SUKBORDER, or UTWKCODE, UTWKORDER.
    QStringList KeyFields;
    qint32 Branch = 0;
    QString StartYmd;
    QString QuitYmd;
    QString Unit;
    int Pattern = 0;
    // COND1, COND2, COND3, BIKO, WARN.
    std::array<QString, 5> Texts;

    // The key fields and the branch number joined with ",".
    QString Key() const;
    // SUKBORDER (UTWKORDER) ends with "000000": a heading of the entries after it.
    bool IsHeading() const;
    // STARTYMD <= Date <= QUITYMD as texts; an empty QUITYMD is never in force.
    bool InForce(const QString &date) const;
    // The five texts joined and trimmed are not empty.
    bool CarriesText() const;
};

// One master with the entries of one item or line.
class IClassMaster
{
public:
    virtual ~IClassMaster() = default;
    // The entries in index order.
    virtual std::vector<TClassEntry> Entries() = 0;
    // The version of Entry (its key and STARTYMD) as the master holds it now; none when gone.
    virtual std::optional<TClassEntry> FindVersion(const TClassEntry &entry) = 0;
    // The summary master has headings and gives the class its Heading.
    virtual bool HasHeadings() const = 0;
};

// SURKBNMST for an item's four codes, with the "J00090" fallback.
class TSummaryClassMaster : public IClassMaster
{
public:
    TSummaryClassMaster(TDbTblTool &tool, const std::array<QString, 4> &codes);
    std::vector<TClassEntry> Entries() override;
    std::optional<TClassEntry> FindVersion(const TClassEntry &entry) override;
    bool HasHeadings() const override { return true; }

private:
    TDbTblTool &m_tool;
    std::array<QString, 4> m_codes;
};

// UTIKBNMST for a breakdown code.
class TBreakdownClassMaster : public IClassMaster
{
public:
    TBreakdownClassMaster(TDbTblTool &tool, const QString &code);
    std::vector<TClassEntry> Entries() override;
    std::optional<TClassEntry> FindVersion(const TClassEntry &entry) override;
    bool HasHeadings() const override { return false; }

private:
    TDbTblTool &m_tool;
    QString m_code;
};

// One row of the selection grid: the entry, the heading it falls under, the texts shown.
struct TListedClass
{
    TClassEntry Entry;
    QString Heading;
    std::array<QString, 5> Shown;
};

struct TClassListing
{
    std::vector<TListedClass> Rows;
    // The row of the entry the class was taken from; -1 when none.
    int CurrentRow = -1;
};

// The entries in force at Date that carry text, headings taken up, repeats blanked.
TClassListing ListClassEntries(const std::vector<TClassEntry> &entries, const QString &date,
                               bool headings, const QString &classKey);
// The pattern of the first entry in force that carries text.
std::optional<int> FirstClassPattern(const std::vector<TClassEntry> &entries, const QString &date);
// The unit of the first entry in force; empty when none.
QString FirstClassUnit(const std::vector<TClassEntry> &entries, const QString &date);
// Copies Entry into Class: key, unit, remark, warning, the texts by lines, and the heading when
// Heading is given. The pattern stays.
void TakeClassEntry(TSkbObj &klass, const TClassEntry &entry,
                    const std::optional<QString> &heading);

// The design's master reference date, from the open work's attribute record.
QString DesignMasterDate(TDbTblTool &tool);

// The distinct units of SURKBNMST, in the database's order.
QStringList ClassUnits(TDbTblTool &tool);

} // namespace zq
