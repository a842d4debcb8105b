#pragma once
// What the batch print and the Excel output of a design share: the run over the ticked sheets
// in print order, each written by its own editor (the contents by the contents writer), with the
// sheet's name and a bar in the window's running group, an abort button that asks first, and a
// result that names the sheets this program has no editor for and the one that failed.
#include "output/ui/FrmSlctForm.h"

#include <QStringList>
#include <functional>
#include <memory>

class QGroupBox;
class QProgressBar;

namespace zq {

class ISheetEditor;
class TSheetEditorFactory;
class TXlsBook;
class TZQXlsCtrl;
struct TAXType;
struct TLsObj;
struct TTrvSlctSheet;

// What one run did.
struct TSheetRunResult
{
    int Written = 0;      // sheets written
    bool Started = false; // the output started
    bool Aborted = false;
    QStringList NotBuilt; // sheets whose editor this program does not have yet
    QString Failed;       // the sheet whose writing failed, and why
    QString FailedMessage;
};

// A name of Sheet as outputs show it: a 代価表's as 単位数量計算書 when the options print it so.
QString PrintedSheetName(const TLsObj &sheet, QString name);

// How a run goes on after one sheet.
enum class TSheetStep { Written, Skipped, NotBuilt, WrittenLast };

class TFrmSheetRun : public TFrmSlctForm
{
    Q_OBJECT
public:
    // AbortText: the abort button's caption; AbortQuestion: what it asks.
    TFrmSheetRun(TDbZQ &db, const TSheetEditorFactory &editors, const QString &abortText,
                 const QString &abortQuestion, QWidget *owner);
    ~TFrmSheetRun() override;

    // The stored placement, else centred over Owner; modal.
    int ShowDialog(QWidget *owner) { return ShowPlaced(owner); }

    QPushButton *BtnAbort;
    QGroupBox *GrpPrinting;
    QLabel *ListName;
    QProgressBar *ProgressBar;

protected:
    // Closing stores the ticks as the design's current print selection.
    void StoreOnClose() override { StoreMarks(); }
    bool Running() const override { return m_running; }
    // The progress of a run's controller: moves the bar, lets events run and answers the abort.
    std::unique_ptr<class IXlsProgress> RunProgress();
    // Calls Write for each sheet of List in turn with its export entry (its own and output
    // sheet names set, the controller's entries holding it alone) until the user aborts, Write
    // raises (the failed sheet) or answers WrittenLast.
    void RunSheets(TZQXlsCtrl &ctrl, const std::vector<TTrvSlctSheet> &list,
                   TSheetRunResult &result,
                   const std::function<TSheetStep(size_t index, const TTrvSlctSheet &sheet,
                                                  TAXType &entry)> &write);
    // The sheet's editor, set up hidden over this window for the controller; none for the
    // contents and for a sheet kind without an editor.
    std::unique_ptr<ISheetEditor> MakeEditor(TZQXlsCtrl &ctrl, const TTrvSlctSheet &sheet);
    // Writes the sheet into Book (the entry's book, current) through Editor or the contents
    // writer; false when nothing wrote it.
    bool WriteSheet(TZQXlsCtrl &ctrl, const TTrvSlctSheet &sheet, ISheetEditor *editor,
                    TXlsBook &book, TAXType &entry);
    // Shows the running group and the abort button in place of Idle while a run goes on.
    void SetRunMode(bool on, const QList<QWidget *> &idle);
    // The file name a book of the design's root is given: its name, marks made full-width.
    QString DocumentName() const;

    const TSheetEditorFactory &m_editors;
    bool m_abort = false;
    bool m_running = false;

private:
    void BtnAbortClick();

    QString m_abortQuestion;
};

} // namespace zq
