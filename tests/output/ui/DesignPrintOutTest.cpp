// A sheet editor of the base form with its print-out, driven from its menu: the preview shows the
// sheet's pages, printing writes them to the built-in PDF printer with the page subtotals and the
// total of the rows, the page count of a page-count run equals the printed pages, and Excel出力
// writes the book the user chose, reporting a book that cannot be saved.
#include "output/ui/DesignPrintOut.h"
#include "../SheetFixture.h"
#include "FileDialogAnswer.h"
#include "OutputUiFixture.h"
#include "controls/ui/FrmProgress.h"
#include "controls/ui/VistaDialog.h"
#include "foundation/CommandGuard.h"
#include "output/ui/FrmPrn.h"
#include "output/ui/PrnDialog.h"
#include "sheetgrid/ImportFile.h"
#include "sheetgrid/Sheet.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"
#include "sheetgrid/ui/FrmDesign.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QPushButton>
#include <QTimer>

using namespace zq;
using namespace zqtest;

namespace {

enum { cName = 1, cQty, cDouble, cCols = cDouble };

// An editor of one sheet: a heading row, body rows of a name, a quantity and its double by
// formula, three rows a page, and a foot of 小計 and 合計 over both number columns.
class TFrmFixtureSheet : public TFrmDesign
{
public:
    explicit TFrmFixtureSheet(int rows)
        : m_printOut(this)
    {
        FPrintOut = &m_printOut;
        TFrmDesign::Setup(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        DesignBook->Clear();
        DesignBook->NewSheet(QStringLiteral("土工"), 0, cCols, 3, 0, 1, 1, 1);
        TSheet *body = WorkGrid()->Sheet();
        TSheet *foot = FootGrid()->Sheet();
        body->SetRowCount(1 + rows + 1);
        for (int c = cQty; c <= cDouble; ++c)
            RoundToHundredths(body->GetColRecord(c, 1)->DefCell.get());
        body->GetColRecord(cName, 1)->DefCell->DataType = CellCode::DtText;
        const char *heads[] = {"名称", "数量", "倍数量"};
        for (int c = 1; c <= cCols; ++c) {
            body->CellForWrite(c, 1)->DataType = CellCode::DtText;
            body->SetEntryText(c, 1, U(heads[c - 1]), true);
        }
        for (int i = 1; i <= rows; ++i) {
            body->SetEntryText(cName, 1 + i, U("掘削") + QString::number(i), true);
            body->SetEntryText(cQty, 1 + i, QString::number(i + 0.5), false);
            body->SetEntryText(cDouble, 1 + i, QStringLiteral("=B%1*2").arg(1 + i), false);
        }
        foot->SetEntryText(cName, 1, U("小計"), true);
        foot->SetEntryText(cName, 2, U("合計"), true);
        ColumnTotals(foot, 2, cQty, cDouble);
        FLsData.LsNo = 7;
        FLsData.LsTyp = 0x110000;
        FLsData.LsNam = U("土工数量計算書");
        DesignBook->UpdateGrids(7);
        CommandGuard().Clear();
    }
    int PageCount() const { return FPageCount; }

private:
    TDesignPrintOut m_printOut;
};

class DesignPrintOutTest : public OutputUiTest
{
protected:
    void SetUp() override
    {
        OutputUiTest::SetUp();
        printers->Names.clear();
        printers->Default.clear();
    }
    void Trigger(QAction *action)
    {
        CommandGuard().Clear();
        action->trigger();
    }
};

} // namespace

TEST_F(DesignPrintOutTest, PreviewPrintAndPageCountShowTheSamePagesWithTheirSums)
{
    MessageScript messages;
    TFrmFixtureSheet editor(7);
    ASSERT_TRUE(editor.FootGrid()->isVisibleTo(editor.DesignBook));

    int previewPages = -1;
    AnswerModal<TFrmPrn>([&](TFrmPrn &preview) {
        previewPages = preview.PageCount();
        preview.close();
    });
    Trigger(editor.MIView);
    EXPECT_EQ(previewPages, 3);
    EXPECT_TRUE(editor.isEnabled());
    EXPECT_EQ(editor.FXlsCtrl, nullptr);

    const QString pdf = dir.filePath(U("土工.pdf"));
    AnswerModal<TPrnDialog>([](TPrnDialog &d) { QTest::mouseClick(d.BtnOK, Qt::LeftButton); });
    AnswerFile(pdf);
    Trigger(editor.MIPrint);
    EXPECT_TRUE(messages->shown.empty()) << messages->shown.front().text.toStdString();
    EXPECT_TRUE(editor.isEnabled());
    const QStringList pages = PdfPageTexts(pdf);
    ASSERT_EQ(pages.size(), 3);
    // Rows 1.5 to 7.5, three a page: the page subtotals and, on the last page, the total.
    const char *sums[][2] = {{"7.50", "15.00"}, {"16.50", "33.00"}, {"7.50", "15.00"}};
    for (int p = 0; p < 3; ++p) {
        EXPECT_TRUE(pages[p].contains(U("名称"))) << p;
        EXPECT_TRUE(pages[p].contains(U("小計"))) << p;
        for (const char *sum : sums[p])
            EXPECT_TRUE(pages[p].contains(QString::fromLatin1(sum))) << p << " " << sum;
    }
    EXPECT_TRUE(pages[2].contains(U("合計")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("31.50")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("63.00")));
    EXPECT_FALSE(pages[0].contains(U("合計")));

    editor.OutputBatchExcel(true, kPageCountRunKind);
    EXPECT_EQ(editor.PageCount(), pages.size());
    EXPECT_EQ(editor.FXlsCtrl, nullptr);
}

TEST_F(DesignPrintOutTest, PrintingAbortedWhileTheSheetIsWrittenPrintsNoPartOfIt)
{
    MessageScript messages;
    messages->answers.push_back(MsgAnswer::Yes); // 処理を中断しますか？
    TFrmFixtureSheet editor(60);
    const QString pdf = dir.filePath(U("中断 印刷.pdf"));
    // The user presses 中止 as soon as the progress window shows; a file dialog, should one
    // come, is answered with the PDF file.
    bool aborted = false, fileAsked = false;
    QTimer user;
    user.setInterval(0);
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (auto *files = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
            fileAsked = true;
            ChooseFile(files, pdf);
            static_cast<QDialog *>(files)->accept();
            return;
        }
        if (aborted)
            return;
        for (QWidget *w : QApplication::allWidgets())
            if (w->objectName() == QLatin1String("BtnAbort") && w->isVisible() && w->isEnabled() &&
                qobject_cast<TFrmProgress *>(w->window())) {
                aborted = true;
                QTest::mouseClick(static_cast<QPushButton *>(w), Qt::LeftButton);
                return;
            }
    });
    user.start();
    AnswerModal<TPrnDialog>([](TPrnDialog &d) { QTest::mouseClick(d.BtnOK, Qt::LeftButton); });
    Trigger(editor.MIPrint);
    user.stop();
    ASSERT_TRUE(aborted);
    ASSERT_FALSE(messages->shown.empty());
    EXPECT_EQ(messages->shown.front().text, U("処理を中断しますか？"));
    EXPECT_FALSE(fileAsked);
    EXPECT_FALSE(QFileInfo::exists(pdf));
    EXPECT_TRUE(editor.isEnabled());
    EXPECT_EQ(editor.FXlsCtrl, nullptr);
}

TEST_F(DesignPrintOutTest, ExcelOutputWritesTheChosenBookAndTellsWhenItCannotBeSaved)
{
    MessageScript messages;
    TFrmFixtureSheet editor(4);

    // A name without the type's extension gets it.
    const QString book = dir.filePath(U("土工"));
    AnswerFile(book);
    Trigger(editor.MIExcel);
    ASSERT_TRUE(messages->shown.empty()) << messages->shown.front().text.toStdString();
    EXPECT_TRUE(editor.isEnabled());
    // The second time the person picks the .xls type.
    AnswerModal<QFileDialog>([&](QFileDialog &dialog) {
        auto *types = dialog.findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(types, nullptr);
        types->setCurrentIndex(1);
        Q_EMIT types->activated(1);
        Q_EMIT types->textActivated(types->currentText());
        ChooseFile(&dialog, book);
        static_cast<QDialog &>(dialog).accept();
    });
    Trigger(editor.MIExcel);
    ASSERT_TRUE(messages->shown.empty()) << messages->shown.front().text.toStdString();
    for (const char *type : {".xlsx", ".xls"}) {
        const QString written = book + QLatin1String(type);
        ASSERT_TRUE(QFile::exists(written)) << type;
        const TImportTable table = ReadBookSheet(written, 0);
        QStringList names;
        for (const QStringList &row : table.Rows)
            names << row.value(cName - 1);
        EXPECT_TRUE(names.contains(U("掘削4"))) << type;
        EXPECT_TRUE(names.contains(U("合計"))) << type;
    }

    // A folder that went away between the choice and the save: the book is not written and
    // the user reads why.
    QDir gone(dir.filePath(QStringLiteral("gone")));
    ASSERT_TRUE(gone.mkpath(QStringLiteral(".")));
    const QString lost = gone.filePath(U("土工.xlsx"));
    AnswerModal<QFileDialog>([&](QFileDialog &dialog) {
        ChooseFile(&dialog, lost);
        gone.removeRecursively();
        static_cast<QDialog &>(dialog).accept();
    });
    Trigger(editor.MIExcel);
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_TRUE(messages->shown[0].text.contains(U("土工.xlsx")))
        << messages->shown[0].text.toStdString();
    EXPECT_FALSE(QFile::exists(lost));
    EXPECT_TRUE(editor.isEnabled());
}

TEST_F(DesignPrintOutTest, TheExcelDialogsOfferTheTableAndReadTheChosenTypeBack)
{
    TVistaSaveDialog dialog(nullptr);
    SetupExcelDialog(&dialog, ExcelCodes({0}), QString(), 1);
    EXPECT_EQ(dialog.FilterIndex, 2);
    EXPECT_EQ(dialog.DefaultExt, QStringLiteral("xls"));
    dialog.FileName = dir.filePath(QStringLiteral("book"));
    // The person switches to the first file type.
    QStringList offered;
    AnswerModal<QFileDialog>([&](QFileDialog &shown) {
        offered = shown.nameFilters();
        shown.selectNameFilter(offered.value(0));
        ChooseFile(&shown, dialog.FileName);
        static_cast<QDialog &>(shown).accept();
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(offered.size(), 2);
    EXPECT_EQ(&ExcelFilterOfDialog(&dialog), &ExcelFilterTable()[3]);
    SetupExcelDialog(nullptr, ExcelCodes({0}), QString(), 0); // nothing to set up

    // Without a program for .xlsx books the user reads what is missing.
    QTemporaryDir none;
    const QByteArray saved = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_DIRS", QFile::encodeName(none.path()));
    MessageScript messages;
    EXPECT_EQ(CheckExcelShown(), 0);
    qputenv("XDG_DATA_DIRS", saved);
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_EQ(messages->shown[0].kind, MsgKind::Warning);
    EXPECT_EQ(messages->shown[0].text, QString::fromUtf16(kExcelMissing));
}
