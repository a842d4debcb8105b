// The general table's file commands: 帳票エクスポート and 帳票インポート, and the two settings
// dialogs, the first run on a copy of the table written to and read back from a file.
#include "FrmCalCCG.h"

#include "calcsheets/CalcItem.h"
#include "database/DesignTables.h"
#include "database/ExportInfo.h"
#include "foundation/CommandGuard.h"
#include "foundation/MessageService.h"
#include "foundation/Registry.h"
#include "foundation/SettingsStorage.h"
#include "foundation/SheetKinds.h"
#include "foundation/TextFile.h"
#include "foundation/XMLTag.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/SheetClipboard.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"
#include "tablesheets/CalCCGFile.h"
#include "tablesheets/CalXEmbed.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QScopeGuard>

namespace zq {

namespace {

const QString kFolderValue = QStringLiteral("DefExportCalcExport");
const QString kFilter = QStringLiteral("汎用計算表（*.zqa） (*.zqa)");
const QString kExtension = QStringLiteral("zqa");

QString StartFolder()
{
    TRegistryEx reg;
    reg.OpenKey(OptionsKeyPath(), true);
    // A value not yet stored reads as an empty folder, and FolderOrMyDocuments then supplies the
    // start folder.
    const QString folder = reg.ReadStringDef(kFolderValue, QString());
    reg.CloseKey();
    return FolderOrMyDocuments(folder);
}

// Only the folder is kept: for C:/data/a.zqa the stored value is C:/data.
void RememberFolder(const QString &fileName)
{
    TRegistry reg;
    reg.OpenKey(OptionsKeyPath(), true);
    reg.WriteString(kFolderValue, QFileInfo(fileName).absolutePath());
    reg.CloseKey();
}

// Input modes off for as long as the object lives, then back as they were.
class TInputModesOff
{
public:
    // The initialisers read both modes before the body switches them off, so the order matters. A
    // null sheet counts as having both off.
    explicit TInputModesOff(TDesignSpred &book, TSheet *sheet)
        : m_book(book)
        , m_head(sheet && sheet->HeaderInput)
        , m_memo(sheet && sheet->MemoMode)
    {
        m_book.SetInputMode(false, false);
    }
    ~TInputModesOff() { m_book.SetInputMode(m_head, m_memo); }
    // Copies are barred because each copy would set the modes again when it ends.
    TInputModesOff(const TInputModesOff &) = delete;
    TInputModesOff &operator=(const TInputModesOff &) = delete;

private:
    TDesignSpred &m_book;
    bool m_head;
    bool m_memo;
};

// Returns null after telling the user when no dialog factory is registered; callers then leave
// without changing the table.
std::unique_ptr<ITableSettingsDialog> SettingsDialog(const QString &command)
{
    const auto &make = DesignCommandServices().TableSettings;
    if (!make) {
        ShowInfo(QStringLiteral("%1は、まだ利用できません。").arg(command));
        return nullptr;
    }
    return make();
}

} // namespace

// Both a cancelled dialog and a chooser without an answer give an empty name, on which the callers
// stop.
QString TFrmCalCCG::ChooseFile(QFileDialog &dialog)
{
    if (FileChooser)
        return FileChooser(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

// Only rows that are in use count, so a table of blank rows is replaced without the overwrite
// question.
bool TFrmCalCCG::HasEnteredRows()
{
    TSheet *work = Work();
    if (!work)
        return false;
    for (int r = work->FirstDataRow(); r <= work->GetRowCount(); ++r)
        if (RowObject(*work, r) && RowInUse(*work, r))
            return true;
    return false;
}

// The bundle holds copies, so what a dialog changes in it does not reach the table until the
// caller copies it back.
void TFrmCalCCG::FillBundle(calcsheets::TCalcItem &bundle)
{
    bundle.Sheet = FLsData;
    CopyMemRows(*FMemTRW, bundle.TreeRows);
    CopyMemRows(*FMemSLW, bundle.SheetRow);
    CopyMemRows(*FMemCLW, bundle.CalcRows);
    if (Work())
        StoreLinks(*Work()->GetLnkCellList(), bundle.Links);
}

bool TFrmCalCCG::ExportTable(const QString &fileName, int mode)
{
    // Mode 1 asks for the current file version and any other mode for version 0. The check comes
    // first, so a failure leaves the buffers as they were.
    const std::optional<TDBVerList> version = ExportFileVersion(mode == 1 ? kCalCCGFileVersion : 0);
    if (!version) {
        ShowError(QStringLiteral("データの種類を特定出来ませんでした。"));
        return false;
    }
    // With WriteBack off SaveData fills the buffers and stops before the host. The guard turns it
    // on again on every way out, an exception included.
    WriteBack = false;
    const auto restore = qScopeGuard([this] { WriteBack = true; });
    SaveData();
    // Only rows in use go into the file. Their record indices are gathered after SaveData, so they
    // refer to the buffer being written.
    std::vector<int> records;
    if (TSheet *work = Work())
        for (int r = work->FirstDataRow(); r <= work->GetRowCount(); ++r)
            if (const TCalXRowObj *obj = RowObject(*work, r); obj && RowInUse(*work, r))
                records.push_back(obj->Index);
    WriteCalCCGFile(fileName, *version, FLsData.LsNam, SheetKindCode(FLsData.LsTyp), *FMemSLW,
                    *FMemCLW, records);
    return true;
}

bool TFrmCalCCG::ImportTable(const QString &fileName, bool askOverwrite)
{
    TCalCCGFile file;
    // An unreadable file raises its error here, before anything in the table has changed.
    ReadCalCCGFile(fileName, SheetKindCode(FLsData.LsTyp), file);
    const bool filled = askOverwrite && HasEnteredRows();
    calcsheets::TCalcItem bundle;
    bundle.Sheet = FLsData;
    // The bundle mixes two sources: sheet and calculation rows come from the file, tree rows and
    // links from the present table. The table's own links are thereby carried over to the imported
    // one.
    CopyMemRows(*FMemTRW, bundle.TreeRows);
    CopyMemRows(file.Sheets, bundle.SheetRow);
    CopyMemRows(file.Rows, bundle.CalcRows);
    if (Work())
        StoreLinks(*Work()->GetLnkCellList(), bundle.Links);
    // The dialog edits this copy; FLsData changes only after the dialog is accepted and any
    // overwrite question is answered with Yes.
    TLsObj edited = FLsData;
    {
        std::unique_ptr<ITableSettingsDialog> dialog =
            SettingsDialog(QStringLiteral("計算書の設定"));
        if (!dialog)
            return false;
        // Declared after the dialog, so the input modes come back before the dialog is destroyed,
        // and in any case before ReplaceTable rebuilds the sheet.
        const TInputModesOff modes(*DesignBook, Work());
        dialog->Setup(FTree, FNode, GetNodeData(), &edited, edited, bundle, 1, 4);
        if (dialog->ShowModal(this) != 1)
            return false;
        // The question comes after the settings dialog, with No as its default answer; anything
        // but Yes leaves the table alone.
        if (filled && AskYesNo(QStringLiteral("既存の計算書の内容を破棄して、指定の帳票データを"
                                              "インポートしますがよろしいですか？"),
                               MsgAnswer::No) != MsgAnswer::Yes)
            return false;
    }
    // These three fields are all that is taken from the edited copy, so the table keeps its own
    // number and kind.
    FLsData.LsNam = edited.LsNam;
    FLsData.LsUserLNam = edited.LsUserLNam;
    FLsData.LsUserLDef = edited.LsUserLDef;
    // The sheet row goes back to the file data with the dialog's settings, while the calculation
    // rows are used as they were read.
    CopyMemRows(bundle.SheetRow, file.Sheets);
    ReplaceTable(file, bundle);
    return true;
}

void TFrmCalCCG::ReplaceTable(TCalCCGFile &file, const calcsheets::TCalcItem &bundle)
{
    ReplaceCalCCGRecords(file, *FMemSLW, *FMemCLW, FLsData.LsKosn ? 1 : 0);
    // LoadData restores its named links from this list while WriteBack is off, so both must be set
    // before the call. The guard undoes both, even if loading throws.
    m_importLinks.Assign(&bundle.Links);
    WriteBack = false;
    const auto restore = qScopeGuard([this] {
        WriteBack = true;
        m_importLinks.Clear();
    });
    LoadData();
    SetTitle();
    RecalcCells();
    ArrangeHead();
    Repaint();
    DesignBook->FootGridDblClick();
    SetModified(true);
}

void TFrmCalCCG::MILsEditClick()
{
    if (CommandGuard().IsSet())
        return;
    const QString file =
        MakeTempFileName(GetWorkFolder(), QStringLiteral("CCG"), QStringLiteral(".FRM"));
    const auto remove = qScopeGuard([file] { QFile::remove(file); });
    // A failure is told and leaves the table as it was; the file goes either way.
    try {
        // The table makes a round trip through the temporary file, and the settings dialog appears
        // during the import. No overwrite question is needed, since the rows coming back are the
        // table's own.
        if (ExportTable(file, 1))
            ImportTable(file, false);
    } catch (const EZQError &e) {
        ShowError(e.Message());
    }
}

void TFrmCalCCG::MIMarumeClick()
{
    if (CommandGuard().IsSet() || !Work() || !Rows)
        return;
    // The present layout and header cells must be in the sheet row before FillBundle copies it;
    // otherwise the dialog would work on older settings.
    WriteSheetForm();
    calcsheets::TCalcItem bundle;
    FillBundle(bundle);
    TLsObj edited = FLsData;
    {
        std::unique_ptr<ITableSettingsDialog> dialog = SettingsDialog(QStringLiteral("丸め設定"));
        if (!dialog)
            return;
        const TInputModesOff modes(*DesignBook, Work());
        dialog->Setup(FTree, FNode, nullptr, &edited, edited, bundle, 2, 4);
        const int answer = dialog->ShowModal(this);
        Repaint();
        if (answer != 1)
            return;
    }
    // Only the sheet row returns from the dialog; the edited copy and the rest of the bundle are
    // dropped.
    CopyMemRows(bundle.SheetRow, *FMemSLW);
    if (FMemSLW->Count() == 0)
        return;
    FMemSLW->SetRow(0);
    TXMLTag doc;
    if (const TXMLTag *stored = FMemSLW->GetXML(slwSUMLISTSANSIKI))
        doc.CopyFrom(*stored);
    Columns.LoadColumnDefs(doc, Table.Layout, true,
                           [this](const QString &name) { return HostVariable(name); });
    TSheet &work = *Work();
    Table.ApplyColumnDefs(work, *Foot(), FLsData);
    {
        // Calculation is paused for this block only, so the Recalculate below runs normally on the
        // finished cells.
        TCalcPause calc(work);
        for (int i = 0; i < Columns.Count(); ++i) {
            const TColObjItem &item = Columns.Item(i);
            // Only number and distance columns that are not computed are handled here, and in them
            // only cells that hold a formula. Computed columns get their formulas from the row
            // set-up below.
            if ((item.ItemType != ctNumber && item.ItemType != ctDistance) || item.Computed())
                continue;
            for (int r = work.FirstDataRow(); r <= work.GetRowCount(); ++r)
                if (work.GetCell(item.GridCol, r, 2)->HasFormula(0))
                    work.SetCellValue(item.GridCol, r, true, false, QString(), 0);
        }
        // The column definitions have changed, so every data row is set up again, each keeping its
        // subtotal or ordinary state.
        for (int r = work.FirstDataRow(); r <= work.GetRowCount(); ++r)
            Rows->SetupRow(r, Rows->IsSubtotalRow(r));
    }
    RecalcCells();
    DesignBook->Recalculate();
    Repaint();
    SetModified(true);
}

void TFrmCalCCG::MICalcExportClick()
{
    if (CommandGuard().IsSet())
        return;
    QFileDialog dialog(this, QStringLiteral("帳票エクスポート"), StartFolder(), kFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(kExtension);
    // The table's name is offered as the file name, and the default suffix is added when the user
    // types none.
    dialog.selectFile(FLsData.LsNam);
    const QString file = ChooseFile(dialog);
    if (file.isEmpty())
        return;
    // The folder is remembered before the export, so the next dialog starts there even if the
    // writing fails.
    RememberFolder(file);
    try {
        ExportTable(file, 1);
    } catch (const EZQError &e) {
        ShowError(e.Message());
    }
}

void TFrmCalCCG::MICalcImportClick()
{
    if (CommandGuard().IsSet())
        return;
    QFileDialog dialog(this, QStringLiteral("帳票インポート"), StartFolder(), kFilter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(kExtension);
    const QString file = ChooseFile(dialog);
    if (file.isEmpty())
        return;
    RememberFolder(file);
    try {
        // Unlike the settings command, this brings in foreign rows, so a table with entered rows
        // asks before it is overwritten.
        ImportTable(file, true);
    } catch (const EZQError &e) {
        ShowError(e.Message());
    }
}

} // namespace zq
