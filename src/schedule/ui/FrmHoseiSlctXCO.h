#pragma once
// 補正日数の設定: the work restrictions and non-work days of the periods selected in the chart,
// set on them, copied to the editor's clipboard or pasted from it. The entries are those of the
// schedule; only their values, and whether the periods follow the schedule (全設定), change.
#include "mainwindow/ui/DialogParts.h"
#include "schedule/model/CoHosei.h"

#include <functional>

class QCheckBox;
class QLineEdit;
class QMenu;
class QTreeWidget;

namespace zq {

class TFrmCoEntryAddBase;

class TFrmHoseiSlctXCO : public TEntryDialog
{
    Q_OBJECT
public:
    explicit TFrmHoseiSlctXCO(QWidget *owner = nullptr);

    QCheckBox *ChkDefZFlg = nullptr;
    QTreeWidget *LV_Restday = nullptr;
    QTreeWidget *LV_Holiday = nullptr;
    QLineEdit *DspHoseiRtu = nullptr;
    QLineEdit *DspHoseiNsu = nullptr;
    QAction *PMRestEdit = nullptr;
    QAction *PMHoliEdit = nullptr;

    void Setup(TCoRestday_List *Restdays, TCoHoliday_List *Holidays, TCoHoseiSet *Clipboard,
               int Mode, const std::vector<TDtObj *> &Selection);
    int Execute(QWidget *owner);
    // The stored widths of both lists (".Param1", ".Param2"), used only after a stored placement
    // was applied and only when a value names every column; else the computed widths stay.
    void LoadColumnWidths(bool placed);
    void SaveColumnWidths() const;
    const TCoHoseiEdit &Working() const { return m_edit; }
    // The entry dialog of a change; tests answer it, else it is shown modally.
    std::function<int(TFrmCoEntryAddBase &dialog)> RunEntryDialog;
    void PMRestEditClick();
    void PMHoliEditClick();
    void BtnOKClick();

protected:
    void done(int result) override;

private:
    void ChkDefZFlgClick();
    void RefreshRestdayView();
    void RefreshHolidayView();
    bool ShowsWorking() const;
    const TCoRestday_List &ShownRestdays() const;
    const TCoHoliday_List &ShownHolidays() const;
    static int SelectedRow(QTreeWidget *view);
    THoseiCheck Check() const;

    TCoRestday_List *m_restdays = nullptr;
    TCoHoliday_List *m_holidays = nullptr;
    TCoHoseiSet *m_clipboard = nullptr;
    int m_mode = TCoHoseiEdit::SetPeriods;
    int m_selected = 0;
    TCoHoseiEdit m_edit;
};

} // namespace zq
