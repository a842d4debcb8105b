/*
 * Lets the user tick which items go into a condition check list, and for one of the two dialogs
 * writes the workbook. Ticks are loaded under a value name that differs per dialog, so the two
 * keep separate choices. Setup shows the prompt and loads them before the dialog opens; the OK
 * button saves them. TFrmSekSupChkLst then runs Output, which reads the project name and passes a
 * writing callback to ExportCheckBook, where the file is chosen and the job started.
 */
#include "casedata/ui/FrmSekSupChkLst.h"

#include "casedata/CaseCheckBook.h"
#include "foundation/MessageService.h"
#include "mainwindow/VstDisp.h"
#include "output/ExcelPresence.h"
#include "output/XlsCtrl.h"
#include "output/ui/DesignPrintOut.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace zq {

namespace {

const QString kPrompt = QStringLiteral("積算条件一覧表に出力する項目を\r\n\r\n選択してください。");

QCheckBox *NewCheck(const char *name, const QString &caption)
{
    auto *box = new QCheckBox(caption);
    box->setObjectName(QLatin1String(name));
    return box;
}

} // namespace

TFrmCheckChoices::TFrmCheckChoices(QWidget *owner, const QString &valueName)
    : TFrmSekBaseDlg(owner)
    , m_valueName(valueName)
{
    ChkPutCode = NewCheck("ChkPutCode", QStringLiteral("コード"));
    ChkPutL4Jkn = NewCheck("ChkPutL4Jkn", QStringLiteral("細別条件"));
    ChkPutL6Jkn = NewCheck("ChkPutL6Jkn", QStringLiteral("施工条件"));
    // Each box goes in just before the layout's last item, so the three keep this order and that
    // item stays last.
    for (QCheckBox *box : {ChkPutCode, ChkPutL4Jkn, ChkPutL6Jkn})
        Content()->insertWidget(Content()->count() - 1, box);
    BtnOK->setText(QStringLiteral("出 力"));
    // Every connection the button already had is dropped, so a click does nothing but call
    // BtnOKClick. The call is virtual, which lets TFrmSekSupChkLst export before closing.
    disconnect(BtnOK, &QPushButton::clicked, nullptr, nullptr);
    connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
}

// The stored choice is loaded whichever button closes the message.
void TFrmCheckChoices::Prompt()
{
    ShowMessageDlg(kPrompt, 0x21);
    LoadChoices();
}

void TFrmCheckChoices::LoadChoices()
{
    const TCheckListChoices c = LoadCheckListChoices(m_valueName);
    ChkPutCode->setChecked(c.PutCode);
    ChkPutL4Jkn->setChecked(c.PutL4Jkn);
    ChkPutL6Jkn->setChecked(c.PutL6Jkn);
}

void TFrmCheckChoices::SaveChoices() const
{
    SaveCheckListChoices(m_valueName, Choices());
}

TCheckListChoices TFrmCheckChoices::Choices() const
{
    return {ChkPutCode->isChecked(), ChkPutL4Jkn->isChecked(), ChkPutL6Jkn->isChecked()};
}

void TFrmCheckChoices::BtnOKClick()
{
    SaveChoices();
    done(kModalOK);
}

TFrmSekSupChkLst::TFrmSekSupChkLst(QWidget *owner)
    : TFrmCheckChoices(owner, QStringLiteral("DefSekSupChkLst"))
{
    setObjectName(QStringLiteral("FrmSekSupChkLst"));
}

void TFrmSekSupChkLst::Setup(TVstDisp &tree)
{
    m_tree = &tree;
    Prompt();
}

// Saves before exporting, so the ticks are kept even when the file choice is cancelled; the dialog
// closes with OK in that case too.
void TFrmSekSupChkLst::BtnOKClick()
{
    SaveChoices();
    Output();
    done(kModalOK);
}

void TFrmSekSupChkLst::Output()
{
    if (!m_tree)
        return;
    TSekTrList list;
    {
        // The project name comes from the open attributes.
        TDbZQ &db = m_tree->Db();
        db.OpenWorkTables();
        // The guard closes the work tables at the end of this block, before the export starts and
        // also on an early exit. With no record in the table the project name stays as TSekTrList
        // sets it.
        const auto close = qScopeGuard([&db] { db.CloseWorkTables(); });
        db.TblATW->SelectIndex(0);
        db.TblATW->First();
        if (!db.TblATW->Eof())
            list.ProjectName = db.TblATW->GetString(2);
    }
    const TCheckListChoices choices = Choices();
    // The callback holds references to list and choices, so it may run only while Output is still
    // on the stack. Building and writing share one progress object, whose range of 0 to 3 is set
    // before either starts.
    ExportCheckBook(this, list.ProjectName, {ChooseExportFile, OpenWrittenBook},
                    [&](TZQXlsCtrl &ctrl, const QString &file) {
                        IXlsProgress &progress = ctrl.Progress();
                        progress.SetStepMode(true);
                        progress.SetStepMin(0);
                        progress.SetStepMax(3);
                        BuildCheckList(*m_tree, list, &progress);
                        WriteCheckBookFile(file, ctrl, [&](TXlsBook &book) {
                            WriteCheckSheet(book, list, choices, &progress);
                        });
                    });
}

// Each step can end the export quietly: no job, or no target chosen. The message about replaced
// characters comes before the file choice, so the user knows why the proposed name differs.
void ExportCheckBook(QWidget *owner, const QString &name, const TCheckBookHooks &hooks,
                     const std::function<void(TZQXlsCtrl &ctrl, const QString &file)> &write)
{
    std::unique_ptr<TXlsCtrlJob> job = NewXlsCtrlJob(owner);
    if (!job)
        return;
    bool changed = false;
    const QString proposal = CheckBookFileName(name, changed);
    if (changed)
        ShowInfo(QStringLiteral(
                     "%1に使用出来ない文字が含まれています。\r\n「%2」の文字は、%3に変換します。")
                     .arg(QStringLiteral("ファイル名"), QStringLiteral("\\/:.;*?\"<>|"),
                          QStringLiteral("全角")));
    const std::optional<TExcelTarget> target = hooks.ChooseExportFile
                                                   ? hooks.ChooseExportFile(*job, proposal)
                                                   : job->ExecuteExportDialog(proposal);
    if (!target)
        return;
    const QString file = target->FileName;
    // The job was only lent to the file choice; here its ownership passes on, and nothing below
    // may use it.
    RunBookJob(
        std::move(job), owner, file, [&](TZQXlsCtrl &ctrl) { write(ctrl, file); },
        hooks.OpenWrittenBook);
}

TFrmJSimSFlg::TFrmJSimSFlg(QWidget *owner)
    : TFrmCheckChoices(owner, QStringLiteral("DefJSimSFlg"))
{
    setObjectName(QStringLiteral("FrmJSimSFlg"));
}

void TFrmJSimSFlg::Setup()
{
    Prompt();
}

// The prompt appears during Setup, ahead of the dialog, and the export runs inside the modal loop
// when OK is clicked.
void RunConditionCheckList(TVstDisp &tree, QWidget *owner)
{
    TFrmSekSupChkLst dialog(owner);
    dialog.Setup(tree);
    dialog.ShowModalOver(owner);
}

} // namespace zq
