/*
 * Runs the dialog that adds, replaces, deletes and reorders the work sections of a summary,
 * editing the caller's section list in place. Add and replace share one path: a chosen design file
 * is read into a separate import work, the installed import function carries it over into the
 * section's number, and the import work is dropped again. Setup must come first, because the
 * handlers and the button states do nothing useful without the tree and the list it hands over.
 * Quantity changes made in the records are repeated in the tree nodes' documents, so both stay in
 * step. Moving changes only the list in memory until StoreOrder writes it.
 */
#include "summaries/ui/FrmKBSel.h"

#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "foundation/CommandGuard.h"
#include "foundation/ErrorLog.h"
#include "foundation/Labels.h"
#include "foundation/MessageService.h"
#include "foundation/XMLTag.h"
#include "mainwindow/VstDisp.h"
#include "mainwindow/ui/FrmIO.h"
#include "summaries/ui/SummaryEditor.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTreeWidget>

namespace zq {

using namespace summaries;

// Returns a reference so that the import can be installed by assignment. Until then the function
// is empty, which ReadSectionDesign checks before it offers a file.
TSectionImport &SectionImport()
{
    static TSectionImport run;
    return run;
}

TFrmKBSel::TFrmKBSel(TDbZQ &db, QWidget *owner)
    : TFormEx(owner)
    , m_db(db)
{
    setObjectName(QStringLiteral("FrmKBSel"));
    setWindowTitle(ExpandDesignWord(QStringLiteral("$$データ取り込み")));
    setMinimumSize(600, 280);
    LstView = new QTreeWidget(this);
    LstView->setObjectName(QStringLiteral("LstView"));
    LstView->setRootIsDecorated(false);
    LstView->setHeaderLabels(
        {QStringLiteral("工事コード"), QStringLiteral("工事名"), QStringLiteral("地先名")});
    // Starting widths are measured in the list's own font: 12 characters for the code, 36 for the
    // name, and room for 20 more in the minimum width for the third column.
    const QFontMetrics metrics(LstView->font());
    LstView->setColumnWidth(0, metrics.horizontalAdvance(QString(12, u'X')));
    LstView->setColumnWidth(1, metrics.horizontalAdvance(QString(36, u'X')));
    LstView->setMinimumWidth(LstView->columnWidth(0) + LstView->columnWidth(1) +
                             metrics.horizontalAdvance(QString(20, u'X')));
    const auto button = [this](const char *name, const char *caption) {
        auto *b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    BtnAdd = button("BtnAdd", "追　加");
    BtnEdt = button("BtnEdt", "差し替え");
    BtnDel = button("BtnDel", "削　除");
    BtnUp = button("BtnUp", "上へ");
    BtnDn = button("BtnDn", "下へ");
    BtnClose = button("BtnClose", "閉じる(&C)");
    auto *layout = new QGridLayout(this);
    // The list spans all seven grid rows. The five editing buttons take rows 0 to 4, and the
    // stretch in row 5 pushes the close button down to row 6.
    layout->addWidget(LstView, 0, 0, 7, 1);
    int row = 0;
    for (QPushButton *b : {BtnAdd, BtnEdt, BtnDel, BtnUp, BtnDn})
        layout->addWidget(b, row++, 1);
    layout->setRowStretch(5, 1);
    layout->addWidget(BtnClose, 6, 1);
    layout->setColumnStretch(0, 1);
    resize(std::max(640, sizeHint().width()), 300);
    connect(BtnAdd, &QPushButton::clicked, this, [this] { BtnAddClick(); });
    connect(BtnEdt, &QPushButton::clicked, this, [this] { BtnEdtClick(); });
    connect(BtnDel, &QPushButton::clicked, this, [this] { BtnDelClick(); });
    connect(BtnUp, &QPushButton::clicked, this, [this] { Move(-1); });
    connect(BtnDn, &QPushButton::clicked, this, [this] { Move(1); });
    connect(BtnClose, &QPushButton::clicked, this, [this] { accept(); });
    connect(LstView, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
}

// Only pointers are kept, so the tree and the list must outlive the dialog's use of them.
void TFrmKBSel::Setup(TVstDisp &tree, TColObjList &sections)
{
    m_tree = &tree;
    m_sections = &sections;
    RefreshList(-1);
}

// A current item may exist without being selected, so both are required; otherwise the result is
// -1, which the handlers take as no section.
int TFrmKBSel::Selected() const
{
    QTreeWidgetItem *item = LstView->currentItem();
    return item && item->isSelected() ? LstView->indexOfTopLevelItem(item) : -1;
}

// Rebuilds the list from m_sections. An index outside the rows, such as -1, selects nothing here,
// so the buttons are updated explicitly instead of relying on a selection change.
void TFrmKBSel::RefreshList(int select)
{
    LstView->clear();
    if (m_sections)
        for (const auto &s : m_sections->Items)
            new QTreeWidgetItem(LstView, {s->KojiCode, s->KojiName, s->KojiTisaki});
    if (select >= 0 && select < LstView->topLevelItemCount())
        LstView->setCurrentItem(LstView->topLevelItem(select));
    FitColumns();
    UpdateButtons();
}

void TFrmKBSel::FitColumns()
{
    // Codes and names are shown whole: the columns take their texts' widths, never less than
    // they had, and the window grows with them as far as the screen allows.
    int wanted = 0;
    for (int c = 0; c < LstView->columnCount(); ++c) {
        const int before = LstView->columnWidth(c);
        LstView->resizeColumnToContents(c);
        // Fitting to the contents can also narrow a column, so the earlier width is kept as the
        // lower bound.
        LstView->setColumnWidth(c, std::max(before, LstView->columnWidth(c)));
        wanted += LstView->columnWidth(c);
    }
    // What the columns need beyond the viewport, with the frame and 8 pixels to spare. Columns of
    // 700 with a frame of 1 and a viewport of 600 give 700 + 2 + 8 - 600 = 110, and the window
    // widens by 110 unless the screen is narrower.
    const int extra = wanted + LstView->frameWidth() * 2 + 8 - LstView->viewport()->width();
    if (extra <= 0)
        return;
    const QScreen *screen = this->screen();
    const int limit = screen ? screen->availableGeometry().width() : width() + extra;
    resize(std::min(limit, width() + extra), height());
}

// Without a section list the default TKBSelButtons decides the states; otherwise they depend on
// the list and the selected index.
void TFrmKBSel::UpdateButtons()
{
    const TKBSelButtons b = m_sections ? KBSelButtons(*m_sections, Selected()) : TKBSelButtons();
    BtnAdd->setEnabled(b.Add);
    BtnEdt->setEnabled(b.Replace);
    BtnDel->setEnabled(b.Delete);
    BtnUp->setEnabled(b.Up);
    BtnDn->setEnabled(b.Down);
}

// On success the import work stays behind for ImportSection, which drops it when done. A cancelled
// choice leaves before anything is read, while a failed read drops whatever it had written.
bool TFrmKBSel::ReadSectionDesign()
{
    if (!m_tree || !SectionImport()) {
        ShowInfo(
            ExpandDesignWord(QStringLiteral("他の$$データの取り込みは、まだ用意されていません。")));
        return false;
    }
    TFrmIO io(m_db, this);
    io.Setup(m_tree, TFrmIOMode::ReadSection, true, QStringLiteral("$$データの取り込み"));
    QString file;
    if (FileChooser)
        file = FileChooser(io.OpenDialog());
    else if (io.OpenDialog().exec() == QDialog::Accepted)
        file = io.OpenDialog().selectedFiles().value(0);
    if (file.isEmpty())
        return false;
    if (io.Execute(file) == 1)
        return true;
    DropImportWork();
    return false;
}

// Errors are logged and go no further: this also runs from a scope guard in ImportSection, where
// an escaping exception would end the program.
void TFrmKBSel::DropImportWork()
{
    try {
        TDbTblTool tool(&m_db);
        m_db.DropWorkSet(tool, m_db.WorkId() + kWorkImportSuffix);
        m_db.SchemaChanged();
    } catch (...) {
        LogCurrentError("dropping the import work of a work section");
    }
}

int TFrmKBSel::ImportSection(TColObjItem &section)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    EnableButtons(false);
    // Guards run in reverse order, so the import work is dropped first, while the buttons are
    // still disabled and the wait cursor shows. All buttons are then enabled and UpdateButtons
    // cuts them back to what the selection allows.
    const auto restore = qScopeGuard([this] {
        EnableButtons(true);
        UpdateButtons();
        QGuiApplication::restoreOverrideCursor();
    });
    const auto drop = qScopeGuard([this] { DropImportWork(); });
    const int result = SectionImport()(*m_tree, section.Index, this);
    if (result == 1) {
        TSheetTool tool(m_db);
        TKBSections sections(m_db, tool.Tool);
        // The names are read from the import work, so this must happen before the drop guard runs
        // at the end of the method.
        sections.TakeDesignNames(section, m_db.WorkId() + kWorkImportSuffix);
        sections.StoreSection(section);
        m_db.Modified = true;
    }
    // Selected is evaluated before the list is cleared, so the same row is selected again, now
    // with the names taken over.
    RefreshList(Selected());
    return result;
}

void TFrmKBSel::BtnAddClick()
{
    // The conditions are tested from left to right, so the file dialog does not open when the list
    // is already full.
    if (!CommandGuard().Enter() || !m_sections ||
        m_sections->Count() >= TColObjList::kMaxSections || !ReadSectionDesign())
        return;
    // The section has to exist before the import, which writes under its Index.
    TColObjItem &section = m_sections->AddSection(true);
    if (ImportSection(section) == 1) {
        Changed = true;
        RefreshList(m_sections->Count() - 1);
        return;
    }
    // What a failed run wrote under the new number goes with it.
    TSheetTool tool(m_db);
    SyncTreeTexts(TKBSections(m_db, tool.Tool).ClearSectionQuantities(section), false);
    for (int i = 0; i < m_sections->Count(); ++i)
        if (&(*m_sections)[i] == &section)
            m_sections->Remove(i);
    RefreshList(-1);
}

// The quantities are cleared only after a design has been read, so cancelling the file choice
// leaves the section untouched. The cleared texts are held in old until the import has succeeded.
void TFrmKBSel::BtnEdtClick()
{
    const int i = Selected();
    if (!CommandGuard().Enter() || !m_sections || i < 0 || !ReadSectionDesign())
        return;
    TColObjItem &section = (*m_sections)[i];
    // The old design's quantities go first: a node the new design lacks must not keep them.
    TSheetTool tool(m_db);
    TKBSections sections(m_db, tool.Tool);
    const std::vector<TSectionText> old = sections.ClearSectionQuantities(section);
    SyncTreeTexts(old, false);
    if (ImportSection(section) == 1) {
        Changed = true;
        RefreshList(i);
        return;
    }
    // Nothing was imported: the section keeps what it had.
    sections.RestoreSectionQuantities(old);
    // The same texts are applied again, this time from their Before side, so the tree matches the
    // restored records.
    SyncTreeTexts(old, true);
}

// Writes each text's Before or After side into the document of the node with that tree number.
// Numbers without a node, and nodes without a record, are skipped.
void TFrmKBSel::SyncTreeTexts(const std::vector<TSectionText> &texts, bool before)
{
    if (!m_tree)
        return;
    for (const TSectionText &t : texts)
        if (TVstNode *node = m_tree->FindNodeByTreeNo(t.TreeNo))
            if (TTrObj *obj = m_tree->Record(node)) {
                // A record may have no document yet, and TagTextToDoc needs one to write into.
                if (!obj->TrXml)
                    obj->TrXml = std::make_unique<TXMLTag>();
                TagTextToDoc(before ? t.Before : t.After, *obj->TrXml);
            }
}

void TFrmKBSel::BtnDelClick()
{
    const int i = Selected();
    if (!m_sections || i < 0)
        return;
    const QString question =
        QStringLiteral("%1を削除してもよろしいですか？").arg((*m_sections)[i].KojiName);
    if (AskYesNo(question, MsgAnswer::No) != MsgAnswer::Yes)
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    TSheetTool tool(m_db);
    TKBSections(m_db, tool.Tool).DeleteSection(*m_sections, i);
    Changed = true;
    // The row that moves up into the gap is selected, or the new last one. Deleting index 2 of
    // three sections selects index 1; deleting the only section gives -1, so nothing is selected.
    RefreshList(std::min(i, m_sections->Count() - 1));
}

// A step past either end is ignored, such as -1 from index 0. The moved section stays selected, so
// repeated clicks carry it further.
void TFrmKBSel::Move(int by)
{
    const int i = Selected();
    if (!m_sections || i < 0 || i + by < 0 || i + by >= m_sections->Count())
        return;
    m_sections->Move(i, i + by);
    Changed = true;
    RefreshList(i + by);
}

// The close button only accepts the dialog, so the order reaches the attribute record when the
// owner calls this.
void TFrmKBSel::StoreOrder()
{
    if (!m_sections)
        return;
    TSheetTool tool(m_db);
    TKBSections(m_db, tool.Tool).StoreOrder(*m_sections);
}

} // namespace zq
