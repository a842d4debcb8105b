/*
 * Loads construction cases, shows how many there are by region and by contract amount, and uses
 * them to build the links of the open schedule. The base form keeps the settings, runs the loading
 * and applying with a progress window, and leaves an empty page for the derived form to fill. The
 * derived form's Setup stores the settings first, then loads and filters the cases and sets the OK
 * button. Both forms share m_assist: its InUse set feeds the totals, decides whether OK is enabled
 * and must be ready before Apply is started.
 */
#include "schedule/ui/FrmCoPlnAstAI.h"

#include "controls/ui/ControlsResources.h"
#include "controls/ui/FrmProgress.h"
#include "foundation/MessageService.h"
#include "foundation/NumberFormat.h"
#include "foundation/ZQResource.h"
#include "foundation/ui/WindowUtil.h"
#include "schedule/editor/CoEditCore.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zq {

namespace {

// The progress window of one job: a message and steps 0 to Steps, the bar 0-100.
class TStepProgress
{
public:
    TStepProgress(QWidget *owner, const QString &message, int steps)
        : m_window(owner)
    {
        m_window.setWindowTitle(QStringLiteral("処理中"));
        m_window.LblComment()->setText(message);
        m_window.SetStepMode(true);
        m_window.SetStepMin(0);
        m_window.SetStepMax(steps);
        m_window.SetMin(0);
        m_window.SetMax(100);
        m_window.ShowProgress(owner);
    }
    // Returns two callbacks, one for the percentage and one that moves a step on. Both hold this
    // object's address, so they must not be called after it is destroyed; the callers here keep it
    // as a local for the whole job.
    TCoCaseAssist::TProgress Progress()
    {
        return {[this](int bar) {
                    // Only a changed percentage moves the bar and lets events run.
                    if (bar != m_window.GetPosition())
                        m_window.SetPosition(bar);
                },
                [this] { m_window.SetStepPosition(++m_step); }};
    }

private:
    TFrmProgress m_window;
    // Raised before it is shown, so the first finished step shows as 1 and the window opens at 0.
    int m_step = 0;
};

} // namespace

TFrmCoPlnAstAIBase::TFrmCoPlnAstAIBase(QWidget *owner)
    : TCoAssistForm(owner)
{
    setObjectName(QStringLiteral("FrmCoPlnAstAI"));
    setWindowTitle(QStringLiteral("工程表アシスト(AI)"));
    setWindowIcon(ControlsIcon(QStringLiteral("simulation")));
    auto *layout = new QVBoxLayout(this);
    auto *pages = new QTabWidget;
    // Left without a layout here; the derived constructor puts its own on it through Page().
    m_page = new QWidget;
    pages->addTab(m_page, QStringLiteral("工程事例一覧"));
    layout->addWidget(pages, 1);
    layout->addWidget(
        new QLabel(QStringLiteral("※一覧に表示された事例データを基に工程表を解析します")));
    layout->addLayout(
        ButtonRow(ControlsIcon(QStringLiteral("mark-done")), QStringLiteral("開　始")));
    connect(BtnOK, &QPushButton::clicked, this, &TFrmCoPlnAstAIBase::BtnOKClick);
}

int TFrmCoPlnAstAIBase::FilterCases(bool Sort)
{
    return m_assist.FilterCases(Sort);
}

// Only stores the settings and reads nothing. Core is held by pointer and must stay alive until
// the dialog has finished with it.
void TFrmCoPlnAstAIBase::Setup(TCoEditCore &Core, bool RestrictToBureau, const QString &File,
                               const QString &Connect)
{
    m_core = &Core;
    m_restrict = RestrictToBureau;
    m_file = File;
    m_connect = Connect;
}

// Needs the settings stored by Setup, since it dereferences m_core without a check. The filter
// comes after the load because it works on what m_assist has just taken in. Errors are not caught
// here and pass to the caller.
void TFrmCoPlnAstAIBase::LoadCases()
{
    TStepProgress progress(this, QStringLiteral("工程事例データを抽出しています。"), 3);
    m_assist.Load(*m_core, m_file, m_connect, m_restrict, progress.Progress());
    FilterCases(true);
}

void TFrmCoPlnAstAIBase::BtnOKClick()
{
    // Without a Setup there is no schedule to change, so the click does nothing.
    if (!m_core)
        return;
    BtnOK->setEnabled(false);
    // Cancel is blocked as well, so that the dialog cannot be cancelled by that button while Apply
    // is changing the schedule.
    BtnCancel->setEnabled(false);
    bool applied = false;
    try {
        TBusyScope busy(this);
        TStepProgress progress(this, QStringLiteral("工程接続情報を構成しています。"), 2);
        m_assist.Apply(*m_core, progress.Progress());
        applied = true;
    } catch (const EZQError &e) {
        ShowError(e.Message());
    }
    // UpdateButtons of the form in use sets only OK, so Cancel has to be released here, after
    // success and failure alike.
    BtnCancel->setEnabled(true);
    UpdateButtons();
    // Reached after the progress window has been destroyed at the end of the try block. After an
    // error the dialog stays open.
    if (applied)
        accept();
}

// ---------------------------------------------------------------- the form in use

TFrmCoPlnAstAITypB::TFrmCoPlnAstAITypB(QWidget *owner)
    : TFrmCoPlnAstAIBase(owner)
{
    // Makes a box that only displays a count: it cannot be edited or take the focus, and it is
    // wide enough for seven digits with separators.
    const auto field = [](const QString &name) {
        auto *e = new QLineEdit;
        e->setObjectName(name);
        e->setReadOnly(true);
        e->setFrame(false);
        e->setFocusPolicy(Qt::NoFocus);
        e->setAlignment(Qt::AlignRight);
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("0,000,000")));
        return e;
    };
    auto *layout = new QVBoxLayout(Page());
    auto *total = new QHBoxLayout;
    total->addWidget(new QLabel(QStringLiteral("工程事例合計")));
    EdtDataTotal = field(QStringLiteral("EdtDataTotal"));
    total->addWidget(EdtDataTotal);
    total->addWidget(new QLabel(QStringLiteral("件")));
    total->addStretch(1);
    layout->addLayout(total);
    auto *groups = new QHBoxLayout;
    // Fills one group box and stores the new boxes in edits. The labels, names and edits are
    // matched by index, so the three must have the same length and order.
    const auto group = [&](const QString &title, const QStringList &labels, QLineEdit **edits,
                           const QString &prefix, const QStringList &names) {
        auto *box = new QGroupBox(title);
        auto *grid = new QGridLayout(box);
        // A count stands apart from the caption of the column beside it.
        grid->setHorizontalSpacing(box->fontMetrics().horizontalAdvance(QStringLiteral("工")));
        // Rounded up so that two columns hold every label: 10 labels give 5 rows and 7 would give
        // 4. Labels run down the first column before the second, so with 5 rows index 7 lands in
        // row 2, with its caption in grid column 2 and its count in column 3.
        const int rows = int(labels.size() + 1) / 2;
        for (int i = 0; i < labels.size(); ++i) {
            edits[i] = field(prefix + names[i]);
            const int row = i % rows, col = (i / rows) * 2;
            grid->addWidget(new QLabel(labels[i]), row, col);
            grid->addWidget(edits[i], row, col + 1);
        }
        groups->addWidget(box);
    };
    group(QStringLiteral("地整別"),
          {QStringLiteral("北海道"), QStringLiteral("東北"), QStringLiteral("関東"),
           QStringLiteral("北陸"), QStringLiteral("中部"), QStringLiteral("近畿"),
           QStringLiteral("中国"), QStringLiteral("四国"), QStringLiteral("九州"),
           QStringLiteral("ヌベラ")},
          EdtTisei, QStringLiteral("EdtTisei"),
          {QStringLiteral("81"), QStringLiteral("82"), QStringLiteral("83"), QStringLiteral("84"),
           QStringLiteral("85"), QStringLiteral("86"), QStringLiteral("87"), QStringLiteral("88"),
           QStringLiteral("89"), QStringLiteral("90")});
    group(QStringLiteral("工事金額別"),
          {QStringLiteral("1,000 万円未満"), QStringLiteral("1,000 万円以上"),
           QStringLiteral("3,000 万円以上"), QStringLiteral("5,000 万円以上"),
           QStringLiteral("1 億円以上"), QStringLiteral("3 億円以上"), QStringLiteral("5 億円以上"),
           QStringLiteral("10 億円以上")},
          EdtKoji, QStringLiteral("EdtKoji"),
          {QStringLiteral("000"), QStringLiteral("010"), QStringLiteral("030"),
           QStringLiteral("050"), QStringLiteral("001"), QStringLiteral("003"),
           QStringLiteral("005"), QStringLiteral("100")});
    layout->addLayout(groups);
    layout->addStretch(1);
    // Ties each region's box to its code as text, from 81 for index 0 to 90 for index 9. The order
    // must follow the captions above, or cases are counted under the wrong region.
    for (int i = 0; i < 10; ++i)
        m_bureaus.SetKeyItem(QString::number(81 + i), EdtTisei[i]);
    // Lower limits in units of 10,000 yen, in the order of the captions: 1 億円 is 10000 and 10 億円
    // is 100000. A new band needs a caption, a name and a limit at the same index, and room in
    // EdtKoji.
    const int bands[] = {0, 1000, 3000, 5000, 10000, 30000, 50000, 100000};
    for (int i = 0; i < 8; ++i)
        m_bands.SetBandItem(EdtKoji[i], bands[i]);
}

void TFrmCoPlnAstAITypB::Setup(TCoEditCore &Core, bool RestrictToBureau, const QString &File,
                               const QString &Connect)
{
    // The base call comes first because LoadCases reads the core, file and connection that it
    // stores. The buttons are set last, once the filter has settled which cases are in use.
    TFrmCoPlnAstAIBase::Setup(Core, RestrictToBureau, File, Connect);
    TBusyScope busy(this);
    LoadCases();
    UpdateButtons();
}

void TFrmCoPlnAstAITypB::UpdateButtons()
{
    // With no case in use there is nothing to build links from, so OK stays disabled.
    BtnOK->setEnabled(!m_assist.InUse.empty());
}

// The base filter must run first, since ShowTotals counts what it leaves in InUse. Without Sort
// the counts on show are not refreshed; the returned count is the base's in both cases.
int TFrmCoPlnAstAITypB::FilterCases(bool Sort)
{
    const int count = TFrmCoPlnAstAIBase::FilterCases(Sort);
    if (Sort)
        ShowTotals();
    return count;
}

void TFrmCoPlnAstAITypB::ShowTotals()
{
    // The list items live as long as the form, so the counts are cleared first; otherwise a second
    // call would add to the earlier figures.
    for (TAstAIList *list : {&m_bureaus, &m_bands})
        for (int i = 0; i < list->Count(); ++i)
            (*list)[i]->Count = 0;
    for (const TtCLItem *c : m_assist.InUse) {
        // A case whose code has no box is skipped here but still counts in the total, so the
        // regions can add up to less than the total.
        if (TAstAIItem *item = m_bureaus.FindKey(c->cSbkCd))
            ++item->Count;
        if (TAstAIItem *item = m_bands.FindValue(true, c->dKojiKingaku))
            ++item->Count;
    }
    // The closing 0 of this pattern asks for a digit even when no case is in use. The pattern for
    // the boxes below has only # marks and so does not ask for one at zero; 1234 becomes 1,234 in
    // both.
    EdtDataTotal->setText(
        FormatFloatPattern(QStringLiteral("#,##0"), Extended(m_assist.InUse.size())));
    for (TAstAIList *list : {&m_bureaus, &m_bands})
        for (int i = 0; i < list->Count(); ++i)
            if (auto *edit = qobject_cast<QLineEdit *>((*list)[i]->Edit))
                edit->setText(FormatFloatPattern(QStringLiteral("#,###"), (*list)[i]->Count));
}

} // namespace zq
