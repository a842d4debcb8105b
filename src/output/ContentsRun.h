#pragma once
// The contents renewal of a design: the tick tree's chosen sheets as contents items with the
// page counts their rows keep, the 目次 sheet's row found or made and its list rebuilt and
// shifted by the contents' own pages, the contents book written into a print book, and the
// covers and general-sheet headings renewed with their numbers through the sheets' editors.
#include "output/Contents.h"

#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class QObject;

namespace zq {

class TDbZQ;
class TSheetEditorFactory;
class TTrvSlct;
class TVstDisp;
class TVstNode;
class TZQXlsCtrl;
struct TLsObj;
struct TTrObj;

// Whether the database is connected with a work open.
bool WorkOpen(TDbZQ &db);

// The contents items of the tick tree's chosen sheets in print order.
std::vector<TContentsItem> ContentsItems(TDbZQ &db, const TTrvSlct &tree,
                                         const TZQRegistry &options);
// The root's first 目次 sheet; nil when it has none.
TLsObj *ContentsSheet(const TTrvSlct &tree);
// The list stored in the design's 目次 row; none without a row or a list.
std::optional<std::vector<TContentsEntry>> StoredContents(TDbZQ &db);
// Stores Entries in the 目次 row, which is made when the design has none.
void StoreContents(TDbZQ &db, const std::vector<TContentsEntry> &entries);
// Adds Pages to the stored entries' pages.
void ShiftStoredContents(TDbZQ &db, int pages);

// The print book name of the contents.
QString ContentsBookName();
// Writes the contents into a book of the controller's print book (made and kept by it) for
// Sheet (nil: a book of the contents' name alone); false when the book cannot be created.
bool WriteContentsBook(TZQXlsCtrl &ctrl, TDbZQ &db, const TLsObj *sheet, const TZQRegistry &options,
                       bool pageNumbers);
// The pages the contents take, an A3 page as PrintA3PageCount says; 0 when no book can be made.
int CountContentsPages(TDbZQ &db, const TLsObj *sheet, const TZQRegistry &options, QObject *owner);

// Rebuilds the stored list from the tick tree from StartPage on, then shifts it by the
// contents' own pages (CountPages). Nothing without an open work.
void UpdateContents(TDbZQ &db, const TTrvSlct &tree, const TZQRegistry &options, int startPage,
                    const std::function<int()> &countPages);

// The renewal of the cover, the inner covers and the numbered general sheets' headings.
class TCoverRenewal
{
public:
    TCoverRenewal(const TSheetEditorFactory &editors, TVstDisp *view, TTrvSlct &tree,
                  const TZQRegistry &options);
    // The existing contents of the covers are cleared first.
    bool Clear = false;
    // Before each sheet is renewed: the dialog shows the node and the sheet's name.
    std::function<void(TVstNode *node, const TLsObj &sheet)> SheetStarted;
    // After each node of the tree: the dialog moves its bar and lets events run; false stops.
    std::function<bool()> NodeDone;
    // Runs the renewal; answers the names of the sheets whose editors could not renew them.
    QStringList Run();
    bool Aborted() const { return m_aborted; }

private:
    bool Renew(TVstNode *node, TTrObj &record, TLsObj &sheet, const QString &number);

    const TSheetEditorFactory &m_editors;
    TVstDisp *m_view;
    TTrvSlct &m_tree;
    const TZQRegistry &m_options;
    QStringList m_missing;
    bool m_aborted = false;
};

} // namespace zq
