#pragma once
// 工区管理総括表: the model's rows on the base sheet form's book, rebuilt whenever the sections
// change in the work-section list (設計書データの取り込み); nothing of it is stored.
#include "sheetgrid/ui/FrmDesign.h"
#include "summaries/SumK.h"

namespace zq {

class TDbZQ;
class TDesignPrintOut;
class TVstDisp;

class TFrmSumK : public TFrmDesign
{
    Q_OBJECT
public:
    explicit TFrmSumK(TDbZQ &db, QWidget *owner = nullptr);
    ~TFrmSumK() override;

    summaries::TSumKModel Model;
    QAction *MIImportZQD = nullptr;

    // Sets the editor up over the design's Tree, with its synthetic sheet header.
    void SetupSummary(TVstDisp &tree);
    void LoadData() override;
    void SaveData() override {}
    void SetTitle() override;
    void SetMenus() override;
    void ApplyColors(TDesignSpred *book) override;
    // 設計書データの取り込み: the work-section list; a change reloads the sheet.
    void MIImportZQDClick();
    void MITopicClick() override;
    // The Excel book of the rows shown (print and preview are not offered).
    void WriteSheet(TXlsBook &book, TAXType &entry);

private:
    TDbZQ &m_db;
    TVstDisp *m_tree = nullptr;
    TLsObj m_sheet;
    std::unique_ptr<TDesignPrintOut> m_printOut;
};

// The main window's 工区管理総括表 over Tree (after the quantity transfer), modal over Owner.
void OpenWorkSectionSummary(TDbZQ &db, TVstDisp &tree, QWidget *owner);

} // namespace zq
