#pragma once
// The output-selection tree and its sheet list as the print and contents dialogs place them: a
// press on a node's or a sheet's tick box ticks it (while ticking is on), the list shows the
// sheets of the node last selected or ticked, and a sheet's tick settles its node's tick.
#include "controls/ui/VstView.h"
#include "mainwindow/LsvSlct.h"
#include "mainwindow/TrvSlct.h"
#include "mainwindow/ui/TreeSheetViews.h"

#include <QSplitter>
#include <QTreeView>
#include <map>

namespace zq {

class TLsvSlctDelegate;

// The tick images: none, off, on, partly on.
const QList<QIcon> &TickStateImages();

class TTrvSlctView : public TOverlaidVstView
{
    Q_OBJECT
public:
    explicit TTrvSlctView(QWidget *parent = nullptr);
    ~TTrvSlctView() override;
    TTrvSlct &Slct() { return m_slct; }
    // Whether presses on tick boxes tick (off: the ticks are only shown).
    void SetTicking(bool on) { m_ticking = on; }
    bool Ticking() const { return m_ticking; }

Q_SIGNALS:
    void NodeTicked(zq::TVstNode *node);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    bool m_ticking = true;
    TTrvSlct m_slct; // after the view it lives on, so it goes first
};

class TLsvSlctView : public QTreeView
{
    Q_OBJECT
public:
    explicit TLsvSlctView(TLsvSlct &list, QWidget *parent = nullptr);
    TLsvSlct &List() const { return m_list; }
    void SetTicking(bool on) { m_ticking = on; }
    // The tick box of a row, in viewport coordinates.
    QRect TickRect(int row) const;

Q_SIGNALS:
    void SheetTicked(int row);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    TLsvSlct &m_list;
    TLsvSlctDelegate *m_delegate = nullptr;
    bool m_ticking = true;
};

// Tree and sheet list side by side.
class TTrvSlctPane : public QSplitter
{
    Q_OBJECT
public:
    explicit TTrvSlctPane(QWidget *parent = nullptr);
    TTrvSlctView &TreeView() const { return *m_tree; }
    TLsvSlctView &ListView() const { return *m_listView; }
    TTrvSlct &Slct() const { return m_tree->Slct(); }
    TLsvSlct &List() const { return *m_list; }
    void SetTicking(bool on);
    // Clears and builds the tick tree from the design's view; the list is emptied.
    void Rebuild(TVstDisp &view);
    // The node whose sheets the list shows.
    TVstNode *ShownNode() const { return m_shown; }
    void ShowSheetsOf(TVstNode *node);

private:
    TLsvSlct *m_list;
    TTrvSlctView *m_tree;
    TLsvSlctView *m_listView;
    TVstNode *m_shown = nullptr;
};

} // namespace zq
