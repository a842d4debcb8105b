#pragma once
// One page of a print book drawn onto the drawing layer: pictures, cell backgrounds and fill
// patterns, borders and texts of the page's cells, and the page decorations (serial number,
// page number, sheet or municipality name, company name) the print options ask for.
#include "output/CrDraw.h"
#include "output/PageForms.h"
#include "output/workbook/XlsPrnBook.h"

#include <QRectF>
#include <QString>
#include <vector>

namespace zq {

struct TZQRegistry;

// The print options the page follows.
struct TPagePrintOptions
{
    bool FigMetafile = true; // pictures stay vector on the printer
    int FigQuality = 0;      // 0 quality first, 1 speed first
    int FigColor = 1;        // 0 black and white, 1 colour
    QString DefaultFont;     // of the decorations; the grid book's default when empty
    bool SerialNo = false;
    bool PageNo = false;
    int PageNoPosition = 1; // 0 header line, else footer line
    bool PageNoHHT = false; // page numbers on covers, inner covers and contents pages
    bool PageNoHMT = false;
    bool PageNoHNT = true;
    int HeaderPos = 5; // millimetres from the paper's edge
    int FooterPos = 10;
    bool DefaultName = false;
    bool CompanyName = false;
    QString CompanyNameBuf;
    // The municipality's base name in place of the sheet name.
    bool ForceBaseName = false;
    QString BaseName;

    // The options of the settings record; ForceBaseName is the installation's option and takes
    // the base name of the enabled region.
    static TPagePrintOptions FromSettings(const TZQRegistry &settings, bool forceBaseName);
};

// The serial number and page number texts of one page.
struct TPageInfo
{
    QString SerialText;
    QString PageText;
};

// Where the page goes: the printer (a PDF, the spooler) or a preview image; the printer takes
// pictures as drawn, the preview as bitmaps of its resolution.
struct TPageTarget
{
    bool Printer = true;
    int Dpi = 300;
};

// Grid lengths in print units: P pixels at 96 per inch print at 0.92 of their size, in
// hundredths of a millimetre.
int GridPixelsToUnits(Extended pixels);
// A font size in points, in hundredths of a millimetre.
int PointsToUnits(Extended points);

// Where one page of a print book lies on its paper, in millimetres from the paper's top-left
// corner, at the zoom it prints at.
struct TPageGeometry
{
    int Zoom = 100;
    QRectF Printable;         // the paper less the form's margins: pages end inside it
    std::vector<QRectF> Rows; // the page's rows through its last written one, across its columns
};

// How far a border line may reach past the edge of its cell (a thick line, or the second line
// of a double one), in millimetres.
inline constexpr qreal kBorderReachMm = 1.0;

// The zoom the sheet of Page prints at: its own, lowered to the largest whole percent at which
// every page of the sheet, border lines included, ends inside the right and bottom edges of the
// form's printable area; never below 10. The zoom scales the whole page from the paper's
// corner, its margins too. A sheet without manual row breaks keeps its own zoom.
int PagePrintZoom(const TXlsPrnBook &book, const TPrnPage &page, const TCrPageForm &form);
TPageGeometry PageGeometry(const TXlsPrnBook &book, const TPrnPage &page, const TCrPageForm &form);

class TPageDrawing
{
public:
    explicit TPageDrawing(TPagePrintOptions options, TPageTarget target = {});
    virtual ~TPageDrawing();

    // Draws page PageNo (from 1) of the book, lying at Page, onto the drawing layer, which the
    // caller has cleared and prepared for the page's form; answers 0.
    virtual int RenderPages(TCrDraw &draw, const TCrPageForm &form, const TXlsPrnBook &book,
                            int pageNo, const TPageInfo &info, const TPrnPage &page);

    const TPagePrintOptions &Options() const { return m_options; }

private:
    struct TPage;
    void DrawPictures(TCrDraw &draw, const TPage &p) const;
    void DrawCells(TCrDraw &draw, const TPage &p) const;
    void DrawCell(TCrDraw &draw, const TPage &p, int col, int row, int x, int y) const;
    void DrawDecorations(TCrDraw &draw, const TPage &p, const TPageInfo &info) const;

    TPagePrintOptions m_options;
    TPageTarget m_target;
};

} // namespace zq
