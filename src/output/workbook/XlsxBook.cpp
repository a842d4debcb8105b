#include "output/workbook/XlsxBook.h"

#include "foundation/LibNumber.h"
#include "foundation/LibText.h"
#include "foundation/ZQRegistry.h"
#include "sheetgrid/ImportFile.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <algorithm>

namespace zq {

namespace {

constexpr int kMaxSheets = 1023;

int ShiftedLine(int line)
{
    // Hair, thin, medium, thick, moved along by the option's weight.
    static const int weights[4] = {7, 1, 2, 5};
    const int code = LineCodeOf(line);
    const int shift = 1 - GlobalSettings.ExcelLineStyle;
    for (int i = 0; i < 4; ++i)
        if (weights[i] == code)
            return weights[std::clamp(i + shift, 0, 3)];
    return code <= 13 ? code : 0;
}

QString NumberText(double value)
{
    return BookNumberText(value);
}

} // namespace

TXlsxBookInfo::TXlsxBookInfo() = default;
TXlsxBookInfo::~TXlsxBookInfo()
{
    // The sheet records point into the model: they go first.
    Sheets.reset();
}

// ---- book method

TXlsxCrtBookMethod::TXlsxCrtBookMethod(TXlsxCrtBook *book)
    : TXlsBookMethod(book)
{
}

bool TXlsxCrtBookMethod::SelectBook(int index)
{
    auto *book = static_cast<TXlsxCrtBook *>(Book());
    book->SetCurrent(index);
    return book->BookAt(index) != nullptr;
}

void TXlsxCrtBookMethod::RestoreCurrent()
{
    static_cast<TXlsxCrtBook *>(Book())->RestoreCurrent();
}

int TXlsxCrtBookMethod::GetErrorNo()
{
    return static_cast<TXlsxCrtBook *>(Book())->ErrorNo();
}

QString TXlsxCrtBookMethod::GetErrorMessage(bool wanted)
{
    return wanted ? static_cast<TXlsxCrtBook *>(Book())->ErrorMessage() : QString();
}

// ---- sheet method

TXlsxCrtSheetMethod::TXlsxCrtSheetMethod(TXlsxCrtSheet *sheets)
    : TXlsSheetMethod(sheets)
{
}

TXlsxCrtSheet *TXlsxCrtSheetMethod::Owner() const
{
    return static_cast<TXlsxCrtSheet *>(Sheets());
}

TXlsModelSheet &TXlsxCrtSheetMethod::Current() const
{
    TXlsxSheetInfo *info = Owner()->CurrentSheet();
    if (!info || !info->Sheet)
        throw EXlsBookError(QString::fromUtf16(kSheetSelectError));
    return *info->Sheet;
}

void TXlsxCrtSheetMethod::SetName(const QString &name)
{
    Current().Name = MakeSheetName(name);
}

void TXlsxCrtSheetMethod::SetDefaultFontName(const QString &name)
{
    Owner()->Info()->Model->DefaultFontName = name;
}

void TXlsxCrtSheetMethod::SetDefaultFontSize(double size)
{
    if (size > 0)
        Owner()->Info()->Model->DefaultFontSize = size;
}

void TXlsxCrtSheetMethod::SetColumnWidth(int col, double width)
{
    if (col < 1 || col > kXlsxMaxCols)
        throw EXlsBookError(QStringLiteral("列参照エラー"));
    Current().ColWidths[col] = std::clamp(width, 0.0, 255.0);
}

void TXlsxCrtSheetMethod::SetRowHeight(int row, double height)
{
    if (row < 1 || row > kXlsxMaxRows)
        throw EXlsBookError(QStringLiteral("行参照エラー"));
    Current().RowHeights[row] = std::clamp(height, 0.0, 409.0);
}

void TXlsxCrtSheetMethod::SetGridlines(bool visible)
{
    Current().Gridlines = visible;
}

void TXlsxCrtSheetMethod::SetPart(bool header, int part, const QString &text)
{
    TXlsModelSheet &s = Current();
    (header ? s.Header : s.Footer)[size_t(part)] = text;
}

void TXlsxCrtSheetMethod::SetHeader(const QString &left, const QString &center,
                                    const QString &right)
{
    Current().Header = {left, center, right};
}

void TXlsxCrtSheetMethod::SetFooter(const QString &left, const QString &center,
                                    const QString &right)
{
    Current().Footer = {left, center, right};
}

void TXlsxCrtSheetMethod::SetPrintArea(const QString &ref)
{
    if (static_cast<TXlsxCrtBook *>(Owner()->Book())->Suppressed())
        return;
    TGridRect r = ParseRangeRef(ref);
    if (r.Right < 0)
        r.Right = r.Left;
    if (r.Bottom < 0)
        r.Bottom = r.Top;
    Current().PrintArea = r;
}

bool TXlsxCrtSheetMethod::ActivateSheet(int index)
{
    Owner()->SetCurrent(index);
    return true;
}

void TXlsxCrtSheetMethod::RestoreCurrent()
{
    Owner()->RestoreCurrent();
}

void TXlsxCrtSheetMethod::PageSetup(int paper, int zoom, int orientation, double headerMargin,
                                    double footerMargin)
{
    TXlsxCrtSheet *owner = Owner();
    owner->Paper = paper;
    owner->Zoom = zoom;
    owner->Orientation = orientation;
    TXlsModelSheet &s = Current();
    s.Paper = paper;
    s.Zoom = zoom;
    s.Orientation = orientation;
    // Whole millimetres, the fraction cut off; a negative margin leaves the default.
    if (headerMargin >= 0)
        s.Margins[4] = double(int(headerMargin));
    if (footerMargin >= 0)
        s.Margins[5] = double(int(footerMargin));
}

void TXlsxCrtSheetMethod::SetMargins(const std::vector<int> &values)
{
    TXlsModelSheet &s = Current();
    for (size_t i = 0; i < 6; ++i)
        if (i < values.size() && values[i] >= 0)
            s.Margins[i] = values[i];
}

void TXlsxCrtSheetMethod::SetPageOrder(int order)
{
    Current().PageOrder = order;
}

// ---- cell method

TXlsxCrtCellMethod::TXlsxCrtCellMethod(TXlsxCrtCell *cell)
    : TXlsCellMethod(cell)
{
}

TXlsxCrtSheet *TXlsxCrtCellMethod::Owner() const
{
    return static_cast<TXlsxCrtSheet *>(Cell()->Sheets());
}

TXlsModelSheet &TXlsxCrtCellMethod::Sheet() const
{
    TXlsxSheetInfo *info = Owner()->CurrentSheet();
    if (!info || !info->Sheet)
        throw EXlsBookError(QString::fromUtf16(kSheetSelectError));
    return *info->Sheet;
}

TXlsModelBook &TXlsxCrtCellMethod::Model() const
{
    return *Owner()->Info()->Model;
}

void TXlsxCrtCellMethod::SetRef(const QString &ref)
{
    const TGridRect r = ParseRangeRef(ref);
    SetPos(r.Left - 1, r.Top - 1, r.Right < 0 ? -1 : r.Right - 1, r.Bottom < 0 ? -1 : r.Bottom - 1);
}

void TXlsxCrtCellMethod::SetPos(int col1, int row1, int col2, int row2)
{
    if (col1 < 0 || row1 < 0)
        throw EXlsBookError(QString::fromUtf16(kCellRefError));
    TGridRect r{col1 + 1, row1 + 1, col2 < 0 ? col1 + 1 : col2 + 1, row2 < 0 ? row1 + 1 : row2 + 1};
    if (r.Right < r.Left)
        std::swap(r.Left, r.Right);
    if (r.Bottom < r.Top)
        std::swap(r.Top, r.Bottom);
    if (r.Right > kXlsxMaxCols || r.Bottom > kXlsxMaxRows)
        throw EXlsxBookError(XlsxBookErrorText(
            Owner()->Info()->FileName,
            QStringLiteral("セル %1 はシートの大きさ（%2 行、%3 列）を超えています。")
                .arg(XlsCellRef(std::min(r.Right, 99999), std::min(r.Bottom, 99999999)))
                .arg(kXlsxMaxRows)
                .arg(kXlsxMaxCols)));
    m_rect = r;
}

template <typename F> void TXlsxCrtCellMethod::Format(F change)
{
    TXlsModelSheet &s = Sheet();
    TXlsModelBook &book = Model();
    for (int row = m_rect.Top; row <= m_rect.Bottom; ++row)
        for (int col = m_rect.Left; col <= m_rect.Right; ++col) {
            TXlsModelCell &cell = s.Cell(row, col);
            TXlsCellFormat f = book.Format(cell.Format);
            change(f, row, col);
            cell.Format = book.AddFormat(f);
        }
}

void TXlsxCrtCellMethod::SetNumberFormat(const QString &format)
{
    Format([&](TXlsCellFormat &f, int, int) { f.NumFormat = format; });
}

void TXlsxCrtCellMethod::SetFontName(const QString &name)
{
    Format([&](TXlsCellFormat &f, int, int) { f.FontName = name; });
}

void TXlsxCrtCellMethod::SetFontSize(double size)
{
    Format([&](TXlsCellFormat &f, int, int) { f.FontSize = std::clamp(size, 0.0, 409.0); });
}

void TXlsxCrtCellMethod::SetFontColor(int color)
{
    Format([&](TXlsCellFormat &f, int, int) { f.FontColor = XlsPaletteRgb(color); });
}

void TXlsxCrtCellMethod::SetFontStyle(int style)
{
    Format([&](TXlsCellFormat &f, int, int) { f.FontStyle = uint8_t(style & 31); });
}

void TXlsxCrtCellMethod::SetUnderline(int underline)
{
    Format(
        [&](TXlsCellFormat &f, int, int) { f.Underline = uint8_t(std::clamp(underline, 0, 2)); });
}

void TXlsxCrtCellMethod::SetPattern(int pattern)
{
    const int code = LineCodeOf(pattern);
    Format([&](TXlsCellFormat &f, int, int) { f.Pattern = uint8_t(code <= 18 ? code : 0); });
}

void TXlsxCrtCellMethod::SetBackColor(int color)
{
    Format([&](TXlsCellFormat &f, int, int) { f.BackColor = XlsPaletteRgb(color); });
}

void TXlsxCrtCellMethod::SetHAlign(int align)
{
    // The book's codes 20-27 are the library's alignments 0-7.
    const int a = align >= 20 && align <= 27 ? align - 20 : 0;
    Format([&](TXlsCellFormat &f, int, int) { f.HAlign = uint8_t(a); });
}

void TXlsxCrtCellMethod::SetVAlign(int align)
{
    // Top, centre, bottom, justify, distributed.
    static const uint8_t codes[] = {8, 10, 9, 11, 12};
    const uint8_t a = align >= 1 && align <= 5 ? codes[align - 1] : 0;
    Format([&](TXlsCellFormat &f, int, int) { f.VAlign = a; });
}

void TXlsxCrtCellMethod::SetTextTurn(int turn)
{
    if ((turn < -90 || turn > 90) && turn != 255)
        return;
    Format([&](TXlsCellFormat &f, int, int) { f.Rotation = int16_t(turn); });
}

void TXlsxCrtCellMethod::SetWrapText(bool on)
{
    Format([&](TXlsCellFormat &f, int, int) { f.Wrap = on; });
}

void TXlsxCrtCellMethod::SetShrinkToFit(bool on)
{
    Format([&](TXlsCellFormat &f, int, int) { f.Shrink = on; });
}

void TXlsxCrtCellMethod::SetIndent(int level)
{
    Format([&](TXlsCellFormat &f, int, int) { f.Indent = uint8_t(std::clamp(level, 0, 15)); });
}

void TXlsxCrtCellMethod::SetSide(int side, int line, int color, bool outline)
{
    const uint8_t style = uint8_t(ShiftedLine(line));
    const int32_t rgb = XlsPaletteRgb(color);
    const TGridRect r = m_rect;
    Format([&](TXlsCellFormat &f, int row, int col) {
        const bool edge[4] = {row == r.Top, row == r.Bottom, col == r.Left, col == r.Right};
        if (outline && !edge[side])
            return;
        f.Border[size_t(side)] = style;
        f.BorderColor[size_t(side)] = rgb;
    });
}

void TXlsxCrtCellMethod::SetDiagonal(int bit, int line, int color)
{
    const uint8_t style = uint8_t(ShiftedLine(line));
    const int32_t rgb = XlsPaletteRgb(color);
    Format([&](TXlsCellFormat &f, int, int) {
        f.DiagType = style ? uint8_t(f.DiagType | bit) : uint8_t(f.DiagType & ~bit);
        if (style) {
            f.DiagStyle = style;
            f.DiagColor = rgb;
        }
    });
}

void TXlsxCrtCellMethod::SetBox(int, int line, int color)
{
    for (int side = 0; side < 4; ++side)
        SetSide(side, line, color, true);
}

void TXlsxCrtCellMethod::SetMerge(bool merge)
{
    std::vector<TGridRect> &merges = Sheet().Merges;
    const TGridRect r = m_rect;
    const auto overlaps = [&](const TGridRect &m) {
        return m.Left <= r.Right && r.Left <= m.Right && m.Top <= r.Bottom && r.Top <= m.Bottom;
    };
    // A merge replaces those it overlaps; the spreadsheet refuses overlapping merges.
    merges.erase(std::remove_if(merges.begin(), merges.end(), overlaps), merges.end());
    if (merge && (r.Right > r.Left || r.Bottom > r.Top))
        merges.push_back(r);
}

void TXlsxCrtCellMethod::SetPageBreak(int code)
{
    TXlsModelSheet &s = Sheet();
    if (code == 1) {
        s.RowBreaks.insert(m_rect.Top);
        s.ColBreaks.insert(m_rect.Left);
    } else {
        s.RowBreaks.erase(m_rect.Top);
        s.ColBreaks.erase(m_rect.Left);
    }
}

void TXlsxCrtCellMethod::SetValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDate:
        SetText(value.toDate().toString(QStringLiteral("yyyy/MM/dd")));
        return;
    case QMetaType::QDateTime:
        SetText(value.toDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss")));
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        SetDouble(value.toDouble());
        return;
    default:
        SetText(value.isValid() ? value.toString() : QString());
    }
}

QVariant TXlsxCrtCellMethod::GetValue()
{
    const TXlsModelCell *cell = Sheet().FindCell(m_rect.Top, m_rect.Left);
    if (!cell)
        return QVariant();
    switch (cell->Kind) {
    case TXlsModelCell::cNumber:
        return cell->Number;
    case TXlsModelCell::cText:
        return cell->Text.isEmpty() ? QVariant() : QVariant(cell->Text);
    case TXlsModelCell::cFormula: {
        bool ok = false;
        const double v = cell->Value.toDouble(&ok);
        return ok ? QVariant(v) : cell->Value.isEmpty() ? QVariant() : QVariant(cell->Value);
    }
    default:
        return QVariant();
    }
}

void TXlsxCrtCellMethod::SetText(const QString &text)
{
    const QString value = NormalizeToLF(text);
    if (value.size() > kXlsxMaxText)
        throw EXlsxBookError(XlsxBookErrorText(
            Owner()->Info()->FileName, QStringLiteral("セル %1 の文字列が %2 文字を超えています。")
                                           .arg(XlsCellRef(m_rect.Left, m_rect.Top))
                                           .arg(kXlsxMaxText)));
    TXlsModelSheet &s = Sheet();
    for (int row = m_rect.Top; row <= m_rect.Bottom; ++row)
        for (int col = m_rect.Left; col <= m_rect.Right; ++col) {
            TXlsModelCell &cell = s.Cell(row, col);
            cell.Kind = value.isEmpty() ? TXlsModelCell::cEmpty : TXlsModelCell::cText;
            cell.Text = value;
            cell.Value.clear();
        }
}

QString TXlsxCrtCellMethod::GetText()
{
    const TXlsModelCell *cell = Sheet().FindCell(m_rect.Top, m_rect.Left);
    if (!cell)
        return QString();
    switch (cell->Kind) {
    case TXlsModelCell::cNumber:
        return NumberText(cell->Number);
    case TXlsModelCell::cText:
        return cell->Text;
    case TXlsModelCell::cFormula:
        return cell->Value;
    default:
        return QString();
    }
}

void TXlsxCrtCellMethod::SetDouble(Extended value)
{
    TXlsModelSheet &s = Sheet();
    for (int row = m_rect.Top; row <= m_rect.Bottom; ++row)
        for (int col = m_rect.Left; col <= m_rect.Right; ++col) {
            TXlsModelCell &cell = s.Cell(row, col);
            cell.Kind = TXlsModelCell::cNumber;
            cell.Number = double(value);
            cell.Text.clear();
            cell.Value.clear();
        }
}

Extended TXlsxCrtCellMethod::GetDouble()
{
    const TXlsModelCell *cell = Sheet().FindCell(m_rect.Top, m_rect.Left);
    if (!cell)
        return 0;
    if (cell->Kind == TXlsModelCell::cNumber)
        return cell->Number;
    return StrToFloatSafe(cell->Kind == TXlsModelCell::cFormula ? cell->Value : cell->Text);
}

void TXlsxCrtCellMethod::SetFormula(const QString &formula, const QString &valueText)
{
    if (formula.isEmpty())
        return;
    TXlsModelSheet &s = Sheet();
    for (int row = m_rect.Top; row <= m_rect.Bottom; ++row)
        for (int col = m_rect.Left; col <= m_rect.Right; ++col) {
            TXlsModelCell &cell = s.Cell(row, col);
            cell.Kind = TXlsModelCell::cFormula;
            cell.Text = formula;
            cell.Value = valueText;
        }
}

void TXlsxCrtCellMethod::SetAddInFormula(const QString &, const QString &formula,
                                         const QString &valueText)
{
    if (static_cast<TXlsxCrtBook *>(Owner()->Book())->Suppressed())
        return;
    SetFormula(formula, valueText);
}

// ---- cell

TXlsxCrtCell::TXlsxCrtCell(TXlsxCrtSheet *sheets)
    : TXlsCell(sheets)
{
    SetMethod(std::make_unique<TXlsxCrtCellMethod>(this));
}

TXlsCellMethod *TXlsxCrtCell::RangeByRef(const QString &ref)
{
    Method()->SetRef(ref);
    return Method();
}

TXlsCellMethod *TXlsxCrtCell::Cells(int col, int row)
{
    CheckCellRef(col, row);
    Method()->SetPos(col - 1, row - 1, -1, -1);
    return Method();
}

TXlsCellMethod *TXlsxCrtCell::Range(int left, int top, int right, int bottom)
{
    CheckCellRef(left, top);
    if (right < -1 || bottom < -1)
        throw EXlsBookError(QString::fromUtf16(kCellRefError));
    Method()->SetPos(left - 1, top - 1, right >= 1 ? right - 1 : -1, bottom >= 1 ? bottom - 1 : -1);
    return Method();
}

// ---- sheet list

TXlsxCrtSheet::TXlsxCrtSheet(TXlsxCrtBook *book, TXlsxBookInfo *info)
    : TXlsSheet(book)
    , m_info(info)
{
    SetMethod(std::make_unique<TXlsxCrtSheetMethod>(this));
    SetCells(std::make_unique<TXlsxCrtCell>(this));
}

TXlsxCrtSheet::~TXlsxCrtSheet() = default;

TXlsxSheetInfo *TXlsxCrtSheet::SheetAt(int index) const
{
    return index >= 0 && index < Count() ? static_cast<TXlsxSheetInfo *>(GetItem(index)) : nullptr;
}

TXlsSheetInfo *TXlsxCrtSheet::GetSheetInfo(int index)
{
    return SheetAt(index);
}

int TXlsxCrtSheet::AddSheetInfo()
{
    return Add(std::make_unique<TXlsxSheetInfo>());
}

TXlsSheetMethod *TXlsxCrtSheet::SelectSheet(const QString &name)
{
    const int index = IndexOfSheet(name);
    m_lastSelected = index;
    Method()->ActivateSheet(index);
    return Method();
}

bool TXlsxCrtSheet::AddSheet(const QString &name, int)
{
    if (IndexOfSheet(name) >= 0)
        return false;
    if (Count() >= kMaxSheets)
        throw EXlsBookError(QStringLiteral("シート数が限界を超えました。"));
    auto sheet = std::make_unique<TXlsModelSheet>();
    TXlsxSheetInfo *info = SheetAt(AddSheetInfo());
    info->Name = name;
    info->Sheet = sheet.get();
    m_info->Model->Sheets.push_back(std::move(sheet));
    Method()->ActivateSheet(Count() - 1);
    Method()->SetName(name);
    return true;
}

int TXlsxCrtSheet::GetSheetCount()
{
    return int(m_info->Model->Sheets.size());
}

void TXlsxCrtSheet::LoadSheetNames()
{
    Clear();
    for (const auto &sheet : m_info->Model->Sheets) {
        TXlsxSheetInfo *info = SheetAt(AddSheetInfo());
        info->Name = sheet->Name;
        info->Sheet = sheet.get();
    }
    m_current = m_lastSelected = -1;
}

int TXlsxCrtSheet::DeleteSheet(const QString &name)
{
    const int index = IndexOfSheet(name);
    if (index < 0)
        return -1;
    TXlsModelSheet *sheet = SheetAt(index)->Sheet;
    Delete(index);
    auto &sheets = m_info->Model->Sheets;
    sheets.erase(std::remove_if(sheets.begin(), sheets.end(),
                                [&](const auto &s) { return s.get() == sheet; }),
                 sheets.end());
    if (m_current >= Count())
        m_current = -1;
    return index;
}

int TXlsxCrtSheet::IndexOfSheet(const QString &name)
{
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->Name == name)
            return i;
    return -1;
}

QString TXlsxCrtSheet::SheetNameAt(int index)
{
    const TXlsxSheetInfo *info = SheetAt(index);
    return info ? info->Name : QString();
}

int TXlsxCrtSheet::GetUsedRange(int &col, int &row, int)
{
    const TXlsxSheetInfo *info = CurrentSheet();
    const auto [c, r] = info && info->Sheet ? info->Sheet->UsedRange() : std::pair{0, 0};
    col = c;
    row = r;
    return c > 0 ? 1 : 0;
}

TGridRect TXlsxCrtSheet::GetPrintArea()
{
    const TXlsxSheetInfo *info = CurrentSheet();
    return info && info->Sheet ? info->Sheet->PrintArea : TGridRect{0, 0, 0, 0};
}

// ---- book

TXlsxCrtBook::TXlsxCrtBook(QObject *owner)
    : TXlsBook(owner)
{
    SetMethod(std::make_unique<TXlsxCrtBookMethod>(this));
    SwapWriteSuppressed(GetKind(), false);
}

TXlsxCrtBook::~TXlsxCrtBook()
{
    Clear();
}

TXlsxBookInfo *TXlsxCrtBook::BookAt(int index) const
{
    return index >= 0 && index < Count() ? static_cast<TXlsxBookInfo *>(GetItem(index)) : nullptr;
}

TXlsBookInfo *TXlsxCrtBook::GetBookInfo(int index)
{
    return BookAt(index);
}

int TXlsxCrtBook::AddBookInfo()
{
    auto info = std::make_unique<TXlsxBookInfo>();
    info->Model = std::make_unique<TXlsModelBook>();
    info->Sheets = std::make_unique<TXlsxCrtSheet>(this, info.get());
    return Add(std::move(info));
}

TXlsBookMethod *TXlsxCrtBook::SelectBook(const QString &fileName)
{
    const int index = IndexOfBook(fileName);
    m_lastSelected = index;
    if (index < 0 || !Method()->SelectBook(index))
        throw EXlsBookError(QString::fromUtf16(kBookSelectError));
    return Method();
}

TXlsSheet *TXlsxCrtBook::GetSheets()
{
    TXlsxBookInfo *info = BookAt(m_current);
    return info ? info->Sheets.get() : nullptr;
}

int TXlsxCrtBook::IndexOfBook(const QString &fileName)
{
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->FileName == fileName)
            return i;
    return -1;
}

bool TXlsxCrtBook::SetWriteSuppressed(bool value)
{
    return SwapWriteSuppressed(GetKind(), value);
}

int TXlsxCrtBook::CreateBook(const QString &fileName, int version, int)
{
    int index = IndexOfBook(fileName);
    if (index >= 0 && BookAt(index)->Open)
        return index;
    if (index < 0)
        index = AddBookInfo();
    TXlsxBookInfo *info = BookAt(index);
    info->Sheets->Clear();
    info->Model = std::make_unique<TXlsModelBook>();
    info->Open = 1;
    info->Version = version;
    info->FileName = fileName;
    info->ReadOnly = 0;
    info->Foreign = false;
    return index;
}

int TXlsxCrtBook::LoadBook(const QString &fileName, const QString &key, bool readOnly)
{
    int index = IndexOfBook(key);
    if (index >= 0 && BookAt(index)->Open)
        return index;
    auto model = std::make_unique<TXlsModelBook>();
    try {
        const QStringList names = ReadBookSheetNames(fileName);
        for (int i = 0; i < names.size(); ++i) {
            auto sheet = std::make_unique<TXlsModelSheet>();
            sheet->Name = names[i];
            const TImportTable table = ReadBookSheet(fileName, i);
            for (size_t r = 0; r < table.Rows.size(); ++r)
                for (int c = 0; c < table.Rows[r].size(); ++c)
                    if (!table.Rows[r][c].isEmpty()) {
                        TXlsModelCell &cell = sheet->Cell(int(r) + 1, c + 1);
                        cell.Kind = TXlsModelCell::cText;
                        cell.Text = table.Rows[r][c];
                    }
            model->Sheets.push_back(std::move(sheet));
        }
    } catch (const EZQError &e) {
        m_errorNo = 1;
        m_errorMessage = e.Message();
        return -1;
    }
    if (index < 0)
        index = AddBookInfo();
    TXlsxBookInfo *info = BookAt(index);
    info->Sheets->Clear();
    info->Model = std::move(model);
    info->Open = 1;
    info->Version = 2007;
    info->FileName = key;
    info->ReadOnly = readOnly ? 1 : 0;
    info->Foreign = true;
    return index;
}

int TXlsxCrtBook::ReadBook(const QString &fileName)
{
    return LoadBook(fileName, fileName, true);
}

int TXlsxCrtBook::OpenBook(const QString &fileName, const QString &saveName)
{
    return LoadBook(fileName, saveName, false);
}

int TXlsxCrtBook::CloseBook(const QString &fileName, bool save)
{
    const int index = IndexOfBook(fileName);
    if (index < 0)
        return -1;
    TXlsxBookInfo *info = BookAt(index);
    if (!Method()->SelectBook(index) || !info->Open)
        return index;
    if (save) {
        // Closing is often the last act of a job and runs from clean-up code, so a failure is
        // answered with -1 and its message kept for GetErrorMessage; the book stays open.
        // A book another program made holds more than the model keeps: writing it back would
        // lose its formats, formulas and pictures without a word.
        if (info->Foreign) {
            m_errorNo = 2;
            m_errorMessage = XlsxBookErrorText(
                info->FileName,
                QStringLiteral("他のプログラムで作られたブックです。書式や図を失わないよう、"
                               "このブックには書き込みません。"));
            return -1;
        }
        try {
            info->Model->Save(info->FileName);
        } catch (const EZQError &e) {
            m_errorNo = 1;
            m_errorMessage = e.Message();
            return -1;
        }
    }
    Delete(index);
    if (m_current >= Count())
        m_current = -1;
    return index;
}

int TXlsxCrtBook::CloseAllBooks(bool save)
{
    QStringList names;
    for (int i = 0; i < Count(); ++i)
        names << GetItem(i)->FileName;
    int answer = 0;
    for (qsizetype i = names.size() - 1; i >= 0; --i)
        if (CloseBook(names[i], save) < 0)
            answer = -1;
    return answer;
}

int TXlsxCrtBook::SaveBook(const QString &fileName)
{
    return IndexOfBook(fileName);
}

} // namespace zq
