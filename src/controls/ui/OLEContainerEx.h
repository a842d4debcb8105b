#pragma once
// The one control for pictures and embedded objects: shows its content at a size in cm with
// trims and quarter turns, keeps the content's bytes exactly, saves them as the "POLE" stream,
// takes content from files, drops and the clipboard, and opens an embedded object's document
// in the desktop's program, taking the file back when it was changed there.
#include "controls/OleContent.h"

#include <QImage>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

class QFileSystemWatcher;
class QMimeData;

namespace zq {

class TOLEContainerEx : public QWidget, public TObjectContainer
{
    Q_OBJECT
public:
    explicit TOLEContainerEx(QWidget *owner = nullptr);
    ~TOLEContainerEx() override;

    // TObjectContainer
    void ClearContent() override;
    int GetContentKind() const override { return m_content.GetContentKind(); }
    void LoadFromStreamEx(const QByteArray &stream, int kind) override;
    QByteArray SaveToStreamEx(bool compressed) const override;
    TOLEInfo &GetInfo() override { return m_content.GetInfo(); }

    const TOLEContent &Content() const { return m_content; }
    void LoadFromFileEx(const QString &fileName, int kind);
    // Written to a temporary file beside it and renamed over the old one when complete.
    void SaveToFileEx(const QString &fileName, bool compressed) const;
    // Copies Source's content through a compressed stream, then its display settings.
    void AssignFrom(TObjectContainer &source);
    // A picture when the extension is a picture format, else an embedded object from the file.
    void LoadFile(const QString &fileName);
    void CreateObjectFromFile(const QString &fileName, bool iconic = false);
    QString GetOleClassName() const { return m_content.GetOleClassName(); }
    QString GetObjectFileExt() const { return m_content.GetObjectFileExt(); }
    int GetState() const;

    // Clipboard formats: 15 a file list, 0 an object, 3 a metafile, 2 a bitmap; -1 none.
    int DefaultPasteFormat() const;
    int GetPasteFormat(int requested) const;
    void PasteDefault() { PasteAs(DefaultPasteFormat()); }
    void PasteAs(int format);
    // The same for data that came otherwise than by the clipboard (a drop).
    static int PasteFormatOf(const QMimeData *data, int requested);
    void PasteFrom(const QMimeData *data, int format);
    void CopyToClipboard() const;
    bool CanPasteObject() const;

    // Draws without rotation, focus or hatching, fitted and centred in Width x Height.
    void DrawTo(QPainter &painter, int width, int height);
    void SaveAsMetafile(const QString &fileName, int width, int height, bool rotate, bool highLimit,
                        bool recolor);
    void SaveAsBitmap(const QString &fileName, int width, int height, bool rotate, bool final,
                      bool monochrome);

    // Opens the object's document in the desktop's program ("open" verb); shows the object
    // hatched until the changed file has been taken back.
    void DoVerb(int verb);
    // How documents are opened; tests put a recorder here.
    using TDocumentOpener = std::function<bool(const QString &fileName)>;
    void SetDocumentOpener(TDocumentOpener opener) { m_opener = std::move(opener); }

    TSizeMode SizeMode() const { return m_sizeMode; }
    void SetSizeMode(TSizeMode mode);
    bool DropAccept() const { return acceptDrops(); }
    void SetDropAccept(bool value) { setAcceptDrops(value); }
    QStringList DroppedFiles() const { return m_droppedFiles; }
    // The last rendered display, rotated.
    const QImage &CacheImage() const { return m_cache; }

Q_SIGNALS:
    void OnChange();
    void OnDone();
    void OnClick();
    void OnDblClick();
    void OnDropFiles(const QStringList &files);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void Changed();
    void RenderCache();
    void DrawInto(QPainter &painter, const TOLELayout &layout, bool hatch);
    void DocumentFileChanged();
    void DoneTimerTick();
    void StopWatching();

    TOLEContent m_content;
    TSizeMode m_sizeMode = TSizeMode::smClip;
    bool m_dirty = true;
    int m_cachedState = -1;
    int m_cachedWidth = -1;
    int m_cachedHeight = -1;
    QImage m_cache;
    QStringList m_droppedFiles;
    QTimer m_doneTimer;
    // The document being edited in the desktop's program.
    QString m_documentFile;
    std::unique_ptr<QFileSystemWatcher> m_watcher;
    QTimer m_settleTimer;
    bool m_open = false;
    TDocumentOpener m_opener;
};

} // namespace zq
