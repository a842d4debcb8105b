// The sub-item copy dialog: rows matched in order, a choice made in the sheet, and the result.
#include "sheetgrid/ui/FrmCopyWizG.h"
#include "GuiWait.h"
#include "ZqTest.h"
#include "sheetgrid/ui/DesignSpred.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace zq;

namespace {

// Two copied items (型枠, 足場) and two destinations (型枠 picked up, 鉄筋 not).
struct CopyWizRun
{
    std::vector<std::unique_ptr<TTrObj>> owned;
    const TTrObj *Add(const char *name, bool picked)
    {
        auto item = NewTrObj(5);
        item->TrNam = QString::fromUtf8(name);
        item->TrISlt = picked ? 1 : 0;
        owned.push_back(std::move(item));
        return owned.back().get();
    }
    const TTrObj *s1 = Add("型枠", true);
    const TTrObj *s2 = Add("足場", true);
    const TTrObj *d1 = Add("型枠", true);
    const TTrObj *d2 = Add("鉄筋", false);
    std::vector<const TTrObj *> result;
    TFrmCopyWizG dialog;
    CopyWizRun() { dialog.Setup(nullptr, {s1, s2}, &result, {d1, d2}, nullptr); }
    // Runs the copy with 実　行.
    void Run()
    {
        QTimer::singleShot(0, &dialog, [this] {
            ASSERT_TRUE(zqtest::WaitUntil([&] { return dialog.isVisible(); }));
            dialog.BtnOK->click();
        });
        EXPECT_EQ(dialog.Execute(nullptr), int(QDialog::Accepted));
    }
};

TEST(FrmCopyWizG, RowsShowTheMatchAndOkGivesTheChosenItems)
{
    CopyWizRun run;
    TFrmCopyWizG &dialog = run.dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("複写する細別の選択"));
    TSheet *sheet = dialog.DesignBook->WorkGrid()->Sheet();
    ASSERT_EQ(sheet->GetRowCount(), 5); // header, two destinations, two added
    QString text;
    sheet->GetEditText(3, 1, text, true);
    EXPECT_EQ(text, QStringLiteral("複写先細別名[規格]"));
    sheet->GetEditText(1, 2, text, true);
    EXPECT_EQ(text, QStringLiteral("[  1] 型枠"));
    sheet->GetEditText(2, 4, text, true);
    EXPECT_EQ(text, QStringLiteral("追加"));
    QComboBox *drop = dialog.DesignBook->WorkGrid()->GetDropList();
    ASSERT_EQ(drop->count(), 3);
    EXPECT_EQ(drop->itemText(0), QStringLiteral("[複写なし]"));

    // Only the picked-up destinations: 鉄筋 goes.
    dialog.rdoSelectPart->click();
    EXPECT_EQ(sheet->GetRowCount(), 4);
    dialog.rdoSelectAll->click();
    EXPECT_EQ(sheet->GetRowCount(), 5);

    // The user takes 足場 for 鉄筋, then runs the copy.
    sheet->SetEntryText(1, 3, drop->itemText(2), true);
    run.Run();
    EXPECT_EQ(run.result, (std::vector<const TTrObj *>{run.s1, run.s2, nullptr, run.s2}));
}

// Showing only the picked-up destinations and then all again keeps what the user chose: for
// the row shown throughout and for the row hidden meanwhile.
TEST(FrmCopyWizG, ChoicesStayWhenTheViewChanges)
{
    CopyWizRun run;
    TFrmCopyWizG &dialog = run.dialog;
    TSheet *sheet = dialog.DesignBook->WorkGrid()->Sheet();
    QComboBox *drop = dialog.DesignBook->WorkGrid()->GetDropList();
    sheet->SetEntryText(1, 2, drop->itemText(0), true); // 型枠 takes nothing
    sheet->SetEntryText(1, 3, drop->itemText(2), true); // 鉄筋 takes 足場
    dialog.rdoSelectPart->click();
    ASSERT_EQ(sheet->GetRowCount(), 4);
    QString text;
    sheet->GetEditText(1, 2, text, true);
    EXPECT_EQ(text, drop->itemText(0));
    dialog.rdoSelectAll->click();
    ASSERT_EQ(sheet->GetRowCount(), 5);
    sheet->GetEditText(1, 3, text, true);
    EXPECT_EQ(text, drop->itemText(2));
    run.Run();
    EXPECT_EQ(run.result, (std::vector<const TTrObj *>{nullptr, run.s2, nullptr, run.s2}));
}

} // namespace
