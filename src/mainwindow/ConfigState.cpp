/*
 * Holds the values behind the environment-settings controls, separate from any widget, with one
 * slot per entry of the ConfigControls table and matched to it by index. Load turns the options of
 * a settings record into slot values, and Store turns them back. In between, edits write slots and
 * end in Changed, which recomputes the enabled and visible flags and then tells the observer; a
 * single cell set in the report-name grid is the exception and notifies nobody. Validate is a
 * separate step that Store does not run, so a caller wanting checked values must call it first.
 * The report names go to and from the shared sheet-kind table, not the record.
 */
#include "mainwindow/ConfigState.h"

#include "foundation/Cp932.h"
#include "foundation/DateUtil.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/MessageService.h"
#include "foundation/SheetKinds.h"
#include "foundation/ZQRegistry.h"
#include "sheetgrid/Book.h"

namespace zq {

namespace {

using K = TConfigKind;

const QString kResetQuestion = QStringLiteral("色設定を初期値に戻します。\r\nよろしいですか？");

QString Numbered(const char *base, int k)
{
    // Numbered("CmbBasicSumAStyle_", 1) gives "CmbBasicSumAStyle_1".
    return QLatin1StringView(base) + QString::number(k);
}

QString Heading(const char *base, int k)
{
    // Heading("CmbMTC_Kosyu", 3) gives "CmbMTC_Kosyu_M3". The result must name a control in the
    // table, since looking up an unknown name raises.
    return QLatin1StringView(base) + QStringLiteral("_M") + QString::number(k);
}

bool IsText(const QVariant &v)
{
    return v.typeId() == QMetaType::QString;
}

// The item holding Value; -1 when none does.
int FindChoice(const QList<TConfigChoice> &choices, const QVariant &value, bool ignoreCase)
{
    // The first match wins. As soon as one side is text both are compared as strings; otherwise
    // both are compared as integers, so a bool, an int and a long long of equal value match.
    for (qsizetype i = 0; i < choices.size(); ++i) {
        const QVariant &item = choices[i].Value;
        const bool same =
            IsText(item) || IsText(value)
                ? item.toString().compare(value.toString(),
                                          ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0
                : item.toLongLong() == value.toLongLong();
        if (same)
            return int(i);
    }
    return -1;
}

QVariant DefaultOf(const TOptionDesc &option)
{
    // The default can depend on the city, which is taken from the settings in force and not from
    // the record being loaded or stored.
    return BuiltInDefault(option, GlobalSettings, {GlobalSettings.CityCode});
}

bool IsBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

const TColorPalette &BuiltInPalette()
{
    // A default-constructed palette serves as the source of the built-in colours. It is built
    // once, on first use, and must stay unmodified.
    static const TColorPalette palette;
    return palette;
}

bool IsWorkLevelCombo(const TConfigControl &c)
{
    return c.Name.startsWith(u"CmbMTC_Kosyu_M");
}

int WorkLevelHeading(const TConfigControl &c)
{
    // The heading is the last character of the name, so "CmbMTC_Kosyu_M3" gives 3. This works for
    // single-digit headings only.
    return c.Name.back().digitValue();
}

QString FullWidthDigits(int n)
{
    QString out = QString::number(n);
    for (QChar &ch : out)
        ch = QChar(char16_t(ch.unicode() - u'0' + u'０'));
    return out;
}

// Three decimals, rounded half up; a text that is no number reads as 0.
QString NormaliseRate(const QString &text, const QString &defaultText)
{
    // A blank text gives the default, and so does a conversion or rounding that raises, so the
    // caller gets a text to show in either case.
    if (IsBlank(text))
        return defaultText;
    try {
        return FormatRoundValue(1, 3, kFmtAlign, StrToFloatSafe(text), QStringLiteral("#0"), 3);
    } catch (const std::exception &) {
        return defaultText;
    }
}

} // namespace

TConfigState::TConfigState()
{
    // Each slot gets a value of the type its kind is read with later; -1 means no selection. The
    // slots must be filled before ApplyRules, which reads them. It is called directly instead of
    // through Changed, so construction sends no notification.
    const std::vector<TConfigControl> &controls = ConfigControls();
    m_slots.resize(controls.size());
    for (size_t i = 0; i < controls.size(); ++i) {
        const TConfigControl &c = controls[i];
        Slot &s = m_slots[i];
        switch (c.Kind) {
        case K::Check:
            s.Value = false;
            break;
        case K::Combo:
        case K::Radio:
        case K::Output:
            s.Value = -1;
            break;
        case K::Edit:
        case K::Number:
            s.Value = QString();
            break;
        case K::Colour:
        case K::Palette:
            s.Value = BuiltInColour(c.Name);
            break;
        }
    }
    LoadNames();
    ApplyRules();
}

int TConfigState::Require(QStringView name) const
{
    // The name lookups go through this check, so a misspelt control name raises at once instead of
    // reading or writing a neighbouring slot.
    const int i = ConfigControlIndex(name);
    if (i < 0)
        throw EZQError(QStringLiteral("設定項目がありません。[%1]").arg(name));
    return i;
}

// ---------------------------------------------------------------- loading and storing

void TConfigState::Load(const TZQRegistry &record)
{
    // Controls load in table order, which matters where one control sets others: a work-level
    // combo resets the headings below it, and a replacement-text combo sets its linked switch. The
    // observer hears of the whole load once, at the end.
    const std::vector<TConfigControl> &controls = ConfigControls();
    for (size_t i = 0; i < controls.size(); ++i)
        LoadControl(controls[i], m_slots[i], record);
    LoadNames();
    Changed();
}

// Fills one slot and does not apply the rules or notify; callers finish with Changed.
void TConfigState::LoadControl(const TConfigControl &c, Slot &s, const TZQRegistry &record)
{
    // A replace switch has no value of its own in the record. The combo linked to it sets it below
    // from whether the stored text is empty, so it must not be loaded here.
    if (!c.Option || c.Has(cfReplaceSwitch))
        return;
    const QVariant v = c.Option->Get(record);
    switch (c.Kind) {
    case K::Check:
        // A box flagged cfLoadUnchecked starts unchecked whatever the record holds.
        s.Value = !c.Has(cfLoadUnchecked) && v.toLongLong() != 0;
        break;
    case K::Combo:
        // One text option feeds two controls: a non-empty text turns the linked switch on and is
        // looked up in the list. An empty or unlisted text shows the first item, so the combo is
        // never left without a selection.
        if (c.Has(cfReplaceText)) {
            const QString text = v.toString();
            At(c.Link).Value = !text.isEmpty();
            const int found =
                text.isEmpty() ? -1 : FindChoice(c.Choices, text, c.Has(cfIgnoreCase));
            s.Value = found < 0 ? 0 : found;
            break;
        }
        if (IsWorkLevelCombo(c) && WorkLevelHeading(c) == 1)
            s.Choices.reset();
        {
            // For headings 2 to 5 this searches the list already narrowed by the heading above. A
            // stored level that does not come after the one above is therefore not found.
            const int found = FindChoice(Choices(c.Name), v, c.Has(cfIgnoreCase));
            s.Value = found < 0 && c.Has(cfNoMatchFirst) ? 0 : found;
        }
        // Rebuilds the lists of all lower headings and preselects their first items. Headings must
        // therefore load from 1 upwards: loading heading 2 after heading 3 would overwrite what
        // heading 3 had just loaded.
        if (IsWorkLevelCombo(c))
            ChainWorkLevels(WorkLevelHeading(c));
        break;
    case K::Edit:
        if (c.Has(cfLevelText))
            s.Value = QString::number(v.toInt());
        else if (c.Has(cfBlankShowsDefault) && IsBlank(v.toString()))
            s.Value = DefaultOf(*c.Option).toString();
        else
            s.Value = v.toString();
        break;
    case K::Number:
        s.Value = QString::number(v.toInt());
        break;
    case K::Radio: {
        const int found = FindChoice(c.Choices, v, false);
        s.Value = found < 0 ? c.Min : found; // Min: the button of any other value
        break;
    }
    case K::Colour:
    case K::Palette:
        // A stored -1 means "the built-in colour" and is replaced by the actual colour for
        // display. StoreControl does the reverse.
        s.Value = v.toInt() == -1 ? BuiltInColour(c.Name) : v.toInt();
        break;
    case K::Output:
        s.Value = v.toInt();
        break;
    }
}

// Leaves the state unchanged, but writes the sheet-kind table as well as the record. Disabled and
// hidden controls are stored like the others.
void TConfigState::Store(TZQRegistry &record) const
{
    const std::vector<TConfigControl> &controls = ConfigControls();
    for (size_t i = 0; i < controls.size(); ++i)
        StoreControl(controls[i], m_slots[i], record);
    StoreNames();
}

void TConfigState::StoreControl(const TConfigControl &c, const Slot &s, TZQRegistry &record) const
{
    // The switch's state is already part of its combo's option, which is stored as an empty text
    // when the switch is off.
    if (!c.Option || c.Has(cfReplaceSwitch))
        return;
    const TOptionDesc &o = *c.Option;
    switch (c.Kind) {
    case K::Check:
        // Keeps the value's type in line with the option: a real bool for Bool options, 1 or 0 for
        // the others.
        if (o.Type == OptionType::Bool)
            o.Set(record, s.Value.toBool());
        else
            o.Set(record, s.Value.toBool() ? 1 : 0);
        break;
    // The index counts within the list currently offered, which may be a narrowed one, so the
    // item's value is stored and not its index. On the two cover pages and the contents page, no
    // selection is stored as -1.
    case K::Combo: {
        const int index = s.Value.toInt();
        const QList<TConfigChoice> &choices = Choices(c.Name);
        const bool selected = index >= 0 && index < choices.size();
        if (c.Has(cfReplaceText))
            o.Set(record, Checked(c.Link) && selected ? choices[index].Text : QString());
        else if (selected)
            o.Set(record, choices[index].Value);
        else if (c.Page == TConfigPageId::HCover || c.Page == TConfigPageId::NCover ||
                 c.Page == TConfigPageId::Mokuji)
            o.Set(record, -1);
        // any other list without a selection keeps the value it had
        break;
    }
    case K::Edit: {
        const QString text = s.Value.toString();
        if (c.Has(cfLevelText))
            o.Set(record, StrToIntSafe(text));
        else if (c.Has(cfBlankStoresDefault) && IsBlank(text))
            o.Set(record, DefaultOf(o));
        else
            o.Set(record, text);
        break;
    }
    case K::Number:
        // Clamped here as well as in Leave, because SetText keeps a number as typed and the user
        // may not have left the field yet.
        o.Set(record, qBound(c.Min, int(StrToIntSafe(s.Value.toString())), c.Max));
        break;
    case K::Radio: {
        const int index = s.Value.toInt();
        // An index outside the list stores the first button's value, so the list must not be
        // empty.
        o.Set(record, c.Choices[index >= 0 && index < c.Choices.size() ? index : 0].Value);
        break;
    }
    case K::Colour:
    case K::Palette: {
        const qint32 colour = s.Value.toInt();
        // A colour equal to the built-in one is stored as -1, so the option keeps following the
        // built-in colour. Choosing that same colour by hand cannot be told apart from a reset.
        o.Set(record, colour == BuiltInColour(c.Name) ? -1 : colour);
        break;
    }
    case K::Output: {
        const int index = s.Value.toInt();
        o.Set(record, index >= 0 && index < ConfigOutputChoices().size() ? index : -1);
        break;
    }
    }
}

void TConfigState::LoadDefault(const TConfigControl &c)
{
    // The default goes through a scratch record so that LoadControl applies the same conversions
    // as for a real one, such as -1 to the built-in colour or a text to a list index. The control
    // must have an Option.
    TZQRegistry defaults;
    c.Option->Set(defaults, DefaultOf(*c.Option));
    LoadControl(c, m_slots[size_t(Require(c.Name))], defaults);
}

// ---------------------------------------------------------------- reading the controls

bool TConfigState::Checked(QStringView name) const
{
    return At(name).Value.toBool();
}

int TConfigState::Index(QStringView name) const
{
    return At(name).Value.toInt();
}

QVariant TConfigState::Selected(QStringView name) const
{
    // Without a selection the result is an invalid QVariant, whose toInt() is 0. Callers for which
    // 0 is a real value must test isValid() first.
    const int index = Index(name);
    const QList<TConfigChoice> &choices = Choices(name);
    return index >= 0 && index < choices.size() ? choices[index].Value : QVariant();
}

QString TConfigState::Text(QStringView name) const
{
    // Lists, radio buttons and outputs give the text of the selected item, or an empty string
    // without one; the other kinds give the slot's value as a string.
    const TConfigControl &c = ConfigControls()[size_t(Require(name))];
    if (c.Kind == K::Combo || c.Kind == K::Radio) {
        const int index = Index(name);
        const QList<TConfigChoice> &choices = Choices(name);
        return index >= 0 && index < choices.size() ? choices[index].Text : QString();
    }
    if (c.Kind == K::Output) {
        const int index = Index(name);
        const QStringList texts = ConfigOutputChoices();
        return index >= 0 && index < texts.size() ? texts[index] : QString();
    }
    return At(name).Value.toString();
}

qint32 TConfigState::Colour(QStringView name) const
{
    return At(name).Value.toInt();
}

const QList<TConfigChoice> &TConfigState::Choices(QStringView name) const
{
    // A list held in the slot takes precedence over the table's, even when it is empty. The
    // reference may point into the slot, so do not keep it across a load or an edit that rebuilds
    // the work levels.
    const int i = Require(name);
    const Slot &s = m_slots[size_t(i)];
    return s.Choices ? *s.Choices : ConfigControls()[size_t(i)].Choices;
}

bool TConfigState::Enabled(QStringView name) const
{
    return At(name).Enabled;
}

bool TConfigState::Visible(QStringView name) const
{
    return At(name).Visible;
}

qint32 TConfigState::BuiltInColour(QStringView name) const
{
    const TConfigControl &c = ConfigControls()[size_t(Require(name))];
    // Palette entries are found by the index of their option, other colours through the control's
    // own function. A control with neither gives 0.
    if (c.Kind == K::Palette)
        return BuiltInPalette().GetColor(c.Option->Index);
    return c.BuiltInColour ? qint32(c.BuiltInColour(true)) : 0;
}

// ---------------------------------------------------------------- edits and their handlers

void TConfigState::SetChecked(QStringView name, bool checked)
{
    At(name).Value = checked;
    // Checking this box selects the combo item whose value is 2, and SetIndex unchecks the box
    // when another item is chosen, so edits keep the two in step. Both write the slots directly,
    // which avoids setters calling each other and gives a single notification.
    if (checked && name == u"ChkBasicSumStyle_6") {
        const QString combo = QStringLiteral("CmbBasicSumStyle_08000");
        At(combo).Value = FindChoice(Choices(combo), 2, false);
    }
    // The two print forms exclude each other, but both may be off.
    if (checked && name == u"ChkUISLFormQOB")
        At(u"ChkUISLFormGYO").Value = false;
    if (checked && name == u"ChkUISLFormGYO")
        At(u"ChkUISLFormQOB").Value = false;
    Changed();
}

void TConfigState::SetIndex(QStringView name, int index)
{
    At(name).Value = index;
    if (name == u"CmbBasicSumStyle_08000" && Selected(name) != QVariant(2))
        At(u"ChkBasicSumStyle_6").Value = false;
    const TConfigControl &c = ConfigControls()[size_t(Require(name))];
    if (IsWorkLevelCombo(c))
        ChainWorkLevels(WorkLevelHeading(c));
    Changed();
}

void TConfigState::SetText(QStringView name, const QString &text)
{
    const TConfigControl &c = ConfigControls()[size_t(Require(name))];
    // Level texts are turned into a number on each edit. An empty text is kept so that the field
    // can be cleared before a new number is typed.
    if (c.Has(cfLevelText) && !text.isEmpty())
        At(name).Value = QString::number(StrToIntSafe(text));
    else
        At(name).Value = text;
    Changed();
}

void TConfigState::SetColour(QStringView name, qint32 colour)
{
    At(name).Value = colour;
    Changed();
}

bool TConfigState::Leave(QStringView name)
{
    // Tidies a field when the user leaves it; the first branch that fits decides. Only a year and
    // month that cannot be read returns false, with a warning and the text left as typed. A field
    // with no rule for its content returns true without a notification.
    const TConfigControl &c = ConfigControls()[size_t(Require(name))];
    Slot &s = At(name);
    const QString text = s.Value.toString();
    if (c.Kind == K::Number) {
        s.Value = QString::number(qBound(c.Min, int(StrToIntSafe(text)), c.Max));
    } else if (c.Has(cfRate)) {
        s.Value = NormaliseRate(text, DefaultOf(*c.Option).toString());
    } else if (c.Has(cfBlankDefaultOnExit) && IsBlank(text)) {
        s.Value = DefaultOf(*c.Option).toString();
    } else if (c.Has(cfLevelText) && !text.isEmpty()) {
        s.Value = QString::number(StrToIntSafe(text));
    } else if (c.Has(cfYearMonth)) {
        try {
            s.Value = FormatDateText(text, QStringLiteral("YYYY/MM"), QString());
        } catch (const std::exception &) {
            ShowWarning(QStringLiteral("表紙 - 正しい年月を入力してください。"));
            return false;
        }
    } else {
        return true;
    }
    Changed();
    return true;
}

bool TConfigState::ResetColour(QStringView name)
{
    if (AskYesNo(kResetQuestion, MsgAnswer::No) != MsgAnswer::Yes)
        return false;
    SetColour(name, BuiltInColour(name));
    return true;
}

bool TConfigState::ResetPalette()
{
    if (AskYesNo(kResetQuestion, MsgAnswer::No) != MsgAnswer::Yes)
        return false;
    // Only palette entries are reset; single colours have ResetColour. The slots are written
    // directly so that the observer is told once and not per colour.
    for (const TConfigControl &c : ConfigControls())
        if (c.Kind == K::Palette)
            At(c.Name).Value = BuiltInColour(c.Name);
    Changed();
    return true;
}

bool TConfigState::ResetGroup(QStringView panel)
{
    const std::vector<TConfigGroup> &groups = ConfigGroups();
    int group = -1;
    for (size_t g = 0; g < groups.size(); ++g)
        if (groups[g].Name == panel)
            group = int(g);
    // An unknown panel name is refused before the user is asked anything.
    if (group < 0)
        return false;
    const QString question =
        QStringLiteral("%1設定を初期値に戻します。\r\nよろしいですか？").arg(groups[group].Caption);
    if (AskYesNo(question, MsgAnswer::No) != MsgAnswer::Yes)
        return false;
    // LoadDefault does not notify, so the whole group changes first and the rules run once
    // afterwards.
    for (const TConfigControl &c : ConfigControls())
        if (c.Group == group)
            LoadDefault(c);
    Changed();
    return true;
}

void TConfigState::SetChangeDesign(bool on)
{
    // Only affects whether the change-design controls are shown. Their values are kept while
    // hidden and are still stored.
    m_changeDesign = on;
    Changed();
}

// The combo of each heading below FromHeading offers the work levels after the one chosen above
// it, the first of them selected; none when nothing is chosen above.
void TConfigState::ChainWorkLevels(int fromHeading)
{
    // Works downwards because each heading reads the selection just made above it. With levels
    // valued 0 to 4 and 1 chosen in heading 1, heading 2 offers 2 to 4 and selects 2, heading 3
    // selects 3, heading 4 selects 4, and heading 5 has an empty list and index -1.
    for (int i = fromHeading + 1; i <= 5; ++i) {
        const QVariant above = Selected(Heading("CmbMTC_Kosyu", i - 1));
        QList<TConfigChoice> offered;
        if (above.isValid())
            for (const TConfigChoice &level : ConfigWorkLevels())
                if (level.Value.toInt() > above.toInt())
                    offered.push_back(level);
        Slot &s = At(Heading("CmbMTC_Kosyu", i));
        // The index must be set before the list is moved away. An empty list is stored too;
        // without it Choices would fall back to the full list of the table.
        s.Value = offered.isEmpty() ? -1 : 0;
        s.Choices = std::move(offered);
    }
}

void TConfigState::Changed()
{
    // The rules run first so that the observer sees flags that match the values. It is called
    // synchronously, so a setter used inside the observer comes back through here.
    ApplyRules();
    if (m_observer)
        m_observer->ConfigStateChanged();
}

void TConfigState::ApplyRules()
{
    // Flags are recomputed from scratch on every call, so nothing lingers from an earlier state.
    // The loop sets the general rule for each control and the blocks after it override single
    // controls; they must stay after the loop or it would undo them.
    const std::vector<TConfigControl> &controls = ConfigControls();
    const std::vector<TConfigGroup> &groups = ConfigGroups();
    const bool printFormChosen = Checked(u"ChkUISLFormQOB") || Checked(u"ChkUISLFormGYO");
    for (size_t i = 0; i < controls.size(); ++i) {
        const TConfigControl &c = controls[i];
        Slot &s = m_slots[i];
        s.Visible = !c.Has(cfHidden) && (!c.Has(cfChangeDesignOnly) || m_changeDesign);
        s.Enabled = true;
        // A linked control follows its box, or the opposite of it with cfLinkInverse. For a colour
        // the link does not control whether it is enabled.
        if (!c.Link.isEmpty() && c.Kind != K::Colour)
            s.Enabled = Checked(c.Link) != c.Has(cfLinkInverse);
        if (printFormChosen && c.Group >= 0 && groups[size_t(c.Group)].Name == u"PnlUISLKomk")
            s.Enabled = false;
    }
    // The contract-quantity edition has no A4 original-design summary.
    if (Checked(u"ChkBasicSumStyle_6")) {
        // The value is cleared as well as the control disabled, because Store also writes disabled
        // controls. Unchecking the other box later does not bring the tick back.
        At(u"ChkBasicSumMStyleA4").Value = false;
        At(u"ChkBasicSumMStyleA4").Enabled = false;
    }
    // Suffixes 0 and 1 name two parallel sets of controls. The line and code boxes need the style
    // whose value is 1; the level-6 box and name also need the first radio button. With that style
    // and the second button, only the first two are enabled.
    for (int g = 0; g < 2; ++g) {
        const bool horizontal = Selected(Numbered("CmbBasicSumAStyle_", g)) == QVariant(1);
        const bool calcUnit = Index(Numbered("RdoBasicSumADspMSSK_", g)) == 0;
        At(Numbered("ChkBasicSumA2Line_", g)).Enabled = horizontal;
        At(Numbered("ChkBasicSumADspCode_", g)).Enabled = horizontal;
        At(Numbered("ChkBasicSumADspLvl6_", g)).Enabled = horizontal && calcUnit;
        At(Numbered("EdtBasicSumALvl6Name_", g)).Enabled = horizontal && calcUnit;
    }
    // An inner cover's heading either follows the paragraph number or has a place of its own.
    const bool linked = Checked(u"ChkCov_NMdLinkND");
    At(u"EudCov_NMdLinkSpc").Enabled = linked;
    for (const char16_t *part :
         {u"EudCov_NMdYoko", u"EudCov_NMdTate", u"CmbCov_NMdPositionYoko",
          u"CmbCov_NMdPositionTate", u"CmbCov_NMdFontSize", u"ChkCov_NMdFontType_Bold",
          u"ChkCov_NMdFontType_Italic", u"ChkCov_NMdFontType_Line"})
        At(part).Enabled = !linked;
}

// ---------------------------------------------------------------- checks before storing

std::optional<TConfigProblem> TConfigState::Validate() const
{
    // The first failure ends the check and is returned with the name of its control. Nothing is
    // changed, and disabled or hidden controls are checked like the others.
    const auto problem = [](const char16_t *message, const QString &control) {
        return std::optional<TConfigProblem>(TConfigProblem{QString::fromUtf16(message), control});
    };
    for (const char *g : {"Gyo", "Sek", "Dai", "Dte", "Hat", "Cop", "NDi", "NMd"}) {
        const QString size = QStringLiteral("CmbCov_%1FontSize").arg(QLatin1StringView(g));
        if (Index(size) < 0)
            return problem(u"表紙 - フォントサイズを設定して下さい。", size);
    }
    if (IsBlank(Text(u"EdtMTC_HeadTitle")))
        return problem(u"目次 - 表題の名称を設定して下さい。", QStringLiteral("EdtMTC_HeadTitle"));
    if (Index(u"CmbMTC_HeadFontSize") < 0)
        return problem(u"目次 - 表題のフォントサイズを設定して下さい。",
                       QStringLiteral("CmbMTC_HeadFontSize"));
    // The range check must come before the loops below, which build control names from 1 to this
    // number. With an outline of 3, only headings _M1 to _M3 are checked.
    const int outline = StrToIntSafe(Text(u"EudMTC_OutLine"));
    if (outline < 1 || outline > 5)
        return problem(u"目次 - アウトラインレベルを設定して下さい。",
                       QStringLiteral("EudMTC_OutLine"));
    for (int k = 1; k <= outline; ++k)
        if (IsBlank(Text(Heading("EditMTC_MokujiLvl", k))))
            return problem(u"目次 - 目次レベルを設定して下さい。", Heading("EditMTC_MokujiLvl", k));
    if (Index(u"CmbMTC_DanrakuNoKind") < 0)
        return problem(u"目次 - 段落番号の番号の種類を設定して下さい。",
                       QStringLiteral("CmbMTC_DanrakuNoKind"));
    for (int k = 1; k <= outline; ++k)
        if (Index(Heading("CmbMTC_DanrakuModify", k)) < 0)
            return problem(u"目次 - 段落番号の番号の修飾を設定して下さい。",
                           Heading("CmbMTC_DanrakuModify", k));
    for (int k = 1; k <= outline; ++k)
        if (Index(Heading("CmbMTC_DanrakuSttNo", k)) < 0)
            return problem(u"目次 - 段落番号の開始番号を設定して下さい。",
                           Heading("CmbMTC_DanrakuSttNo", k));
    if (Index(u"CmbMTC_TabReader") < 0)
        return problem(u"目次 - タブリーダの選択を設定して下さい。",
                       QStringLiteral("CmbMTC_TabReader"));
    // A heading can lack a level because those above used them up: if heading 2 holds the last
    // level, heading 3 has nothing to offer, and an outline of 3 fails here.
    for (int k = 1; k <= outline; ++k)
        if (Index(Heading("CmbMTC_Kosyu", k)) < 0)
            return problem(u"目次 - 見出しと工種の関連を設定して下さい。",
                           Heading("CmbMTC_Kosyu", k));
    return std::nullopt;
}

// ---------------------------------------------------------------- the print image

QString TocNumberText(int kind, int n)
{
    // The kana sequences are written out because their order is not that of the character codes,
    // unlike the ranges handled by the lambda below.
    static const QString katakana =
        QStringLiteral("アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユ"
                       "ヨラリルレロワヲン");
    static const QString iroha = QStringLiteral("イロハニホヘトチリヌルヲワカヨタレソツネナラムウヰ"
                                                "ノオクヤマケフコエテアサキユメミシヱヒモセス");
    // Relies on consecutive character codes: 3 counted from ① gives ③. A number outside the range
    // gives an empty string, as 11 does for the ten Roman numerals.
    const auto from = [n](char16_t first, int count) {
        return n >= 1 && n <= count ? QString(QChar(char16_t(first + n - 1))) : QString();
    };
    switch (kind) {
    case 1:
        return n >= 0 ? FullWidthDigits(n) : QString();
    case 2:
        return from(u'①', 20);
    case 3:
        return from(u'Ⅰ', 10);
    case 4:
        return from(u'ⅰ', 10);
    case 5:
        return from(u'Ａ', 26);
    case 6:
        return n >= 1 && n <= katakana.size() ? katakana.mid(n - 1, 1) : QString();
    case 7:
        return n >= 1 && n <= iroha.size() ? iroha.mid(n - 1, 1) : QString();
    default:
        return QString();
    }
}

QVariantList TConfigState::Values() const
{
    // A flat snapshot: slot values in table order, then name and use flag of each grid row.
    // Enabled and visible flags are left out, and deleting a row shortens the list.
    QVariantList values;
    for (const Slot &s : m_slots)
        values << s.Value;
    for (const TConfigNameRow &r : m_names)
        values << r.Name << r.Use;
    return values;
}

QStringList TConfigState::TocPreview() const
{
    // The outline is clamped instead of refused because the preview may be drawn while the field
    // holds an invalid number. Lines are then drawn down to the deepest heading within it that has
    // a level.
    const int outline = qBound(1, int(StrToIntSafe(Text(u"EudMTC_OutLine"))), 5);
    int deepest = 0;
    for (int k = 1; k <= outline; ++k)
        if (Index(Heading("CmbMTC_Kosyu", k)) >= 0)
            deepest = k;
    const int kind = Selected(u"CmbMTC_DanrakuNoKind").toInt();
    const auto start = [&](int j) {
        return TocNumberText(kind, Selected(Heading("CmbMTC_DanrakuSttNo", j)).toInt());
    };
    const auto paragraphNumber = [&](int k) -> QString {
        if (kind == 8)
            return QString();
        const QString blank = QStringLiteral("　");
        const char16_t *units[] = {u"章　", u"節　", u"項　"};
        QString s;
        switch (Selected(Heading("CmbMTC_DanrakuModify", k)).toInt()) {
        case 1:
            s = start(k);
            return s.isEmpty() ? s : s + blank;
        case 2:
            for (int j = 1; j <= k; ++j)
                s += start(j) + u"．";
            return s;
        case 3:
            for (int j = 1; j <= k; ++j)
                s += (j > 1 ? QStringLiteral("－") : QString()) + start(j);
            return s.isEmpty() ? s : s + blank;
        case 4:
            return QString(start(k) + (k <= 3 ? QString::fromUtf16(units[k - 1]) : QString()));
        case 5:
            return k <= 3 ? QString(u"第" + start(k) + QString::fromUtf16(units[k - 1])) : start(k);
        default:
            return QString();
        }
    };
    static const char16_t *const coverBoxes[] = {u"ChkMTC_PrintHCvr_LvlI", u"ChkMTC_PrintHCvr_LvlJ",
                                                 u"ChkMTC_PrintHCvr_LvlK", u"ChkMTC_PrintHCvr_LvlL",
                                                 u"ChkMTC_PrintHCvr_CGG"};
    static const char16_t leaders[] = {u'　', u'　', u'・', u'－', u'―'};
    // Values 1 to 4 pick the leader; anything else uses entry 0, a full-width blank.
    const int leaderIndex = Selected(u"CmbMTC_TabReader").toInt();
    const QChar leader(leaders[leaderIndex >= 1 && leaderIndex <= 4 ? leaderIndex : 0]);
    QStringList lines;
    for (int k = 1; k <= deepest; ++k) {
        // The indent is the entered level less one, in full-width blanks: level 3 gives two. Zero
        // or a negative level gives none.
        QString line(qMax(0, int(StrToIntSafe(Text(Heading("EditMTC_MokujiLvl", k)))) - 1),
                     QChar(u'　'));
        // Validity is tested first because a missing selection would read as level 0 and pick up
        // the first box. The range test keeps the index within the five boxes; the number is
        // printed only when the level's box is checked.
        const QVariant level = Selected(Heading("CmbMTC_Kosyu", k));
        if (level.isValid() && level.toInt() >= 0 && level.toInt() <= 4 &&
            Checked(coverBoxes[level.toInt()]))
            line += paragraphNumber(k);
        line += u"見出し" + FullWidthDigits(k);
        if (Checked(u"ChkMTC_PageNoPut")) {
            // The text is filled to 80 columns, where a full-width character takes two. "１．見出し１"
            // takes 12, leaving 68, so 34 leaders follow. An odd remainder such as 67 gets one
            // space first, then 33 leaders.
            qsizetype missing = 80 - Cp932Length(line);
            if (missing > 0) {
                if (missing % 2 != 0) {
                    line += u' ';
                    --missing;
                }
                line += QString(missing / 2, leader);
            }
            // The heading's own number serves as a sample page number, set in three columns: 2
            // becomes "  2" or "2  ".
            const QString page = QString::number(k);
            line += u' ' + (Checked(u"ChkMTC_PageNoRight") ? page.rightJustified(3, u' ')
                                                           : page.leftJustified(3, u' '));
        }
        lines << line;
    }
    return lines;
}

// ---------------------------------------------------------------- the report-name grid

void TConfigState::LoadNames()
{
    // Rows keep pointers into the sheet-kind table, so its entries must not move while this state
    // exists.
    m_names.clear();
    int lastGroup = -1;
    for (TSheetKind &kind : SheetKindTable()) {
        const int code = kind.Code;
        // Kinds that get no row in the grid. Of the tally sheets only skQuantityTally is kept.
        const bool left =
            code == skGeneralCalcE || code == skGeneralRecord || code == skFreeForm ||
            code == skHaulVolume || (code >= skHeightRatioArea && code <= skLotFinishArea) ||
            IsCoverSheetKind(code) || (IsTallySheetKind(code) && code != skQuantityTally);
        if (left)
            continue;
        const int group = SheetKindGroup(code);
        // The last member marks the first row of a group. It compares with the last kind that got
        // a row, so skipped kinds do not break up a group.
        m_names.push_back({&kind, kind.UserName,
                           kind.UserNameFlag ? QStringLiteral("1") : QString(),
                           m_names.empty() || group != lastGroup});
        lastGroup = group;
    }
}

void TConfigState::StoreNames() const
{
    // Writes through the row pointers into the shared table, although the method is const. Kinds
    // whose rows were deleted are not touched, so they keep their entries there.
    for (const TConfigNameRow &row : m_names) {
        row.Kind->UserName = row.Name;
        row.Kind->UserNameFlag = StrToIntSafe(row.Use) == 1;
    }
}

void TConfigState::SetNameCell(int row, int column, const QString &text)
{
    // Rows outside the grid, and columns other than 1 and 2, are ignored, so a paste may run over
    // the edge. Names are cut to 40 characters. Callers must call Changed themselves.
    if (row < 0 || row >= int(m_names.size()))
        return;
    if (column == 1)
        m_names[size_t(row)].Name = text.left(40);
    else if (column == 2)
        m_names[size_t(row)].Use = text;
}

bool TConfigState::DeleteNameRows(int first, int last)
{
    // Both ends are inclusive and cut to the grid, so -1 to 2 deletes rows 0 to 2. The user is
    // asked only if some row remains in the range.
    first = qMax(first, 0);
    last = qMin(last, int(m_names.size()) - 1);
    if (first > last)
        return false;
    if (AskYesNo(QStringLiteral("%1を削除してもよろしいですか？").arg(QStringLiteral("行")),
                 MsgAnswer::No) != MsgAnswer::Yes)
        return false;
    m_names.erase(m_names.begin() + first, m_names.begin() + last + 1);
    Changed();
    return true;
}

QString TConfigState::CopyNames(int firstRow, int lastRow, int firstColumn, int lastColumn) const
{
    QStringList lines;
    // Cells are joined by tabs and rows by line feeds, the layout PasteNames reads back. Column 0,
    // the fixed sheet name, can be copied too.
    for (int r = qMax(firstRow, 0); r <= lastRow && r < int(m_names.size()); ++r) {
        const TConfigNameRow &row = m_names[size_t(r)];
        const QString cells[] = {row.Kind->Name, row.Name, row.Use};
        QStringList texts;
        for (int c = qMax(firstColumn, 0); c <= qMin(lastColumn, 2); ++c)
            texts << cells[c];
        lines << texts.join(u'\t');
    }
    return lines.join(u'\n');
}

QString TConfigState::CutNames(int firstRow, int lastRow, int firstColumn, int lastColumn)
{
    // The text must be taken before the cells are cleared. Clearing starts at column 1, so the
    // fixed name is copied but stays.
    const QString text = CopyNames(firstRow, lastRow, firstColumn, lastColumn);
    for (int r = qMax(firstRow, 0); r <= lastRow && r < int(m_names.size()); ++r)
        for (int c = qMax(firstColumn, 1); c <= qMin(lastColumn, 2); ++c)
            SetNameCell(r, c, QString());
    Changed();
    return text;
}

void TConfigState::PasteNames(int row, int column, const QString &text)
{
    QString body = text;
    // One final line feed is dropped; otherwise the split would give an extra empty line and blank
    // a cell in the row below the pasted block.
    body.remove(u'\r');
    if (body.endsWith(u'\n'))
        body.chop(1);
    const QStringList lines = body.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringList cells = lines[i].split(u'\t');
        // A cell falling on column 0 is skipped but keeps its place: pasting "A", "B", "1" at
        // column 0 drops A, sets the name to B and the use flag to 1.
        for (qsizetype j = 0; j < cells.size(); ++j)
            if (column + j >= 1)
                SetNameCell(row + int(i), column + int(j), cells[j]);
    }
    Changed();
}

} // namespace zq
