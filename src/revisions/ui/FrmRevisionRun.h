#pragma once
// The frame of the revision commands' dialogs (設計書変更, 完成数量計算書作成): they move once
// through a confirmation, a run that cannot be cancelled, with its progress bar, and a finished
// panel whose button closes with 1 only after a successful run.
#include "foundation/ui/FormEx.h"
#include "revisions/RevisionBlocks.h"

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

namespace zq {

class TVstDisp;

class TFrmRevisionRun : public TFormEx, private IRevisionProgress
{
    Q_OBJECT
public:
    ~TFrmRevisionRun() override;

    // Centred over Owner and shown modally: 1 after a successful run.
    int ShowModalOver(QWidget *owner);

    // The run behind the OK button.
    void BtnOKClick();

    QLabel *Label1() const { return m_label1; }
    QLabel *MsgCount() const { return m_msgCount; }
    QLabel *Label2() const { return m_label2; }
    QGroupBox *ExecPanel() const { return m_exec; }
    QProgressBar *ProgressBar() const { return m_bar; }
    QWidget *PnlBtns() const { return m_buttons; }
    QPushButton *BtnOK() const { return m_ok; }
    QPushButton *BtnCancel() const { return m_cancel; }
    QGroupBox *EndPanel() const { return m_end; }
    QLabel *MsgInfo() const { return m_info; }
    QPushButton *BtnChk() const { return m_check; }

    // The finished panel's button closes with this: 1 after success, else abort.
    static constexpr int kAbort = 3;

    // Set-up with the tree and the dialog of class T over Owner; its result.
    template <class T> static int Execute(TVstDisp &tree, QWidget *owner)
    {
        T form(owner);
        form.Setup(tree);
        return form.ShowModalOver(owner);
    }

protected:
    struct TTexts
    {
        QString Caption, Question, OkCaption, Finished;
        QString Succeeded, NotRun, Failed;
    };
    TFrmRevisionRun(QWidget *owner, const TTexts &texts);
    // The job; raises on failure.
    virtual TRevisionRun Run(IRevisionProgress *progress) = 0;
    // The window's icon: image Index of the main menu's images.
    void SetMenuIcon(int index);
    void reject() override;

private:
    void Start(int maximum) override;
    void Step() override;
    void Finish(const QString &info, bool succeeded);

    TTexts m_texts;
    QLabel *m_label1;
    QLabel *m_msgCount;
    QLabel *m_label2;
    QGroupBox *m_exec;
    QProgressBar *m_bar;
    QWidget *m_buttons;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    QGroupBox *m_end;
    QLabel *m_info;
    QPushButton *m_check;
    enum class TState { Confirm, Running, Finished } m_state = TState::Confirm;
    int m_result = kAbort;
};

} // namespace zq
