/*
 * Shows the attributes of a cell, column or row as display items and writes edited items back.
 * Fill keeps the asked position in m_col and m_row, reads that target's attributes into display
 * values and then lets ApplyRules mark what cannot apply, a step that also clears attributes on
 * the sheet. Check tests a new value without writing it, while Apply turns the text into a code
 * and stores it on the selected columns, rows or block. Both directions use the same text lists,
 * so the position of a text in its list is data: reordering a list changes what stored codes mean.
 */
#include "CellProperty.h"

#include "Book.h"
#include "Selection.h"
#include "Sheet.h"

#include "foundation/LibRound.h"

#include <algorithm>

namespace zq {

namespace {

// Byte attributes hold 255 for "not set". No list is that long, so NameAt falls through to its
// fallback text for it.
constexpr uint8_t kNone = 255;
constexpr uint32_t kWindowText = 0x000000;
constexpr uint32_t kWindow = 0xFFFFFF;

QStringList Texts(std::initializer_list<const char *> names)
{
    QStringList list;
    for (const char *name : names)
        list << QString::fromUtf8(name);
    return list;
}

// The list position is the stored byte: 左揃え is 0 and 範囲内で中央揃え is 3.
const QStringList &HAligns()
{
    static const QStringList l = Texts({"左揃え", "中央揃え", "右揃え", "範囲内で中央揃え"});
    return l;
}
const QStringList &VAligns()
{
    static const QStringList l = Texts({"上揃え", "中央揃え", "下揃え"});
    return l;
}
// Positions are the stored data-type codes 0 to 4. IsStationType and RoundedType test these
// numbers directly, so a new type can only be added at the end.
const QStringList &DataTypes()
{
    static const QStringList l = Texts({"数値", "文字", "［測点］", "［距離］", "［修正距離］"});
    return l;
}
// The position is the stored input type. メモ keeps position 1 although the pick list leaves it out,
// so that ドロップリスト stays 2 and チェックボックス stays 3.
const QStringList &InputTypes()
{
    static const QStringList l =
        Texts({"エディット", "メモ", "ドロップリスト", "チェックボックス"});
    return l;
}
// Stored one lower than the position: 上入力 stands at 1 and is stored as 0, 下入力 at 2 is stored as 1,
// and なし is stored as 255. FirstRows and LastRows follow the same scheme.
const QStringList &MemoInputs()
{
    static const QStringList l = Texts({"なし", "上入力", "下入力"});
    return l;
}
const QStringList &FirstRows()
{
    static const QStringList l = Texts({"指定なし", "センターライン", "前頁の値を引用"});
    return l;
}
const QStringList &LastRows()
{
    static const QStringList l = Texts({"指定なし", "センターライン", "次頁の値を引用"});
    return l;
}
const QStringList &ValueKinds()
{
    static const QStringList l = Texts(
        {"指定なし", "[計算イベント]", "[表示イベント]", "[行の小計]", "[行の合計]", "[列の合計]"});
    return l;
}
// Runs parallel to ValueKinds: the text at a position is stored as the code at that position, so
// [行の合計] at 4 is stored as 5. The two must keep the same length and order.
constexpr uint8_t kValueKindCodes[] = {kNone, 8, 9, 3, 5, 0};
const QStringList &RoundKinds()
{
    static const QStringList l = Texts({"四捨五入", "切り捨て", "切り上げ"});
    return l;
}
// The position is the digit count plus 3: -3 is 整数位４桁, 0 is 整数位１桁 and 3 is 小数以下３桁.
const QStringList &DigitNames()
{
    static const QStringList l = Texts({"整数位４桁", "整数位３桁", "整数位２桁", "整数位１桁",
                                        "小数以下１桁", "小数以下２桁", "小数以下３桁"});
    return l;
}
QString YesNo(bool on)
{
    return on ? QStringLiteral("Yes") : QStringLiteral("No");
}
QString NotSet()
{
    return QStringLiteral("指定なし");
}
QString Undefined()
{
    return QStringLiteral("[未定義]");
}

// PaletteIndex, Greyed and the other fields not passed here keep the defaults of TPropValue;
// callers set them afterwards where needed.
TPropValue Make(TPropEditKind edit, const QString &value, const QStringList &list = {})
{
    TPropValue v;
    v.Edit = edit;
    v.Value = value;
    v.PickList = list;
    return v;
}

// The name at a code of a list, or Other.
QString NameAt(const QStringList &list, int code, const QString &other)
{
    return code >= 0 && code < list.size() ? list[code] : other;
}

// Takes ASCII digits alone, so an empty text, a sign, a space or a full-width digit is refused
// before toInt sees it.
bool DigitsOnly(const QString &text)
{
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Codes 2 to 4 are the types Check refuses when a column already has them.
bool IsStationType(int code)
{
    return code >= 2 && code <= 4;
}

// Numbers and the two distance types take rounding; text, station and the unset code 255 do not.
bool RoundedType(int code)
{
    return code == 0 || code == 3 || code == 4;
}

// Replaces the shown value as well, so it must run after the item has been filled.
void NotSettable(TPropValue &v)
{
    v.Edit = TPropEditKind::ReadOnly;
    v.Greyed = true;
    v.Value = NotSettableText();
}

} // namespace

TCellProperty::TCellProperty(TSheet *sheet, TSheet *work)
    : m_sheet(sheet)
    , m_work(work)
{
}

void TCellProperty::SetFontLists(const QStringList &names, const QStringList &sizes)
{
    m_fontNames = names;
    m_fontSizes = sizes;
}

// The formula entry of the pick list is not a data type of its own, hence -1, which
// ApplyCellProperty skips. An unknown text gives 255 and is stored as "not set".
int TCellProperty::DataTypeCode(const QString &text)
{
    if (text == QStringLiteral("［算式］"))
        return -1;
    const int at = int(DataTypes().indexOf(text));
    return at >= 0 ? at : kNone;
}

// The row is tested first, so a position with both numbers below 1 counts as a whole column.
TSelectionMethod *TCellProperty::Target() const
{
    if (m_row < 1)
        return m_sheet->GetColMethod(m_col);
    if (m_col < 1)
        return m_sheet->GetRowMethod(m_row);
    return m_sheet->GetCellMethod(m_col, m_row);
}

// A definition is kept as a zero-based index into the rounding list. The -1 for "none" and an
// index past the end of the list both fail here, and the cell's own kind and digits then count.
bool TCellProperty::ValidMarume(int def) const
{
    return def >= 0 && def < m_sheet->GetMarumeList()->Count();
}

void TCellProperty::FillColumnItems(TValues &v, int col, int row) const
{
    const bool wholeCol = row < 1, wholeRow = col < 1;
    QString name;
    // These defaults stand for a whole row, which has no column to read from: the name shows as
    // undefined, output as on and the column break as off.
    bool output = true, colBreak = false;
    if (col >= 1) {
        TSelectionMethod *m = m_sheet->GetColMethod(col);
        name = m->GetListStr(0);
        output = m->GetListBool(4);
        colBreak = m->GetListBool(8);
    }
    const bool rowBreak = row >= 1 && m_sheet->GetRowMethod(row)->GetListBool(8);
    v[ciColName] = Make(TPropEditKind::Text, name.trimmed().isEmpty() ? Undefined() : name);
    v[ciOutput] = Make(TPropEditKind::List,
                       output ? QStringLiteral("出力する") : QStringLiteral("出力しない"),
                       Texts({"出力する", "出力しない"}));
    const QStringList breaks = Texts({"指定なし", "改ページ"});
    v[ciColBreak] = Make(TPropEditKind::List, breaks[colBreak ? 1 : 0], breaks);
    v[ciRowBreak] = Make(TPropEditKind::List, breaks[rowBreak ? 1 : 0], breaks);
    // Greys an item but leaves its value readable, unlike NotSettable, which replaces the text.
    auto greyUnless = [&v](int item, bool editable) {
        if (!editable) {
            v[size_t(item)].Edit = TPropEditKind::ReadOnly;
            v[size_t(item)].Greyed = true;
        }
    };
    greyUnless(ciColName, wholeCol);
    greyUnless(ciOutput, wholeCol);
    greyUnless(ciColBreak, !(row > 1 || col < 0));
    greyUnless(ciRowBreak, wholeRow);
}

void TCellProperty::FillAttributes(TValues &v)
{
    const bool tableForm = m_work->ReportForm == 0;
    // The station and distance types are offered for a whole column of a table-form sheet; a
    // single cell or a row gets the shorter list.
    const bool stationsAllowed = m_row < 1 && tableForm;
    TSelectionMethod *m = Target();
    TBook *book = m_sheet->Book();
    const TColorPalette *palette = m_sheet->GetPalette();

    v[ciHAlign] =
        Make(TPropEditKind::List, NameAt(HAligns(), m->GetCellByte(1), NotSet()), HAligns());
    v[ciVAlign] =
        Make(TPropEditKind::List, NameAt(VAligns(), m->GetCellByte(0), NotSet()), VAligns());
    v[ciWrapWidth] = Make(TPropEditKind::Text, QString::number(m->GetCellByte(3)));
    // An empty font name or a size of -1 means that the cell follows the book. The book's default
    // is shown in its place without being stored in the cell.
    QString font = m->GetCellStr(1);
    if (font.isEmpty() && book)
        font = book->GetDefFont().Name;
    v[ciFontName] = Make(TPropEditKind::List, font, m_fontNames);
    int size = m->GetCellInt(2);
    if (size == -1 && book)
        size = book->GetDefFont().Size;
    v[ciFontSize] = Make(TPropEditKind::List, QString::number(size), m_fontSizes);

    // A negative index means no colour of its own; the same fallback serves a sheet without a
    // palette.
    auto colour = [palette](int index, bool back) {
        TPropValue c = Make(TPropEditKind::Color, QString());
        c.PaletteIndex = index;
        if (index < 0 || !palette) {
            c.Color = back ? kWindow : kWindowText;
            c.ColorName = back ? QStringLiteral("塗りつぶしなし") : QStringLiteral("自動");
        } else {
            c.Color = uint32_t(palette->GetColor(index));
            c.ColorName = palette->GetName(index);
        }
        return c;
    };
    v[ciFontColor] = colour(m->GetCellInt(1), false);
    v[ciBold] = Make(TPropEditKind::YesNo, YesNo(m->GetCellBool(5)));
    v[ciItalic] = Make(TPropEditKind::YesNo, YesNo(m->GetCellBool(6)));
    v[ciUnderline] = Make(TPropEditKind::YesNo, YesNo(m->GetCellBool(7)));
    v[ciStrikeOut] = Make(TPropEditKind::YesNo, YesNo(m->GetCellBool(8)));
    const bool protect = m->GetCellBool(0);
    const int back = m->GetCellInt(0);
    // A protected cell is shown in palette colour 44, whatever its own background. PaletteIndex is
    // then set back to the stored index, so that the item still carries the cell's real setting.
    v[ciBackColor] = colour(protect ? 44 : back, true);
    v[ciBackColor].PaletteIndex = back;
    v[ciBorders] = Make(TPropEditKind::Button, QString());

    QStringList types{NotSet(), DataTypes()[0], DataTypes()[1]};
    if (tableForm)
        types << QStringLiteral("［算式］");
    if (stationsAllowed)
        types << DataTypes().mid(2);
    v[ciDataType] =
        Make(TPropEditKind::List, NameAt(DataTypes(), m->GetCellByte(2), NotSet()), types);
    v[ciInputLength] = Make(TPropEditKind::Text, QString::number(m->GetCellInt(8)));
    v[ciProtect] = Make(TPropEditKind::YesNo, YesNo(protect));

    const int def = m->GetCellInt(3);
    const int ownKind = m->GetCellInt(4);
    const int ownDigits = m->GetCellInt(5);
    // Each entry carries a tag, because the entries with Code 0 are left out and the list position
    // then no longer matches the index. Tag 0 means none and the others are the index plus 1. With
    // Code 0 at index 0, the rule at index 1 is entry 1 with tag 2, and applying it stores 2 - 1 =
    // 1.
    TPropValue defs =
        Make(TPropEditKind::List, QStringLiteral("[指定なし]"), {QStringLiteral("[指定なし]")});
    defs.PickTags << 0;
    const TMarumeList *list = m_sheet->GetMarumeList();
    for (int i = 0; i < list->Count(); ++i) {
        if (list->GetItem(i)->Code == 0)
            continue;
        defs.PickList << list->GetItem(i)->Name;
        defs.PickTags << i + 1;
    }
    const TMarumeObj *item = ValidMarume(def) ? list->GetItem(def) : nullptr;
    if (item)
        defs.Value = item->Name;
    v[ciMarumeDef] = defs;
    v[ciNumberFormat] = Make(TPropEditKind::Text, m->GetCellStr(0));
    // A valid definition supplies kind and digits, and both items turn read-only below. Otherwise
    // the cell's own settings show and stay editable.
    const int kindIndex = item ? RoundKindToIndex(item->Kind) : ownKind;
    v[ciMarumeKind] =
        Make(TPropEditKind::List, NameAt(RoundKinds(), kindIndex, NotSet()), RoundKinds());
    const int digits = item ? item->Digits : ownDigits;
    // A stored count of -1 gives position 2, 整数位２桁. A count outside -3 to 3 shows as the last
    // entry, which keeps the index within the list.
    v[ciMarumeDigits] = Make(
        TPropEditKind::List,
        digits >= -3 && digits <= 3 ? DigitNames()[digits + 3] : DigitNames()[6], DigitNames());
    if (item) {
        v[ciMarumeKind].Edit = TPropEditKind::ReadOnly;
        v[ciMarumeDigits].Edit = TPropEditKind::ReadOnly;
    }
    v[ciDecimalAlign] = Make(TPropEditKind::Text, QString::number(m->GetCellByte(4)));
    v[ciInputType] =
        Make(TPropEditKind::List, NameAt(InputTypes(), m->GetCellByte(5), InputTypes()[0]),
             {InputTypes()[0], InputTypes()[2], InputTypes()[3]});
    // Byte 0 or 1 shows entry 1 or 2; anything larger, 255 included, shows the first entry.
    const uint8_t memo = m->GetCellByte(6);
    v[ciMemoInput] = Make(TPropEditKind::List, memo <= 1 ? MemoInputs()[memo + 1] : MemoInputs()[0],
                          MemoInputs());
    const uint8_t first = m->GetCellByte(7), last = m->GetCellByte(8);
    v[ciFirstRow] = Make(TPropEditKind::List, first <= 1 ? FirstRows()[first + 1] : FirstRows()[0],
                         FirstRows());
    v[ciLastRow] =
        Make(TPropEditKind::List, last <= 1 ? LastRows()[last + 1] : LastRows()[0], LastRows());
    const uint8_t kind = m->GetCellByte(9);
    // Looks up the position of the stored code: code 3 is found at 3 and shows [行の小計]. A code that
    // is not in the table shows as not set.
    const auto *code = std::find(std::begin(kValueKindCodes), std::end(kValueKindCodes), kind);
    v[ciValueKind] = Make(TPropEditKind::List,
                          code != std::end(kValueKindCodes)
                              ? ValueKinds()[int(code - std::begin(kValueKindCodes))]
                              : NotSet(),
                          ValueKinds());
}

// Clears a byte attribute of the target where it is set, so that showing a target that cannot
// hold it does not mark untouched cells.
void TCellProperty::ClearByte(int index, uint8_t value)
{
    // Uniform is asked after the byte has been read. When it returns false the write goes ahead
    // even though the byte already matches.
    if (Target()->GetCellByte(index) != value || !Target()->Uniform())
        Target()->SetCellByte(index, value);
}

// Runs after FillAttributes, since it overwrites what that filled in. The rules add up: an item
// stays not settable once one rule has hit it, and no later rule opens it again.
void TCellProperty::ApplyRules(TValues &v)
{
    const uint8_t inputType = Target()->GetCellByte(5);
    const uint8_t dataType = Target()->GetCellByte(2);
    // Covers the drop list (2), the check box (3) and an unset input type (255). The input type
    // stays settable so that the user can switch back, as do the column name and the output flag.
    if (inputType > 1)
        for (int i = 0; i < ciCount; ++i)
            if (i != ciInputType && i != ciColName && i != ciOutput)
                NotSettable(v[size_t(i)]);
    if (!RoundedType(dataType))
        for (int i : {ciMarumeDef, ciMarumeKind, ciMarumeDigits, ciDecimalAlign})
            NotSettable(v[size_t(i)]);
    // An input length belongs to text entry, so it goes back to 0 for the rounded types. The test
    // before the write spares a target that already holds 0.
    if (RoundedType(dataType)) {
        if (Target()->GetCellInt(8) != 0 || !Target()->Uniform())
            Target()->SetCellInt(8, 0);
        NotSettable(v[ciInputLength]);
    }
    if (dataType == 2) {
        ClearByte(6, kNone);
        NotSettable(v[ciMemoInput]);
    }
    if (m_work->ReportForm != 0) {
        for (int index : {6, 7, 8, 9})
            ClearByte(index, kNone);
        for (int i : {ciMemoInput, ciFirstRow, ciLastRow, ciValueKind})
            NotSettable(v[size_t(i)]);
    }
    if (m_sheet->IsFoot()) {
        for (int index : {6, 7, 8})
            ClearByte(index, kNone);
        for (int i : {ciMemoInput, ciFirstRow, ciLastRow})
            NotSettable(v[size_t(i)]);
    }
    // The reference direction of the first data row decides which page-edge settings make sense.
    // Direction 1 blocks the last-row item, 2 blocks the first-row item and 0 blocks both; other
    // values leave them alone.
    const int direction = m_work->GetRefDirection(0, m_work->FirstDataRow());
    if (direction == 0 || direction == 1) {
        ClearByte(8, kNone);
        NotSettable(v[ciLastRow]);
    }
    if (direction == 0 || direction == 2) {
        ClearByte(7, kNone);
        NotSettable(v[ciFirstRow]);
    }
}

// The position is stored first, because Target reads m_col and m_row for every attribute access
// that follows. ApplyRules comes last, as it works on the filled values.
TCellProperty::TValues TCellProperty::Fill(int col, int row)
{
    m_col = col;
    m_row = row;
    TValues v;
    FillColumnItems(v, col, row);
    FillAttributes(v);
    ApplyRules(v);
    return v;
}

// Writes nothing to the sheet, but may rewrite the value into its plain form for the caller to
// apply.
bool TCellProperty::Check(int item, QString &value, int col, QString &message) const
{
    message.clear();
    switch (item) {
    case ciDataType: {
        const int code = DataTypeCode(value);
        if (!IsStationType(code))
            return true;
        // The search runs over the work sheet even when the foot is being edited, and the first
        // column with the same code refuses the value.
        for (int c = 1; c <= m_work->GetColCount(); ++c)
            if (m_work->GetColMethod(c)->GetCellByte(2) == code) {
                message = value + QStringLiteral("は既に選択されています。");
                return false;
            }
        return true;
    }
    case ciWrapWidth:
    case ciInputLength: {
        if (!DigitsOnly(value))
            return false;
        bool ok = false;
        const int n = value.toInt(&ok);
        // The wrap width is kept in a byte: a larger number would be stored as another one.
        if (!ok || (item == ciWrapWidth && n > 255))
            return false;
        // Leading zeros go: "007" is handed back as "7".
        value = QString::number(n);
        return true;
    }
    case ciColName: {
        const QString name = value.trimmed();
        // A column without a name is allowed, and any number of columns may be so; the uniqueness
        // test is for real names.
        if (name.isEmpty() || value == Undefined())
            return true;
        for (int c = 1; c <= m_work->GetColCount(); ++c)
            if (c != col && m_work->GetColMethod(c)->GetListStr(0) == value) {
                message = QStringLiteral("[") + value + QStringLiteral("]は既に定義されています。");
                return false;
            }
        return true;
    }
    default:
        return true;
    }
}

// Returns true when the in-place control has to be shown again, which happens for the input type
// alone. A text that is not a number makes n 0.
bool TCellProperty::ApplyCellProperty(TSelectionMethod *m, int item, const QString &value, int tag)
{
    const int n = value.toInt();
    bool placeCursor = false;
    switch (item) {
    case ciHAlign:
        // A text that is not in the list has position -1 and is raised to 0, the first alignment.
        m->SetCellByte(1, uint8_t(std::max<qsizetype>(HAligns().indexOf(value), 0)));
        break;
    case ciVAlign:
        m->SetCellByte(0, uint8_t(std::max<qsizetype>(VAligns().indexOf(value), 0)));
        break;
    case ciWrapWidth:
        m->SetCellByte(3, uint8_t(std::clamp(n, 0, 255)));
        break;
    case ciDecimalAlign:
        m->SetCellByte(4, uint8_t(std::clamp(n, 0, 8)));
        break;
    case ciInputLength:
        m->SetCellInt(8, n);
        break;
    case ciFontSize:
        m->SetCellInt(2, n);
        break;
    case ciFontName:
        m->SetCellStr(1, value);
        break;
    case ciNumberFormat:
        m->SetCellStr(0, value);
        break;
    case ciFontColor:
        m->SetCellInt(1, n);
        break;
    case ciBackColor:
        m->SetCellInt(0, n);
        break;
    case ciBold:
    case ciItalic:
    case ciUnderline:
    case ciStrikeOut:
        // Relies on the four style items standing next to each other in TItem in the order of the
        // flags 5 to 8: ciUnderline is two after ciBold and so writes flag 7.
        m->SetCellBool(5 + item - ciBold, value == QStringLiteral("Yes"));
        break;
    case ciProtect:
        m->SetCellBool(0, value == QStringLiteral("Yes"));
        break;
    case ciDataType: {
        const int code = DataTypeCode(value);
        if (code < 0)
            break;
        m->SetCellByte(2, uint8_t(code));
        // Clears the length here too, so that the data agrees with the rule ApplyRules shows.
        if (code != 1)
            m->SetCellInt(8, 0);
        // The distance types know one memo position, byte 0. A memo setting that was switched off
        // stays off.
        if ((code == 3 || code == 4) && m->GetCellByte(6) != kNone)
            m->SetCellByte(6, 0);
        break;
    }
    case ciColName:
        m->SetListStr(0, value == Undefined() ? QString() : value);
        break;
    case ciOutput:
        m->SetListBool(4, value == QStringLiteral("出力する"));
        break;
    case ciColBreak:
    case ciRowBreak:
        m->SetListBool(8, value == QStringLiteral("改ページ"));
        break;
    case ciMemoInput: {
        const uint8_t type = m->GetCellByte(2);
        const int at = int(MemoInputs().indexOf(value));
        // For a distance type the chosen text is ignored and 0 is stored.
        m->SetCellByte(6, type == 3 || type == 4 ? 0 : at >= 1 ? uint8_t(at - 1) : kNone);
        break;
    }
    case ciMarumeDef:
        // Turns the tag back into an index: tag 3 is stored as 2, and tag 0 as -1 for no
        // definition.
        m->SetCellInt(3, tag > 0 ? tag - 1 : -1);
        break;
    case ciMarumeKind: {
        const int at = int(RoundKinds().indexOf(value));
        m->SetCellInt(4, at >= 0 ? RoundKindToIndex(uint8_t(at + 1)) : -1);
        break;
    }
    case ciMarumeDigits: {
        const int at = int(DigitNames().indexOf(value));
        // The reverse of the display: 小数以下１桁 at position 4 is stored as 1. An unknown text gives
        // 3.
        m->SetCellInt(5, at >= 0 ? at - 3 : 3);
        break;
    }
    case ciInputType: {
        const int at = int(InputTypes().indexOf(value));
        // The memo type and unknown texts are dropped without a change.
        if (at != 0 && at != 2 && at != 3)
            break;
        m->SetCellByte(5, uint8_t(at));
        placeCursor = true;
        break;
    }
    case ciFirstRow:
    case ciLastRow: {
        const QStringList &list = item == ciFirstRow ? FirstRows() : LastRows();
        const int at = int(list.indexOf(value));
        m->SetCellByte(item == ciFirstRow ? 7 : 8, at >= 1 ? uint8_t(at - 1) : kNone);
        break;
    }
    case ciValueKind: {
        const int at = int(ValueKinds().indexOf(value));
        m->SetCellByte(9, at >= 0 ? kValueKindCodes[at] : kNone);
        break;
    }
    default:
        break;
    }
    // Settles attributes that depend on each other after a change of type or rounding. With a
    // valid definition the rule's kind and digits overwrite the cell's own, even when one of these
    // was the item just written.
    if (item == ciDataType || item == ciMarumeDef || item == ciMarumeKind ||
        item == ciMarumeDigits) {
        const uint8_t type = m->GetCellByte(2);
        const int def = m->GetCellInt(3);
        if (type == 2) {
            m->SetCellByte(6, kNone);
        } else if (RoundedType(type) && ValidMarume(def)) {
            const TMarumeObj *rule = m_sheet->GetMarume(def);
            m->SetCellInt(4, RoundKindToIndex(rule->Kind));
            m->SetCellInt(5, rule->Digits);
        }
    }
    return placeCursor;
}

// Takes each cell's edit text and enters it again, so that the entry passes through SetEntryText
// with the attributes just changed.
void TCellProperty::RewriteEntryTexts(const TGridRect &block)
{
    for (int c = block.Left; c <= block.Right; ++c)
        for (int r = block.Top; r <= block.Bottom; ++r) {
            QString text;
            m_sheet->GetEditText(c, r, text, false);
            m_sheet->SetEntryText(c, r, text, false);
        }
}

// Selected columns go before selected rows, and both before the block. The result names the place
// to show next, with -1 as the row for a whole column and -1 as the column for a whole row.
TCellProperty::TApplied TCellProperty::Apply(int item, const QString &value, int tag,
                                             const TGridRect &block)
{
    TApplied done{block.Left, block.Top, false};
    if (m_sheet->HasSelectedCols()) {
        const TGridSelection *cols = m_sheet->GetSelectedCols();
        for (int i = 0; i < cols->GetCount(); ++i) {
            const int c = cols->GetItem(i);
            done.PlaceCursor |= ApplyCellProperty(m_sheet->GetColMethod(c), item, value, tag);
            // The column target and the cells in it are written separately, so cells with a
            // setting of their own take the new value too. GetRangeMethod takes left, top, bottom,
            // right, in that order.
            ApplyCellProperty(m_sheet->GetRangeMethod(c, 1, m_sheet->GetRowCount(), c), item, value,
                              tag);
        }
        done.Col = cols->First();
        done.Row = -1;
    } else if (m_sheet->HasSelectedRows()) {
        const TGridSelection *rows = m_sheet->GetSelectedRows();
        for (int i = 0; i < rows->GetCount(); ++i) {
            const int r = rows->GetItem(i);
            done.PlaceCursor |= ApplyCellProperty(m_sheet->GetRowMethod(r), item, value, tag);
            ApplyCellProperty(m_sheet->GetRangeMethod(1, r, r, m_sheet->GetColCount()), item, value,
                              tag);
        }
        done.Col = -1;
        done.Row = rows->First();
    } else if (item == ciColName) {
        // The name belongs to the column, so a block passes it to the column of its left edge.
        ApplyCellProperty(m_sheet->GetColMethod(block.Left), item, value, tag);
    } else {
        done.PlaceCursor = ApplyCellProperty(
            m_sheet->GetRangeMethod(block.Left, block.Top, block.Bottom, block.Right), item, value,
            tag);
        if (item == ciDataType || item == ciMarumeKind || item == ciMarumeDigits ||
            item == ciDecimalAlign || item == ciFirstRow || item == ciValueKind)
            RewriteEntryTexts(block);
    }
    return done;
}

} // namespace zq
