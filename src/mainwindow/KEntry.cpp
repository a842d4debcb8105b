/*
 * Holds the values of a design's attribute form, checks them and writes them to the work tables
 * when a design is created, edited, saved under another code or imported. Load or Clear fills
 * Fields, Copies and Settings; the checks throw EKEntryCheck with the control concerned. Compose
 * then fills a buffer record that RegisterWork copies into a new work, while RewriteRecord edits
 * the open work's record in one transaction. Copies carries columns that have no control, and its
 * KOJIUPCOUNT decides which end date the period uses.
 */
#include "mainwindow/KEntry.h"
#include "mainwindow/SSlctREJ.h"
#include "mainwindow/SSlctREN.h"
#include "mainwindow/TreeCompose.h"
#include "mainwindow/VstDisp.h"

#include "database/DbTblTool.h"
#include "database/DbTypes.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/MasterLists.h"
#include "database/MasterTables.h"
#include "foundation/Clock.h"
#include "foundation/Cp932.h"
#include "foundation/DateUtil.h"
#include "foundation/Labels.h"
#include "foundation/LibNumber.h"
#include "foundation/LibText.h"
#include "foundation/MessageService.h"
#include "foundation/RecentFiles.h"
#include "foundation/SettingsStorage.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ZQResource.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <algorithm>

namespace zq {

namespace {

const QString kNoSystemClass = QStringLiteral("体系区分は必ず選択してください。");
// One flag for the whole process, set by TBatchRecalcScope and read through KEntryBatchUpdating.
bool g_batchUpdating = false;

QString ErrorText(const std::exception &e)
{
    // EZQError carries its text as a QString; other exceptions only have what(), which is read in
    // the local 8-bit encoding.
    const auto *z = dynamic_cast<const EZQError *>(&e);
    return z ? z->Message() : QString::fromLocal8Bit(e.what());
}
const QString kQuoteBlock = QStringLiteral("%blktankakeiyaku");

// Attribute fields kept without a control, loaded and (on import) written back as they came.
const QStringList &CopyFields()
{
    // Load reads these columns and Compose writes them back for an import, both by way of Field,
    // so a name that is no column of the table raises an error.
    static const QStringList names = {
        QStringLiteral("RENKEIKUBN"),     QStringLiteral("ESTIMAKANRINAME"),
        QStringLiteral("SEKICODE"),       QStringLiteral("GYOMUKUBN"),
        QStringLiteral("KOJIJIGOCODE"),   QStringLiteral("KOJIJIGO"),
        QStringLiteral("KOJIKUBN"),       QStringLiteral("KOJIKUBNNAME"),
        QStringLiteral("GYOSCODE"),       QStringLiteral("KOJIKENNAME"),
        QStringLiteral("KOJICITYNAME"),   QStringLiteral("KOJIMAKEYMD"),
        QStringLiteral("KOJIMAKEHHMM"),   QStringLiteral("KOJIUPDATEYMD"),
        QStringLiteral("KOJIUPDATEHHMM"), QStringLiteral("KOJITANKAYMD"),
        QStringLiteral("KOJIBUGAKYMD"),   QStringLiteral("KOJIUPCOUNT"),
        QStringLiteral("USERID"),         QStringLiteral("TAIKEISPNO"),
        QStringLiteral("KOJISPNO"),       QStringLiteral("KOJISPL4NO"),
        QStringLiteral("KOJISPL5NO"),     QStringLiteral("DELCOUNT"),
        QStringLiteral("PRODUCT"),
    };
    return names;
}

// Turns a missing column into an error that names it, so that Put, Text and Value do not go on
// with a negative index.
int Field(TTblATW &t, const QString &name)
{
    const int i = t.IndexOfField(name);
    if (i < 0)
        throw EZQError(QStringLiteral("作業用ファイルが壊れています。[%1]").arg(name));
    return i;
}
void Put(TTblATW &t, const QString &name, const QVariant &value)
{
    t.SetVariant(Field(t, name), value);
}
QString Text(TTblATW &t, const QString &name)
{
    return t.GetString(Field(t, name));
}
// A field by its type: the typed buffers hold what an import read, where the variant buffer
// stays empty.
QVariant Value(TTblATW &t, const QString &name)
{
    const int i = Field(t, name);
    switch (t.Fields()[size_t(i)].DataType) {
    case ftString:
    case ftMemo:
        return t.GetString(i);
    case ftSmallint:
    case ftInteger:
        return t.GetInteger(i);
    case ftFloat:
        return double(t.GetFloat(i));
    default:
        return t.GetVariant(i);
    }
}

// Contract, work, volume, period with its dates, attribute and summary.
void PutCoverFields(TTblATW &t, const TKEntryFields &f)
{
    Put(t, QStringLiteral("KOJIKEIYAKU"), f.KojiKeiyaku);
    Put(t, QStringLiteral("KOJIKOSY"), f.KojiKosy);
    // Volume and period are texts in the form but integers in the table; Load reads them back with
    // GetInteger.
    Put(t, QStringLiteral("KOJIVOLUME"), StrToIntSafe(f.KojiVolume));
    Put(t, QStringLiteral("KOJIKOKI"), StrToIntSafe(f.KojiKoki));
    Put(t, QStringLiteral("KOJIKOKIST"), DateEditToYmd(f.KojiKokiSt));
    Put(t, QStringLiteral("KOJIKOKIEND1"), DateEditToYmd(f.KojiKokiEnd1));
    Put(t, QStringLiteral("KOJIKOKIEND2"), DateEditToYmd(f.KojiKokiEnd2));
    Put(t, QStringLiteral("KOJIATTR"), f.KojiAttr);
    Put(t, QStringLiteral("KOJITEKIYO"), f.KojiTekiyo);
}

QString NowYmd()
{
    return Now().toString(QStringLiteral("yyyyMMdd"));
}
QString NowHhmm()
{
    return Now().toString(QStringLiteral("HHmm"));
}

// Text that does not fit the format gives an invalid date, which the period functions answer with
// an empty text.
QDate ParseSlashDate(const QString &text)
{
    return QDate::fromString(text.trimmed(), QStringLiteral("yyyy/MM/dd"));
}

// One row per input field, keyed by the control name that the checks also put into EKEntryCheck.
// The limit counts bytes, so a full-width character uses up two.
struct TLimit
{
    const char *Control;
    int Bytes;
    const char *Label; // as a message names the field
};
constexpr TLimit kLimits[] = {
    {"KojiCode", 13, "コード"},
    {"EdtKojiName", 120, "名称"},
    {"KojiTisaki", 120, "地先名"},
    {"KojiKoki", 4, "工期"},
    {"KojiKokiSt", 10, "工期（開始）"},
    {"KojiKokiEnd1", 10, "工期（終了）"},
    {"KojiKokiEnd2", 10, "工期（変更後の終了）"},
    {"KojiYMD", 10, "適用年月日"},
    {"KojiHachu", 20, "事務所名"},
    {"KojiKeiyaku", 40, "契約区分"},
    {"KojiKosy", 20, "主工種"},
    {"KojiVolume", 7, "仕事量"},
    {"KojiAttr", 40, "現場条件"},
    {"KojiTekiyo", 120, "摘要"},
    {"EdtQZKojiBangou", 20, "工事等番号"},
    {"EdtQZHakkouBi", 10, "見積書発行日"},
    {"EdtQZAteSyaName", 40, "宛先（社名）"},
    {"EdtQZAteDaiName", 40, "宛先（代表）"},
    {"EdtQZKaisyaName", 20, "会社名"},
    {"EdtQZKaisyaJyusyo", 40, "会社住所"},
    {"EdtQZDaiHyoYakuName", 20, "代表役職名"},
    {"EdtQZDaiHyoShimei", 20, "代表氏名"},
    {"EdtQZDairiName", 20, "代理人役職名"},
    {"EdtQZDairiShimei", 20, "代理人氏名"},
};

const TLimit *FindLimit(const QString &control)
{
    for (const TLimit &l : kLimits)
        if (control == QLatin1String(l.Control))
            return &l;
    return nullptr;
}

} // namespace

// 0 means that the control has no row in the table; KEntryClip then leaves its text uncut.
int KEntryByteLimit(const QString &control)
{
    const TLimit *limit = FindLimit(control);
    return limit ? limit->Bytes : 0;
}

QString KEntryTooLongMessage(const QString &control)
{
    const TLimit *limit = FindLimit(control);
    if (!limit)
        return {};
    // The full-width count is half the byte limit, rounded down: the 13 bytes of the code allow 13
    // half-width or 6 full-width characters.
    return QStringLiteral("「%1」が長すぎます。半角%2文字（全角%3文字）以内で入力してください。")
        .arg(QString::fromUtf8(limit->Label))
        .arg(limit->Bytes)
        .arg(limit->Bytes / 2);
}

QString KEntryNoDateMessage(const QString &control, const QString &text)
{
    const TLimit *limit = FindLimit(control);
    if (!limit)
        return {};
    return QStringLiteral("「%1」の「%2」は日付として読めません。年/月/日（例 "
                          "2024/04/01）で入力してください。")
        .arg(QString::fromUtf8(limit->Label), text);
}

QString KEntryClip(const QString &control, const QString &text)
{
    const int limit = KEntryByteLimit(control);
    return limit > 0 ? LeftBytesMB(text, limit) : text;
}

// Counts both end days: 2024/04/01 to 2024/04/30 gives 29 + 1 = 30, and a single day gives 1. An
// end before the start is counted the same way with a minus sign, so 2024/04/10 to 2024/04/01
// gives -9 - 1 = -10. The result is empty when either date cannot be read.
QString KEntryPeriodText(const QString &start, const QString &end)
{
    const QDate s = ParseSlashDate(start);
    const QDate e = ParseSlashDate(end);
    if (!s.isValid() || !e.isValid())
        return {};
    const int from = DateToDayNumber(s);
    const int to = DateToDayNumber(e);
    return QString::number(from > to ? to - from - 1 : to - from + 1);
}

// Zero and negative counts become an empty text, so the negative count KEntryPeriodText gives for
// reversed dates is not carried on by SetPeriod.
QString KEntryPeriodInput(const QString &text)
{
    const int days = StrToIntSafe(text);
    return days > 0 ? QString::number(days) : QString();
}

// The inverse of KEntryPeriodText for counts above zero. The start is day one, so 2024/04/01 with
// 30 days adds 29 and ends on 2024/04/30.
QString KEntryEndDate(const QString &start, int days)
{
    const QDate s = ParseSlashDate(start);
    if (days <= 0 || !s.isValid())
        return {};
    const QDate end = AddDaysToDate(days - 1, s);
    return end.isValid() ? end.toString(QStringLiteral("yyyy/MM/dd")) : QString();
}

QString KEntryVolumeText(const QString &text)
{
    // Blank input stays blank here instead of being turned into a number.
    if (text.trimmed().isEmpty())
        return {};
    return FloatToPlainStr(StrToFloatSafe(text));
}

QString KEntryFirstOfMonth()
{
    // The digits 01 in the format are copied as they stand, so any day in May 2024 gives
    // 2024/05/01.
    return Today().toString(QStringLiteral("yyyy/MM/01"));
}

QString KEntryProductRefusal(int product, const QString &caption)
{
    // The tens decide: 12 and 34 fall into groups 1 and 3 and pass, 25 is refused under the name
    // of its group, and 57 is refused as an unknown product. An empty text means no objection.
    const int group = product / 10;
    if (group == 0 || group == 1 || group == 3 || group == 4)
        return {};
    const QString maker = group == 2 ? QStringLiteral("ペトラン") : QStringLiteral("不明な製品");
    return ExpandDesignWord(QStringLiteral("%1で作成された$$データの為、%2することは出来ません。"))
        .arg(maker, caption);
}

std::vector<TKEntryClass> KEntryDerivedClasses(const std::vector<std::unique_ptr<TRenClass>> &group)
{
    // A class that is not chosen (Rank -1) drops out with everything below it, because only the
    // children of chosen classes are visited.
    std::vector<const TRenClass *> chosen;
    for (const auto &n : group)
        if (n->Rank != -1)
            chosen.push_back(n.get());
    // Equal ranks keep the order of the tree. Through the recursion each group of siblings is
    // sorted by itself.
    std::stable_sort(chosen.begin(), chosen.end(),
                     [](const TRenClass *a, const TRenClass *b) { return a->Rank < b->Rank; });
    std::vector<TKEntryClass> derived;
    for (const TRenClass *n : chosen)
        derived.push_back({n->Code, n->Name, KEntryDerivedClasses(n->Children)});
    return derived;
}

bool KEntryBatchUpdating()
{
    return g_batchUpdating;
}

// The flag does not count scopes: the first one to end clears it, so only one may be open at a
// time.
TBatchRecalcScope::TBatchRecalcScope()
{
    g_batchUpdating = true;
}

TBatchRecalcScope::~TBatchRecalcScope()
{
    g_batchUpdating = false;
}

std::vector<TKEntrySystemClass> KEntrySystemClasses(TDbZQ &db, int gyomuKubn, int loadedClass,
                                                    const QString &loadedCode)
{
    TCategoryMasterPairs pairs;
    if (const TZQResource *resource = ZQResource())
        pairs = ReadCategoryMasterPairs(*resource, db.GyomuOptions, db.MasterOptions);
    // Must run before the loop, which reads the Selected marks. The marks live in db.MasterOptions
    // and therefore outlast this call.
    db.MasterOptions.SelectForCategory(gyomuKubn, db.GyomuOptions, pairs);
    std::vector<TKEntrySystemClass> classes;
    for (const auto &m : db.MasterOptions) {
        // The class of the loaded design stays in the list even when the category does not select
        // it, so the form can still show what the design has. Both number and code have to match.
        const bool own = m->SystemClass == loadedClass && m->CodeText == loadedCode;
        if (m->Selected || own)
            classes.push_back({m->Descriptor->Caption, m->SystemClass, m->CodeText});
    }
    return classes;
}

bool KEntryMastersHoldClasses(TDbZQ &db, int gyomuKubn, const TKEntrySystemClass &c,
                              const QString &ymd)
{
    // A database without the tree master (not set up with masters) holds no class at all.
    return c.SystemKubn >= 0 && TTblTRM(&db).IndexInDatabase() >= 0 &&
           !LoadREJClasses(db, gyomuKubn, c.SystemKubn, c.JichitaiCode, ymd).empty();
}

// Prefers the class last used, then the first one whose masters hold classes for the first of this
// month, then simply the first entry. -1 comes back only for an empty list, so any other result
// can index it.
int KEntryDefaultSystemClass(TDbZQ &db, int gyomuKubn,
                             const std::vector<TKEntrySystemClass> &classes,
                             const QString &lastUsed)
{
    if (classes.empty())
        return -1;
    for (size_t i = 0; i < classes.size(); ++i)
        if (!lastUsed.isEmpty() && classes[i].Caption == lastUsed)
            return int(i);
    const QString ymd = DateEditToYmd(KEntryFirstOfMonth());
    for (size_t i = 0; i < classes.size(); ++i)
        if (KEntryMastersHoldClasses(db, gyomuKubn, classes[i], ymd))
            return int(i);
    return 0;
}

QString KEntryNoClassesMessage(const QString &className)
{
    return QStringLiteral("体系区分「%1」のマスタには、この適用年月日に選べる事業区分がありません。"
                          "\r\n別の体系区分を選んでください。")
        .arg(className);
}

// ---------------------------------------------------------------- the form's values

TKEntry::TKEntry(TDbZQ &db, TKEntryAction action)
    : m_db(db)
    , m_action(action)
{
}

TKEntry::~TKEntry() = default;

// Takes over both selection trees and derives the ordered class lists from them. A null tree gives
// an empty list, so passing null clears the choice on that side.
void TKEntry::TakeClassTrees(std::unique_ptr<TSSlctRENTree> main,
                             std::unique_ptr<TSSlctRENTree> sub)
{
    MainTree = std::move(main);
    SubTree = std::move(sub);
    MainClasses = MainTree ? KEntryDerivedClasses(MainTree->Roots) : std::vector<TKEntryClass>();
    SubClasses = SubTree ? KEntryDerivedClasses(SubTree->Roots) : std::vector<TKEntryClass>();
}

// Drops the trees together with the lists, so that no earlier selection tree stays behind beside
// lists that LoadComposition fills from the work.
void TKEntry::ClearComposition()
{
    for (QStringList &l : WorkCodes)
        l.clear();
    for (QStringList &l : WorkNames)
        l.clear();
    MainClasses.clear();
    SubClasses.clear();
    MainTree.reset();
    SubTree.reset();
}

void TKEntry::LoadComposition()
{
    ClearComposition();
    struct TRow
    {
        qint32 No, Parent, Order;
        qint16 Level, HonFutai;
        QString Code, Name;
    };
    std::vector<TRow> rows;
    TTblTRW t(&m_db);
    t.DeclareWork(m_db.WorkId());
    t.Open();
    // Closes the table on every way out, also when reading a record throws.
    const auto close = qScopeGuard([&] { t.Close(); });
    for (t.First(); !t.Eof(); t.Next()) {
        t.ReadRecord();
        // Only rows with a delete count of 0 on levels 0 and 1 are needed; deeper nodes do not
        // belong to the composition.
        if (t.GetInteger(trwDELCOUNT) == 0 && t.GetSmallint(trwTREELEVEL) <= 1)
            rows.push_back({t.GetInteger(trwTREENO), t.GetInteger(trwPARENTNO),
                            t.GetInteger(trwTREEORDER), t.GetSmallint(trwTREELEVEL),
                            t.GetSmallint(trwHONFUTAIKUBN), t.GetString(trwMSYOCODE),
                            t.GetString(trwMSYONAME)});
    }
    // Sorted once for both uses below, so top rows and their children are met in tree order; rows
    // of equal order stay as they were read.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const TRow &a, const TRow &b) { return a.Order < b.Order; });
    const bool works = GyomuKbnClass(Fields.SystemKubn) == 201;
    for (const TRow &top : rows) {
        if (top.Level != 0)
            continue;
        // One value packs two digits: 23 splits into number 2 and kind 3, which below selects slot
        // (2 - 1) * 3 + 3 - 1 = 5.
        const int kind = top.HonFutai % 10;
        const int number = top.HonFutai / 10;
        if (works) {
            // The bounds on number and kind also keep the slot index between 0 and 8. Top rows
            // outside them, or with a code starting with J9, are left out.
            if (!top.Code.startsWith(QLatin1String("J9")) && number >= 1 && number <= 3 &&
                kind >= 1 && kind <= 3) {
                WorkCodes[size_t((number - 1) * 3 + kind - 1)] << top.Code;
                WorkNames[size_t((number - 1) * 3 + kind - 1)] << top.Name;
            }
            continue;
        }
        if (kind != 1 && kind != 2)
            continue;
        TKEntryClass business{top.Code, top.Name, {}};
        for (const TRow &c : rows)
            if (c.Level == 1 && c.Parent == top.No)
                business.Children.push_back({c.Code, c.Name, {}});
        // A business without a level 1 child is left out altogether; the others go to the main
        // list for kind 1 and to the sub list for kind 2.
        if (!business.Children.empty())
            (kind == 1 ? MainClasses : SubClasses).push_back(std::move(business));
    }
}

// Resets the form to a new design but carries system class and municipality across the reset.
// Fields has to be replaced first, because the plan date and the quotation defaults are written
// into the new value afterwards.
void TKEntry::Clear()
{
    const int system = Fields.SystemKubn;
    const QString municipality = Fields.JichitaiCode;
    Fields = TKEntryFields();
    Fields.SystemKubn = system;
    Fields.JichitaiCode = municipality;
    Copies.clear();
    // Only these four copies get a starting value. The update count of 0 marks the design as not
    // revised, which makes PeriodEnd choose the first end date.
    Copies.insert(QStringLiteral("RENKEIKUBN"), 1);
    Copies.insert(QStringLiteral("GYOMUKUBN"), m_db.GyomuKubn);
    Copies.insert(QStringLiteral("KOJIUPCOUNT"), 0);
    Copies.insert(QStringLiteral("PRODUCT"), GetProductCode(true));
    Settings.NewDocument();
    Fields.KojiYMD = KEntryFirstOfMonth();
    LoadQuoteDefaults();
    ClearComposition();
}

void TKEntry::Load(TTblATW &r)
{
    Fields.KojiCode = r.GetString(atwKojiCode);
    Fields.KojiName = Text(r, QStringLiteral("KOJINAME"));
    Fields.KojiTisaki = Text(r, QStringLiteral("KOJITISAKI"));
    Fields.SystemKubn = r.GetSmallint(atwSystemKubn);
    Fields.JichitaiCode = r.GetString(atwJichitaiCode);
    // Kept apart from Fields, so that ImportDesign can tell whether the class or the municipality
    // was changed after loading.
    LoadedSystemKubn = Fields.SystemKubn;
    LoadedJichitaiCode = Fields.JichitaiCode;
    Fields.KojiYMD = YmdToDateEdit(Text(r, QStringLiteral("KOJIPLANYMD")));
    Fields.KenCode = Text(r, QStringLiteral("KENCODE"));
    Fields.ChikuKenCode = Text(r, QStringLiteral("CHIKUKENCODE"));
    Fields.ChikuCode = Text(r, QStringLiteral("CHIKUCODE"));
    Fields.KojiKasnName = Text(r, QStringLiteral("KOJIKASNNAME"));
    Fields.KojiHachu = Text(r, QStringLiteral("KOJIHACHU"));
    Fields.KojiKeiyaku = Text(r, QStringLiteral("KOJIKEIYAKU"));
    Fields.KojiKosy = Text(r, QStringLiteral("KOJIKOSY"));
    Fields.KojiVolume = QString::number(r.GetInteger(Field(r, QStringLiteral("KOJIVOLUME"))));
    Fields.KojiKoki = QString::number(r.GetInteger(Field(r, QStringLiteral("KOJIKOKI"))));
    Fields.KojiKokiSt = YmdToDateEdit(Text(r, QStringLiteral("KOJIKOKIST")));
    Fields.KojiKokiEnd1 = YmdToDateEdit(Text(r, QStringLiteral("KOJIKOKIEND1")));
    Fields.KojiKokiEnd2 = YmdToDateEdit(Text(r, QStringLiteral("KOJIKOKIEND2")));
    Fields.KojiAttr = Text(r, QStringLiteral("KOJIATTR"));
    Fields.KojiTekiyo = Text(r, QStringLiteral("KOJITEKIYO"));
    Copies.clear();
    // Has to come before the period steps at the end, which read the revision count from Copies.
    for (const QString &name : CopyFields())
        Copies.insert(name, Value(r, name));
    // Starting from a new document keeps the settings of an earlier load from staying when this
    // record has none.
    Settings.NewDocument();
    if (TXMLTag *doc = r.GetXML(atwKojiSansiki))
        Settings.CopyFrom(*doc);
    // QuotationMode has to be set before Load, otherwise the quotation fields keep their earlier
    // values. If the block is missing, the texts become empty and DairiPut false.
    if (QuotationMode) {
        TXMLNode *q = Settings.FindNode(Settings.FindRoot(), {kQuoteBlock});
        auto read = [&](const char *key) {
            return q ? Settings.ReadString(q, QString::fromLatin1(key)) : QString();
        };
        TKEntryQuote &f = Fields.Quote;
        f.KojiBangou = read("%kojibangou");
        f.HakkouBi = YmdToDateEdit(read("%hakkoubi"));
        f.AteSyaName = read("%atesyaname");
        f.AteDaiName = read("%atedainame");
        f.KaisyaName = read("%kaisyaname");
        f.KaisyaJyusyo = read("%kaisyajyusyo");
        f.DaiHyoYakuName = read("%daihyoyakuname");
        f.DaiHyoShimei = read("%daihyoshimei");
        f.DairiPut = q && Settings.ReadBool(q, QStringLiteral("%dairiput"));
        f.DairiName = read("%dairiname");
        f.DairiShimei = read("%dairishimei");
    }
    // The period is computed again from the dates, so the stored KOJIKOKI does not reach the form.
    // While the second end is blank the count runs to the first end; for a revised design the next
    // step turns that count back into a date, which puts the first end into the second.
    RecomputePeriod();
    // A revised design whose second end is blank gets the first end there.
    if (RevisionCount() > 0 && Fields.KojiKokiEnd2.trimmed().isEmpty())
        SetPeriod(Fields.KojiKoki);
}

int TKEntry::RevisionCount() const
{
    return Copy(QStringLiteral("KOJIUPCOUNT")).toInt();
}

// Returns a reference into Fields so that SetPeriod can write through it: the second end date once
// the design has been revised, the first one before that.
QString &TKEntry::PeriodEnd()
{
    return RevisionCount() > 0 ? Fields.KojiKokiEnd2 : Fields.KojiKokiEnd1;
}

void TKEntry::RecomputePeriod()
{
    // Unlike PeriodEnd, this falls back to the first end date while the second one of a revised
    // design is blank.
    const QString end = RevisionCount() > 0 && !Fields.KojiKokiEnd2.trimmed().isEmpty()
                            ? Fields.KojiKokiEnd2
                            : Fields.KojiKokiEnd1;
    Fields.KojiKoki = KEntryPeriodText(Fields.KojiKokiSt, end);
}

void TKEntry::SetPeriod(const QString &text)
{
    // The count is cleaned first and the end date follows from the result, so the two agree.
    // Without a readable start date the end date is cleared.
    Fields.KojiKoki = KEntryPeriodInput(text);
    PeriodEnd() = KEntryEndDate(Fields.KojiKokiSt, StrToIntSafe(Fields.KojiKoki));
}

// ---------------------------------------------------------------- checks

void TKEntry::CheckFields(bool composition) const
{
    // The checks run in a fixed order and the first failure ends them. The second argument of the
    // exception names the control it concerns.
    if (Fields.SystemKubn < 0)
        throw EKEntryCheck(kNoSystemClass, QStringLiteral("SystemKubn"));
    CheckLengths();
    if (Fields.KojiName.trimmed().isEmpty())
        throw EKEntryCheck(ExpandDesignWord(QStringLiteral("$$名は必ず入力してください。")),
                           QStringLiteral("EdtKojiName"));
    if (DateEditToYmd(Fields.KojiYMD).isEmpty())
        throw EKEntryCheck(QStringLiteral("適用年月日は必ず選択してください。"),
                           QStringLiteral("KojiYMD"));
    // A period date that is no date would be stored empty: the user is told instead.
    const std::pair<const char *, const QString *> dates[] = {
        {"KojiKokiSt", &Fields.KojiKokiSt},
        {"KojiKokiEnd1", &Fields.KojiKokiEnd1},
        {"KojiKokiEnd2", &Fields.KojiKokiEnd2}};
    for (const auto &[control, text] : dates)
        if (!text->trimmed().isEmpty() && DateEditToYmd(*text).isEmpty())
            throw EKEntryCheck(KEntryNoDateMessage(QString::fromLatin1(control), *text),
                               QString::fromLatin1(control));
    // The district is demanded only where the form shows it.
    if (DistrictShown && (Fields.KenCode.isEmpty() || Fields.ChikuCode.isEmpty()))
        throw EKEntryCheck(QStringLiteral("施工地区は必ず選択してください。"),
                           QStringLiteral("CmbSekoKenName"));
    if (!composition)
        return;
    const bool anyCode = std::any_of(WorkCodes.begin(), WorkCodes.end(),
                                     [](const QStringList &l) { return !l.isEmpty(); });
    // The choice is looked up where this kind of system class keeps it: in the work lists, or in
    // the main and sub class lists. One entry in any of them is enough.
    const bool chosen = GyomuKbnClass(Fields.SystemKubn) == 201
                            ? anyCode
                            : !(MainClasses.empty() && SubClasses.empty());
    if (!chosen)
        throw EKEntryCheck(QStringLiteral("本工事を選択してください。"), QStringLiteral("BtnSlct"));
}

void TKEntry::CheckLengths() const
{
    // What the database cannot hold is refused here rather than cut when stored, so that the
    // code stored is the code the user searches for.
    const TKEntryQuote &q = Fields.Quote;
    // Each name here needs a row in kLimits: for an unknown one KEntryByteLimit gives 0, and any
    // text that is not empty would be refused. Lengths count CP932 bytes, so 60 full-width
    // characters just fill the 120 of the design name.
    const std::pair<const char *, const QString *> texts[] = {
        {"KojiCode", &Fields.KojiCode},         {"EdtKojiName", &Fields.KojiName},
        {"KojiTisaki", &Fields.KojiTisaki},     {"KojiHachu", &Fields.KojiHachu},
        {"KojiKeiyaku", &Fields.KojiKeiyaku},   {"KojiKosy", &Fields.KojiKosy},
        {"KojiAttr", &Fields.KojiAttr},         {"KojiTekiyo", &Fields.KojiTekiyo},
        {"EdtQZKojiBangou", &q.KojiBangou},     {"EdtQZAteSyaName", &q.AteSyaName},
        {"EdtQZAteDaiName", &q.AteDaiName},     {"EdtQZKaisyaName", &q.KaisyaName},
        {"EdtQZKaisyaJyusyo", &q.KaisyaJyusyo}, {"EdtQZDaiHyoYakuName", &q.DaiHyoYakuName},
        {"EdtQZDaiHyoShimei", &q.DaiHyoShimei}, {"EdtQZDairiName", &q.DairiName},
        {"EdtQZDairiShimei", &q.DairiShimei},
    };
    for (const auto &[control, text] : texts) {
        const QString name = QString::fromLatin1(control);
        if (Cp932Length(*text) > KEntryByteLimit(name))
            throw EKEntryCheck(KEntryTooLongMessage(name), name);
    }
}

void TKEntry::Check() const
{
    // Only a new design is composed from the chosen classes, so only then is a choice demanded.
    CheckFields(m_action == TKEntryAction::New);
}

// ---------------------------------------------------------------- stores

void TKEntry::WriteQuote(TXMLTag &doc) const
{
    // Outside quotation mode a block that is already in the document stays as it was loaded.
    if (!QuotationMode)
        return;
    TXMLNode *q = doc.ForceNode(doc.ForceRoot(), {kQuoteBlock});
    const TKEntryQuote &f = Fields.Quote;
    doc.WriteString(q, f.KojiBangou, QStringLiteral("%kojibangou"));
    doc.WriteString(q, DateEditToYmd(f.HakkouBi), QStringLiteral("%hakkoubi"));
    doc.WriteString(q, f.AteSyaName, QStringLiteral("%atesyaname"));
    doc.WriteString(q, f.AteDaiName, QStringLiteral("%atedainame"));
    doc.WriteString(q, f.KaisyaName, QStringLiteral("%kaisyaname"));
    doc.WriteString(q, f.KaisyaJyusyo, QStringLiteral("%kaisyajyusyo"));
    doc.WriteString(q, f.DaiHyoYakuName, QStringLiteral("%daihyoyakuname"));
    doc.WriteString(q, f.DaiHyoShimei, QStringLiteral("%daihyoshimei"));
    doc.WriteString(q, f.DairiPut ? QStringLiteral("1") : QStringLiteral("0"),
                    QStringLiteral("%dairiput"));
    doc.WriteString(q, f.DairiName, QStringLiteral("%dairiname"));
    doc.WriteString(q, f.DairiShimei, QStringLiteral("%dairishimei"));
}

// Looks the class up in the tree master for the plan date, system class and municipality, reads
// the settings text of its node as a document and takes %seki_key_nen from it. The result is empty
// when there is no code, no matching node or no such block.
QString TKEntry::SekiKeyNen(const QString &classCode) const
{
    if (classCode.isEmpty())
        return {};
    TMstLstTRM list;
    TMemNodeView nodes;
    LoadTreeMaster(m_db, nullptr, &nodes, &list, DateEditToYmd(Fields.KojiYMD), Fields.JichitaiCode,
                   qint16(Fields.SystemKubn), m_db.GyomuKubn, true);
    list.Sort();
    TMasterNode *node = FindTreeMasterNode(nodes, list, classCode, m_db.GyomuKubn, nullptr);
    const TMstItmTRM *item = node ? nodes.Item(node) : nullptr;
    if (!item)
        return {};
    TXMLTag doc;
    doc.SetTagText(item->Str(trmTREESANSIKI));
    TXMLNode *block = doc.FindNode(doc.FindRoot(), {QStringLiteral("%blwebestima")});
    return block ? doc.ReadString(block, QStringLiteral("%seki_key_nen")) : QString();
}

// Builds the settings of a new design from nothing in the caller's document. The Settings member
// plays no part here, whereas an import stores that member itself.
void TKEntry::ComposeSettings(TXMLTag &doc, const QString &firstClass)
{
    const QString sekiKeyNen = SekiKeyNen(firstClass);
    doc.NewDocument();
    TXMLNode *root = doc.ForceRoot();
    TXMLNode *estima = doc.ForceNode(root, {QStringLiteral("%blwebestima")});
    doc.WriteString(estima, sekiKeyNen, QStringLiteral("%seki_key_nen"));
    doc.WriteString(estima, QStringLiteral("0"), QStringLiteral("%zqsenkeiuserno"));
    TXMLNode *calendar = doc.ForceNode(root, {QStringLiteral("%blseko_calen")});
    doc.WriteString(calendar, QString::number(CalendarBase ? 1 : 0), QStringLiteral("%calendar"));
    WriteQuote(doc);
}

// Fills the attribute record from the form. With fromCopies, as on import, the columns without a
// control come from Copies and the settings from the loaded document; without it, as for a new
// design, they get starting values and a newly built document.
void TKEntry::Compose(TTblATW &b, bool fromCopies)
{
    const TKEntryFields &f = Fields;
    const QString planYmd = DateEditToYmd(f.KojiYMD);
    const QString now = NowYmd();
    const QString hhmm = NowHhmm();
    Put(b, QStringLiteral("KOJICODE"), f.KojiCode);
    Put(b, QStringLiteral("KOJINAME"), f.KojiName);
    Put(b, QStringLiteral("KOJITISAKI"), f.KojiTisaki);
    Put(b, QStringLiteral("SYSTEMKUBN"), f.SystemKubn);
    Put(b, QStringLiteral("JICHITAICODE"), f.JichitaiCode);
    Put(b, QStringLiteral("KOJIKASNNAME"), f.KojiKasnName);
    Put(b, QStringLiteral("KOJIHACHU"), f.KojiHachu);
    Put(b, QStringLiteral("KOJIPLANYMD"), planYmd);
    PutCoverFields(b, f);
    Put(b, QStringLiteral("KENCODE"), f.KenCode);
    Put(b, QStringLiteral("CHIKUKENCODE"), f.ChikuKenCode);
    Put(b, QStringLiteral("CHIKUCODE"), f.ChikuCode);
    if (fromCopies) {
        for (const QString &name : CopyFields())
            Put(b, name, Copy(name));
        // Written after the loop, because PRODUCT is also among the copied names and would
        // otherwise keep the value that came with the loaded record.
        Put(b, QStringLiteral("PRODUCT"), GetProductCode(true));
        WriteQuote(Settings);
        b.SetXML(atwKojiSansiki, &Settings);
        return;
    }
    QString jigoCode, jigo, kubn, kubnName;
    // The record has room for one business only: the first entry of work list 0, or the first main
    // class with its first child. With nothing but sub classes, or with works in the other lists
    // only, these columns stay empty.
    if (GyomuKbnClass(f.SystemKubn) == 201) {
        if (!WorkCodes[0].isEmpty()) {
            jigoCode = WorkCodes[0].first();
            jigo = WorkNames[0].value(0);
        }
    } else if (!MainClasses.empty()) {
        jigoCode = MainClasses.front().Code;
        jigo = MainClasses.front().Name;
        if (!MainClasses.front().Children.empty()) {
            kubn = MainClasses.front().Children.front().Code;
            kubnName = MainClasses.front().Children.front().Name;
        }
    }
    Put(b, QStringLiteral("RENKEIKUBN"), 1);
    Put(b, QStringLiteral("ESTIMAKANRINAME"), QString());
    Put(b, QStringLiteral("SEKICODE"), QString());
    Put(b, QStringLiteral("GYOMUKUBN"), m_db.GyomuKubn);
    Put(b, QStringLiteral("KOJIJIGOCODE"), jigoCode);
    Put(b, QStringLiteral("KOJIJIGO"), jigo);
    Put(b, QStringLiteral("KOJIKUBN"), kubn);
    Put(b, QStringLiteral("KOJIKUBNNAME"), kubnName);
    for (const char *empty : {"GYOSCODE", "KOJIKENNAME", "KOJICITYNAME"})
        Put(b, QString::fromLatin1(empty), QString());
    Put(b, QStringLiteral("KOJIMAKEYMD"), now);
    Put(b, QStringLiteral("KOJIMAKEHHMM"), hhmm);
    Put(b, QStringLiteral("KOJIUPDATEYMD"), now);
    Put(b, QStringLiteral("KOJIUPDATEHHMM"), hhmm);
    Put(b, QStringLiteral("KOJITANKAYMD"), planYmd);
    Put(b, QStringLiteral("KOJIBUGAKYMD"), planYmd);
    Put(b, QStringLiteral("KOJIUPCOUNT"), 0);
    Put(b, QStringLiteral("USERID"), m_db.UserId);
    for (const char *zero : {"TAIKEISPNO", "KOJISPNO", "KOJISPL4NO", "KOJISPL5NO", "DELCOUNT"})
        Put(b, QString::fromLatin1(zero), 0);
    Put(b, QStringLiteral("PRODUCT"), GetProductCode(true));
    TXMLTag doc;
    ComposeSettings(doc, jigoCode);
    b.SetXML(atwKojiSansiki, &doc);
}

// Stores the prepared buffer as the attribute record of a newly created work and returns the
// work's number, or an empty text when no work was created. The design open before is already
// closed in that case, and the callers have to deal with that.
QString TKEntry::RegisterWork(IDesignTreeView &tree, TTblATW &buffer)
{
    // A text the database refuses is found before the open work is closed for the new one.
    for (int i = 0; i < buffer.FieldCount(); ++i)
        CheckStorable(buffer.GetVariant(i),
                      QStringLiteral("フィールド「%1」").arg(buffer.Fields()[size_t(i)].Name));
    m_db.Modified = true;
    if (m_db.TblCTD->IsWorkOpen())
        m_db.CloseDesign(tree);
    // A work whose tables or attribute record could not be written is taken back whole.
    TNewWork work(m_db, 1, Fields.KojiCode);
    if (!work.Created())
        return {};
    const QString workNo = work.WorkNo();
    TTblATW atw(&m_db);
    atw.DeclareWork(workNo);
    atw.Open();
    const auto close = qScopeGuard([&] { atw.Close(); });
    // Declared after the close guard and therefore destroyed before it runs: the transaction is
    // over before the table closes, also when an exception leaves the function.
    TMyTransaction tx(m_db);
    atw.Append();
    for (int i = 0; i < atw.FieldCount(); ++i) {
        // A settings document lives in the buffer as a document, not as a value.
        if (atw.Fields()[size_t(i)].AsXML)
            atw.SetXML(i, buffer.GetXML(i));
        else
            atw.SetVariant(i, buffer.GetVariant(i));
    }
    atw.Post();
    // The commit comes before Keep, so a failing commit still leaves the work unkept and it is
    // taken back.
    tx.Commit();
    work.Keep();
    return workNo;
}

QString TKEntry::CreateDesign(IDesignTreeView &tree)
{
    Check();
    TTblATW buffer(&m_db);
    buffer.DeclareWork(QStringLiteral("DUMMY"));
    // This record only carries values from Compose to RegisterWork, which opens the real table
    // under the number of the new work.
    buffer.BufferOnly = true;
    buffer.ClearBuffers();
    Compose(buffer, false);
    const QString workNo = RegisterWork(tree, buffer);
    if (!workNo.isEmpty()) {
        // Reached only after the attribute record is committed. The tree has to be opened before
        // ComposeTree can add nodes to it, and the renumbering runs last so that it covers them.
        SaveUserDefaults();
        m_db.OpenDesignTree(tree, true);
        ComposeTree(tree);
        m_db.RenumberMsyoCodeSeq();
    }
    return workNo;
}

void TKEntry::ComposeTree(IDesignTreeView &tree)
{
    // Composing needs a TVstDisp; with any other tree the design stays as it was opened, and no
    // error is raised.
    auto *view = dynamic_cast<TVstDisp *>(&tree);
    if (!view)
        return;
    const bool works = GyomuKbnClass(Fields.SystemKubn) == 201;
    // An error while composing is shown and not passed on, so CreateDesign still returns the
    // number of the work it has registered.
    try {
        if (Composer && works) {
            Composer->ComposeWorks(*view, WorkCodes);
        } else if (Composer) {
            Composer->ComposeClasses(*view, m_db.GyomuKubn, SubClasses, MainClasses);
        } else {
            TTreeCompose compose(m_db, *view);
            if (works)
                compose.ComposeWorks(WorkCodes);
            else
                compose.ComposeClasses(MainClasses, SubClasses, m_db.GyomuKubn);
        }
    } catch (const std::exception &e) {
        // The design stays with its design node only; the user is told why.
        ShowError(ErrorText(e));
    }
    TVstNode *root = view->FirstNode();
    if (!root)
        return;
    // Unfolds the design node, each business below it and the children of those, then selects the
    // design node.
    view->ExpandNode(root, false);
    for (int i = 0; i < root->ChildCount(); ++i) {
        TVstNode *business = root->Child(i);
        view->ExpandNode(business, false);
        for (int j = 0; j < business->ChildCount(); ++j)
            view->ExpandNode(business->Child(j), false);
    }
    view->SelectNode(root);
}

// Writes the form into a record that the caller has already put into edit mode. The result is true
// only when the plan date or one of the district codes changed; a new name or system class alone
// gives false, and RunBatchUpdate then does nothing unless ForceUpdate is set.
bool TKEntry::EditRecord(TTblATW &atw)
{
    const TKEntryFields &f = Fields;
    bool changed = false;
    Put(atw, QStringLiteral("KOJICODE"), f.KojiCode);
    Put(atw, QStringLiteral("KOJINAME"), f.KojiName);
    Put(atw, QStringLiteral("KOJITISAKI"), f.KojiTisaki);
    Put(atw, QStringLiteral("SYSTEMKUBN"), f.SystemKubn);
    Put(atw, QStringLiteral("JICHITAICODE"), f.JichitaiCode);
    // Taken from Copies, so changing the system class in the form leaves these columns as they
    // were loaded.
    for (const char *name : {"KOJIJIGOCODE", "KOJIJIGO", "KOJIKUBN", "KOJIKUBNNAME", "GYOMUKUBN"})
        Put(atw, QString::fromLatin1(name), Copy(QString::fromLatin1(name)));
    Put(atw, QStringLiteral("KOJIKASNNAME"), f.KojiKasnName);
    Put(atw, QStringLiteral("KOJIHACHU"), f.KojiHachu);
    const QString planYmd = DateEditToYmd(f.KojiYMD);
    // Compared before writing, since afterwards the record already holds the new date.
    if (Text(atw, QStringLiteral("KOJIPLANYMD")) != planYmd) {
        Put(atw, QStringLiteral("KOJIPLANYMD"), planYmd);
        changed = true;
    }
    const QStringList district = {f.KenCode, f.ChikuKenCode, f.ChikuCode};
    const QStringList columns = {QStringLiteral("KENCODE"), QStringLiteral("CHIKUKENCODE"),
                                 QStringLiteral("CHIKUCODE")};
    for (int i = 0; i < columns.size(); ++i) {
        if (Text(atw, columns[i]) != district[i]) {
            Put(atw, columns[i], district[i]);
            changed = true;
        }
    }
    PutCoverFields(atw, f);
    // Both dates below follow the plan date just written, so after an edit all three are equal.
    const QString stored = Text(atw, QStringLiteral("KOJIPLANYMD"));
    Put(atw, QStringLiteral("KOJITANKAYMD"), stored);
    Put(atw, QStringLiteral("KOJIBUGAKYMD"), stored);
    Put(atw, QStringLiteral("PRODUCT"), GetProductCode(true));
    // Changes only the Settings member; RewriteRecord puts it into the record once this method has
    // returned.
    WriteQuote(Settings);
    return changed;
}

// The common frame for changing the open work's record: check the fields, find the record, let
// edit change it, add Settings, post, run inside, commit. The edit callback has to call Edit
// itself. An exception from either callback leaves before the commit and before Modified is set.
void TKEntry::RewriteRecord(const std::function<void(TTblATW &)> &edit,
                            const std::function<void()> &inside)
{
    CheckFields(false);
    TTblATW atw(&m_db);
    atw.DeclareWork(m_db.WorkId());
    atw.Open();
    const auto close = qScopeGuard([&] { atw.Close(); });
    atw.SelectIndex(0);
    atw.First();
    // Without a record there is nothing to edit. SaveAs reports this as a damaged work file, the
    // other actions as a failed read tied to the code field.
    if (atw.Eof()) {
        if (m_action == TKEntryAction::SaveAs)
            throw EZQError(
                QStringLiteral("作業用ファイルが壊れています。[%1]").arg(atw.TableName()));
        throw EKEntryCheck(ExpandDesignWord(QStringLiteral("$$データの読み込みに失敗しました。")),
                           QStringLiteral("KojiCode"));
    }
    TMyTransaction tx(m_db);
    atw.ReadRecord();
    edit(atw);
    // Has to follow the edit callback, which may still change Settings: EditRecord writes the
    // quotation block there, and SaveAsDesign may empty the file name.
    atw.SetXML(atwKojiSansiki, &Settings);
    atw.Post();
    if (inside)
        inside();
    tx.Commit();
    m_db.Modified = true;
}

bool TKEntry::UpdateDesign()
{
    bool changed = false;
    RewriteRecord([&](TTblATW &atw) {
        atw.Edit();
        changed = EditRecord(atw);
    });
    // Everything from here on runs after the commit, so a refused or failed change leaves the
    // recent list and the defaults alone, and the recalculation meets the new record.
    AddRecentHachu(Fields.KojiHachu);
    SaveUserDefaults();
    RunBatchUpdate(changed);
    return changed;
}

void TKEntry::RunBatchUpdate(bool changed)
{
    // Three things are needed: a reason (a relevant change or ForceUpdate), the option switched
    // on, and an object to do the work.
    if (!(changed || ForceUpdate) || !BatchUpdateOption || !BatchUpdate)
        return;
    BatchUpdate->ExecuteUpdate();
    // The batch flag covers RecalcAll but not ExecuteUpdate, and it is cleared when this function
    // returns or throws.
    TBatchRecalcScope batch;
    BatchUpdate->RecalcAll();
}

void TKEntry::SaveUserDefaults()
{
    TZQRegistry &o = GlobalSettings;
    o.DefSystemKubnName = SystemClassName;
    // A design without a prefecture code leaves the last default in place.
    if (!Fields.KenCode.isEmpty())
        o.DefSekoKenCode = Fields.KenCode;
    // The addressee and company texts become defaults only when the user asked for it with
    // QuoteDefault.
    if (QuotationMode && QuoteDefault) {
        const TKEntryQuote &q = Fields.Quote;
        o.DefQZAteSyaName = q.AteSyaName;
        o.DefQZAteDaiName = q.AteDaiName;
        o.DefQZKaisyaName = q.KaisyaName;
        o.DefQZKaisyaJyusyo = q.KaisyaJyusyo;
        o.DefQZDaiHyoYakuName = q.DaiHyoYakuName;
        o.DefQZDaiHyoShimei = q.DaiHyoShimei;
        o.DefQZDairiPut = q.DairiPut;
        o.DefQZDairiName = q.DairiName;
        o.DefQZDairiShimei = q.DairiShimei;
    }
    SaveDefaultOptions();
}

// Fills the quotation fields that SaveUserDefaults stores. KojiBangou and HakkouBi have no stored
// default and are left as they are.
void TKEntry::LoadQuoteDefaults()
{
    const TZQRegistry &o = GlobalSettings;
    TKEntryQuote &q = Fields.Quote;
    q.AteSyaName = o.DefQZAteSyaName;
    q.AteDaiName = o.DefQZAteDaiName;
    q.KaisyaName = o.DefQZKaisyaName;
    q.KaisyaJyusyo = o.DefQZKaisyaJyusyo;
    q.DaiHyoYakuName = o.DefQZDaiHyoYakuName;
    q.DaiHyoShimei = o.DefQZDaiHyoShimei;
    q.DairiPut = o.DefQZDairiPut;
    q.DairiName = o.DefQZDairiName;
    q.DairiShimei = o.DefQZDairiShimei;
}

// Without Register only the record of the open work is rewritten under the new values. With it,
// the whole work is also stored under the code, and a tree is required for that.
bool TKEntry::SaveAsDesign(IDesignTreeView *tree)
{
    if (Register) {
        if (Fields.SystemKubn < 0)
            throw EKEntryCheck(kNoSystemClass, QStringLiteral("SystemKubn"));
        if (Fields.KojiCode.trimmed().isEmpty())
            throw EKEntryCheck(ExpandDesignWord(QStringLiteral("$$コードを入力してください。")),
                               QStringLiteral("KojiCode"));
        // RewriteRecord runs the same check again; running it here first spares the user the
        // overwrite question when the fields would be refused anyway.
        CheckFields(false);
        if (!tree)
            throw EZQError(QStringLiteral("設計書の登録に体系ツリーがありません。"));
        AskOverwrite();
    }
    bool changed = false;
    RewriteRecord(
        [&](TTblATW &atw) {
            // Has to be taken before EditRecord, which overwrites the two values compared here.
            const bool identityChanged = atw.GetString(atwKojiCode) != Fields.KojiCode ||
                                         Text(atw, QStringLiteral("KOJINAME")) != Fields.KojiName;
            atw.Edit();
            changed = EditRecord(atw);
            Put(atw, QStringLiteral("KOJIUPDATEYMD"), NowYmd());
            Put(atw, QStringLiteral("KOJIUPDATEHHMM"), NowHhmm());
            // The renamed or registered design is no longer the one in its old design file.
            TXMLNode *env = Settings.FindNode(Settings.FindRoot(), {QStringLiteral("%blenv")});
            if ((identityChanged || Register) && env)
                Settings.WriteString(env, QString(), QStringLiteral("%impexpfilename"));
        },
        [&] {
            // The stored design is replaced only together with the whole work.
            if (Register)
                m_db.StoreWork(*tree, Fields.KojiCode.trimmed(), true);
        });
    if (Register)
        AddRecentHachu(Fields.KojiHachu);
    SaveUserDefaults();
    RunBatchUpdate(changed);
    return changed;
}

// Returns quietly when the code is free or the user agrees, and throws otherwise, so SaveAsDesign
// stops before it writes anything. The trimmed code is the same key that StoreWork is given later.
void TKEntry::AskOverwrite()
{
    const QString code = Fields.KojiCode.trimmed();
    TTblATD stored(&m_db);
    stored.Open();
    const auto close = qScopeGuard([&] { stored.Close(); });
    stored.SelectIndex(0);
    if (!stored.FindKey({code}))
        return;
    stored.ReadRecord();
    const QString question =
        ExpandDesignWord(QStringLiteral("指定された$$データは既に存在します。\r\n$$コード　%1\r\n"
                                        "$$名　　　%2\r\n上書きしてもよろしいですか？"))
            .arg(code, Text(stored, QStringLiteral("KOJINAME")));
    // Anything but an explicit Yes counts as a refusal and leads back to the code field.
    if (Messages().Show(MsgKind::Confirm, QStringLiteral("確認"), question, MsgButtons::YesNo,
                        MsgAnswer::No) != MsgAnswer::Yes)
        throw EKEntryCheck(ExpandDesignWord(QStringLiteral("指定された$$データは既に存在します。")),
                           QStringLiteral("KojiCode"));
}

// Registers the loaded record as a new work. An empty result means either that the user declined
// the class change, with the open design untouched, or that no work could be created.
QString TKEntry::ImportDesign(IDesignTreeView &tree, bool silent)
{
    // A silent import skips the product check, the field checks and the question about a changed
    // class.
    if (!silent) {
        const QString refusal = KEntryProductRefusal(Copy(QStringLiteral("PRODUCT")).toInt(),
                                                     ExpandDesignWord(QStringLiteral("$$を開く")));
        if (!refusal.isEmpty())
            throw EKEntryCheck(refusal, QString());
        CheckFields(false);
        // A negative LoadedSystemKubn means there is no loaded class to compare with. A change of
        // the municipality alone, within the same system class, also leads to the warning.
        const bool classChanged =
            LoadedSystemKubn >= 0 &&
            (Fields.SystemKubn != LoadedSystemKubn || Fields.JichitaiCode != LoadedJichitaiCode);
        if (classChanged &&
            Messages().Show(
                MsgKind::Warning, QStringLiteral("警告"),
                QStringLiteral("体系区分が変更されます。\r\n体系ツリーの名称コードが全てス"
                               "ペシャルに変更されます。\r\nよろしいですか？"),
                MsgButtons::YesNo, MsgAnswer::No) != MsgAnswer::Yes)
            return {};
    }
    TTblATW buffer(&m_db);
    buffer.DeclareWork(QStringLiteral("DUMMY"));
    buffer.BufferOnly = true;
    buffer.ClearBuffers();
    Compose(buffer, true);
    const QString workNo = RegisterWork(tree, buffer);
    // RegisterWork has by now closed the open design and set Modified, so without a new work the
    // tree's look and the flag are set back here.
    if (workNo.isEmpty()) {
        tree.SetDesignLook(false);
        m_db.Modified = false;
    }
    return workNo;
}

// ---------------------------------------------------------------- import registrar

TKEntryImportRegistrar::TKEntryImportRegistrar(TDbZQ &db, IDesignTreeView &tree,
                                               bool askOtherBusiness)
    : m_db(db)
    , m_tree(tree)
    , m_askOtherBusiness(askOtherBusiness)
{
}

// Brings the record of a design file into a new work without the form. Clear supplies the starting
// values and Load then lays the file's record over them. The result is nullopt when the user
// declines a design of another business or when no work could be created.
std::optional<IDesignImportRegistrar::TResult>
TKEntryImportRegistrar::RegisterImportedDesign(TTblATW &fileRecord, const QString &designFile)
{
    TKEntry entry(m_db, TKEntryAction::Import);
    entry.Clear();
    entry.Load(fileRecord);
    {
        TDbTblTool tool(&m_db);
        // Replaces what Load took from the file: the one master date goes into both copied dates
        // and, by way of KojiYMD, into the plan date that Compose writes.
        const QString masterYmd = GetBugakYmd(tool, &fileRecord).Ymd;
        entry.Copies.insert(QStringLiteral("KOJITANKAYMD"), masterYmd);
        entry.Copies.insert(QStringLiteral("KOJIBUGAKYMD"), masterYmd);
        entry.Fields.KojiYMD = YmdToDateEdit(masterYmd);
    }
    const QFileInfo info(designFile);
    TXMLNode *env =
        entry.Settings.ForceNode(entry.Settings.ForceRoot(), {QStringLiteral("%blenv")});
    // Notes in the settings which file the design came from; SaveAsDesign empties the file name
    // again once the design is renamed or registered.
    entry.Settings.WriteString(env, info.absolutePath(), QStringLiteral("%impexpfilepath"));
    entry.Settings.WriteString(env, info.fileName(), QStringLiteral("%impexpfilename"));
    CheckDataRegion(entry.Settings.ReadString(env, QStringLiteral("%impexpchikucd")));
    // The question comes only when the caller wants it and the file's business differs from the
    // current one. Nothing has been registered yet, so declining leaves the open design as it is.
    if (m_askOtherBusiness &&
        entry.Copies.value(QStringLiteral("GYOMUKUBN")).toInt() != m_db.GyomuKubn &&
        AskYesNo(QStringLiteral("業務が異なりますが続けますか？"), MsgAnswer::No) != MsgAnswer::Yes)
        return std::nullopt;
    const QString workNo = entry.ImportDesign(m_tree, true);
    if (workNo.isEmpty())
        return std::nullopt;
    return TResult{workNo, false};
}

} // namespace zq
