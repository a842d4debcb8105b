// The correction-days dialog on two periods whose own values differ in one entry: that row is
// set apart, changing it makes the periods agree, and OK writes the same values into both.
#include "ZqTest.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ZQResource.h"
#include "schedule/ui/FrmCoEntryAdd.h"
#include "schedule/ui/FrmHoseiSlctXCO.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace zq;
using namespace zqtest;

namespace {

TEST(CoHoseiDialogTest, AnEntryThePeriodsDisagreeOnIsSetApartUntilItIsChanged)
{
    MessageScript messages;
    TCoRestday_List restdays;
    TCoHoliday_List holidays;
    restdays.AddItem(QStringLiteral("夜間"), QStringLiteral("0.2"), QString(), true);
    restdays.AddItem(QStringLiteral("交通規制"), QString(), QStringLiteral("3"), true);
    TDtObj a, b;
    for (TDtObj *p : {&a, &b}) {
        // Zero goes with the unchecked box below: the periods use their own entries, and the list
        // can be edited.
        p->AllSettings = 0;
        p->Restdays.CopyFrom(restdays);
    }
    // Looks the entry up by name so that no position is assumed. The pointer belongs to the list,
    // and null means that the name is missing.
    const auto night = [](TCoRestday_List &list) -> TCoRestday_Item * {
        for (int i = 0; i < list.Count(); ++i)
            if (list[i]->Name == u"夜間")
                return list[i];
        return nullptr;
    };
    night(b.Restdays)->Rate = QStringLiteral("0.4");

    TFrmHoseiSlctXCO d;
    d.Setup(&restdays, &holidays, nullptr, TCoHoseiEdit::SetPeriods, {&a, &b});
    EXPECT_EQ(d.ChkDefZFlg->checkState(), Qt::Unchecked);
    ASSERT_TRUE(d.LV_Restday->isEnabled());
    int row = -1;
    for (int i = 0; i < d.LV_Restday->topLevelItemCount(); ++i)
        if (d.LV_Restday->topLevelItem(i)->text(0) == u"夜間")
            row = i;
    ASSERT_GE(row, 0);
    // An item that was given no background has a brush of style NoBrush, so any other style marks
    // the row.
    const auto apart = [&](int r) {
        return d.LV_Restday->topLevelItem(r)->background(0).style() != Qt::NoBrush;
    };
    EXPECT_TRUE(apart(row));
    // With two entries the rows are 0 and 1, so 1 - row is the other one.
    EXPECT_FALSE(apart(1 - row));

    d.LV_Restday->setCurrentItem(d.LV_Restday->topLevelItem(row));
    // Stands in for the modal run and must be set before the edit is started. The cast to a
    // reference throws if a different entry dialog is passed.
    d.RunEntryDialog = [](TFrmCoEntryAddBase &entry) {
        auto &rest = dynamic_cast<TFrmRestdayAddXCO &>(entry);
        EXPECT_TRUE(rest.NameFixed());
        rest.SetRate(QStringLiteral("0.3"));
        rest.BtnOK->click();
        return rest.result();
    };
    d.PMRestEditClick();
    // Both periods now hold the new rate, so no row may stay marked, even before OK.
    for (int i = 0; i < d.LV_Restday->topLevelItemCount(); ++i)
        EXPECT_FALSE(apart(i)) << i;
    d.BtnOKClick();
    for (TDtObj *p : {&a, &b}) {
        EXPECT_EQ(p->AllSettings, 0);
        ASSERT_NE(night(p->Restdays), nullptr);
        EXPECT_EQ(night(p->Restdays)->Rate, QStringLiteral("0.30"))
            << "as the entry dialog holds it";
    }
    EXPECT_TRUE(messages->shown.empty());
}

// Opens the dialog several times against the same registry key, so each step depends on what the
// one before it stored.
TEST(CoHoseiDialogTest, EachListKeepsItsOwnColumnWidthsOnceThePlacementIsStored)
{
    MessageScript messages;
    TCoRestday_List restdays;
    TCoHoliday_List holidays;
    TDtObj a;
    // The result of LoadPlacement tells LoadColumnWidths whether stored widths may be used.
    const auto open = [&](TFrmHoseiSlctXCO &d) {
        d.Setup(&restdays, &holidays, nullptr, TCoHoseiEdit::SetPeriods, {&a});
        d.LoadColumnWidths(d.LoadPlacement(RegRoot::CurrentUser, GetRegistryKey(), true));
    };
    // Passing false gives the widths used when nothing is stored, kept as the reference for the
    // last check.
    const int computed = [&] {
        TFrmHoseiSlctXCO d;
        d.Setup(&restdays, &holidays, nullptr, TCoHoseiEdit::SetPeriods, {&a});
        d.LoadColumnWidths(false);
        return d.LV_Holiday->columnWidth(1);
    }();
    {
        // The two widths differ so that a mix-up between the lists would show. Closing with reject
        // is enough to store them.
        TFrmHoseiSlctXCO d;
        open(d);
        d.LV_Restday->setColumnWidth(0, 111);
        d.LV_Holiday->setColumnWidth(1, 222);
        d.reject();
    }
    {
        TFrmHoseiSlctXCO d;
        open(d);
        EXPECT_EQ(d.LV_Restday->columnWidth(0), 111);
        EXPECT_EQ(d.LV_Holiday->columnWidth(1), 222);
        EXPECT_NE(d.LV_Restday->columnWidth(1), 222) << "the lists do not share a value";
        // A value naming fewer columns than the list has is not used.
        d.WriteLayoutValue(RegRoot::CurrentUser, GetRegistryKey(), QStringLiteral("50,60"),
                           QStringLiteral(".Param2"));
    }
    TFrmHoseiSlctXCO d;
    open(d);
    // Only the holiday list falls back to its computed width. The bad value does not disturb the
    // 111 stored for the other list.
    EXPECT_EQ(d.LV_Restday->columnWidth(0), 111);
    EXPECT_EQ(d.LV_Holiday->columnWidth(1), computed);
}

} // namespace
