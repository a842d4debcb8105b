/*
 * Creates row objects and rows, and splits stored formula text into lines. An object list filters
 * kinds by its mode and can have a factory attach panels to a new object, which then decide where
 * the object's content lives.
 */
#include "calcsheets/RowList.h"

namespace zq::calcsheets {

TObjItem::TObjItem(quint8 kind, TSbtItem *sbtItem)
    : Kind(kind)
    , SbtItem(sbtItem)
{
}

// Content is not moved between the two places: a reference taken before the panels offer a
// container still points to the object's own.
TObjectContainer &TObjItem::Container()
{
    if (Panels)
        if (TObjectContainer *c = Panels->Container())
            return *c;
    return m_content;
}

TObjList::TObjList(TSbtItem *sbtItem, quint8 mode)
    : Mode(mode)
    , SbtItem(sbtItem)
{
}

bool TObjList::KindAllowed(quint8 mode, int kind)
{
    if (mode != 0)
        return kind >= rkFormula && kind <= rkPageBreak;
    return kind == rkSketch || kind == rkFormula || kind == rkPageBreak;
}

TObjItem *TObjList::AddObject(int kind, bool withPanels)
{
    if (!KindAllowed(Mode, kind))
        return nullptr;
    auto item = std::make_unique<TObjItem>(quint8(kind), SbtItem);
    if (withPanels && PanelFactory)
        item->Panels = PanelFactory->NewPanels(*item);
    // The pointer is taken first because the move leaves item empty.
    TObjItem *raw = item.get();
    Add(std::move(item));
    return raw;
}

int TObjList::IndexOf(const TObjItem *item) const
{
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i) == item)
            return i;
    return -1;
}

TRowItem *TRowList::AddNew()
{
    return AppendNew();
}

TRowItem *TRowList::AddRow(int kind)
{
    TRowItem *row = AddNew();
    row->Kind = quint8(kind);
    return row;
}

QStringList SplitFormulaText(const QString &text)
{
    if (text.isEmpty())
        return {};
    QString t = text;
    // Pairs are replaced before single returns, else each CR LF would count as two breaks. Only
    // one final break is dropped: "a\n\n" gives "a" and an empty line.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (t.endsWith(QLatin1Char('\n')))
        t.chop(1);
    return t.split(QLatin1Char('\n'));
}

} // namespace zq::calcsheets
