#pragma once
// 工事区分選択: the work classes of the tree master valid for the design, each under its 事業区分,
// from which the standard construction-volume list takes the one to show.
#include "foundation/ui/FormEx.h"
#include "summaries/TnkList.h"

#include <vector>

class QPushButton;
class QTreeWidget;

namespace zq {

class TDbZQ;

class TFrmTnSel : public TFormEx
{
    Q_OBJECT
public:
    explicit TFrmTnSel(QWidget *owner = nullptr);

    // Reads the work classes of the design's master (under the busy cursor).
    void LoadList(TDbZQ &db);
    // Shows Classes; DesignClass is what a choice without a line gives.
    void SetClasses(std::vector<summaries::TTnkClass> classes, const QString &designClass);

    QTreeWidget *TrList = nullptr;
    QPushButton *OkButton = nullptr;
    QPushButton *CancelButton = nullptr;
    // The chosen class after OK.
    qint32 ChosenNo = 0;
    QString ChosenCode;

private:
    void Choose();

    std::vector<summaries::TTnkClass> m_classes;
    QString m_designClass;
};

} // namespace zq
