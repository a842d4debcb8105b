/*
 * Asks whether existing unit-price tables are to be rebuilt or just take over the conditions.
 * Setup gives the model its node and shows the question. On OK the rebuild choice deletes the rows
 * through the model, while the other choice changes nothing here; both end with 1.
 */
#include "costcalc/productivity/ui/FrmSekL4Jkn.h"

#include "foundation/FailureText.h"
#include "foundation/MessageService.h"
#include "foundation/TreeRecords.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace zq {

TFrmSekL4Jkn::TFrmSekL4Jkn(QWidget *owner)
    : TFrmSekBaseDlg(owner)
{
    setObjectName(QStringLiteral("FrmSekL4Jkn"));
    setMinimumSize(332, 291);
    rdoTLWRebuild = new QRadioButton(QStringLiteral("作成済みの代価表を削除し再構成する"));
    rdoTLWRebuild->setObjectName(QStringLiteral("rdoTLWRebuild"));
    rdoTLWRebuild->setChecked(true);
    rdoTLWSetL4Jkn = new QRadioButton(QStringLiteral("作成済みの代価表に細別条件の引継ぎのみ行う"));
    rdoTLWSetL4Jkn->setObjectName(QStringLiteral("rdoTLWSetL4Jkn"));
    // Under the message, before the closing stretch.
    Content()->insertWidget(Content()->count() - 1, rdoTLWRebuild);
    // count() is read again after the first insertion, so this button lands below the other one.
    Content()->insertWidget(Content()->count() - 1, rdoTLWSetL4Jkn);
    BtnOK->setText(QStringLiteral("設　定"));
    // Drops whatever was connected to the click before, so the dialog cannot close ahead of the
    // deletion in BtnOKClick.
    disconnect(BtnOK, &QPushButton::clicked, nullptr, nullptr);
    connect(BtnOK, &QPushButton::clicked, this, &TFrmSekL4Jkn::BtnOKClick);
}

void TFrmSekL4Jkn::Setup(TDbZQ &db, const TTrObj &node, TVstTree *view)
{
    m_model.Setup(db, node.TrNo, view);
    ShowMessageDlg(QStringLiteral("代価表の再構成方法を選択してください。"), 33);
}

void TFrmSekL4Jkn::BtnOKClick()
{
    if (rdoTLWRebuild->isChecked()) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
        try {
            m_model.DeleteUnitPriceRows();
        } catch (const std::exception &e) {
            // One transaction: nothing was deleted, the choice can be made again.
            ShowError(FailureText(e));
            return;
        }
    }
    // Reached after a successful deletion or with no deletion asked for; a failed one has returned
    // above.
    done(1);
}

} // namespace zq
