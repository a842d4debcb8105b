// The C34 and C33 hand-over exports on SQLite designs of 2 000 and 20 000 tree nodes with as many
// unit-price rows (conditions on a tenth of them), beside QXmlStreamWriter writing the same rows
// and elements and encoding them to CP932; the hand-over numbering alone on the same designs;
// and the import of the exported file with a tenth of its items new, into a new design and into
// the design it came from, beside QXmlStreamReader reading the same file and its rows inserted
// into the same tables through SQLite's C API in one transaction. The writers note a digest of
// the elements their file holds, read back through the same parser, the importers one of the
// rows their tables hold, and a ratio stands only where the two agree; the growth ratios show
// the cost growing with the size of the design.
#include "BenchDigest.h"
#include "BenchRatios.h"
#include "BenchSampleDatabase.h"
#include "BenchSqlitePeer.h"
#include "BenchWorkRows.h"

#include "database/DbTblTool.h"
#include "database/DesignTables.h"
#include "database/MasterTables.h"
#include "database/MyQry.h"
#include "formula/rules/ItemCodes.h"
#include "foundation/Cp932.h"
#include "foundation/XMLDoc.h"
#include "foundation/XMLNode.h"
#include "foundation/XMLTag.h"
#include "handover/Numbering.h"
#include "handover/xml/C33Export.h"
#include "handover/xml/C34Document.h"
#include "handover/xml/C34Export.h"
#include "handover/xml/HandoverFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

using namespace zq;

namespace {

// FillDesign counts from 0 through this value, so a sheet gets eleven rows: row 0 and the ten
// after it. The small design has 200 sheets and so 2 200 rows.
constexpr int kRowsPerSheet = 10;

// Builds the tag text stored in a unit-price row: one %blcalc block with the given name and value
// pairs, then one %blst_data block. With conditions the data block also gets two %blst_jyoken
// blocks that differ only in their %st_j number, 1 and 2.
QString Block(std::initializer_list<std::pair<const char *, QString>> calc, bool conditions)
{
    TXMLTag doc;
    TXMLNode *root = doc.ForceRoot();
    TXMLNode *c = doc.ForceNode(root, {QStringLiteral("%blcalc")});
    for (const auto &[name, value] : calc)
        doc.WriteString(c, value, QString::fromLatin1(name));
    TXMLNode *data = doc.ForceNode(root, {QStringLiteral("%blst_data")});
    doc.WriteString(data, QStringLiteral("1"), QStringLiteral("%st_tyuya"));
    // The flag is part of the loop condition, so a row without conditions skips the body
    // altogether and keeps only the %st_tyuya entry.
    for (int j = 1; conditions && j <= 2; ++j) {
        TXMLNode *q = doc.AddNode(data, {QStringLiteral("%blst_jyoken")});
        doc.WriteString(q, QString::number(j), QStringLiteral("%st_j"));
        doc.WriteString(q, QStringLiteral("規格"), QStringLiteral("%st_jname"));
        doc.WriteString(q, QStringLiteral("3"), QStringLiteral("%st_jtype"));
        doc.WriteString(q, QStringLiteral("1"), QStringLiteral("%st_a"));
        doc.WriteString(q, QStringLiteral("2.5"), QStringLiteral("%st_value"));
    }
    return doc.GetTagText();
}

// Levels 0-4 with the given fan-out; every tenth level-4 node holds a 代価表 of ten rows.
int FillDesign(TDbZQ &db, const std::array<int, 5> &fan)
{
    TTblTRW tree(&db);
    TTblSLW sheets(&db);
    TTblTLW lines(&db);
    zqbench::OpenEmptied(db, {&tree, &sheets, &lines});
    // One transaction spans the whole fill. The Commit at the end is what keeps the rows and makes
    // them visible to the separate SQLite connections that the peers open on the same file.
    TMyTransaction tx(db);
    // The padding goes on the right, so the nine leading digits keep their positions and the field
    // is 32 characters long.
    const QString flag = QStringLiteral("000001101").leftJustified(32, u'0');
    // The rows carry the code of the same kind number that AppendSheetRow gets below; change the
    // two together.
    const QString rowKind = SheetKindCode(0x4A1000);
    qint32 sheetNo = 0, lineNo = 0, level4 = 0;
    const int nodes = zqbench::GenerateTree(fan, [&](qint32 no, int level, qint32 parent,
                                                     int order) {
        zqbench::BeginTreeRow(tree, no, level, parent, order, flag);
        // Codes repeat every 997 nodes: numbers 1 and 998 both give E000000001. In a design of 2
        // 225 nodes a code therefore does not identify a node by itself.
        tree.SetString(trwMSYOCODE, QStringLiteral("E%1").arg(no % 997, 9, 10, QLatin1Char('0')));
        tree.SetString(trwMSYOTANI, QStringLiteral("m3"));
        tree.SetFloat(trwKONKCALCNUM, 12.5L + no);
        tree.Post();
        // The order of the two tests matters: level4 is counted up only when the node is on level
        // 4. The 10th, 20th, 30th such node goes on to get a sheet, and the others return here
        // with just their tree row.
        if (level < 4 || ++level4 % 10 != 0)
            return;
        zqbench::AppendSheetRow(sheets, ++sheetNo, no, 0x4A1000, QStringLiteral("代価表"));
        for (int e = 0; e <= kRowsPerSheet; ++e) {
            zqbench::BeginUnitRow(lines, ++lineNo, sheetNo, e,
                                  QStringLiteral("普通作業員①～%1").arg(e));
            lines.SetString(tlwTANSLISTKUBN, rowKind);
            // Odd rows take one code and even rows the other, so the eleven rows of a sheet split
            // into five R0001 and six C10203.
            lines.SetString(tlwZAIRCODE,
                            e % 2 ? QStringLiteral("R0001") : QStringLiteral("C10203"));
            // Only row 1 asks for conditions, which makes one row in eleven of each sheet carry
            // the longer text.
            lines.SetString(
                tlwTANSLISTSANSIKI,
                Block({{"%unt", QStringLiteral("人")}, {"%per", QStringLiteral("10")}}, e == 1));
            lines.SetFloat(tlwTANSLISTNUM1, 0.25L * e);
            lines.Post();
        }
    });
    tx.Commit();
    return nodes;
}

// One element of the file: its depth, name and text.
struct TElement
{
    // Counted from the outermost element, which has depth 0. Text stays empty for an element that
    // has child elements, so the depth of the following entry is what tells a parent from an empty
    // leaf.
    int Depth;
    QString Name, Text;
};

// The elements of a parsed file in document order, and their digest.
void Walk(const TXMLNode *node, int depth, std::vector<TElement> *out, zqbench::LineDigest &digest)
{
    for (const TXMLNode *c = node->FirstChild(); c; c = c->NextSibling()) {
        if (!c->IsElement())
            continue;
        // Text is gathered piece by piece because one element may hold several text nodes; nodes
        // that are neither elements nor text are passed over.
        QString text;
        bool leaf = true;
        for (const TXMLNode *t = c->FirstChild(); t; t = t->NextSibling()) {
            if (t->IsElement())
                leaf = false;
            else if (t->IsText())
                text += t->Value();
        }
        // The text beside child elements is mostly the line breaks and indentation of the layout.
        // Dropping it lets two files with the same elements but different formatting give the same
        // digest.
        if (!leaf)
            text.clear();
        // Name and text go in through one call of arg, which replaces both places at once. With
        // two calls in a row, a text or name containing something like %3 would itself be taken
        // for a place to fill.
        digest.Add(QStringLiteral("%1 %2 %3").arg(depth).arg(c->Name(), text));
        if (out)
            out->push_back({depth, c->Name(), text});
        // An element is recorded before its children, so the list is in document order. PeerWriter
        // depends on that to rebuild the nesting from the depths alone.
        Walk(c, depth + 1, out, digest);
    }
}

// Gives the digest of the file's elements and, if elements is not null, appends them to it. The
// vector is not cleared here, so a caller that reuses one must empty it first. A file that cannot
// be opened yields a fixed text in place of a digest and leaves the vector as it was.
std::string FileDigest(const QString &file, std::vector<TElement> *elements)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return "(unreadable)";
    TXMLNodePtr doc = ParseXml(f.readAll(), file);
    zqbench::LineDigest digest;
    Walk(doc.get(), 0, elements, digest);
    return digest.Text("elements");
}

// One design with its database, shared by the benchmarks of its size. Export fills the two element
// lists and PeerWriter reads them, so an export has to run before its peer; from an empty list the
// peer writes only the root element.
struct TDesign
{
    TDbZQ db;
    QString folder;
    int nodes = 0;
    std::vector<TElement> elements, elements33; // what the exports wrote, for the peer
};

// The design lives on the heap and keeps its address, which the registered benchmarks capture as a
// plain pointer. The owner in main must therefore outlive the run.
std::unique_ptr<TDesign> MakeDesign(const QString &folder, const std::array<int, 5> &fan)
{
    auto d = std::make_unique<TDesign>();
    d->folder = folder;
    zqbench::PrepareSampleDatabase(d->db, folder);
    d->nodes = FillDesign(d->db, fan);
    return d;
}

// Times a whole export, from building the job to its destruction, which the inner scopes place
// before the pause. Reading the file back for the digest and the element list is left out of the
// time.
void Export(benchmark::State &state, const std::string &name, TDesign &d, bool c33)
{
    const QString file = d.folder + QStringLiteral("/export.xml");
    std::vector<TElement> &elements = c33 ? d.elements33 : d.elements;
    for (auto _ : state) {
        if (c33) {
            TSekRenC33 job(d.db, TC33Settings{});
            job.ExportFile(file);
        } else {
            TSekRenC34 job(d.db, TPremiumRates{});
            job.ExportFile(file);
        }
        state.PauseTiming();
        // FileDigest appends, so without this each iteration would add another copy of the file's
        // elements and the peer would write several times the rows.
        elements.clear();
        zqbench::NoteResult(name, FileDigest(file, &elements));
        state.ResumeTiming();
    }
    // The rate counts tree nodes only, 2 225 per iteration for the small design; the unit-price
    // rows add to the time but not to the count.
    state.SetItemsProcessed(state.iterations() * int64_t(d.nodes));
}

// The peer: the same elements through QXmlStreamWriter, encoded to CP932 and written out.
void PeerWriter(benchmark::State &state, const std::string &name, const TDesign &d,
                const std::vector<TElement> &elements)
{
    const QString file = d.folder + QStringLiteral("/peer.xml");
    for (auto _ : state) {
        QString text;
        QXmlStreamWriter w(&text);
        w.setAutoFormatting(true);
        w.setAutoFormattingIndent(2);
        // The declaration names the encoding the text is written in.
        text = QStringLiteral("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n");
        // The writer appends to the string it was given, so the declaration assigned before this
        // first write stays at the front. The root is written by name here, which is why the loop
        // skips the element of depth 0.
        w.writeStartElement(QStringLiteral("RENKEI_KANRI"));
        // The number of elements now open, the root included. An element of depth n needs exactly
        // n open elements around it.
        int depth = 1;
        for (size_t i = 0; i < elements.size(); ++i) {
            const TElement &e = elements[i];
            if (e.Depth == 0)
                continue;
            // Closes what the previous elements left open. After a parent of depth 1 with a leaf
            // of depth 2, the count is 2; a next element of depth 1 closes one and becomes the
            // parent's sibling.
            for (; depth > e.Depth; --depth)
                w.writeEndElement();
            // In document order the first child follows its parent directly, so a deeper next
            // entry marks a parent. The last entry has no successor and is treated as a leaf.
            const bool parent = i + 1 < elements.size() && elements[i + 1].Depth > e.Depth;
            if (parent) {
                w.writeStartElement(e.Name);
                ++depth;
            } else if (e.Text.isEmpty()) {
                w.writeEmptyElement(e.Name);
            } else {
                w.writeTextElement(e.Name, e.Text);
            }
        }
        // Runs down to 0, not 1, because the root opened before the loop has to be closed too.
        for (; depth > 0; --depth)
            w.writeEndElement();
        // The encoding and the file write belong to the timed part, since the export being
        // compared also ends with a finished file.
        QByteArray bytes = Cp932Encode(text);
        QFile out(file);
        // A short write counts as a failure like a failed open, because a truncated file would
        // have cost less time than a whole one.
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            state.SkipWithError("peer file not written");
        out.close();
        state.PauseTiming();
        // No list is collected here: the elements were the input of this writer, and only the
        // digest is needed to compare with the export's.
        zqbench::NoteResult(name, FileDigest(file, nullptr));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(d.nodes));
}

// The tool is created and set to the design's work once, ahead of the loop, so an iteration times
// the numbering call alone. DoNotOptimize keeps its otherwise unused result alive.
void Numbering(benchmark::State &state, TDesign &d)
{
    TDbTblTool tool(&d.db);
    tool.SetWorkNo(d.db.WorkId());
    for (auto _ : state)
        benchmark::DoNotOptimize(NumberHandoverRows(tool, false));
    state.SetItemsProcessed(state.iterations() * int64_t(d.nodes));
}

// ---------------------------------------------------------------- the import

// The export of the design with every tenth item of level 4 new to it (another code and number).
QString ImportFile(TDesign &d)
{
    const QString file = d.folder + QStringLiteral("/import.xml");
    {
        // The job is confined to this block, so it is gone before the file it wrote is opened
        // again for reading.
        TSekRenC34 job(d.db, TPremiumRates{});
        job.ExportFile(file);
    }
    THandoverReadFrame frame(file);
    int level4 = 0;
    // The counter stands last in the condition, so only level-4 records advance it. The 10th of
    // them becomes N10 with number 900010 and the 20th N20 with 900020, which keeps the changed
    // records distinct from one another.
    for (TXMLNode *r = frame.Root()->FirstChild(); r; r = r->NextSibling())
        if (r->IsElement() && ElementText(r, QStringLiteral("TREE_LEVEL")) == QLatin1String("4") &&
            ++level4 % 10 == 0) {
            SetElement(r, QStringLiteral("MSYO_CODE"), QStringLiteral("N%1").arg(level4));
            SetElement(r, QStringLiteral("UNIQUESURYOKEISAN"), QString::number(900000 + level4));
        }
    TXMLDoc doc;
    PrepareHandoverDocument(doc);
    // The children are cleared after the preparation, so the saved document holds only the nodes
    // copied from the export. They are deep clones because the originals still belong to the
    // document of the read frame.
    doc.Document()->RemoveChildren();
    for (TXMLNode *n = frame.Doc().Document()->FirstChild(); n; n = n->NextSibling())
        doc.Document()->AppendChild(n->CloneDeep());
    SaveHandoverDocument(doc, file);
    return file;
}

// The picked-up node and unit-price rows a work's tables hold, without their keys, through
// Texts (a query and its columns → a digest of the rows, every column as its text).
template <class F> std::string ImportedRows(const QString &tree, const QString &rows, F texts)
{
    // Keys are left out and the sorting goes by content, since two importers may number the same
    // rows differently. The root level counts whatever its SENTAKUSIGN is; other nodes and the
    // unit-price rows need a 1 there. The two digests are joined by a space, so a difference in
    // either table shows.
    return texts(QStringLiteral("Select TREELEVEL, MSYOCODE, MSYOCODESEQ, MSYONAME, MSYOTANI "
                                "From %1 Where DELCOUNT = 0 And (SENTAKUSIGN = 1 Or TREELEVEL = "
                                "0) Order by MSYOCODE, MSYOCODESEQ, MSYONAME, TREELEVEL")
                     .arg(tree),
                 QStringList{QStringLiteral("TREELEVEL"), QStringLiteral("MSYOCODE"),
                             QStringLiteral("MSYOCODESEQ"), QStringLiteral("MSYONAME"),
                             QStringLiteral("MSYOTANI")}) +
           " " +
           texts(QStringLiteral("Select TANSLISTLEVEL, TANICODE, TANSLISTNAME From %1 Where "
                                "DELCOUNT = 0 And SENTAKUSIGN = 1 And TANSLISTLEVEL > 0 Order by "
                                "TANICODE, TANSLISTNAME, TANSLISTLEVEL, TANSLISTORDER")
                     .arg(rows),
                 QStringList{QStringLiteral("TANSLISTLEVEL"), QStringLiteral("TANICODE"),
                             QStringLiteral("TANSLISTNAME")});
}

// The same digest on the program's own connection, which sees what it has not committed yet.
std::string OwnTexts(TDbZQ &db, const QString &sql, const QStringList &columns)
{
    TDbTblTool tool(&db);
    TPooledQuery q(tool);
    q->GetSQL() = QStringList{sql};
    q->Open();
    zqbench::LineDigest digest;
    for (q->First(); !q->Eof(); q->Next()) {
        QString line;
        // Every column is closed by a bar, so that neighbouring values cannot run together: 1 and
        // 23 differ from 12 and 3. The text made here is compared with that of TSqlitePeer::Texts
        // through the ImportOpen ratios, so the two forms have to stay alike.
        for (const QString &c : columns)
            line += q->FieldByName(c).AsString() + QLatin1Char('|');
        digest.Add(line + QLatin1Char('\n'));
    }
    q->Close();
    return digest.Text("rows");
}

// Finds the name of a work's table by declaring the work number on a table object: the tree table
// if tree is true, otherwise the table of unit-price rows.
QString TableOf(TDbZQ &db, const QString &workNo, bool tree)
{
    if (tree) {
        TTblTRW t(&db);
        t.DeclareWork(workNo);
        return t.TableName();
    }
    TTblTLW t(&db);
    t.DeclareWork(workNo);
    return t.TableName();
}

// Into a new design of the user: the work made is taken back after each run.
void ImportNew(benchmark::State &state, const std::string &name, TDesign &d, const QString &file)
{
    // Removes the user's work entry before the first run, so that the import makes a new work
    // instead of going into the design's own. The design cannot be used as the open work
    // afterwards, so this benchmark has to come last for its design.
    d.db.TblCTD->RemoveWork(d.db.UserId);
    for (auto _ : state) {
        TSekRenC34 job(d.db, TPremiumRates{});
        job.ImportFile(file);
        state.PauseTiming();
        // Read after the import, when it names the work just made. It is kept in a variable
        // because the digest and the clean-up below both need it.
        const QString work = d.db.WorkId();
        // A second connection can read the result here because no outer transaction holds the
        // import back, unlike in ImportOpen.
        zqbench::TSqlitePeer peer(d.folder + QStringLiteral("/zq.db"));
        zqbench::NoteResult(name,
                            ImportedRows(TableOf(d.db, work, true), TableOf(d.db, work, false),
                                         [&peer](const QString &sql, const QStringList &) {
                                             return peer.Texts(sql);
                                         }));
        TDbTblTool tool(&d.db);
        // Takes back both the tables of the new work and its entry, so the next iteration starts
        // from the same state as the first.
        d.db.DropWorkSet(tool, work);
        d.db.TblCTD->RemoveWork(d.db.UserId);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(d.nodes));
}

// Into the design the file came from, given back after each run.
void ImportOpen(benchmark::State &state, const std::string &name, TDesign &d, const QString &file)
{
    for (auto _ : state) {
        // Never committed, so leaving the scope undoes the import and each iteration meets the
        // same design. That happens after the timing has resumed and so counts in the measured
        // time.
        TMyTransaction outer(d.db);
        TSekRenC34 job(d.db, TPremiumRates{});
        job.ImportFile(file);
        state.PauseTiming();
        const QString work = d.db.WorkId();
        zqbench::NoteResult(name,
                            ImportedRows(TableOf(d.db, work, true), TableOf(d.db, work, false),
                                         [&d](const QString &sql, const QStringList &c) {
                                             // Has to read on the connection that did the import:
                                             // the outer transaction is still open, and another
                                             // connection would see the design as it was before.
                                             return OwnTexts(d.db, sql, c);
                                         }));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(d.nodes));
}

// A design's own file without changes (C33 or C34), or the C33 one with its level-1 codes
// given other sequences, so that every branch is renamed under its numbered node.
QString OwnFile(TDesign &d, bool c33, bool renamed)
{
    // Each variant has a file name of its own, because main writes all of them before the first
    // benchmark runs and each benchmark reads its file later.
    const QString file =
        d.folder + (c33 ? renamed ? QStringLiteral("/own33r.xml") : QStringLiteral("/own33.xml")
                        : QStringLiteral("/own34.xml"));
    if (c33) {
        TSekRenC33 job(d.db, TC33Settings{});
        job.ExportFile(file);
    } else {
        TSekRenC34 job(d.db, TPremiumRates{});
        job.ExportFile(file);
    }
    if (!renamed)
        return file;
    THandoverReadFrame frame(file);
    for (TXMLNode *r = frame.Root()->FirstChild(); r; r = r->NextSibling())
        if (r->IsElement() && ElementText(r, QStringLiteral("TREE_LEVEL")) == QLatin1String("1")) {
            // Only the tail of the code is replaced, by 77; the head is kept. The level-1 record
            // thus still has its code but under another sequence, and no record of another level
            // is touched.
            const QString code = ElementText(r, QStringLiteral("MSYO_CODE"));
            SetElement(r, QStringLiteral("MSYO_CODE"),
                       MakeCodeWithTail(1, GetCodeHead(1, code), QStringLiteral("77")));
        }
    TXMLDoc doc;
    PrepareHandoverDocument(doc);
    doc.Document()->RemoveChildren();
    for (TXMLNode *n = frame.Doc().Document()->FirstChild(); n; n = n->NextSibling())
        doc.Document()->AppendChild(n->CloneDeep());
    SaveHandoverDocument(doc, file);
    return file;
}

// A design's own file read back into it (given back after each run), C33 or C34.
void ImportOwn(benchmark::State &state, const std::string &name, TDesign &d, const QString &file,
               bool c33)
{
    for (auto _ : state) {
        // Declared ahead of the job, so it is destroyed after it; with no Commit the import is
        // then undone and the next iteration reads the file into the unchanged design.
        TMyTransaction outer(d.db);
        if (c33) {
            TSekRenC33 job(d.db, TC33Settings{});
            job.ImportFile(file);
        } else {
            TSekRenC34 job(d.db, TPremiumRates{});
            job.ImportFile(file);
        }
        state.PauseTiming();
        const QString work = d.db.WorkId();
        zqbench::NoteResult(name,
                            ImportedRows(TableOf(d.db, work, true), TableOf(d.db, work, false),
                                         [&d](const QString &sql, const QStringList &c) {
                                             return OwnTexts(d.db, sql, c);
                                         }));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(d.nodes));
}

// The peer: the file read by QXmlStreamReader and its rows inserted into the work tables of a
// spare work number through SQLite's C API in one transaction.
void PeerReader(benchmark::State &state, const std::string &name, TDesign &d, const QString &file)
{
    const QString work = QStringLiteral("9990");
    // The program's own connection creates the tables of the spare work, so the peer inserts into
    // the same table layout as the import it is compared with.
    d.db.CreateWorkSet(work);
    const QString tree = TableOf(d.db, work, true), rows = TableOf(d.db, work, false);
    zqbench::TSqlitePeer peer(d.folder + QStringLiteral("/zq.db"));
    for (auto _ : state) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) {
            state.SkipWithError("file not read");
            break;
        }
        // Reading and decoding the file are inside the timed part, as they are for the import. The
        // reader is given text that is already decoded from CP932.
        QXmlStreamReader xml(Cp932Decode(f.readAll()));
        peer.Exec(QStringLiteral("Begin"));
        // Emptying both tables first lets every iteration number its rows from 1 again. It shares
        // the transaction with the inserts.
        peer.Exec(QStringLiteral("Delete From %1").arg(tree));
        peer.Exec(QStringLiteral("Delete From %1").arg(rows));
        sqlite3_stmt *node = nullptr, *row = nullptr;
        // Twelve columns but ten parameters: the two zeros are written into the statement, so
        // parameter 5 is SENTAKUSIGN, the seventh column.
        sqlite3_prepare_v2(peer.Handle(),
                           QStringLiteral("Insert Into %1 (TREENO, TREELEVEL, PARENTNO, TREEORDER, "
                                          "RENKEICODE, DELCOUNT, SENTAKUSIGN, MSYOCODE, "
                                          "MSYOCODESEQ, MSYONAME, MSYOKIKA, MSYOTANI) Values "
                                          "(?, ?, ?, ?, 0, 0, ?, ?, ?, ?, ?, ?)")
                               .arg(tree)
                               .toUtf8()
                               .constData(),
                           -1, &node, nullptr);
        // SENTAKUSIGN is fixed at 1 here, which ImportedRows requires of a unit-price row. Four
        // constants stand in the middle, so parameter 5 is ZAIRCODE.
        sqlite3_prepare_v2(peer.Handle(),
                           QStringLiteral("Insert Into %1 (TANSLISTNO, TANSLISTLEVEL, PARENTNO, "
                                          "TANSLISTORDER, SUMLISTNO, RENKEICODE, DELCOUNT, "
                                          "SENTAKUSIGN, ZAIRCODE, TANICODE, TANSLISTNAME) Values "
                                          "(?, ?, ?, ?, 0, 0, 0, 1, ?, ?, ?)")
                               .arg(rows)
                               .toUtf8()
                               .constData(),
                           -1, &row, nullptr);
        const auto text = [](sqlite3_stmt *s, int i, const QString &v) {
            // The UTF-8 bytes die when the lambda returns, before the statement is stepped;
            // SQLITE_TRANSIENT makes SQLite take its own copy.
            const QByteArray u = v.toUtf8();
            sqlite3_bind_text(s, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        };
        // All three are indexed by level: the latest node number, the next order number, and the
        // latest unit-price row. The 64 slots set the bounds for the level checks below.
        std::vector<qint32> ids(64, 0), counts(64, 0), unitIds(64, 0);
        qint32 nodeNo = 0, rowNo = 0;
        QMap<QString, QString> e;
        int depth = 0;
        QString current;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                ++depth;
                // The root is at depth 1, a record at depth 2 and its fields at depth 3. Emptying
                // the map here keeps fields of the previous record from showing up in one that
                // lacks them.
                if (depth == 2 && xml.name() == QLatin1String("RENKEI_DATA"))
                    e.clear();
                // The row's own elements; those of its conditions are not read.
                current = depth == 3 ? xml.name().toString() : QString();
            } else if (xml.isCharacters() && depth == 3 && !current.isEmpty()) {
                // Appended, not assigned, since the reader may deliver the text of one element in
                // several pieces.
                e[current] += xml.text();
            } else if (xml.isEndElement()) {
                // A record is stored at its end tag, when all its fields are known. The depth is
                // still 2 at this point because it is lowered only after this block.
                if (depth == 2 && xml.name() == QLatin1String("RENKEI_DATA")) {
                    const int level = e.value(QStringLiteral("TREE_LEVEL")).toInt();
                    const QString code = e.value(QStringLiteral("MSYO_CODE"));
                    if (level >= 0 && level <= 4) {
                        // The parent is the latest node one level up, so the file must list
                        // parents before their children. A record without a TREE_LEVEL reads as
                        // level 0.
                        ids[size_t(level)] = ++nodeNo;
                        // A new node starts the order of everything below it afresh. For levels 1,
                        // 2, 2, 1, 2 the level-2 nodes get the orders 0, 1 and then 0 again.
                        for (int l = level + 1; l < 64; ++l)
                            counts[size_t(l)] = 0;
                        sqlite3_bind_int(node, 1, nodeNo);
                        sqlite3_bind_int(node, 2, level);
                        sqlite3_bind_int(node, 3, level > 0 ? ids[size_t(level - 1)] : 0);
                        sqlite3_bind_int(node, 4, counts[size_t(level)]++);
                        sqlite3_bind_int(node, 5, e.value(QStringLiteral("SENTAKUSIGN")).toInt());
                        text(node, 6, GetCodeHead(level, code));
                        text(node, 7, GetCodeTail(level, code));
                        text(node, 8, e.value(LevelNameTag(level)));
                        text(node, 9, e.value(QStringLiteral("MSYO_KIKA")));
                        text(node, 10, e.value(QStringLiteral("MSYO_TANI")));
                        sqlite3_step(node);
                        sqlite3_reset(node);
                    } else if (level > 4 && level < 62) {
                        const QString unit = e.value(QStringLiteral("TANKA_CODE"));
                        unitIds[size_t(level + 1)] = ++rowNo;
                        sqlite3_bind_int(row, 1, rowNo);
                        sqlite3_bind_int(row, 2, level + 1);
                        sqlite3_bind_int(row, 3, unitIds[size_t(level)]);
                        sqlite3_bind_int(row, 4, e.value(QStringLiteral("DATA_ORDER")).toInt());
                        text(row, 5, GetCodeHead(5, unit));
                        text(row, 6, unit);
                        text(row, 7, e.value(LevelNameTag(6)));
                        // A reset keeps the old bindings, so the code above binds all seven
                        // parameters for every row, with an empty text where a field is absent.
                        sqlite3_step(row);
                        sqlite3_reset(row);
                    }
                }
                --depth;
            }
        }
        // Both statements are finalized before the Commit, and the Commit is still timed, so the
        // peer's figure includes making its rows permanent.
        sqlite3_finalize(node);
        sqlite3_finalize(row);
        peer.Exec(QStringLiteral("Commit"));
        state.PauseTiming();
        zqbench::NoteResult(
            name, ImportedRows(tree, rows, [&peer](const QString &sql, const QStringList &) {
                return peer.Texts(sql);
            }));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(d.nodes));
}

} // namespace

int main(int argc, char **argv)
{
    // Declared first and so destroyed last: the designs, whose databases lie in its folders, are
    // gone before it is.
    zqbench::SampleBenchHome home;
    QCoreApplication app(argc, argv);
    // 1 + 4 + 20 + 200 + 2 000 nodes, and ten times as many level-4 nodes for the large one;
    // a 代価表 of ten rows under every tenth level-4 node.
    auto small = MakeDesign(home.Folder(QStringLiteral("small")), {1, 4, 5, 10, 10});
    // 1 + 4 + 20 + 200 + 20 000 nodes, with 2 000 sheets. Only the last fan-out differs from the
    // small design, so the upper levels are the same in both.
    auto large = MakeDesign(home.Folder(QStringLiteral("large")), {1, 4, 5, 10, 100});
    for (auto &[size, design] : {std::pair{"2k", small.get()}, {"20k", large.get()}}) {
        const std::string export_ = std::string("Export/") + size;
        benchmark::RegisterBenchmark(export_.c_str(), [export_, d = design](benchmark::State &s) {
            Export(s, export_, *d, false);
        })->Unit(benchmark::kMillisecond);
        // Registered after the export because benchmarks run in the order of registration by
        // default, and this one needs the element list the export leaves behind.
        const std::string peer = export_ + "/QXmlStreamWriter";
        benchmark::RegisterBenchmark(peer.c_str(), [peer, d = design](benchmark::State &s) {
            PeerWriter(s, peer, *d, d->elements);
        })->Unit(benchmark::kMillisecond);
        const std::string c33 = std::string("ExportC33/") + size,
                          peer33 = c33 + "/QXmlStreamWriter";
        benchmark::RegisterBenchmark(c33.c_str(), [c33, d = design](benchmark::State &s) {
            Export(s, c33, *d, true);
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(peer33.c_str(), [peer33, d = design](benchmark::State &s) {
            PeerWriter(s, peer33, *d, d->elements33);
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("Numbering/") + size).c_str(),
                                     [d = design](benchmark::State &s) { Numbering(s, *d); })
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1.0);
    }
    // A design's own file read back: C33 as it is and with its level-1 codes changed, C34.
    for (auto &[size, design] : {std::pair{"2k", small.get()}, {"20k", large.get()}}) {
        for (const auto &[kind, c33, renamed] : {std::tuple{"ImportC33", true, false},
                                                 {"ImportC33Renamed", true, true},
                                                 {"ImportC34Same", false, false}}) {
            const std::string name = std::string(kind) + "/" + size;
            // Written while registering, outside all timing and before any import has touched the
            // design.
            const QString file = OwnFile(*design, c33, renamed);
            // A plain copy, since a structured binding cannot be captured by name in a lambda
            // before C++20.
            const bool c33Import = c33;
            benchmark::RegisterBenchmark(name.c_str(), [name, d = design, file,
                                                        c33Import](benchmark::State &s) {
                ImportOwn(s, name, *d, file, c33Import);
            })->Unit(benchmark::kMillisecond);
        }
    }
    // The imports last: the new-design runs take the designs' own works away.
    std::vector<QString> files;
    for (TDesign *d : {small.get(), large.get()})
        files.push_back(ImportFile(*d));
    for (size_t i = 0; i < 2; ++i) {
        TDesign *d = i == 0 ? small.get() : large.get();
        const QString file = files[i];
        const std::string size = i == 0 ? "2k" : "20k";
        const std::string open = "ImportOpen/" + size, fresh = "ImportNew/" + size,
                          peer = "ImportNew/" + size + "/QXmlStreamReader";
        // For each design the import into the open work and the peer come before the import into a
        // new one, which removes the entry of the design's work.
        benchmark::RegisterBenchmark(open.c_str(), [open, d, file](benchmark::State &s) {
            ImportOpen(s, open, *d, file);
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(peer.c_str(), [peer, d, file](benchmark::State &s) {
            PeerReader(s, peer, *d, file);
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(fresh.c_str(), [fresh, d, file](benchmark::State &s) {
            ImportNew(s, fresh, *d, file);
        })->Unit(benchmark::kMillisecond);
    }
    // The pairs marked false hold different data by design, two sizes or renamed against unrenamed
    // codes, so their results are not expected to agree. For the growth pairs, a cost proportional
    // to the nodes would give about 20 225 / 2 225, or 9.1.
    return zqbench::RunWithRatios(argc, argv, [](const std::map<std::string, double> &) {
        return std::vector<zqbench::Ratio>{
            {"Export/2k", "Export/2k/QXmlStreamWriter"},
            {"Export/20k", "Export/20k/QXmlStreamWriter"},
            {"Export/20k", "Export/2k", false},
            {"ExportC33/2k", "ExportC33/2k/QXmlStreamWriter"},
            {"ExportC33/20k", "ExportC33/20k/QXmlStreamWriter"},
            {"ExportC33/20k", "ExportC33/2k", false},
            {"Numbering/20k", "Numbering/2k", false},
            {"ImportNew/2k", "ImportNew/2k/QXmlStreamReader"},
            {"ImportNew/20k", "ImportNew/20k/QXmlStreamReader"},
            {"ImportOpen/2k", "ImportNew/2k/QXmlStreamReader"},
            {"ImportOpen/20k", "ImportNew/20k/QXmlStreamReader"},
            {"ImportNew/20k", "ImportNew/2k", false},
            {"ImportOpen/20k", "ImportOpen/2k", false},
            {"ImportC33/2k", "ImportC34Same/2k"},
            {"ImportC33/20k", "ImportC34Same/20k"},
            {"ImportC33Renamed/2k", "ImportC34Same/2k", false},
            {"ImportC33Renamed/20k", "ImportC34Same/20k", false},
            {"ImportC33/20k", "ImportC33/2k", false},
            {"ImportC33Renamed/20k", "ImportC33Renamed/2k", false},
            {"ImportC34Same/20k", "ImportC34Same/2k", false},
        };
    });
}
