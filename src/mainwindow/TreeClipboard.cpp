/*
 * Moves tree nodes and sheets through the desktop's clipboard as a small XML document that carries
 * only a work number and record numbers. A copy is encoded and written. A paste decodes it, checks
 * its form and owner, and then looks the numbers up again in the named work's tables, so names,
 * levels and contents come from the rows and not from the payload. Both ReadFromWork methods fill
 * lists whose items point into record lists owned by the same object, so clearing that object ends
 * the life of its items' records.
 */
#include "mainwindow/TreeClipboard.h"

#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/MasterTables.h"
#include "database/TreeNodeRecords.h"
#include "foundation/SheetKinds.h"
#include "foundation/XMLTag.h"

#include <QRegularExpression>
#include <map>

namespace zq {

namespace {

// Holds a single slot: a write replaces both the format and the bytes, so a sheet payload pushes
// out a node payload.
class TProcessClipboard : public ISystemClipboard
{
public:
    bool HasFormat(TClipFormat format) const override { return m_format == format; }
    QByteArray Read(TClipFormat format) const override
    {
        // A format that does not match gives an empty array, which DecodeClipPayload refuses, so
        // callers ask HasFormat first.
        return m_format == format ? m_payload : QByteArray();
    }
    void Write(TClipFormat format, const QByteArray &payload) override
    {
        m_format = format;
        m_payload = payload;
    }
    void Clear() override
    {
        m_format.reset();
        m_payload.clear();
    }

private:
    std::optional<TClipFormat> m_format;
    QByteArray m_payload;
};

// Not owned: whoever installs a clipboard must install nullptr or another one before destroying
// it.
ISystemClipboard *g_installed = nullptr;

QString PayloadId(TClipFormat format)
{
    return format == TClipFormat::Keisansho ? QStringLiteral("lsv") : QStringLiteral("trv");
}

EClipPayloadError BadPayload()
{
    return EClipPayloadError(
        QStringLiteral("クリップボードのデータが正しくないため、貼り付けることは出来ません。"));
}

// A decimal number in the 32-bit range, or a refusal.
qint32 Number(const QString &text)
{
    bool ok = false;
    const qint32 value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        throw BadPayload();
    return value;
}

// The uncompressed length a container claims, read before anything is inflated.
void CheckContainerLength(const QByteArray &bytes)
{
    // No length means the bytes are not such a container; they are then bounded by the 1 MiB
    // payload limit alone. A container claiming 0 bytes or more than 8 MiB (8388608) is refused.
    const std::optional<quint64> length = ContainerLength(bytes, kMagicXml);
    if (length && (*length == 0 || *length > quint64(kMaxClipXmlBytes)))
        throw BadPayload();
}

} // namespace

ISystemClipboard &SystemClipboard()
{
    // Created on first use and kept for the life of the process, so its contents are still there
    // after an installed clipboard is taken away again.
    static TProcessClipboard own;
    return g_installed ? *g_installed : own;
}

void InstallSystemClipboard(ISystemClipboard *clipboard)
{
    g_installed = clipboard;
}

// Builds a root with the format's ID, one table node with WorkID and one data node for each entry,
// in the order of the entries. Copying nodes 12 and 15 of work 0003 gives WorkID 0003 and two data
// nodes with TrNo 12 and 15.
QByteArray EncodeClipPayload(TClipFormat format, const TClipPayload &payload)
{
    TXMLTag doc;
    TXMLNode *root = doc.ForceRoot();
    doc.WriteAttrString(root, PayloadId(format), QStringLiteral("ID"));
    TXMLNode *table = doc.AddNode(root, {QStringLiteral("table")});
    doc.WriteString(table, payload.WorkId, QStringLiteral("WorkID"));
    for (const TClipPayloadEntry &e : payload.Entries) {
        TXMLNode *data = doc.AddNode(root, {QStringLiteral("data")});
        doc.WriteInteger(data, e.TrNo, QStringLiteral("TrNo"));
        doc.WriteInteger(data, e.TrLvl, QStringLiteral("TrLvl"));
        if (format == TClipFormat::Keisansho)
            doc.WriteInteger(data, e.LsNo, QStringLiteral("LsNo"));
    }
    return doc.SaveToBytes();
}

// Goes from cheap checks to costly ones: byte size, claimed length, parsing, work number, entry
// count, then the numbers. TrLvl is written by the encoder but not read here, so it stays 0 in the
// result; code that needs a level takes it from the tree record.
TClipPayload DecodeClipPayload(TClipFormat format, const QByteArray &bytes)
{
    if (bytes.isEmpty() || bytes.size() > kMaxClipPayloadBytes)
        throw BadPayload();
    CheckContainerLength(bytes);
    TXMLTag doc;
    try {
        // Parser failures are turned into the one refusal that callers catch and show as a
        // warning.
        doc.LoadFromBytes(bytes);
    } catch (const std::exception &) {
        throw BadPayload();
    }
    TXMLNode *root = doc.FindRoot();
    TXMLNode *table = doc.FindNode(root, {QStringLiteral("table")});
    const std::optional<QString> work = doc.GetNodeText(table, QStringLiteral("WorkID"));
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
    if (!table || !work || !fourDigits.match(*work).hasMatch())
        throw BadPayload();
    TClipPayload payload;
    payload.WorkId = *work;
    // The count is tested before the reserve, so a document with too many data nodes cannot size
    // the vector.
    const int count = doc.CountNodes(root, QStringLiteral("data"));
    if (count > kMaxClipEntries)
        throw BadPayload();
    payload.Entries.reserve(size_t(count));
    for (TXMLNode *data = doc.FindNode(root, {QStringLiteral("data")}); data;
         data = doc.NextNode(data)) {
        TClipPayloadEntry e;
        const std::optional<QString> trNo = doc.GetNodeText(data, QStringLiteral("TrNo"));
        if (!trNo)
            throw BadPayload();
        e.TrNo = Number(*trNo);
        if (format == TClipFormat::Keisansho) {
            const std::optional<QString> lsNo = doc.GetNodeText(data, QStringLiteral("LsNo"));
            if (!lsNo)
                throw BadPayload();
            e.LsNo = Number(*lsNo);
        }
        payload.Entries.push_back(e);
    }
    return payload;
}

bool IsUsersWork(TDbZQ &db, const QString &workId)
{
    TTblCTD control(&db);
    return control.CountRecords(QStringLiteral("USERID = ? AND WORKID = ?"), {db.UserId, workId}) >
           0;
}

std::optional<TClipPayload> ReadClipPayload(TDbZQ &db, TClipFormat format)
{
    ISystemClipboard &clip = SystemClipboard();
    if (!clip.HasFormat(format))
        return std::nullopt;
    TClipPayload payload = DecodeClipPayload(format, clip.Read(format));
    // A payload of the open work skips the control table; one of another work needs a row for this
    // user there.
    if (payload.WorkId != db.WorkId() && !IsUsersWork(db, payload.WorkId))
        throw EClipPayloadError(
            QStringLiteral("クリップボードのデータは他のユーザーの作業用ファイルを指している"
                           "ため、貼り付けることは出来ません。"));
    return payload;
}

// ---------------------------------------------------------------- entries of another work

namespace {

// The live tree record of No in the other work, read once into the list; nullptr when missing
// or deleted.
TTrObj *LiveTreeRecord(TTrObjClipList &records, TTblTRW &rows, qint32 no,
                       std::map<qint32, bool> &live)
{
    // The list gets a record even when the row turns out missing or deleted, so its presence there
    // proves nothing. The map keeps the real answer and also saves reading the same row twice, for
    // example for a parent shared by ten entries.
    bool added = false;
    TTrObj *r = records.FindOrAdd(no, added);
    if (added) {
        bool found = rows.FindKey({no});
        if (found) {
            rows.ReadRecord();
            found = rows.GetInteger(trwDELCOUNT) == 0;
            if (found) {
                r->TrLvl = rows.GetSmallint(trwTREELEVEL);
                LoadTrObj(rows, *r);
            }
        }
        live[no] = found;
    }
    return live[no] ? r : nullptr;
}

} // namespace

void TVstClip::WriteToClipboard(const TClipPayload &payload)
{
    SystemClipboard().Write(TClipFormat::Taikei, EncodeClipPayload(TClipFormat::Taikei, payload));
}

void TVstClip::ReadFromWork(TDbTblTool &tool, const TClipPayload &payload)
{
    // Drops the entries of the last cut or copy first, so a caller must lift their cut marks
    // before this call. If the work's table does not exist, the list simply stays empty.
    Clear();
    if (!tool.TableExists<TTblATW>(payload.WorkId))
        return;
    TPooledTable<TTblTRW> rows(tool, payload.WorkId, true);
    rows->SelectIndex(0);
    std::map<qint32, bool> live;
    for (const TClipPayloadEntry &e : payload.Entries) {
        TTrObj *r = LiveTreeRecord(Records, *rows, e.TrNo, live);
        // Loads the parent's record as well, because SourceParent looks it up later in the same
        // list. The pointer r stays valid across that insertion, since the list holds its records
        // through unique_ptr.
        if (!r || !LiveTreeRecord(Records, *rows, r->TrPNo, live))
            continue;
        // Node stays null and Cut stays false, and PasteClipboard uses the null Node to tell that
        // the entry must be copied from the other work's rows.
        TVstClipItem &item = AddNew();
        item.Obj = r;
    }
}

TTrObj *TVstClip::SourceParent(const TVstClipItem &item) const
{
    // Finds only what ReadFromWork loaded; the list is not filled for entries copied from this
    // tree's own nodes by this lookup.
    return item.Obj ? Records.Find(item.Obj->TrPNo) : nullptr;
}

void TLsvClip::WriteToClipboard(const TClipPayload &payload)
{
    SystemClipboard().Write(TClipFormat::Keisansho,
                            EncodeClipPayload(TClipFormat::Keisansho, payload));
}

// Works like the tree version, with a second record list for the sheets. Loading a sheet takes the
// formula services from the tool, so the caller sets them on it beforehand.
void TLsvClip::ReadFromWork(TDbTblTool &tool, const TClipPayload &payload)
{
    Clear();
    if (!tool.TableExists<TTblATW>(payload.WorkId))
        return;
    TPooledTable<TTblTRW> rows(tool, payload.WorkId, true);
    rows->SelectIndex(0);
    TPooledTable<TTblSLW> sheets(tool, payload.WorkId, true);
    sheets->SelectIndex(0);
    std::map<qint32, bool> live;
    std::map<qint32, bool> liveSheets;
    for (const TClipPayloadEntry &e : payload.Entries) {
        TTrObj *r = LiveTreeRecord(Records, *rows, e.TrNo, live);
        // A node at level 0 is accepted without a parent; deeper nodes need a live one.
        if (!r || (r->TrLvl > 0 && !LiveTreeRecord(Records, *rows, r->TrPNo, live)))
            continue;
        bool added = false;
        TLsObj *s = Sheets.FindOrAdd(e.LsNo, added);
        // The row is looked up only when the sheet number is new to the list; the outcome is kept
        // in liveSheets, because a refused sheet still leaves its empty record behind.
        if (added) {
            bool found = sheets->FindKey({e.LsNo});
            if (found) {
                sheets->ReadRecord();
                // A sheet of another node than the payload says is not taken either.
                found =
                    sheets->GetInteger(slwDELCOUNT) == 0 && sheets->GetInteger(slwTREENO) == e.TrNo;
                const int kind = SheetKindFromCode(sheets->GetString(slwSUMLISTKUBN));
                // A kind code that is not known refuses the sheet before anything is loaded into
                // its record.
                found = found && FindSheetKind(kind) != nullptr;
                if (found) {
                    InitLsObj(*s);
                    s->LsTyp = kind;
                    s->LsCon = sheets->GetSmallint(slwCONNECTFLAG);
                    LoadLsObjFromRow(*sheets, *s, RequireFormulaServices(tool.Formula));
                }
            }
            liveSheets[e.LsNo] = found;
        }
        if (!liveSheets[e.LsNo])
            continue;
        TLsvClipItem &item = AddNew();
        item.Obj = r;
        item.Sheet = s;
    }
}

} // namespace zq
