#pragma once
// The material record that the material and unit-price searches fill (TZryObj) and the list of
// such records that a search shows, kept in code order.
#include "foundation/LibList.h"
#include "foundation/ZQTypes.h"

#include <QString>

namespace zq {

struct TMaterialData
{
    QString Code, Name, Kika, Tani, PerAnsr, PerSury;
    qint32 SagyoFlag = 0, DoshituFlag = 0, CyotatuFlag = 0, VolExistFlag = 0;
    QString DoryoHenkaRitu, SiyoRitu;
    qint32 SansikiChkFlag = 1, SekRenkeiFlag = 1, ZairDist = 1;
    QString kanrihikbn, hoseitaiflg, ZenkPerSury, KikaiHosei01;
    Extended msttnk = 0;
    QString mstken, mstcik, mstymd;
};
// The name the material searches give the record they fill.
using TZryObj = TMaterialData;

class TZryList : public TListObject<TZryObj>
{
public:
    // The row of Code by bisection (the list is in ordinal code order); -1 when absent.
    int FindCode(const QString &code) const;
};

} // namespace zq
