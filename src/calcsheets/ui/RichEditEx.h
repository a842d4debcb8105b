#pragma once
// The rich-edit control under the formula editor and its mirror: a text edit whose row
// objects are blank placeholders (one object character each, drawn as an empty rectangle of
// the object's size) that the descendants cover with panels. It adds a nesting update bracket
// that holds back signals, redraw, selection and scroll position; a zoom that scales the whole
// text; line and position operations (a line is a paragraph; a paragraph break counts as one
// position); insert and overwrite; and the state of input-method composition.
#include "calcsheets/EditorSpans.h"
#include "calcsheets/RowList.h"

#include <QTextEdit>
#include <functional>

class QMenu;

namespace zq::calcsheets {

class TRichEditEx : public QTextEdit
{
    Q_OBJECT
public:
    // What BeginUpdate saved; a caller may change the selection and scroll fields before
    // EndUpdate applies them.
    struct TUpdateState
    {
        bool EventsHeld = false;
        TCharRange Sel;
        int ScrollPos = 0;
    };
    enum TUpdateFlag : int { ufSelection = 1, ufCaret = 2, ufScroll = 4 };

    explicit TRichEditEx(QWidget *parent = nullptr);
    ~TRichEditEx() override;

    virtual void SetZoom(int percent);
    virtual void BeginUpdate(TUpdateState &state);
    virtual void EndUpdate(const TUpdateState &state, int flags);
    // The object with index Index in text order; false when there is none.
    virtual bool GetObjectAt(TReObject &obj, int index) const;
    // Cp -1: the selected object (the selection is its placeholder).
    virtual bool GetObjectAtCp(TReObject &obj, int cp) const;
    // A blank placeholder of the given pixel size at the start of the selection; false when
    // objects are not enabled.
    virtual bool InsertPlaceholder(TReObject &obj, QSize sizePx, TObjItem *userValue);
    virtual void UpdateObjectSizes() = 0;

    TCharRange GetSel() const;
    void SetSel(const TCharRange &range);
    QString GetTextRange(const TCharRange &range) const;
    int TextLength() const;
    int LineFromChar(int cp) const;
    int ColumnOf(int cp) const;
    // The text length when the line does not exist.
    int LineIndex(int line) const;
    int CharIndex(int column, int line) const { return LineIndex(line) + column; }
    int CaretLine() const { return LineFromChar(GetSel().Start); }
    int CaretColumn() const { return ColumnOf(GetSel().Start); }
    QPoint PosFromChar(int cp) const;
    int CharFromPos(QPoint point) const;
    int LineHeight(int line) const;
    int FirstVisibleLine() const;
    QRect GetFormatRect() const;
    int GetScrollPosV() const;
    void ScrollToV(int pos);
    void ScrollCaret();
    void SetOleEnabled(bool on);
    static void InitReObject(TReObject &obj) { obj = TReObject(); }

    // The pixel size of the placeholder of an object of Kind: the client width, and a height
    // by kind, each with the frame's bevels.
    QSize ObjectSizeOfKind(int kind) const;
    // Where the panel over the placeholder at Cp goes (viewport coordinates).
    QRect PanelRectAt(int cp) const;
    // Each object whose placeholder lies in view, in text order.
    void ForVisibleObjects(const std::function<void(int cp, TObjItem *item)> &visit) const;

    // Gives each placeholder whose item Counts the size its kind needs now.
    void ResizePlaceholders(const std::function<bool(const TObjItem *)> &counts);
    // The placeholder on a line of its own at the selection start (a line break goes in front
    // of it when the selection does not start a line); the selection is then the placeholder.
    bool InsertObjectLine(TObjItem &item, QSize size, TReObject &record);

    // The character positions of the objects, ascending.
    const TObjectPositions &ObjectPositions() const { return m_cps; }
    int ObjectCount() const { return int(m_cps.size()); }
    TObjItem *ObjectItemAt(int cp) const;
    // Pixel size of the placeholder at Cp.
    QSize PlaceholderSize(int cp) const;
    // The format of typed text: the font at the current zoom.
    QTextCharFormat TextFormat() const;
    // Inserts plain text at the cursor in the text format; line breaks of any kind become
    // paragraph breaks and object characters are dropped.
    void InsertPlainText(QTextCursor &cursor, const QString &text) const;

    bool Composing() const { return m_composing; }
    bool InsertMode() const { return m_insertMode; }
    bool OleEnabled() const { return m_oleEnabled; }
    bool Updating() const { return m_updateCount > 0; }
    bool EventsHeld() const { return m_eventsHeld; }
    int UpdateCount() const { return m_updateCount; }
    int BaseFontSize() const { return m_baseFontSize; }
    int Zoom() const { return m_zoom; }
    void SetPopupMenu(QMenu *menu) { m_popup = menu; }
    QMenu *PopupMenu() const { return m_popup; }
    // Whether a drop proposing these actions is taken: only as a copy, never as a move alone.
    static bool AcceptsDrop(Qt::DropActions proposed);

    // Pixels and hundredths of a millimetre at the screen's resolution.
    int ExtentFromPixelsX(int pixels) const;
    int ExtentFromPixelsY(int pixels) const;
    int PixelsFromExtentX(int extent) const;
    int PixelsFromExtentY(int extent) const;

Q_SIGNALS:
    // The text changed; the selection changed. Both are held back inside an update bracket.
    void OnChange();
    void OnSelectionChange();
    void InsertModeChanged(bool insert);
    void ComposingChanged(bool composing);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    // Lays the descendants' panels over the placeholders in view; runs after each paint.
    virtual void PlacePanels() {}
    void SetComposing(bool on);
    // Accepts a drop (as a copy) when it is taken; false, the event ignored, when not.
    bool TakeDrop(QDropEvent *event);
    // The text changed outside a bracket; the editor passes it on as OnChange.
    virtual void TextChanged();
    virtual void SelectionChanged();
    QTextCharFormat PlaceholderFormat(QSize sizePx, TObjItem *userValue) const;

private:
    void ContentsChange(int position, int removed, int added);
    void CursorMoved();
    void RescanObjects();
    TReObject RecordAt(int cp) const;

    // The change and selection events are held back (the object events are not).
    bool m_eventsHeld = false;
    bool m_composing = false;
    bool m_insertMode = true;
    bool m_oleEnabled = false;
    int m_updateCount = 0;
    int m_baseFontSize = 0;
    int m_zoom = 100;
    bool m_placePending = false;
    bool m_objectClickPending = false;
    int m_objectClickLine = 0;
    QMenu *m_popup = nullptr;
    TObjectPositions m_cps;
    TCharRange m_lastSel{-1, -1};
    std::unique_ptr<QObject> m_handler;
};

} // namespace zq::calcsheets
