// The construction-schedule window: loading the schedule from the design and storing it back.
#include "schedule/ui/FrmCoEditOPT.h"
#include "schedule/ui/FrmCoAtrb.h"
#include "schedule/ui/FrmCoUDnEdit.h"
#include "schedule/ui/FrmUkyWBGT.h"

#include "schedule/editor/SekouNichiLookup.h"
#include "schedule/model/ScheduleDocument.h"
#include "schedule/model/StandardDays.h"
#include "schedule/model/TaskTree.h"

#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/MasterTables.h"
#include "foundation/Colors.h"
#include "foundation/IniFile.h"
#include "foundation/LibCSV.h"
#include "foundation/LibNumber.h"
#include "foundation/MessageService.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ZQResource.h"
#include "mainwindow/VstDisp.h"
#include "sheetgrid/ui/DesignSpred.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <tuple>

namespace zq {

using namespace coedit;
using namespace sched;

namespace {

// Kind number that the constructor puts into LsTyp of the header record, which is later handed to
// Setup and to the usage-days sheet.
constexpr int kScheduleKind = 0xF03000;

// Reads the KOJIUPCOUNT field of the attribute record as text and turns it into a number. Without
// an attribute record the count is 0, so a caller needs no check of its own.
int RevisionCount(TDbTblTool &tool)
{
    TPooledTable<TTblATW> atw(tool, std::nullopt, true);
    if (!ReadAttributeRecord(*atw))
        return 0;
    return StrToIntSafe(
        TMyTbl::TextOf(atw->GetVariant(atw->IndexOfField(QStringLiteral("KOJIUPCOUNT")))));
}

} // namespace

// The database is held by reference and must outlive the window. The header record is filled once
// here, because SetupSchedule and MIUDnEditClick pass its address on. The labels start without
// values; SetTitle fills them from the document.
TFrmCoEditOPT::TFrmCoEditOPT(TDbZQ &db, QWidget *owner)
    : TFrmCoEditModl(owner)
    , m_db(db)
{
    setObjectName(QStringLiteral("FrmCoEditOPT"));
    m_header.LsTyp = kScheduleKind;
    m_header.LsNam = QStringLiteral("工程表");
    LblKSJDay = InfoField(QStringLiteral("実工事日数"), "LblKSJDay", 4, 0);
    // Each InfoPair call gives two labels, the rate first and the days second, and std::tie
    // spreads them over the members in that order.
    std::tie(LblKSFRateHoli, LblKSFDayHoli) =
        InfoPair(QStringLiteral("不能日数(休日)"), "LblKSFRateHoli", "LblKSFDayHoli", 4, 2);
    std::tie(LblKSFRatePrec, LblKSFDayPrec) =
        InfoPair(QStringLiteral("不能日数(降雨)"), "LblKSFRatePrec", "LblKSFDayPrec", 4, 4);
    std::tie(LblKSFRateWbgt, LblKSFDayWbgt) =
        InfoPair(QStringLiteral("不能日数(WBGT)"), "LblKSFRateWbgt", "LblKSFDayWbgt", 4, 6);
    if (QLabel *title = InfoCaption(LblCoResult))
        title->setText(QStringLiteral("≪工期判定≫"));
    // Needs the base window's menus and pop-up menu, since it adds its actions to them.
    CreateOptCommands();
}

// The transfer commands exist twice, once for the edit menu and once for the pop-up menu, so that
// UpdateMenus can switch both sets together. One lambda builds either set and returns its actions
// through the reference parameters.
void TFrmCoEditOPT::CreateOptCommands()
{
    MIUDnEdit = NewAction("MIUDnEdit", QStringLiteral("供用日数一覧..."), "sheet");
    // insertAction places the new action before MIClose.
    MIFile->insertAction(MIClose, MIUDnEdit);
    // The transfer submenu of the edit menu (MI) and of the grid's pop-up menu (PM).
    const auto transferMenu = [this](const QString &prefix, QAction *&parent, QAction *&costs,
                                     QAction *&rough) {
        // Joins prefix and item into the object name: "MI" and "CPDTenki" give "MICPDTenki". The
        // result is a temporary byte array, so the pointer from constData is valid only during the
        // NewAction call it is passed to.
        const auto name = [&](const char *item) {
            return (prefix + QLatin1String(item)).toLatin1();
        };
        parent = NewAction(name("OptDruvoTenki").constData(),
                           QStringLiteral("公共工事費算出の金額転記"), "update");
        costs =
            NewAction(name("CPDTenki").constData(), QStringLiteral("代価表の金額転記"), "update");
        rough = NewAction(name("GSTenki").constData(), QStringLiteral("概算工事費算出表の金額転記"),
                          "update");
        // setMenu does not take ownership of the menu, so the window is made its parent and
        // deletes it.
        auto *menu = new QMenu(parent->text(), this);
        menu->setIcon(parent->icon());
        menu->addAction(costs);
        menu->addAction(rough);
        parent->setMenu(menu);
    };
    transferMenu(QStringLiteral("MI"), MIOptDruvoTenki, MICPDTenki, MIGSTenki);
    MIEdit->addAction(MIOptDruvoTenki);
    transferMenu(QStringLiteral("PM"), PMOptDruvoTenki, PMCPDTenki, PMGSTenki);
    PopupMenu->addAction(PMOptDruvoTenki);
    // Both copies of a command share one handler; the number is the source that TransferAmounts
    // expects.
    BindCommand({MICPDTenki, PMCPDTenki}, [this] { TransferAmounts(1); });
    BindCommand({MIGSTenki, PMGSTenki}, [this] { TransferAmounts(2); });
    MIUkyWBGT = NewAction("MIUkyWBGT", QStringLiteral("不稼働率算定"), "recalculate");
    MITool->addAction(MIUkyWBGT);
    BindCommand({MIUDnEdit}, [this] { MIUDnEditClick(); });
    BindCommand({MIUkyWBGT}, [this] { MIUkyWBGTClick(); });
}

// Setup must run before the count is looked at, because it gives the sheet its schedule and
// header. With no usage entries the user gets a message and the sheet is not shown. Closing the
// sheet without saving leaves the modified mark as it was.
void TFrmCoEditOPT::MIUDnEditClick()
{
    TFrmCoUDnEdit sheet(this);
    sheet.Setup(Core(), &m_header);
    if (sheet.Usage().List.Count() == 0) {
        ShowInfo(QStringLiteral("供用①～③を設定してください。"));
        return;
    }
    RunModal(sheet, [&] { return sheet.ShowModalOver(this); });
    if (sheet.FSaved)
        SetModified(true);
}

void TFrmCoEditOPT::MIUkyWBGTClick()
{
    TCoEditCore &core = Core();
    // Declared before the form, so it runs after the form is destroyed, on every way out. SetTitle
    // then reads the period conditions again and the labels show what the form left in the
    // document.
    const auto title = qScopeGuard([this] { SetTitle(); });
    TFrmUkyWBGT form(this);
    const TDesignSpred *tree = ActiveTree();
    form.ConstructionEntry = [this](const QString &rate) { return EditAttributes(rate); };
    // The form gets pointers to the holidays, info and document of the editor core, not to copies
    // made here. The tree may be null, which counts as not enabled.
    form.Setup(this, core.Mode, tree && tree->isEnabled(), &core.Holidays, &core.Info, &core.Doc);
    RunModal(form, [&] { return form.ShowModalOver(this); });
    if (form.Result() == 1)
        SetModified(true);
}

// The base class goes first and the caption is set afterwards, so this caption wins. It is set
// even when the base reports failure.
bool TFrmCoEditOPT::StartIdle()
{
    const bool ok = TFrmCoEditModl::StartIdle();
    setWindowTitle(QStringLiteral("工程表"));
    return ok;
}

// Prepares the window in a fixed order: idle state, revision number, header setup, then the
// schedule itself. The tree pointer is kept for later transfers, so the tree must live as long as
// the window.
bool TFrmCoEditOPT::SetupSchedule(TVstDisp &mainTree)
{
    m_mainTree = &mainTree;
    if (!StartIdle())
        return false;
    TDbTblTool tool(&m_db);
    tool.SetWorkNo(m_db.WorkId());
    Core().Revision = RevisionCount(tool);
    Setup(nullptr, nullptr, &m_header, nullptr, nullptr, nullptr, nullptr);
    const bool loaded = LoadSchedule(mainTree);
    // Loading a new schedule runs GetStandardQuantities, which marks the window modified by
    // itself. This last call settles the mark by ModifiedAtLoad, which is false after a cancelled
    // load.
    SetModified(ModifiedAtLoad);
    return loaded;
}

// Builds the schedule in a local document and copies it to the core only once the attributes
// dialog, shown for a new schedule, was accepted. Cancel therefore returns false with the core's
// document untouched, though its rest days and holidays are loaded by then.
bool TFrmCoEditOPT::LoadSchedule(IWorkTree &mainTree)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto cursor = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    ModifiedAtLoad = false;
    TCoEditCore &core = Core();
    core.BarChart = GlobalSettings.KPLNBarChart;
    core.Restdays.Load(m_db);
    core.Holidays.Load(m_db);
    core.Holidays.AddBuiltInEntries();
    TScheduleDefaults defaults;
    const QString ini = GetIniFileName(GetSystemID());
    // Without the ini file the defaults are 0 preparation days, 0 cleanup days and a rate of 0.7,
    // the same values that stand in for missing keys when the file exists.
    if (QFileInfo::exists(ini)) {
        const TIniFile file(ini);
        const QString section = QStringLiteral("初期値");
        defaults.PrepDays = QString::number(file.ReadInteger(section, kPreparation, 0));
        defaults.CleanupDays = QString::number(file.ReadInteger(section, kCleanup, 0));
        defaults.Rate = FloatToPlainStr(StrToFloatSafe(
            file.ReadString(section, QStringLiteral("雨休率"), QStringLiteral("0.7"))));
    } else {
        defaults.PrepDays = defaults.CleanupDays = QStringLiteral("0");
        defaults.Rate = QStringLiteral("0.7");
    }
    TDbTblTool tool(&m_db);
    tool.SetWorkNo(m_db.WorkId());
    TXMLTag built;
    const TScheduleLoad load = BuildScheduleDocument(built, tool, mainTree, defaults);
    const bool fresh = !load.Existing;
    if (fresh) {
        // A new schedule asks for its project attributes first; Cancel opens nothing. The
        // dialog is worked with the normal cursor.
        QGuiApplication::restoreOverrideCursor();
        // Puts the wait cursor back when the block ends, also on Cancel. The outer guard then has
        // an override to remove, so set and restore calls stay paired.
        const auto busyAgain =
            qScopeGuard([] { QGuiApplication::setOverrideCursor(Qt::WaitCursor); });
        TFrmCoAtrb dialog(this);
        // The dialog is given the local document, so what it enters there reaches the core with
        // the CopyFrom below.
        dialog.Setup(TCoScheduleMode{}, &built, QString(), nullptr, &WorkClasses);
        if (RunModal(dialog, [&] { return dialog.Execute(parentWidget()); }) != QDialog::Accepted)
            return false;
        // Handles pending events, such as repainting where the dialog was, before the rest of the
        // loading keeps the thread busy.
        QCoreApplication::processEvents();
    }
    core.Doc.CopyFrom(built);
    if (fresh) {
        // As the attributes dialog leaves a new schedule: the chains' days are their standard
        // days, which their first periods take.
        for (const QString &chain : {kPreparation, kCleanup})
            if (TXMLNode *task = FindTaskNodes(core.Doc, chain, 4, nullptr))
                core.Doc.WriteString(core.Doc.ForceNode(task, {kHistory}),
                                     core.Doc.ReadString(task, QStringLiteral("施工日数")),
                                     kStdDays);
    }
    {
        // The cache is declared before the lookup that uses it, so it is destroyed after it. Both
        // are gone at the end of this block, as only the standard days need them. The file is
        // looked for in the program's own folder.
        TMDbCacheList cache;
        TSekouNichiLookup lookup(QDir(QFileInfo(ProgramFilePath()).absolutePath())
                                     .filePath(QStringLiteral("SekouNichi.mdb")),
                                 cache);
        DeriveStandardDays(core.Doc, lookup);
    }
    NormalizeTaskTree(core.Doc);
    ApplyRainRateDefaults(core.Doc);
    BeginUpdate(false);
    // Ends the update on every way out, also when a step below throws.
    const auto done = qScopeGuard([this] { EndUpdate(1); });
    // The tree is built before the tasks are loaded, and both must be done before
    // GetStandardQuantities, which walks the rows and reads their nodes and cells. Links,
    // recalculation, data sheet and title follow, so that they work on the final quantities.
    ShowLevel(1, kTagData);
    core.BuildTree();
    core.LoadTasks(0);
    if (fresh)
        GetStandardQuantities();
    SyncLinks(core.Mode, core.Tasks, nullptr);
    RecalcSchedule(0);
    RefreshDataSheet();
    SetTitle();
    // A new schedule, or one for which the load reported a missing end, opens as modified.
    ModifiedAtLoad = fresh || load.MissingEnd;
    return true;
}

// Goes straight to TFrmDesign, past the direct base class. The schedule is not read here but in
// LoadSchedule.
void TFrmCoEditOPT::LoadData()
{
    TFrmDesign::LoadData();
}

// The schedule is stored first; if that throws, the TFrmDesign part does not run.
void TFrmCoEditOPT::SaveData()
{
    SaveSchedule();
    TFrmDesign::SaveData();
}

// StoreTasks comes first, because the document is written to the tables right after it. Rest days
// and holidays are stored separately from the document. The modified mark is cleared last, so an
// exception in any step leaves it set.
void TFrmCoEditOPT::SaveSchedule()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto cursor = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    TCoEditCore &core = Core();
    core.StoreTasks(0);
    {
        TDbTblTool tool(&m_db);
        tool.SetWorkNo(m_db.WorkId());
        StoreScheduleDocument(core.Doc, tool);
    }
    core.Restdays.SaveToWork(m_db);
    core.Holidays.SaveToWork(m_db);
    // The controller's buffered attribute record follows what was stored; a table the
    // controller had not open is opened for it and closed again.
    if (TTblATW *atw = m_db.TblATW.get()) {
        const bool wasOpen = atw->Active();
        if (!wasOpen) {
            // A closed table must be told the work number before it is opened.
            atw->DeclareWork(m_db.WorkId());
            atw->Open();
        }
        // Closes the table only if it was opened here, also when the empty-table error below is
        // thrown.
        const auto close = qScopeGuard([&] {
            if (!wasOpen)
                atw->Close();
        });
        atw->First();
        if (atw->Eof())
            throw EZQError(
                QStringLiteral("作業用ファイルが壊れています。[%1]").arg(atw->TableName()));
        atw->ReadRecord();
    }
    SetModified(false);
}

// Refreshes the day and rate labels from the period conditions in the document, after the base
// class has done its part. Call it again whenever these conditions change, as the labels are not
// bound to them.
void TFrmCoEditOPT::SetTitle()
{
    TFrmCoEditModl::SetTitle();
    for (QLabel *l : {LblKSJDay, LblKSFRateHoli, LblKSFDayHoli, LblKSFRatePrec, LblKSFDayPrec,
                      LblKSFRateWbgt, LblKSFDayWbgt})
        ColourPanel(l, GetColorBackOnlyDisplay(false));
    TXMLTag &doc = Core().Doc;
    TXMLNode *conditions =
        doc.FindNode(doc.FindRoot(), {kMirrorBlock, QStringLiteral("工期設定条件")});
    // An empty value stays empty instead of showing a bare unit: "12" becomes "12 日間", while ""
    // stays "".
    const auto days = [&](const QString &name) {
        const QString text =
            doc.ReadString(doc.FindNode(conditions, {name}), QStringLiteral("日数"));
        return text.isEmpty() ? QString() : text + QStringLiteral(" 日間");
    };
    const auto rate = [&](const QString &name) {
        return doc.ReadString(doc.FindNode(conditions, {name}), QStringLiteral("率"));
    };
    LblKSJDay->setText(days(QStringLiteral("実工事日数")));
    // The holiday labels are fed from the node 不能日数その他, whose name differs from their caption.
    LblKSFRateHoli->setText(rate(QStringLiteral("不能日数その他")));
    LblKSFDayHoli->setText(days(QStringLiteral("不能日数その他")));
    LblKSFRatePrec->setText(rate(QStringLiteral("不能日数降雨")));
    LblKSFDayPrec->setText(days(QStringLiteral("不能日数降雨")));
    LblKSFRateWbgt->setText(rate(QStringLiteral("不能日数WBGT")));
    LblKSFDayWbgt->setText(days(QStringLiteral("不能日数WBGT")));
}

void TFrmCoEditOPT::UpdateMenus()
{
    TFrmCoEditModl::UpdateMenus();
    MIUDnEdit->setEnabled(ActiveTree()->isEnabled());
    // Transfers are offered only in plan mode, with the focus in the data grid, the data sheet
    // showing kTagData and the tree sheet kTagSaibetsu. The submenu entries follow the same flag
    // as their items, so neither menu keeps an empty submenu.
    const bool transfer = IsPlanMode(Core().Mode) && ActiveData()->WorkGrid()->hasFocus() &&
                          SheetTag(ActiveData()) == kTagData &&
                          SheetTag(ActiveTree()) == kTagSaibetsu;
    for (QAction *a :
         {MIOptDruvoTenki, MICPDTenki, MIGSTenki, PMOptDruvoTenki, PMCPDTenki, PMGSTenki}) {
        a->setVisible(transfer);
        a->setEnabled(transfer);
    }
}

void TFrmCoEditOPT::SetScheduleMode(const TCoScheduleMode &mode, bool reset)
{
    TCoEditCore &core = Core();
    if (reset)
        core.SaveFlags = 0;
    // The bit is only ever added here, so it survives later mode changes until a reset. Mode 1
    // followed by mode 3 leaves it set; mode 3 with reset leaves the flags at 0. The flags are
    // settled before the base class switches the mode.
    if (mode.Mode <= 2)
        core.SaveFlags |= 1;
    TFrmCoEditModl::SetScheduleMode(mode, reset);
}

// Tries up to two keys in the unit-price master and returns the first quantity found as text. An
// empty result means no master table, no matching row, or a task too high in the tree to form a
// key.
QString TFrmCoEditOPT::MasterDailyAmount(TDbTblTool &tool, const TSlObj &task)
{
    TCoEditCore &core = Core();
    if (!tool.TableExists<TTblTNK>(std::nullopt))
        return {};
    // Stays 0 when there is no attribute record, and the search then runs with 0 in the key.
    qint16 system = 0;
    {
        TPooledTable<TTblATW> atw(tool, std::nullopt, true);
        if (ReadAttributeRecord(*atw))
            system = atw->GetSmallint(atwSystemKubn);
    }
    TPooledTable<TTblTNK> tnk(tool, std::nullopt, true);
    tnk->SelectIndex(0);
    // The key has five parts, of which the first is always 0 and the second the system number read
    // above. The index must be selected before the first search.
    const auto find = [&](const QString &kosy, const QString &syub, const QString &code) {
        if (!tnk->FindKey({0, system, kosy, syub, code}))
            return QString();
        tnk->ReadRecord();
        return FloatToPlainStr(tnk->GetFloat(tnk->IndexOfField(QStringLiteral("TNKRYOU"))));
    };
    // First by the master path the item was picked from, then by the codes of its tree.
    {
        TPooledTable<TTblTRW> trw(tool, std::nullopt, true);
        if (FindRowByKey(*trw, task.TaskNo)) {
            TXMLTag calc;
            calc.SetTagText(trw->GetString(trwTREESANSIKI));
            TCSVList path;
            path.SetCSVText(
                calc.ReadString(calc.FindNode(calc.FindRoot(), {QStringLiteral("%blcalc")}),
                                QStringLiteral("%trdna")));
            // Entries 1 to 3 form the key and entry 0 is skipped, so at least four are needed:
            // "a,b,c,d" searches for b, c, d. A shorter path, or one without a match, falls
            // through to the tree codes.
            if (path.size() >= 4) {
                const QString found = find(path[1], path[2], path[3]);
                if (!found.isEmpty())
                    return found;
            }
        }
    }
    // The fallback takes the codes of the grandparent, the parent and the node itself, in that
    // order. A grandparent implies the other two, so one test is enough.
    const TCoNode *node = core.NodeOf(task);
    const TCoNode *parent = node ? node->Parent : nullptr;
    const TCoNode *grand = parent ? parent->Parent : nullptr;
    if (!grand)
        return {};
    return find(grand->Rec->TrCode, parent->Rec->TrCode, node->Rec->TrCode);
}

// Fills the daily quantity of the level 4 tasks from their own standard value or, failing that,
// from the master. It walks the grid rows, so tree and tasks must be loaded.
void TFrmCoEditOPT::GetStandardQuantities()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto cursor = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    TCoEditCore &core = Core();
    TDbTblTool tool(&m_db);
    tool.SetWorkNo(m_db.WorkId());
    for (int row = kFirstBodyRow; row <= core.BodyRows() + kHeadRows; ++row) {
        TSlObj *task = core.TaskOfRow(row);
        if (!task || !task->Node || task->Node->TrLvl != 4)
            continue;
        TTlObj &set = TaskKindData(core.Mode, *task);
        // A quantity is renewed when it is empty, differs from a known standard, or the sub-item
        // flag is set. Daily "10" with standard "12" is renewed; "10" with standard "10", or with
        // no standard, is kept unless the flag is set.
        const bool needed =
            set.DailyAmount.isEmpty() ||
            (!set.StdDailyAmount.isEmpty() &&
             !FloatIsZero(StrToFloatSafe(set.StdDailyAmount) - StrToFloatSafe(set.DailyAmount))) ||
            set.SubItemFlag;
        // Protected cells keep their value even when a renewal is due.
        if (!needed || core.Data->GetCell(kColDaily, row, 0)->Protect != 0)
            continue;
        const QString value =
            !set.StdDailyAmount.isEmpty() ? set.StdDailyAmount : MasterDailyAmount(tool, *task);
        // With no value found the cell is left alone rather than emptied.
        if (!value.isEmpty())
            core.ApplyCellEdit(true, value, row, kColDaily);
    }
    BeginUpdate(false);
    const auto done = qScopeGuard([this] { EndUpdate(1); });
    // One recalculation after the loop covers all changed rows. The window is marked modified even
    // if no row changed.
    RecalcSchedule(0);
    SetModified(true);
}

// False means either that the schedule did not open or that it was closed unsaved; the caller
// cannot tell the two apart. The window lives on the stack, so FSaved is read before it goes.
bool ShowSchedule(TDbZQ &db, TVstDisp &tree, QWidget *owner)
{
    TFrmCoEditOPT form(db, owner);
    if (!form.SetupSchedule(tree))
        return false;
    form.ShowModalOver(owner);
    return form.FSaved;
}

} // namespace zq
