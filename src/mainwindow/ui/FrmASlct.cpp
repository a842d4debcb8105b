/*
 * Lets the user tick master items and materials and add them to a target tree. Setup hands the
 * tool and the masters to the selection tree and has to run first, since BtnOKClick does nothing
 * without m_tree; OK then runs the add through RunAdd.
 */
#include "mainwindow/ui/FrmASlct.h"

#include "database/DbTblTool.h"

#include <QComboBox>
#include <QPushButton>

namespace zq {

TFrmASlct::TFrmASlct(TDbZQ &db, QWidget *owner)
    : TFrmMstAdd(
          db, [](TVstTree &tree) { return std::make_unique<TTrvASlct>(tree); }, owner)
    , m_tool(std::make_unique<TDbTblTool>(&db))
{
    setObjectName(QStringLiteral("FrmASlct"));
    // The application date is not chosen here; the combo stays for the form's layout only.
    NOUSE_CmbStQtYMD = new QComboBox(this);
    NOUSE_CmbStQtYMD->setObjectName(QStringLiteral("NOUSE_CmbStQtYMD"));
    NOUSE_CmbStQtYMD->setToolTip(QStringLiteral("適用年月日"));
    NOUSE_CmbStQtYMD->addItem(QStringLiteral("未使用"));
    NOUSE_CmbStQtYMD->hide();
    connect(BtnOK, &QPushButton::clicked, this, &TFrmASlct::BtnOKClick);
}

TFrmASlct::~TFrmASlct()
{
    // The materials were read through the tool; the tree goes first.
    ASlct().ClearTree();
    // m_tool is destroyed before the base class, so the selection tree must not keep the pointer.
    ASlct().SetTool(nullptr);
}

void TFrmASlct::Setup(TVstDisp *tree, TVstNode *node, int level)
{
    const TTrObj *t = tree ? tree->Record(node ? node : tree->FirstNode()) : nullptr;
    // With no node given, the first node's record supplies the level; with no record, -1 is passed
    // on.
    const int a = level < 0 && t ? t->TrLvl : level;
    ReadDesign();
    m_tool->SetWorkNo(m_db.WorkId());
    SetupTarget(tree, node, ASlctAddKinds(a));
    ASlct().SetTool(m_tool.get());
    ASlct().SetMasters(&m_masters);
    rdoAddKindClick();
}

void TFrmASlct::FillTree()
{
    ASlct().SetMasters(&m_masters);
    ASlct().Fill();
}

void TFrmASlct::BtnOKClick()
{
    if (!m_tree)
        return;
    TASlctAddRun run(*m_tree, ASlct());
    RunAdd(run);
}

} // namespace zq
