// Reading an item's "%blcalc" into rows and row objects and storing them back, with the
// embedded sheets and drawings in the work tables.
#include "BodyFixture.h"
#include "calcsheets/CalcBlock.h"
#include "database/DbTblTool.h"
#include "formula/CalcOrder.h"

#include <gtest/gtest.h>

using namespace zqtest;

namespace {

// Wraps the inner tags in the root element; the text goes through UTF-8 because it holds Japanese
// words.
QString Doc(const char *inner)
{
    return QStringLiteral("<ROOT>") + QString::fromUtf8(inner) + QStringLiteral("</ROOT>");
}

// Writes one digit per row, so "236" reads as a formula, an embedded sheet and a drawing, in row
// order. This works because the row kinds have a single digit.
QString Kinds(const TRowList &rows)
{
    QString out;
    for (const auto &r : rows)
        out += QString::number(r->Kind);
    return out;
}

} // namespace

// Fixture for the tests below, which run against real work tables. Sheets, calculation rows and
// figures are put into the tables first, and an item's document then refers to them by number.
class SheetBody : public BodyTest
{
protected:
    // Sheet 12 (its document holding the given blocks) with a live and a deleted row, and
    // figure 20, for the item of tree row kItemTree.
    void AddEarthwork(const char *blocks)
    {
        AddTreeRow(kItemTree);
        AddSheet(12, skGeneralCalc | 0x100, QStringLiteral("土工"), Doc(blocks));
        AddCalcRow(100, 12, 1, QStringLiteral("掘削"));
        // The last argument is the delete count, which the round trip test expects to find
        // unchanged as 101:3.
        AddCalcRow(101, 12, 2, QStringLiteral("消えた行"), 3);
        AddFigure(20, QStringLiteral("断面.emf"));
    }
};

TEST_P(SheetBody, EveryRowKindRoundTripsThroughTheBlock)
{
    // The block holds a used variable, one link with a layout position and one without, and beside
    // it an element the reader has no use for. All of it must still be in the sheet's document
    // after the store.
    AddEarthwork("<blcln><cllvar>\"h\",\"2.5\",\"0\",\"2\",\"10\"</cllvar>"
                 "<claval>\"A\",\"12.5\",\"E-合計\"</claval><clval>\"w\",\"3\",\"C-4\"</clval>"
                 "</blcln><keep>1</keep>");
    // In the expected texts the fields of a line are joined by commas, the lines by " / ", and a
    // line break inside a text appears as "|".
    const struct
    {
        const char *name;
        const char *body;
        const char *kinds;
        const char *stored;
    } cases[] = {
        {"formula rows: no %typ, no %dsp without display lines",
         "<line><txt>a = 1\r\nb = 2</txt></line>"
         "<line><txt>x = a</txt><dsp>x = 1</dsp><typ>算　式</typ></line>",
         "22", "txt=a = 1|b = 2 / txt=x = a,dsp=x = 1"},
        {"unknown words: formula text when there is text, else skipped",
         "<line><typ>謎</typ><txt>y = 3</txt></line><line><typ>謎</typ></line><line/>", "2",
         "txt=y = 3"},
        {"page break without figure, text or sheet",
         "<line><typ>改　頁</typ><fig>20</fig><txt>x</txt><cln>12</cln></line>", "7", "typ=改　頁"},
        {"embedded sheet", "<line><cln>12</cln><typ>計算書</typ></line>", "3", "cln=12,typ=計算書"},
        {"drawing with its record",
         "<line><xlvar>\"L\",\"4\",\"\",\"B-2\"</xlvar><fig>20</fig><ffr>0</ffr>"
         "<fnm>断面.emf</fnm><typ>参照図</typ></line>",
         "6", "xlvar=\"L\",\"4\",\"\",\"B-2\",fig=20,ffr=0,fhd=1,fnm=断面.emf,typ=参照図"},
        {"drawing whose record is gone: no content, %fig 0",
         "<line><fig>77</fig><typ>全体図</typ></line>", "4", "fig=0,ffr=1,fhd=1,typ=全体図"},
        {"foreign children of the block stay where they stood",
         "<zcd>12</zcd><line><txt>q</txt></line><blvar><clval>\"v\",\"1\"</clval></blvar>", "2",
         "zcd=12 / blvar:clval=\"v\",\"1\" / txt=q"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with an empty model, but the tables keep their records. Sheet 12 and
        // figure 20 are still there after the cases that do not use them, so a store must not
        // delete records its model never took in.
        FreshModel();
        TSbtItem &item = Item(QStringLiteral("<ROOT><blcalc>") + QString::fromUtf8(c.body) +
                              QStringLiteral("</blcalc></ROOT>"));
        ReadAndStore(item);
        EXPECT_EQ(Kinds(item.Rows), QString::fromUtf8(c.kinds));
        EXPECT_EQ(Lines(item), QString::fromUtf8(c.stored));
    }
    // The embedded sheet kept its number and hangs under the edited sheet; its row marked
    // deleted was neither read nor touched.
    EXPECT_EQ(Column(*sheets, slwSUMLISTNO, slwTREENO), QStringList{QStringLiteral("12:50")});
    EXPECT_EQ(Column(*calc, clwCALCLISTNO, clwDELCOUNT),
              (QStringList{QStringLiteral("100:0"), QStringLiteral("101:3")}));
    // The key is searched in the selected index, and the record must be read before its document
    // can be fetched, so these steps keep this order.
    sheets->SelectIndex(0);
    ASSERT_TRUE(sheets->FindKey({12}));
    sheets->ReadRecord();
    EXPECT_EQ(Block(*sheets->GetXML(slwSUMLISTSANSIKI), QStringLiteral("%blcln")),
              QStringLiteral("cllvar=\"h\",\"2.5\",\"0\",\"2\",\"10\" / claval=\"A\",\"12.5\","
                             "\"E-合計\" / clval=\"w\",\"3\",\"C-4\""));
    EXPECT_EQ(
        sheets->GetXML(slwSUMLISTSANSIKI)
            ->ReadString(sheets->GetXML(slwSUMLISTSANSIKI)->FindRoot(), QStringLiteral("%keep")),
        QStringLiteral("1"));
    // The drawing that named figure 77 was stored with number 0 and must not have added a record
    // here.
    EXPECT_EQ(Column(*figures, fgwFIGRCODE, fgwFIGRNAME),
              QStringList{QStringLiteral("20:断面.emf")});
}

TEST_P(SheetBody, EmbeddedSheetAndDrawingComeWithTheirRecords)
{
    AddEarthwork("<bltpna><tpna>\"見出し\",\"1\"</tpna></bltpna><blcln>"
                 "<cllvar>\"H\",\"2.5\",\"0\",\"2\",\"10\"</cllvar>"
                 "<claval>\"A\",\"12.5\",\"E-合計\"</claval></blcln>");
    TSbtItem &item =
        Item(Doc("<blcalc><line><cln>12</cln><typ>計算書</typ></line>"
                 "<line><xlvar>\"L\",\"4\",\"x\",\"B-2\"</xlvar><fig>20</fig><fhd>0</fhd>"
                 "<typ>詳細図</typ></line></blcalc>"));
    // Only reads, so the checks below see the model as loaded and not as changed by a store.
    Model().ReadSheetBody(item, *tables);
    ASSERT_EQ(Kinds(item.Rows), QStringLiteral("35"));
    TCalcItem &sheet = *item.Rows[0]->Object->Calc;
    EXPECT_EQ(sheet.Sheet.LsNo, 12);
    // The layout bit stays in the kind; it is not stripped when the sheet is read.
    EXPECT_EQ(sheet.Sheet.LsTyp, skGeneralCalc | 0x100);
    EXPECT_EQ(sheet.Sheet.LsNam, QStringLiteral("土工"));
    // The heading element in the sheet's document sets both the flag and the name.
    EXPECT_TRUE(sheet.Sheet.LsUserLDef);
    EXPECT_EQ(sheet.Sheet.LsUserLNam, QStringLiteral("見出し"));
    // Row 101 has a delete count above zero and is left out, so only row 100 remains.
    EXPECT_EQ(sheet.CalcRows.Count(), 1);
    EXPECT_EQ(sheet.TreeRows.GetInteger(trwTREENO), kItemTree);
    ASSERT_EQ(sheet.VarsUsed.Count(), 1);
    EXPECT_EQ(sheet.VarsUsed.GetItem(0)->Name(), QStringLiteral("h")); // folded for look-up
    // The document stores the rounding kind one lower than the model: "0" in the block is kind 1
    // here.
    EXPECT_EQ(sheet.VarsUsed.GetItem(0)->RoundKind(), 1);
    EXPECT_EQ(sheet.VarsUsed.GetItem(0)->Digits(), 2);
    ASSERT_EQ(sheet.Links.Count(), 1);
    EXPECT_EQ(sheet.Links[0]->Kind, 1);
    EXPECT_EQ(TFormulaSheet::EmbeddedSheetResult(sheet), 0);
    TObjItem &drawing = *item.Rows[1]->Object;
    EXPECT_EQ(drawing.Container().GetContentKind(), 2);
    EXPECT_EQ(drawing.Figure->FigNo, 20);
    EXPECT_TRUE(drawing.Figure->PrintFrame); // absent: set
    EXPECT_FALSE(drawing.Figure->PrintHead);
    // The link of a drawing comes back as kind 5, with the third field of its tag as the second
    // text.
    ASSERT_EQ(drawing.Figure->Links.Count(), 1);
    EXPECT_EQ(drawing.Figure->Links[0]->Kind, 5);
    EXPECT_EQ(drawing.Figure->Links[0]->SecondText, QStringLiteral("x"));
}

TEST_P(SheetBody, LinksOfEveryKindReadBackAndKindZeroBecomesFive)
{
    TCalcItem written;
    // The kind chooses the element name: 1 to 4 become claval, clbval, clcval and cldval, while 0
    // and 5 share clval. The reader cannot tell those two apart and takes both as 5, so 012345
    // comes back as 512345.
    for (int kind = 0; kind <= 5; ++kind)
        written.Links.AddLink(uint8_t(kind), QStringLiteral("v%1").arg(kind), nullptr,
                              QString::number(kind));
    TRPItem *v = written.VarsUsed.NewItem();
    // A full-width capital is written exactly as typed, and only reading folds it to the plain h
    // used for look-up.
    v->SetText(QStringLiteral("Ｈ"));
    v->SetValue(TRPValue(Extended(1.25)));
    // Written as "2", one lower, and raised to 3 again when read; the digits keep their value,
    // also when negative.
    v->SetRoundKind(3);
    v->SetDigits(-1);
    v->SetKind(RPKind::Name);
    TXMLTag doc;
    TXMLNode *block = doc.ForceNode(doc.ForceRoot(), {QStringLiteral("%blcln")});
    WriteCalcBlock(written, doc, block);
    EXPECT_EQ(
        Block(doc, QStringLiteral("%blcln")),
        QStringLiteral("cllvar=\"Ｈ\",\"1.25\",\"2\",\"-1\",\"10\" / clval=\"v0\",\"0\",\"\" / "
                       "claval=\"v1\",\"1\",\"\" / clbval=\"v2\",\"2\",\"\" / "
                       "clcval=\"v3\",\"3\",\"\" / cldval=\"v4\",\"4\",\"\" / "
                       "clval=\"v5\",\"5\",\"\""));
    TCalcItem read;
    ReadCalcBlock(read, doc, block, false);
    QString kinds;
    for (const auto &l : read.Links)
        kinds += QString::number(l->Kind);
    EXPECT_EQ(kinds, QStringLiteral("512345"));
    ASSERT_EQ(read.VarsUsed.Count(), 1);
    EXPECT_EQ(read.VarsUsed.GetItem(0)->Name(), QStringLiteral("h"));
    EXPECT_EQ(read.VarsUsed.GetItem(0)->RoundKind(), 3);
    // 1.25 has an exact binary form, so comparing without a tolerance is sound.
    EXPECT_EQ(double(read.VarsUsed.GetItem(0)->Value().Number()), 1.25);
}

TEST_P(SheetBody, OldRowsAreReadButNeverWritten)
{
    AddTreeRow(kItemTree);
    AddSheet(12, skGeneralCalc, QStringLiteral("旧"), Doc("<blcln/>"));
    AddFigure(20, QStringLiteral("旧図"));
    // Sheet 12 and figure 20 are named only by the old rows. The unit element in the old block is
    // not a row, but it has to survive the store as well.
    TSbtItem &item = Item(Doc("<blcalc><line><txt>a = 2</txt></line></blcalc><blcalc_old>"
                              "<line><txt>a = 1</txt></line><line><cln>12</cln><typ>計算書</typ>"
                              "</line><line><fig>20</fig><fnm>旧図</fnm><typ>参照図</typ></line>"
                              "<unt>m3</unt></blcalc_old>"));
    ReadAndStore(item);
    EXPECT_EQ(Kinds(item.Rows), QStringLiteral("2"));
    EXPECT_EQ(Kinds(item.OldRows), QStringLiteral("236"));
    // Old objects live in the shared list and the second lists, never in the editor's.
    EXPECT_EQ(item.Objects->Count(), 0);
    // The sheet and the drawing make two; the old formula row has no object.
    EXPECT_EQ(Model().SharedObjects.Count(), 2);
    EXPECT_EQ(Model().CalcList.Count(), 0);
    EXPECT_EQ(Model().CalcList2[0]->Sheet.LsNo, 12);
    EXPECT_EQ(Model().FigrList2[0]->FigNo, 20);
    // No figure was loaded for the old drawing.
    EXPECT_EQ(item.OldRows[2]->Object->Container().GetContentKind(), 0);
    EXPECT_EQ(Lines(item), QStringLiteral("txt=a = 2"));
    EXPECT_EQ(Block(item.Body, QStringLiteral("%blcalc_old")),
              QStringLiteral("txt=a = 1 / cln=12,typ=計算書 / fig=20,fnm=旧図,typ=参照図 / "
                             "unt=m3"));
    // The old sheet and figure were neither written nor cleaned up.
    EXPECT_EQ(Column(*sheets, slwSUMLISTNO, slwTREENO), QStringList{QStringLiteral("12:50")});
    EXPECT_EQ(Column(*figures, fgwFIGRCODE, fgwFIGRNAME), QStringList{QStringLiteral("20:旧図")});
}

TEST_P(SheetBody, StoreGivesNewRowsTheirKeysAndDeletesWhatNoRowWrote)
{
    AddTreeRow(kItemTree);
    AddSheet(12, skGeneralCalc, QStringLiteral("残す"), Doc("<blcln/>"));
    AddSheet(13, skGeneralCalc, QStringLiteral("消す"), Doc("<blcln/>"));
    AddCalcRow(100, 12, 1, QStringLiteral("a"));
    AddCalcRow(110, 13, 1, QStringLiteral("b"));
    AddCalcRow(111, 13, 2, QStringLiteral("c"));
    AddFigure(20, QStringLiteral("残す図"));
    AddFigure(21, QStringLiteral("消す図"));
    // The rows have indexes 0 to 3 in this order: sheets 12 and 13, then figures 20 and 21.
    TSbtItem &item = Item(Doc("<blcalc><line><cln>12</cln><typ>計算書</typ></line>"
                              "<line><cln>13</cln><typ>計算書</typ></line>"
                              "<line><fig>20</fig><fnm>残す図</fnm><typ>詳細図</typ></line>"
                              "<line><fig>21</fig><typ>詳細図</typ></line></blcalc>"));
    Model().ReadSheetBody(item, *tables);
    // The user deletes the second sheet and the second drawing, and adds a sheet and a drawing.
    item.Rows.Delete(3);
    // The higher index is deleted first; the other way round, the drawing would already have moved
    // from 3 to 2.
    item.Rows.Delete(1);
    TObjItem *sheet = Model().AddRowObject(item, rkSheet);
    // A new sheet has no table row yet, so one is added before its fields can be set. The sheet's
    // own fields are then filled from that row, not set separately.
    TCalcItem &c = *sheet->Calc;
    c.SheetRow.AddRow();
    c.SheetRow.SetString(slwSUMLISTKUBN, SheetKindCode(skGeneralCalc));
    c.SheetRow.SetString(slwLISTNAME, QStringLiteral("新しい表"));
    SetLsObjFromSheetRow(c, c.Sheet);
    for (int i = 0; i < 2; ++i) {
        // These rows get their order but no key; the store has to supply keys and the number of
        // the new sheet.
        c.CalcRows.AddRow();
        c.CalcRows.SetInteger(clwCALCLISTORDER, i);
    }
    item.Rows.AddRow(rkSheet)->Object = sheet;
    TObjItem *drawing = Model().AddRowObject(item, rkDrawingA4);
    // The cast is unchecked and holds only while the container of a drawing without panels is a
    // TObjectBytes.
    static_cast<TObjectBytes &>(drawing->Container()).SetContent(Bitmap(Qt::blue), 2);
    drawing->Figure->FileName = QStringLiteral("新図");
    item.Rows.AddRow(rkDrawingA4)->Object = drawing;
    Store();
    // New keys follow the largest in use; the new sheet hangs under the edited sheet.
    EXPECT_EQ(Column(*sheets, slwSUMLISTNO, slwTREENO),
              (QStringList{QStringLiteral("12:50"), QStringLiteral("14:50")}));
    // The rows of sheet 13 go with it. The new ones are 112 and 113, following 111, and the new
    // sheet is 14, although 111 and 13 are deleted in the same store.
    EXPECT_EQ(Column(*calc, clwCALCLISTNO, clwSUMLISTNO),
              (QStringList{QStringLiteral("100:12"), QStringLiteral("112:14"),
                           QStringLiteral("113:14")}));
    EXPECT_EQ(Column(*figures, fgwFIGRCODE, fgwFIGRNAME),
              (QStringList{QStringLiteral("20:残す図"), QStringLiteral("22:新図")}));
    // Lines follow the order of the rows, not of the keys. The kept drawing had no print flags in
    // its document, so both are written out as 1.
    EXPECT_EQ(Lines(item), QStringLiteral("cln=12,typ=計算書 / fig=20,ffr=1,fhd=1,fnm=残す図,"
                                          "typ=詳細図 / "
                                          "cln=14,typ=計算書 / fig=22,ffr=1,fhd=1,fnm=新図,"
                                          "typ=詳細図"));
    EXPECT_EQ(item.WrittenRows, 4);
    // The number given by the store is put back into the object, so that the next store finds its
    // record instead of inserting another.
    EXPECT_EQ(c.Sheet.LsNo, 14);
    // A second store changes nothing.
    Store();
    EXPECT_EQ(Column(*sheets, slwSUMLISTNO, slwTREENO).size(), 2);
    EXPECT_EQ(Column(*figures, fgwFIGRCODE, fgwFIGRNAME).size(), 2);
}

// The body goes to the calculation row as tag text; what a second editor reads back from it
// must name the same files, current and kept lines alike.
TEST_P(SheetBody, DrawingFileNamesComeBackFromTheStoredTagText)
{
    // The names contain characters that could clash with tag text, such as backslashes, blanks, an
    // equals sign, a percent sign and a full-width space, and one name is empty. The flags vary so
    // that a mix-up of frame and head would show.
    const struct
    {
        int kind;
        const char *file;
        bool frame, head;
    } cases[] = {
        {rkDrawingA3, "横断図.bmp", true, true},
        {rkDrawingA4, "C:\\図面\\平面 図(1).dxf", false, true},
        {rkDrawingPart, "a=b%c.jpg", true, false},
        {rkDrawingA4, "", true, true},
        {rkDrawingPart, "ＣＡＤ図面　No.2.emf", false, false},
    };
    AddTreeRow(kItemTree);
    AddFigure(20, QStringLiteral("旧図"));
    TSbtItem &item = Item(Doc("<blcalc><line><txt>a = 2</txt></line></blcalc><blcalc_old>"
                              "<line><fig>20</fig><fnm>旧 図.bmp</fnm><typ>参照図</typ></line>"
                              "<line><txt>a = 1</txt></line></blcalc_old>"));
    Model().ReadSheetBody(item, *tables);
    // The document already gave one formula row, so case i becomes row i + 1, which the check loop
    // below counts on.
    for (const auto &c : cases) {
        TObjItem *drawing = Model().AddRowObject(item, c.kind);
        static_cast<TObjectBytes &>(drawing->Container()).SetContent(Bitmap(Qt::green), 2);
        drawing->Figure->FileName = QString::fromUtf8(c.file);
        drawing->Figure->PrintFrame = c.frame;
        drawing->Figure->PrintHead = c.head;
        item.Rows.AddRow(c.kind)->Object = drawing;
    }
    Store();
    // Taken after the store, so the text carries the figure numbers given there.
    const QString stored = item.Body.GetTagText();

    // From here only the text and the table records carry over; the second item has to rebuild
    // everything from them.
    FreshModel();
    TSbtItem &again = *Model().Items.AddNew();
    again.TreeNo = kItemTree;
    again.Body.SetTagText(stored);
    Model().ReadSheetBody(again, *tables);
    ASSERT_EQ(Kinds(again.Rows), QStringLiteral("245656"));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto &c = cases[i];
        // The figure's name and flags must match the case, and the content kind below shows that
        // the picture was loaded from its record too.
        const TFigrObj &figure = *again.Rows[int(i) + 1]->Object->Figure;
        EXPECT_EQ(figure.FileName, QString::fromUtf8(c.file)) << i;
        EXPECT_EQ(figure.PrintFrame, c.frame) << i;
        EXPECT_EQ(figure.PrintHead, c.head) << i;
        EXPECT_EQ(again.Rows[int(i) + 1]->Object->Container().GetContentKind(), 2) << i;
    }
    // The kept lines hold their own order: the drawing first, then the formula.
    ASSERT_EQ(Kinds(again.OldRows), QStringLiteral("62"));
    EXPECT_EQ(again.OldRows[0]->Object->Figure->FileName, QStringLiteral("旧 図.bmp"));
    EXPECT_EQ(again.OldRows[0]->Object->Figure->FigNo, 20);
    // Stored again unchanged, the text is the same.
    Store();
    EXPECT_EQ(again.Body.GetTagText(), stored);
}

// A sheet added in the editor starts from the defaults of a new sheet row and is stored with
// its kind, name, connection and flags.
TEST_P(SheetBody, AnAddedEmbeddedSheetIsStoredWithTheDefaultsOfANewSheet)
{
    AddTreeRow(kItemTree);
    TSbtItem &item = Item(Doc("<blcalc/>"));
    Model().ReadSheetBody(item, *tables);
    TObjItem *sheet = Model().AddRowObject(item, rkSheet);
    TCalcItem &c = *sheet->Calc;
    const int kind = 0x441000;
    // Fills both the sheet row and the sheet's fields for the kind; 50 is the number of the edited
    // sheet the new one hangs under, found again in the tree column below.
    InitEmbeddedSheetRow(kind, c, 50);
    EXPECT_EQ(c.Sheet.LsTyp, kind);
    EXPECT_EQ(c.Sheet.LsNam, SheetKindName(kind, 0xFFF000));
    EXPECT_FALSE(c.SheetRow.GetString(slwSUMLISTMARUME).isEmpty());
    item.Rows.AddRow(rkSheet)->Object = sheet;
    Store();
    // Column gives "key:value" texts. The new key does not matter here, so the checks take only
    // the part after the colon.
    const QStringList kinds = Column(*sheets, slwSUMLISTNO, slwSUMLISTKUBN);
    ASSERT_EQ(kinds.size(), 1);
    EXPECT_EQ(kinds[0].section(u':', 1), SheetKindCode(kind));
    EXPECT_EQ(Column(*sheets, slwSUMLISTNO, slwLISTNAME)[0].section(u':', 1),
              SheetKindName(kind, 0xFFF000));
    EXPECT_EQ(Column(*sheets, slwSUMLISTNO, slwTREENO)[0].section(u':', 1), QStringLiteral("50"));
    EXPECT_EQ(Column(*sheets, slwSUMLISTNO, slwCONNECTFLAG)[0].section(u':', 1),
              QStringLiteral("1"));
    sheets->SelectIndex(0);
    sheets->First();
    sheets->ReadRecord();
    EXPECT_EQ(sheets->GetFlagSmallint(slfLinkMark), 1);
    EXPECT_TRUE(sheets->GetFlagBoolean(slfFreeFormPrint));
    // This is the value at flag 4 for which SheetFlagsAskRecalc answers yes, so a new sheet starts
    // out asking for recalculation.
    EXPECT_EQ(sheets->GetFlagCode2(4), TFlagCode2::Second);
}

TEST_P(SheetBody, AStoreIsUndoneWithTheCallersTransaction)
{
    AddTreeRow(kItemTree);
    AddSheet(12, skGeneralCalc, QStringLiteral("表"), Doc("<blcln/>"));
    AddFigure(20, QStringLiteral("図"));
    TSbtItem &item = Item(Doc("<blcalc><line><cln>12</cln><typ>計算書</typ></line>"
                              "<line><fig>20</fig><typ>詳細図</typ></line></blcalc>"));
    Model().ReadSheetBody(item, *tables);
    // With no rows left, the store has to delete both the sheet and the figure.
    item.Rows.Clear();
    {
        // The transaction is never committed, so leaving the block rolls it back. Inside it the
        // deletion is visible; afterwards both records must be there again, which would fail if
        // the store committed on its own.
        TMyTransaction tx(Db());
        Store();
        EXPECT_TRUE(Column(*sheets, slwSUMLISTNO, slwTREENO).isEmpty());
    }
    EXPECT_EQ(Column(*sheets, slwSUMLISTNO, slwTREENO).size(), 1);
    EXPECT_EQ(Column(*figures, fgwFIGRCODE, fgwFIGRNAME).size(), 1);
}

TEST_P(SheetBody, AnObjectBroughtBackAfterItsRowsWereDeletedGetsNewRows)
{
    AddTreeRow(kItemTree);
    AddSheet(12, skGeneralCalc, QStringLiteral("戻す表"), Doc("<blcln/>"));
    AddCalcRow(100, 12, 1, QStringLiteral("a"));
    TSbtItem &item = Item(Doc("<blcalc><line><cln>12</cln><typ>計算書</typ></line></blcalc>"));
    Model().ReadSheetBody(item, *tables);
    // Rows only point to their objects, so the object stays usable after the rows are cleared, as
    // an undo needs.
    TObjItem *kept = item.Rows[0]->Object;
    item.Rows.Clear();
    Store(); // sheet 12 and its row are deleted, their keys free again
    // Another sheet takes key 12 before the first one comes back (undo in the editor).
    AddSheet(12, skGeneralCalc, QStringLiteral("他人の表"), Doc("<blcln/>"));
    AddCalcRow(100, 12, 1, QStringLiteral("他人の行"));
    item.Rows.AddRow(rkSheet)->Object = kept;
    // The object still remembers key 12 and its row key 100, which now belong to another sheet.
    // Writing under them would overwrite that sheet, so the store must insert under new keys, 13
    // and 101.
    Store();
    EXPECT_EQ(Column(*sheets, slwSUMLISTNO, slwLISTNAME),
              (QStringList{QStringLiteral("12:他人の表"), QStringLiteral("13:戻す表")}));
    EXPECT_EQ(Column(*calc, clwCALCLISTNO, clwCALCLISTNAME),
              (QStringList{QStringLiteral("100:他人の行"), QStringLiteral("101:a")}));
}

TEST_P(SheetBody, TheSimulationAnswerListLearnsTheNamesTheRowsUse)
{
    AddTreeRow(kItemTree);
    AddSheet(12, skGeneralCalc, QStringLiteral("生きている"),
             Doc("<blcln><claval>\"Live\",\"1\",\"E-合計\"</claval></blcln>"));
    // The last argument marks this sheet as deleted, so its line below names a sheet that will not
    // be taken.
    AddSheet(13, skGeneralCalc, QStringLiteral("削除済み"),
             Doc("<blcln><clval>\"Gone\",\"1\",\"B-2\"</clval></blcln>"), 4);
    AddFigure(20, QStringLiteral("図"));
    TSimlAnsList answers;
    // Starts as unanswered, so that the change to 1 made by reading can be seen.
    answers.SetAnswer(QStringLiteral("gone"), false, 0);
    // The list is attached before reading, because the names are reported while the body is read.
    Model().Answers = &answers;
    // Each source adds names: w and v come from the formula text, Live from sheet 12 and Fig from
    // the drawing. They are looked up in lower case below.
    TSbtItem &item = Item(Doc("<blcalc><line><txt>w = 2\r\nv = w * 3</txt></line>"
                              "<line><cln>12</cln><typ>計算書</typ></line>"
                              "<line><cln>13</cln><typ>計算書</typ></line>"
                              "<line><xlvar>\"Fig\",\"4\",\"\",\"B-2\"</xlvar><fig>20</fig>"
                              "<typ>参照図</typ></line></blcalc>"));
    // The blanks around the name must not keep it from matching the link Gone of the deleted
    // sheet.
    item.Answer = QStringLiteral(" gone ");
    Model().ReadSheetBody(item, *tables);
    for (const char *name : {"w", "v", "live", "fig"}) {
        ASSERT_TRUE(answers.Find(QString::fromLatin1(name))) << name;
        EXPECT_EQ(answers.GetAnswer(QString::fromLatin1(name), false), 0) << name;
    }
    // The links of a sheet that is not taken count as answered; the quantity variable naming
    // one is cleared.
    EXPECT_EQ(answers.GetAnswer(QStringLiteral("gone"), false), 1);
    EXPECT_EQ(item.Answer, QString());
}

TEST_P(SheetBody, TheJobsPoolLendsTheFiveTablesOfTheWork)
{
    AddTreeRow(kItemTree);
    AddSheet(12, skGeneralCalc, QStringLiteral("表"), Doc("<blcln/>"));
    TDbTblTool tool(&Db());
    // The work number is set before the lease, since the tables lent out are those of one work.
    tool.SetWorkNo(QStringLiteral("0001"));
    TSbtItem &item = Item(Doc("<blcalc><line><cln>12</cln><typ>計算書</typ></line></blcalc>"));
    {
        // The lease holds the tables until the end of this block; reading and storing both go
        // through them, and the checks that follow need only the model.
        TBodyTablesLease lease(tool);
        Model().ReadSheetBody(item, lease.Tables());
        // BeginStore and EndStore enclose the storing of the items, and EndStore takes the tables
        // again because it still works on them.
        Model().BeginStore();
        Model().StoreItem(item, lease.Tables());
        Model().EndStore(lease.Tables());
    }
    ASSERT_EQ(item.Rows.Count(), 1);
    // After the store the sheet is still tied to its record, unlike one whose record was deleted.
    EXPECT_FALSE(item.Rows[0]->Object->Calc->Detached);
    EXPECT_EQ(Lines(item), QStringLiteral("cln=12,typ=計算書"));
}

// Tests written with TEST_P run only once the suite is instantiated with parameters, which this
// line does for all the tests above.
ZQ_DB_TEST_SUITE(SheetBody);
