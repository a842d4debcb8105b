/*
 * Edits one attached sheet of the open design as a single sheet in a design-mode book and stores
 * it back as text in its record. Setup must come first: it reads the record into m_record, lays
 * out a starting sheet, fills it from the stored text and marks the result as unchanged. Execute
 * then runs the window modally. Typing, resizing and edit commands only turn Save on; the sheet
 * itself holds the changes until SaveTable has SaveSheet turn it into text again. Saved and Record
 * tell the caller afterwards what was stored.
 */
#include "summaries/quantityclasses/ui/FrmBeEdit.h"

#include "controls/ui/ImageLists.h"
#include "database/DbZQ.h"
#include "foundation/Colors.h"
#include "foundation/Labels.h"
#include "foundation/MessageService.h"
#include "foundation/Registry.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ZQResource.h"
#include "mainwindow/MainWork.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/Sheet.h"
#include "sheetgrid/SheetLayout.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"
#include "sheetgrid/ui/FrmDesign.h"
#include "summaries/quantityclasses/BeText.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QToolBar>
#include <QVBoxLayout>

namespace zq {

namespace {

constexpr int kSheetImage = 51;

} // namespace

TFrmBeEdit::TFrmBeEdit(TDbZQ &db, QWidget *owner)
    : TClassTableForm(owner)
    , m_db(db)
{
    setObjectName(QStringLiteral("FrmBeEdit"));
    setWindowTitle(QStringLiteral("数量集計表作成"));
    setWindowIcon(ResImages(TResImageList::ImgMenu).value(kSheetImage));
    setMinimumSize(740, 420);
    auto *head = new QHBoxLayout;
    PnlKojiName = HeadPanel(this, head, ExpandDesignWord(QStringLiteral("$$名")), "PnlKojiName");
    PnlKojiJigo = HeadPanel(this, head, QStringLiteral("事業区分"), "PnlKojiJigo");
    PnlKojiKubn = HeadPanel(this, head, QStringLiteral("工事区分"), "PnlKojiKubn");
    head->setStretch(1, 3);
    Frame->addLayout(head);
    Frame->addWidget(DesignBook, 1);
    AddStatusBar();
    DesignBook->SetTabSheetVisible(true);
    DesignBook->SetDesignMode(true);
    CreateMenus();
    // The action pointers are null until CreateMenus has run, so the tool bar can only be filled
    // after it.
    for (QAction *a : {MISave, MIExcel, MICut, MICopy, MIPaste, MIDelete, MIInsert, MIHelp})
        ToolBar->addAction(a);
    // Save comes on with the first typed character, before the text is taken into the cell;
    // SaveTable commits such an open entry itself.
    connect(DesignBook, &TDesignSpred::OnSetEditText, this,
            [this](TDesignGrid *, int, int, const QString &, bool &) { SetSaveEnabled(true); });
    // A dragged row or column border leaves only a flag in the grid, which is looked at when the
    // mouse button is released. The flag is cleared at once, otherwise every later click would
    // turn Save on again after a save.
    connect(DesignBook, &TDesignSpred::OnMouseUp, this,
            [this](TDesignGrid *grid, Qt::MouseButton, TShiftState, int, int) {
                if (grid == Grid() && Grid()->SizeChangedFlag()) {
                    Grid()->SetSizeChangedFlag(false);
                    SetSaveEnabled(true);
                }
            });
    // PopupMenu is the edit menu itself, set in CreateMenus, so the clipboard items need updating
    // each time it pops up. A right click does not move the current cell here.
    AddGridPopup(
        PopupMenu, [this] { UpdateClipboardItems(); }, false);
    resize(960, 640);
}

TFrmBeEdit::~TFrmBeEdit() = default;

void TFrmBeEdit::CreateMenus()
{
    AddFileMenu();
    QMenu *edit = MenuBar->addMenu(QStringLiteral("編集(&E)"));
    edit->setObjectName(QStringLiteral("MIEdit"));
    AddEditItems(edit, true);
    PopupMenu = edit;
    QMenu *view = AddViewMenu();
    view->addSeparator();
    MIColBar = Item(view, "MIColBar", "列番号", "properties");
    MIRowBar = Item(view, "MIRowBar", "行番号", "properties");
    // Both items are checked before their toggled signals are connected below, so setting the
    // starting state does not call into the book.
    for (QAction *a : {MIColBar, MIRowBar}) {
        a->setCheckable(true);
        a->setChecked(true);
    }
    AddToolAndHelpMenus(QStringLiteral("BEEDIT"), false);

    connect(MISave, &QAction::triggered, this, [this] { Guarded([this] { SaveTable(); }); });
    // The name is read when the command runs, because no record is loaded yet when the menus are
    // built.
    connect(MIExcel, &QAction::triggered, this,
            [this] { Guarded([this] { ExportTable(m_record.AttaName); }); });
    connect(MIColBar, &QAction::toggled, DesignBook, &TDesignSpred::SetColsNoBarVisible);
    connect(MIRowBar, &QAction::toggled, DesignBook, &TDesignSpred::SetRowsNoBarVisible);
}

// Fills two separate ranges of the book's palette: entries 0 to 39 from the user's settings, then
// the system entries listed below. Entry 40 is not touched.
void TFrmBeEdit::ApplyColors()
{
    TColorPalette *palette = Grid()->GetColorPalette();
    // A setting of -1 means no colour of its own, and the entry keeps what the grid already has.
    // Other values replace the colour but keep the entry's name.
    for (int i = 0; i < 40; ++i)
        if (const int32_t color = GlobalSettings.ColorPalette[i]; color != -1)
            DesignBook->SetPaletteColor(i, color, palette->GetName(i));
    const struct
    {
        int index;
        int32_t color;
        const char16_t *name;
    } system[] = {
        {41, 0xF0F0F0, u"システム色：ボタンの色"},
        {42, 0x0000FF, u"システム色：エラー"},
        {43, int32_t(GetColorFontMemo(false)), u"システム色：メモ"},
        {44, 0xFFFFFF, u"システム色：入力不可"},
        {kAttachFixedRowColor, 0xA7F5FC, u"システム色：固定行"},
        {kAttachGreenColor, 0xCAFFCA, u"システム色：グリーン"},
    };
    for (const auto &s : system)
        DesignBook->SetPaletteColor(s.index, s.color, QString::fromUtf16(s.name));
}

// Puts the book back to one empty starting sheet, whatever it held before. Setup relies on this a
// second time, to drop a sheet that was only partly filled when reading failed.
void TFrmBeEdit::NewAttachSheet()
{
    DesignBook->Clear();
    DesignBook->NewSheet(m_record.AttaName, 2, kAttachStartCols, kAttachStartRows, 0, 0, 0, 0);
    StartAttachSheet(*Grid()->Sheet());
    DesignBook->SetDesignMode(true);
}

// The messages about unreadable text wait until the sheet is complete and the cursor is back. Only
// a missing record gives false; refused or skipped text still opens the designer.
bool TFrmBeEdit::Setup(TVstDisp *disp, TTrObj *trObj, TSkParm *parm, qint32 code, qint32 flag)
{
    (void)disp, (void)trObj, (void)parm;
    m_flag = flag;
    ApplyColors();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    const std::optional<TBeRecord> record = LoadAttachRecord(m_db, code);
    if (!record) {
        // The cursor is restored by hand so that the message does not appear under the wait
        // cursor. The guard has to be dismissed first, or it would restore a second time and
        // remove an override set by someone else.
        restore.dismiss();
        QGuiApplication::restoreOverrideCursor();
        ShowError(QStringLiteral("別紙が見つかりません。他の操作で削除された可能性があります。"));
        return false;
    }
    m_record = *record;
    NewAttachSheet();
    QStringList skipped;
    QString refused;
    try {
        skipped = LoadAttachSheetText(*Grid()->Sheet(), m_record.AttaCont);
    } catch (const EZQError &e) {
        // A count the sheet cannot take: the sheet keeps its starting layout, and the stored
        // text stays as it is unless the user saves.
        NewAttachSheet();
        refused = e.Message();
    }
    // Runs after the text was read or refused, so it works on whichever sheet is left.
    AdjustKindLayout(*Grid()->Sheet(), m_record.AttaKubn);
    DesignBook->RebuildTabs();
    DesignBook->UpdateGrids(7);
    // Filling the sheet is not a change by the user, so the window starts with nothing to save.
    SetSaveEnabled(false);
    m_saved = false;
    ShowHeader();
    restore.dismiss();
    QGuiApplication::restoreOverrideCursor();
    if (!refused.isEmpty())
        ShowError(QStringLiteral("「%1」を読み込めません。\r\n%2").arg(m_record.AttaName, refused));
    // At most ten lines are named to keep the message short: of 25 skipped lines the first 10
    // appear.
    if (!skipped.isEmpty())
        ShowWarning(QStringLiteral("「%1」の次の行は読めないため読み飛ばしました。\r\n%2")
                        .arg(m_record.AttaName, skipped.mid(0, 10).join(QStringLiteral("\r\n"))));
    return true;
}

void TFrmBeEdit::ShowHeader()
{
    // Without an open work the panels keep the text they have; their background is set either way.
    if (const std::optional<TWorkAttributes> work = ReadOpenWork(m_db)) {
        PnlKojiName->setText(WrapTextLines(work->KojiName, 30, 3, true, QStringLiteral("\r\n")));
        PnlKojiJigo->setText(work->KojiJigo);
        PnlKojiKubn->setText(work->KojiKubnName);
    }
    const QColor back = PaletteColor(int32_t(GetColorBackOnlyDisplay(false)));
    // Only the window colour of each label's own palette is replaced. A label does not paint that
    // background by itself, hence the auto fill.
    for (QLabel *label : {PnlKojiName, PnlKojiJigo, PnlKojiKubn}) {
        QPalette p = label->palette();
        p.setColor(QPalette::Window, back);
        label->setPalette(p);
        label->setAutoFillBackground(true);
    }
}

// Uses the placement that Closing wrote under the same key, and centres on Sel when there is none.
int TFrmBeEdit::Execute(QWidget *sel)
{
    m_placementLoaded = LoadPlacement(RegRoot::CurrentUser, GetRegistryKey(), true);
    if (!m_placementLoaded)
        CenterOnControl(sel);
    return ShowModalForm();
}

// The starting cell is set on the first showing only, so showing the window again does not move
// the user's cell. Save is turned off last, so that nothing the positioning sets off counts as a
// change.
void TFrmBeEdit::showEvent(QShowEvent *event)
{
    TFormEx::showEvent(event);
    if (!m_firstShow)
        return;
    m_firstShow = false;
    DesignBook->SetSheetIndex(0);
    Grid()->setFocus();
    Grid()->GotoCell(1, 1);
    SetSaveEnabled(false);
}

// Save goes off and m_saved on only after the record was stored. When storing throws, both stay as
// they were and the changes still count as unsaved.
void TFrmBeEdit::SaveSheet()
{
    m_record.AttaCont = AttachSheetContent(*Grid()->Sheet());
    StoreAttachRecord(m_db, m_record);
    SetSaveEnabled(false);
    m_saved = true;
}

bool TFrmBeEdit::SaveTable()
{
    // A text still being typed is not in the sheet yet; without this step it would be missing from
    // the stored content.
    Grid()->CommitPendingEdit();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    try {
        SaveSheet();
        return true;
    } catch (const EZQError &e) {
        ShowError(e.Message());
        return false;
    }
}

void TFrmBeEdit::Closing()
{
    SavePlacement(RegRoot::CurrentUser, GetRegistryKey());
}

// Nothing has to be copied here, since SaveSheet reads the texts from the sheet itself; the change
// only has to be marked.
void TFrmBeEdit::TextsChanged()
{
    SetSaveEnabled(true);
}

} // namespace zq
