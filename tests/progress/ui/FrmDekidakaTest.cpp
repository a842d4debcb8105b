// The progress-quantity window opened on a design, edited by keys: its columns and open cells,
// a typed progress quantity written into the work when the cell is left, a refused one, remarks.
#include "../../mainwindow/TreeWorkFixture.h"
#include "../../mainwindow/ui/SampleWorkFixture.h"
#include "../../mainwindow/ui/WhenModal.h"
#include "GridTestUtil.h"
#include "GuiWait.h"

#include "controls/TrNodeRules.h"
#include "costcalc/unitprice/ui/FrmZryEdit.h"
#include "database/DesignTables.h"
#include "database/SampleMasters.h"
#include "foundation/CommandGuard.h"
#include "foundation/SheetKinds.h"
#include "foundation/ZQRegistry.h"
#include "mainwindow/VstDisp.h"
#include "mainwindow/ui/TreeSheetViews.h"
#include "progress/ui/FrmDekidaka.h"
#include "sheetgrid/CellObj.h"
#include "sheetgrid/ImportFile.h"
#include "sheetgrid/Selection.h"
#include "sheetgrid/Sheet.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "summaries/ui/TreePane.h"

#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace zqtest {

using namespace zq;
using namespace zq::progress;
using namespace Qt::StringLiterals;

// Tree flags of a 細別 whose quantity is input.
constexpr const char *kCounted = "000001101";
constexpr qint32 kPriceSheetNo = 70;

class FrmDekidakaTest : public TreeWorkTest
{
protected:
    TVstDisp &View() override { return disp; }
    void SetUp() override
    {
        TreeWorkTest::SetUp();
        if (HasFatalFailure())
            return;
        // 河川 > 護岸工事 > 護岸工 > ブロック積 > 基礎 with a 代価表 of 鉄筋 and 型枠.
        Row(work, 1, 0, 0, 0, "河川");
        Row(work, 2, 1, 1, 0, "護岸工事");
        Row(work, 8, 2, 2, 0, "護岸工");
        Row(work, 9, 3, 8, 0, "ブロック積");
        Row(work, 10, 4, 9, 0, "基礎", 0, kCounted);
        Sheet(work, kPriceSheetNo, 10, skPriceBreakdown, "代価表", 0);
        Uchi(1, 0, QString(), QString());
        Uchi(2, 6, u"鉄筋"_s, u"10"_s);
        Uchi(3, 6, u"型枠"_s, u"2.5"_s);
        ASSERT_NO_FATAL_FAILURE(Load());
    }
    void Uchi(qint32 no, qint16 level, const QString &name, const QString &answer)
    {
        auto t = WorkTable<TTblTLW>(work);
        t->Append();
        t->SetInteger(tlwTANSLISTNO, no);
        t->SetSmallint(tlwTANSLISTLEVEL, level);
        t->SetInteger(tlwPARENTNO, level == 0 ? 0 : 1);
        t->SetInteger(tlwTANSLISTORDER, level == 0 ? 0 : no);
        t->SetInteger(tlwSUMLISTNO, kPriceSheetNo);
        t->SetInteger(tlwRENKEICODE, 0);
        t->SetInteger(tlwDELCOUNT, 0);
        t->SetSmallint(tlwSENTAKUSIGN, 1);
        t->SetString(tlwTANSLISTNAME, name);
        t->SetString(tlwTANSLISTANSWER, answer);
        t->SetFloat(tlwTANSLISTNUM1, answer.toDouble());
        t->SetString(tlwFLAG, QString().leftJustified(32, u'0'));
        t->Post();
    }
    void Open(TFrmDekidaka &form)
    {
        form.SetupTree(disp);
        ASSERT_NO_FATAL_FAILURE(ShowActive(form, {1100, 600}));
    }
    static int RowNamed(TFrmDekidaka &form, const QString &name)
    {
        for (size_t i = 0; i < form.Model->Rows().size(); ++i)
            if (form.Model->Rows()[i].Obj->Name == name)
                return form.FirstRow() + int(i);
        ADD_FAILURE() << name.toStdString();
        return -1;
    }
    static int Col(TFrmDekidaka &form, TDekidakaColumn f) { return form.Model->Columns[f]; }
    static QString CellText(TFrmDekidaka &form, TDekidakaColumn f, int row)
    {
        const TCellObj *cell = form.WorkGrid()->Sheet()->StoredCell(Col(form, f), row);
        return cell ? cell->DisplayText(0) : QString();
    }
    static bool Locked(TFrmDekidaka &form, TDekidakaColumn f, int row)
    {
        const TCellObj *cell = form.WorkGrid()->Sheet()->StoredCell(Col(form, f), row);
        return cell && cell->Protect != 0;
    }
    static void TypeWithoutEnter(TDesignGrid *grid, int col, int row, const QString &text)
    {
        grid->setFocus();
        grid->GotoCell(col, row);
        Type(text);
        ASSERT_TRUE(grid->InplaceEditor() && grid->InplaceEditor()->isVisible());
    }
    // The first field of "%deki_val" in the settings text of 内訳 row No.
    QString StoredDeki(qint32 no)
    {
        auto t = WorkTable<TTblTLW>(work);
        t->SelectIndex(0);
        if (!t->FindKey({no}))
            return u"(none)"_s;
        t->ReadRecord();
        TXMLTag doc;
        doc.SetTagText(t->GetString(tlwTANSLISTSANSIKI));
        TXMLNode *b = doc.FindNode(doc.FindRoot(), {u"%blsekisan"_s});
        return b ? doc.ReadString(b, u"%deki_val"_s) : QString();
    }
    QString StoredRemark(qint32 treeNo)
    {
        auto t = WorkTable<TTblTRW>(work);
        t->SelectIndex(0);
        if (!t->FindKey({treeNo}))
            return u"(none)"_s;
        t->ReadRecord();
        return t->GetString(trwTEKIYO);
    }

    // The work linked with the estimating system: nodes can be picked up and dropped.
    void Link()
    {
        auto t = WorkTable<TTblATW>(work);
        t->First();
        t->ReadRecord();
        t->Edit();
        t->SetSmallint(t->IndexOfField(u"RENKEIKUBN"_s), 1);
        t->Post();
    }
    qint16 TreeSign(qint32 no)
    {
        auto t = WorkTable<TTblTRW>(work);
        t->SelectIndex(0);
        return t->FindKey({no}) ? (t->ReadRecord(), t->GetSmallint(trwSENTAKUSIGN)) : -1;
    }
    static TVstNode *PaneNode(TFrmDekidaka &form, const QString &name)
    {
        for (TVstNode *n = form.Pane->View().GetFirst(); n; n = n->GetNext())
            if (n->Text() == name)
                return n;
        ADD_FAILURE() << name.toStdString();
        return nullptr;
    }
    // The node selected alone in the focused pane, the menus set for it.
    static void SelectInPane(TFrmDekidaka &form, const QString &name)
    {
        TOverlaidVstView &view = form.Pane->View();
        view.setFocus();
        view.SelectNodes({PaneNode(form, name)}, true, false);
        CommandGuard().Clear();
        form.SetMenus();
    }
    static bool Offered(const QAction *item) { return item->isVisible() && item->isEnabled(); }

    TVstNodes nodes;
    TVstDisp disp{nodes, db};
};

TEST_P(FrmDekidakaTest, ColumnsAndTheCellsThatTakeInput)
{
    TFrmDekidaka form(db);
    ASSERT_NO_FATAL_FAILURE(Open(form));
    EXPECT_EQ(form.windowTitle(), u"出来高数量表"_s);
    const TSheet &work = *form.WorkGrid()->Sheet();
    EXPECT_EQ(work.GetColCount(), 7); // the code column only with its option
    EXPECT_EQ(work.StoredCell(Col(form, dcDeki), 1)->DisplayText(0), u"合計出来高"_s);
    const int item = RowNamed(form, u"基礎"_s), rebar = RowNamed(form, u"鉄筋"_s);
    EXPECT_EQ(form.NodeOfRow(rebar)->Text(), u"鉄筋"_s);
    EXPECT_TRUE(Locked(form, dcDeki, item));
    EXPECT_FALSE(Locked(form, dcDeki, rebar));
    EXPECT_FALSE(Locked(form, dcBiko, item));
    for (TDekidakaColumn f : {dcName, dcKika, dcTani, dcKeiyaku, dcZan})
        EXPECT_TRUE(Locked(form, f, rebar)) << f;
    EXPECT_EQ(form.Model->Rows()[size_t(rebar - form.FirstRow())].Obj->KeiyakuText, u"10"_s);
    // The pane's tree holds the design's first node with the 内訳 nodes below the 細別.
    EXPECT_EQ(form.Pane->View().GetFirst()->Text(), disp.FirstNode()->Text());
    EXPECT_EQ(form.Pane->View().GetFirst()->GetFirstChild()->Text(), u"河川"_s);
}

TEST_P(FrmDekidakaTest, ANewMaterialStartsFromTheCodeSettingAndTheItemsTexts)
{
    CreateMasterSchema(db); // the dialog's units and codes come from the masters
    TFrmDekidaka form(db);
    ASSERT_NO_FATAL_FAILURE(Open(form));
    const int renkeiSP = GlobalSettings.RenkeiSP;
    TTrObj *item = disp.Record(disp.FindNodeByTreeNo(10)); // 基礎, shared with the pane
    item->TrKika = u"B-1"_s;
    item->TrTani = u"m3"_s;
    struct Case
    {
        int RenkeiSP; // 1: numbered by the dialog, else typed by hand
        bool Inherit; // 材料(細別継承)
        bool Ok;
    };
    for (const Case c : {Case{1, false, false}, Case{0, false, false}, Case{1, true, false},
                         Case{0, true, true}}) {
        SCOPED_TRACE(testing::Message() << c.RenkeiSP << " " << c.Inherit);
        GlobalSettings.RenkeiSP = c.RenkeiSP;
        SelectInPane(form, u"基礎"_s);
        QString code, name, kika, unit;
        bool numbered = false, shown = false;
        WhenModalShown<unitprice::TFrmZryEdit>([&](unitprice::TFrmZryEdit &dialog) {
            shown = true;
            code = dialog.fZairCode->text();
            name = dialog.fZairName->text();
            kika = dialog.fZairKika->text();
            unit = dialog.fZairTani->currentText();
            numbered = dialog.Model().AutoSpecialCode;
            if (c.Ok)
                dialog.BtnOKClick();
            else
                dialog.reject();
        });
        form.RunCommand(c.Inherit ? costsheet::sbZrySucIns : costsheet::sbZryIns);
        ASSERT_TRUE(shown) << Shown();
        EXPECT_EQ(numbered, c.RenkeiSP == 1);
        if (c.RenkeiSP == 1)
            EXPECT_NE(code, u"W"_s);
        else
            EXPECT_EQ(code, u"W"_s);
        EXPECT_EQ(name, c.Inherit ? u"基礎"_s : QString());
        EXPECT_EQ(kika, c.Inherit ? u"B-1"_s : QString());
        EXPECT_EQ(unit, c.Inherit ? u"m3"_s : QString());
        // A typed code is the row's own: none is given out in its place.
        if (c.Ok)
            EXPECT_EQ(form.Model->LastZryObj.Code, u"W"_s);
    }
    GlobalSettings.RenkeiSP = renkeiSP;
}

// A material added or changed in the pane's tree shows its 規格 after its name, and its image,
// as the tree shows it when the window opens.
TEST_P(FrmDekidakaTest, AnAddedOrChangedMaterialShowsTheCaptionAndImageOfTheTree)
{
    CreateMasterSchema(db);
    TFrmDekidaka form(db);
    ASSERT_NO_FATAL_FAILURE(Open(form));
    TTrObj *item = disp.Record(disp.FindNodeByTreeNo(10)); // 基礎, shared with the pane
    item->TrKika = u"B-1"_s;
    struct Case
    {
        const char16_t *Node; // the pane's node the command runs on
        costsheet::TSBCommand Command;
        const char16_t *Kika; // typed into the dialog's 規格 (nullptr: as preset)
        const char16_t *Caption;
    };
    for (const Case c : {Case{u"基礎", costsheet::sbZrySucIns, nullptr, u"基礎／B-1"},
                         Case{u"鉄筋", costsheet::sbTrEdit, u"D13", u"鉄筋／D13"},
                         Case{u"鉄筋／D13", costsheet::sbTrEdit, u"", u"鉄筋"}}) {
        SCOPED_TRACE(QString::fromUtf16(c.Caption).toStdString());
        SelectInPane(form, QString::fromUtf16(c.Node));
        bool shown = false;
        WhenModalShown<unitprice::TFrmZryEdit>([&](unitprice::TFrmZryEdit &dialog) {
            shown = true;
            if (dialog.fZairCode->text().isEmpty()) // the fixture's rows have no code
                dialog.fZairCode->setText(u"Z1"_s);
            if (c.Kika)
                dialog.fZairKika->setText(QString::fromUtf16(c.Kika));
            dialog.BtnOKClick();
            if (dialog.isVisible()) {
                ADD_FAILURE() << "refused: " << Shown();
                dialog.reject();
            }
        });
        form.RunCommand(c.Command);
        ASSERT_TRUE(shown) << Shown();
        TVstNode *node = form.Pane->View().GetFirstSelected();
        ASSERT_TRUE(node && GetTrObj(node));
        EXPECT_EQ(GetTrObj(node)->TrLvl, costsheet::kMaterialLevel);
        EXPECT_EQ(node->Text(), QString::fromUtf16(c.Caption));
        const TTrNodeImages images = GetTrNodeImages(GetTrObj(node), false);
        EXPECT_GE(images.Index, 0);
        EXPECT_EQ(node->ImageIndex(), images.Index);
        EXPECT_EQ(node->StateIndex(), images.State);
    }
}

TEST_P(FrmDekidakaTest, TypedProgressQuantityIsStoredWhenTheCellIsLeft)
{
    TFrmDekidaka form(db);
    ASSERT_NO_FATAL_FAILURE(Open(form));
    TDesignGrid *grid = form.WorkGrid();
    const int rebar = RowNamed(form, u"鉄筋"_s);
    ASSERT_NO_FATAL_FAILURE(TypeWithoutEnter(grid, Col(form, dcDeki), rebar, u"4"_s));
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(StoredDeki(2), u"4"_s);
    EXPECT_EQ(CellText(form, dcZan, rebar), u"6.000"_s); // 10 - 4 by the grid's formula
    EXPECT_TRUE(form.DataChanged());

    // Above the contract: refused with a message, the old value back, the cursor kept.
    ASSERT_NO_FATAL_FAILURE(TypeWithoutEnter(grid, Col(form, dcDeki), rebar, u"10.5"_s));
    Key(Qt::Key_Return);
    ASSERT_FALSE(script->shown.empty());
    EXPECT_EQ(script->shown.back().text, u"契約高を超えています。"_s);
    EXPECT_EQ(StoredDeki(2), u"4"_s);
    EXPECT_EQ(CellText(form, dcDeki, rebar), u"4.000"_s);
    EXPECT_EQ(grid->Row(), rebar);

    // A remark of the 細別 row goes into its tree row.
    const int item = RowNamed(form, u"基礎"_s);
    ASSERT_NO_FATAL_FAILURE(TypeWithoutEnter(grid, Col(form, dcBiko), item, u"A1"_s));
    Key(Qt::Key_Return);
    EXPECT_EQ(StoredRemark(10), u"A1"_s);

    // Closed with a refused entry being typed: said, and the window stays to put it right.
    ASSERT_NO_FATAL_FAILURE(TypeWithoutEnter(grid, Col(form, dcDeki), rebar, u"10.5"_s));
    script->shown.clear();
    EXPECT_FALSE(form.close());
    ASSERT_EQ(script->shown.size(), 1u) << Shown();
    EXPECT_EQ(script->shown[0].text, u"契約高を超えています。"_s);
    EXPECT_EQ(StoredDeki(2), u"4"_s);
    EXPECT_EQ(grid->Row(), rebar);

    script->shown.clear();
    EXPECT_TRUE(form.close());
    EXPECT_TRUE(script->shown.empty()) << Shown(); // closing asks nothing
}

TEST_P(FrmDekidakaTest, EscapeWritesNothing)
{
    TFrmDekidaka form(db);
    ASSERT_NO_FATAL_FAILURE(Open(form));
    TDesignGrid *grid = form.WorkGrid();
    const int rebar = RowNamed(form, u"型枠"_s);
    ASSERT_NO_FATAL_FAILURE(TypeWithoutEnter(grid, Col(form, dcDeki), rebar, u"1"_s));
    Key(Qt::Key_Escape);
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(StoredDeki(3), QString());
    EXPECT_FALSE(form.DataChanged());
}

TEST_P(FrmDekidakaTest, TreeAndGridFollowEachOtherAndTheMaterialsViewDropsRows)
{
    TFrmDekidaka form(db);
    ASSERT_NO_FATAL_FAILURE(Open(form));
    TDesignGrid *grid = form.WorkGrid();
    TOverlaidVstView &view = form.Pane->View();
    // The grid's current row selects its node; whole rows select theirs.
    grid->setFocus();
    grid->GotoCell(Col(form, dcDeki), RowNamed(form, u"鉄筋"_s));
    form.SetMenus();
    ASSERT_EQ(view.GetSelectedCount(), 1);
    EXPECT_EQ(view.GetFirstSelected()->Text(), u"鉄筋"_s);
    grid->GetSelectedRows()->Add(RowNamed(form, u"鉄筋"_s));
    grid->GetSelectedRows()->Add(RowNamed(form, u"型枠"_s));
    form.SetMenus();
    EXPECT_EQ(view.GetSelectedCount(), 2);
    // The tree's selection moves the grid's cursor.
    view.setFocus();
    view.SelectNodes({form.Model->Rows()[2].Node}, true, false);
    form.SetMenus();
    EXPECT_EQ(grid->Row(), form.FirstRow() + 2);

    // 材料 (レベル６) off: the 内訳 nodes hide and their rows leave, a text being typed stored
    // first; on: they come back.
    ASSERT_TRUE(form.MIZryPickUpDisp->isChecked());
    ASSERT_NO_FATAL_FAILURE(
        TypeWithoutEnter(grid, Col(form, dcDeki), RowNamed(form, u"型枠"_s), u"2"_s));
    form.MIZryPickUpDisp->trigger();
    EXPECT_EQ(StoredDeki(3), u"2"_s);
    EXPECT_FALSE(grid->InplaceEditor() && grid->InplaceEditor()->isVisible());
    EXPECT_FALSE(form.PMZryPickUpDisp->isChecked());
    EXPECT_EQ(form.Model->Rows().size(), 4u);
    EXPECT_EQ(form.WorkGrid()->Sheet()->GetRowCount(), form.FirstRow() + 3);
    form.MIZryPickUpDisp->trigger();
    EXPECT_EQ(form.Model->Rows().size(), 6u);
    EXPECT_EQ(form.NodeOfRow(RowNamed(form, u"型枠"_s))->Text(), u"型枠"_s);
}

TEST_P(FrmDekidakaTest, TreeKeysPickUpAndDropNodesWithTheirRows)
{
    using namespace costsheet;
    Link();
    TFrmDekidaka form(db);
    ASSERT_NO_FATAL_FAILURE(Open(form));
    SelectInPane(form, u"基礎"_s);
    EXPECT_TRUE(Offered(form.Command(sbTreeSelectOff)));
    EXPECT_FALSE(form.Command(sbTreeSelectOn)->isEnabled());
    EXPECT_TRUE(Offered(form.PopupTwin(form.Command(sbTrDel))));
    EXPECT_FALSE(form.Command(sbSansikiChk)->isVisible()); // 内訳 rows only

    // 体系の非選択 asks, drops the 細別 and the rows of its 内訳.
    script->answers = {MsgAnswer::Yes};
    Key(Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(TreeSign(10), 0);
    EXPECT_EQ(script->shown.back().text, u"下位体系も全て解除します。\r\nよろしいですか？"_s);
    EXPECT_EQ(form.Model->Rows().size(), 3u);
    EXPECT_EQ(form.WorkGrid()->Sheet()->GetRowCount(), form.FirstRow() + 2);
    EXPECT_TRUE(form.DataChanged());
    // 体系の選択 brings the 細別's row back.
    SelectInPane(form, u"基礎"_s);
    ASSERT_TRUE(Offered(form.Command(sbTreeSelectOn)));
    Key(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(TreeSign(10), 1);
    EXPECT_GE(RowNamed(form, u"基礎"_s), form.FirstRow());

    // A 内訳 row without quantity input: 要 stores it, checks the item and offers the link.
    SelectInPane(form, u"鉄筋"_s);
    ASSERT_TRUE(Offered(form.Command(sbSansikiChk)));
    EXPECT_TRUE(form.MISansikiChkFalse->isChecked());
    EXPECT_FALSE(form.Command(sbRenFlag)->isEnabled());
    form.MISansikiChkTrue->trigger();
    auto t = WorkTable<TTblTLW>(work);
    t->SelectIndex(0);
    ASSERT_TRUE(t->FindKey({2}));
    t->ReadRecord();
    EXPECT_EQ(t->GetFlag(23), 1);
    EXPECT_TRUE(form.MISansikiChkTrue->isChecked());
    EXPECT_FALSE(form.MISansikiChkFalse->isChecked());
    EXPECT_TRUE(Offered(form.Command(sbRenFlag)));
    EXPECT_TRUE(form.PopupTwin(form.MISansikiChkTrue)->isChecked());
}

TEST_P(FrmDekidakaTest, PasteIsOfferedForTheLevelTheClipboardHolds)
{
    using namespace costsheet;
    TFrmDekidaka form(db);
    ASSERT_NO_FATAL_FAILURE(Open(form));
    SelectInPane(form, u"基礎"_s);
    Key(Qt::Key_C, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_EQ(form.Model->ClipList.size(), 1u);
    SelectInPane(form, u"護岸工"_s);
    EXPECT_FALSE(form.Command(sbTrPaste)->isEnabled()); // a 細別 does not go under a 工種
    SelectInPane(form, u"ブロック積"_s);
    EXPECT_TRUE(form.Command(sbTrPaste)->isEnabled());
    Key(Qt::Key_C, Qt::ControlModifier | Qt::AltModifier); // the 種別 itself
    ASSERT_EQ(form.Model->ClipList.size(), 1u);
    EXPECT_EQ(form.Model->ClipList.front().Level, 3);
    SelectInPane(form, u"護岸工"_s);
    EXPECT_TRUE(form.Command(sbTrPaste)->isEnabled());
    SelectInPane(form, u"護岸工事"_s);
    EXPECT_FALSE(form.Command(sbTrPaste)->isEnabled());
    // Any other tree command empties the clipboard, also one answered No.
    script->answers = {MsgAnswer::No};
    form.RunCommand(sbTrDel);
    EXPECT_TRUE(form.Model->ClipList.empty());
    form.SetMenus();
    EXPECT_FALSE(form.Command(sbTrPaste)->isEnabled());
}

TEST_P(FrmDekidakaTest, InputSheetAndReportAreWrittenAndTheSheetIsTakenBack)
{
    TFrmDekidaka form(db);
    ASSERT_NO_FATAL_FAILURE(Open(form));
    QTemporaryDir dir;
    QString proposed, opened;
    QString target = dir.filePath(u"input.xlsx"_s);
    form.ChooseExportFile = [&](TXlsCtrlJob &, const QString &proposal) {
        proposed = proposal;
        return std::optional<TExcelTarget>(TExcelTarget{target, bbXlsx});
    };
    form.OpenWrittenBook = [&](const QString &file) { opened = file; };
    TDesignGrid *grid = form.WorkGrid();
    const int rebar = RowNamed(form, u"鉄筋"_s);
    ASSERT_NO_FATAL_FAILURE(TypeWithoutEnter(grid, Col(form, dcDeki), rebar, u"4"_s));
    Key(Qt::Key_Return);
    form.MIExcelPutDeki->trigger();
    EXPECT_EQ(proposed, form.Model->KojiName + u"[入力シート]"_s);
    EXPECT_EQ(opened, target);
    EXPECT_TRUE(form.isEnabled());
    EXPECT_EQ(ReadBookSheetNames(target), QStringList{u"出来高数量入力シート"_s});
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_EQ(QApplication::focusWidget(), grid); // back where it was

    // Changed in the table after the export: reading the sheet back restores it.
    ASSERT_NO_FATAL_FAILURE(TypeWithoutEnter(grid, Col(form, dcDeki), rebar, u"1"_s));
    Key(Qt::Key_Return);
    ASSERT_EQ(StoredDeki(2), u"1"_s);
    // The tree's captions and images, which the reading must leave as they were.
    const auto paneNodes = [&form] {
        QStringList out;
        for (TVstNode *n = form.Pane->View().GetFirst(); n; n = n->GetNext())
            out << u"%1 %2"_s.arg(n->Text()).arg(n->ImageIndex());
        return out;
    };
    const QStringList nodesBefore = paneNodes();
    ASSERT_GE(PaneNode(form, u"鉄筋"_s)->ImageIndex(), 0);
    script->shown.clear();
    script->answers = {MsgAnswer::Yes};
    form.ChooseImportFile = [&] { return target; };
    form.MIExcelGetDeki->trigger();
    ASSERT_EQ(script->shown.size(), 1u) << Shown();
    EXPECT_EQ(script->shown[0].caption, u"確認"_s);
    EXPECT_EQ(StoredDeki(2), u"4"_s);
    EXPECT_EQ(paneNodes(), nodesBefore);
    // The table was read again.
    EXPECT_EQ(form.Model->Rows()[size_t(RowNamed(form, u"鉄筋"_s) - form.FirstRow())].Obj->DekiText,
              u"4"_s);

    target = dir.filePath(u"report.xlsx"_s);
    form.MIExcelReport->trigger();
    EXPECT_EQ(proposed, form.Model->KojiName + u"[出来高設計書]"_s);
    EXPECT_EQ(opened, target);
    EXPECT_EQ(ReadBookSheetNames(target), (QStringList{u"請負工事費明細書"_s, u"内訳書"_s}));

    // A book that cannot be made is reported and not opened.
    opened.clear();
    script->shown.clear();
    target = dir.filePath(u"missing/report.xlsx"_s);
    form.MIExcelReport->trigger();
    ASSERT_EQ(script->shown.size(), 1u) << Shown();
    EXPECT_EQ(script->shown[0].text, u"Excelのファイルを作成出来ませんでした。"_s);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(form.isEnabled());
}

TEST_P(FrmDekidakaTest, CutPasteAndDeleteOnTheGridStoreAndCheckTheTotals)
{
    TFrmDekidaka form(db);
    ASSERT_NO_FATAL_FAILURE(Open(form));
    TDesignGrid *grid = form.WorkGrid();
    const int rebar = RowNamed(form, u"鉄筋"_s), formwork = RowNamed(form, u"型枠"_s);
    const int deki = Col(form, dcDeki);
    ASSERT_NO_FATAL_FAILURE(TypeWithoutEnter(grid, deki, rebar, u"4"_s));
    Key(Qt::Key_Return);
    ASSERT_EQ(StoredDeki(2), u"4"_s);
    const auto run = [&](QAction *item, int row) {
        grid->setFocus();
        grid->GotoCell(deki, row);
        CommandGuard().Clear();
        form.SetMenus();
        EXPECT_TRUE(item->isEnabled()) << item->text().toStdString();
        item->trigger();
    };
    // The line keeps its first field, empty.
    const QString cleared = u"\"\""_s;
    run(form.MICut, rebar);
    EXPECT_EQ(StoredDeki(2), cleared);
    run(form.MIPaste, rebar);
    EXPECT_EQ(StoredDeki(2), u"4"_s);
    // Above 型枠's contract of 2.5: refused, nothing stored.
    script->shown.clear();
    run(form.MICopy, rebar);
    run(form.MIPaste, formwork);
    ASSERT_EQ(script->shown.size(), 1u) << Shown();
    EXPECT_EQ(script->shown[0].text, u"契約高を超えています。"_s);
    EXPECT_EQ(StoredDeki(3), QString());
    EXPECT_TRUE(CellText(form, dcDeki, formwork).isEmpty());
    run(form.MIDelete, rebar);
    EXPECT_EQ(StoredDeki(2), cleared);
}

// Lines copied from a spreadsheet fill the rows below the cursor: each value is stored, or
// refused, as if typed there; none stays on the screen unstored.
TEST_P(FrmDekidakaTest, APasteOfSeveralLinesStoresOrRefusesEveryLine)
{
    TFrmDekidaka form(db);
    ASSERT_NO_FATAL_FAILURE(Open(form));
    TDesignGrid *grid = form.WorkGrid();
    const int rebar = RowNamed(form, u"鉄筋"_s), formwork = RowNamed(form, u"型枠"_s);
    ASSERT_EQ(formwork, rebar + 1);
    const int deki = Col(form, dcDeki);
    struct Case
    {
        const char16_t *clip, *rebar, *formwork, *message;
    };
    // 型枠's contract is 2.5.
    const Case cases[] = {
        {u"3\r\n2\r\n", u"3", u"2", nullptr},
        {u"1\r\n9\r\n", u"1", u"2", u"契約高を超えています。"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.clip).toStdString());
        QGuiApplication::clipboard()->setText(QString::fromUtf16(c.clip));
        script->shown.clear();
        grid->setFocus();
        grid->GotoCell(deki, rebar);
        CommandGuard().Clear();
        form.SetMenus();
        form.MIPaste->trigger();
        EXPECT_EQ(StoredDeki(2), QString::fromUtf16(c.rebar));
        EXPECT_EQ(StoredDeki(3), QString::fromUtf16(c.formwork));
        EXPECT_EQ(CellText(form, dcDeki, formwork), u"2.000"_s);
        ASSERT_EQ(script->shown.size(), c.message ? 1u : 0u) << Shown();
        if (c.message) {
            EXPECT_EQ(script->shown[0].text, QString::fromUtf16(c.message));
        }
    }
}

ZQ_DB_TEST_SUITE(FrmDekidakaTest);

class FrmDekidakaSampleTest : public SampleWorkTest
{
};

// The sample design's table as it opens: every number in its column's display format (the
// contract in its row's digits, the progress rounded up in them), as a typed one shows.
TEST_P(FrmDekidakaSampleTest, NumbersShowInTheirColumnsFormatFromTheStart)
{
    TDbZQ db;
    db.FormulaServices = std::make_unique<TFormulaServices>();
    ASSERT_TRUE(db.Login());
    TVstNodes nodes;
    TVstDisp disp(nodes, db);
    ASSERT_TRUE(db.OpenDesignTree(disp, false));
    TFrmDekidaka form(db);
    form.SetupTree(disp);
    ASSERT_NO_FATAL_FAILURE(ShowActive(form, {1100, 600}));
    const TSheet &work = *form.WorkGrid()->Sheet();
    // The first row of the name.
    const auto rowOf = [&form](const QString &name) {
        for (size_t i = 0; i < form.Model->Rows().size(); ++i)
            if (form.Model->Rows()[i].Obj->Name == name)
                return form.FirstRow() + int(i);
        ADD_FAILURE() << name.toStdString();
        return -1;
    };
    const auto shown = [&](const QString &name) {
        QStringList cells;
        for (TDekidakaColumn f : {dcKeiyaku, dcDeki, dcZan}) {
            const TCellObj *c = work.StoredCell(form.Model->Columns[f], rowOf(name));
            cells << (c ? c->DisplayText(0).trimmed() : QString());
        }
        return cells.join(u'|');
    };
    const struct
    {
        const char16_t *Name;
        const char16_t *Cells; // 契約高|合計出来高|差引残
    } rows[] = {
        {u"掘削(土砂)", u"1,200.000||"},
        {u"路床盛土", u"229.207||"},
        {u"軽油", u"62.000||62.000"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(shown(QString::fromUtf16(row.Name)), QString::fromUtf16(row.Cells));
    // A typed progress quantity of a 内訳 row shows so too.
    TDesignGrid *grid = form.WorkGrid();
    grid->setFocus();
    grid->GotoCell(form.Model->Columns[dcDeki], rowOf(u"軽油"_s));
    Type(u"4"_s);
    Key(Qt::Key_Return);
    EXPECT_EQ(shown(u"軽油"_s), u"62.000|4.000|58.000"_s);
    form.close();
}

// The sample's user logs in under its own name, which only the embedded database has.
INSTANTIATE_TEST_SUITE_P(Db, FrmDekidakaSampleTest, ::testing::Values(DbBackend::SQLite),
                         DbBackendName);

} // namespace zqtest
