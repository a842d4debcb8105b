#pragma once
// The work-breakdown tree master in memory: its item list, the process-wide cache of the
// trees last loaded, the loader that fills a list and a node view for a date, and the search
// for the master node of a design node.
#include "database/MasterRecord.h"
#include "database/MasterTables.h"
#include "foundation/LibList.h"

#include <QString>
#include <memory>

namespace zq {

class TMyDb;
class TMyFieldAccess;
class TXMLTag;

// One TREEMST row.
class TMstItmTRM : public TFieldRecord
{
public:
    TMstItmTRM()
        : TFieldRecord(TableDefTRM())
    {
    }
    quint8 Mark = 0;
};

class TMstLstTRM : public TListObject<TMstItmTRM>
{
public:
    // By names code (byte-wise), then sequence number.
    void Sort();
    // First index holding Code in a list sorted by Sort; negative when none.
    int FindFirst(const QString &code) const;
    // Index + 1 when that item holds Code, else -1.
    int FindNext(const QString &code, int index) const;
    // A zeroed item, appended or inserted at InsertPos.
    TMstItmTRM *NewItem(bool append);
    int InsertPos = 0;
    // Replaces the items by copies of Source's items for which Keep is true.
    template <class P> void CopyFrom(const TMstLstTRM &source, P &&keep)
    {
        Clear();
        for (int i = 0; i < source.Count(); ++i)
            if (keep(*source.GetItem(i)))
                NewItem(true)->CopyFrom(*source.GetItem(i));
    }
};

// A node of a node view; only the view knows what it is.
class TMasterNode;

// The tree view that the loader fills; the main window's tree views implement it, and
// TMemNodeView serves where no window is.
class TMasterNodeView
{
public:
    virtual ~TMasterNodeView() = default;
    virtual void Clear() = 0;
    // Appends a node as the last child of Parent (top level for nullptr).
    virtual TMasterNode *AddChildText(TMasterNode *parent, const QString &caption) = 0;
    virtual void SetItem(TMasterNode *node, TMstItmTRM *item) = 0;
    virtual TMstItmTRM *Item(TMasterNode *node) const = 0;
    virtual QString Caption(TMasterNode *node) const = 0;
    // Every node, parents before children, siblings in order.
    virtual TMasterNode *FindFirst() const = 0;
    virtual TMasterNode *FindNext(TMasterNode *node) const = 0;
    virtual TMasterNode *GetParent(TMasterNode *node) const = 0;
    virtual TMasterNode *GetFirstChild(TMasterNode *node) const = 0;
    virtual TMasterNode *GetNextSibling(TMasterNode *node) const = 0;
};

// A node view held in memory.
class TMemNodeView : public TMasterNodeView
{
public:
    TMemNodeView();
    ~TMemNodeView() override;
    void Clear() override;
    TMasterNode *AddChildText(TMasterNode *parent, const QString &caption) override;
    void SetItem(TMasterNode *node, TMstItmTRM *item) override;
    TMstItmTRM *Item(TMasterNode *node) const override;
    QString Caption(TMasterNode *node) const override;
    TMasterNode *FindFirst() const override;
    TMasterNode *FindNext(TMasterNode *node) const override;
    TMasterNode *GetParent(TMasterNode *node) const override;
    TMasterNode *GetFirstChild(TMasterNode *node) const override;
    TMasterNode *GetNextSibling(TMasterNode *node) const override;

    struct Node;

private:
    std::unique_ptr<Node> m_root;
};

// What a loader shows while it reads: the busy cursor and the wait window. The window's side
// implements it; nullptr shows nothing.
class TLoadOwner
{
public:
    virtual ~TLoadOwner() = default;
    virtual void SetBusyCursor(bool on) = 0;
    // True when the owner (or the control it belongs to) is visible, so a wait window may show.
    virtual bool Visible() const = 0;
    virtual void ShowWait(const QString &caption, const QString &message) = 0;
    virtual void CloseWait() = 0;
};

struct TTrmCacheItem
{
    quint8 ByCategory = 0;
    qint16 Category = 0;
    qint16 System = 0;
    QString Municipality;
    QString Date;
    TMstLstTRM List;
};

// The trees last loaded, most recently used first, at most five.
class TTrmCacheList : public TListObject<TTrmCacheItem>
{
public:
    static constexpr int kMaxEntries = 5;
    TTrmCacheItem *Find(bool byCategory, qint16 category, const QString &date,
                        const QString &municipality, qint16 system);
    TTrmCacheItem *Add(bool byCategory, qint16 category, const QString &date,
                       const QString &municipality, qint16 system);
};

// The one cache of the process.
TTrmCacheList &TreeMasterCache();
// Test hook: how many times a tree was read from the database.
int TreeMasterDatabaseReads();

// Fills List (and Nodes when given) with the rows valid on Date of the system and
// municipality, of Category only when ByCategory; returns the number of rows.
int LoadTreeMaster(TMyDb &db, TLoadOwner *owner, TMasterNodeView *nodes, TMstLstTRM *list,
                   const QString &date, const QString &municipality, qint16 system, qint16 category,
                   bool byCategory);

// LoadTreeMaster for a design: at its master date (GetBugakYmd), for the system, municipality
// and category of the current record of its attribute table.
int LoadTreeMasterFor(TMyDb &db, TLoadOwner *owner, TMasterNodeView *nodes, TMstLstTRM *list,
                      TMyFieldAccess &attributes, bool byCategory);

// Builds the node view from a list in tree order: each item goes under the node last added one
// level above it.
void BuildTreeMasterNodes(TMasterNodeView &nodes, TMstLstTRM &list);

// The view node carrying the master item of a design node; List must be sorted by Sort.
// CalcDoc is the design node's calculation document (its "%trdna" path), or nullptr.
TMasterNode *FindTreeMasterNode(TMasterNodeView &nodes, TMstLstTRM &list, const QString &code,
                                qint16 category, const TXMLTag *calcDoc);

} // namespace zq
