// The shared part of the table editors.
#include "FrmTableForm.h"

#include "calcsheets/CalcItem.h"
#include "controls/ui/ImageLists.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/IncompleteMarks.h"
#include "database/MasterLookups.h"
#include "formula/HeadTags.h"
#include "foundation/CommandGuard.h"
#include "foundation/Labels.h"
#include "foundation/LibText.h"
#include "foundation/MessageService.h"
#include "foundation/SheetKinds.h"
#include "foundation/XMLTag.h"
#include "mainwindow/MainWork.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/DesignHead.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"
#include "sheetgrid/ui/HeadCaption.h"
#include "tablesheets/CalXWork.h"
#include "tablesheets/ui/TablePanelItems.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>

namespace zq {

// Carries a table editor between a sheet's stored rows and its grids. LoadRows and StoreRows make
// the same choice: the embedding calculation item when m_item is set, otherwise the work tables,
// with the row buffers as the common form in between. The sheet row's XML document is handled by
// copying it out of the buffer, changing the copy and setting it back. The row commands wrap those
// of the base form: formulas may be cleared before, then the base command runs, then subclass
// hooks prepare the rows and UpdateChangedRows closes the step. Title, print head and menu state
// are derived from the same buffers and head labels.
TFrmTableForm::TFrmTableForm(TDbZQ *db, QWidget *owner)
    : TFrmDesign(owner)
    , m_db(db)
{
}

void TFrmTableForm::SetupSheet(TLsObj *sheet)
{
    Setup(nullptr, nullptr, sheet, nullptr, nullptr, nullptr, nullptr);
}

// The item is kept by address and written to again when the rows are stored, so it must outlive
// this editor's use of it. Both members are set before Setup, because LoadRows and ReadSheetHead
// branch on m_item and would otherwise treat the sheet as one of the work tables.
void TFrmTableForm::SetupEmbedded(calcsheets::TCalcItem &item, bool linkMode)
{
    m_item = &item;
    FLinkModeAtShow = linkMode;
    Setup(nullptr, nullptr, &item.Sheet, nullptr, &item, nullptr, nullptr);
}

TSheet *TFrmTableForm::Work() const
{
    return WorkGrid()->Sheet();
}

TSheet *TFrmTableForm::Foot() const
{
    return FootGrid()->Sheet();
}

// Hands out plain pointers without ownership; they hold only until CreateBuffers replaces the
// buffers.
TCalXBuffers TFrmTableForm::Buffers()
{
    return {FMemTRW.get(), FMemSLW.get(), FMemCLW.get()};
}

// Copies the state once and sets up no lasting link, so it has to run again after each change to
// the menu items.
void TFrmTableForm::MirrorPopups(std::initializer_list<std::pair<QAction *, QAction *>> twins)
{
    for (const auto &[popup, item] : twins) {
        popup->setVisible(item->isVisible());
        popup->setEnabled(item->isEnabled());
    }
}

void TFrmTableForm::Repaint()
{
    WorkGrid()->viewport()->update();
    FootGrid()->viewport()->update();
}

bool TFrmTableForm::BatchRun() const
{
    return m_db && m_db->ReCalcRunning;
}

// The rows and the returned name can come from different places. An embedded sheet with a database
// takes its rows from the item, yet the name is still looked up in the work tables' tree. Without
// a database the name is that of the first tree row, or empty when there is none.
QString TFrmTableForm::LoadRows()
{
    if (m_item)
        LoadEmbedded(*m_item, Buffers());
    if (m_db) {
        TWorkTables tables(*m_db);
        if (!m_item)
            LoadFromWork(tables.Tables(), FLsData.LsNo, Buffers());
        return KindLabelName(tables.Tables().Tree, *FMemTRW);
    }
    if (FMemTRW->Count() > 0) {
        FMemTRW->SetRow(0);
        return FMemTRW->GetString(trwMSYONAME);
    }
    return QString();
}

// Does nothing without a sheet row. The stored document is copied first, so entries that no step
// here touches survive the save.
void TFrmTableForm::StoreSheetDocument(const std::function<void(TXMLTag &)> &extra)
{
    if (FMemSLW->Count() == 0)
        return;
    FMemSLW->SetRow(0);
    const bool batch = BatchRun();
    TXMLTag doc;
    if (const TXMLTag *stored = FMemSLW->GetXML(slwSUMLISTSANSIKI))
        doc.CopyFrom(*stored);
    if (extra)
        extra(doc);
    // In a batch run the layout entries copied from the stored document are left as they were.
    if (!batch)
        WriteLayoutDiff(doc);
    UpdatePrintPages(batch, m_db ? m_db->ReCalcMode : 0, doc);
    FMemSLW->SetXML(slwSUMLISTSANSIKI, &doc);
}

// The item wins when both an item and a database are present, and then the database is not marked
// modified here. With neither, only the base form's save runs.
void TFrmTableForm::StoreRows()
{
    if (m_item) {
        SaveEmbedded(*m_item, Buffers(), *Work()->GetLnkCellList());
    } else if (m_db) {
        TWorkTables tables(*m_db);
        SaveToWork(*m_db, tables.Tables(), Buffers());
        m_db->Modified = true;
    }
    TFrmDesign::SaveData();
    // Comes last because the mark is worked out from the item's own rows, which have to be stored
    // by then.
    if (m_item)
        UpdateBlankMark();
}

void TFrmTableForm::UpdateBlankMark()
{
    TDbZQ::UpdateListBlank(m_item->Sheet, m_item->SheetRow, m_item->UnitRows, m_item->CalcRows);
    // Takes over only the bit of value 4 and keeps the sheet's other marks: 5 with the item's bit
    // clear becomes 1, and 1 with it set becomes 5.
    FLsData.LsMrk = quint8((FLsData.LsMrk & ~4) | (m_item->Sheet.LsMrk & 4));
}

void TFrmTableForm::MILsEditClick()
{
    if (CommandGuard().IsSet())
        return;
    // Link values and the layout difference are brought up to date before the base command runs,
    // so that neither lags behind the grid while the settings are open.
    if (Work()) {
        for (const auto &link : *Work()->GetLnkCellList())
            link->Value = TLnkCellList::GetLinkValue(link.get()).trimmed();
        if (FMemSLW->Count() > 0) {
            FMemSLW->SetRow(0);
            TXMLTag doc;
            if (const TXMLTag *stored = FMemSLW->GetXML(slwSUMLISTSANSIKI))
                doc.CopyFrom(*stored);
            WriteLayoutDiff(doc);
            FMemSLW->SetXML(slwSUMLISTSANSIKI, &doc);
        }
    }
    TFrmDesign::MILsEditClick();
    // The title is built again because the settings command may have changed what it shows.
    SetTitle();
}

// Fills only level, name and TrKika; callers should not count on other fields. With neither a node
// nor a tree row the record keeps its defaults. Reading from the buffer moves its current row to
// 0.
TTrObj TFrmTableForm::NodeRecord() const
{
    if (const TTrObj *node = GetNodeData()) {
        TTrObj copy;
        copy.TrLvl = node->TrLvl;
        copy.TrNam = node->TrNam;
        copy.TrKika = node->TrKika;
        return copy;
    }
    TTrObj record;
    if (FMemTRW->Count() > 0) {
        FMemTRW->SetRow(0);
        record.TrLvl = FMemTRW->GetSmallint(trwTREELEVEL);
        record.TrNam = FMemTRW->GetString(trwMSYONAME);
        record.TrKika = FMemTRW->GetString(trwMSYOKIKA);
    }
    return record;
}

bool TFrmTableForm::ReadSheetHead(bool host)
{
    // Cleared before reading, so that a missing sheet row leaves empty texts and not those of the
    // sheet read before.
    m_sheetName.clear();
    m_sheetType.clear();
    m_connectFlag = 0;
    const auto sheetRow = ReadSheetRow(FLsData, *FMemSLW, *FMemTRW, FMarume);
    if (!sheetRow)
        return false;
    m_sheetName = sheetRow->Name;
    m_sheetType = sheetRow->Type;
    m_connectFlag = sheetRow->ConnectFlag;
    CaseSettingDiffers = sheetRow->CaseSettingDiffers;
    // Only the three print head values are replaced by the host's; the rounding and the case mark
    // still come from the embedded sheet's own row.
    if (host && m_item && HostSheetRow && HostSheetRow->Count() > 0) {
        HostSheetRow->SetRow(0);
        m_sheetName = HostSheetRow->GetString(slwLISTNAME);
        m_sheetType = HostSheetRow->GetString(slwLISTSYBT);
        m_connectFlag = HostSheetRow->GetSmallint(slwCONNECTFLAG);
    }
    return true;
}

void TFrmTableForm::ShowKindIcon(QWidget &preview)
{
    const int image = SheetKindImage(FLsData.LsTyp);
    // A kind without an image in the list leaves the present icons alone.
    if (BatchRun() || image < 0 || image >= SheetImages().size())
        return;
    setWindowIcon(SheetImages().at(image));
    preview.setWindowIcon(SheetImages().at(image));
}

void TFrmTableForm::SetupTable(TVstView *tree, TVstNode *node, TLsObj *lsObj, void *hostItems,
                               void *hostRow, void *callerData, void *xlsCtrl,
                               std::span<const char16_t *const> pageItems, QWidget &preview,
                               const std::function<void()> &load)
{
    TFrmDesign::Setup(tree, node, lsObj, hostItems, hostRow, callerData, xlsCtrl);
    ShowTableItems(*this, pageItems);
    ShowKindIcon(preview);
    ApplyColors(DesignBook);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard gives the cursor back however the function is left, also when load throws.
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    // Has to come before Clear, which would leave references into the book's rows dangling.
    ReleaseRows();
    DesignBook->Clear();
    load();
}

void TFrmTableForm::ShowBuiltSheet()
{
    ShowBuiltBook(FLsData.LsTyp, true, CursorRight);
}

// Any earlier buffers are destroyed here, along with the validity of pointers taken from them.
void TFrmTableForm::CreateBuffers()
{
    FMemTRW = std::make_unique<TMemTRW>();
    FMemSLW = std::make_unique<TMemSLW>();
    FMemCLW = std::make_unique<TMemCLW>();
    FMemTLW = std::make_unique<TMemTLW>();
}

QAction *TFrmTableForm::AddSubtotalItem(QMenu *menu, QAction *before, const char *name)
{
    auto *item = new QAction(ResImages(TResImageList::ImgMenu).value(104),
                             QStringLiteral("小計の挿入"), this);
    item->setObjectName(QLatin1String(name));
    menu->insertAction(before, item);
    // The item passes itself as sender, so the command can tell the menu item from its pop-up
    // twin.
    connect(item, &QAction::triggered, this, [this, item] { MIInsertSyokeiClick(item); });
    return item;
}

void TFrmTableForm::CreateSubtotalItemsBelowInsert()
{
    auto below = [this](QMenu *menu, QAction *after, const char *name) {
        const QList<QAction *> items = menu->actions();
        const qsizetype at = items.indexOf(after);
        // The new item goes before the one that follows `after`. With five items and `after` at
        // index 2 that is items[3]; when `after` is the last one, or is not in the menu, nullptr
        // makes the item go to the end.
        return AddSubtotalItem(menu, at >= 0 && at + 1 < items.size() ? items[at + 1] : nullptr,
                               name);
    };
    MIInsertSyokei = below(MIEdit, MIInsert, "MIInsertSyokei");
    PMInsertSyokei = below(PopupMenu, PMInsert, "PMInsertSyokei");
}

// ---- row commands

void TFrmTableForm::MIPasteClick()
{
    if (CommandGuard().IsSet())
        return;
    TFrmDesign::MIPasteClick();
    // An open cell editor took the text; the rows are as they were.
    if (!RowsReady() || WorkGrid()->EditorMode())
        return;
    SetupPastedRows();
    UpdateChangedRows(0);
}

// The row count taken beforehand is what tells a deletion of whole rows from one that only emptied
// cells; the recalculation and the entry row both depend on it.
void TFrmTableForm::MIDeleteClick()
{
    if (CommandGuard().IsSet())
        return;
    // With an open cell editor, or rows not set up, the deletion is left entirely to the base
    // form.
    if (!RowsReady() || WorkGrid()->EditorMode()) {
        TFrmDesign::MIDeleteClick();
        return;
    }
    TSheet &work = *Work();
    const int before = work.GetRowCount();
    // Must happen while the rows still exist; UpdateChangedRows sets the formulas again at the
    // end.
    if (WorkGrid()->HasSelectedRows())
        ClearRowFormulas();
    TFrmDesign::MIDeleteClick();
    if (work.GetRowCount() < before)
        DesignBook->Recalculate();
    // The one row left, made when none is, is set up for entry afresh.
    if (KeepOneEntryRow(before, [this] { return NewRowObject(); }))
        SetupEntryRow(work.FirstDataRow());
    UpdateChangedRows(0);
}

void TFrmTableForm::MIInsertClick(QAction *sender)
{
    if (CommandGuard().IsSet())
        return;
    if (ClearFormulasOnInsert && RowsReady())
        ClearRowFormulas();
    TFrmDesign::MIInsertClick(sender);
    UpdateChangedRows(0);
}

void TFrmTableForm::MIInsertSyokeiClick(QAction *sender)
{
    if (CommandGuard().IsSet() || !SubtotalsAllowed())
        return;
    // Calls the base form's insertion and not this class's own, so the changed rows are updated
    // once, with 1 for subtotal rows, and not first with 0 as ordinary ones.
    TFrmDesign::MIInsertClick(sender);
    UpdateChangedRows(1);
}

void TFrmTableForm::MISktnPasteClick()
{
    TFrmDesign::MISktnPasteClick();
    if (!RowsReady())
        return;
    SetupPastedRows();
    UpdateChangedRows(0);
}

void TFrmTableForm::MISktnSaibanClick()
{
    TFrmDesign::MISktnSaibanClick();
    if (RowsReady())
        UpdateChangedRows(0);
}

void TFrmTableForm::SwitchInputMode(QAction *sender, const std::function<void(int)> &setupRow)
{
    if (CommandGuard().IsSet())
        return;
    TFrmDesign::MIEditDataClick(sender);
    // Sheet kinds without variants get only the base form's switch.
    if (!RowsReady() || SheetKindVariant(FLsData.LsTyp) == 0)
        return;
    // Column protection is changed first, so setupRow works on its result and can still adjust
    // single cells. Memo input changes protection only and leaves the rows alone.
    if (ProtectForInputMode(sender)) {
        TSheet &work = *Work();
        for (int r = work.FirstDataRow(); r <= work.GetRowCount(); ++r)
            setupRow(r);
    }
    Repaint();
}

// Starts from the tree node's texts and lets the sheet row's document override them. Without a
// document the node's texts stand and the returned variant is 0.
int TFrmTableForm::SetTableTitle()
{
    int nameKind = 0;
    const TTrObj node = NodeRecord();
    QString saib = node.TrNam;
    QStringList kika;
    if (!TrimChars(node.TrKika, kBlanks).isEmpty())
        kika << node.TrKika;
    if (FMemSLW->Count() > 0) {
        FMemSLW->SetRow(0);
        if (const TXMLTag *xml = FMemSLW->GetXML(slwSUMLISTSANSIKI)) {
            ReadLayout(*xml);
            TXMLNode *names = xml->FindNode(xml->FindRoot(), {QStringLiteral("%bltpna")});
            nameKind = names ? xml->ReadInteger(names, QStringLiteral("%cdefna"), 0) : 0;
            GetHeadSabt(&node, *xml, names, saib);
            // Replaces the whole list, including the line taken from the node above.
            kika = GetHeadKika(&node, *xml, names);
        }
    }
    if (HeadValues[hiSaib])
        HeadValues[hiSaib]->setText(saib);
    // HeadForPrint splits this label's text at the same line break, so the two must agree on the
    // separator.
    if (HeadValues[hiKika])
        HeadValues[hiKika]->setText(kika.join(u'\n'));
    setWindowTitle(SheetKindName(FLsData.LsTyp, 0xFFFF00) + QStringLiteral(" － ") +
                   SheetCaption(FLsData.LsTyp, &FLsData));
    if (HeadValues[hiMsyo])
        HeadValues[hiMsyo]->setText(FLsData.LsNam);
    return nameKind;
}

QStringList TFrmTableForm::NameUnits() const
{
    QStringList units;
    if (!m_db)
        return units;
    if (const std::optional<TWorkAttributes> work = ReadOpenWork(*m_db))
        FillTaniList(*m_db, m_db->MsyoTaniList, units, qint16(work->SystemKubn),
                     work->JichitaiCode);
    return units;
}

bool TFrmTableForm::KeepOneEntryRow(int before,
                                    const std::function<std::unique_ptr<TListAttachment>()> &make)
{
    TSheet &work = *Work();
    const int first = work.FirstDataRow();
    // With the first data row at 3 and six rows before, a count of 4 returns false, 3 keeps the
    // remaining row, and 2 inserts row 3. An unchanged count also returns false, since no row was
    // deleted.
    if (work.GetRowCount() >= before || work.GetRowCount() > first)
        return false;
    if (work.GetRowCount() < first)
        work.InsertRow(first, false);
    TListObj *record = work.GetRowRecord(first, 1);
    // An existing record is kept, and the result is still true, so the caller sets up the row
    // afresh either way.
    if (!record->Object)
        record->Object = make();
    return true;
}

// Reads the texts from the head labels, so SetTableTitle must have filled them first; a label the
// form does not have gives an empty text.
TCalXHead TFrmTableForm::HeadForPrint(int nameKind, const QString &sheetName,
                                      const QString &sheetType, int connectFlag) const
{
    TCalXHead head;
    if (const TSheet *work = Work(); work && work->HeadRecord)
        std::copy(std::begin(work->HeadRecord->Items), std::end(work->HeadRecord->Items),
                  head.Items.begin());
    head.NameKind = nameKind;
    head.Level = NodeRecord().TrLvl;
    const QStringList levels = GetLevelNames();
    // A level outside the list of names, negative ones included, gives an empty name.
    head.LevelName = head.Level >= 0 && head.Level < levels.size() ? levels[head.Level] : QString();
    auto text = [this](THeadItem item) {
        return HeadValues[item] ? HeadValues[item]->text() : QString();
    };
    head.NameCaption = HeadRowCaption(HeadRows[hiMsyo]);
    head.Name = text(hiMsyo);
    head.Kind = text(hiSyub);
    head.Saib = text(hiSaib);
    // Splitting an empty text would give a list holding one empty line, so the list is left
    // untouched instead.
    if (const QString kika = text(hiKika); !kika.isEmpty())
        head.Kika = kika.split(u'\n');
    head.SheetName = sheetName;
    head.SheetType = sheetType;
    head.ConnectFlag = connectFlag;
    head.UnitCaption = HeadRowCaption(HeadRows[hiTani]);
    // isHidden asks whether the widget itself was hidden; isVisible would be false for all of them
    // while the window is not on screen.
    head.Unit = CalXUnitText(
        LblTani ? LblTani->text() : QString(), LblTaniTani && !LblTaniTani->isHidden(),
        PnlHeadSury && !PnlHeadSury->isHidden(), EdtSury ? EdtSury->text() : QString());
    return head;
}

// The order matters: the selection sets the states, header input then overrides them, and the
// pop-up items copy the outcome last.
void TFrmTableForm::SetRowMenus(QAction *insertSyokei, QAction *popupSyokei)
{
    TDesignGrid *work = WorkGrid();
    const bool rows = work->Sheet() && work->HasSelectedRows();
    const bool run = !DesignBook->DesignMode();
    // Import also accepts whole columns, unlike the subtotal item, which needs whole rows.
    MIImport->setEnabled(work->Sheet() && (rows || work->HasSelectedCols()));
    insertSyokei->setEnabled(rows);
    if (run)
        MIEditMemo->setVisible(!FLsData.LsKosn && SheetKindVariant(FLsData.LsTyp) != 0);
    if (run && MIEditHead->isVisible() && MIEditHead->isChecked())
        for (QAction *item : {insertSyokei, MISktnCopy, MISktnPaste, MISktnSaiban})
            item->setEnabled(false);
    MirrorPopups({{PMEditMemo, MIEditMemo},
                  {popupSyokei, insertSyokei},
                  {PMSktnCopy, MISktnCopy},
                  {PMSktnPaste, MISktnPaste},
                  {PMSktnSaiban, MISktnSaiban}});
}

void TFrmTableForm::SetEntryProtection(int col, bool value)
{
    using namespace CellCode;
    TSheet &work = *Work();
    auto apply = [value](TCellObj *cell) {
        cell->Protect = value ? uint8_t(cell->Protect | PrMemo | PrSkipEnter)
                              : uint8_t(cell->Protect & ~(PrMemo | PrSkipEnter));
    };
    // The column's default cell changes together with the cells of its rows, header rows included,
    // so the two stay in step. Other protection bits are kept.
    apply(work.GetColRecord(col, 1)->DefCell.get());
    for (int r = 1; r <= work.GetRowCount(); ++r)
        apply(work.CellForWrite(col, r));
}

// A sender that is neither of the two input modes changes nothing and returns false. Fixed columns
// are skipped.
bool TFrmTableForm::ProtectForInputMode(QAction *sender)
{
    TSheet &work = *Work();
    const bool data = sender == MIEditData || sender == PMEditData;
    const bool memo = sender == MIEditMemo || sender == PMEditMemo;
    for (int c = work.GetFixedCols() + 1; c <= work.GetColCount(); ++c) {
        // One cell, in the first data row, decides for the whole column, so that row has to exist
        // and carry the column's usual protection.
        if (data && (work.GetCell(c, work.FirstDataRow(), 2)->Protect & CellCode::PrValue))
            SetEntryProtection(c, true);
        else if (memo && work.GetColRecord(c, 0)->DefCell->MemoInput != CellCode::NotSet)
            SetEntryProtection(c, false);
    }
    return data;
}

QString TFrmTableForm::RecalcWarning()
{
    return QStringLiteral("この計算書は再計算を行う必要があります。\r\n"
                          "保存をする事で結果が反映されます。");
}

void TFrmTableForm::showEvent(QShowEvent *event)
{
    TFrmDesign::showEvent(event);
    if (m_warned)
        return;
    // Set before the message opens, so a further show event during the dialog does not bring it up
    // again.
    m_warned = true;
    if (NeedsRecalc)
        Messages().Show(MsgKind::Warning, MsgCaption(MsgKind::Warning), RecalcWarning(),
                        MsgButtons::Ok, MsgAnswer::Ok);
    // Wider than the warning: unsplittable content or a differing case setting marks the sheet
    // modified without this message, so that there is something to save.
    if (HasUnsplittable || NeedsRecalc || CaseSettingDiffers)
        SetModified(true);
}

} // namespace zq
