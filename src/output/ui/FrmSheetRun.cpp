/*
 * Works through a list of ticked sheets for a form that prints or exports them. RunSheets prepares
 * one entry per sheet and passes it to the caller's write function, which can use MakeEditor and
 * WriteSheet to fill a book; the step it returns feeds the result. The abort flag is shared: the
 * button sets it, RunSheets tests it between sheets and the progress object reports it during one.
 * Nothing here clears the flag, so a run has to begin with it false.
 */
#include "output/ui/FrmSheetRun.h"

#include "controls/ui/ControlsResources.h"
#include "formula/CalcOrder.h"
#include "foundation/Labels.h"
#include "foundation/LibText.h"
#include "foundation/MessageService.h"
#include "foundation/SheetKinds.h"
#include "foundation/ZQRegistry.h"
#include "mainwindow/SheetDispatch.h"
#include "mainwindow/TrvSlct.h"
#include "mainwindow/VstDisp.h"
#include "mainwindow/ui/TrvSlctView.h"
#include "output/Contents.h"
#include "output/ContentsRun.h"
#include "output/XlsCtrl.h"
#include "output/ui/BarProgress.h"
#include "sheetgrid/SheetLayoutBlocks.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace zq {

namespace {

// Sheets of this editor type get no editor object; WriteSheet writes them through WriteContents.
constexpr int kContentsEditor = 4;

// The bar of the running group; the run is aborted once the user said so.
class TRunProgress : public TBarProgress
{
public:
    // Holds the flag by reference, so a click made after the object was created is still seen. The
    // form must outlive the object.
    TRunProgress(QProgressBar &bar, const bool &abort)
        : TBarProgress(bar)
        , m_abort(abort)
    {
    }
    bool Aborted() const override { return m_abort; }

private:
    const bool &m_abort;
};

} // namespace

// Swaps the kind's name inside the sheet name only for price breakdowns and only with the setting
// on; otherwise the name comes back unchanged.
QString PrintedSheetName(const TLsObj &sheet, QString name)
{
    if (GlobalSettings.BasicCalCPPrnUStyle && SheetKindBase(sheet.LsTyp) == skPriceBreakdown)
        name.replace(SheetKindName(skPriceBreakdown, 0xFFF000),
                     SheetKindName(skUnitQuantityCalc, 0xFFF000));
    return name;
}

TFrmSheetRun::TFrmSheetRun(TDbZQ &db, const TSheetEditorFactory &editors, const QString &abortText,
                           const QString &abortQuestion, QWidget *owner)
    : TFrmSlctForm(db, owner)
    , BtnAbort(new QPushButton(abortText))
    , GrpPrinting(new QGroupBox)
    , ListName(new QLabel)
    , ProgressBar(new QProgressBar)
    , m_editors(editors)
    , m_abortQuestion(abortQuestion)
{
    BtnAbort->setIcon(ControlsIcon(QStringLiteral("abort")));
    auto *running = new QVBoxLayout(GrpPrinting);
    running->addWidget(ListName);
    running->addWidget(ProgressBar);
    connect(BtnAbort, &QPushButton::clicked, this, &TFrmSheetRun::BtnAbortClick);
}

TFrmSheetRun::~TFrmSheetRun() = default;

std::unique_ptr<IXlsProgress> TFrmSheetRun::RunProgress()
{
    return std::make_unique<TRunProgress>(*ProgressBar, m_abort);
}

// Switches between choosing and running. Closing is disabled during a run because RunSheets
// processes events, and the form could otherwise be closed under it.
void TFrmSheetRun::SetRunMode(bool on, const QList<QWidget *> &idle)
{
    Pane().SetTicking(!on);
    for (QWidget *w : idle)
        w->setVisible(!on);
    BtnReLoad->setVisible(!on);
    GrpPrinting->setVisible(on);
    BtnAbort->setVisible(on);
    EnableCloseCommand(!on);
}

void TFrmSheetRun::BtnAbortClick()
{
    // The flag is only set here; the run stops when it next looks at it. No is the default answer,
    // so a stray Enter does not abort.
    if (AskYesNo(m_abortQuestion, MsgAnswer::No) == MsgAnswer::Yes)
        m_abort = true;
    else
        Pane().TreeView().setFocus();
}

QString TFrmSheetRun::DocumentName() const
{
    TTrObj *root = Slct().Record(Slct().Tree().GetFirst());
    const QString name = root ? root->TrNam : QString();
    // The listed characters include those Windows refuses in file names; a colon, for example,
    // becomes its full-width form. An empty tree gives an empty name.
    return ToFullWidthChars(name, QStringLiteral("\\/:.;*?\"<>|"));
}

void TFrmSheetRun::RunSheets(
    TZQXlsCtrl &ctrl, const std::vector<TTrvSlctSheet> &list, TSheetRunResult &result,
    const std::function<TSheetStep(size_t, const TTrvSlctSheet &, TAXType &)> &write)
{
    for (size_t i = 0; i < list.size(); ++i) {
        const TTrvSlctSheet &sheet = list[i];
        // Events are processed before the flag is tested, so a click on the abort button that is
        // already waiting stops the run before this sheet.
        QApplication::processEvents();
        if (m_abort) {
            result.Aborted = true;
            break;
        }
        if (sheet.Group != kCalcLast)
            ShowNode(sheet.Node);
        const QString sheetName = GetSheetName(*sheet.Sheet);
        ListName->setText(sheetName);
        // The control holds just the current sheet's entry. The reference is good until the next
        // round clears the list, so write must not keep it.
        ctrl.Entries().Clear();
        TAXType &entry = *ctrl.Entries().GetItem(ctrl.Entries().AddItem());
        entry.Node = sheet.Record;
        entry.Kind = sheet.Sheet->LsTyp;
        entry.Number = sheet.Sheet->LsNo;
        entry.Header = sheet.Sheet;
        entry.SheetName = PrintedSheetName(*sheet.Sheet, MakeSheetName(sheetName));
        entry.OwnName = PrintedSheetName(*sheet.Sheet, sheetName);
        TSheetStep step = TSheetStep::Skipped;
        try {
            step = write(i, sheet, entry);
        } catch (const std::exception &e) {
            const auto *error = dynamic_cast<const EZQError *>(&e);
            result.Failed = sheetName;
            result.FailedMessage = error ? error->Message() : QString::fromLocal8Bit(e.what());
            break;
        }
        // A sheet that was not built is listed and the run goes on, while a skipped one leaves no
        // trace. Steps Written, NotBuilt and WrittenLast give a count of 2 and one name, and any
        // sheets after them are not started.
        if (step == TSheetStep::NotBuilt)
            result.NotBuilt << sheetName;
        if (step == TSheetStep::Written || step == TSheetStep::WrittenLast)
            ++result.Written;
        if (step == TSheetStep::WrittenLast)
            break;
    }
}

// Returns null for a contents sheet, which WriteSheet accepts. The caller owns the editor.
std::unique_ptr<ISheetEditor> TFrmSheetRun::MakeEditor(TZQXlsCtrl &ctrl, const TTrvSlctSheet &sheet)
{
    const int type = SheetKindEditor(sheet.Sheet->LsTyp);
    if (type == kContentsEditor)
        return nullptr;
    TSheetEditorContext context;
    context.Node = sheet.Record;
    context.Sheet = sheet.Sheet;
    context.EditorType = type;
    context.Tree = View();
    context.TreeNode = View() ? View()->FindNodeByObj(sheet.Record) : nullptr;
    context.XlsCtrl = &ctrl;
    context.Owner = this;
    std::unique_ptr<ISheetEditor> editor = m_editors.Create(context);
    // Lets the window repaint and an abort click arrive after the editor is built; the click only
    // sets the flag, and the editor is still returned.
    QApplication::processEvents();
    return editor;
}

// False means that there was no editor or that the editor reported no output. Contents sheets are
// handled first, so a null editor is no failure for them.
bool TFrmSheetRun::WriteSheet(TZQXlsCtrl &ctrl, const TTrvSlctSheet &sheet, ISheetEditor *editor,
                              TXlsBook &book, TAXType &entry)
{
    if (SheetKindEditor(sheet.Sheet->LsTyp) == kContentsEditor) {
        WriteContents(book, entry, GlobalSettings, StoredContents(m_db), true, &ctrl.Progress());
        return true;
    }
    return editor && editor->OutputSheet(book, entry);
}

} // namespace zq
