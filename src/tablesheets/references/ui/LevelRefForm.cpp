// The six levels of a reference dialog.
#include "LevelRefForm.h"

#include "ListBoxScr.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <cmath>

namespace zq {

TLevelRefForm::TLevelRefForm(QWidget *owner, const std::array<QString, 4> &captions,
                             const std::array<int, 3> &parts, int divisor)
    : TRefForm(owner)
    , m_parts(parts)
    , m_divisor(divisor)
{
    m_layout = new QVBoxLayout(this);
    m_top = new QWidget(this);
    auto *combos = new QGridLayout(m_top);
    combos->setContentsMargins(0, 0, 0, 0);
    CBGrp = new QComboBox(m_top);
    CBKbn = new QComboBox(m_top);
    combos->addWidget(new QLabel(QStringLiteral("大　　　系"), m_top), 0, 0);
    combos->addWidget(CBGrp, 0, 1);
    combos->addWidget(new QLabel(QStringLiteral("工事区分"), m_top), 1, 0);
    combos->addWidget(CBKbn, 1, 1);
    combos->setColumnStretch(1, 1);
    m_layout->addWidget(m_top);
    auto *lists = new QHBoxLayout;
    LBDai = new TListBoxScr;
    LBChu = new TListBoxScr;
    LBSyo = new TListBoxScr;
    LBVal = new TListBoxScr;
    const std::array<TListBoxScr *, 4> boxes{LBDai, LBChu, LBSyo, LBVal};
    // The first three boxes are kept in m_middle because resizeEvent gives them fixed widths. The
    // fourth is added with a stretch of 1 and takes the width that is left.
    for (size_t i = 0; i < 3; ++i) {
        m_middle[i] = CaptionedPanel(this, captions[i], boxes[i]);
        lists->addWidget(m_middle[i]);
    }
    lists->addWidget(CaptionedPanel(this, captions[3], LBVal), 1);
    m_layout->addLayout(lists, 1);

    connect(CBGrp, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!m_filling)
            LevelChosen(0, i);
    });
    connect(CBKbn, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!m_filling)
            LevelChosen(1, i);
    });
    int level = 2;
    for (TListBoxScr *box : boxes) {
        // The level is captured by value, so each box keeps its own number from 2 to 5. A capture
        // by reference would refer to a local variable that is gone when the signal comes.
        connect(box, &QListWidget::currentRowChanged, this, [this, level](int row) {
            if (!m_filling)
                LevelChosen(level, row);
        });
        ++level;
    }
}

QWidget *TLevelRefForm::LevelControl(int level) const
{
    // The order of this array defines the level numbers: 0 and 1 the combos, 2 to 5 the list
    // boxes. A number outside 0 to 5, negative ones included, makes at() throw.
    const std::array<QWidget *, 6> controls{CBGrp, CBKbn, LBDai, LBChu, LBSyo, LBVal};
    return controls.at(size_t(level));
}

void TLevelRefForm::ShowLevel(int level, const QStringList &texts, int chosen)
{
    // Clearing, filling and selecting all emit the index signals, which would start a new cascade
    // in the middle of this one. The guard lowers the flag on both ways out.
    m_filling = true;
    const auto done = qScopeGuard([this] { m_filling = false; });
    if (auto *combo = qobject_cast<QComboBox *>(LevelControl(level))) {
        combo->clear();
        combo->addItems(texts);
        // Qt selects the first entry when items are added to an empty combo, so -1 must be set
        // explicitly to show no choice.
        combo->setCurrentIndex(chosen);
        return;
    }
    auto *box = static_cast<TListBoxScr *>(LevelControl(level));
    box->ClearItems();
    for (const QString &text : texts)
        box->AddItem(text);
    box->setCurrentRow(chosen);
    if (chosen >= 0)
        box->scrollToItem(box->item(chosen));
}

void TLevelRefForm::resizeEvent(QResizeEvent *event)
{
    TRefForm::resizeEvent(event);
    // At a width of 500 the area is 476, and parts of 10, 10 and 13 in 48 give 99, 99 and 129
    // pixels. From a width of 764 on the area stays at 740 and further growth goes to the last
    // list.
    const int area = std::min(width() - 24, 740);
    for (size_t i = 0; i < m_middle.size(); ++i)
        m_middle[i]->setFixedWidth(int(std::nearbyint(area * m_parts[i] / double(m_divisor))));
}

} // namespace zq
