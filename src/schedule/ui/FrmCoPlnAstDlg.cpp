/*
 * Asks a yes/no question together with a choice between two databases, offered when the standard
 * one exists. The constructor preselects a radio button from the INI file, Setup shows or hides
 * the pair, and はい stores the choice before the dialog closes. The answer stays readable in the
 * public radio buttons.
 */
#include "schedule/ui/FrmCoPlnAstDlg.h"

#include "foundation/IniFile.h"
#include "foundation/ZQResource.h"

#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zq {

namespace {
const QString kSection = QStringLiteral("設定");
const QString kKey = QStringLiteral("標準工事");
} // namespace

TFrmCoPlnAstDlg::TFrmCoPlnAstDlg(QWidget *owner, const QString &iniFileName)
    : TFrmCoBaseDlg(owner)
    , m_iniFileName(iniFileName.isEmpty() ? GetIniFileName(GetSystemID()) : iniFileName)
{
    setObjectName(QStringLiteral("FrmCoPlnAstDlg"));
    BtnOK->setText(QStringLiteral("はい(&Y)"));
    BtnOK->setDefault(false);
    BtnNo->setText(QStringLiteral("いいえ(&N)"));
    SetButtonResults(kModalYes, kModalNo);
    // Drops every handler already on the click, so that BtnOKClick can write the choice before the
    // dialog closes.
    disconnect(BtnOK, &QPushButton::clicked, nullptr, nullptr);
    connect(BtnOK, &QPushButton::clicked, this, &TFrmCoPlnAstDlg::BtnOKClick);

    m_choices = new QWidget;
    auto *layout = new QVBoxLayout(m_choices);
    layout->setContentsMargins(24, 6, 0, 0);
    layout->setSpacing(15);
    rdoMDBHyojun = new QRadioButton(QStringLiteral("標準工事"));
    rdoMDBHyojun->setObjectName(QStringLiteral("rdoMDBHyojun"));
    rdoMDBDokuji = new QRadioButton(QStringLiteral("独自工事"));
    rdoMDBDokuji->setObjectName(QStringLiteral("rdoMDBDokuji"));
    layout->addWidget(rdoMDBHyojun);
    layout->addWidget(rdoMDBDokuji);
    Content()->insertWidget(Content()->count() - 1, m_choices);

    // 標準工事 is the default when the file or the key is absent.
    bool standard = true;
    if (QFileInfo::exists(m_iniFileName))
        standard = TIniFile(m_iniFileName).ReadBool(kSection, kKey, true);
    rdoMDBHyojun->setChecked(standard);
    rdoMDBDokuji->setChecked(!standard);
}

void TFrmCoPlnAstDlg::Setup(bool standardExists, const QString &text, int flags)
{
    ShowMessageDlg(text, flags);
    m_standardExists = standardExists;
    m_choices->setVisible(standardExists);
    // Checking one radio button unchecks its sibling, so the hidden pair still gives a definite
    // answer: 独自工事.
    if (!standardExists) {
        rdoMDBDokuji->setChecked(true);
        setMinimumHeight(minimumHeight() - m_choices->sizeHint().height());
    }
}

void TFrmCoPlnAstDlg::BtnOKClick()
{
    // A forced 独自工事 is not written, so the remembered choice survives a run without the standard
    // database.
    if (m_standardExists && QFileInfo::exists(m_iniFileName))
        TIniFile(m_iniFileName)
            .WriteString(kSection, kKey,
                         rdoMDBHyojun->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    done(kModalYes);
}

} // namespace zq
