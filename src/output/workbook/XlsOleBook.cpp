/*
 * Carries out automation-style workbook calls on an in-memory workbook model and writes that model
 * out as a file. The book makes a record holding a model and a sheet list; the sheet list installs
 * the sheet method and the cell object, which installs the cell method, and both methods change
 * the model sheet directly. Pictures are appended first, then sized or moved as the last one in
 * the sheet's list. Inserting rows or columns also shifts the positions stored beside the cells,
 * so a new positional field needs a line there too.
 */
#include "output/workbook/XlsOleBook.h"

#include "controls/OleContent.h"
#include "foundation/ObjectBytes.h"
#include "output/workbook/XlsCrtBook.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QRectF>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <optional>
#include <type_traits>

namespace zq {

namespace {

// What the spreadsheet answers for a column or row it was never told about.
constexpr double kDefaultColumnWidth = 8.43;
constexpr double kDefaultRowHeight = 15;
// Where a picture lands before it is moved: 100 points from the sheet's corner.
constexpr double kPictureOrigin = 100;

// 72 points give 96 pixels and 100 give about 133.3; the result is not rounded.
double PointsToPixels(double points)
{
    return points * 96.0 / 72.0;
}

// Moves every key from At on by Count.
template <typename Map> void ShiftKeys(Map &map, int at, int count)
{
    // The keys go into a new map because a key cannot be changed in place and a moved key could
    // land on one still waiting to move. With At 4 and Count 2, keys 3, 4 and 6 become 3, 6 and 8.
    Map shifted;
    for (auto it = map.begin(); it != map.end(); ++it) {
        auto item = *it;
        if constexpr (std::is_same_v<typename Map::key_type, typename Map::value_type>) {
            shifted.insert(item >= at ? item + count : item);
        } else {
            shifted.emplace(item.first >= at ? item.first + count : item.first, item.second);
        }
    }
    map = std::move(shifted);
}

// Moves a span that starts at or after At as a whole and stretches one that At falls inside. Two
// rows inserted at 5 turn 3 to 6 into 3 to 8 and 5 to 6 into 7 to 8, while 1 to 4 stays.
void ShiftSpan(int &first, int &last, int at, int count)
{
    if (first >= at)
        first += count;
    if (last >= at)
        last += count;
}

// The cells with character styles moved with their rows (or columns).
template <typename Map> void ShiftRunCells(Map &map, int at, int count, bool rows)
{
    // The key is the pair of row and column, constant inside the map, so each entry is rebuilt
    // under its new key with its runs moved over.
    Map shifted;
    for (auto &[cell, runs] : map) {
        auto [row, col] = cell;
        (rows ? row : col) += (rows ? row : col) >= at ? count : 0;
        shifted.emplace(std::pair{row, col}, std::move(runs));
    }
    map = std::move(shifted);
}

} // namespace

// ---- sheet method

TXlsOleSheetMethod::TXlsOleSheetMethod(TXlsOleSheet *sheets)
    : TXlsxCrtSheetMethod(sheets)
{
}

// A column without a stored width reads as the default and is not added to the map, so asking
// leaves the sheet unchanged.
Extended TXlsOleSheetMethod::GetColumnWidth(int col)
{
    const auto &widths = Current().ColWidths;
    const auto it = widths.find(col);
    return it == widths.end() ? kDefaultColumnWidth : it->second;
}

Extended TXlsOleSheetMethod::GetRowHeight(int row)
{
    const auto &heights = Current().RowHeights;
    const auto it = heights.find(row);
    return it == heights.end() ? kDefaultRowHeight : it->second;
}

// The size is taken as pixels, while the origin is converted from points. The name comes from the
// number of pictures already there, so the first is 図 1. The bytes are stored as given; the
// callers see to it that they are PNG or JPEG.
QString TXlsOleSheetMethod::AddPictureData(const QByteArray &data, const QSize &size)
{
    TXlsModelSheet &sheet = Current();
    TXlsPicture picture;
    picture.Data = data;
    picture.Name = QStringLiteral("図 %1").arg(sheet.Pictures.size() + 1);
    picture.X = PointsToPixels(kPictureOrigin);
    picture.Y = PointsToPixels(kPictureOrigin);
    picture.Width = size.width();
    picture.Height = size.height();
    sheet.Pictures.push_back(picture);
    return picture.Name;
}

void TXlsOleSheetMethod::AddPicture(const QString &fileName)
{
    QImageReader reader(fileName);
    const QByteArray format = reader.format();
    QImage image = reader.read();
    if (image.isNull())
        throw EXlsBookError(QStringLiteral("図 %1 を読み込めません。").arg(fileName));
    QByteArray data;
    // PNG and JPEG files are taken byte for byte, so a photograph is not compressed a second time;
    // the decoded image then serves only for its size.
    if (format == "png" || format == "jpeg") {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            throw EXlsBookError(QStringLiteral("図 %1 を読み込めません。").arg(fileName));
        data = file.readAll();
    } else {
        // The book takes PNG and JPEG only.
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    AddPictureData(data, image.size());
}

// Null on a sheet without pictures, which makes the size and position setters do nothing. The
// pointer leads into the sheet's list, so it is fetched anew for each change and not kept.
TXlsPicture *TXlsOleSheetMethod::LastPicture()
{
    auto &pictures = Current().Pictures;
    return pictures.empty() ? nullptr : &pictures.back();
}

void TXlsOleSheetMethod::SetObjectWidth(double value)
{
    if (TXlsPicture *p = LastPicture(); p && value > 0)
        p->Width = PointsToPixels(value);
}

void TXlsOleSheetMethod::SetObjectHeight(double value)
{
    if (TXlsPicture *p = LastPicture(); p && value > 0)
        p->Height = PointsToPixels(value);
}

// Unlike a size, a position of zero is taken, and a negative one is pulled back to the sheet's
// edge.
void TXlsOleSheetMethod::SetObjectTop(double value)
{
    if (TXlsPicture *p = LastPicture())
        p->Y = std::max(0.0, PointsToPixels(value));
}

void TXlsOleSheetMethod::SetObjectLeft(double value)
{
    if (TXlsPicture *p = LastPicture())
        p->X = std::max(0.0, PointsToPixels(value));
}

TXlsShapes *TXlsOleSheetMethod::Shapes()
{
    return &Current().Shapes;
}

// The picture is stored at the default origin and then moved to the rectangle, which works because
// it is by then the last in the list. The sheet gains nothing when the container is empty, the
// rectangle has no area or drawing throws an EZQError.
QString TXlsOleSheetMethod::PlaceObject(TObjectContainer &container, const QRect &rect)
{
    const int kind = container.GetContentKind();
    if (kind == 0 || rect.width() <= 0 || rect.height() <= 0)
        return QString();
    QImage image;
    try {
        TOLEContent content;
        content.LoadFromStreamEx(container.SaveToStreamEx(false), kind);
        // Drawn at three times the grid's pixels, so that the printed picture stays sharp.
        image = QImage(rect.size() * 3, QImage::Format_ARGB32);
        // A new QImage holds undefined pixels, so it is filled before drawing. A rectangle of 100
        // by 40 gives an image of 300 by 120.
        image.fill(Qt::white);
        // The painter lives only in this block, so it has finished with the image before the save
        // below.
        QPainter painter(&image);
        content.Draw(painter, image.rect());
    } catch (const EZQError &) {
        return QString();
    }
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // The stored size is the rectangle's and not the tripled image's, so the extra pixels add
    // detail without enlarging the picture.
    const QString name = AddPictureData(data, rect.size());
    TXlsPicture *p = LastPicture();
    p->X = rect.left();
    p->Y = rect.top();
    return name;
}

// ---- cell method

TXlsOleCellMethod::TXlsOleCellMethod(TXlsOleCell *cell)
    : TXlsxCrtCellMethod(cell)
{
}

// Left and top are the sums of what lies before the range: for B3 the width of column 1 and the
// heights of rows 1 and 2. Without a valid first cell the answer is an invalid QVariant.
QVariant TXlsOleCellMethod::GetRangeObject()
{
    const TGridRect r = Bounds();
    if (r.Left < 1 || r.Top < 1)
        return QVariant();
    const TXlsModelSheet &sheet = Sheet();
    const auto columns = [&](int from, int to) {
        double sum = 0;
        for (int c = from; c < to; ++c)
            sum += XlsColumnPoints(sheet, c);
        return sum;
    };
    const auto rows = [&](int from, int to) {
        double sum = 0;
        for (int row = from; row < to; ++row)
            sum += XlsRowPoints(sheet, row);
        return sum;
    };
    return QRectF(columns(1, r.Left), rows(1, r.Top), columns(r.Left, r.Right + 1),
                  rows(r.Top, r.Bottom + 1));
}

void TXlsOleCellMethod::SetHAlign(int align)
{
    // General, left, centre, right, fill, justify, centre across the selection, distributed.
    static const int ole[] = {1, -4131, -4108, -4152, 5, -4130, 7, -4117};
    // The place in the table is added to 20, so centre, -4108 at index 2, becomes 22. A code that
    // is not in the table reaches the base method unchanged.
    for (int i = 0; i < 8; ++i)
        if (align == ole[i]) {
            TXlsxCrtCellMethod::SetHAlign(20 + i);
            return;
        }
    TXlsxCrtCellMethod::SetHAlign(align);
}

void TXlsOleCellMethod::SetVAlign(int align)
{
    // Top, centre, bottom, justify, distributed: the file method counts from the code of top.
    static const int ole[] = {-4160, -4108, -4107, -4130, -4117};
    // Centre, at index 1, becomes -4160 + 1 = -4159. Unlike in SetHAlign, a code that is not in
    // the table is dropped and the cells keep their alignment.
    for (int i = 0; i < 5; ++i)
        if (align == ole[i]) {
            TXlsxCrtCellMethod::SetVAlign(ole[0] + i);
            return;
        }
}

void TXlsOleCellMethod::SetColumnsHidden(bool hidden)
{
    auto &cols = Sheet().HiddenCols;
    // Hiding a column twice or showing a visible one changes nothing, as the columns are kept in a
    // set. The casts to void give both arms one type, since insert and erase return different
    // ones.
    for (int c = Bounds().Left; c <= Bounds().Right; ++c)
        hidden ? void(cols.insert(c)) : void(cols.erase(c));
}

bool TXlsOleCellMethod::GetColumnsHidden()
{
    return Sheet().HiddenCols.count(Bounds().Left) > 0;
}

void TXlsOleCellMethod::SetRowsHidden(bool hidden)
{
    auto &rows = Sheet().HiddenRows;
    for (int r = Bounds().Top; r <= Bounds().Bottom; ++r)
        hidden ? void(rows.insert(r)) : void(rows.erase(r));
}

bool TXlsOleCellMethod::GetRowsHidden()
{
    return Sheet().HiddenRows.count(Bounds().Top) > 0;
}

void TXlsOleCellMethod::InsertRows()
{
    TXlsModelSheet &s = Sheet();
    const int at = Bounds().Top, count = Bounds().Bottom - Bounds().Top + 1;
    // Rows counts from 0 and At from 1. An insertion beyond the last stored row needs no empty
    // rows, only the shifts below.
    if (at - 1 < int(s.Rows.size()))
        s.Rows.insert(s.Rows.begin() + (at - 1), size_t(count), {});
    ShiftKeys(s.RowHeights, at, count);
    ShiftKeys(s.HiddenRows, at, count);
    ShiftKeys(s.RowBreaks, at, count);
    for (TGridRect &m : s.Merges) {
        ShiftSpan(m.Top, m.Bottom, at, count);
        // MergeRows must not fall below the row span of a merge, and an insertion inside one has
        // just stretched it.
        s.MergeRows = std::max(s.MergeRows, m.Bottom - m.Top);
    }
    for (auto &rule : s.Validations)
        ShiftSpan(rule.first.Top, rule.first.Bottom, at, count);
    for (auto &rule : s.Conditions)
        ShiftSpan(rule.first.Top, rule.first.Bottom, at, count);
    ShiftSpan(s.Selection.Top, s.Selection.Bottom, at, count);
    ShiftRunCells(s.TextRuns, at, count, true);
    ShiftSpan(s.PrintArea.Top, s.PrintArea.Bottom, at, count);
    // A print area of whole columns ends at the sheet's last row still.
    s.PrintArea.Bottom = std::min(s.PrintArea.Bottom, Owner()->FileBook()->Limits().Rows);
    // A picture's row counts from 0, so one with Row 4 moves for an insertion at row 5 or before
    // it.
    for (TXlsPicture &p : s.Pictures)
        if (p.Row + 1 >= at)
            p.Row += count;
}

void TXlsOleCellMethod::InsertColumns()
{
    TXlsModelSheet &s = Sheet();
    const int at = Bounds().Left, count = Bounds().Right - Bounds().Left + 1;
    // The rows have lengths of their own, so only those that reach the insertion point get empty
    // cells; in a shorter row there is nothing to push aside.
    for (auto &row : s.Rows)
        if (at - 1 < int(row.size()))
            row.insert(row.begin() + (at - 1), size_t(count), TXlsModelCell{});
    ShiftKeys(s.ColWidths, at, count);
    ShiftKeys(s.HiddenCols, at, count);
    ShiftKeys(s.ColBreaks, at, count);
    for (TGridRect &m : s.Merges)
        ShiftSpan(m.Left, m.Right, at, count);
    for (auto &rule : s.Validations)
        ShiftSpan(rule.first.Left, rule.first.Right, at, count);
    for (auto &rule : s.Conditions)
        ShiftSpan(rule.first.Left, rule.first.Right, at, count);
    ShiftSpan(s.Selection.Left, s.Selection.Right, at, count);
    ShiftRunCells(s.TextRuns, at, count, false);
    ShiftSpan(s.PrintArea.Left, s.PrintArea.Right, at, count);
    for (TXlsPicture &p : s.Pictures)
        if (p.Col + 1 >= at)
            p.Col += count;
}

// Reads the range's first cell only; a cell the model does not hold has no border. Weights fold
// together, so the codes 3 and 8 both answer 3.
int TXlsOleCellMethod::SideStyle(int side)
{
    const TXlsModelCell *cell = Sheet().FindCell(Bounds().Top, Bounds().Left);
    if (!cell)
        return 0;
    // The spreadsheet answers a line style without its weight.
    switch (Model().Format(cell->Format).Border[size_t(side)]) {
    case 1:
    case 2:
    case 5:
    case 7:
        return 1;
    case 3:
    case 8:
        return 3;
    case 4:
        return 4;
    case 6:
        return 6;
    case 9:
    case 10:
        return 9;
    case 11:
    case 12:
        return 11;
    case 13:
        return 13;
    default:
        return 0;
    }
}

// ---- cells and sheets

TXlsOleCell::TXlsOleCell(TXlsOleSheet *sheets)
    : TXlsxCrtCell(sheets)
{
    SetMethod(std::make_unique<TXlsOleCellMethod>(this));
}

TXlsOleSheet::TXlsOleSheet(TXlsOleBook *book, TXlsxBookInfo *info)
    : TXlsxCrtSheet(book, info)
{
    SetMethod(std::make_unique<TXlsOleSheetMethod>(this));
    SetCells(std::make_unique<TXlsOleCell>(this));
}

TGridRect TXlsOleSheet::GetPrintArea()
{
    const TGridRect area = TXlsxCrtSheet::GetPrintArea();
    if (area.Left >= 1 && area.Top >= 1)
        return area;
    int col = 0, row = 0;
    GetUsedRange(col, row, 0);
    return {1, 1, col, row};
}

// ---- book

TXlsOleBook::TXlsOleBook(QObject *owner)
    : TXlsFileBook(owner, xkAuto)
{
}

const TXlsFileLimits &TXlsOleBook::Limits() const
{
    static const TXlsFileLimits limits{kXlsxMaxRows, kXlsxMaxCols, kXlsxMaxText};
    return limits;
}

void TXlsOleBook::WriteFile(const TXlsModelBook &model, const QString &fileName)
{
    // The program saves in the format of the name it was given.
    if (QFileInfo(fileName).suffix().compare(u"xls", Qt::CaseInsensitive) == 0)
        WriteBiffFile(model, fileName, ValueCellObserver());
    else
        model.Save(fileName);
}

int TXlsOleBook::GetExcelVersion()
{
    return 2016;
}

// The sheet list is given a pointer to the record. Moving the unique_ptr into Add leaves the
// record itself where it is, so that pointer stays good.
int TXlsOleBook::AddBookInfo()
{
    auto info = std::make_unique<TXlsFileBookInfo>();
    info->Model = std::make_unique<TXlsModelBook>();
    info->Sheets = std::make_unique<TXlsOleSheet>(this, info.get());
    return Add(std::move(info));
}

namespace {

// The object stream of a container holding an embedded object; empty otherwise.
QByteArray ContainerObject(TObjectContainer &container, QString &name)
{
    // Other kinds of content leave the name untouched. For an object the name is set even when its
    // document comes back empty, so that the error can still tell which object it was.
    if (container.GetContentKind() != 1)
        return QByteArray();
    TOLEContent content;
    content.LoadFromStreamEx(container.SaveToStreamEx(false), 1);
    name = content.GetOleClassName();
    return content.HasObject() ? content.ObjectInfo().Document : QByteArray();
}

// Has to arrive at the name OpenContainerBook gave the book, since CloseContainerBook finds it by
// that name alone; hence the same fallback text.
QString ContainerBookName(TObjectContainer &container)
{
    QString name;
    try {
        ContainerObject(container, name);
    } catch (const EZQError &) {
        name.clear();
    }
    return name.isEmpty() ? QStringLiteral("不明なオブジェクト") : name;
}

} // namespace

int TXlsOleBook::OpenContainerBook(TObjectContainer &container)
{
    QString name;
    QByteArray document;
    try {
        document = ContainerObject(container, name);
    } catch (const EZQError &) {
        document.clear();
    }
    if (name.isEmpty())
        name = QStringLiteral("不明なオブジェクト");
    // The reader takes files: the package goes through a private temporary folder.
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("book.xlsx"));
    QFile out(file);
    // The tests run in this order, so an empty document creates no file, and a write that falls
    // short counts as a failure.
    if (document.isEmpty() || !folder.isValid() || !out.open(QIODevice::WriteOnly) ||
        out.write(document) != document.size()) {
        SetError(
            1, XlsFileErrorText(name, QStringLiteral("ブックを持つオブジェクトではありません。")));
        return -1;
    }
    // Closing puts the buffered bytes on disk before LoadBook opens the file by name. The folder
    // is deleted when this function returns, so the book cannot go back to that file later.
    out.close();
    return LoadBook(file, name, true);
}

int TXlsOleBook::CloseContainerBook(TObjectContainer &container)
{
    // The book was read from the container as another program wrote it: the model does not
    // hold all of it, so nothing is written back and the container keeps its workbook.
    const QString name = ContainerBookName(container);
    // Looked up before closing, so the answer is the place the book had.
    const int index = IndexOfBook(name);
    if (index >= 0)
        CloseBook(name, false);
    return index;
}

} // namespace zq
