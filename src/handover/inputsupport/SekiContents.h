#pragma once
// Estimating contents (積算内容) of a listed item: rows of the selected content, its explanation
// and the standards it rests on, kept as a small document in the item's row; the reader that the
// list shows the first three rows with, and the writer of the contents dialog.
#include "foundation/XMLTag.h"

#include <QString>
#include <vector>

namespace zq {

// One contents row.
struct TItemSekiJNo
{
    QString JnoSelect;
    QString JnoReason;
    QString JnoBasis;
    int Lines = 0; // printed lines the longest of the three texts needs
};
using TLstSekiJNo = std::vector<TItemSekiJNo>;

// Printed line widths in CP932 bytes of the three texts.
inline constexpr int kSekiSelectWidth = 62;
inline constexpr int kSekiReasonWidth = 56;
inline constexpr int kSekiBasisWidth = 18;

// Lines a text needs when cut every Width bytes, never inside a character; 0 for an empty one.
int CountCutLines(const QString &text, int width);

class TSekiTXMLTag : public TXMLTag
{
public:
    // Reads a contents document; an empty text, one that does not parse or one without
    // "SEKI_CONTENTS" gives no rows.
    void LoadContents(const QString &text);
    const TItemSekiJNo &GetItem(int index) const { return Items.at(size_t(index)); }

    QString SelectText; // the first three rows' texts, joined by CR LF
    QString ReasonText;
    QString BasisText;
    int Count = 0;
    TLstSekiJNo Items;
};

// The contents document of Rows (empty texts included).
QString SekiContentsXML(const TLstSekiJNo &rows);

} // namespace zq
