// The 数量集計表 of the sample's 側溝工 as a user opens it in the revised copy (第１回変更): seven
// general calculation sheets, every cell the sum of its sheet's calculation rows for the item and
// the previous revision's as second line, the lump sum counted once, the equal sheet names shown
// once within a page, and the landscape print of five sheets a page with the total on the last.
#include "../../output/Openpyxl.h"
#include "../../tablesheets/ui/SheetBookOutput.h"
#include "SampleSummaryFixture.h"
#include "Utf8Text.h"
#include "controls/VstNodes.h"
#include "database/DbTblTool.h"
#include "database/DesignTables.h"
#include "foundation/LibNumber.h"
#include "foundation/LibText.h"
#include "foundation/SheetKinds.h"
#include "foundation/ZQRegistry.h"
#include "mainwindow/VstDisp.h"
#include "output/XlsCtrl.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "summaries/ui/FrmSumG.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>
#include <map>

namespace {

using namespace zq;
using zqtest::U;
using namespace Qt::StringLiterals;

class SampleSumGTest : public SampleSummaryTest
{
protected:
    void SetUp() override
    {
        SampleSummaryTest::SetUp();
        if (HasFatalFailure())
            return;
        node = disp.FindNodeByTreeNo(16);
        tally = SheetOfKind(node, skQuantityTally);
        ASSERT_TRUE(tally);
    }
    std::unique_ptr<TFrmSumG> Open()
    {
        TSheetEditorContext context;
        context.Sheet = tally;
        context.EditorType = 517;
        context.Tree = &disp;
        context.TreeNode = node;
        auto form = std::make_unique<TFrmSumG>(db);
        form->SetupSheet(context);
        return form;
    }
    // The sums of the live, answered calculation rows of each sheet for each item, current and
    // previous: [sheet][tree number].
    std::map<qint32, std::map<qint32, std::pair<double, double>>> RowSums()
    {
        std::map<qint32, std::map<qint32, std::pair<double, double>>> sums;
        TDbTblTool tool(&db);
        tool.SetWorkNo(db.WorkId());
        TPooledTable<TTblCLW> rows(tool, std::nullopt, true);
        for (rows->First(); !rows->Eof(); rows->Next()) {
            rows->ReadRecord();
            if (rows->GetInteger(clwDELCOUNT) != 0 ||
                rows->GetString(clwCALCLISTANSWER).trimmed().isEmpty())
                continue;
            auto &cell = sums[rows->GetInteger(clwSUMLISTNO)][rows->GetInteger(clwCALCLISTORDER)];
            cell.first += double(rows->GetFloat(clwCALCLISTNUM1));
            cell.second += double(rows->GetFloat(clwZENKCALCLISTNUM1));
        }
        return sums;
    }
    static double Shown(TSheet &sheet, int col, int row, int index)
    {
        return double(StrToFloatSafe(
            RemoveChars(sheet.GetCell(col, row, 2)->DisplayText(index), QStringLiteral(","))));
    }

    TVstNode *node = nullptr;
    TLsObj *tally = nullptr;
};

TEST_P(SampleSumGTest, EveryCellIsTheSumOfItsSheetsRowsWithThePreviousRevisionBelow)
{
    std::unique_ptr<TFrmSumG> form = Open();
    const TSumGData &data = form->Data;
    ASSERT_EQ(data.Sheets.size(), 7u);
    ASSERT_EQ(data.Items.size(), 3u);
    const auto sums = RowSums();
    TSheet &sheet = *form->WorkGrid()->Sheet();
    const TSumGModel &m = form->Model;
    EXPECT_NE(m.SubtotalCol, m.TotalCol) << "seven sheets: the total stands apart";
    for (size_t i = 0; i < data.Items.size(); ++i) {
        const TSumGItem &item = data.Items[i];
        SCOPED_TRACE(item.Name.toStdString());
        const int row = TSumGModel::kHeadingRows + 1 + int(i);
        std::pair<double, double> total{};
        for (size_t s = 0; s < data.Sheets.size(); ++s) {
            const int col = TSumGModel::kFirstSheetCol + int(s);
            const auto sheetSums = sums.find(data.Sheets[s].SheetNo);
            std::pair<double, double> want{};
            if (sheetSums != sums.end())
                if (const auto at = sheetSums->second.find(item.TreeNo);
                    at != sheetSums->second.end())
                    want = at->second;
            if (item.LumpSum())
                want = {want.first != 0 ? 1 : 0, want.second != 0 ? 1 : 0};
            total.first += want.first;
            total.second += want.second;
            EXPECT_NEAR(Shown(sheet, col, row, 0), want.first, 1e-9) << s;
            EXPECT_NEAR(Shown(sheet, col, row, 1), want.second, 1e-9) << s;
        }
        if (item.LumpSum())
            total = {1, 1};
        EXPECT_NEAR(Shown(sheet, m.TotalCol, row, 0), total.first, 1e-9);
        EXPECT_NEAR(Shown(sheet, m.TotalCol, row, 1), total.second, 1e-9);
    }
    EXPECT_NEAR(Shown(sheet, m.TotalCol, 7, 0), 119.1, 1e-9) << "側溝";
    EXPECT_NEAR(Shown(sheet, m.TotalCol, 7, 1), 117.1, 1e-9);
    // 本線左側 twice and 本線右側 twice on page one; 取付道路 twice on page two.
    for (const auto &[col, right] : {std::pair{4, 5}, {6, 7}, {8, 8}, {9, 10}}) {
        TGridRect merged{};
        sheet.GetMergeRect(col, 1, merged);
        EXPECT_EQ(merged.Right, right) << col;
    }
}

TEST_P(SampleSumGTest, LandscapePrintHasFiveSheetsAPageAndTheTotalOnTheLast)
{
    std::unique_ptr<TFrmSumG> form = Open();
    TZQXlsCtrl ctrl(nullptr);
    const QStringList pages =
        zqtest::PrintedPdfPages(zqtest::WriteSheetBook(*form, ctrl, xbPrint, tally->LsNam));
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(U("本線左側")));
    EXPECT_TRUE(pages[0].contains(U("交差点部")));
    EXPECT_FALSE(pages[0].contains(U("取付道路")));
    EXPECT_TRUE(pages[1].contains(U("取付道路")));
    // The total of 側溝 and its previous revision's.
    EXPECT_FALSE(pages[0].contains(U("119.100")));
    EXPECT_TRUE(pages[1].contains(U("119.100"))) << pages[1].toStdString();
    EXPECT_TRUE(pages[1].contains(U("117.100"))) << pages[1].toStdString();
}

// The Excel book of the revised copy, recalculated by LibreOffice: each page's subtotal and the
// total of both lines are those the grid shows, the lump sum counted once.
TEST_P(SampleSumGTest, TheExcelBookRecalculatedGivesTheGridsSubtotalsAndTotals)
{
    std::unique_ptr<TFrmSumG> form = Open();
    QTemporaryDir dir;
    const QString file = dir.filePath(U("tally.xlsx"));
    {
        TZQXlsCtrl ctrl(nullptr);
        zqtest::WriteSheetBook(*form, ctrl, xbXlsx, file);
    }
    const QJsonObject read = zqtest::Python(QString::fromUtf8(zqtest::kOfficeRows) + uR"(
import json, sys
print(json.dumps({'office': office_rows(sys.argv[1])}))
)"_s,
                                            file);
    ASSERT_FALSE(read.contains(u"error"_s)) << read.value(u"error"_s).toString().toStdString();
    const QJsonArray office = read.value(u"office"_s).toArray();
    ASSERT_FALSE(office.isEmpty());
    // Each item's two lines, both pages side by side: the previous line, then the current.
    const auto lines = [&](const QString &name) {
        QStringList out;
        for (qsizetype r = 0; r + 1 < office.size(); ++r) {
            if (office[r].toArray()[0].toString().trimmed() != name)
                continue;
            for (const qsizetype line : {r, r + 1}) {
                QStringList cells;
                for (const QJsonValue &c : office[line].toArray())
                    cells << c.toString().trimmed();
                out << cells.join(u'|');
            }
            break;
        }
        return out;
    };
    const QStringList ditch = lines(U("側溝"));
    ASSERT_EQ(ditch.size(), 2);
    // Page one's five sheets, page two's two, then the total.
    for (const char *v : {"102.900", "14.200", "117.100"})
        EXPECT_TRUE(ditch[0].split(u'|').contains(U(v))) << v << " in " << ditch[0].toStdString();
    for (const char *v : {"103.400", "15.700", "119.100"})
        EXPECT_TRUE(ditch[1].split(u'|').contains(U(v))) << v << " in " << ditch[1].toStdString();
    const QStringList lump = lines(U("側溝撤去"));
    ASSERT_EQ(lump.size(), 2);
    for (const QString &line : lump)
        EXPECT_FALSE(line.split(u'|').contains(U("2"))) << line.toStdString();
}

// The sample's user exists in the embedded database only.
INSTANTIATE_TEST_SUITE_P(Db, SampleSumGTest, ::testing::Values(zqtest::DbBackend::SQLite),
                         zqtest::DbBackendName);

} // namespace
