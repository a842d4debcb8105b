/*
 * Asks whether a changed rate goes to all tasks or only to those with the old one; the caller
 * reads the answer from the radio buttons after the dialog has closed with OK.
 */
#include "schedule/ui/FrmCoAtrbDlg1.h"

#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zq {

namespace {

// A choice in the larger font with its explanation under it.
QRadioButton *Choice(QVBoxLayout *layout, const QString &caption, const QString &name,
                     QLabel *&explanation, const QString &text)
{
    auto *radio = new QRadioButton(caption);
    radio->setObjectName(name);
    // 16 pixels beside the 12 of the explanation, at any font size.
    QFont f = radio->font();
    // pointSizeF() is -1 for a font set in pixels, so such a font is scaled by its pixel size. The
    // factor turns 9 points into 12.
    if (f.pointSizeF() > 0)
        f.setPointSizeF(f.pointSizeF() * 4 / 3);
    else
        f.setPixelSize(f.pixelSize() * 4 / 3);
    radio->setFont(f);
    layout->addWidget(radio);
    explanation = new QLabel(text);
    explanation->setContentsMargins(24, 0, 0, 6);
    layout->addWidget(explanation);
    return radio;
}

} // namespace

TFrmCoAtrbDlg1::TFrmCoAtrbDlg1(QWidget *owner)
    : TFrmCoBaseDlg(owner)
{
    setObjectName(QStringLiteral("FrmCoAtrbDlg1"));
    setMinimumSize(332, 291);
    auto *choices = new QVBoxLayout;
    rdoAll = Choice(choices, QStringLiteral("一括変更を行う"), QStringLiteral("rdoAll"), LblAll,
                    QStringLiteral("全ての雨休率を変更する"));
    rdoPart = Choice(choices, QStringLiteral("部分変更を行う"), QStringLiteral("rdoPart"), LblPart,
                     QStringLiteral("現在の雨休率と同じ場合に変更する"));
    rdoAll->setChecked(true);
    // Inserting at count() - 1 keeps the last item of the content layout below the choices.
    Content()->insertLayout(Content()->count() - 1, choices);
}

} // namespace zq
