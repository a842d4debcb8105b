#pragma once
// The workbooks of the progress-quantity table: the input sheet (出来高数量入力シート) on which
// only the 合計出来高 of the 内訳 rows can be typed, read back and matched against the work tables,
// and the progress design document without amounts (請負工事費明細書 and 内訳書).
#include "progress/DekidakaSheet.h"

#include <QString>
#include <array>
#include <utility>

namespace zq {
class TXlsBook;
class IXlsProgress;
} // namespace zq

namespace zq::progress {

inline constexpr char16_t kInputSheetName[] = u"出来高数量入力シート";
inline constexpr char16_t kReportSheetName[] = u"請負工事費明細書";
inline constexpr char16_t kUchiReportSheetName[] = u"内訳書";

// The entries read back from an input sheet, ordered by level, then item number.
using TSBKey = std::pair<qint32, qint32>;
inline TSBKey SBKey(const TSBObj &o)
{
    return {o.Level, o.ItemNo};
}
class TSBLst : public TSortedList<TSBObj, TSBKey, SBKey>
{
public:
    TSBObj *FindEntry(qint32 itemNo, qint32 level) const { return Find({level, itemNo}); }
};

// The password that protects an input sheet: the user's option InputSheetPassword, "KESTR"
// when it is not set.
QString InputSheetPassword();
// The key line of a row in the hidden column A: item number, level, code and design quantity.
QString InputKeyLine(const TSBObj &row);
// The number format of a quantity with the contract rounding, padded so the points line up.
QString QuantityMask(const TSBObj &row, Extended value);

// Builds the input sheet into the current book (the sheet is added when missing).
void WriteInputSheet(TXlsBook &book, const TDekidakaSheet &sheet, IXlsProgress *progress);

// The 13 header columns of an input sheet, in the order of their texts.
using TInputColumns = std::array<int, 13>;
// Looks for the header in rows 1 to 6 of the current sheet; Row is the header row.
bool FindInputHeaderRow(TXlsBook &book, TInputColumns &cols, int &row);
// Reads the blocks below the header row into List; false on a repeated key or no entry.
bool ReadInputSheetRows(TXlsBook &book, const TDekidakaSheet &sheet, const TInputColumns &cols,
                        int row, TSBLst &list);
// Reads the input sheet of the current book: refuses a sheet that is not one, checks every
// entry against the work, asks and stores. False when nothing could be taken (already told).
bool ReadInputSheet(const QString &fileName, TXlsBook &book, TDekidakaSheet &sheet);

// Writes the cost statement and the breakdown sheets into the current book.
void WriteReportSheets(TXlsBook &book, TDekidakaSheet &sheet, IXlsProgress *progress);

// The file name proposed for a design name: the characters a file name cannot hold turned
// full-width; Changed tells whether any was.
QString ProposedBookName(const QString &kojiName, const QString &suffix, bool &changed);
// The characters that ProposedBookName turns full-width.
inline constexpr char16_t kBadFileNameChars[] = u"\\/:.;*?\"<>|";

} // namespace zq::progress
