/*
 * Keeps a book's sheets, its colour palette and its observers in step. The constructor ties the
 * formula engine to the book through a resolver and a cell source. Adding, clearing or switching
 * sheets goes through Notify, so views learn of a new sheet before it becomes current and of a
 * removed one while its pointer is still valid. The block clipboard is a sheet outside the list,
 * created without a book, and is searched alongside the others for references.
 */
#include "Book.h"

#include <algorithm>

namespace zq {

namespace {
// The 56 default colours, written #RRGGBB.
constexpr uint32_t kDefaultPalette[TColorPalette::Count] = {
    0x000000, 0x9A3300, 0x003300, 0x003300, 0x003366, 0x000080, 0x333399, 0x333333,
    0x800000, 0xFF6600, 0x808000, 0x008000, 0x008080, 0x0000FF, 0x666699, 0x808080,
    0xFF0000, 0xFF9900, 0x99CC00, 0x339966, 0x33CCCC, 0x3366FF, 0x800080, 0x969696,
    0xFF00FF, 0xFFCC00, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x00CCFF, 0x993366, 0xC0C0C0,
    0xFF99CC, 0xFFCC99, 0xFFFF99, 0xCCFFCC, 0xCCFFFF, 0x99CCFF, 0xCC99FF, 0xFFFFFF,
    0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
    0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
};
} // namespace

int32_t PaletteColorFromRgb(uint32_t rgb)
{
    const uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    // Red and blue trade places: 0xFF6600 splits into FF, 66 and 00 and is stored as 0x0066FF.
    return int32_t(r | (g << 8) | (b << 16));
}

void TColorPalette::Reset()
{
    // Custom names are wiped together with the colours.
    for (int i = 0; i < Count; ++i)
        m_entries[size_t(i)] = {PaletteColorFromRgb(kDefaultPalette[i]), QString()};
}

int32_t TColorPalette::GetColor(int index) const
{
    // Indexes outside 0 to 55 read as WindowColor here, while SetColor ignores them.
    return index >= 0 && index < Count ? m_entries[size_t(index)].Color : WindowColor;
}

void TColorPalette::SetColor(int index, int32_t color)
{
    if (index >= 0 && index < Count)
        m_entries[size_t(index)].Color = color;
}

QString TColorPalette::GetName(int index) const
{
    return index >= 0 && index < Count ? m_entries[size_t(index)].Name : QString();
}

void TColorPalette::SetName(int index, const QString &name)
{
    if (index >= 0 && index < Count)
        m_entries[size_t(index)].Name = name;
}

TBook::TBook()
    : m_engine(std::make_unique<TRPXls>())
    , m_sheetEngine(std::make_unique<TRPZQ>())
    , m_clipboard(std::make_unique<TSheet>(nullptr))
{
    // The lambda holds this book's address, which stays valid because the book can't be copied.
    m_engine->SetResolver([this](TRPItem &token) { ResolveReference(token); });
    m_engine->SetCellSource(&m_source);
}

TBook::~TBook()
{
    Clear();
    m_clipboard.reset();
}

void TBook::Clear()
{
    // Remembered up front so that clearing an already empty book, as the destructor may do,
    // announces nothing.
    const bool hadCurrent = m_current != nullptr;
    // Each sheet cuts the references other sheets hold to its cells before it goes.
    while (!m_sheets.empty()) {
        Notify({TSheetChangeKind::SheetRemoved, m_sheets.back().get()});
        // The editor's row and column records go back to it, as a cleared sheet's do.
        m_sheets.back()->ReleaseRecords();
        m_sheets.pop_back();
    }
    m_current = nullptr;
    if (hadCurrent)
        Notify({TSheetChangeKind::CurrentSheet, nullptr});
    // Cells left only in the block clipboard are never evaluated.
    m_shapes.clear();
}

void TBook::SetCurrentSheet(TSheet *sheet)
{
    if (sheet == m_current)
        return;
    m_current = sheet;
    Notify({TSheetChangeKind::CurrentSheet, sheet});
}

void TBook::AddObserver(ISheetObserver *observer)
{
    // Null and repeated registrations are ignored, so an observer hears each change once.
    if (observer &&
        std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void TBook::RemoveObserver(ISheetObserver *observer)
{
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer),
                      m_observers.end());
}

void TBook::Notify(const TSheetChange &change)
{
    // A copy, so an observer may remove itself while it is told.
    const std::vector<ISheetObserver *> observers = m_observers;
    for (ISheetObserver *observer : observers)
        observer->SheetChanged(change);
}

int TBook::AddSheet(const QString &name)
{
    // Names aren't checked for duplicates; the returned index is that of the last sheet.
    m_sheets.push_back(std::make_unique<TSheet>(this, name));
    Notify({TSheetChangeKind::SheetAdded, m_sheets.back().get()});
    SetCurrentSheet(m_sheets.back().get());
    return int(m_sheets.size()) - 1;
}

TSheet *TBook::GetSheet(int index) const
{
    return index >= 0 && index < int(m_sheets.size()) ? m_sheets[size_t(index)].get() : nullptr;
}

TSheet *TBook::FindSheet(const QString &name) const
{
    // Searching backwards makes the most recently added sheet win when names repeat.
    for (auto it = m_sheets.rbegin(); it != m_sheets.rend(); ++it)
        if ((*it)->Name == name)
            return it->get();
    return nullptr;
}

std::vector<TSheet *> TBook::SheetsBesides(const TSheet *sheet) const
{
    std::vector<TSheet *> result;
    for (const auto &s : m_sheets)
        if (s.get() != sheet)
            result.push_back(s.get());
    // The clipboard's cells may hold formulas too; the pointer is null once the destructor has
    // reset it.
    if (m_clipboard && m_clipboard.get() != sheet)
        result.push_back(m_clipboard.get());
    return result;
}

} // namespace zq
