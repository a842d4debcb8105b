#include "summaries/quantityclasses/ui/FrmSkE.h"

#include "controls/ui/ControlsResources.h"
#include "foundation/Colors.h"
#include "foundation/MessageService.h"
#include "foundation/NumberEntry.h"
#include "sheetgrid/ui/DesignGrid.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace zq {

namespace {

using K = TEntryLineKind;

QString SlotName(const char *kind, int klass, int line)
{
    return QStringLiteral("Skb%1%2%3").arg(klass).arg(QLatin1String(kind)).arg(line);
}

} // namespace

TFrmSkE::TFrmSkE(const TEntryMember &member, QWidget *owner)
    : TFormEx(owner)
    , m_member(member)
{
    // The object name is the member's name without its first character.
    setObjectName(QLatin1String(member.Name).mid(1));
    setWindowTitle(QStringLiteral("数量区分選択"));
    setWindowIcon(ControlsIcon(QStringLiteral("master-reference")));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    grid->setVerticalSpacing(4);
    int columns = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) {
            const TEntryLine &l = member.Lines[size_t(i)][size_t(j)];
            // An unused slot keeps null pointers, which is why the code that reads the slots tests
            // for null.
            if (l.Kind == K::None)
                continue;
            // Counts up to the last used column, gaps included: slots in the first and third
            // columns give 3.
            columns = std::max(columns, i + 1);
            TSlot &slot = m_slots[size_t(i)][size_t(j)];
            if (l.Kind == K::Choice) {
                slot.List = new QComboBox(this);
                slot.List->setObjectName(SlotName("L", i + 1, j + 1) + u'C');
                slot.List->setMinimumContentsLength(8);
                connect(slot.List, &QComboBox::currentIndexChanged, this, &TFrmSkE::ListChanged);
                // A list in the first column is m_list1. A list in a later column becomes m_list1
                // only if there is none yet, otherwise m_list2; lists in the second and third
                // columns alone are therefore first and second.
                grid->addWidget(slot.List, j, i);
                (i == 0 || !m_list1 ? m_list1 : m_list2) = slot.List;
                continue;
            }
            auto *field = new QFrame(this);
            field->setObjectName(QStringLiteral("Skb%1Pnl%2").arg(i + 1).arg(j + 1));
            auto *row = new QHBoxLayout(field);
            row->setContentsMargins(4, 1, 4, 1);
            slot.Caption = new QLabel(field);
            slot.Caption->setObjectName(SlotName("L", i + 1, j + 1) + u'C');
            row->addWidget(slot.Caption);
            if (l.Kind == K::Caption) {
                field->setFrameShape(QFrame::Panel);
                field->setFrameShadow(QFrame::Raised);
                grid->addWidget(field, j, i);
                continue;
            }
            field->setFrameShape(QFrame::Panel);
            field->setFrameShadow(QFrame::Sunken);
            field->setAutoFillBackground(true);
            QPalette p = field->palette();
            // The quantity gets the display-only colour and the parameters white, so the user can
            // see which fields take input.
            p.setColor(QPalette::Window,
                       l.Kind == K::Quantity
                           ? PaletteColor(int32_t(GetSRKBColorBackOnlyDisplay(false)))
                           : QColor(Qt::white));
            field->setPalette(p);
            auto *memo = new QLineEdit(field);
            memo->setFrame(false);
            memo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Wide enough for a number such as 99,999.999 in the dialog's font.
            memo->setMinimumWidth(
                QFontMetrics(font()).horizontalAdvance(QStringLiteral("99,999.999")));
            row->addWidget(memo, 1);
            slot.Tail = new QLabel(field);
            slot.Tail->setObjectName(SlotName("L", i + 1, j + 1) + u'T');
            row->addWidget(slot.Tail);
            grid->addWidget(field, j, i);
            // The quantity can be clicked, to select and copy its text, but Tab passes over it. It
            // gets no handler, since nothing can be typed.
            if (l.Kind == K::Quantity) {
                memo->setObjectName(QStringLiteral("EdtVal"));
                memo->setReadOnly(true);
                memo->setFocusPolicy(Qt::ClickFocus);
                memo->setPalette(p);
                EdtVal = memo;
                continue;
            }
            memo->setObjectName(QStringLiteral("Edt") + QLatin1Char(l.Param));
            // Parameters are stored by letter, A at 0 and C at 2, with the same index here and in
            // the model's Memos.
            m_memos[size_t(l.Param - 'A')] = memo;
            const bool whole = l.Kind == K::WholeParam;
            const char param = l.Param;
            QLabel *caption = slot.Caption;
            // Runs when the field is left, on Enter, and when BtnOKClick emits the signal. An
            // accepted entry goes to the model and is shown in the form TypedMemo gives it. The
            // typed text is read first because the refusal message still quotes it after the field
            // was put back. Before Setup there is no model, and a refused entry just empties the
            // field.
            connect(memo, &QLineEdit::editingFinished, this, [this, memo, caption, whole, param] {
                const QString typed = memo->text();
                const std::optional<QString> shown = TClassEntryModel::TypedMemo(typed, whole);
                QString *kept = m_model ? &m_model->Memos[size_t(param - 'A')] : nullptr;
                if (shown && kept)
                    *kept = *shown;
                // A number too large goes back to the value before the entry, put back before
                // the message takes the focus.
                memo->setText(shown ? *shown : kept ? *kept : QString());
                if (!shown)
                    RefuseMemo(caption, param, typed.trimmed());
            });
        }
    for (int c = 0; c < columns; ++c)
        grid->setColumnStretch(c, 1);
    layout->addLayout(grid);
    layout->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BtnSelect = new QPushButton(QStringLiteral("選　択"), this);
    BtnSelect->setObjectName(QStringLiteral("BtnOK"));
    // Push buttons in a dialog react to Enter by default; that is turned off on both, because
    // Enter moves between the fields here.
    BtnSelect->setAutoDefault(false);
    BtnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setAutoDefault(false);
    buttons->addWidget(BtnSelect);
    buttons->addWidget(BtnCancel);
    layout->addLayout(buttons);
    connect(BtnSelect, &QPushButton::clicked, this, &TFrmSkE::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TFrmSkE::reject);
    // The sizes at the standard font; a larger font grows the dialog.
    setMinimumSize(member.MinimumSize);
}

TFrmSkE::~TFrmSkE() = default;

// Class and line count from 1, so List(2, 3) reads slot [1][2]. The result is null when that slot
// is not a list; the two label getters below follow the same rule.
QComboBox *TFrmSkE::List(int klass, int line) const
{
    return m_slots[size_t(klass - 1)][size_t(line - 1)].List;
}

QLabel *TFrmSkE::CaptionLabel(int klass, int line) const
{
    return m_slots[size_t(klass - 1)][size_t(line - 1)].Caption;
}

QLabel *TFrmSkE::TailLabel(int klass, int line) const
{
    return m_slots[size_t(klass - 1)][size_t(line - 1)].Tail;
}

// Names the field by its caption without a closing ＝, so Ｌ＝ becomes Ｌ. A field whose caption is
// empty goes by its letter, for instance $B.
void TFrmSkE::RefuseMemo(const QLabel *caption, char param, const QString &typed)
{
    QString name = caption->text();
    if (name.endsWith(u'＝'))
        name.chop(1);
    if (name.isEmpty())
        name = QStringLiteral("$") + QLatin1Char(param);
    Messages().Show(MsgKind::Warning, MsgCaption(MsgKind::Warning), TooLargeNumberText(name, typed),
                    MsgButtons::Ok, MsgAnswer::Ok);
}

QLineEdit *TFrmSkE::Memo(char param) const
{
    return m_memos[size_t(param - 'A')];
}

// Takes over the master and shows the class's present values; the lists stay empty until the first
// showing. Setting a text does not emit editingFinished, so stored values appear unchanged and are
// not checked again. ListChanged and BtnOKClick use the model without testing it, so this has to
// run before the dialog is used.
void TFrmSkE::Setup(TSkbObj &klass, std::unique_ptr<IClassMaster> master, const QString &date)
{
    m_model = std::make_unique<TClassEntryModel>(m_member, klass);
    m_master = std::move(master);
    m_date = date;
    for (int p = 0; p < 5; ++p)
        if (m_memos[size_t(p)])
            m_memos[size_t(p)]->setText(m_model->Memos[size_t(p)]);
    if (EdtVal)
        EdtVal->setText(m_model->QuantityMemo);
}

int TFrmSkE::Execute(QWidget *owner)
{
    CenterOnControl(owner);
    return ShowModalForm();
}

void TFrmSkE::showEvent(QShowEvent *event)
{
    TFormEx::showEvent(event);
    if (!m_firstShow)
        return;
    // LoadChoices adds to the lists without clearing them, so a second run would show each item
    // twice.
    m_firstShow = false;
    LoadChoices();
}

void TFrmSkE::LoadChoices()
{
    BtnSelect->setEnabled(false);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([this] {
        QGuiApplication::restoreOverrideCursor();
        BtnSelect->setEnabled(m_model && !m_model->NoChoices);
    });
    if (!m_model || !m_master)
        return;
    m_model->LoadChoices(m_master->Entries(), m_date);
    {
        // Filling an empty list makes its first item current. Unblocked, that signal would reach
        // ListChanged and overwrite the model's selection before it is read below. A blocker
        // accepts a null list.
        const QSignalBlocker b1(m_list1), b2(m_list2);
        if (m_list1)
            m_list1->addItems(m_model->List1);
        if (m_list2)
            m_list2->addItems(m_model->List2);
        const int selected = m_model->Selected;
        if (selected >= 0) {
            const TEntryChoice &c = m_model->Choices[size_t(selected)];
            if (m_list1)
                m_list1->setCurrentIndex(int(m_model->List1.indexOf(c.First)));
            if (m_list2)
                m_list2->setCurrentIndex(int(m_model->List2.indexOf(c.Second)));
        }
    }
    // With the signals blocked ListChanged did not run, so the captions have to be brought up to
    // date here.
    RefreshCaptions();
}

void TFrmSkE::ListChanged()
{
    const int previous = m_model->Selected;
    // A member without a first list passes index 0 and one without a second list passes -1.
    m_model->ChooseFromLists(m_list1 ? m_list1->currentIndex() : 0,
                             m_list2 ? m_list2->currentIndex() : -1);
    // A pair no entry has keeps the captions as they were.
    if (m_model->Selected >= 0 || previous < 0)
        RefreshCaptions();
}

void TFrmSkE::RefreshCaptions()
{
    if (m_model->Selected < 0)
        return;
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 4; ++j) {
            const QString caption = m_model->Caption(i, j);
            // An empty caption leaves both the label and its tail as they were, while a filled one
            // also sets the tail, even to an empty text. List slots have no labels and are passed
            // over.
            if (QLabel *c = CaptionLabel(i, j); c && !caption.isEmpty())
                c->setText(caption);
            if (QLabel *t = TailLabel(i, j); t && !caption.isEmpty())
                t->setText(m_model->Tail(i, j));
        }
}

void TFrmSkE::BtnOKClick()
{
    // If the button was pressed without taking the focus, the field has not reported its entry
    // yet; emitting the signal by hand brings the typed value into the model first. On the
    // read-only quantity nothing is connected, so it has no effect.
    if (QWidget *w = focusWidget())
        if (auto *memo = qobject_cast<QLineEdit *>(w))
            Q_EMIT memo->editingFinished();
    if (m_model->Selected < 0) {
        ShowError(QStringLiteral("数量区分を選択してください。"));
        return;
    }
    // The version that was listed, not whichever version of its key comes first.
    const std::optional<TClassEntry> found =
        m_master->FindVersion(m_model->Choices[size_t(m_model->Selected)].Entry);
    // The entry may have gone from the master since the list was loaded. The dialog then stays
    // open for another choice.
    if (!found) {
        ShowWarning(QStringLiteral("選択した数量区分はマスタにありません。"));
        return;
    }
    // The model takes the entry as the master has it now, and does so before closing, so the work
    // is done when the caller sees Accepted.
    m_model->Take(*found);
    done(QDialog::Accepted);
}

void TFrmSkE::keyPressEvent(QKeyEvent *event)
{
    // Enter moves on, so that a typed value is formatted before 選　択 reads it.
    if (FocusNextOnEnter(event))
        return;
    TFormEx::keyPressEvent(event);
}

} // namespace zq
