#pragma once
// "積算条件事例データ登録": the departments of the registered cases in the upper grid, the jobs of
// the selected department below; departments are added, named, moved and deleted, jobs are
// registered from design files and estimate files and deleted; nothing reaches the case tables
// until the save.
#include "casedata/CaseRegistry.h"
#include "foundation/ui/FormEx.h"
#include "sheetgrid/Sheet.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QFileDialog;
class QPushButton;
class QStatusBar;
class QToolBar;

namespace zq {

class TDbZQ;
class TDesignGrid;
class TDesignSpred;
class TSheet;

class TFrmJLstBase : public TFormEx
{
    Q_OBJECT
public:
    explicit TFrmJLstBase(QWidget *owner = nullptr);
    ~TFrmJLstBase() override;

    void Setup(TDbZQ &db);
    // Centred over Owner unless a placement is stored; modal.
    int ShowOver(QWidget *owner);

    TCaseRegistry &Registry() { return *m_registry; }
    void LoadCases(bool placeCursor);
    TJBMItem *SelectedDepartment() const;
    bool Modified() const { return m_modified; }
    void SetModified(bool value);
    void EnableEditButtons(bool value);
    void RefreshGrids(bool placeCursor);

    // The file dialog of 業務追加: the chosen files, or those below the dialog's folder when
    // Shift is held; false when none.
    bool SelectCaseFiles(QStringList &files);
    // How the dialog is answered (tests): the chosen files; empty when cancelled.
    std::function<QStringList(QFileDialog &dialog)> FileChooser;
    // Whether Shift is held as the dialog returns (tests replace it).
    std::function<bool()> ShiftHeld;
    // How the result log is shown (tests record it).
    std::function<void(const QString &fileName)> LogShower;

    void BtnRowAddClick();
    void BtnRowDelClick();
    void BtnUpClick();
    void BtnDownClick();
    void BtnJGMAddClick();
    void BtnJGMDelClick();
    void MIPutClick();

    TDesignSpred *Book_JBM = nullptr;
    TDesignSpred *Book_JGM = nullptr;
    QPushButton *BtnRowAdd = nullptr, *BtnRowDel = nullptr, *BtnUp = nullptr, *BtnDown = nullptr,
                *BtnJGMAdd = nullptr, *BtnJGMDel = nullptr;
    QAction *MIPut_JLST = nullptr, *TBPut_JLST = nullptr, *MIClose = nullptr, *MIToolBar = nullptr,
            *MIStatusBar = nullptr, *MIDispWEC = nullptr;
    QToolBar *ToolBar = nullptr;
    QStatusBar *StatusBar = nullptr;

    TDesignGrid *GridJBM() const;
    TDesignGrid *GridJGM() const;

    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildMenus();
    void FillJBM(bool placeCursor);
    void FillJGM(bool placeCursor);
    // The display row (0-based) of the cursor in Book_JBM; -1 outside the data rows.
    int DepartmentRow() const;
    void AfterDepartmentEdit(int cursorRow);
    void JBMSetEditText(int col, int row, const QString &value);
    void JBMSelectionChanged();
    bool CanClose();

    TDbZQ *m_db = nullptr;
    std::unique_ptr<TCaseRegistry> m_registry;
    TSheetHead m_heads[2]; // of Book_JBM and Book_JGM
    std::vector<TJBMItem *> m_jbmRows;
    std::vector<TJGMItem *> m_jgmRows;
    TJBMItem *m_lastDepartment = nullptr;
    bool m_modified = false;
    bool m_placementLoaded = false;
    bool m_closing = false;
};

} // namespace zq
