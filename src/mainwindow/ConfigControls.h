#pragma once
// The pages and controls of the environment-settings dialog, declared once. Each control names
// the setting it edits by its own name (the naming rule below), so loading, storing, the
// settings file and the dialog's widgets all walk this one table and cannot drift apart.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <span>
#include <vector>

namespace zq {

class TOptionDesc;

enum class TConfigPageId : quint8 {
    Basic,
    Header,
    Calc1,
    Calc2,
    Calc3,
    Sansiki,
    Print1,
    Print2,
    Excel,
    SRKB,
    RENK,
    KPLN,
    GCST,
    ZCAL,
    DOKO,
    UISL,
    CalcName,
    Color1,
    Color2,
    System,
    HCover,
    NCover,
    Mokuji,
};

// A tab of the dialog. Tag 0 is always shown, a negative tag never, any other when the page
// mask given at set-up has one of its bits.
struct TConfigPage
{
    TConfigPageId Id;
    QString Name;    // "eTabBasic"
    QString Caption; // "処理設定"
    int Tag;
    int Columns; // columns the page's groups are laid out in
};

// Bits of the page mask.
enum TConfigPageMask : int {
    cpmBasic = 1,
    cpmCovers = 2,
    cpmInputSupport = 16,
    cpmHandover = 64,
    cpmSchedule = 256,
    cpmPublicCost = 512,
    cpmMaterial = 1024,
    cpmSurplusSoil = 2048,
    cpmTally = 4096,
};

std::span<const TConfigPage> ConfigPages();
const TConfigPage &ConfigPage(TConfigPageId id);
bool ConfigPageShown(const TConfigPage &page, int pageMask);

enum class TConfigKind : quint8 {
    Check,   // check box: a Boolean, or an integer stored 1 or 0 (any non-zero checks it)
    Combo,   // drop-down list; the state is the selected index, -1 for none
    Edit,    // one line of text
    Number,  // whole number with up-down buttons; the state is the text as typed
    Radio,   // radio buttons; the state is the index of the checked one, -1 for none
    Colour,  // a colour panel; the state is the colour shown (never -1)
    Palette, // one of the 40 palette entries
    Output,  // a cell of the print-output grid; the state is the index of its choice
};

enum TConfigFlag : quint32 {
    cfHidden = 1u << 0,             // in the form, loaded and stored, never shown
    cfBlankShowsDefault = 1u << 1,  // a text blank after trimming is shown as its default
    cfBlankStoresDefault = 1u << 2, // and stored as its default
    cfNoMatchFirst = 1u << 3,       // a stored value no item has selects the first item
    cfIgnoreCase = 1u << 4,         // items found without regard to letter case
    cfLoadUnchecked = 1u << 5,      // always loaded unchecked (so always stored false)
    cfChangeDesignOnly = 1u << 6,   // shown only while the open design is a change design
    cfReplaceSwitch = 1u << 7,      // check box turning a notation's replacement on
    cfReplaceText = 1u << 8,        // combo whose text is the replacement while switched on
    cfSameRow = 1u << 9,            // laid out beside the control before it
    cfRightAligned = 1u << 10,
    cfNoInputMethod = 1u << 11,
    cfReadOnlyText = 1u << 12,       // the number's text cannot be typed, only stepped
    cfFontColour = 1u << 13,         // a colour shown as the panel's font colour
    cfRate = 1u << 14,               // a soil-rate text: three decimals on leaving
    cfLevelText = 1u << 15,          // a number kept as text, made a number on every change
    cfYearMonth = 1u << 16,          // a year and month "YYYY/MM", checked on leaving
    cfBlankDefaultOnExit = 1u << 17, // a blank text becomes the default on leaving
    cfLinkInverse = 1u << 18,        // enabled while its Link box is unchecked
};

struct TConfigChoice
{
    QString Text;
    QVariant Value;
};

// A frame or heading of a page that groups controls. Headings, when given, head the columns of
// a group whose rows are laid out as a table.
struct TConfigGroup
{
    TConfigPageId Page;
    QString Name;    // the form's panel name, when rules need it ("PnlUISLKomk")
    QString Caption; // empty: no frame caption
    QStringList Headings;
    int Column = 0;
    bool Hidden = false;
};

struct TConfigControl
{
    QString Name; // the control's name in the form ("ChkBasicSktnAuto")
    TConfigPageId Page;
    TConfigKind Kind;
    int Group = -1;  // index into ConfigGroups()
    QString Caption; // as the form holds it: "$$" not yet expanded
    QList<TConfigChoice> Choices;
    int Min = 0;
    int Max = 0; // Number: upper bound; Edit: maximum length in characters, 0 for none
    QString Suffix;
    quint32 Flags = 0;
    QString Link;  // the check box that enables this control; a colour's shared panel
    QString Panel; // the widget a colour is shown in (two colours may share one)
    QString Note;  // a remark shown under the control
    quint32 (*BuiltInColour)(bool builtIn) = nullptr; // a colour's accessor
    const TOptionDesc *Option = nullptr;

    bool Has(TConfigFlag flag) const { return (Flags & flag) != 0; }
};

const std::vector<TConfigGroup> &ConfigGroups();
// Every control of every page, in page order.
const std::vector<TConfigControl> &ConfigControls();
const TConfigControl *FindConfigControl(QStringView name);
int ConfigControlIndex(QStringView name); // -1 when there is none

// The naming rule: a control edits the setting named by its name without the prefix (Chk, Cmb,
// Edt, Edit, Eud, Rdo, rdo, Pnl); a text that belongs to a check box carries "Buf" (at the end
// or before a closing number), and a heading row "_M<n>" stands for the number n. Names are
// compared without regard to case. BelongsToBox: the control is the text of a check box, whose
// "Buf" setting wins over one of its own name. Null when the name stands for no setting.
const TOptionDesc *ConfigSettingOf(QStringView controlName, bool belongsToBox = false);

// Shared choice lists.
QList<TConfigChoice> ConfigFontSizes();
QList<TConfigChoice> ConfigWorkLevels(); // "事業区分" 0 .. "一般計算書" 4
// The choices of the print-output grid; the third only for the tally table's rows.
QStringList ConfigOutputChoices();

} // namespace zq
