/*
 * Turns the open design into CSV hand-over records: one S record, one A record, then C records for
 * the live tree items. BuildCSVLines brings the design's numbers up to date, reads the attributes,
 * then walks the tree table, keeping a finished record per item in a map keyed by tree number.
 * Records go out only after sorting by their chains of sibling orders, because the table's reading
 * order is not the file order. WriteCSVFile calls BuildCSVLines, encodes the lines as CP932 and
 * replaces the target file as a whole.
 */
#include "handover/csv/C18Export.h"

#include "controls/ProgressState.h"
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/MasterLists.h"
#include "database/MasterTables.h"
#include "formula/Marume.h"
#include "foundation/Cp932.h"
#include "foundation/JpnCalendar.h"
#include "foundation/Labels.h"
#include "foundation/LibCSV.h"
#include "foundation/LibRound.h"
#include "foundation/LibText.h"
#include "foundation/TextFile.h"
#include "foundation/ZQResource.h"
#include "handover/Numbering.h"
#include "handover/xml/HandoverFile.h"

#include <QIODevice>

#include <QFileInfo>

#include <algorithm>
#include <map>
#include <vector>

namespace zq {

namespace {

// Ignores the case of the code only, so letter must be passed in upper case. The empty test has to
// come first because front() needs at least one character.
bool StartsWithLetter(const QString &code, QChar letter)
{
    return !code.isEmpty() && code.front().toUpper() == letter;
}

// One live tree item and the record written for it.
struct TItem
{
    qint32 No = 0;
    qint32 Parent = 0;
    int Level = 0;
    qint16 Class = 0;
    qint16 Picked = 0;
    std::vector<qint32> Orders; // the orders of the chain, root first
    QStringList Record;
};

QString RecordText(const QStringList &fields)
{
    TCSVList line;
    for (int i = 0; i < fields.size(); ++i)
        line.WriteString(i, fields[i]);
    return line.GetCSVText(); // every listed field, the last one even when empty
}

// Field numbers count from 1 and must not exceed count. Positions left out stay empty but still
// take their place in the record, as fields 9 to 12 of the A record do.
QStringList Fields(int count, std::initializer_list<std::pair<int, QString>> set)
{
    QStringList fields(count);
    for (const auto &[number, value] : set)
        fields[number - 1] = value;
    return fields;
}

} // namespace

// The order of the tests matters: an OP or Y code is caught before the Z test. A "Z100" that
// IsOPorYCode does not claim stays as it is at level 3 and becomes "YZ100" at level 4.
QString HandoverItemCode(int level, const QString &code)
{
    if (level == 0 && StartsWithLetter(code, u'J'))
        return code;
    if (IsOPorYCode(code))
        return QStringLiteral("Y") + QString::number(level) + QLatin1Char('9') + code;
    if (level <= 3 && StartsWithLetter(code, u'Z'))
        return code;
    return QStringLiteral("Y") + code;
}

Extended HandoverQuantity(const TCnvMarume &rule, Extended quantity)
{
    if (quantity == 0)
        return 0;
    // FindCnvCase counts cases from 1, so row 1 reads CaseKind[0]; a result below 1 means no case
    // covers the quantity and the rule for all values applies.
    const int row = FindCnvCase(rule, quantity);
    const uint8_t kind = row >= 1 ? rule.CaseKind[size_t(row - 1)] : rule.AllKind;
    const int32_t digits = row >= 1 ? rule.CaseDigits[size_t(row - 1)] : rule.AllDigits;
    return RoundValue(kind, digits, quantity);
}

static QDate ReadYmd(const QString &ymd)
{
    return QDate::fromString(ymd, QStringLiteral("yyyyMMdd"));
}

// Works from the calendar year alone: with a BaseYear of 2018, 2024 gives 6. Without the resource
// or a matching era the result is 0, which the callers print as "00".
static int EraYear(const QDate &date)
{
    const TJpnYear_Item *era =
        ZQResource() ? ZQResource()->JpnYearList().FindByYear(date.year()) : nullptr;
    return era ? date.year() - era->BaseYear : 0;
}

QString EraYearText(const QString &ymd)
{
    const QDate date = ReadYmd(ymd);
    if (!date.isValid())
        return QString();
    return QStringLiteral("%1").arg(EraYear(date), 2, 10, QChar(u'0'));
}

QString EraDateText(const QString &ymd)
{
    const QDate date = ReadYmd(ymd);
    if (!date.isValid())
        return QString();
    return QStringLiteral("%1%2%3")
        .arg(EraYear(date), 2, 10, QChar(u'0'))
        .arg(date.month(), 2, 10, QChar(u'0'))
        .arg(date.day(), 2, 10, QChar(u'0'));
}

TSekRenC18::TSekRenC18(TDbZQ &db, IProgressBar *progress)
    : m_db(db)
    , m_progress(progress)
{
}

QStringList TSekRenC18::BuildCSVLines(const QString &office, const QString &user)
{
    if (m_progress) {
        m_progress->SetMinimum(0);
        m_progress->SetMaximum(100);
        m_progress->SetPosition(0);
    }
    TDbTblTool tool(&m_db);
    tool.SetWorkNo(m_db.WorkId());
    // Both numbering steps must run before the tree is read, because the records and their sorting
    // are taken from the stored rows.
    m_db.RenumberMsyoCodeSeq();
    NumberHandoverRows(tool, true);

    QStringList lines;
    {
        // The block gives the attribute table back before the tree table is taken.
        TPooledTable<TTblATW> attributes(tool, std::nullopt, true);
        TTblATW &a = *attributes;
        if (!ReadAttributeRecord(a))
            throw EZQError(QStringLiteral("設計書の属性がありません。"));
        const QString date = GetBugakYmd(tool, &a).Ymd;
        lines << RecordText(Fields(9, {{1, QStringLiteral("S")},
                                       {2, TrimChars(office, kBlanks)},
                                       {3, TrimChars(user, kBlanks)}}));
        lines << RecordText(Fields(13, {{1, QStringLiteral("A")},
                                        {2, EraYearText(date)},
                                        {3, a.GetString(atwKojiCode)},
                                        {4, QStringLiteral("1")},
                                        {5, QStringLiteral("1")},
                                        {6, QStringLiteral("1")},
                                        {7, QStringLiteral("01")},
                                        {8, EraDateText(date)},
                                        {13, QStringLiteral("1")}}));
    }

    TPooledTable<TTblTRW> tree(tool, std::nullopt, true);
    TTblTRW &t = *tree;
    // Must be chosen before First(): the loop can extend a parent's chain of orders only if it has
    // already met that parent.
    t.SelectIndex(1);
    // At least 1, so that the percentage below has a valid divisor.
    const int rows = std::max(1, t.CountRecords());
    std::map<qint32, TItem> items;
    int visited = 0, shown = 0;
    for (t.First(); !t.Eof(); t.Next()) {
        // Deleted rows count as visited too, and the bar moves only when the whole percentage
        // changes: of 250 rows, the third is the first to move it, to 1.
        if (m_progress && (++visited * 100 / rows) != shown)
            m_progress->SetPosition(shown = visited * 100 / rows);
        t.ReadRecord();
        if (t.GetInteger(trwDELCOUNT) != 0)
            continue;
        TItem &item = items[t.GetInteger(trwTREENO)];
        item.No = t.GetInteger(trwTREENO);
        item.Parent = t.GetInteger(trwPARENTNO);
        item.Level = t.GetSmallint(trwTREELEVEL);
        item.Class = t.GetSmallint(trwHONFUTAIKUBN);
        item.Picked = t.GetSmallint(trwSENTAKUSIGN);
        // Parents come first in this index: the chain of orders is the parent's and its own.
        const auto parent = items.find(item.Parent);
        // The current row is already in the map, so one that names itself as parent would find
        // itself; the second test makes it a root. A row whose parent was skipped as deleted also
        // starts a chain with just its own order.
        if (parent != items.end() && parent->first != item.No)
            item.Orders = parent->second.Orders;
        item.Orders.push_back(t.GetInteger(trwTREEORDER));
        const QString name = t.GetString(trwMSYONAME), unit = t.GetString(trwMSYOTANI),
                      kika = t.GetString(trwMSYOKIKA);
        // An unencodable text stops the export here, before WriteCSVFile has touched the target.
        for (const QString &text : {name, unit, kika})
            if (!Cp932CanEncode(text))
                throw EZQError(
                    QStringLiteral("「%1」に連携ファイルに書き込めない文字があります。").arg(text));
        TTrCnvMarume rule;
        ReadTrCnvMarume(rule, t.GetString(trwCONVERTTBL));
        TCSVList quantity;
        quantity.WriteFloat(0, HandoverQuantity(rule, t.GetFloat(trwKONKPLANNUM)));
        item.Record = Fields(15, {{1, QStringLiteral("C")},
                                  {2, HandoverItemCode(item.Level, t.GetString(trwMSYOCODE))},
                                  {3, item.Picked == 1 ? QStringLiteral("1") : QString()},
                                  {6, quantity.ReadString(0, QString())},
                                  {11, unit},
                                  {12, name},
                                  {13, kika},
                                  {15, QString::number(item.Level)}});
    }

    // Siblings by their orders as numbers at every level of the chain.
    std::vector<const TItem *> ordered;
    // The pointers stay valid because the map is not changed after this point.
    ordered.reserve(items.size());
    for (const auto &[no, item] : items)
        ordered.push_back(&item);
    // Chains compare element by element and a shorter one precedes its extensions: {1}, {1,2},
    // {1,10}, {2}. A parent thus comes directly before its descendants, and equal chains keep tree
    // number order.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const TItem *a, const TItem *b) { return a->Orders < b->Orders; });
    static const char *const kClasses[] = {"本工事費", "附帯工事費", "補償工事費"};
    for (const TItem *item : ordered) {
        // Only the last digit decides: 21 gives 1 and puts an "X1000" heading before the item.
        // Other last digits than 1 to 3 write no heading.
        const int costClass = item->Class % 10;
        if (item->Level == 0 && costClass >= 1 && costClass <= 3)
            lines << RecordText(Fields(
                12, {{1, QStringLiteral("C")},
                     {2, QStringLiteral("X") + QString::number(costClass) + QStringLiteral("000")},
                     {3, item->Picked == 1 ? QStringLiteral("1") : QString()},
                     {12, QString::fromUtf8(kClasses[costClass - 1])}}));
        lines << RecordText(item->Record);
    }
    if (m_progress)
        m_progress->SetPosition(100);
    return lines;
}

void TSekRenC18::WriteCSVFile(const QString &fileName, const QString &office, const QString &user)
{
    // Built outside the try block, so errors about the design's data reach the caller with their
    // own text.
    const QStringList lines = BuildCSVLines(office, user);
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += Cp932Encode(line) + "\r\n";
    try {
        SaveFileAtomic(fileName, [&bytes](QIODevice *out) {
            // A short write has to raise, otherwise a truncated file could replace the old one.
            if (out->write(bytes) != bytes.size())
                throw EFileError(QString());
        });
    } catch (const EZQError &) {
        throw EFileError(HandoverWriteErrorText(QFileInfo(fileName).fileName()));
    }
}

} // namespace zq
