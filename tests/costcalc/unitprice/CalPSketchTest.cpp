// The sketch of a unit-price sheet on both databases: read from the figure row its root names,
// written back unchanged, renumbered when its row is gone, deleted with its content, and absent
// on a sheet kind with a layout variant.
#include "CalPFixture.h"

namespace zqtest {

using namespace Qt::StringLiterals;

namespace {

class CalPSketchTest : public CalPTest
{
protected:
    // A 代価表 whose root names figure Fig, beside an item with a drawing of its own (figure 8).
    void AddSheetWithSketch(qint32 fig, int kind = skPriceBreakdown)
    {
        AddUnitSheet(kind);
        AddUnitRow({1, 0, 0, 0, QString(),
                    u"<ROOT><blcalc><unt>m3</unt><fig>%1</fig><ffr>0</ffr><fnm>略図.bmp</fnm>"
                    u"<xlvar>\"A\",\"1\",\"Sheet1\",\"B2\"</xlvar></blcalc></ROOT>"_s.arg(fig)});
        AddUnitRow({2, 6, 0, 1, u"型枠"_s,
                    u"<ROOT><blcalc><zcd>R0001</zcd><unt>m2</unt><line><fig>8</fig>"
                    u"<fnm>詳細</fnm><typ>詳細図</typ></line></blcalc></ROOT>"_s});
    }
    TObjItem *Sketch() { return TFormulaSheet::SketchOf(*model->Root); }
    QStringList Figures() { return Column(*figures, fgwFIGRCODE, fgwFIGRNAME); }
    QString RootCalc()
    {
        units->SelectIndex(0);
        EXPECT_TRUE(units->FindKey({1}));
        units->ReadRecord();
        TXMLTag doc;
        doc.SetTagText(units->GetString(tlwTANSLISTSANSIKI));
        return Block(doc);
    }
};

} // namespace

// The figure, its tags and its links come back as stored; stores write the same rows again, and
// the item's own drawing stays beside the sketch.
TEST_P(CalPSketchTest, SketchRoundTripsWithItsFigureTagsAndLinks)
{
    AddFigure(7, u"代価表"_s);
    AddFigure(8, u"詳細"_s);
    AddSheetWithSketch(7);
    Load();
    TObjItem *sketch = Sketch();
    ASSERT_NE(sketch, nullptr);
    ASSERT_EQ(model->Root->Rows.Count(), 1);
    EXPECT_EQ(model->Root->Rows[0]->Kind, rkSketch);
    EXPECT_EQ(sketch->Figure->FigNo, 7);
    EXPECT_FALSE(sketch->Figure->PrintFrame);
    EXPECT_TRUE(sketch->Figure->PrintHead);
    EXPECT_EQ(sketch->Figure->FileName, u"略図.bmp"_s);
    EXPECT_EQ(sketch->Figure->Links.Count(), 1);
    ASSERT_EQ(sketch->Container().GetContentKind(), 2);
    const QByteArray stored = sketch->Container().SaveToStreamEx(false);

    Store();
    EXPECT_EQ(Figures(), (QStringList{u"7:代価表"_s, u"8:詳細"_s}));
    const QString calc = RootCalc();
    for (const char *part : {"fig=7", "ffr=0", "fhd=1", "fnm=略図.bmp", "xlvar="})
        EXPECT_TRUE(calc.contains(QString::fromUtf8(part))) << calc.toStdString();

    Load();
    ASSERT_NE(Sketch(), nullptr);
    EXPECT_EQ(Sketch()->Container().SaveToStreamEx(false), stored);
    EXPECT_EQ(Sketch()->Figure->Links.Count(), 1);
    // The item's drawing line settles behind its other keys in the second store.
    Store();
    const QStringList second = Dump() + Figures();
    Load();
    Store();
    EXPECT_EQ(Dump() + Figures(), second);
}

// A number that no figure row has loads an empty sketch; a figure put in gets a new number, and
// emptying the sketch deletes that row and the number.
TEST_P(CalPSketchTest, MissingFigureIsDroppedNewOneNumberedEmptiedOneDeleted)
{
    AddFigure(8, u"詳細"_s);
    AddSheetWithSketch(5);
    Load();
    ASSERT_NE(Sketch(), nullptr);
    EXPECT_EQ(Sketch()->Container().GetContentKind(), 0);
    EXPECT_EQ(Sketch()->Figure->FigNo, 0);
    Store();
    EXPECT_FALSE(RootCalc().contains(u"fig="_s)) << RootCalc().toStdString();
    EXPECT_EQ(Figures(), QStringList{u"8:詳細"_s});

    dynamic_cast<TObjectBytes &>(Sketch()->Container()).SetContent(Bitmap(Qt::blue), 2);
    Store();
    EXPECT_EQ(Figures(), (QStringList{u"8:詳細"_s, u"9:代価表"_s}));
    EXPECT_TRUE(RootCalc().contains(u"fig=9"_s)) << RootCalc().toStdString();
    Load();
    ASSERT_NE(Sketch(), nullptr);
    EXPECT_EQ(Sketch()->Figure->FigNo, 9);
    EXPECT_EQ(dynamic_cast<TObjectBytes &>(Sketch()->Container()).Raw(), Bitmap(Qt::blue));

    Sketch()->Container().ClearContent();
    Store();
    EXPECT_EQ(Figures(), QStringList{u"8:詳細"_s});
    EXPECT_FALSE(RootCalc().contains(u"fig="_s)) << RootCalc().toStdString();
}

// A sheet kind with a layout variant has no sketch: its root keeps what it stores and the
// figure rows stay.
TEST_P(CalPSketchTest, LayoutVariantHasNoSketch)
{
    AddFigure(7, u"代価表"_s);
    AddFigure(8, u"詳細"_s);
    AddSheetWithSketch(7, SetSheetKindVariant(skPriceBreakdown, 0x100));
    Load();
    EXPECT_EQ(Sketch(), nullptr);
    EXPECT_EQ(model->Root->Rows.Count(), 0);
    Store();
    EXPECT_EQ(Figures(), (QStringList{u"7:代価表"_s, u"8:詳細"_s}));
    EXPECT_TRUE(RootCalc().contains(u"fig=7"_s)) << RootCalc().toStdString();
}

ZQ_DB_TEST_SUITE(CalPSketchTest);

} // namespace zqtest
