#pragma once
// The breakdown quantity table editor (内訳書数量表) of an item's 代価表, opened from the quantity
// summary table: each line's quantities, its class from the breakdown master, remark and
// attached sheets, saved into the lines' class blocks.
#include "summaries/quantityclasses/UkEdit.h"
#include "summaries/quantityclasses/ui/ClassTableForm.h"

#include <memory>

class QLabel;
class QToolBar;
class QStatusBar;

namespace zq {

class TFrmUkEdit : public TClassTableForm
{
    Q_OBJECT
public:
    TFrmUkEdit(TDbZQ &db, QWidget *owner = nullptr);
    ~TFrmUkEdit() override;

    // Builds the table of Summary's 代価表; Parm collects the attachment uses.
    void Setup(TSkParm &parm, TSkRowObj &summary);
    // OK when anything was changed while the window was open, saved or not.
    int Execute(QWidget *owner);

    TUkEditModel &Model() { return *m_model; }
    QLabel *PnlName = nullptr, *PnlSpec = nullptr, *PnlPer = nullptr;
    QAction *MIClassSelect = nullptr, *MIClassClear = nullptr;
    QMenu *MIEdit = nullptr, *MIClass = nullptr, *MIAttach = nullptr;

    void MIClassSelectClick();
    void MIClassClearClick();
    // The attached-sheet selection in a mode for the current line.
    void AttachedSheetCommand(int mode);
    bool SaveTable() override;

protected:
    void showEvent(QShowEvent *event) override;
    void Closing() override;
    void TextsChanged() override;

private:
    void UpdateEditMenu();
    void Changed();
    TUkRowObj *CurrentRow() const;
    TDbZQ &m_db;
    std::unique_ptr<TUkEditModel> m_model;
    bool m_changedFlag = false;
    bool m_placementLoaded = false;
};

} // namespace zq
