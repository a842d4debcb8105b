#pragma once
// What the two copy dialogs share: a grid whose rows pair each destination item with the copied
// item chosen for it from a drop-down list, "選択のみを表示" / "全体を表示" to show the
// picked-up destinations or all, and "実　行" to collect the choice.
#include "controls/CopyWizItems.h"
#include "foundation/ui/FormEx.h"

#include <array>
#include <map>
#include <vector>

class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace zq {

class TDesignSpred;

class TFrmCopyWizBase : public TFormEx
{
    Q_OBJECT
public:
    ~TFrmCopyWizBase() override;

    // Centred over Owner, modal; 1 after 実　行.
    int Execute(QWidget *owner);
    // The rows as the sheet shows them now.
    std::vector<TCopyWizRow> CurrentRows() const;

    TDesignSpred *DesignBook = nullptr;
    QRadioButton *rdoSelectPart = nullptr;
    QRadioButton *rdoSelectAll = nullptr;
    QPushButton *BtnOK = nullptr;
    QPushButton *BtnCancel = nullptr;

protected:
    TFrmCopyWizBase(QWidget *owner, const QString &name, const QString &caption,
                    const QString &group);
    // The group's layout, where a dialog puts what stands above the grid.
    QVBoxLayout *GroupLayout() const { return m_group; }
    // The palette colours of the grid, then the book emptied and the sheet built with Headers.
    void PrepareBook(const QString &sheetName, const std::array<QString, 3> &headers);
    // The drop-down list's entries and the rows, laid out like the template row.
    void ShowRows(const std::vector<TCopyWizEntry> &entries, std::vector<TCopyWizRow> rows);
    // Builds the rows again for the radio buttons' choice.
    virtual void FillRows() = 0;
    virtual void BtnOKClick() = 0;
    bool SelectedOnly() const;

    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void BuildSheet(const QString &sheetName, const std::array<QString, 3> &headers);

    QVBoxLayout *m_group = nullptr;
    std::vector<TCopyWizRow> m_rows;
    // The entries the user chose in place of the matched ones, by the row's item.
    std::map<const TTrObj *, QString> m_chosen;
};

} // namespace zq
