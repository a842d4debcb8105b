/*
 * Times the tag document's XML work: parsing, serializing, saving and loading its container form,
 * and getting and setting its tag text. One builder makes the calculation rows for all of them.
 * The parse, serialize and container runs share one large XML text, while the tag text runs fill
 * their own documents of 100 and 100 000 rows. Inputs are prepared ahead of each state loop, so
 * their cost stays out of the times.
 */
#include "foundation/XMLTag.h"

#include <benchmark/benchmark.h>

using namespace zq;

namespace {

// A tag document of about `rows` calculation rows, as the work tables hold them.
void Fill(TXMLTag &x, int rows)
{
    TXMLNode *root = x.NewDocument();
    TXMLNode *blk = x.ForceNode(root, {QStringLiteral("%blcalc")});
    for (int i = 0; i < rows; ++i) {
        TXMLNode *line = x.AddNode(blk, {QStringLiteral("line")});
        // The texts mix kanji, full-width letters, half-width kana and ASCII. The row number makes
        // nam and fnm differ by row: row 2 gets "(1.5+2.25)*2～3", while val stays 12.5.
        x.WriteString(line, QStringLiteral("掘削工 ＢＨ 0.45m3 ｶﾞｰﾄﾞﾚｰﾙ 行%1").arg(i),
                      QStringLiteral("nam"));
        x.WriteString(line, QStringLiteral("(1.5+2.25)*%1～3").arg(i), QStringLiteral("fnm"));
        x.WriteString(line, QStringLiteral("12.5"), QStringLiteral("val"));
        x.WriteString(line, QStringLiteral("計算書"), QStringLiteral("typ"));
        x.WriteAttrInteger(line, i, QStringLiteral("no"));
    }
}

// Built on the first call and kept until exit, so whichever benchmark runs first pays for it,
// before its timed loop.
const QByteArray &BigXml()
{
    // About 50 MB of XML text.
    static const QByteArray xml = [] {
        TXMLTag x;
        Fill(x, 400000);
        return SerializeXml(x.Document(), x.Encoding());
    }();
    return xml;
}

void BM_XmlParse(benchmark::State &state)
{
    const QByteArray &xml = BigXml();
    for (auto _ : state) {
        TXMLNodePtr doc = ParseXml(xml, QString());
        benchmark::DoNotOptimize(doc.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * xml.size());
    state.counters["xml_MB"] = double(xml.size()) / 1e6;
}
BENCHMARK(BM_XmlParse)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_XmlSerialize(benchmark::State &state)
{
    TXMLTag x;
    x.LoadFromBytes(BigXml());
    for (auto _ : state)
        benchmark::DoNotOptimize(SerializeXml(x.Document(), x.Encoding()));
    state.SetBytesProcessed(int64_t(state.iterations()) * BigXml().size());
}
BENCHMARK(BM_XmlSerialize)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ContainerSave(benchmark::State &state)
{
    TXMLTag x;
    x.LoadFromBytes(BigXml());
    for (auto _ : state)
        benchmark::DoNotOptimize(x.SaveToBytes());
    state.SetBytesProcessed(int64_t(state.iterations()) * BigXml().size());
}
BENCHMARK(BM_ContainerSave)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ContainerLoad(benchmark::State &state)
{
    TXMLTag x;
    x.LoadFromBytes(BigXml());
    const QByteArray packed = x.SaveToBytes();
    for (auto _ : state) {
        // A new document each pass, so no load meets the nodes of the last one; its destruction is
        // timed too.
        TXMLTag y;
        benchmark::DoNotOptimize(y.LoadFromBytes(packed));
    }
    // Counts the XML text's bytes, not the packed ones, so the rate compares with BM_XmlParse.
    state.SetBytesProcessed(int64_t(state.iterations()) * BigXml().size());
    state.counters["packed_MB"] = double(packed.size()) / 1e6;
}
BENCHMARK(BM_ContainerLoad)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_TagTextGet(benchmark::State &state)
{
    TXMLTag x;
    Fill(x, int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(x.GetTagText());
    // A QString's size counts UTF-16 units of two bytes each, hence the doubling.
    state.SetBytesProcessed(int64_t(state.iterations()) * x.GetTagText().size() * 2);
}
BENCHMARK(BM_TagTextGet)->Arg(100)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_TagTextSet(benchmark::State &state)
{
    TXMLTag x;
    Fill(x, int(state.range(0)));
    const QString text = x.GetTagText();
    for (auto _ : state) {
        TXMLTag y;
        y.SetTagText(text);
        benchmark::DoNotOptimize(y.FindRoot());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size() * 2);
}
BENCHMARK(BM_TagTextSet)->Arg(100)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
