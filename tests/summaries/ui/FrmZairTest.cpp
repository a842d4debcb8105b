// The material summary's window: the grid and the pane of the stored method, a change of method
// through the menu rebuilding both, the method kept with the design when the window closes, and
// the items whose 代価表 has no per-quantity named once.
#include "../../tablesheets/ui/SheetBookOutput.h"
#include "../ZairWorkFixture.h"
#include "GuiWait.h"

#include "controls/TrNodeRules.h"
#include "foundation/CommandGuard.h"
#include "foundation/ZQRegistry.h"
#include "mainwindow/ui/TreeSheetViews.h"
#include "output/XlsCtrl.h"
#include "sheetgrid/Sheet.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "summaries/ui/FrmZair.h"
#include "summaries/ui/TreePane.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QScopeGuard>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace zq;
using namespace zq::summaries;
using namespace zqtest;

class FrmZairTest : public ZairWorkTest
{
protected:
    void TearDown() override
    {
        CommandGuard().Clear();
        ZairWorkTest::TearDown();
    }
    std::unique_ptr<TFrmZair> Open()
    {
        auto form = std::make_unique<TFrmZair>(db, disp);
        form->SetupSummary();
        form->resize(1100, 600);
        form->show();
        QApplication::setActiveWindow(form.get());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return form;
    }
    // "工種|種別|名称|単位|数量" of every body row, as painted.
    static QStringList Grid(TFrmZair &form)
    {
        QStringList out;
        TSheet &sheet = *form.WorkGrid()->Sheet();
        for (int row = sheet.FirstDataRow(); row <= sheet.GetRowCount(); ++row) {
            QStringList cells;
            for (int c : {1, 2, 3, 5, 6})
                cells << form.WorkGrid()->PaintedText(c, row).trimmed();
            out << cells.join(u'|');
        }
        return out;
    }
    // "caption^parent caption" of every pane node below the root.
    static QStringList PaneTree(TFrmZair &form)
    {
        QStringList out;
        for (TVstNode *n = form.Pane->View().GetFirst()->GetNext(); n; n = n->GetNext())
            out << n->Text() + u'^' + n->GetParent()->Text();
        return out;
    }
};

TEST_P(FrmZairTest, TheMethodsRebuildGridAndPaneAndTheChoiceIsKept)
{
    std::unique_ptr<TFrmZair> form = Open();
    EXPECT_EQ(form->windowTitle(), U("材料集計表"));
    ASSERT_EQ(script->shown.size(), 1u) << "the item without a per-quantity is named once";
    EXPECT_TRUE(script->shown[0].text.contains(U("集水桝")));
    // No stored method: 種別単位, the kinds under their work types, the materials under the kind.
    EXPECT_EQ(form->Method(), TZairMethod::Syub);
    EXPECT_TRUE(form->MIEditSumSyub->isChecked());
    EXPECT_FALSE(form->MIEditSum->icon().isNull()) << "the submenu shows its icon as the others do";
    EXPECT_EQ(Grid(*form),
              (QStringList{U("工種A||||"), U("|種別A|||"), U("||砕石|m3|3.000"),
                           U("||生コン|m3|7.500"), U("||路盤|m2|4.500"), U("工種B|||式|1"),
                           U("|種別B|||"), U("||生コン|m3|4.000")}));
    const QString root = form->Pane->View().GetFirst()->Text();
    EXPECT_EQ(PaneTree(*form).mid(0, 4), (QStringList{U("工事^") + root, U("工種A^工事"),
                                                      U("種別A^工種A"), U("砕石／RC-40^種別A")}));
    EXPECT_TRUE(form->WorkGrid()->Sheet()->GetColRecord(2, 0)->Visible);

    // 工事単位: the class columns go, equal materials merge over the design.
    CommandGuard().Clear();
    form->MIEditSumKoji->trigger();
    EXPECT_TRUE(form->MIEditSumKoji->isChecked());
    EXPECT_FALSE(form->MIEditSumSyub->isChecked());
    EXPECT_EQ(Grid(*form),
              (QStringList{U("||砕石|m3|3.000"), U("||生コン|m3|11.500"), U("||路盤|m2|4.500")}));
    EXPECT_FALSE(form->WorkGrid()->Sheet()->GetColRecord(1, 0)->Visible);
    EXPECT_FALSE(form->WorkGrid()->Sheet()->GetColRecord(2, 0)->Output);
    for (const QString &line : PaneTree(*form))
        EXPECT_TRUE(line.endsWith(u'^' + root)) << line.toStdString();
    // A grid row selects its pane node.
    form->WorkGrid()->setFocus();
    form->WorkGrid()->GotoCell(3, form->WorkGrid()->Sheet()->FirstDataRow() + 1);
    EXPECT_TRUE(WaitUntil([&] {
        TVstNode *n = form->Pane->View().GetFirstSelected();
        return n && GetTrObj(n)->TrNam == U("生コン");
    }));

    // 工種単位 from the pop-up: the same material apart under the two work types.
    form->PMEditSumKosy->trigger();
    EXPECT_EQ(Grid(*form),
              (QStringList{U("工種A||||"), U("||砕石|m3|3.000"), U("||生コン|m3|7.500"),
                           U("||路盤|m2|4.500"), U("工種B|||式|1"), U("||生コン|m3|4.000")}));
    EXPECT_FALSE(form->WorkGrid()->Sheet()->GetColRecord(2, 0)->Visible);
    EXPECT_FALSE(form->IsModified()) << "nothing typed is stored";
    db.Modified = false;
    form->reject();
    form.reset();
    EXPECT_EQ(ReadZairMethod(db), TZairMethod::Kosy);
    EXPECT_TRUE(db.Modified) << "the design has a changed method to save";

    std::unique_ptr<TFrmZair> again = Open();
    EXPECT_EQ(again->Method(), TZairMethod::Kosy);
    EXPECT_TRUE(again->MIEditSumKosy->isChecked());
}

// With 第n回 titles on, the printed summary of a changed design begins with its revision; the
// title is the option's text.
TEST_P(FrmZairTest, ThePrintedSummaryOfARevisionIsTitledWithIt)
{
    SetRevisionCount(work, 2);
    const TZQRegistry saved = GlobalSettings;
    const auto restore = qScopeGuard([&] { GlobalSettings = saved; });
    GlobalSettings.ZCALNKaiTitle = true;
    GlobalSettings.ZCALCalcName = true;
    GlobalSettings.ZCALCalcNameBuf = U("使用材料一覧");
    std::unique_ptr<TFrmZair> form = Open();
    TZQXlsCtrl ctrl(nullptr);
    TXlsBook &book = WriteSheetBook(*form, ctrl, xbPrint, U("材料集計表"));
    const QStringList pages = PrintedPdfPages(book);
    ASSERT_FALSE(pages.isEmpty());
    EXPECT_TRUE(pages[0].trimmed().startsWith(U("第２回 使用材料一覧")))
        << pages[0].left(200).toStdString();
    EXPECT_TRUE(pages.join(u'\n').contains(U("生コン")));
    EXPECT_TRUE(pages.join(u'\n').contains(U("7.500")));
}

ZQ_DB_TEST_SUITE(FrmZairTest);

} // namespace
