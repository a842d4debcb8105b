// The unit-quantity table editor: set-up, the survey head, the commands that keep the quantity
// references and subtotal sums, loading and saving, and its print-out.
#include "FrmCalE.h"

#include "tablesheets/ui/CalEPrintOut.h"

#include "calcsheets/CalcItem.h"
#include "controls/ui/ImageLists.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/MasterLookups.h"
#include "foundation/CommandGuard.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/LibText.h"
#include "foundation/NumberEntry.h"
#include "foundation/SheetKinds.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQRegistry.h"
#include "mainwindow/MainWork.h"
#include "output/ExcelFormula.h"
#include "output/PageHead.h"
#include "output/ui/FrmPrn.h"
#include "output/workbook/XlsBook.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/DesignHead.h"
#include "sheetgrid/SheetLayout.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"
#include "sheetgrid/ui/HeadCaption.h"
#include "tablesheets/CalEQuantity.h"
#include "tablesheets/CalXWork.h"
#include "tablesheets/SheetCells.h"
#include "tablesheets/ui/TablePanelItems.h"

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>

namespace zq {

namespace {

// Inside the sheet's XML document, this block holds the survey basis and the unit. SaveData writes
// them under these names and LoadData reads them back, so the two must keep using the same
// constants. The survey quantity is not kept here; it travels in the sheet row itself.
const QString kBlock = QStringLiteral("%blcalc");
const QString kBasisTag = QStringLiteral("%per");
const QString kUnitTag = QStringLiteral("%unt");
// The right part of the head holds the three survey boxes.
constexpr int kHeadRightWidth = 234;
// Limits, in characters, what can be typed into the work grid's drop list.
constexpr int kUnitLength = 10;

} // namespace

// Table passes row events to Rows, so the two work as a pair for the life of the form. Each survey
// box is wired twice: textEdited recalculates on every keystroke, while editingFinished brings the
// text into its rounded form. The unit box has only editTextChanged, which also fires when code
// sets the text; code that fills the box without meaning an edit must therefore block its signals,
// as FillUnits and LoadData do.
TFrmCalE::TFrmCalE(TDbZQ *db, QWidget *owner)
    : TFrmTableForm(db, owner)
{
    setObjectName(QStringLiteral("FrmCalE"));
    Table.RowEvents = &Rows;
    CreateSubtotalItemsBelowInsert();
    ClearFormulasOnInsert = false;
    m_printOut = std::make_unique<TCalEPrintOut>(*this);
    FPrintOut = m_printOut.get();
    connect(EdtCyosSury, &QLineEdit::textEdited, this, [this] { SurveyChanged(); });
    connect(EdtCyosSury, &QLineEdit::editingFinished, this, [this] { EdtCyosSuryExit(); });
    connect(EdtCyosTaniSury, &QLineEdit::textEdited, this, [this] { SurveyChanged(); });
    connect(EdtCyosTaniSury, &QLineEdit::editingFinished, this, [this] { EdtCyosTaniSuryExit(); });
    connect(CmbCyosTani, &QComboBox::editTextChanged, this, [this] { CmbCyosTaniChange(); });
}

// Rows is a member of this class and is destroyed before the base part of the form, to which
// DesignBook belongs. The book has to be emptied in this body, while Rows can still answer its
// calls.
TFrmCalE::~TFrmCalE()
{
    // A survey box losing the focus while the window goes is no longer taken.
    for (QObject *box : std::initializer_list<QObject *>{EdtCyosSury, EdtCyosTaniSury, CmbCyosTani})
        box->disconnect(this);
    // The grids' rows hand their records to the row events while the book goes.
    DesignBook->Clear();
}

void TFrmCalE::Setup(TVstView *tree, TVstNode *node, TLsObj *lsObj, void *hostItems, void *hostRow,
                     void *callerData, void *xlsCtrl)
{
    // The steps in the callback build on one another: the sheet must exist before rows are loaded,
    // and the basis box must be filled before EdtCyosTaniSuryExit copies it into the sheet.
    // SetModified(false) comes after these, since formatting a box can mark the form as changed
    // although the user did nothing.
    SetupTable(tree, node, lsObj, hostItems, hostRow, callerData, xlsCtrl, kFigurePageItems,
               m_printOut->PreviewForm(), [this] {
                   BuildSheet();
                   LoadData();
                   SetTitle();
                   EdtCyosTaniSuryExit();
                   SetModified(false);
                   ArrangeHead();
               });
}

void TFrmCalE::BuildSheet()
{
    // The same number position setting goes into the options and into CalELayout below, so that
    // both describe one column arrangement.
    Table.Options = {GlobalSettings.BasicNumPosition, false};
    const TSheetPair pair = Table.BuildLayout(*WorkGrid()->Book(), *FootGrid()->Book(), FLsData,
                                              CalELayout(GlobalSettings.BasicNumPosition));
    FinishCalESheet(*pair.Work);
    pair.Work->XlsDivMode = pair.Foot->XlsDivMode = 1;
    ShowBuiltSheet();
    StoreBaseLayout();
}

void TFrmCalE::FillUnits()
{
    // One list serves two places: the unit box in the head and the drop list of the work grid.
    const QStringList units = NameUnits();
    {
        // Clearing and refilling the combo box can change its edit text, which would run
        // CmbCyosTaniChange and mark the form as modified.
        const QSignalBlocker quiet(CmbCyosTani);
        CmbCyosTani->clear();
        CmbCyosTani->addItems(units);
    }
    QComboBox *drop = WorkGrid()->GetDropList();
    drop->clear();
    drop->addItems(units);
    // Units outside the list may be typed. A combo box has a line edit only while it is editable,
    // so this comes before the length limit is set.
    drop->setEditable(true);
    if (drop->lineEdit())
        drop->lineEdit()->setMaxLength(kUnitLength);
}

void TFrmCalE::LoadData()
{
    TFrmDesign::LoadData();
    // The flags describe one load, so they are reset before the rows of the next one are read.
    NeedsRecalc = HasUnsplittable = CaseSettingDiffers = false;
    if (!BatchRun())
        FillUnits();
    const QString kindName = LoadRows();
    if (!Work())
        return;
    if (HeadValues[hiSyub])
        HeadValues[hiSyub]->setText(kindName);
    Rows.SheetNo = FLsData.LsNo;
    Rows.KindCode = SheetKindCode(FLsData.LsTyp);
    // These stay empty when no sheet head is read or its XML is absent, and the boxes are then
    // filled from empty texts.
    QString survey, basis, unit;
    InitMarume(FLsData.LsTyp, FMarume);
    if (ReadSheetHead()) {
        FMemSLW->SetRow(0);
        survey = FloatToPlainStr(FMemSLW->GetFloat(slwSUMLISTNUM2));
        if (const TXMLTag *xml = FMemSLW->GetXML(slwSUMLISTSANSIKI)) {
            TXMLNode *block = xml->FindNode(xml->FindRoot(), {kBlock});
            basis = xml->ReadText(block, kBasisTag);
            unit = xml->ReadText(block, kUnitTag);
        }
    }
    ApplyMarume(Work(), FMarume);
    ApplyMarume(Foot(), FMarume);
    {
        // Filling the boxes is not an edit. Without the blockers, setting the unit would
        // recalculate before Rows has its values and would set the modified mark.
        const QSignalBlocker quietSurvey(EdtCyosSury);
        const QSignalBlocker quietBasis(EdtCyosTaniSury);
        const QSignalBlocker quietUnit(CmbCyosTani);
        EdtCyosSury->setText(SurveyFormat(survey));
        EdtCyosTaniSury->setText(SurveyFormat(basis));
        CmbCyosTani->setEditText(unit);
        LblCyosTani->setText(unit);
    }
    // The kept texts are taken from the boxes after formatting. TakeSurveyBox compares against
    // them to tell an untouched box from one that was typed in.
    m_survey = EdtCyosSury->text();
    m_basis = EdtCyosTaniSury->text();
    // Rows gets the head's values before Load and ProcessNewRow run. Recompute hands over the same
    // four values after later changes, so a new head value needs adding in both places.
    Rows.Survey = EdtCyosSury->text();
    Rows.Basis = EdtCyosTaniSury->text();
    Rows.Unit = unit;
    Rows.Rounding = SurveyRounding();
    const TCalXLoadFlags flags = Rows.Load(*Work(), *FMemCLW);
    NeedsRecalc = flags.NeedsRecalc;
    HasUnsplittable = flags.HasUnsplittable;
    // Only a table embedded in a formula sheet's item has links to restore; this follows Load so
    // that the rows are already in the sheet.
    if (m_item)
        RestoreLinks(*Work()->GetLnkCellList(), m_item->Links, *Work(), *Foot(), Table.Roles);
    for (int r = Work()->FirstDataRow(); r <= Work()->GetRowCount(); ++r)
        Rows.ProcessNewRow(*Work(), r);
    // Cells and row formulas are put in order first, and the book is recalculated once at the end
    // over the finished formulas.
    RecalcCells();
    SetRowFormulas();
    DesignBook->Recalculate();
    WorkGrid()->UpdateLayout(7);
}

void TFrmCalE::SetTitle()
{
    m_nameKind = SetTableTitle();
    if (!HeadValues[hiKika])
        return;
    // Long 規格 lines are wrapped at 45 bytes.
    QStringList lines;
    // Splitting at the existing line breaks first keeps them; only a line that is itself too long
    // gets further breaks.
    for (const QString &line : HeadValues[hiKika]->text().split(u'\n'))
        lines << WrapTextLines(line, 45, CountTextLines(line, 0, 45), true, QStringLiteral("\n"));
    HeadValues[hiKika]->setText(lines.join(u'\n'));
}

TCalXHead TFrmCalE::PrintHead() const
{
    return HeadForPrint(m_nameKind, m_sheetName, m_sheetType, m_connectFlag);
}

// ---- the survey head

QString TFrmCalE::SurveyFormat(const QString &text) const
{
    // The text is read back as a number and written in the survey rounding, so text that is
    // already formatted can be passed in again, as TakeSurveyBox does for an untouched box.
    const TMarumeItem &r = SurveyRounding();
    return FormatRoundValue(r.Kind, r.Digits, kFmtAlign, ShownNumberValue(text),
                            QStringLiteral("#,##0"), 3)
        .trimmed();
}

bool TFrmCalE::SurveyShown() const
{
    // isHidden tells whether the panel itself was hidden, as ArrangeHead does. isVisible would
    // also be false while the window is not on screen, and a print-out made then would lose the
    // survey line.
    return PnlHeadCyos && !PnlHeadCyos->isHidden();
}

// Copies the head into Rows before the heading and the book are refreshed, because the row
// calculations work from those copies. With no sheet yet, only the copies are updated.
void TFrmCalE::Recompute()
{
    Rows.Survey = EdtCyosSury->text();
    Rows.Basis = EdtCyosTaniSury->text();
    Rows.Unit = CmbCyosTani->currentText();
    Rows.Rounding = SurveyRounding();
    if (!Work())
        return;
    RefreshCalEHeading(*Work());
    DesignBook->Recalculate();
    Repaint();
}

// Runs while the user is typing, so the box is left unformatted here; rewriting it would disturb
// the entry. The formatting waits for the exit handlers.
void TFrmCalE::SurveyChanged()
{
    Recompute();
    SetModified(true);
}

// Full-width digits are first mapped to half width, so "１２" is checked as "12". If the number is
// accepted, kept takes its formatted text; if refused, kept is unchanged and the box goes back to
// it. A box equal to kept skips the check and is only formatted again, which is how a new rounding
// reaches it.
QString TFrmCalE::TakeSurveyBox(QLineEdit &box, const QString &caption, QString &kept)
{
    QString typed = LCMapStr(box.text(), kMapHalfWidth);
    Extended value = 0;
    // What was typed is written out in digits or refused; a box left as it was is only formatted.
    if (box.text() == kept || StorableNumber(caption, typed, value))
        kept = SurveyFormat(typed);
    if (kept != box.text()) {
        // setText does not emit textEdited, so this does not lead back into SurveyChanged.
        box.setText(kept);
        SetModified(true);
    }
    return kept;
}

void TFrmCalE::EdtCyosSuryExit()
{
    TakeSurveyBox(*EdtCyosSury, QStringLiteral("調書数量"), m_survey);
    Recompute();
}

void TFrmCalE::EdtCyosTaniSuryExit()
{
    const QString text = TakeSurveyBox(*EdtCyosTaniSury, QStringLiteral("当り数量"), m_basis);
    // The basis also stands in the sheet's heading, so the sheet gets the accepted text and not
    // what was typed.
    if (Work())
        ShowCalEBasis(*Work(), text, SurveyRounding());
    Recompute();
}

void TFrmCalE::CmbCyosTaniChange()
{
    const QString unit = CmbCyosTani->currentText();
    LblCyosTani->setText(unit);
    if (LblTaniTani)
        LblTaniTani->setText(unit + QStringLiteral("当り"));
    Recompute();
    SetModified(true);
}

bool TFrmCalE::CommitPendingEdits()
{
    // editingFinished comes only on Enter or when the focus leaves, so a command started with the
    // cursor still in a box would otherwise work with unformatted text. The result reports the
    // grid edits alone; a refused survey number does not change it.
    const bool stored = TFrmTableForm::CommitPendingEdits();
    // A survey box still being typed in is taken as if it were left.
    if (EdtCyosSury->hasFocus())
        EdtCyosSuryExit();
    else if (EdtCyosTaniSury->hasFocus())
        EdtCyosTaniSuryExit();
    return stored;
}

// The boxes still equal their kept texts unless one is being edited, so the exit handlers simply
// format them again in the new rounding. Each ends in Recompute, which passes the rounding on to
// Rows.
void TFrmCalE::MarumeApplied()
{
    ApplyMarume(Foot(), FMarume);
    EdtCyosSuryExit();
    EdtCyosTaniSuryExit();
}

void TFrmCalE::ArrangeHead()
{
    const TSheet *work = WorkGrid() ? WorkGrid()->Sheet() : nullptr;
    // Page types 1 and 2 show the survey panel: 1 lets the quantity and basis be edited, 2 makes
    // them read-only. Other types, or a sheet without a head record, hide it.
    const int mode = work && work->HeadRecord ? work->HeadRecord->PageType : 0;
    const bool shown = mode == 1 || mode == 2;
    PnlHeadCyos->setVisible(shown);
    if (shown) {
        const QFont font(QStringLiteral("ＭＳ ゴシック"), EdtCyosSury->font().pointSize());
        for (QWidget *box :
             {static_cast<QWidget *>(EdtCyosSury), static_cast<QWidget *>(EdtCyosTaniSury),
              static_cast<QWidget *>(CmbCyosTani)})
            box->setFont(font);
        EdtCyosSury->setReadOnly(mode != 1);
        EdtCyosSury->setFocusPolicy(mode == 1 ? Qt::StrongFocus : Qt::ClickFocus);
        EdtCyosTaniSury->setReadOnly(mode != 1);
    }
    TFrmDesign::ArrangeHead();
    // Widens the right part only where it is too narrow: a width of 200 becomes 234, while 300
    // stays.
    if (shown)
        PnlHeadRight->setFixedWidth(std::max(PnlHeadRight->width(), kHeadRightWidth));
}

// ---- rows and formulas

void TFrmCalE::SetupRow(int row, bool subtotal)
{
    if (Work())
        TCalERows::FormatRow(*Work(), row, subtotal);
}

void TFrmCalE::RecalcCells()
{
    if (Work())
        TCalERows::RecalcCells(*Work());
}

void TFrmCalE::SetRowFormulas()
{
    if (Work())
        TCalERows::SetRowFormulas(*Work());
}

// Uses the same routine as SetRowFormulas, with its last argument set to remove the formulas
// instead.
void TFrmCalE::ClearRowFormulas()
{
    if (Work())
        TCalERows::SetRowFormulas(*Work(), true);
}

void TFrmCalE::UpdateChangedRows(int flag)
{
    if (!Work())
        return;
    // Rows are set up before their cells and formulas, and the book is recalculated before it is
    // repainted, so that the screen shows the new results.
    TCalERows::SetupNewRows(*Work(), flag != 0, false);
    RecalcCells();
    SetRowFormulas();
    DesignBook->Recalculate();
    Repaint();
    WorkGrid()->ReselectCell();
}

void TFrmCalE::DesignBookSetEditText(TDesignGrid *grid, int col, int row)
{
    TFrmDesign::DesignBookSetEditText(grid, col, row);
    // The reference is updated only once an entry in the work grid is finished: not while the
    // editor is open, and not after Esc.
    if (grid != WorkGrid() || !Work() || grid->EditorMode() || FEscPressed)
        return;
    TCalERows::SetQuantityRef(*Work(), col, row);
    Repaint();
}

// ---- commands

void TFrmCalE::SetDesignMode(bool value)
{
    TFrmDesign::SetDesignMode(value);
    for (QAction *item : {MIImport, MIExport, MIInsertSyokei, MISktnCopy, MISktnPaste})
        if (item)
            item->setVisible(!value);
    if (PMInsertSyokei && MIInsertSyokei)
        MirrorPopups({{PMInsertSyokei, MIInsertSyokei},
                      {PMSktnCopy, MISktnCopy},
                      {PMSktnPaste, MISktnPaste}});
}

void TFrmCalE::SetMenus()
{
    TFrmDesign::SetMenus();
    TDesignGrid *work = WorkGrid();
    // The subtotal and row copy commands need whole rows selected; import is also offered for
    // selected columns.
    const bool rows = work->Sheet() && work->HasSelectedRows();
    MIImport->setEnabled(work->Sheet() && (rows || work->HasSelectedCols()));
    for (QAction *item : {MIInsertSyokei, MISktnCopy, MISktnPaste})
        item->setEnabled(rows);
    // While the head is being edited no subtotal can be inserted, even with rows selected. The
    // popup items are mirrored last so that they take over this final state.
    if (MIEditHead->isVisible() && MIEditHead->isChecked())
        MIInsertSyokei->setEnabled(false);
    MirrorPopups(
        {{PMInsertSyokei, MIInsertSyokei}, {PMSktnCopy, MISktnCopy}, {PMSktnPaste, MISktnPaste}});
}

// SetupPastedRows and SetupEntryRow use the sheet without checking it, so they may run only when
// this is true.
bool TFrmCalE::RowsReady() const
{
    return Work() != nullptr;
}

void TFrmCalE::SetupPastedRows()
{
    TCalERows::SetupNewRows(*Work(), false, true);
}

std::unique_ptr<TListAttachment> TFrmCalE::NewRowObject() const
{
    return std::make_unique<TCalERowObj>();
}

void TFrmCalE::SetupEntryRow(int row)
{
    // A subtotal row left becomes a data row.
    if (TCalERowObj *obj = RowObject(*Work(), row))
        obj->Dirty = 1;
    Rows.ProcessNewRow(*Work(), row);
    Repaint();
}

// ---- saving

void TFrmCalE::SaveData()
{
    if (!Work())
        return;
    OutputBatchExcel(BatchRun(), m_db ? m_db->ReCalcMode : 0);
    const TLnkCellObj *link = Work()->GetLnkCellList()->FindLink(1, QString());
    const TMarumeItem &r = SurveyRounding();
    // The order matters to the sheet row: first the total, read from the linked cell or 0 without
    // one, then the survey quantity rounded as shown in the head.
    const Extended quantities[] = {
        link && link->Cell ? NumberTextValue(link->Cell->DisplayText(0)) : Extended(0),
        RoundValue(r.Kind, r.Digits, ShownNumberValue(EdtCyosSury->text()))};
    // The XML document is written only if the sheet row was.
    if (WriteSheetRow(FLsData, FMarume, FCaseConfirmed, quantities, *FMemSLW, *FMemTRW))
        StoreSheetDocument([this](TXMLTag &doc) {
            TXMLNode *block = doc.ForceNode(doc.ForceRoot(), {kBlock});
            doc.WriteString(block, CmbCyosTani->currentText(), kUnitTag);
            doc.WriteString(block, SurveyFormat(EdtCyosTaniSury->text()), kBasisTag);
        });
    // Must be set before Save, which reads the rows' fate from it; StoreRows then follows with the
    // records Save has filled.
    Rows.DropUnsplittable = FSplitConfirmed;
    Rows.Save(*Work(), *FMemCLW);
    StoreRows();
}

// ---- print-out

TCalEPrintOut::TCalEPrintOut(TFrmCalE &form)
    : TDesignPrintOut(&form)
    , m_form(form)
{
}

void TCalEPrintOut::MakeHeader(TPrnSheetInfo &info, TPageState &state)
{
    TPageHead page(info, state);
    TCalXHead head = m_form.PrintHead();
    head.LineHeight = 13.75;
    // A head without a unit line still shows the survey quantity, on its last line.
    head.UnitOnLastLine = true;
    // Emptied for each head, so that a page without the survey quantity leaves no old reference
    // behind. QuantityText takes an empty reference as a sign to print the plain shown value.
    m_surveyCell.clear();
    const bool survey = m_form.SurveyShown();
    WriteCalXHead(page, head, [&](int row) {
        if (!survey)
            return;
        TXlsBook &book = *info.Book;
        const int right = page.Right();
        // The caption goes one column left of the value, but never beyond the page's left edge:
        // with both edges at column 2 it shares column 2.
        TXlsCellMethod *caption = page.Cell(std::max(page.Left(), right - 1), row);
        caption->SetText(HeadRowCaption(m_form.PnlHeadCyos) + u':');
        caption->SetHAlign(book.HAlignRight().toInt());
        const TMarumeItem &r = m_form.SurveyRounding();
        const QString text = m_form.EdtCyosSury->text();
        const QString unit = m_form.CmbCyosTani->currentText() + u' ';
        TXlsCellMethod *value = page.Cell(right, row);
        if (book.GetKind() == xkPrint) {
            // A print book's number formats hold no texts: the quantity is printed as shown.
            value->SetText(text + unit);
        } else {
            // Other books get a real number, so that the quantity formulas can refer to this cell.
            // The unit is added through the number format as quoted text, and negative rounding
            // digits count as 0 decimals.
            value->SetValue(double(NumberTextValue(text)));
            value->SetNumberFormat(MakeNumberFormat(text, std::max(0, int(r.Digits)), 0) + u'"' +
                                   unit + u'"');
        }
        value->SetHAlign(book.HAlignRight().toInt());
        m_surveyCell = TSheetCells::Ref(right, row);
    });
    // The heading's second row, below the page head, holds the survey basis.
    m_basisRow = state.OutRow + 1;
}

bool TCalEPrintOut::CalcEventText(const TPrnSheetInfo &info, TSheet *grid, int col, int row,
                                  int outRow, int, QString &text)
{
    return QuantityText(info, grid, col, row, outRow, text);
}

bool TCalEPrintOut::QuantityText(const TPrnSheetInfo &info, TSheet *grid, int col, int row,
                                 int outRow, QString &text)
{
    // Only quantity cells of the body below its fixed rows can become formulas; foot, heading and
    // other columns keep their shown text.
    const bool quantity = grid == Body() && col == kCalEQuantityCol && row > grid->GetFixedRows();
    const int variant = m_form.HeaderVariant();
    // A print book shows the quantities as the table does.
    if (!quantity || m_surveyCell.isEmpty() || (variant != 0 && variant != 1) ||
        info.Book->GetKind() == xkPrint) {
        ISheetEvents *events = grid->Events();
        return events && events->OnCalc(*grid, col, row, 0, text);
    }
    // The unit quantity is read on its own value line of the row.
    const int lines = info.MultiLine ? info.LinesPerRow : 1;
    // Gives the line, counted from 0, on which a cell's value stands within its row. With three
    // lines, MiAbove gives 1, MiBelow 0 and any other setting the last line, 2; with one line it
    // is always 0.
    auto valueLine = [lines](const TCellObj *cell) {
        if (lines > 1 && cell->MemoInput == CellCode::MiAbove)
            return 1;
        if (lines > 1 && cell->MemoInput == CellCode::MiBelow)
            return 0;
        return lines - 1;
    };
    const int lift = valueLine(grid->GetCell(kCalEQuantityCol, row, 2)) -
                     valueLine(grid->GetCell(kCalEUnitQuantityCol, row, 2));
    text = CalEQuantityFormula(m_form.SurveyRounding(),
                               TSheetCells::Ref(kCalEUnitQuantityCol, outRow - lift), m_surveyCell,
                               TSheetCells::Ref(kCalEUnitQuantityCol, m_basisRow));
    return true;
}

} // namespace zq
