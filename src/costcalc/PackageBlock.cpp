/*
 * Turns one package row into the price block of a document. WritePackageBlock drops the old block,
 * writes five row-level numbers and then walks the four groups, calling WriteItem for each
 * numbered item that has a code. WriteItem sends the code text through MapPackageCode and the
 * surcharge through ResolveFactorText, so the code list and the engine's variables must be filled
 * before the block is written.
 */
#include "costcalc/PackageBlock.h"

#include "database/MasterRecord.h"
#include "database/MasterTables.h"
#include "foundation/LibText.h"
#include "foundation/XMLTag.h"

namespace zq {

namespace {

struct TGroupOfBlock
{
    TPackageGroup Group;
    int Count;
    // Refers to one of the header's element-name constants, which live as long as the program, so
    // the table copies no text.
    const QString &Element;
};

void WriteItem(const TFieldRecord &p, TXMLTag &doc, TXMLNode *item, TPackageGroup g, int k,
               TRPModule &engine, const TCodList &codes)
{
    // Turns a field offset within an item into the column number for group g and item k, counted
    // from 1.
    const auto f = [g, k](int offset) { return MspItemField(g, k, offset); };
    doc.WriteInteger(item, k, QStringLiteral("%sp_no"));
    doc.WriteString(item, MapPackageCode(p.Str(f(mspiCD)), codes), QStringLiteral("%sp_cd"));
    doc.WriteFloat(item, p.Flt(f(mspiMSTTANKA)), QStringLiteral("%sp_dmsttanka"));
    doc.WriteFloat(item, p.Flt(f(mspiUR)), QStringLiteral("%sp_dur"));
    doc.WriteFloat(item, p.Flt(f(mspiKR)), QStringLiteral("%sp_dkr"));
    doc.WriteString(item, p.Str(f(mspiENZAN)), QStringLiteral("%sp_cenzan"));
    doc.WriteString(item, ResolveFactorText(p.Str(f(mspiWARIMASHI)), engine),
                    QStringLiteral("%sp_cwarimashi"));
    doc.WriteString(item, p.Str(f(mspiMARUME)), QStringLiteral("%sp_cmarume"));
    doc.WriteString(item, p.Str(f(mspiKANRIHI)), QStringLiteral("%sp_cmstkanrihi"));
    // Labour items get neither of these two fields; the other three groups get one each.
    if (g == TPackageGroup::Zairyo || g == TPackageGroup::Shijyo)
        doc.WriteString(item, p.Str(f(mspiSHIKYUHIN)), QStringLiteral("%sp_cshikyuhin"));
    else if (g == TPackageGroup::Kikai)
        doc.WriteString(item, p.Str(f(mspiKIKAIHOSEI)), QStringLiteral("%sp_cKikaihosei"));
}

} // namespace

QString FoldCodeName(const QString &name)
{
    // The keys of a TCodList have to be folded this same way, or the lookup in MapPackageCode
    // misses them.
    return LCMapStr(name, kMapHalfWidth | kMapUpperCase);
}

QString MapPackageCode(const QString &text, const TCodList &codes)
{
    const QString t = TrimChars(text, kBlanks);
    // The first letter is tested before folding, so it must be a half-width capital, while the
    // letters after it may be of either width or case.
    if (t.startsWith(QLatin1Char('J')) || t.startsWith(QLatin1Char('T'))) {
        const auto it = codes.find(FoldCodeName(t));
        if (it != codes.end())
            return it->second;
    }
    return t;
}

QString ResolveFactorText(const QString &text, TRPModule &engine)
{
    const QString t = TrimChars(text, kBlanks);
    if (t.isEmpty())
        return t;
    const TRPItem *v = engine.FindVariable(t);
    if (!v)
        return t;
    QString out;
    TRPCore::ValueText(v, out);
    return out;
}

void WritePackageBlock(const TFieldRecord &package, TXMLTag &doc, TRPModule &engine,
                       const TCodList &codes)
{
    TXMLNode *root = doc.ForceRoot();
    // The old block goes first, since the items below are appended and would otherwise join those
    // of an earlier write.
    doc.DeleteNode(root, {kPackageBlock});
    TXMLNode *block = doc.AddNode(root, {kPackageBlock});
    doc.WriteFloat(block, package.Flt(mspDMSTTANKA), QStringLiteral("%sp_dmsttanka"));
    doc.WriteFloat(block, package.Flt(mspDROUMUKR), QStringLiteral("%sp_droumukr"));
    doc.WriteFloat(block, package.Flt(mspDZAIRYOKR), QStringLiteral("%sp_dzairyokr"));
    doc.WriteFloat(block, package.Flt(mspDSHIJYOKR), QStringLiteral("%sp_dshijyokr"));
    doc.WriteFloat(block, package.Flt(mspDKIKAIKR), QStringLiteral("%sp_dkikaikr"));
    const TGroupOfBlock groups[] = {{TPackageGroup::Roumu, 6, kPackageLabour},
                                    {TPackageGroup::Zairyo, 8, kPackageMaterial},
                                    {TPackageGroup::Shijyo, 4, kPackageMarket},
                                    {TPackageGroup::Kikai, 6, kPackageMachine}};
    for (const TGroupOfBlock &g : groups) {
        for (int k = 1; k <= g.Count; ++k) {
            // An item without code leaves its number unused: "%sp_no" keeps the master's.
            if (package.Str(MspItemField(g.Group, k, mspiCD)).isEmpty())
                continue;
            WriteItem(package, doc, doc.AddNode(block, {g.Element}), g.Group, k, engine, codes);
        }
    }
}

} // namespace zq
