/*
 * Builds a small dialog with three percentage rows, fills them from the model and writes them back
 * on OK. One index, 0 to 2, ties a caption label, its field and the model's Captions and Rates
 * together, so the order in Fields() must stay the order of those arrays. The constructor leaves
 * captions and fields empty, so Setup has to run before ShowModalOver. OK reads the three texts
 * into an array, stores them in one call and closes the dialog only when that call did not throw.
 */
#include "costcalc/ui/FrmSekPaSkh.h"

#include "controls/ui/ControlsResources.h"
#include "controls/ui/EditUpDown.h"
#include "foundation/FailureText.h"
#include "foundation/LibNumber.h"
#include "foundation/MessageService.h"
#include "foundation/NumberFormat.h"
#include "foundation/ZQResource.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace zq {

namespace {

// Shared by the fields and by Setup; a rate of 5 is shown as 5.00.
const QString kRateFormat = QStringLiteral("#0.00");

} // namespace

TFrmSekPaSkh::TFrmSekPaSkh(TDbZQ &db, QWidget *owner)
    : TEntryDialog(owner)
    , m_model(db)
{
    setObjectName(QStringLiteral("FrmSekPaSkh"));
    setWindowTitle(QStringLiteral("諸経費設定"));
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(QStringLiteral("諸経費率任意設定"));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);

    auto *grid = new QGridLayout;
    grid->setContentsMargins(12, 4, 12, 4);
    grid->setHorizontalSpacing(12);
    grid->addWidget(new QLabel(QStringLiteral("項  目  名")), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("率（％）")), 0, 1, Qt::AlignHCenter);
    const QStringList names = {QStringLiteral("EudSkhRitsuKyotsu"),
                               QStringLiteral("EudSkhRitsuGenba"),
                               QStringLiteral("EudSkhRitsuIppan")};
    // The loop collects the fields here because the members have separate names; they are assigned
    // below in the order of the names list.
    std::array<TEditUpDown *, 3> fields{};
    for (int i = 0; i < 3; ++i) {
        LblSkhName[size_t(i)] = new QLabel;
        auto *field = new TEditUpDown;
        field->setObjectName(names[i]);
        field->SetFormat(kRateFormat);
        field->SetIncrement(0.01L);
        field->SetMin(0);
        field->SetMax(100);
        field->SetMinEnabled(true);
        field->SetMaxEnabled(true);
        field->SetAlignment(Qt::AlignRight);
        field->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("100.00")) + 48);
        field->setFixedHeight(QLineEdit().sizeHint().height());
        fields[size_t(i)] = field;
        grid->addWidget(LblSkhName[size_t(i)], i + 1, 0);
        grid->addWidget(field, i + 1, 1);
        grid->addWidget(new QLabel(QStringLiteral("％")), i + 1, 2);
    }
    grid->setColumnStretch(0, 1);
    EudSkhRitsuKyotsu = fields[0];
    EudSkhRitsuGenba = fields[1];
    EudSkhRitsuIppan = fields[2];
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(
        ButtonRow(ControlsIcon(QStringLiteral("mark-done")), QStringLiteral("設　定")));
    connect(BtnOK, &QPushButton::clicked, this, &TFrmSekPaSkh::BtnOKClick);
    // Never smaller than 400 x 200, nor than a larger font needs.
    setMinimumSize(QSize(400, 200).expandedTo(layout->minimumSize()));
}

void TFrmSekPaSkh::Setup()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Runs on leaving Setup, also when the model throws, so the wait cursor cannot stay behind.
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    m_model.Setup();
    for (size_t i = 0; i < 3; ++i) {
        LblSkhName[i]->setText(m_model.Captions[i]);
        Fields()[i]->SetText(FormatFloatPattern(kRateFormat, m_model.Rates[i]));
    }
}

int TFrmSekPaSkh::ShowModalOver(QWidget *owner)
{
    // Centring is only the fallback when no placement could be loaded; the placement is saved
    // below after OK and Cancel alike.
    if (!LoadPlacement(RegRoot::CurrentUser, GetRegistryKey(), true))
        CenterOnControl(owner);
    const int result = ShowModalForm();
    SavePlacement(RegRoot::CurrentUser, GetRegistryKey());
    return result;
}

void TFrmSekPaSkh::BtnOKClick()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    BtnOK->setEnabled(false);
    BtnCancel->setEnabled(false);
    // Covers both ways out: after a failed store the dialog is still open and needs its buttons
    // again.
    const auto restore = qScopeGuard([this] {
        BtnOK->setEnabled(true);
        BtnCancel->setEnabled(true);
        QGuiApplication::restoreOverrideCursor();
    });
    std::array<Extended, 3> rates{};
    for (size_t i = 0; i < 3; ++i)
        rates[i] = StrToFloatSafe(Fields()[i]->Text());
    try {
        m_model.Store(rates);
    } catch (const std::exception &e) {
        // The dialog stays open with the typed texts, so the user can try again or cancel.
        ShowError(FailureText(e));
        return;
    }
    accept();
}

} // namespace zq
