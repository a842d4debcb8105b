#pragma once
// The clipboards of the work-breakdown tree and the sheet list: the in-memory lists of the last
// cut or copy, the small payload a copy puts on the desktop's clipboard ("trv" for nodes, "lsv"
// for sheets) and the entries rebuilt from another work's tables when a payload names one.
// Any program can write the desktop's clipboard, so a payload is checked before it is used.
#include "controls/ClipboardFormats.h"
#include "foundation/TreeRecords.h"
#include "foundation/ZQTypes.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace zq {

class TDbTblTool;
class TDbZQ;
class TVstNode;

// The desktop's clipboard as the two views use it. The window installs the real one; without
// it a clipboard of this process stands in.
class ISystemClipboard
{
public:
    virtual ~ISystemClipboard() = default;
    virtual bool HasFormat(TClipFormat format) const = 0;
    // Empty when the format is not on the clipboard.
    virtual QByteArray Read(TClipFormat format) const = 0;
    // The payload becomes the only thing on the clipboard.
    virtual void Write(TClipFormat format, const QByteArray &payload) = 0;
    virtual void Clear() = 0;
};

ISystemClipboard &SystemClipboard();
// Nullptr goes back to the clipboard of this process.
void InstallSystemClipboard(ISystemClipboard *clipboard);

// A payload refused: its message says why, and nothing was changed.
class EClipPayloadError : public EZQError
{
public:
    using EZQError::EZQError;
};

struct TClipPayloadEntry
{
    qint32 TrNo = 0;
    qint32 TrLvl = 0;
    qint32 LsNo = 0; // sheet-list payloads only
};

struct TClipPayload
{
    QString WorkId;
    std::vector<TClipPayloadEntry> Entries;
};

// Limits on what a payload may hold, checked before anything is allocated for it.
inline constexpr qsizetype kMaxClipPayloadBytes = 1 << 20;
inline constexpr qint64 kMaxClipXmlBytes = 8 << 20;
inline constexpr int kMaxClipEntries = 20000;

// The container form of the payload's XML document (format Taikei or Keisansho).
QByteArray EncodeClipPayload(TClipFormat format, const TClipPayload &payload);
// Reads a payload (container or plain XML); raises EClipPayloadError for anything malformed,
// too large, or with a work number that is not four digits.
TClipPayload DecodeClipPayload(TClipFormat format, const QByteArray &bytes);
// Whether WorkId names a work of the session's user in the control table.
bool IsUsersWork(TDbZQ &db, const QString &workId);
// The payload on the desktop's clipboard, checked: none when the format is absent; raises
// EClipPayloadError when it is malformed or names a work that is not the user's.
std::optional<TClipPayload> ReadClipPayload(TDbZQ &db, TClipFormat format);

// Records read from another work, sorted by their number and owned here.
template <class T> class TClipRecordList
{
public:
    T *Find(qint32 no) const
    {
        const auto it = LowerBound(no);
        return it != m_items.end() && NumberOf(**it) == no ? it->get() : nullptr;
    }
    // The record of No; Added tells whether it is new (empty, numbered No).
    T *FindOrAdd(qint32 no, bool &added)
    {
        const auto it = LowerBound(no);
        added = it == m_items.end() || NumberOf(**it) != no;
        if (!added)
            return it->get();
        auto record = std::make_unique<T>();
        SetNumber(*record, no);
        return m_items.insert(it, std::move(record))->get();
    }
    int Count() const { return int(m_items.size()); }
    T *operator[](int i) const { return m_items[size_t(i)].get(); }
    void Clear() { m_items.clear(); }

private:
    static qint32 NumberOf(const TTrObj &r) { return r.TrNo; }
    static qint32 NumberOf(const TLsObj &r) { return r.LsNo; }
    static void SetNumber(TTrObj &r, qint32 no) { r.TrNo = no; }
    static void SetNumber(TLsObj &r, qint32 no) { r.LsNo = no; }
    auto LowerBound(qint32 no) const
    {
        return std::lower_bound(
            m_items.begin(), m_items.end(), no,
            [](const std::unique_ptr<T> &r, qint32 n) { return NumberOf(*r) < n; });
    }
    std::vector<std::unique_ptr<T>> m_items;
};
using TTrObjClipList = TClipRecordList<TTrObj>;
using TLsObjClipList = TClipRecordList<TLsObj>;

// The entries of a clipboard list; they point at records they do not own.
template <class Item> class TClipEntries
{
public:
    bool HasItems() const { return !m_items.empty(); }
    int Count() const { return int(m_items.size()); }
    Item &GetItem(int i) { return m_items[size_t(i)]; }
    const std::vector<Item> &Items() const { return m_items; }
    Item &AddNew()
    {
        m_items.emplace_back();
        return m_items.back();
    }
    void RemoveAt(int i) { m_items.erase(m_items.begin() + i); }

protected:
    std::vector<Item> m_items;
};

struct TVstClipItem
{
    TVstNode *Node = nullptr; // none for an entry of another work
    TTrObj *Obj = nullptr;
    bool Cut = false;
};

// The tree's clipboard list.
class TVstClip : public TClipEntries<TVstClipItem>
{
public:
    void Clear()
    {
        Records.Clear();
        m_items.clear();
    }
    void WriteToClipboard(const TClipPayload &payload);
    // Entries for the live nodes of another work that the payload names with their parents'
    // records; entries whose rows are missing or deleted are left out.
    void ReadFromWork(TDbTblTool &tool, const TClipPayload &payload);
    // The parent's record of an entry read from another work.
    TTrObj *SourceParent(const TVstClipItem &item) const;

    TTrObjClipList Records;
};

struct TLsvClipItem
{
    TVstNode *Node = nullptr; // none for an entry of another work
    TTrObj *Obj = nullptr;
    TLsObj *Sheet = nullptr;
    bool Cut = false;
};

// The sheet list's clipboard list.
class TLsvClip : public TClipEntries<TLsvClipItem>
{
public:
    void Clear()
    {
        Records.Clear();
        Sheets.Clear();
        m_items.clear();
    }
    void WriteToClipboard(const TClipPayload &payload);
    // Entries for the live sheets of another work that the payload names; entries whose node
    // or sheet rows are missing or deleted are left out.
    void ReadFromWork(TDbTblTool &tool, const TClipPayload &payload);

    TTrObjClipList Records;
    TLsObjClipList Sheets;
};

} // namespace zq
