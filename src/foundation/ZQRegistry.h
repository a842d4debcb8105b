/*
 * Declares the settings record and the descriptors that give access to its fields by name and
 * type. The two row macros take other macros as arguments: here they expand to the fields of
 * TZQRegistry, and the table builders expand them again to TOptionDesc rows, so a field and its
 * descriptor cannot drift apart. A descriptor reaches its field through Field and Index, while
 * Type tells which reference accessor fits. Fields start at zero or empty and receive their
 * defaults only when ApplyBuiltInDefaults runs, which needs the owner's company name in the record
 * and the municipality code in TSettingsInstallation.
 */
#pragma once
// The program's settings record. Every per-user default and option is declared once,
// in the two tables below; the record's fields, the list of descriptors that storage,
// the design's settings block and the settings dialog walk, and the built-in defaults
// are all generated from them.
#include <QString>
#include <QVariant>
#include <vector>

namespace zq {

// A declaration is enough here, because the record holds only a pointer. Code that follows the
// pointer has to include the full definition itself.
class TXMLTag;
struct TZQRegistry;

// The names are written as the first column of the table rows, and the macros put OptionType:: in
// front of them, so renaming one means changing the rows too. A new kind needs an OptionCpp
// specialisation, a reference accessor in TOptionDesc, and a case in Get, Set and BuiltInDefault.
// Without those cases Get returns an invalid QVariant and Set leaves the field as it was.
enum class OptionType : quint8 { Bool, Int, Short, Str };

// Defaults that depend on the installation or on other tables.
enum class DefaultRule : quint8 {
    // A default written as a literal keeps this rule, and BuiltInDefault then picks number or text
    // by the field's type. It has to stay the initial value of TOptionDefault::rule, since the
    // bool, int and text constructors do not set rule themselves.
    None,
    // Used by the six rows at the head of the per-user defaults, DefZQImpFolder to DefEtcIOFolder.
    // The path is worked out each time BuiltInDefault is called, so it is not fixed when the table
    // is built.
    DocumentsFolder, // the user's documents folder
    // BuiltInDefault answers with a bool, which suits BasicMarumeLv6SaibLink, the one row that
    // uses this rule. For 02000 the option starts on, for any other code it starts off.
    OnForCity02000,  // on when the installation's municipality code is "02000"
    // Gives an int, because RenkeiForm, the one row that uses it, is an Int field. Any other code,
    // 27001 for example, gives 0.
    OneForCity27000, // 1 when the installation's municipality code is "27000", else 0
    // PrintCompanyNameBuf takes its text this way. The name is copied at the moment the defaults
    // are applied; a company name set afterwards does not reach the option until the defaults are
    // applied again.
    OwnerCompany,    // the owner's company name of the record's identity section
    // Used by BasicSumGStyle, a Str field. The text comes from SheetKindCode when the default is
    // asked for, so this header does not have to include the declarations of the sheet kinds.
    TallyKindCode,   // five-character code of the tally kind with variant 0
};

// Each flag is a bit of its own, so a row can join several with |. A new flag has to be a power of
// two; with a quint8 base, 64 and 128 are the values still free. Storage, design and value rules
// hang on these bits alone, so a field that needs special treatment gets a flag in its row and no
// test for its name.
enum OptionFlag : quint8 {
    // O rows get this value when the table builder turns them into descriptors, while A rows have
    // to write it out. Has(OptNone) is false for any row, as a bitwise and with 0 gives 0; a row
    // without flags is recognised by Flags == 0.
    OptNone = 0,
    // Carried by BasicSysNotify. DesignItemName returns an empty name for it, which is how a walk
    // over the table can tell that the field has no place in a design. Its value name is not
    // empty, so FindOption still finds it.
    OptNotifyOnly = 1, // written only on its own, never with the other options nor into a design
    // Carried by CalcNameList. It has no design item name, so a walk that goes by DesignItemName
    // passes it over, while FindOption, Get and Set treat it like any other text field.
    OptSheetKindNames =
        2, // mirrors the user's sheet-kind names; a design keeps them in a block of their own
    // Carried by KPLNBarChart and KPLNCtrlBase. The rule is applied by Normalised and not by Get
    // or Set, so code that brings in an outside value has to call Normalised first: a 2 becomes 0
    // there, while Set alone would store the 2.
    OptZeroOrOne = 4,        // any value other than 0 or 1 reads as 0
    // Carried by ColorNoValue. The table builder gives such a row an empty name and FindOption
    // skips empty names, so the field is reached by walking the table or by using the member
    // directly. It still has a place in the record, and ApplyBuiltInDefaults sets it to -1 from
    // the row's default like any other Int.
    OptNoValue = 8,          // always -1, never stored anywhere
    // Carried by the thirty rows from Print_HHT_01 to Print_CPD_03. Print_HHT_01 is called
    // %Print_HHT_01 in a design; without the flag it would be %print_hht_01. Adding or dropping
    // the flag therefore changes the item name, and code that goes by DesignItemName would then
    // ask for a different item than the one a design was written with.
    OptDesignMixedCase = 16, // design item "%" + the value name as it is spelt
    // Carried by the forty ColorPalette elements, whose items are ColorPalette00 to
    // ColorPalette39. DesignItemName tests this flag before OptDesignMixedCase, so it wins if a
    // row has both. The spelling of the value name is kept, with no lower-casing.
    OptDesignBare = 32,      // design item is the value name without "%"
};

// Holds the default column of a row. Four constructors let that column be a bool, a whole number,
// a u"" text or a DefaultRule, and overload resolution picks the member to fill; the other two
// keep their initial values. The kind of default is not compared with the type of the field:
// BuiltInDefault reads number for Bool, Int and Short and text for Str, so a number on a Str row
// compiles and yields an empty string.
struct TOptionDefault
{
    // Catches true and false, stored as 1 and 0 so that number can serve Bool rows too. It also
    // catches a narrow string literal, because a const char pointer converts to bool but not to a
    // const char16_t pointer. A text default therefore needs its u prefix: u"abc" fills text,
    // while "abc" would compile, set number to 1 and leave text empty.
    constexpr TOptionDefault(bool b)
        : number(b ? 1 : 0)
    {
    }
    // A literal 0 could also be read as a null pointer, but int is the exact match, so 0 lands
    // here and text keeps pointing to an empty string. Short rows come through here as well; their
    // value is cut to 16 bits only when Set stores it, so it should lie between -32768 and 32767.
    // A fraction such as 1.5 does not compile, because it converts equally well to bool and to
    // int.
    constexpr TOptionDefault(int n)
        : number(n)
    {
    }
    // Keeps only the pointer and makes no copy, so the text has to outlive the tables. String
    // literals do, as they last for the whole run; the buffer of a temporary QString would not.
    constexpr TOptionDefault(const char16_t *s)
        : text(s)
    {
    }
    // DefaultRule is a scoped enum and does not turn into an int by itself, so a rule written in a
    // row cannot end up in number by mistake.
    constexpr TOptionDefault(DefaultRule r)
        : rule(r)
    {
    }
    // Serves Bool, Int and Short alike. For a Bool row any value other than 0 means on:
    // BuiltInDefault compares with 0 and hands back a real bool, so the QVariant it returns has
    // the same type that Get gives for the field.
    int number = 0;
    // UTF-16 with a closing zero, since QString::fromUtf16 is called without a length and reads up
    // to that zero. A zero character inside the text would cut the default short there.
    const char16_t *text = u"";
    // Tested before the field's type. When it is not None, BuiltInDefault returns the computed
    // value at once, and number and text play no part. The computed value still passes through
    // Set, which converts it to the type of the field.
    DefaultRule rule = DefaultRule::None;
};

// Maps an OptionType to the C++ type of the field. The general template is only declared, so a row
// whose kind has no specialisation stops the build at the field's declaration. The types given
// below must agree with the casts in the reference accessors of TOptionDesc: Field passes the
// address as void *, and the compiler cannot compare the two.
template <OptionType> struct OptionCpp;
// Read and written through BoolRef. Declaring the field as another type, even one of the same
// size, would make the cast in that accessor invalid.
template <> struct OptionCpp<OptionType::Bool>
{
    using type = bool;
};
// QVariant holds this as an int, so Get and Set pass the value through without narrowing it.
template <> struct OptionCpp<OptionType::Int>
{
    using type = qint32;
};
// Takes 16 bits in the record but is widened to int by Get, so callers see Int and Short alike.
// Any value that Get returned survives the way back: Set masks -1 with 0xFFFF, which gives 65535,
// and the conversion to qint16 makes that -1 again.
template <> struct OptionCpp<OptionType::Short>
{
    using type = qint16;
};
// The one kind with a constructor and destructor of its own, so a record has to be copied as an
// object and not as raw memory. QString shares its characters between copies until one of them
// changes, which keeps copies of the whole record fairly cheap.
template <> struct OptionCpp<OptionType::Str>
{
    using type = QString;
};

// Rows: O(type, name, default), OX(type, name, default, flags),
// A(type, name, count, value-name suffix format, default, flags) for an array.

// Per-user defaults, in declaration order.
#define ZQ_SETTINGS_DEFAULT_VALUES(O, OX, A)                                                       \
    O(Str, DefZQImpFolder, DefaultRule::DocumentsFolder)                                           \
    O(Str, DefZQExpFolder, DefaultRule::DocumentsFolder)                                           \
    O(Str, DefXlsImpFolder, DefaultRule::DocumentsFolder)                                          \
    O(Str, DefXlsExpFolder, DefaultRule::DocumentsFolder)                                          \
    O(Str, DefRenIOFolder, DefaultRule::DocumentsFolder)                                           \
    O(Str, DefEtcIOFolder, DefaultRule::DocumentsFolder)                                           \
    O(Str, DefSystemKubnName, u"")                                                                 \
    O(Str, DefSekoKenCode, u"")                                                                    \
    O(Str, DefMDBFileXCO, u"")                                                                     \
    O(Bool, DefRPEditRuler, true)                                                                  \
    O(Bool, DefRPEditHint, true)                                                                   \
    O(Int, DefRPEditScale, 100)                                                                    \
    O(Int, DefRPViewScale, 100)                                                                    \
    O(Int, DefOLEViewScale, -1)                                                                    \
    O(Int, DefFIGViewScale, -1)                                                                    \
    O(Int, DefPrntViewScale, -1)                                                                   \
    O(Str, DefQZAteSyaName, u"")                                                                   \
    O(Str, DefQZAteDaiName, u"")                                                                   \
    O(Str, DefQZKaisyaName, u"")                                                                   \
    O(Str, DefQZKaisyaJyusyo, u"")                                                                 \
    O(Str, DefQZDaiHyoYakuName, u"")                                                               \
    O(Str, DefQZDaiHyoShimei, u"")                                                                 \
    O(Bool, DefQZDairiPut, false)                                                                  \
    O(Str, DefQZDairiName, u"")                                                                    \
    O(Str, DefQZDairiShimei, u"")

// Options, in declaration order ("ColorNoValue" is the field without a value).
#define ZQ_SETTINGS_OPTIONS(O, OX, A)                                                              \
    OX(Bool, BasicSysNotify, true, OptNotifyOnly)                                                  \
    O(Bool, BasicSktnAuto, true)                                                                   \
    O(Int, BasicSktnKyori, 20)                                                                     \
    O(Bool, BasicSysAnsCaseSensitive, false)                                                       \
    O(Bool, BasicSysCopyName, false)                                                               \
    O(Bool, BasicSysHintComment, true)                                                             \
    O(Bool, BasicSysZQDClose, false)                                                               \
    O(Bool, BasicSysMarumeHint, true)                                                              \
    O(Int, BasicSysDefObjType, 0)                                                                  \
    O(Bool, BasicSysAutoCGG, false)                                                                \
    O(Bool, BasicSysAutoLsItem, true)                                                              \
    O(Int, BasicSumStyle_08000, 0)                                                                 \
    O(Bool, BasicSumMPlanNumCal, true)                                                             \
    O(Bool, BasicMarumeLv6SaibLink, DefaultRule::OnForCity02000)                                   \
    O(Int, BasicMarumeLv6LinkMode, 1)                                                              \
    O(Bool, BasicMarumeLv6SuryCopy, true)                                                          \
    O(Bool, BasicNKaiTitle, false)                                                                 \
    O(Bool, BasicKojiName, true)                                                                   \
    O(Bool, BasicJigoKbn, true)                                                                    \
    O(Bool, BasicKojiKbn, true)                                                                    \
    O(Bool, BasicDefJigoKoji, false)                                                               \
    O(Bool, BasicCalCGSabtLine, false)                                                             \
    O(Bool, BasicCalCGLastLine, false)                                                             \
    O(Int, BasicCalCGBlckLine, 4)                                                                  \
    O(Bool, BasicCalCGPrnDiff, true)                                                               \
    O(Str, BasicCalCGCommon, u"共通計算頁")                                                        \
    O(Bool, BasicCalCGCommonA4Style, false)                                                        \
    O(Bool, BasicCalCUZairLine, false)                                                             \
    O(Bool, BasicCalCULastLine, false)                                                             \
    O(Int, BasicCalCUBlckLine, 4)                                                                  \
    O(Bool, BasicCalCUPrnDiff, true)                                                               \
    O(Bool, BasicCalCPZairLine, false)                                                             \
    O(Bool, BasicCalCPLastLine, false)                                                             \
    O(Int, BasicCalCPBlckLine, 4)                                                                  \
    O(Bool, BasicCalCPPrnDiff, true)                                                               \
    O(Bool, BasicCalCPPrnUStyle, false)                                                            \
    O(Bool, BasicCalHFLastLine, false)                                                             \
    O(Bool, BasicCalXAvrVal, false)                                                                \
    O(Bool, BasicCalF1Count, false)                                                                \
    O(Bool, BasicCalCCGPrnGuide, true)                                                             \
    O(Int, CalcNameDefName, 0)                                                                     \
    O(Bool, PrintCompanyName, false)                                                               \
    O(Str, PrintCompanyNameBuf, DefaultRule::OwnerCompany)                                         \
    O(Bool, PrintDefaultName, false)                                                               \
    O(Bool, PrintPageNo, false)                                                                    \
    O(Int, PrintPageNoPosition, 1)                                                                 \
    O(Int, PrintA3PageCount, 2)                                                                    \
    O(Bool, PrintSerialNo, false)                                                                  \
    O(Bool, PrintPageNoHHT, false)                                                                 \
    O(Bool, PrintPageNoHMT, false)                                                                 \
    O(Bool, PrintPageNoHNT, true)                                                                  \
    O(Str, SansikiReplaceAdd, u"")                                                                 \
    O(Str, SansikiReplaceSub, u"")                                                                 \
    O(Str, SansikiReplaceMul, u"")                                                                 \
    O(Str, SansikiReplaceDiv, u"")                                                                 \
    O(Str, SansikiReplaceEql, u"")                                                                 \
    O(Str, SansikiReplacePai, u"")                                                                 \
    O(Str, SansikiReplaceSqr, u"")                                                                 \
    O(Str, SansikiReplaceCbr, u"")                                                                 \
    O(Bool, SansikiNoDispIF, true)                                                                 \
    O(Bool, SansikiNoDispROUND, false)                                                             \
    O(Bool, SansikiNoDispROUNDUP, false)                                                           \
    O(Bool, SansikiNoDispROUNDDOWN, false)                                                         \
    O(Bool, SansikiNoDispMIN, false)                                                               \
    O(Bool, SansikiNoDispMAX, false)                                                               \
    O(Bool, SansikiNoDispINT, false)                                                               \
    O(Bool, SansikiNoDispFIX, false)                                                               \
    O(Bool, SansikiNoDispABS, false)                                                               \
    O(Int, BasicNumPosition, 0)                                                                    \
    O(Bool, BasicAbsoluteVal, false)                                                               \
    O(Bool, BasicUnitOutput, false)                                                                \
    O(Bool, BasicSumStyle_6, false)                                                                \
    O(Bool, BasicSumMStyleA4, false)                                                               \
    A(Int, BasicSumADspMSSK, 2, "_%d", 0, OptNone)                                                 \
    A(Int, BasicSumAStyle, 2, "_%d", 1, OptNone)                                                   \
    A(Bool, BasicSumA2Line, 2, "_%d", false, OptNone)                                              \
    A(Bool, BasicSumADspCode, 2, "_%d", false, OptNone)                                            \
    A(Bool, BasicSumADspLvl6, 2, "_%d", false, OptNone)                                            \
    A(Str, BasicSumALvl6Name, 2, "_%d", u"単価項目", OptNone)                                      \
    O(Str, BasicSumGStyle, DefaultRule::TallyKindCode)                                             \
    O(Bool, BasicCalComPutEverName, false)                                                         \
    O(Bool, BasicCalComPutSepComma, false)                                                         \
    O(Bool, PrintFigMetafile, true)                                                                \
    O(Int, PrintFigQuality, 0)                                                                     \
    O(Int, PrintFigColor, 1)                                                                       \
    O(Str, PrintDefaultFont, u"ＭＳ 明朝")                                                         \
    O(Int, PrintMarginTop, 15)                                                                     \
    O(Int, PrintMarginLeft, 20)                                                                    \
    O(Int, PrintHeaderPos, 5)                                                                      \
    O(Int, PrintFooterPos, 10)                                                                     \
    O(Int, PrintLineStyle, 1)                                                                      \
    OX(Int, Print_HHT_01, 0, OptDesignMixedCase)                                                   \
    OX(Int, Print_HHT_02, 0, OptDesignMixedCase)                                                   \
    OX(Int, Print_HHT_03, 0, OptDesignMixedCase)                                                   \
    OX(Int, Print_HMT_01, 0, OptDesignMixedCase)                                                   \
    OX(Int, Print_HMT_02, 0, OptDesignMixedCase)                                                   \
    OX(Int, Print_HMT_03, 0, OptDesignMixedCase)                                                   \
    OX(Int, Print_HFT_01, 0, OptDesignMixedCase)                                                   \
    OX(Int, Print_HFT_02, 0, OptDesignMixedCase)                                                   \
    OX(Int, Print_HFT_03, 0, OptDesignMixedCase)                                                   \
    OX(Int, Print_AM0_01, 0, OptDesignMixedCase)                                                   \
    OX(Int, Print_AM0_02, 0, OptDesignMixedCase)                                                   \
    OX(Int, Print_AM0_03, 0, OptDesignMixedCase)                                                   \
    OX(Int, Print_AS0_01, 0, OptDesignMixedCase)                                                   \
    OX(Int, Print_AS0_02, 0, OptDesignMixedCase)                                                   \
    OX(Int, Print_AS0_03, 0, OptDesignMixedCase)                                                   \
    OX(Int, Print_AK0_01, 0, OptDesignMixedCase)                                                   \
    OX(Int, Print_AK0_02, 0, OptDesignMixedCase)                                                   \
    OX(Int, Print_AK0_03, 0, OptDesignMixedCase)                                                   \
    OX(Int, Print_SG0_01, 0, OptDesignMixedCase)                                                   \
    OX(Int, Print_SG0_02, 0, OptDesignMixedCase)                                                   \
    OX(Int, Print_SG0_03, 0, OptDesignMixedCase)                                                   \
    OX(Int, Print_CGG_01, 0, OptDesignMixedCase)                                                   \
    OX(Int, Print_CGG_02, 0, OptDesignMixedCase)                                                   \
    OX(Int, Print_CGG_03, 0, OptDesignMixedCase)                                                   \
    OX(Int, Print_CUU_01, 0, OptDesignMixedCase)                                                   \
    OX(Int, Print_CUU_02, 0, OptDesignMixedCase)                                                   \
    OX(Int, Print_CUU_03, 0, OptDesignMixedCase)                                                   \
    OX(Int, Print_CPD_01, 1, OptDesignMixedCase)                                                   \
    OX(Int, Print_CPD_02, 1, OptDesignMixedCase)                                                   \
    OX(Int, Print_CPD_03, 1, OptDesignMixedCase)                                                   \
    O(Bool, ExcelFigObject, false)                                                                 \
    O(Bool, ExcelFigMetafile, true)                                                                \
    O(Int, ExcelFigQuality, 0)                                                                     \
    O(Int, ExcelFigColor, 1)                                                                       \
    O(Bool, ExcelMorlaCalc, false)                                                                 \
    O(Str, ExcelDefaultFont, u"ＭＳ 明朝")                                                         \
    O(Int, ExcelMarginTop, 15)                                                                     \
    O(Int, ExcelMarginLeft, 20)                                                                    \
    O(Int, ExcelHeaderPos, 5)                                                                      \
    O(Int, ExcelFooterPos, 10)                                                                     \
    O(Int, ExcelLineStyle, 1)                                                                      \
    O(Bool, ExcelDocProperty, false)                                                               \
    O(Str, ExcelDocAuthor, u"")                                                                    \
    O(Str, ExcelDocCompany, u"")                                                                   \
    O(Int, ExcelDefSerial, 3)                                                                      \
    O(Bool, ExcelDefPack, false)                                                                   \
    O(Int, ExcelDefSheetMax, 64)                                                                   \
    O(Bool, BasicVolExist, false)                                                                  \
    O(Int, BasicVolExistStyle, 0)                                                                  \
    O(Int, SRKBColorBackOnlyDisplay, -1)                                                           \
    O(Int, SRKBColorBackNeedUB, -1)                                                                \
    O(Int, SRKBColorBackSelectSKB, -1)                                                             \
    O(Int, SRKBColorBackSelectUB, -1)                                                              \
    O(Int, RenkeiWari, 0)                                                                          \
    O(Int, RenkeiSP, 1)                                                                            \
    O(Int, RenkeiForm, DefaultRule::OneForCity27000)                                               \
    O(Bool, RenkeiTrSelect, true)                                                                  \
    O(Bool, RenkeiOnlySelect, false)                                                               \
    O(Bool, RenkeiSlctTypCG, true)                                                                 \
    O(Bool, RenkeiSlctTypCP, false)                                                                \
    O(Bool, KPLNCalcName, false)                                                                   \
    O(Str, KPLNCalcNameBuf, u"工程表")                                                             \
    O(Bool, KPLNNKaiTitle, false)                                                                  \
    O(Bool, KPLNKojiName, true)                                                                    \
    O(Bool, KPLNJigoKbn, true)                                                                     \
    O(Bool, KPLNKojiKbn, true)                                                                     \
    O(Bool, KPLNCriPath, false)                                                                    \
    O(Str, KPLNCriPathChr, u"●")                                                                   \
    OX(Int, KPLNBarChart, 0, OptZeroOrOne)                                                         \
    OX(Int, KPLNCtrlBase, 0, OptZeroOrOne)                                                         \
    O(Int, KPLNColorCRest, -1)                                                                     \
    O(Int, KPLNColorCMsDt, -1)                                                                     \
    O(Int, KPLNColorCZenk, -1)                                                                     \
    O(Bool, UTNKCalcName, false)                                                                   \
    O(Str, UTNKCalcNameBuf, u"標準施工量一覧表")                                                   \
    O(Bool, GCSTPrnNameKGM, false)                                                                 \
    O(Bool, GCSTPrnNameUWK, false)                                                                 \
    O(Bool, GCSTPrnNameTNK, false)                                                                 \
    O(Bool, GCSTPrnNameTRK, false)                                                                 \
    O(Bool, GCSTPrnNameSKJ, false)                                                                 \
    O(Bool, GCSTPrnNameSKK, false)                                                                 \
    O(Bool, GCSTPrnNameSGK, false)                                                                 \
    O(Bool, GCSTPrnNameSIK, false)                                                                 \
    O(Str, GCSTPrnNameKGMBuf, u"")                                                                 \
    O(Str, GCSTPrnNameUWKBuf, u"")                                                                 \
    O(Str, GCSTPrnNameTNKBuf, u"")                                                                 \
    O(Str, GCSTPrnNameTRKBuf, u"")                                                                 \
    O(Str, GCSTPrnNameSKJBuf, u"")                                                                 \
    O(Str, GCSTPrnNameSKKBuf, u"")                                                                 \
    O(Str, GCSTPrnNameSGKBuf, u"")                                                                 \
    O(Str, GCSTPrnNameSIKBuf, u"")                                                                 \
    O(Bool, GCSTTNKCode, true)                                                                     \
    O(Bool, GCSTTNKKind, false)                                                                    \
    O(Bool, GCSTTNKSpt, true)                                                                      \
    O(Bool, GCSTTRKTekiyo, true)                                                                   \
    O(Bool, GCSTPageNo, true)                                                                      \
    O(Bool, GCSTCalcName, false)                                                                   \
    O(Str, GCSTCalcNameBuf1, u"")                                                                  \
    O(Str, GCSTCalcNameBuf2, u"")                                                                  \
    O(Bool, GCSTNKaiTitle, false)                                                                  \
    O(Bool, GCSTKojiName, true)                                                                    \
    O(Bool, GCSTJigoKbn, true)                                                                     \
    O(Bool, GCSTKojiKbn, true)                                                                     \
    O(Int, GCSTPrnStyle, 0)                                                                        \
    O(Int, GCSTPrnBreak, 2)                                                                        \
    O(Bool, UTNGCalcName, false)                                                                   \
    O(Str, UTNGCalcNameBuf, u"概算工事単価一覧表")                                                 \
    O(Bool, ZCALCalcName, false)                                                                   \
    O(Str, ZCALCalcNameBuf, u"材料集計表")                                                         \
    O(Bool, ZCALNKaiTitle, false)                                                                  \
    O(Bool, ZCALKojiName, true)                                                                    \
    O(Bool, ZCALJigoKbn, true)                                                                     \
    O(Bool, ZCALKojiKbn, true)                                                                     \
    O(Bool, DOKOCalcName, false)                                                                   \
    O(Str, DOKOCalcNameBuf, u"残土集計表")                                                         \
    O(Bool, DOKONKaiTitle, false)                                                                  \
    O(Bool, DOKOKojiName, true)                                                                    \
    O(Bool, DOKOJigoKbn, true)                                                                     \
    O(Bool, DOKOKojiKbn, true)                                                                     \
    O(Str, DOKODoryoRate1, u"1.000")                                                               \
    O(Str, DOKODoryoRate2, u"1.000")                                                               \
    O(Str, DOKODoryoRate3, u"1.000")                                                               \
    O(Str, DOKODoryoRate4, u"1.000")                                                               \
    O(Str, DOKODoryoRate5, u"1.000")                                                               \
    O(Str, DOKODoryoRate6, u"1.000")                                                               \
    O(Str, DOKODoryoRate7, u"1.000")                                                               \
    O(Str, DOKODoryoRate8, u"1.000")                                                               \
    O(Str, DOKOMoriDoryoRate1, u"1.111")                                                           \
    O(Str, DOKOMoriDoryoRate2, u"1.111")                                                           \
    O(Str, DOKOMoriDoryoRate3, u"1.111")                                                           \
    O(Bool, UISLFormQOB, false)                                                                    \
    O(Bool, UISLFormGYO, false)                                                                    \
    O(Bool, UISLCalcName, false)                                                                   \
    O(Str, UISLCalcNameBuf, u"入力支援リスト")                                                     \
    O(Bool, UISLNKaiTitle, false)                                                                  \
    O(Bool, UISLKojiName, true)                                                                    \
    O(Bool, UISLJigoKbn, true)                                                                     \
    O(Bool, UISLKojiKbn, true)                                                                     \
    O(Bool, UISLDspSpcCode, false)                                                                 \
    O(Bool, UISLDspNorCode, false)                                                                 \
    O(Bool, UISLDspPER, true)                                                                      \
    O(Bool, UISLDspNorName, true)                                                                  \
    O(Str, UISLNorName, u"標準")                                                                   \
    O(Bool, UISLDspCopName, true)                                                                  \
    O(Str, UISLCopName, u"複写")                                                                   \
    O(Bool, UISLDspRefName, true)                                                                  \
    O(Str, UISLRefName, u"参照")                                                                   \
    O(Bool, UISLDspSpcName, true)                                                                  \
    O(Str, UISLSpcName, u"独自")                                                                   \
    O(Str, UISLLvl6Name, u"単価項目")                                                              \
    O(Bool, UISLSekiNum, false)                                                                    \
    O(Bool, UISLDiffSeki, false)                                                                   \
    O(Bool, UISLDspNum, false)                                                                     \
    O(Bool, UISLDspTaikei, false)                                                                  \
    O(Bool, UISLCalcNum, false)                                                                    \
    O(Bool, UISLDspNoRenLv6, false)                                                                \
    O(Int, UISLSize, 0)                                                                            \
    O(Int, UISLStyle, 1)                                                                           \
    OX(Str, CalcNameList, u"", OptSheetKindNames)                                                  \
    O(Int, ColorBackOnlyDisplay, -1)                                                               \
    O(Int, ColorInfoBack, -1)                                                                      \
    O(Int, ColorFontMemo, -1)                                                                      \
    O(Int, ColorFontNum, -1)                                                                       \
    O(Int, ColorFontTrStdCpy, -1)                                                                  \
    O(Int, ColorFontTrSpcNod, -1)                                                                  \
    O(Int, ColorFontSumMInp, -1)                                                                   \
    O(Int, ColorFontSumMRen, -1)                                                                   \
    O(Int, ColorFontPMemo, -1)                                                                     \
    O(Int, ColorBackPMemo, -1)                                                                     \
    OX(Int, ColorNoValue, -1, OptNoValue)                                                          \
    A(Int, ColorPalette, 40, "%02d", -1, OptDesignBare)                                            \
    O(Bool, Cov_GyoAutoSet, false)                                                                 \
    O(Str, Cov_GyoTitle, u"")                                                                      \
    O(Short, Cov_GyoYoko, 5)                                                                       \
    O(Short, Cov_GyoPositionYoko, 2)                                                               \
    O(Short, Cov_GyoTate, 8)                                                                       \
    O(Short, Cov_GyoPositionTate, 2)                                                               \
    O(Short, Cov_GyoFontSize, 22)                                                                  \
    O(Bool, Cov_GyoFontType_Bold, false)                                                           \
    O(Bool, Cov_GyoFontType_Italic, false)                                                         \
    O(Bool, Cov_GyoFontType_Line, false)                                                           \
    O(Bool, Cov_SekAutoSet, false)                                                                 \
    O(Str, Cov_SekTitle1, u"")                                                                     \
    O(Str, Cov_SekTitle2, u"")                                                                     \
    O(Str, Cov_SekTitle3, u"")                                                                     \
    O(Short, Cov_SekYoko, 5)                                                                       \
    O(Short, Cov_SekPositionYoko, 2)                                                               \
    O(Short, Cov_SekTate, 12)                                                                      \
    O(Short, Cov_SekPositionTate, 2)                                                               \
    O(Short, Cov_SekFontSize, 22)                                                                  \
    O(Bool, Cov_SekFontType_Bold, false)                                                           \
    O(Bool, Cov_SekFontType_Italic, false)                                                         \
    O(Bool, Cov_SekFontType_Line, false)                                                           \
    O(Bool, Cov_DaiAutoSet, true)                                                                  \
    O(Str, Cov_DaiTitle, u"数量計算書")                                                            \
    O(Short, Cov_DaiYoko, 5)                                                                       \
    O(Short, Cov_DaiPositionYoko, 2)                                                               \
    O(Short, Cov_DaiTate, 18)                                                                      \
    O(Short, Cov_DaiPositionTate, 2)                                                               \
    O(Short, Cov_DaiFontSize, 20)                                                                  \
    O(Bool, Cov_DaiFontType_Bold, false)                                                           \
    O(Bool, Cov_DaiFontType_Italic, false)                                                         \
    O(Bool, Cov_DaiFontType_Line, false)                                                           \
    O(Bool, Cov_DteAutoSet, false)                                                                 \
    O(Str, Cov_DteTitle, u"")                                                                      \
    O(Short, Cov_DteYoko, 5)                                                                       \
    O(Short, Cov_DtePositionYoko, 2)                                                               \
    O(Short, Cov_DteTate, 40)                                                                      \
    O(Short, Cov_DtePositionTate, 2)                                                               \
    O(Short, Cov_DteFontSize, 18)                                                                  \
    O(Bool, Cov_DteFontType_Bold, false)                                                           \
    O(Bool, Cov_DteFontType_Italic, false)                                                         \
    O(Bool, Cov_DteFontType_Line, false)                                                           \
    O(Bool, Cov_DteWareki, true)                                                                   \
    O(Bool, Cov_HatAutoSet, false)                                                                 \
    O(Str, Cov_HatTitle, u"")                                                                      \
    O(Short, Cov_HatYoko, 5)                                                                       \
    O(Short, Cov_HatPositionYoko, 2)                                                               \
    O(Short, Cov_HatTate, 42)                                                                      \
    O(Short, Cov_HatPositionTate, 2)                                                               \
    O(Short, Cov_HatFontSize, 22)                                                                  \
    O(Bool, Cov_HatFontType_Bold, false)                                                           \
    O(Bool, Cov_HatFontType_Italic, false)                                                         \
    O(Bool, Cov_HatFontType_Line, false)                                                           \
    O(Bool, Cov_CopAutoSet, false)                                                                 \
    O(Str, Cov_CopTitle, u"")                                                                      \
    O(Short, Cov_CopYoko, 5)                                                                       \
    O(Short, Cov_CopPositionYoko, 2)                                                               \
    O(Short, Cov_CopTate, 44)                                                                      \
    O(Short, Cov_CopPositionTate, 2)                                                               \
    O(Short, Cov_CopFontSize, 22)                                                                  \
    O(Bool, Cov_CopFontType_Bold, false)                                                           \
    O(Bool, Cov_CopFontType_Italic, false)                                                         \
    O(Bool, Cov_CopFontType_Line, false)                                                           \
    O(Bool, Cov_NDiAutoSet, true)                                                                  \
    O(Short, Cov_NDiYoko, 4)                                                                       \
    O(Short, Cov_NDiPositionYoko, 1)                                                               \
    O(Short, Cov_NDiTate, 20)                                                                      \
    O(Short, Cov_NDiPositionTate, 2)                                                               \
    O(Short, Cov_NDiFontSize, 20)                                                                  \
    O(Bool, Cov_NDiFontType_Bold, false)                                                           \
    O(Bool, Cov_NDiFontType_Italic, false)                                                         \
    O(Bool, Cov_NDiFontType_Line, false)                                                           \
    O(Bool, Cov_NMdLinkND, false)                                                                  \
    O(Short, Cov_NMdLinkSpc, 0)                                                                    \
    O(Short, Cov_NMdYoko, 7)                                                                       \
    O(Short, Cov_NMdPositionYoko, 1)                                                               \
    O(Short, Cov_NMdTate, 20)                                                                      \
    O(Short, Cov_NMdPositionTate, 2)                                                               \
    O(Short, Cov_NMdFontSize, 20)                                                                  \
    O(Bool, Cov_NMdFontType_Bold, false)                                                           \
    O(Bool, Cov_NMdFontType_Italic, false)                                                         \
    O(Bool, Cov_NMdFontType_Line, false)                                                           \
    O(Str, MTC_HeadTitle, u"数量計算書　目次")                                                     \
    O(Short, MTC_HeadPosition, 2)                                                                  \
    O(Short, MTC_HeadTate, 4)                                                                      \
    O(Short, MTC_HeadFontSize, 18)                                                                 \
    O(Bool, MTC_HeadFontType_Bold, false)                                                          \
    O(Bool, MTC_HeadFontType_Italic, false)                                                        \
    O(Bool, MTC_HeadFontType_Line, false)                                                          \
    O(Short, MTC_OutLine, 3)                                                                       \
    O(Short, MTC_MokujiLvl_M1, 1)                                                                  \
    O(Short, MTC_MokujiLvl_M2, 2)                                                                  \
    O(Short, MTC_MokujiLvl_M3, 3)                                                                  \
    O(Short, MTC_MokujiLvl_M4, 4)                                                                  \
    O(Short, MTC_MokujiLvl_M5, 5)                                                                  \
    O(Short, MTC_DanrakuNoKind, 1)                                                                 \
    O(Short, MTC_DanrakuNoAlignH, 2)                                                               \
    O(Short, MTC_DanrakuModify1, 5)                                                                \
    O(Short, MTC_DanrakuModify2, 5)                                                                \
    O(Short, MTC_DanrakuModify3, 5)                                                                \
    O(Short, MTC_DanrakuModify4, 2)                                                                \
    O(Short, MTC_DanrakuModify5, 2)                                                                \
    O(Short, MTC_DanrakuSttNo1, 1)                                                                 \
    O(Short, MTC_DanrakuSttNo2, 1)                                                                 \
    O(Short, MTC_DanrakuSttNo3, 1)                                                                 \
    O(Short, MTC_DanrakuSttNo4, 1)                                                                 \
    O(Short, MTC_DanrakuSttNo5, 1)                                                                 \
    O(Bool, MTC_PageNoPut, true)                                                                   \
    O(Bool, MTC_PageNoRight, true)                                                                 \
    O(Short, MTC_TabReader, 2)                                                                     \
    O(Bool, MTC_PrintKaiPage, false)                                                               \
    O(Short, MTC_Kosyu1, 0)                                                                        \
    O(Short, MTC_Kosyu2, 1)                                                                        \
    O(Short, MTC_Kosyu3, 2)                                                                        \
    O(Short, MTC_Kosyu4, 3)                                                                        \
    O(Short, MTC_Kosyu5, 4)                                                                        \
    O(Bool, MTC_PrintHCvr_LvlI, true)                                                              \
    O(Bool, MTC_PrintHCvr_LvlJ, true)                                                              \
    O(Bool, MTC_PrintHCvr_LvlK, true)                                                              \
    O(Bool, MTC_PrintHCvr_LvlL, false)                                                             \
    O(Bool, MTC_PrintHCvr_CGG, false)

// Holds the identity section first, then the per-user defaults, then the options, in the order of
// the table rows. Adding, moving or removing an option means editing its row, after which field
// and descriptor follow. Copying gives an independent set of values, apart from SpareXML, whose
// pointer is shared. The defaulted comparison looks at every member, arrays element by element,
// and so also at the identity strings and the address in SpareXML: two records with equal options
// still differ when these do.
struct TZQRegistry
{
    // Program identity: filled by start-up, never stored.
    QString ProductName;
    // Like the other members of this section, it is declared by hand and has no row in the tables.
    // FindOption therefore does not find it, a walk over the descriptors does not reach it, and
    // ApplyBuiltInDefaults leaves it as it is.
    QString RegistryKeyName;
    QString FileVersion;
    QString ProductVersion;
    QString VersionNotice;
    QString DBVersionText;
    QString DBVersionDate;
    // If this is still empty when the defaults are applied, PrintCompanyNameBuf ends up empty too,
    // and nothing reports it.
    QString OwnerCompanyName;
    // The built-in defaults do not read this copy; they take the code from TSettingsInstallation.
    // Changing it here therefore switches neither BasicMarumeLv6SaibLink nor RenkeiForm.
    QString CityCode;            // municipality code of the installation
    // The record neither creates nor deletes the object, so its owner has to keep it alive for as
    // long as the pointer may be followed from here. A copied record points to the same object.
    // The initial null has to be tested for before use.
    TXMLTag *SpareXML = nullptr; // not owned

// D is taken but not used: the braces set each field to false, 0 or an empty string, and the row's
// default arrives later through BuiltInDefault and Set. Some defaults are rules that depend on the
// installation, so they cannot be known when the record is constructed. T becomes a C++ type
// through OptionCpp: O(Bool, PrintPageNo, false) declares a bool called PrintPageNo.
#define ZQ_DECLARE_FIELD(T, N, D) OptionCpp<OptionType::T>::type N{};
// Flags have no bearing on how a field is declared, so the result equals that of an O row. OX(Int,
// ColorNoValue, -1, OptNoValue) takes up a normal qint32, with 0 in it until the defaults are
// applied.
#define ZQ_DECLARE_FIELDX(T, N, D, F) OptionCpp<OptionType::T>::type N{};
// C is the number of elements, and the braces clear them all. S is not needed for the field, only
// for the names of the descriptors. The ColorPalette row declares ColorPalette[40], and the table
// builder makes forty descriptors with Index 0 to 39 from the same row. As both take C from there,
// changing the count in the row keeps array bounds and indexes in step.
#define ZQ_DECLARE_ARRAY(T, N, C, S, D, F) OptionCpp<OptionType::T>::type N[C]{};
    // Expanding the same lists as the table builders is what gives each generated descriptor a
    // field to point to. The macros have to be passed in the order O, OX, A, as they take
    // different numbers of arguments. The rows need no separators, since each macro ends its own
    // declaration with a semicolon. Their names are undefined right after use, so they do not
    // reach the files that include this header.
    ZQ_SETTINGS_DEFAULT_VALUES(ZQ_DECLARE_FIELD, ZQ_DECLARE_FIELDX, ZQ_DECLARE_ARRAY)
    ZQ_SETTINGS_OPTIONS(ZQ_DECLARE_FIELD, ZQ_DECLARE_FIELDX, ZQ_DECLARE_ARRAY)
#undef ZQ_DECLARE_FIELD
#undef ZQ_DECLARE_FIELDX
#undef ZQ_DECLARE_ARRAY

    bool operator==(const TZQRegistry &) const = default;
};

// One field of the record: what storage, the design's block and the dialog need of it.
class TOptionDesc
{
public:
    // The key that FindOption compares: the field's own name for a single field, and the name plus
    // a formatted index for an array element, such as BasicSumALvl6Name_1. It is made from the
    // spelling in the row, so renaming a field changes this key and, with it, the design item name
    // derived from it.
    QString Name; // value name; empty for the field that has no value
    // Has to match the real type behind Field, because Get and Set choose the accessor by it. In
    // the generated tables both come from the same T column; a descriptor filled in by hand has to
    // keep this rule itself.
    OptionType Type;
    // The raw default from the row and not always a ready value, as a rule still has to be worked
    // out. BuiltInDefault gives the value that belongs in the record.
    TOptionDefault Default;
    // Joined OptionFlag bits. Read them through Has and not by comparing for equality: a test such
    // as Flags == OptZeroOrOne fails as soon as the row also carries a design flag.
    unsigned Flags;
    // Returns the address of the field inside the record it is given, so one descriptor serves any
    // number of records, GlobalSettings and temporary copies alike. The address is valid as long
    // as that record lives. For an array the index has to lie within its bounds, as it does in the
    // generated rows, which use 0 to count - 1.
    void *(*Field)(TZQRegistry &record, int index);
    // Stays 0 for a single field, whose Field function ignores it. For an array it counts from 0,
    // and so does the number in the value name: ColorPalette07 has Index 7.
    int Index; // element of an array field

    // Meant for one flag at a time. Joining two with | gives an int, which does not convert back
    // to OptionFlag without a cast, so a test for either of two flags takes two calls, as in
    // DesignItemName.
    bool Has(OptionFlag flag) const { return (Flags & flag) != 0; }
    // The cast undoes the void * that Field returns and is valid only when Type is Bool. The
    // caller has to make sure of that by switching on Type first, as Get and Set do. The method is
    // const because the descriptor itself does not change, yet the reference lets the caller write
    // into the record.
    bool &BoolRef(TZQRegistry &r) const { return *static_cast<bool *>(Field(r, Index)); }
    // For Type Int only. On a Short field it would read four bytes where the field has two, and so
    // reach into whatever lies next to it in the record.
    qint32 &IntRef(TZQRegistry &r) const { return *static_cast<qint32 *>(Field(r, Index)); }
    // For Type Short only, which in the tables means numbers of the Cov_ and MTC_ groups, such as
    // Cov_DteTate with its default of 40. Code that handles numbers in general can use Get
    // instead, which gives an int for both widths.
    qint16 &ShortRef(TZQRegistry &r) const { return *static_cast<qint16 *>(Field(r, Index)); }
    // For Type Str only. The reference goes to the record's own string, so it follows later
    // changes and ends with the record, while the QVariant from Get keeps the text as it was when
    // it was read.
    QString &StrRef(TZQRegistry &r) const { return *static_cast<QString *>(Field(r, Index)); }

    // Bool as bool, Int and Short as int, Str as QString.
    QVariant Get(const TZQRegistry &record) const;
    // Converts from what Get gives; a Short keeps the low 16 bits.
    void Set(TZQRegistry &record, const QVariant &value) const;
    // The value after the rule for it (0 or 1 only) is applied.
    QVariant Normalised(const QVariant &value) const;

    // Name of the field's item in a design's settings block; empty when a design does not hold it.
    QString DesignItemName() const;
};

// The table is built by the first call and not changed afterwards, so a reference to it or a
// pointer to one of its rows may be kept for the rest of the run. Its rows are ordinary
// descriptors: Get, Set and BuiltInDefault treat them just like options, and no flag marks them as
// per-user defaults. Code that must tell the two groups apart has to walk the tables separately.
const std::vector<TOptionDesc> &DefaultValueTable();  // the 25 per-user defaults
// An array field takes one row per element, so there are more rows than O, OX and A lines. The
// table also holds fields that a walk may have to leave out, namely BasicSysNotify, CalcNameList
// and ColorNoValue, which are told apart by their flags. A row added in the middle shifts the
// positions after it, so code should hold on to a value name and not to a position.
const std::vector<TOptionDesc> &OptionTable();        // every option field, in record order
// Looks through the per-user defaults first and then the options, row by row and with case
// counting, so an unknown name costs a full pass over both tables. It returns null for an unknown
// or empty name, and the caller has to test for that. Arrays are found by element: ColorPalette00
// succeeds where ColorPalette gives null. The result points into a static table and must not be
// deleted.
const TOptionDesc *FindOption(QStringView valueName); // options and per-user defaults

// Installation values that some built-in defaults depend on.
struct TSettingsInstallation
{
    // Compared as text with "02000" and "27000", so leading zeros count: a code that has been
    // through a number and arrives as "2000" matches neither. Only BuiltInDefault reads it here,
    // which means that a changed code has no effect on a record until the defaults are applied
    // again.
    QString CityCode; // municipality code of the installation
};

// The built-in default of a field for Record (whose identity section some defaults read).
QVariant BuiltInDefault(const TOptionDesc &desc, const TZQRegistry &record,
                        const TSettingsInstallation &installation);
// Sets every per-user default and option of Record to its built-in default.
void ApplyBuiltInDefaults(TZQRegistry &record, const TSettingsInstallation &installation);

// The one settings record of the program. Zero-filled until start-up loads it.
extern TZQRegistry GlobalSettings;

} // namespace zq
