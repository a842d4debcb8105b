// The estimating-condition check list of the sample design on both back ends: which tree items
// and 代价表 rows it takes, and the sheet written to a real book read back cell by cell.
#include "casedata/CheckList.h"
#include "BookCells.h"
#include "SampleWorkFixture.h"
#include "ZqTest.h"
#include "casedata/CaseCheckBook.h"
#include "casedata/ui/FrmSekSupChkLst.h"
#include "controls/VstNodes.h"
#include "database/DesignTables.h"
#include "foundation/Registry.h"
#include "foundation/SettingsStorage.h"
#include "mainwindow/VstDisp.h"
#include "output/XlsCtrl.h"
#include "sheetgrid/ImportFile.h"

#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>

using namespace zq;
using zqtest::At;
using namespace Qt::StringLiterals;

namespace {

// Follows the check list from the design tables to the cells of a written book. The database tests
// change rows of the sample work, load the tree into a TVstDisp and let BuildCheckList or the
// dialog work from it; changes must come before the tree is opened. The row tests arrange a
// TCPDList alone. The sheet tests fill a TSekTrList by hand, write it with WriteCheckSheet and
// read the file back, so a wrong cell there does not depend on the database.
class CheckListTest : public SampleWorkTest
{
protected:
    void SetUp() override
    {
        SampleWorkTest::SetUp();
        db.FormulaServices = std::make_unique<TFormulaServices>();
        ASSERT_TRUE(db.Login());
    }
    // Changes tree row No of the open work before the tree is read.
    void EditTree(qint32 no, const std::function<void(TTblTRW &)> &edit)
    {
        // The tables are open for this one change and closed again, so calls can follow one
        // another and the tree is then loaded from stored rows.
        db.OpenWorkTables();
        TTblTRW &trw = *db.TblTRW;
        trw.SelectIndex(0);
        // A row that is not found ends the helper here, before Edit could change another one.
        ASSERT_TRUE(trw.FindKey({no}));
        trw.Edit();
        edit(trw);
        trw.Post();
        db.CloseWorkTables();
    }
    void Build(TSekTrList &list)
    {
        disp = std::make_unique<TVstDisp>(nodes, db);
        ASSERT_TRUE(db.OpenDesignTree(*disp, false));
        BuildCheckList(*disp, list);
    }
    static QStringList Names(const TSekTrList &list)
    {
        // Names keep the order of the list, so an index found in them is also valid in the list.
        QStringList names;
        for (const auto &i : list)
            names << i->Name;
        return names;
    }

    // Members are destroyed in reverse order, so disp goes before the nodes and the database it
    // was built with.
    TDbZQ db;
    TVstNodes nodes;
    std::unique_ptr<TVstDisp> disp;
};

} // namespace

TEST_P(CheckListTest, TakesThePickedUpItemsWithTheirPriceRows)
{
    // Row 6 is 掘削(軟岩) and row 19 is 側溝撤去; both quantities are checked below.
    EditTree(6, [](TTblTRW &t) { t.SetFloat(trwKONKPLANNUM, 1234.5678); });
    EditTree(19, [](TTblTRW &t) { t.SetFloat(trwKONKPLANNUM, 3); });
    TSekTrList list;
    Build(list);
    EXPECT_FALSE(list.ProjectName.isEmpty());
    const QStringList names = Names(list);
    // Stops a short list here, since the lines below index it up to 5.
    ASSERT_GE(names.size(), 15) << names.join(u',').toStdString();
    EXPECT_EQ(names.mid(0, 6), (QStringList{u"一般土木"_s, u"道路改良"_s, u"道路土工"_s,
                                            u"掘削工"_s, u"掘削(土砂)"_s, u"掘削(軟岩)"_s}));
    EXPECT_EQ(list[0]->Level, 0);
    const TSekTrItem &rock = *list[5];
    EXPECT_EQ(rock.Level, 4);
    // The list carries the quantity unrounded. Rounding belongs to the sheet, where 1234.5678 with
    // one digit becomes 1234.6.
    EXPECT_EQ(double(rock.Qty), 1234.5678);
    ASSERT_TRUE(rock.Breakdown);
    // The row quantities refer to this amount: 62 L of 軽油 for 100 m3.
    EXPECT_EQ(double(rock.Breakdown->UnitQty), 100.0);
    EXPECT_EQ(rock.Breakdown->Unit, u"m3"_s);
    ASSERT_EQ(rock.Breakdown->Count(), 2);
    EXPECT_EQ((*rock.Breakdown)[0]->Name, u"軽油"_s);
    EXPECT_EQ((*rock.Breakdown)[0]->Unit, u"L"_s);
    EXPECT_EQ(double((*rock.Breakdown)[0]->Qty), 62.0);
    EXPECT_EQ((*rock.Breakdown)[1]->Name, u"火薬"_s);
    // Items without 代価表 have no breakdown; a "式" item of quantity 3 shows 1 without decimals.
    EXPECT_FALSE(list[4]->Breakdown);
    const int removal = int(names.indexOf(u"側溝撤去"_s));
    // indexOf gives -1 for a missing name, which must not be used as an index.
    ASSERT_GE(removal, 0);
    EXPECT_EQ(double(list[removal]->Qty), 1.0);
    EXPECT_EQ(list[removal]->RoundDigits, 0);
}

TEST_P(CheckListTest, LeavesOutItemsNotAggregatedAndBranchesWithoutAny)
{
    // 盛土工's two 細別 are both kept out of the summary: the whole branch goes, and with
    // 種子散布 法面工 and 植生工; 側溝撤去 alone leaves its 側溝工.
    for (qint32 no : {8, 9, 12, 19})
        EditTree(no, [](TTblTRW &t) { t.SetFlag(trfQuantityInput, 0); });
    TSekTrList list;
    Build(list);
    const QStringList names = Names(list);
    for (const QString &gone : {u"盛土工"_s, u"路体盛土"_s, u"路床盛土"_s, u"法面工"_s, u"植生工"_s,
                                u"種子散布"_s, u"側溝撤去"_s})
        EXPECT_FALSE(names.contains(gone)) << gone.toStdString();
    for (const QString &kept : {u"掘削(軟岩)"_s, u"側溝工"_s, u"集水桝"_s})
        EXPECT_TRUE(names.contains(kept)) << kept.toStdString();
}

TEST_P(CheckListTest, TheDialogRemembersItsChoiceAndWritesTheBookOfTheDesign)
{
    {
        // Only two of the three fields are stored, codes off and element conditions on. The block
        // ends the registry object before the dialog reads the value.
        TRegistry reg(RegRoot::CurrentUser);
        ASSERT_TRUE(reg.OpenKey(OptionsKeyPath(), true));
        reg.WriteString(u"DefSekSupChkLst"_s, u"0,1"_s);
    }
    disp = std::make_unique<TVstDisp>(nodes, db);
    ASSERT_TRUE(db.OpenDesignTree(*disp, false));
    QTemporaryDir dir;
    const QString file = dir.filePath(u"list.xlsx"_s);
    // Takes the place of the message boxes and records them, so the click below does not wait for
    // a person.
    zqtest::MessageScript messages;
    TFrmSekSupChkLst dialog;
    dialog.Setup(*disp);
    // Missing fields take their defaults: 施工条件 on.
    EXPECT_FALSE(dialog.ChkPutCode->isChecked());
    EXPECT_TRUE(dialog.ChkPutL4Jkn->isChecked());
    EXPECT_TRUE(dialog.ChkPutL6Jkn->isChecked());
    QString proposed, opened;
    // Answers the question for a file name with a path in the temporary folder and keeps the name
    // the dialog proposed.
    dialog.ChooseExportFile = [&](TXlsCtrlJob &, const QString &proposal) {
        proposed = proposal;
        return std::optional<TExcelTarget>(TExcelTarget{file, bbXlsx});
    };
    dialog.OpenWrittenBook = [&](const QString &name) { opened = name; };
    // With this box off the saved value grows from 0,1 to 0,1,0: the missing third field is now
    // written out.
    dialog.ChkPutL6Jkn->setChecked(false);
    dialog.BtnOK->click();
    EXPECT_EQ(opened, file);
    EXPECT_FALSE(proposed.isEmpty());
    const TBookCells cells = ReadBookSheetCells(file, 0);
    // The map has entries for rows that hold cells, and at() throws on a missing one, so row 4 is
    // checked first.
    ASSERT_TRUE(cells.count(4));
    EXPECT_EQ(cells.at(4).at(13), u"単 位"_s);
    // The map is sorted by row, so its last key is the last written row. The head ends at row 4,
    // so more than 10 means that items follow.
    EXPECT_GT(cells.rbegin()->first, 10);
    TRegistryEx reg(RegRoot::CurrentUser);
    ASSERT_TRUE(reg.OpenKeyReadOnly(OptionsKeyPath()));
    EXPECT_EQ(reg.ReadStringDef(u"DefSekSupChkLst"_s, {}), u"0,1,0"_s);
    // Other messages may appear; only an error fails the test.
    for (const auto &shown : messages->shown)
        EXPECT_NE(shown.kind, MsgKind::Error) << shown.text.toStdString();
}

// The sample design is registered for the embedded database only.
INSTANTIATE_TEST_SUITE_P(Db, CheckListTest, ::testing::Values(zqtest::DbBackend::SQLite),
                         zqtest::DbBackendName);

namespace {

// A breakdown of rows with the given numbers, parents, orders and codes.
struct TRowDef
{
    qint32 No, Parent, Order;
    const char *Code;
};

std::unique_ptr<TCPDList> Rows(std::initializer_list<TRowDef> defs)
{
    // Rows stay in the order given and get no order key here. The name is the row number, so that
    // a test can tell the rows apart after Arrange.
    auto list = std::make_unique<TCPDList>();
    for (const TRowDef &d : defs) {
        TCPDItem *r = list->AddNew();
        r->TansListNo = d.No;
        r->ParentNo = d.Parent;
        r->Order = d.Order;
        r->Code = QString::fromLatin1(d.Code);
        r->Name = QString::number(d.No);
    }
    return list;
}

QStringList Keys(const TCPDList &list)
{
    // Joins name and key, as in 4=21, so that one comparison checks which rows are left, their
    // order and their keys.
    QStringList keys;
    for (const auto &r : list)
        keys << r->Name + u'=' + r->OrderKey;
    return keys;
}

} // namespace

TEST(CheckListRows, OrderKeysTakeTheWidthOfTheLargestOrder)
{
    // Twelve rows stored in reverse: two digits, so the tenth sorts after the ninth.
    std::unique_ptr<TCPDList> list = Rows({});
    for (int i = 12; i >= 1; --i) {
        TCPDItem *r = list->AddNew();
        // The numbers run against the orders: order 12 gets 88 and order 1 gets 99. Sorting by
        // number would therefore give the wrong sequence.
        r->TansListNo = 100 - i;
        r->Order = i;
        r->Name = QString::number(i);
    }
    list->Arrange();
    ASSERT_EQ(list->Count(), 12);
    // Positions 8 to 10 cover the step from one digit to two. Without the leading zero the text 10
    // would sort before 9.
    EXPECT_EQ(Keys(*list).mid(8, 3), (QStringList{u"9=09"_s, u"10=10"_s, u"11=11"_s}));
}

TEST(CheckListRows, RowsUnderOrdinaryItemCodesAreLeftOut)
{
    // 2 is under an ordinary code, 4 under a special one.
    std::unique_ptr<TCPDList> list =
        Rows({{1, 0, 1, "A1000"}, {2, 1, 1, "B"}, {3, 0, 2, "W100"}, {4, 3, 1, "C"}});
    list->Arrange();
    // Row 4 has its parent's key 2 followed by its own order 1. Row 1 itself stays; only the row
    // under it is dropped.
    EXPECT_EQ(Keys(*list), (QStringList{u"1=1"_s, u"3=2"_s, u"4=21"_s}));
}

namespace {

// Needs no database: lists are made by hand and each test writes into a temporary folder of its
// own.
class CheckSheetTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    TBookCells Write(TSekTrList &list, const TCheckListChoices &choices,
                     const QString &name = u"check.xlsx"_s)
    {
        const QString file = dir.filePath(name);
        TZQXlsCtrl ctrl(nullptr);
        WriteCheckBookFile(file, ctrl, [&](TXlsBook &book) {
            WriteCheckSheet(book, list, choices, &ctrl.Progress());
        });
        // Checked for each book written here: it has exactly one sheet, under the fixed name.
        EXPECT_EQ(ReadBookSheetNames(file), QStringList{QString::fromUtf16(kCheckSheetName)});
        return ReadBookSheetCells(file, 0);
    }
    static TJknItem *Condition(TJknList &list, int no, const QString &name, int answerNo,
                               const QString &answer)
    {
        TJknItem *c = list.AddNew();
        c->No = no;
        c->Name = name;
        c->AnswerNo = answerNo;
        c->Answer = answer;
        return c;
    }
    // One 細別 with two conditions of one number and a 代価表 row with a work condition.
    void Fill(TSekTrList &list)
    {
        // The first item gives the row above the 細別, the second carries everything that is printed
        // below it.
        list.ProjectName = u"県道改良工事"_s;
        list.Revision = 2;
        TSekTrItem *path = list.AddNew();
        path->Level = 3;
        path->Name = u"掘削工"_s;
        path->Unit = u"式"_s;
        path->Qty = 1;
        path->RoundDigits = 0;
        TSekTrItem *item = list.AddNew();
        item->Level = 4;
        item->Name = u"掘削(軟岩)"_s;
        item->Spec = u"リッパ掘削"_s;
        item->Unit = u"m3"_s;
        item->Qty = 1234.5678;
        // With one digit the sheet shows 1234.5678 as 1234.6.
        item->RoundMethod = 1;
        item->RoundDigits = 1;
        item->Conditions = std::make_unique<TJknList>();
        // The conditions are added out of order, question 2 first and answer 2 of question 1
        // before answer 1, so the sheet shows whether they are sorted.
        Condition(*item->Conditions, 2, u"土質"_s, 1, u"軟岩"_s);
        Condition(*item->Conditions, 1, u"施工方法"_s, 2, u"リッパ"_s);
        Condition(*item->Conditions, 1, u"施工方法"_s, 1, u"ブレーカ"_s);
        item->Breakdown = Rows({{2, 0, 1, "Z0101"}});
        item->Breakdown->UnitQty = 100;
        item->Breakdown->Unit = u"m3"_s;
        item->Breakdown->RoundDigits = 0;
        TCPDItem *row = (*item->Breakdown)[0];
        // The level appears in the sheet as the prefix L6： of the row.
        row->Level = 6;
        row->Name = u"軽油"_s;
        row->Spec = u"パトロール給油"_s;
        row->Unit = u"L"_s;
        row->Qty = 62;
        // Two digits are allowed, yet 62 is printed without decimals.
        row->RoundDigits = 2;
        row->Conditions = std::make_unique<TJknList>();
        Condition(*row->Conditions, 3, u"燃料"_s, 1, u"軽油"_s);
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(CheckSheetTest, WritesHeadItemsConditionsAndPriceRows)
{
    TSekTrList list;
    Fill(list);
    const TBookCells cells = Write(list, {true, true, true});
    EXPECT_EQ(At(cells, 1, 1), u"積算条件チェックリスト"_s);
    // The revision number 2 is printed in full-width digits.
    EXPECT_EQ(At(cells, 1, 3), u"県道改良工事（第２回）"_s);
    EXPECT_EQ(At(cells, 1, 4), u"事業区分 ・ 工事区分 ・ 工種 ・ 種別 ・ 細別"_s);
    EXPECT_EQ(At(cells, 13, 4), u"単 位"_s);
    // Row 5: the level-3 item in column D; row 6 the 細別 in E with its rounded quantity.
    EXPECT_EQ(At(cells, 4, 5), u"掘削工"_s);
    EXPECT_EQ(At(cells, 12, 5), u"1"_s);
    EXPECT_EQ(At(cells, 5, 6), u"掘削(軟岩)"_s);
    EXPECT_EQ(At(cells, 8, 6), u"リッパ掘削"_s);
    EXPECT_EQ(At(cells, 12, 6), u"1234.6"_s);
    EXPECT_EQ(At(cells, 13, 6), u"m3"_s);
    // The element conditions sorted; the question of number 1 once.
    EXPECT_EQ(At(cells, 6, 7), u"(細別条件)"_s);
    EXPECT_EQ(At(cells, 8, 7), u"Q01"_s);
    EXPECT_EQ(At(cells, 9, 7), u"施工方法"_s);
    EXPECT_EQ(At(cells, 10, 7), u"1："_s);
    EXPECT_EQ(At(cells, 11, 7), u"ブレーカ"_s);
    // The second answer to question 1 leaves the question number empty and fills only the answer.
    EXPECT_EQ(At(cells, 8, 8), QString());
    EXPECT_EQ(At(cells, 11, 8), u"リッパ"_s);
    EXPECT_EQ(At(cells, 8, 9), u"Q02"_s);
    // The 代価表 group, its row and the row's work condition.
    EXPECT_EQ(At(cells, 6, 10), u"代価表"_s);
    // Unit quantity and unit of the group together read 100 m3当り.
    EXPECT_EQ(At(cells, 12, 10), u"100"_s);
    EXPECT_EQ(At(cells, 13, 10), u"m3当り"_s);
    EXPECT_TRUE(At(cells, 6, 11).startsWith(u"L6："_s));
    EXPECT_EQ(At(cells, 7, 11), u"Z0101"_s);
    EXPECT_EQ(At(cells, 8, 11), u"軽油／パトロール給油"_s);
    EXPECT_EQ(At(cells, 12, 11), u"62"_s);
    EXPECT_EQ(At(cells, 6, 12), u"(施工条件)"_s);
    EXPECT_EQ(At(cells, 8, 12), u"J03"_s);
    EXPECT_EQ(At(cells, 11, 12), u"軽油"_s);
    // Eight rows follow the four of the head: two items, three element conditions, the group, its
    // row and that row's condition.
    EXPECT_EQ(cells.rbegin()->first, 12);
}

TEST_F(CheckSheetTest, ChoicesLeaveOutCodesAndWorkConditions)
{
    TSekTrList list;
    Fill(list);
    // Codes off, element conditions off, work conditions off: the 代価表 row follows the item.
    const TBookCells cells = Write(list, {false, false, false}, u"choice.xls"_s);
    // The three condition rows are gone, so the group moves up from row 10 to row 7.
    EXPECT_EQ(At(cells, 6, 7), u"代価表"_s);
    // Column 7 held the code Z0101 when codes were chosen.
    EXPECT_EQ(At(cells, 7, 8), QString());
    EXPECT_EQ(At(cells, 8, 8), u"軽油／パトロール給油"_s);
    EXPECT_EQ(cells.rbegin()->first, 8);
}

TEST_F(CheckSheetTest, AnEmptyListGivesTheHeadOnly)
{
    TSekTrList list;
    list.ProjectName = u"工事"_s;
    const TBookCells cells = Write(list, {});
    // Rows 1 to 4 are the head, so nothing was written below it.
    EXPECT_EQ(cells.rbegin()->first, 4);
    // No revision was set, and the title still prints it, as a full-width 0.
    EXPECT_EQ(At(cells, 1, 3), u"工事（第０回）"_s);
}

TEST(CheckBookFileName, UnusableCharactersBecomeFullWidth)
{
    bool changed = false;
    EXPECT_EQ(CheckBookFileName(u"A/B:C"_s, changed), u"A／B：C"_s);
    EXPECT_TRUE(changed);
    // The flag is still true from the first call, so this also shows that the function sets it
    // back to false.
    EXPECT_EQ(CheckBookFileName(u"県道"_s, changed), u"県道"_s);
    EXPECT_FALSE(changed);
}
