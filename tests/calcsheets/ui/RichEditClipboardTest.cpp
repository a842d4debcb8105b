/*
 * Checks what the sheet editor puts on the clipboard and what it accepts from paste and file
 * drops. Copying writes a payload with one entry per text line or object, next to plain text for
 * other programs; pasting prefers the payload, then a picture, then text. The tests read the
 * payload back with the payload helpers and with a separate Python script, and compare pasted
 * objects with the originals. They share the application's clipboard, so each test sets or copies
 * its own data before pasting.
 */
#include "EditorFixture.h"
#include "PictureBytes.h"
#include "ZqTest.h"
#include "calcsheets/EditorPayload.h"
#include "calcsheets/Payloads.h"
#include "controls/ClipboardFormats.h"
#include "controls/ui/OLEContainerEx.h"
#include "foundation/Cp932.h"

#include <QBuffer>
#include <QClipboard>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>

using namespace zq;
using namespace zq::calcsheets;
using namespace Qt::StringLiterals;
using zqtest::EditorFixture;

namespace {

// "a = 1", a reference drawing holding a picture, "b = a * 2".
struct Sheet : EditorFixture
{
    // Points at the original object, so that tests can tell a pasted copy from it by address.
    TObjItem *figure;
    QByteArray picture = zqtest::BmpBytes(48, 24);
    Sheet()
    {
        Type(QStringLiteral("a = 1"));
        Key(Qt::Key_Return);
        // The object is made and its container filled before it goes into the text, so it enters
        // the sheet complete with its figure.
        figure = editor->NewObject(rkDrawingPart);
        figure->Container().LoadFromStreamEx(SavePoleStream(picture, true), 2);
        TOLEInfo &info = figure->Container().GetInfo();
        info.Normalize();
        // Index 0 is the width and 1 the height; for the trim, 1 is the top. Together with the
        // angle these differ from one another, so a mixed-up field would show in the decoded
        // payload.
        info.SetSize(0, 4.5L);
        info.SetSize(1, 2.25L);
        info.SetAngle(180);
        info.SetTrim(1, 0.5L);
        editor->AddObjectAtCaret(*figure);
        Type(QStringLiteral("b = a * 2"));
    }
};

QByteArray ClipboardPayload()
{
    // Without clipboard data the result is an empty array, the same as for data that lacks the
    // payload.
    const QMimeData *data = QApplication::clipboard()->mimeData();
    return data ? ClipPayload(*data, TClipFormat::Sansiki) : QByteArray();
}

void SetClipboard(QMimeData *data)
{
    // Ownership passes to the clipboard, so callers must allocate the data on the heap and not
    // delete it.
    QApplication::clipboard()->setMimeData(data);
}

QByteArray PayloadOf(const QString &xml)
{
    // Goes through the XML class so that tests can state a payload as readable text and still
    // paste the bytes the editor expects.
    TXMLTag doc;
    doc.LoadFromString(xml);
    return doc.SaveToBytes();
}

// Drops reach the editor as the toolkit delivers them.
void Drop(TRichEditZQ *editor, const QMimeData &data, Qt::DropActions actions = Qt::CopyAction)
{
    // The drop is sent whether or not the enter event was accepted, so a refusal has to show in
    // the editor's handling of the drop too.
    QDragEnterEvent enter(QPoint(10, 10), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor->viewport(), &enter);
    QDropEvent drop(QPointF(10, 10), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor->viewport(), &drop);
}

// Counts the emissions of a signal whose arguments the meta-type system does not know.
template <class Signal> std::shared_ptr<int> Count(TRichEditZQ *editor, Signal signal)
{
    // The connected lambda holds its own share of the counter, so the count stays valid for as
    // long as the connection does.
    auto count = std::make_shared<int>(0);
    QObject::connect(editor, signal, editor, [count] { ++*count; });
    return count;
}

QString WriteFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    QFile file(dir.filePath(name));
    // An EXPECT, since a fatal assertion cannot be used in a function that returns a value.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // The file is closed when the function returns, so its contents are written out before the
    // caller reads them.
    return file.fileName();
}

} // namespace

TEST(RichEditClipboard, CopyPutsTextObjectAndTextOnTheClipboard)
{
    Sheet f;
    f.editor->selectAll();
    f.Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(f.editor->GetSel(), (TCharRange{0, f.editor->TextLength()})); // copy keeps it
    const QMimeData *data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    // The object leaves an empty line in the plain text, which keeps the lines around it apart.
    EXPECT_EQ(data->text(), QStringLiteral("a = 1\n\nb = a * 2"));
    const QByteArray payload = ClipboardPayload();

    TXMLTag doc;
    LoadPayload(payload, doc);
    const auto lines = PayloadLines(doc);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(PayloadLineType(doc, lines[0]), 2);
    // Line breaks are stored as CR LF in the payload although the editor's own text uses LF. The
    // last line has none because the text ends there.
    EXPECT_EQ(PayloadLineText(doc, lines[0]), QStringLiteral("a = 1\r\n"));
    EXPECT_EQ(PayloadLineType(doc, lines[1]), rkDrawingPart);
    EXPECT_TRUE(HasOleFigure(doc, lines[1]));
    EXPECT_EQ(PayloadLineText(doc, lines[2]), QStringLiteral("b = a * 2"));

    // Python reads it with nothing of ours.
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    // Python is required: without python3 on the search path the test fails and is not skipped.
    ASSERT_FALSE(python.isEmpty());
    QTemporaryDir dir;
    const QString file = WriteFile(dir, QStringLiteral("payload.bin"), payload);
    QProcess p;
    p.start(python,
            {QStringLiteral(ZQ_SOURCE_DIR "/tests/calcsheets/data/decode_payload.py"), file});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QStringList decoded =
        QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The script's output follows the payload's order: the text line, the drawing part with its
    // picture and figure settings, then the second text line. The size 4.5 by 2.25, the angle 180
    // and the top crop 0.5 are the values set in Sheet.
    EXPECT_EQ(decoded, (QStringList{u"TYPE=2"_s, u"TEXT=a = 1|"_s, u"TYPE=6"_s, u"OLETYPE=1"_s,
                                    QStringLiteral("PICTURE=BM %1").arg(f.picture.size()),
                                    u"FigWidth=4.5"_s, u"FigHeight=2.25"_s, u"FigAngle=180"_s,
                                    u"HoldAspect=1"_s, u"RefOriginal=1"_s, u"PrnAutoSize=1"_s,
                                    u"CropLeft=0"_s, u"CropRight=0"_s, u"CropTop=0.5"_s,
                                    u"CropBottom=0"_s, u"TYPE=2"_s, u"TEXT=b = a * 2"_s}));
}

TEST(RichEditClipboard, PlainTextCopiesExactly)
{
    Sheet f;
    // The end is exclusive: in "a = 1" the range 2 to 5 covers "= 1" and stops before the line
    // break, so none may appear in the payload.
    f.editor->SetSel({2, 5});
    f.editor->CopyToClipboard();
    TXMLTag doc;
    LoadPayload(ClipboardPayload(), doc);
    const auto lines = PayloadLines(doc);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(PayloadLineText(doc, lines[0]), QStringLiteral("= 1"));
}

TEST(RichEditClipboard, CutAndPasteBringTheObjectBackWithItsFigure)
{
    Sheet f;
    QSignalSpy changes(f.editor, &TRichEditEx::OnChange);
    // "a = 1" and its line break take 6 positions and the object 2 more, so 0 to 8 cuts exactly
    // these and leaves the last line.
    f.editor->SetSel({0, 8});
    f.Key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(f.Text(), QStringLiteral("b = a * 2"));
    // Removing text and object together counts as one change, not one for each part.
    EXPECT_EQ(changes.count(), 1);
    f.Caret(f.editor->TextLength());
    f.Key(Qt::Key_Return);
    f.Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f.Text(), QStringLiteral("b = a * 2\na = 1\n#\n"));
    // The original was cut, so the first object found is the pasted one.
    const int cp = f.editor->ObjectPositions().at(0);
    TObjItem *pasted = f.editor->ObjectItemAt(cp);
    ASSERT_NE(pasted, nullptr);
    EXPECT_NE(pasted, f.figure); // a new object
    EXPECT_EQ(pasted->Kind, rkDrawingPart);
    // The picture must come back byte for byte, not converted or encoded again.
    EXPECT_EQ(static_cast<TOLEContainerEx &>(pasted->Container()).Content().Raw(), f.picture);
    EXPECT_EQ(pasted->Container().GetInfo().GetAngle(), 180);
    EXPECT_EQ(pasted->Container().GetInfo().GetTrim(1), 0.5L);
    // After the paste the caret stands behind the object, with nothing selected.
    EXPECT_EQ(f.editor->GetSel(), (TCharRange{cp + ObjectSpan, cp + ObjectSpan}));
    // Undo takes the paste back.
    f.Key(Qt::Key_Z, Qt::ControlModifier);
    // One undo removes the whole paste but keeps the line break typed before it.
    EXPECT_EQ(f.Text(), QStringLiteral("b = a * 2\n"));
}

TEST(RichEditClipboard, PasteSkipsUnknownTypesAndRefusesDamagedPayloads)
{
    EditorFixture f;
    const auto created = Count(f.editor, &TRichEditZQ::OnObjectCreated);
    const auto shown = Count(f.editor, &TRichEditZQ::OnObjectShown);
    auto *data = new QMimeData;
    // Of the five entries, type 2 becomes text and type 7 an object. Types 1 and 8 and the entry
    // without a type are skipped, even where they hold text.
    SetClipPayload(*data, TClipFormat::Sansiki,
                   PayloadOf(QStringLiteral("<ROOT><LINE TYPE=\"1\"/><LINE TYPE=\"2\">x = 1&#13;\n"
                                            "</LINE><LINE TYPE=\"8\">y</LINE>"
                                            "<LINE TYPE=\"7\"/><LINE>z</LINE></ROOT>")));
    // Plain text offered alongside must be ignored while a payload is present.
    data->setText(QStringLiteral("not this"));
    SetClipboard(data);
    f.editor->PasteFromClipboard();
    EXPECT_EQ(f.Text(), QStringLiteral("x = 1\n#\n"));
    // The skipped entries raise no signals; the one object is created once and shown once.
    EXPECT_EQ(*created, 1);
    EXPECT_EQ(*shown, 1);

    // A payload that does not parse is refused with a message; nothing is inserted.
    zqtest::MessageScript messages;
    auto *bad = new QMimeData;
    SetClipPayload(*bad, TClipFormat::Sansiki,
                   QByteArray("PXML\0\0\0\0\xff\xff\xff\xff\0\0\0\0zz", 20));
    bad->setText(QStringLiteral("fallback"));
    SetClipboard(bad);
    // With everything selected, a paste that cleared the selection before reading the payload
    // would lose the text. The check below shows that it stays, and that the plain text is not
    // used as a substitute.
    f.editor->selectAll();
    f.editor->PasteFromClipboard();
    EXPECT_EQ(f.Text(), QStringLiteral("x = 1\n#\n"));
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_EQ(messages->shown[0].kind, MsgKind::Error);

    // Objects a unit-price editor does not take are left out.
    EditorFixture unitPrice(0);
    // The earlier data belongs to the clipboard, so the pointer can be reused. The payload is
    // added after the handover, which works because the clipboard keeps this same object.
    SetClipboard(data = new QMimeData);
    SetClipPayload(*data, TClipFormat::Sansiki,
                   PayloadOf(QStringLiteral("<ROOT><LINE TYPE=\"3\"/><LINE TYPE=\"7\"/></ROOT>")));
    unitPrice.editor->PasteFromClipboard();
    // The sheet, type 3, is dropped without stopping the paste, and the page break after it still
    // arrives.
    EXPECT_EQ(unitPrice.Text(), QStringLiteral("#\n"));
    EXPECT_EQ(unitPrice.editor->ObjectItemAt(0)->Kind, rkPageBreak);
}

TEST(RichEditClipboard, PicturesAndTextFromOtherPrograms)
{
    EditorFixture f;
    auto *data = new QMimeData;
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::red);
    data->setImageData(image);
    // Text beside a picture loses to it, so this word must not turn up in the sheet.
    data->setText(QStringLiteral("ignored"));
    SetClipboard(data);
    f.editor->PasteFromClipboard();
    ASSERT_EQ(f.editor->ObjectCount(), 1);
    TObjItem *item = f.editor->ObjectItemAt(0);
    EXPECT_EQ(item->Kind, rkDrawingPart); // the default figure kind
    EXPECT_EQ(item->Container().GetContentKind(), 2);

    // Text alone pastes as formula text, in any line-break form.
    SetClipboard(data = new QMimeData);
    data->setText(QStringLiteral("p = 1\r\nq = 2\r"));
    f.editor->PasteFromClipboard();
    // The caret was left behind the pasted picture, so the text follows it. Both CR LF and the
    // lone CR have become line breaks.
    EXPECT_EQ(f.Text(), QStringLiteral("#\np = 1\nq = 2\n"));
}

TEST(RichEditClipboard, DroppedFilesInsertTheFirstOnly)
{
    EditorFixture f;
    f.editor->SetAcceptFiles(true);
    QSignalSpy dropped(f.editor, &TRichEditZQ::OnFilesDropped);
    QTemporaryDir dir;
    // The file is written in code page 932, so the Japanese text comes out right only if the
    // editor decodes it from there.
    const QString txt = WriteFile(dir, QStringLiteral("数量.txt"),
                                  Cp932Encode(QStringLiteral("延長 = 12.5\r\n幅 = 3\r\n")));
    const QString dxf = WriteFile(dir, QStringLiteral("PLAN.DXF"), QByteArray("0\nSECTION\n"));
    QImage image(16, 8, QImage::Format_RGB32);
    image.fill(Qt::yellow);
    const QString png = dir.filePath(QStringLiteral("photo.png"));
    ASSERT_TRUE(image.save(png, "PNG"));

    QMimeData three;
    three.setUrls({QUrl::fromLocalFile(txt), QUrl::fromLocalFile(dxf), QUrl::fromLocalFile(png)});
    Drop(f.editor, three);
    EXPECT_EQ(f.Text(), QStringLiteral("延長 = 12.5\n幅 = 3\n"));
    // The signal comes once for the whole drop and carries all three paths, although just the
    // first file was inserted.
    ASSERT_EQ(dropped.count(), 1);
    EXPECT_EQ(dropped.at(0).at(1).toStringList().size(), 3);

    // A drawing-exchange file becomes an object whatever the case of its extension.
    QMimeData drawing;
    drawing.setUrls({QUrl::fromLocalFile(dxf)});
    Drop(f.editor, drawing);
    ASSERT_EQ(f.editor->ObjectCount(), 1);
    TObjItem *object = f.editor->ObjectItemAt(f.editor->ObjectPositions()[0]);
    // Kind 1 marks an embedded document, as opposed to the pictures, which report kind 2.
    EXPECT_EQ(object->Container().GetContentKind(), 1);
    // The document holds the file's bytes as they were on disk.
    EXPECT_EQ(static_cast<TOLEContainerEx &>(object->Container()).Content().ObjectInfo().Document,
              QByteArray("0\nSECTION\n"));

    QMimeData picture;
    picture.setUrls({QUrl::fromLocalFile(png)});
    Drop(f.editor, picture);
    // The picture is added after the drawing, so it is the second in position order and the
    // drawing stays in place.
    ASSERT_EQ(f.editor->ObjectCount(), 2);
    EXPECT_EQ(f.editor->ObjectItemAt(f.editor->ObjectPositions()[1])->Container().GetContentKind(),
              2);

    // A file that cannot be read is named in a message.
    zqtest::MessageScript messages;
    QMimeData missing;
    missing.setUrls({QUrl::fromLocalFile(dir.filePath(QStringLiteral("gone.bmp")))});
    Drop(f.editor, missing);
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_TRUE(messages->shown[0].text.contains(QStringLiteral("gone.bmp")));
    // The failed drop must not leave an empty object behind.
    EXPECT_EQ(f.editor->ObjectCount(), 2);

    // A move alone is refused.
    QMimeData moved;
    moved.setUrls({QUrl::fromLocalFile(txt)});
    // The same file was inserted by the first drop when copying was offered, so the action alone
    // makes the difference here.
    const QString before = f.Text();
    Drop(f.editor, moved, Qt::MoveAction);
    EXPECT_EQ(f.Text(), before);
}

TEST(RichEditClipboard, TheSheetsRowDataTravelsWithTheObject)
{
    EditorFixture f;
    TObjItem *sheet = f.AddObject(rkSheet);
    // The editor offers its XML line to listeners while copying, so the owner can store data of
    // its own there. A sheet has kind 3, which writes 3 * 100 = 300.
    QObject::connect(f.editor, &TRichEditZQ::OnObjectCopy, f.editor,
                     [](TRichEditZQ *, TObjItem *item, TXMLNode *line, TXMLTag *doc) {
                         doc->WriteInteger(line, item->Kind * 100, QStringLiteral("SHEETDATA"));
                     });
    int pastedData = 0;
    TObjItem *pasted = nullptr;
    QObject::connect(f.editor, &TRichEditZQ::OnObjectPaste, f.editor,
                     [&](TRichEditZQ *, TObjItem *item, TXMLNode *line, TXMLTag *doc) {
                         pasted = item;
                         // The default of -1 would show that the value was missing, as it can be
                         // neither the initial 0 nor the expected 300.
                         pastedData = doc->ReadInteger(line, QStringLiteral("SHEETDATA"), -1);
                     });
    f.editor->SetSel({0, ObjectSpan});
    f.editor->CopyToClipboard();
    // Moves off the copied object, since a paste over the selection would replace it and leave one
    // object instead of two.
    f.Caret(f.editor->TextLength());
    f.editor->PasteFromClipboard();
    EXPECT_EQ(f.Text(), QStringLiteral("#\n#\n"));
    ASSERT_NE(pasted, nullptr);
    EXPECT_NE(pasted, sheet);
    // The value read for the new object is the one written for the original, so the row data went
    // through the clipboard with it.
    EXPECT_EQ(pastedData, 300);
}
