#pragma once
// "Excel リンク" for one link: the entry's workbook shown read-only with its sheet tabs; a
// click on a cell shows its sheet, position and value, "取得" takes the cell's text as the
// variable name, and "設　定" checks the name and stores the link.
#include "foundation/ui/FormEx.h"
#include "output/XlsLinks.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTableWidget;

namespace zq {

class TFrmLnkXlsCell : public TFormEx
{
    Q_OBJECT
public:
    explicit TFrmLnkXlsCell(QWidget *owner = nullptr);
    ~TFrmLnkXlsCell() override;

    // Book: the entry's workbook; Links: the list the name must be unique in; Editing: the link
    // being changed, or nullptr for a new one. Shows the link's target (or A1 of the first
    // sheet for a new link).
    void Execute(TLinkBook *book, const TLnkCellList *links, TLnkCellObj *editing, bool textValues);
    // Centred over Owner (or at its remembered place), modal.
    int ShowDialog(QWidget *owner);
    // After OK: what the link is to hold.
    const TXlsCellPick &Pick() const { return m_pick; }
    QString VariableName() const;

    QLabel *XlsSheet = nullptr;
    QLabel *XlsCells = nullptr;
    QLabel *XlsValue = nullptr;
    QLineEdit *XlsVariable = nullptr;
    QPushButton *BtnXlsGet = nullptr;
    QPushButton *BtnXlsSet = nullptr;
    QPushButton *BtnCancel = nullptr;
    QTabBar *SheetTabs = nullptr;
    QTableWidget *Cells = nullptr;

    // Handlers (also driven directly).
    void SelectCell(int sheet, int col, int row);
    void BtnXlsGetClick();
    void BtnXlsSetClick();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void ShowSheet(int index);
    void ShowPick();

    TLinkBook *m_book = nullptr;
    const TLnkCellList *m_links = nullptr;
    TLnkCellObj *m_editing = nullptr;
    bool m_textValues = false;
    int m_sheet = -1;
    TXlsCellPick m_pick;
};

} // namespace zq
