#pragma once
// The model of the sheet settings dialog ("計算書の設定", "計算書の追加"): which fields a sheet
// kind offers, the settings read from the sheet's rows (or from an embedding formula sheet's
// record), the checks of OK, and the store: the standard drawing, the style conversion and the
// settings written in one transaction, or nothing at all.
#include "StyleConversion.h"
#include "database/RowBuffers.h"
#include "formula/Marume.h"
#include "foundation/SheetKinds.h"
#include "sheetgrid/LnkCellList.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

namespace zq {

class TDbZQ;
class TXMLTag;
struct TLsObj;
struct TTrObj;

namespace calcsheets {

class TCalcItem;

// A drawing of the unit-quantity master: the class and municipality its rows are kept under and
// its unit code (what the standard drawing search answers).
struct TTanRefChoice
{
    int SystemKubn = 0;
    QString JichitaiCode;
    QString TaniCode;
};

// What the dialog is opened on; it owns none of it.
struct TLsEditInputs
{
    TTrObj *TrObj = nullptr;             // the node's record, or none
    const TLsObj *EditorLsObj = nullptr; // the sheet of the editor that opened the dialog
    TLsObj *LsObj = nullptr;             // the sheet being set
    TCalcItem *CalcRec = nullptr;        // an embedding formula sheet's record, or none
    int Mode = 4;                        // 1 adds a sheet, 4 edits its settings
};

// Which fields the sheet kind offers and how they are captioned.
struct TLsEditLayout
{
    QString WindowCaption, OkCaption, PageCaption;
    bool UserName = true;
    int UserNameMax = 40;
    bool HeaderStyle = true;
    QStringList HeaderStyles;   // captions of the header styles 0, 1 (and 2)
    bool HeaderStyle1 = true;   // style 1 is offered (there is a node)
    bool KikaForStyle1 = false; // style 1 also shows the 規格 lines
    bool HeadEditable = false;  // name and 規格 of style 1 may be typed
    QString SaibLabel;          // the node's level name
    bool ListName = true;
    QString ListNameLabel;
    bool CalcSybt = false;
    bool Style = true;
    bool StyleAsList = false;
    QList<const TSheetVariant *> Styles; // the list's items
    bool Answers = true;
    bool Division = false, Print = false, BlockLines = false, MasterRef = false;
    bool ListNameInfoColour = false;
};

// The visible answer rows of a layout style with their item captions.
struct TAnswerRows
{
    std::array<bool, 4> Shown{};
    std::array<bool, 4> Heading{};
    std::array<QString, 4> Captions;
};

// The dialog's fields.
struct TLsEditValues
{
    QString TypeName;
    QString UserName;
    bool UserNameChecked = false;
    int HeaderStyle = 0;
    QString ListName;
    QString SaibName;
    QStringList KikaLines;
    QString CalcSybt;
    int StyleIndex = 0; // in TLsEditLayout::Styles
    QString StyleName;  // the read-only style
    std::array<QString, 4> Headings;
    std::array<QString, 4> Answers;
    std::array<QString, 4> Quantities;
    bool PrintOn = false;
    bool Division = false;
    bool Deduction = false;
    int BlockLines = -1;
};

// Messages of the checks of OK.
inline const QString kNameRequired = QStringLiteral("名称は必ず入力してください。");

// The rows the settings dialogs edit: the sheet's SUMLISTDAT row with the CALCLISTDAT and
// TANSLISTDAT rows of its number, from the work tables or from an embedding formula sheet's
// record (whose SUMLISTDAT row alone stands in for them).
struct TSettingsRows
{
    TMemSLW Sheet;
    TMemCLW Calc;
    TMemTLW Units;

    // Reads the rows (a missing SUMLISTDAT record gives a new row of the sheet's number and
    // kind); the work tables are opened and closed here.
    void Load(TDbZQ &db, const TLsObj &sheet, TCalcItem *calcRec);
    // Writes the rows back into the record, or over the records of the same keys; the work
    // tables must be open. A missing SUMLISTDAT record stores nothing.
    void Store(TDbZQ &db, const TLsObj &sheet, TCalcItem *calcRec);
    TXMLTag &Xml();
};

// The header styles a node offers: the captions of styles 0 and 1 (1 named after the node's
// level), whether style 1 is offered and its fields may be typed.
void ArrangeHeadStyles(TLsEditLayout &layout, const TTrObj *node);
// The user label and the header style with its name and 規格 lines, as a sheet stores them or,
// when a sheet is added (Mode 1), as the node and the option give them.
void LoadHeadValues(TLsEditValues &values, int kind, TXMLTag &document, const TTrObj *node,
                    int mode);
// The user label, and the header style with its name and 規格 lines when WithStyle.
void StoreHeadValues(const TLsEditValues &values, TXMLTag &document, TTrObj *node, bool withStyle);

class TLsEditModel
{
public:
    explicit TLsEditModel(TDbZQ &db);
    ~TLsEditModel();
    TLsEditModel(const TLsEditModel &) = delete;
    TLsEditModel &operator=(const TLsEditModel &) = delete;

    // Reads the sheet and lays the fields out for it.
    void Setup(const TLsEditInputs &inputs);
    const TLsEditInputs &Inputs() const { return m_in; }
    const TLsEditLayout &Layout() const { return m_layout; }
    TLsEditValues &Values() { return m_values; }
    // The answer rows of the chosen layout style.
    TAnswerRows AnswerRows() const;
    // A click on a layout style: for the quantity tally its five layout blocks go at once.
    void StyleClicked();
    // The header name and 規格 lines a header style starts with.
    int Kind() const;
    // The kind the chosen style gives.
    int ChosenKind() const;

    // ---- checks of OK, in their order; each gives the message to show, if any
    bool NameMissing() const;
    // A style change of a unit-quantity or unit-price sheet that must be confirmed or refused.
    bool IrreversibleStyleChange() const;
    std::optional<QString> FigureNeedsMaterial();
    QString IrreversibleQuestion() const;
    std::optional<QString> DuplicateVariable() const;

    // マスタ参照's choice, applied by Store.
    void ChooseStandardDrawing(const TTanRefChoice &choice);
    bool StandardDrawingChosen() const { return m_drawing.has_value(); }
    // Writes everything in one transaction and updates the sheet header; raises EZQError with
    // the user's message on a failure, which leaves the rows and the header as they were.
    void Store();
    // Tests break the store here, after every write and before the commit.
    std::function<void()> BeforeCommit;

    // The buffers (for the conversions and tests).
    TMemSLW &SheetRow() { return m_sheet; }
    TMemCLW &CalcRows() { return m_calc; }
    TMemTLW &UnitRows() { return m_units; }
    TXMLTag &SheetXml();

private:
    void LoadRows();
    void Arrange();
    void LoadValues();
    void StoreValues();
    void StoreRows();
    void ApplyStandardDrawing();
    bool StyleOffered() const;
    QString KindWithVariantName() const;
    TStyleBuffers Buffers();
    TLnkCellList *Links();
    const TLnkCellList *Links() const;

    TDbZQ &m_db;
    TLsEditInputs m_in;
    TLsEditLayout m_layout;
    TLsEditValues m_values;
    TSettingsRows m_rows;
    TMemSLW &m_sheet = m_rows.Sheet;
    TMemCLW &m_calc = m_rows.Calc;
    TMemTLW &m_units = m_rows.Units;
    TMarume m_marume;
    std::optional<TTanRefChoice> m_drawing;
    TLnkCellList m_links; // the embedding record's links while they are edited
};

// Heading columns of the item captions of the average tables by variant; empty for other kinds.
QList<int> HeadingColumns(int kind);

} // namespace calcsheets
} // namespace zq
