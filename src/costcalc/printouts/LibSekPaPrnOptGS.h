#pragma once
// The rows of the rough construction cost table (概算工事費算出表) as the cost build-up sheet
// collects them for its print dialog, and the default name of that print kind.
#include "costcalc/printouts/PrintListBase.h"

#include <QString>
#include <array>

namespace zq::printouts {

extern const std::array<QString, 1> TPrnOptGSType_Str;

struct TSekPaPrnOptGSItem_GSU
{
    qint32 Key = 0; // TREENO of the row's node
    QString HenkoTitle, JigyoKbn, KojiKbn;
    qint32 Level = 0;
    QString Name, Kikaku, Tani;
    Extended Suryo = 0, ZenkaiSuryo = 0;
    Extended Tanka = 0, ZenkaiTanka = 0;
    Extended Kingaku = 0, ZenkaiKingaku = 0;
    QString Tekiyo;
    Extended KojiHiRitsu = 0; // 工事費率
    bool Changed = false;
};
class TSekPaPrnOptGSList_GSU : public TKeyedPrintList<TSekPaPrnOptGSItem_GSU>
{
};

} // namespace zq::printouts
