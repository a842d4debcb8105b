#pragma once
// The read-only mirror of a formula editor: a text with placeholders like the editor's, whose
// objects are those of the bound editor, shown through view panels that carry a picture of the
// object's frame.
#include "calcsheets/ui/ObjFrame.h"
#include "calcsheets/ui/RichEditEx.h"

#include <QPointer>

namespace zq::calcsheets {

class TRichEditZQ;

class TRichViewZQ : public TRichEditEx
{
    Q_OBJECT
public:
    explicit TRichViewZQ(QWidget *parent = nullptr);
    ~TRichViewZQ() override;

    // Binds the view to an editor's objects; nullptr unbinds.
    void BindTo(TRichEditZQ *editor);
    TRichEditZQ *BoundEditor() const { return m_editor; }
    // Index in the bound list -> the object's frame, and its view in this mirror.
    std::function<TObjFrame *(int index)> GetFrame;
    std::function<TObjView *(int index)> GetView;

    QSize GetObjectSize(const TObjItem &item) const { return ObjectSizeOfKind(item.Kind); }
    // The placeholder at the caret on a line of its own.
    bool InsertObjectAtCaret(TObjItem &item, QSize size);
    void UpdateObjectSizes() override;
    void setVisible(bool visible) override;
    void Clear();
    // Shows the views of the objects in view, their pictures brought up to date.
    void PlaceViews();

protected:
    void PlacePanels() override { PlaceViews(); }

private:
    bool Bound(const TObjItem *item) const;
    TObjView *ViewOf(const TObjItem *item) const;
    TObjFrame *FrameOfItem(const TObjItem *item) const;

    QPointer<TRichEditZQ> m_editor;
};

} // namespace zq::calcsheets
