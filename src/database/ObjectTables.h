#pragma once
// Embedded objects and pictures of the Excel-folder and figure tables, which hold them as the
// container's saved stream.
#include "database/DesignTables.h"
#include "foundation/ObjectBytes.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQTypes.h"

#include <QByteArray>
#include <array>

namespace zq {

// The stored Excel folder, which loads its workbooks as the work form does.
class TTblEXF : public TDesignStoredTbl<TTblEXW>
{
public:
    using TDesignStoredTbl::TDesignStoredTbl;
    void LoadExcel(TObjectContainer &container);
};
inline void DeclareWorkEXW(TTblEXW &table, const QString &workNo)
{
    table.DeclareWork(workNo);
}
inline void CreateWorkEXW(TTblEXW &table)
{
    table.CreateWork();
}

enum { exwExcelNo = 1, exwExcelOrder = 2, exwDelCount = 3, exwSansiki = 4, exwData = 5 };
enum {
    fgwFigrCode = 1,
    fgwDelCount = 2,
    fgwSentaku = 3,
    fgwName = 4,
    fgwKubn = 5,
    fgwForm = 6,
    fgwInfo = 7
};

// The workbook of the current Excel-folder row into the container (nothing for "NO DATA!").
void LoadWorkExcel(TTblEXW &table, TObjectContainer &container);
// The container's object into the current Excel-folder row (in edit or insert state).
void SaveWorkExcel(TTblEXW &table, TObjectContainer &container);
// The picture and display settings of the current row of a figure table into the container:
// the content kind's position, the style text and the saved stream are the given fields.
void LoadFigureRow(TMyFieldAccess &row, int kubnField, int formField, int infoField,
                   TObjectContainer &container);
// The element names of a figure's display settings in a block.
struct TFigureInfoNames
{
    QString Width, Height, Angle, HoldAspect, RefOriginal, PrnAutoSize;
    QString CropLeft, CropTop, CropRight, CropBottom;
};
// Those of the figure tables' "%blfigr" block.
const TFigureInfoNames &FigureBlockNames();
// Writes the settings under Block (through the getters, so that content never shown yet is
// stored at its natural size): size, angle, options, then the trims left, right, top, bottom.
void WriteFigureInfo(TXMLTag &doc, TXMLNode *block, TOLEInfo &info, const TFigureInfoNames &names);
// Reads them back: the size when width and height are both there and not empty, else the size
// follows the natural size at the next use; options absent or empty are on; nothing is reset.
void ReadFigureInfo(const TXMLTag &doc, TXMLNode *block, TOLEInfo &info,
                    const TFigureInfoNames &names);
// The figure of the current figure row, with its display settings, into the container.
void LoadWorkFigure(TTblFGW &table, TObjectContainer &container);
// The container's content and settings into the current figure row (in edit or insert state).
void SaveWorkFigure(TTblFGW &table, TObjectContainer &container);

} // namespace zq
