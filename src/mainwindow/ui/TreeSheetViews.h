#pragma once
// The work-breakdown tree view and the sheet list beside it, as the main window and the editors
// with a tree place them: each widget is built on the controller (tree) or its list model, and
// TTreeSheetPane puts the two side by side with the list following the tree's selection.
#include "controls/ui/VstView.h"
#include "mainwindow/LsvDisp.h"
#include "mainwindow/VstDisp.h"

#include <QSplitter>
#include <QTreeView>
#include <map>

namespace zq {

// The text colour of a node's record in the tree views (an invalid value: the view's own).
QVariant TrNodeForeground(const TTrObj *obj, bool linked);

// A tree view on the design's node images, which adds an image with an overlay drawn over it the
// first time a node asks for that pair.
class TOverlaidVstView : public TVstView
{
    Q_OBJECT
public:
    explicit TOverlaidVstView(QWidget *parent = nullptr);
    // Every node's caption, text colour and images from its record, by the rules of the
    // design's link category (Linked: the design is linked to an estimating system).
    void ShowTrNodes(bool linked);

protected:
    int Composed(int image, int overlay);

private:
    QList<QIcon> m_images;
    std::map<std::pair<int, int>, int> m_composed;
};

class TVstDispView : public TOverlaidVstView
{
    Q_OBJECT
public:
    explicit TVstDispView(TDbZQ &db, QWidget *parent = nullptr);
    ~TVstDispView() override;
    TVstDisp &Disp() { return m_disp; }
    // Lets the selected nodes be dragged inside the tree: a drop moves them, or copies them
    // with Ctrl, through the tree's cut, copy and paste; the drop mark is silver beside a node
    // where they may not go.
    void SetNodeDragDrop(bool on);

Q_SIGNALS:
    // A drop ran; Pasted: it came to the paste (the paste may still have refused).
    void NodesDropped(bool pasted);

private:
    TVstDisp m_disp; // after the view it lives on, so it goes first
};

class TLsvDispView : public QTreeView
{
    Q_OBJECT
public:
    explicit TLsvDispView(TLsvDisp &list, QWidget *parent = nullptr);
    TLsvDisp &List() const { return m_list; }

private:
    void TakeSelection();
    void ShowSelection();

    TLsvDisp &m_list;
    int m_syncing = 0;
};

// Tree and sheet list side by side.
class TTreeSheetPane : public QSplitter
{
    Q_OBJECT
public:
    explicit TTreeSheetPane(TDbZQ &db, QWidget *parent = nullptr);
    TVstDispView &TreeView() const { return *m_tree; }
    TLsvDispView &ListView() const { return *m_listView; }
    TVstDisp &Disp() const { return m_tree->Disp(); }
    TLsvDisp &List() const { return *m_list; }

private:
    TLsvDisp *m_list;
    TVstDispView *m_tree;
    TLsvDispView *m_listView;
};

} // namespace zq
