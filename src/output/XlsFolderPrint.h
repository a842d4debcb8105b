#pragma once
// The variable list of the Excel folder ("Excelフォルダ変数一覧"): its lines laid out in pages of
// 54 under a five-row heading, and written into a book of the workbook interface for preview,
// printing or a file.
#include <QString>
#include <vector>

namespace zq {

class IXlsProgress;
class TXlsBook;
struct TXlsFolderEntry;

struct TVarListLine
{
    enum TKind { Number, Memo, Link, Note, Blank };
    TKind Kind = Blank;
    QString A, B, C, D, E;
    bool Closes = false; // the last line of its entry: a thin line below
};
using TVarListPage = std::vector<TVarListLine>;

inline constexpr int kVarListLines = 54;

// The pages of the entries' lines: two lines per entry (number and name, memo), then a line per
// link or a note; an entry that has fewer than two lines left starts a page, one whose links
// run over a page is listed again with the rest; the last page is filled with blank lines.
std::vector<TVarListPage> LayoutVariableList(const std::vector<const TXlsFolderEntry *> &entries);

// Writes the list as sheet "Excelフォルダ" of Book's current book; false when the progress's
// abort ended it.
bool WriteVariableList(TXlsBook &book, const std::vector<const TXlsFolderEntry *> &entries,
                       IXlsProgress *progress);

} // namespace zq
