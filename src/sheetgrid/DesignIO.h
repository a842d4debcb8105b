#pragma once
// Writes a sheet (with its optional foot sheet) as tag text and reads it back from the tag
// tree of such text. Attributes are written only where they differ from the defaults, cell
// attributes only where they differ from those of the cell's column.
#include "foundation/LibCSV.h"
#include "foundation/XMLTag.h"

#include <QString>
#include <QStringList>

namespace zq {

class TSheet;
class TCellObj;
class TSelectionMethod;

// Line breaks as "[$D$A]", and back, for texts kept on one tag-text line.
QString EscapeLineBreaks(QString text);
QString UnescapeLineBreaks(QString text);
// An entry whose later line begins with "%" or "/%" keeps its breaks as "[$D$A]", which alone
// would end it on reading; other entries stay as they are. Restore undoes exactly that.
QString ProtectTagLines(const QString &entry);
QString RestoreTagLines(const QString &entry);

class TDesignIO
{
public:
    TDesignIO() = default;

    // The tag text of Sheet and Foot (nil: none); cell data only WithData.
    void WriteSheet(TSheet *Sheet, TSheet *Foot, QString &Text, bool WithData);
    // Reads the blocks under Tree's root into Sheet and, when given, Foot.
    void ReadSheet(TSheet *Sheet, TSheet *Foot, bool SkipCellAttributes, const TXMLTag &Tree);
    // The difference of CurrentText against BaseText, as tag text.
    void MakeLayoutDiff(const QString &BaseText, const QString &CurrentText, QString &Text);
    // Deletes the five layout blocks under Tree's root.
    void RemoveLayoutBlocks(TXMLTag &Tree);

private:
    QString SheetRecord(TSheet *sheet);
    QString ListRecord(TSelectionMethod *method, bool row);
    // Column mode with Cell nil: the column's default attributes; else the cell's, compared with
    // the column default. Empty for a cell covered by a merged area.
    QString CellRecord(TSheet *sheet, int col, int row, bool columnMode);
    QString CellText(TSheet *sheet, int col, int row);

    void ReadSheetRecord(TSheet *sheet, const QString &text);
    void ReadListRecord(TSelectionMethod *method, const QString &text);
    // Column lines with Row -1.
    void ReadCellRecord(TSheet *sheet, int col, int row, const QString &text);

    QStringList m_lines;
    TCSVList m_csv;
    TCSVList m_csv2;
};

} // namespace zq
