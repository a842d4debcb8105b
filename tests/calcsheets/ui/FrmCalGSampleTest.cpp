// The sample design's general calculation sheets as a new user opens them: the quantities of
// their items and of the 調書タイプ's statement are the ones worked out by hand, and a
// recalculation run stores exactly those numbers.
#include "../../mainwindow/ui/SampleWorkFixture.h"
#include "CalGHiddenRun.h"
#include "Openpyxl.h"
#include "PrintRunFixture.h"

#include "calcsheets/CoverTitle.h"
#include "calcsheets/ui/FrmCalG.h"
#include "database/DbTblTool.h"
#include "database/DesignTables.h"
#include "formula/rules/FormulaServices.h"
#include "foundation/LibNumber.h"
#include "foundation/SheetKinds.h"
#include "foundation/ZQRegistry.h"
#include "mainwindow/SheetDispatch.h"
#include "output/PdfBook.h"
#include "output/XlsCtrl.h"
#include "output/workbook/XlsPrnBook.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/Sheet.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace {

using namespace zq;
using namespace zq::calcsheets;
using namespace Qt::StringLiterals;

class FrmCalGSampleTest : public SampleWorkTest
{
protected:
    void SetUp() override
    {
        SampleWorkTest::SetUp();
        db.FormulaServices = std::make_unique<TFormulaServices>();
        ASSERT_TRUE(db.Login());
    }
    // CALCLISTNUM1 and CALCLISTNUM2 of the sheet's item rows, in order.
    QStringList Numbers(qint32 sheetNo)
    {
        TDbTblTool tool(&db);
        tool.SetWorkNo(db.WorkId());
        TPooledTable<TTblCLW> calc(tool, std::nullopt, true);
        calc->SelectIndex(1);
        calc->SetRange({sheetNo}, {sheetNo});
        QStringList out;
        for (calc->First(); !calc->Eof(); calc->Next()) {
            calc->ReadRecord();
            out << FloatToPlainStr(calc->GetFloat(clwCALCLISTNUM1)) + u'/' +
                       FloatToPlainStr(calc->GetFloat(clwCALCLISTNUM2));
        }
        calc->CancelRange();
        return out;
    }
    // KONKCALCNUM of 掘削(土砂) and 掘削(軟岩), the 細別 of 掘削工.
    QStringList ExcavationQuantities()
    {
        TTblTRW t(&db);
        t.DeclareWork(db.WorkId());
        t.Open();
        t.SelectIndex(0);
        QStringList out;
        for (const qint32 no : {5, 6})
            if (t.FindKey({no})) {
                t.ReadRecord();
                out << FloatToPlainStr(t.GetFloat(trwKONKCALCNUM));
            }
        t.Close();
        return out;
    }
    // The 掘削工 sheet (5) stored by a hidden run: its rows give Quantities, and the 細別, which
    // no 数量集計表 rolls up, hold the same before and after.
    void ExpectExcavationSheetGives(const QStringList &quantities)
    {
        EXPECT_EQ(ExcavationQuantities(), quantities);
        TLsObj ls;
        ls.LsNo = 5;
        ls.LsTyp = skGeneralCalc;
        ls.LsNam = u"一般計算書"_s;
        std::unique_ptr<ISheetEditor> run = zqtest::HiddenCalGRun(db, ls);
        ASSERT_TRUE(run);
        run->SaveData();
        QStringList rows;
        for (const QString &q : quantities)
            rows << q + u'/' + q;
        EXPECT_EQ(Numbers(5), rows);
        EXPECT_EQ(ExcavationQuantities(), quantities);
    }
    TDbZQ db;
};

class FrmCalGRevisedSampleTest : public FrmCalGSampleTest
{
protected:
    FrmCalGRevisedSampleTest() { DesignCode = u"SAMPLE0000002"_s; }
};

// The sample's 掘削工 一般計算書 works out the quantities its 細別 hold, the ones the input
// support list, the summaries and the transfer show: in the design as shipped and in its copy
// of the first change.
TEST_P(FrmCalGSampleTest, TheExcavationSheetGivesTheQuantitiesItsItemsHold)
{
    ExpectExcavationSheetGives({u"1200"_s, u"300"_s});
}

TEST_P(FrmCalGRevisedSampleTest, TheExcavationSheetGivesTheQuantitiesItsItemsHold)
{
    ExpectExcavationSheetGives({u"1250"_s, u"300.4"_s});
}

// 共通計算頁 of 掘削工: 延長 120, 断面積 2.5 × 4.0 = 10; 掘削(土砂) 120 × 10 = 1200, 掘削(軟岩)
// 120 × 2.0 × 1.25 = 300, the quantities the 細別 hold and keep. 盛土工 (調書タイプ): 延長 115,
// 路体盛土 115 × 8.5 = 977.5, 路床盛土 115 × 3.2 × 0.5 = 184; the stations add up to 40 + 45 + 30 =
// 115 m, so per 100 m the statement gives 977.5 × 1.15 = 1124.125 and 184 × 1.15 = 211.6.
TEST_P(FrmCalGSampleTest, SampleSheetsShowTheQuantitiesWorkedOutByHand)
{
    struct Case
    {
        qint32 Sheet, Kind;
        QStringList Shown, Statement, Stored;
    };
    const Case cases[] = {
        {5, skGeneralCalc, {u"1,200.000"_s, u"300.000"_s}, {}, {u"1200/1200"_s, u"300/300"_s}},
        {17,
         skGeneralCalc | 0x100,
         {u"977.500"_s, u"184.000"_s},
         {u"1,124.125"_s, u"211.600"_s},
         {u"1124.125/977.5"_s, u"211.6/184"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Sheet);
        TLsObj ls;
        ls.LsNo = c.Sheet;
        ls.LsTyp = c.Kind;
        ls.LsNam = u"一般計算書"_s;
        {
            TFrmCalG form(&db);
            form.SetupSheet(&ls);
            form.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
            QStringList shown;
            for (TSbtItem *item : form.Model.Items) {
                form.LvlItem->SetFocused(item->Node);
                form.LvlItemChange(item->Node);
                shown << form.EdtValue->text();
            }
            EXPECT_EQ(shown, c.Shown);
            if (TSheet *statement = form.StatementSheet()) {
                EXPECT_EQ(form.EdtCyosSury->text(), u"115.000"_s);
                // The statement's units come from the names master.
                EXPECT_GE(form.CmbCyosTani->findText(u"m3"_s), 0);
                QStringList column;
                for (int r = statement->FirstDataRow(); r <= statement->GetRowCount(); ++r)
                    column << statement->GetCell(4, r, 2)->DisplayText(0).trimmed();
                EXPECT_EQ(column, c.Statement);
            }
            EXPECT_FALSE(form.IsModified());
        }
        std::unique_ptr<ISheetEditor> run = zqtest::HiddenCalGRun(db, ls);
        run->SaveData();
        EXPECT_EQ(Numbers(c.Sheet), c.Stored);
    }
}

namespace {

// The sheet written into a book of Flag (xbPrint, xbXlsx) under the book name Name, as the
// output commands write it; the export entry.
TAXType &WriteSheet(TFrmCalG &form, TZQXlsCtrl &ctrl, int flag, const QString &name)
{
    TXlsBook &book = *ctrl.BookOfFlag(flag);
    EXPECT_GE(book.CreateBook(name, flag == xbPrint ? 0 : 2007, 0), 0);
    TAXType &entry = *ctrl.Entries().GetItem(ctrl.Entries().AddItem());
    entry.Kind = form.FLsData.LsTyp;
    entry.Header = &form.FLsData;
    entry.BookName = name;
    entry.SheetName = u"盛土工"_s;
    book.OpenBook(name, name);
    book.SelectBook(name);
    book.SetWriteSuppressed(false);
    form.FXlsCtrl = &ctrl;
    form.OutputSheet(book, entry);
    form.FXlsCtrl = nullptr;
    if (flag != xbPrint)
        book.CloseBook(name, true);
    return entry;
}

} // namespace

// The 調書タイプ of 盛土工 printed as its preview prints it, into a PDF: the divider (the option
// on), the common page, the calculation statement and the quantity statement each on pages of
// their own under their heads, then the 細別 items under the sheet's head. Its .xlsx book holds
// the same sheets with the quantities of the heads as numbers formatted with their units.
// With linked books the calculation statement registers its quantity and, one row below, its
// basis under the sheet's number, on its own sheet; nothing is registered without links.
TEST_P(FrmCalGSampleTest, TheStatementRegistersItsQuantityAndBasisForLinkedBooks)
{
    TLsObj ls;
    ls.LsNo = 17;
    ls.LsTyp = skGeneralCalc | 0x100;
    ls.LsNam = u"一般計算書"_s;
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked);
        TFrmCalG form(&db);
        form.SetupSheet(&ls);
        TZQXlsCtrl ctrl(nullptr);
        ctrl.Link().Active = linked;
        WriteSheet(form, ctrl, xbPrint, u"book"_s);
        TXlsLink &link = ctrl.Link();
        link.Active = true;
        const auto where = [&](const QString &name) {
            return XlsLinkFormula(link, FormatLinkGet(link, name, 17, -1, 0, 0, 0), u"other"_s,
                                  u"x"_s, 1, 1);
        };
        const QString quantity = where(u"CalCGL"_s), basis = where(u"CalCGC"_s);
        if (!linked) {
            EXPECT_TRUE(quantity.isEmpty() && basis.isEmpty());
            continue;
        }
        static const QRegularExpression cell(u"^'\\[book\\](.+)'!([A-Z]+)(\\d+)$"_s);
        const QRegularExpressionMatch q = cell.match(quantity), b = cell.match(basis);
        ASSERT_TRUE(q.hasMatch() && b.hasMatch())
            << quantity.toStdString() << " " << basis.toStdString();
        EXPECT_EQ(q.captured(1), b.captured(1));
        EXPECT_NE(q.captured(1), u"一般計算書"_s) << "the statement's own sheet";
        EXPECT_EQ(q.captured(2), b.captured(2));
        EXPECT_EQ(q.captured(3).toInt() + 1, b.captured(3).toInt());
    }
}

TEST_P(FrmCalGSampleTest, TheSampleStatementSheetPrintsItsPagesEachUnderItsHead)
{
    const bool cover = GlobalSettings.MTC_PrintHCvr_CGG;
    const auto restore = qScopeGuard([cover] { GlobalSettings.MTC_PrintHCvr_CGG = cover; });
    GlobalSettings.MTC_PrintHCvr_CGG = true;
    TLsObj ls;
    ls.LsNo = 17;
    ls.LsTyp = skGeneralCalc | 0x100;
    ls.LsNam = u"一般計算書"_s;
    TFrmCalG form(&db);
    form.SetupSheet(&ls);
    // A divider changed since its grid's timer last ran prints the cells that fit it now.
    TSheet &divider = *form.DividerSheet();
    divider.GetColRecord(divider.GetFixedCols() + 1, 1)->Size = 60;
    const TGridRect stale{1, 1, 30, 3};
    divider.PrintArea = stale;
    TZQXlsCtrl ctrl(nullptr);
    EXPECT_EQ(WriteSheet(form, ctrl, xbPrint, u"book"_s).Active, 1);
    const TGridRect fitted = divider.PrintArea;
    ArrangeCoverPrintArea(divider, GlobalSettings);
    EXPECT_EQ(divider.PrintArea, fitted);
    EXPECT_NE(fitted, stale);
    EXPECT_EQ(ctrl.PrnBook().BookAt(0)->GridBook->GetSheet(0)->PrintArea, fitted);
    QTemporaryDir dir;
    TPdfBookJob job;
    job.FileName = dir.filePath(u"book.pdf"_s);
    job.FormFolder = QStringLiteral(ZQ_SOURCE_DIR "/data/forms");
    ASSERT_EQ(WritePdfBook(ctrl.PrnBook(), job), 0);
    const QStringList pages = zqtest::PdfPageTexts(job.FileName);
    ASSERT_GE(pages.size(), 5);
    auto squeezed = [](QString text) { return text.remove(u' ').remove(u'　'); };
    // The divider: its title, no page head.
    EXPECT_FALSE(pages[0].contains(u"区"_s)) << pages[0].toStdString();
    // The common page under the common head, with its formulas.
    EXPECT_TRUE(pages[1].contains(SheetCaption(skCommonCalcPage, nullptr)))
        << pages[1].toStdString();
    EXPECT_TRUE(pages[1].contains(u"115 = 延長"_s)) << pages[1].toStdString();
    EXPECT_FALSE(pages[1].contains(u"路体盛土"_s)) << "no name line of the first item";
    // The calculation statement: its caption, 区分, the basis and the statement quantity.
    const QString statement = squeezed(pages[2]);
    EXPECT_TRUE(statement.contains(u"分："_s)) << pages[2].toStdString();
    EXPECT_TRUE(statement.contains(u"100.000m当り"_s)) << pages[2].toStdString();
    EXPECT_TRUE(statement.contains(u"115.000m"_s)) << pages[2].toStdString();
    EXPECT_TRUE(statement.contains(u"1,124.125"_s)) << pages[2].toStdString();
    // The quantity statement: its caption and its stations' total.
    const QString quantities = squeezed(pages[3]);
    EXPECT_TRUE(quantities.startsWith(u"数量調書"_s)) << pages[3].toStdString();
    EXPECT_TRUE(quantities.contains(u"115.000"_s)) << pages[3].toStdString();
    // Every item page has the sheet's head once, closed by the statements' basis; the items'
    // names stand above their 規格.
    for (qsizetype p = 4; p < pages.size(); ++p) {
        EXPECT_EQ(pages[p].count(u"別："_s), 1) << pages[p].toStdString();
        EXPECT_TRUE(squeezed(pages[p]).contains(u"100.000m当り"_s)) << pages[p].toStdString();
        EXPECT_FALSE(pages[p].contains(u"／敷均し"_s)) << pages[p].toStdString();
    }
    EXPECT_TRUE(squeezed(pages.join(QString())).contains(u"977.500"_s));

    TZQXlsCtrl excel(nullptr);
    const QString file = dir.filePath(u"盛土工.xlsx"_s);
    WriteSheet(form, excel, xbXlsx, file);
    const QJsonObject read = zqtest::Python(uR"py(
import json, re, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
cells = []
for ws in wb.worksheets:
    for row in ws.iter_rows(max_row=6):
        for c in row:
            if isinstance(c.value, (int, float)):
                cells.append("%s!%s=%s %s" % (ws.title, c.coordinate, c.value, c.number_format))
# The calculated quantities' formulas, computed from the cells they name.
from decimal import Decimal, ROUND_HALF_UP
def ROUND(x, d):
    return Decimal(str(x)).quantize(Decimal(1).scaleb(-d), rounding=ROUND_HALF_UP)
ws = wb.worksheets[2]
computed = []
for row in ws.iter_rows():
    for c in row:
        if isinstance(c.value, str) and c.value.startswith("=ROUND("):
            expr = re.sub(r"\$?([A-Z]+)\$?(\d+)",
                          lambda m: repr(ws[m.group(1) + m.group(2)].value), c.value[1:])
            computed.append("%s %s" % (c.value, "{:,.3f}".format(eval(expr))))
print(json.dumps({"sheets": wb.sheetnames, "cells": cells, "computed": computed}))
)py"_s,
                                            file);
    ASSERT_FALSE(read.contains(u"error"_s)) << read[u"error"_s].toString().toStdString();
    EXPECT_EQ(read[u"sheets"_s].toArray().size(), 5);
    EXPECT_EQ(read[u"sheets"_s].toArray()[2].toString(), u"盛土工^2"_s);
    const QStringList cells = read[u"cells"_s].toVariant().toStringList();
    // The statement's quantity four rows above its first body row, the basis under 単位数量 in
    // the row right above it: the calculated quantities' formulas read both.
    EXPECT_TRUE(cells.contains(u"盛土工^2!E4=115 #,##0.000\"m \""_s))
        << cells.join(u' ').toStdString();
    const QStringList computed = read[u"computed"_s].toVariant().toStringList();
    // Each item's value stands on the lower of its two lines, under the previous issue's.
    EXPECT_EQ(computed, (QStringList{u"=ROUND(C9*E$4/C$7,3) 1,124.125"_s,
                                     u"=ROUND(C11*E$4/C$7,3) 211.600"_s}))
        << computed.join(u' ').toStdString();
    EXPECT_TRUE(cells.contains(u"盛土工^4!C4=100 #,##0.000\"m当り\""_s))
        << cells.join(u' ').toStdString();
}

// "共通計算頁をＡ４様式で出力する" prints the common page wide, as the common sheet prints: its
// formulas from the first column, no column heading; the items keep their columns.
TEST_P(FrmCalGSampleTest, TheCommonPageOptionPrintsTheCommonPageWide)
{
    const TZQRegistry kept = GlobalSettings;
    const auto restore = qScopeGuard([kept] { GlobalSettings = kept; });
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide);
        GlobalSettings.BasicCalCGCommonA4Style = wide;
        TLsObj ls;
        ls.LsNo = 5;
        ls.LsTyp = skGeneralCalc;
        ls.LsNam = u"一般計算書"_s;
        TFrmCalG form(&db);
        form.SetupSheet(&ls);
        TZQXlsCtrl ctrl(nullptr);
        WriteSheet(form, ctrl, xbPrint, u"book"_s);
        // The common page and the items' page stand on one sheet.
        TSheet &out = *ctrl.PrnBook().BookAt(0)->GridBook->GetSheet(0);
        auto column = [&](int col) {
            QStringList texts;
            for (int r = 1; r <= out.GetRowCount(); ++r)
                texts << out.GetCell(col, r, 2)->ValueText(0);
            return texts;
        };
        EXPECT_EQ(column(1).contains(u"120 = 延長"_s), wide);
        EXPECT_EQ(column(2).contains(u"120 = 延長"_s), !wide);
        EXPECT_TRUE(column(2).contains(u"120 * 10.000 = 1200.000"_s))
            << column(2).join(u'|').toStdString();
        EXPECT_EQ(column(1).count(u"細別／規格"_s), wide ? 1 : 2);
    }
}

// The sample database is the embedded one a first start makes.
INSTANTIATE_TEST_SUITE_P(Db, FrmCalGSampleTest, ::testing::Values(zqtest::DbBackend::SQLite),
                         zqtest::DbBackendName);
INSTANTIATE_TEST_SUITE_P(Db, FrmCalGRevisedSampleTest, ::testing::Values(zqtest::DbBackend::SQLite),
                         zqtest::DbBackendName);

} // namespace
