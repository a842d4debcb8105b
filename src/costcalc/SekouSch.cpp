/*
 * Puts shift times into a fixed form and turns dialog rows into list items. StoreShiftRows gathers
 * the rows in a local list, runs its checks on that and fills the caller's list last, so a
 * returned message means nothing was changed and an empty string means success.
 */
#include "costcalc/SekouSch.h"

#include "foundation/LibNumber.h"
#include "foundation/LibText.h"

#include <algorithm>

namespace zq {

QString NormalizeShiftHour(const QString &text)
{
    if (text.isEmpty())
        return text;
    // An hour above the range is pulled to its end and one digit is padded: "30" gives "23" and
    // "7" gives "07".
    return QString::asprintf("%.2d", std::clamp(StrToIntSafe(text), 0, 23));
}

QString NormalizeShiftMinute(const QString &text)
{
    if (text.isEmpty())
        return text;
    return StrToIntSafe(text) < 30 ? QStringLiteral("00") : QStringLiteral("30");
}

QString StoreShiftRows(const QString &shiftCode, const std::vector<TShiftRowInput> &rows,
                       TRShift_DList &list)
{
    const int groups = StrToIntSafe(shiftCode);
    TRShift_DList built;
    built.ShiftCode = shiftCode;
    for (const TShiftRowInput &r : rows) {
        if (r.Group > groups || !r.Labour || !r.Night || r.StartHour.isEmpty() ||
            r.StartMinute.isEmpty() || r.EndHour.isEmpty() || r.EndMinute.isEmpty())
            continue;
        TRShift_DItem *item = built.NewItem();
        item->Group = r.Group;
        item->Row = r.Row;
        // Group 1, row 2, codes A and B, 8:00 to 17:30 become "1,2,A,B,0800,1730".
        item->Text = QString::asprintf("%d,%d,", r.Group, r.Row) + *r.Labour + u',' + *r.Night +
                     QString::asprintf(",%.2d%.2d,%.2d%.2d", StrToIntSafe(r.StartHour),
                                       StrToIntSafe(r.StartMinute), StrToIntSafe(r.EndHour),
                                       StrToIntSafe(r.EndMinute));
    }
    built.Sort();
    if (shiftCode.isEmpty())
        return QStringLiteral("交替制区分を設定してください。");
    // Rising order makes the message name the lowest group that fails the check.
    for (int g = 1; g <= 3 && g <= groups; ++g)
        if (!built.Find(g, 0))
            return LCMapStr(QString::asprintf("%dの組を設定してください。", g), kMapFullWidth);
    list.ShiftCode = built.ShiftCode;
    list.Clear();
    for (int i = 0; i < built.Count(); ++i)
        *list.NewItem() = *built[i];
    return {};
}

} // namespace zq
