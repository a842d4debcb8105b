// The row objects of the formula sheet: page breaks, empty lines, drawings, standard drawings and
// embedded calculation sheets added, opened and deleted in a 細別 item's formula editor, and the
// captions and events of their frames.
#include "calcsheets/CalcBlock.h"
#include "calcsheets/CalcItem.h"
#include "calcsheets/RowCaptions.h"
#include "calcsheets/ui/CalcSheetServices.h"
#include "calcsheets/ui/FigrStyle.h"
#include "calcsheets/ui/FrmCalN.h"
#include "calcsheets/ui/FrmInsertObject.h"
#include "calcsheets/ui/FrmOLEView.h"
#include "calcsheets/ui/ObjFrame.h"
#include "calcsheets/ui/RichViewZQ.h"
#include "controls/OleClassInfo.h"
#include "controls/ui/EditUpDown.h"
#include "controls/ui/OLEContainerEx.h"
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "foundation/MessageService.h"
#include "foundation/SheetKinds.h"
#include "foundation/ZQRegistry.h"
#include "output/XlsObject.h"
#include "output/ui/FrmLnkXlsLst.h"
#include "sheetgrid/ui/DesignCommandServices.h"
#include "sheetgrid/ui/OLEStyle.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QScopeGuard>
#include <QTextBlock>

namespace zq::calcsheets {

namespace {

// Name of the dynamic property that marks a frame whose events are already connected. The mark
// sits on the frame itself, so a newly made frame starts without it.
constexpr char kWired[] = "zqWired";

} // namespace

// Connects the object commands of the menu. The editor or object is looked up when a command
// fires, not when it is connected, so one action serves whichever editor is active then.
void TFrmCalN::CreateObjectCommands()
{
    // Commands on the editor act from a formula editor; commands on an object need one.
    const auto onEditor = [this](QAction *item, void (TFrmCalN::*command)()) {
        connect(item, &QAction::triggered, this, [this, command] {
            if (ActiveFormulaEditor())
                (this->*command)();
        });
    };
    onEditor(MIPgBrkAdd, &TFrmCalN::AddPageBreak);
    onEditor(MILineAdd, &TFrmCalN::InsertEmptyLine);
    onEditor(MIFigrAdd, &TFrmCalN::AddFigure);
    // With the sketch current, the chosen standard drawing replaces its content; in a formula
    // editor it becomes a new row object.
    connect(MIFigrRef, &QAction::triggered, this, [this] {
        if (TObjItem *sketch = CurrentRowObject(QApplication::focusWidget()))
            LoadStandardFigure(sketch);
        else if (ActiveFormulaEditor())
            AddStandardFigure();
    });
    const auto onObject = [this](QAction *item, const std::function<void(TObjItem *)> &command) {
        connect(item, &QAction::triggered, this, [this, command] {
            if (TObjItem *object = ActiveRowObject())
                command(object);
        });
    };
    // The command may fire on an object of another kind, such as an embedded sheet, which is
    // passed over here.
    onObject(MIFigrEdit, [this](TObjItem *o) {
        if (IsFigureKind(o->Kind))
            EditFigure(o);
    });
    // The object that CurrentRowObject gives for no widget gets the plain format dialog. Others
    // get the style dialog, which also offers the kind and the print options.
    onObject(MIFigrStyle, [this](TObjItem *o) {
        if (o == CurrentRowObject(nullptr))
            EditFigureFormat(o);
        else
            EditFigureStyle(o);
    });
    onObject(MIXlsLnk, [this](TObjItem *o) { EditObjectExcelLinks(o); });
    onObject(MICalcOpen, [this](TObjItem *o) { OpenCalcSheet(o, true, false); });
    onObject(MICalcStyle, [this](TObjItem *o) { CalcSheetSettings(o); });
    // Connecting again makes sense for free forms alone; other sheets ignore the command.
    onObject(MIRowFreeLnk, [this](TObjItem *o) {
        if (o->Calc && o->Calc->IsFreeForm())
            ReconnectFreeForm(o);
    });
}

// Any setting other than 0 makes new drawings of the A4 kind; 0 makes them partial drawings.
int TFrmCalN::DefaultFigureKind() const
{
    return GlobalSettings.BasicSysDefObjType != 0 ? rkDrawingA4 : rkDrawingPart;
}

// Gives a new row object its data record, a sheet or a drawing from the lists of Sheet, and then
// connects its frame. A record that is already there is kept, so an object that comes with its
// data does not lose it.
void TFrmCalN::WireObjectFrame(TRichEditZQ *editor, TObjItem *item, int kind)
{
    if (!item)
        return;
    if (kind == rkSheet && !item->Calc)
        item->Calc = Sheet.CalcList.AddNew();
    else if (IsFigureKind(kind) && !item->Figure)
        item->Figure = Sheet.FigrList.AddNew();
    WireFrameEvents(editor, item);
}

// Connects a frame's events once, however often it is called. UpdateObjectCaption calls it at each
// caption update; without the mark a second round of connections would make one double click open
// the object twice.
void TFrmCalN::WireFrameEvents(TRichEditZQ *editor, TObjItem *item)
{
    TObjFrame *frame = FrameOf(item);
    if (!editor || !frame || frame->property(kWired).toBool())
        return;
    frame->setProperty(kWired, true);
    // These two connections end with the editor, those to the form end with the form. Several
    // handlers below keep the item's pointer, so the item must exist as long as its frame can send
    // events.
    connect(frame, &TObjFrame::FocusEntered, editor,
            [editor](TObjFrame *f) { editor->SelectObjectOfFrame(*f); });
    connect(frame, &TObjFrame::FocusLeft, editor,
            [editor](TObjFrame *f) { editor->ResetFrameColor(*f); });
    connect(frame, &TObjFrame::DoubleClicked, this, [this](TObjFrame *f) { ObjFrameDblClick(*f); });
    // The form sees a key first; the editor gets it when ObjFrameKeyDown returns false.
    frame->OnKeyDown = [this, editor](TObjFrame &f, int key, Qt::KeyboardModifiers modifiers) {
        return ObjFrameKeyDown(f, key) || editor->HandleFrameKey(f, key, modifiers);
    };
    // Frames differ in their parts: the caption field and the container are each connected when
    // the frame has them.
    if (frame->CaptionEdit)
        connect(frame->CaptionEdit, &QLineEdit::textEdited, this,
                [this, frame] { ObjFrameUpdate(*frame); });
    if (frame->Container) {
        frame->Container->SetDropAccept(true);
        connect(frame->Container, &TOLEContainerEx::OnChange, this,
                [this, item] { ObjectContentChanged(item); });
        connect(frame->Container, &TOLEContainerEx::OnDropFiles, this,
                [this, item] { ObjectFilesDropped(item); });
        // OnDone leads to EditExcelLinks, which reads the link values again and brings the sheet
        // back to the front.
        connect(frame->Container, &TOLEContainerEx::OnDone, this,
                [this, item] { EditExcelLinks(item); });
    }
}

// Brings colour, caption, file name and content label of a frame in line with its object. Events
// are connected first, so a frame that is merely shown again is wired as well.
void TFrmCalN::UpdateObjectCaption(TRichEditZQ *editor, TObjItem *item, int kind)
{
    WireFrameEvents(editor, item);
    TObjFrame *frame = FrameOf(item);
    if (!frame)
        return;
    frame->SetKindColor(kind);
    if (frame->CaptionLabel)
        frame->CaptionLabel->setText(QStringLiteral(" %1　").arg(RowFrameCaption(*item)));
    // The field is written just when its text differs: setText would move the caret to the end
    // while the user types in it.
    if (frame->CaptionEdit && item->Figure && frame->CaptionEdit->text() != item->Figure->FileName)
        frame->CaptionEdit->setText(item->Figure->FileName); // setText fires no edit
    if (frame->ContentLabel && kind == rkSheet) {
        const TRowContent content = RowContentCaption(*item);
        frame->ContentLabel->setText(content.Text);
        QPalette p = frame->ContentLabel->palette();
        // The colour is set in both cases, so a label that was red returns to the form's text
        // colour once its content is in order.
        p.setColor(QPalette::WindowText,
                   content.Red ? QColor(255, 0, 0) : palette().color(QPalette::WindowText));
        frame->ContentLabel->setPalette(p);
    }
}

// ------------------------------------------------------------------ frame events

void TFrmCalN::ObjFrameDblClick(TObjFrame &frame)
{
    // A frame may have lost its object or not have one yet; then a double click does nothing.
    if (!frame.Item)
        return;
    if (frame.Item->Kind == rkSheet)
        OpenCalcSheet(frame.Item, true, false);
    else if (IsFigureKind(frame.Item->Kind))
        EditFigure(frame.Item);
}

// Returns true when the key is used up here; false passes it on to the editor through the frame's
// OnKeyDown.
bool TFrmCalN::ObjFrameKeyDown(TObjFrame &frame, int key)
{
    // While the caption field has the focus, Delete and Enter belong to its text and must not
    // delete or open the object.
    if (frame.CaptionEditFocused(QApplication::focusWidget()) || !frame.Item)
        return false;
    // Delete on a frame runs 削除 on its object, as the menu's shortcut offers.
    if (key == Qt::Key_Delete) {
        // The key counts as handled even when the command is disabled, so the editor does not act
        // on it instead.
        if (MIDelete->isEnabled())
            MIDeleteClick();
        return true;
    }
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    if (frame.Item->Kind == rkSheet)
        OpenCalcSheet(frame.Item, true, false);
    else if (IsDrawingKind(frame.Item->Kind))
        EditFigure(frame.Item);
    else
        return false;
    return true;
}

// Takes a typed caption over as the drawing's file name and rebuilds the drawing list, which shows
// that name. The values do not depend on this edit, so there is no recalculation.
void TFrmCalN::ObjFrameUpdate(TObjFrame &frame)
{
    if (!frame.Item || !frame.Item->Figure || !frame.CaptionEdit)
        return;
    frame.Item->Figure->FileName = frame.CaptionEdit->text();
    SetModified(true);
    FillFigureList();
}

// Repaints the places that show the object: its two views, the value mirrors and the OLE view. The
// OLE view is renewed when it is already open; a change does not open it.
void TFrmCalN::ObjectContentChanged(TObjItem *item)
{
    for (TObjView *view : {View1Of(item), View2Of(item)})
        if (view)
            view->SetNeedsRepaint();
    for (TRichViewZQ *mirror : {ValueView, RefValueView})
        if (mirror)
            mirror->viewport()->update();
    if (OLEView && OLEViewShown)
        OLEView->ShowObject(item, true);
}

void TFrmCalN::ObjectFilesDropped(TObjItem *item)
{
    // The links of a drawing belong to the book it showed: a new book gives them their cells
    // again, any other object has none.
    if (item->Figure && item->Figure->Links.Count() > 0 &&
        (!IsExcelDrawing(item) || !ReadDrawingLinks(*item)))
        item->Figure->Links.Clear();
    // A dropped file changes the sheet whether or not the object has links, so both steps run in
    // either case.
    SetModified(true);
    RecalcGuarded(false, false);
}

// ------------------------------------------------------------------ Excel links of drawings

bool TFrmCalN::IsExcelDrawing(const TObjItem *object)
{
    const TObjFrame *frame = object ? FrameOf(const_cast<TObjItem *>(object)) : nullptr;
    return frame && IsFigureKind(object->Kind) && object->Figure && frame->Container &&
           frame->Container->Content().HasObject() && IsExcelObject(frame->Container->Content());
}

// Reads the cells of the links again from the drawing's book. IsExcelDrawing must hold beforehand.
// A book that cannot be read gives false, and the caller decides: a dropped file loses its links,
// an edited one keeps them.
bool TFrmCalN::ReadDrawingLinks(TObjItem &item)
{
    try {
        const TOLEContent &content = FrameOf(&item)->Container->Content();
        ReadLinkValues(*OpenObjectBook(content, item.Figure->FileName), item.Figure->Links,
                       CalcSheetServices().ExcelTextValues);
        return true;
    } catch (const EZQError &) {
        return false;
    }
}

// Lets the user edit the links between the drawing's cells and variables, and recalculates when
// the dialog is accepted.
void TFrmCalN::EditObjectExcelLinks(TObjItem *object)
{
    if (!IsExcelDrawing(object))
        return;
    const TOLEContent &content = FrameOf(object)->Container->Content();
    const QString name = object->Figure->FileName;
    TFrmLnkXlsLst dialog(this);
    // The dialog gets a function that opens the book, not an open book. The content is held by
    // reference, which is fine as long as the dialog ends inside this method.
    dialog.Execute([&content, name] { return OpenObjectBook(content, name); },
                   &object->Figure->Links, CalcSheetServices().ExcelTextValues);
    // A LinkListRunner that is set runs the dialog in place of the normal modal display.
    const bool ok =
        LinkListRunner ? LinkListRunner(dialog) : dialog.ShowDialog(this) == QDialog::Accepted;
    if (!ok)
        return;
    SetModified(true);
    RecalcGuarded(false, object->Kind == rkSketch);
}

// Runs when the application editing the drawing is done. The flag keeps out a second call that
// arrives while the first is still reading or recalculating, and the guard clears it however the
// method ends.
void TFrmCalN::EditExcelLinks(TObjItem *object)
{
    TObjFrame *frame = FrameOf(object);
    if (m_readingLinks || !frame || !frame->Container || !object->Figure)
        return;
    m_readingLinks = true;
    const auto done = qScopeGuard([this] { m_readingLinks = false; });
    // The book came back changed: its cells may hold other values now. A book that cannot be
    // read keeps the values it gave.
    if (object->Figure->Links.Count() > 0 && IsExcelDrawing(object) && ReadDrawingLinks(*object)) {
        SetModified(true);
        RecalcGuarded(false, true);
        AfterRowsBuilt();
    }
    // Marked also for drawings without links, because the picture itself may have been edited.
    SetModified(true);
    // The sheet carries the change from here on, so the container's own flag is cleared.
    frame->Container->GetInfo().Modified = false;
    frame->Container->update();
    // The other application was in front; the form comes back to it.
    raise();
    activateWindow();
}

// ------------------------------------------------------------------ adding rows

void TFrmCalN::RowsChanged(TRichEditZQ &editor, bool snapshot)
{
    // The sheet is marked before the recalculation, so the change is on record when the values are
    // worked out.
    SetModified(true);
    RecalcGuarded(snapshot, false);
    editor.setFocus();
    // The update bracket kept the caret's move from the status bar.
    ArmStatusTimer();
}

// Puts an object made by NewObject into the text at the caret. On false it has no place in the
// text, and caption, values and drawing list stay untouched.
bool TFrmCalN::PlaceNewObject(TRichEditZQ &editor, TObjItem &object)
{
    // The snapshot has to come before the insertion, so that it holds the text without the object.
    editor.TakeSnapshot();
    if (!editor.AddObjectAtCaret(object))
        return false;
    UpdateObjectCaption(&editor, &object, object.Kind);
    RowsChanged(editor, true);
    FillFigureList();
    return true;
}

// A page break has no content to ask for, so it is made and placed in one go.
void TFrmCalN::AddPageBreak()
{
    if (TRichEditZQ *editor = EditorOf(CurrentItem()))
        if (TObjItem *object = editor->NewObject(rkPageBreak))
            PlaceNewObject(*editor, *object);
}

// Inserts an empty line above the one with the caret. It edits the text directly, so protection
// has to be lifted and restored by hand around the change.
void TFrmCalN::InsertEmptyLine()
{
    TSbtItem *item = CurrentItem();
    TRichEditZQ *editor = EditorOf(item);
    if (!editor)
        return;
    editor->TakeSnapshot();
    TRichEditEx::TUpdateState state;
    editor->BeginUpdate(state);
    {
        // On leaving the block the objects are protected again before the update ends. The block
        // must close before RowsChanged, which recalculates from the finished text.
        const auto close = qScopeGuard([&] {
            editor->ProtectObjects();
            editor->EndUpdate(state, TRichEditEx::ufSelection | TRichEditEx::ufCaret);
        });
        editor->UnprotectAll();
        // Breaking at the start of the line pushes its text down and leaves the empty line above.
        // If the line began at position 10, its text and the caret are now at 11.
        QTextCursor c = editor->textCursor();
        c.clearSelection();
        c.movePosition(QTextCursor::StartOfBlock);
        c.insertBlock();
        // The selection saved at the start is replaced, so ending the update puts the caret in
        // front of the moved text.
        state.Sel = {c.position(), c.position()};
    }
    RowsChanged(*editor, true);
}

void TFrmCalN::AddFigure()
{
    TSbtItem *item = CurrentItem();
    TRichEditZQ *editor = EditorOf(item);
    if (!editor)
        return;
    // The object must exist before the file is chosen, because EditFigure loads into the container
    // of its frame.
    TObjItem *object = editor->NewObject(DefaultFigureKind());
    // A cancelled dialog leaves the item in the list without a place in the text.
    if (object && EditFigure(object))
        PlaceNewObject(*editor, *object);
}

// Loads a file into an empty container or opens the object in a filled one. True means that a file
// was loaded, which is what AddFigure waits for before placing the object. Opening gives false
// even when it succeeds; its changes come back through the container's events.
bool TFrmCalN::EditFigure(TObjItem *object)
{
    TObjFrame *frame = FrameOf(object);
    if (!object || !IsFigureKind(object->Kind) || !frame || !frame->Container)
        return false;
    TOLEContainerEx &container = *frame->Container;
    // Content kind 0 is handled as empty: the user picks a file, and no file leaves the object as
    // it was.
    if (container.GetContentKind() == 0) {
        const QString file =
            ChooseObjectFile ? ChooseObjectFile(this) : calcsheets::ChooseObjectFile(this);
        if (file.isEmpty())
            return false;
        try {
            // A file that cannot be loaded is reported, and false keeps a new object out of the
            // text.
            container.LoadFile(file);
        } catch (const EZQError &e) {
            Messages().Show(MsgKind::Error, MsgCaption(MsgKind::Error), e.Message(), MsgButtons::Ok,
                            MsgAnswer::Ok);
            return false;
        }
        // The loaded content is new to the sheet, so it is flagged as modified.
        container.GetInfo().Modified = true;
        // Made from a file: not opened.
        return true;
    }
    // Pictures are never opened.
    if (container.Content().HasObject()) {
        // Starting another application can take a while. The guard restores the cursor also when
        // the start fails.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        try {
            // Verb 0 is the primary verb of OLE, for most objects editing or opening.
            container.DoVerb(0);
        } catch (const EZQError &) {
            Messages().Show(
                MsgKind::Error, MsgCaption(MsgKind::Error),
                QStringLiteral("このオブジェクトの作成元アプリケーションを起動出来ません。"),
                MsgButtons::Ok, MsgAnswer::Ok);
        }
    }
    return false;
}

// Adds a drawing from the standard collection as a new row object at the caret.
void TFrmCalN::AddStandardFigure()
{
    TSbtItem *item = CurrentItem();
    TRichEditZQ *editor = EditorOf(item);
    if (!editor)
        return;
    // The service is optional; without it the user is told that the command is not available.
    if (!CalcSheetServices().StandardFigure) {
        NotAvailable(QStringLiteral("図形の参照"));
        return;
    }
    // The figure is loaded first: a valid record without one adds nothing.
    TOLEContainerEx loaded;
    if (!CalcSheetServices().StandardFigure(item->Node, this, loaded))
        return;
    TObjItem *object = editor->NewObject(DefaultFigureKind());
    TObjFrame *frame = FrameOf(object);
    if (!object || !frame || !frame->Container)
        return;
    // The content goes in before the object is placed, so its frame is already filled when the
    // recalculation runs.
    frame->Container->AssignFrom(loaded);
    PlaceNewObject(*editor, *object);
}

// ------------------------------------------------------------------ the sketch

TRichEditZQ *TFrmCalN::CreateHeaderEditor(TSbtItem *item, QWidget *panel, bool readOnly)
{
    // A second call for the same item returns the existing editor; panel and readOnly then have no
    // effect.
    if (TRichEditZQ *editor = EditorOf(item))
        return editor;
    // From here on the item is known as the sketch item, which the drawing copy treats apart from
    // the formula items.
    FigureItem = item;
    auto *editor = new TRichEditZQ(this, item, Sheet.ListMode);
    editor->setParent(panel);
    if (panel->layout())
        panel->layout()->addWidget(editor);
    editor->setReadOnly(readOnly);
    // Entered in the same map as the formula editors, so that the methods working through EditorOf
    // can reach the sketch as well.
    m_editors[item] = editor;
    editor->SetPopupMenu(PopupMenu);
    editor->SetOleEnabled(true);
    editor->SetAcceptFiles(true);
    editor->SetViewParents(ValueView, nullptr);
    // With these connections an object created in this editor gets its data record and its events,
    // and one that is shown gets its caption.
    connect(editor, &TRichEditZQ::OnObjectCreated, this, &TFrmCalN::WireObjectFrame);
    connect(editor, &TRichEditZQ::OnObjectShown, this, &TFrmCalN::UpdateObjectCaption);
    editor->show();
    return editor;
}

// Turns an ordinary object frame into the sketch: border, head and side lines disappear and the
// drawing fills the editor.
void TFrmCalN::SetupSketchFrame(TRichEditZQ *editor, TObjItem *row)
{
    TObjFrame *frame = FrameOf(row);
    if (!editor || !frame)
        return;
    // The drawing record is made here if it is missing, as WireObjectFrame does for objects
    // created in an editor.
    if (IsFigureKind(row->Kind) && !row->Figure)
        row->Figure = Sheet.FigrList.AddNew();
    WireFrameEvents(editor, row);
    frame->setFrameShape(QFrame::NoFrame);
    for (QWidget *w :
         {frame->HeadPanel, static_cast<QWidget *>(frame->LeftLine),
          static_cast<QWidget *>(frame->RightLine), static_cast<QWidget *>(frame->BottomLine)})
        if (w)
            w->hide();
    // The frame is laid out after its parts are hidden, so the container can take up their space.
    frame->Arrange();
    editor->SetFillFrames(true);
}

// Replaces the content of an existing drawing by one from the standard collection. Unlike
// AddStandardFigure it returns silently when the service is not there.
void TFrmCalN::LoadStandardFigure(TObjItem *row)
{
    TObjFrame *frame = FrameOf(row);
    if (!frame || !frame->Container || !CalcSheetServices().StandardFigure)
        return;
    // The choice goes into a container of its own first, so cancelling leaves the old drawing in
    // place.
    TOLEContainerEx loaded;
    if (!CalcSheetServices().StandardFigure(LvlItem->GetFocused(), this, loaded))
        return;
    frame->Container->AssignFrom(loaded);
    SetModified(true);
    RecalcGuarded(false, false);
}

// Edits the display settings of a drawing's container. The dialog works on the container's own
// record, not on a copy.
void TFrmCalN::EditFigureFormat(TObjItem *row)
{
    TObjFrame *frame = FrameOf(row);
    if (!frame || !frame->Container || !IsFigureKind(row->Kind))
        return;
    TOLEStyle dialog(this);
    TOLEInfo &info = frame->Container->GetInfo();
    // The flag serves as the dialog's answer: cleared first, then set by the dialog itself or by
    // its result 1. If it is still clear afterwards, nothing is marked or redrawn.
    info.Modified = false;
    dialog.SetOLEInfo(&info);
    if (dialog.ShowModal(this) == 1)
        info.Modified = true;
    if (!info.Modified)
        return;
    frame->Container->update();
    SetModified(true);
}

// Empties the drawing but leaves the object and its row in place; DeleteObject removes the row
// itself. The preset answer is No.
void TFrmCalN::DeleteFigure(TObjItem *row)
{
    TObjFrame *frame = FrameOf(row);
    if (!frame || !frame->Container)
        return;
    if (AskYesNo(QStringLiteral("図形を削除してもよろしいですか？"), MsgAnswer::No) !=
        MsgAnswer::Yes)
        return;
    frame->Container->ClearContent();
    // The links pointed at cells of the content just removed, so they go with it.
    if (row->Figure)
        row->Figure->Links.Clear();
    SetModified(true);
    RecalcGuarded(false, false);
    frame->update();
}

void TFrmCalN::EditFigureStyle(TObjItem *object)
{
    EditFigureStyleOf(object, false);
}

// Edits kind, display and print options of a drawing. For the common sheet the head option is
// hidden, and the kind can change there just when an item is current.
void TFrmCalN::EditFigureStyleOf(TObjItem *object, bool commonSheet)
{
    TObjFrame *frame = FrameOf(object);
    if (!object || !IsFigureKind(object->Kind) || !object->Figure || !frame || !frame->Container)
        return;
    TFigrStyle dialog(this);
    TOLEInfo &info = frame->Container->GetInfo();
    // Cleared so that after the dialog the flag speaks for this edit and not for an earlier one.
    info.Modified = false;
    dialog.SetOLEInfo(&info);
    dialog.SetKind(object->Kind);
    dialog.ChkFigFrame->setChecked(object->Figure->PrintFrame);
    dialog.ChkFigHead->setChecked(object->Figure->PrintHead);
    dialog.ChkFigHead->setHidden(commonSheet);
    if (dialog.ShowModal(this) != 1)
        return;
    TSbtItem *item = CurrentItem();
    // The kind is written when it really changed. With a current item the caption and colour of
    // the frame follow, and the values are worked out again.
    if (dialog.GetKind() != object->Kind && (item || !commonSheet)) {
        object->Kind = quint8(dialog.GetKind());
        info.Modified = true;
        if (item) {
            UpdateObjectCaption(EditorOf(item), object, object->Kind);
            RecalcGuarded(false, false);
        }
    }
    object->Figure->PrintFrame = dialog.ChkFigFrame->isChecked();
    object->Figure->PrintHead = dialog.ChkFigHead->isChecked();
    if (info.Modified) {
        frame->Container->update();
        SetModified(true);
    }
}

// ------------------------------------------------------------------ embedded sheets

void TFrmCalN::AddCalcSheet(int kind)
{
    TSbtItem *item = CurrentItem();
    TRichEditZQ *editor = EditorOf(item);
    if (!editor)
        return;
    TObjItem *object = editor->NewObject(rkSheet);
    if (!object || !object->Calc)
        return;
    TCalcItem &calc = *object->Calc;
    calc.TreeRows.Clear();
    // The new sheet starts with a copy of the item's current tree row; an item without rows leaves
    // it empty.
    if (item->TreeRows.Count() > 0) {
        calc.TreeRows.AddRow();
        calc.TreeRows.CurrentRow() = item->TreeRows.CurrentRow();
    }
    // Must come before the stored rounding below, which is applied on top of these presets.
    InitEmbeddedSheetRow(kind, calc, FLsData.LsNo);
    // The design's list table may keep a rounding of its own for the kind.
    if (TDbZQ *db = DesignCommandServices().Database) {
        TDbTblTool tool(db);
        tool.SetWorkNo(db->WorkId());
        if (const std::optional<QString> rounding = StoredListRounding(tool, kind))
            ApplyListRounding(calc, *rounding);
    }
    // Cancelled: the object stays in the list without a place in the text, and no sheet is
    // stored for it.
    const auto cancel = [&] {
        // The entry is found by its address. The object's pointer is cleared before the entry is
        // deleted, so it does not point at a sheet that is gone. After this calc must not be used,
        // which is why the method returns right after each cancel.
        for (int i = 0; i < Sheet.CalcList.Count(); ++i)
            if (Sheet.CalcList.GetItem(i) == object->Calc) {
                object->Calc = nullptr;
                Sheet.CalcList.Delete(i);
                break;
            }
    };
    // A form linked to a folder needs its entry first; giving up that choice ends the command
    // before the settings are asked for.
    if (calc.IsFolderFreeForm() && !ReconnectFreeForm(object)) {
        cancel();
        return;
    }
    // The settings dialog comes from a service that may be missing. Then the new sheet is taken
    // back and the user is told.
    std::unique_ptr<ISheetSettingsDialog> settings =
        DesignCommandServices().SheetSettings ? DesignCommandServices().SheetSettings() : nullptr;
    if (!settings) {
        cancel();
        NotAvailable(QStringLiteral("計算書の設定"));
        return;
    }
    settings->Setup(FTree, FNode, GetNodeData(), &FLsData, calc.Sheet, &calc, 1);
    if (settings->ShowModal(this) != 1) {
        cancel();
        return;
    }
    PlaceNewObject(*editor, *object);
    // If the setting is on, the new sheet opens at once for input, after it has its place in the
    // text.
    if (GlobalSettings.BasicSysAutoLsItem)
        OpenCalcSheet(object, true, false);
}

// Connects a free form to an entry the user picks. False means that nothing changed: no sheet, no
// service or no choice. OpenCalcSheet and AddCalcSheet go on just when it returns true.
bool TFrmCalN::ReconnectFreeForm(TObjItem *object)
{
    if (!object || !object->Calc)
        return false;
    const auto &choose = CalcSheetServices().ChooseFreeForm;
    if (!choose) {
        NotAvailable(QStringLiteral("フリーフォームの再接続"));
        return false;
    }
    const std::optional<TFreeFormChoice> chosen = choose(this);
    if (!chosen)
        return false;
    // Name and content are replaced together; caption and values are renewed afterwards because
    // both depend on them.
    Sheet.ReconnectFreeForm(*object->Calc, chosen->Name, chosen->Content);
    UpdateObjectCaption(EditorOf(CurrentItem()), object, rkSheet);
    SetModified(true);
    RecalcGuarded(true, false);
    return true;
}

// Opens the embedded sheet, or with modal off stores it without showing it. True means that the
// user changed it in the dialog; refusals and a plain store both give false.
bool TFrmCalN::OpenCalcSheet(TObjItem *object, bool modal, bool linkMode)
{
    if (!object || object->Kind != rkSheet || !object->Calc)
        return false;
    TCalcItem &calc = *object->Calc;
    const int base = SheetKindBase(calc.Sheet.LsTyp);
    if (EmbeddedEditorClass(base).isEmpty())
        return false;
    // A batch run cannot ask the user, so a folder form without its entry is refused there.
    if (calc.IsFreeForm()) {
        // A folder-linked form whose entry is gone opens only once it is connected again.
        if (calc.IsFolderFreeForm() && calc.Sheet.LsNam.isEmpty() &&
            (Sheet.BatchRun || !ReconnectFreeForm(object)))
            return false;
        // Clears the bit of value 4 and keeps the others: a mark of 7 becomes 3, and 3 stays 3.
        calc.Sheet.LsMrk = quint8(calc.Sheet.LsMrk & ~4);
    }
    TSbtItem *item = CurrentItem();
    TEmbeddedSheetContext context{FTree, item ? item->Node : nullptr, &calc, !modal, linkMode};
    context.HostSheetRow = FMemSLW.get();
    std::unique_ptr<IEmbeddedSheetEditor> sheetEditor =
        CalcSheetServices().EmbeddedEditors.Create(base, context);
    // A kind without an editor is reported when the user asked to open it, and passed over quietly
    // when it was just to be stored.
    if (!sheetEditor) {
        if (modal)
            NotAvailable(
                QStringLiteral("%1の編集").arg(SheetCaption(calc.Sheet.LsTyp, &calc.Sheet)));
        return false;
    }
    // The editor is created for its SaveData alone here and is released unseen on return.
    if (!modal) {
        sheetEditor->SaveData();
        return false;
    }
    sheetEditor->ShowModal(this);
    const bool changed = sheetEditor->Modified();
    raise();
    activateWindow();
    // Caption and values are renewed just after a real change; closing the dialog without one
    // leaves the sheet unmarked.
    if (changed) {
        TRichEditZQ *editor = EditorOf(item);
        UpdateObjectCaption(editor, object, rkSheet);
        SetModified(true);
        RecalcGuarded(!linkMode, false);
    }
    return changed;
}

// Stores a sheet that is given without its row object, so the context has no tree node. A kind
// without an editor is skipped without a message.
void TFrmCalN::StoreEmbeddedSheet(TCalcItem &calc)
{
    const int base = SheetKindBase(calc.Sheet.LsTyp);
    TEmbeddedSheetContext context{FTree, nullptr, &calc, true, false};
    context.HostSheetRow = FMemSLW.get();
    if (std::unique_ptr<IEmbeddedSheetEditor> editor =
            CalcSheetServices().EmbeddedEditors.Create(base, context))
        editor->SaveData();
}

// Changes the settings of an existing embedded sheet through the same dialog that AddCalcSheet
// uses for a new one.
void TFrmCalN::CalcSheetSettings(TObjItem *object)
{
    if (!object || object->Kind != rkSheet || !object->Calc)
        return;
    std::unique_ptr<ISheetSettingsDialog> settings =
        DesignCommandServices().SheetSettings ? DesignCommandServices().SheetSettings() : nullptr;
    if (!settings) {
        NotAvailable(QStringLiteral("計算書の設定"));
        return;
    }
    TSbtItem *item = CurrentItem();
    settings->Setup(FTree, FNode, GetNodeData(), &FLsData, object->Calc->Sheet, object->Calc, 4);
    if (settings->ShowModal(this) != 1)
        return;
    // With modal off this stores the sheet under its new settings before caption and values are
    // built from it. The result is false in this mode and says nothing.
    OpenCalcSheet(object, false, false);
    TRichEditZQ *editor = EditorOf(item);
    UpdateObjectCaption(editor, object, rkSheet);
    if (editor)
        RowsChanged(*editor, true);
}

// Opens the sheet in link mode; OpenCalcSheet then passes the opposite of that flag to the
// recalculation as its first argument.
void TFrmCalN::LinkCalcVariables(TObjItem *object)
{
    OpenCalcSheet(object, true, true);
}

void TFrmCalN::DeleteObject(TObjItem *object)
{
    TSbtItem *item = CurrentItem();
    TRichEditZQ *editor = EditorOf(item);
    // Without an editor, or when the object has no place in its text, the position is negative and
    // nothing is deleted.
    const int cp = editor ? editor->ObjectCp(object) : -1;
    if (cp < 0)
        return;
    editor->TakeSnapshot();
    // The deletion starts at the beginning of the object's block and covers ObjectSpan characters,
    // but ends at the end of the text if that comes first.
    const int start = editor->document()->findBlock(cp).position();
    // Objects are protected against editing, so protection is lifted for this one edit and put
    // back directly after it.
    editor->AllowProtectedChange = true;
    editor->ApplyUserEdit({start, std::min(start + ObjectSpan, editor->TextLength())}, QString());
    editor->AllowProtectedChange = false;
    RowsChanged(*editor, true);
    // The deleted object may have been a drawing, so the drawing list is rebuilt without it.
    FillFigureList();
}

} // namespace zq::calcsheets
