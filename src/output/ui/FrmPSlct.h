#pragma once
// Batch printing: "印刷パターン選択" asks for the print pattern, then "印刷帳票の選択" lets the
// user tick nodes and sheets and prints the ticked sheets in print order as one document with
// page and serial numbers running on from sheet to sheet, each sheet written by its own editor.
#include "output/ui/FrmSheetRun.h"

#include <functional>

class QComboBox;

namespace zq {

class TSheetEditorFactory;
class TXlsPrnBook;
class TZQXlsCtrl;
struct TAXType;
struct TTrvSlctSheet;

// The pattern choice: type 1 for printing, 2 for Excel output.
class TFrmSlctPPatt : public TFormEx
{
    Q_OBJECT
public:
    explicit TFrmSlctPPatt(QWidget *owner = nullptr);
    void Setup(int type);
    // Centred over Owner, modal; the chosen pattern is CmbPPatt's index after OK.
    int ShowDialog(QWidget *owner);
    int Pattern() const;

    QLabel *LblPPatt;
    QComboBox *CmbPPatt;
    QPushButton *BtnOK;
    QPushButton *BtnCancel;
};

// What one batch run did: Started when the printer's document started.
using TBatchPrintResult = TSheetRunResult;

class TFrmPSlct : public TFrmSheetRun
{
    Q_OBJECT
public:
    TFrmPSlct(TDbZQ &db, const TSheetEditorFactory &editors, QWidget *owner = nullptr);
    ~TFrmPSlct() override;

    void Setup(TVstDisp *view, int pattern);

    // The environment settings in print mode before a contents print (tests answer it): 1 OK.
    std::function<int(QWidget *owner)> ConfigDialog;

    QPushButton *BtnPrint;
    QPushButton *BtnCancel;

    // The print run over the ticked sheets with the print dialog's start information.
    TBatchPrintResult PrintRun();
    const TBatchPrintResult &LastResult() const { return m_result; }

private:
    void BtnPrintClick();
    // The contents confirmation before the print; false when the print must not go on.
    bool ConfirmContents();
    void SetPrintMode(bool on);
    // False when no editor of the sheet wrote it.
    bool PrintSheet(TZQXlsCtrl &ctrl, const TTrvSlctSheet &sheet, TAXType &entry,
                    const QString &bookName);
    void ShowResult();

    TBatchPrintResult m_result;
};

} // namespace zq
