// The assist panel of the formula sheet: variables, drawings, operators and functions to pick
// from, and the commands that change what the 細別 tree shows.
#include "calcsheets/CalcItem.h"
#include "calcsheets/DiffNList.h"
#include "calcsheets/HintLists.h"
#include "calcsheets/ItemTree.h"
#include "calcsheets/ui/FrmCalN.h"
#include "calcsheets/ui/FrmOLEView.h"
#include "database/DesignTables.h"
#include "foundation/Cp932.h"
#include "foundation/Labels.h"
#include "foundation/ZQRegistry.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zq::calcsheets {

namespace {

// Draws the separator row of the variable list as a dashed line through its middle.
class TSeparatorDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Rows without the separator role go to the normal painting. A separator is drawn as a line
    // alone, without text or selection background.
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        if (!index.data(TVariableListModel::SeparatorRole).toBool()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QPen pen(QColor(8, 8, 8), 1, Qt::DashLine, Qt::SquareCap);
        painter->save();
        painter->setPen(pen);
        const int y = option.rect.center().y();
        // The line stays slightly inside the cell: in a rectangle with left 0 and right 99 it runs
        // from 2 to 98.
        painter->drawLine(option.rect.left() + 2, y, option.rect.right() - 1, y);
        painter->restore();
    }
};

// Builds an empty two-column list that belongs to parent. The wanted width of the first column is
// also kept as the property specWidth, which FillHintList reads back as its lower limit.
QTreeWidget *NewHintList(QWidget *parent, const char *name, const QString &first, int width)
{
    auto *list = new QTreeWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setRootIsDecorated(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setHeaderLabels({first, QStringLiteral("説明")});
    list->setColumnWidth(0, width);
    list->setProperty("specWidth", width);
    // The description column takes its text's width; the list scrolls when the panel is narrow.
    list->header()->setStretchLastSection(false);
    list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    return list;
}

void FillHintList(QTreeWidget *list, const std::vector<THintEntry> &entries)
{
    // Painting is off while the rows are exchanged, so the emptied list does not flicker.
    list->setUpdatesEnabled(false);
    list->clear();
    for (const THintEntry &e : entries) {
        auto *row = new QTreeWidgetItem(list, {e.Caption(), e.Description});
        // The caption is what the user sees; the text stored under UserRole is what a double click
        // inserts into the formula.
        row->setData(0, Qt::UserRole, e.Text);
    }
    // A larger font widens the name column so that no template is cut.
    list->resizeColumnToContents(0);
    // The contents may widen the column but not shrink it below its given width: with 128 given,
    // captions needing 150 get 150, and captions needing 90 still get 128.
    list->setColumnWidth(0, std::max(list->columnWidth(0), list->property("specWidth").toInt()));
    list->setUpdatesEnabled(true);
}

} // namespace

// Builds the four tabs and connects their double clicks. The operator and function lists need
// nothing from the sheet and are filled here; variables and drawings depend on the sheet's state
// and come from FillVariableList and FillFigureList.
void TFrmCalN::CreateHintPages()
{
    pgeHint = new QTabWidget(PnlHint);
    pgeHint->setObjectName(QStringLiteral("pgeHint"));
    PnlHint->layout()->addWidget(pgeHint);

    LstVariables = new QTableView(pgeHint);
    LstVariables->setObjectName(QStringLiteral("LstVariables"));
    // The model is a member of the form; the view uses it without owning it.
    LstVariables->setModel(&VariableModel);
    LstVariables->setItemDelegate(new TSeparatorDelegate(LstVariables));
    LstVariables->setSelectionBehavior(QAbstractItemView::SelectRows);
    LstVariables->setSelectionMode(QAbstractItemView::SingleSelection);
    LstVariables->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LstVariables->setShowGrid(false);
    LstVariables->verticalHeader()->hide();
    LstVariables->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The row height is fixed, so it has to be derived from the font: its height plus 4 pixels.
    LstVariables->verticalHeader()->setDefaultSectionSize(LstVariables->fontMetrics().height() + 4);
    LstVariables->horizontalHeader()->setStretchLastSection(true);
    LstVariables->setColumnWidth(0, 96);
    LstVariables->setWordWrap(false);
    pgeHint->addTab(LstVariables, QStringLiteral("変数"));
    connect(LstVariables->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { VariableModel.ColumnClick(column); });
    connect(LstVariables, &QAbstractItemView::doubleClicked, this,
            [this] { LstVariablesDblClick(); });

    LstFigObj = new TTrvItem(pgeHint);
    LstFigObj->setObjectName(QStringLiteral("LstFigObj"));
    pgeHint->addTab(LstFigObj, QStringLiteral("図"));
    // The drawing tree stays expanded.
    connect(LstFigObj, &TVstView::Collapsed, this,
            [this](TVstNode *node) { LstFigObj->SetExpanded(node, true); });
    connect(LstFigObj, &QAbstractItemView::doubleClicked, this, [this] { LstFigObjDblClick(); });

    LstOpers = NewHintList(pgeHint, "LstOpers", QStringLiteral("演算子名"), 72);
    pgeHint->addTab(LstOpers, QStringLiteral("演算子"));
    connect(LstOpers, &QTreeWidget::itemDoubleClicked, this, [this] { LstOpersDblClick(); });
    LstFuncs = NewHintList(pgeHint, "LstFuncs", QStringLiteral("関数名"), 128);
    pgeHint->addTab(LstFuncs, QStringLiteral("関数"));
    connect(LstFuncs, &QTreeWidget::itemDoubleClicked, this, [this] { LstFuncsDblClick(); });
    FillOperatorList();
    FillFunctionList();
    // Every tab stays readable with a larger font.
    PnlHint->setMinimumWidth(std::max(kMinHintWidth, pgeHint->tabBar()->sizeHint().width() + 8));
}

// Without rebuild the model gets no new source. With it the source is gathered afresh: the
// engine's two variable sets, the reference lists, and the names linked by objects of the current
// item.
void TFrmCalN::FillVariableList(bool rebuild)
{
    if (!rebuild) {
        VariableModel.FillVariableList(false);
        return;
    }
    TVariableListModel::TSource source;
    // The source takes addresses inside Cycle, not copies made here, so these containers must stay
    // in place while the model reads them.
    source.Variables = &Cycle.Engine.Variables();
    source.PercentVariables = &Cycle.Engine.PercentVariables();
    // The list at index 0 is left out: of three reference lists, those at 1 and 2 are passed on.
    for (int i = 1; i < int(Cycle.ReferenceLists.size()); ++i)
        source.LinkLists.push_back(&Cycle.ReferenceLists[size_t(i)]);
    // The names the item's embedded sheets and drawings gave the engine.
    if (TSbtItem *item = CurrentItem())
        for (const auto &row : item->Rows) {
            const TObjItem *object = row->Object;
            // An object supplies the links of its sheet if it has one, otherwise those of its
            // drawing. A row with neither gives null, which ends the loop below before its first
            // step.
            const TLnkCellList *links = !object          ? nullptr
                                        : object->Calc   ? &object->Calc->Links
                                        : object->Figure ? &object->Figure->Links
                                                         : nullptr;
            // Names are folded under the engine's case setting before they enter the set, so a
            // lookup has to fold its name the same way.
            for (int k = 0; links && k < links->Count(); ++k)
                source.LinkedNames.insert(RPFoldName(links->GetItem(k)->Name, Cycle.CaseSensitive));
        }
    VariableModel.FillVariableList(true, source);
}

void TFrmCalN::FillOperatorList()
{
    FillHintList(LstOpers, OperatorHints());
}

void TFrmCalN::FillFunctionList()
{
    FillHintList(LstFuncs, FunctionHints());
}

// Rebuilds the drawing tree: a heading for an item that has drawings, with the drawings beneath
// it. Clearing the tree loses the selection, so the drawing shown in OLEView is remembered and
// selected again at the end.
void TFrmCalN::FillFigureList()
{
    LstFigObj->BeginUpdate();
    LstFigObj->Clear();
    // Of the common items just the first is taken, and it stands before the items of the tree.
    std::vector<TSbtItem *> items = CommonItems();
    if (items.size() > 1)
        items.resize(1);
    for (TVstNode *node = LvlItem->GetFirstNode(true); node; node = LvlItem->GetNextNode(node))
        if (TSbtItem *item = node->DataAs<TSbtItem>())
            items.push_back(item);
    TVstNode *shown = nullptr;
    for (TSbtItem *item : items) {
        std::vector<TObjItem *> drawings;
        // A row counts when its kind is a drawing and its object exists; the order of the rows is
        // kept.
        for (const auto &row : item->Rows)
            if (IsDrawingKind(row->Kind) && row->Object)
                drawings.push_back(row->Object);
        // An item without drawings gets no heading.
        if (drawings.empty())
            continue;
        auto &tree = const_cast<TMemTRW &>(item->TreeRows);
        // The heading uses the item's tree row if there is one, then the text of its node, and is
        // empty when it has neither.
        const QString name = tree.Count() > 0 ? AppendSlashNote(tree.GetString(trwMSYONAME),
                                                                tree.GetString(trwMSYOKIKA))
                             : item->Node     ? item->Node->Text()
                                              : QString();
        // The heading carries the item as its data and its children carry the drawing objects, so
        // the data type tells the two levels apart.
        TVstNode *top = LstFigObj->AddChild(nullptr, name, TVstData(item));
        if (item->Node)
            SetTreeNodeImages(*item->Node, *top, false);
        for (TObjItem *drawing : drawings) {
            const QString file = drawing->Figure ? drawing->Figure->FileName : QString();
            // A missing drawing record and a file name of blanks are treated alike: both show the
            // placeholder caption.
            const bool blank = TTextDiffList::TrimBlanks(file).isEmpty();
            TVstNode *child = LstFigObj->AddChild(top, blank ? QStringLiteral("(名称なし)") : file,
                                                  TVstData(drawing));
            child->SetImageIndex(77);
            child->SetSelectedIndex(77);
            child->SetStateIndex(-1);
            if (OLEView && drawing == OLEView->ShownObject)
                shown = child;
        }
    }
    LstFigObj->Expand(nullptr, true);
    LstFigObj->EndUpdate();
    // Selecting waits until the update has ended and the tree is complete.
    if (shown)
        SelectFigureNode(shown->DataAs<TObjItem>());
}

// Searches the whole tree and stops at the first node whose object matches. Without a match the
// selection stays as it is.
void TFrmCalN::SelectFigureNode(TObjItem *object)
{
    LstFigObj->IterateSubtree(nullptr, false, [&](TVstNode &node, bool &abort) {
        if (node.DataAs<TObjItem>() == object) {
            LstFigObj->SelectNodes({&node}, true, false);
            abort = true;
        }
    });
}

// Inserts text for the operator, function and variable lists. It works when the item's own formula
// editor was the last field edited; otherwise the text goes nowhere and the result is false.
bool TFrmCalN::InsertHint(const QString &text)
{
    TSbtItem *item = CurrentItem();
    TRichEditZQ *editor = EditorOf(item);
    if (!item || !editor || LastEdit() != editor)
        return false;
    // The text replaces the selection, or goes in at the caret if nothing is selected. Focus then
    // returns to the editor so that typing can go on.
    editor->ApplyUserEdit(editor->GetSel(), text);
    editor->setFocus();
    return true;
}

void TFrmCalN::LstOpersDblClick()
{
    // The stored text is inserted, not the visible caption, which may differ from it.
    if (QTreeWidgetItem *row = LstOpers->currentItem(); row && CurrentItem())
        InsertHint(row->data(0, Qt::UserRole).toString());
}

void TFrmCalN::LstFuncsDblClick()
{
    if (QTreeWidgetItem *row = LstFuncs->currentItem(); row && CurrentItem())
        InsertHint(row->data(0, Qt::UserRole).toString());
}

// The last edited field decides the target: the variable name field takes the name in place of its
// text, a formula editor gets it inserted. The separator row has no variable and changes neither.
void TFrmCalN::LstVariablesDblClick()
{
    const QModelIndex index = LstVariables->currentIndex();
    if (!index.isValid() || !CurrentItem())
        return;
    const TRPItem *v = VariableModel.Variable(index.row());
    // The variable's text is preferred; its name stands in when the text is empty.
    const QString name = v ? (v->Text().isEmpty() ? v->Name() : v->Text()) : QString();
    if (LastEdit() == EdtVariable) {
        if (!v)
            return;
        // The field's limit is counted in CP932 bytes, so it is turned into a character index
        // before cutting. Full-width characters take two bytes there: a limit of 8 holds four of
        // them.
        EdtVariable->setText(name.left(Cp932IndexOfByte(name, EdtVariable->maxLength())));
        EdtVariable->setFocus();
        // The text was set by code and not typed, so the value timer is started here.
        ArmValueTimer();
        return;
    }
    if (v) {
        InsertHint(name);
    } else if (TRichEditZQ *editor = EditorOf(CurrentItem()); editor && LastEdit() == editor) {
        editor->setFocus(); // the separator inserts nothing
    }
}

// Shows the picked drawing in the OLE view. A heading row or an object that is no drawing is
// ignored.
void TFrmCalN::LstFigObjDblClick()
{
    TVstNode *node = LstFigObj->GetFocused();
    TObjItem *drawing = node ? node->DataAs<TObjItem>() : nullptr;
    if (!drawing || !IsDrawingKind(drawing->Kind))
        return;
    if (EnsureOLEView()) {
        // The view is opened once; later double clicks just exchange the drawing in it.
        if (!OLEViewShown) {
            OLEView->ShowView();
            OLEViewShown = true;
        }
        OLEView->ShowObject(drawing, false);
    }
    // Showing the view may put it in front, so the formula sheet is brought forward again.
    raise();
    activateWindow();
}

// Gives three tree commands the same handler in three places: the display menu, the context menu
// and the tool button. The table holds the addresses of the action members, which the loop fills
// in.
void TFrmCalN::CreateTreeCommands()
{
    MIShow->addSeparator();
    PopupMenu->addSeparator();
    const struct
    {
        QAction **item, **twin, *button;
        const char *name, *caption;
        void (TFrmCalN::*handler)();
    } commands[] = {
        {&MIPickUpDispOff, &PMPickUpDispOff, TGTreeAll, "MIPickUpDispOff", "体系全体を表示(&+)",
         &TFrmCalN::MIPickUpDispOffClick},
        {&MIPickUpDispOn, &PMPickUpDispOn, TGTreeSelected, "MIPickUpDispOn", "体系の選択のみを表示",
         &TFrmCalN::MIPickUpDispOnClick},
        {&MITreeCollapse, &PMTreeCollapse, TGTreeClose, "MITreeCollapse", "体系を閉じる(&-)",
         &TFrmCalN::MITreeCollapseClick},
    };
    for (const auto &c : commands) {
        for (auto [slot, menu] : {std::pair{c.item, MIShow}, std::pair{c.twin, PopupMenu}}) {
            *slot = menu->addAction(c.button->icon(), QString::fromUtf8(c.caption));
            (*slot)->setObjectName(QString::fromLatin1(c.name).replace(
                0, 2, menu == MIShow ? QStringLiteral("MI") : QStringLiteral("PM")));
            connect(*slot, &QAction::triggered, this, c.handler);
        }
        c.button->setVisible(true);
        connect(c.button, &QAction::triggered, this, c.handler);
    }
}

// Calls visit for the nodes that carry an item, over the whole tree and within one update, so a
// handler changing many nodes repaints once. The abort flag is not passed on: a visit cannot stop
// the walk.
void TFrmCalN::VisitItemNodes(const std::function<void(TVstNode &, TSbtItem &)> &visit)
{
    LvlItem->BeginUpdate();
    LvlItem->IterateSubtree(nullptr, false, [&](TVstNode &node, bool &) {
        if (TSbtItem *item = node.DataAs<TSbtItem>())
            visit(node, *item);
    });
    LvlItem->EndUpdate();
}

void TFrmCalN::MIPickUpDispOffClick()
{
    // Hidden nodes are made visible before NodeChecked opens them, so this undoes what the
    // picked-only display hid.
    VisitItemNodes([this](TVstNode &node, TSbtItem &) {
        LvlItem->SetVisible(&node, true);
        NodeChecked(&node, true);
    });
    SetModified(true);
    LvlItem->viewport()->update();
    UpdateStatus();
}

// Shows just the items whose ISlt is 1. The others are hidden, not removed, and
// MIPickUpDispOffClick brings them back.
void TFrmCalN::MIPickUpDispOnClick()
{
    VisitItemNodes([this](TVstNode &node, TSbtItem &item) {
        const bool shown = item.ISlt == 1;
        LvlItem->SetVisible(&node, shown);
        if (shown)
            NodeChecked(&node, true);
        else
            LvlItem->SetSelected(&node, false);
    });
    SetModified(true);
    LvlItem->viewport()->update();
    UpdateStatus();
}

void TFrmCalN::MITreeCollapseClick()
{
    // Closing changes just how the tree looks, so unlike the two commands above this one does not
    // itself mark the sheet as modified or renew the status bar.
    VisitItemNodes([this](TVstNode &node, TSbtItem &) { NodeChecked(&node, false); });
    LvlItem->viewport()->update();
}

} // namespace zq::calcsheets
