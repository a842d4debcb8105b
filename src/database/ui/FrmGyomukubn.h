#pragma once
// The business-category dialog "業務選択": one button per category (at most sixteen), a logo and
// an exit or cancel button.
#include "database/GyomuOptions.h"
#include "foundation/ui/FormEx.h"

#include <QIcon>
#include <QImage>
#include <array>

class QLabel;
class QPushButton;

namespace zq {

class TFrmGyomukubn : public TFormEx
{
    Q_OBJECT
public:
    static constexpr int kButtonCount = 16;

    explicit TFrmGyomukubn(QWidget *owner = nullptr);

    // Fills the buttons from the categories in list order; preselects Code when a button carries
    // it; CancelCaption is "終了" at login and "キャンセル" later, shown with CancelIcon.
    void Setup(const TGkbnOptions &categories, const QImage &logo, int32_t preselected,
               const QString &cancelCaption, const QIcon &cancelIcon = QIcon());
    // The code of the clicked category (valid after an accepted dialog).
    int32_t ChosenCode() const { return m_chosen; }

    // Shows the dialog with the resource file's login logo; true and Code set when a category
    // was chosen.
    static bool Execute(QWidget *owner, const TGkbnOptions &categories, int32_t preselected,
                        const QString &cancelCaption, int32_t &code,
                        const QIcon &cancelIcon = QIcon());
    // The picture "ParamImage"/"LoginDialog" of the run's resource file (null when none).
    static QImage LoginLogo();

    QPushButton *CategoryButton(int index) const { return m_buttons[size_t(index)]; }
    QPushButton *CancelButton() const { return m_cancel; }
    QLabel *CategoryLabel() const { return m_label; }
    QLabel *Logo() const { return m_logo; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FocusPreselected();

    QLabel *m_logo;
    QLabel *m_label;
    std::array<QPushButton *, kButtonCount> m_buttons{};
    QPushButton *m_cancel;
    int32_t m_preselected = 0;
    int32_t m_chosen = 0;
};

} // namespace zq
