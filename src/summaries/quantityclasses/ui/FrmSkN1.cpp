/*
 * Lets the user choose a quantity class from a grid of master entries, or a unit from a combo box,
 * and writes the choice into the TSkbObj given to Setup. Both dialogs keep only a pointer to that
 * object, so it has to outlive them, and Setup must come before Execute. The object is changed
 * only when a choice is accepted; cancelling leaves it alone. The class grid has one heading row,
 * so the entry with index 0 is in sheet row 2, an offset that the display, the start position and
 * the selection share.
 */
#include "summaries/quantityclasses/ui/FrmSkN1.h"

#include "controls/ui/ControlsResources.h"
#include "foundation/Colors.h"
#include "foundation/LibCSV.h"
#include "foundation/LibNumber.h"
#include "foundation/MessageService.h"
#include "foundation/Registry.h"
#include "foundation/ZQResource.h"
#include "sheetgrid/CellObj.h"
#include "sheetgrid/Sheet.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"
#include "summaries/quantityclasses/SkSheet.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace zq {

namespace {

using namespace CellCode;

const QString kCaption = QStringLiteral("数量区分選択");
// Has to match the number of headings in BuildSheet and the texts read from each listed row.
constexpr int kColumns = 5;
// In widths of the letter X, the unit in which BuildSheet measures the texts.
constexpr Extended kStartWidth = 20;

// Adds one override cursor; the caller has to remove it again, which the callers here do with a
// scope guard.
void BusyCursor()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

// Auto-default is switched off because Qt would otherwise let Enter press a button that has the
// focus in a dialog.
QPushButton *Button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

TFrmSkN1::TFrmSkN1(QWidget *owner)
    : TFormEx(owner)
{
    setObjectName(QStringLiteral("FrmSkN1"));
    setWindowTitle(kCaption);
    setWindowIcon(ControlsIcon(QStringLiteral("sheet-edit")));
    setMinimumSize(480, 420);
    setSizeGripEnabled(true);
    auto *layout = new QVBoxLayout(this);
    DesignBook = new TDesignSpred(this);
    DesignBook->setObjectName(QStringLiteral("DesignBook"));
    DesignBook->SetTabSheetVisible(false);
    layout->addWidget(DesignBook, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BtnSelect = Button(this, "BtnSelect", QStringLiteral("選　択"));
    BtnCancel = Button(this, "BtnCancel", QStringLiteral("キャンセル"));
    buttons->addWidget(BtnSelect);
    buttons->addWidget(BtnCancel);
    layout->addLayout(buttons);
    connect(BtnSelect, &QPushButton::clicked, this, &TFrmSkN1::BtnSelectClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TFrmSkN1::reject);
    // A double click selects just like the button, and is ignored while the button is disabled, as
    // it is for an empty list.
    connect(Grid(), &TDesignGrid::OnDblClick, this, [this] {
        if (BtnSelect->isEnabled())
            BtnSelectClick();
    });
    resize(940, 460);
}

// The book is a child widget that Qt deletes only after this body has run, so it can still be
// emptied here.
TFrmSkN1::~TFrmSkN1()
{
    DesignBook->Clear();
}

TDesignGrid *TFrmSkN1::Grid() const
{
    return DesignBook->WorkGrid();
}

// Takes ownership of the master, which BtnSelectClick needs again, and lists its entries for the
// date. The listing has to be ready before BuildSheet, which takes the row count and texts from
// it.
void TFrmSkN1::Setup(TSkbObj &klass, std::unique_ptr<IClassMaster> master, const QString &date)
{
    m_class = &klass;
    m_master = std::move(master);
    const int32_t onlyDisplay = int32_t(GetSRKBColorBackOnlyDisplay(false));
    DesignBook->SetPaletteColor(skpButtonFace, 0xF0F0F0, QStringLiteral("システム色：ボタンの色"));
    DesignBook->SetPaletteColor(skpError, 0x0000FF, QStringLiteral("システム色：エラー"));
    DesignBook->SetPaletteColor(skpOnlyDisplay, onlyDisplay,
                                QStringLiteral("システム色：入力不可"));
    BusyCursor();
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    // The current class key is passed along so that the listing can say which row holds it;
    // showEvent puts the cursor there.
    m_listing =
        ListClassEntries(m_master->Entries(), date, m_master->HasHeadings(), klass.ClassKey);
    CurrentRow = m_listing.CurrentRow;
    ListEmpty = m_listing.Rows.empty();
    DesignBook->Clear();
    BuildSheet();
    DesignBook->SetDesignMode(false);
    // An empty list locks both the grid and the button, so only cancelling is left.
    Grid()->SetReadOnly(ListEmpty);
    BtnSelect->setEnabled(!ListEmpty);
    DesignBook->UpdateGrids(7);
}

// Writes the heading and the entries into a new sheet. An empty listing still gets one blank row
// below the heading, since count is at least 1, and the size tests in the loops keep that row from
// reading past the listing.
void TFrmSkN1::BuildSheet()
{
    DesignBook->NewSheet(kCaption, 0, kColumns, 1, 0, 1, 0, 0);
    TSheet &s = *Grid()->Sheet();
    s.Options = TSheetOptions(s.Options & ~(tsMultiSelect | tsAutoRowsInsert));
    Grid()->SetASelectAll(false);
    Grid()->SetAEnterCursor(CursorRight);
    const char16_t *const headings[] = {u"数量区分１", u"数量区分２", u"数量区分３", u"備　　考",
                                        u"注　　意"};
    const int count = std::max(1, int(m_listing.Rows.size()));
    s.SetRowCount(1 + count);
    const QFontMetrics metrics(font());
    std::array<Extended, kColumns> widths;
    widths.fill(kStartWidth);
    // Here r is 0 for the heading and otherwise the entry index plus 1, while the sheet counts
    // rows from 1. The first entry thus has r = 1, index 0 and sheet row 2.
    for (int r = 0; r <= count; ++r) {
        // One text line and 4 points; a text of several lines gets them all.
        int lines = 1;
        if (r > 0 && size_t(r) <= m_listing.Rows.size())
            for (const QString &t : m_listing.Rows[size_t(r - 1)].Shown)
                lines = std::max(lines, int(ClassTextLines(t).size()));
        // One line gives 11 + 4 = 15, three lines give 37. The tallest text of the row decides.
        s.GetRowRecord(r + 1, 1)->Size = 11 * lines + 4;
        for (int c = 1; c <= kColumns; ++c) {
            TCellObj *cell = s.CellForWrite(c, r + 1);
            cell->DataType = DtText;
            cell->HAlign = r == 0 ? HaCenter : HaLeft;
            cell->VAlign = VaCenter;
            cell->Protect = PrInput;
            QString text;
            if (r == 0)
                text = QString::fromUtf16(headings[c - 1]);
            else if (size_t(r) <= m_listing.Rows.size())
                text = m_listing.Rows[size_t(r - 1)].Shown[size_t(c - 1)];
            // The remark and warning columns widen to their texts.
            if (r > 0 && c >= 4 && !text.isEmpty())
                widths[size_t(c - 1)] = std::max<Extended>(
                    widths[size_t(c - 1)], Extended(metrics.horizontalAdvance(text + "XXXX")) /
                                               metrics.horizontalAdvance(u'X'));
            s.SetCellValue(c, r + 1, false, false, text, 0);
        }
    }
    // The widths are set only after all rows have been measured, as any row may have the widest
    // text.
    for (int c = 1; c <= kColumns; ++c)
        s.GetColRecord(c, 1)->Size = widths[size_t(c - 1)];
}

// A stored placement wins over centring, and the flag tells showEvent whether to restore column
// widths as well.
int TFrmSkN1::Execute(QWidget *owner)
{
    m_placementLoaded = LoadPlacement(RegRoot::CurrentUser, GetRegistryKey(), true);
    if (!m_placementLoaded)
        CenterOnControl(owner);
    return ShowModalForm();
}

// Replaces the measured widths with those stored by closeEvent. Columns missing from the stored
// list, or stored as 0 or less, keep the width from BuildSheet.
void TFrmSkN1::showEvent(QShowEvent *event)
{
    TFormEx::showEvent(event);
    if (m_placementLoaded) {
        TCSVList widths;
        widths.SetCSVText(ReadLayoutValue(RegRoot::CurrentUser, GetRegistryKey()));
        for (int c = 1; c <= kColumns && c <= widths.size(); ++c)
            if (const Extended w = widths.ReadFloat(c - 1, 0); w > 0)
                Grid()->Sheet()->GetColRecord(c, 1)->Size = w;
        DesignBook->UpdateGrids(7);
    }
    Grid()->setFocus();
    // Index 3 goes to sheet row 5; without a current entry the cursor goes to row 2, the first
    // below the heading.
    Grid()->GotoCell(1, CurrentRow >= 0 ? CurrentRow + 2 : 2);
}

// Stores the widths in column order, which is how showEvent reads them back.
void TFrmSkN1::closeEvent(QCloseEvent *event)
{
    SavePlacement(RegRoot::CurrentUser, GetRegistryKey());
    TCSVList widths;
    for (int c = 1; c <= kColumns; ++c)
        widths << FloatToPlainStr(Grid()->Sheet()->GetColRecord(c, 1)->Size);
    WriteLayoutValue(RegRoot::CurrentUser, GetRegistryKey(), widths.GetCSVText());
    TFormEx::closeEvent(event);
}

// Looks the chosen entry up in the master again and copies it into the class. The heading row
// gives index -1 and is refused with a message, as is an empty list.
void TFrmSkN1::BtnSelectClick()
{
    const int index = Grid()->Row() - 2;
    if (ListEmpty || index < 0 || index >= int(m_listing.Rows.size())) {
        ShowError(QStringLiteral("数量区分を選択してください。"));
        return;
    }
    const TListedClass &listed = m_listing.Rows[size_t(index)];
    EnableButtons(false);
    EnableCloseCommand(false);
    BusyCursor();
    // Buttons, close command and cursor are restored on each way out, including an exception from
    // the master.
    const auto restore = qScopeGuard([this] {
        QGuiApplication::restoreOverrideCursor();
        EnableButtons(true);
        EnableCloseCommand(true);
    });
    // The version that was listed, not whichever version of its key comes first.
    const std::optional<TClassEntry> found = m_master->FindVersion(listed.Entry);
    if (!found) {
        // The arrow replaces the wait cursor for the message, leaving one override for the guard
        // to remove.
        QGuiApplication::restoreOverrideCursor();
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
        ShowWarning(QStringLiteral("選択した数量区分はマスタにありません。\r\n"
                                   "数量区分は変更されません。"));
        // Ends as rejected, so the caller does not take the class as changed and the object keeps
        // its old values.
        done(QDialog::Rejected);
        return;
    }
    // The heading is handed over only when the master has headings; otherwise no value is passed,
    // which is distinct from an empty heading.
    TakeClassEntry(*m_class, *found,
                   m_master->HasHeadings() ? std::optional<QString>(listed.Heading) : std::nullopt);
    done(QDialog::Accepted);
}

// Works as the base dialog does; the constructor only gives it an object name of its own.
TFrmUkN1::TFrmUkN1(QWidget *owner)
    : TFrmSkN1(owner)
{
    setObjectName(QStringLiteral("FrmUkN1"));
}

// ---- unit choice

TFrmSkTani::TFrmSkTani(QWidget *owner)
    : TFormEx(owner)
{
    setObjectName(QStringLiteral("FrmSkTani"));
    setWindowTitle(QStringLiteral("数量区分単位選択"));
    setWindowIcon(ControlsIcon(QStringLiteral("sheet-edit")));
    setMinimumSize(252, 117);
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("単位"), this);
    CmbTNName = new QComboBox(this);
    CmbTNName->setObjectName(QStringLiteral("CmbTNName"));
    CmbTNName->setMinimumContentsLength(10);
    label->setBuddy(CmbTNName);
    row->addWidget(label);
    row->addWidget(CmbTNName, 1);
    layout->addLayout(row);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BtnSelect = Button(this, "BtnSelect", QStringLiteral("選　択"));
    BtnCancel = Button(this, "BtnCancel", QStringLiteral("キャンセル"));
    buttons->addWidget(BtnSelect);
    buttons->addWidget(BtnCancel);
    layout->addLayout(buttons);
    connect(BtnSelect, &QPushButton::clicked, this, &TFrmSkTani::BtnSelectClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TFrmSkTani::reject);
}

// Preselects the object's present unit. With m, m2 and m3 in the list, m3 gives index 2; a unit
// not in the list gives -1, raised to 0, so the first is chosen. An empty list stays without a
// selection, which BtnSelectClick refuses.
void TFrmSkTani::Setup(TSkbObj &klass, const QStringList &units)
{
    m_class = &klass;
    CmbTNName->clear();
    CmbTNName->addItems(units);
    CmbTNName->setCurrentIndex(std::max(0, int(units.indexOf(klass.Unit))));
}

// This dialog stores no placement and is centred on the owner each time.
int TFrmSkTani::Execute(QWidget *owner)
{
    CenterOnControl(owner);
    return ShowModalForm();
}

// Only the unit is written here; the table's MIUnitSelectClick passes it on to the model after
// acceptance.
void TFrmSkTani::BtnSelectClick()
{
    if (CmbTNName->currentIndex() < 0) {
        ShowError(QStringLiteral("単位を選択してください。"));
        return;
    }
    m_class->Unit = CmbTNName->currentText();
    done(QDialog::Accepted);
}

// Enter is first offered as a move to the next control, and only keys not used up that way reach
// the base class.
void TFrmSkTani::keyPressEvent(QKeyEvent *event)
{
    if (FocusNextOnEnter(event))
        return;
    TFormEx::keyPressEvent(event);
}

} // namespace zq
