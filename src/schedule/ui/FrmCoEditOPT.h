#pragma once
// The construction-schedule window the main window opens: builds the schedule document from
// the open design's tables, shows it in the editor and writes it back on saving.
#include "schedule/ui/FrmCoEditModl.h"

#include <map>

namespace zq {

class IWorkTree;
class TDbTblTool;
class TDbZQ;
class TVstDisp;

class TFrmCoEditOPT : public TFrmCoEditModl
{
    Q_OBJECT
public:
    TFrmCoEditOPT(TDbZQ &db, QWidget *owner = nullptr);

    // The schedule of the open design from the main window's tree; false when it cannot open
    // (the window is then released unshown).
    bool SetupSchedule(TVstDisp &mainTree);
    bool LoadSchedule(IWorkTree &mainTree);
    void SaveSchedule();

    bool StartIdle() override;
    void LoadData() override;
    void SaveData() override;
    void SetTitle() override;
    void UpdateMenus() override;
    void SetScheduleMode(const TCoScheduleMode &mode, bool reset) override;
    void GetStandardQuantities() override;
    // The amounts of the design's cost build-up sheet into the 金額 of the tasks after a
    // question: source 1 公共工事費算出 (代価表), 2 概算工事費算出表.
    void TransferAmounts(int source);
    // 供用日数一覧...: the usage-days sheet over the schedule; a saved sheet marks it modified.
    void MIUDnEditClick();
    // 不稼働率算定: the non-working-day rate form over the schedule; the schedule is modified
    // when the form changed its period conditions.
    void MIUkyWBGTClick();

    QLabel *LblKSJDay = nullptr, *LblKSFRateHoli = nullptr, *LblKSFDayHoli = nullptr,
           *LblKSFRatePrec = nullptr, *LblKSFDayPrec = nullptr, *LblKSFRateWbgt = nullptr,
           *LblKSFDayWbgt = nullptr;
    QAction *MIUDnEdit = nullptr, *MIOptDruvoTenki = nullptr, *MICPDTenki = nullptr,
            *MIGSTenki = nullptr, *MIUkyWBGT = nullptr, *PMOptDruvoTenki = nullptr,
            *PMCPDTenki = nullptr, *PMGSTenki = nullptr;

private:
    void CreateOptCommands();
    // The standard daily quantity (TNKRYOU) of the unit-price master for a task; empty when
    // the master has none.
    QString MasterDailyAmount(TDbTblTool &tool, const TSlObj &task);
    // The amounts by tree number the design's cost build-up sheet gives for a transfer; empty
    // without a picked-up sheet at the design's top node.
    std::map<qint32, Extended> CostSheetAmounts(int source);
    TDbZQ &m_db;
    // The main window's tree, for the cost build-up sheet of a transfer.
    TVstDisp *m_mainTree = nullptr;
    TLsObj m_header;
};

// 工程表作成: the schedule of the open design shown modally over Owner; true when it was saved.
bool ShowSchedule(TDbZQ &db, TVstDisp &tree, QWidget *owner);

} // namespace zq
