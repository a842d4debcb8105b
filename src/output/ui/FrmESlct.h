#pragma once
// Excel output of a design without links: "Excel出力帳票の選択" lets the user tick nodes and
// sheets, choose the kind of book and the folder, and writes each ticked sheet, in print order,
// into a book of its own named after the sheet, each written by the sheet's own editor.
#include "output/ui/FrmSheetRun.h"

class QLineEdit;
class QRadioButton;

namespace zq {

// What one Excel output run did.
struct TExcelOutResult : TSheetRunResult
{
    QStringList Files;  // the books written, in order
    QStringList Kept;   // existing files the user chose to keep, their sheets not written
    QString ValueCells; // what the run tells of formulas written as values
};

class TFrmESlct : public TFrmSheetRun
{
    Q_OBJECT
public:
    TFrmESlct(TDbZQ &db, const TSheetEditorFactory &editors, QWidget *owner = nullptr);
    ~TFrmESlct() override;

    void Setup(TVstDisp *view, int pattern);

    QRadioButton *RbXlsx;
    QRadioButton *RbXls;
    QLineEdit *EdtFolder;
    QPushButton *BtnFolder;
    QPushButton *BtnOutput;
    QPushButton *BtnCancel;

    // The file each sheet of List is written to in Folder: the sheet's book name with the
    // extension; a name given twice in one run takes "(2)", "(3)" and so on.
    static QStringList BookFiles(const std::vector<TTrvSlctSheet> &list, const QString &folder,
                                 const QString &extension);
    const TExcelOutResult &LastResult() const { return m_result; }

private:
    void BtnFolderClick();
    void BtnOutputClick();
    // The folder typed or chosen, checked; empty (with the message shown) when it cannot be
    // written into.
    QString CheckedFolder();
    // Asks about files that exist already: false when the output is cancelled; Keep is set
    // for the files the user keeps.
    bool AskOverwrite(const QStringList &files, std::vector<bool> &keep);
    void RunOutput(const std::vector<TTrvSlctSheet> &list, const QStringList &files,
                   const std::vector<bool> &keep, bool xls);
    void SetOutputMode(bool on);
    void RememberChoice(const QString &folder, bool xls) const;
    void ShowResult();

    TExcelOutResult m_result;
};

} // namespace zq
