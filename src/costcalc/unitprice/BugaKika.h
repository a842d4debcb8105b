#pragma once
// The 規格番号 the productivity master defines for an item code
// (M_BUGAKIKABNG, valid at the master date), the one chosen for an item and what OK takes into
// the item: the number and its 規格 text.
#include <QString>
#include <QStringList>
#include <vector>

namespace zq {
class TDbTblTool;
namespace calcsheets {
class TSbtItem;
}
} // namespace zq

namespace zq::unitprice {

struct TMbkObj
{
    qint16 KikaNum = 0;
    QString Kika;
};
using TLstMbkObj = std::vector<TMbkObj>;

// The master's numbers of ItemCode at MasterDate, by number; a number the master repeats for
// each of its questions is listed once.
TLstMbkObj LoadBugaKikaList(TDbTblTool &tool, int systemKubn, const QString &jichitaiCode,
                            const QString &itemCode, const QString &masterDate);

class TBugaKika
{
public:
    void Setup(TLstMbkObj records);
    const TLstMbkObj &Records() const { return m_records; }
    // "<two-digit number> <規格>" per record.
    QStringList Entries() const;

    // Selects the first record whose number is Text read as an integer; the memo shows Text.
    // Nothing is selected and the memo is emptied when Text is empty or no record has it.
    void SetKikaNum(const QString &text);
    void Select(int index);
    int Selected() const { return m_selected; }
    const QString &MemoText() const { return m_memo; }
    // The selected number as decimal text, or empty.
    QString GetKikaNum() const;
    QString GetKikaName() const;

private:
    TLstMbkObj m_records;
    int m_selected = -1;
    QString m_memo;
};

// What OK takes into the item: the number, and the 規格 cut to 60 bytes at a whole
// character.
void ApplyBugaKika(calcsheets::TSbtItem &item, const TBugaKika &choice);

} // namespace zq::unitprice
