#pragma once
// What the environment-settings dialog's controls hold, without widgets: a settings record
// loaded into them and stored back, the rules that enable and couple them, the normalising of
// a value when its control is left, the checks OK runs before anything is stored, the two
// settings grids and the print image of the table of contents. The dialog shows this state
// and hands it the user's edits; it keeps no values of its own.
#include "mainwindow/ConfigControls.h"

#include <QStringList>
#include <optional>
#include <vector>

namespace zq {

struct TZQRegistry;
struct TSheetKind;

class IConfigStateObserver
{
public:
    virtual ~IConfigStateObserver() = default;
    // Any value, choice list, enabled or visible state may have changed.
    virtual void ConfigStateChanged() = 0;
};

// One row of the report-name grid.
struct TConfigNameRow
{
    TSheetKind *Kind;
    QString Name;    // the custom name
    QString Use;     // "1" when the custom name is in force
    bool GroupStart; // the first row of its kind group (a line is drawn above it)
};

// A check of OK that failed: its message and the control to go to.
struct TConfigProblem
{
    QString Message;
    QString Control;
};

class TConfigState
{
public:
    // The controls as the form creates them: nothing checked or selected, the fixed lists filled.
    TConfigState();
    TConfigState(const TConfigState &) = delete;
    TConfigState &operator=(const TConfigState &) = delete;

    void SetObserver(IConfigStateObserver *observer) { m_observer = observer; }

    // Puts every value of Record into its control, and the sheet-kind table's custom names into
    // the report-name grid; then applies the rules.
    void Load(const TZQRegistry &record);
    // Puts every control's value into Record, and the report-name grid into the sheet-kind
    // table. Settings no control edits keep their values.
    void Store(TZQRegistry &record) const;

    // ---- what the controls hold
    bool Checked(QStringView name) const;
    int Index(QStringView name) const;         // combo, radio or output cell; -1 none
    QVariant Selected(QStringView name) const; // the selected item's value; null when none
    QString Text(QStringView name) const;      // edit or number text; a combo's item text
    qint32 Colour(QStringView name) const;
    const QList<TConfigChoice> &Choices(QStringView name) const;
    bool Enabled(QStringView name) const;
    bool Visible(QStringView name) const;
    qint32 BuiltInColour(QStringView name) const;

    // ---- the user's edits; each runs the control's handler and then every rule
    void SetChecked(QStringView name, bool checked);
    void SetIndex(QStringView name, int index);
    void SetText(QStringView name, const QString &text);
    void SetColour(QStringView name, qint32 colour);
    // Leaving a control: numbers are held in their bounds, rates and dates written out again,
    // blank texts given their default. False when the control must keep the focus (the user has
    // been told why).
    bool Leave(QStringView name);

    // "初期値に戻す", each after asking: one named colour, the whole palette, and the font,
    // margins and line thickness of the print or Excel page (PnlPrintEtc, PnlExcelEtc).
    bool ResetColour(QStringView name);
    bool ResetPalette();
    bool ResetGroup(QStringView panel);

    // A change design shows its formula-difference check boxes.
    void SetChangeDesign(bool on);

    // The checks OK runs first, in order; the first that fails.
    std::optional<TConfigProblem> Validate() const;
    // The print image of the table of contents, one text per line.
    QStringList TocPreview() const;
    // Every value the controls and the report-name grid hold: what the user may have changed.
    QVariantList Values() const;

    // ---- the report-name grid (columns 0 standard name, 1 custom name, 2 "1" when used)
    const std::vector<TConfigNameRow> &NameRows() const { return m_names; }
    void SetNameCell(int row, int column, const QString &text);
    // Rows First..Last leave the grid after the user agreed; their kinds keep their names.
    bool DeleteNameRows(int first, int last);
    // The cells of a rectangle as tab-separated lines; Cut also empties the editable ones.
    QString CopyNames(int firstRow, int lastRow, int firstColumn, int lastColumn) const;
    QString CutNames(int firstRow, int lastRow, int firstColumn, int lastColumn);
    // Tab-separated lines written from a cell on; the protected column and cells past the grid
    // are left alone.
    void PasteNames(int row, int column, const QString &text);

private:
    struct Slot
    {
        QVariant Value;
        bool Enabled = true;
        bool Visible = true;
        std::optional<QList<TConfigChoice>> Choices; // when they differ from the control's own
    };
    int Require(QStringView name) const;
    Slot &At(QStringView name) { return m_slots[size_t(Require(name))]; }
    const Slot &At(QStringView name) const { return m_slots[size_t(Require(name))]; }
    void LoadControl(const TConfigControl &control, Slot &slot, const TZQRegistry &record);
    void StoreControl(const TConfigControl &control, const Slot &slot, TZQRegistry &record) const;
    void LoadDefault(const TConfigControl &control);
    void ChainWorkLevels(int fromHeading);
    void ApplyRules();
    void Changed();
    void LoadNames();
    void StoreNames() const;

    std::vector<Slot> m_slots; // one per control, in table order
    std::vector<TConfigNameRow> m_names;
    bool m_changeDesign = false;
    IConfigStateObserver *m_observer = nullptr;
};

// The paragraph number of a heading's number text: kind 1 full-width digits, 2 circled numbers,
// 3 and 4 upper and lower roman numerals, 5 full-width letters, 6 the katakana in order, 7 in
// the iroha order; empty outside a list and for any other kind.
QString TocNumberText(int kind, int number);

} // namespace zq
