#pragma once
// "Excel フォルダ": the workbooks kept in the open design, each with a memo and the variables
// linked to its cells. Books are created, imported, exported and edited in the desktop's
// spreadsheet program; every save there is taken back and the links re-read.
#include "foundation/ui/FormEx.h"
#include "output/XlsFolder.h"

#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QFileDialog;
class QLabel;
class QPainter;
class QRect;
class QStatusBar;
class QToolBar;

namespace zq {

class TDesignGrid;
class TDesignSpred;
class TMyDb;
class TOLEContainerEx;
class TSheet;
class TFrmLnkXlsLst;
class TFrmPrn;
class TXlsFolderModel;

class TFrmXlsFdr : public TFormEx
{
    Q_OBJECT
public:
    explicit TFrmXlsFdr(QWidget *owner = nullptr);
    ~TFrmXlsFdr() override;

    // Loads the folder of work WorkNo; TextValues: link values are texts, not numbers.
    void Setup(TMyDb &db, const QString &workNo, bool textValues);
    int Execute(QWidget *owner);

    // Read by the caller after closing.
    bool RecalcNeeded() const;
    bool Saved() const;
    // Set when a save wrote the design's tables.
    std::function<void()> DesignModified;
    // How file dialogs are answered; tests put a chooser here. Empty: cancelled.
    std::function<QString(QFileDialog &dialog)> FileChooser;
    // How a book is handed to the desktop's program (tests record it).
    std::function<bool(const QString &fileName)> DocumentOpener;
    // A book of another design's stored folder: its design code and EXCELNO, nothing when the
    // user cancelled (the design search, the design list and the book list).
    struct TStoredChoice
    {
        QString KojiCode;
        int Key = 0;
    };
    std::function<std::optional<TStoredChoice>(QWidget *owner)> StoredBookChooser;
    // Runs the link list on the entry's links; tests script it.
    std::function<bool(TFrmLnkXlsLst &dialog)> LinkListRunner;

    TXlsFolder &Folder() { return m_folder; }
    TXlsFolderModel *Model() const { return m_model; }
    TOLEContainerEx *ContainerOf(int row) const;
    // The folder's grid: entry row R is grid row Work()->FirstDataRow() + R.
    TDesignSpred *DesignBook = nullptr;
    TDesignGrid *Grid() const;
    TSheet *Work() const;
    // The cursor to the cell of entry row Row, column Col (0 名称, 1 摘要).
    void GotoEntry(int row, int col = 0);
    QStatusBar *StatusBar = nullptr;
    QToolBar *ToolBar = nullptr;
    QTimer ExcelVarUpdateTimer;

    QAction *MISave = nullptr, *MIValLsView = nullptr, *MIValLsPrint = nullptr, *MIClose = nullptr;
    QAction *MICut = nullptr, *MICopy = nullptr, *MIPaste = nullptr, *MIDelete = nullptr,
            *MIInsert = nullptr;
    QAction *MIBookCrt = nullptr, *MIBookEdt = nullptr, *MIBookImp = nullptr, *MIBookExp = nullptr,
            *MIBookRef = nullptr, *MIExcelLnk = nullptr;
    QAction *MITopic = nullptr, *MIWebPage = nullptr, *MIVersion = nullptr;

    void MISaveClick();
    void MIValLsViewClick();
    void MIValLsPrintClick();
    void MICutClick();
    void MICopyClick();
    void MIPasteClick();
    void MIDeleteClick();
    void MIInsertClick();
    void MIBookCrtClick();
    void MIBookEdtClick();
    void MIBookImpClick();
    void MIBookExpClick();
    void MIBookRefClick();
    void MIExcelLnkClick();
    void ExcelVarUpdateTimerTimer();
    void SetMenus();
    // The first selected row, or the cursor row; -1 without an entry there.
    int CurrentRow() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void BuildMenus();
    void RunVariableList(bool printer);
    std::unique_ptr<TObjectContainer> NewContainer();
    void BookTakenBack(TOLEContainerEx *container);
    bool RunBook(int row);
    bool AskReplaceBook(int row);
    void EnableSave();
    // The rows shown again, the cursor kept.
    void ResetRows();
    // The sheet shows the model's rows: texts, input only on entries, the cursor kept inside.
    void FillSheet();
    void ShowTexts();
    void BuildSheet();
    void GridSetEditText(int col, int row, const QString &value);
    void DrawHint(QPainter *painter, int col, int row, const QRect &rect);
    // The cursor's entry row and column (0-based), -1 above the data rows.
    int CursorRow() const;
    int CursorCol() const;
    void SelectionChanged();
    std::vector<int> SelectedRows() const;
    QString ChooseFile(QFileDialog &dialog);

    TMyDb *m_db = nullptr;
    QString m_workNo;
    bool m_textValues = false;
    TXlsFolder m_folder;
    TXlsFolderModel *m_model = nullptr;
    std::vector<std::unique_ptr<TXlsFolderEntry>> m_clipboard;
    bool m_clipboardCut = false;
    QString m_clipText; // what the rows put on the system clipboard
    void PutRowsOnClipboard(const std::vector<int> &rows);
    TXlsFolderEntry *m_updateEntry = nullptr;
    std::unique_ptr<TFrmPrn> m_preview;
};

} // namespace zq
