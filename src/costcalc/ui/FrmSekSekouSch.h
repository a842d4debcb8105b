#pragma once
// "施工時間帯の設定": the shift system and, per shift group, up to four time bands with their
// labour condition and night surcharge. Edits the caller's shift list, which changes only on a
// successful OK.
#include "costcalc/SekouSch.h"
#include "mainwindow/ui/DialogParts.h"

#include <array>

class QComboBox;
class QGroupBox;

namespace zq {

class TEditUpDown;

// The six controls of one condition row.
struct TRShiftRowControls
{
    QComboBox *Jkn = nullptr;
    QComboBox *Ext = nullptr;
    TEditUpDown *Sth = nullptr;
    TEditUpDown *Stm = nullptr;
    TEditUpDown *Eth = nullptr;
    TEditUpDown *Etm = nullptr;
};

class TFrmSekSekouSch : public TEntryDialog
{
    Q_OBJECT
public:
    explicit TFrmSekSekouSch(QWidget *owner = nullptr);
    ~TFrmSekSekouSch() override;

    // Shows List (not owned) in the controls.
    void Setup(TRShift_DList &list);

    QComboBox *CmbRShift = nullptr;
    std::array<QGroupBox *, 3> GrpRShift{};
    // The twelve condition rows, sorted by group and condition.
    const TRShift_FList &Rows() const { return m_rows; }

private:
    // Makes the row's controls; its four cells in title order.
    std::array<QWidget *, 4> ConditionRow(int group, int row);
    void CmbRShiftChange();
    void BtnOKClick();
    static QString ChosenCode(const QComboBox *combo);
    static void SelectCode(QComboBox *combo, const QString &code);

    TRParam_List m_systems;
    TRParam_List m_conditions;
    TRParam_List m_nights;
    TRShift_FList m_rows;
    std::vector<std::unique_ptr<TRShiftRowControls>> m_controls;
    TRShift_DList *m_list = nullptr;
};

} // namespace zq
