#pragma once
// What the assist panel of the formula editor lists: the variables of the current item with
// their values (an item model; the linked variables, when shown, above a separator row), and
// the operators and functions a double click inserts.
#include "formula/RPCore.h"

#include <QAbstractTableModel>
#include <QSet>
#include <vector>

namespace zq::calcsheets {

// One row of the operator or function list: the text it inserts and its description.
struct THintEntry
{
    QString Text;
    QString Description;
    // The caption: the text without surrounding blanks.
    QString Caption() const { return Text.trimmed(); }
};
const std::vector<THintEntry> &OperatorHints();
const std::vector<THintEntry> &FunctionHints();

class TVariableListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // Where the variables come from: the engine's two lists, the editor's link-variable lists
    // and the folded names the item's links gave the engine.
    struct TSource
    {
        const TRPItems *Variables = nullptr;
        const TRPItems *PercentVariables = nullptr;
        std::vector<const TRPItems *> LinkLists;
        QSet<QString> LinkedNames;
    };

    enum Roles { LinkedRole = Qt::UserRole + 1, SeparatorRole };

    // Rebuild: the copies are taken anew from Source; otherwise only the rows are laid out
    // again (the linked variables shown or not).
    void FillVariableList(bool rebuild, const TSource &source);
    void FillVariableList(bool rebuild);
    bool ShowLinkedVars = false;
    // A click on the 変数名 heading shows or hides the linked variables.
    void ColumnClick(int column);

    // The variable of a row; nullptr for the separator.
    const TRPItem *Variable(int row) const;
    bool IsSeparator(int row) const { return row >= 0 && !Variable(row); }
    bool IsLinked(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    TRPItems m_local, m_percent, m_linked;
    std::vector<const TRPItem *> m_display; // VarDisplayList: nullptr is the separator
    int m_linkedShown = 0;                  // rows before the separator
};

} // namespace zq::calcsheets
