// The copy-item choice of a standard drawing: the rows with the sources in turn, the sketch
// choices offered by the sheet kinds, a choice made in the sheet, and the result.
#include "sheetgrid/ui/FrmCopyWizU.h"
#include "GuiWait.h"
#include "ZqTest.h"
#include "foundation/SheetKinds.h"
#include "sheetgrid/ui/DesignSpred.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace zq;

namespace {

// Runs the copy dialog from Setup to its closing and reads what it leaves in the caller's result.
// Entries makes and owns the items, Setup hands the dialog pointers to them, and Cell reads the
// sheet as the user would see it. OK is clicked from a timer queued beforehand, since ShowOver
// does not return until the dialog closes. The result then holds one source pointer, or null, for
// each destination, in the destinations' order.
struct Entries
{
    // Items sit behind unique_ptr, so the raw pointers given out stay valid when the vector grows.
    std::vector<std::unique_ptr<TTrObj>> owned;
    const TTrObj *Add(const char *name, int order, bool picked = true)
    {
        auto item = NewTrObj(5);
        item->TrNam = QString::fromUtf8(name);
        // Order 0 makes a level 0 item, as used for the two sketches; a higher order gives level
        // 1.
        item->TrLvl = qint16(order == 0 ? 0 : 1);
        item->TrPNo = 0;
        item->TrOrder = order;
        item->TrISlt = picked ? 1 : 0;
        owned.push_back(std::move(item));
        return owned.back().get();
    }
};

QString Cell(TFrmCopyWizU &dialog, int col, int row)
{
    QString text;
    dialog.DesignBook->WorkGrid()->Sheet()->GetEditText(col, row, text, true);
    return text;
}

} // namespace

TEST(FrmCopyWizU, RowsOfferTheSourcesInTurnAndOkGivesTheChoice)
{
    Entries e;
    const TTrObj *sketch = e.Add("略図", 0);
    const TTrObj *sand = e.Add("砂", 1);
    const TTrObj *steel = e.Add("鉄筋", 2);
    const TTrObj *mine = e.Add("略図", 0);
    const TTrObj *d1 = e.Add("掘削", 1);
    const TTrObj *d2 = e.Add("盛土", 2, false);
    const TTrObj *d3 = e.Add("法面", 3);
    TLsObj source, destination;
    destination.LsTyp = skUnitQuantityCalc;
    TCopyWizUResult result;
    TFrmCopyWizU dialog;
    dialog.Setup(source, {sketch, sand, steel}, destination, {mine, d1, d2, d3}, &result);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("複写する項目の選択"));
    EXPECT_EQ(Cell(dialog, 1, 1), QStringLiteral("複写元材料名[規格]"));
    EXPECT_EQ(Cell(dialog, 3, 1), QStringLiteral("複写先材料名[規格]"));
    // One header row and three destinations: the sketches get no row of their own.
    ASSERT_EQ(dialog.DesignBook->WorkGrid()->Sheet()->GetRowCount(), 4);
    EXPECT_EQ(Cell(dialog, 1, 2), QStringLiteral("[  1] 砂"));
    EXPECT_EQ(Cell(dialog, 1, 3), QStringLiteral("[  2] 鉄筋"));
    EXPECT_EQ(Cell(dialog, 1, 4), QStringLiteral("[複写なし]"));
    EXPECT_EQ(Cell(dialog, 3, 4), QStringLiteral("[  3] 法面"));
    EXPECT_FALSE(dialog.ChkFigure->isHidden());
    EXPECT_FALSE(dialog.ChkPerQuantity->isHidden());
    EXPECT_TRUE(dialog.ChkFigure->isChecked() && dialog.ChkPerQuantity->isChecked());
    // Only the picked-up destinations: 盛土 goes, and 鉄筋 now starts the 法面 row.
    dialog.rdoSelectPart->click();
    ASSERT_EQ(dialog.DesignBook->WorkGrid()->Sheet()->GetRowCount(), 3);
    EXPECT_EQ(Cell(dialog, 1, 3), QStringLiteral("[  2] 鉄筋"));
    EXPECT_EQ(Cell(dialog, 3, 3), QStringLiteral("[  2] 法面"));
    // The user takes no copy for 掘削, leaves the quantity per unit, and runs the copy.
    QComboBox *drop = dialog.DesignBook->WorkGrid()->GetDropList();
    // No copy, 砂 and 鉄筋: the source sketch is not offered here.
    ASSERT_EQ(drop->count(), 3);
    dialog.DesignBook->WorkGrid()->Sheet()->SetEntryText(1, 2, drop->itemText(0), true);
    dialog.ChkPerQuantity->setChecked(false);
    QTimer::singleShot(0, &dialog, [&dialog] {
        ASSERT_TRUE(zqtest::WaitUntil([&] { return dialog.isVisible(); }));
        dialog.BtnOK->click();
    });
    EXPECT_EQ(dialog.ShowOver(nullptr), int(QDialog::Accepted));
    // By destination: 略図 gets the sketch, 掘削 was set to no copy, 盛土 is hidden by the picked-up
    // view, and 法面 takes 鉄筋, which reached its row when 盛土 went.
    EXPECT_EQ(result.Items, (std::vector<const TTrObj *>{sketch, nullptr, nullptr, steel}));
    // 1 is the figure alone, as the quantity per unit was unchecked.
    EXPECT_EQ(result.SketchFlags, 1);
}

TEST(FrmCopyWizU, WithoutASketchTheHeadStaysHidden)
{
    Entries e;
    const TTrObj *sand = e.Add("砂", 1);
    const TTrObj *d1 = e.Add("掘削", 1);
    TLsObj source, destination;
    destination.LsTyp = skGeneralCalc;
    TCopyWizUResult result;
    TFrmCopyWizU dialog;
    dialog.Setup(source, {sand}, destination, {d1}, &result);
    // isHidden() reads the widget's own flag, so it tells the truth before the dialog is shown;
    // isVisible() would be false either way.
    EXPECT_TRUE(dialog.PnlHead->isHidden());
    // The heading follows the destination's sheet kind: 細別 here, 材料 for the unit quantity sheet
    // above.
    EXPECT_EQ(Cell(dialog, 3, 1), QStringLiteral("複写先細別名[規格]"));
    QTimer::singleShot(0, &dialog, [&dialog] {
        ASSERT_TRUE(zqtest::WaitUntil([&] { return dialog.isVisible(); }));
        dialog.BtnOK->click();
    });
    ASSERT_EQ(dialog.ShowOver(nullptr), int(QDialog::Accepted));
    EXPECT_EQ(result.Items, std::vector<const TTrObj *>{sand});
    EXPECT_EQ(result.SketchFlags, 0);
}
