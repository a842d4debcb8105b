// The standard table editor: set-up, loading and saving around the table's headless parts.
#include "FrmCalX.h"

#include "calcsheets/CalcItem.h"
#include "controls/ui/FrmProgress.h"
#include "controls/ui/ImageLists.h"
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/IncompleteMarks.h"
#include "database/MasterLookups.h"
#include "database/MasterTables.h"
#include "formula/HeadTags.h"
#include "formula/Marume.h"
#include "foundation/CommandGuard.h"
#include "foundation/Labels.h"
#include "foundation/LibNumber.h"
#include "foundation/LibText.h"
#include "foundation/MessageService.h"
#include "foundation/SheetKinds.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQRegistry.h"
#include "mainwindow/MainWork.h"
#include "output/ui/FrmPrn.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/DesignHead.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"
#include "sheetgrid/ui/HeadCaption.h"
#include "tablesheets/CalXWork.h"
#include "tablesheets/ui/CalXPrintOut.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QScopeGuard>

namespace zq {

namespace {

constexpr int kCaseSettingFlag = 21;
const QString kUnitBlock = QStringLiteral("%blcalc");
const QString kUnitTag = QStringLiteral("%unt");

bool IsQuantityRecord(int kind)
{
    return SheetKindBase(kind) == skQuantityRecord;
}

// From this many rows on the rows load under the progress window.
constexpr int kProgressRows = 500;

// A table tool on the design being edited.
struct TWorkTool
{
    explicit TWorkTool(TDbZQ &db)
        : Tool(&db)
    {
        Tool.SetWorkNo(db.WorkId());
    }
    TDbTblTool Tool;
};

// The work tables of the design being edited, for as long as the object lives.
class TWorkTables : private TWorkTool
{
public:
    explicit TWorkTables(TDbZQ &db)
        : TWorkTool(db)
    {
    }
    TCalXWorkTables Tables() { return {*m_tree, *m_sheets, *m_calc}; }

private:
    TPooledTable<TTblTRW> m_tree{Tool, std::nullopt, true};
    TPooledTable<TTblSLW> m_sheets{Tool, std::nullopt, true};
    TPooledTable<TTblCLW> m_calc{Tool, std::nullopt, true};
};

// The property items the table shows, in their panel order; the others are hidden.
const char16_t *const kPageItemOrder[] = {
    u"規定名称種類", u"列",   u"行",   u"固定列", u"固定行", u"用紙向き",    u"用紙サイズ",
    u"拡大縮小",     u"細別", u"規格", u"名称",   u"単位",   u"単位項目設定"};
const char16_t *const kCellItemOrder[] = {
    u"列名前",   u"出力区分", u"データタイプ", u"入力桁数",    u"入力保護",
    u"書式",     u"丸め定義", u"丸め種類",     u"丸め桁",      u"小数点位置合わせ",
    u"横位置",   u"縦位置",   u"折り返し桁数", u"フォント名",  u"サイズ",
    u"色",       u"太字",     u"斜体",         u"下線",        u"打消線",
    u"セルの色", u"メモ入力", u"先頭行の処理", u"最終行の処理"};

template <size_t N> uint8_t PanelRow(const QString &caption, const char16_t *const (&order)[N])
{
    for (size_t i = 0; i < N; ++i)
        if (caption == QStringView(order[i]))
            return uint8_t(i);
    return 255;
}

} // namespace

TFrmCalX::TFrmCalX(TDbZQ *db, QWidget *owner)
    : TFrmDesign(owner)
    , m_db(db)
{
    FMemTRW = std::make_unique<TMemTRW>();
    FMemSLW = std::make_unique<TMemSLW>();
    FMemCLW = std::make_unique<TMemCLW>();
    FMemTLW = std::make_unique<TMemTLW>();
    Table.RowEvents = &Rows;
    CreateSubtotalItems();
    m_printOut = std::make_unique<TCalXPrintOut>(*this);
    FPrintOut = m_printOut.get();
}

TFrmCalX::~TFrmCalX()
{
    // The grids' rows hand their records to the row events while the book goes.
    Rows.Formulas = nullptr;
    DesignBook->Clear();
}

void TFrmCalX::CreateSubtotalItems()
{
    const QIcon icon = ResImages(TResImageList::ImgMenu).value(104);
    auto make = [&](QWidget *menu, QAction *after, const char *name) {
        auto *item = new QAction(icon, QStringLiteral("小計の挿入"), this);
        item->setObjectName(QLatin1String(name));
        const QList<QAction *> items = menu->actions();
        const qsizetype at = items.indexOf(after);
        menu->insertAction(at >= 0 && at + 1 < items.size() ? items[at + 1] : nullptr, item);
        connect(item, &QAction::triggered, this, [this, item] { MIInsertSyokeiClick(item); });
        return item;
    };
    MIInsertSyokei = make(MIEdit, MIInsert, "MIInsertSyokei");
    PMInsertSyokei = make(PopupMenu, PMInsert, "PMInsertSyokei");
}

void TFrmCalX::Repaint()
{
    WorkGrid()->viewport()->update();
    FootGrid()->viewport()->update();
}

TCalXBuffers TFrmCalX::Buffers()
{
    return {FMemTRW.get(), FMemSLW.get(), FMemCLW.get()};
}

TSheet *TFrmCalX::Work() const
{
    return WorkGrid()->Sheet();
}

TSheet *TFrmCalX::Foot() const
{
    return FootGrid()->Sheet();
}

void TFrmCalX::SetupSheet(TLsObj *sheet)
{
    Setup(nullptr, nullptr, sheet, nullptr, nullptr, nullptr, nullptr);
}

void TFrmCalX::SetupEmbedded(calcsheets::TCalcItem &item)
{
    m_item = &item;
    Setup(nullptr, nullptr, &item.Sheet, nullptr, &item, nullptr, nullptr);
}

void TFrmCalX::SetDesignMode(bool value)
{
    TFrmDesign::SetDesignMode(value);
    if (MIImport)
        MIImport->setVisible(!value);
    if (MIExport)
        MIExport->setVisible(!value);
    for (QAction *item : {MIInsertSyokei, PMInsertSyokei})
        if (item)
            item->setVisible(!value);
}

void TFrmCalX::Setup(TVstView *tree, TVstNode *node, TLsObj *lsObj, void *hostItems, void *hostRow,
                     void *callerData, void *xlsCtrl)
{
    TFrmDesign::Setup(tree, node, lsObj, hostItems, hostRow, callerData, xlsCtrl);
    const int image = SheetKindImage(FLsData.LsTyp);
    if (!BatchRun() && image >= 0 && image < SheetImages().size()) {
        setWindowIcon(SheetImages().at(image));
        m_printOut->PreviewForm().setWindowIcon(SheetImages().at(image));
    }
    for (int i = 0; i < kPropItems; ++i) {
        SetPageItem(i, PanelRow(FPageItems[size_t(i)].Caption, kPageItemOrder));
        SetCellItem(i, PanelRow(FCellItems[size_t(i)].Caption, kCellItemOrder));
    }
    ApplyColors(DesignBook);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    Rows.Formulas = nullptr;
    Formulas.reset();
    DesignBook->Clear();
    BuildSheet();
    LoadData();
    SetTitle();
    ComputeAll();
}

void TFrmCalX::BuildSheet()
{
    Table.Options = {GlobalSettings.BasicNumPosition, GlobalSettings.BasicCalXAvrVal};
    const TSheetPair pair = Table.BuildSheet(*WorkGrid()->Book(), *FootGrid()->Book(), FLsData);
    if (pair.Work) {
        DesignBook->RebuildTabs();
        DesignBook->SetSheetIndex(0);
        WorkGrid()->SetLsTyp(FLsData.LsTyp);
        FootGrid()->SetLsTyp(FLsData.LsTyp);
        WorkGrid()->SetASelectAll(true);
        WorkGrid()->SetAEnterCursor(CursorRight);
        DesignBook->UpdateGrids(7);
        LoadMasters();
        Formulas = std::make_unique<TCalXFormulas>(*pair.Work, FLsData.LsTyp, Table.Roles);
        Formulas->Options = {GlobalSettings.BasicCalXAvrVal, GlobalSettings.BasicSktnAuto,
                             GlobalSettings.BasicSktnKyori, GlobalSettings.BasicNumPosition};
        Formulas->RebarMasters = &RebarMasters;
        Formulas->SteelMasters = &SteelMasters;
        Formulas->MassMarume = &FMarume.S;
        Formulas->Unit = [this] { return CmbTani ? CmbTani->currentText() : QString(); };
        Formulas->CurrentRow = [this] { return WorkGrid()->Row(); };
        Formulas->AskReplaceLength = [] {
            return AskYesNo(QStringLiteral("距離を自動修正します。\r\nよろしいですか？"),
                            MsgAnswer::Yes) == MsgAnswer::Yes;
        };
        Rows.Formulas = Formulas.get();
    }
    StoreBaseLayout();
}

void TFrmCalX::LoadMasters()
{
    const TCalXFamily family = CalXFamily(FLsData.LsTyp);
    if (!m_db || (family != TCalXFamily::Tekkin && family != TCalXFamily::Kozai))
        return;
    const QString folder = m_db->GetAliasPath(m_db->Alias);
    if (folder.isEmpty())
        return;
    if (family == TCalXFamily::Tekkin)
        RebarMasters.LoadFrom(folder);
    else
        SteelMasters.LoadFrom(folder);
}

void TFrmCalX::LoadData()
{
    TFrmDesign::LoadData();
    NeedsRecalc = HasUnsplittable = CaseSettingDiffers = false;
    Rows.Family = CalXFamily(FLsData.LsTyp);
    Rows.Kosn = FLsData.LsKosn;
    Rows.SheetNo = FLsData.LsNo;
    Rows.KindCode = SheetKindCode(FLsData.LsTyp);
    if (IsQuantityRecord(FLsData.LsTyp) && CmbTani && !BatchRun())
        FillUnits();
    QString kindName;
    if (m_item)
        LoadEmbedded(*m_item, Buffers());
    if (m_db) {
        TWorkTables tables(*m_db);
        if (!m_item)
            LoadFromWork(tables.Tables(), FLsData.LsNo, Buffers());
        kindName = KindLabelName(tables.Tables().Tree, *FMemTRW);
    } else if (FMemTRW->Count() > 0) {
        FMemTRW->SetRow(0);
        kindName = FMemTRW->GetString(trwMSYONAME);
    }
    if (!Work())
        return;
    if (HeadValues[hiSyub])
        HeadValues[hiSyub]->setText(kindName);
    m_sheetName.clear();
    m_sheetType.clear();
    m_connectFlag = 0;
    if (FMemSLW->Count() > 0) {
        FMemSLW->SetRow(0);
        m_sheetName = FMemSLW->GetString(slwLISTNAME);
        m_sheetType = FMemSLW->GetString(slwLISTSYBT);
        m_connectFlag = FMemSLW->GetSmallint(slwCONNECTFLAG);
        CaseSettingDiffers = FMemSLW->GetFlag(kCaseSettingFlag) == 1;
        InitMarume(FLsData.LsTyp, FMarume);
        if (FMemTRW->Count() > 0) {
            FMemTRW->SetRow(0);
            ReadLsMarumeS(FLsData, FMarume, FMemTRW->GetString(trwTREEMARUME));
        }
        ReadLsMarumeCE(FLsData, FMarume, FMemSLW->GetString(slwSUMLISTMARUME));
        ApplyMarume(Work(), FMarume);
        if (IsQuantityRecord(FLsData.LsTyp) && CmbTani)
            CmbTani->setEditText(FLsData.LsLCf != 0 ? StoredUnit() : NodeUnit());
    }
    // A large table loads under the progress window; the rows load without letting other
    // events in, so the window is only repainted.
    std::unique_ptr<TFrmProgress> progress;
    QWidget *over = isVisible() ? this : QApplication::activeWindow();
    if (FMemCLW->Count() >= kProgressRows && over) {
        progress = std::make_unique<TFrmProgress>(over);
        progress->LblComment()->setText(QStringLiteral("計算表を読み込んでいます。"));
        progress->SetMax(FMemCLW->Count());
        progress->ShowProgress(over);
    }
    Rows.BeforeRow = [&progress](int index, int) {
        if (!progress)
            return;
        progress->SetPosition(index);
        if (index % 64 == 0)
            progress->repaint();
    };
    const auto noProgress = qScopeGuard([this] { Rows.BeforeRow = nullptr; });
    const TCalXLoadFlags flags = Rows.Load(*Work(), *FMemCLW);
    NeedsRecalc = flags.NeedsRecalc;
    HasUnsplittable = flags.HasUnsplittable;
    if (m_item)
        RestoreLinks(*Work()->GetLnkCellList(), m_item->Links, *Work(), *Foot(), Table.Roles);
    for (int r = Work()->GetFixedRows() + 1; r <= Work()->GetRowCount(); ++r)
        Rows.ProcessNewRow(*Work(), r);
    RecalcRows();
    SetRowFormulas();
    DesignBook->Recalculate();
    WorkGrid()->UpdateLayout(7);
}

void TFrmCalX::SetTitle()
{
    m_nameKind = 0;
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
            m_nameKind = names ? xml->ReadInteger(names, QStringLiteral("%cdefna"), 0) : 0;
            GetHeadSabt(&node, *xml, names, saib);
            kika = GetHeadKika(&node, *xml, names);
        }
    }
    if (HeadValues[hiSaib])
        HeadValues[hiSaib]->setText(saib);
    if (HeadValues[hiKika])
        HeadValues[hiKika]->setText(kika.join(u'\n'));
    setWindowTitle(SheetKindName(FLsData.LsTyp, 0xFFFF00) + QStringLiteral(" － ") +
                   SheetCaption(FLsData.LsTyp, &FLsData));
    if (HeadValues[hiMsyo])
        HeadValues[hiMsyo]->setText(FLsData.LsNam);
    if (CmbTani && CmbTani->currentText().trimmed().isEmpty())
        CmbTani->setEditText(NodeUnit());
}

void TFrmCalX::FillUnits()
{
    if (!m_db)
        return;
    const std::optional<TWorkAttributes> work = ReadOpenWork(*m_db);
    if (!work)
        return;
    QStringList units;
    FillTaniList(*m_db, m_db->MsyoTaniList, units, qint16(work->SystemKubn), work->JichitaiCode);
    const QSignalBlocker quiet(CmbTani);
    CmbTani->clear();
    CmbTani->addItems(units);
}

QString TFrmCalX::NodeUnit()
{
    if (FMemTRW->Count() == 0)
        return QString();
    FMemTRW->SetRow(0);
    return FMemTRW->GetString(trwMSYOTANI);
}

QString TFrmCalX::StoredUnit()
{
    if (FMemSLW->Count() == 0)
        return QString();
    FMemSLW->SetRow(0);
    TXMLTag *xml = FMemSLW->GetXML(slwSUMLISTSANSIKI);
    return xml ? xml->ReadText(xml->FindNode(xml->FindRoot(), {kUnitBlock}), kUnitTag) : QString();
}

void TFrmCalX::ComputeAll()
{
    if (!Work() || !Formulas)
        return;
    if (Formulas->Family() != TCalXFamily::Suryo)
        Formulas->SetAllCellFormulas();
    DesignBook->Recalculate();
}

void TFrmCalX::SetupRow(int row, bool subtotal)
{
    if (Formulas)
        Formulas->SetupRow(row, subtotal);
}

void TFrmCalX::RecalcRows()
{
    if (Formulas)
        Formulas->ClearEmptyRows();
}

void TFrmCalX::RecalcCells()
{
    if (Formulas)
        Formulas->SetAllCellFormulas();
}

void TFrmCalX::SetRowFormulas()
{
    if (Formulas)
        Formulas->SetRowFormulas();
}

void TFrmCalX::ClearRowFormulas()
{
    if (Formulas)
        Formulas->ClearRowFormulas();
}

void TFrmCalX::UpdateChangedRows(int flag)
{
    if (!Formulas)
        return;
    Formulas->UpdateChangedRows(flag != 0);
    DesignBook->Recalculate();
    Repaint();
    WorkGrid()->ReselectCell();
}

// ---- commands

void TFrmCalX::SetMenus()
{
    TFrmDesign::SetMenus();
    TDesignGrid *work = WorkGrid();
    const bool rows = work->Sheet() && work->HasSelectedRows();
    const bool run = !DesignBook->DesignMode();
    MIImport->setEnabled(work->Sheet() && (rows || work->HasSelectedCols()));
    MIInsertSyokei->setEnabled(rows);
    if (run)
        MIEditMemo->setVisible(!FLsData.LsKosn && SheetKindVariant(FLsData.LsTyp) != 0);
    if (run && MIEditHead->isVisible() && MIEditHead->isChecked())
        for (QAction *item : {MIInsertSyokei, MISktnCopy, MISktnPaste, MISktnSaiban})
            item->setEnabled(false);
    const std::pair<QAction *, QAction *> mirrored[] = {{PMEditMemo, MIEditMemo},
                                                        {PMInsertSyokei, MIInsertSyokei},
                                                        {PMSktnCopy, MISktnCopy},
                                                        {PMSktnPaste, MISktnPaste},
                                                        {PMSktnSaiban, MISktnSaiban}};
    for (const auto &[popup, item] : mirrored) {
        popup->setVisible(item->isVisible());
        popup->setEnabled(item->isEnabled());
    }
}

void TFrmCalX::MIPasteClick()
{
    if (CommandGuard().IsSet())
        return;
    TFrmDesign::MIPasteClick();
    if (!Formulas || WorkGrid()->EditorMode())
        return;
    Formulas->SetupPastedRows();
    UpdateChangedRows(0);
}

void TFrmCalX::MIDeleteClick()
{
    if (CommandGuard().IsSet())
        return;
    if (!Formulas || !Work() || WorkGrid()->EditorMode()) {
        TFrmDesign::MIDeleteClick();
        return;
    }
    TSheet &work = *Work();
    const int before = work.GetRowCount();
    if (WorkGrid()->HasSelectedRows())
        ClearRowFormulas();
    TFrmDesign::MIDeleteClick();
    if (work.GetRowCount() < before)
        DesignBook->Recalculate();
    if (work.GetRowCount() == work.FirstDataRow()) {
        // The one row left is set up for entry afresh.
        TListObj *record = work.GetRowRecord(work.FirstDataRow(), 1);
        if (!RowObject(work, work.FirstDataRow()))
            record->Object = std::make_unique<TCalXRowObj>();
        Rows.ProcessNewRow(work, work.FirstDataRow());
    }
    UpdateChangedRows(0);
}

void TFrmCalX::MIInsertClick(QAction *sender)
{
    if (CommandGuard().IsSet())
        return;
    if (Formulas)
        ClearRowFormulas();
    TFrmDesign::MIInsertClick(sender);
    UpdateChangedRows(0);
}

void TFrmCalX::MIInsertSyokeiClick(QAction *sender)
{
    if (CommandGuard().IsSet() || !Formulas)
        return;
    TFrmDesign::MIInsertClick(sender);
    UpdateChangedRows(1);
}

void TFrmCalX::MISktnPasteClick()
{
    TFrmDesign::MISktnPasteClick();
    if (!Formulas)
        return;
    Formulas->SetupPastedRows();
    UpdateChangedRows(0);
}

void TFrmCalX::MISktnSaibanClick()
{
    TFrmDesign::MISktnSaibanClick();
    UpdateChangedRows(0);
}

void TFrmCalX::SetEntryProtection(int col, bool value)
{
    using namespace CellCode;
    TSheet &work = *Work();
    auto apply = [value](TCellObj *cell) {
        cell->Protect = value ? uint8_t(cell->Protect | PrMemo | PrSkipEnter)
                              : uint8_t(cell->Protect & ~(PrMemo | PrSkipEnter));
    };
    apply(work.GetColRecord(col, 1)->DefCell.get());
    for (int r = 1; r <= work.GetRowCount(); ++r)
        apply(work.CellForWrite(col, r));
}

void TFrmCalX::MIEditDataClick(QAction *sender)
{
    if (CommandGuard().IsSet())
        return;
    TFrmDesign::MIEditDataClick(sender);
    if (!Work() || !Formulas || SheetKindVariant(FLsData.LsTyp) == 0)
        return;
    TSheet &work = *Work();
    const bool data = sender == MIEditData || sender == PMEditData;
    const bool memo = sender == MIEditMemo || sender == PMEditMemo;
    for (int c = work.GetFixedCols() + 1; c <= work.GetColCount(); ++c) {
        if (data && (work.GetCell(c, work.FirstDataRow(), 2)->Protect & CellCode::PrValue))
            SetEntryProtection(c, true);
        else if (memo && work.GetColRecord(c, 0)->DefCell->MemoInput != CellCode::NotSet)
            SetEntryProtection(c, false);
    }
    if (data) {
        for (int row = work.FirstDataRow(); row <= work.GetRowCount(); ++row)
            Formulas->SetupRow(row, IsSubtotalRow(work, Table.Roles, row));
    }
    Repaint();
}

void TFrmCalX::MILsEditClick()
{
    if (CommandGuard().IsSet())
        return;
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
    SetTitle();
}

void TFrmCalX::DesignBookSetEditText(TDesignGrid *grid, int col, int row)
{
    if (!Formulas || grid != WorkGrid() || grid->EditorMode() || FEscPressed) {
        TFrmDesign::DesignBookSetEditText(grid, col, row);
        return;
    }
    Formulas->ClearEmptyRow(row, false);
    TFrmDesign::DesignBookSetEditText(grid, col, row);
    if (Formulas->CellEdited(col, row))
        DesignBook->Recalculate();
    Repaint();
}

void TFrmCalX::PrepareFootForPrint(bool hideSubtotal)
{
    if (Foot())
        Table.PrepareFootForPrint(*Foot(), FLsData.LsTyp, hideSubtotal);
}

void TFrmCalX::SaveData()
{
    if (!Work())
        return;
    const bool batch = BatchRun();
    OutputBatchExcel(batch, m_db ? m_db->ReCalcMode : 0);
    if (FMemSLW->Count() > 0) {
        FMemSLW->SetRow(0);
        if (FCaseConfirmed)
            FMemSLW->SetFlag(kCaseSettingFlag, 0);
        if (FMemTRW->Count() > 0) {
            FMemTRW->SetRow(0);
            QString node = FMemTRW->GetString(trwTREEMARUME);
            WriteLsMarumeS(FLsData, FMarume, node);
            FMemTRW->SetString(trwTREEMARUME, node);
        }
        QString columns = FMemSLW->GetString(slwSUMLISTMARUME);
        WriteLsMarumeCE(FLsData, FMarume, columns);
        FMemSLW->SetString(slwSUMLISTMARUME, columns);
        for (uint8_t kind = 1; kind <= 4; ++kind) {
            const TLnkCellObj *link = Work()->GetLnkCellList()->FindLink(kind, QString());
            const Extended value =
                link && link->Cell ? StrToFloatSafe(link->Cell->DisplayText(0)) : 0;
            FMemSLW->SetFloat(slwSUMLISTNUM1 + kind - 1, value);
        }
        TXMLTag doc;
        if (const TXMLTag *stored = FMemSLW->GetXML(slwSUMLISTSANSIKI))
            doc.CopyFrom(*stored);
        if (IsQuantityRecord(FLsData.LsTyp) && FLsData.LsLCf != 0 && CmbTani)
            doc.WriteString(doc.ForceNode(doc.ForceRoot(), {kUnitBlock}), CmbTani->currentText(),
                            kUnitTag);
        if (!batch)
            WriteLayoutDiff(doc);
        UpdatePrintPages(batch, m_db ? m_db->ReCalcMode : 0, doc);
        FMemSLW->SetXML(slwSUMLISTSANSIKI, &doc);
    }
    Rows.DropUnsplittable = FSplitConfirmed;
    Rows.Save(*Work(), *FMemCLW);
    if (m_item) {
        SaveEmbedded(*m_item, Buffers(), *Work()->GetLnkCellList());
    } else if (m_db) {
        TWorkTables tables(*m_db);
        SaveToWork(*m_db, tables.Tables(), Buffers());
        m_db->Modified = true;
    }
    TFrmDesign::SaveData();
    if (m_item)
        UpdateBlankMark();
}

void TFrmCalX::UpdateBlankMark()
{
    const bool blank = TableRowsIncomplete(FLsData.LsTyp, m_item->CalcRows);
    if (m_item->SheetRow.Count() > 0) {
        m_item->SheetRow.SetRow(0);
        m_item->SheetRow.SetFlag(slfIncomplete, blank ? 1 : 0);
    }
    for (TLsObj *sheet : {&m_item->Sheet, &FLsData})
        sheet->LsMrk = quint8(blank ? (sheet->LsMrk | 4) : (sheet->LsMrk & ~4));
}

bool TFrmCalX::BatchRun() const
{
    return m_db && m_db->ReCalcRunning;
}

TTrObj TFrmCalX::NodeRecord() const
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

TCalXHead TFrmCalX::PrintHead() const
{
    TCalXHead head;
    if (const TSheet *work = Work(); work && work->HeadRecord)
        std::copy(std::begin(work->HeadRecord->Items), std::end(work->HeadRecord->Items),
                  head.Items.begin());
    head.NameKind = m_nameKind;
    head.Level = NodeRecord().TrLvl;
    const QStringList levels = GetLevelNames();
    head.LevelName = head.Level >= 0 && head.Level < levels.size() ? levels[head.Level] : QString();
    auto text = [this](THeadItem item) {
        return HeadValues[item] ? HeadValues[item]->text() : QString();
    };
    head.NameCaption = HeadRowCaption(HeadRows[hiMsyo]);
    head.Name = text(hiMsyo);
    head.Kind = text(hiSyub);
    head.Saib = text(hiSaib);
    const QString kika = text(hiKika);
    if (!kika.isEmpty())
        head.Kika = kika.split(u'\n');
    head.SheetName = m_sheetName;
    head.SheetType = m_sheetType;
    head.ConnectFlag = m_connectFlag;
    head.UnitCaption = HeadRowCaption(HeadRows[hiTani]);
    head.Unit = CalXUnitText(
        LblTani ? LblTani->text() : QString(), LblTaniTani && !LblTaniTani->isHidden(),
        PnlHeadSury && !PnlHeadSury->isHidden(), EdtSury ? EdtSury->text() : QString());
    return head;
}

QString TFrmCalX::RecalcWarning()
{
    return QStringLiteral("この計算書は再計算を行う必要があります。\r\n"
                          "保存をする事で結果が反映されます。");
}

void TFrmCalX::showEvent(QShowEvent *event)
{
    TFrmDesign::showEvent(event);
    if (m_warned)
        return;
    m_warned = true;
    if (NeedsRecalc)
        Messages().Show(MsgKind::Warning, MsgCaption(MsgKind::Warning), RecalcWarning(),
                        MsgButtons::Ok, MsgAnswer::Ok);
    if (HasUnsplittable || NeedsRecalc || CaseSettingDiffers)
        SetModified(true);
}

} // namespace zq
