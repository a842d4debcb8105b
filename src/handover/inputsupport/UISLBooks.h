#pragma once
// The workbooks of the input-support list's two special forms, written from its rows through the
// workbook interface: the シノベ県 form's book (13 columns, A4 landscape, the hierarchy code in a
// hidden first column) and the business-support form's 数量総括表（条件整理） (11 columns, A3
// landscape, a block of rows per item for its estimating contents).
#include "handover/inputsupport/SupRows.h"
#include "handover/inputsupport/UISLLayout.h"

#include <QString>

namespace zq {

class IXlsProgress;
class TSheet;
class TPageHead;
class TXlsBook;
struct TUISLConfigObj;

// The printed hierarchy code: the first character and five two-character groups read in base
// 32, each as three decimal digits, then the part from the first "-" as it stands. Only codes of
// "0"-"9", "A"-"Z" and "-" whose part before "-" has 11 characters qualify; others give "".
QString ExpandTaikeiCode(const QString &code);

// RoundValue, but a quantity of the unit "式" is 1 when not zero and 0 otherwise.
Extended RoundForUnit(const QString &unit, uint8_t kind, int32_t digits, Extended value);

// What the books are written from: the list's sheet as laid out and filled, its rows (row i of
// the data rows shows Rows[i]) and the design.
struct TUISLBookSource
{
    const TSheet &Work;
    const TUISLLayout &Layout;
    const TSupRowList &Rows;
    const TUISLDesign &Design;
    QString SheetName;
    IXlsProgress *Progress = nullptr; // moved by one per data row
};

// The page head of the standard layouts: the title, then the design name, 事業区分 and
// 工事区分 where the settings print them, then a blank row.
struct TUISLHead
{
    QString Title;
    bool KojiName = true;
    bool JigoKbn = true;
    bool KojiKbn = true;
    QString KojiCaption, JigoCaption, KubnCaption;
    QString Koji, Jigo, Kubn;
};
// The title: the settings' own or "入力支援リスト", with "第n回" of the revision in front when
// the settings ask for it.
QString UISLTitle(const TUISLConfigObj &config, int revisionCount);
void WriteUISLHead(TPageHead &page, const TUISLHead &head);

// Each adds a sheet named SheetName at the end of the current book and writes the form into it.
void WriteQOBBook(TXlsBook &book, const TUISLBookSource &source);
void WriteGYOBook(TXlsBook &book, const TUISLBookSource &source);

} // namespace zq
