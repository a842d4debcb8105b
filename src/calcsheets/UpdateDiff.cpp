/*
 * Turns the rows an item has now and the rows it had before into text lines, compares the two
 * sides and collects the differences in Lines. AddItem drives this: AddDiffRows feeds one list per
 * side through DiffRowLines, and an item whose comparison yields nothing leaves no trace. The
 * sheet's heading is put in front of the first item that differs, so an update without differences
 * leaves Lines empty. Writing the listing to disk is a separate step through WriteDiffLog.
 */
#include "calcsheets/UpdateDiff.h"

#include "calcsheets/CalcItem.h"
#include "calcsheets/Recalc.h"
#include "foundation/Labels.h"
#include "foundation/SheetKinds.h"
#include "foundation/TextFile.h"

#include <QDir>
#include <QStandardPaths>

namespace zq::calcsheets {

QStringList DiffRowLines(const TRowItem &row)
{
    const TObjItem *object = row.Object;
    switch (row.Kind) {
    case rkFormula:
        return row.DspLines;
    case rkSheet:
        // An embedded sheet whose object or calculation item is not there adds no text instead of
        // failing.
        if (!object || !object->Calc)
            return {};
        return {SheetCaption(object->Calc->Sheet.LsTyp, &object->Calc->Sheet) +
                QStringLiteral(" － ") + object->Calc->Sheet.LsNam};
    case rkDrawingA3:
    case rkDrawingA4:
    case rkDrawingPart:
        return {DrawingDiffLine(row.Kind,
                                object && object->Figure ? object->Figure->FileName : QString())};
    default:
        return {};
    }
}

QString DrawingDiffLine(int kind, const QString &fileName)
{
    static const QString heads[] = {QStringLiteral("詳細図(A3版) "),
                                    QStringLiteral("詳細図(A4版) "),
                                    QStringLiteral("参照図       ")};
    // The subtraction needs the three drawing kinds to be consecutive and in the order of heads:
    // rkDrawingPart is 6 and rkDrawingA3 is 4, which gives heads[2].
    return heads[kind - rkDrawingA3] + fileName;
}

void AddDiffRows(TDiffNList &list, const TRowList &rows, int &counter)
{
    for (int i = 0; i < rows.Count(); ++i) {
        const TRowItem &row = *rows.GetItem(i);
        list.AddLines(&row, DiffRowLines(row), counter, i);
    }
}

QString DiffLogPath()
{
    return UserDataFilePath(QStringLiteral("DifLog.txt"));
}

void WriteDiffLog(const QString &path, const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    SaveTextFile(path, text);
}

TUpdateDiffList::TUpdateDiffList(qint32 baseKind, std::vector<TDiffNodeText> path,
                                 QString sheetCaption, QString lsNam)
    : m_baseKind(baseKind)
    , m_path(std::move(path))
    , m_sheetCaption(std::move(sheetCaption))
    , m_lsNam(std::move(lsNam))
{
}

QString TUpdateDiffList::ColumnHeading()
{
    return QStringLiteral(
        "段落/ 行   -------------------------- 更新後 -------------------------- ｜ "
        "段落/ 行   -------------------------- 更新前 --------------------------");
}

QStringList TUpdateDiffList::Heading() const
{
    static const QString levels[] = {
        QStringLiteral("[工事区分] : "), QStringLiteral("   [工    種] : "),
        QStringLiteral("      [種    別] : "), QStringLiteral("         [細    別] : ")};
    const bool general = m_baseKind == skGeneralCalc;
    if (!general && m_baseKind != skUnitQuantityCalc && m_baseKind != skPriceBreakdown)
        return {};
    // The sheet's node and the nodes above it, up to the 工事区分.
    const size_t depth = general ? 3 : 4;
    // Takes the lowest levels of the path: 6 nodes with depth 4 start at node 2, which gets
    // levels[4 - (6 - 2)] = levels[0]. A path of 2 nodes starts at levels[2], so the sheet's own
    // node keeps the last caption. The comparison keeps the unsigned subtraction from wrapping on
    // a short path.
    const size_t from = m_path.size() > depth ? m_path.size() - depth : 0;
    QStringList out;
    for (size_t i = from; i < m_path.size(); ++i)
        out << levels[depth - (m_path.size() - i)] +
                   AppendParenNote(m_path[i].Name, m_path[i].Kika);
    out << QString(general ? 7 : 10, u' ') +
               QStringLiteral("(%1 : %2)").arg(m_sheetCaption, m_lsNam);
    return out;
}

void TUpdateDiffList::AddItem(const QString &name, const QString &kika, bool common,
                              const TRowList &rows, const TRowList &oldRows)
{
    TDiffNList now, before;
    int counter = 0;
    AddDiffRows(now, rows, counter);
    // Both sides count from 0, so that their blocks are numbered alike.
    counter = 0;
    AddDiffRows(before, oldRows, counter);
    QStringList diff;
    m_comparer.CompareToText(now, before, diff);
    if (diff.isEmpty())
        return;
    if (Lines.isEmpty())
        Lines << Heading();
    const QString text = AppendSlashNote(name, kika);
    // In these two kinds an item is captioned as a material whether it is common or not.
    if (m_baseKind == skUnitQuantityCalc || m_baseKind == skPriceBreakdown)
        Lines << QStringLiteral("            [材    料] : ") + text;
    else if (common)
        Lines << QStringLiteral("         [%1]").arg(text);
    else
        Lines << QStringLiteral("         [細    別] : ") + text;
    Lines << ColumnHeading() << diff << QString();
}

} // namespace zq::calcsheets
