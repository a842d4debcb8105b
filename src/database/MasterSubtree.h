#pragma once
// Copying items of the work-breakdown tree master into a design tree: the main window's design
// tree and the plain trees of the selection dialogs implement the small interfaces below.
#include "database/TreeMaster.h"
#include "foundation/TreeRecords.h"

#include <QString>
#include <memory>

namespace zq {

// A node of a design tree view; only the view knows what it is.
class TDesignNode;

// What both kinds of design tree offer.
class ITrNodeTree
{
public:
    virtual ~ITrNodeTree() = default;
    // The record a node holds; nullptr for none.
    virtual TTrObj *GetTrObj(TDesignNode *node) const = 0;
    // nullptr at the top.
    virtual TDesignNode *GetParent(TDesignNode *node) const = 0;
    // Shows or hides the node's expand button.
    virtual void SetHasChildren(TDesignNode *node, bool hasChildren) = 0;
};

// The design tree of the main window (which also implements IDesignTreeView).
class IVstNodeTree : public virtual ITrNodeTree
{
public:
    enum TInsertMode { imBefore = 1, imAfter = 2, imFirstChild = 3, imLastChild = 4 };
    // Inserts a node holding Record relative to Node (nullptr: the top level).
    virtual TDesignNode *InsertTrNode(TDesignNode *node, int mode,
                                      std::unique_ptr<TTrObj> record) = 0;
};

// The plain tree of the selection dialogs, whose nodes carry captions.
class ITrvNodeTree : public virtual ITrNodeTree
{
public:
    // Appends a node holding Record as the last child of Parent (nullptr: the top level).
    virtual TDesignNode *AddChild(TDesignNode *parent, const QString &caption,
                                  std::unique_ptr<TTrObj> record) = 0;
    // Runs after each node made from a master item.
    virtual void NodeAdded(TDesignNode *node) = 0;
};

// The names codes of Node and its ancestors above level 0, joined with "," from the top down.
QString GetMsyoCodePath(const ITrNodeTree &tree, TDesignNode *node);

// A design node under Parent made from the item of MasterNode, without its children; nullptr
// when MasterNode is nullptr. Mark is the standard-hierarchy mark, Value2 the caller's byte.
TDesignNode *NewTreeNodeFromMaster(int maxLevel, IVstNodeTree &tree, TDesignNode *parent,
                                   qint16 mark, quint8 value2, TMasterNodeView &masters,
                                   TMasterNode *masterNode);
TDesignNode *NewTreeNodeFromMaster(int maxLevel, ITrvNodeTree &tree, TDesignNode *parent,
                                   qint16 mark, quint8 value2, TMasterNodeView &masters,
                                   TMasterNode *masterNode);

// Copies MasterNode and its descendants up to MaxLevel under Parent, and with Siblings the
// master node's following siblings likewise; returns the first node made.
TDesignNode *AddMasterSubtree(int maxLevel, IVstNodeTree &tree, TDesignNode *parent, bool siblings,
                              qint16 mark, quint8 value2, TMasterNodeView &masters,
                              TMasterNode *masterNode);
TDesignNode *AddMasterSubtree(int maxLevel, ITrvNodeTree &tree, TDesignNode *parent, bool siblings,
                              qint16 mark, quint8 value2, TMasterNodeView &masters,
                              TMasterNode *masterNode);

} // namespace zq
