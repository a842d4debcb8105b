/*
 * Reads an estimate workbook sheet by sheet into one header record and one list of breakdown
 * items, then writes both to the XML document. Header cells are found by label text or pattern in
 * a cell collection whose current sort order decides which duplicate wins and which cell counts as
 * the neighbour. A data row first goes through classification, which may open an item or set its
 * level, and its cells are then collected on the newest item. Names, codes, quantities and
 * conditions are derived after the last sheet, because an item may run on into the next one.
 */
#include "casedata/InputDataList.h"

#include "casedata/EstimateDoc.h"
#include "foundation/DateUtil.h"
#include "foundation/JpnCalendar.h"
#include "foundation/LibText.h"
#include "foundation/ZQResource.h"
#include "sheetgrid/ImportFile.h"

#include <QRegularExpression>
#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace zq {

namespace {

QString U(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The dot also matches line breaks, so a pattern such as "工.*期" can span the lines of one
// multi-line cell.
QRegularExpression Rx(const QString &pattern)
{
    return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption |
                                           QRegularExpression::DotMatchesEverythingOption);
}

bool Matches(const QString &text, const QString &pattern)
{
    return Rx(pattern).match(text).hasMatch();
}

// A failed match has an empty capture, so callers test the result with isEmpty() instead of asking
// for the match first.
QString FirstMatch(const QString &text, const QString &pattern)
{
    return Rx(pattern).match(text).captured(0);
}

bool IsBlank(QChar c)
{
    return c == u' ' || c == QChar(0x3000);
}

QString TrimSet(const QString &text, const std::function<bool(QChar)> &drop)
{
    // The range a to b shrinks from both ends; text made up of dropped characters alone leaves a
    // equal to b and gives an empty string.
    qsizetype a = 0, b = text.size();
    while (a < b && drop(text[a]))
        ++a;
    while (b > a && drop(text[b - 1]))
        --b;
    return text.mid(a, b - a);
}

QString TrimBlanks(const QString &text)
{
    return TrimChars(text, kBlanks);
}

// Cells of the sheets: control characters and half-width blanks off both ends.
QString TrimCell(const QString &text)
{
    return TrimSet(text, [](QChar c) { return c.unicode() <= 0x20; });
}

// The number of single-byte digits in Text; 0 when none.
int DigitsOf(const QString &text)
{
    QString digits;
    // Digits are joined across whatever stands between them, so callers first cut the text down to
    // one number: "4月" gives 4, while "4月1日" would give 41. Full-width digits are passed over.
    for (QChar c : text)
        if (c >= u'0' && c <= u'9')
            digits += c;
    return digits.toInt();
}

// ---- cost-code classes

struct TTKbnItem
{
    QString Name;
    QRegularExpression Pattern;
};

// The table is built on the first call and lives until the program ends, which lets items keep
// plain pointers to its entries. The keys have to be in half-width form, as in ｺﾒﾝﾄ, because
// ClassifyRow folds its text that way before the lookup.
const std::map<QString, TTKbnItem> &ClassTable()
{
    static const std::map<QString, TTKbnItem> table = [] {
        // The patterns are not anchored, so a code is found anywhere in a remark. 6P and SP share
        // one pattern and are told apart by name alone. 材料 leaves out S as the second letter, so a
        // ZS code does not match it and stays with 雑費.
        const std::pair<const char *, const char *> rows[] = {
            {"標準", "(D|W)[A-Z0-9]+"},  {"6P", "CB[A-Z0-9]+"},  {"SP", "CB[A-Z0-9]+"},
            {"独自", "WY[A-Z0-9]+"},     {"労務", "R[A-Z0-9]+"}, {"材料", "(A|Z)[A-RT-Z0-9]+"},
            {"運転", "K[A-Z0-9]+"},      {"損料", "M[A-Z0-9]+"}, {"損耗", "ZX[A-Z0-9]+"},
            {"賃料", "L[A-Z0-9]+"},      {"市場", "Q[A-Z0-9]+"}, {"登録", "Y[A-Z0-9\\-]+"},
            {"雑費", "(ZS|X)[A-Z0-9]+"}, {"独損", "N[A-Z0-9]+"}, {"ｺﾒﾝﾄ", "#[A-Z0-9]+"}};
        std::map<QString, TTKbnItem> t;
        for (auto [name, pattern] : rows)
            t[U(name)] = {U(name), Rx(U(pattern))};
        return t;
    }();
    return table;
}

// ---- header cells

struct TCell
{
    QString Text;
    int Col = 0, Row = 0;
};

// The filled cells of a sheet's header area. Lookups return the first hit in the current order, so
// the caller must pick the sort that suits the next lookup.
class TCells
{
public:
    std::vector<TCell> Items;

    // Equal texts are ordered by column and then row, so after this sort Exact returns the
    // leftmost of several identical labels, and the topmost within that column.
    void ByName()
    {
        Sort([](const TCell &a, const TCell &b) {
            return std::tie(a.Text, a.Col, a.Row) < std::tie(b.Text, b.Col, b.Row);
        });
    }
    // With this order Matching prefers the leftmost column, and the topmost cell within it,
    // whatever the text of the cells.
    void ByPos()
    {
        Sort([](const TCell &a, const TCell &b) {
            return std::tie(a.Col, a.Row) < std::tie(b.Col, b.Row);
        });
    }
    // RightOf and RestOfRow depend on this order; under the other two the following element may be
    // a cell from a different row.
    void ByRow()
    {
        Sort([](const TCell &a, const TCell &b) {
            return std::tie(a.Row, a.Col) < std::tie(b.Row, b.Col);
        });
    }
    std::optional<TCell> Exact(const QString &text) const
    {
        for (const TCell &c : Items)
            if (c.Text == text)
                return c;
        return std::nullopt;
    }
    std::optional<TCell> Matching(const QString &pattern) const
    {
        const QRegularExpression rx = Rx(pattern);
        for (const TCell &c : Items)
            if (rx.match(c.Text).hasMatch())
                return c;
        return std::nullopt;
    }
    // Row-major order: the cell after Label when in the same row (and left of Bound's column).
    std::optional<TCell> RightOf(const TCell &label, std::optional<int> bound = {}) const
    {
        // The label is found again by its position, since sorting may have moved it. Empty cells
        // are not in the list, so the next element is the next filled cell however wide the gap:
        // with the label in column 2 and text in column 5, a bound of 8 returns that text and a
        // bound of 5 returns nothing.
        for (size_t i = 0; i < Items.size(); ++i)
            if (Items[i].Row == label.Row && Items[i].Col == label.Col) {
                if (i + 1 >= Items.size())
                    return std::nullopt;
                const TCell &n = Items[i + 1];
                if (n.Row != label.Row || (bound && n.Col >= *bound))
                    return std::nullopt;
                return n;
            }
        return std::nullopt;
    }
    // Every cell after Label in its row, in order.
    std::vector<TCell> RestOfRow(const TCell &label) const
    {
        // The result keeps the order of Items, so it runs left to right only after ByRow.
        std::vector<TCell> out;
        for (const TCell &c : Items)
            if (c.Row == label.Row && c.Col > label.Col)
                out.push_back(c);
        return out;
    }

private:
    template <class L> void Sort(L less) { std::stable_sort(Items.begin(), Items.end(), less); }
};

TCells HeaderCells(const TImportTable &sheet, int lastRow)
{
    TCells cells;
    // Positions are stored counting from 1, as the data columns are, while Rows is indexed from 0.
    // A sheet shorter than lastRow is read to its end.
    for (int r = 0; r < std::min<int>(lastRow, int(sheet.Rows.size())); ++r)
        for (int c = 0; c < sheet.Rows[size_t(r)].size(); ++c) {
            const QString t = TrimCell(sheet.Rows[size_t(r)][c]);
            if (!t.isEmpty())
                cells.Items.push_back({t, c + 1, r + 1});
        }
    // The cells are handed over in name order, ready for Exact; a caller that needs neighbours
    // must call ByRow first.
    cells.ByName();
    return cells;
}

// ---- the header

struct THeader
{
    std::map<QString, QString> Values;
    // A field already set stays.
    void Set(const char *name, const QString &value)
    {
        // The lookup creates the entry even when the value is empty. The field then still counts
        // as unset for a later sheet, and if none fills it WriteItems writes it out empty. When
        // two sheets give a value, the one read first wins.
        QString &v = Values[U(name)];
        if (v.isEmpty())
            v = value;
    }
};

// The value after the label's text (pattern "(.*L)|(.*S)").
QString LabelledValue(const TCells &cells, const std::optional<TCell> &label, const char *text)
{
    if (!label)
        return QString();
    const QString l = U(text);
    QStringList chars;
    for (QChar c : l)
        chars << QRegularExpression::escape(QString(c));
    const QRegularExpression rx =
        Rx(QStringLiteral("(.*%1)|(.*%2)")
               .arg(QRegularExpression::escape(l), chars.join(U("[ 　]+"))));
    // Removes everything up to and including the label, so "施工県 東京都" leaves 東京都. Text without the
    // label keeps its wording and loses just its outer blanks, which is why the same function also
    // serves the neighbouring cell.
    auto strip = [&](const QString &t) {
        const QRegularExpressionMatch m = rx.match(t);
        QString s = t;
        if (m.hasMatch())
            s.remove(m.capturedStart(), m.capturedLength());
        return TrimBlanks(s);
    };
    const QStringList lines = label->Text.split(u'\n');
    // In a one-line cell the value may follow the label directly or stand in the next filled cell
    // of the row. The neighbour is refused when it begins with a number and a closing bracket,
    // such as "2)", because that starts another numbered entry and not a value.
    if (lines.size() < 2) {
        QString v = strip(label->Text);
        if (v.isEmpty())
            if (const auto next = cells.RightOf(*label))
                if (!Matches(next->Text, U("^[0-9０-９]+[\\)）]")))
                    v = strip(next->Text);
        return v;
    }
    // In a multi-line cell the first line with the label decides, even if nothing follows the
    // label there; the cells to the right are not consulted.
    for (const QString &line : lines)
        if (!TrimCell(line).isEmpty() && rx.match(line).hasMatch())
            return strip(line);
    return QString();
}

// Gives a date as yyyymmdd, the matched text itself when its year cannot be placed, or an empty
// string when no date is found. The cells must be in row order, because a one-line label may have
// its date further right.
QString EraDate(const TCells &cells, const std::optional<TCell> &cell, const QString &linePattern,
                const TJpnYear_List *eras)
{
    if (!cell)
        return QString();
    QStringList names;
    for (int i = 0; eras && i < eras->Count(); ++i)
        names << eras->GetItem(i).Name;
    const QString datePattern =
        (names.isEmpty() ? QString() : QStringLiteral("[%1]").arg(names.join(u'|'))) +
        U(".*年.*月.*日");
    QString found;
    const QStringList lines = cell->Text.split(u'\n');
    if (lines.size() < 2) {
        // The label's own cell is tried first and then the cells to its right, stopping at the
        // first one that holds a date.
        found = FirstMatch(cell->Text, datePattern);
        for (const TCell &next : cells.RestOfRow(*cell)) {
            if (!found.isEmpty())
                break;
            found = FirstMatch(next.Text, datePattern);
        }
    } else {
        // A cell with several lines can hold several periods, so the first line that fits
        // linePattern decides. If that line has no date the result is empty, even when another
        // line has one.
        for (const QString &line : lines)
            if (Matches(line, linePattern)) {
                found = FirstMatch(line, datePattern);
                break;
            }
    }
    if (found.isEmpty())
        return QString();
    // 元年 means the first year of an era but holds no digits; without this step the year would be
    // read as 0.
    found.replace(U("元年"), U("1年"));
    const TJpnYear_Item *era = nullptr;
    for (int i = 0; eras && i < eras->Count() && !era; ++i)
        if (found.contains(eras->GetItem(i).Name))
            era = &eras->GetItem(i);
    const int year = DigitsOf(FirstMatch(found, QStringLiteral("[0-9]+年")));
    // A date written in the Western calendar carries its own year.
    if (!era && year < 1000)
        return found;
    // An era year counts from BaseYear: if that is 1988 for 平成, then 平成30年4月1日 gives 30 + 1988 =
    // 2018 and the result 20180401. Without an era nothing is added.
    return QString::asprintf("%.4d%.2d%.2d", year + (era ? era->BaseYear : 0),
                             DigitsOf(FirstMatch(found, QStringLiteral("[0-9]+月"))),
                             DigitsOf(FirstMatch(found, QStringLiteral("[0-9]+日"))));
}

// Runs in three stages tied to the sort order: exact labels in name order, patterns in position
// order, and values in row order. The labels are held as copies, so they stay valid while the list
// is sorted again between the stages.
void ReadCoverSheet(const TImportTable &sheet, THeader &header, const TJpnYear_List *eras)
{
    TCells cells = HeaderCells(sheet, 30);
    auto name = cells.Exact(U("工事名"));
    auto site = cells.Exact(U("工事地名"));
    auto ken = cells.Exact(U("施工県"));
    auto district = cells.Exact(U("地区名"));
    auto office = cells.Exact(U("事務所名"));
    cells.ByPos();
    if (!ken)
        ken = cells.Matching(U("施.*工.*県"));
    if (!district)
        district = cells.Matching(U("地.*区"));
    if (!office)
        office = cells.Matching(U("事.*務.*所.*名"));
    // The strict pattern, which asks for a date in the same cell, is tried over the whole list
    // before the loose one. Otherwise an earlier cell holding just the label could hide the cell
    // that has the date.
    auto either = [&](const char *first, const char *second) {
        auto c = cells.Matching(U(first));
        return c ? c : cells.Matching(U(second));
    };
    const auto start = either("工.*期.*自.*年.*月.*日", "工.*期");
    const auto end1 = either("当初[\\)）].*至.*年.*月.*日", "当初[\\)）]");
    const auto end2 = either("回変更[\\)）].*至.*年.*月.*日", "回変更[\\)）]");
    // From here on values are read from the cells beside the labels, which needs row order.
    cells.ByRow();
    auto right = [&](const std::optional<TCell> &label) {
        const auto next = label ? cells.RightOf(*label) : std::nullopt;
        return next ? next->Text : QString();
    };
    header.Set("工事名", right(name));
    header.Set("工事地名", right(site));
    header.Set("施工県", LabelledValue(cells, ken, "施工県"));
    header.Set("地区名", LabelledValue(cells, district, "地区"));
    header.Set("事務所名", LabelledValue(cells, office, "事務所名"));
    header.Set("工期自", EraDate(cells, start, U("工.*期"), eras));
    header.Set("工期至", EraDate(cells, end1, U("当初[\\)）]"), eras));
    header.Set("工期至2", EraDate(cells, end2, U("回変更[\\)）]"), eras));
    if (end2) {
        // "第2回変更)" yields "2回変更" and then 2. When the label carries no number the field is left
        // blank and not set to 0.
        const QString m = FirstMatch(end2->Text, QStringLiteral("[0-9]+回変更"));
        header.Set("変更回数", m.isEmpty() ? QString() : QString::number(DigitsOf(m)));
    }
}

// ---- breakdown items

struct TGridItem
{
    // Col is the sheet column counted from 1, while Row is the line within the item counted from
    // 0.
    int Col = 0, Row = 0;
    QString Text;
};

struct TGridList
{
    std::vector<TGridItem> Items;
    void Sort()
    {
        std::stable_sort(Items.begin(), Items.end(), [](const TGridItem &a, const TGridItem &b) {
            return std::tie(a.Row, a.Col) < std::tie(b.Row, b.Col);
        });
    }
    const TGridItem *FirstOfRow(int row) const
    {
        // This is the leftmost cell of the line once Sort has run; before that it is just the
        // first one added.
        for (const TGridItem &g : Items)
            if (g.Row == row)
                return &g;
        return nullptr;
    }
    QString TextOfRow(int row) const
    {
        const TGridItem *g = FirstOfRow(row);
        return g ? g->Text : QString();
    }
};

// One breakdown entry, filled in two steps: the sheet pass sets Level and Class and fills the
// grids, and DeriveItem works out the texts from them. Levels 1 to 4 are blocks and levels from 6
// up are resource rows. Items still at 0 or 5 are not written.
struct TNDatItem
{
    int Level = 0;
    QString Code, Name, Spec, Unit, PrevQty, CurQty, UnitQty, BugakYM;
    QStringList Conditions; // question, answer pairs
    // Points into ClassTable and is not owned. It stays null for an item opened by a plain number
    // from 1 to 4.
    const TTKbnItem *Class = nullptr;
    TGridList Names, Units, Quantities, InputConds, Remarks;
    // The sheet rows taken so far, which is also the line number the next row's cells start at.
    int RowCount = 0;
};

using TNDatList = std::vector<std::unique_ptr<TNDatItem>>;

// The first column of each area, counted from 1. An area ends one column before the next begins,
// so AddCells expects the columns to ascend from Name to Remarks.
struct TDataColumns
{
    int Name = 0, Unit = 0, Quantity = 0, Condition = 0, Remarks = 0;
};

void AddCells(TNDatItem &item, const QStringList &row, const TDataColumns &cols, int lastCol)
{
    auto add = [&](TGridList &grid, int from, int to) {
        for (int c = from; c <= to; ++c) {
            // A row may hold fewer cells than the sheet has columns, so the area is cut off at the
            // row's own end.
            if (c - 1 >= row.size())
                break;
            // Outer line breaks are removed before the split; a leading one would otherwise shift
            // the cell's text down by a line.
            const QString t = TrimSet(
                row[c - 1], [](QChar ch) { return IsBlank(ch) || ch == u'\r' || ch == u'\n'; });
            if (t.isEmpty())
                continue;
            const QStringList lines = t.split(u'\n');
            for (int l = 0; l < lines.size(); ++l)
                grid.Items.push_back({c, item.RowCount + l,
                                      TrimSet(lines[l], [](QChar ch) { return ch == u'\r'; })});
        }
    };
    add(item.Names, cols.Name, cols.Unit - 1);
    add(item.Units, cols.Unit, cols.Quantity - 1);
    add(item.Quantities, cols.Quantity, cols.Condition - 1);
    add(item.InputConds, cols.Condition, cols.Remarks - 1);
    add(item.Remarks, cols.Remarks, lastCol);
    ++item.RowCount;
}

// The class and level a 区分 text gives; the current item is Items.back().
void ClassifyRow(const QString &kubun, TNDatList &items)
{
    // "標準(3)" opens a 標準 item at level 3 + 5 = 8. A bare "標準" opens one at level 0, and a
    // following "2" then sets that same item to level 7. A "3" after an item whose level is
    // already set opens a new block at level 3.
    const QString k = LCMapStr(kubun, kMapHalfWidth);
    bool isInt = false;
    const int kInt = k.toInt(&isInt);
    TNDatItem *current = items.empty() ? nullptr : items.back().get();
    // A number that comes while the current item is still at level 0 completes that item; it must
    // not reach the branch that opens a block.
    if (!isInt || (current && current->Level == 0)) {
        QString name = k;
        int n = isInt ? kInt : 0;
        const qsizetype open = k.indexOf(u'(');
        if (open >= 0) {
            name = k.left(open).trimmed();
            QString number;
            for (qsizetype i = open + 1; i < k.size(); ++i) {
                const QChar c = k[i];
                // Reading stops at the first character that cannot belong to a number, usually the
                // closing bracket. Nothing readable gives 0, and a fraction is cut off, so "(1.5)"
                // counts as 1.
                if (!(c.isDigit() && c.unicode() < 0x80) && c != u'+' && c != u'-' && c != u'.')
                    break;
                number += c;
            }
            n = int(number.toDouble());
        }
        const auto cls = ClassTable().find(name);
        if (cls != ClassTable().end()) {
            auto item = std::make_unique<TNDatItem>();
            item->Class = &cls->second;
            item->Level = n <= 0 ? 0 : std::abs(n) + 5;
            items.push_back(std::move(item));
        } else if (current && n != 0 && current->Level <= 5) {
            // A text with an unknown name but a number can still set the level, as long as the
            // current item has not yet gone above 5.
            current->Level = std::abs(n) + 5;
        }
    } else if (kInt >= 1 && kInt <= 4) {
        auto item = std::make_unique<TNDatItem>();
        item->Level = kInt;
        items.push_back(std::move(item));
    } else if (current) {
        // Any other number re-levels the current item; 0 leads to level 5, which WriteItems leaves
        // out.
        current->Level = std::abs(kInt) + 5;
    }
}

QString YmdOf(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QString();
    // A text that does not parse as a date leaves the field empty, so a stray entry beside the
    // label does not stop the import.
    try {
        return StrToDateFmt(text, QStringLiteral("YYYY/MM/DD"))
            .toString(QStringLiteral("yyyyMMdd"));
    } catch (const EZQError &) {
        return QString();
    }
}

void ReadDataSheet(const TImportTable &sheet, const QString &sheetName, const QString &fileName,
                   THeader &header, TNDatList &items)
{
    // The labels must stand in the first eight rows, and most of them have to match in full,
    // including the blanks inside them.
    TCells cells = HeaderCells(sheet, 8);
    auto find = [&](const char *text) { return cells.Exact(U(text)); };
    const auto name = find("工事名"), site = find("工事地名"), business = find("事業区分"),
               workClass = find("工事区分"), from = find("工期(自)"), to = find("工期(至)"),
               kubun = find("区分"), nameCol = find("工事区分・工種 ・種別 ・細別・施工歩掛"),
               unit = find("単 位"), remarks = find("摘 要");
    auto quantity = find("数 量");
    auto condition = find("入 力 条 件");
    cells.ByPos();
    // Exact wording is preferred; the patterns catch other spacing. For the condition column 単 価
    // is accepted last, so it cannot displace a real 入 力 条 件 heading.
    if (!quantity)
        quantity = cells.Matching(U("数.*量"));
    if (!condition)
        condition = cells.Matching(U("入.*力.*条.*件"));
    if (!condition)
        condition = cells.Exact(U("単 価"));
    // The place name and the two period labels may be missing, but these nine may not. The check
    // has to come before the columns are set up, because the optionals are dereferenced there
    // without another test.
    for (const std::optional<TCell> *required : std::initializer_list<const std::optional<TCell> *>{
             &name, &business, &workClass, &kubun, &nameCol, &unit, &quantity, &condition,
             &remarks})
        if (!*required)
            throw EZQError(
                U("ヘッダ情報が取得できません(%1)、入力データシートの内容を確認してください。")
                    .arg(sheetName) +
                QStringLiteral("\r\n[%1]").arg(fileName));

    const TDataColumns cols{nameCol->Col, unit->Col, quantity->Col, condition->Col, remarks->Col};
    const int lastCol = sheet.Cols;
    // Data begins below the lowest of these headings: with 区分 in row 5 and 数 量 in row 6 it starts
    // at row 7.
    const int first = std::max({kubun->Row, quantity->Row, condition->Row, remarks->Row}) + 1;
    auto textAt = [&](int row, int col) {
        const QStringList &r = sheet.Rows[size_t(row - 1)];
        return col - 1 < r.size() ? TrimCell(r[col - 1]) : QString();
    };
    for (int i = first; i <= int(sheet.Rows.size()); ++i) {
        if (textAt(i, name->Col) == name->Text) {
            ++i; // the repeated page heading and the line under it
            continue;
        }
        const QString k = textAt(i, kubun->Col);
        // The column headings are repeated inside the data as well and would otherwise be added to
        // the current item.
        if (k == kubun->Text)
            continue;
        // A row with an empty 区分 continues the newest item, which may come from the preceding
        // sheet. Rows before the first item are dropped.
        if (!k.isEmpty())
            ClassifyRow(k, items);
        if (!items.empty())
            AddCells(*items.back(), sheet.Rows[size_t(i - 1)], cols, lastCol);
    }

    cells.ByRow();
    // The bound keeps an empty field empty. Without it, a blank beside 事業区分 would return the next
    // label in the row as its value.
    auto right = [&](const std::optional<TCell> &label, const std::optional<TCell> &bound) {
        if (!label)
            return QString();
        const auto next =
            cells.RightOf(*label, bound ? std::optional<int>(bound->Col) : std::nullopt);
        return next ? next->Text : QString();
    };
    header.Set("工事名", right(name, unit));
    header.Set("工事地名", right(site, unit));
    header.Set("事業区分", right(business, from));
    header.Set("工事区分", right(workClass, to));
    header.Set("工期自", YmdOf(right(from, std::nullopt)));
    header.Set("工期至", YmdOf(right(to, std::nullopt)));
}

// CP932 bytes of a character: one for ASCII and half-width katakana.
int ByteWidth(QChar c)
{
    const ushort u = c.unicode();
    return u < 0x80 || (u >= 0xFF61 && u <= 0xFF9F) ? 1 : 2;
}

void AddCondition(TNDatItem &item, int row)
{
    QString question, answer;
    std::vector<const TGridItem *> cells;
    for (const TGridItem &g : item.InputConds.Items)
        if (g.Row == row)
            cells.push_back(&g);
    if (cells.empty())
        return;
    // The row's leftmost cell holds the question and often the start of the answer too, split by
    // width. Sixteen full-width characters make 32 bytes, so a single blank right after them still
    // belongs to the question, while a blank after seventeen (34 bytes) ends it.
    const QString text = cells[0]->Text;
    int bytes = 0;
    qsizetype cut = text.size();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (IsBlank(text[i]) && bytes > 32) {
            cut = i;
            break;
        }
        bytes += ByteWidth(text[i]);
    }
    question = text.left(cut);
    // The remainder of the first cell and the other cells are joined with single blanks. If the
    // text was not cut the remainder is empty, and the final trim removes the blank it would leave
    // in front.
    QStringList rest{TrimBlanks(text.mid(cut))};
    for (size_t i = 1; i < cells.size(); ++i)
        rest << cells[i]->Text;
    answer = rest.join(u' ').trimmed();
    // Both parts are added together, even when empty, so that the list keeps its question and
    // answer pairs.
    item.Conditions << question << answer;
}

// Turns the collected cells into the item's final texts. Sorting has to come first, because the
// line lookups and AddCondition take the first cell of a line to be the leftmost.
void DeriveItem(TNDatItem &item)
{
    for (TGridList *g :
         {&item.Names, &item.Units, &item.Quantities, &item.InputConds, &item.Remarks})
        g->Sort();
    if (item.Class) {
        // The class from the 区分 column picks the pattern, and the first remark that matches
        // supplies the code. Only 損耗 and ｺﾒﾝﾄ get a fixed prefix when no remark matches.
        for (const TGridItem &g : item.Remarks.Items) {
            const QRegularExpressionMatch m = item.Class->Pattern.match(g.Text);
            if (m.hasMatch()) {
                item.Code = m.captured(0);
                break;
            }
        }
        if (item.Code.isEmpty() && item.Class->Name == U("損耗"))
            item.Code = QStringLiteral("ZX");
        if (item.Code.isEmpty() && item.Class->Name == U("ｺﾒﾝﾄ"))
            item.Code = QStringLiteral("#");
    }
    item.Name = item.Names.TextOfRow(0) + item.Names.TextOfRow(1);
    for (int r = 2; r < item.RowCount; ++r)
        item.Spec += item.Names.TextOfRow(r);
    if (!item.Units.Items.empty())
        item.Unit = item.Units.Items.front().Text; // sorted: the lowest row's first cell
    const bool percent = LCMapStr(item.Unit, kMapHalfWidth) == u"%";
    item.PrevQty = item.Quantities.TextOfRow(0);
    item.CurQty = item.Quantities.TextOfRow(percent ? 0 : 1);
    if (item.CurQty.isEmpty())
        item.CurQty = item.PrevQty;
    for (const TGridItem &g : item.Remarks.Items) {
        const QRegularExpression rx = Rx(U("単位数量[ 0-9\\.]+"));
        // A label followed by nothing but blanks gives an empty quantity, so the search moves on
        // to the next occurrence and then to the next remark.
        for (auto it = rx.globalMatch(g.Text); it.hasNext() && item.UnitQty.isEmpty();)
            item.UnitQty = TrimBlanks(it.next().captured(0).remove(U("単位数量")));
        if (!item.UnitQty.isEmpty())
            break;
    }
    for (const TGridItem &g : item.Remarks.Items) {
        const QRegularExpression rx = Rx(U("歩掛適用[ 0-9\\.]+"));
        for (auto it = rx.globalMatch(g.Text); it.hasNext() && item.BugakYM.isEmpty();) {
            const QString t = TrimBlanks(it.next().captured(0).remove(U("歩掛適用")));
            // "歩掛適用2019.4" leaves "2019.4" and becomes 20190401, the first day of that month. A
            // month outside 1 to 12 is ignored and the search continues.
            const QRegularExpressionMatch ym =
                QRegularExpression(QStringLiteral("^([0-9]{4})[ .]+([0-9]{1,2})")).match(t);
            if (ym.hasMatch()) {
                const int m = ym.captured(2).toInt();
                if (m >= 1 && m <= 12)
                    item.BugakYM = QString::asprintf("%.4d%.2d01", ym.captured(1).toInt(), m);
            }
        }
        if (!item.BugakYM.isEmpty())
            break;
    }
    std::vector<int> rows;
    if (item.Level == 4) {
        QString kikaku;
        bool seenQuestion = false;
        // At level 4 a text in sheet column 6, from the third line down and before the first
        // question, replaces the specification; if there are several, the last one counts. Lines
        // starting with Q and a number are kept as conditions.
        for (const TGridItem &g : item.InputConds.Items) {
            if (Matches(g.Text, QStringLiteral("^Q[0-9]+"))) {
                seenQuestion = true;
                rows.push_back(g.Row);
            } else if (!seenQuestion && g.Col == 6 && g.Row > 1 && !g.Text.isEmpty()) {
                kikaku = g.Text;
            }
        }
        if (!kikaku.isEmpty())
            item.Spec = kikaku;
    } else if (item.Level > 4 && Matches(item.Code, QStringLiteral("^C|^D|^W|^K"))) {
        for (const TGridItem &g : item.InputConds.Items)
            if (Matches(g.Text, QStringLiteral("J[0-9]+")))
                rows.push_back(g.Row);
    }
    for (int r : rows)
        AddCondition(item, r);
}

void WriteItems(TEstimateDocWriter &w, const THeader &header, const TNDatList &items)
{
    for (const char *name : {"工事名", "工事地名", "事業区分", "工事区分", "施工県", "地区名",
                             "事務所名", "工期自", "工期至", "工期至2", "変更回数"}) {
        const auto v = header.Values.find(U(name));
        if (v != header.Values.end())
            w.SetHeader(U(name), v->second);
    }
    TXMLTag &doc = w.Doc();
    for (const auto &item : items) {
        // These levels mean that no usable level was found for the item, so it has no place in the
        // hierarchy.
        if (item->Level == 0 || item->Level == 5)
            continue;
        const bool block = item->Level <= 4;
        TXMLNode *e = w.AddItem(item->Level);
        w.Put(e, U("名称"), item->Name);
        w.Put(e, U("規格"), item->Spec);
        w.Put(e, U("単位"), item->Unit);
        w.Put(e, U("前回数量"), item->PrevQty);
        w.Put(e, U("今回数量"), item->CurQty);
        if (block)
            w.Put(e, U("単位数量"), item->UnitQty);
        else
            w.Put(e, U("コード"), item->Code);
        w.Put(e, U("歩掛適用年月"), item->BugakYM);
        doc.WriteInteger(e, item->Level, U("レベル"));
        // Steps through the question and answer pairs; a pair without a question is left out.
        for (int i = 0; i + 1 < item->Conditions.size(); i += 2)
            if (!item->Conditions[i].isEmpty())
                w.AddCondition(e, U(block ? "Q条件" : "J条件"), item->Conditions[i],
                               item->Conditions[i + 1]);
    }
    TXMLNode *body = doc.GetNode(doc.FindRoot(), {U("体系ブロック")});
    const QStringList costRows =
        U("直接工事費,純工事費,工事原価,工事価格,消費税相当額,工事費計").split(u',');
    // Drops the cost summary rows directly under 体系ブロック. The following node is fetched before the
    // deletion, because a deleted node can no longer lead to it.
    for (TXMLNode *n = doc.GetNode(body, {U("体系")}); n;) {
        TXMLNode *next = doc.NextNode(n);
        if (costRows.contains(doc.ReadString(n, U("名称"))))
            doc.DeleteNode(n);
        n = next;
    }
}

} // namespace

void ReadInputDataList(const QString &fileName, TXMLTag &doc, const TJpnYear_List *eras)
{
    // If there is no resource object either, eras stays null and EraDate reads dates without era
    // names.
    if (!eras && ZQResource())
        eras = &ZQResource()->JpnYearList();
    THeader header;
    // Shared by all sheets, so an item begun at the end of one data sheet can go on in the next.
    TNDatList items;
    const QStringList names = ReadBookSheetNames(fileName);
    for (int s = 0; s < names.size(); ++s) {
        const TImportTable sheet = ReadBookSheet(fileName, s);
        const TCells top = HeaderCells(sheet, 8);
        // The title in the first eight rows marks a cover sheet. Any other sheet is read as data
        // and raises if its labels are missing.
        if (top.Matching(U("鏡[\\(（]入力データリスト[\\)）]")))
            ReadCoverSheet(sheet, header, eras);
        else
            ReadDataSheet(sheet, names[s], fileName, header, items);
    }
    // Runs once all sheets are read; earlier, an item's last lines could still be missing.
    for (const auto &item : items)
        DeriveItem(*item);
    // The document is passed on only here, after the steps that can reject the workbook.
    TEstimateDocWriter w(doc);
    WriteItems(w, header, items);
}

} // namespace zq
