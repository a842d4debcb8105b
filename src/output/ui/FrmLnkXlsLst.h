#pragma once
// "Excel リンク": the variables linked to cells of one workbook, edited on a working copy;
// adding or changing one opens the cell picker, Shift with "追　加" imports an "EXCEL変数"
// table, every change re-reads the values, and "閉じる" writes the copy back.
#include "foundation/ui/FormEx.h"
#include "output/XlsLinks.h"

#include <QTimer>
#include <functional>
#include <memory>

class QFileDialog;
class QPushButton;
class QTreeWidget;

namespace zq {
class TFrmLnkXlsCell;
}

namespace zq {

class TFrmLnkXlsLst : public TFormEx
{
    Q_OBJECT
public:
    // The workbook as it is now (it may have been saved again meanwhile).
    using TBookSource = std::function<std::unique_ptr<TLinkBook>()>;

    explicit TFrmLnkXlsLst(QWidget *owner = nullptr);
    ~TFrmLnkXlsLst() override;

    // Copies Links into the working copy; Links changes only by WriteBack.
    void Execute(TBookSource book, TLnkCellList *links, bool textValues);
    int ShowDialog(QWidget *owner);
    // Re-reads the values of the working copy; with WriteBack also WriteBack. A failure is
    // shown and the values read before it stay.
    void RefreshVariables(bool writeBack);
    void WriteBack();
    // Replaces the working copy by the variables of a book's "EXCEL変数" table.
    void ImportVariableTable();
    const TLnkCellList &Working() const { return m_working; }

    // How file dialogs are answered; tests put a chooser here. Empty: cancelled.
    std::function<QString(QFileDialog &dialog)> FileChooser;
    // Runs the cell picker for a new link (nullptr) or Editing; tests script it.
    std::function<bool(TFrmLnkXlsCell &dialog)> CellDialogRunner;

    QTreeWidget *XlsVarLs = nullptr;
    QPushButton *BtnVarAdd = nullptr;
    QPushButton *BtnVarEdt = nullptr;
    QPushButton *BtnVarDel = nullptr;
    QPushButton *BtnClose = nullptr;
    QTimer ExcelVarUpdateTimer;

    void BtnVarAddClick(bool shift);
    void BtnVarEdtClick();
    void BtnVarDelClick();
    void BtnCloseClick();

protected:
    void closeEvent(QCloseEvent *event) override;
    // Escape and the window's close drop links added, changed or deleted only when the user
    // says so; "閉じる" keeps them.
    void reject() override;

private:
    void Fill();
    TLnkCellObj *Selected() const;
    bool RunCellDialog(TLnkCellObj *editing);

    TBookSource m_book;
    TLnkCellList *m_links = nullptr;
    TLnkCellList m_working;
    bool m_textValues = false;
    bool m_changed = false;
};

} // namespace zq
