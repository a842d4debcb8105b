/*
 * Lets the user distribute the entries of a source list over three target lists on each of three
 * tabs. The lists on screen only mirror m_model: a button turns the selected rows into row
 * numbers, has the model change and then redraws the target list. Run carries out each such change
 * and shows a refusal by the model as a warning. Row numbers are valid only while a widget and its
 * model list have the same order, so a change to the model must be followed by ShowList.
 */
#include "mainwindow/ui/FrmSSlctREJ.h"

#include "controls/ui/ControlsResources.h"
#include "foundation/MessageService.h"
#include "foundation/ZQTypes.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace zq {

namespace {

// Both arrays are indexed by the kind, 0 to 2, that BuildPage loops over, so their order must stay
// the same.
const char *const kKindCaptions[] = {"本工事", "附帯工事", "補償工事"};
const char *const kListNames[] = {"LstMaster_%1", "LstSlave1_%1", "LstSlave2_%1"};

QPushButton *SmallButton(const QString &text, const QString &icon, const QString &name)
{
    auto *b = icon.isEmpty() ? new QPushButton(text) : new QPushButton(ControlsIcon(icon), text);
    b->setObjectName(name);
    // Auto-default is off so that pressing Enter in the dialog does not trigger one of these
    // buttons when it has the focus.
    b->setAutoDefault(false);
    b->setMinimumWidth(64);
    return b;
}

} // namespace

TFrmSSlctREJ::TFrmSSlctREJ(QWidget *owner)
    : TEntryDialog(owner)
{
    setObjectName(QStringLiteral("FrmSSlctREJ"));
    setWindowTitle(QStringLiteral("本・附帯・補償工事設定画面"));
    setWindowIcon(ControlsIcon(QStringLiteral("tree-folder")));
    auto *layout = new QVBoxLayout(this);
    auto *body = new QHBoxLayout;
    auto *source = new QVBoxLayout;
    source->setSpacing(0);
    auto *header = new QLabel(QStringLiteral("事業区分"));
    header->setFrameShape(QFrame::Panel);
    header->setFrameShadow(QFrame::Raised);
    source->addWidget(header);
    LstTrLvlI = new QListWidget;
    LstTrLvlI->setObjectName(QStringLiteral("LstTrLvlI"));
    LstTrLvlI->setSelectionMode(QAbstractItemView::ExtendedSelection);
    LstTrLvlI->setMinimumWidth(fontMetrics().horizontalAdvance(QString(16, QChar(0x3000))));
    source->addWidget(LstTrLvlI, 1);
    body->addLayout(source, 1);

    PnlKoji = new QTabWidget;
    PnlKoji->setObjectName(QStringLiteral("PnlKoji"));
    // Tabs are added in the order of works, so tab index plus 1 gives the works number; ActiveList
    // relies on this. 0xFF10 is the full-width zero, so works 1 is captioned with a full-width 1.
    for (int works = 1; works <= 3; ++works)
        PnlKoji->addTab(BuildPage(works), QStringLiteral(" 工事%1 ").arg(QChar(0xFF10 + works)));
    body->addWidget(PnlKoji, 1);
    layout->addLayout(body, 1);

    layout->addLayout(ButtonRow(ControlsIcon(QStringLiteral("mark-done")), QStringLiteral("OK")));
    connect(BtnOK, &QPushButton::clicked, this, &TFrmSSlctREJ::BtnOKClick);
}

QWidget *TFrmSSlctREJ::BuildPage(int works)
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    const int rowHeight = fontMetrics().lineSpacing() * 5;
    // Each kind takes two grid rows, the caption above and the list with its buttons below: kind 2
    // uses rows 4 and 5. REJListIndex counts kinds from 1, hence the added 1.
    for (int kind = 0; kind < 3; ++kind) {
        const int list = REJListIndex(works, kind + 1);
        const QString suffix = QString::number(works);
        auto *label = new QLabel(QString::fromUtf8(kKindCaptions[kind]));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Raised);
        grid->addWidget(label, kind * 2, 1);
        auto *target = new QListWidget;
        target->setObjectName(QString::fromLatin1(kListNames[kind]).arg(suffix));
        target->setSelectionMode(QAbstractItemView::ExtendedSelection);
        target->setMinimumHeight(rowHeight);
        target->setMinimumWidth(fontMetrics().horizontalAdvance(QString(16, QChar(0x3000))));
        Lists[size_t(list)] = target;
        grid->addWidget(target, kind * 2 + 1, 1);

        // The object names combine kind and works. For works 2, kind 0 gives BtnInMaster_2 and
        // BtnMUp_2, and kind 1 gives BtnInSlave1_2 and BtnS1Up_2.
        static const char *const kinds[] = {"M", "S1", "S2"};
        const QString k = QString::fromLatin1(kinds[kind]);
        auto *column = new QVBoxLayout;
        QPushButton *add = SmallButton(
            QStringLiteral(">>"), QStringLiteral("insert"),
            QStringLiteral("BtnIn%1_%2")
                .arg(kind == 0 ? QStringLiteral("Master") : QStringLiteral("Slave%1").arg(kind),
                     suffix));
        QPushButton *remove = SmallButton(
            QStringLiteral("<<"), QStringLiteral("delete"),
            QStringLiteral("BtnOut%1_%2")
                .arg(kind == 0 ? QStringLiteral("Master") : QStringLiteral("Slave%1").arg(kind),
                     suffix));
        QPushButton *up = SmallButton(QStringLiteral("▲"), QString(),
                                      QStringLiteral("Btn%1Up_%2").arg(k, suffix));
        QPushButton *down = SmallButton(QStringLiteral("▼"), QString(),
                                        QStringLiteral("Btn%1Down_%2").arg(k, suffix));
        for (QPushButton *b : {add, remove, up, down})
            column->addWidget(b);
        column->addStretch(1);
        grid->addLayout(column, kind * 2 + 1, 0);
        // The handlers capture only the kind. The works number is taken from the current tab at
        // the click, which is the tab the pressed button is on.
        connect(add, &QPushButton::clicked, this, [this, kind] { AddClick(kind); });
        connect(remove, &QPushButton::clicked, this, [this, kind] { RemoveClick(kind); });
        connect(up, &QPushButton::clicked, this, [this, kind] { UpClick(kind); });
        connect(down, &QPushButton::clicked, this, [this, kind] { DownClick(kind); });
    }
    return page;
}

void TFrmSSlctREJ::Setup(int action, const std::vector<TREJClass> &classes)
{
    // The action is kept for BtnOKClick, which decides by it whether the lists are checked.
    m_action = action;
    m_model.SetMasterRows(classes);
    LstTrLvlI->clear();
    for (const TREJClass &c : m_model.Source())
        LstTrLvlI->addItem(c.Name);
    // The target lists are redrawn too, so they match the model after its master rows were
    // replaced.
    for (int i = 0; i < kREJLists; ++i)
        ShowList(i);
    PnlKoji->setCurrentIndex(0);
    adjustSize();
}

void TFrmSSlctREJ::LoadLists(const TREJCodeLists &codes)
{
    m_model.LoadLists(codes);
    // The widgets do not follow the model by themselves, so each one is redrawn after the load.
    for (int i = 0; i < kREJLists; ++i)
        ShowList(i);
}

void TFrmSSlctREJ::StoreLists(TREJCodeLists &codes, TREJCodeLists &names) const
{
    m_model.StoreLists(codes, names);
}

int TFrmSSlctREJ::ActiveList(int kind) const
{
    // Converts the tab index and the kind, both counted from 0, to the 1-based arguments: the
    // second tab with kind 0 asks for REJListIndex(2, 1).
    return REJListIndex(PnlKoji->currentIndex() + 1, kind + 1);
}

std::vector<int> TFrmSSlctREJ::SelectedRows(QListWidget *list) const
{
    // Walking the rows from the top gives ascending row numbers, whatever order the user selected
    // them in. No selection gives an empty vector.
    std::vector<int> rows;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            rows.push_back(i);
    return rows;
}

void TFrmSSlctREJ::ShowList(int list, const std::vector<int> &selected)
{
    QListWidget *w = Lists[size_t(list)];
    // Clearing drops the selection, so rows to be kept selected must be passed in. A row outside
    // the list has no item and is skipped.
    w->clear();
    for (const TREJClass &c : m_model.List(list))
        w->addItem(c.Name);
    for (int row : selected)
        if (QListWidgetItem *item = w->item(row))
            item->setSelected(true);
    if (!selected.empty())
        w->setCurrentRow(selected.front(), QItemSelectionModel::NoUpdate);
}

bool TFrmSSlctREJ::Run(int list, const std::function<std::vector<int>()> &change)
{
    try {
        // The change runs before ShowList starts, as its result is the argument. If it throws, the
        // widget is not redrawn and keeps its rows and selection.
        ShowList(list, change());
        return true;
    } catch (const EZQError &e) {
        ShowWarning(e.Message());
        return false;
    }
}

void TFrmSSlctREJ::AddClick(int kind)
{
    const int list = ActiveList(kind);
    // The empty result leaves nothing selected in the target. After a refusal the source selection
    // stays and gets the focus, so the user can correct it; only a successful add clears it.
    if (!Run(list, [&] {
            m_model.Add(list, SelectedRows(LstTrLvlI));
            return std::vector<int>();
        })) {
        LstTrLvlI->setFocus();
        return;
    }
    LstTrLvlI->clearSelection();
    Lists[size_t(list)]->setFocus();
}

void TFrmSSlctREJ::RemoveClick(int kind)
{
    const int list = ActiveList(kind);
    Run(list, [&] {
        m_model.Remove(list, SelectedRows(Lists[size_t(list)]));
        return std::vector<int>();
    });
    Lists[size_t(list)]->setFocus();
}

void TFrmSSlctREJ::UpClick(int kind)
{
    const int list = ActiveList(kind);
    // The rows returned by the model are selected again after the redraw, so the user can press
    // the button repeatedly without selecting anew.
    Run(list, [&] { return m_model.MoveUp(list, SelectedRows(Lists[size_t(list)])); });
    Lists[size_t(list)]->setFocus();
}

void TFrmSSlctREJ::DownClick(int kind)
{
    const int list = ActiveList(kind);
    // As in UpClick, the selection after the redraw is what the model returns, not the rows that
    // were passed in.
    Run(list, [&] { return m_model.MoveDown(list, SelectedRows(Lists[size_t(list)])); });
    Lists[size_t(list)]->setFocus();
}

void TFrmSSlctREJ::BtnOKClick()
{
    if (!isEnabled())
        return;
    // Action 7 closes without the model's check. For other actions a failed check is shown and the
    // dialog stays open with its lists unchanged by this handler.
    if (m_action != 7) {
        try {
            m_model.CheckOk();
        } catch (const EZQError &e) {
            ShowWarning(e.Message());
            return;
        }
    }
    accept();
}

} // namespace zq
