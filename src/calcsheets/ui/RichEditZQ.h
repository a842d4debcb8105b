#pragma once
// The formula editor of one 細別 item: formula lines as plain text with the item's row objects
// (sheets, drawings, page breaks) standing between them as placeholders covered by frames. It
// keeps the objects out of reach of typing, exchanges lines and objects with the clipboard
// (the figure record travels with a drawing), takes dropped files, and keeps an undo history
// of whole-text snapshots; the text's own undo is off.
#include "calcsheets/EditorUndo.h"
#include "calcsheets/ItemEditor.h"
#include "calcsheets/ui/ObjFrame.h"
#include "calcsheets/ui/RichEditEx.h"
#include "controls/ui/OLEContainerEx.h"

#include <QPointer>
#include <QTimer>

class QMimeData;

namespace zq {
class TXMLNode;
class TXMLTag;
} // namespace zq

namespace zq::calcsheets {

class TRichEditZQ : public TRichEditEx, public IUndoEditor, public IItemEditor
{
    Q_OBJECT
public:
    // Form: the sheet form the hidden paste container is put on. The objects are the item's
    // (its list is made in ListMode when it has none yet), or the editor's own without an item.
    TRichEditZQ(QWidget *form, TSbtItem *sbtItem, int listMode);
    ~TRichEditZQ() override;

    // Empties the objects, the undo history and the text, then takes a snapshot.
    void Clear();
    void setVisible(bool visible) override;
    void SetAcceptFiles(bool on);
    // The mirrors whose views show the objects (either may be nullptr).
    void SetViewParents(QWidget *view1, QWidget *view2);

    TObjList &ObjList() { return *m_objects; }
    bool OwnsObject(const TObjItem *item) const { return item && m_objects->IndexOf(item) >= 0; }
    // The item of the object with index Index in text order, its record refreshed.
    bool GetObjItem(TObjItem *&item, int index);
    TObjItem *FindObjItem(const TObjFrame *frame) const;
    // Where the item's object stands in the text; -1 when it does not.
    int ObjectCp(const TObjItem *item) const;
    QSize GetObjectSize(const TObjItem &item) const;
    // A new object item with its panels (nullptr for a kind the list's mode does not allow);
    // OnObjectCreated follows.
    TObjItem *NewObject(int kind);
    // The placeholder at the caret, on a line of its own; the selection is then the
    // placeholder. False when the placeholder could not be inserted.
    bool InsertObjectAtCaret(TObjItem &item, QSize size);
    // InsertObjectAtCaret at the object's size, then the caret after the span.
    bool PlaceObjectAtCaret(TObjItem &item);
    // What a command does: inside an update bracket the object placed at the caret, then
    // OnObjectShown; the caret stays after the object, scrolled into view.
    bool AddObjectAtCaret(TObjItem &item);

    TCharRange GetBlockAt(int pos) const;
    bool SnapToObjects(TCharRange &range, int offset) const;
    // Appends the parts of Range to Rows; returns the number of parts.
    int SplitRange(TRowList &rows, const TCharRange &range) const;
    // Objects are kept from typing; every object stands alone on its line again.
    void ProtectObjects() override;
    void UnprotectAll() { m_protected = false; }
    bool Protected() const { return m_protected; }
    // An edit as the user makes it: refused (false) when it would touch an object, unless
    // AllowProtectedChange lets this one through.
    bool ApplyUserEdit(const TCharRange &range, const QString &text);

    // The clipboard commands: snapshots, protection and messages around the operations.
    void CutToClipboard();
    void CopyToClipboard();
    void PasteFromClipboard();
    void PasteSpecial();
    // Format -1 takes the first that applies: the payload, files, a picture or object, text.
    // Data nullptr: the clipboard. Raises on a payload or file that cannot be read.
    void PasteFormat(TCharRange &range, int format, const QMimeData *data = nullptr);
    void CopySelection(TCharRange &range, bool cut);
    // The first file: text files as formula text, anything else as an object.
    void InsertFiles(const QStringList &files);
    TOLEContainerEx *PasteContainer() const { return m_pasteContainer; }

    // Frame events as the sheet editor wires them.
    bool HandleFrameKey(TObjFrame &frame, int key, Qt::KeyboardModifiers modifiers);
    void SelectObjectOfFrame(TObjFrame &frame);
    void ResetFrameColor(TObjFrame &frame);
    // Shows the frames of the objects in view over their placeholders and hides the others.
    void PlaceFrames();
    // A sketch editor: its one frame fills the view, whatever its placeholder's size.
    void SetFillFrames(bool on);
    bool FillFrames() const { return m_fillFrames; }

    void TakeSnapshot();
    void ResetUndo() override;
    bool Undo();
    bool Redo();
    bool CanUndo() const { return m_undo.CanUndo(); }
    bool CanRedo() const { return m_undo.CanRedo(); }
    TUndo &UndoHistory() { return m_undo; }
    QTimer &UndoTimer() { return m_undoTimer; }

    void UpdateObjectSizes() override;
    void SetZoom(int percent) override;

    // IItemEditor: how the sheet's model fills the editor with an item's rows and reads them
    // back. The bracket closes restoring the selection and scrolling the caret into view.
    using TRichEditEx::BeginUpdate;
    using TRichEditEx::EndUpdate;
    void BeginUpdate() override;
    void EndUpdate() override;
    void InsertText(const QString &text) override;
    void InsertObject(TObjItem &object) override;
    void SplitRows(TRowList &rows) override;

    // IUndoEditor
    bool IsComposing() const override { return Composing(); }
    void StopUndoTimer() override { m_undoTimer.stop(); }
    QString UndoText() const override;
    TCaretState UndoCaret() const override;
    std::vector<TReObject> UndoObjects() const override;
    void RestoreSnapshot(const TDoObj &snapshot) override;

    TSbtItem *SbtItem;
    int DefaultFigureKind = rkDrawingPart;
    TCharRange CaretPos;
    TCharRange CaretBlock;
    bool DblClickPending = false;
    bool AllowProtectedChange = false;
    bool ObjectsChanged = false;

Q_SIGNALS:
    void OnObjectCreated(TRichEditZQ *editor, TObjItem *item, int kind);
    void OnObjectShown(TRichEditZQ *editor, TObjItem *item, int kind);
    void OnFilesDropped(TRichEditZQ *editor, const QStringList &files);
    void OnObjectCopy(TRichEditZQ *editor, TObjItem *item, TXMLNode *element, TXMLTag *document);
    void OnObjectPaste(TRichEditZQ *editor, TObjItem *item, TXMLNode *element, TXMLTag *document);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void PlacePanels() override { PlaceFrames(); }
    void resizeEvent(QResizeEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    void TextChanged() override;
    void SelectionChanged() override;

private:
    bool m_fillFrames = false;
    QChar CharAt(int pos) const;
    bool RouteEditKey(QKeyEvent *event);
    void RunClipboardCommand(const std::function<void(TCharRange &)> &operation, bool keepSelection,
                             bool changes);
    void PastePayload(const QByteArray &bytes);
    void AddFigureFromContainer();
    void InsertTextAtSelection(const QString &text);
    void DeleteRange(const TCharRange &range);
    void NormalizeObjects();

    std::unique_ptr<TObjList> m_ownObjects;
    TObjList *m_objects;
    TObjPanelMaker m_panelMaker;
    TUndo m_undo;
    QTimer m_undoTimer;
    QPointer<TOLEContainerEx> m_pasteContainer;
    bool m_protected = false;
    QPointF m_dblClickPoint;
    std::vector<TUpdateState> m_itemBrackets;
};

} // namespace zq::calcsheets
