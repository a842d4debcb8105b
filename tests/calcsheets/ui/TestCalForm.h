/*
 * Supplies a ready formula-sheet form for tests and demos, built on TFrmCalN with sample data in
 * place of a stored sheet. LoadData adds the pages, then creates each item with its rows and
 * copies the rows into the item's editor. Tests then pick items through Select and read results
 * from ErrorPanel and the refresh count.
 */
#pragma once
// A small sheet editor on the formula-sheet form: a front grid page, a row page with three
// items (the second divides by zero in its third line) and the two statement grid pages.
#include "calcsheets/ItemEditor.h"
#include "calcsheets/ui/FrmCalN.h"
#include "sheetgrid/ui/DesignSpred.h"

#include <QLabel>

namespace zqtest {

using namespace zq;
using namespace zq::calcsheets;
using namespace Qt::StringLiterals;

class TFrmTestCal : public TFrmCalN
{
public:
    explicit TFrmTestCal(bool needsRecalc = false)
    {
        // Set ahead of Setup, so that the value already holds while the form is being set up.
        NeedsRecalc = needsRecalc;
        Setup(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        resize(1000, 640);
    }
    void LoadData() override
    {
        TFrmCalN::LoadData();
        FLsData.LsTyp = skGeneralCalc;
        DesignBook->NewSheet(u"中表紙"_s, 0, 4, 10, 0, 1, 0, 0);
        DesignBook->NewSheet(u"一般計算書"_s, 0, 5, 10, 0, 1, 0, 0);
        DesignBook->NewSheet(u"計算調書"_s, 0, 5, 10, 0, 1, 0, 0);
        DesignBook->NewSheet(u"数量調書"_s, 0, 5, 10, 0, 1, 0, 0);
        // One type for each sheet added above, in the same order.
        PageTypes = {ptFront, ptGeneral, ptStatement, ptTable};
        Cycle.SheetKind = skGeneralCalc;
        const std::pair<QString, QStringList> items[] = {
            {u"a"_s, {u"2 = a"_s}},
            {u"c"_s, {u"1 = x"_s, u"0 = y"_s, u"x / y = c"_s}},
            {u"b"_s, {u"a * 3 = b"_s}},
        };
        for (const auto &[answer, lines] : items) {
            TSbtItem *item = AddItem(nullptr, answer);
            item->Answer = answer;
            item->Marume.S = {1, QString(), 1, 0};
            item->Rows.AddRow(rkFormula)->Lines = lines;
            // Copies the rows into the editor, so it must come after the row has its lines.
            FillItemEditor(*item, *EditorOf(item));
        }
    }
    void UpdateStatus() override { ++StatusRefreshes; }
    int StatusRefreshes = 0;
    TSbtItem *Item(int i) const { return Sheet.Items.GetItem(i); }
    void Select(int i)
    {
        LvlItem->SetFocused(Item(i)->Node);
        LvlItem->SetSelected(Item(i)->Node, true);
        // Called directly, so the change is handled before Select returns.
        LvlItemChange(Item(i)->Node);
    }
    QString ErrorPanel() const { return StatusPanels[0]->text(); }
};

} // namespace zqtest
