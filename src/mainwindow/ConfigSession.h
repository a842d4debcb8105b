#pragma once
// What the environment-settings dialog does beyond its controls: it asks the open design whether
// it is a change design, resets the page set-up of the sheets a change of summary style
// concerns, writes the settings where OK puts them (the settings record, the design's settings
// block, the user's store) and saves and opens settings files. It holds no widgets.
#include "mainwindow/ConfigState.h"

#include <QString>
#include <optional>

namespace zq {

class TDbZQ;
struct TZQRegistry;

// The progress shown while sheets are walked.
class IConfigProgress
{
public:
    virtual ~IConfigProgress() = default;
    virtual void Start(int maximum) = 0;
    virtual void Step() = 0;
    virtual void Finish() = 0;
};

// Which page set-ups a change of the controls makes stale.
struct TConfigStyleChanges
{
    bool OriginalA4 = false;   // 元設計数量総括表 (the A4 layout)
    bool SummaryStyle = false; // 設計数量総括表 (either summary style)
    bool InnerCover = false;   // 一般計算書 (its inner cover)
    bool Any() const { return OriginalA4 || SummaryStyle || InnerCover; }
};

// What LoadSettings found out for the dialog.
struct TConfigLoadResult
{
    bool DesignOpen = false;
    // Without an open design "デフォルトとして使用する" is hidden and checked: OK writes the
    // user's defaults.
    bool DefaultHiddenAndChecked = false;
};

class TConfigSession
{
public:
    // A design is open when Db is connected and the user's work is open.
    explicit TConfigSession(TDbZQ &db);

    bool DesignOpen() const;
    // The open design's revision number; raises for a work whose attribute table is empty.
    int DesignRevision();

    // Puts Record into the state. With a design open its revision decides whether the formula
    // difference boxes show; without one, Reload first reads Record again from the user's
    // "\Options".
    TConfigLoadResult LoadSettings(TConfigState &state, TZQRegistry &record, bool reload);

    // The stale page set-ups the controls would cause against Record.
    static TConfigStyleChanges StyleChanges(const TConfigState &state, const TZQRegistry &record);
    // Drops the page set-up of every sheet of the open design that Changes concern, so that it is
    // built again from the new settings. Nothing without a design or without a change.
    void ResetPageSetups(const TConfigStyleChanges &changes, IConfigProgress *progress);

    // Copies the controls into Record (and the custom report names into the sheet-kind table).
    // With Apply, as OK does: warns when the case sensitivity of variables changes, prepares the
    // work folder again, writes the per-user folders, the design's block when a design is open,
    // the update-check option, and with AsDefaults every option to the user's "\Options".
    void StoreSettings(const TConfigState &state, TZQRegistry &record, bool apply, bool asDefaults);

    // OK: the checks first, and nothing stored when one fails (its problem is returned); then
    // the page set-ups made stale against the settings in force are dropped and the controls
    // stored into them as StoreSettings with Apply does.
    std::optional<TConfigProblem> Accept(const TConfigState &state, bool asDefaults,
                                         IConfigProgress *progress);

    // Saves the controls' values, on the settings in force, to a settings file. False when
    // nothing was written.
    bool ExportSettingsFile(const TConfigState &state, const QString &fileName);
    // Opens a settings file into the controls. Raises, changing nothing, for a file that is not
    // one.
    TConfigLoadResult ImportSettingsFile(TConfigState &state, const QString &fileName);

private:
    TDbZQ &m_db;
};

} // namespace zq
