/*
 * Moves settings records to and from the per-user store by walking descriptor tables, in which a
 * descriptor supplies a value's name, type, getter and setter. Loading falls back to the built-in
 * default value by value. The sheet-kind names take an extra step, because their live copy is the
 * process-wide sheet-kind table: loading a record spreads CalcNameList into that table, and saving
 * gathers the text back from it first.
 */
#include "foundation/SettingsStorage.h"

#include "foundation/LibCSV.h"
#include "foundation/LibNumber.h"
#include "foundation/Registry.h"
#include "foundation/SheetKinds.h"
#include "foundation/TextFile.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ZQResource.h"

namespace zq {

namespace {

TSettingsInstallation Installation()
{
    return {GlobalSettings.CityCode};
}

// The typed ReadXxxDef calls return def both for a missing value and for one stored under another
// type, so one damaged entry costs only that option.
QVariant ReadValue(const TRegistryEx &reg, const TOptionDesc &d, const QVariant &def)
{
    switch (d.Type) {
    case OptionType::Bool:
        return reg.ReadBoolDef(d.Name, def.toBool());
    case OptionType::Int:
    case OptionType::Short:
        return reg.ReadIntegerDef(d.Name, def.toInt());
    case OptionType::Str:
        return reg.ReadStringDef(d.Name, def.toString());
    }
    return def;
}

void WriteValue(TRegistry &reg, const TOptionDesc &d, const TZQRegistry &record)
{
    const QVariant v = d.Get(record);
    switch (d.Type) {
    case OptionType::Bool:
        reg.WriteBool(d.Name, v.toBool());
        break;
    case OptionType::Int:
    case OptionType::Short:
        reg.WriteInteger(d.Name, v.toInt());
        break;
    case OptionType::Str:
        reg.WriteString(d.Name, v.toString());
        break;
    }
}

} // namespace

QString OptionsKeyPath()
{
    return GetRegistryKey() + QStringLiteral("\\Options");
}

QString DefaultKeyPath()
{
    return GetRegistryKey() + QStringLiteral("\\Default");
}

void LoadDefaultOptions()
{
    TRegistryEx reg;
    reg.OpenKey(OptionsKeyPath(), true);
    for (const TOptionDesc &d : DefaultValueTable()) {
        if (d.Default.rule == DefaultRule::DocumentsFolder) {
            // A damaged value must not end start-up: anything unreadable is "no folder".
            d.Set(GlobalSettings, FolderOrMyDocuments(reg.ReadStringDef(d.Name, QString())));
            continue;
        }
        d.Set(GlobalSettings, ReadValue(reg, d, BuiltInDefault(d, GlobalSettings, Installation())));
    }
    reg.CloseKey();
}

void SaveDefaultOptions()
{
    TRegistry reg;
    reg.OpenKey(OptionsKeyPath(), true);
    for (const TOptionDesc &d : DefaultValueTable())
        WriteValue(reg, d, GlobalSettings);
    reg.CloseKey();
}

void LoadOptions(TZQRegistry &record, bool fromDefault)
{
    TRegistryEx reg(RegRoot::CurrentUser); // "\Default" is the user's key too, beside "\Options"
    const bool open =
        fromDefault ? reg.OpenKeyReadOnly(DefaultKeyPath()) : reg.OpenKey(OptionsKeyPath(), true);
    // Read once before the loop, since record may be GlobalSettings itself and is overwritten
    // entry by entry.
    const TSettingsInstallation installation = Installation();
    for (const TOptionDesc &d : OptionTable()) {
        const QVariant def = BuiltInDefault(d, record, installation);
        // Without an opened "\Default" key the whole record takes built-in defaults, set directly;
        // only the path through ReadValue normalises.
        if (d.Has(OptNoValue) || !open) {
            d.Set(record, def);
            continue;
        }
        d.Set(record, d.Normalised(ReadValue(reg, d, def)));
    }
    reg.CloseKey();
    ApplyCalcNameList(record.CalcNameList);
}

void SaveOptions(TZQRegistry &record)
{
    // Has to precede the loop, or the store would receive the list as it was before the table
    // changed.
    record.CalcNameList = BuildCalcNameList(record.CalcNameList);
    TRegistry reg;
    reg.OpenKey(OptionsKeyPath(), true);
    for (const TOptionDesc &d : OptionTable())
        if (!d.Has(OptNotifyOnly) && !d.Has(OptNoValue))
            WriteValue(reg, d, record);
    reg.CloseKey();
}

void SaveNotifyOption(const TZQRegistry &record)
{
    TRegistry reg;
    reg.OpenKey(OptionsKeyPath(), true);
    reg.WriteBool(QStringLiteral("BasicSysNotify"), record.BasicSysNotify);
    reg.CloseKey();
}

void LoadStartupSettings()
{
    LoadDefaultOptions();
    LoadOptions(GlobalSettings, false);
}

namespace {

QStringList SplitLines(const QString &text)
{
    // "A\r\nB\r\n" splits into A, B and an empty rest, which is dropped; blank lines inside the
    // text stay. Empty text gives an empty list.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &l : lines)
        if (l.endsWith(u'\r'))
            l.chop(1);
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

// Index of the first line "<mnemonic>=...", the name compared without regard to case.
qsizetype FindNameLine(const QStringList &lines, const QString &mnemonic)
{
    // Leading blanks count as part of the name. With duplicates the first line wins, for reading
    // and rewriting alike.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const qsizetype eq = lines.at(i).indexOf(u'=');
        if (eq >= 0 &&
            QStringView(lines.at(i)).left(eq).compare(mnemonic, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace

void ApplyCalcNameList(const QString &text)
{
    const QStringList lines = SplitLines(text);
    for (TSheetKind &row : SheetKindTable()) {
        // Reset first, so that a kind without a line loses a name left by an earlier list.
        row.UserNameFlag = false;
        row.UserName.clear();
        const qsizetype i = FindNameLine(lines, row.Mnemonic);
        if (i < 0)
            continue;
        TCSVList csv;
        // Only the first '=' separates: "CVS=1,Foo" yields the fields 1 and Foo, so the row is
        // flagged and named Foo. With 0 the name is still stored, but SheetCaption ignores it.
        csv.SetCSVText(lines.at(i).mid(lines.at(i).indexOf(u'=') + 1));
        if (csv.size() >= 1)
            row.UserNameFlag = StrToIntSafe(csv.at(0)) == 1;
        if (csv.size() >= 2)
            row.UserName = csv.at(1);
    }
}

QString BuildCalcNameList(const QString &text)
{
    QStringList lines = SplitLines(text);
    for (const TSheetKind &row : SheetKindTable()) {
        TCSVList csv;
        csv << (row.UserNameFlag ? QStringLiteral("1") : QStringLiteral("0")) << row.UserName;
        const QString line = row.Mnemonic + QLatin1Char('=') + csv.GetCSVText();
        // An existing line is replaced where it is and a missing one appended, so the line order
        // holds and an empty text yields one line per table row.
        const qsizetype i = FindNameLine(lines, row.Mnemonic);
        if (i >= 0)
            lines[i] = line;
        else
            lines << line;
    }
    QString out;
    for (const QString &l : lines)
        out += l + QStringLiteral("\r\n");
    return out;
}

} // namespace zq
