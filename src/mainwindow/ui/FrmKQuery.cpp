/*
 * Collects the conditions for a search over stored designs in a modal window. Setup has to run
 * before Execute: it picks the class list for the action and fills the combo boxes, and Execute
 * then shows the window and returns the code given to done. The entries of m_classes run parallel
 * to the items of SystemKubn, so an item's index is also the index of its class, and a refill of
 * one goes with a refill of the other. A click on BtnOK turns the fields into m_conditions, and a
 * conversion that throws keeps the window open.
 */
#include "mainwindow/ui/FrmKQuery.h"
#include "mainwindow/DesignList.h"
#include "mainwindow/KEntry.h"
#include "mainwindow/MainWork.h"

#include "controls/ui/ControlsResources.h"
#include "controls/ui/FrmCalendar.h"
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/MasterLookups.h"
#include "foundation/Labels.h"
#include "foundation/MessageService.h"
#include "foundation/ZQRegistry.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>

namespace zq {

namespace {

// The parent owns the new field, so callers may keep a plain pointer to it.
QLineEdit *Edit(QWidget *parent, int maxLength)
{
    auto *edit = new QLineEdit(parent);
    edit->setMaxLength(maxLength);
    return edit;
}

} // namespace

// Keeps the order of MasterOptions. When every is false, options that are not Selected are
// skipped, so an index into the result is no index into MasterOptions: of three options with the
// middle one unselected, entry 1 is option 2.
std::vector<TSearchSystemClass> SearchSystemClasses(const TDbZQ &db, bool every)
{
    std::vector<TSearchSystemClass> classes;
    for (int i = 0; i < db.MasterOptions.Count(); ++i) {
        const TSMstOption *o = db.MasterOptions[i];
        if (!every && !o->Selected)
            continue;
        // An option without a descriptor still gets an entry, with an empty name.
        classes.push_back(
            {o->Descriptor ? o->Descriptor->Caption : QString(), o->SystemClass, o->CodeText});
    }
    return classes;
}

TFrmKQuery::TFrmKQuery(TDbZQ &db, QWidget *owner)
    : TFormEx(owner)
    , m_db(db)
{
    setObjectName(QStringLiteral("FrmKQuery"));
    auto *page = new QGroupBox(ExpandDesignWord(QStringLiteral("$$条件")), this);
    auto *top = new QFormLayout(page);
    SystemKubn = new QComboBox(page);
    SystemKubnDisp = new QLineEdit(page);
    SystemKubnDisp->setReadOnly(true);
    SystemKubnDisp->setBackgroundRole(QPalette::Window);
    auto *kubnRow = new QHBoxLayout;
    kubnRow->addWidget(SystemKubn, 1);
    kubnRow->addWidget(SystemKubnDisp, 1);
    top->addRow(QStringLiteral("体系区分"), kubnRow);
    KojiCode = Edit(page, 13);
    top->addRow(QStringLiteral("コ　ー　ド"), KojiCode);
    KojiName = Edit(page, 120);
    top->addRow(QStringLiteral("名　　　 称"), KojiName);
    KojiTisaki = Edit(page, 120);
    top->addRow(QStringLiteral("地　先　名"), KojiTisaki);
    KojiKokiSt = Edit(page, 10);
    KojiKokiEnd = Edit(page, 10);
    auto *kokiRow = new QHBoxLayout;
    // One pass for each end of the period. The lambda copies field, so each button keeps its own
    // target after the loop.
    for (QLineEdit *field : {KojiKokiSt, KojiKokiEnd}) {
        auto *pick = new QToolButton(page);
        pick->setIcon(ControlsIcon(QStringLiteral("calendar")));
        pick->setToolTip(QStringLiteral("カレンダーから指定"));
        connect(pick, &QToolButton::clicked, this, [this, field] { PickDate(field); });
        kokiRow->addWidget(field);
        kokiRow->addWidget(pick);
        kokiRow->addWidget(new QLabel(
            field == KojiKokiSt ? QStringLiteral("から") : QStringLiteral("まで"), page));
    }
    kokiRow->addStretch();
    top->addRow(QStringLiteral("工　　　 期"), kokiRow);

    PnlKagami = new QWidget(page);
    auto *kagami = new QFormLayout(PnlKagami);
    kagami->setContentsMargins(0, 0, 0, 0);
    KojiVolume = Edit(PnlKagami, 7);
    kagami->addRow(QStringLiteral("仕　事　量"), KojiVolume);
    KojiHachu = new QComboBox(PnlKagami);
    KojiHachu->setEditable(true);
    KojiHachu->lineEdit()->setMaxLength(20);
    kagami->addRow(QStringLiteral("事務所名"), KojiHachu);
    KojiKeiyaku = Edit(PnlKagami, 40);
    kagami->addRow(QStringLiteral("契約区分"), KojiKeiyaku);
    KojiKosy = Edit(PnlKagami, 20);
    kagami->addRow(QStringLiteral("主　工　種"), KojiKosy);
    KojiAttr = Edit(PnlKagami, 40);
    kagami->addRow(QStringLiteral("現場条件"), KojiAttr);
    KojiTekiyo = new QPlainTextEdit(PnlKagami);
    // Tab moves on to the next field as in the single-line fields, instead of entering a tab
    // character.
    KojiTekiyo->setTabChangesFocus(true);
    // Room for three lines plus 12 pixels: a line spacing of 15 gives 15 * 3 + 12 = 57.
    KojiTekiyo->setFixedHeight(KojiTekiyo->fontMetrics().lineSpacing() * 3 + 12);
    kagami->addRow(QStringLiteral("摘　　　要"), KojiTekiyo);
    top->addRow(PnlKagami);

    BtnOK = new QPushButton(ControlsIcon(QStringLiteral("find")), QStringLiteral("検　索"), this);
    BtnCancel =
        new QPushButton(ControlsIcon(QStringLiteral("abort")), QStringLiteral("キャンセル"), this);
    BtnClear =
        new QPushButton(ControlsIcon(QStringLiteral("delete")), QStringLiteral("条件クリア"), this);
    BtnSetGyomukubn = new QPushButton(ControlsIcon(QStringLiteral("design-conditions")),
                                      QStringLiteral("業務選択"), this);
    BtnSetGyomukubn->hide();
    BtnOK->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BtnSetGyomukubn);
    buttons->addWidget(BtnClear);
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(page);
    layout->addLayout(buttons);
    // The window takes the size its layout asks for and cannot be resized by hand, so it adapts
    // when Setup shows or hides widgets.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(560);

    connect(BtnOK, &QPushButton::clicked, this, &TFrmKQuery::Search);
    // A cancel leaves m_conditions as the last successful search set them.
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(2); });
    connect(BtnClear, &QPushButton::clicked, this, &TFrmKQuery::ClearConditions);
    // Keeps the read-only field in step with the box; index -1, as after clear, empties it.
    connect(SystemKubn, &QComboBox::currentIndexChanged, this, [this](int i) {
        SystemKubnDisp->setText(i >= 0 ? SystemKubn->itemText(i) : QString());
    });
    connect(BtnSetGyomukubn, &QPushButton::clicked, this, [this] {
        // The class is copied before the category changes, because m_classes is replaced below and
        // the old index means nothing in the new list.
        const int kept = SystemKubn->currentIndex();
        const TSearchSystemClass remembered =
            kept >= 0 ? m_classes[size_t(kept)] : TSearchSystemClass{};
        if (!m_db.ChangeBusinessCategory())
            return;
        // Uses every = false as Setup does, since this button is visible only for the actions that
        // list the selected options.
        m_classes = SearchSystemClasses(m_db, false);
        SystemKubn->clear();
        // Class and city code must both match. If the old class is now at index 2, 2 is selected;
        // if it is gone, item 0 is taken, and an empty list gives -1.
        int again = 0;
        for (size_t i = 0; i < m_classes.size(); ++i) {
            SystemKubn->addItem(m_classes[i].Name);
            if (m_classes[i].SystemKubn == remembered.SystemKubn &&
                m_classes[i].CityCode == remembered.CityCode)
                again = int(i);
        }
        SystemKubn->setCurrentIndex(m_classes.empty() ? -1 : again);
    });
    // These fields get Return as a step to the next field. KojiTekiyo is left out, so Return still
    // starts a new line there.
    for (QWidget *w : {static_cast<QWidget *>(KojiCode), static_cast<QWidget *>(KojiName),
                       static_cast<QWidget *>(KojiTisaki), static_cast<QWidget *>(KojiKokiSt),
                       static_cast<QWidget *>(KojiKokiEnd), static_cast<QWidget *>(KojiVolume),
                       static_cast<QWidget *>(KojiHachu), static_cast<QWidget *>(KojiKeiyaku),
                       static_cast<QWidget *>(KojiKosy), static_cast<QWidget *>(KojiAttr),
                       static_cast<QWidget *>(SystemKubn)})
        w->installEventFilter(this);
    KojiHachu->lineEdit()->installEventFilter(this);
}

// Fills the lists before ResetFields, which looks the design's class up in m_classes and sets that
// index on SystemKubn.
void TFrmKQuery::Setup(int action, bool)
{
    m_action = action;
    const bool reference = action == 13 || action == 14;
    m_classes = SearchSystemClasses(m_db, reference);
    SystemKubn->clear();
    for (const TSearchSystemClass &c : m_classes)
        SystemKubn->addItem(c.Name);
    QStringList recent;
    FillRecentHachu(recent);
    KojiHachu->clear();
    // Filling an empty box makes its first entry current; ClearConditions, reached through
    // ResetFields, empties the text again.
    KojiHachu->addItems(recent);
    if (const TDesignActionInfo *info = DesignActionInfo(action)) {
        setWindowTitle(ExpandDesignWord(QString::fromUtf8(info->SearchCaption)));
        setWindowIcon(ControlsIcon(QString::fromLatin1(info->Icon)));
    }
    // In a reference search the class is shown but cannot be changed. The hidden box still holds
    // the index that Fields reads.
    SystemKubn->setVisible(!reference);
    SystemKubnDisp->setVisible(reference);
    BtnSetGyomukubn->setVisible(!reference);
    ResetFields();
}

int TFrmKQuery::Execute()
{
    const qint16 category = m_db.GyomuKubn;
    // Whatever happens to the category while the window is open, the old one is put back on
    // leaving, also after an exception.
    const auto restore = qScopeGuard([&] { m_db.GyomuKubn = category; });
    CenterOnOwner(parentWidget());
    KojiCode->setFocus();
    return exec();
}

void TFrmKQuery::SelectDesignSystemClass()
{
    // The open design's class, else the one last used, else one whose masters hold classes.
    int index = -1;
    if (const std::optional<TWorkAttributes> work = ReadOpenWork(m_db))
        for (size_t i = 0; i < m_classes.size(); ++i)
            if (m_classes[i].SystemKubn == work->SystemKubn &&
                m_classes[i].CityCode == work->JichitaiCode)
                index = int(i);
    if (index < 0) {
        // The classes are copied in the same order, so the index that comes back also applies to
        // m_classes.
        std::vector<TKEntrySystemClass> classes;
        for (const TSearchSystemClass &c : m_classes)
            classes.push_back({c.Name, c.SystemKubn, c.CityCode});
        index = KEntryDefaultSystemClass(m_db, m_db.GyomuKubn, classes,
                                         GlobalSettings.DefSystemKubnName);
    }
    SystemKubn->setCurrentIndex(index);
    // Set directly, because the box sends no currentIndexChanged when the index stays the same.
    SystemKubnDisp->setText(index >= 0 ? m_classes[size_t(index)].Name : QString());
}

// The code and the class are reset here and not in ClearConditions, so BtnClear leaves both as
// they are.
void TFrmKQuery::ResetFields()
{
    KojiCode->clear();
    SelectDesignSystemClass();
    ClearConditions();
}

void TFrmKQuery::ClearConditions()
{
    for (QLineEdit *e : {KojiName, KojiTisaki, KojiKokiSt, KojiKokiEnd, KojiVolume, KojiKeiyaku,
                         KojiKosy, KojiAttr})
        e->clear();
    // Only the edit text is emptied; the recent entries stay in the list.
    KojiHachu->setEditText(QString());
    KojiTekiyo->clear();
}

// Passes the texts on as they stand in the fields. Checking them is left to BuildDesignConditions,
// which may throw.
TDesignSearchFields TFrmKQuery::Fields() const
{
    TDesignSearchFields f;
    f.KojiCode = KojiCode->text();
    const int i = SystemKubn->currentIndex();
    // Without a selection SystemClass keeps its default value.
    if (i >= 0 && size_t(i) < m_classes.size())
        f.SystemClass = m_classes[size_t(i)];
    f.KojiName = KojiName->text();
    f.KojiTisaki = KojiTisaki->text();
    f.KojiKokiSt = KojiKokiSt->text();
    f.KojiKokiEnd = KojiKokiEnd->text();
    f.KojiKosy = KojiKosy->text();
    f.KojiVolume = KojiVolume->text();
    f.KojiHachu = KojiHachu->currentText();
    f.KojiKeiyaku = KojiKeiyaku->text();
    f.KojiAttr = KojiAttr->text();
    f.KojiTekiyo = KojiTekiyo->toPlainText();
    return f;
}

void TFrmKQuery::Search()
{
    try {
        // The assignment happens only after a successful return, so a throw leaves the earlier
        // conditions in place.
        m_conditions = BuildDesignConditions(Fields());
    } catch (const EZQError &e) {
        // Only the volume can be no number.
        ShowWarning(e.Message());
        KojiVolume->setFocus();
        KojiVolume->selectAll();
        return;
    }
    done(1);
}

// A text that is no date in this form gives the calendar an invalid start date. The choice is
// written back zero-padded, as in 2024/04/05.
void TFrmKQuery::PickDate(QLineEdit *field)
{
    const std::optional<QDate> chosen =
        PickCalendarDate(this, QDate::fromString(field->text(), QStringLiteral("yyyy/MM/dd")));
    if (!chosen)
        return;
    field->setText(chosen->toString(QStringLiteral("yyyy/MM/dd")));
    field->setFocus();
}

bool TFrmKQuery::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == Qt::NoModifier) {
            // Consuming the key keeps it from the dialog, where the default button BtnOK would
            // start the search.
            focusNextChild();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        if (watched == KojiKokiSt || watched == KojiKokiEnd) {
            auto *edit = static_cast<QLineEdit *>(watched);
            edit->setText(NormalizeSearchDate(edit->text()));
        } else if (watched == KojiVolume) {
            try {
                KojiVolume->setText(NormalizeSearchVolume(KojiVolume->text()));
            } catch (const EZQError &) {
                // Kept as typed: the search refuses it with the message and returns here.
            }
        }
    } else if (event->type() == QEvent::FocusIn && watched == KojiVolume) {
        // Queued, because a mouse click that brings the focus goes on to place the cursor and
        // would undo a selection made now.
        QMetaObject::invokeMethod(KojiVolume, &QLineEdit::selectAll, Qt::QueuedConnection);
    }
    return TFormEx::eventFilter(watched, event);
}

} // namespace zq
