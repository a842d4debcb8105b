/*
 * Checks that each option with a design item name, apart from the three listed as not shown, is
 * edited by exactly one control, by grouping the control names under the option they point at.
 */
#include "ConfigFixture.h"
#include "mainwindow/ConfigControls.h"

#include <QSet>

using namespace zq;

namespace {

TEST(ConfigTables, EverySettingOfTheBlockHasOneControl)
{
    QHash<const TOptionDesc *, QStringList> edited;
    for (const TConfigControl &c : ConfigControls()) {
        if (c.Has(cfReplaceSwitch))
            continue; // the switch is part of its combo's text
        EXPECT_NE(c.Option, nullptr) << c.Name.toStdString();
        if (c.Option)
            edited[c.Option] << c.Name;
    }
    const QSet<QString> notShown = {QStringLiteral("ExcelDefSerial"),
                                    QStringLiteral("ExcelDefPack"),
                                    QStringLiteral("ExcelDefSheetMax")};
    for (const TOptionDesc &d : OptionTable()) {
        if (d.DesignItemName().isEmpty() || notShown.contains(d.Name))
            continue;
        // value() gives an empty list for an unknown option, so a missing control fails with 0 and
        // a doubled one with both names printed.
        EXPECT_EQ(edited.value(&d).size(), 1)
            << d.Name.toStdString() << ": " << edited.value(&d).join(u',').toStdString();
    }
    EXPECT_EQ(edited.value(FindOption(u"BasicSysNotify")).size(), 1);
}
} // namespace
