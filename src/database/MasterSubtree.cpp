/*
 * Copies master items into a design tree, node by node, for two kinds of tree that insert nodes
 * differently. A copy takes three steps: a record is filled from the master item, the tree takes
 * ownership of it and returns a node, and the node then receives what depends on its place among
 * its ancestors. The recursive copy adds a parent before its children, so a child's code path can
 * be read from nodes already in the tree. The level limit decides both how deep the copy goes and
 * whether an expand button is shown.
 */
#include "database/MasterSubtree.h"

#include "database/MasterTables.h"
#include "foundation/Labels.h"
#include "foundation/LibText.h"
#include "foundation/SheetKinds.h"
#include "foundation/XMLTag.h"

namespace zq {

namespace {

bool IsBlank(const QString &text)
{
    return TrimChars(text, kBlanks).isEmpty();
}

// The record of a master item, before it is placed in a tree.
std::unique_ptr<TTrObj> RecordOfItem(const TMstItmTRM &item, qint16 mark, quint8 value2)
{
    auto record = NewTrObj(qint16(item.Int(trmTREELEVEL)));
    record->TrGyomu = qint16(item.Int(trmGYOMUKUBN));
    record->TrNo = item.Int(trmSEQUENCENO);
    record->TrOrder = item.Int(trmTREEORDER);
    record->TrGrp = SheetGroupFromCode(item.Str(trmLISTKUBN));
    record->TrMrk = 0;
    record->TrISlt = 1;
    record->TrWSlt = value2;
    record->TrCode = item.Str(trmMSYOCODE);
    record->TrKanri = item.Str(trmKANRICODE);
    record->TrNam = item.Str(trmMSYONAME);
    record->TrKika = item.Str(trmMSYOKIKA);
    record->TrTani = item.Str(trmMSYOTANI);
    // The mark goes to TrStd, while TrMrk above starts at 0.
    record->TrStd = mark;
    record->TrSpc = 0;
    // FinishNode later adds its calculation block to this same document, so the text has to be set
    // first.
    record->TrXml->SetTagText(item.Str(trmTREESANSIKI));
    ParseTallyClasses(item.Str(trmSYUKEITAIKUBN), item.Str(trmKASETUKOUFLAG),
                      item.Str(trmSYUKOUSYUCODE), record->TrSyukei);
    return record;
}

// What a node needs once it stands in the tree: its path in the calculation block, and the
// expand button when the master item has children to copy.
void FinishNode(ITrNodeTree &tree, TDesignNode *node, const TMstItmTRM &item, int maxLevel,
                TMasterNodeView &masters, TMasterNode *masterNode)
{
    // The record is fetched back from the tree because its unique_ptr was moved into the
    // insertion.
    TTrObj *record = tree.GetTrObj(node);
    TXMLTag &doc = *record->TrXml;
    TXMLNode *block = doc.ForceNode(doc.ForceRoot(), {QStringLiteral("%blcalc")});
    const QString taniCode = item.Str(trmTANICODE);
    if (!IsBlank(taniCode))
        doc.WriteString(block, taniCode, QStringLiteral("%utc"));
    // The path follows the node's parents, so it can be built only after insertion.
    doc.WriteString(block, GetMsyoCodePath(tree, node), QStringLiteral("%trdna"));
    // With maxLevel 4, a level 3 item with children gets a button, but a level 4 item gets none
    // even if it has children.
    tree.SetHasChildren(node, masters.GetFirstChild(masterNode) != nullptr &&
                                  item.Int(trmTREELEVEL) < maxLevel);
}

// A template, because the static tree type picks the NewTreeNodeFromMaster overload; the common
// base interface has no insertion method.
template <class Tree>
TDesignNode *AddSubtree(int maxLevel, Tree &tree, TDesignNode *parent, bool siblings, qint16 mark,
                        quint8 value2, TMasterNodeView &masters, TMasterNode *masterNode)
{
    TDesignNode *first = nullptr;
    for (TMasterNode *m = masterNode; m; m = masters.GetNextSibling(m)) {
        const TMstItmTRM *item = masters.Item(m);
        // A missing or too deep item ends the whole run of siblings, not just its own turn.
        if (!item || item->Int(trmTREELEVEL) > maxLevel)
            break;
        TDesignNode *node = NewTreeNodeFromMaster(maxLevel, tree, parent, mark, value2, masters, m);
        if (!first)
            first = node;
        // Siblings is true from here down, so the copy runs along each row of children; the
        // caller's flag governs the starting row alone.
        AddSubtree(maxLevel, tree, node, true, mark, value2, masters, masters.GetFirstChild(m));
        if (!siblings)
            break;
    }
    return first;
}

} // namespace

QString GetMsyoCodePath(const ITrNodeTree &tree, TDesignNode *node)
{
    QStringList codes;
    // Walking up and prepending gives top-down order: code A at level 1 above code B at level 2
    // gives "A,B". A level 0 node adds nothing, and a null node gives an empty string.
    for (TDesignNode *n = node; n; n = tree.GetParent(n)) {
        const TTrObj *record = tree.GetTrObj(n);
        if (record && record->TrLvl > 0)
            codes.prepend(record->TrCode);
    }
    return codes.join(QLatin1Char(','));
}

TDesignNode *NewTreeNodeFromMaster(int maxLevel, IVstNodeTree &tree, TDesignNode *parent,
                                   qint16 mark, quint8 value2, TMasterNodeView &masters,
                                   TMasterNode *masterNode)
{
    const TMstItmTRM *item = masterNode ? masters.Item(masterNode) : nullptr;
    if (!item)
        return nullptr;
    TDesignNode *node =
        tree.InsertTrNode(parent, IVstNodeTree::imLastChild, RecordOfItem(*item, mark, value2));
    FinishNode(tree, node, *item, maxLevel, masters, masterNode);
    return node;
}

TDesignNode *NewTreeNodeFromMaster(int maxLevel, ITrvNodeTree &tree, TDesignNode *parent,
                                   qint16 mark, quint8 value2, TMasterNodeView &masters,
                                   TMasterNode *masterNode)
{
    const TMstItmTRM *item = masterNode ? masters.Item(masterNode) : nullptr;
    if (!item)
        return nullptr;
    auto record = RecordOfItem(*item, mark, value2);
    record->TrPNo = -1; // the plain trees keep no parent numbers
    const QString caption = AppendParenNote(item->Str(trmMSYONAME), item->Str(trmMSYOKIKA));
    TDesignNode *node = tree.AddChild(parent, caption, std::move(record));
    FinishNode(tree, node, *item, maxLevel, masters, masterNode);
    // Comes last, so the tree sees the record with its path and button state set, though the
    // children are not added yet.
    tree.NodeAdded(node);
    return node;
}

TDesignNode *AddMasterSubtree(int maxLevel, IVstNodeTree &tree, TDesignNode *parent, bool siblings,
                              qint16 mark, quint8 value2, TMasterNodeView &masters,
                              TMasterNode *masterNode)
{
    return AddSubtree(maxLevel, tree, parent, siblings, mark, value2, masters, masterNode);
}

TDesignNode *AddMasterSubtree(int maxLevel, ITrvNodeTree &tree, TDesignNode *parent, bool siblings,
                              qint16 mark, quint8 value2, TMasterNodeView &masters,
                              TMasterNode *masterNode)
{
    return AddSubtree(maxLevel, tree, parent, siblings, mark, value2, masters, masterNode);
}

} // namespace zq
