#pragma once
// The quantity summary of the 06 form (数量総括表): one A4 portrait sheet on 32 narrow columns
// with two rows per item of levels 1 to 4, the previous figures above the current ones in a
// changed design, a page break every 60 rows and empty item blocks to the end of the last page;
// written through the automation back end of the workbook interface.
#include "foundation/LibList.h"
#include "foundation/ZQTypes.h"
#include "handover/inputsupport/SupRows.h"

#include <QString>

namespace zq {

class IXlsProgress;
class TVstDisp;
class TXlsBook;
class TZQXlsCtrl;

// The prefecture code whose designs offer the book.
bool IsKenCode06(const QString &code);

// An item of the list: the input-support list's values of a tree item.
struct TSup_06Item : TSupItemValues
{
};

class TSup_06List : public TListObject<TSup_06Item>
{
public:
    TSup_06Item *AddItem() { return GetItem(Add(std::make_unique<TSup_06Item>())); }

    // The design's head values the sheet shows (KOJINAME, KOJIJIGO, KOJITISAKI, KOJIUPCOUNT).
    QString KojiName;
    QString KojiJigo;
    QString KojiTisaki;
    int RevisionCount = 0;
    bool Changed() const { return RevisionCount != 0; }
};

// The items of levels 1 to 4 as the input-support list takes them, with the design's head
// values; the work tables are closed again, also on failure.
void Sup06BuildList(TVstDisp &tree, TSup_06List &list);

// The proposed file name: the design name with the characters a file name cannot hold made
// full-width; Changed tells whether any was.
QString Sup06FileName(const QString &kojiName, bool &changed);

// Adds the sheet "数量総括表" to the current book of Book and writes the list into it; an abort
// in Progress stops the items, the page is still padded and the book cleaned up.
void Sup06WriteSheet(TXlsBook &book, IXlsProgress *progress, const TSup_06List &list);
// Writes the book FileName through the automation book of Ctrl when Backends hold it: the book
// is made for the version, written and saved. A book that cannot be made or saved raises
// EZQError with the back end's message, or "Excelのファイルを作成出来ませんでした。".
void Sup06WriteBook(const QString &fileName, int version, int backends, TZQXlsCtrl &ctrl,
                    const TSup_06List &list);

} // namespace zq
