#pragma once
// The main window's rules that need no window: the product check of a work, the remembered
// list layout, the proportional sheet-list columns and the file name shown in the
// status bar.
#include "foundation/CommandGuard.h"

#include <QString>
#include <array>
#include <optional>

namespace zq {

// A plain re-entry flag held for a scope (the sheet-add and editor-dispatch guards).
class TReentryGuard
{
public:
    explicit TReentryGuard(bool &flag)
        : m_flag(flag)
        , m_entered(!flag)
    {
        if (m_entered)
            m_flag = true;
    }
    ~TReentryGuard()
    {
        if (m_entered)
            m_flag = false;
    }
    TReentryGuard(const TReentryGuard &) = delete;
    TReentryGuard &operator=(const TReentryGuard &) = delete;
    bool Entered() const { return m_entered; }

private:
    bool &m_flag;
    bool m_entered;
};

// Whether a work stamped with product Code may be edited; when not, the warning to show.
struct TProductCheck
{
    bool Editable = true;
    QString Message;
};
TProductCheck CheckDataProduct(int code);

// The sheet list's layout as remembered per screen size: panel width, view style (0-3) and
// the three column widths.
struct TListLayout
{
    int PanelWidth = 0;
    std::optional<int> ViewStyle;
    std::optional<std::array<int, 3>> Columns;
};
// Nothing for an empty text; the columns only from a text of more than four fields.
std::optional<TListLayout> ParseListLayout(const QString &commaText);
QString FormatListLayout(int panelWidth, int viewStyle, const std::array<int, 3> &columns);

// Keeps three report columns in proportion to ClientWidth: each between 10 % and 80 % of it,
// column 0 taking what rounding leaves.
class TColumnFitter
{
public:
    // The new widths; nullopt when nothing changed since the last fit.
    std::optional<std::array<int, 3>> Fit(int clientWidth, const std::array<int, 3> &widths);

private:
    std::array<int, 5> m_last{-1, -1, -1, -1, -1};
};

// What the status bar shows for the open work's design file.
struct TFileNameInput
{
    bool WorkOpen = false;
    bool FromDesignFile = false; // DATAID 1
    QString FileName;            // the current design file name
    bool Exists = false;
    bool ReadOnly = false;
};
// The status text; Shown is the name shown last and takes the new one ("新規" for a file that
// does not exist, which then stays).
QString StatusFileText(const TFileNameInput &input, QString &shown);

} // namespace zq
