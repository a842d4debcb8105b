/*
 * Reads the numbers and texts the master holds for an item code, keeps the chosen one and writes
 * it into the item. The list from LoadBugaKikaList goes to TBugaKika::Setup; the choice is then
 * made by text with SetKikaNum or by position with Select, and ApplyBugaKika copies it. The
 * getters index m_records without a range check, so m_selected must be -1 or a valid index, and
 * Setup resets it with every new list.
 */
#include "costcalc/unitprice/BugaKika.h"

#include "calcsheets/SbtItem.h"
#include "database/DbTblTool.h"
#include "database/DbTypes.h"
#include "database/MasterTables.h"
#include "database/MyQry.h"
#include "foundation/DateUtil.h"
#include "foundation/LibNumber.h"
#include "foundation/LibText.h"

namespace zq::unitprice {

TLstMbkObj LoadBugaKikaList(TDbTblTool &tool, int systemKubn, const QString &jichitaiCode,
                            const QString &itemCode, const QString &masterDate)
{
    TLstMbkObj list;
    TPooledQuery q(tool);
    TTblMBB numbers(tool.Database);
    q->GetSQL() = {QStringLiteral("Select MSYO_KIKANUM,MSYO_KIKA From ") +
                       CheckedTableName(numbers.TableName()),
                   QStringLiteral("Where SYSTEMKUBN   =  :ASystemKubn"),
                   QStringLiteral(" and  JICHITAICODE =  :AJichitaiCode"),
                   QStringLiteral(" and  ZAIRCODE     =  :ZAIRCODE"),
                   QStringLiteral(" and  STARTYMD     <= :STARTYMD"),
                   QStringLiteral(" and  QUITYMD      >= :STARTYMD"),
                   QStringLiteral("Order By MSYO_KIKANUM, QUESTIONNO")};
    q->ParamByName(QStringLiteral("ASystemKubn")).SetAsSmallint(qint16(systemKubn));
    q->ParamByName(QStringLiteral("AJichitaiCode")).SetAsString(jichitaiCode);
    q->ParamByName(QStringLiteral("ZAIRCODE")).SetAsString(itemCode);
    // One binding serves both date conditions, so a row counts from its STARTYMD to its QUITYMD,
    // both days included.
    q->ParamByName(QStringLiteral("STARTYMD")).SetAsString(ToMasterYmd(masterDate));
    q->Open();
    for (q->First(); !q->Eof(); q->Next()) {
        const TMbkObj r{qint16(q->FieldByName(QStringLiteral("MSYO_KIKANUM")).AsInteger()),
                        q->FieldByName(QStringLiteral("MSYO_KIKA")).AsString()};
        // Looking at the last entry is enough because the rows are sorted by number: 1, 1, 2 gives
        // two entries, each with the text of its lowest QUESTIONNO.
        if (list.empty() || list.back().KikaNum != r.KikaNum)
            list.push_back(r);
    }
    q->Close();
    return list;
}

void TBugaKika::Setup(TLstMbkObj records)
{
    m_records = std::move(records);
    m_selected = -1;
    m_memo.clear();
}

QStringList TBugaKika::Entries() const
{
    QStringList out;
    for (const TMbkObj &r : m_records)
        out << QString::asprintf("%.2d ", int(r.KikaNum)) + r.Kika;
    return out;
}

void TBugaKika::SetKikaNum(const QString &text)
{
    m_selected = -1;
    m_memo.clear();
    if (text.isEmpty())
        return;
    const int n = StrToIntSafe(text);
    for (int i = 0; i < int(m_records.size()); ++i)
        if (m_records[size_t(i)].KikaNum == n) {
            // The memo keeps the text as given: "03" selects number 3 and stays "03", whereas
            // Select would show "3".
            m_selected = i;
            m_memo = text;
            return;
        }
}

void TBugaKika::Select(int index)
{
    // An index outside the list, such as -1, clears the choice, and the memo becomes empty with
    // it.
    m_selected = index >= 0 && index < int(m_records.size()) ? index : -1;
    m_memo = GetKikaNum();
}

QString TBugaKika::GetKikaNum() const
{
    return m_selected >= 0 ? QString::number(m_records[size_t(m_selected)].KikaNum) : QString();
}

QString TBugaKika::GetKikaName() const
{
    return m_selected >= 0 ? m_records[size_t(m_selected)].Kika : QString();
}

void ApplyBugaKika(calcsheets::TSbtItem &item, const TBugaKika &choice)
{
    // With nothing chosen the getter returns empty text, so an earlier number in the item is
    // cleared.
    item.BugaKikaBng = choice.GetKikaNum();
    item.Sub.Kika = LeftBytesMB(choice.GetKikaName(), 60);
}

} // namespace zq::unitprice
