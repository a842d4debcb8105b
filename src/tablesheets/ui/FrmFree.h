#pragma once
// The free-form editor: a blank single-sheet page whose whole layout the user draws, with cells
// linked to the values of the formula sheet that carries it. A standard-type form owns its
// layout; a connected form shows a form of the design's free-form folder read-only and owns only
// its links; the folder's own forms are edited here too. Forms go to and come from form files.
#include "tablesheets/FreeForm.h"
#include "tablesheets/ui/FrmTableForm.h"

#include <functional>
#include <memory>

namespace zq {

class TDesignPrintOut;
class TVistaStyleDialog;
struct TSheetHead;

// Runs a file dialog of the free forms; true when the user confirmed. Tests put their answer
// in its place.
using TFreeFormDialogRunner = std::function<bool(TVistaStyleDialog &dialog)>;
TFreeFormDialogRunner &FreeFormDialogRunner();
// The folder the form-file dialogs start in, and the folder remembered from a chosen file.
QString FreeFormFolder();
void RememberFreeFormFolder(const QString &fileName);
// A form-file dialog: its filter with the first file type chosen, the remembered folder, Title.
void SetupFreeFormDialog(TVistaStyleDialog &dialog, const QString &title);

class TFrmFree : public TFrmTableForm
{
    Q_OBJECT
public:
    // Db gives the work tables (and the folder of a connected form); nil for a folder form.
    explicit TFrmFree(TDbZQ *db, QWidget *owner = nullptr);
    ~TFrmFree() override;

    void SetDesignMode(bool value) override;
    void SetTitle() override;
    void Setup(TVstView *tree, TVstNode *node, TLsObj *lsObj, void *hostItems, void *hostRow,
               void *callerData, void *xlsCtrl) override;
    // Opens a form of the free-form folder: Entry's document is read and written in place.
    void SetupFolderForm(TLsObj *lsObj, TFreeObj *entry);
    void LoadData() override;
    void SaveData() override;
    void BuildSheet();

    // Reads a form file into the sheet (the form's name becomes the sheet's name); a file that
    // cannot be read changes nothing and raises EFileError.
    void ImportFormFile(const QString &fileName);
    // Writes the sheet as a form file: WithData ".zqf", else the attributes only (".zqp").
    void ExportFormFile(const QString &fileName, bool withData);

    void SetMenus() override;
    void MIFrmImportClick();
    void MIFrmExportClick();
    void MIPrintAreaSetClick();
    void MIPrintAreaClearClick();
    void MIEditSizeClick();

    // Positions of the links the last load kept without a cell: they lie outside the sheet.
    const QStringList &OutsideLinks() const { return m_outside; }
    bool Standard() const { return IsStandardFreeForm(FLsData.LsTyp); }
    bool FolderForm() const { return m_folder != nullptr; }

    QAction *MIFrmImport = nullptr;
    QAction *MIFrmExport = nullptr;
    QMenu *MIPrintArea = nullptr;
    QAction *MIPrintAreaSet = nullptr;
    QAction *MIPrintAreaClear = nullptr;
    QAction *MIEditSize = nullptr;
    QAction *PMEditSize = nullptr;

protected:
    // The sheet row's document holds the layout and entries (a standard-type form); else the
    // sheet shows a folder form and owns only its links.
    virtual bool OwnsLayout() const { return Standard(); }
    // A recalculation run writes the sheet into the document too, not only its page counts.
    virtual bool StoresLayoutInRun() const { return false; }
    // The grid rows of the page and cell items shown; 255 hides an item.
    virtual uint8_t PageItemRow(const TPropObj &item) const;
    virtual uint8_t CellItemRow(const TPropObj &item) const;
    // Applies a form file read whole: its name becomes the sheet's, its layout and links the
    // sheet's.
    virtual void ApplyForm(const TXMLTag &tree);
    // Takes the place of the free form's print-out.
    void SetPrintOut(std::unique_ptr<TDesignPrintOut> printOut);
    void Relayout();

private:
    void CreateFreeMenus();
    void HideSheetCommands();
    // The layout of the sheet row, or the folder's form for a connected sheet; the links of
    // the host, else of the document the layout came from.
    void LoadSheet();
    // Says which links lie outside the sheet (not in a recalculation run).
    void ReportOutsideLinks();
    // The folder form a connected sheet shows.
    QString ConnectedFormName(const TXMLTag *stored) const;
    void StoreStandardDocument();
    bool Editable() const { return FolderForm() || OwnsLayout(); }

    std::unique_ptr<TDesignPrintOut> m_printOut;
    std::vector<std::unique_ptr<TSheetHead>> m_heads;
    TFreeObj *m_folder = nullptr;
    QStringList m_outside;
};

} // namespace zq
