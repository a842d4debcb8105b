// The free-form folder window on the user's work: rows loaded from the folder, the name rules
// of renaming, inserting and pasting, the check before saving, importing and taking a form, and
// a save that writes the folder back whole.
#include "../../controls/ui/GridTestUtil.h"
#include "SampleWorkFixture.h"

#include "ZqTest.h"
#include "controls/ui/VistaDialog.h"
#include "foundation/Cp932.h"
#include "foundation/ZQRegistry.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/Selection.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"
#include "tablesheets/FreeFolderSheet.h"
#include "tablesheets/ui/FrmFree.h"
#include "tablesheets/ui/FrmFreeFdr.h"

#include "calcsheets/CalcItem.h"
#include "database/DesignTables.h"
#include "tablesheets/CalXWork.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace zq;

namespace {

// The tests drive the folder window TFrmFreeFdr and the editor TFrmFree through the handlers
// behind their menus, on a sample work whose form folder the fixture fills with two records.
// Results are compared as text from three sides: the grid rows through Rows, the messages caught
// by the script, and the saved records through Stored. File dialogs, the name dialog, the editor
// and the chooser of stored forms are answered through replaceable hooks. Answers go into the
// script before the command that asks for them, and Setup comes before anything is read from a
// window.
const QString kFormA = QStringLiteral("%celldata\r\n%cell[2,3]=甲\r\n/%celldata\r\n");

class FrmFreeFdrTest : public SampleWorkTest
{
protected:
    void SetUp() override
    {
        SampleWorkTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so it has to be
        // asked for here before the database is touched.
        if (HasFatalFailure())
            return;
        db.FormulaServices = std::make_unique<TFormulaServices>();
        ASSERT_TRUE(db.Login());
        // The two records differ on purpose: 様式A has a memo and a form, 様式B has neither, so tests
        // can tell a kept form from an empty one.
        SaveFreeFolder(db, db.WorkId(),
                       {{QStringLiteral("様式A"), QStringLiteral("甲の表"), kFormA},
                        {QStringLiteral("様式B"), QString(), QString()}});
        // The runner is reached through a reference that outlives a test, so its value is kept
        // here and put back in TearDown.
        previousRunner = FreeFormDialogRunner();
    }
    void TearDown() override
    {
        // A test may have installed a lambda that captures its own locals by reference; left in
        // place it would dangle once the test body has returned.
        FreeFormDialogRunner() = previousRunner;
        SampleWorkTest::TearDown();
    }
    // Spells each data row as state:name:memo, for example "1:様式A:甲の表". State is 1 on a folder row
    // and 0 on the empty row at the end; -1 would mean a row without a row object.
    QStringList Rows(TFrmFreeFdr &form)
    {
        QStringList out;
        TSheet &work = *form.Work();
        for (int r = work.FirstDataRow(); r <= work.GetRowCount(); ++r) {
            const TFreeFolderRowObj *obj = form.RowObject(r);
            out << QStringLiteral("%1:%2:%3")
                       .arg(obj ? obj->State : -1)
                       .arg(FolderRowName(work, r), FolderRowMemo(work, r));
        }
        return out;
    }
    // Types Name into the name cell of Row as a committed edit.
    void Rename(TFrmFreeFdr &form, int row, const QString &name)
    {
        // The cursor goes to the cell first, then the text goes into the sheet, and only then is
        // OnSetEditText emitted by hand, so the form receives the name with the sheet already
        // holding it.
        form.Grid()->GotoCell(1, row);
        form.Work()->SetEntryText(1, row, name, false);
        bool next = true;
        Q_EMIT form.DesignBook->OnSetEditText(form.Grid(), 1, row, name, next);
    }
    // Reads the folder from the database and not from the grid, so it shows only what a save has
    // written. A record with content ends in "form", one without in "-", as in "様式B||-".
    QStringList Stored()
    {
        QStringList out;
        for (const TFreeFolderRecord &r : LoadFreeFolder(db, db.WorkId()))
            out << r.Name + u'|' + r.Tekiyo + u'|' +
                       (r.Content.isEmpty() ? QStringLiteral("-") : QStringLiteral("form"));
        return out;
    }
    zqtest::MessageScript script;
    TDbZQ db;
    TFreeFormDialogRunner previousRunner;
};

TEST_P(FrmFreeFdrTest, RenamesInsertsAndSavesUnderTheNameRules)
{
    TFrmFreeFdr form(db);
    form.Setup();
    // Data starts at sheet row 2, so 様式A is row 2, 様式B row 3 and the empty row 4. The row numbers
    // in these tests count this way, while indexes into Rows start at 0.
    EXPECT_EQ(Rows(form), (QStringList{"1:様式A:甲の表", "1:様式B:", "0::"}));
    EXPECT_FALSE(form.SaveEnabled());

    // Another row's name is refused and the name goes back.
    Rename(form, 3, QStringLiteral("様式A"));
    // This must be fatal, because the next line indexes the first message.
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text, QStringLiteral("既にそのフォーム名称は作成されています。"));
    EXPECT_EQ(FolderRowName(*form.Work(), 3), QStringLiteral("様式B"));
    // A rename warns that the general sheets lose their connection; Yes takes it.
    script->answers = {MsgAnswer::Yes};
    Rename(form, 3, QStringLiteral("様式C"));
    ASSERT_EQ(script->shown.size(), 2u);
    EXPECT_TRUE(
        script->shown[1].text.startsWith(QStringLiteral("一般計算書との接続が切断されます。")));
    EXPECT_TRUE(form.SaveEnabled());

    // A row inserted on the empty row is a folder row that must get a name before saving.
    form.Grid()->GotoCell(1, 4);
    // The insert command is given both the cursor and a row selection on row 4.
    form.Grid()->GetSelectedRows()->Add(4);
    form.MIInsertClick();
    EXPECT_EQ(Rows(form), (QStringList{"1:様式A:甲の表", "1:様式C:", "1::", "0::"}));
    // The new row 4 has no name, so the save is refused, the cursor lands on that row and the
    // stored folder stays as it was. Even the accepted rename to 様式C is not written, since a save
    // is all or nothing.
    EXPECT_FALSE(form.SaveFolder());
    EXPECT_EQ(script->shown.back().text, QStringLiteral("フォーム名称が入力されていません。"));
    EXPECT_EQ(form.Grid()->Row(), 4);
    EXPECT_EQ(Stored(), (QStringList{"様式A|甲の表|form", "様式B||-"}));

    Rename(form, 4, QStringLiteral("様式D"));
    EXPECT_TRUE(form.SaveFolder());
    EXPECT_TRUE(form.ChangeSaved());
    EXPECT_TRUE(db.Modified);
    // The records come back in grid order, with the renamed one in its old place and the inserted
    // one last.
    EXPECT_EQ(Stored(), (QStringList{"様式A|甲の表|form", "様式C||-", "様式D||-"}));
}

// Copies row 2 and pastes it on the empty row 4. The copy cannot keep the name 様式A, which is
// already in the folder, so the paste has to ask for another.
TEST_P(FrmFreeFdrTest, CopiedRowsAskForANewNameAndKeepTheirForm)
{
    TFrmFreeFdr form(db);
    form.Setup();
    zqtest::ShowActive(form, {800, 500});
    form.Grid()->setFocus();
    form.Grid()->GotoCell(1, 2);
    form.Grid()->GetSelectedRows()->Add(2);
    form.MICopyClick();
    // The selection would otherwise still hold row 2 when row 4 is added, and the paste would see
    // two rows.
    form.Grid()->GetSelectedRows()->Clear();
    form.Grid()->GotoCell(1, 4);
    form.Grid()->GetSelectedRows()->Add(4);
    QString proposed;
    // Takes the place of the name dialog. It gets the real dialog object, so the proposed name can
    // be read and the OK handler tried, and the string it returns counts as the new name.
    form.AskNewName = [&](TFrmFreeNam &dialog) -> std::optional<QString> {
        proposed = dialog.GetListName();
        // The dialog refuses the name it was given.
        dialog.BtnOKClick();
        EXPECT_FALSE(dialog.result() == QDialog::Accepted);
        return QStringLiteral("様式A2");
    };
    form.MIPasteClick();
    EXPECT_EQ(proposed, QStringLiteral("様式A"));
    // Index 2 is sheet row 4, the row that was pasted on; the memo came along with the copy.
    EXPECT_EQ(Rows(form).value(2), QStringLiteral("1:様式A2:甲の表"));
    // The name and memo could be right while the form was lost, so the document of the new row is
    // checked by itself.
    EXPECT_FALSE(form.RowObject(4)->Doc.GetTagText().isEmpty());
    ASSERT_TRUE(form.SaveFolder());
    EXPECT_EQ(Stored(), (QStringList{"様式A|甲の表|form", "様式B||-", "様式A2|甲の表|form"}));
}

TEST_P(FrmFreeFdrTest, ImportRefusesAFileWithoutANameAndAnExistingNameComesInBlank)
{
    TFrmFreeFdr form(db);
    form.Setup();
    QTemporaryDir dir;
    // Writes a form file in code page 932. The file object closes when the lambda returns, so the
    // text is completely on disk before an import opens it.
    const auto write = [&](const char *name, const QString &text) {
        QFile f(dir.filePath(QString::fromUtf8(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Cp932Encode(text));
        return f.fileName();
    };
    // This file has the form block and the name tag, but the name is empty, which is enough for
    // the import to refuse it.
    const QString nameless = write("a.zqf", QStringLiteral("%blfrfl\r\n%frnam=\r\n/%blfrfl\r\n"));
    const QString taken = write("b.zqf", QStringLiteral("%blfrfl\r\n%frnam=様式A\r\n%frmem=メモ\r\n"
                                                        "/%blfrfl\r\n"));
    QString answer = nameless;
    // The hook captures answer by reference, so assigning another path later changes the file that
    // the next import gets without installing a new hook.
    FreeFormDialogRunner() = [&](TVistaStyleDialog &dialog) {
        dialog.FileName = answer;
        dialog.FilterIndex = 1;
        return true;
    };
    // The import goes into the row under the cursor, here 様式B, which is index 1 of Rows.
    form.Grid()->GotoCell(1, 3);
    form.MIBookImpClick();
    EXPECT_EQ(script->shown.back().text, QStringLiteral("フォーム形式のデータではありません。"));
    // A refused file leaves the row's name and memo alone.
    EXPECT_EQ(Rows(form).value(1), QStringLiteral("1:様式B:"));

    answer = taken;
    script->answers = {MsgAnswer::Yes};
    form.MIBookImpClick();
    EXPECT_EQ(script->shown.back().text, QStringLiteral("様式Aは既に存在します。取り込みますか？"));
    // After Yes the memo is taken from the file, but the name cell is left blank because 様式A
    // belongs to row 2.
    EXPECT_EQ(Rows(form).value(1), QStringLiteral("1::メモ"));
    // Only the folder row lost its name; the imported document still carries the one from the
    // file.
    EXPECT_EQ(FreeFormName(form.RowObject(3)->Doc), QStringLiteral("様式A"));
    EXPECT_TRUE(form.SaveEnabled());
    // The blank name stops the save, so a taken name cannot reach the folder twice by way of an
    // import.
    EXPECT_FALSE(form.SaveFolder());
}

TEST_P(FrmFreeFdrTest, NewFormEmptiesTheRowAndAFormTakenFromAnotherDesignFillsIt)
{
    TFrmFreeFdr form(db);
    form.Setup();
    form.Grid()->GetSelectedRows()->Add(2);
    script->answers = {MsgAnswer::Yes};
    // The expectations inside the hook would pass unnoticed if it were never called, so the call
    // itself is recorded.
    bool shown = false;
    form.ShowEditor = [&](TFrmFree &editor) {
        shown = true;
        EXPECT_TRUE(editor.FolderForm());
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("フリーフォーム（接続タイプ） － 様式A"));
    };
    form.MIBookCrtClick();
    EXPECT_TRUE(shown);
    EXPECT_EQ(script->shown.back().text,
              QStringLiteral("現在作成されているフォームデータが削除されますがよろしいですか？"));
    // Only the form is emptied. The row keeps its name and memo, as the stored "様式A|甲の表|-" shows
    // at the end.
    EXPECT_TRUE(form.RowObject(2)->Doc.GetTagText().trimmed().isEmpty());
    EXPECT_TRUE(form.SaveEnabled());

    form.Grid()->GetSelectedRows()->Clear();
    form.Grid()->GetSelectedRows()->Add(3);
    // Stands for picking a form from another design. Its name, memo and content all replace those
    // of the selected row 3.
    form.ChooseStoredForm = [](QWidget *) -> std::optional<TFreeFolderRecord> {
        return TFreeFolderRecord{QStringLiteral("他の様式"), QStringLiteral("他設計"), kFormA};
    };
    form.MIBookRefClick();
    EXPECT_EQ(Rows(form).value(1), QStringLiteral("1:他の様式:他設計"));
    ASSERT_TRUE(form.SaveFolder());
    EXPECT_EQ(Stored(), (QStringList{"様式A|甲の表|-", "他の様式|他設計|form"}));
}

// Closing with changes asks once: キャンセル keeps the window, いいえ closes it without saving.
TEST_P(FrmFreeFdrTest, ClosingWithChangesAsksOnceEachTime)
{
    TFrmFreeFdr form(db);
    form.Setup();
    form.Grid()->GetSelectedRows()->Add(4);
    form.MIInsertClick();
    ASSERT_TRUE(form.SaveEnabled());
    bool keptOpen = false;
    // Execute blocks until the window closes, so the closing has to be queued beforehand; the zero
    // timer fires once the event loop inside Execute runs.
    QTimer::singleShot(0, &form, [&] {
        script->answers = {MsgAnswer::Cancel};
        form.close();
        // Visibility has to be noted here, between the two attempts, because the window is closed
        // by the time Execute returns.
        keptOpen = form.isVisible();
        // The second answer lets the window close, which is also what ends Execute and lets the
        // test go on.
        script->answers = {MsgAnswer::No};
        form.close();
    });
    form.Execute(nullptr);
    EXPECT_TRUE(keptOpen);
    int asked = 0;
    // Messages are counted by their text, so that another message in the script would not disturb
    // the count of two.
    for (const auto &m : script->shown)
        asked += m.text == QStringLiteral("データは更新されています。保存しますか？");
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(Stored(), (QStringList{"様式A|甲の表|form", "様式B||-"}));
}

// A connected sheet embedded in a formula sheet shows the folder's form read-only; its save keeps
// no layout of its own and hands the links back with their values.
TEST_P(FrmFreeFdrTest, ConnectedSheetShowsTheFolderFormReadOnlyAndStoresOnlyItsLinks)
{
    calcsheets::TCalcItem item;
    // The plain kind is the connected type; the standard type is the same kind with the variant
    // kFreeFormStandard set.
    item.Sheet.LsTyp = skFreeForm;
    item.Sheet.LsNam = item.Sheet.LsUserLNam = QStringLiteral("様式A");
    item.Sheet.LsUserLDef = true;
    item.SheetRow.AddRow();
    // The held document names the folder form and has no cells, so whatever the window shows must
    // come from the folder.
    TXMLTag held;
    held.SetTagText(QStringLiteral("%blcln\r\n%frnam=\"様式A\"\r\n/%blcln\r\n"));
    item.SheetRow.SetXML(slwSUMLISTSANSIKI, &held);
    // The link starts without a value. Its position B-3 is column 2, row 3, the cell that holds 甲
    // in the folder form, and saving fills the value from there.
    item.Links.AddLink(5, QStringLiteral("甲"), nullptr, QString(), QString(),
                       QStringLiteral("B-3"));
    {
        TFrmFree form(&db);
        form.SetupEmbedded(item);
        TSheet &work = *form.WorkGrid()->Sheet();
        EXPECT_TRUE(form.WorkGrid()->GetReadOnly());
        EXPECT_FALSE(work.Options & tsColsSizing);
        EXPECT_EQ(work.CellForWrite(2, 3)->Texts[0], QStringLiteral("甲"));
        EXPECT_EQ(form.windowTitle(), QStringLiteral("フリーフォーム（接続タイプ） － 様式A"));
        form.SetMenus();
        EXPECT_FALSE(form.MIPrintArea->menuAction()->isVisible());
        EXPECT_FALSE(form.MIPaste->isEnabled());
        form.SaveData();
    }
    const TXMLTag *doc = item.SheetRow.GetXML(slwSUMLISTSANSIKI);
    // An empty layout may be no document, a document without a root or a root without children,
    // and each of these is accepted.
    EXPECT_TRUE(!doc || !doc->FindRoot() || !doc->FindRoot()->FirstChild());
    ASSERT_EQ(item.Links.Count(), 1);
    EXPECT_EQ(item.Links.GetItem(0)->Value, QStringLiteral("甲"));
    EXPECT_EQ(item.Links.GetItem(0)->Position, QStringLiteral("B-3"));
}

// Opened from the sheet list, without a formula sheet around it, a standard form reads and
// writes its own sheet row: layout, links and the variables the formula sheet noted stay there.
TEST_P(FrmFreeFdrTest, StandaloneFormStoresItsOwnSheetRow)
{
    const qint32 no = 9001;
    {
        TWorkTables tables(db);
        TTblSLW &sheets = tables.Tables().Sheets;
        TXMLTag doc;
        // The document holds a cell, a variable and a link. The link 高 sits at C-4 with an empty
        // value, so a value found there later must have come from the save.
        doc.SetTagText(QStringLiteral("%celldata\r\n%cell[2,3]=旧\r\n/%celldata\r\n%blcln\r\n"
                                      "%cllvar=\"幅\",\"3\"\r\n%clval=\"高\",\"\",\"C-4\"\r\n"
                                      "/%blcln\r\n"));
        sheets.Append();
        sheets.SetInteger(slwSUMLISTNO, no);
        for (const int field : {slwCONNECTFLAG, slwTREENO, slwSUMLISTORDER, slwRENKEICODE})
            sheets.SetInteger(field, 0);
        sheets.SetString(slwLISTNAME, QStringLiteral("単独様式"));
        sheets.SetXML(slwSUMLISTSANSIKI, &doc);
        sheets.Post();
    }
    TLsObj ls;
    ls.LsTyp = SetSheetKindVariant(skFreeForm, kFreeFormStandard);
    ls.LsNo = no;
    ls.LsNam = QStringLiteral("単独様式");
    {
        TFrmFree form(&db);
        form.SetupSheet(&ls);
        TSheet &work = *form.WorkGrid()->Sheet();
        EXPECT_EQ(work.CellForWrite(2, 3)->Texts[0], QStringLiteral("旧"));
        ASSERT_EQ(work.GetLnkCellList()->Count(), 1);
        EXPECT_TRUE(work.GetLnkCellList()->GetItem(0)->Cell);
        work.SetEntryText(2, 3, QStringLiteral("新"), false);
        // Column 3, row 4 is the link's cell C-4, so saving must turn the empty value of 高 into
        // 7.5.
        work.SetEntryText(3, 4, QStringLiteral("7.5"), false);
        form.SaveData();
        EXPECT_TRUE(db.Modified);
    }
    TMemTRW tree;
    TMemSLW sheet;
    TMemCLW calc;
    {
        // The row is read back through the tables and not through a form, so the stored text
        // itself can be checked.
        TWorkTables tables(db);
        ASSERT_TRUE(LoadFromWork(tables.Tables(), no, {&tree, &sheet, &calc}));
    }
    sheet.SetRow(0);
    const QString text = sheet.GetXML(slwSUMLISTSANSIKI)->GetTagText();
    // The variable is not touched by the edits above and has to come through the save unchanged.
    EXPECT_TRUE(text.contains(QStringLiteral("%cllvar=\"幅\",\"3\""))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("%clval=\"高\",\"7.5\",\"C-4\"")))
        << text.toStdString();
    TFrmFree again(&db);
    again.SetupSheet(&ls);
    EXPECT_EQ(again.WorkGrid()->Sheet()->CellForWrite(2, 3)->Texts[0], QStringLiteral("新"));

    // A connected sheet shows the folder form its document names and keeps that name.
    {
        TWorkTables tables(db);
        TTblSLW &sheets = tables.Tables().Sheets;
        // The row must be found first, because Edit and SetXML work on the current one.
        ASSERT_TRUE(FindRowByKey(sheets, no));
        TXMLTag doc;
        doc.SetTagText(QStringLiteral("%blcln\r\n%frnam=\"様式A\"\r\n/%blcln\r\n"));
        sheets.Edit();
        sheets.SetXML(slwSUMLISTSANSIKI, &doc);
        sheets.Post();
    }
    TLsObj connected = ls;
    // The sheet number is unchanged and only the kind differs, so the same stored row is now
    // opened as a connected sheet.
    connected.LsTyp = skFreeForm;
    {
        TFrmFree form(&db);
        form.SetupSheet(&connected);
        EXPECT_TRUE(form.WorkGrid()->GetReadOnly());
        // 甲 comes from the folder form. 新, written by the standard form earlier, would mean that
        // the row's old layout was still in use.
        EXPECT_EQ(form.WorkGrid()->Sheet()->CellForWrite(2, 3)->Texts[0], QStringLiteral("甲"));
        form.SaveData();
    }
    {
        TWorkTables tables(db);
        ASSERT_TRUE(LoadFromWork(tables.Tables(), no, {&tree, &sheet, &calc}));
    }
    sheet.SetRow(0);
    EXPECT_TRUE(sheet.GetXML(slwSUMLISTSANSIKI)->GetTagText().contains(QStringLiteral("様式A")));
}

// The window as a person sees it: ZQ_PICTURES names a folder for its picture, ZQ_PICTURE_FONT a
// point size.
TEST_P(FrmFreeFdrTest, WindowShowsEveryRowWithItsHintAndFitsTheScreen)
{
    // The value is 0 when the variable is unset or not a number, and then the font is left alone.
    if (const int points = qEnvironmentVariableIntValue("ZQ_PICTURE_FONT"))
        QApplication::setFont(QFont(QApplication::font().family(), points));
    const auto settings = GlobalSettings;
    ApplyBuiltInDefaults(GlobalSettings, {});
    // The guard holds its own copy of the settings and is created before the form, so it puts the
    // globals back only after the windows are destroyed.
    const auto restore = qScopeGuard([settings] {
        QApplication::setFont(QFont());
        GlobalSettings = settings;
    });
    TFrmFreeFdr form(db);
    form.Setup();
    form.Grid()->GotoCell(1, 3);
    form.Grid()->GetSelectedRows()->Add(3);
    form.MIInsertClick();
    zqtest::ShowActive(form, form.size());
    EXPECT_LE(form.width(), 1366);
    EXPECT_LE(form.height(), 768);
    EXPECT_TRUE(form.Grid()->isVisible());
    for (QAction *a : {form.MISave, form.MIInsert, form.MIBookCrt, form.MIBookRef})
        EXPECT_FALSE(a->icon().isNull()) << a->objectName().toStdString();
    TFrmFreeNam name(&form);
    name.Setup(QStringLiteral("道路土工数量表（標準断面）"), {});
    name.show();
    // The name field has to be at least as wide as the long sample name in the current font, so
    // that a larger font set above is tested too.
    EXPECT_GE(name.EdtName->width(),
              name.EdtName->fontMetrics().horizontalAdvance(name.GetListName()));
    if (const QString folder = qEnvironmentVariable("ZQ_PICTURES"); !folder.isEmpty()) {
        form.grab().save(QDir(folder).filePath(QStringLiteral("free-folder.png")));
        name.grab().save(QDir(folder).filePath(QStringLiteral("free-name.png")));
    }
}

INSTANTIATE_TEST_SUITE_P(Db, FrmFreeFdrTest, ::testing::Values(zqtest::DbBackend::SQLite),
                         zqtest::DbBackendName);

} // namespace
