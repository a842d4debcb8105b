#pragma once
// 工程表アシスト(AI): the cases of the case database that resemble the schedule, counted by
// regional bureau and by amount band; 開始 rebuilds the schedule's links from them.
#include "schedule/assist/CoCaseAssist.h"
#include "schedule/ui/FrmCoPlnAst.h"

class QLineEdit;
class QPushButton;

namespace zq {

class TCoEditCore;

// The case list and the rebuilding of the links.
class TFrmCoPlnAstAIBase : public TCoAssistForm
{
    Q_OBJECT
public:
    explicit TFrmCoPlnAstAIBase(QWidget *owner = nullptr);

    virtual void UpdateButtons() {}
    // The cases in use rebuilt (sorted with Sort); their number.
    virtual int FilterCases(bool Sort);
    // Keeps the arguments; the cases are read by a descendant.
    virtual void Setup(TCoEditCore &Core, bool RestrictToBureau, const QString &File,
                       const QString &Connect);
    void BtnOKClick();

    TCoCaseAssist &Assist() { return m_assist; }

protected:
    // The tab's page, above the guide line.
    QWidget *Page() const { return m_page; }
    // Reads and analyses the cases under the progress window.
    void LoadCases();

    TCoEditCore *m_core = nullptr;
    bool m_restrict = false;
    QString m_file, m_connect;
    TCoCaseAssist m_assist;

private:
    QWidget *m_page = nullptr;
};

// The form in use: the totals of the cases in use.
class TFrmCoPlnAstAITypB : public TFrmCoPlnAstAIBase
{
    Q_OBJECT
public:
    explicit TFrmCoPlnAstAITypB(QWidget *owner = nullptr);

    void UpdateButtons() override;
    int FilterCases(bool Sort) override;
    void Setup(TCoEditCore &Core, bool RestrictToBureau, const QString &File,
               const QString &Connect) override;

    QLineEdit *EdtDataTotal = nullptr;
    QLineEdit *EdtTisei[10] = {};
    QLineEdit *EdtKoji[8] = {};

private:
    void ShowTotals();
    TAstAIList m_bureaus, m_bands;
};

} // namespace zq
