// The item payload and the row-object payload: what they carry, that a pasted item brings its
// embedded sheets and drawings along instead of the copying design's keys, and that another
// program can read them.
#include "BodyFixture.h"
#include "calcsheets/CalcBlock.h"
#include "calcsheets/Payloads.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zqtest;

namespace {

// Wraps a fragment in the ROOT element that the stored bodies have. The fragment must be UTF-8.
QString Doc(const char *inner)
{
    return QStringLiteral("<ROOT>") + QString::fromUtf8(inner) + QStringLiteral("</ROOT>");
}

TLsObj SheetOfKind(int kind)
{
    TLsObj s;
    s.LsTyp = kind;
    return s;
}

} // namespace

// Provides a source item with one of each kind of row and a way to copy it through payload bytes.
// The tests compare the copy's objects and, after Store, the table rows behind them.
class Payload : public BodyTest
{
protected:
    // Sheet 12 with one live calculation row and figure 20, used by an item of the edited sheet.
    TSbtItem &Source()
    {
        AddTreeRow(kItemTree);
        AddSheet(12, skGeneralCalc, QStringLiteral("土工"),
                 Doc("<blcln><cllvar>\"H\",\"2\",\"0\",\"2\",\"10\"</cllvar>"
                     "<claval>\"A\",\"12.5\",\"E-合計\"</claval></blcln>"));
        AddCalcRow(100, 12, 1, QStringLiteral("掘削"));
        AddFigure(20, QStringLiteral("断面"));
        // Row 0 is a formula, row 1 names sheet 12, row 2 names figure 20 and row 3 is a page
        // break. The drawing line has ffr but leaves out fhd, so a default is tested too. The old
        // block names sheet 12 again, to show that its key is not followed in the copy.
        TSbtItem &item = Item(Doc("<blcalc><zcd>5</zcd><line><txt>a = 1</txt></line>"
                                  "<line><cln>12</cln><typ>計算書</typ></line>"
                                  "<line><xlvar>\"L\",\"4\",\"\",\"B-2\"</xlvar><fig>20</fig>"
                                  "<ffr>0</ffr><fnm>断面</fnm><typ>詳細図</typ></line>"
                                  "<line><typ>改　頁</typ></line></blcalc>"
                                  "<blcalc_old><line><cln>12</cln><typ>計算書</typ></line>"
                                  "</blcalc_old>"));
        // The item's own rows and RowNo get real keys, so that the tests can tell a key that was
        // dropped from one that was empty all along.
        item.CalcRows.AddRow();
        item.CalcRows.SetInteger(clwCALCLISTNO, 300);
        item.CalcRows.SetString(clwCALCLISTNAME, QStringLiteral("細別"));
        item.TreeRows.AddRow();
        item.TreeRows.SetInteger(trwTREENO, kItemTree);
        item.RowNo = 300;
        item.Sub.Name = QStringLiteral("床掘り");
        return item;
    }
    // The item as a pasted copy: payload written, read into a new item of the same sheet.
    TSbtItem &Paste(TSbtItem &source, const TLsObj *sheet)
    {
        TXMLTag clip;
        TXMLNode *node = clip.AddNode(clip.ForceRoot(), {QStringLiteral("item")});
        // The tables are passed along because the contents of embedded sheets and drawings may
        // still have to be fetched while the payload is written.
        Model().WriteItemPayload(clip, node, source, sheet, *tables);
        TXMLTag loaded;
        // Goes through bytes rather than handing over the document, so saving and loading are both
        // part of each copy.
        LoadPayload(clip.SaveToBytes(), loaded);
        TSbtItem *copy = Model().Items.AddNew();
        // The kind code comes back when a sheet is given; without one the result is empty.
        EXPECT_EQ(TSbtList::ReadItemXML(loaded,
                                        loaded.GetNode(loaded.FindRoot(), {QStringLiteral("item")}),
                                        *copy, sheet),
                  sheet ? SheetKindCode(sheet->LsTyp) : QString());
        // Reading leaves the tree number at 0, so the copy has to be attached to its place before
        // its body is read or stored.
        copy->TreeNo = kItemTree;
        return *copy;
    }
};

TEST_P(Payload, APastedItemBringsItsSheetsAndDrawingsAndSharesNone)
{
    TSbtItem &source = Source();
    // The source is opened first, so the payload is written from live objects. The next test
    // leaves this step out.
    Model().ReadSheetBody(source, *tables);
    const TLsObj sheet = SheetOfKind(skGeneralCalc);
    TSbtItem &copy = Paste(source, &sheet);
    EXPECT_EQ(copy.TreeNo, kItemTree);
    EXPECT_EQ(copy.RowNo, 0);
    ASSERT_EQ(copy.CalcRows.Count(), 1);
    EXPECT_EQ(copy.CalcRows.GetInteger(clwCALCLISTNO), 0);
    EXPECT_EQ(copy.CalcRows.GetString(clwCALCLISTNAME), QStringLiteral("細別"));
    Model().ReadSheetBody(copy, *tables);
    ASSERT_EQ(copy.Rows.Count(), 4);
    TCalcItem &pasted = *copy.Rows[1]->Object->Calc;
    // The two items must not share an object, or an edit of the copy would change the original.
    EXPECT_NE(&pasted, source.Rows[1]->Object->Calc);
    // The number 0 marks a sheet that has no row in the tables yet. The contents below came with
    // the payload, and Store gives out the number later.
    EXPECT_EQ(pasted.Sheet.LsNo, 0);
    EXPECT_EQ(pasted.Sheet.LsNam, QStringLiteral("土工"));
    EXPECT_EQ(pasted.CalcRows.Count(), 1);
    EXPECT_EQ(pasted.VarsUsed.Count(), 1);
    EXPECT_EQ(pasted.Links.Count(), 1);
    TObjItem &drawing = *copy.Rows[2]->Object;
    EXPECT_EQ(drawing.Figure->FigNo, 0);
    EXPECT_EQ(drawing.Container().GetContentKind(), 2);
    EXPECT_FALSE(drawing.Figure->PrintFrame);
    EXPECT_EQ(drawing.Figure->Links.Count(), 1);
    // The old rows' keys stayed behind: nothing of this design was looked up for them.
    EXPECT_EQ(copy.OldRows.Count(), 0);

    // Store gives the copy the next free keys: sheet 13 after 12, calculation row 101 after 100
    // and figure 21 after 20. Row 101 points at 13, so the new parent key has to reach the child
    // rows as well.
    Store();
    EXPECT_EQ(Column(*sheets, slwSUMLISTNO, slwLISTNAME),
              (QStringList{QStringLiteral("12:土工"), QStringLiteral("13:土工")}));
    EXPECT_EQ(Column(*calc, clwCALCLISTNO, clwSUMLISTNO),
              (QStringList{QStringLiteral("100:12"), QStringLiteral("101:13")}));
    EXPECT_EQ(Column(*figures, fgwFIGRCODE, fgwFIGRNAME),
              (QStringList{QStringLiteral("20:断面"), QStringLiteral("21:断面")}));
    // The body text must follow the new keys, cln=13 and fig=21. The flag fhd is now written as 1
    // although the source line left it out.
    EXPECT_EQ(Lines(copy), QStringLiteral("zcd=5 / txt=a = 1 / cln=13,typ=計算書 / "
                                          "xlvar=\"L\",\"4\",\"\",\"B-2\",fig=21,ffr=0,fhd=1,"
                                          "fnm=断面,typ=詳細図 / typ=改　頁"));

    // Deleting the copy's sheet and drawing leaves the original's alone.
    copy.Rows.Delete(2);
    // The drawing at index 2 went first, so index 1 still means the sheet.
    copy.Rows.Delete(1);
    Store();
    // Rows 13, 101 and 21 are gone again. What remains belongs to the source, whose keys were not
    // given to the copy.
    EXPECT_EQ(Column(*sheets, slwSUMLISTNO, slwLISTNAME), QStringList{QStringLiteral("12:土工")});
    EXPECT_EQ(Column(*calc, clwCALCLISTNO, clwSUMLISTNO), QStringList{QStringLiteral("100:12")});
    EXPECT_EQ(Column(*figures, fgwFIGRCODE, fgwFIGRNAME), QStringList{QStringLiteral("20:断面")});
}

TEST_P(Payload, AnItemNeverReadTravelsWithItsContentsToo)
{
    TSbtItem &source = Source();
    // The source body has not been read here, so WriteItemPayload must load the sheet and the
    // drawing itself.
    TSbtItem &copy = Paste(source, nullptr);
    // Reading the source for the payload joined nothing to this sheet's lists...
    EXPECT_EQ(Model().CalcList.Count(), 0);
    EXPECT_EQ(Model().FigrList.Count(), 0);
    Model().ReadSheetBody(copy, *tables);
    ASSERT_EQ(copy.Rows.Count(), 4);
    EXPECT_EQ(copy.Rows[1]->Object->Calc->CalcRows.Count(), 1);
    EXPECT_EQ(copy.Rows[2]->Object->Container().GetContentKind(), 2);
    // ...so a store of the copy keeps the source's rows.
    Store();
    EXPECT_EQ(Column(*sheets, slwSUMLISTNO, slwLISTNAME).size(), 2);
    EXPECT_EQ(Column(*figures, fgwFIGRCODE, fgwFIGRNAME).size(), 2);
}

TEST_P(Payload, KeysOfAnotherDesignAreNeverLookedUp)
{
    AddTreeRow(kItemTree);
    // These two rows are the trap: they have the same numbers, 12 and 20, as the foreign payload,
    // but other contents. A look-up by number would silently bring in the wrong sheet and drawing.
    AddSheet(12, skGeneralCalc, QStringLiteral("この設計の表"), Doc("<blcln/>"));
    AddFigure(20, QStringLiteral("この設計の図"));
    // A payload written elsewhere: its body names sheet 12 and figure 20 of its own design.
    TXMLTag clip;
    TXMLNode *node = clip.ForceRoot();
    // The payload holds just the body text, with no embedded sheet or drawing, so the two keys are
    // all it says about them.
    clip.WriteString(node,
                     Doc("<blcalc><line><cln>12</cln><typ>計算書</typ></line>"
                         "<line><fig>20</fig><typ>参照図</typ></line></blcalc>"),
                     QStringLiteral("ListSansiki"));
    TSbtItem *item = Model().Items.AddNew();
    item->TreeNo = kItemTree;
    TSbtList::ReadItemXML(clip, node, *item, nullptr);
    Model().ReadSheetBody(*item, *tables);
    ASSERT_EQ(item->Rows.Count(), 2);
    TCalcItem &sheet = *item->Rows[0]->Object->Calc;
    // The row stays as a detached sheet without a number. Its result is the error for an
    // incomplete sheet, so a formula using it does not get a value from this design's sheet 12.
    EXPECT_TRUE(sheet.Detached);
    EXPECT_EQ(sheet.Sheet.LsNo, 0);
    EXPECT_EQ(TFormulaSheet::EmbeddedSheetResult(sheet), kIncompleteSheetError);
    EXPECT_EQ(item->Rows[1]->Object->Figure->FigNo, 0);
    EXPECT_EQ(item->Rows[1]->Object->Container().GetContentKind(), 0);
    // Storing such an item adds no rows and leaves the two existing ones as they were.
    Store();
    EXPECT_EQ(Column(*sheets, slwSUMLISTNO, slwLISTNAME),
              QStringList{QStringLiteral("12:この設計の表")});
    EXPECT_EQ(Column(*figures, fgwFIGRCODE, fgwFIGRNAME),
              QStringList{QStringLiteral("20:この設計の図")});
}

TEST_P(Payload, ItemFieldsTravelAndKeysStayBehind)
{
    TSbtItem &source = *Model().Items.AddNew();
    source.Entry = true;
    source.TreeNo = 7;
    source.RowNo = 9;
    // Two rows, so that reading is checked beyond the first. Their own keys 40 and 41 must be
    // dropped, while the parent number 3 is kept as a relation between the rows.
    for (int i = 0; i < 2; ++i) {
        source.UnitRows.AddRow();
        source.UnitRows.SetInteger(tlwTANSLISTNO, 40 + i);
        source.UnitRows.SetInteger(tlwPARENTNO, 3);
        source.UnitRows.SetString(tlwZAIRCODE, QStringLiteral("Z%1").arg(i));
    }
    source.Sub.Code = QStringLiteral("A1");
    source.Sub.Name = QStringLiteral("生コン");
    source.Sub.KikaiHosei01 = QStringLiteral("1.2");
    source.Sub.msttnk = 12345.5L;
    source.Sub.ZairDist = 9;
    source.SaibFlag = 0;
    source.KonkVolExist = 1;
    source.Tekiyo = QStringLiteral("摘要");
    source.Answer = QStringLiteral("V");
    source.SEKITAIKECK = QStringLiteral("1");
    source.ZryLock = true;
    source.Tanka[0].InpTnk = QStringLiteral("1,200");
    source.Tanka[0].Values[0] = 2.5L;
    // The array index and the class in the element name differ: index 1 is written as %kanrihi_0.
    source.Tanka[0].Kanrihi[1] = 300; // class "0"
    source.Tanka[1].KanrihiS[8] = 7;  // class "T"
    // Working text is not part of the payload; the read item below has it empty.
    source.WorkText1 = QStringLiteral("作業");
    const TLsObj price = SheetOfKind(skPriceBreakdown);
    const TLsObj general = SheetOfKind(skGeneralCalc);

    TXMLTag doc;
    TXMLNode *node = doc.ForceRoot();
    TSbtList::WriteItemXML(doc, node, source, &price);
    // The keys are already 0 in the written document, so a reader other than this program does not
    // see them either.
    EXPECT_EQ(doc.ReadString(node, QStringLiteral("TreeNo")), QStringLiteral("0"));
    EXPECT_EQ(doc.ReadString(node, QStringLiteral("ListNo")), QStringLiteral("0"));
    TXMLNode *tally =
        doc.GetNode(node, {QStringLiteral("%blktankakeiyaku"), QStringLiteral("%blkanrihisyukei")});
    ASSERT_TRUE(tally);
    EXPECT_EQ(doc.CountNodes(tally), 1); // only the value that is not 0
    EXPECT_EQ(doc.ReadString(tally, QStringLiteral("%kanrihi_0")), QStringLiteral("300"));
    // Written again with a blank KikaiHosei01, the element goes.
    source.Sub.KikaiHosei01 = QStringLiteral(" ");
    // Writing into the same node updates it. An element from the first pass whose value has become
    // blank must be removed, or the old 1.2 would be read back.
    TSbtList::WriteItemXML(doc, node, source, &price);
    EXPECT_FALSE(doc.GetNode(node, {QStringLiteral("Sub"), QStringLiteral("KikaiHosei01")}));

    TSbtItem read;
    EXPECT_EQ(TSbtList::ReadItemXML(doc, node, read, &price), SheetKindCode(skPriceBreakdown));
    EXPECT_TRUE(read.Entry);
    EXPECT_EQ(read.TreeNo, 0);
    EXPECT_EQ(read.RowNo, 0);
    ASSERT_EQ(read.UnitRows.Count(), 2);
    // The getters work on the current row, so the second row is selected first.
    read.UnitRows.SetRow(1);
    EXPECT_EQ(read.UnitRows.GetInteger(tlwTANSLISTNO), 0);
    EXPECT_EQ(read.UnitRows.GetInteger(tlwPARENTNO), 3);
    EXPECT_EQ(read.UnitRows.GetString(tlwZAIRCODE), QStringLiteral("Z1"));
    EXPECT_EQ(read.Sub.Name, QStringLiteral("生コン"));
    EXPECT_EQ(read.Sub.KikaiHosei01, QString());
    EXPECT_EQ(double(read.Sub.msttnk), 12345.5);
    EXPECT_EQ(read.Sub.ZairDist, 9);
    EXPECT_EQ(read.SaibFlag, 0);
    EXPECT_EQ(read.KonkVolExist, 1);
    EXPECT_EQ(read.Tekiyo, QStringLiteral("摘要"));
    EXPECT_EQ(read.Answer, QStringLiteral("V"));
    EXPECT_EQ(read.SEKITAIKECK, QStringLiteral("1"));
    EXPECT_TRUE(read.ZryLock);
    EXPECT_EQ(read.Tanka[0].InpTnk, QStringLiteral("1,200"));
    EXPECT_EQ(double(read.Tanka[0].Values[0]), 2.5);
    EXPECT_EQ(double(read.Tanka[0].Kanrihi[1]), 300);
    // Values that were left out because they are 0 read back as 0.
    EXPECT_EQ(double(read.Tanka[0].Kanrihi[0]), 0);
    EXPECT_EQ(double(read.Tanka[1].KanrihiS[8]), 7);
    EXPECT_EQ(read.WorkText1, QString());

    // A 一般計算書 item carries no unit-price blocks, and reads none.
    TXMLTag plain;
    // The same source, still with its prices, is written for the other kind: the sheet passed in
    // decides, not what the item holds.
    TSbtList::WriteItemXML(plain, plain.ForceRoot(), source, &general);
    EXPECT_FALSE(plain.GetNode(plain.FindRoot(), {QStringLiteral("%blktankakeiyaku")}));
    TSbtItem fromPrice;
    // The document does contain the price blocks, since it was written for skPriceBreakdown. The
    // kind given on reading is what keeps them out.
    TSbtList::ReadItemXML(doc, node, fromPrice, &general);
    EXPECT_EQ(fromPrice.Tanka[0].InpTnk, QString());
}

TEST_P(Payload, RowObjectPayloadsRoundTrip)
{
    TSbtItem &source = Source();
    Model().ReadSheetBody(source, *tables);
    TXMLTag doc;
    TXMLNode *root = doc.ForceRoot();
    std::vector<TXMLNode *> lines;
    // Row 0 is a formula and is skipped, so lines[0] is the sheet, lines[1] the drawing and
    // lines[2] the page break.
    for (int i = 1; i < 4; ++i) {
        lines.push_back(doc.AddNode(root, {QStringLiteral("LINE")}));
        WriteObjItem(*source.Rows[i]->Object, doc, lines.back());
    }
    // A page break carries an empty payload.
    TXMLNode *pageBreak = doc.GetNode(lines[2], {QStringLiteral("OBJITEM")});
    ASSERT_TRUE(pageBreak);
    EXPECT_EQ(doc.CountNodes(pageBreak), 0);

    TSbtItem &target = Item(Doc("<blcalc/>"));
    // The object must exist with the right kind before ReadObjItem fills it.
    TObjItem *sheet = Model().AddRowObject(target, rkSheet);
    ReadObjItem(*sheet, doc, lines[0], false);
    EXPECT_EQ(sheet->Calc->Sheet.LsNo, 0);
    // The number is cleared in the table row as well as in the sheet object, and the same holds
    // for the calculation row below.
    EXPECT_EQ(sheet->Calc->SheetRow.GetInteger(slwSUMLISTNO), 0);
    EXPECT_EQ(sheet->Calc->SheetRow.GetString(slwLISTNAME), QStringLiteral("土工"));
    ASSERT_EQ(sheet->Calc->CalcRows.Count(), 1);
    EXPECT_EQ(sheet->Calc->CalcRows.GetInteger(clwCALCLISTNO), 0);
    EXPECT_EQ(sheet->Calc->CalcRows.GetString(clwCALCLISTNAME), QStringLiteral("掘削"));
    EXPECT_EQ(sheet->Calc->Links.Count(), 1);
    TObjItem *drawing = Model().AddRowObject(target, rkDrawingA4);
    // A number set beforehand shows that reading resets it to 0 rather than leaving it alone.
    drawing->Figure->FigNo = 55;
    ReadObjItem(*drawing, doc, lines[1], false);
    EXPECT_EQ(drawing->Figure->FigNo, 0);
    EXPECT_FALSE(drawing->Figure->PrintFrame);
    // The source line had no fhd, which reads as set, and the payload carries that on.
    EXPECT_TRUE(drawing->Figure->PrintHead);
    // Flags a payload leaves out read as set, as stored lines read them.
    doc.DeleteNode(lines[1], {QStringLiteral("OBJITEM"), QStringLiteral("%ffr")});
    // The same drawing is read again. Its frame flag was false, so true can come only from the
    // default for a missing element.
    ReadObjItem(*drawing, doc, lines[1], false);
    EXPECT_TRUE(drawing->Figure->PrintFrame);
}

TEST_P(Payload, AnotherProgramReadsThePayloadsOnItsOwn)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    // python3 comes with the build's packages (the Excel checks use it too).
    ASSERT_FALSE(python.isEmpty()) << "python3 is not installed";
    TSbtItem &source = Source();
    Model().ReadSheetBody(source, *tables);
    TXMLTag clip;
    TXMLNode *root = clip.ForceRoot();
    const TLsObj sheet = SheetOfKind(skGeneralCalc);
    Model().WriteItemPayload(clip, clip.AddNode(root, {QStringLiteral("item")}), source, &sheet,
                             *tables);
    for (int i : {1, 3}) {
        TXMLNode *line = clip.AddNode(root, {QStringLiteral("LINE")});
        clip.WriteAttrInteger(line, source.Rows[i]->Kind, QStringLiteral("TYPE"));
        WriteObjItem(*source.Rows[i]->Object, clip, line);
    }
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("payload.bin")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(clip.SaveToBytes());
    // Closing flushes the data to disk before the other process opens the file.
    file.close();
    QProcess p;
    p.start(python, {QStringLiteral(ZQ_TEST_DATA_DIR "/decode_sheet_payload.py"), file.fileName()});
    ASSERT_TRUE(p.waitForFinished(60000));
    // The script's error output is attached, so a failure there can be read in the test report.
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    // The keys are 0 throughout, the one in the old block included, while names, variables and
    // values are intact. The drawing travels with its picture, and the page break has an OBJITEM
    // without children.
    EXPECT_EQ(out, QStringLiteral("LsTyp CGG00\n"
                                  "TreeNo 0 ListNo 0\n"
                                  "TRW key TREENO 0\n"
                                  "CLW key CALCLISTNO 0\n"
                                  "Sub/Name 床掘り\n"
                                  "price blocks 0 0\n"
                                  "blcalc formula\n"
                                  "blcalc 計算書 cln 0\n"
                                  "  計算書 LsNo 0 LsNam 土工\n"
                                  "  計算書 TRW 0\n"
                                  "  計算書 SLW 0 0\n"
                                  "  計算書 CLW CALCLISTNO 0 SUMLISTNO 0\n"
                                  "  計算書 cllvar \"H\",\"2\",\"0\",\"2\",\"10\"\n"
                                  "  計算書 claval \"A\",\"12.5\",\"E-合計\"\n"
                                  "blcalc 詳細図 fig 0 OLETYPE 1 picture BM FigWidth 0.21166667\n"
                                  "  詳細図 xlvar \"L\",\"4\",\"\",\"B-2\"\n"
                                  "  詳細図 fig 0\n"
                                  "  詳細図 fnm 断面\n"
                                  "  詳細図 ffr 0\n"
                                  "  詳細図 fhd 1\n"
                                  "blcalc 改　頁\n"
                                  "blcalc_old 計算書 cln 0\n"
                                  "LINE 3\n"
                                  "  OBJITEM children 7\n"
                                  "   LsNo 0 LsNam 土工\n"
                                  "   TRW 0\n"
                                  "   SLW 0 0\n"
                                  "   CLW CALCLISTNO 0 SUMLISTNO 0\n"
                                  "   cllvar \"H\",\"2\",\"0\",\"2\",\"10\"\n"
                                  "   claval \"A\",\"12.5\",\"E-合計\"\n"
                                  "LINE 7\n"
                                  "  OBJITEM children 0\n"));
}

// Plain tests rather than Payload ones, as they need no tables.
TEST(PayloadBytes, DamagedOrOversizedPayloadsAreRefused)
{
    TXMLTag doc;
    // The header is PXML, four zero bytes and an eight-byte size with the lowest byte first. The
    // explicit length keeps the zero bytes, at which a plain literal would end.
    QByteArray huge("PXML\0\0\0\0", 8);
    huge.append(QByteArray::fromHex("0000000001000000")); // claims 4 GiB inflated
    huge.append("xxxx");
    // In order: no bytes, the oversized claim, a claim of 16 bytes followed by data that does not
    // unpack, mismatched tags, and text that is no payload.
    const QByteArray cases[] = {QByteArray(), huge,
                                QByteArray("PXML\0\0\0\0\x10\0\0\0\0\0\0\0junk", 20),
                                QByteArray("<ROOT><a></ROOT>"), QByteArray("plain text")};
    for (const QByteArray &bytes : cases)
        EXPECT_THROW(LoadPayload(bytes, doc), EPayloadError) << bytes.toHex().toStdString();
    // A well-formed payload whose body text does not parse.
    TXMLTag clip;
    // The outer document is valid here, so the error arises later, when ReadItemXML parses the
    // body, and must have the same type.
    clip.WriteString(clip.ForceRoot(), QStringLiteral("<ROOT><blcalc>"),
                     QStringLiteral("ListSansiki"));
    TSbtItem item;
    EXPECT_THROW(TSbtList::ReadItemXML(clip, clip.FindRoot(), item, nullptr), EPayloadError);
    try {
        // The loop above already requires this call to throw; here the text shown to the user is
        // checked.
        LoadPayload(huge, doc);
    } catch (const EPayloadError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("クリップボードのデータが正しくないため、貼り付ける"
                                              "ことは出来ません。"));
    }
}

// The TEST_P bodies of the fixture run through this instantiation, so it has to name the same
// class.
ZQ_DB_TEST_SUITE(Payload);
