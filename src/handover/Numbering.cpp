/*
 * Gives quantity numbers to live tree items and rows, and on request variant numbers to rows with
 * registered-price codes, all in one transaction. A walk over both tables first collects the
 * numbers in use and the keys of records that need one. New numbers are handed out only after it,
 * so that none collides with a number met late in the walk. TRowNumbers reads the numbers from the
 * XML block in a record's text field, and StoreNumber writes them there.
 */
#include "handover/Numbering.h"

#include "database/DesignTables.h"
#include "database/MasterTables.h"
#include "database/MyDb.h"
#include "formula/rules/ItemCodes.h"
#include "foundation/Cp932.h"
#include "foundation/XMLTag.h"

#include <algorithm>
#include <array>
#include <map>
#include <tuple>
#include <vector>

namespace zq {

namespace {

const QString kSekisan = QStringLiteral("%blsekisan");
const QString kQuantityNo = QStringLiteral("%uniq_suryo");
const QString kVariantNo = QStringLiteral("%uniq_ytnkeda");

// What the numbering reads of a row's block text, parsed once.
struct TRowNumbers
{
    explicit TRowNumbers(const QString &text)
    {
        TXMLTag doc;
        doc.SetTagText(text);
        TXMLNode *sekisan = doc.FindNode(doc.FindRoot(), {kSekisan});
        // The fallback is 0, and the walk takes a number that is not above 0 as missing.
        QuantityNo = doc.ReadInteger(sekisan, kQuantityNo, 0);
        VariantNo = doc.ReadInteger(sekisan, kVariantNo, 0);
        Unit = doc.ReadString(doc.FindNode(doc.FindRoot(), {QStringLiteral("%blcalc")}),
                              QStringLiteral("%unt"));
    }
    qint64 QuantityNo = 0;
    qint64 VariantNo = 0;
    QString Unit;
};

QString WriteBlockNumber(const QString &text, const QString &name, qint64 value)
{
    TXMLTag doc;
    doc.SetTagText(text);
    TXMLNode *block = doc.ForceNode(doc.ForceRoot(), {kSekisan});
    doc.WriteInteger(block, value, name);
    return doc.GetTagText();
}

// Gives Value to the number item of the row found by Key; a row gone meanwhile keeps none.
bool StoreNumber(TMyTbl &table, qint32 key, int blockField, const QString &name, qint64 value)
{
    if (!table.FindKey({key}))
        return false;
    table.ReadRecord();
    table.Edit();
    // The block is read afresh for each store, so a variant number written second keeps the
    // quantity number written just before.
    table.SetString(blockField, WriteBlockNumber(table.GetString(blockField), name, value));
    table.Post();
    return true;
}

// Name, 規格 and unit sort by their Shift_JIS bytes, as the estimating system orders them; the
// texts themselves break ties, so two texts that encode alike stay two variants.
struct TVariantKey
{
    TVariantKey(const QString &code, const QString &name, const QString &kika, const QString &unit)
        : Texts{code, name, kika, unit}
        , Bytes{Cp932Encode(code), Cp932Encode(name), Cp932Encode(kika), Cp932Encode(unit)}
    {
    }
    bool operator<(const TVariantKey &o) const
    {
        return std::tie(Bytes, Texts) < std::tie(o.Bytes, o.Texts);
    }
    // The order is code, name, kika, unit; NumberHandoverRows takes the code for its counter from
    // Texts[0].
    std::array<QString, 4> Texts;
    std::array<QByteArray, 4> Bytes;
};

struct TPriceRowRef
{
    qint32 RowNo;
    // Map iterators stay valid while other keys are inserted, so after the walk the row can read
    // the number its variant was given.
    std::map<TVariantKey, qint64>::iterator Variant;
};

} // namespace

bool NumberHandoverRows(TDbTblTool &tool, bool variants)
{
    TMyTransaction transaction(*tool.Database);
    TPooledTable<TTblTRW> tree(tool, std::nullopt, true);
    TPooledTable<TTblTLW> rows(tool, std::nullopt, true);
    tree->SelectIndex(0);
    rows->SelectIndex(0);

    bool unique = true;
    // Being sorted, it finds repeats by bisection and has the highest number at its end.
    std::vector<qint64> taken; // sorted
    std::vector<qint32> treeToNumber, rowsToNumber;
    // Variant numbers are gathered in the same walk over the rows.
    std::map<QString, qint64> counters;
    // A variant stays at 0 until one of its rows shows a number or the loop after the walk gives
    // it one.
    std::map<TVariantKey, qint64> found;
    std::vector<TPriceRowRef> priced;
    const auto collect = [&](TMyTbl &table, int keyField, int delField, int blockField,
                             std::vector<qint32> &toNumber, bool priceRows) {
        for (table.First(); !table.Eof(); table.Next()) {
            // Deleted records get no number, and theirs do not count as taken.
            if (table.GetInteger(delField) != 0)
                continue;
            const TRowNumbers numbers(table.GetString(blockField));
            const qint64 n = numbers.QuantityNo;
            const auto at = std::lower_bound(taken.begin(), taken.end(), n);
            // The first record met with a number keeps it. With 3, none, 3 and 7 in the table, 3
            // and 7 are taken, the second and third records are queued for 8 and 9, and the result
            // is false.
            if (n > 0 && (at == taken.end() || *at != n)) {
                taken.insert(at, n);
            } else {
                if (n > 0)
                    unique = false;
                toNumber.push_back(table.GetInteger(keyField));
            }
            if (!priceRows || IsTLWRootRow(*rows))
                continue;
            const QString code = rows->GetString(tlwZAIRCODE);
            if (!IsTorokuCode(code))
                continue;
            // The counter holds the highest variant number seen under the code.
            qint64 &counter = counters[code];
            counter = std::max(counter, numbers.VariantNo);
            const auto variant =
                found
                    .try_emplace(TVariantKey(code, rows->GetString(tlwTANSLISTNAME),
                                             rows->GetString(tlwTANSLISTKIKA), numbers.Unit),
                                 0)
                    .first;
            // Rows of one variant may hold different numbers; the highest wins, so 2 and 5 both
            // end as 5.
            variant->second = std::max(variant->second, numbers.VariantNo);
            priced.push_back({rows->GetInteger(tlwTANSLISTNO), variant});
        }
    };
    // The tree goes first, so a tree item keeps its number when a row repeats it.
    collect(*tree, trwTREENO, trwDELCOUNT, trwTREESANSIKI, treeToNumber, false);
    collect(*rows, tlwTANSLISTNO, tlwDELCOUNT, tlwTANSLISTSANSIKI, rowsToNumber, variants);

    qint64 next = taken.empty() ? 0 : taken.back();
    // The number advances only when it was stored, so a record gone meanwhile leaves no gap.
    for (qint32 no : treeToNumber)
        if (StoreNumber(*tree, no, trwTREESANSIKI, kQuantityNo, next + 1))
            ++next;
    for (qint32 no : rowsToNumber)
        if (StoreNumber(*rows, no, tlwTANSLISTSANSIKI, kQuantityNo, next + 1))
            ++next;

    // The map runs in key order, so new numbers under a code follow the byte order of name, kika
    // and unit. If the highest in use is 2, two new variants get 3 and 4.
    for (auto &[key, number] : found)
        if (number <= 0)
            number = ++counters[key.Texts[0]];
    for (const TPriceRowRef &row : priced)
        StoreNumber(*rows, row.RowNo, tlwTANSLISTSANSIKI, kVariantNo, row.Variant->second);
    transaction.Commit();
    return unique;
}

} // namespace zq
