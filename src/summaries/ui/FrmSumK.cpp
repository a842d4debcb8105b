/*
 * Shows a summary by work section, read from the design's tree. Opening it first runs the quantity
 * transfer, then SetupSummary describes the sheet in m_sheet, with a fixed kind and caption, and
 * loads it. The import command opens a dialog on the model's sections and, if something changed,
 * stores the order and has LoadData build the whole book again. For output the print-out object
 * calls back into WriteSheet, which writes from the model and the work sheet.
 */
#include "summaries/ui/FrmSumK.h"

#include "controls/ui/ControlsResources.h"
#include "database/DbZQ.h"
#include "foundation/Colors.h"
#include "foundation/CommandGuard.h"
#include "foundation/IniFile.h"
#include "foundation/Labels.h"
#include "foundation/MessageService.h"
#include "mainwindow/VstDisp.h"
#include "output/ui/DesignPrintOut.h"
#include "sheetgrid/DesignHead.h"
#include "sheetgrid/SheetLayout.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"
#include "sheetgrid/ui/HeadCaption.h"
#include "summaries/SumKBook.h"
#include "summaries/ui/FrmKBSel.h"
#include "summaries/ui/FrmTenki.h"
#include "summaries/ui/SummaryEditor.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>

namespace zq {

using namespace summaries;

namespace {

constexpr int kSumKKind = 0xf09000;
const QString kCaption = QStringLiteral("工区管理総括表");

class TSumKPrintOut : public TDesignPrintOut
{
public:
    explicit TSumKPrintOut(TFrmSumK &form)
        : TDesignPrintOut(&form)
        , m_form(form)
    {
    }
    // Handed to the form, which holds the model and the sheet that the writer needs.
    void OutputBook(TXlsBook &book, TAXType &entry) override { m_form.WriteSheet(book, entry); }

private:
    TFrmSumK &m_form;
};

} // namespace

TFrmSumK::TFrmSumK(TDbZQ &db, QWidget *owner)
    : TFrmDesign(owner)
    , m_db(db)
{
    setObjectName(QStringLiteral("FrmSumK"));
    MIImportZQD = new QAction(ExpandDesignWord(QStringLiteral("$$データの取り込み")), this);
    MIImportZQD->setObjectName(QStringLiteral("MIImportZQD"));
    MIImportZQD->setIcon(ControlsIcon(QStringLiteral("import")));
    // Placed before the first entry of the menu. If the menu is empty, value(0) gives null and Qt
    // appends the action.
    MIFile->insertAction(MIFile->actions().value(0), MIImportZQD);
    connect(MIImportZQD, &QAction::triggered, this, [this] { MIImportZQDClick(); });
    m_printOut = std::make_unique<TSumKPrintOut>(*this);
    FPrintOut = m_printOut.get();
    // Nothing is stored, and the book goes out only through Excel.
    for (QAction *item : {MISave, MIImport, MIExport, MILoadText, MIView, MIPrint, TBSave, TBPrint,
                          TBView, TBInsert, TBDelete})
        if (item)
            item->setVisible(false);
}

TFrmSumK::~TFrmSumK()
{
    DesignBook->Clear();
}

void TFrmSumK::SetupSummary(TVstDisp &tree)
{
    m_tree = &tree;
    // The base form is given the address of m_sheet, which is a member so that it lives as long as
    // the form.
    m_sheet.LsTyp = kSumKKind;
    m_sheet.LsNam = kCaption;
    ApplyColors(DesignBook);
    Setup(nullptr, nullptr, &m_sheet, nullptr, nullptr, nullptr, nullptr);
    // Qt keeps override cursors on a stack, so each set needs one restore; the guard does it on
    // return and on an exception alike.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    LoadData();
    SetTitle();
}

void TFrmSumK::ApplyColors(TDesignSpred *book)
{
    TFrmDesign::ApplyColors(book);
    // Set after the base colours, so that the base call cannot overwrite slots 48 and 49.
    book->SetPaletteColor(48, int32_t(GetColorFontSumMInp(false)),
                          QStringLiteral("システム色：手入力の色"));
    book->SetPaletteColor(49, int32_t(GetColorFontSumMRen(false)),
                          QStringLiteral("システム色：積算入力の色"));
}

void TFrmSumK::LoadData()
{
    TFrmDesign::LoadData();
    if (!m_tree)
        return;
    {
        // Window and tool live only while the model loads, so the progress window is gone before
        // the grids are filled.
        TTransferWindow window(parentWidget());
        TSheetTool tool(m_db);
        Model.Load(m_db, tool.Tool, *m_tree, &window);
    }
    // LoadData runs again after an import, so the earlier sheets are removed before new ones are
    // built.
    DesignBook->Clear();
    const TSheetPair pair = Model.Build(*WorkGrid()->Book(), *FootGrid()->Book(), kCaption);
    ShowBuiltBook(m_sheet.LsTyp, false, CursorDown);
    // The values go in after the sheet is built and shown, and before the recalculation that works
    // on them.
    Model.Fill(*pair.Work);
    DesignBook->Recalculate();
    DesignBook->UpdateGrids(7);
}

void TFrmSumK::SetTitle()
{
    TFrmDesign::SetTitle();
    setWindowTitle(kCaption);
    if (HeadValues[hiKoji])
        HeadValues[hiKoji]->setText(
            WrapTextLines(Model.Head.KojiName, 40, 3, true, QStringLiteral("\r\n")));
    if (HeadValues[hiJigo])
        HeadValues[hiJigo]->setText(Model.Head.Jigo);
    if (HeadValues[hiKubn])
        HeadValues[hiKubn]->setText(Model.Head.Kubn);
}

void TFrmSumK::SetMenus()
{
    TFrmDesign::SetMenus();
    // Repeated at each menu update after the base form has set its own states, which could
    // otherwise bring these commands back.
    for (QAction *item : {MIDelete, MIInsert, MISelectAll, MILsEdit, MIMarume})
        if (item) {
            item->setEnabled(false);
            item->setVisible(false);
        }
    if (MIEditEntry)
        MIEditEntry->menuAction()->setVisible(false);
    MirrorPopupItems();
}

void TFrmSumK::MIImportZQDClick()
{
    if (!CommandGuard().Enter())
        return;
    bool changed = false;
    if (!m_tree)
        return;
    {
        TFrmKBSel dialog(m_db, this);
        dialog.Setup(*m_tree, Model.Sections);
        dialog.CenterOnControl(this);
        dialog.ShowModalForm();
        // Copied out because the dialog ends with this block. The order is stored while the dialog
        // still exists and before LoadData reads the sections again; without a change the book is
        // left alone.
        changed = dialog.Changed;
        if (changed)
            dialog.StoreOrder();
    }
    if (!changed)
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    LoadData();
}

void TFrmSumK::MITopicClick()
{
    if (!CommandGuard().Enter())
        return;
    if (!ShowManual(QStringLiteral("SUMKEDIT")))
        ShowInfo(QStringLiteral("マニュアルが見つかりません。"));
}

void TFrmSumK::WriteSheet(TXlsBook &book, TAXType &entry)
{
    // Stands in when no output job is attached, so the writer has a progress object in either
    // case. It is declared before the reference that may bind to it.
    TQuietProgress quiet;
    IXlsProgress &progress = FXlsCtrl ? FXlsCtrl->Progress() : quiet;
    WriteSumKBook(book, entry.SheetName, entry.Header, Model, *WorkGrid()->Sheet(), progress);
}

void OpenWorkSectionSummary(TDbZQ &db, TVstDisp &tree, QWidget *owner)
{
    // Runs before the form loads, so the summary is read from the tree as the transfer leaves it.
    // The form is local and modal, and ends when the user closes it.
    RunQuantityTransfer(db, tree, owner);
    TFrmSumK form(db, owner);
    form.SetupSummary(tree);
    form.ShowModalOver(owner);
}

} // namespace zq
