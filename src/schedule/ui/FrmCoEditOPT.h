#pragma once
// The construction-schedule window the main window opens: builds the schedule document from
// the open design's tables, shows it in the editor and writes it back on saving.
#include "schedule/ui/FrmCoEditModl.h"

namespace zq {

class IWorkTree;
class TDbTblTool;
class TDbZQ;

class TFrmCoEditOPT : public TFrmCoEditModl
{
    Q_OBJECT
public:
    TFrmCoEditOPT(TDbZQ &db, QWidget *owner = nullptr);

    // The schedule of the open design from the main window's tree; false when it cannot open
    // (the window is then released unshown).
    bool SetupSchedule(IWorkTree &mainTree);
    bool LoadSchedule(IWorkTree &mainTree);
    void SaveSchedule();

    bool StartIdle() override;
    void LoadData() override;
    void SaveData() override;
    void SetTitle() override;
    void UpdateMenus() override;
    void SetScheduleMode(const TCoScheduleMode &mode, bool reset) override;
    void GetStandardQuantities() override;
    // 供用日数一覧...: the usage-days sheet over the schedule; a saved sheet marks it modified.
    void MIUDnEditClick();

    QLabel *LblKSJDay = nullptr, *LblKSFRateHoli = nullptr, *LblKSFDayHoli = nullptr,
           *LblKSFRatePrec = nullptr, *LblKSFDayPrec = nullptr, *LblKSFRateWbgt = nullptr,
           *LblKSFDayWbgt = nullptr;
    QAction *MIUDnEdit = nullptr, *MIOptDruvoTenki = nullptr, *MICPDTenki = nullptr,
            *MIGSTenki = nullptr, *MIUkyWBGT = nullptr;

private:
    void CreateOptCommands();
    // The standard daily quantity (TNKRYOU) of the unit-price master for a task; empty when
    // the master has none.
    QString MasterDailyAmount(TDbTblTool &tool, const TSlObj &task);
    TDbZQ &m_db;
    TLsObj m_header;
};

// 工程表作成: the schedule of the open design shown modally over Owner; true when it was saved.
bool ShowSchedule(TDbZQ &db, IWorkTree &tree, QWidget *owner);

} // namespace zq
