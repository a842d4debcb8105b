#pragma once
// 標準施工量一覧表: the 工種, 種別 and 細別 of one work class of the tree master beside the pane of
// the same items, each 細別 with its standard construction volume from the user master; another
// work class is chosen with 工事区分選択, and saving writes the changed values.
#include "summaries/TnkList.h"
#include "summaries/ui/FrmPaneSummary.h"

#include "sheetgrid/DesignHead.h"
#include "sheetgrid/Sheet.h"

#include <functional>
#include <memory>
#include <optional>

namespace zq {

class TDbZQ;
class TPaneSummaryPrintOut;
class TVstDisp;

class TFrmTnkEdit : public TFrmPaneSummary
{
    Q_OBJECT
public:
    static constexpr int kColKosy = 1, kColSyub = 2, kColSaib = 3, kColUnit = 4, kColValue = 5;

    explicit TFrmTnkEdit(TDbZQ &db, QWidget *owner = nullptr);
    ~TFrmTnkEdit() override;

    summaries::TTnkList List;
    QAction *MIFileOpen = nullptr, *MIEditTnkClear = nullptr, *PMEditTnkClear = nullptr;
    // The work class chosen in 工事区分選択 (by default the dialog over the window); nothing for
    // Cancel.
    std::function<std::optional<QString>()> ChooseClass;

    // Builds the sheet and lists the design's own work class.
    void SetupSummary();
    // The rows of List's work class into the grid and the pane.
    void LoadData() override;
    void SaveData() override;
    void SetMenus() override;
    void DesignBookSetEditText(TDesignGrid *grid, int col, int row) override;
    // 標準施工量のクリア: every 細別 of the cursor's value column 0 after the question, unsaved.
    void MIEditTnkClearClick();
    // 工事区分選択: pending changes saved, kept or the command cancelled; then the chosen class.
    void MIFileOpenClick();

private:
    void BuildSheet();
    // The index in List.Rows of a body row; -1 for none.
    int RowIndex(int row) const;
    TSheet *Work() const;
    std::unique_ptr<TPaneSummaryPrintOut> m_printOut;
};

// 標準施工量設定: the list shown modally over Owner.
void ShowStandardVolumes(TDbZQ &db, QWidget *owner);

} // namespace zq
