// Displayed values of cell chains, recorded from the sheet before its recalculation was
// rebuilt: references, ranges, functions, displayed digits read by later cells, expression
// cells and reference errors. A change here changes what users see in their cells.
#include "ZqTest.h"

#include "BookFixture.h"

#include <gtest/gtest.h>

using namespace zq;

namespace {

struct CellsCase
{
    // Entries "<cell>:<text>" in order, separated by "|".
    const char *entries;
    // Per entry the cell's display text and error code, "<display>/<code>", separated by "|".
    const char *expected;
};

// A sheet whose columns A-C show values as computed (cut to three decimals), D rounds half up
// at two decimals, E is text and F holds expressions evaluated when read.
class CellSheet : public BookFixture
{
public:
    CellSheet()
    {
        BookFixture::SetUp();
        NumberColumns();
        TCellObj *d = sheet->GetColRecord(4, 1)->DefCell.get();
        d->MarumeDef = -1;
        d->MarumeKind = 0;
        d->MarumeDigits = 2;
        sheet->GetColRecord(5, 1)->DefCell->DataType = CellCode::DtText;
        TCellObj *f = sheet->GetColRecord(6, 1)->DefCell.get();
        f->DataType = CellCode::DtExpression;
        f->MarumeDef = -1;
        sheet->ErrorMessages = 0;
    }
    void TestBody() override {}

    QString Run(const char *entries)
    {
        QStringList cells;
        for (const QString &entry : QString::fromUtf8(entries).split(u'|')) {
            const int colon = entry.indexOf(u':');
            const QString ref = entry.left(colon);
            sheet->SetEntryText(XlsColOfRef(ref), XlsRowOfRef(ref), entry.mid(colon + 1), false);
            cells.append(ref);
        }
        QStringList got;
        for (const QString &ref : cells) {
            const TCellObj *cell = sheet->GetCell(XlsColOfRef(ref), XlsRowOfRef(ref), 2);
            got.append(QStringLiteral("%1/%2").arg(cell->DisplayText(0)).arg(cell->ErrorCode));
        }
        return got.join(u'|');
    }
};

const CellsCase kCells[] = {
    {"A1:2|B1:3|C1:=a1+b1", "2    /0|3    /0|5    /0"},
    {"A1:=1/3|A2:=a1*3", "0.333/0|0.999/0"},
    {"A1:=2/3|A2:=a1*3|A3:=a2/3", "0.666/0|1.998/0|0.666/0"},
    {"A1:1|A2:2|A3:3.25|B1:=sum(A1:A3)+A2", "1    /0|2    /0|3.25 /0|8.25 /0"},
    {"A1:1|A3:3|B1:=counta(A1:A3)|B2:=isblank(A2)|B3:=isblank(A1)",
     "1    /0|3    /0|2    /0|1    /0|0    /0"},
    {"A1:=pi*2|A2:=pai*2", "6.283/0|6.283/0"},
    {"A1:1|A2:=a1*1.5|A3:=a2*1.5|A4:=a3*1.5|A5:=a4*1.5|A6:=a5*1.5",
     "1    /0|1.5  /0|2.25 /0|3.375/0|5.062/0|7.593/0"},
    {"A1:0.1|A2:0.2|A3:=a1+a2|A4:=if(a3=0.3,1,0)", "0.1  /0|0.2  /0|0.3  /0|1    /0"},
    {"A1:1234.5678|B1:=a1*2|C1:=b1/3", "1,234.567/0|2,469.134/0|823.044/0"},
    {"A1:2|A2:=a1^2|A3:=sqrt(a2)|A4:=a3-a1", "2    /0|4    /0|2    /0|0    /0"},
    {"A1:=round(2.345,2)|B1:=a1*2|C1:=rounddown(b1/3,1)", "2.35 /0|4.7  /0|1.5  /0"},
    {"A1:5|A2:=-a1|A3:=abs(a2)*2", "5    /0|-5    /0|10    /0"},
    {"D1:=10/3|A1:=d1*3|D2:=a1/7", "3.33 /0|9.99 /0|1.43 /0"},
    {"D1:2.345|D2:2.355|A1:=d1+d2|D3:=d1*d2", "2.35 /0|2.36 /0|4.71 /0|5.55 /0"},
    {"F1:1+2|A1:=f1*2", "1+2/0|6    /0"},
    {"F1:1/3*3|A1:=f1*3", "1/3*3/0|2.999/0"},
    {"A1:=1/0|B1:=a0+1|C1:=a99+1|B2:=$5+1", "/-9|/-998|/-999|/-998"},
    {"A1:4|B1:=max(a1,3)+min(a1,3)|C1:=mod(a1+3,3)", "4    /0|7    /0|1    /0"},
    {"A1:1|B1:=a1+1|C1:=b1+a1|A2:=c1*b1|B2:=a2-c1|C2:=sum(A1:C1)*2",
     "1    /0|2    /0|3    /0|6    /0|3    /0|12    /0"},
    {"A1:100|A2:=a1*1.08|A3:=int(a2)|A4:=fix(-a2)|A5:=roundup(a2,-1)",
     "100    /0|108    /0|108    /0|-108    /0|110    /0"},
    {"A1:3|A2:=a1*a1*a1*a1*a1*a1*a1*a1*a1*a1*a1*a1*a1*a1*a1*a1*a1*a1*a1*a1",
     "3    /0|3,486,784,401    /0"},
    {"A1:0.001|A2:=a1/1000|A3:=a2*1000000", "0.001/0|0.000/0|0    /0"},
    {"A1:1|A2:=a1+|A3:=(a1", "1    /0|/-3|/-8"},
    {"E1:text|A1:=e1+1|B1:=counta(E1:E2)", "text/0|1    /0|1    /0"},
};

} // namespace

TEST(RegressionCells, DisplaysOfCellChainsAreUnchanged)
{
    for (const CellsCase &c : kCells) {
        CellSheet sheet;
        EXPECT_EQ(sheet.Run(c.entries), QString::fromUtf8(c.expected)) << c.entries;
    }
}
