#pragma once
// The output-item dialogs of the two condition check lists: コード, 細別条件 and 施工条件,
// remembered per user. TFrmSekSupChkLst writes the estimating-condition check list of the open
// design on 出 力; TFrmJSimSFlg only hands the choice to the judgement window.
#include "casedata/CheckList.h"
#include "costcalc/productivity/ui/FrmSekBaseDlg.h"
#include "sheetgrid/ui/DesignOutput.h"

#include <functional>
#include <optional>

class QCheckBox;

namespace zq {

class TVstDisp;
class TXlsCtrlJob;
class TZQXlsCtrl;

class TFrmCheckChoices : public TFrmSekBaseDlg
{
    Q_OBJECT
public:
    TFrmCheckChoices(QWidget *owner, const QString &valueName);

    void LoadChoices();
    void SaveChoices() const;
    TCheckListChoices Choices() const;

    QCheckBox *ChkPutCode = nullptr;
    QCheckBox *ChkPutL4Jkn = nullptr;
    QCheckBox *ChkPutL6Jkn = nullptr;

protected:
    virtual void BtnOKClick();
    // The prompt with the question icon and both buttons, then the stored choice.
    void Prompt();

private:
    QString m_valueName;
};

class TFrmSekSupChkLst : public TFrmCheckChoices
{
    Q_OBJECT
public:
    explicit TFrmSekSupChkLst(QWidget *owner = nullptr);

    void Setup(TVstDisp &tree);
    // Asks for the file, builds the list and writes the book; opens it unless that failed or
    // the user aborted.
    void Output();

    // The file chosen for a proposed name (nothing: cancelled), and how a finished book is
    // opened; tests put their own here.
    std::function<std::optional<TExcelTarget>(TXlsCtrlJob &job, const QString &proposal)>
        ChooseExportFile;
    std::function<void(const QString &fileName)> OpenWrittenBook;

protected:
    void BtnOKClick() override;

private:
    TVstDisp *m_tree = nullptr;
};

class TFrmJSimSFlg : public TFrmCheckChoices
{
    Q_OBJECT
public:
    explicit TFrmJSimSFlg(QWidget *owner = nullptr);
    void Setup();
};

// The file chosen for a proposed name (nothing: cancelled), and how a finished book is opened;
// tests put their own here.
struct TCheckBookHooks
{
    std::function<std::optional<TExcelTarget>(TXlsCtrlJob &job, const QString &proposal)>
        ChooseExportFile;
    std::function<void(const QString &fileName)> OpenWrittenBook;
};
// Proposes Name as the file name, asks for the file, runs Write under the progress window over
// Owner and opens the book unless that failed or the user aborted.
void ExportCheckBook(QWidget *owner, const QString &name, const TCheckBookHooks &hooks,
                     const std::function<void(TZQXlsCtrl &ctrl, const QString &file)> &write);

// The command 積算条件一覧表作成 of the main window and the cost build-up sheet.
void RunConditionCheckList(TVstDisp &tree, QWidget *owner);

} // namespace zq
