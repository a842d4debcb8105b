/*
 * Shows a bound editor's objects in a read-only text without owning them. An item is looked up in
 * the editor's list, and its index there picks the view and the frame through GetView and
 * GetFrame. PlaceViews then lays the views over their placeholders and refreshes stale pictures
 * from the frames. With no editor or callback the lookups give nullptr and the item is passed
 * over.
 */
#include "calcsheets/ui/RichViewZQ.h"

#include "calcsheets/ui/RichEditZQ.h"

#include <QScopeGuard>

namespace zq::calcsheets {

TRichViewZQ::TRichViewZQ(QWidget *parent)
    : TRichEditEx(parent)
{
    setReadOnly(true);
    SetOleEnabled(true);
}

TRichViewZQ::~TRichViewZQ()
{
    m_editor = nullptr;
    GetFrame = nullptr;
    GetView = nullptr;
}

void TRichViewZQ::BindTo(TRichEditZQ *editor)
{
    m_editor = editor;
    viewport()->update();
}

bool TRichViewZQ::Bound(const TObjItem *item) const
{
    return item && m_editor && m_editor->OwnsObject(item);
}

TObjView *TRichViewZQ::ViewOf(const TObjItem *item) const
{
    // The Bound check also guarantees that IndexOf below is not negative, so the callback gets a
    // valid index.
    if (!Bound(item) || !GetView)
        return nullptr;
    return GetView(m_editor->ObjList().IndexOf(item));
}

TObjFrame *TRichViewZQ::FrameOfItem(const TObjItem *item) const
{
    if (!Bound(item) || !GetFrame)
        return nullptr;
    return GetFrame(m_editor->ObjList().IndexOf(item));
}

bool TRichViewZQ::InsertObjectAtCaret(TObjItem &item, QSize size)
{
    TReObject record;
    return InsertObjectLine(item, size, record);
}

void TRichViewZQ::UpdateObjectSizes()
{
    ResizePlaceholders([this](const TObjItem *item) { return Bound(item); });
}

void TRichViewZQ::setVisible(bool visible)
{
    // Only hiding is handled here; which views come back is decided by PlaceViews from the
    // placeholders in sight.
    if (!visible && m_editor)
        for (const auto &owned : m_editor->ObjList()) {
            TObjItem *item = owned.get();
            if (TObjView *view = ViewOf(item))
                view->hide();
        }
    TRichEditEx::setVisible(visible);
}

void TRichViewZQ::Clear()
{
    TUpdateState state;
    BeginUpdate(state);
    auto close = qScopeGuard([&] { EndUpdate(state, 0); });
    document()->setPlainText(QString());
}

// Works in three passes: clear every mark, set it again for placeholders in view, then apply the
// marks. A view that stays in sight is therefore not hidden and shown again in between.
void TRichViewZQ::PlaceViews()
{
    if (!m_editor)
        return;
    TObjList &list = m_editor->ObjList();
    for (const auto &owned : list) {
        TObjItem *item = owned.get();
        if (TObjView *view = ViewOf(item))
            view->Shown = false;
    }
    ForVisibleObjects([this](int cp, TObjItem *item) {
        TObjView *view = ViewOf(item);
        if (!view)
            return;
        view->Shown = true;
        const QRect rect = PanelRectAt(cp);
        if (view->geometry() != rect)
            view->setGeometry(rect);
        // Painting a frame is skipped while the picture still fits; without a frame the old
        // picture stays.
        if (view->SizeDiffers() || view->NeedsRepaint)
            if (TObjFrame *frame = FrameOfItem(item)) {
                QImage picture;
                frame->PaintToImage(picture, rect.width(), rect.height());
                view->SetPicture(picture);
            }
    });
    for (const auto &owned : list) {
        TObjItem *item = owned.get();
        if (TObjView *view = ViewOf(item); view && view->isVisible() != view->Shown)
            view->setVisible(view->Shown);
    }
}

} // namespace zq::calcsheets
