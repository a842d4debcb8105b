#pragma once
// A reference dialog over six levels of a master: two drop-down lists for the top levels and
// four list boxes under their captions, the middle three of a share of the width each; a
// choice on a level reaches LevelChosen, while the dialog fills a level it does not.
#include "RefForm.h"

#include <QStringList>
#include <array>

class QComboBox;
class QVBoxLayout;

namespace zq {

class TListBoxScr;

class TLevelRefForm : public TRefForm
{
    Q_OBJECT
public:
    QComboBox *CBGrp = nullptr, *CBKbn = nullptr;
    TListBoxScr *LBDai = nullptr, *LBChu = nullptr, *LBSyo = nullptr, *LBVal = nullptr;

protected:
    // Captions of the four list boxes; the first three take Parts[i] / Divisor of the width of
    // at most 740 pixels.
    TLevelRefForm(QWidget *owner, const std::array<QString, 4> &captions,
                  const std::array<int, 3> &parts, int divisor);
    QVBoxLayout *MainLayout() const { return m_layout; }
    QWidget *TopPanel() const { return m_top; }
    QWidget *LevelControl(int level) const;
    // Shows Texts on Level with Chosen selected (-1 none), without reaching LevelChosen.
    void ShowLevel(int level, const QStringList &texts, int chosen);
    virtual void LevelChosen(int level, int index) = 0;
    void resizeEvent(QResizeEvent *event) override;

private:
    QVBoxLayout *m_layout = nullptr;
    QWidget *m_top = nullptr;
    std::array<QWidget *, 3> m_middle{};
    std::array<int, 3> m_parts;
    int m_divisor;
    bool m_filling = false;
};

} // namespace zq
