#pragma once
// The input-data-list workbook (入力データリスト) of an estimating system: its cover sheet and
// data-list sheets recognised by their labels, the rows cut into breakdown items, the resource
// rows classified by their cost codes, and the result written as the estimate document.
#include <QString>

namespace zq {

class TXMLTag;
class TJpnYear_List;

// Replaces the contents of Doc with the estimate of the workbook. A sheet that is neither a
// cover sheet nor a data-list sheet with every label it needs raises, naming the sheet and the
// file; Doc is then left as it was. Era dates are read with Eras (the installation's calendar
// when none is given).
void ReadInputDataList(const QString &fileName, TXMLTag &doc, const TJpnYear_List *eras = nullptr);

} // namespace zq
