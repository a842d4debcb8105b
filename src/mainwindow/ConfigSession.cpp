/*
 * Moves settings between the dialog's state, the global record, the open design and settings
 * files. Accept validates first, then compares the state with the old record to decide which
 * sheets lose their page setup, and only then stores, because storing overwrites the values
 * compared. Export and import work on records of their own, so the options in GlobalSettings
 * change only through Accept. Custom sheet names are kept in a shared table outside the record and
 * are compared separately.
 */
#include "mainwindow/ConfigSession.h"

#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "foundation/MessageService.h"
#include "foundation/SettingsStorage.h"
#include "foundation/SheetKinds.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ZQResource.h"
#include "mainwindow/ConfigFile.h"
#include "mainwindow/ConfigState.h"

#include <QScopeGuard>

namespace zq {

namespace {

constexpr int kAtwKojiUpCount = 42; // the design's revision number

} // namespace

TConfigSession::TConfigSession(TDbZQ &db)
    : m_db(db)
{
}

// The order of the tests matters: TblCTD is dereferenced only once it is known to be non-null.
bool TConfigSession::DesignOpen() const
{
    return m_db.Connected() && m_db.TblCTD && m_db.TblCTD->IsWorkOpen();
}

int TConfigSession::DesignRevision()
{
    m_db.OpenWorkTables(); // raises for a work without its attribute record
    // Set only after opening succeeded; it closes the tables even if reading the field raises.
    const auto close = qScopeGuard([this] { m_db.CloseWorkTables(); });
    return m_db.TblATW->GetSmallint(kAtwKojiUpCount);
}

// With a design open, the record is taken as it stands and reload has no effect. Revision 0 is an
// original design, 1 or more a change design. Without a design, reload refreshes the record from
// the saved options first.
TConfigLoadResult TConfigSession::LoadSettings(TConfigState &state, TZQRegistry &record,
                                               bool reload)
{
    TConfigLoadResult result;
    result.DesignOpen = DesignOpen();
    if (result.DesignOpen) {
        state.SetChangeDesign(DesignRevision() >= 1);
    } else {
        if (reload)
            LoadOptions(record, false);
        result.DefaultHiddenAndChecked = true;
    }
    state.Load(record);
    return result;
}

// Must run while the record still holds the values from before the dialog; after Store every
// comparison would come out equal.
TConfigStyleChanges TConfigSession::StyleChanges(const TConfigState &state,
                                                 const TZQRegistry &record)
{
    TConfigStyleChanges c;
    c.OriginalA4 = state.Checked(u"ChkBasicSumMStyleA4") != record.BasicSumMStyleA4;
    c.SummaryStyle = state.Selected(u"CmbBasicSumAStyle_0") != QVariant(record.BasicSumAStyle[0]) ||
                     state.Selected(u"CmbBasicSumAStyle_1") != QVariant(record.BasicSumAStyle[1]);
    c.InnerCover = state.Checked(u"ChkMTC_PrintHCvr_CGG") != record.MTC_PrintHCvr_CGG;
    return c;
}

// Goes through the open design's sheets and removes the stored page setup from those whose layout
// option changed. Returns before touching any table when nothing changed or no design is open.
void TConfigSession::ResetPageSetups(const TConfigStyleChanges &changes, IConfigProgress *progress)
{
    if (!changes.Any() || !DesignOpen())
        return;
    TDbTblTool tool(&m_db);
    tool.SetWorkNo(m_db.WorkId());
    TTblSLW *sheets = tool.GetWorkTable<TTblSLW>(true);
    // Declared after the tool, so the table is released while the tool still exists, also when a
    // row raises. Finish is then called too, so the progress display does not stay open.
    const auto release = qScopeGuard([&] {
        tool.ReleaseTable(sheets);
        if (progress)
            progress->Finish();
    });
    if (progress)
        progress->Start(sheets->RecordCount());
    for (sheets->First(); !sheets->Eof(); sheets->Next()) {
        const int kind = SheetKindBase(SheetKindFromCode(sheets->GetString(slwSUMLISTKUBN)));
        // Each kind answers to its own option: if only OriginalA4 is set, skOriginalSummary rows
        // are reset while skDesignSummary and skGeneralCalc rows keep their setup.
        const bool affected = (kind == skOriginalSummary && changes.OriginalA4) ||
                              (kind == skDesignSummary && changes.SummaryStyle) ||
                              (kind == skGeneralCalc && changes.InnerCover);
        if (affected) {
            TXMLTag doc;
            // The node is deleted in a copy, which is then written back between Edit and Post.
            doc.CopyFrom(*sheets->GetXML(slwSUMLISTSANSIKI));
            if (TXMLNode *root = doc.FindRoot())
                doc.DeleteNode(doc.FindNode(root, {QStringLiteral("%bltpna")}),
                               {QStringLiteral("%prnpgset")});
            sheets->Edit();
            sheets->SetXML(slwSUMLISTSANSIKI, &doc);
            sheets->Post();
        }
        if (progress)
            progress->Step();
    }
}

namespace {

// What a design's settings block holds besides its options: the sheets' own names.
std::vector<std::pair<QString, bool>> SheetNames()
{
    // The flag is kept beside the name, so switching a custom name on or off counts as a change
    // even when its text stays the same.
    std::vector<std::pair<QString, bool>> names;
    for (const TSheetKind &kind : SheetKindTable())
        names.emplace_back(kind.UserName, kind.UserNameFlag);
    return names;
}

// Options without a design item name are passed over, so a change in those alone does not cause
// the design to be written.
bool DesignSettingsDiffer(const TZQRegistry &a, const TZQRegistry &b)
{
    for (const TOptionDesc &d : OptionTable())
        if (!d.DesignItemName().isEmpty() && d.Get(a) != d.Get(b))
            return true;
    return false;
}

} // namespace

void TConfigSession::StoreSettings(const TConfigState &state, TZQRegistry &record, bool apply,
                                   bool asDefaults)
{
    // Asked before Store, while the record still has the old value to compare with.
    if (apply && state.Checked(u"ChkBasicSysAnsCaseSensitive") != record.BasicSysAnsCaseSensitive)
        ShowWarning(QStringLiteral("算式内の大文字小文字の区別が変更されました。\r\n"
                                   "計算した数値が変わる場合があります。\r\n"
                                   "計算書をご確認ください。"));
    // Both snapshots must be taken before Store, which overwrites what they are later compared
    // with.
    const TZQRegistry before = record;
    const std::vector<std::pair<QString, bool>> namesBefore = SheetNames();
    state.Store(record);
    // Without apply, only the values are transferred; the design and the saved options stay as
    // they were. Export relies on this.
    if (!apply)
        return;
    CreateSharedObjects(true);
    SaveDefaultOptions();
    // Settings confirmed as they stand leave the design unmodified.
    if (DesignOpen() && (DesignSettingsDiffer(before, record) || SheetNames() != namesBefore)) {
        m_db.OpenWorkTables();
        const auto close = qScopeGuard([this] { m_db.CloseWorkTables(); });
        m_db.SaveEnvBlock(record);
    }
    // Runs on every apply, whereas SaveOptions below needs asDefaults.
    SaveNotifyOption(record);
    if (asDefaults)
        SaveOptions(record);
}

// A returned problem means nothing was stored; nullopt means the settings were accepted.
std::optional<TConfigProblem> TConfigSession::Accept(const TConfigState &state, bool asDefaults,
                                                     IConfigProgress *progress)
{
    if (std::optional<TConfigProblem> problem = state.Validate())
        return problem;
    ResetPageSetups(StyleChanges(state, GlobalSettings), progress);
    StoreSettings(state, GlobalSettings, true, asDefaults);
    return std::nullopt;
}

bool TConfigSession::ExportSettingsFile(const TConfigState &state, const QString &fileName)
{
    // Looked up first, so a missing version returns false before the state is stored or a file
    // written.
    const std::optional<TDBVerList> version = SettingsFileVersion();
    if (!version)
        return false;
    // Settings the dialog does not show travel with the ones in force.
    TZQRegistry record = GlobalSettings;
    StoreSettings(state, record, false, false);
    WriteSettingsFile(m_db, fileName, record, *version);
    RememberSettingsFileFolder(fileName);
    return true;
}

// Fills the state from a local record, leaving GlobalSettings for a later Accept. A file that is
// refused raises before the state is touched.
TConfigLoadResult TConfigSession::ImportSettingsFile(TConfigState &state, const QString &fileName)
{
    TZQRegistry record = ReadSettingsFile(m_db, fileName);
    // No reload here: with no design open, it would replace the values just read with the saved
    // options.
    const TConfigLoadResult result = LoadSettings(state, record, false);
    RememberSettingsFileFolder(fileName);
    return result;
}

} // namespace zq
