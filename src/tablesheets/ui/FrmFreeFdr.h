#pragma once
// フリーフォームフォルダ: the named forms of the open design, one grid row each (名称, 摘要),
// from which connected free-form sheets take their layout. Rows are added, renamed, copied,
// moved and deleted; a row's form is created or edited in the free-form editor, read from a
// form file or taken from another design; saving rewrites the folder in one transaction.
// TFrmFreeNam asks for the new name of pasted rows.
#include "foundation/ui/FormEx.h"
#include "tablesheets/FreeFolderSheet.h"

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QStatusBar;
class QToolBar;

namespace zq {

class TDbZQ;
class TDesignGrid;
class TDesignSpred;
class TFrmFree;

class TFrmFreeNam : public TFormEx
{
    Q_OBJECT
public:
    explicit TFrmFreeNam(QWidget *owner = nullptr);
    // Proposed: the name offered; Existing: the names it may not take.
    void Setup(const QString &proposed, const std::vector<QString> &existing);
    int Execute(QWidget *owner);
    QString GetListName() const;
    void SetListName(const QString &name);
    void BtnOKClick();

    QLineEdit *EdtName = nullptr;
    QPushButton *BtnOK = nullptr;
    QPushButton *BtnCancel = nullptr;

private:
    std::vector<QString> m_existing;
};

class TFrmFreeFdr : public TFormEx
{
    Q_OBJECT
public:
    explicit TFrmFreeFdr(TDbZQ &db, QWidget *owner = nullptr);
    ~TFrmFreeFdr() override;

    // Builds the grid and loads the design's folder; Save starts disabled.
    void Setup();
    // Restores the placement or centres over MainForm; modal.
    int Execute(QWidget *mainForm);
    // A save wrote a changed folder: the sheets need recalculation.
    bool ChangeSaved() const { return m_changeSaved; }
    bool SaveEnabled() const;

    // Runs the check before saving and the save; false when the check refused it.
    bool SaveFolder();
    void SetMenus();
    void MISaveClick();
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

    // The row of a grid row number, nil for the header.
    TFreeFolderRowObj *RowObject(int row) const;
    TDesignGrid *Grid() const;
    TSheet *Work() const;

    // Stand-ins for the dialogs a test answers: the free-form editor shown modally, the new
    // name of pasted rows (nothing when cancelled) and the other design chosen for a reference
    // with its form (nothing when cancelled).
    std::function<void(TFrmFree &editor)> ShowEditor;
    std::function<std::optional<QString>(TFrmFreeNam &dialog)> AskNewName;
    std::function<std::optional<TFreeFolderRecord>(QWidget *owner)> ChooseStoredForm;

    TDesignSpred *DesignBook = nullptr;
    QMenuBar *MainMenu = nullptr;
    QMenu *PopupMenu = nullptr;
    QToolBar *ToolBar = nullptr;
    QStatusBar *StatusBar = nullptr;
    QAction *MISave = nullptr, *MIClose = nullptr, *MICut = nullptr, *MICopy = nullptr,
            *MIPaste = nullptr, *MIDelete = nullptr, *MIInsert = nullptr, *MIBookCrt = nullptr,
            *MIBookEdt = nullptr, *MIBookImp = nullptr, *MIBookExp = nullptr, *MIBookRef = nullptr,
            *MIToolBar = nullptr, *MIStatusBar = nullptr, *MITopic = nullptr, *MIVersion = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void CreateMenus();
    void BuildSheet();
    void LoadFolder();
    // Save enabled and the folder changed.
    void Changed();
    bool CloseQuery();
    // The first selected whole row, -1 without one.
    int SelectedRow() const;
    // A row may lose its form only when the user agrees.
    bool ConfirmReplace(TFreeFolderRowObj &row);
    // Another row already has Name: Yes takes the form without a name.
    std::optional<bool> AskTakeExisting(int row, const QString &name);
    void OpenEditor(int row, bool fresh);
    void TakeForm(int row, const QString &name, const QString &memo, const QString &content);
    void ForgetSelections();
    void RowsRenewed();
    void GridSelectionChange();
    void GridSetEditText(TDesignGrid *grid, int col, int row, const QString &value);
    void ShowDefaultNameHint(QPainter *painter, int col, int row, const QRect &rect);

    TDbZQ &m_db;
    TFreeFolderRows m_rows;
    QString m_nameBefore;
    bool m_changed = false;
    bool m_changeSaved = false;
    bool m_firstShow = true;
    bool m_closing = false;
};

} // namespace zq
