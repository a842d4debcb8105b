/*
 * Keeps a sheet's links between names or value slots and cells, and checks new names for them. A
 * link points to its cell without owning it and also carries a stored value, which stands in once
 * the cell is gone. Whoever frees cells must therefore call ForgetCells first, or GetLinkValue
 * would follow a dangling pointer.
 */
#include "LnkCellList.h"

#include "Sheet.h"

#include "foundation/Cp932.h"
#include "foundation/LibText.h"
#include "foundation/StationText.h"

namespace zq {

namespace {
// "ＡＢＣ", "ABC" and "abc" all fold to the same key.
QString FoldName(const QString &name)
{
    return LCMapStr(name, kMapHalfWidth | kMapLowerCase);
}
// The first characters a variable name cannot have: half-width blanks, digits and symbols, and
// full-width blanks, signs and brackets that formulas read as operators.
const QString &ForbiddenFirstChars()
{
    static const QString chars =
        QStringLiteral(" \t0123456789.!\"#&'()*+,-/:;<=>?@[]\\^`{}|~") +
        QStringLiteral("\u3000＋－×＊÷／（）｛｝［］＾＝，＜＞≦≧！‘’“”＃？゛＆｜￥＠：；");
    return chars;
}
} // namespace

bool IsForbiddenNameStart(QChar c)
{
    return ForbiddenFirstChars().contains(c);
}

QString CheckLinkName(const QString &text, const TLnkCellList &list, const TLnkCellObj *editing)
{
    const QString name = TrimControls(text);
    if (name.isEmpty())
        return QStringLiteral("変数名を指定してください。");
    // Looks at the untrimmed text, so a leading blank is refused although the trimmed name would
    // pass. The check above ensures that text has a first character.
    if (IsForbiddenNameStart(text.front()))
        return QStringLiteral("数字または記号から始まる変数名は使えません。");
    for (const auto &link : list)
        if (link.get() != editing && link->Name == name)
            return QStringLiteral("変数名%1は既に使用されています。")
                .arg(QStringLiteral(" [") + name + QStringLiteral("] "));
    return QString();
}

int TLnkCellList::AddLink(uint8_t Kind, const QString &Name, TCellObj *Cell, const QString &Value,
                          const QString &SecondText, const QString &Position)
{
    auto link = std::make_unique<TLnkCellObj>();
    link->Kind = Kind;
    link->Name = Name;
    link->Cell = Cell;
    link->Value = Value;
    link->SecondText = SecondText;
    link->Position = Position;
    return Add(std::move(link));
}

TLnkCellObj *TLnkCellList::FindLink(uint8_t Kind, const QString &Name) const
{
    const bool byName = Kind < 1 || Kind > 4;
    const QString folded = byName ? FoldName(Name) : QString();
    // Walks from the end so that the latest of several matching links wins. For kinds 1 to 4 the
    // Name argument is ignored.
    for (int i = Count() - 1; i >= 0; --i) {
        TLnkCellObj *link = GetItem(i);
        if (link->Kind != Kind)
            continue;
        if (!byName || FoldName(link->Name) == folded)
            return link;
    }
    return nullptr;
}

void TLnkCellList::Assign(const TLnkCellList *Source)
{
    // Clearing would empty the source too if it were this list. A null source leaves the list
    // empty.
    if (Source == this)
        return;
    Clear();
    AppendFrom(Source);
}

void TLnkCellList::AppendFrom(const TLnkCellList *Source)
{
    // Appending a list to itself would add items to the list being walked. The copies are new
    // links but point to the same cells as the originals.
    if (!Source || Source == this)
        return;
    for (const auto &link : *Source)
        AddLink(link->Kind, link->Name, link->Cell, link->Value, link->SecondText, link->Position);
}

QString TLnkCellList::GetLinkValue(const TLnkCellObj *Link)
{
    if (!Link)
        return QString();
    if (!Link->Cell || !Link->Cell->Sheet)
        return Link->Value;
    int col = -1, row = -1;
    Link->Cell->GetColRow(col, row);
    // Foot cells are numbered after the work rows, so address both sheets together.
    return Link->Cell->Sheet->GetCell(col, row, 3)->DisplayText(0);
}

void TLnkCellList::Sort()
{
    // The callback swaps the two items itself and returns whether it did. Equal links report
    // false, so they are not exchanged.
    TListObject::Sort([](auto &list, int i, int j) {
        const TLnkCellObj *a = list.GetItem(i);
        const TLnkCellObj *b = list.GetItem(j);
        int c = Cp932Compare(a->Name, b->Name);
        if (c == 0)
            c = Cp932Compare(a->SecondText, b->SecondText);
        if (c == 0)
            c = Cp932Compare(a->Position, b->Position);
        if (c <= 0)
            return false;
        list.Exchange(i, j);
        return true;
    });
}

// Only compares addresses and does not look into the cells. Afterwards GetLinkValue gives the
// link's stored Value.
void TLnkCellList::ForgetCells(const std::unordered_set<const TCellObj *> &Gone)
{
    for (const auto &link : *this)
        if (link->Cell && Gone.count(link->Cell))
            link->Cell = nullptr;
}

} // namespace zq
