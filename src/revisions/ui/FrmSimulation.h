#pragma once
// The dialog シミュレーション: the station range is typed and confirmed, the run goes through
// the picked-up tree with its progress bar and log, and the finished panel closes with 1
// once a run was started (the caller then reloads and recalculates the design).
#include "foundation/ui/FormEx.h"
#include "revisions/Simulation.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace zq {

class TVstDisp;

class TFrmSimulation : public TFormEx, private ISimProgress
{
    Q_OBJECT
public:
    explicit TFrmSimulation(QWidget *owner);
    ~TFrmSimulation() override;

    void Setup(TVstDisp &tree);
    // Shown modally over Owner: 1 when a run was started, whatever its outcome, else 2.
    int Execute(QWidget *owner);

    void BtnOKClick();
    void BtnCloseClick();
    void BtnChkClick();

    enum TPhase { phInput, phConfirm, phRunning, phFinished };
    TPhase Phase() const { return m_phase; }

    QLineEdit *Input(int field) const { return m_inputs[field]; }
    QCheckBox *ChkTargetLvl6() const { return m_level6; }
    QLabel *LblInfo1() const { return m_info1; }
    QLabel *LblEnd() const { return m_end; }
    QPushButton *BtnOK() const { return m_ok; }
    QPushButton *BtnClose() const { return m_close; }
    QPushButton *BtnLog() const { return m_log; }
    QPlainTextEdit *ResultLog() const { return m_result; }
    QProgressBar *ProgressBar() const { return m_bar; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

private:
    void SetPhase(TPhase phase);
    void Run();
    void SetMaximum(int maximum) override;
    void Step() override;
    void Line(const QString &line) override;

    TVstDisp *m_tree = nullptr;
    TSimRange m_range;
    bool m_ran = false;
    TPhase m_phase = phInput;
    QGroupBox *m_group;
    QStackedWidget *m_panels;
    QLineEdit *m_inputs[5];
    QCheckBox *m_level6;
    QLabel *m_info1;
    QLabel *m_end;
    QProgressBar *m_bar;
    QPushButton *m_ok;
    QPushButton *m_close;
    QPushButton *m_log;
    QPlainTextEdit *m_result;
};

} // namespace zq
