#pragma once
// An editor's layout blocks in its work-file XML: the base layout of the sheet kind, the layout
// difference against it, the whole sheet with its cell links, and the page counts of a
// page-count run.
#include "foundation/XMLTag.h"

#include <QString>
#include <vector>

namespace zq {

class TBook;
class TSheet;

class TSheetLayoutBlocks
{
public:
    // Work and Foot are the editor's sheets; Foot is nil while the foot grid is hidden.
    TSheetLayoutBlocks(TSheet *work, TSheet *foot);

    // Keeps the current layout (with cell data) as the work sheet's base layout.
    void StoreBaseLayout();
    // Reads the base layout back, leaving the per-cell attributes as they are.
    void RestoreBaseLayout();
    void ReadLayout(const TXMLTag &xml);
    // Replaces the layout blocks of Xml by the difference against the base layout; a sheet
    // that still has its base layout stores none.
    void WriteLayoutDiff(TXMLTag &xml);
    // The same for a sheet whose rows below HeadRows are rebuilt from its data at each load:
    // those rows' records and cells are left out.
    void WriteHeadLayoutDiff(TXMLTag &xml, int headRows);
    // The work sheet alone with its cell links.
    void WriteSheetData(TXMLTag &xml, bool withData);

    // The current layout of work and foot as tag text.
    QString LayoutText();

private:
    void CopyBlocks(const QString &tagText, TXMLTag &xml, bool skipEmpty);
    void WriteLinks(TXMLTag &xml);

    TSheet *m_work;
    TSheet *m_foot;
};

// "<column letters>-<row>" of a cell position: B-12 for column 2, row 12.
QString LinkPositionText(int col, int row);
// The element of a cell link by its kind: 1-4 "%claval".."%cldval", else "%clval".
QString LinkElementName(int kind);

// Results of a page-count run.
struct TPageCount
{
    int PageCount = 0;
    int SheetCount = 0; // paper sheets: an A3 page counts twice
    bool operator==(const TPageCount &) const = default;
};

// Run kind of the recalculation that counts the pages.
constexpr int kPageCountRunKind = 11;
// Whether a sheet takes part in a page-count run: multi-column layouts off, the run active and
// of the page-count kind.
bool IsPageCountRun(int lsLCf, bool runActive, int runKind);
// The pages of every sheet of the books.
TPageCount CountPrintPages(const std::vector<TBook *> &books);
// Writes or removes the page-count block "%bltpna" of a sheet's XML.
void UpdatePrintPages(const TPageCount &count, int lsLCf, bool runActive, int runKind,
                      int sheetKind, TXMLTag &xml);
// A print book's name made from a sheet name: characters a book name cannot hold become their
// full-width forms.
QString PrintBookName(const QString &sheetName);
// An Excel sheet name made from Text and Suffix: characters a sheet name cannot hold become
// blanks, blanks around the text and apostrophes before it go, the text is cut so that the name
// keeps to 31 characters with the suffix, and a text ending in an apostrophe without a suffix
// keeps a blank after it. A name a spreadsheet would refuse never comes out: without any text
// it is "計算書".
QString MakeSheetName(const QString &text, const QString &suffix = QString());

} // namespace zq
