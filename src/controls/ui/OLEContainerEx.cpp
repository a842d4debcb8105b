/*
 * Shows an embedded object or picture, loads it from streams, files, the clipboard and drops,
 * exports it, and opens its document in another program. Changes to m_content go through Changed,
 * and the next paint rebuilds the cached image and emits OnChange. DoVerb writes the document to a
 * temporary folder and watches it; a save there starts the settle timer, which takes the document
 * back and leads to OnDone. StopWatching ends that session and must run before the content is
 * replaced, or a late save of the old document would land in the new content.
 */
#include "controls/ui/OLEContainerEx.h"

#include "controls/ClipboardFormats.h"
#include "controls/OleClassInfo.h"
#include "foundation/Graphics.h"
#include "foundation/LibRound.h"
#include "foundation/MessageService.h"
#include "foundation/Metafile.h"
#include "foundation/SaveFile.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QMimeData>
#include <QPainter>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QUrl>
#include <QUuid>
#include <cmath>

namespace zq {

namespace {

const QString kObjectMime = EmbeddedObjectMimeType();
const QStringList kMetafileMimes = MetafileMimeTypes();

// QSaveFile writes beside the target and replaces it only on commit, so a failed write leaves an
// existing file as it was.
void WriteFileAtomically(const QString &fileName, const QByteArray &bytes)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
        !CommitSaveFile(file))
        throw EZQError(QStringLiteral("ファイル\"%1\"に書き込めません。").arg(fileName));
}

// A busy cursor for as long as it lives.
class TBusyCursor
{
public:
    // Qt stacks override cursors, so every one set needs its own restore. The destructor does that
    // even when loading throws.
    TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
};

// Makes a bare file name from an object's label, so that it cannot point outside the folder it is
// joined to. "docs/a.doc" becomes "a.doc", while an empty name or one that starts with a dot, such
// as "..", is replaced by a fixed name with the given extension.
QString SafeFileName(const QString &label, const QString &ext)
{
    QString name = QFileInfo(label).fileName();
    name.remove(QLatin1Char('/')).remove(QLatin1Char('\\'));
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        name = QStringLiteral("オブジェクト") + ext;
    return name;
}

} // namespace

TOLEContainerEx::TOLEContainerEx(QWidget *owner)
    : QWidget(owner)
{
    resize(121, 121);
    setFocusPolicy(Qt::StrongFocus);
    // The cached image covers the whole widget, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_doneTimer.setSingleShot(true);
    m_doneTimer.setInterval(300);
    connect(&m_doneTimer, &QTimer::timeout, this, &TOLEContainerEx::DoneTimerTick);
    m_settleTimer.setSingleShot(true);
    // Each notice from the watcher restarts this timer. A program that writes in several steps
    // thus causes one read, 300 ms after its last step.
    m_settleTimer.setInterval(300);
    connect(&m_settleTimer, &QTimer::timeout, this, &TOLEContainerEx::DocumentFileChanged);
    // The opener is a member function object, so another can take its place. False means that
    // nothing could open the file.
    m_opener = [](const QString &file) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    };
}

TOLEContainerEx::~TOLEContainerEx()
{
    StopWatching();
}

// ------------------------------------------------------------------ content

void TOLEContainerEx::Changed()
{
    // OnChange is not emitted here but when the content is next painted, so several changes in a
    // row are reported once.
    m_dirty = true;
    update();
}

void TOLEContainerEx::ClearContent()
{
    StopWatching();
    m_content.ClearContent();
    Changed();
}

void TOLEContainerEx::LoadFromStreamEx(const QByteArray &stream, int kind)
{
    StopWatching();
    try {
        m_content.LoadFromStreamEx(stream, kind);
    } catch (...) {
        // A failed load may have altered the content already, so the display is refreshed before
        // the error goes on to the caller.
        Changed();
        throw;
    }
    Changed();
}

QByteArray TOLEContainerEx::SaveToStreamEx(bool compressed) const
{
    if (m_content.GetContentKind() == 0)
        throw EZQError(QStringLiteral("OLE コンテナが空なので指定された動作は許されません"));
    return m_content.SaveToStreamEx(compressed);
}

void TOLEContainerEx::LoadFromFileEx(const QString &fileName, int kind)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EZQError(QStringLiteral("ファイル\"%1\"を開けません。").arg(fileName));
    LoadFromStreamEx(file.readAll(), kind);
}

void TOLEContainerEx::SaveToFileEx(const QString &fileName, bool compressed) const
{
    WriteFileAtomically(fileName, SaveToStreamEx(compressed));
}

void TOLEContainerEx::AssignFrom(TObjectContainer &source)
{
    // An empty container cannot be saved to a stream, as SaveToStreamEx shows above for this
    // class, so kind 0 is handled by clearing.
    const int kind = source.GetContentKind();
    if (kind == 0)
        ClearContent();
    else
        LoadFromStreamEx(source.SaveToStreamEx(true), kind);
    // The display information is copied after the load, so the source's settings are the ones that
    // remain.
    GetInfo().Assign(source.GetInfo());
    Changed();
}

void TOLEContainerEx::LoadFile(const QString &fileName)
{
    StopWatching();
    m_content.LoadFile(fileName);
    Changed();
}

void TOLEContainerEx::CreateObjectFromFile(const QString &fileName, bool iconic)
{
    Q_UNUSED(iconic)
    StopWatching();
    m_content.CreateObjectFromFile(fileName);
    Changed();
}

int TOLEContainerEx::GetState() const
{
    // Without an object the state is osEmpty, even when the container shows a picture.
    if (!m_content.HasObject())
        return osEmpty;
    return m_open ? osOpen : osLoaded;
}

void TOLEContainerEx::SetSizeMode(TSizeMode mode)
{
    if (m_sizeMode != mode) {
        m_sizeMode = mode;
        Changed();
    }
}

// ------------------------------------------------------------------ clipboard

bool TOLEContainerEx::CanPasteObject() const
{
    const QMimeData *data = QApplication::clipboard()->mimeData();
    return data && data->hasFormat(kObjectMime);
}

int TOLEContainerEx::DefaultPasteFormat() const
{
    return PasteFormatOf(QApplication::clipboard()->mimeData(), -1);
}

int TOLEContainerEx::GetPasteFormat(int requested) const
{
    return PasteFormatOf(QApplication::clipboard()->mimeData(), requested);
}

// Checks a requested format against the data, or picks one when the request is negative. The order
// is files (15), object (0), metafile (3), bitmap (2). With a metafile and a bitmap present, -1
// gives 3, a request for 2 gives 2, and a request for 15 gives -1 for not available.
int TOLEContainerEx::PasteFormatOf(const QMimeData *data, int requested)
{
    const bool files = !ClipboardFiles(data).isEmpty();
    const bool object = data && data->hasFormat(kObjectMime);
    const bool metafile = !ClipboardMetafile(data).isEmpty();
    const bool bitmap = data && data->hasImage();
    if (requested < 0)
        return files ? 15 : object ? 0 : metafile ? 3 : bitmap ? 2 : -1;
    const bool available = (requested == 15 && files) || (requested == 0 && object) ||
                           (requested == 3 && metafile) || (requested == 2 && bitmap);
    return available ? requested : -1;
}

void TOLEContainerEx::PasteAs(int format)
{
    PasteFrom(QApplication::clipboard()->mimeData(), format);
}

void TOLEContainerEx::PasteFrom(const QMimeData *data, int format)
{
    StopWatching();
    const QStringList files = ClipboardFiles(data);
    if (format == 15 && !files.isEmpty()) {
        // Only the first of several files is taken, and its path is cut to 260 characters.
        m_content.LoadFile(files.first().left(260));
    } else if (format == 0 && data && data->hasFormat(kObjectMime)) {
        m_content.LoadFromStreamEx(data->data(kObjectMime), 1);
    } else if (format == 3 && !ClipboardMetafile(data).isEmpty()) {
        m_content.SetContent(ClipboardMetafile(data), 3);
    } else if (format == 2 && data && data->hasImage()) {
        QByteArray bmp;
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        // The clipboard hands over a decoded image, so it is encoded as BMP before it is stored as
        // content of kind 2.
        qvariant_cast<QImage>(data->imageData()).save(&buffer, "BMP");
        m_content.SetContent(bmp, 2);
    } else if (!m_content.HasObject()) {
        // When the format does not match the data, an object already held is kept and any other
        // content is cleared.
        m_content.ClearContent();
    }
    Changed();
}

void TOLEContainerEx::CopyToClipboard() const
{
    // The clipboard takes ownership of the data in setMimeData, so it is not deleted here.
    auto *data = new QMimeData;
    const QByteArray &raw = m_content.Raw();
    switch (m_content.GetContentKind()) {
    case 1:
        data->setData(kObjectMime, raw);
        break;
    case 3:
        data->setData(MetafileKind(raw) == TMetafileKind::Enhanced ? kMetafileMimes[0]
                                                                   : kMetafileMimes[2],
                      raw);
        break;
    case 4:
        data->setData(QStringLiteral("image/jpeg"), raw);
        break;
    default:
        break;
    }
    // A picture is offered next to the native format for programs that only accept images. For
    // kind 2 it is the only format.
    if (m_content.GetContentKind() != 0)
        data->setImageData(m_content.PictureImage());
    QApplication::clipboard()->setMimeData(data);
}

// ------------------------------------------------------------------ painting

void TOLEContainerEx::DrawInto(QPainter &painter, const TOLELayout &layout, bool hatch)
{
    if (layout.Visible) {
        painter.save();
        painter.setClipRect(layout.Clip);
        m_content.Draw(painter, layout.Draw);
        painter.restore();
    }
    // The hatching covers the whole device, not just the content, and appears even when the layout
    // has nothing visible.
    if (hatch)
        painter.fillRect(QRect(0, 0, painter.device()->width(), painter.device()->height()),
                         QBrush(Qt::black, Qt::BDiagPattern));
}

void TOLEContainerEx::RenderCache()
{
    TOLEInfo &info = GetInfo();
    // A pending reset marks the information modified: settle it before it is read.
    info.Normalize();
    const int state = GetState();
    // This is worked out before the flags are cleared. A new size or focus alone redraws the cache
    // but does not count as a change, so OnChange stays silent for it.
    const bool changed = info.Modified || m_dirty || state != m_cachedState;
    info.Modified = false;
    m_dirty = false;
    m_cachedState = state;
    m_cachedWidth = width();
    m_cachedHeight = height();

    const int angle = info.GetAngle();
    // The picture is drawn upright and turned afterwards, so a quarter turn needs the sides
    // swapped. A widget of 300 by 200 at 90 degrees draws on 200 by 300, and the turn brings it
    // back to 300 by 200.
    const bool odd = (angle / 90) % 2 != 0;
    QImage image(odd ? height() : width(), odd ? width() : height(), QImage::Format_RGB888);
    image.fill(palette().color(QPalette::Window));
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        if (m_content.GetContentKind() != 0) {
            const TOLELayout layout =
                LayoutContent(info, image.width(), image.height(), m_sizeMode,
                              m_content.DrawAspect() == kDrawAspectIcon, false);
            DrawInto(painter, layout, state == osOpen);
        }
        if (hasFocus()) {
            QStyleOptionFocusRect option;
            option.initFrom(this);
            option.rect = image.rect();
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
        }
    }
    m_cache = RotateBitmap(image, angle);
    // The signal comes last, when the cache and the stored state are complete. A handler that
    // changes the content then marks it for another paint.
    if (changed)
        Q_EMIT OnChange();
}

void TOLEContainerEx::paintEvent(QPaintEvent *)
{
    TOLEInfo &info = GetInfo();
    info.Normalize();
    // The cached state and size stand for what the image shows; the comparison also catches a
    // resize, which sets no flag.
    if (info.Modified || m_dirty || GetState() != m_cachedState || width() != m_cachedWidth ||
        height() != m_cachedHeight)
        RenderCache();
    QPainter painter(this);
    painter.drawImage(0, 0, m_cache);
}

// Draws the content at any size for export, without hatching, focus rectangle or rotation; the
// save methods turn the result themselves. An empty container draws nothing and leaves the
// background as the caller filled it.
void TOLEContainerEx::DrawTo(QPainter &painter, int width, int height)
{
    if (m_content.GetContentKind() == 0)
        return;
    const TOLELayout layout = LayoutContent(GetInfo(), width, height, m_sizeMode, false, true);
    if (!layout.Visible)
        return;
    painter.save();
    painter.setClipRect(layout.Place);
    m_content.Draw(painter, layout.Draw);
    painter.restore();
}

void TOLEContainerEx::SaveAsMetafile(const QString &fileName, int width, int height, bool rotate,
                                     bool highLimit, bool recolor)
{
    int w = width, h = height;
    if (width > 0 && height > 0) {
        // The width is limited to 1440, or 2880 with the high limit, and the height follows the
        // proportions: 2000 by 1000 becomes 1440 by 720.
        w = int(std::lround(std::min(highLimit ? 2880.0 : 1440.0, double(width))));
        h = int(RoundValue(kRoundHalfUp, 0, Extended(w) / (Extended(width) / height)));
    }
    // This also catches very flat shapes: 3000 by 1 scales to a height of 0.48, which rounds to 0.
    if (w <= 0 || h <= 0)
        throw EZQError(QStringLiteral("図の大きさが正しくありません。"));
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        DrawTo(painter, w, h);
    }
    QByteArray emf = MetafileFromBitmap(image, w, h);
    const int angle = GetInfo().GetAngle();
    if (rotate && angle != 0)
        emf = RotateMetafile(emf, angle);
    if (recolor)
        RecolorMetafile(emf, 2);
    WriteFileAtomically(fileName, emf);
}

void TOLEContainerEx::SaveAsBitmap(const QString &fileName, int width, int height, bool rotate,
                                   bool final, bool monochrome)
{
    // The single pixel is only a start, as FitBitmapSize sets the real size. Drawing therefore
    // uses the bitmap's own width and height instead of the requested ones.
    QImage bitmap(1, 1, QImage::Format_RGB888);
    FitBitmapSize(bitmap, width, height, final);
    bitmap.fill(Qt::white);
    {
        QPainter painter(&bitmap);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        DrawTo(painter, bitmap.width(), bitmap.height());
    }
    const int angle = GetInfo().GetAngle();
    QImage saved = rotate && angle != 0 ? RotateBitmap(bitmap, angle) : bitmap;
    // Reducing to two colours comes after the rotation, so the turn still works on full colours.
    // Threshold dithering gives plain black and white areas without a dot pattern.
    if (monochrome)
        saved = saved.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    // The picture is encoded in memory first, so a failure there does not touch the file on disk.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!saved.save(&buffer, "BMP"))
        throw EZQError(QStringLiteral("ビットマップを作成できません。"));
    WriteFileAtomically(fileName, bytes);
}

// ------------------------------------------------------------------ opening the document

void TOLEContainerEx::DoVerb(int verb)
{
    if (!m_content.HasObject())
        throw EZQError(QStringLiteral("OLE コンテナが空なので指定された動作は許されません"));
    // This value is taken as verb 0. Together with the range check below, the accepted verbs are
    // -65536 and -2 to 0.
    if (verb == -65536)
        verb = 0;
    // One verb: open the document; showing and opening come to the same.
    if (verb > 0 || verb < -2)
        throw EZQError(QStringLiteral("不正なオブジェクト バーブ"));
    // Any earlier session ends here, so a container has at most one temporary folder that it
    // watches.
    StopWatching();
    const TOleObjectInfo &object = m_content.ObjectInfo();
    // An object made from a dropped or pasted file is opened, never run.
    if (IsProgramDocument(SafeFileName(object.Label, m_content.GetObjectFileExt()),
                          object.Document))
        throw EZQError(QStringLiteral(
            "このオブジェクトはプログラムまたはスクリプトのため、開くことはできません。"));
    // A new folder for each opening keeps equal file names apart, and it lets StopWatching remove
    // the folder with everything the other program left in it.
    const QString folder = QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                               .filePath(QStringLiteral("zq-object-") +
                                         QUuid::createUuid().toString(QUuid::WithoutBraces));
    if (!QDir().mkpath(folder))
        throw EZQError(QStringLiteral("一時フォルダを作成できません。"));
    // The path is stored before the file is written, so if writing fails the next StopWatching
    // still finds the folder and removes it.
    m_documentFile =
        QDir(folder).filePath(SafeFileName(object.Label, m_content.GetObjectFileExt()));
    QFile file(m_documentFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(object.Document) != object.Document.size())
        throw EZQError(QStringLiteral("ファイル\"%1\"に書き込めません。").arg(m_documentFile));
    // Closing flushes the bytes and frees the file for the other program. It also comes before the
    // watcher starts, so this write is not taken for an edit.
    file.close();
    m_watcher = std::make_unique<QFileSystemWatcher>(QStringList{m_documentFile, folder});
    // Programs that save by renaming replace the file: the folder's change covers them.
    connect(m_watcher.get(), &QFileSystemWatcher::fileChanged, this,
            [this] { m_settleTimer.start(); });
    connect(m_watcher.get(), &QFileSystemWatcher::directoryChanged, this,
            [this] { m_settleTimer.start(); });
    if (!m_opener(m_documentFile)) {
        // The session is undone before the error is thrown, and m_open is set only once the opener
        // has succeeded.
        StopWatching();
        throw EZQError(QStringLiteral("このオブジェクトを開くプログラムが登録されていません。"));
    }
    m_open = true;
    update();
}

void TOLEContainerEx::DocumentFileChanged()
{
    QFile file(m_documentFile);
    // The file may be missing for a moment while it is being replaced. Nothing is lost by
    // returning, since its reappearance changes the folder and starts the timer again.
    if (m_documentFile.isEmpty() || !file.open(QIODevice::ReadOnly))
        return;
    const QByteArray document = file.readAll();
    // A file that was deleted and written anew drops out of the watcher's list, so it is added
    // again for later saves.
    if (m_watcher && !m_watcher->files().contains(m_documentFile))
        m_watcher->addPath(m_documentFile);
    try {
        if (!m_content.TakeBackDocument(document))
            return;
    } catch (const EZQError &e) {
        ShowError(e.Message());
        // The watcher keeps running after an error, so the next save gets another try.
        return;
    }
    // The state goes back to loaded, but the file is still watched, and further saves are taken
    // back in the same way.
    m_open = false;
    Changed();
    m_doneTimer.start();
}

void TOLEContainerEx::DoneTimerTick()
{
    m_doneTimer.stop();
    Q_EMIT OnDone();
}

// Ends the session with the other program and deletes its folder. The watcher goes before the
// files do, so the removal is not seen as a change. With no session the path is empty and nothing
// is removed, so the call may be repeated freely. A pending OnDone is not cancelled.
void TOLEContainerEx::StopWatching()
{
    m_settleTimer.stop();
    m_watcher.reset();
    if (!m_documentFile.isEmpty())
        QDir(QFileInfo(m_documentFile).absolutePath()).removeRecursively();
    m_documentFile.clear();
    if (m_open) {
        m_open = false;
        update();
    }
}

// ------------------------------------------------------------------ input

void TOLEContainerEx::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    Q_EMIT OnClick();
}

void TOLEContainerEx::mouseDoubleClickEvent(QMouseEvent *)
{
    // Opening is the owner's choice: a double click never runs a verb by itself.
    Q_EMIT OnDblClick();
}

void TOLEContainerEx::dragEnterEvent(QDragEnterEvent *event)
{
    if (!ClipboardFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TOLEContainerEx::dropEvent(QDropEvent *event)
{
    m_droppedFiles = ClipboardFiles(event->mimeData());
    event->acceptProposedAction();
    if (m_droppedFiles.isEmpty())
        return;
    try {
        // The busy cursor ends with this block, before an error message is shown.
        TBusyCursor busy;
        LoadFile(m_droppedFiles.first().left(260));
    } catch (const EZQError &e) {
        // The error is shown here because exceptions must not pass through Qt's event handling.
        // OnDropFiles is not emitted in that case.
        ShowError(e.Message());
        return;
    }
    // The owner receives all the dropped files, although only the first has been loaded.
    Q_EMIT OnDropFiles(m_droppedFiles);
}

// The focus rectangle is redrawn without counting as a change of the display.
void TOLEContainerEx::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // No real width equals -1, so the next paint rebuilds the cache while the change flags stay
    // clear.
    m_cachedWidth = -1;
    update();
}

void TOLEContainerEx::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    m_cachedWidth = -1;
    update();
}

} // namespace zq
