/*
 * Reads the installation's switches from the resource document and derives two settings from them.
 * One table ties the option names to their members; Find and Names both work from it, and
 * ReadInstallOptions looks up each Data element through Find before it overwrites a default.
 * HandoverVariant and SpecialCodePrefix depend only on the finished options.
 */
#include "mainwindow/InstallOptions.h"

#include "foundation/LibNumber.h"
#include "foundation/XMLTag.h"

#include <utility>

namespace zq {

namespace {

using TField = bool TInstallOptions::*;
// Takes the text from the member's own name, so renaming a member also changes the name the
// resource file has to use.
#define ZQ_OPTION(name)                                                                            \
    std::pair<const char *, TField>                                                                \
    {                                                                                              \
#name, &TInstallOptions::name                                                              \
    }
// A member without a row here keeps its default whatever the resource says, because Find cannot
// reach it.
constexpr std::pair<const char *, TField> kFields[] = {
    ZQ_OPTION(OptSimulation),   ZQ_OPTION(OptUpdate),
    ZQ_OPTION(OptUpdInit),      ZQ_OPTION(OptSryKbn),
    ZQ_OPTION(OptInpSupLst),    ZQ_OPTION(OptKoukuKanri),
    ZQ_OPTION(OptZQWLst),       ZQ_OPTION(OptZairyo),
    ZQ_OPTION(OptDoko),         ZQ_OPTION(OptSchedule),
    ZQ_OPTION(OptDruvo),        ZQ_OPTION(OptExcelLink),
    ZQ_OPTION(OptImportZQD),    ZQ_OPTION(OptKojiDB),
    ZQ_OPTION(OptKojRefIn),     ZQ_OPTION(OptKPLNRef),
    ZQ_OPTION(OptL4Module),     ZQ_OPTION(OptNotify),
    ZQ_OPTION(OptMorlaWeb),     ZQ_OPTION(OptQZQMode),
    ZQ_OPTION(OptRenC33),       ZQ_OPTION(OptRenC34),
    ZQ_OPTION(OptWaterworks),   ZQ_OPTION(OptRenMenus),
    ZQ_OPTION(OptDesignChange), ZQ_OPTION(OptRenC18),
    ZQ_OPTION(OptGyomuAtStart), ZQ_OPTION(OptCodePrefixBUT),
    ZQ_OPTION(SekSupMode),      ZQ_OPTION(OPTBASNM),
    ZQ_OPTION(SEKATR),          ZQ_OPTION(OptWaterComposition),
};
#undef ZQ_OPTION

} // namespace

// The pointer leads into this object and is valid only as long as the object lives. Names are
// compared with their case.
bool *TInstallOptions::Find(const QString &name)
{
    for (const auto &[text, field] : kFields)
        if (name == QLatin1String(text))
            return &(this->*field);
    return nullptr;
}

const QStringList &TInstallOptions::Names()
{
    static const QStringList names = [] {
        QStringList list;
        for (const auto &[text, field] : kFields)
            list << QString::fromLatin1(text);
        return list;
    }();
    return names;
}

TInstallOptions ReadInstallOptions(const TXMLTag &resource)
{
    TInstallOptions options;
    TXMLNode *root = resource.FindRoot();
    TXMLNode *list =
        root ? resource.FindNode(root, {QStringLiteral("ParamInfo"), QStringLiteral("Option")})
             : nullptr;
    if (!list)
        return options;
    for (TXMLNode *n = list->FirstChild(); n; n = n->NextSibling()) {
        if (n->NodeName() != QLatin1String("Data"))
            continue;
        const QString text = resource.GetNodeText(n).value_or(QString());
        // "OptUpdate, 0" splits into the name OptUpdate and the value 0, which turns the option
        // off. Of two elements with the same name the later one counts.
        const QString name = text.section(QLatin1Char(','), 0, 0).trimmed();
        if (bool *option = options.Find(name))
            *option = StrToIntSafe(text.section(QLatin1Char(','), 1, 1).trimmed()) != 0;
    }
    return options;
}

THandoverVariant HandoverVariant(const TInstallOptions &options)
{
    // The first match decides: with OptRenC33 and OptWaterworks both on, the result is C33.
    // OptRenC18 on its own selects nothing.
    if (options.OptQZQMode || options.OptRenC33)
        return options.OptRenC18 ? THandoverVariant::C18 : THandoverVariant::C33;
    if (options.OptWaterworks || options.OptRenC34)
        return THandoverVariant::C34;
    return THandoverVariant::None;
}

QString SpecialCodePrefix(const TInstallOptions &options)
{
    return options.OptWaterworks || options.OptCodePrefixBUT ? QStringLiteral("BUT")
                                                             : QStringLiteral("WYB");
}

} // namespace zq
