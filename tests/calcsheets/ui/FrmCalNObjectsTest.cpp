// The row objects of the formula sheet as a user adds them: page breaks, empty lines, drawings
// from files and from the standard figures, embedded sheets through their settings and their
// editors, and deleting a drawing with its undo.
#include "GuiWait.h"
#include "Openpyxl.h"
#include "TestCalForm.h"
#include "ZqTest.h"
#include "calcsheets/CalcItem.h"
#include "calcsheets/ui/CalcSheetServices.h"
#include "calcsheets/ui/FigrStyle.h"
#include "calcsheets/ui/FrmCalN.h"
#include "calcsheets/ui/FrmInsertObject.h"
#include "calcsheets/ui/FrmOLEView.h"
#include "calcsheets/ui/ObjFrame.h"
#include "controls/ui/OLEContainerEx.h"
#include "foundation/LibText.h"
#include "foundation/SheetKinds.h"
#include "foundation/ZQRegistry.h"
#include "output/XlsObject.h"
#include "output/ui/FrmLnkXlsCell.h"
#include "output/ui/FrmLnkXlsLst.h"
#include "sheetgrid/ui/DesignCommandServices.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <gtest/gtest.h>

using namespace zq;
using namespace zq::calcsheets;
using namespace Qt::StringLiterals;

namespace {

// The settings dialog as a user answers it.
class TScriptedSettings : public ISheetSettingsDialog
{
public:
    explicit TScriptedSettings(int answer)
        : m_answer(answer)
    {
    }
    void Setup(TVstView *, TVstNode *, TTrObj *, const TLsObj *, TLsObj &sheet, TCalcItem *,
               int mode) override
    {
        m_sheet = &sheet;
        Modes.push_back(mode);
    }
    int ShowModal(QWidget *) override
    {
        if (m_answer == 1)
            m_sheet->LsNam = u"平均断面1"_s;
        return m_answer;
    }
    bool StandardDrawingChosen() const override { return false; }
    static inline std::vector<int> Modes;

private:
    int m_answer;
    TLsObj *m_sheet = nullptr;
};

// An embedded sheet's editor that gives its sheet a link when shown.
class TFakeTable : public IEmbeddedSheetEditor
{
public:
    explicit TFakeTable(TCalcItem &item)
        : m_item(item)
    {
    }
    int ShowModal(QWidget *) override
    {
        m_item.Links.AddLink(1, u"A1"_s, nullptr, u"12.5"_s);
        ++Shown;
        return 1;
    }
    bool Modified() const override { return true; }
    void SaveData() override { ++Stored; }
    static inline int Shown = 0, Stored = 0;

private:
    TCalcItem &m_item;
};

constexpr int kSectionTable = 0x441000; // 平均断面体積計算表

struct FrmCalNObjects : ::testing::Test
{
    TZQRegistry kept = GlobalSettings;
    zqtest::MessageScript messages;
    QTemporaryDir dir;
    QString picture;
    std::unique_ptr<zqtest::TFrmTestCal> form;
    void SetUp() override
    {
        ApplyBuiltInDefaults(GlobalSettings, {});
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(Qt::darkRed);
        picture = dir.filePath(u"横断図.bmp"_s);
        ASSERT_TRUE(image.save(picture));
        form = std::make_unique<zqtest::TFrmTestCal>();
        form->ChooseObjectFile = [this](QWidget *) { return Chosen; };
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        ASSERT_TRUE(zqtest::WaitUntil([&] { return form->CurrentItem() != nullptr; }));
        ASSERT_TRUE(zqtest::WaitUntil([&] { return !form->RPCalcTimer.isActive(); }));
        form->Select(0);
        Focus(Editor());
    }
    void TearDown() override
    {
        form.reset();
        GlobalSettings = kept;
        DesignCommandServices().SheetSettings = nullptr;
        CalcSheetServices() = TCalcSheetServices();
    }
    TRichEditZQ *Editor() { return form->EditorOf(form->CurrentItem()); }
    void Focus(QWidget *w)
    {
        w->setFocus();
        ASSERT_TRUE(zqtest::WaitUntil([&] { return w->hasFocus(); }));
    }
    // The kinds of the current item's rows, as the last evaluation read them.
    std::vector<int> Kinds()
    {
        std::vector<int> kinds;
        for (const auto &row : form->CurrentItem()->Rows)
            kinds.push_back(row->Kind);
        return kinds;
    }
    TObjItem *LastObject(int kind)
    {
        TObjItem *found = nullptr;
        for (const auto &row : form->CurrentItem()->Rows)
            if (row->Kind == kind)
                found = row->Object;
        return found;
    }
    int FigureTreeItems()
    {
        int n = 0;
        form->LstFigObj->IterateSubtree(
            nullptr, false, [&](TVstNode &node, bool &) { n += node.GetLevel() == 0 ? 1 : 0; });
        return n;
    }
    QString Chosen;
};

} // namespace

TEST_F(FrmCalNObjects, PageBreakEmptyLineAndAPictureFromAFile)
{
    QTextCursor end = Editor()->textCursor();
    end.movePosition(QTextCursor::End);
    Editor()->setTextCursor(end);
    form->MIPgBrkAdd->trigger();
    EXPECT_EQ(Kinds(), (std::vector<int>{rkFormula, rkPageBreak}));
    EXPECT_TRUE(form->IsModified());
    // The empty line goes above the caret's line; the caret stays at its start.
    QTextCursor c = Editor()->textCursor();
    c.setPosition(0);
    Editor()->setTextCursor(c);
    const QString before = Editor()->toPlainText();
    form->MILineAdd->trigger();
    EXPECT_EQ(Editor()->toPlainText(), u"\n"_s + before);
    EXPECT_EQ(Editor()->textCursor().blockNumber(), 1);

    // A cancelled object dialog leaves the text as it was.
    const QString text = Editor()->toPlainText();
    Chosen.clear();
    form->MIFigrAdd->trigger();
    EXPECT_EQ(Editor()->toPlainText(), text);
    Chosen = picture;
    form->MIFigrAdd->trigger();
    TObjItem *drawing = LastObject(rkDrawingPart);
    ASSERT_NE(drawing, nullptr) << "the default figure kind is 参照図";
    ASSERT_NE(drawing->Figure, nullptr);
    EXPECT_EQ(FrameOf(drawing)->Container->GetContentKind(), 2);
    EXPECT_EQ(FrameOf(drawing)->CaptionLabel->text(), u" 参照図(部分)　"_s);
    // The figure tree lists the item with its drawing.
    EXPECT_EQ(FigureTreeItems(), 1);
}

// The caret panel follows the caret that an object command moved: the empty line pushes the
// caret's line down, a page break puts the caret after its place.
TEST_F(FrmCalNObjects, TheCaretPanelFollowsTheCaretAfterAnObjectCommand)
{
    const auto shown = [&] {
        const QTextCursor c = Editor()->textCursor();
        return QStringLiteral("  %1行 %2桁 ")
            .arg(c.blockNumber() + 1)
            .arg(CharToByteIndexMB(c.block().text(), c.positionInBlock() + 1));
    };
    QTextCursor c = Editor()->textCursor();
    c.setPosition(0);
    Editor()->setTextCursor(c);
    ASSERT_TRUE(zqtest::WaitUntil([&] { return form->StatusPanels[2]->text() == shown(); }));
    ASSERT_TRUE(shown().startsWith(u"  1行 "_s));
    form->MILineAdd->trigger();
    ASSERT_TRUE(shown().startsWith(u"  2行 "_s)) << shown().toStdString();
    EXPECT_TRUE(zqtest::WaitUntil([&] { return form->StatusPanels[2]->text() == shown(); }))
        << form->StatusPanels[2]->text().toStdString();
    c = Editor()->textCursor();
    c.movePosition(QTextCursor::End);
    Editor()->setTextCursor(c);
    ASSERT_TRUE(zqtest::WaitUntil([&] { return form->StatusPanels[2]->text() == shown(); }));
    const QString before = shown();
    form->MIPgBrkAdd->trigger();
    ASSERT_NE(shown(), before);
    EXPECT_TRUE(zqtest::WaitUntil([&] { return form->StatusPanels[2]->text() == shown(); }))
        << form->StatusPanels[2]->text().toStdString() << " / " << shown().toStdString();
}

// An empty line added right after a page break at the end of the formulas keeps the item's
// quantity: the formulas above are still there.
TEST_F(FrmCalNObjects, AnEmptyLineAfterAPageBreakKeepsTheQuantity)
{
    QTextCursor end = Editor()->textCursor();
    end.movePosition(QTextCursor::End);
    Editor()->setTextCursor(end);
    const QString value = form->EdtValue->text();
    form->MIPgBrkAdd->trigger();
    form->MILineAdd->trigger();
    EXPECT_EQ(Kinds(), (std::vector<int>{rkFormula, rkPageBreak, rkFormula}));
    EXPECT_EQ(form->CurrentItem()->Err.ShownCode, 0)
        << form->CurrentItem()->Err.Message.toStdString();
    EXPECT_EQ(form->EdtValue->text(), value);
}

TEST_F(FrmCalNObjects, ADeletedDrawingComesBackWithUndo)
{
    Chosen = picture;
    form->MIFigrAdd->trigger();
    TObjItem *drawing = LastObject(rkDrawingPart);
    ASSERT_NE(drawing, nullptr);
    // The object right below it stays.
    form->MIPgBrkAdd->trigger();
    ASSERT_NE(LastObject(rkPageBreak), nullptr);
    form->DeleteObject(drawing);
    EXPECT_EQ(LastObject(rkDrawingPart), nullptr);
    EXPECT_NE(LastObject(rkPageBreak), nullptr);
    EXPECT_EQ(FigureTreeItems(), 0);
    Focus(Editor());
    form->MIUndo->trigger();
    ASSERT_TRUE(zqtest::WaitUntil([&] { return LastObject(rkDrawingPart) != nullptr; }));
    TObjItem *back = LastObject(rkDrawingPart);
    EXPECT_EQ(FrameOf(back)->Container->GetContentKind(), 2) << "with its content";
}

// The Delete key on a drawing's frame deletes the drawing, as the menu's 削除 offers it.
TEST_F(FrmCalNObjects, TheDeleteKeyOnAFrameDeletesItsObject)
{
    Chosen = picture;
    form->MIFigrAdd->trigger();
    TObjItem *drawing = LastObject(rkDrawingPart);
    ASSERT_NE(drawing, nullptr);
    Focus(FrameOf(drawing));
    QTest::keyClick(FrameOf(drawing), Qt::Key_Delete);
    EXPECT_TRUE(zqtest::WaitUntil([&] { return LastObject(rkDrawingPart) == nullptr; }));
}

// The object view shows the drawing whose frame has the focus, and the one double-clicked in
// the figure tree.
TEST_F(FrmCalNObjects, TheObjectViewShowsTheChosenDrawing)
{
    Chosen = picture;
    form->MIFigrAdd->trigger();
    Focus(Editor());
    form->MIFigrAdd->trigger();
    std::vector<TObjItem *> drawings;
    for (const auto &row : form->CurrentItem()->Rows)
        if (row->Kind == rkDrawingPart)
            drawings.push_back(row->Object);
    ASSERT_EQ(drawings.size(), 2u);
    FrameOf(drawings[0])->setFocus();
    ASSERT_TRUE(zqtest::WaitUntil([&] { return form->ActiveRowObject() == drawings[0]; }));
    form->TBViewOle->trigger();
    ASSERT_NE(form->OLEView, nullptr);
    EXPECT_TRUE(form->OLEView->isVisible());
    EXPECT_EQ(form->OLEView->ShownObject, drawings[0]);
    form->SelectFigureNode(drawings[1]);
    form->LstFigObjDblClick();
    EXPECT_EQ(form->OLEView->ShownObject, drawings[1]);
    form->OLEView->hide();
}

TEST_F(FrmCalNObjects, ProgramsAndScriptsAreNoObjects)
{
    const QString script = dir.filePath(u"run.sh"_s);
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\necho hi\n");
    f.close();
    EXPECT_FALSE(ObjectFileProblem(script).isEmpty());
    EXPECT_FALSE(ObjectFileProblem(dir.filePath(u"none.png"_s)).isEmpty());
    EXPECT_TRUE(ObjectFileProblem(picture).isEmpty());
}

TEST_F(FrmCalNObjects, AStandardFigureIsAddedOnlyWhenTheSearchLoadsOne)
{
    bool found = false;
    CalcSheetServices().StandardFigure = [&](TVstNode *, QWidget *, TObjectContainer &into) {
        if (found)
            static_cast<TOLEContainerEx &>(into).LoadFile(picture);
        return found;
    };
    form->MIFigrRef->trigger();
    EXPECT_EQ(LastObject(rkDrawingPart), nullptr);
    found = true;
    form->MIFigrRef->trigger();
    TObjItem *drawing = LastObject(rkDrawingPart);
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(FrameOf(drawing)->Container->GetContentKind(), 2);
}

TEST_F(FrmCalNObjects, AnEmbeddedSheetComesThroughItsSettingsAndOpensThroughItsEditor)
{
    GlobalSettings.BasicSysAutoLsItem = false;
    TScriptedSettings::Modes.clear();
    int answer = 2;
    DesignCommandServices().SheetSettings = [&] {
        return std::unique_ptr<ISheetSettingsDialog>(std::make_unique<TScriptedSettings>(answer));
    };
    const QString text = Editor()->toPlainText();
    const int sheets = form->Sheet.CalcList.Count();
    form->AddCalcSheet(kSectionTable);
    EXPECT_EQ(Editor()->toPlainText(), text) << "cancelled settings leave the text";
    EXPECT_EQ(form->Sheet.CalcList.Count(), sheets);
    answer = 1;
    form->AddCalcSheet(kSectionTable);
    EXPECT_EQ(TScriptedSettings::Modes, (std::vector<int>{1, 1}));
    TObjItem *sheet = LastObject(rkSheet);
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(sheet->Calc, nullptr);
    EXPECT_EQ(SheetKindBase(sheet->Calc->Sheet.LsTyp), kSectionTable);
    EXPECT_TRUE(FrameOf(sheet)->CaptionLabel->text().endsWith(u" － 平均断面1　"_s))
        << FrameOf(sheet)->CaptionLabel->text().toStdString();

    // Not registered yet: said so, nothing opened.
    messages->shown.clear();
    EXPECT_FALSE(form->OpenCalcSheet(sheet, true, false));
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_TRUE(messages->shown[0].text.endsWith(u"は、まだ利用できません。"_s));
    // Through the factory: the sheet's link comes back as a variable of the item.
    TFakeTable::Shown = TFakeTable::Stored = 0;
    CalcSheetServices().EmbeddedEditors.Register(kSectionTable, [](const TEmbeddedSheetContext &c) {
        return std::unique_ptr<IEmbeddedSheetEditor>(std::make_unique<TFakeTable>(*c.Item));
    });
    EXPECT_TRUE(form->OpenCalcSheet(sheet, true, false));
    EXPECT_EQ(TFakeTable::Shown, 1);
    EXPECT_EQ(FrameOf(sheet)->ContentLabel->text(), u" [変数名]A1"_s + QString(8, u' '));
    EXPECT_NE(form->Cycle.Engine.Variables().Locate(u"a1"_s), nullptr);
    // In the variable list as a linked variable, once the linked ones are shown.
    form->VariableModel.ColumnClick(0);
    ASSERT_GE(form->VariableModel.rowCount(), 1);
    EXPECT_TRUE(form->VariableModel.IsLinked(0));
    EXPECT_EQ(form->VariableModel.data(form->VariableModel.index(0, 0), Qt::DisplayRole), u"A1"_s);
    EXPECT_FALSE(form->OpenCalcSheet(sheet, false, false)) << "stored without a window";
    EXPECT_EQ(TFakeTable::Stored, 1);
    // A kind without an editor in the table does nothing.
    sheet->Calc->Sheet.LsTyp = 0x999000;
    messages->shown.clear();
    EXPECT_FALSE(form->OpenCalcSheet(sheet, true, false));
    EXPECT_TRUE(messages->shown.empty());
}

// A folder-linked free form: added only once connected to a form of the folder; one whose
// entry is gone is connected again before it opens, and stays shut when that is cancelled.
TEST_F(FrmCalNObjects, AFolderFreeFormIsConnectedBeforeItIsAddedOrOpened)
{
    GlobalSettings.BasicSysAutoLsItem = false;
    DesignCommandServices().SheetSettings = [] {
        return std::unique_ptr<ISheetSettingsDialog>(std::make_unique<TScriptedSettings>(1));
    };
    std::optional<TFreeFormChoice> choice;
    int asked = 0;
    CalcSheetServices().ChooseFreeForm = [&](QWidget *) {
        ++asked;
        return choice;
    };
    const QString text = Editor()->toPlainText();
    form->AddCalcSheet(skFreeForm);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Editor()->toPlainText(), text) << "a cancelled reconnection adds nothing";
    EXPECT_EQ(LastObject(rkSheet), nullptr);

    choice = TFreeFormChoice{u"様式A"_s, u"%blcln\r\n%clval=\"幅\",\"3\",\"B-2\"\r\n/%blcln\r\n"_s};
    form->AddCalcSheet(skFreeForm);
    TObjItem *sheet = LastObject(rkSheet);
    ASSERT_NE(sheet, nullptr);
    // TScriptedSettings names the sheet on OK; the folder's entry is what connects it.
    EXPECT_EQ(sheet->Calc->Sheet.LsUserLNam, u"様式A"_s);
    ASSERT_EQ(sheet->Calc->Links.Count(), 1);
    EXPECT_EQ(sheet->Calc->Links.GetItem(0)->Name, u"幅"_s);

    int opened = 0;
    CalcSheetServices().EmbeddedEditors.Register(skFreeForm, [&](const TEmbeddedSheetContext &c) {
        ++opened;
        return std::unique_ptr<IEmbeddedSheetEditor>(std::make_unique<TFakeTable>(*c.Item));
    });
    // The folder entry was renamed away: the frame says so, and opening asks for a form.
    sheet->Calc->Sheet.LsNam.clear();
    sheet->Calc->Sheet.LsMrk = 4;
    form->UpdateObjectCaption(Editor(), sheet, rkSheet);
    EXPECT_EQ(FrameOf(sheet)->ContentLabel->text(), u" 接続が切れています"_s);
    choice.reset();
    EXPECT_FALSE(form->OpenCalcSheet(sheet, true, false));
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(sheet->Calc->Sheet.LsNam.isEmpty());
    choice = TFreeFormChoice{u"様式B"_s, u"%blcln\r\n/%blcln\r\n"_s};
    EXPECT_TRUE(form->OpenCalcSheet(sheet, true, false));
    EXPECT_EQ(asked, 4);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(sheet->Calc->Sheet.LsNam, u"様式B"_s);
    EXPECT_EQ(sheet->Calc->Sheet.LsMrk & 4, 0) << "the blank mark is cleared on opening";
    EXPECT_NE(FrameOf(sheet)->ContentLabel->text(), u" 接続が切れています"_s);

    // The menu's reconnection on the frame asks again and takes the new form.
    Focus(FrameOf(sheet));
    choice = TFreeFormChoice{u"様式C"_s, u"%blcln\r\n/%blcln\r\n"_s};
    form->MIRowFreeLnk->trigger();
    EXPECT_EQ(asked, 5);
    EXPECT_EQ(sheet->Calc->Sheet.LsNam, u"様式C"_s);
    EXPECT_TRUE(form->IsModified());
}

// An Excel book as a drawing: "Excelリンク" picks a cell for a variable of the formulas, and a
// book that comes back from its program or is dropped anew reads its cells again; an object
// that is no book takes the links away.
TEST_F(FrmCalNObjects, AnExcelDrawingGivesItsCellsToTheFormulas)
{
    const QString book = dir.filePath(u"数量.xlsx"_s);
    const auto write = [&](const char *value) {
        const QJsonObject made =
            zqtest::Python(u"import sys, json, openpyxl\nwb = openpyxl.Workbook()\nws = wb.active\n"
                           "ws.title = '集計'\nws['B3'] = "_s +
                               QString::fromLatin1(value) +
                               u"\nwb.save(sys.argv[1])\nprint(json.dumps({'ok': 1}))\n"_s,
                           book);
        return made.value(u"ok"_s).toInt() == 1;
    };
    ASSERT_TRUE(write("120.5"));
    const auto variable = [&]() -> QString {
        const TRPItem *v = form->Cycle.Engine.Variables().Locate(u"幅"_s);
        return v ? v->Value().ToString() : u"(none)"_s;
    };
    QTextCursor end = Editor()->textCursor();
    end.movePosition(QTextCursor::End);
    Editor()->setTextCursor(end);
    Chosen = picture;
    form->MIFigrAdd->trigger();
    TObjItem *drawing = LastObject(rkDrawingPart);
    ASSERT_NE(drawing, nullptr);
    EXPECT_FALSE(TFrmCalN::IsExcelDrawing(drawing)) << "a picture has no cells";
    TOLEContainerEx *container = FrameOf(drawing)->Container;
    container->LoadFromStreamEx(ExcelObjectStreamFromFile(book), 1);
    ASSERT_TRUE(TFrmCalN::IsExcelDrawing(drawing));

    QString picked;
    form->LinkListRunner = [&](TFrmLnkXlsLst &list) {
        list.CellDialogRunner = [&](TFrmLnkXlsCell &cell) {
            cell.show();
            cell.Cells->setCurrentCell(2, 1); // B3
            picked = cell.XlsCells->text() + u' ' + cell.XlsValue->text();
            cell.XlsVariable->setText(u"幅"_s);
            cell.BtnXlsSetClick();
            return cell.result() == QDialog::Accepted;
        };
        list.BtnVarAddClick(false);
        list.BtnCloseClick();
        return true;
    };
    form->SetModified(false);
    Focus(FrameOf(drawing));
    form->MIXlsLnk->trigger();
    EXPECT_EQ(picked, u"$B$3 120.5"_s);
    ASSERT_EQ(drawing->Figure->Links.Count(), 1);
    EXPECT_EQ(drawing->Figure->Links[0]->Value, u"120.5"_s);
    EXPECT_EQ(variable(), u"120.5"_s);
    EXPECT_TRUE(form->IsModified());

    // Edited in its program: the book comes back with another value.
    ASSERT_TRUE(write("200"));
    container->LoadFromStreamEx(ExcelObjectStreamFromFile(book), 1);
    form->SetModified(false);
    Q_EMIT container->OnDone();
    EXPECT_EQ(drawing->Figure->Links[0]->Value, u"200"_s);
    EXPECT_EQ(variable(), u"200"_s);
    EXPECT_TRUE(form->IsModified());

    // A picture dropped in its place has no cells.
    container->LoadFile(picture);
    Q_EMIT container->OnDropFiles({picture});
    EXPECT_EQ(drawing->Figure->Links.Count(), 0);
    EXPECT_EQ(variable(), u"(none)"_s);
}

// A book chosen in the object dialog is kept as its file; the spreadsheet program serves it, so
// it is an Excel drawing whose cells can be linked.
TEST_F(FrmCalNObjects, ABookChosenInTheObjectDialogIsAnExcelDrawing)
{
    Chosen = dir.filePath(u"数量.xlsx"_s);
    const QJsonObject made = zqtest::Python(
        u"import sys, json, openpyxl\nwb = openpyxl.Workbook()\nwb.active['B3'] = 120.5\n"
        "wb.save(sys.argv[1])\nprint(json.dumps({'ok': 1}))\n"_s,
        Chosen);
    ASSERT_EQ(made.value(u"ok"_s).toInt(), 1);
    form->MIFigrAdd->trigger();
    TObjItem *drawing = LastObject(rkDrawingPart);
    ASSERT_NE(drawing, nullptr);
    ASSERT_TRUE(TFrmCalN::IsExcelDrawing(drawing));
    auto book = OpenObjectBook(FrameOf(drawing)->Container->Content(), drawing->Figure->FileName);
    EXPECT_EQ(book->CellText(0, 2, 3), u"120.5"_s);
    // Any other file taken in from the dialog is no book.
    Chosen = dir.filePath(u"memo.xlsx.txt"_s);
    QFile memo(Chosen);
    ASSERT_TRUE(memo.open(QIODevice::WriteOnly));
    memo.write("PK\x03\x04 not a book");
    memo.close();
    form->MIFigrAdd->trigger();
    EXPECT_FALSE(TFrmCalN::IsExcelDrawing(LastObject(rkDrawingPart)));
}

// The figure style of a drawing: the kind, the frame and, except on the common calculation
// sheet, the heading choice.
TEST_F(FrmCalNObjects, TheFigureStyleSetsTheKindAndFrameAndHidesTheHeadingOnTheCommonSheet)
{
    Chosen = picture;
    form->MIFigrAdd->trigger();
    TObjItem *drawing = LastObject(rkDrawingPart);
    ASSERT_NE(drawing, nullptr);
    for (const bool common : {false, true}) {
        SCOPED_TRACE(common);
        form->SetModified(false);
        bool headShown = !common;
        QTimer::singleShot(0, form.get(), [&] {
            auto *dialog = qobject_cast<TFigrStyle *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            headShown = !dialog->ChkFigHead->isHidden();
            (common ? dialog->rdoA3 : dialog->rdoA4)->click();
            dialog->ChkFigFrame->setChecked(common);
            dialog->done(1);
        });
        form->EditFigureStyleOf(drawing, common);
        EXPECT_EQ(headShown, !common);
        EXPECT_EQ(drawing->Kind, common ? rkDrawingA3 : rkDrawingA4);
        EXPECT_EQ(drawing->Figure->PrintFrame, common);
        EXPECT_TRUE(form->IsModified());
    }
}
