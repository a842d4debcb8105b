#pragma once
// The print-out of a formula sheet's grid pages (the divider of a general sheet, its
// calculation statement and quantity statement): the sheet print-out with the page head of
// those pages above the page's own header rows.
#include "output/PrintOut.h"

#include <QString>

namespace zq::calcsheets {

// What the head of a grid page prints, taken from the editor's head when the page is written.
struct TCalNGridHead
{
    int PageType = 0;
    // The head rows printed (bit 1 of the page's head record).
    bool Syub = false, Saib = false, Kika = false, Tani = false;
    QString SyubText;
    QString SaibCaption, SaibText;
    QString KikaCaption, KikaText;
    QString LevelCaption, LevelText; // ブロック
    QString KubunText;
    QString UnitCaption;
    QString UnitText; // the quantity statement's unit
    // The calculation statement: its basis ("100m当り") and its quantity.
    QString PerUnitText;
    QString CyosCaption;
    QString CyosQuantity; // as the head shows it: its decimals are printed
    QString CyosUnit;
    // Linked books: the statement's quantity and basis under the sheet's key, registered
    // (LinkMode 1) or read from where they were registered.
    int LinkMode = 0;
    qint32 SheetNo = 0;
};

class TCalNGridPrintOut : public TPrintOut
{
public:
    explicit TCalNGridPrintOut(const TCalNGridHead &head)
        : m_head(head)
    {
    }

protected:
    void MakeHeader(TPrnSheetInfo &info, TPageState &state) override;

private:
    void WriteLink(const TPrnSheetInfo &info, const QString &name, int col, int row);
    TCalNGridHead m_head;
};

} // namespace zq::calcsheets
