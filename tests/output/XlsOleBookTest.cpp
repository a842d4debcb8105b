// The automation back end as written books: pictures, hidden rows and columns, print titles,
// frozen panes, protection and inserted rows as openpyxl reads them from the saved book, what
// it reads back itself, no file without a save, and workbooks kept in object containers.
#include "output/workbook/XlsOleBook.h"
#include "Openpyxl.h"
#include "ZqTest.h"
#include "controls/OleContent.h"
#include "foundation/ZQRegistry.h"
#include "output/XlsCtrl.h"
#include "output/workbook/XlsShapes.h"
#include "sheetgrid/ImportFile.h"

#include <QFile>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zq;
using zqtest::J;
using zqtest::Python;

namespace {

// Describes the first sheet of a saved book as JSON, so the checks rest on another library's
// reading of the file and not on the back end that wrote it. The picture's place comes from the
// drawing's "from" mark, whose column and row count from 0.
const char *const kDump = R"(
import sys, json, re, zipfile, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
# Pictures from the package itself: openpyxl keeps them only with an imaging library.
z = zipfile.ZipFile(sys.argv[1])
media = [n for n in z.namelist() if n.startswith('xl/media/')]
drawings = [n for n in z.namelist() if re.match(r'xl/drawings/drawing\d+\.xml$', n)]
anchor = None
if drawings:
  m = re.search(r'<xdr:from><xdr:col>(\d+)</xdr:col>.*?<xdr:row>(\d+)</xdr:row>',
                z.read(drawings[0]).decode())
  anchor = [int(m.group(1)), int(m.group(2))] if m else None
print(json.dumps({
  'sheets': wb.sheetnames,
  'a1': ws['A1'].value, 'a3': ws['A3'].value, 'a5': ws['A5'].value,
  'hiddenrows': sorted(r for r, d in ws.row_dimensions.items() if d.hidden),
  'hiddencols': [ws.column_dimensions[c].hidden for c in 'BC'],
  'freeze': ws.freeze_panes, 'titles': ws.print_title_rows, 'protected': ws.protection.sheet,
  'merged': sorted(str(r) for r in ws.merged_cells.ranges),
  'pictures': len(media), 'picture': anchor,
}, ensure_ascii=False))
)";

QString U(const char *s)
{
    return QString::fromUtf8(s);
}

// Gives each test a temporary folder, an automation book object and the built-in settings.
class XlsOleBookTest : public ::testing::Test
{
protected:
    // The built-in defaults make the results independent of settings left by other tests. TearDown
    // puts the saved copy back even when a test stops at a failed ASSERT.
    void SetUp() override
    {
        m_saved = GlobalSettings;
        ApplyBuiltInDefaults(GlobalSettings, {});
    }
    void TearDown() override { GlobalSettings = m_saved; }
    // The calls build on each other: the book is created and then selected, so that the sheet is
    // added to it, and the sheet is selected so that Cells() works on it.
    TXlsSheetMethod *NewSheet(const QString &file)
    {
        EXPECT_GE(book.CreateBook(file, 2016, 0), 0);
        book.SelectBook(file);
        book.GetSheets()->AddSheet(U("表"), 0);
        return book.GetSheets()->SelectSheet(U("表"));
    }
    // Asked for anew at each use instead of being kept, so it goes with the sheet selected at that
    // moment.
    TXlsCell *Cells() { return book.GetSheets()->GetCells(); }
    QString Picture()
    {
        const QString file = dir.filePath(QStringLiteral("p.bmp"));
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::red);
        image.save(file);
        return file;
    }

    // Declared before the book and so destroyed after it: the folder is still there while the book
    // is cleaned up.
    QTemporaryDir dir;
    TXlsOleBook book{nullptr};

private:
    TZQRegistry m_saved;
};

} // namespace

// Each setting is made through the automation calls, read back from the same object, and then read
// from the saved file. Cells and Range take the column first and then the row.
TEST_F(XlsOleBookTest, WhatOnlyTheProgramDidIsInTheSavedBook)
{
    const QString file = dir.filePath(U("自動.xlsx"));
    TXlsSheetMethod *sheet = NewSheet(file);
    EXPECT_EQ(book.GetKind(), xkAuto);
    for (int r = 1; r <= 4; ++r)
        Cells()->Cells(1, r)->SetText(QStringLiteral("r%1").arg(r));
    // Merges A3:B3, which the inserted rows below must carry down to A5:B5.
    Cells()->Range(1, 3, 2, 3)->SetMerge(true);
    Cells()->Cells(1, 1)->SetBorderTop(book.LineMedium().toInt(), -1);
    sheet->SetColumnWidth(2, 20);
    // Two rows go in before row 3: what stood there moves down with its merge.
    Cells()->Range(1, 3, 1, 4)->InsertRows();
    // The range is one cell, but hiding works on whole rows, here row 2. The next line hides
    // columns C and D in the same way.
    Cells()->Range(1, 2, 1, 2)->SetRowsHidden(true);
    Cells()->Range(3, 1, 4, 1)->SetColumnsHidden(true);
    // Freezing at B3 keeps what lies above and to the left of the cell in place: rows 1 and 2 and
    // column A.
    Cells()->Cells(2, 3)->FreezePanes();
    sheet->SetPrintTitleRows(QStringLiteral("$1:$2"));
    sheet->AddPicture(Picture());
    // The position calls after AddPicture apply to the new picture. Left and top 0 put it in cell
    // A1, which the drawing states as column 0, row 0.
    sheet->SetObjectLeft(0);
    sheet->SetObjectTop(0);
    sheet->Protect(QString(), 0);

    // Read back as the program answered.
    EXPECT_EQ(sheet->GetColumnWidth(2), 20);
    // Column 1 was not touched and keeps the standard width of 8.43 characters, so setting column
    // 2 did not spill over.
    EXPECT_NEAR(double(sheet->GetColumnWidth(1)), 8.43, 1e-9);
    EXPECT_EQ(Cells()->Cells(1, 1)->GetBorderTopStyle(), 1); // a medium line reads as continuous
    EXPECT_EQ(Cells()->Cells(1, 2)->GetBorderTopStyle(), 0);
    EXPECT_TRUE(Cells()->Cells(1, 2)->GetRowsHidden());
    EXPECT_FALSE(Cells()->Cells(1, 3)->GetRowsHidden());
    EXPECT_TRUE(Cells()->Cells(4, 1)->GetColumnsHidden());
    // No print area: the used range from A1.
    const TGridRect area = book.GetSheets()->GetPrintArea();
    EXPECT_EQ(area.Left, 1);
    EXPECT_EQ(area.Top, 1);
    // Four rows were filled and two inserted, so the used range ends at row 6.
    EXPECT_EQ(area.Bottom, 6);

    ASSERT_EQ(book.CloseBook(file, true), 0);
    const QJsonObject got = Python(QString::fromUtf8(kDump), file);
    ASSERT_FALSE(got.contains("error")) << got["error"].toString().toStdString();
    EXPECT_EQ(J(got["sheets"]), J(QJsonArray({U("表")})));
    EXPECT_EQ(got["a1"].toString(), QStringLiteral("r1"));
    // A3 lies in the inserted rows and is empty, and the text r3 has moved down by two to A5.
    EXPECT_TRUE(got["a3"].isNull());
    EXPECT_EQ(got["a5"].toString(), QStringLiteral("r3"));
    EXPECT_EQ(J(got["merged"]), J(QJsonArray({"A5:B5"})));
    EXPECT_EQ(J(got["hiddenrows"]), J(QJsonArray({2})));
    // The script looks at columns B and C only: B has its own width but is visible, C is hidden.
    EXPECT_EQ(J(got["hiddencols"]), J(QJsonArray({false, true})));
    EXPECT_EQ(got["freeze"].toString(), QStringLiteral("B3"));
    EXPECT_EQ(got["titles"].toString(), QStringLiteral("$1:$2"));
    EXPECT_TRUE(got["protected"].toBool());
    EXPECT_EQ(got["pictures"].toInt(), 1);
    EXPECT_EQ(J(got["picture"]), J(QJsonArray({0, 0})));
}

// The shapes of a sheet: stacking commands, glued connector ends, groups and the cells' box in
// points, headless; then the saved package: shapes in front of a sheet's pictures in its
// drawing, a drawing part of its own for a sheet without pictures, ids unique and glued ends
// naming the shapes' ids.
TEST_F(XlsOleBookTest, ShapesStackGlueAndGroupAndJoinTheSheetsDrawing)
{
    const QString file = dir.filePath(U("図形.xlsx"));
    TXlsSheetMethod *sheet = NewSheet(file);
    sheet->SetColumnWidth(2, 20);
    sheet->SetRowHeight(2, 30);
    // Column A 8.43 characters (64 pixels, 48 points), B 20 (145 pixels); row 1 15 points.
    EXPECT_EQ(Cells()->Range(2, 2, 3, 2)->GetRangeObject().toRectF(),
              QRectF(48, 15, 108.75 + 48, 30));
    // The picture is added before any shape, so it must come first, at the very back, in the saved
    // drawing.
    sheet->AddPicture(Picture());
    TXlsShapes &shapes = *sheet->Shapes();
    TXlsShape &a = *shapes.AddShape(kShapeRectangle, 60, 20, 40, 10);
    a.Name = U("A");
    TXlsShape &b = *shapes.AddShape(kShapeRectangle, 150, 60, 40, 10);
    b.Name = U("B");
    TXlsShape &c = *shapes.AddConnector(kConnectorElbow, 0, 0, 0, 0);
    c.Name = U("C");
    // The connector is made without a size, and gluing gives it its ends. The right middle of A is
    // at 60+40 and 20+10/2, so (100,25); the left middle of B is at 150 and 60+10/2, so (150,65).
    shapes.BeginConnect(c, a, kSiteRight);
    shapes.EndConnect(c, b, kSiteLeft);
    EXPECT_EQ(QPointF(c.X1, c.Y1), QPointF(100, 25));
    EXPECT_EQ(QPointF(c.X2, c.Y2), QPointF(150, 65));

    // Each move starts from the order the last one left, beginning with ABC. The first four change
    // it; the last two ask the rearmost shape to go back and the front one to come forward, which
    // must change nothing.
    const struct
    {
        const char *shape;
        int command;
        const char *order; // back to front
    } moves[] = {{"C", kZSendToBack, "CAB"},   {"B", kZSendBackward, "CBA"},
                 {"C", kZBringForward, "BCA"}, {"B", kZBringToFront, "CAB"},
                 {"C", kZSendBackward, "CAB"}, {"B", kZBringForward, "CAB"}};
    for (const auto &m : moves) {
        shapes.ZOrder(*shapes.Item(U(m.shape)), m.command);
        QString order;
        for (int i = 0; i < shapes.Count(); ++i)
            order += shapes.At(i).Name;
        EXPECT_EQ(order, U(m.order)) << m.shape << " " << m.command;
    }
    // Stacking positions count from 1 at the back.
    EXPECT_EQ(shapes.ZOrderPosition(c), 1);
    // One unknown name refuses the whole group. A, which does exist, must stay ungrouped and can
    // be used in the next call.
    EXPECT_THROW(shapes.Group({U("A"), U("無い")}), EXlsBookError);
    // The names are given as B, A, but the members keep their stacking order, so A is first. The
    // group takes one place in the stack, leaving two shapes in all, with the group in front of C.
    TXlsShape &group = shapes.Group({U("B"), U("A")});
    group.Name = U("G");
    ASSERT_EQ(shapes.Count(), 2);
    EXPECT_EQ(shapes.ZOrderPosition(group), 2);
    EXPECT_EQ(group.Members.size(), 2u);
    EXPECT_EQ(group.Members[0]->Name, U("A"));
    // Item also finds shapes inside a group, and the object is the same one as before grouping, so
    // the reference b stays valid.
    EXPECT_EQ(shapes.Item(U("B")), &b);
    // The group's box encloses its members: left 60, top 20, right 150+40 and bottom 60+10 make
    // 130 by 50.
    EXPECT_EQ(QRectF(group.Left, group.Top, group.Width, group.Height), QRectF(60, 20, 130, 50));

    book.GetSheets()->AddSheet(U("二"), 1);
    TXlsShape &note =
        *book.GetSheets()->SelectSheet(U("二"))->Shapes()->AddTextBox(kTextHorizontal, 0, 0, 1, 1);
    // Set before the text, so the box of 1 by 1 point has to grow when the text arrives. The & and
    // < in that text must be escaped in the saved XML, or the parser below would fail.
    note.SetAutoSize(true);
    note.SetText(U("注記 & <1>"));
    EXPECT_GT(note.Width, 1);
    ASSERT_EQ(book.CloseBook(file, true), 0);

    const QJsonObject got = Python(QStringLiteral(R"(
import sys, json, zipfile, openpyxl
import xml.etree.ElementTree as ET
wb = openpyxl.load_workbook(sys.argv[1])
z = zipfile.ZipFile(sys.argv[1])
ns = {'xdr': 'http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing',
      'a': 'http://schemas.openxmlformats.org/drawingml/2006/main'}
out = {'sheets': wb.sheetnames, 'types': z.read('[Content_Types].xml').decode().count('drawing+xml')}
for n in (1, 2):
    rels = ET.fromstring(z.read('xl/worksheets/_rels/sheet%d.xml.rels' % n))
    ET.fromstring(z.read('xl/worksheets/sheet%d.xml' % n))
    target = [r.get('Target').split('/')[-1] for r in rels if r.get('Type').endswith('/drawing')]
    d = ET.fromstring(z.read('xl/drawings/' + target[0]))
    kinds = [e.tag.split('}')[1] for a in d for e in a if not e.tag.endswith('clientData')
             and not e.tag.endswith('from') and not e.tag.endswith('to')
             and not e.tag.endswith('ext') and not e.tag.endswith('pos')]
    ids = {p.get('name'): int(p.get('id')) for p in d.iter('{%s}cNvPr' % ns['xdr'])}
    st, en = d.find('.//a:stCxn', ns), d.find('.//a:endCxn', ns)
    frm = [int(x.text) for x in d.find('.//xdr:from', ns)] if n == 2 else None
    out['sheet%d' % n] = {'drawings': len(target), 'kinds': kinds, 'names': sorted(ids),
        'unique': len(set(ids.values())) == len(ids),
        'glue': [st.get('id') == str(ids['A']), st.get('idx'), en.get('id') == str(ids['B']),
                 en.get('idx')] if st is not None else [],
        'text': ''.join(t.text for t in d.iter('{%s}t' % ns['a'])), 'from': frm}
print(json.dumps(out, ensure_ascii=False))
)"),
                                   file);
    ASSERT_FALSE(got.contains("error")) << got["error"].toString().toStdString();
    // One drawing part for each sheet, each registered once in the package's content types.
    EXPECT_EQ(got["types"].toInt(), 2);
    const QJsonObject first = got["sheet1"].toObject();
    EXPECT_EQ(first["drawings"].toInt(), 1);
    // Back to front: the picture, then connector C, then the group. A and B don't appear by
    // themselves because they are written inside the group.
    EXPECT_EQ(J(first["kinds"]), J(QJsonArray({"pic", "cxnSp", "grpSp"})));
    EXPECT_TRUE(first["unique"].toBool());
    // The glued ends name the shapes by the ids in the drawing, even though both shapes now sit
    // inside a group. The site indexes in the file count from 0 counter-clockwise from the top, so
    // left is 1 and right is 3.
    EXPECT_EQ(J(first["glue"]), J(QJsonArray({true, "3", true, "1"})));
    const QJsonObject second = got["sheet2"].toObject();
    EXPECT_EQ(J(second["kinds"]), J(QJsonArray({"sp"})));
    EXPECT_EQ(second["text"].toString(), U("注記 & <1>"));
    EXPECT_EQ(J(second["from"]), J(QJsonArray({0, 0, 0, 0})));
}

// Closing without saving succeeds and drops the book. A second close no longer finds it and
// answers -1.
TEST_F(XlsOleBookTest, ABookNotSavedLeavesNoFile)
{
    const QString file = dir.filePath(QStringLiteral("none.xlsx"));
    NewSheet(file);
    Cells()->Cells(1, 1)->SetText(QStringLiteral("x"));
    EXPECT_EQ(book.CloseBook(file, false), 0);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(book.Count(), 0);
    EXPECT_EQ(book.CloseBook(file, false), -1);
    EXPECT_FALSE(QFile::exists(file));
}

// The book job of the windows' Excel commands: written with the suppression lifted and saved;
// a failed one leaves the file of that name as it was and says why.
TEST_F(XlsOleBookTest, ABookJobSavesWhatItWroteAndAFailedOneLeavesTheOldFile)
{
    TZQXlsCtrl ctrl(nullptr);
    const QString file = dir.filePath(U("工程表.xlsx"));
    // SetWriteSuppressed returns the state that was in force before the call. The test uses this
    // both to set the flag and to read it.
    const bool before = ctrl.AutoBook().SetWriteSuppressed(true);
    bool liftedInside = false;
    TXlsBook &written = ctrl.AutoBook();
    WriteWholeBook(written, file, 2007, [&] {
        // A former state of false means the job had already lifted the suppression before it
        // called the function.
        liftedInside = !written.SetWriteSuppressed(false);
        written.GetSheets()->AddSheet(U("表"), 0);
        written.GetSheets()->SelectSheet(U("表"));
        written.GetSheets()->GetCells()->Cells(1, 1)->SetText(U("書いた"));
    });
    EXPECT_TRUE(liftedInside);
    // This call checks and cleans up at once: it returns true if the suppression was on again, and
    // sets the state found at the start.
    EXPECT_TRUE(ctrl.AutoBook().SetWriteSuppressed(before)) << "the suppression is put back";
    EXPECT_EQ(ctrl.AutoBook().Count(), 0);
    const QJsonObject got = Python(QString::fromUtf8(kDump), file);
    ASSERT_FALSE(got.contains("error")) << got["error"].toString().toStdString();
    EXPECT_EQ(got["a1"].toString(), U("書いた"));

    // A second copy of the good file, against which the name is compared after the failed job.
    QFile::copy(file, file + U(".old"));
    const auto same = [&] {
        QFile a(file), b(file + U(".old"));
        return a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly) &&
               a.readAll() == b.readAll();
    };
    try {
        // The failure comes after a sheet was added, so the job already has an open, half-written
        // book. It must pass the error on unchanged, close that book and leave the file on disk
        // alone.
        WriteWholeBook(written, file, 2007, [&] {
            written.GetSheets()->AddSheet(U("別"), 0);
            throw EZQError(U("途中で失敗"));
        });
        ADD_FAILURE() << "the failure was not passed on";
    } catch (const EZQError &e) {
        EXPECT_EQ(e.Message(), U("途中で失敗"));
    }
    EXPECT_TRUE(same());
    EXPECT_EQ(ctrl.AutoBook().Count(), 0);

    // A folder that is not there: said before anything is made.
    bool wrote = false;
    try {
        WriteWholeBook(written, dir.filePath(U("無い/x.xlsx")), 2007, [&] { wrote = true; });
        ADD_FAILURE() << "a missing folder was not reported";
    } catch (const EZQError &e) {
        EXPECT_EQ(e.Message(), U("Excelのファイルを作成出来ませんでした。"));
    }
    // The function was not called, so a caller's work is not started for a file that could not be
    // written.
    EXPECT_FALSE(wrote);
}

TEST_F(XlsOleBookTest, AContainersWorkbookIsReadAndLeftAsItWas)
{
    // A book of our own, embedded as a packaged file.
    const QString inner = dir.filePath(QStringLiteral("inner.xlsx"));
    NewSheet(inner);
    Cells()->Cells(2, 1)->SetText(U("数量"));
    ASSERT_EQ(book.CloseBook(inner, true), 0);
    TOLEContent container;
    // The container takes the saved file in as an object. Its stream is kept to show later that
    // reading did not alter it.
    container.CreateObjectFromFile(inner);
    const QByteArray before = container.SaveToStreamEx(false);

    const int index = book.OpenContainerBook(container);
    ASSERT_GE(index, 0) << book.GetErrorMessage(true).toStdString();
    // An opened container book gets its name from the back end, so the name is looked up by the
    // index before the book can be selected.
    const QString name = book.GetBookInfo(index)->FileName;
    book.SelectBook(name);
    book.GetSheets()->LoadSheetNames();
    book.GetSheets()->SelectSheet(U("表"));
    EXPECT_EQ(Cells()->Cells(2, 1)->GetText(), U("数量"));
    // Closing goes by the container, not by name, and answers the index that opening gave.
    EXPECT_EQ(book.CloseContainerBook(container), index);
    EXPECT_EQ(book.Count(), 0);
    EXPECT_EQ(container.SaveToStreamEx(false), before);

    // A container with a picture holds no workbook.
    TOLEContent picture;
    picture.LoadFile(Picture());
    // Failure shows as -1 with a message and no exception, and no book may stay open after it.
    EXPECT_EQ(book.OpenContainerBook(picture), -1);
    EXPECT_FALSE(book.GetErrorMessage(true).isEmpty());
    EXPECT_EQ(book.Count(), 0);
}
