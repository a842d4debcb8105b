// The C34 hand-over export on SQLite designs of 2 000 and 20 000 tree nodes with as many
// unit-price rows (conditions on a tenth of them), beside QXmlStreamWriter writing the same rows
// and elements and encoding them to CP932; and the hand-over numbering alone on the same
// designs. Both writers note a digest of the elements their file holds, read back through the
// same parser, and a ratio stands only where the two agree; the growth ratios show the cost
// growing with the size of the design.
#include "BenchDigest.h"
#include "BenchRatios.h"
#include "BenchSampleDatabase.h"
#include "BenchWorkRows.h"

#include "database/DbTblTool.h"
#include "database/DesignTables.h"
#include "foundation/Cp932.h"
#include "foundation/XMLNode.h"
#include "foundation/XMLTag.h"
#include "handover/Numbering.h"
#include "handover/xml/C34Export.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamWriter>

using namespace zq;

namespace {

constexpr int kRowsPerSheet = 10;

QString Block(std::initializer_list<std::pair<const char *, QString>> calc, bool conditions)
{
    TXMLTag doc;
    TXMLNode *root = doc.ForceRoot();
    TXMLNode *c = doc.ForceNode(root, {QStringLiteral("%blcalc")});
    for (const auto &[name, value] : calc)
        doc.WriteString(c, value, QString::fromLatin1(name));
    TXMLNode *data = doc.ForceNode(root, {QStringLiteral("%blst_data")});
    doc.WriteString(data, QStringLiteral("1"), QStringLiteral("%st_tyuya"));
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
    TMyTransaction tx(db);
    const QString flag = QStringLiteral("000001101").leftJustified(32, u'0');
    const QString rowKind = SheetKindCode(0x4A1000);
    qint32 sheetNo = 0, lineNo = 0, level4 = 0;
    const int nodes = zqbench::GenerateTree(fan, [&](qint32 no, int level, qint32 parent,
                                                     int order) {
        zqbench::BeginTreeRow(tree, no, level, parent, order, flag);
        tree.SetString(trwMSYOCODE, QStringLiteral("E%1").arg(no % 997, 9, 10, QLatin1Char('0')));
        tree.SetString(trwMSYOTANI, QStringLiteral("m3"));
        tree.SetFloat(trwKONKCALCNUM, 12.5L + no);
        tree.Post();
        if (level < 4 || ++level4 % 10 != 0)
            return;
        zqbench::AppendSheetRow(sheets, ++sheetNo, no, 0x4A1000, QStringLiteral("代価表"));
        for (int e = 0; e <= kRowsPerSheet; ++e) {
            zqbench::BeginUnitRow(lines, ++lineNo, sheetNo, e,
                                  QStringLiteral("普通作業員①～%1").arg(e));
            lines.SetString(tlwTANSLISTKUBN, rowKind);
            lines.SetString(tlwZAIRCODE,
                            e % 2 ? QStringLiteral("R0001") : QStringLiteral("C10203"));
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
    int Depth;
    QString Name, Text;
};

// The elements of a parsed file in document order, and their digest.
void Walk(const TXMLNode *node, int depth, std::vector<TElement> *out, zqbench::LineDigest &digest)
{
    for (const TXMLNode *c = node->FirstChild(); c; c = c->NextSibling()) {
        if (!c->IsElement())
            continue;
        QString text;
        bool leaf = true;
        for (const TXMLNode *t = c->FirstChild(); t; t = t->NextSibling()) {
            if (t->IsElement())
                leaf = false;
            else if (t->IsText())
                text += t->Value();
        }
        if (!leaf)
            text.clear();
        digest.Add(QStringLiteral("%1 %2 %3").arg(depth).arg(c->Name(), text));
        if (out)
            out->push_back({depth, c->Name(), text});
        Walk(c, depth + 1, out, digest);
    }
}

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

struct TDesign
{
    TDbZQ db;
    QString folder;
    int nodes = 0;
    std::vector<TElement> elements; // what the export wrote, for the peer
};

std::unique_ptr<TDesign> MakeDesign(const QString &folder, const std::array<int, 5> &fan)
{
    auto d = std::make_unique<TDesign>();
    d->folder = folder;
    zqbench::PrepareSampleDatabase(d->db, folder);
    d->nodes = FillDesign(d->db, fan);
    return d;
}

void Export(benchmark::State &state, const std::string &name, TDesign &d)
{
    const QString file = d.folder + QStringLiteral("/export.xml");
    for (auto _ : state) {
        TSekRenC34 job(d.db, TPremiumRates{});
        job.ExportFile(file);
        state.PauseTiming();
        d.elements.clear();
        zqbench::NoteResult(name, FileDigest(file, &d.elements));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(d.nodes));
}

// The peer: the same elements through QXmlStreamWriter, encoded to CP932 and written out.
void PeerWriter(benchmark::State &state, const std::string &name, const TDesign &d)
{
    const QString file = d.folder + QStringLiteral("/peer.xml");
    for (auto _ : state) {
        QString text;
        QXmlStreamWriter w(&text);
        w.setAutoFormatting(true);
        w.setAutoFormattingIndent(2);
        // The declaration names the encoding the text is written in.
        text = QStringLiteral("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n");
        w.writeStartElement(QStringLiteral("RENKEI_KANRI"));
        int depth = 1;
        for (size_t i = 0; i < d.elements.size(); ++i) {
            const TElement &e = d.elements[i];
            if (e.Depth == 0)
                continue;
            for (; depth > e.Depth; --depth)
                w.writeEndElement();
            const bool parent = i + 1 < d.elements.size() && d.elements[i + 1].Depth > e.Depth;
            if (parent) {
                w.writeStartElement(e.Name);
                ++depth;
            } else if (e.Text.isEmpty()) {
                w.writeEmptyElement(e.Name);
            } else {
                w.writeTextElement(e.Name, e.Text);
            }
        }
        for (; depth > 0; --depth)
            w.writeEndElement();
        QByteArray bytes = Cp932Encode(text);
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            state.SkipWithError("peer file not written");
        out.close();
        state.PauseTiming();
        zqbench::NoteResult(name, FileDigest(file, nullptr));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(d.nodes));
}

void Numbering(benchmark::State &state, TDesign &d)
{
    TDbTblTool tool(&d.db);
    tool.SetWorkNo(d.db.WorkId());
    for (auto _ : state)
        benchmark::DoNotOptimize(NumberHandoverRows(tool, false));
    state.SetItemsProcessed(state.iterations() * int64_t(d.nodes));
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    zqbench::SilentMessages messages;
    SetMessageService(&messages);
    // 1 + 4 + 20 + 200 + 2 000 nodes, and ten times as many level-4 nodes for the large one;
    // a 代価表 of ten rows under every tenth level-4 node.
    auto small = MakeDesign(home.filePath(QStringLiteral("small")), {1, 4, 5, 10, 10});
    auto large = MakeDesign(home.filePath(QStringLiteral("large")), {1, 4, 5, 10, 100});
    for (auto &[size, design] : {std::pair{"2k", small.get()}, {"20k", large.get()}}) {
        const std::string export_ = std::string("Export/") + size;
        benchmark::RegisterBenchmark(export_.c_str(), [export_, d = design](benchmark::State &s) {
            Export(s, export_, *d);
        })->Unit(benchmark::kMillisecond);
        const std::string peer = export_ + "/QXmlStreamWriter";
        benchmark::RegisterBenchmark(peer.c_str(), [peer, d = design](benchmark::State &s) {
            PeerWriter(s, peer, *d);
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("Numbering/") + size).c_str(),
                                     [d = design](benchmark::State &s) { Numbering(s, *d); })
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1.0);
    }
    return zqbench::RunWithRatios(argc, argv, [](const std::map<std::string, double> &) {
        return std::vector<zqbench::Ratio>{
            {"Export/2k", "Export/2k/QXmlStreamWriter"},
            {"Export/20k", "Export/20k/QXmlStreamWriter"},
            {"Export/20k", "Export/2k", false},
            {"Numbering/20k", "Numbering/2k", false},
        };
    });
}
