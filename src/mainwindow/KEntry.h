#pragma once
// The registration form's values and what its OK does (new design, properties, save as, import),
// without the window, so the checks, the date logic and the stores run and are tested headless.
#include "foundation/XMLTag.h"
#include "foundation/ZQTypes.h"
#include "mainwindow/DesignFileIO.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace zq {

class TDbZQ;
class TTblATW;
struct TRenClass;
class TSSlctRENTree;
class IDesignTreeView;
class TVstDisp;

enum class TKEntryAction { New = 2, Properties = 3, SaveAs = 6, Import = 12 };

// A check of OK that failed: the user's message and the control that gets the focus.
class EKEntryCheck : public EZQError
{
public:
    EKEntryCheck(const QString &message, QString focus)
        : EZQError(message)
        , m_focus(std::move(focus))
    {
    }
    const QString &Focus() const { return m_focus; }

private:
    QString m_focus;
};

// The longest text a field takes, in CP932 bytes (0: no limit known).
int KEntryByteLimit(const QString &control);
// Text cut to the field's limit at a whole character.
QString KEntryClip(const QString &control, const QString &text);
// The refusal of a text longer than the field holds, naming the field and its limit.
QString KEntryTooLongMessage(const QString &control);
// The message that refuses a date field whose text is no date.
QString KEntryNoDateMessage(const QString &control, const QString &text);

// Days of the period from start to end ("YYYY/MM/DD"): both days counted, negative (end - start
// - 1) when the start is later; empty when either is no date.
QString KEntryPeriodText(const QString &start, const QString &end);
// The period as typed, reduced to a positive whole number; empty for 0 or less.
QString KEntryPeriodInput(const QString &text);
// The end of a period of Days from Start ("YYYY/MM/DD"); empty for no start or Days <= 0.
QString KEntryEndDate(const QString &start, int days);
// A volume text as a plain decimal; empty stays empty.
QString KEntryVolumeText(const QString &text);
// The first day of the current month, "YYYY/MM/DD".
QString KEntryFirstOfMonth();
// The message of an import refused for the product that wrote the data; empty when accepted.
QString KEntryProductRefusal(int product, const QString &caption);

// A chosen business or construction class of the other system classes (derived tree).
struct TKEntryClass
{
    QString Code;
    QString Name;
    std::vector<TKEntryClass> Children;
};

// The chosen classes of a ranked class tree (rank not -1) in the same shape, siblings in
// ascending rank.
std::vector<TKEntryClass>
KEntryDerivedClasses(const std::vector<std::unique_ptr<TRenClass>> &group);

// The quotation-document fields of the track-work quotation mode.
struct TKEntryQuote
{
    QString KojiBangou, HakkouBi, AteSyaName, AteDaiName, KaisyaName, KaisyaJyusyo, DaiHyoYakuName,
        DaiHyoShimei, DairiName, DairiShimei;
    bool DairiPut = false;
};

// The texts of the controls (dates as the boxes show them, "YYYY/MM/DD").
struct TKEntryFields
{
    int SystemKubn = -1; // -1: no system class chosen
    QString JichitaiCode;
    QString KojiCode, KojiName, KojiTisaki;
    QString KojiKoki, KojiKokiSt, KojiKokiEnd1, KojiKokiEnd2;
    QString KojiYMD;
    QString KenCode, ChikuKenCode, ChikuCode;
    QString KojiHachu, KojiKeiyaku, KojiKosy, KojiVolume, KojiAttr, KojiTekiyo, KojiKasnName;
    TKEntryQuote Quote;
};

// The batch update of application date and construction district that follows a change of them,
// and the recalculation of the whole tree after it; the cost-calculation and recalculation
// windows implement it.
class IKEntryBatchUpdate
{
public:
    virtual ~IKEntryBatchUpdate() = default;
    virtual void ExecuteUpdate() = 0;
    virtual void RecalcAll() = 0;
};

// True while the recalculation after a batch update runs (the unit-price sheets read it).
bool KEntryBatchUpdating();
// Sets that flag for its lifetime.
class TBatchRecalcScope
{
public:
    TBatchRecalcScope();
    ~TBatchRecalcScope();
    TBatchRecalcScope(const TBatchRecalcScope &) = delete;
    TBatchRecalcScope &operator=(const TBatchRecalcScope &) = delete;
};

// The master sets the system-class list offers for a business category, in entry order, with
// the one of (LoadedClass, LoadedCode) added when not offered (so a design finds its own class).
struct TKEntrySystemClass
{
    QString Caption;
    int SystemKubn = -1;
    QString JichitaiCode;
};
std::vector<TKEntrySystemClass> KEntrySystemClasses(TDbZQ &db, int gyomuKubn, int loadedClass = -1,
                                                    const QString &loadedCode = QString());
// Whether the tree master holds business classes of the master set for the business category at
// the date ("YYYYMMDD").
bool KEntryMastersHoldClasses(TDbZQ &db, int gyomuKubn, const TKEntrySystemClass &c,
                              const QString &ymd);
// The entry a design starts with: the one named LastUsed when offered, else the first whose
// tree master holds business classes this month, else the first; -1 for an empty list.
int KEntryDefaultSystemClass(TDbZQ &db, int gyomuKubn,
                             const std::vector<TKEntrySystemClass> &classes,
                             const QString &lastUsed);
// What the class choice says when the chosen master set offers nothing.
QString KEntryNoClassesMessage(const QString &className);

// Shows the window a new design's tree is composed in ("処理中"); the window reports a failure
// itself and closes.
class IKEntryComposer
{
public:
    virtual ~IKEntryComposer() = default;
    virtual void ComposeWorks(TVstDisp &tree, const std::array<QStringList, 9> &codes) = 0;
    virtual void ComposeClasses(TVstDisp &tree, int gyomuKubn,
                                const std::vector<TKEntryClass> &incidental,
                                const std::vector<TKEntryClass> &main) = 0;
};

class TKEntry
{
public:
    TKEntry(TDbZQ &db, TKEntryAction action);

    TKEntryAction Action() const { return m_action; }
    TKEntryFields Fields;
    // Attribute values without a control, by column name.
    QHash<QString, QVariant> Copies;
    // The design's settings document (working copy of KOJISANSIKI).
    TXMLTag Settings;
    // The district row is shown (a cost-linked master set without the waterworks option).
    bool DistrictShown = false;
    bool QuotationMode = false;
    // The schedule option written into a new design's calendar block.
    int CalendarBase = 0;
    // Composition of a 201-group class: works 1 main, incidental, compensation, works 2 ...
    std::array<QStringList, 9> WorkCodes;
    std::array<QStringList, 9> WorkNames;
    // Composition of the other classes: the chosen main and incidental classes.
    std::vector<TKEntryClass> MainClasses;
    std::vector<TKEntryClass> SubClasses;

    // The system class as loaded: an import asks before it changes.
    int LoadedSystemKubn = -1;
    QString LoadedJichitaiCode;
    // The text of the chosen system class (kept as the user's default).
    QString SystemClassName;
    // The quotation company fields become the user's defaults.
    bool QuoteDefault = false;
    // Save as stores the work as a design under its code.
    bool Register = false;
    // The batch update runs after properties and save as even when date and district stayed.
    bool ForceUpdate = false;
    // One of the installation options that call for the batch update is on.
    bool BatchUpdateOption = false;
    IKEntryBatchUpdate *BatchUpdate = nullptr;
    // Without one the composition runs without a window.
    IKEntryComposer *Composer = nullptr;

    // The previous class choice of a new design (other system classes), reopened by the dialog.
    std::unique_ptr<TSSlctRENTree> MainTree;
    std::unique_ptr<TSSlctRENTree> SubTree;

    ~TKEntry();
    // The chosen classes of the two class trees become the composition.
    void TakeClassTrees(std::unique_ptr<TSSlctRENTree> main, std::unique_ptr<TSSlctRENTree> sub);
    // Forgets the composition (the class lists depend on the system class and the date).
    void ClearComposition();
    // The composition of the open work's tree: the business classes of each works and kind for
    // the 201 group, else the construction classes below the main and incidental business
    // classes.
    void LoadComposition();

    // Empty values for a new design or an import.
    void Clear();
    // The values of an attribute record (the open work's, or one read from a design file).
    void Load(TTblATW &record);

    int RevisionCount() const;
    // The end field the period works on: the second once the design was revised and it is set.
    QString &PeriodEnd();
    // Leaving a date field: the period from the dates.
    void RecomputePeriod();
    // Typing in the period field: the period normalised and the end moved.
    void SetPeriod(const QString &text);

    // OK's checks of a new design, properties or import (1 to 4, and the composition for a new
    // design); raises EKEntryCheck.
    void Check() const;
    // New design: registers the user's work, creates its tables and writes the attribute record,
    // then opens it in the tree. Anything failing part-way removes the work again. Empty when
    // the tables could not be created (the form stays open). In the main window's tree view the
    // chosen classes are composed; a composition that fails is reported and leaves the design
    // node alone.
    QString CreateDesign(IDesignTreeView &tree);
    // Properties: rewrites the open work's attribute record; true when the application date or
    // the district changed.
    bool UpdateDesign();
    // Save as: rewrites the attribute record with the update stamp of now; a new code or name
    // unties the work from its design file. The register variant also stores the work as the
    // design of its code, replacing a stored one only when the user agrees (else EKEntryCheck),
    // all in one transaction. True when the application date or the district changed.
    bool SaveAsDesign(IDesignTreeView *tree = nullptr);
    // After properties and save as: the batch update and recalculation when date or district
    // changed (or the caller forces it) and an installation option asks for it.
    void RunBatchUpdate(bool changed);
    // "DefSystemKubnName", "DefSekoKenCode" and, when asked, the quotation company fields.
    void SaveUserDefaults();
    // Company fields from the user's defaults.
    void LoadQuoteDefaults();
    // Import: the product check and (unless silent) the field checks, then a new work whose
    // attribute record comes from the values loaded from the file. Empty when not registered.
    QString ImportDesign(IDesignTreeView &tree, bool silent);

private:
    void CheckFields(bool composition) const;
    void CheckLengths() const;
    // Register variant: a design stored under the code is replaced only when the user agrees.
    void AskOverwrite();
    void Compose(TTblATW &buffer, bool fromCopies);
    void ComposeSettings(TXMLTag &doc, const QString &firstClass);
    // "%seki_key_nen" of a business class of the tree master at the design's date.
    QString SekiKeyNen(const QString &classCode) const;
    void ComposeTree(IDesignTreeView &tree);
    void WriteQuote(TXMLTag &doc) const;
    // Writes the editable fields into the record being edited; true when date or district changed.
    bool EditRecord(TTblATW &atw);
    // Checks, then edits the open work's attribute record and stores it in one transaction.
    void RewriteRecord(const std::function<void(TTblATW &)> &edit,
                       const std::function<void()> &inside = {});
    QString RegisterWork(IDesignTreeView &tree, TTblATW &buffer);
    QVariant Copy(const QString &name) const { return Copies.value(name); }

    TDbZQ &m_db;
    TKEntryAction m_action;
};

// The registration form's import action for the design-file reader: fills the form's values
// from the file's attribute record, checks the region and the business category, and registers
// the new work silently.
class TKEntryImportRegistrar : public IDesignImportRegistrar
{
public:
    TKEntryImportRegistrar(TDbZQ &db, IDesignTreeView &tree, bool askOtherBusiness);
    std::optional<TResult> RegisterImportedDesign(TTblATW &fileRecord,
                                                  const QString &designFile) override;

private:
    TDbZQ &m_db;
    IDesignTreeView &m_tree;
    bool m_askOtherBusiness;
};

} // namespace zq
