/*
 * Loads the program's XML resource file, answers questions from it and owns the few objects the
 * whole program shares. The calendar, rounding settings, region and notification data come from
 * one XML tree; the calendar is a second XML document held as text inside the first.
 * LoadResourceFile chooses a file, loads it into the shared resource and takes the registry key
 * name and system name from it, so the functions built on those give different answers before and
 * after. CreateSharedObjects prepares the work folder and the objects, and FreeSharedObjects
 * undoes both. Functions that read the shared resource test for its absence and then return an
 * empty or neutral result.
 */
#include "foundation/ZQResource.h"

#include "foundation/Clock.h"
#include "foundation/DateUtil.h"
#include "foundation/LibCSV.h"
#include "foundation/LibRound.h"
#include "foundation/LibText.h"
#include "foundation/PDFManual.h"
#include "foundation/RegExp.h"
#include "foundation/Registry.h"
#include "foundation/TextFile.h"
#include "foundation/TextScrambler.h"
#include "foundation/ZQRegistry.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <memory>

// Qt resources of a static library are registered by name, from the global namespace.
static void InitPrintFormResources()
{
    Q_INIT_RESOURCE(PrintForms);
}

namespace zq {

namespace {

QString &ProgramPathOverride()
{
    // Built on the first call, so the value can be used even while other static objects are still
    // being constructed. The reference returned lets the setter assign through it.
    static QString path;
    return path;
}

QString &SystemNameValue()
{
    static QString name;
    return name;
}

// Sole owner of the shared objects; everyone else gets raw pointers that stay valid only until
// CreateObjects or FreeSharedObjects runs again.
struct SharedObjects
{
    std::unique_ptr<TZQResource> resource;
    std::unique_ptr<TPDFManual> manual;
    std::unique_ptr<TXMLTag> spare;
};

SharedObjects &Shared()
{
    static SharedObjects objects;
    return objects;
}

// Calling this a second time destroys the earlier objects and whatever was loaded into them.
// GlobalSettings.SpareXML is a plain copy of the pointer, so it has to be set again whenever the
// spare object is replaced.
void CreateObjects()
{
    Shared().resource = std::make_unique<TZQResource>();
    Shared().manual = std::make_unique<TPDFManual>();
    Shared().spare = std::make_unique<TXMLTag>();
    GlobalSettings.SpareXML = Shared().spare.get();
}

// The text at a path below node; nullopt when an element is missing.
std::optional<QString> TextAt(const TXMLTag &xml, TXMLNode *node, const QStringList &path)
{
    TXMLNode *n = xml.GetNode(node, path);
    return n ? xml.GetNodeText(n) : std::nullopt;
}

// A missing element and an element with empty text both come back as an empty string; use TextAt
// where the difference matters.
QString StringAt(const TXMLTag &xml, TXMLNode *node, const QStringList &path)
{
    return TextAt(xml, node, path).value_or(QString());
}

// Each `Data` row of a block of the calendar document, as a CSV record.
void ForEachRow(const TXMLTag &doc, TXMLNode *root, const QString &block,
                const std::function<void(const TCSVList &)> &add)
{
    // A null root or a missing block simply means that add is not called.
    TXMLNode *b = root ? doc.GetNode(root, {block}) : nullptr;
    for (TXMLNode *n = b ? b->FirstChildElement(QStringLiteral("Data")) : nullptr; n;
         n = n->NextSibling()) {
        // NextSibling steps through every kind of node, not just the `Data` elements the loop
        // started from, so others are skipped here.
        if (!n->IsElement() || n->Name() != u"Data")
            continue;
        TCSVList csv;
        // A row without text still reaches add, as a record parsed from an empty string, and the
        // callback's own column defaults then apply.
        csv.SetCSVText(doc.GetNodeText(n).value_or(QString()));
        add(csv);
    }
}

} // namespace

// ---- TZQResource

TZQResource::TZQResource()
{
    // Gives the rounding fields values from the start, before a file has been loaded.
    LoadRoundingParams();
}

void TZQResource::LoadFile(const QString &fileName)
{
    m_fileName = fileName;
    // The tree must be loaded first, because the two steps after it read from it.
    LoadFromFile(fileName);
    LoadCalendar();
    LoadRoundingParams();
}

// Parses the embedded calendar text into the caller's doc. The returned node belongs to doc, so
// doc must outlive it. Missing, blank and unparsable calendars all give nullptr, which callers
// treat as a calendar without rows.
TXMLNode *TZQResource::CalendarRoot(TXMLTag &doc) const
{
    const std::optional<QString> text =
        TextAt(*this, FindRoot(),
               {QStringLiteral("ParamInfo"), QStringLiteral("Calendar"), QStringLiteral("Data")});
    if (!text || text->trimmed().isEmpty())
        return nullptr;
    try {
        doc.LoadFromString(*text);
    } catch (const EZQError &) {
        return nullptr;
    }
    return doc.FindRoot();
}

void TZQResource::LoadCalendar()
{
    // Cleared before the calendar is parsed, so a new file without a calendar leaves empty lists
    // rather than those of the previous file.
    m_eras.Clear();
    m_holidays.Clear();
    m_nowkdays.Clear();
    m_sixdays.Clear();
    TXMLTag doc;
    TXMLNode *root = CalendarRoot(doc);
    if (!root)
        return;
    auto rows = [&](const QString &block, const std::function<void(const TCSVList &)> &add) {
        ForEachRow(doc, root, block, add);
    };
    // Holidays and non-working days share one column layout, so this builds the row handler for
    // either list. The handler holds a reference to the list, which is a member and outlives the
    // loop.
    auto addHoliday = [](THoliday_List &list) {
        return [&list](const TCSVList &c) {
            list.AddHoliday(c.ReadInteger(0, 0), c.ReadInteger(1, 0), c.ReadInteger(2, 0),
                            c.ReadString(3, QString()), c.ReadString(4, QString()),
                            c.ReadInteger(5, 0), c.ReadInteger(6, 0), c.ReadInteger(7, 0),
                            c.ReadInteger(8, 0));
        };
    };
    // One try covers all four blocks: a bad row in `Holiday` also keeps `Nowkday` and `Sixdays`
    // from being read, while the eras are already in place.
    try {
        rows(QStringLiteral("Nengo"), [&](const TCSVList &c) {
            m_eras.AddEra(c.ReadString(0, QString()), c.ReadString(1, QString()),
                          c.ReadString(2, QString()));
        });
        rows(QStringLiteral("Holiday"), addHoliday(m_holidays));
        rows(QStringLiteral("Nowkday"), addHoliday(m_nowkdays));
        rows(QStringLiteral("Sixdays"), [&](const TCSVList &c) {
            m_sixdays.AddSixday(c.ReadInteger(0, 0), c.ReadInteger(1, 0), c.ReadInteger(2, 0),
                                c.ReadInteger(3, 0));
        });
    } catch (const EZQError &) {
        // a bad row ends the loading; what was read stays
    }
}

// Can be run repeatedly: each field is assigned every time, so nothing of an earlier file
// survives.
void TZQResource::LoadRoundingParams()
{
    TXMLNode *params = GetNode(FindRoot(), {QStringLiteral("ParamPsMarume")});
    // The defaults passed in count only when the whole element is missing. If the element exists
    // but lacks a value, that value falls back to 0 instead: PsM_2SPTnk is {2, 2} without its
    // element, but gets position 0 when only PsM_TrdClm is absent.
    auto pair = [&](const char *name, uint8_t kind, int32_t pos) {
        TXMLNode *n = params ? GetNode(params, {QString::fromLatin1(name)}) : nullptr;
        if (!n)
            return TPsMarume{kind, pos};
        return TPsMarume{RoundKindFromIndex(ReadInteger(n, QStringLiteral("PsM_TrdTyp"), 0)),
                         ReadInteger(n, QStringLiteral("PsM_TrdClm"), 0)};
    };
    PsM_Lvl4Kin = pair("PsM_Lvl4Kin", 2, 0);
    PsM_1JiTnk = pair("PsM_1JiTnk", 2, 0);
    PsM_1JiKin = pair("PsM_1JiKin", 1, 0);
    PsM_2STTnk = pair("PsM_2STTnk", 2, 0);
    PsM_2STKin = pair("PsM_2STKin", 1, 0);
    PsM_2SPTnk = pair("PsM_2SPTnk", 2, 2);
    PsM_2SPKin1 = pair("PsM_2SPKin1", 3, -904);
    PsM_2SPKin2 = pair("PsM_2SPKin2", 2, 2);
    PsM_2SPKin3 = pair("PsM_2SPKin3", 2, 0);
    // These two are single values read from the parameter block itself, not kind and position
    // pairs.
    PsM_2SPChk3 = params ? ReadBool(params, QStringLiteral("PsM_2SPChk3"), false) : false;
    PsM_2SPKJn3 = params ? ReadFloat(params, QStringLiteral("PsM_2SPKJn3"), 1000) : 1000;
    PsM_SyokeK = pair("PsM_SyokeK", 1, 0);
    PsM_SyokeG = pair("PsM_SyokeG", 1, 0);
    PsM_SyokeI = pair("PsM_SyokeI", 1, 0);
    PsM_Roumu = pair("PsM_Roumu", 2, 0);
    PsM_MRZ = pair("PsM_MRZ", 2, 2);
    PsM_Syozappi = pair("PsM_Syozappi", 2, 0);
}

// Returns the rate of the row with the latest start day that is not after the given day, or an
// empty string if there is none. Days are compared as text, which matches date order only when
// both sides are written yyyyMMdd. With rows 20140401 and 20191001, the day 20190930 selects the
// first. The calendar is parsed again on each call because LoadCalendar keeps no tax rows.
QString TZQResource::GetSalesTaxRate(const QString &date) const
{
    const QString day =
        TrimChars(date, kBlanks).isEmpty() ? Today().toString(QStringLiteral("yyyyMMdd")) : date;
    TXMLTag doc;
    TXMLNode *root = CalendarRoot(doc);
    QString bestDay;
    QString rate;
    bool found = false;
    ForEachRow(doc, root, QStringLiteral("SalesTax"), [&](const TCSVList &csv) {
        const QString from = TrimChars(csv.ReadString(0, QString()), kBlanks);
        // Rows may come in any order. The found flag lets a row with an empty start day be taken
        // as the first match, and the strict comparison keeps the earlier of two rows with the
        // same day.
        if (from <= day && (!found || from > bestDay)) {
            found = true;
            bestDay = from;
            rate = TrimChars(csv.ReadString(1, QString()), kBlanks);
        }
    });
    return rate;
}

// Blank or unparsable text gives an empty string. When useEra is false or no era covers the day,
// the Western year is written.
QString TZQResource::FormatEraDate(const QString &dateText, bool useEra) const
{
    if (TrimChars(dateText, kBlanks).isEmpty())
        return {};
    QDate d;
    try {
        d = StrToDateFmt(dateText, QStringLiteral("YYYY/MM/DD"));
    } catch (const EZQError &) {
        return {};
    }
    // The era of the day itself: 1989-01-07 is still 昭和64年, 2019-04-30 still 平成31年.
    const TJpnYear_Item *era = useEra ? m_eras.FindByDate(d) : nullptr;
    // BaseYear is the year before the era's first, so counting starts at 1: with 1988 for 平成, 2019
    // gives 31. The first year appears as the digit 1, not as 元.
    if (era)
        return QStringLiteral("%1%2年%3月%4日")
            .arg(era->Name)
            .arg(d.year() - era->BaseYear)
            .arg(d.month())
            .arg(d.day());
    return FormatDatePattern(d, QStringLiteral("YYYY年M月D日"));
}

QString TZQResource::FormatEraMonth(const QString &monthText, bool useEra) const
{
    if (TrimChars(monthText, kBlanks).isEmpty())
        return {};
    QDate d;
    try {
        // A month has no day, so its first day decides the era. 1989/01 therefore comes out as
        // 昭和64年1月, although 平成 began on the 8th of that month.
        d = StrToDateFmt(monthText + QStringLiteral("/01"), QStringLiteral("YYYY/MM/DD"));
    } catch (const EZQError &) {
        return {};
    }
    const TJpnYear_Item *era = useEra ? m_eras.FindByDate(d) : nullptr;
    if (era)
        return QStringLiteral("%1%2年%3月")
            .arg(era->Name)
            .arg(d.year() - era->BaseYear)
            .arg(d.month());
    return FormatDatePattern(d, QStringLiteral("YYYY年M月"));
}

bool TZQResource::LoadPicture(QImage &image, TXMLNode *node, const QString &name) const
{
    const std::optional<QByteArray> bytes = ReadStream(node, name);
    // Reset before the checks, so a false result leaves the caller with a null image and not the
    // previous picture.
    image = QImage();
    if (!bytes)
        return false;
    image.loadFromData(*bytes);
    return !image.isNull();
}

// ---- identity

QString ProgramFilePath()
{
    return ProgramPathOverride().isEmpty() ? QCoreApplication::applicationFilePath()
                                           : ProgramPathOverride();
}

// An empty path removes the override, and ProgramFilePath goes back to the running application's
// own path.
void SetProgramFilePath(const QString &path)
{
    ProgramPathOverride() = path;
}

QString GetSystemID()
{
    // completeBaseName drops only the last suffix, so a program file Abc.v2.exe gives ABC.V2.
    return LCMapStr(QFileInfo(ProgramFilePath()).completeBaseName(), kMapUpperCase);
}

QString GetRegistryKey()
{
    // Trimming is used only to detect a blank name; a name that is not blank goes into the key
    // unchanged.
    const QString name = GlobalSettings.RegistryKeyName.trimmed().isEmpty()
                             ? GetSystemID()
                             : GlobalSettings.RegistryKeyName;
    return QStringLiteral("Software\\VorelSystem\\") + name;
}

QString SystemName()
{
    return SystemNameValue();
}
void SetSystemName(const QString &name)
{
    SystemNameValue() = name;
}

// Returns true only if a file was loaded. A later CreateSharedObjects(false) replaces the shared
// resource and loses what was loaded here, so it must run before this, not after.
bool LoadResourceFile(const QString &fileName)
{
    if (!ZQResource())
        CreateObjects();
    const QFileInfo program(ProgramFilePath());
    const QString folder = program.absolutePath() + u'/';
    auto loadManual = [&] {
        PDFManual()->Load(folder + QStringLiteral("HELP/PDFMANUAL.IDX"));
        PDFManual()->Prepare();
    };
    QString candidate = fileName.trimmed();
    // A given name that does not exist is treated like an empty one. For a program Foo_ZQD.exe the
    // search then tries Foo_ZQD.res, Foo.res and FOO_ZQD.res beside it; the last differs from the
    // first only where file names are case-sensitive.
    if (candidate.isEmpty() || !QFileInfo::exists(candidate)) {
        const QString beside = folder + program.completeBaseName() + QStringLiteral(".res");
        candidate = beside;
        if (!QFileInfo::exists(candidate))
            candidate = QString(beside).replace(QStringLiteral("_ZQD."), QStringLiteral("."));
        if (!QFileInfo::exists(candidate))
            candidate = folder + GetSystemID() + QStringLiteral(".res");
    }
    if (!QFileInfo::exists(candidate)) {
        loadManual();
        return false;
    }
    // An installed program folder may be read-only: the file must be readable and a file.
    QFile probe(candidate);
    // A folder passes the exists test above, hence isFile. Returning here leaves the shared
    // resource and the global settings as they were.
    if (!QFileInfo(candidate).isFile() || !probe.open(QIODevice::ReadOnly))
        return false;
    probe.close();
    TZQResource *res = ZQResource();
    res->LoadFile(candidate);
    // Values of a file that does not name itself count as absent.
    TXMLNode *root = res->FindRoot();
    const QString own =
        StringAt(*res, root, {QStringLiteral("Resource"), QStringLiteral("FileName")});
    // Both names are folded to half-width upper case, so differences in case or character width do
    // not matter. A missing FileName gives an empty string, which cannot match.
    const bool ours = LCMapStr(own, kMapHalfWidth | kMapUpperCase) ==
                      LCMapStr(QFileInfo(candidate).fileName(), kMapHalfWidth | kMapUpperCase);
    // Always overwritten: an empty name makes GetRegistryKey fall back to the program's own name.
    // The system name below is different, since a blank one keeps the earlier value.
    GlobalSettings.RegistryKeyName =
        ours ? StringAt(*res, root, {QStringLiteral("ParamInfo"), QStringLiteral("SystemRKey")})
             : QString();
    const QString name =
        ours ? StringAt(*res, root, {QStringLiteral("ParamInfo"), QStringLiteral("SystemName")})
             : QString();
    if (!TrimChars(name, kBlanks).isEmpty())
        SetSystemName(name);
    loadManual();
    return true;
}

namespace {
// Text below the shared resource's root; empty when missing.
QString SharedText(const QStringList &path)
{
    const TZQResource *res = ZQResource();
    return res ? StringAt(*res, res->FindRoot(), path) : QString();
}
} // namespace

QString GetSupportURL()
{
    return SharedText(
        {QStringLiteral("ParamInfo"), QStringLiteral("SupportInfo"), QStringLiteral("URL")});
}

QString GetNotificationURL()
{
    return SharedText(
        {QStringLiteral("ParamServer"), QStringLiteral("Notification"), QStringLiteral("URL")});
}

QString GetNotificationUserID()
{
    return SharedText(
        {QStringLiteral("ParamServer"), QStringLiteral("Notification"), QStringLiteral("UserID")});
}

// The current user's value takes precedence over the machine-wide one, and the resource file comes
// last. A registry value that exists ends the search even if it is empty. The key path depends on
// RegistryKeyName, so the resource file should be loaded first.
QString GetNotificationPassword()
{
    QString scrambled;
    for (RegRoot root : {RegRoot::CurrentUser, RegRoot::LocalMachine}) {
        TRegistryEx reg(root);
        if (reg.OpenKeyReadOnly(GetRegistryKey() + QStringLiteral("\\Notification")) &&
            reg.ValueExists(QStringLiteral("Password"))) {
            scrambled = reg.ReadStringDef(QStringLiteral("Password"), QString());
            return DescrambleText(scrambled);
        }
    }
    // Resource files written before the setting existed still carry it.
    scrambled = SharedText({QStringLiteral("ParamServer"), QStringLiteral("Notification"),
                            QStringLiteral("Password")});
    return scrambled.isEmpty() ? QString() : DescrambleText(scrambled);
}

// ---- regions

TXMLNode *FindEnabledRegion()
{
    // The first enabled element in document order wins if several are enabled. Null means there is
    // no resource, no root or no enabled region.
    TZQResource *res = ZQResource();
    if (!res || !res->FindRoot())
        return nullptr;
    // The result is used without a null test, so the loop relies on ForceNode delivering a node,
    // whereas GetNode can return null.
    TXMLNode *chiku = res->ForceNode(res->FindRoot(), {QStringLiteral("ChikuInfo")});
    for (TXMLNode *n = chiku->FirstChildElement(); n; n = n->NextSibling())
        if (n->IsElement() && res->ReadBool(n, QStringLiteral("Enabled"), false))
            return n;
    return nullptr;
}

QString GetChikuName()
{
    const TXMLNode *region = FindEnabledRegion();
    return region ? region->Name() : QString();
}

QString GetChikuBase()
{
    TXMLNode *region = FindEnabledRegion();
    return region ? TrimChars(ZQResource()->ReadString(region, QStringLiteral("Base")), kBlanks)
                  : QString();
}

// Never returns false: the data is either accepted with true or refused with an EZQError. An empty
// code, no enabled region and a region without a pattern all count as accepted.
bool CheckDataRegion(const QString &regionCode)
{
    if (regionCode.isEmpty())
        return true;
    TXMLNode *region = FindEnabledRegion();
    if (!region)
        return true;
    TZQResource *res = ZQResource();
    const QString pattern = res->ReadString(region, QStringLiteral("RegEx"));
    if (pattern.isEmpty() || RegExpTest(regionCode, pattern, reIgnoreCase))
        return true;
    TXMLNode *chiku = res->GetNode(res->FindRoot(), {QStringLiteral("ChikuInfo")});
    TXMLNode *named = nullptr;
    // Only for the message: looks for the region element named exactly like the refused code, to
    // show its readable name. Unlike the pattern test, this comparison is case-sensitive.
    for (TXMLNode *n = chiku ? chiku->FirstChildElement() : nullptr; n && !named;
         n = n->NextSibling())
        if (n->IsElement() && n->Name() == regionCode)
            named = n;
    const QString name = named ? res->ReadString(named, QStringLiteral("Name"))
                               : QStringLiteral("(設計書データ形式不明)");
    throw EZQError(
        QStringLiteral("\"%1\"は対象外のデータです。\r\n作成元のプログラムを確認してください。")
            .arg(name));
}

// ---- shared objects

TZQResource *ZQResource()
{
    // Null until the objects are created and again after FreeSharedObjects, so callers must test
    // it.
    return Shared().resource.get();
}
TPDFManual *PDFManual()
{
    return Shared().manual.get();
}
TXMLTag *SpareXML()
{
    return Shared().spare.get();
}

namespace {
// Owner only; on Unix the execute bit is what allows a folder to be entered.
constexpr QFile::Permissions kPrivateFolder =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
}

QString PrintFormFolder()
{
    // The folder name is appended directly, so GetWorkFolder has to end with a separator.
    return GetWorkFolder() + QStringLiteral("_ZQCRFrm_/");
}

void ExtractPrintForms()
{
    // Must come before the first `:/` path is opened, or the forms would not be found.
    InitPrintFormResources();
    const QString folder = PrintFormFolder();
    PrepareFolder(folder, kPrivateFolder, true);
    PrepareFolder(folder, kPrivateFolder, false);
    for (const char *form : {"A3P", "A3L", "A4P", "A4L"}) {
        const QString name = QString::fromLatin1(form);
        QFile source(QStringLiteral(":/RCDATA/CRF_") + name);
        if (!source.open(QIODevice::ReadOnly))
            throw EZQError(QStringLiteral("リソース CRF_%1 が読めません。").arg(name));
        QFile target(folder + name + QStringLiteral(".CRF"));
        // Comparing with the source size catches short reads as well as short writes. QFile
        // buffers its output, so a full disk may show up only at flush.
        if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            target.write(source.readAll()) != source.size() || !target.flush())
            throw EZQError(QStringLiteral("ファイル %1 に書き込めません。").arg(target.fileName()));
    }
}

// The work folder is prepared before the forms are extracted because their folder lies inside it.
// With foldersOnly set, existing shared objects are left untouched.
void CreateSharedObjects(bool foldersOnly)
{
    const QString work = GetWorkFolder();
    PrepareFolder(work, kPrivateFolder, true);
    PrepareFolder(work, kPrivateFolder, false);
    ExtractPrintForms();
    if (!foldersOnly)
        CreateObjects();
}

void FreeSharedObjects()
{
    // Cleared before its object is destroyed, so the global pointer never refers to a freed one.
    GlobalSettings.SpareXML = nullptr;
    Shared().resource.reset();
    Shared().manual.reset();
    Shared().spare.reset();
    DeleteFolderFiles(GetWorkFolder(), true, true);
}

// ---- the schedule's calendar from the shared resource

namespace {
// Named objects rather than temporaries, so they last until the program ends even if a calendar
// keeps a reference to them.
const THoliday_List kNoHolidays;
const TSixdays_List kNoSixdays;
} // namespace

// The lists are chosen at construction: a calendar built before the shared resource exists gets
// the empty ones.
TCalendarCoEx::TCalendarCoEx()
    : TCalendarCoEx(ZQResource() ? ZQResource()->HolidayList() : kNoHolidays,
                    ZQResource() ? ZQResource()->NowkdayList() : kNoHolidays,
                    ZQResource() ? ZQResource()->SixdaysList() : kNoSixdays)
{
}

} // namespace zq
