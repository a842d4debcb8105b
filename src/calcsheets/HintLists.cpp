/*
 * Supplies the fixed hint tables for operators and functions and a two-column table model of
 * variables with their values. A rebuild copies the source's variables into three lists held by
 * the model: linked, ordinary and percent. The display list then holds pointers into those copies,
 * linked ones first, and every row lookup goes through it. Filling without a rebuild only arranges
 * the same copies anew, which is how a header click shows or hides the linked ones.
 */
#include "calcsheets/HintLists.h"

#include <QColor>

namespace zq::calcsheets {

// Built on the first call and shared afterwards, so callers may keep the reference.
const std::vector<THintEntry> &OperatorHints()
{
    static const std::vector<THintEntry> list = {
        {QStringLiteral("!"), QStringLiteral("左代入式")},
        {QStringLiteral("="), QStringLiteral("代入式")},
        {QStringLiteral("+"), QStringLiteral("加算")},
        {QStringLiteral("-"), QStringLiteral("減算")},
        {QStringLiteral("*"), QStringLiteral("乗算")},
        {QStringLiteral("/"), QStringLiteral("除算")},
        {QStringLiteral("^"), QStringLiteral("べき乗")},
        {QStringLiteral("<"), QStringLiteral("より小さい")},
        {QStringLiteral(">"), QStringLiteral("より大きい")},
        {QStringLiteral("<="), QStringLiteral("以下")},
        {QStringLiteral(">="), QStringLiteral("以上")},
        {QStringLiteral("<>"), QStringLiteral("等しくない")},
        {QStringLiteral("'"), QStringLiteral("印字注釈")},
        {QStringLiteral("\""), QStringLiteral("コメント")},
        {QStringLiteral("#"), QStringLiteral("計算注釈")},
    };
    return list;
}

// The first text shows the call with its argument places, the second explains it; π alone takes no
// argument.
const std::vector<THintEntry> &FunctionHints()
{
    static const std::vector<THintEntry> list = {
        {QStringLiteral("ROUND(値, 桁)"), QStringLiteral("四捨五入")},
        {QStringLiteral("ROUNDDOWN(値, 桁)"), QStringLiteral("切り捨て")},
        {QStringLiteral("ROUNDUP(値, 桁)"), QStringLiteral("切り上げ")},
        {QStringLiteral("√(値)"), QStringLiteral("平方根")},
        {QStringLiteral("3√(値)"), QStringLiteral("立方根")},
        {QStringLiteral("π"), QStringLiteral("円周率")},
        {QStringLiteral("SIN(値)"), QStringLiteral("正弦")},
        {QStringLiteral("COS(値)"), QStringLiteral("余弦")},
        {QStringLiteral("TAN(値)"), QStringLiteral("正接")},
        {QStringLiteral("ABS(値)"), QStringLiteral("絶対値")},
        {QStringLiteral("ARCCOS(値)"), QStringLiteral("逆余弦")},
        {QStringLiteral("ARCCOSH(値)"), QStringLiteral("逆双曲線余弦")},
        {QStringLiteral("ARCSIN(値)"), QStringLiteral("逆正弦")},
        {QStringLiteral("ARCSINH(値)"), QStringLiteral("逆双曲線正弦")},
        {QStringLiteral("ARCTAN(値)"), QStringLiteral("逆正接")},
        {QStringLiteral("ARCTANH(値)"), QStringLiteral("逆双曲線正接")},
        {QStringLiteral("COSH(値)"), QStringLiteral("双曲線余弦")},
        {QStringLiteral("DEG(値)"), QStringLiteral("度単位")},
        {QStringLiteral("EXP(値)"), QStringLiteral("自然対数(底はe)のX乗")},
        {QStringLiteral("FIX(値)"), QStringLiteral("実数の切り捨て")},
        {QStringLiteral("GRAD(値)"), QStringLiteral("グラジアン単位")},
        {QStringLiteral("INT(値)"), QStringLiteral("実数の切り捨て")},
        {QStringLiteral("LN(値)"), QStringLiteral("自然対数(底はe)")},
        {QStringLiteral("LOG(値)"), QStringLiteral("常用対数(底は10)")},
        {QStringLiteral("MOD(値, 除数)"), QStringLiteral("剰余")},
        {QStringLiteral("RAD(値)"), QStringLiteral("ラジアン単位")},
        {QStringLiteral("SINH(値)"), QStringLiteral("双曲線正弦")},
        {QStringLiteral("TANH(値)"), QStringLiteral("双曲線正接")},
        {QStringLiteral("IF(条件式, 真, 偽)"), QStringLiteral("比較")},
        {QStringLiteral("MIN(値1,値2)"), QStringLiteral("最小値")},
        {QStringLiteral("MAX(値1,値2)"), QStringLiteral("最大値")},
    };
    return list;
}

namespace {

// Display rows point at this new item and not at the source's own, so the source lists are not
// needed once the fill is done.
void CopyInto(TRPItems &list, const TRPItem &v)
{
    *list.NewItem() = v;
}

} // namespace

// Sorts each source variable into one of the three lists when rebuilding, then composes the
// display list from them. Null source lists are skipped.
void TVariableListModel::FillVariableList(bool rebuild, const TSource &source)
{
    // The rows change only between the begin and end of the reset, so attached views drop their
    // old indexes.
    beginResetModel();
    // Emptied before the lists below, because its pointers lead to their items.
    m_display.clear();
    if (rebuild) {
        m_local.Clear();
        m_percent.Clear();
        m_linked.Clear();
        auto isLinked = [&](const TRPItem &v) { return source.LinkedNames.contains(v.Name()); };
        // A name met again, in a second link list for instance, is not added twice; the first copy
        // found stays.
        auto addLinked = [&](const TRPItem &v) {
            if (!m_linked.Locate(v.Name()))
                CopyInto(m_linked, v);
        };
        for (const TRPItems *list : {source.Variables, source.PercentVariables}) {
            for (int i = 0; list && i < list->Count(); ++i) {
                const TRPItem &v = *list->GetItem(i);
                if (isLinked(v))
                    addLinked(v);
                else
                    CopyInto(list == source.Variables ? m_local : m_percent, v);
            }
        }
        // A link variable that is also an ordinary name of the engine is that name.
        for (const TRPItems *list : source.LinkLists)
            for (int i = 0; list && i < list->Count(); ++i) {
                // A name found in Variables was already placed by the loop above, as linked or as
                // local, so adding it here could show it in both groups.
                const TRPItem &v = *list->GetItem(i);
                if (!source.Variables || !source.Variables->Locate(v.Name()))
                    addLinked(v);
            }
        // Only the linked group is sorted; the others keep the order of their source.
        m_linked.Sort();
    }
    m_linkedShown = 0;
    if (ShowLinkedVars)
        for (int i = 0; i < m_linked.Count(); ++i)
            m_display.push_back(m_linked.GetItem(i));
    // Taken before the separator and the other variables are added, since rows below this count
    // are what IsLinked reports as linked.
    m_linkedShown = int(m_display.size());
    const size_t others = size_t(m_local.Count() + m_percent.Count());
    // The null entry is the separator row and appears only between two groups that both have rows.
    // With 2 linked and 3 others there are 6 rows, the separator at row 2; with the linked ones
    // hidden there are 3 rows and no separator.
    if (m_linkedShown > 0 && others > 0)
        m_display.push_back(nullptr);
    for (const TRPItems *list : {&m_local, &m_percent})
        for (int i = 0; i < list->Count(); ++i)
            m_display.push_back(list->GetItem(i));
    endResetModel();
}

void TVariableListModel::FillVariableList(bool rebuild)
{
    // With rebuild false the source is never looked at, so an empty one is enough.
    FillVariableList(rebuild, TSource());
}

void TVariableListModel::ColumnClick(int column)
{
    if (column != 0)
        return;
    // Switched before the fill, which reads the flag. The fill does not rebuild, so the values
    // shown remain those of the last rebuild.
    ShowLinkedVars = !ShowLinkedVars;
    FillVariableList(false);
}

// Null stands both for a row out of range and for the separator, so callers must check the result
// before using it.
const TRPItem *TVariableListModel::Variable(int row) const
{
    return row >= 0 && row < int(m_display.size()) ? m_display[size_t(row)] : nullptr;
}

bool TVariableListModel::IsLinked(int row) const
{
    return row >= 0 && row < m_linkedShown;
}

int TVariableListModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(m_display.size());
}

int TVariableListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant TVariableListModel::data(const QModelIndex &index, int role) const
{
    // An invalid index has row -1 and gives null here, so it shows as empty text just as the
    // separator does.
    const TRPItem *v = Variable(index.row());
    switch (role) {
    case Qt::DisplayRole: {
        if (!v)
            return QString();
        // The variable's text is preferred as its caption, with the name used when there is none.
        if (index.column() == 0)
            return v->Text().isEmpty() ? v->Name() : v->Text();
        QString text;
        TRPCore::ValueText(v, text);
        return text;
    }
    case Qt::ForegroundRole:
        // An empty variant leaves the view its usual text colour.
        return IsLinked(index.row()) ? QVariant(QColor(Qt::blue)) : QVariant();
    case LinkedRole:
        return IsLinked(index.row());
    case SeparatorRole:
        return IsSeparator(index.row());
    default:
        return {};
    }
}

QVariant TVariableListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == 0 ? QStringLiteral("変数名") : QStringLiteral("値");
}

} // namespace zq::calcsheets
