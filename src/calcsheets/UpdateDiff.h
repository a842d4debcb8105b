#pragma once
// The update difference listing of a formula sheet: item by item, the calculation-process text
// after the update beside the text of the rows the item had before it, under one heading of
// the sheet's place in the tree.
#include "calcsheets/DiffNList.h"
#include "calcsheets/RowList.h"

#include <vector>

namespace zq::calcsheets {

// What a row contributes to the comparison: a formula row its display lines, an embedded sheet
// its caption and name, a drawing its kind and file name, a page break nothing.
QStringList DiffRowLines(const TRowItem &row);
// A drawing's line (kinds rkDrawingA3 to rkDrawingPart): its kind, then its file name.
QString DrawingDiffLine(int kind, const QString &fileName);
// The lines of every row of Rows, each row one block.
void AddDiffRows(TDiffNList &list, const TRowList &rows, int &counter);

// A tree node above the sheet: its name and 規格.
struct TDiffNodeText
{
    QString Name, Kika;
};

// "DifLog.txt" in the user's data folder (made when missing): the listing is the user's
// document, never written beside the program.
QString DiffLogPath();
// Rewrites the file with every line in CP932 followed by CR LF, atomically; an error names the
// file.
void WriteDiffLog(const QString &path, const QStringList &lines);

class TUpdateDiffList
{
public:
    // Path: the tree nodes from the top down to the sheet's node.
    TUpdateDiffList(qint32 baseKind, std::vector<TDiffNodeText> path, QString sheetCaption,
                    QString lsNam);

    // Compares one item's rows with its old rows; an item with differences adds its block
    // (the sheet's heading first, when the listing is still empty).
    void AddItem(const QString &name, const QString &kika, bool common, const TRowList &rows,
                 const TRowList &oldRows);
    // The two column captions, each 71 bytes wide.
    static QString ColumnHeading();

    QStringList Lines;

private:
    QStringList Heading() const;

    qint32 m_baseKind;
    std::vector<TDiffNodeText> m_path;
    QString m_sheetCaption, m_lsNam;
    TDiffNList m_comparer;
};

} // namespace zq::calcsheets
