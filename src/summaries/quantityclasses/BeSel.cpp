/*
 * Backs a chooser that creates, connects, disconnects, edits or deletes attached sheets. Setup
 * fills Entries from the master (create) or from the design's own sheets (other modes), and the
 * actions then take an index into Entries. They edit the caller's attachment list and note each
 * touched code in the changed list, which ApplyChangedSheets can pass on to the parameter object's
 * use counts. Uses are counted from two sources, the parameter object and the blocks stored in the
 * tables.
 */
#include "summaries/quantityclasses/BeSel.h"

#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/MasterTables.h"
#include "database/QueryRows.h"
#include "foundation/XMLTag.h"
#include "summaries/quantityclasses/SkEdit.h"
#include "summaries/quantityclasses/SkMaster.h"

#include <QGuiApplication>
#include <QScopeGuard>

namespace zq {

namespace {

// ATTACHMST fields.
enum { atmFLAG, atmKUBN, atmEDAB, atmSTART, atmQUIT, atmNAME, atmATTR };
// ATTREFERMST's kind code.
constexpr int kArmKubn = 5;
// Leads the key ranges on the master and reference tables and filters ATTAFLAG of the design's
// sheets, so all three lists keep to the same family.
constexpr qint16 kSheetFamily = 1;

// Caption indexes this by the mode number, so the order must follow modes 0 to 3.
const QString kModeWords[] = {QStringLiteral("新規作成"), QStringLiteral("接続"),
                              QStringLiteral("切断"), QStringLiteral("編集")};

// Each stored block of a table's column that names attached sheets, with its row number.
template <class T, class F>
void ForEachStoredBlock(TDbTblTool &tool, const char *keyColumn, const char *blockColumn, F &&fn)
{
    // Taken only for its table name; the rows themselves come from the query. The Like pattern
    // merely narrows them down, and the callback has to parse each block.
    TPooledTable<T> table(tool, std::nullopt, false);
    const QString key = QLatin1String(keyColumn), block = QLatin1String(blockColumn);
    ForEachRow(*tool.Database,
               {QStringLiteral("Select %1, %2 From %3 Where %2 Like :P")
                    .arg(key, block, CheckedTableName(table->TableName()))},
               {{QStringLiteral("P"), QStringLiteral("%att%")}},
               [&](TMyQry &q) { fn(q.FieldValue(key).toInt(), q.FieldValue(block).toString()); });
}

int CountIn(const QString &block, const QString &code)
{
    TXMLTag doc;
    try {
        // A block that cannot be parsed counts as no use, so one bad row does not stop the whole
        // count.
        doc.SetTagText(block);
    } catch (const std::exception &) {
        return 0;
    }
    return int(ReadAttachmentBlock(doc).count(code));
}

} // namespace

// Rows whose numbers parm lists are left out here, because CountUses adds parm's own count to this
// one and their stored text must not come in beside it.
int StoredAttachmentUses(TDbTblTool &tool, const TSkParm &parm, qint32 code)
{
    const QString text = QString::number(code);
    int uses = 0;
    ForEachStoredBlock<TTblTRW>(tool, "TREENO", "TREESANSIKI", [&](qint32 no, const QString &b) {
        if (!parm.TableTreeNos.contains(no))
            uses += CountIn(b, text);
    });
    ForEachStoredBlock<TTblTLW>(tool, "TANSLISTNO", "TANSLISTSANSIKI",
                                [&](qint32 no, const QString &b) {
                                    if (!parm.TableLineNos.contains(no))
                                        uses += CountIn(b, text);
                                });
    return uses;
}

void ApplyChangedSheets(TDbZQ &db, TSkParm &parm, int gridRow, int mode, const QStringList &changed)
{
    // Creating counts as connecting, since a new sheet is attached at once. Editing gets -1 and
    // returns below, as it changes no attachment.
    const int op = mode == bsmCreate || mode == bsmConnect ? 1
                   : mode == bsmDisconnect                 ? 2
                   : mode == bsmDelete                     ? 9
                                                           : -1;
    if (op < 0 || changed.isEmpty())
        return;
    TDbTblTool tool(&db);
    tool.SetWorkNo(db.WorkId());
    TPooledTable<TTblAHW> sheets(tool, std::nullopt, true);
    // The kind code is looked up by callback for the codes that need it, so the sheets table has
    // to stay open through this call.
    parm.AttachmentUses.ApplyAttachments(
        gridRow, changed, op, [&](qint32 code) { return AttachmentKindCode(*sheets, code); });
}

// Both lists are kept by reference and changed in place, so they must outlive the model. The row
// may be null; MarkReferencedKinds then looks at the whole family.
TBeSelModel::TBeSelModel(TDbZQ &db, const TSkRowObj *row, TSkParm &parm, int mode,
                         QStringList &attachments, QStringList &changed)
    : m_db(db)
    , m_row(row)
    , m_parm(parm)
    , m_mode(mode)
    , m_attachments(attachments)
    , m_changed(changed)
{
}

void TBeSelModel::Setup()
{
    Entries.clear();
    TDbTblTool tool(&m_db);
    tool.SetWorkNo(m_db.WorkId());
    // Edit mode with nothing attached has no sheet to offer and ends with Entries empty. The
    // marking comes last because it runs over the entries just listed.
    if (m_mode == bsmCreate)
        ListMasterSheets(tool);
    else if (m_mode != bsmEdit || !m_attachments.isEmpty())
        ListWorkSheets(tool);
    else
        return;
    MarkReferencedKinds(tool);
}

QString TBeSelModel::Caption() const
{
    // Deletion is asked for first because its word is not in the table; an unknown mode leaves the
    // word empty.
    const QString word = m_mode == bsmDelete          ? QStringLiteral("削除")
                         : m_mode >= 0 && m_mode <= 3 ? kModeWords[m_mode]
                                                      : QString();
    return QStringLiteral("別紙－") + word;
}

QString TBeSelModel::OkCaption() const
{
    // Drops the three characters 別紙－ from the caption, so a change of that prefix needs a change
    // here.
    return m_mode == bsmCreate ? QStringLiteral("作成") : Caption().mid(3);
}

QString TBeSelModel::CancelCaption() const
{
    return m_mode == bsmDelete ? QStringLiteral("閉じる") : QStringLiteral("キャンセル");
}

QString TBeSelModel::ItemCaption(int index) const
{
    const TBeObj &e = Entries.at(size_t(index));
    // Each listing fills only one of the two names: master entries have MasterName, the design's
    // sheets WorkName.
    return m_mode == bsmCreate ? e.MasterName : e.WorkName;
}

void TBeSelModel::ListMasterSheets(TDbTblTool &tool)
{
    const QString date = DesignMasterDate(tool);
    TPooledTable<TTblATM> t(tool, std::nullopt, true);
    t->SelectIndex(0);
    t->SetRange({kSheetFamily}, {kSheetFamily});
    for (t->First(); !t->Eof(); t->Next()) {
        t->ReadRecord();
        TBeObj e;
        e.StartYmd = t->GetString(atmSTART);
        e.QuitYmd = t->GetString(atmQUIT);
        // Both ends of the validity period count as inside. The comparison is one of texts, so it
        // needs the three written in the same form.
        if (!(e.StartYmd <= date && date <= e.QuitYmd))
            continue;
        e.AttaFlag = t->GetSmallint(atmFLAG);
        e.AttaKubn = t->GetString(atmKUBN);
        e.AttaEdab = t->GetSmallint(atmEDAB);
        e.MasterName = t->GetString(atmNAME);
        e.AttaAttr = t->GetString(atmATTR);
        Entries.push_back(e);
    }
    t->CancelRange();
}

void TBeSelModel::ListWorkSheets(TDbTblTool &tool)
{
    QStringList where{QStringLiteral("Where ATTAFLAG = :F And DELCOUNT = 0")};
    std::map<QString, QVariant> params{{QStringLiteral("F"), kSheetFamily}};
    // These two modes deal with attached sheets only, so the query is narrowed to their codes: two
    // attachments give In (:C0,:C1).
    if (m_mode == bsmDisconnect || m_mode == bsmEdit) {
        // Each code bound as an integer, never as the stored text.
        QStringList names;
        for (qsizetype i = 0; i < m_attachments.size(); ++i) {
            const QString name = QStringLiteral("C%1").arg(i);
            names << u':' + name;
            params.emplace(name, m_attachments.at(i).trimmed().toInt());
        }
        // An empty In list is not valid SQL, so the clause is left off; AcceptsCode then turns
        // down every row instead.
        if (!names.isEmpty())
            where << QStringLiteral("And ATTACODE In (%1)").arg(names.join(u','));
    }
    TPooledTable<TTblAHW> table(tool, std::nullopt, false);
    QStringList sql{QStringLiteral("Select ATTACODE, ATTAFLAG, DELCOUNT, ATTAORDER, ATTAKUBN, "
                                   "ATTANAME From %1")
                        .arg(CheckedTableName(table->TableName()))};
    sql << where << QStringLiteral("Order By ATTACODE");
    ForEachRow(*tool.Database, sql, params, [this](TMyQry &q) {
        const qint32 code = q.FieldValue(QStringLiteral("ATTACODE")).toInt();
        if (!AcceptsCode(code))
            return;
        TBeObj e;
        e.AttaCode = code;
        e.AttaFlag = qint16(q.FieldValue(QStringLiteral("ATTAFLAG")).toInt());
        e.DelCount = q.FieldValue(QStringLiteral("DELCOUNT")).toInt();
        e.AttaOrder = q.FieldValue(QStringLiteral("ATTAORDER")).toInt();
        e.AttaKubn = q.FieldValue(QStringLiteral("ATTAKUBN")).toString();
        e.WorkName = q.FieldValue(QStringLiteral("ATTANAME")).toString();
        Entries.push_back(e);
    });
}

// In connect mode this is the only thing that keeps out sheets already attached, as the query does
// not filter them. Delete mode takes every sheet the query gives.
bool TBeSelModel::AcceptsCode(qint32 code) const
{
    const bool connected = m_attachments.contains(QString::number(code));
    switch (m_mode) {
    case bsmConnect:
        return !connected;
    case bsmDisconnect:
    case bsmEdit:
        return connected;
    default:
        return true;
    }
}

void TBeSelModel::MarkReferencedKinds(TDbTblTool &tool)
{
    TPooledTable<TTblARM> refs(tool, std::nullopt, true);
    // With a row, only references for its four codes count; without one, all references of the
    // family do.
    if (m_row) {
        const auto &c = m_row->Codes;
        refs->SetRangeFor(kSheetFamily, c[0], c[1], c[2], c[3]);
    } else {
        refs->SelectIndex(0);
        refs->SetRange({kSheetFamily}, {kSheetFamily});
    }
    for (refs->First(); !refs->Eof(); refs->Next()) {
        refs->ReadRecord();
        const QString kind = refs->GetString(kArmKubn);
        // Several entries can share a kind, so the loop goes through all of them for every
        // reference.
        for (TBeObj &e : Entries)
            if (e.AttaKubn == kind)
                e.Referenced = true;
    }
    refs->CancelRange();
}

// The new sheet starts as a copy of the master entry: its attribute text becomes the content that
// is edited later. The key is drawn before Append so that it can be set with the other fields.
qint32 TBeSelModel::CreateSheet(const TBeObj &master)
{
    TDbTblTool tool(&m_db);
    tool.SetWorkNo(m_db.WorkId());
    TPooledTable<TTblAHW> t(tool, std::nullopt, true);
    t->SelectIndex(0);
    const qint32 code = t->NewIntegerKey(ahwATTACODE);
    t->Append();
    t->SetInteger(ahwATTACODE, code);
    t->SetSmallint(ahwATTAFLAG, master.AttaFlag);
    t->SetInteger(ahwDELCOUNT, 0);
    t->SetInteger(ahwATTAORDER, 0);
    t->SetString(ahwATTAKUBN, master.AttaKubn);
    t->SetString(ahwATTANAME, master.MasterName);
    t->SetString(ahwATTACONT, master.AttaAttr);
    t->Post();
    m_db.Modified = true;
    return code;
}

qint32 TBeSelModel::Create(int index)
{
    const qint32 code = CreateSheet(Entries.at(size_t(index)));
    // Only a positive code is taken as a created sheet and entered in the two lists.
    if (code > 0) {
        m_attachments << QString::number(code);
        m_changed << QString::number(code);
    }
    return code;
}

// Entries stays as it is, so the sheet remains listed until Setup runs again.
void TBeSelModel::Connect(int index)
{
    const QString code = QString::number(Entries.at(size_t(index)).AttaCode);
    m_attachments << code;
    m_changed << code;
}

// The code is noted as changed although it leaves the attachment list, since the use counts have
// to learn of the removal.
void TBeSelModel::Disconnect(int index)
{
    const QString code = QString::number(Entries.at(size_t(index)).AttaCode);
    m_attachments.removeOne(code);
    m_changed << code;
}

int TBeSelModel::CountUses(int index) const
{
    const qint32 code = Entries.at(size_t(index)).AttaCode;
    TDbTblTool tool(&m_db);
    tool.SetWorkNo(m_db.WorkId());
    return m_parm.CountAttachmentUses(QString::number(code)) +
           StoredAttachmentUses(tool, m_parm, code);
}

void TBeSelModel::Delete(int index)
{
    // Read before the erase at the end, after which the index stands for the next entry.
    const qint32 code = Entries.at(size_t(index)).AttaCode;
    {
        TDbTblTool tool(&m_db);
        tool.SetWorkNo(m_db.WorkId());
        TPooledTable<TTblAHW> t(tool, std::nullopt, true);
        t->SelectIndex(0);
        // A record already gone is no error: the entry still leaves the list and its code still
        // counts as changed.
        if (t->FindKey({code}))
            t->Delete();
    }
    m_db.Modified = true;
    m_changed << QString::number(code);
    Entries.erase(Entries.begin() + index);
}

} // namespace zq
