// The standard drawing search.
#include "FrmTanRef.h"

#include "FrmFIGView.h"
#include "ListBoxScr.h"
#include "controls/TrNodeRules.h"
#include "controls/VstTree.h"
#include "controls/ui/ImageLists.h"
#include "controls/ui/OLEContainerEx.h"
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/MasterLists.h"
#include "database/MasterTables.h"
#include "foundation/Registry.h"
#include "foundation/TreeRecords.h"
#include "foundation/ZQResource.h"
#include "foundation/ZQTypes.h"
#include "tablesheets/references/ZryRef.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <cmath>

namespace zq {

TFrmTanRef::TFrmTanRef(TDbZQ &db, QWidget *owner)
    : TLevelRefForm(owner,
                    {QStringLiteral("工　　種"), QStringLiteral("種　　別"),
                     QStringLiteral("細　　別"), QStringLiteral("単位数量計算書")},
                    {10, 10, 10}, 42)
    , m_db(db)
{
    setObjectName(QStringLiteral("FrmTanRef"));
    setWindowTitle(QStringLiteral("標準図集検索"));
    auto *buttons = new QHBoxLayout;
    BtnTanFig = new QPushButton(QStringLiteral("図形参照"), this);
    BtnOK = new QPushButton(QStringLiteral("追　加"), this);
    BtnOK->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    buttons->addWidget(BtnTanFig);
    buttons->addStretch(1);
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    MainLayout()->addLayout(buttons);
    // The viewer exists from the start though it is not shown, so sheets chosen before 図形参照 is
    // pressed already put their figure into it. It is also a child of this form; m_viewer deletes
    // it first, which takes it off the parent's list of children.
    m_viewer = std::make_unique<TFrmFIGView>(this);
    // A hidden container that only receives the figure from the table; the viewer then takes its
    // own copy.
    m_figure = new TOLEContainerEx(this);
    m_figure->hide();
    m_figure->SetSizeMode(TSizeMode::smScale);

    connect(LBVal, &QListWidget::itemDoubleClicked, this, [this] { BtnOKClick(); });
    connect(BtnOK, &QPushButton::clicked, this, &TFrmTanRef::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnTanFig, &QPushButton::clicked, this, [this] { m_viewer->ShowViewer(); });
    resize(760, 480);
}

// Defined here, where the viewer's class is complete, as deleting it through m_viewer requires.
TFrmTanRef::~TFrmTanRef() = default;

// Has to run before the form is shown. The form keeps the result pointer and writes through it
// when OK is pressed, so the target must outlive the form; it may be null.
void TFrmTanRef::Setup(TVstNode *node, int mode, TTanRefObj *result)
{
    m_mode = mode;
    m_result = result;
    if (mode == 1 || mode == 2)
        setWindowTitle(QStringLiteral("標準図集検索"));
    if (SheetImages().size() > 50)
        setWindowIcon(SheetImages().at(50));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    const TTanRefPreselection pick =
        ReadTanRefPreselection(m_db, node ? GetTrObj(node) : nullptr, NodeCodePath(node), mode);
    int projectClass = 0;
    {
        // The work tables are open for this block only. Municipality and date are kept in members
        // because every later figure lookup needs them, long after the tables are closed.
        m_db.OpenWorkTables();
        const auto close = qScopeGuard([this] { m_db.CloseWorkTables(); });
        projectClass = m_db.TblATW->GetSmallint(atwSystemKubn);
        m_city = m_db.TblATW->GetString(atwJichitaiCode);
        TDbTblTool tool(&m_db);
        tool.SetWorkNo(m_db.WorkId());
        m_date = GetBugakYmd(tool, m_db.TblATW.get()).Ymd;
    }
    m_levels = std::make_unique<TTanRefLevels>(m_db, mode, projectClass, pick);
    m_levels->Fill();
    ShowLevels(0);
}

// Shows the levels from the given one down, then sets the button and the figure. After a choice on
// the last level, from is 6: the loop does nothing, but the button and figure are still updated.
void TFrmTanRef::ShowLevels(int from)
{
    for (int level = from; level < TTanRefLevels::kLevels; ++level) {
        QStringList texts;
        for (const TTanRefItem &item : m_levels->Items(level))
            texts << item.Text;
        ShowLevel(level, texts, m_levels->Chosen(level));
    }
    UpdateAddButton();
    if (const TTanRefItem *sheet = m_levels->Sheet())
        ShowItemFigure(*sheet);
}

void TFrmTanRef::LevelChosen(int level, int index)
{
    // A selection signalled before Setup has built the levels is ignored.
    if (!m_levels)
        return;
    // The choice refills the levels below, so only those lists are shown again; the one the user
    // clicked stays untouched.
    m_levels->Choose(level, index);
    ShowLevels(level + 1);
}

void TFrmTanRef::UpdateAddButton()
{
    const bool chosen = m_levels && m_levels->Sheet();
    BtnOK->setEnabled(chosen);
    // Without a chosen sheet the viewer must not go on showing the figure of an earlier one.
    if (!chosen)
        m_viewer->ClearFigure();
}

// Gives false when there is no result, no figure valid at the date, or no figure record. Unlike
// ShowItemFigure it does not catch a read error, which therefore reaches the caller.
bool TFrmTanRef::LoadChosenFigure(TObjectContainer &into)
{
    if (!m_result)
        return false;
    TDbTblTool tool(&m_db);
    const std::optional<qint32> fig = TanRefFigure(tool, ResolveTanRef(*m_result, m_city), m_date);
    if (!fig)
        return false;
    TPooledTable<TTblFGM> figures(tool, std::nullopt, true);
    // The key search works on the selected index, so the index is set first, and the record must
    // be read before its figure can be loaded.
    figures->SelectIndex(0);
    if (!figures->FindKey({*fig}))
        return false;
    figures->ReadRecord();
    figures->LoadFigure(into);
    return true;
}

void TFrmTanRef::ShowItemFigure(const TTanRefItem &item)
{
    TDbTblTool tool(&m_db);
    const std::optional<qint32> fig = TanRefFigure(tool, ResolveTanRef(item.Ref, m_city), m_date);
    if (!fig)
        return;
    TPooledTable<TTblFGM> figures(tool, std::nullopt, true);
    figures->SelectIndex(0);
    if (!figures->FindKey({*fig}))
        return;
    figures->ReadRecord();
    try {
        figures->LoadFigure(*m_figure);
    } catch (const EZQError &) {
        // A figure whose bytes cannot be read is not shown; the choice stays possible.
        m_viewer->ClearFigure();
        return;
    }
    m_viewer->ShowFigure(*m_figure);
}

void TFrmTanRef::BtnOKClick()
{
    // A double click on the list arrives here too, even while the button is disabled, so the sheet
    // is tested again.
    const TTanRefItem *sheet = m_levels ? m_levels->Sheet() : nullptr;
    if (!sheet)
        return;
    // Both buttons and the close command are locked before the result is written, so that no
    // second command can interfere while the form ends.
    BtnOK->setEnabled(false);
    BtnCancel->setEnabled(false);
    EnableCloseCommand(false);
    if (m_result)
        *m_result = ResolveTanRef(sheet->Ref, m_city);
    // The callers compare with this 1 to tell a choice from a cancelled search.
    done(1);
}

std::optional<TTanRefObj> SearchStandardDrawing(TDbZQ &db, TVstNode *node, int mode, QWidget *owner)
{
    // Declared before the form, so it is destroyed after it and the pointer given to Setup stays
    // valid.
    TTanRefObj chosen;
    TFrmTanRef search(db, owner);
    search.Setup(node, mode, &chosen);
    if (search.ShowModalOver(owner) != 1)
        return std::nullopt;
    return chosen;
}

bool LoadStandardFigure(TDbZQ &db, TVstNode *node, QWidget *owner, TObjectContainer &into)
{
    TTanRefObj chosen;
    TFrmTanRef search(db, owner);
    search.Setup(node, 2, &chosen);
    // The figure is loaded only after OK and while the form still lives, since it needs the form's
    // result, municipality and date. False means either a cancelled search or a sheet without a
    // figure.
    return search.ShowModalOver(owner) == 1 && search.LoadChosenFigure(into);
}

} // namespace zq
