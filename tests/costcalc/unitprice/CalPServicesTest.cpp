// Adding a material item to a 代価表 from another editor: beside or below a composite as the
// user answers, refused below an updated composite of a revised design, at the top level for a
// number no item has, and stored before the service returns.
#include "costcalc/unitprice/CalPServices.h"
#include "CalPFixture.h"
#include "database/MyQry.h"

namespace zqtest {

using namespace Qt::StringLiterals;

namespace {

class CalPServicesTest : public CalPTest
{
protected:
    void SetUp() override
    {
        CalPTest::SetUp();
        AddUnitSheet(skPriceBreakdown);
        AddSample();
    }
    void AddSample()
    {
        TMyQry q(&Db());
        q.GetSQL() << u"DELETE FROM "_s + units->TableName();
        q.ExecSQL();
        AddUnitRow({1, 0, 0, 0, QString(), QString()});
        AddUnitRow({2, 6, 0, 1, u"生コン"_s, u"<ROOT><blcalc><zcd>D001</zcd></blcalc></ROOT>"_s,
                    FlagText24(), 0});
        AddUnitRow({3, 7, 2, 1, u"打設工"_s, u"<ROOT><blcalc><zcd>R001</zcd></blcalc></ROOT>"_s});
    }
    static QString FlagText24()
    {
        QString t(26, u'0');
        t[24] = u'2';
        t[1] = u'1'; // updated item
        return t;
    }
    // Adds the material as the services of a hidden editor do; true when added.
    bool AddMaterial(qint32 listNo, std::vector<MsgAnswer> answers, int revision = 0)
    {
        TCalPSheet &m = Load();
        m.Project.KojiUpCount = revision;
        TCalPPrice price(m, TCalPRounding{});
        TCalPClipboard clipboard(m, price);
        TCalPServices services(m, price, clipboard);
        services.Save = [this] { Store(); };
        TZryObj zry;
        zry.Code = u"Z100"_s;
        zry.Name = u"鉄筋"_s;
        zry.Kika = u"D13"_s;
        zry.Tani = u"t"_s;
        script->answers = std::move(answers);
        return services.AddMaterialItem(listNo, zry);
    }
    MessageScript script;
};

} // namespace

TEST_P(CalPServicesTest, AddsBesideOrBelowACompositeAsAnswered)
{
    struct Case
    {
        MsgAnswer answer;
        bool added;
        QStringList rows;
    };
    const Case cases[] = {
        {MsgAnswer::No,
         true,
         {u"1:0:0:0:"_s, u"2:6:0:1:生コン"_s, u"3:7:2:1:打設工"_s, u"4:7:2:2:鉄筋"_s}},
        {MsgAnswer::Yes,
         true,
         {u"1:0:0:0:"_s, u"2:6:0:2:生コン"_s, u"3:7:2:1:打設工"_s, u"4:6:0:1:鉄筋"_s}},
        {MsgAnswer::Cancel, false, {u"1:0:0:0:"_s, u"2:6:0:1:生コン"_s, u"3:7:2:1:打設工"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.answer));
        AddSample();
        EXPECT_EQ(AddMaterial(2, {c.answer}), c.added);
        EXPECT_EQ(UnitRows(), c.rows);
        ASSERT_EQ(script->shown.size(), 1u);
        EXPECT_EQ(script->shown[0].text, u"追加先の体系レベルを選択してください。"_s);
        script->shown.clear();
    }
}

TEST_P(CalPServicesTest, RefusesBelowAnUpdatedCompositeOfARevision)
{
    const QStringList before = UnitRows();
    EXPECT_FALSE(AddMaterial(2, {MsgAnswer::No}, 1));
    ASSERT_EQ(script->shown.size(), 2u);
    EXPECT_EQ(script->shown[1].caption, u"警告"_s);
    EXPECT_EQ(script->shown[1].text,
              u"\"生コン\"は更新済みのため下位に追加することは出来ません。"_s);
    EXPECT_EQ(UnitRows(), before);
}

// A number no item has adds at the top level, without a question, with the material's data.
TEST_P(CalPServicesTest, UnknownNumberAddsAtTheTop)
{
    EXPECT_TRUE(AddMaterial(77, {}));
    EXPECT_TRUE(script->shown.empty());
    Load();
    EXPECT_EQ(TreeNames(), (QStringList{u"生コン(0)"_s, u"打設工(1)"_s, u"鉄筋(0)"_s}));
    const TSbtItem &added = ItemNamed(u"鉄筋"_s);
    EXPECT_EQ(added.Sub.Code, u"Z100"_s);
    EXPECT_EQ(added.Sub.Kika, u"D13"_s);
    EXPECT_EQ(added.Sub.Tani, u"t"_s);
    EXPECT_EQ(added.Node->Text(), u"鉄筋／D13"_s);
}

// A copy of the composite with its child pasted at the top level of a second hidden editor
// gives new rows with new numbers; the copy keeps its code and child.
TEST_P(CalPServicesTest, CopyByNumberThenPasteAtTheTop)
{
    {
        TCalPSheet &m = Load();
        TCalPPrice price(m, TCalPRounding{});
        TCalPClipboard clipboard(m, price);
        TCalPServices services(m, price, clipboard);
        services.CopyItemByNo(2);
    }
    TCalPSheet &m = Load();
    TCalPPrice price(m, TCalPRounding{});
    TCalPClipboard clipboard(m, price);
    TCalPServices services(m, price, clipboard);
    services.Save = [this] { Store(); };
    EXPECT_EQ(services.PasteItemsAt(-1, false), 2);
    EXPECT_EQ(UnitRows(), (QStringList{u"1:0:0:0:"_s, u"2:6:0:1:生コン"_s, u"3:7:2:1:打設工"_s,
                                       u"4:6:0:2:生コン"_s, u"5:7:4:1:打設工"_s}));
    Load();
    EXPECT_EQ(TreeNames(),
              (QStringList{u"生コン(0)"_s, u"打設工(1)"_s, u"生コン(0)"_s, u"打設工(1)"_s}));
    EXPECT_EQ(TCalPSheet::ItemOf(lvl->TopNode(1))->Sub.Code, u"D001"_s);
}

// A pasted item keeps its formula rows: the save evaluates them and the next opening has them.
TEST_P(CalPServicesTest, PastedItemKeepsItsFormulaRows)
{
    {
        TCalPSheet &m = Load();
        TSbtItem &source = ItemNamed(u"打設工"_s);
        source.Rows.Clear();
        source.Rows.AddRow(rkFormula)->Lines = QStringList{u"2 * 3 = a"_s};
        source.Answer = u"a"_s;
        m.Save(Db(), *calp);
    }
    TCalPSheet &m = Load();
    TCalPPrice price(m, TCalPRounding{});
    TCalPClipboard clipboard(m, price);
    lvl->SelectNodes({ItemNamed(u"打設工"_s).Node}, true, false);
    auto data = clipboard.CopySelectedItems(false);
    lvl->ClearSelected();
    EXPECT_EQ(clipboard.PasteItems(data.get(), false), 1);
    m.Save(Db(), *calp);
    Load();
    TSbtItem &copy = *TCalPSheet::ItemOf(lvl->TopNode(1));
    EXPECT_EQ(copy.Sub.Name, u"打設工"_s);
    ASSERT_EQ(copy.Rows.Count(), 1);
    EXPECT_EQ(copy.Rows.GetItem(0)->Lines, QStringList{u"2 * 3 = a"_s});
    EXPECT_EQ(copy.Sryo.trimmed().left(1), u"6"_s);
}

// Cut and paste moves the node; pasting into what was cut is refused.
TEST_P(CalPServicesTest, CutThenPasteMovesAndRefusesIntoTheCutNode)
{
    TCalPSheet &m = Load();
    TCalPPrice price(m, TCalPRounding{});
    TCalPClipboard clipboard(m, price);
    TVstNode *child = ItemNamed(u"打設工"_s).Node;
    lvl->SelectNodes({child}, true, false);
    auto data = clipboard.CopySelectedItems(true);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(), u"打設工"_s);
    EXPECT_TRUE(child->Ghosted());
    lvl->SelectNodes({child}, true, false);
    EXPECT_EQ(clipboard.PasteItems(data.get(), false), 0);
    ASSERT_FALSE(script->shown.empty());
    EXPECT_EQ(script->shown.back().text, u"指定された体系レベルへは移動出来ません。"_s);
    EXPECT_FALSE(clipboard.HasCutMarks());

    data = clipboard.CopySelectedItems(true);
    lvl->SelectNodes({ItemNamed(u"生コン"_s).Node}, true, false);
    script->answers = {MsgAnswer::Yes}; // beside the composite
    EXPECT_EQ(clipboard.PasteItems(data.get(), false), 1);
    EXPECT_EQ(TreeNames(), (QStringList{u"打設工(0)"_s, u"生コン(0)"_s}));
}

// Delete asks first (No keeps everything); a selected child goes with its selected parent, the
// neighbour takes the focus and the header's total follows.
TEST_P(CalPServicesTest, DeleteAsksThenRemovesTheSelectionWithItsSubtrees)
{
    TCalPSheet &m = Load();
    TCalPPrice price(m, TCalPRounding{});
    TCalPClipboard clipboard(m, price);
    TSbtItem *extra = m.NewItem();
    extra->Sub.Name = u"鉄筋"_s;
    m.AttachItem(extra, nullptr, amAddChildLast);
    lvl->SelectNodes({ItemNamed(u"生コン"_s).Node, ItemNamed(u"打設工"_s).Node}, true, false);
    script->answers = {MsgAnswer::No};
    EXPECT_EQ(clipboard.DeleteSelectedItems(), 0);
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text, u"選択された単価を削除してもよろしいですか？"_s);
    EXPECT_EQ(lvl->GetTotalCount(), 3);
    lvl->SelectNodes({ItemNamed(u"生コン"_s).Node, ItemNamed(u"打設工"_s).Node}, true, false);
    script->answers = {MsgAnswer::Yes};
    EXPECT_EQ(clipboard.DeleteSelectedItems(), 1);
    EXPECT_EQ(TreeNames(), QStringList{u"鉄筋(0)"_s});
    EXPECT_EQ(lvl->GetFocused(), extra->Node);
}

// 直下に複写 of two items puts both right after the focused node, in reverse order.
TEST_P(CalPServicesTest, CopyUnderInsertsAfterTheFocusedNode)
{
    TCalPSheet &m = Load();
    TCalPPrice price(m, TCalPRounding{});
    TCalPClipboard clipboard(m, price);
    TSbtItem *extra = m.NewItem();
    extra->Sub.Name = u"鉄筋"_s;
    m.AttachItem(extra, nullptr, amAddChildLast);
    TVstNode *first = lvl->TopNode(0);
    lvl->SelectNodes({ItemNamed(u"打設工"_s).Node, extra->Node}, false, false);
    auto data = clipboard.CopySelectedItems(false);
    lvl->SelectNodes({first}, true, false);
    EXPECT_EQ(clipboard.PasteItems(data.get(), true), 2);
    EXPECT_EQ(TreeNames(), (QStringList{u"生コン(0)"_s, u"打設工(1)"_s, u"鉄筋(0)"_s,
                                        u"打設工(0)"_s, u"鉄筋(0)"_s}));
}

namespace {

// Rebuilds a composite's children afresh with the given codes, as the productivity module does.
class RebuildingModule : public IProductivityModule
{
public:
    QStringList Codes;
    QString Date;
    bool Execute(TCalPSheet &sheet, TVstNode *node, const QString &date) override
    {
        Date = date;
        while (node->ChildCount() > 0)
            sheet.RemoveNode(node->GetLastChild());
        for (const QString &code : Codes) {
            TVstNode *child = sheet.InsertItem(node, true, false);
            TCalPSheet::ItemOf(child)->Sub.Code = code;
        }
        return true;
    }
};

} // namespace

// The reload of a composite without a price date runs the module at the master date; children
// rebuilt with the same codes keep their "%blsekisan" and management-cost class, others not.
TEST_P(CalPServicesTest, NodeReloadKeepsWhatTheUserSetOnSameCodes)
{
    for (const QStringList &codes : {QStringList{u"R001"_s}, QStringList{u"R002"_s}}) {
        SCOPED_TRACE(codes.join(u","_s).toStdString());
        TCalPSheet &m = Load();
        m.Project.MasterYmd = u"20240401"_s;
        TSbtItem &child = ItemNamed(u"打設工"_s);
        child.Sub.kanrihikbn = u"1"_s;
        child.Body.ForceNode(child.Body.ForceRoot(), {u"%blsekisan"_s, u"%org_msyocode"_s});
        TCalPPrice price(m, TCalPRounding{});
        TCalPClipboard clipboard(m, price);
        TCalPServices services(m, price, clipboard);
        RebuildingModule module;
        module.Codes = codes;
        services.Productivity = &module;
        services.LoadNodeRows(ItemNamed(u"生コン"_s).Node);
        EXPECT_EQ(module.Date, u"20240401"_s);
        TVstNode *rebuilt = ItemNamed(u"生コン"_s).Node->GetFirstChild();
        ASSERT_NE(rebuilt, nullptr);
        const TSbtItem &now = *TCalPSheet::ItemOf(rebuilt);
        const bool same = codes.first() == u"R001"_s;
        EXPECT_EQ(now.Sub.kanrihikbn, same ? u"1"_s : QString());
        EXPECT_EQ(now.Body.FindNode(now.Body.FindRoot(), {u"%blsekisan"_s}) != nullptr, same);
        EXPECT_EQ(now.Sub.PerAnsr, u"1"_s) << "an empty unit quantity becomes 1";
        EXPECT_EQ(now.Sub.mstymd, u"20240401"_s);
    }
}

ZQ_DB_TEST_SUITE(CalPServicesTest);

} // namespace zqtest
