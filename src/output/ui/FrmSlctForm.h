#pragma once
// What the batch printing dialog and the contents dialog share: the tick tree over the design
// with the sheet list beside it, the remembered width of the list, the ticks loaded for a print
// pattern on the first activation (and by 再試行) and stored again, and the preview form the
// dialog prints through.
#include "foundation/ui/FormEx.h"
#include "output/ui/FrmPrn.h"

#include <QPointer>
#include <memory>

class QLabel;
class QPushButton;

namespace zq {

class TDbZQ;
class TTrvSlct;
class TTrvSlctPane;
class TVstDisp;
class TVstNode;

// The preview form of a selection dialog: a print preview that knows the dialog that made it.
class TFrmPrnSlct : public TFrmPrn
{
    Q_OBJECT
public:
    explicit TFrmPrnSlct(QWidget *caller);
    QPointer<QWidget> Caller;
};

// The names one to a line, each after "・", for the messages that name sheets; past the first
// few only their count.
QString NamedSheetList(const QStringList &names);

class TFrmSlctForm : public TFormEx
{
    Q_OBJECT
public:
    TFrmSlctForm(TDbZQ &db, QWidget *owner);
    ~TFrmSlctForm() override;

    TTrvSlct &Slct() const;
    TTrvSlctPane &Pane() const { return *m_pane; }
    TFrmPrnSlct &Preview() const { return *m_preview; }
    TVstDisp *View() const { return m_view; }
    int Pattern() const { return m_pattern; }

    // The two captions over the tree and the list.
    QLabel *LblTree;
    QLabel *LblList;
    QPushButton *BtnReLoad;

    // Closing keeps the list's width and the placement and stores what the dialog stores; not
    // while a run is going on.
    void done(int result) override;

protected:
    // The stored placement for this screen, else centred over Owner; modal.
    int ShowPlaced(QWidget *owner);
    // What closing stores in the open work.
    virtual void StoreOnClose() = 0;
    // A run is going on.
    virtual bool Running() const = 0;
    // Keeps the design's view and the pattern the ticks are loaded for.
    void BindTree(TVstDisp *view, int pattern);
    // Rebuilds the tick tree from the view and loads the ticks of the pattern; with Expand the
    // root and the nodes of level 0 open and the first node is selected.
    void ReloadTree(bool expand);
    // Stores the ticks as the design's current print selection.
    void StoreMarks();
    // The first field of the form's ".Param" layout value: the list's width.
    void LoadListWidth();
    void SaveListWidth();
    // Selects Node, shows it and lists its sheets.
    void ShowNode(TVstNode *node);
    // The smallest size: 740 x 450, or what the laid-out controls need at a larger font.
    void FitMinimumSize();
    // Runs once, at the first showing.
    virtual void FirstActivation();

    void showEvent(QShowEvent *event) override;

    TDbZQ &m_db;

private:
    TTrvSlctPane *m_pane;
    std::unique_ptr<TFrmPrnSlct> m_preview;
    TVstDisp *m_view = nullptr;
    int m_pattern = 0;
    bool m_firstActivation = true;
};

} // namespace zq
