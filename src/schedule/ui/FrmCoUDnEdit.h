#pragma once
// 供用日数算出シート: the usage numbers of the schedule's tasks with their first and last task,
// usage days and months and actual working days; the four texts typed into it are stored with
// the schedule when the sheet is saved.
#include "schedule/excel/CoUsageSheet.h"
#include "sheetgrid/ui/FrmDesign.h"

namespace zq {

class TCoEditCore;

class TFrmCoUDnEdit : public TFrmDesign
{
    Q_OBJECT
public:
    explicit TFrmCoUDnEdit(QWidget *owner = nullptr);
    ~TFrmCoUDnEdit() override;

    using TFrmDesign::Setup;
    // Builds the sheet on the editor's tasks and document and loads it; SheetHeader: the
    // editor's synthetic header.
    void Setup(TCoEditCore &Core, TLsObj *SheetHeader);
    const TCoUsageSheet &Usage() const { return m_usage; }

    void SetDesignMode(bool value) override;
    void ApplyColors(TDesignSpred *book) override;
    void LoadData() override;
    void SaveData() override;
    void SetMenus() override;
    void MITopicClick() override;
    void DesignBookSetEditText(TDesignGrid *grid, int col, int row) override;

private:
    TCoEditCore *m_core = nullptr;
    TCoUsageSheet m_usage;
    TSheetHead m_head;
};

} // namespace zq
