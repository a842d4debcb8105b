/*
 * Turns the two settings lists into tables of descriptors and uses these to read, write and reset
 * the fields of a settings record. Each list row becomes a TOptionDesc with a captureless lambda
 * that returns the field's address, so no code here names an option field. The tables are built on
 * first use and then stay unchanged. ApplyBuiltInDefaults walks both, asks BuiltInDefault for each
 * value and stores it with Set; the record's OwnerCompanyName has to be filled first, because one
 * default copies it.
 */
#include "foundation/ZQRegistry.h"

#include "foundation/SheetKinds.h"
#include "foundation/TextFile.h"

namespace zq {

TZQRegistry GlobalSettings;

namespace {

using Table = std::vector<TOptionDesc>;

#define ZQ_ROW_O(T, N, D) ZQ_ROW_OX(T, N, D, OptNone)
// F is in parentheses so that a row may join flags with |. The lambda ignores its index, since a
// plain field has a single element.
#define ZQ_ROW_OX(T, N, D, F)                                                                      \
    t.push_back(TOptionDesc{(F)&OptNoValue ? QString() : QStringLiteral(#N), OptionType::T,        \
                            TOptionDefault(D), unsigned(F),                                        \
                            [](TZQRegistry &r, int) -> void * { return &r.N; }, 0});
// Makes one row per element: "_%d" gives BasicSumAStyle_0 and BasicSumAStyle_1. The index travels
// in the row because a lambda that captured i could not become a function pointer.
#define ZQ_ROW_A(T, N, C, S, D, F)                                                                 \
    for (int i = 0; i < (C); ++i)                                                                  \
        t.push_back(TOptionDesc{QStringLiteral(#N) + QString::asprintf(S, i), OptionType::T,       \
                                TOptionDefault(D), unsigned(F),                                    \
                                [](TZQRegistry &r, int k) -> void * { return &r.N[k]; }, i});

Table BuildDefaultValueTable()
{
    Table t;
    ZQ_SETTINGS_DEFAULT_VALUES(ZQ_ROW_O, ZQ_ROW_OX, ZQ_ROW_A)
    return t;
}

Table BuildOptionTable()
{
    Table t;
    // Only spares regrowth; a longer list still fits.
    t.reserve(430);
    ZQ_SETTINGS_OPTIONS(ZQ_ROW_O, ZQ_ROW_OX, ZQ_ROW_A)
    return t;
}

#undef ZQ_ROW_O
#undef ZQ_ROW_OX
#undef ZQ_ROW_A

} // namespace

const std::vector<TOptionDesc> &DefaultValueTable()
{
    // A local static is set up by the first caller, and the language makes other threads wait
    // until it is ready.
    static const Table table = BuildDefaultValueTable();
    return table;
}

const std::vector<TOptionDesc> &OptionTable()
{
    static const Table table = BuildOptionTable();
    return table;
}

const TOptionDesc *FindOption(QStringView valueName)
{
    // Rows with an empty name are skipped, or a search for an empty name would find the row
    // without a value.
    for (const Table *table : {&DefaultValueTable(), &OptionTable()})
        for (const TOptionDesc &d : *table)
            if (!d.Name.isEmpty() && d.Name == valueName)
                return &d;
    return nullptr;
}

QVariant TOptionDesc::Get(const TZQRegistry &record) const
{
    // Field takes a mutable record, but the value is only read here.
    auto &r = const_cast<TZQRegistry &>(record);
    switch (Type) {
    case OptionType::Bool:
        return BoolRef(r);
    case OptionType::Int:
        return IntRef(r);
    case OptionType::Short:
        return int(ShortRef(r));
    case OptionType::Str:
        return StrRef(r);
    }
    return {};
}

void TOptionDesc::Set(TZQRegistry &record, const QVariant &value) const
{
    switch (Type) {
    case OptionType::Bool:
        BoolRef(record) = value.toBool();
        break;
    case OptionType::Int:
        IntRef(record) = value.toInt();
        break;
    case OptionType::Short:
        // 40000 is 0x9C40 and is stored as -25536; 65537 is stored as 1.
        ShortRef(record) = qint16(value.toLongLong() & 0xFFFF);
        break;
    case OptionType::Str:
        StrRef(record) = value.toString();
        break;
    }
}

QVariant TOptionDesc::Normalised(const QVariant &value) const
{
    // An int of -1 reads as 4294967295 when unsigned, so negative ints also become 0.
    if (Has(OptZeroOrOne) && value.toUInt() > 1)
        return 0;
    return value;
}

QString TOptionDesc::DesignItemName() const
{
    if (Name.isEmpty() || Has(OptNotifyOnly) || Has(OptSheetKindNames) || Has(OptNoValue))
        return {};
    if (Has(OptDesignBare))
        return Name;
    if (Has(OptDesignMixedCase))
        return QLatin1Char('%') + Name;
    // BasicSktnAuto becomes %basicsktnauto.
    return QLatin1Char('%') + Name.toLower();
}

QVariant BuiltInDefault(const TOptionDesc &desc, const TZQRegistry &record,
                        const TSettingsInstallation &installation)
{
    switch (desc.Default.rule) {
    case DefaultRule::DocumentsFolder:
        return FolderOrMyDocuments(QString());
    case DefaultRule::OnForCity02000:
        return installation.CityCode == u"02000";
    case DefaultRule::OneForCity27000:
        return installation.CityCode == u"27000" ? 1 : 0;
    case DefaultRule::OwnerCompany:
        return record.OwnerCompanyName;
    case DefaultRule::TallyKindCode:
        return SheetKindCode(skQuantityTally);
    case DefaultRule::None:
        break;
    }
    switch (desc.Type) {
    case OptionType::Bool:
        return desc.Default.number != 0;
    case OptionType::Int:
    case OptionType::Short:
        return desc.Default.number;
    case OptionType::Str:
        return QString::fromUtf16(desc.Default.text);
    }
    return {};
}

void ApplyBuiltInDefaults(TZQRegistry &record, const TSettingsInstallation &installation)
{
    // Flags play no part here: rows marked OptNotifyOnly or OptNoValue are set as well.
    for (const Table *table : {&DefaultValueTable(), &OptionTable()})
        for (const TOptionDesc &d : *table)
            d.Set(record, BuiltInDefault(d, record, installation));
}

} // namespace zq
