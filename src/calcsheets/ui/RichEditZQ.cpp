/*
 * Runs the formula editor's text, in which each figure or sheet is a placeholder character on a
 * line of its own, covered by a frame. Typed edits pass through ApplyUserEdit, which refuses those
 * that would harm an object unless a one-time pass was given. Larger changes edit the document
 * directly inside an update bracket: objects are unprotected after BeginUpdate, and ProtectObjects
 * restores the line layout before EndUpdate. Clipboard commands add an undo snapshot on either
 * side. The objects live in a list that belongs to the sheet item, or to the editor when it has no
 * item, and items stay listed after their placeholder is deleted so that undo can put them back.
 */
#include "calcsheets/ui/RichEditZQ.h"

#include "calcsheets/CalcBlock.h"
#include "calcsheets/EditorPayload.h"
#include "calcsheets/FileInsertion.h"
#include "calcsheets/PasteFormats.h"
#include "calcsheets/Payloads.h"
#include "calcsheets/SbtItem.h"
#include "calcsheets/ui/PasteSpecial.h"
#include "controls/ClipboardFormats.h"
#include "controls/ui/ControlsResources.h"
#include "controls/ui/OLEContainerEx.h"
#include "foundation/MessageService.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QImageReader>
#include <QMenu>
#include <QMimeData>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTextBlock>

namespace zq::calcsheets {

namespace {

// Re-arranging objects, resizing and zooming are one at a time in the whole program.
bool s_normalizing = false;
bool s_resizing = false;
bool s_zoomingZQ = false;

// Override cursors form a stack in Qt, so each set needs its restore. Tying the pair to a scope
// keeps it balanced on early returns and exceptions, and lets one busy section run inside another.
class TBusyCursor
{
public:
    TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
};

// Pictures Qt reads that the container keeps as a bitmap (PNG) or byte for byte (JPEG).
bool LoadPictureFile(TOLEContainerEx &container, const QString &fileName)
{
    // A false result means that the suffix is not handled here and the caller has to load the file
    // another way; a file that is handled but cannot be read throws instead. The suffix is lowered
    // first, so "A.PNG" counts as png.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("jpeg") || suffix == QLatin1String("jpe")) {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            throw EZQError(QStringLiteral("ファイル\"%1\"を開けません。").arg(fileName));
        container.LoadFromStreamEx(file.readAll(), 4);
        return true;
    }
    if (suffix != QLatin1String("png"))
        return false;
    QImageReader reader(fileName);
    const QImage image = reader.read();
    if (image.isNull())
        throw EZQError(QStringLiteral("ファイル\"%1\"を画像として読み込めません。").arg(fileName));
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    // RGB32 has no alpha channel, so transparency is lost before the picture is written as BMP.
    image.convertToFormat(QImage::Format_RGB32).save(&buffer, "BMP");
    container.LoadFromStreamEx(bmp, 2);
    return true;
}

bool IsEnter(const QKeyEvent *event)
{
    // Qt reports the main key as Key_Return and the one on the keypad as Key_Enter.
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace

// With an item the editor works on the item's own list, so objects read earlier are kept; listMode
// matters only when the list has to be created here.
TRichEditZQ::TRichEditZQ(QWidget *form, TSbtItem *sbtItem, int listMode)
    : TRichEditEx(form)
    , SbtItem(sbtItem)
{
    if (sbtItem) {
        if (!sbtItem->Objects)
            sbtItem->Objects = std::make_unique<TObjList>(sbtItem, quint8(listMode));
        m_objects = sbtItem->Objects.get();
    } else {
        m_ownObjects = std::make_unique<TObjList>(nullptr, quint8(listMode));
        m_objects = m_ownObjects.get();
    }
    // Frames become children of the viewport because PanelRectAt gives their places in viewport
    // coordinates.
    m_panelMaker.OwnerControl = this;
    m_panelMaker.FrameParent = viewport();
    // The list may outlive this editor, while the factory is a member of it; the destructor
    // therefore takes the pointer out again.
    m_objects->PanelFactory = &m_panelMaker;
    // SelectionChanged starts the timer only when it is idle, so a burst of caret moves leads to
    // one caret update 200 ms after the first move, taken from the position reached by then.
    m_undoTimer.setSingleShot(true);
    m_undoTimer.setInterval(200);
    connect(&m_undoTimer, &QTimer::timeout, this, [this] { m_undo.UpdateCaret(*this); });
    // A hidden holding place where pasted and dropped figures are loaded before an item exists for
    // them. Its parent is the form rather than the editor, so the destructor deletes it
    // explicitly.
    m_pasteContainer = new TOLEContainerEx(form);
    m_pasteContainer->hide();
    m_pasteContainer->setFocusPolicy(Qt::NoFocus);
    CaretBlock = GetBlockAt(0);
}

TRichEditZQ::~TRichEditZQ()
{
    m_undoTimer.stop();
    // An item's objects outlive the editor: their frames go, their figures stay with them.
    for (const auto &owned : *m_objects) {
        TObjItem *item = owned.get();
        if (!item->Panels)
            continue;
        // The panels leave the item first, so that item->Container() below is asked for with no
        // panels set. They are destroyed at the end of this pass, after their figure has been
        // copied back to the item.
        const std::unique_ptr<IObjPanels> panels = std::move(item->Panels);
        TObjectContainer *shown = panels->Container();
        if (shown && shown->GetContentKind() != 0) {
            item->Container().LoadFromStreamEx(shown->SaveToStreamEx(true),
                                               shown->GetContentKind());
            item->Container().GetInfo().Assign(shown->GetInfo());
        }
    }
    m_objects->PanelFactory = nullptr;
    m_ownObjects.reset();
    delete m_pasteContainer.data();
}

void TRichEditZQ::SetAcceptFiles(bool on)
{
    // In a scroll area the drops land on the viewport, so the setting has to reach both widgets.
    setAcceptDrops(on);
    viewport()->setAcceptDrops(on);
}

void TRichEditZQ::SetViewParents(QWidget *view1, QWidget *view2)
{
    m_panelMaker.ViewParent1 = view1;
    m_panelMaker.ViewParent2 = view2;
}

// The text goes before the list because placeholders point at the items, and the undo records,
// which point at them too, go straight after. The snapshot follows the closed bracket and makes
// the empty text the first undo state.
void TRichEditZQ::Clear()
{
    TUpdateState state;
    BeginUpdate(state);
    {
        auto close = qScopeGuard([&] { EndUpdate(state, 0); });
        UnprotectAll();
        document()->setPlainText(QString());
        m_objects->Clear();
        m_undo.Clear();
    }
    TakeSnapshot();
}

void TRichEditZQ::setVisible(bool visible)
{
    // Hiding reaches the frames directly; when the editor is shown again they are left alone here,
    // and PlaceFrames brings back those in view.
    if (!visible)
        for (const auto &owned : *m_objects) {
            TObjItem *item = owned.get();
            if (TObjFrame *frame = FrameOf(item))
                frame->SetVisible(false);
        }
    TRichEditEx::setVisible(visible);
}

// ------------------------------------------------------------------ objects

bool TRichEditZQ::GetObjItem(TObjItem *&item, int index)
{
    TReObject record;
    if (!GetObjectAt(record, index) || !OwnsObject(record.UserValue))
        return false;
    item = record.UserValue;
    item->ReObject = record;
    return true;
}

TObjItem *TRichEditZQ::FindObjItem(const TObjFrame *frame) const
{
    for (const auto &owned : *m_objects) {
        TObjItem *item = owned.get();
        if (FrameOf(item) == frame)
            return item;
    }
    return nullptr;
}

// Searches the placeholders in text order. The result is -1 for an item that is in the list but
// not in the text, such as one whose placeholder was deleted.
int TRichEditZQ::ObjectCp(const TObjItem *item) const
{
    for (int cp : ObjectPositions())
        if (ObjectItemAt(cp) == item)
            return cp;
    return -1;
}

QSize TRichEditZQ::GetObjectSize(const TObjItem &item) const
{
    return ObjectSizeOfKind(item.Kind);
}

// Null when the list gives no item. OnObjectCreated comes before the object has content or a place
// in the text; OnObjectShown follows once it is placed.
TObjItem *TRichEditZQ::NewObject(int kind)
{
    TObjItem *item = m_objects->AddObject(kind, true);
    if (item)
        Q_EMIT OnObjectCreated(this, item, kind);
    return item;
}

// InsertObjectLine leaves the placeholder selected, which PlaceObjectAtCaret relies on.
// ObjectsChanged makes the next TextChanged outside a bracket put the objects in order again.
bool TRichEditZQ::InsertObjectAtCaret(TObjItem &item, QSize size)
{
    AllowProtectedChange = true;
    if (!InsertObjectLine(item, size, item.ReObject))
        return false;
    ObjectsChanged = true;
    return true;
}

// Brackets the insertion on its own, so it can be called outside an update. The guard takes the
// new selection into the state, otherwise EndUpdate would put the caret back where it stood before
// the object. OnObjectShown waits until the bracket is closed.
bool TRichEditZQ::AddObjectAtCaret(TObjItem &item)
{
    TUpdateState state;
    BeginUpdate(state);
    bool placed = false;
    {
        auto close = qScopeGuard([&] {
            ProtectObjects();
            state.Sel = GetSel();
            EndUpdate(state, ufSelection | ufCaret);
        });
        UnprotectAll();
        placed = PlaceObjectAtCaret(item);
    }
    if (placed)
        Q_EMIT OnObjectShown(this, &item, item.Kind);
    return placed;
}

// For callers that already hold a bracket with the objects unprotected. The caret ends behind the
// object's span, so several calls in a row place objects one after another.
bool TRichEditZQ::PlaceObjectAtCaret(TObjItem &item)
{
    if (!InsertObjectAtCaret(item, GetObjectSize(item)))
        return false;
    const int cp = GetSel().Start;
    SetSel({cp + ObjectSpan, cp + ObjectSpan});
    return true;
}

void TRichEditZQ::UpdateObjectSizes()
{
    ResizePlaceholders([](const TObjItem *) { return true; });
}

// ------------------------------------------------------------------ positions

QChar TRichEditZQ::CharAt(int pos) const
{
    if (pos < 0 || pos >= TextLength())
        return QChar::ParagraphSeparator;
    return document()->characterAt(pos);
}

TCharRange TRichEditZQ::GetBlockAt(int pos) const
{
    // The qualified name is needed: unqualified, the lookup would find this member and not the
    // free function.
    return calcsheets::GetBlockAt(ObjectPositions(), pos, TextLength());
}

bool TRichEditZQ::SnapToObjects(TCharRange &range, int offset) const
{
    return calcsheets::SnapToObjects(ObjectPositions(), range, offset);
}

// Appends one row for each part of the range and returns the number of parts; rows already in the
// list stay. A placeholder without an item becomes a row of kind rkUnknown.
int TRichEditZQ::SplitRange(TRowList &rows, const TCharRange &range) const
{
    const std::vector<TRangePart> parts = SplitRangeParts(ObjectPositions(), range);
    for (const TRangePart &part : parts) {
        TRowItem *row = rows.AddNew();
        row->StartPos = part.Range.Start;
        row->EndPos = part.Range.End;
        if (part.IsObject) {
            row->Object = ObjectItemAt(ObjectPositions()[size_t(part.Object)]);
            row->Kind = row->Object ? row->Object->Kind : quint8(rkUnknown);
            continue;
        }
        row->Kind = rkFormula;
        const QString text = GetTextRange(part.Range);
        // "a\nb\n" splits into "a", "b" and an empty string, and dropping the last leaves two
        // lines. A lone "\n" splits into two empty strings and leaves one blank line.
        row->Lines = text.split(QLatin1Char('\n'));
        // A part that ends with its line break has no further line.
        if (text.endsWith(QLatin1Char('\n')))
            row->Lines.removeLast();
    }
    return int(parts.size());
}

// ------------------------------------------------------------------ protection

void TRichEditZQ::ProtectObjects()
{
    NormalizeObjects();
    m_protected = true;
    AllowProtectedChange = false;
}

// Every object alone on its line: a line break goes wherever text touches one.
void TRichEditZQ::NormalizeObjects()
{
    if (s_normalizing)
        return;
    s_normalizing = true;
    auto done = qScopeGuard([] { s_normalizing = false; });
    // A copy, because the inserted breaks change the positions held by the control. Going from the
    // last object to the first means that a break shifts only positions already dealt with.
    const TObjectPositions cps = ObjectPositions();
    for (auto it = cps.rbegin(); it != cps.rend(); ++it) {
        const int cp = *it;
        QTextCursor c(document());
        // The break behind goes in first, while cp is still right. With an object at 2 in "ab#cd"
        // (# being the placeholder), breaks go in at 3 and then at 2, giving "ab", "#" and "cd" on
        // three lines with the object now at 3.
        if (!IsLineBreak(CharAt(cp + 1))) {
            c.setPosition(cp + 1);
            // The text format is passed explicitly so that the new line does not take over the
            // format of the placeholder, which carries the object.
            c.insertBlock(QTextBlockFormat(), TextFormat());
        }
        if (!IsLineBreak(CharAt(cp - 1))) {
            c.setPosition(cp);
            c.insertBlock(QTextBlockFormat(), TextFormat());
        }
    }
}

// Replaces the range with the text as one edit. The characters on both sides of the range are
// passed to the check because inserted text may come to touch an object there. A refused edit
// beeps, changes nothing and returns false.
bool TRichEditZQ::ApplyUserEdit(const TCharRange &range, const QString &text)
{
    if (m_protected && !EditKeepsObjects(ObjectPositions(), range.Start, range.End, text,
                                         CharAt(range.Start - 1), CharAt(range.End))) {
        // The pass is good for a single edit: it is cleared before it is looked at, whether or not
        // it was given.
        const bool allowed = AllowProtectedChange;
        AllowProtectedChange = false;
        if (!allowed) {
            QApplication::beep();
            return false;
        }
        // Set before the document changes, because TextChanged reads it when the edit is reported.
        ObjectsChanged = true;
    }
    QTextCursor c(document());
    c.setPosition(range.Start);
    c.setPosition(range.End, QTextCursor::KeepAnchor);
    // The edit block joins removal and insertion into one change, so no half-done state is
    // reported between them.
    c.beginEditBlock();
    c.removeSelectedText();
    InsertPlainText(c, text);
    c.endEditBlock();
    setTextCursor(c);
    ensureCursorVisible();
    return true;
}

// Changes inside a bracket are ignored here. After an edit that touched objects, their line layout
// is repaired in a bracket of its own before the change is passed on, so listeners see the text
// already in order.
void TRichEditZQ::TextChanged()
{
    if (Updating())
        return;
    if (ObjectsChanged) {
        // Cleared first, so that the breaks inserted by the repair do not ask for another one.
        ObjectsChanged = false;
        if (s_normalizing)
            return;
        TUpdateState state;
        BeginUpdate(state);
        UnprotectAll();
        ProtectObjects();
        EndUpdate(state, ufSelection | ufScroll);
    }
    TRichEditEx::TextChanged();
}

void TRichEditZQ::SelectionChanged()
{
    if (EventsHeld())
        return;
    if (!m_undoTimer.isActive())
        m_undoTimer.start();
    const TCharRange sel = GetSel();
    // CaretPos and CaretBlock follow an empty selection only; while a range is selected they keep
    // the last caret place.
    if (!RangeNotEmpty(sel)) {
        CaretPos = sel;
        CaretBlock = GetBlockAt(sel.Start);
    }
    TRichEditEx::SelectionChanged();
}

// ------------------------------------------------------------------ keys

// The edits keys make, worked out here so that each is checked against the objects.
bool TRichEditZQ::RouteEditKey(QKeyEvent *event)
{
    const QTextCursor cursor = textCursor();
    const TCharRange sel = GetSel();
    if (IsEnter(event)) {
        ApplyUserEdit(sel, QStringLiteral("\n"));
        return true;
    }
    // An existing selection is deleted whatever the key. Without one the cursor's own move gives
    // the range, and at the end of the text, where the move goes nowhere, nothing is deleted.
    auto deleteTo = [&](QTextCursor::MoveOperation move) {
        TCharRange range = sel;
        if (!RangeNotEmpty(sel)) {
            QTextCursor c = cursor;
            c.movePosition(move, QTextCursor::KeepAnchor);
            range = {c.selectionStart(), c.selectionEnd()};
        }
        if (RangeNotEmpty(range))
            ApplyUserEdit(range, QString());
        return true;
    };
    if (event == QKeySequence::Delete)
        return deleteTo(QTextCursor::NextCharacter);
    // Ctrl+Backspace is left out here so that it can match the delete-word sequence below.
    if (event->key() == Qt::Key_Backspace && !(event->modifiers() & Qt::ControlModifier))
        return deleteTo(QTextCursor::PreviousCharacter);
    if (event == QKeySequence::DeleteStartOfWord)
        return deleteTo(QTextCursor::PreviousWord);
    if (event == QKeySequence::DeleteEndOfWord)
        return deleteTo(QTextCursor::NextWord);
    if (event == QKeySequence::DeleteEndOfLine)
        return deleteTo(QTextCursor::EndOfBlock);
    if (event == QKeySequence::DeleteCompleteLine) {
        QTextCursor c = cursor;
        // Qt's block selection takes in the paragraph break before the line when there is one, so
        // the line goes as a whole.
        c.select(QTextCursor::BlockUnderCursor);
        ApplyUserEdit({c.selectionStart(), c.selectionEnd()}, QString());
        return true;
    }
    // Swallowed, so the base class does not act on the direction keys.
    if (event->key() == Qt::Key_Direction_L || event->key() == Qt::Key_Direction_R)
        return true;
    const QString text = event->text();
    if (!text.isEmpty() && (text.front().isPrint() || text.front() == QLatin1Char('\t'))) {
        // In overwrite mode the character after the caret is replaced: typing x at 2 in "abcd"
        // edits the range 2 to 3 and gives "abxd". At the end of a line the text is inserted
        // instead, otherwise the line break would be overwritten and the lines joined.
        TCharRange range = sel;
        if (!InsertMode() && !RangeNotEmpty(sel) && !cursor.atBlockEnd())
            range.End = range.Start + 1;
        ApplyUserEdit(range, text);
        return true;
    }
    return false;
}

void TRichEditZQ::keyPressEvent(QKeyEvent *event)
{
    // Before the control's own handling.
    AllowProtectedChange = false;
    const bool ctrl = event->modifiers() == Qt::ControlModifier;
    // Enter without a selection gets the pass, since a new line beside an object can be put in
    // order afterwards. A caret inside an object's span is first moved to the span's last inner
    // position, so the break goes behind the placeholder.
    if (IsEnter(event) && !textCursor().hasSelection()) {
        AllowProtectedChange = true;
        const int around = ObjectStrictlyAround(ObjectPositions(), GetSel().Start);
        if (around >= 0) {
            const int end = ObjectPositions()[size_t(around)] + ObjectSpan - 1;
            SetSel({end, end});
        }
    }
    if (event == QKeySequence::Copy)
        AllowProtectedChange = true;
    // The sheet's bindings of undo and redo.
    if (ctrl && event->key() == Qt::Key_Z) {
        Undo();
        return;
    }
    if (ctrl && event->key() == Qt::Key_R) {
        Redo();
        return;
    }
    // The remaining standard bindings are swallowed; otherwise QTextEdit's own history, which
    // works apart from the snapshots in m_undo, would run.
    if (event == QKeySequence::Undo || event == QKeySequence::Redo)
        return;
    if (event == QKeySequence::Copy) {
        TBusyCursor busy;
        CopyToClipboard();
        return;
    }
    if (event == QKeySequence::Paste) {
        TBusyCursor busy;
        PasteFromClipboard();
        return;
    }
    if (event == QKeySequence::Cut) {
        TBusyCursor busy;
        CutToClipboard();
        return;
    }
    if (RouteEditKey(event))
        return;
    TRichEditEx::keyPressEvent(event);
}

void TRichEditZQ::inputMethodEvent(QInputMethodEvent *event)
{
    // Events that bring neither text nor a replacement must not cost the user the selection.
    const bool input = !event->commitString().isEmpty() || !event->preeditString().isEmpty() ||
                       event->replacementLength() > 0;
    TCharRange sel = GetSel();
    // Text that replaces the selection is checked before the composition takes it away.
    if (input && RangeNotEmpty(sel) && !ApplyUserEdit(sel, QString())) {
        SetSel({sel.End, sel.End});
        sel = GetSel();
    }
    // Pure composition changes no document text yet, so the base class may handle it alone.
    if (event->commitString().isEmpty() && event->replacementLength() == 0) {
        TRichEditEx::inputMethodEvent(event);
        return;
    }
    TCharRange range = GetSel();
    if (event->replacementLength() > 0) {
        // The start is relative to the caret: with the caret at 10, a start of -3 and a length of
        // 3, the range is 7 to 10. Both ends are kept inside the text.
        range.Start = std::max(0, range.Start + event->replacementStart());
        range.End = std::min(TextLength(), range.Start + event->replacementLength());
    }
    ApplyUserEdit(range, event->commitString());
    // The composition goes on without the text committed here.
    QInputMethodEvent rest(event->preeditString(), event->attributes());
    TRichEditEx::inputMethodEvent(&rest);
}

// ------------------------------------------------------------------ mouse

void TRichEditZQ::mouseDoubleClickEvent(QMouseEvent *event)
{
    TRichEditEx::mouseDoubleClickEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    m_dblClickPoint = event->position();
    const TCharRange sel = GetSel();
    const QString word = GetTextRange(sel);
    // The caret rectangle at the end of the line gives the right edge of its text, against which
    // the click is compared.
    QTextCursor lineEnd(document());
    lineEnd.setPosition(LineIndex(LineFromChar(sel.Start)));
    lineEnd.movePosition(QTextCursor::EndOfBlock);
    const bool rightOfText = event->position().x() > cursorRect(lineEnd).right();
    DblClickPending = word.isEmpty() || word == QLatin1String("\n") || rightOfText ||
                      SplitRangeParts(ObjectPositions(), sel).size() > 1;
}

void TRichEditZQ::mouseReleaseEvent(QMouseEvent *event)
{
    TRichEditEx::mouseReleaseEvent(event);
    if (!DblClickPending)
        return;
    DblClickPending = false;
    const TCharRange sel = GetSel();
    int line = LineFromChar(sel.Start);
    TReObject object;
    if (GetObjectAtCp(object, -1) && PosFromChar(sel.Start).y() <= m_dblClickPoint.y())
        line = std::max(0, line - 1);
    // Done after the base class has handled the release, so its own selection does not replace
    // this one.
    SetSel(GetBlockAt(LineIndex(line)));
}

void TRichEditZQ::contextMenuEvent(QContextMenuEvent *event)
{
    // A menu set from outside takes precedence and is left to the base class. The built-in one is
    // made anew each time, so its enabled states match the moment of opening.
    if (PopupMenu()) {
        TRichEditEx::contextMenuEvent(event);
        return;
    }
    QMenu menu(this);
    menu.addAction(ControlsIcon(QStringLiteral("undo")), QStringLiteral("元に戻す(&U)"), this,
                   [this] { Undo(); })
        ->setEnabled(CanUndo());
    menu.addSeparator();
    const bool selected = textCursor().hasSelection();
    menu.addAction(ControlsIcon(QStringLiteral("cut")), QStringLiteral("切り取り(&T)"), this,
                   &TRichEditZQ::CutToClipboard)
        ->setEnabled(selected);
    menu.addAction(ControlsIcon(QStringLiteral("copy")), QStringLiteral("コピー(&C)"), this,
                   &TRichEditZQ::CopyToClipboard)
        ->setEnabled(selected);
    menu.addAction(ControlsIcon(QStringLiteral("paste")), QStringLiteral("貼り付け(&P)"), this,
                   &TRichEditZQ::PasteFromClipboard);
    menu.addAction(ControlsIcon(QStringLiteral("paste")),
                   QStringLiteral("形式を指定して貼り付け(&S)..."), this,
                   &TRichEditZQ::PasteSpecial);
    menu.addSeparator();
    menu.addAction(ControlsIcon(QStringLiteral("select-all")), QStringLiteral("すべて選択(&A)"),
                   this, &QTextEdit::selectAll);
    menu.exec(event->globalPos());
}

// ------------------------------------------------------------------ frames

void TRichEditZQ::PlaceFrames()
{
    for (const auto &owned : *m_objects) {
        TObjItem *item = owned.get();
        if (TObjFrame *frame = FrameOf(item))
            frame->Shown = false;
    }
    ForVisibleObjects([this](int cp, TObjItem *item) {
        TObjFrame *frame = OwnsObject(item) ? FrameOf(item) : nullptr;
        if (!frame)
            return;
        frame->Shown = true;
        // In fill mode a frame in view covers the whole viewport instead of its placeholder.
        const QRect rect = m_fillFrames ? viewport()->rect() : PanelRectAt(cp);
        if (frame->geometry() != rect)
            frame->setGeometry(rect);
    });
    for (const auto &owned : *m_objects) {
        TObjItem *item = owned.get();
        if (TObjFrame *frame = FrameOf(item); frame && frame->GetVisible() != frame->Shown)
            frame->SetVisible(frame->Shown);
    }
}

void TRichEditZQ::SetFillFrames(bool on)
{
    m_fillFrames = on;
    setVerticalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    PlaceFrames();
}

void TRichEditZQ::resizeEvent(QResizeEvent *event)
{
    TRichEditEx::resizeEvent(event);
    // A resize inside a bracket is left alone. Closing the bracket below may change the layout and
    // resize the viewport again; the flag ends that inner call at once.
    if (Updating() || s_resizing)
        return;
    s_resizing = true;
    auto done = qScopeGuard([] { s_resizing = false; });
    TUpdateState state;
    BeginUpdate(state);
    EndUpdate(state, ufSelection);
    if (m_fillFrames)
        PlaceFrames();
}

// The text is zoomed before the placeholders are measured again, and the objects are put in order
// last. The flag falls only after EndUpdate, so a zoom asked for while the bracket closes is
// ignored.
void TRichEditZQ::SetZoom(int percent)
{
    if (s_zoomingZQ)
        return;
    s_zoomingZQ = true;
    TUpdateState state;
    BeginUpdate(state);
    auto close = qScopeGuard([&] {
        EndUpdate(state, ufSelection | ufScroll);
        s_zoomingZQ = false;
    });
    TRichEditEx::SetZoom(percent);
    UpdateObjectSizes();
    ProtectObjects();
}

// Moves from a focused frame back into the text; true means the key was used. A frame whose object
// has no placeholder leaves its keys alone.
bool TRichEditZQ::HandleFrameKey(TObjFrame &frame, int key, Qt::KeyboardModifiers modifiers)
{
    const int cp = ObjectCp(frame.Item);
    if (cp < 0)
        return false;
    const int line = LineFromChar(cp);
    switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        setFocus(Qt::OtherFocusReason);
        // The editor scrolls by its own page handling, so the key is sent to it again as a new
        // press.
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(this, &press);
        return true;
    }
    case Qt::Key_Home:
    case Qt::Key_End:
        SetSel({LineIndex(line), LineIndex(line)});
        setFocus(Qt::OtherFocusReason);
        if (key == Qt::Key_End)
            moveCursor(QTextCursor::EndOfBlock);
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        // An object alone on its line is at column 0, so Left stays at 0, in front of the
        // placeholder, and Right gives 1, just behind it.
        const int column = std::max(0, ColumnOf(cp) + (key == Qt::Key_Left ? -1 : 1));
        SetSel({CharIndex(column, line), CharIndex(column, line)});
        setFocus(Qt::OtherFocusReason);
        return true;
    }
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // Up on the first line stays there. Down on the last line asks for a line that does not
        // exist, for which LineIndex gives the text length, so an object at column 0 sends the
        // caret to the end of the text.
        const int to = std::max(0, line + (key == Qt::Key_Up ? -1 : 1));
        SetSel({CharIndex(ColumnOf(cp), to), CharIndex(ColumnOf(cp), to)});
        setFocus(Qt::OtherFocusReason);
        return true;
    }
    default:
        return false;
    }
}

void TRichEditZQ::SelectObjectOfFrame(TObjFrame &frame)
{
    frame.SetFrameColor(Qt::black);
    const int cp = ObjectCp(frame.Item);
    if (cp < 0)
        return;
    TUpdateState state;
    BeginUpdate(state);
    // Changing the saved selection makes EndUpdate apply this one instead of the old. The end is
    // capped because an object at the end of the text may have no line break behind it.
    state.Sel = {cp, std::min(cp + ObjectSpan, TextLength())};
    EndUpdate(state, ufSelection | ufScroll);
}

void TRichEditZQ::ResetFrameColor(TObjFrame &frame)
{
    frame.SetKindColor(frame.Item ? int(frame.Item->Kind) : int(rkUnknown));
}

// ------------------------------------------------------------------ clipboard

void TRichEditZQ::RunClipboardCommand(const std::function<void(TCharRange &)> &operation,
                                      bool keepSelection, bool changes)
{
    // Records the state before the command, including typing since the last snapshot, so undo
    // returns exactly here.
    TakeSnapshot();
    try {
        TUpdateState state;
        BeginUpdate(state);
        // The guard is inside the try block, so on an error the objects are protected and the
        // bracket closed before the message appears.
        auto close = qScopeGuard([&] {
            ProtectObjects();
            if (!keepSelection)
                state.Sel = GetSel();
            EndUpdate(state, ufSelection | ufScroll);
        });
        UnprotectAll();
        TCharRange range = GetSel();
        operation(range);
    } catch (const EZQError &e) {
        ShowError(e.Message());
    }
    TakeSnapshot();
    // Sent by hand because the bracket holds back the control's own change signal. It is sent
    // after a failed command too, which may have changed part of the text.
    if (changes)
        Q_EMIT OnChange();
}

void TRichEditZQ::CutToClipboard()
{
    RunClipboardCommand([this](TCharRange &range) { CopySelection(range, true); }, false, true);
}

void TRichEditZQ::CopyToClipboard()
{
    RunClipboardCommand([this](TCharRange &range) { CopySelection(range, false); }, true, false);
}

void TRichEditZQ::PasteFromClipboard()
{
    RunClipboardCommand([this](TCharRange &range) { PasteFormat(range, -1); }, false, true);
}

void TRichEditZQ::PasteSpecial()
{
    int choice = cfNone;
    {
        TPasteSpecial dialog(window());
        {
            // The wait cursor covers only the reading of the clipboard and is gone before the
            // dialog waits for the user.
            TBusyCursor busy;
            dialog.Prepare(QApplication::clipboard()->mimeData());
        }
        if (dialog.ShowModal(this) != QDialog::Accepted)
            return;
        choice = dialog.Choice();
    }
    if (choice == cfNone)
        return;
    RunClipboardCommand([this, choice](TCharRange &range) { PasteFormat(range, choice); }, false,
                        true);
}

// Edits directly, without the check of ApplyUserEdit, so callers unprotect the objects first.
// Items whose placeholders go stay in the list, where RestoreSnapshot can find them again.
void TRichEditZQ::DeleteRange(const TCharRange &range)
{
    if (!RangeNotEmpty(range))
        return;
    QTextCursor c(document());
    c.setPosition(range.Start);
    c.setPosition(range.End, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    SetSel({range.Start, range.Start});
}

// Writes one payload line for each part, in text order. For objects the figure is stored first,
// then OnObjectCopy lets listeners add their data to the line. Objects outside the kinds from
// rkSheet to rkPageBreak are left out, the same limits that PastePayload applies.
void TRichEditZQ::CopySelection(TCharRange &range, bool cut)
{
    TXMLTag doc;
    doc.ForceRoot();
    for (const TRangePart &part : SplitRangeParts(ObjectPositions(), range)) {
        if (!part.IsObject) {
            SetPayloadText(doc, AddPayloadLine(doc, rkFormula), GetTextRange(part.Range));
            continue;
        }
        TObjItem *item = ObjectItemAt(ObjectPositions()[size_t(part.Object)]);
        if (!item || item->Kind < rkSheet || item->Kind > rkPageBreak)
            continue;
        TXMLNode *line = AddPayloadLine(doc, item->Kind);
        if (item->Container().GetContentKind() != 0)
            WriteOleFigure(doc, line, item->Container());
        Q_EMIT OnObjectCopy(this, item, line, &doc);
    }
    auto *data = new QMimeData;
    // Plain text for other programs. Only the placeholder characters go, not their line breaks, so
    // an object between "ab" and "cd" leaves an empty line.
    data->setText(GetTextRange(range).remove(QChar(kPlaceholderChar)));
    SetClipPayload(*data, TClipFormat::Sansiki, doc.SaveToBytes());
    QApplication::clipboard()->setMimeData(data);
    // Deletes only once the clipboard holds the data, so an error while building the payload
    // leaves the text as it was.
    if (cut)
        DeleteRange(range);
    range.End = range.Start;
}

// Replaces the selection without checking objects, and leaves the caret behind the text so that
// the next insertion follows on.
void TRichEditZQ::InsertTextAtSelection(const QString &text)
{
    QTextCursor c(document());
    const TCharRange sel = GetSel();
    c.setPosition(sel.Start);
    c.setPosition(sel.End, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    InsertPlainText(c, text);
    setTextCursor(c);
}

// Without a given format the richest content wins: the editor's own payload, then files, then a
// picture, then plain text. Text that comes with a picture is therefore passed over. Drops and the
// selection clipboard hand in their own data; otherwise the clipboard is read.
void TRichEditZQ::PasteFormat(TCharRange &range, int format, const QMimeData *data)
{
    if (!data)
        data = QApplication::clipboard()->mimeData();
    if (!data)
        return;
    // Text never lands between a placeholder and its line break.
    SnapToObjects(range, 0);
    const bool any = format == cfNone;
    if ((any || format == cfSansiki) && HasClipPayload(*data, TClipFormat::Sansiki)) {
        SetSel(range);
        PastePayload(ClipPayload(*data, TClipFormat::Sansiki));
    } else if (const QStringList files = ClipboardFiles(data);
               (any || format == cfFiles) && !files.isEmpty()) {
        SetSel(range);
        InsertFiles(files);
    } else if (const int picture = TOLEContainerEx::PasteFormatOf(data, any ? -1 : format);
               picture >= 0) {
        // Loaded before the range is deleted, so an error here keeps the selected text.
        m_pasteContainer->PasteFrom(data, picture);
        DeleteRange(range);
        SetSel({range.Start, range.Start});
        AddFigureFromContainer();
    } else if ((any || format == cfText) && data->hasText()) {
        SetSel(range);
        InsertTextAtSelection(data->text());
    }
    range = GetSel();
}

void TRichEditZQ::PastePayload(const QByteArray &bytes)
{
    TXMLTag doc;
    LoadPayload(bytes, doc);
    const std::vector<TXMLNode *> lines = PayloadLines(doc);
    // Every figure is read once before anything is inserted, so a damaged one inserts nothing.
    for (TXMLNode *line : lines) {
        const int type = PayloadLineType(doc, line);
        if (type >= rkSheet && type <= rkPageBreak && HasOleFigure(doc, line)) {
            // Reads into a throwaway object just to see whether the figure can be read; the real
            // reading comes after the selection is gone.
            TOLEContent scratch;
            try {
                ReadOleFigure(doc, line, scratch);
            } catch (const EZQError &) {
                throw EZQError(QStringLiteral(
                    "クリップボードの計算書データを読み込めません。図のデータが壊れています。"));
            }
        }
    }
    DeleteRange(GetSel());
    for (TXMLNode *line : lines) {
        const int type = PayloadLineType(doc, line);
        if (type == rkFormula) {
            InsertTextAtSelection(PayloadLineText(doc, line));
            continue;
        }
        if (type < rkSheet || type > rkPageBreak)
            continue;
        TObjItem *item = NewObject(type);
        if (!item)
            continue;
        // The item has its figure before it is placed. Listeners then get OnObjectPaste, with the
        // line on which OnObjectCopy could leave data, and OnObjectShown last.
        if (HasOleFigure(doc, line))
            ReadOleFigure(doc, line, item->Container());
        if (!PlaceObjectAtCaret(*item))
            continue;
        Q_EMIT OnObjectPaste(this, item, line, &doc);
        Q_EMIT OnObjectShown(this, item, item->Kind);
    }
}

// Copies the figure through its stream form into a new item of the default kind; content kind 0
// means that the container is empty, and no object is made.
void TRichEditZQ::AddFigureFromContainer()
{
    const int kind = m_pasteContainer->GetContentKind();
    if (kind == 0)
        return;
    TObjItem *item = NewObject(DefaultFigureKind);
    if (!item)
        return;
    item->Container().LoadFromStreamEx(m_pasteContainer->SaveToStreamEx(true), kind);
    if (PlaceObjectAtCaret(*item))
        Q_EMIT OnObjectShown(this, item, item->Kind);
}

// Only the first file is inserted. Text files replace the selection with their text; others are
// loaded as a figure, and the selection is deleted after the loading has succeeded. Errors go to
// the caller.
void TRichEditZQ::InsertFiles(const QStringList &files)
{
    if (files.isEmpty())
        return;
    const QString &file = files.first();
    if (InsertsAsText(file)) {
        InsertTextAtSelection(ReadInsertedText(file));
        return;
    }
    if (!LoadPictureFile(*m_pasteContainer, file))
        m_pasteContainer->LoadFile(file);
    DeleteRange(GetSel());
    AddFigureFromContainer();
}

bool TRichEditZQ::canInsertFromMimeData(const QMimeData *source) const
{
    // Accepts data in any format, because the choice among formats is made later, in PasteFormat.
    return source && !source->formats().isEmpty();
}

// The middle-button paste of the selection clipboard and drops of data other than files.
void TRichEditZQ::insertFromMimeData(const QMimeData *source)
{
    RunClipboardCommand([this, source](TCharRange &range) { PasteFormat(range, -1, source); },
                        false, true);
}

void TRichEditZQ::dropEvent(QDropEvent *event)
{
    if (!TakeDrop(event))
        return;
    const QStringList files = ClipboardFiles(event->mimeData());
    if (files.isEmpty()) {
        // Data other than files goes in where it was dropped; files go in at the current
        // selection.
        const int at = CharFromPos(event->position().toPoint());
        SetSel({at, at});
        insertFromMimeData(event->mimeData());
        return;
    }
    {
        TBusyCursor busy;
        TUpdateState state;
        BeginUpdate(state);
        auto close = qScopeGuard([&] {
            ProtectObjects();
            EndUpdate(state, 0);
        });
        UnprotectAll();
        try {
            InsertFiles(files);
        } catch (const EZQError &e) {
            ShowError(e.Message());
        }
    }
    // Sent after the bracket is closed, and also when the insertion failed and a message was
    // shown.
    Q_EMIT OnFilesDropped(this, files);
}

// ------------------------------------------------------------------ rows of an item

void TRichEditZQ::BeginUpdate()
{
    // Each call saves its own state on a stack, so calls may be nested as long as each has its
    // EndUpdate; a surplus EndUpdate does nothing.
    m_itemBrackets.emplace_back();
    BeginUpdate(m_itemBrackets.back());
    UnprotectAll();
}

void TRichEditZQ::EndUpdate()
{
    if (m_itemBrackets.empty())
        return;
    // Copied and popped first, so a bracket opened by something that runs while this one closes
    // finds the stack in order.
    const TUpdateState state = m_itemBrackets.back();
    m_itemBrackets.pop_back();
    EndUpdate(state, ufSelection | ufCaret);
}

void TRichEditZQ::InsertText(const QString &text)
{
    InsertTextAtSelection(text);
}

void TRichEditZQ::InsertObject(TObjItem &object)
{
    // An object read with its item before the editor existed gets its panels now, with the
    // content it was read with.
    const bool newPanels = !object.Panels && m_objects->PanelFactory;
    if (newPanels) {
        // Taken before the panels are set, because Container() may name the panels' container
        // afterwards. The figure is then copied across only if the two differ.
        TObjectContainer &stored = object.Container();
        object.Panels = m_objects->PanelFactory->NewPanels(object);
        TObjectContainer &shown = object.Container();
        if (&shown != &stored && stored.GetContentKind() != 0) {
            shown.LoadFromStreamEx(stored.SaveToStreamEx(true), stored.GetContentKind());
            shown.GetInfo().Assign(stored.GetInfo());
        }
        Q_EMIT OnObjectCreated(this, &object, object.Kind);
    }
    if (PlaceObjectAtCaret(object) && newPanels)
        Q_EMIT OnObjectShown(this, &object, object.Kind);
}

void TRichEditZQ::SplitRows(TRowList &rows)
{
    SplitRange(rows, {0, TextLength()});
}

// ------------------------------------------------------------------ undo

void TRichEditZQ::TakeSnapshot()
{
    // Skipped during input-method composition, so that unfinished input does not become an undo
    // step.
    if (!Composing())
        m_undo.Record(*this);
}

// Makes the present text the state that undo cannot go behind.
void TRichEditZQ::ResetUndo()
{
    m_undo.Clear();
    TakeSnapshot();
}

bool TRichEditZQ::Undo()
{
    if (!m_undo.Undo(*this))
        return false;
    // RestoreSnapshot works inside a bracket, which holds back the control's change signal, so it
    // is sent here.
    Q_EMIT OnChange();
    return true;
}

bool TRichEditZQ::Redo()
{
    if (!m_undo.Redo(*this))
        return false;
    Q_EMIT OnChange();
    return true;
}

QString TRichEditZQ::UndoText() const
{
    // The text keeps the placeholder characters, so the object positions recorded beside it still
    // fit when RestoreSnapshot puts it back.
    return document()->toPlainText();
}

TCaretState TRichEditZQ::UndoCaret() const
{
    const TCharRange sel = GetSel();
    return {sel.Start, sel.End, GetScrollPosV()};
}

std::vector<TReObject> TRichEditZQ::UndoObjects() const
{
    std::vector<TReObject> records;
    TReObject record;
    for (int i = 0; GetObjectAt(record, i); ++i)
        records.push_back(record);
    return records;
}

void TRichEditZQ::RestoreSnapshot(const TDoObj &snapshot)
{
    TUpdateState state;
    BeginUpdate(state);
    auto close = qScopeGuard([&] {
        ProtectObjects();
        EndUpdate(state, ufSelection | ufScroll);
    });
    UnprotectAll();
    // Selection and scroll position go into the bracket's state and are applied by EndUpdate,
    // after the text is complete.
    state.Sel = {snapshot.SelStart, snapshot.SelEnd};
    state.ScrollPos = snapshot.ScrollPos;
    document()->setPlainText(snapshot.Text);
    for (const auto &record : snapshot.Objects) {
        // The restored text holds bare placeholder characters with no item behind them. Each is
        // replaced, one character for one, by a placeholder that carries its item, so the
        // positions of later records stay right. A record is skipped when its item has left the
        // list or another character stands at its position.
        TObjItem *item = record->UserValue;
        if (!OwnsObject(item) || CharAt(record->Cp) != QChar(kPlaceholderChar))
            continue;
        QTextCursor c(document());
        c.setPosition(record->Cp);
        c.setPosition(record->Cp + 1, QTextCursor::KeepAnchor);
        // The size is worked out anew rather than taken from the record, so it fits the present
        // state of the editor.
        c.insertText(QString(QChar(kPlaceholderChar)),
                     PlaceholderFormat(GetObjectSize(*item), item));
    }
}

} // namespace zq::calcsheets
