/*
 * Runs a modal dialog that edits a contents document as rows of a three-column grid. Setup must
 * come first: it builds an empty sheet, fills it from the text it is given and keeps the resulting
 * ContentsXML() as the baseline in m_contents. Leaving the dialog compares the rows with that
 * baseline and asks before a difference is dropped, while OK makes the current rows the new
 * baseline, which the caller fetches with ContentsText(). The flag m_answered links OK, reject and
 * the close event so that one departure is not questioned twice.
 */
#include "handover/ui/FrmInpSeki.h"

#include "controls/ui/ControlsResources.h"
#include "foundation/Colors.h"
#include "foundation/CommandGuard.h"
#include "foundation/Labels.h"
#include "foundation/MessageService.h"
#include "handover/inputsupport/SekiContents.h"
#include "sheetgrid/Sheet.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"
#include "sheetgrid/ui/FrmDesign.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

namespace zq {

namespace {

using namespace CellCode;

const QString kCaption = QStringLiteral("積算内容入力");

QLabel *Panel(QWidget *parent, const char *name)
{
    QLabel *label = ValuePanel(parent, name);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Runs a pop-up command unless another command holds the guard.
template <class F> void Guarded(F &&act)
{
    if (!CommandGuard().Enter())
        return;
    act();
    // Handles the events the command left pending, such as repaints, before the menu handler
    // returns.
    QApplication::processEvents();
}

} // namespace

TFrmInpSeki::TFrmInpSeki(QWidget *owner)
    : TFormEx(owner)
{
    setObjectName(QStringLiteral("FrmInpSeki"));
    setWindowTitle(kCaption);
    setWindowIcon(ControlsIcon(QStringLiteral("sheet-edit")));
    setMinimumSize(465, 300);
    setSizeGripEnabled(true);
    auto *layout = new QVBoxLayout(this);
    auto *head = new QHBoxLayout;
    PnlLvlName = Panel(this, "PnlLvlName");
    MsyoLbl = Panel(this, "MsyoLbl");
    head->addWidget(PnlLvlName);
    head->addWidget(MsyoLbl, 1);
    layout->addLayout(head);
    DesignBook = new TDesignSpred(this);
    DesignBook->setObjectName(QStringLiteral("DesignBook"));
    DesignBook->SetTabSheetVisible(false);
    layout->addWidget(DesignBook, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BtnOK = new QPushButton(QStringLiteral("OK"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    // Push buttons in a QDialog are auto-default, so without this Enter could press one of them
    // while the user is working in the grid.
    BtnOK->setAutoDefault(false);
    BtnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setAutoDefault(false);
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    layout->addLayout(buttons);
    connect(BtnOK, &QPushButton::clicked, this, &TFrmInpSeki::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TFrmInpSeki::reject);
    CreatePopup();
    resize(760, 360);
}

TFrmInpSeki::~TFrmInpSeki()
{
    // Empties the book while the form's members still exist; the child widgets are deleted
    // afterwards by the QWidget base.
    DesignBook->Clear();
}

TDesignGrid *TFrmInpSeki::Grid() const
{
    return DesignBook->WorkGrid();
}

void TFrmInpSeki::CreatePopup()
{
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    // Each entry makes one submenu and covers an inclusive range of code numbers, so the ranges
    // must neither overlap nor leave a gap.
    const struct
    {
        QMenu **menu;
        const char *name;
        int first, last;
    } groups[] = {{&PMJ01to20, "PMJ01to20", 1, 20},
                  {&PMJ21to40, "PMJ21to40", 21, 40},
                  {&PMJ41to50, "PMJ41to50", 41, 50}};
    for (const auto &g : groups) {
        *g.menu = PopupMenu->addMenu(QStringLiteral("J%1～J%2")
                                         .arg(g.first, 2, 10, QLatin1Char('0'))
                                         .arg(g.last, 2, 10, QLatin1Char('0')));
        (*g.menu)->setObjectName(QLatin1String(g.name));
        (*g.menu)->menuAction()->setIcon(ControlsIcon(QStringLiteral("insert")));
        for (int n = g.first; n <= g.last; ++n) {
            // Pads the number to two digits: n = 7 gives the code "J07" and the object name
            // "PMJ07".
            const QString code = QStringLiteral("J%1").arg(n, 2, 10, QLatin1Char('0'));
            QAction *item = (*g.menu)->addAction(code);
            item->setObjectName(QStringLiteral("PM") + code);
            // The code is captured by value because the lambda outlives this pass of the loop.
            connect(item, &QAction::triggered, this, [this, code] { PMJ01Click(code); });
        }
    }
    // Kept in a member because PopupMenuPopup hides this separator together with the three J
    // submenus.
    PLJxx = PopupMenu->addSeparator();
    const auto add = [this](const char *name, const char *caption, const char *icon) {
        QAction *a =
            PopupMenu->addAction(ControlsIcon(QLatin1String(icon)), QString::fromUtf8(caption));
        a->setObjectName(QLatin1String(name));
        return a;
    };
    PMCut = add("PMCut", "切り取り(&T)", "cut");
    PMCopy = add("PMCopy", "コピー(&C)", "copy");
    PMPaste = add("PMPaste", "貼り付け(&P)", "paste");
    PMDelete = add("PMDelete", "削除(&D)", "delete");
    PMInsert = add("PMInsert", "挿入(&I)", "insert");
    connect(PMCut, &QAction::triggered, this,
            [this] { Guarded([this] { DesignBook->CutToClipboard(); }); });
    connect(PMCopy, &QAction::triggered, this,
            [this] { Guarded([this] { DesignBook->CopyToClipboard(); }); });
    connect(PMPaste, &QAction::triggered, this, [this] {
        Guarded([this] {
            DesignBook->PasteFromClipboard();
            // Drops the selected and copied row marks after the paste, then repaints so that the
            // marks vanish from the screen too.
            Grid()->GetSelectedRows()->Clear();
            Grid()->GetCopiedRows()->Clear();
            Grid()->viewport()->update();
        });
    });
    connect(PMDelete, &QAction::triggered, this, [this] {
        Guarded([this] {
            // Deletion depends on the focus. On the work or foot grid the book deletes its
            // selection; any other focused widget gets a Delete key press and handles it in its
            // own way. Without a focused widget nothing happens.
            QWidget *focused = QApplication::focusWidget();
            if (focused == Grid() || focused == DesignBook->FootGrid()) {
                DesignBook->DeleteSelected(QStringLiteral("この行"));
            } else if (focused) {
                // sendEvent delivers synchronously, so the event may live on the stack.
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
                QApplication::sendEvent(focused, &press);
            }
        });
    });
    connect(PMInsert, &QAction::triggered, this, [this] {
        Guarded([this] {
            // The position is read before the insertion and restored after it, so the cursor ends
            // on the same column and row numbers whatever the insertion does to it.
            const int col = Grid()->Col(), row = Grid()->Row();
            DesignBook->InsertSelected();
            Grid()->GotoCell(col, row);
        });
    });
    // Makes the grid emit a signal instead of showing a menu itself, so that PopupMenuPopup can
    // set the items' visibility just before the menu opens.
    Grid()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Grid(), &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        PopupMenuPopup();
        PopupMenu->popup(Grid()->mapToGlobal(at));
    });
}

// The order matters: LoadRows needs the sheet and the format row made by BuildSheet, and
// FitColumns measures column widths, so it comes last. The level, name and text are stored first
// because LoadRows reads them from the members.
void TFrmInpSeki::Setup(int level, bool jCodes, const QString &contentsText, const QString &name)
{
    m_level = level;
    m_jCodes = jCodes;
    m_contents = contentsText;
    m_name = name;
    QPalette pal = MsyoLbl->palette();
    pal.setColor(QPalette::Window, PaletteColor(int32_t(GetColorBackOnlyDisplay(false))));
    MsyoLbl->setPalette(pal);
    PnlLvlName->setPalette(pal);
    DesignBook->SetPaletteColor(41, 0xF0F0F0, QStringLiteral("システム色：ボタンの色"));
    DesignBook->SetPaletteColor(42, 0x0000FF, QStringLiteral("システム色：エラー"));
    DesignBook->SetPaletteColor(44, int32_t(GetColorBackOnlyDisplay(false)),
                                QStringLiteral("システム色：入力不可"));
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Takes the wait cursor off again on every way out, exceptions included, since override
    // cursors stack up until they are restored.
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    DesignBook->Clear();
    BuildSheet();
    LoadRows();
    DesignBook->SetDesignMode(false);
    DesignBook->UpdateGrids(7);
    FitColumns();
}

// Widens the form when the columns do not fit, and never narrows it. The space needed is what lies
// beside the book, two grid frames, the scroll bar and each column plus one pixel. With a form of
// 760, a book of 738, frames of 1, a scroll bar of 17 and columns of 30, 245, 245 and 245, that is
// 22 + 2 + 17 + 769 = 810, so the form grows to 810 or to the width of the screen.
void TFrmInpSeki::FitColumns()
{
    // The three columns and their headings are seen whole, as far as the screen allows.
    layout()->activate();
    TDesignGrid *g = Grid();
    int wanted = width() - DesignBook->width() + 2 * g->frameWidth() +
                 g->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < g->ColCount(); ++c)
        wanted += g->ColWidths(c) + 1;
    if (wanted <= width())
        return;
    // Without a screen to measure, the wanted width is used uncapped.
    const QScreen *on = screen();
    resize(on ? std::min(wanted, on->availableGeometry().width()) : wanted, height());
}

// Row 1 holds the headings and row 2 is the first data row. The format given to row 2 is also the
// pattern LoadRows copies to further rows, so a change of format here reaches all of them.
void TFrmInpSeki::BuildSheet()
{
    DesignBook->NewSheet(kCaption, 0, 3, 1, 0, 1, 0, 0);
    TSheet &s = *Grid()->Sheet();
    // Clears just these two flags and keeps the sheet's other options.
    s.Options = TSheetOptions(s.Options & ~(tsMultiSelect | tsAutoRowsInsert));
    Grid()->SetASelectAll(false);
    Grid()->SetAEnterCursor(CursorRight);
    const char16_t *const headings[] = {u"積算内容", u"積算内容（説明）", u"基準書及び参考書等"};
    s.GetRowRecord(1, 1)->Size = 18;
    s.GetRowRecord(2, 1)->Size = 32;
    for (int c = 1; c <= 3; ++c) {
        s.GetColRecord(c, 1)->Size = 35;
        TCellObj *head = s.CellForWrite(c, 1);
        head->HAlign = HaCenter;
        head->VAlign = VaCenter;
        head->DataType = DtText;
        s.SetCellValue(c, 1, false, false, QString::fromUtf16(headings[c - 1]), 0);
        TCellObj *cell = s.CellForWrite(c, 2);
        cell->WrapWidth = 40;
        cell->Protect = 0;
        cell->DataType = DtText;
        cell->HAlign = HaLeft;
        cell->VAlign = VaBottom;
    }
}

void TFrmInpSeki::LoadRows()
{
    PnlLvlName->setText(m_level == 5 ? QStringLiteral("施工歩掛") : GetLevelName(m_level, 0));
    MsyoLbl->setText(m_name);
    // An empty text skips the filling and leaves the sheet as BuildSheet made it.
    if (!m_contents.isEmpty()) {
        TSekiTXMLTag doc;
        doc.LoadContents(m_contents);
        TSheet &s = *Grid()->Sheet();
        // Automatic calculation stays off while the cells are filled and is switched on again
        // before the grids are updated.
        s.AutoCalc = 0;
        // A document without entries still gets one data row to type in. Three entries give four
        // rows: rows 3 and 4 take their format from row 2, and entries 0 to 2 go to rows 2 to 4.
        const int count = std::max(1, doc.Count);
        s.SetRowCount(1 + count);
        for (int r = 3; r <= 1 + count; ++r) {
            s.GetRowRecord(r, 1)->Size = s.GetRowRecord(2, 1)->Size;
            for (int c = 1; c <= 3; ++c)
                s.CellForWrite(c, r)->AssignFormat(*s.CellForWrite(c, 2));
        }
        for (int i = 0; i < doc.Count; ++i) {
            const TItemSekiJNo &item = doc.GetItem(i);
            s.SetCellValue(1, 2 + i, false, false, item.JnoSelect, 0);
            s.SetCellValue(2, 2 + i, false, false, item.JnoReason, 0);
            s.SetCellValue(3, 2 + i, false, false, item.JnoBasis, 0);
        }
        s.AutoCalc = 1;
        DesignBook->UpdateGrids(7);
    }
    // A document that differs only in form is no change.
    m_contents = ContentsXML();
}

// Collects the three texts of each row below the headings, blank rows included, and turns them
// into the document text. Text still in an open cell editor may be missing, so BtnOKClick and
// CanClose commit the edit first.
QString TFrmInpSeki::ContentsXML() const
{
    TSheet &s = *Grid()->Sheet();
    TLstSekiJNo rows;
    for (int r = s.GetFixedRows() + 1; r <= s.GetRowCount(); ++r) {
        const auto text = [&](int c) {
            // A cell that was never stored comes back null and counts as empty text.
            const TCellObj *cell = s.StoredCell(c, r);
            return cell ? cell->ValueText(0) : QString();
        };
        rows.push_back({text(1), text(2), text(3), 0});
    }
    return SekiContentsXML(rows);
}

int TFrmInpSeki::ShowOver(QWidget *owner)
{
    CenterOnControl(owner);
    return ShowModalForm();
}

void TFrmInpSeki::showEvent(QShowEvent *event)
{
    TFormEx::showEvent(event);
    // Cleared at each showing, so a dialog shown again asks about unsaved edits again.
    m_answered = false;
    Grid()->setFocus();
    Grid()->GotoCell(1, Grid()->GetFixedRows() + 1);
}

void TFrmInpSeki::PopupMenuPopup()
{
    // The J codes appear only if Setup allowed them, the cursor is in column 1 and no whole rows
    // or columns are selected.
    const bool codes =
        m_jCodes && Grid()->Col() == 1 && !Grid()->HasSelectedRows() && !Grid()->HasSelectedCols();
    for (QMenu *menu : {PMJ01to20, PMJ21to40, PMJ41to50})
        menu->menuAction()->setVisible(codes);
    PLJxx->setVisible(codes);
}

void TFrmInpSeki::PMJ01Click(const QString &code)
{
    // Goes through the clipboard so that the code is entered like any other paste; whatever the
    // clipboard held before is replaced.
    QGuiApplication::clipboard()->setText(code + u' ');
    DesignBook->PasteFromClipboard();
    Grid()->GetSelectedRows()->Clear();
    Grid()->GetCopiedRows()->Clear();
    Grid()->SetEditorMode(true);
}

void TFrmInpSeki::BtnOKClick()
{
    // Must precede ContentsXML(), or the text still being typed would be left out of the result.
    Grid()->CommitPendingEdit();
    m_contents = ContentsXML();
    // Set before done(), so that a close event arising from it passes without a question.
    m_answered = true;
    done(QDialog::Accepted);
}

// Compares the rows with the text as loaded or last accepted, and asks only if they differ. The
// pending edit is committed first so that it counts as a change; it stays committed even if the
// user decides to go on editing. No is the preselected answer.
bool TFrmInpSeki::CanClose()
{
    Grid()->CommitPendingEdit();
    if (ContentsXML() == m_contents)
        return true;
    return Messages().Show(
               MsgKind::Confirm, MsgCaption(MsgKind::Confirm),
               QStringLiteral("データは更新されています。保存せずに終了してよろしいですか？"),
               MsgButtons::YesNo, MsgAnswer::No) == MsgAnswer::Yes;
}

void TFrmInpSeki::closeEvent(QCloseEvent *event)
{
    if (!m_answered && !CanClose()) {
        event->ignore();
        return;
    }
    // QDialog's close handling calls the virtual reject() in turn; with the flag already set,
    // reject() does not ask a second time.
    m_answered = true;
    TFormEx::closeEvent(event);
}

// Reached from the cancel button and from Escape, which QDialog maps to reject(). Returning early
// keeps the dialog open.
void TFrmInpSeki::reject()
{
    if (!m_answered && !CanClose())
        return;
    m_answered = true;
    TFormEx::reject();
}

} // namespace zq
