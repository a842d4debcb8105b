/*
 * Edits plain text in which a row object is one placeholder character; that character's format
 * carries the size in pixels and the address of the item. m_cps lists the placeholder positions in
 * ascending order, ContentsChange keeps it in step with the text, and RecordAt reads the data back
 * from the format. BeginUpdate and EndUpdate bracket larger changes: painting and selection events
 * are held, then object sizes, selection and scroll position are put right. Painting queues
 * PlacePanels, so the panels over the placeholders can follow the text.
 */
#include "calcsheets/ui/RichEditEx.h"

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QPainter>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextObjectInterface>
#include <cmath>

namespace zq::calcsheets {

namespace {

constexpr int kPlaceholderType = QTextFormat::UserObject + 1;
constexpr int kPropWidth = QTextFormat::UserProperty + 1;
constexpr int kPropHeight = QTextFormat::UserProperty + 2;
constexpr int kPropItem = QTextFormat::UserProperty + 3;

// Zooming is one at a time in the whole program.
bool s_zooming = false;

bool IsPlaceholder(const QTextCharFormat &format)
{
    return format.objectType() == kPlaceholderType;
}

} // namespace

// Lays a placeholder out at the size its format carries and draws nothing: the panels laid
// over it show the object.
class TPlaceholderHandler : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    using QObject::QObject;
    QSizeF intrinsicSize(QTextDocument *, int, const QTextFormat &format) override
    {
        return QSizeF(format.intProperty(kPropWidth), format.intProperty(kPropHeight));
    }
    void drawObject(QPainter *, const QRectF &, QTextDocument *, int, const QTextFormat &) override
    {
    }
};

TRichEditEx::TRichEditEx(QWidget *parent)
    : QTextEdit(parent)
{
    setAcceptRichText(false);
    document()->setUndoRedoEnabled(false);
    // Integer arithmetic: a 9 point font gives 9 * 134 / 100 = 12. SetZoom takes its percentages
    // of this value, not of the current font, so repeated zooming does not drift.
    m_baseFontSize = QFontInfo(font()).pointSize() * 134 / 100;
    connect(document(), &QTextDocument::contentsChange, this, &TRichEditEx::ContentsChange);
    connect(this, &QTextEdit::textChanged, this, &TRichEditEx::TextChanged);
    connect(this, &QTextEdit::selectionChanged, this, &TRichEditEx::CursorMoved);
    connect(this, &QTextEdit::cursorPositionChanged, this, &TRichEditEx::CursorMoved);
}

TRichEditEx::~TRichEditEx()
{
    // The layout lives until the base class is destroyed, after m_handler is gone; unregistering
    // keeps it from holding a dead pointer.
    if (m_handler)
        document()->documentLayout()->unregisterHandler(kPlaceholderType, m_handler.get());
}

// ------------------------------------------------------------------ update bracket

void TRichEditEx::BeginUpdate(TUpdateState &state)
{
    // A nested call just counts: state is filled by the outermost pair, and an inner EndUpdate
    // does not read its own.
    if (++m_updateCount != 1)
        return;
    state.EventsHeld = m_eventsHeld;
    m_eventsHeld = true;
    viewport()->setUpdatesEnabled(false);
    state.Sel = GetSel();
    state.ScrollPos = GetScrollPosV();
}

void TRichEditEx::EndUpdate(const TUpdateState &state, int flags)
{
    if (m_updateCount <= 0 || --m_updateCount != 0)
        return;
    ++m_updateCount; // still updating while the sizes are fixed and the state applied
    auto done = qScopeGuard([this] {
        viewport()->setUpdatesEnabled(true);
        m_updateCount = 0;
    });
    UpdateObjectSizes();
    m_eventsHeld = state.EventsHeld;
    // During an input method's composition the caret is left alone, since moving it would disturb
    // the composition. The scroll position comes last because setting the selection may scroll by
    // itself.
    if (!m_composing) {
        if (flags & ufSelection)
            SetSel(state.Sel);
        if (flags & ufCaret)
            ScrollCaret();
        if (flags & ufScroll)
            ScrollToV(state.ScrollPos);
    }
}

// ------------------------------------------------------------------ zoom

void TRichEditEx::SetZoom(int percent)
{
    if (s_zooming)
        return;
    s_zooming = true;
    TUpdateState state;
    BeginUpdate(state);
    auto close = qScopeGuard([&] {
        EndUpdate(state, ufSelection | ufScroll);
        s_zooming = false;
    });
    // With a base of 12, 150 percent gives 18 and 5 percent gives 0, raised to 1 because a font
    // size must be positive.
    const int size = std::max(1, percent * m_baseFontSize / 100);
    QFont f = font();
    f.setPointSize(size);
    setFont(f);
    // Must be set before the bracket closes: EndUpdate has the object sizes fixed, and
    // ObjectSizeOfKind reads this value.
    m_zoom = percent;
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    QTextCharFormat format;
    format.setFontPointSize(size);
    // Merging changes the point size and leaves the other properties, so placeholders keep their
    // type, size and item.
    all.mergeCharFormat(format);
}

// ------------------------------------------------------------------ positions and lines

TCharRange TRichEditEx::GetSel() const
{
    const QTextCursor c = textCursor();
    return {c.selectionStart(), c.selectionEnd()};
}

void TRichEditEx::SetSel(const TCharRange &range)
{
    const int last = TextLength();
    QTextCursor c(document());
    c.setPosition(std::clamp(range.Start, 0, last));
    c.setPosition(std::clamp(range.End, 0, last), QTextCursor::KeepAnchor);
    setTextCursor(c);
}

QString TRichEditEx::GetTextRange(const TCharRange &range) const
{
    QTextCursor c(document());
    const int last = TextLength();
    c.setPosition(std::clamp(range.Start, 0, last));
    c.setPosition(std::clamp(range.End, 0, last), QTextCursor::KeepAnchor);
    QString text = c.selectedText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

int TRichEditEx::TextLength() const
{
    // characterCount() includes the final paragraph separator, so an empty document has 1
    // character and a length of 0.
    return document()->characterCount() - 1;
}

// A line here is a paragraph, however many rows wrapping makes of it.
int TRichEditEx::LineFromChar(int cp) const
{
    QTextBlock block = document()->findBlock(std::clamp(cp, 0, TextLength()));
    return block.isValid() ? block.blockNumber() : 0;
}

int TRichEditEx::ColumnOf(int cp) const
{
    return cp - document()->findBlock(std::clamp(cp, 0, TextLength())).position();
}

int TRichEditEx::LineIndex(int line) const
{
    const QTextBlock block = document()->findBlockByNumber(line);
    return line >= 0 && block.isValid() ? block.position() : TextLength();
}

QPoint TRichEditEx::PosFromChar(int cp) const
{
    QTextCursor c(document());
    c.setPosition(std::clamp(cp, 0, TextLength()));
    return cursorRect(c).topLeft();
}

int TRichEditEx::CharFromPos(QPoint point) const
{
    return cursorForPosition(point).position();
}

int TRichEditEx::LineHeight(int line) const
{
    const QTextBlock block = document()->findBlockByNumber(line);
    if (!block.isValid())
        return 0;
    return int(document()->documentLayout()->blockBoundingRect(block).height());
}

int TRichEditEx::FirstVisibleLine() const
{
    return cursorForPosition(QPoint(0, 0)).block().blockNumber();
}

QRect TRichEditEx::GetFormatRect() const
{
    const int margin = int(document()->documentMargin());
    return viewport()->rect().adjusted(margin, margin, -margin, -margin);
}

int TRichEditEx::GetScrollPosV() const
{
    return verticalScrollBar()->value();
}

void TRichEditEx::ScrollToV(int pos)
{
    // The scroll range follows the layout, which a large text finishes only on demand.
    document()->documentLayout()->documentSize();
    verticalScrollBar()->setValue(pos);
}

void TRichEditEx::ScrollCaret()
{
    ensureCursorVisible();
}

// ------------------------------------------------------------------ objects

void TRichEditEx::SetOleEnabled(bool on)
{
    // The handler is created once and kept when objects are switched off, so placeholders already
    // in the text are still laid out.
    if (on && !m_handler) {
        m_handler = std::make_unique<TPlaceholderHandler>();
        document()->documentLayout()->registerHandler(kPlaceholderType, m_handler.get());
    }
    m_oleEnabled = on;
}

QTextCharFormat TRichEditEx::PlaceholderFormat(QSize sizePx, TObjItem *userValue) const
{
    QTextCharFormat format = TextFormat();
    format.setObjectType(kPlaceholderType);
    format.setProperty(kPropWidth, sizePx.width());
    format.setProperty(kPropHeight, sizePx.height());
    // Stores the bare address, without ownership; the item has to live as long as its placeholder
    // is read.
    format.setProperty(kPropItem, QVariant::fromValue(quintptr(userValue)));
    return format;
}

QTextCharFormat TRichEditEx::TextFormat() const
{
    QTextCharFormat format;
    format.setFont(font());
    return format;
}

void TRichEditEx::InsertPlainText(QTextCursor &cursor, const QString &text) const
{
    QString clean = text;
    // CRLF goes first, or its two characters would become two line breaks. Removing the
    // placeholder character below keeps incoming text from looking like an object.
    clean.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    clean.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    clean.replace(QChar::LineSeparator, QLatin1Char('\n'));
    clean.remove(QChar(kPlaceholderChar));
    const QTextCharFormat format = TextFormat();
    const QStringList lines = clean.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            cursor.insertBlock(QTextBlockFormat(), format);
        if (!lines[i].isEmpty())
            cursor.insertText(lines[i], format);
    }
}

bool TRichEditEx::InsertPlaceholder(TReObject &obj, QSize sizePx, TObjItem *userValue)
{
    if (!m_oleEnabled)
        return false;
    QTextCursor c = textCursor();
    const int s = c.selectionStart();
    // Collapses the selection to its start, so selected text is kept and follows the object.
    c.setPosition(s);
    c.insertText(QString(QChar(kPlaceholderChar)), PlaceholderFormat(sizePx, userValue));
    setTextCursor(c);
    obj = RecordAt(s);
    return true;
}

// Finds the fragment that holds cp and reads its format. When that is no placeholder, Cp keeps its
// initial value; callers take Cp >= 0, or Cp equal to the position asked for, as the sign of
// success.
TReObject TRichEditEx::RecordAt(int cp) const
{
    TReObject obj;
    const QTextBlock block = document()->findBlock(cp);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.position() > cp)
            break;
        if (fragment.position() + fragment.length() <= cp)
            continue;
        const QTextCharFormat format = fragment.charFormat();
        if (!IsPlaceholder(format))
            break;
        obj.Cp = cp;
        obj.ExtentX = ExtentFromPixelsX(format.intProperty(kPropWidth));
        obj.ExtentY = ExtentFromPixelsY(format.intProperty(kPropHeight));
        obj.UserValue = reinterpret_cast<TObjItem *>(format.property(kPropItem).value<quintptr>());
        break;
    }
    return obj;
}

bool TRichEditEx::GetObjectAt(TReObject &obj, int index) const
{
    if (index < 0 || size_t(index) >= m_cps.size())
        return false;
    obj = RecordAt(m_cps[size_t(index)]);
    return obj.Cp >= 0;
}

bool TRichEditEx::GetObjectAtCp(TReObject &obj, int cp) const
{
    if (cp == -1) {
        const TCharRange sel = GetSel();
        if (sel.End - sel.Start != 1)
            return false;
        cp = sel.Start;
    }
    if (!std::binary_search(m_cps.begin(), m_cps.end(), cp))
        return false;
    obj = RecordAt(cp);
    return obj.Cp >= 0;
}

TObjItem *TRichEditEx::ObjectItemAt(int cp) const
{
    TReObject obj;
    return GetObjectAtCp(obj, cp) ? obj.UserValue : nullptr;
}

QSize TRichEditEx::PlaceholderSize(int cp) const
{
    const TReObject obj = RecordAt(cp);
    return {PixelsFromExtentX(obj.ExtentX), PixelsFromExtentY(obj.ExtentY)};
}

// Width follows the viewport, and some heights the zoom. At 100 percent a drawing is 224 + 2 = 226
// high and a page break 18 + 2 = 20; at 50 percent the page break's 9 is raised to 14, giving 16.
// The other heights do not depend on the zoom.
QSize TRichEditEx::ObjectSizeOfKind(int kind) const
{
    constexpr int bevels = 2;
    const int width = viewport()->width() - 2 * int(document()->documentMargin()) - bevels;
    int height = 48;
    switch (kind) {
    case rkSheet:
        height = 64;
        break;
    case rkDrawingA3:
    case rkDrawingA4:
    case rkDrawingPart:
        height = m_zoom * 224 / 100;
        break;
    case rkPageBreak:
        height = std::max(14, m_zoom * 18 / 100);
        break;
    default:
        break;
    }
    return {std::max(8, width), height + bevels};
}

// Rectangle of the panel in viewport coordinates, empty while the paragraph is not laid out. It is
// set against the bottom of the text line, which can be taller than the placeholder: for a size of
// 600 by 226 at x 4, in a line at y 100 and 230 high, it is 596 by 224, with x at 6 and y at 100 +
// 230 - 224 - 1 = 105.
QRect TRichEditEx::PanelRectAt(int cp) const
{
    const QTextBlock block = document()->findBlock(cp);
    const QTextLayout *layout = block.layout();
    if (!layout || layout->lineCount() == 0)
        return {};
    const QTextLine line = layout->lineForTextPosition(cp - block.position());
    if (!line.isValid())
        return {};
    const QSize size = PlaceholderSize(cp);
    const int x = int(layout->position().x() + line.cursorToX(cp - block.position())) -
                  horizontalScrollBar()->value();
    const int y = int(layout->position().y() + line.y()) - verticalScrollBar()->value();
    const int height = size.height() - 2;
    return {x + 2, y + int(line.height()) - height - 1, size.width() - 4, height};
}

void TRichEditEx::ForVisibleObjects(const std::function<void(int cp, TObjItem *item)> &visit) const
{
    if (m_cps.empty() || !isVisible())
        return;
    // Starts at the beginning of the top paragraph, so an object partly scrolled out above is
    // still visited; the loop ends at the first position past the bottom right corner.
    const int first = cursorForPosition(QPoint(0, 0)).block().position();
    const int last =
        cursorForPosition(QPoint(viewport()->width() - 1, viewport()->height() - 1)).position();
    for (size_t i = size_t(FirstObjectFrom(m_cps, first)); i < m_cps.size() && m_cps[i] <= last;
         ++i)
        visit(m_cps[i], RecordAt(m_cps[i]).UserValue);
}

void TRichEditEx::ResizePlaceholders(const std::function<bool(const TObjItem *)> &counts)
{
    for (int cp : m_cps) {
        TObjItem *item = RecordAt(cp).UserValue;
        if (!item || !counts(item))
            continue;
        const QSize required = ObjectSizeOfKind(item->Kind);
        if (required == PlaceholderSize(cp))
            continue;
        QTextCursor c(document());
        c.setPosition(cp);
        c.setPosition(cp + 1, QTextCursor::KeepAnchor);
        c.setCharFormat(PlaceholderFormat(required, item));
    }
}

// Gives the object a line of its own and leaves it selected. With the caret between "ab" and "cd",
// a break puts the start of the new line at s = 3, the placeholder takes 3, a second break takes
// 4, and "cd" starts at 5.
bool TRichEditEx::InsertObjectLine(TObjItem &item, QSize size, TReObject &record)
{
    QTextCursor c(document());
    c.setPosition(GetSel().Start);
    if (!c.atBlockStart())
        c.insertBlock(QTextBlockFormat(), TextFormat());
    const int s = c.position();
    SetSel({s, s});
    if (!InsertPlaceholder(record, size, &item))
        return false;
    c.setPosition(s + 1);
    c.insertBlock(QTextBlockFormat(), TextFormat());
    SetSel({s, s + 1});
    return true;
}

// Converts pixels to units of 2540 to the inch, truncating; PixelsFromExtentX rounds to the
// nearest. At 96 dpi, 100 pixels give 2645, and 2645 * 96 / 2540 = 99.97 gives 100 again, so
// PlaceholderSize returns the pixels stored in the format.
int TRichEditEx::ExtentFromPixelsX(int pixels) const
{
    return int(std::trunc(pixels * 2540.0 / logicalDpiX()));
}

int TRichEditEx::ExtentFromPixelsY(int pixels) const
{
    return int(std::trunc(pixels * 2540.0 / logicalDpiY()));
}

int TRichEditEx::PixelsFromExtentX(int extent) const
{
    return int(std::floor(extent * logicalDpiX() / 2540.0 + 0.5));
}

int TRichEditEx::PixelsFromExtentY(int extent) const
{
    return int(std::floor(extent * logicalDpiY() / 2540.0 + 0.5));
}

// The object positions follow every change of the text: positions behind it move, objects
// in it go, and the inserted characters are searched for new ones.
void TRichEditEx::ContentsChange(int position, int removed, int added)
{
    // After a large insertion, or a format change over much text, which Qt reports as equal
    // numbers removed and added, one full scan replaces the step-by-step update.
    if (added > 4096) {
        RescanObjects();
        return;
    }
    ShiftPositions(m_cps, position, removed, added);
    // The reported count can take in the final paragraph separator, which is not part of the text.
    const int end = std::min(position + added, TextLength());
    std::vector<int> found;
    for (QTextBlock block = document()->findBlock(position);
         block.isValid() && block.position() < end; block = block.next()) {
        const QString text = block.text();
        for (qsizetype i = text.indexOf(QChar(kPlaceholderChar)); i >= 0;
             i = text.indexOf(QChar(kPlaceholderChar), i + 1)) {
            const int cp = block.position() + int(i);
            if (cp >= position && cp < end && RecordAt(cp).Cp == cp)
                found.push_back(cp);
        }
    }
    if (!found.empty()) {
        m_cps.insert(m_cps.end(), found.begin(), found.end());
        // GetObjectAtCp and mousePressEvent use a binary search on this list, so it has to stay
        // sorted.
        std::sort(m_cps.begin(), m_cps.end());
        m_cps.erase(std::unique(m_cps.begin(), m_cps.end()), m_cps.end());
    }
}

void TRichEditEx::RescanObjects()
{
    // Walks the text from the start, so the positions come out sorted.
    m_cps.clear();
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        for (qsizetype i = text.indexOf(QChar(kPlaceholderChar)); i >= 0;
             i = text.indexOf(QChar(kPlaceholderChar), i + 1)) {
            const int cp = block.position() + int(i);
            if (RecordAt(cp).Cp == cp)
                m_cps.push_back(cp);
        }
    }
}

// ------------------------------------------------------------------ events

void TRichEditEx::TextChanged()
{
    // Changes inside an update bracket raise no OnChange, and EndUpdate does not make up for it.
    if (!Updating())
        Q_EMIT OnChange();
}

// The control reports a moved caret and a changed selection apart: one event for both.
void TRichEditEx::CursorMoved()
{
    const TCharRange sel = GetSel();
    if (sel == m_lastSel)
        return;
    // Recorded even while events are held, so a change made then is not reported late.
    m_lastSel = sel;
    SelectionChanged();
}

void TRichEditEx::SelectionChanged()
{
    if (!m_eventsHeld)
        Q_EMIT OnSelectionChange();
}

void TRichEditEx::SetComposing(bool on)
{
    if (m_composing != on) {
        m_composing = on;
        Q_EMIT ComposingChanged(on);
    }
}

void TRichEditEx::paintEvent(QPaintEvent *event)
{
    QTextEdit::paintEvent(event);
    // Panels moved while the viewport paints leave stale pixels on a real screen, so they are
    // placed as soon as the paint is over; a move then repaints what it uncovered.
    if (m_placePending)
        return;
    m_placePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared first, so a paint caused by the placing can queue the next round. Several
            // paints before this call share one placing.
            m_placePending = false;
            PlacePanels();
        },
        Qt::QueuedConnection);
}

void TRichEditEx::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Insert && event->modifiers() == Qt::NoModifier) {
        m_insertMode = !m_insertMode;
        setOverwriteMode(!m_insertMode);
        Q_EMIT InsertModeChanged(m_insertMode);
        return;
    }
    // The alignment shortcuts of rich-edit controls never change a formula line.
    if (event->modifiers() == Qt::ControlModifier &&
        (event->key() == Qt::Key_E || event->key() == Qt::Key_L || event->key() == Qt::Key_R))
        return;
    QTextEdit::keyPressEvent(event);
}

void TRichEditEx::mousePressEvent(QMouseEvent *event)
{
    QTextEdit::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // A press on a placeholder's margin: the caret goes to the end of the line above on release.
    const int cp = CharFromPos(event->position().toPoint());
    const int line = LineFromChar(cp);
    const int lineStart = LineIndex(line);
    if (std::binary_search(m_cps.begin(), m_cps.end(), lineStart) &&
        PosFromChar(lineStart).y() <= event->position().y()) {
        m_objectClickPending = true;
        // Is -1 when the object stands on the first line; the release then puts the caret at
        // position 0, where a new cursor starts.
        m_objectClickLine = line - 1;
    }
}

void TRichEditEx::mouseReleaseEvent(QMouseEvent *event)
{
    QTextEdit::mouseReleaseEvent(event);
    if (!m_objectClickPending)
        return;
    m_objectClickPending = false;
    QTextCursor c(document());
    if (m_objectClickLine >= 0) {
        c.setPosition(LineIndex(m_objectClickLine));
        c.movePosition(QTextCursor::EndOfBlock);
    }
    setTextCursor(c);
}

void TRichEditEx::contextMenuEvent(QContextMenuEvent *event)
{
    // Replaces the standard menu of QTextEdit; without m_popup no menu appears.
    if (m_popup)
        m_popup->popup(event->globalPos());
}

void TRichEditEx::inputMethodEvent(QInputMethodEvent *event)
{
    // An empty preedit text, as on commit or cancel, ends the composition before the base class
    // inserts the result, so the resulting change is seen with composing already off.
    SetComposing(!event->preeditString().isEmpty());
    QTextEdit::inputMethodEvent(event);
}

bool TRichEditEx::AcceptsDrop(Qt::DropActions proposed)
{
    return proposed.testFlag(Qt::CopyAction);
}

// Another program's data is taken as a copy; the control's own text never moves by dragging.
bool TRichEditEx::TakeDrop(QDropEvent *event)
{
    // Tests the actions the source offers rather than the one it proposes, so a drag that defaults
    // to moving is still taken as a copy if copying is possible.
    if (event->source() == this || !AcceptsDrop(event->possibleActions())) {
        event->ignore();
        return false;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

void TRichEditEx::dragEnterEvent(QDragEnterEvent *event)
{
    TakeDrop(event);
}

void TRichEditEx::dragMoveEvent(QDragMoveEvent *event)
{
    TakeDrop(event);
}

} // namespace zq::calcsheets

#include "RichEditEx.moc"
