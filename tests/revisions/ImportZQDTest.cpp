// The import of another design's data on both back ends: the checks that refuse a design that
// does not belong, the matching of the two trees, the merged tree and sheets node by node in
// reference mode, and the section quantities of section mode.
#include "revisions/ImportZQD.h"
#include "RevisionWorkFixture.h"
#include "foundation/LibCSV.h"
#include "foundation/XMLNode.h"
#include "foundation/XMLTag.h"

using namespace zq;
using namespace zqtest;

namespace {

class ImportZQDTest : public RevisionWorkTest
{
protected:
    void SetUp() override
    {
        RevisionWorkTest::SetUp();
        if (HasFatalFailure())
            return;
        Picked(work, 10, 0);
    }
    // The other design: the open one's tree with 盛土工 and 標準工 changing places, 更新済 gone, a
    // new 護床工 with 根固 (and its general sheet) under 護岸工 and a new 天端2 under ブロック積.
    void BuildOther(const QString &suffix)
    {
        other = work + suffix;
        db.CreateWorkSet(other);
        db.SchemaChanged();
        AddAttributeRow(other, QStringLiteral("K2"));
        const QString o = other;
        Row(o, 1, 0, 0, 0, "河川");
        Row(o, 2, 1, 1, 0, "護岸工事");
        Row(o, 3, 1, 1, 1, "築堤工事");
        Row(o, 8, 2, 2, 0, "護岸工");
        Row(o, 9, 3, 8, 0, "ブロック積", 0x30000);
        Row(o, 10, 4, 9, 0, "基礎");
        Row(o, 11, 4, 9, 1, "天端");
        Row(o, 22, 4, 9, 2, "天端2");
        Row(o, 20, 3, 8, 1, "護床工", 0x30000);
        Row(o, 21, 4, 20, 0, "根固");
        Row(o, 14, 3, 8, 2, "石積", 0x30000);
        Row(o, 12, 3, 8, 3, "土工", 0x40000);
        Row(o, 13, 4, 12, 0, "掘削", 0x40000);
        Row(o, 5, 2, 3, 0, "標準工", 0, "00000110000000100");
        Row(o, 4, 2, 3, 1, "盛土工");
        Row(o, 7, 3, 4, 0, "盛土", 0x40000);
        Sheet(o, 200, 20, 0x431000, "計算C", 0);
        Calc(o, 1, 200, 21);
        Calc(o, 2, 200, 99);
        EditRow<TTblTRW>(o, 10, [](TTblTRW &t) {
            t.SetString(trwMSYOKIKA, QStringLiteral("H=1.0"));
            t.SetString(trwMSYOTANI, QStringLiteral("m3"));
            t.SetFloat(trwKONKCALCNUM, 12.345);
            t.SetString(trwTREESANSIKI, Block("%blgenk", "%tnk", "1500"));
        });
        EditRow<TTblTRW>(o, 11, [](TTblTRW &t) {
            t.SetString(trwMSYOTANI, QStringLiteral("式"));
            t.SetFloat(trwKONKCALCNUM, 5);
        });
        EditRow<TTblTRW>(o, 13, [](TTblTRW &t) {
            t.SetFloat(trwKONKCALCNUM, 3);
            t.SetFloat(trwKONKPLANNUM, 7.5);
            t.SetString(trwTREESANSIKI, Block("%blcalc", "%inp_plannum", "1"));
        });
    }
    // A settings text with one value in one block.
    static QString Block(const char *block, const char *name, const char *value)
    {
        TXMLTag doc;
        doc.WriteString(doc.ForceNode(doc.ForceRoot(), {QString::fromLatin1(block)}),
                        QString::fromLatin1(value), QString::fromLatin1(name));
        return doc.GetTagText();
    }
    void Picked(const QString &w, qint32 no, qint16 value)
    {
        EditRow<TTblTRW>(w, no, [value](TTblTRW &t) { t.SetSmallint(trwSENTAKUSIGN, value); });
    }
    void Attribute(const QString &w, const char *field, const QVariant &value)
    {
        EditAttributes(w, [&](TTblATW &t) { SetAttribute(t, field, value); });
    }
    // The open tree below the design's own node in tree order, indented by level.
    QStringList Tree()
    {
        QStringList out;
        for (TVstNode *n = disp.FirstNode()->GetNext(); n; n = n->GetNext()) {
            const TTrObj *r = disp.Record(n);
            out << QString(r->TrLvl, u' ') + r->TrNam;
        }
        return out;
    }
    // Parent, order and name of the stored tree rows in tree order.
    QStringList StoredPlaces()
    {
        QStringList out;
        auto t = WorkTable<TTblTRW>(work);
        t->SelectIndex(0);
        for (TVstNode *n = disp.FirstNode()->GetNext(); n; n = n->GetNext()) {
            const TTrObj *r = disp.Record(n);
            EXPECT_TRUE(t->FindKey({r->TrNo})) << r->TrNam.toStdString();
            t->ReadRecord();
            const TTrObj *p = n->GetParent() ? disp.Record(n->GetParent()) : nullptr;
            EXPECT_EQ(t->GetInteger(trwPARENTNO), p ? p->TrNo : 0) << r->TrNam.toStdString();
            out << QStringLiteral("%1@%2")
                       .arg(t->GetString(trwMSYONAME))
                       .arg(t->GetInteger(trwTREEORDER));
        }
        return out;
    }
    TTrObj *ByName(const char *name)
    {
        for (TVstNode *n = disp.FirstNode(); n; n = n->GetNext())
            if (disp.Record(n)->TrNam == QString::fromUtf8(name))
                return disp.Record(n);
        return nullptr;
    }
    QString Stored(qint32 treeNo, int field)
    {
        const auto t = StoredRow<TTblTRW>(treeNo);
        return t ? t->GetString(field) : QStringLiteral("gone");
    }
    // "%konkplannum" of a section under a stored tree row; "-" for none.
    QString SectionQuantity(qint32 treeNo, int section)
    {
        TXMLTag doc;
        TagTextToDoc(Stored(treeNo, trwTREESANSIKI), doc);
        TXMLNode *root = doc.FindRoot();
        TXMLNode *item = root ? doc.FindNode(root, {QStringLiteral("%blkbsum"),
                                                    QStringLiteral("%kbsum_%1").arg(section)})
                              : nullptr;
        if (!item)
            return QStringLiteral("-");
        QString text = doc.ReadString(item, QStringLiteral("%konkplannum"));
        const QString price = doc.ReadString(item, QStringLiteral("%tnk"));
        return price.isEmpty() ? text : text + u'|' + price;
    }
    bool Run(TImportMode mode, int section = -1)
    {
        TImportZQD import;
        import.Setup(disp, mode, section);
        return import.Execute();
    }

    QString other;
};

TEST_P(ImportZQDTest, ReferenceModeMergesMatchedItemsAddsNewOnesAndCarriesTheirSheets)
{
    BuildOther(kWorkRefSuffix);
    ASSERT_NO_FATAL_FAILURE(Load());
    ASSERT_TRUE(Run(TImportMode::Reference)) << Shown();

    // 天端2 stays out: its parent ブロック積 is picked up in the open design and so not imported.
    const QStringList expected{
        QStringLiteral("河川"),          QStringLiteral(" 護岸工事"), QStringLiteral("  護岸工"),
        QStringLiteral("   ブロック積"), QStringLiteral("    基礎"),  QStringLiteral("    天端"),
        QStringLiteral("   護床工"),     QStringLiteral("    根固"),  QStringLiteral("   石積"),
        QStringLiteral("   土工"),       QStringLiteral("    掘削"),  QStringLiteral(" 築堤工事"),
        QStringLiteral("  盛土工"),      QStringLiteral("   盛土"),   QStringLiteral("  標準工"),
        QStringLiteral("   更新済")};
    EXPECT_EQ(Tree(), expected);
    const QStringList places{
        QStringLiteral("河川@0"),       QStringLiteral("護岸工事@0"), QStringLiteral("護岸工@0"),
        QStringLiteral("ブロック積@0"), QStringLiteral("基礎@0"),     QStringLiteral("天端@1"),
        QStringLiteral("護床工@1"),     QStringLiteral("根固@0"),     QStringLiteral("石積@2"),
        QStringLiteral("土工@3"),       QStringLiteral("掘削@0"),     QStringLiteral("築堤工事@1"),
        QStringLiteral("盛土工@0"),     QStringLiteral("盛土@0"),     QStringLiteral("標準工@1"),
        QStringLiteral("更新済@0")};
    EXPECT_EQ(StoredPlaces(), places);

    // 基礎 was not picked up in the open design: it takes the other's texts and is picked up.
    const TTrObj *base = ByName("基礎");
    ASSERT_TRUE(base);
    EXPECT_EQ(base->TrKika, QStringLiteral("H=1.0"));
    EXPECT_EQ(Stored(10, trwMSYOKIKA), QStringLiteral("H=1.0"));
    EXPECT_EQ(Stored(10, trwSENTAKUSIGN), QStringLiteral("1"));
    // The picked-up ones keep their own.
    EXPECT_EQ(Stored(11, trwMSYOTANI), QString());

    // The new 護床工 has the general sheet with its rows: the row of 根固 follows the new node,
    // the row of an item that did not come is marked deleted.
    const TTrObj *added = ByName("護床工");
    const TTrObj *root = ByName("根固");
    ASSERT_TRUE(added && root);
    ASSERT_TRUE(added->LsList);
    ASSERT_EQ(added->LsList->Count(), 1);
    const qint32 sheet = (*added->LsList)[0]->LsNo;
    EXPECT_EQ((*added->LsList)[0]->LsNam, QStringLiteral("計算C"));
    QStringList rows;
    auto calc = WorkTable<TTblCLW>(work);
    for (calc->First(); !calc->Eof(); calc->Next()) {
        calc->ReadRecord();
        if (calc->GetInteger(clwSUMLISTNO) == sheet)
            rows << QStringLiteral("%1/%2")
                        .arg(calc->GetInteger(clwCALCLISTORDER))
                        .arg(calc->GetInteger(clwDELCOUNT));
    }
    rows.sort();
    EXPECT_EQ(rows, (QStringList{QStringLiteral("%1/0").arg(root->TrNo), QStringLiteral("99/-1")}));
    // The other design is only read.
    EXPECT_EQ(Rows<TTblTRW>(other).size(), 16);
}

TEST_P(ImportZQDTest, DesignsThatDoNotBelongTogetherAreRefusedBeforeAnythingChanges)
{
    const struct
    {
        const char *field;
        QVariant own, otherValue;
        const char *message; // empty: accepted
    } cases[] = {
        {"GYOMUKUBN", 1, 2, "業務区分が一致しません、取り込みを中止します。"},
        {"SYSTEMKUBN", 1, 150, ""},
        {"SYSTEMKUBN", 1, 201, "体系区分が一致しません、取り込みを中止します。"},
        {"JICHITAICODE", QStringLiteral("00000"), QStringLiteral("13000"),
         "自治体コードが一致しません、取り込みを中止します。"},
        {"KOJIUPCOUNT", 0, 1, "変更設計は取り込み処理出来ません、中止します。"},
    };
    BuildOther(kWorkRefSuffix);
    ASSERT_NO_FATAL_FAILURE(Load());
    for (const auto &c : cases) {
        Attribute(work, c.field, c.own);
        Attribute(other, c.field, c.otherValue);
        const QStringList before = Dump(work);
        TImportZQD import;
        import.Setup(disp, TImportMode::Reference, -1);
        try {
            import.ReadTrees();
            EXPECT_STREQ(c.message, "") << c.field;
        } catch (const EZQError &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.message)) << c.field;
        }
        EXPECT_EQ(Dump(work), before) << c.field;
        Attribute(other, c.field, c.own);
    }
    // An other standard 工事区分 that matches nothing stops the import.
    EditRow<TTblTRW>(other, 2, [](TTblTRW &t) {
        t.SetString(trwFLAG, QStringLiteral("00000110000000100").leftJustified(32, u'0'));
    });
    const QStringList before = Dump(work);
    try {
        Run(TImportMode::Reference);
        ADD_FAILURE() << "accepted";
    } catch (const EZQError &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("一致する工事区分が存在しません、取り込みを中止します。"));
    }
    EXPECT_EQ(Dump(work), before);
    // A side work without its attribute record.
    {
        auto t = WorkTable<TTblATW>(other);
        t->First();
        t->Delete();
    }
    try {
        Run(TImportMode::Reference);
        ADD_FAILURE() << "accepted";
    } catch (const EZQError &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("設計書データを読み込めません、取り込みを中止します。"));
    }
}

TEST_P(ImportZQDTest, SectionModeWritesEachImportedNodesSectionQuantity)
{
    BuildOther(kWorkImportSuffix);
    ASSERT_NO_FATAL_FAILURE(Load());
    ASSERT_TRUE(Run(TImportMode::Section, 2)) << Shown();

    // Level 4 carries the unit price; "式" counts as one; a hand-entered plan quantity is source 1.
    const QStringList base = SectionQuantity(10, 2).split(u'|');
    ASSERT_EQ(base.size(), 2) << SectionQuantity(10, 2).toStdString();
    TCSVList fields;
    fields.SetCSVText(base[0]);
    EXPECT_EQ(fields.value(0), QStringLiteral("12.345"));
    EXPECT_EQ(fields.value(3), QStringLiteral("0"));
    EXPECT_EQ(base[1], QStringLiteral("1500"));
    EXPECT_EQ(SectionQuantity(11, 2).split(u'|').value(0), QStringLiteral("1,0,0,0"));
    fields.SetCSVText(SectionQuantity(13, 2).split(u'|').value(0));
    EXPECT_EQ(fields.value(0), QStringLiteral("7.5"));
    EXPECT_EQ(fields.value(3), QStringLiteral("1"));
    // Matched nodes are imported although picked up, but keep their own texts.
    EXPECT_NE(SectionQuantity(9, 2), QStringLiteral("-"));
    EXPECT_EQ(Stored(11, trwMSYOTANI), QString());
    // 基礎 was not picked up and the other one is: it takes the other's texts.
    EXPECT_EQ(Stored(10, trwMSYOKIKA), QStringLiteral("H=1.0"));
    // A node the other design lacks holds nothing of the section.
    EXPECT_EQ(SectionQuantity(6, 2), QStringLiteral("-"));
    // New nodes come with the section's quantity and empty headers of the other's front sheets;
    // calculation sheets are not copied.
    const TTrObj *added = ByName("護床工");
    ASSERT_TRUE(added);
    EXPECT_NE(SectionQuantity(added->TrNo, 2), QStringLiteral("-"));
    EXPECT_TRUE(!added->LsList || added->LsList->Count() == 0);
}

ZQ_DB_TEST_SUITE(ImportZQDTest);

} // namespace
