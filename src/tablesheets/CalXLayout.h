#pragma once
// The twelve built-in standard tables as data: for a kind and variant, the sheet start, every
// column (heading, names, tag, group, width, role, rounding items, attributes), the header,
// template and foot rows, the head record and the value links. One builder applies it.
#include "foundation/ZQTypes.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace zq {

struct TLsObj;

// The options a layout depends on.
struct TCalXOptions
{
    int NumPosition = 0; // "数値の位置": 0 今回を下段
    bool AvrVal = false; // "平均距離の合計を出力する"
};

// Families of the twelve kinds.
enum class TCalXFamily : uint8_t { None, AvrSec, AvrKyor, Heron, Suryo, Plani, Tekkin, Kozai };
TCalXFamily CalXFamily(int kind);
// Value groups of a variant (1 to 4) and whether it has the corrected-distance column.
int CalXGroups(int kind);
bool CalXHasCorrected(int kind);

// Column and foot-row roles; a role the layout lacks stays 0.
struct TCalXRoles
{
    int ColSktn = 0, ColKyor = 0, ColKyorVer = 0, ColAvrKyor = 0;
    int ColSec1 = 0, ColSec2 = 0, ColSec3 = 0, ColSec4 = 0;
    int ColAvr1 = 0, ColAvr2 = 0, ColAvr3 = 0, ColAvr4 = 0;
    int ColVal1 = 0, ColVal2 = 0, ColVal3 = 0, ColVal4 = 0;
    int ColAns = 0, ColSideA = 0, ColSideB = 0, ColSideC = 0;
    int ColKei = 0, ColKigo = 0, ColZais = 0, ColDanm = 0;
    int ColNaga = 0, ColHonsu = 0, ColTanjyu = 0, ColHonjyu = 0;
    int RowSubCur = 0, RowSubPrv = 0, RowTotCur = 0, RowTotPrv = 0;
    bool operator==(const TCalXRoles &) const = default;
    // Group K (1-4) of the value, average and result roles.
    int Sec(int k) const { return std::array{ColSec1, ColSec2, ColSec3, ColSec4}[size_t(k - 1)]; }
    int Avr(int k) const { return std::array{ColAvr1, ColAvr2, ColAvr3, ColAvr4}[size_t(k - 1)]; }
    int Val(int k) const { return std::array{ColVal1, ColVal2, ColVal3, ColVal4}[size_t(k - 1)]; }
};

// How the template row's input length (and wrap width) of a column follows from the number N
// of characters that fit the column.
enum class TInputRule : uint8_t {
    None,
    Doubled40, // min(40, 2N), wrap N
    Doubled60, // min(60, 2N), wrap N
    Plain40,   // min(40, N), wrap N
    Plain,     // N
    PlainPlus, // N + 1
    Quintuple, // 5N, wrap N
};

struct TCalXColumn
{
    QString Heading; // entry text of the last header row
    QString Name;    // column name
    QString Name2;   // second name (kept, not applied)
    QString Tag;
    QString Group; // "2", "3", "4" on the columns of further groups
    Extended Width = 0;
    uint8_t DataType = 1;
    uint8_t HAlign = 0;
    int32_t FontColor = -1;
    int32_t Marume = -1;     // rounding item of the column; -1 none
    bool TwoValue = false;   // two-value line order set from "数値の位置"
    bool Protected = false;  // template cell protected
    uint8_t Protect = 0;     // else these protection bits of the template cell
    bool Unprinted = false;  // the column is not printed
    uint8_t FirstRow = 255;  // template first-row handling
    uint8_t LastRow = 255;   // template last-row handling
    uint8_t ValueKind = 255; // template value kind
    QString Formula;         // template entry text
    TInputRule Input = TInputRule::None;
    bool NoTopBorder = false; // the row-2 cell loses its top border
    // Foot sheet.
    int FootDataType = -1; // -1 not set
    int FootHAlign = -1;   // -1 not set
    int FootVAlign = -1;   // -1 not set
    int32_t FootMarume = -1;
    bool FootValue = false;  // value cells in the rows of this issue (and of the previous one
                             // when the sheet keeps both)
    bool FootColors = false; // the 今回/前回 colours of the foot
};

// A range of one row merged across (horizontal alignment 3), with the text of its first cell.
struct TCalXMerge
{
    int Row = 0;
    int Col = 0;
    int Col2 = 0;
    QString Text;
};

struct TCalXLayout
{
    int Kind = 0;
    TCalXFamily Family = TCalXFamily::None;
    int ColCount = 0;
    int FixedRows = 0;
    int RowsPerPage = 25;
    bool Portrait = true;
    std::vector<TCalXColumn> Cols; // index 0 unused
    int HeaderFontSize = -1;       // -1 the book's default
    Extended HeaderHeight = 18;
    int TemplateFontSize = -1;
    Extended TemplateHeight = 0;
    // Rows whose font size is set besides the header and template rows (row, size).
    std::vector<std::pair<int, int>> RowFontSizes;
    std::vector<TCalXMerge> HeadMerges;
    int FootMergeTo = 0; // the foot rows' cells from column 1 to this are merged
    int FootFontSize = -1;
    Extended FootHeight = 0;
    bool FootFirstStation = true; // the foot's first column is a station column
    QString FootSubtotal = QStringLiteral("小　　計");
    QString FootTotal = QStringLiteral("合　　計");
    std::array<uint8_t, 7> HeadBytes{}; // head record bytes 7 to 13
    int32_t HeadMode = 0;               // the head record's page type
    std::array<int, 4> Links{};         // columns of value links A-D in the total row
    TCalXRoles Roles;
    bool CalcEvent = false; // the mass comes from the editor's calc event
};

// The layout of Kind (base kind and variant) for the sheet Ls; Family None for other kinds.
TCalXLayout CalXLayout(int kind, const TLsObj &ls, const TCalXOptions &options);

// The column roles only, as the builder of the kind sets them, with the foot-row roles.
TCalXRoles CalXRolesOf(int kind, const TCalXOptions &options);

} // namespace zq
