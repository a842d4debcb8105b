/*
 * Holds the cell, column and row records of a sheet and tracks when results derived from their
 * formulas go stale. Changing access to a token or dependents list goes through Touch, which
 * advances one global counter and stamps the list with it; destroying a cell or clearing a line
 * record advances it too. Cells point to their line records without owning them, and a line whose
 * Number is -1 makes its cells read as deleted. The copying methods differ in how much they take
 * over: format only, content as well, or also a line's number and sheet.
 */
#include "CellObj.h"

#include "Sheet.h"

namespace zq {

namespace {
uint64_t g_graphEpoch = 0;
}

uint64_t GraphEpoch()
{
    return g_graphEpoch;
}

void BumpGraphEpoch()
{
    ++g_graphEpoch;
}

void TCalcList::Touch()
{
    // List versions and the global epoch share one counter, so no two changes get the same stamp:
    // at 41, the next touched list gets 42. A version of 0 means never touched.
    m_version = ++g_graphEpoch;
}

int TCalcList::AddPoint(int index)
{
    Touch();
    // An index at or past the end appends too: with 3 points, 3 and 7 both give index 3, while 1
    // inserts before the second point.
    if (index < 0 || index >= int(m_items.size())) {
        m_items.emplace_back();
        return int(m_items.size()) - 1;
    }
    m_items.insert(m_items.begin() + index, TCalcPoint());
    return index;
}

int TCalcList::IndexOfCell(const TCellObj *cell) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].Cell == cell)
            return int(i);
    return -1;
}

void TCalcList::AddCellOnce(TCellObj *cell)
{
    // A cell already listed leaves the version alone, so nothing derived is rebuilt needlessly.
    if (IndexOfCell(cell) < 0)
        m_items[size_t(AddPoint())].Cell = cell;
}

void TCalcList::RemoveCell(const TCellObj *cell)
{
    RemoveIf([cell](const TCalcPoint &p) { return p.Cell == cell; });
}

TCellObj::TCellObj(TSheet *sheet)
    : Sheet(sheet)
{
}

TCellObj::~TCellObj()
{
    BumpGraphEpoch(); // an order that holds the cell is stale
}

// Repeats the defaults of the member initializers in the header, so change both together. Shape is
// not reset: clearing Formula stamps a new version, which no longer matches ShapeVersion. Only the
// cell's own lists are emptied; entries for it in other cells' Depends stay.
void TCellObj::Clear()
{
    TSheet *sheet = Sheet;
    Modified = 0;
    Protect = 0;
    FontName.clear();
    FontStyle = 0;
    FontColor = -1;
    FontSize = -1;
    BackColor = -1;
    VAlign = 255;
    HAlign = 255;
    NumberFormat.clear();
    DecimalAlign = 3;
    DataType = 255;
    InputLength = 0;
    for (QString &t : Texts)
        t.clear();
    ValueFlags[0] = ValueFlags[1] = 0;
    WrapWidth = 0;
    for (TBorderRec &b : Borders)
        b = TBorderRec();
    OutputAttr = -1;
    MemoInput = 255;
    MarumeDef = -1;
    MarumeKind = -1;
    MarumeDigits = 3;
    MemoMarumeKind = -1;
    MemoMarumeDigits = 3;
    InputType = 0;
    FirstRowMode = 255;
    LastRowMode = 255;
    ValueKind = 255;
    ColRec = nullptr;
    RowRec = nullptr;
    MergeStart = nullptr;
    MergeEnd = nullptr;
    for (int i = 0; i < 2; ++i) {
        Formula[i].Clear();
        Depends[i].Clear();
        FormulaError[i] = 0;
    }
    LooseRefs = 0;
    Visit = 0;
    ErrorCode = 0;
    OverflowOwner = nullptr;
    Sheet = sheet;
}

// Leaves Sheet, ColRec and RowRec alone, so the cell keeps its place. The merge pointers are taken
// as they are and name the source's range.
void TCellObj::CopyAttributes(const TCellObj &s)
{
    Modified = s.Modified;
    Protect = s.Protect;
    FontName = s.FontName;
    FontStyle = s.FontStyle;
    FontColor = s.FontColor;
    FontSize = s.FontSize;
    BackColor = s.BackColor;
    VAlign = s.VAlign;
    HAlign = s.HAlign;
    NumberFormat = s.NumberFormat;
    DecimalAlign = s.DecimalAlign;
    DataType = s.DataType;
    InputLength = s.InputLength;
    ValueFlags[0] = s.ValueFlags[0];
    ValueFlags[1] = s.ValueFlags[1];
    WrapWidth = s.WrapWidth;
    for (int i = 0; i < 6; ++i)
        Borders[i] = s.Borders[i];
    OutputAttr = s.OutputAttr;
    MemoInput = s.MemoInput;
    MarumeDef = s.MarumeDef;
    MarumeKind = s.MarumeKind;
    MarumeDigits = s.MarumeDigits;
    MemoMarumeKind = s.MemoMarumeKind;
    MemoMarumeDigits = s.MemoMarumeDigits;
    InputType = s.InputType;
    FirstRowMode = s.FirstRowMode;
    LastRowMode = s.LastRowMode;
    ValueKind = s.ValueKind;
    MergeStart = s.MergeStart;
    MergeEnd = s.MergeEnd;
    Visit = 0;
    ErrorCode = 0;
    OverflowOwner = nullptr;
}

void TCellObj::Assign(const TCellObj &source)
{
    if (&source == this)
        return;
    CopyAttributes(source);
    for (int i = 0; i < 5; ++i)
        Texts[i] = source.Texts[i];
    for (int i = 0; i < 2; ++i) {
        // Tokens are copied with their cell pointers, so references name the same cells as in the
        // source and are not shifted to this cell's place.
        Formula[i].Assign(source.Formula[i]);
        Depends[i].Assign(source.Depends[i]);
        FormulaError[i] = source.FormulaError[i];
    }
    LooseRefs = source.LooseRefs;
}

void TCellObj::AssignFormat(const TCellObj &source)
{
    if (&source == this)
        return;
    CopyAttributes(source);
}

TGridRect TCellObj::ColRowPair(const TCellObj *second, bool outputNumbers) const
{
    if (!second)
        second = this;
    // Output numbers apply to columns only. A column with Number 4 and OutputNo 2 at row 7 gives
    // 2, 7, 2, 7 with outputNumbers and 4, 7, 4, 7 without.
    auto number = [outputNumbers](const TListObj *rec, bool isCol) {
        if (!rec)
            return 0;
        return isCol && outputNumbers ? rec->OutputNo : rec->Number;
    };
    return {number(ColRec, true), number(RowRec, false), number(second->ColRec, true),
            number(second->RowRec, false)};
}

int TCellObj::CurrentIndex(int index) const
{
    if (index != 2)
        return index;
    return Sheet && Sheet->MemoMode && MemoInput != 255 ? 1 : 0;
}

TListObj::TListObj(TSheet *sheet)
    : Sheet(sheet)
    , DefCell(std::make_unique<TCellObj>(sheet))
{
}

void TListObj::Clear()
{
    BumpGraphEpoch(); // the cells of the record read as deleted
    Modified = 0;
    // Cells that still point here now answer IsDeleted() with true, so the record must outlive
    // them.
    Number = -1;
    Size = -1.0L;
    Name.clear();
    Text2.clear();
    Text3.clear();
    Visible = 1;
    Output = 1;
    Selectable = 1;
    PageBreak = 0;
    Flag = 1;
    EditorFlag = 0;
    Object.reset();
    PasteResult = 0;
}

void TListObj::Assign(const TListObj &s)
{
    if (&s == this)
        return;
    Modified = s.Modified;
    Size = s.Size;
    Name = s.Name;
    Text2 = s.Text2;
    Text3 = s.Text3;
    Visible = s.Visible;
    Output = s.Output;
    Selectable = s.Selectable;
    PageBreak = s.PageBreak;
    Flag = s.Flag;
    EditorFlag = s.EditorFlag;
    DefCell->Assign(*s.DefCell);
}

void TListObj::CopyFrom(const TListObj &s)
{
    if (&s == this)
        return;
    Assign(s);
    Number = s.Number;
    Sheet = s.Sheet; // the attached object stays with the record that owns it
}

int TListObjList::Add(std::unique_ptr<TListObj> item)
{
    // Records are held by pointer, so their addresses, which cells keep in ColRec and RowRec, stay
    // valid as the list grows.
    m_items.push_back(std::move(item));
    return int(m_items.size()) - 1;
}

} // namespace zq
