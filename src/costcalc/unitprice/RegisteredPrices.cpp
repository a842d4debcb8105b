#include "costcalc/unitprice/RegisteredPrices.h"

#include "database/DbTblTool.h"
#include "database/DesignTables.h"
#include "database/MasterTables.h"
#include "foundation/LibRound.h"

namespace zq::unitprice {

std::vector<TFYTankaItem> ReadRegisteredPrices(TDbTblTool &tool, const QString &code)
{
    std::vector<TFYTankaItem> out;
    TPooledTable<TTblYLW> table(tool, std::nullopt, true);
    const auto field = [&](const char *name) { return table->IndexOfField(QLatin1String(name)); };
    const int fCode = field("YTNKCODE"), fYmd = field("KOJITANKAYMD"), fName = field("YTNKNAME"),
              fKika = field("YTNKKIKA"), fTani = field("YTNKTANI"), fPrice = field("YTNKTANKA");
    table->SelectIndex(0);
    table->SetRange({code}, {code});
    for (table->First(); !table->Eof(); table->Next())
        out.push_back({table->GetString(fCode), table->GetString(fYmd), table->GetString(fName),
                       table->GetString(fKika), table->GetString(fTani), 0,
                       table->GetFloat(fPrice)});
    table->CancelRange();
    return out;
}

QString MonthCaption(const QString &ymd)
{
    if (ymd.isEmpty())
        return {};
    return ymd.left(4) + u'年' + ymd.mid(4, 2) + u'月';
}

QString YenText(Extended price)
{
    return FormatRoundValue(2, 3, 3, price, QStringLiteral("#,##0"), 3) + u'円';
}

} // namespace zq::unitprice
