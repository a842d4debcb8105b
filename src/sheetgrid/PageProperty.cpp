/*
 * Shows a sheet's page settings as a list of editable properties and writes edited values back.
 * Fill builds the texts, choices and greyed states; Check tests a typed value and may rewrite it;
 * Apply stores it. Apply does not repeat the range tests, so a value should pass Check first.
 * Settings shared with the foot sheet go through BothSheets, while the others change the work
 * sheet alone.
 */
#include "PageProperty.h"

#include "Book.h"
#include "Sheet.h"

#include <QRegularExpression>

#include "formula/RPXls.h"
#include "foundation/LibNumber.h"
#include "foundation/LibText.h"
#include "foundation/SheetKinds.h"

namespace zq {

namespace {

const QStringList &HeadShowList()
{
    static const QStringList list{QStringLiteral("なし"), QStringLiteral("表示のみ"),
                                  QStringLiteral("印刷のみ"), QStringLiteral("表示・印刷")};
    return list;
}

TPropValue Text(const QString &value)
{
    TPropValue v;
    v.Edit = TPropEditKind::Text;
    v.Value = value;
    return v;
}

TPropValue Number(int value)
{
    return Text(QString::number(value));
}

TPropValue ReadOnly(const QString &value)
{
    TPropValue v;
    v.Value = value;
    return v;
}

TPropValue List(const QString &value, const QStringList &choices)
{
    TPropValue v;
    v.Edit = TPropEditKind::List;
    v.Value = value;
    v.PickList = choices;
    return v;
}

// Changes a value that is already filled in, so it has to run after the item was set. With
// notSettable the shown text is replaced as well; otherwise it stays visible.
void Grey(TPropValue &v, bool notSettable)
{
    v.Edit = TPropEditKind::ReadOnly;
    v.Greyed = true;
    if (notSettable)
        v.Value = NotSettableText();
}

QString PlainNumber(Extended value)
{
    return QString::number(double(value), 'g', 15);
}

bool InRange(int value, int low, int high)
{
    return value >= low && value <= high;
}

} // namespace

TPageProperty::TPageProperty(TSheet *work, int sheetKind)
    : m_work(work)
    , m_foot(work->FootSheet())
    , m_kind(sheetKind)
{
}

bool TPageProperty::TableForm() const
{
    return m_work->ReportForm == 0;
}

template <typename Fn> void TPageProperty::BothSheets(Fn fn)
{
    // The foot sheet is optional; the work sheet is handled first.
    fn(m_work);
    if (m_foot)
        fn(m_foot);
}

QString TPageProperty::HeadShowText(uint8_t bits)
{
    // Bit 0 means shown and bit 1 printed, so 2 reads 印刷のみ and 3 表示・印刷. The mask keeps the index
    // within the four texts.
    return HeadShowList().at(bits & 3);
}

uint8_t TPageProperty::HeadShowBits(const QString &text)
{
    // A text not in the list gives index -1, which becomes 0 (なし).
    return uint8_t(std::max<qsizetype>(HeadShowList().indexOf(text), 0));
}

// Needs a HeadRecord, which Fill checks first. The names follow the stored mode, but the tags
// offered with the choices use another numbering that Apply translates: 工種単位表示 is stored as 1 and
// offered as tag 2. Which choices appear depends on bit 0 of four other header items, so the list
// can be empty.
TPropValue TPageProperty::UnitModeValue() const
{
    const uint8_t *head = m_work->HeadRecord->Items;
    static const char *const names[] = {"固定表示", "工種単位表示", "種別単位表示", "細別単位表示",
                                        "選択入力"};
    const uint8_t mode = head[13];
    TPropValue v =
        List(mode <= 4 ? QString::fromUtf8(names[mode]) : QStringLiteral("選択リスト"), {});
    auto offer = [&v](const char *name, int code) {
        v.PickList << QString::fromUtf8(name);
        v.PickTags << code;
    };
    if (head[11] & 1) {
        offer("選択入力", 0);
        offer("固定表示", 1);
    }
    if (head[7] & 1)
        offer("工種単位表示", 2);
    if (head[8] & 1)
        offer("種別単位表示", 3);
    if (head[9] & 1)
        offer("細別単位表示", 4);
    return v;
}

TPageProperty::TValues TPageProperty::Fill() const
{
    const TSheet &w = *m_work;
    TValues v;
    v[piReportForm] = ReadOnly(TableForm() ? QStringLiteral("表形式") : QStringLiteral("単票形式"));
    v[piKindName] = ReadOnly(SheetKindName(m_kind, 0xFFF000));
    v[piCols] = Number(w.GetColCount());
    // The same item means rows per page in table form and the sheet's row count otherwise; Check
    // and Apply make the same distinction.
    v[piRows] = Number(TableForm() ? w.RowsPerPage : w.GetRowCount());
    if (TableForm())
        v[piRows].Caption = QStringLiteral("１ページの行数");
    v[piFixedCols] = Number(w.GetFixedCols());
    v[piFixedRows] = Number(w.GetFixedRows());
    v[piCursorDir] = List(w.CursorDir == 0 ? QStringLiteral("下方向") : QStringLiteral("右方向"),
                          {QStringLiteral("右方向"), QStringLiteral("下方向")});
    v[piSubtotalRows] = Number(w.GetSubtotalRows());
    v[piTotalRows] = Number(w.GetTotalRows());
    v[piPaperOrient] = List(w.PaperOrient == 2 ? QStringLiteral("縦") : QStringLiteral("横"),
                            {QStringLiteral("縦"), QStringLiteral("横")});
    v[piPaperSize] = List(w.PaperSize == 8 ? QStringLiteral("A3") : QStringLiteral("A4"),
                          {QStringLiteral("A3"), QStringLiteral("A4")});
    v[piZoom] = Number(w.Zoom);
    v[piTopMargin] = Text(PlainNumber(w.TopMargin));
    v[piLeftMargin] = Text(PlainNumber(w.LeftMargin));
    v[piPrintArea] = Text(RangeToA1(w.PrintArea));
    v[piPageOrder] =
        List(w.PageOrder == 1 ? QStringLiteral("左から右") : QStringLiteral("上から下"),
             {QStringLiteral("上から下"), QStringLiteral("左から右")});
    for (int i = piHeadFirst; i <= piHeadLast; ++i) {
        if (w.HeadRecord) {
            // The header items from piHeadFirst on map one to one to Items[4] onward; Apply uses
            // the same offset.
            v[size_t(i)] =
                List(HeadShowText(w.HeadRecord->Items[4 + i - piHeadFirst]), HeadShowList());
        } else {
            Grey(v[size_t(i)], false);
        }
    }
    if (w.HeadRecord)
        v[piUnitMode] = UnitModeValue();
    else
        Grey(v[piUnitMode], false);
    auto colName = [](int col) { return col > 0 ? XlsColName(col) : QString(); };
    v[piRepeatStart] = ReadOnly(colName(w.RepeatStart));
    v[piRepeatEnd] = ReadOnly(colName(w.RepeatEnd));
    v[piRepeatCount] = Number(w.RepeatCount);

    // Choosing A3 in Apply sets landscape, so the orientation is shown but cannot be edited.
    if (w.PaperSize == 8)
        Grey(v[piPaperOrient], false);
    // These steps override values set above and must stay last. In table form, an empty choice
    // list for the unit mode locks both that item and the last header item.
    if (!TableForm()) {
        Grey(v[piSubtotalRows], true);
        Grey(v[piTotalRows], true);
    } else if (w.HeadRecord && v[piUnitMode].PickList.isEmpty()) {
        Grey(v[piHeadLast], true);
        Grey(v[piUnitMode], true);
    }
    return v;
}

namespace {

// A print area typed as A1 text: empty, or one or two parts of column letters and row digits
// ("B3:D5", "B:D", "3:5", "B3"); made upper-case and half-width.
bool ReadPrintArea(QString &value)
{
    // Normalizes the caller's text in place, so "ｂ３：ｄ５" becomes "B3:D5" before it is tested.
    value = LCMapStr(value, kMapHalfWidth).trimmed().toUpper();
    if (value.isEmpty())
        return true;
    static const QRegularExpression part(QStringLiteral("^[A-Z]{0,3}[0-9]{0,5}$"));
    const QStringList parts = value.split(u':');
    if (parts.size() > 2)
        return false;
    for (const QString &p : parts) {
        // The pattern alone would accept an empty part, hence the separate test; it refuses ":"
        // and "B3:".
        if (p.isEmpty() || !part.match(p).hasMatch())
            return false;
        const bool letters = p.front().isLetter();
        // A part is checked only for what it contains: "B" for its column, "3" for its row and
        // "B3" for both. Column and row must each be at least 1.
        if ((letters && XlsColOfRef(p) < 1) || (p.back().isDigit() && XlsRowOfRef(p) < 1))
            return false;
    }
    return true;
}

QString RangeMessage(const QString &caption, int low, int high)
{
    return QStringLiteral("%1には%2～%3の整数を入力してください。").arg(caption).arg(low).arg(high);
}

} // namespace

bool TPageProperty::Check(int item, QString &value, QString &message) const
{
    // Computed for every item, though the text and list items do not use it.
    const int n = StrToIntSafe(value);
    auto range = [&](const QString &caption, int low, int high) {
        if (InRange(n, low, high))
            return true;
        message = RangeMessage(caption, low, high);
        return false;
    };
    switch (item) {
    case piCols:
        return range(QStringLiteral("列"), 1, kMaxLines);
    case piRows:
        return range(TableForm() ? QStringLiteral("１ページの行数") : QStringLiteral("行"), 1,
                     kMaxLines);
    case piZoom:
        return range(QStringLiteral("拡大縮小"), 10, 400);
    case piFixedCols:
        // A negative count would corrupt the sheet's fixed area.
        return range(QStringLiteral("固定列"), 0, m_work->GetColCount() - 1);
    case piFixedRows:
        // The sheet grows to the fixed rows and one more: no more rows than a sheet holds.
        return range(QStringLiteral("固定行"), TableForm() ? 1 : 0, kMaxLines - 1);
    case piSubtotalRows:
        // Subtotal rows need total rows. To add both, set the total rows first; to remove both,
        // clear the subtotal rows first, since the total rows item refuses 0 while subtotals
        // exist.
        if (m_work->GetTotalRows() == 0 && n != 0) {
            message = QStringLiteral("合計行のないシートには小計行を設定できません。");
            return false;
        }
        return range(QStringLiteral("小計行"), 0, 10);
    case piTotalRows:
        if (n == 0 && m_work->GetSubtotalRows() > 0) {
            message = QStringLiteral("小計行のあるシートの合計行は0にできません。");
            return false;
        }
        return range(QStringLiteral("合計行"), 0, 10);
    case piTopMargin:
        return range(QStringLiteral("余白上"), 0, kMaxMargin);
    case piLeftMargin:
        return range(QStringLiteral("余白左"), 0, kMaxMargin);
    case piPrintArea:
        // On success value holds the normalized text, and that is the text to hand to Apply.
        if (ReadPrintArea(value))
            return true;
        message = QStringLiteral("印刷範囲はB3:H40のようなセル範囲で入力してください。");
        return false;
    case piRepeatCount:
        return range(QStringLiteral("繰返しページ列数"), 0, kMaxLines);
    default:
        return true;
    }
}

// Returns true only when the total rows item leaves the sheet without total rows; every other item
// returns false.
bool TPageProperty::Apply(int item, const QString &value, int tag)
{
    TSheet &w = *m_work;
    const int n = StrToIntSafe(value);
    switch (item) {
    case piCols: {
        // Decided before the count changes, because SetColCount alters what it compares. Going
        // from 10 columns with 5 fixed to 4 columns leaves 3 fixed, so one column stays free. The
        // work sheet's counts decide for the foot sheet too.
        const bool shrinks = n < w.GetColCount() && w.GetFixedCols() >= n;
        BothSheets([&](TSheet *s) {
            s->SetColCount(n);
            if (shrinks)
                s->SetFixedCols(n - 1);
        });
        break;
    }
    case piRows:
        if (TableForm()) {
            BothSheets([&](TSheet *s) { s->RowsPerPage = uint8_t(n); });
        } else {
            // The same rule as for columns, but on the work sheet only: the fixed rows are cut to
            // one less than the new row count.
            const bool shrinks = n < w.GetRowCount() && w.GetFixedRows() >= n;
            w.SetRowCount(n);
            if (shrinks)
                w.SetFixedRows(n - 1);
        }
        break;
    case piFixedCols: {
        const bool grow = n >= w.GetColCount();
        BothSheets([&](TSheet *s) {
            // The columns are added before the fixed count is set, so that the fixed area finds
            // room for itself and one more column.
            if (grow)
                s->SetColCount(n + 1);
            s->SetFixedCols(n);
        });
        break;
    }
    case piFixedRows:
        // In table form the row count becomes n + 1 whether that grows or shrinks the sheet: 3
        // fixed rows give 4 rows. Otherwise the sheet only grows, and 10 rows stay 10.
        if (n >= w.GetRowCount() || TableForm())
            w.SetRowCount(n + 1);
        w.SetFixedRows(n);
        break;
    case piSubtotalRows:
        w.SetSubtotalRows(n);
        break;
    case piTotalRows:
        w.SetTotalRows(n);
        // Reads the count back from the sheet instead of testing n.
        return w.GetTotalRows() == 0;
    case piCursorDir:
        BothSheets([&](TSheet *s) { s->CursorDir = value == QStringLiteral("右方向") ? 1 : 0; });
        break;
    case piPaperOrient:
        BothSheets([&](TSheet *s) { s->PaperOrient = value == QStringLiteral("横") ? 0 : 2; });
        break;
    case piPaperSize: {
        const bool a3 = value == QStringLiteral("A3");
        // The codes are 8 for A3 and 9 for A4; Fill shows any code other than 8 as A4.
        BothSheets([&](TSheet *s) { s->PaperSize = a3 ? 8 : 9; });
        if (a3)
            w.PaperOrient = 0;
        break;
    }
    case piZoom:
        w.Zoom = int16_t(n);
        break;
    case piTopMargin:
        w.TopMargin = n;
        break;
    case piLeftMargin:
        w.LeftMargin = n;
        break;
    case piPrintArea: {
        TGridRect r = ParseA1Range(value);
        // A range with a left column and top row but no complete end, such as "B3", becomes that
        // single cell. Other forms are stored as parsed.
        if (r.Left > 0 && r.Top > 0 && (r.Right < 0 || r.Bottom < 0)) {
            r.Right = r.Left;
            r.Bottom = r.Top;
        }
        w.PrintArea = r;
        break;
    }
    case piPageOrder:
        BothSheets([&](TSheet *s) { s->PageOrder = value == QStringLiteral("左から右") ? 1 : 0; });
        break;
    case piUnitMode:
        if (w.HeadRecord) {
            // Indexed by the tag of the chosen entry: tag 0 (選択入力) stores 4, tag 1 stores 0 and
            // tag 4 stores 3. A tag outside 0 to 4 stores 4 as well.
            static const uint8_t modes[] = {4, 0, 1, 2, 3};
            w.HeadRecord->Items[13] = tag >= 0 && tag <= 4 ? modes[tag] : 4;
        }
        break;
    case piRepeatCount:
        w.RepeatCount = uint8_t(n);
        break;
    default:
        // Header items share this branch instead of having cases of their own. Without a
        // HeadRecord the value is dropped.
        if (item >= piHeadFirst && item <= piHeadLast && w.HeadRecord)
            w.HeadRecord->Items[4 + item - piHeadFirst] = HeadShowBits(value);
        break;
    }
    return false;
}

} // namespace zq
