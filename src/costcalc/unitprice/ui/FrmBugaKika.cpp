/*
 * Lets the user pick a number from a combo box or type it, with both controls showing one choice
 * held in m_model. Either input goes to the model first, and ShowChoice then redraws both controls
 * from it, so they cannot drift apart. Setup has to fill the model before the dialog is shown;
 * afterwards the caller reads the result through GetKikaNum and GetKikaName.
 */
#include "costcalc/unitprice/ui/FrmBugaKika.h"

#include "controls/ui/ControlsResources.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace zq::unitprice {

TFrmBugaKika::TFrmBugaKika(QWidget *owner)
    : TEntryDialog(owner)
{
    setObjectName(QStringLiteral("FrmBugaKika"));
    setWindowTitle(QStringLiteral("規格番号入力"));
    setWindowIcon(ControlsIcon(QStringLiteral("numbering")));
    setMinimumSize(600, 120);
    auto *layout = new QVBoxLayout(this);
    auto *fields = new QGridLayout;
    LblKikaNum = new QLabel(QStringLiteral("規格番号"));
    LblKikaNum->setObjectName(QStringLiteral("LblKikaNum"));
    EdtKikaNum = new QLineEdit;
    EdtKikaNum->setObjectName(QStringLiteral("EdtKikaNum"));
    EdtKikaNum->setAlignment(Qt::AlignRight);
    EdtKikaNum->setMaxLength(60);
    EdtKikaNum->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 16);
    // The filter catches the field's focus changes: gaining focus selects the text, losing it
    // hands the text to the model.
    EdtKikaNum->installEventFilter(this);
    LblKikaNum->setBuddy(EdtKikaNum);
    CmbKikaNum = new QComboBox;
    CmbKikaNum->setObjectName(QStringLiteral("CmbKikaNum"));
    CmbKikaNum->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    CmbKikaNum->setMinimumContentsLength(30);
    fields->addWidget(LblKikaNum, 0, 0);
    fields->addWidget(EdtKikaNum, 0, 1);
    fields->addWidget(CmbKikaNum, 0, 2);
    fields->setColumnStretch(2, 1);
    layout->addLayout(fields);
    layout->addStretch(1);
    layout->addLayout(ButtonRow(ControlsIcon(QStringLiteral("mark-done")), QStringLiteral("OK")));
    // QComboBox emits activated for a user's choice and not for setCurrentIndex, so ShowChoice
    // does not call back into this handler.
    connect(CmbKikaNum, &QComboBox::activated, this, &TFrmBugaKika::CmbKikaNumChange);
    connect(BtnOK, &QPushButton::clicked, this, &TFrmBugaKika::BtnOKClick);
}

void TFrmBugaKika::Setup(TDbTblTool &tool, int systemKubn, const QString &jichitaiCode,
                         const QString &itemCode, const QString &masterDate)
{
    Setup(LoadBugaKikaList(tool, systemKubn, jichitaiCode, itemCode, masterDate));
}

void TFrmBugaKika::Setup(TLstMbkObj records)
{
    m_model.Setup(std::move(records));
    // Clearing and refilling moves the current index; listeners stay quiet until ShowChoice has
    // set the final one.
    const QSignalBlocker block(CmbKikaNum);
    CmbKikaNum->clear();
    CmbKikaNum->addItems(m_model.Entries());
    // The list shows the longest 規格 whole.
    CmbKikaNum->view()->setMinimumWidth(CmbKikaNum->view()->sizeHintForColumn(0) + 24);
    ShowChoice();
}

void TFrmBugaKika::ShowChoice()
{
    const QSignalBlocker block(CmbKikaNum);
    // An index of -1, meaning no selection, leaves the combo box blank.
    CmbKikaNum->setCurrentIndex(m_model.Selected());
    EdtKikaNum->setText(m_model.MemoText());
}

void TFrmBugaKika::SetKikaNum(const QString &text)
{
    m_model.SetKikaNum(text);
    ShowChoice();
}

void TFrmBugaKika::CmbKikaNumChange(int index)
{
    m_model.Select(index);
    ShowChoice();
}

void TFrmBugaKika::EdtKikaNumExit()
{
    // Text that already matches a selected entry is left alone. With nothing selected the text
    // goes to the model again even if unchanged.
    if (EdtKikaNum->text() != m_model.MemoText() || m_model.Selected() < 0)
        SetKikaNum(EdtKikaNum->text());
}

int TFrmBugaKika::ShowModal(QWidget *owner)
{
    CenterOnControl(owner);
    return ShowModalForm();
}

void TFrmBugaKika::BtnOKClick()
{
    // A number typed and confirmed with OK at once counts as the field left.
    EdtKikaNumExit();
    accept();
}

bool TFrmBugaKika::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == EdtKikaNum) {
        // Selection waits for the next turn of the event loop, because a mouse click that gives
        // the focus goes on to place the caret and would undo it.
        if (event->type() == QEvent::FocusIn)
            QTimer::singleShot(0, EdtKikaNum, &QLineEdit::selectAll);
        else if (event->type() == QEvent::FocusOut)
            EdtKikaNumExit();
    }
    // The event is passed on, so the line edit still does its own focus handling.
    return TEntryDialog::eventFilter(watched, event);
}

} // namespace zq::unitprice
