#pragma once
// The recalculation dialog "再計算": shown modally over its owner, it runs the recalculation of
// a subtree once, on its first activation, and closes itself half a second after the run.
#include "controls/ui/FrmRunOnShow.h"
#include "mainwindow/VstDisp.h"
#include "summaries/ReCalc.h"

namespace zq {

class TSheetEditorFactory;

class TFrmReCalc : public TFrmRunOnShow, private IReCalcProgress
{
    Q_OBJECT
public:
    TFrmReCalc(TDbZQ &db, const TSheetEditorFactory &editors, QWidget *owner = nullptr);

    // Tree, start node (nullptr: the first top-level node), mode, the simulation's answers
    // handed to every editor, the automatic-selection flag and an optional sheet filter.
    void Setup(TVstDisp *tree, TVstNode *node, int mode, TSimlAnsList *data, bool linkFlag,
               std::optional<std::vector<const TLsObj *>> sheetFilter = std::nullopt);
    // Centred over Owner; the run happens inside. Failed() tells whether it ended early.
    int ShowModal(QWidget *owner) { return ShowModalOver(owner); }

protected:
    void Execute() override;

private:
    void SetMessage(const QString &text) override { TFrmRunOnShow::SetMessage(text); }
    void SetPosition(int position) override { TFrmRunOnShow::SetPosition(position); }
    int Position() const override { return TFrmRunOnShow::Position(); }
    void ProcessMessages() override;

    TReCalcRun m_run;
};

// The program's recalculation for the main window's tree: the dialog over Owner.
class TReCalcRunner : public IRecalcRunner
{
public:
    TReCalcRunner(TDbZQ &db, const TSheetEditorFactory &editors, TVstDisp &tree, QWidget *owner)
        : m_db(db)
        , m_editors(editors)
        , m_tree(tree)
        , m_owner(owner)
    {
    }
    bool RunRecalc(TVstNode *node, int mode, bool autoSelect) override;
    bool RunSimulationRecalc(TSimlAnsList &answers) override;

private:
    bool Run(TVstNode *node, int mode, TSimlAnsList *data, bool autoSelect);

    TDbZQ &m_db;
    const TSheetEditorFactory &m_editors;
    TVstDisp &m_tree;
    QWidget *m_owner;
};

} // namespace zq
