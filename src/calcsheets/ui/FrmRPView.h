#pragma once
// The reference view "参考表示": the formula text of the current 細別 item in a read-only mirror,
// with the lines of the item's old rows that differ from it in red beside their counterparts.
// Modeless beside its sheet editor, which fills it whenever the item changes.
#include "calcsheets/ui/ViewScale.h"

namespace zq {
class TPanelRuler;
}

namespace zq::calcsheets {

class TRichEditZQ;
class TRichViewZQ;
class TRowList;

class TFrmRPView : public TCompanionView
{
    Q_OBJECT
public:
    static constexpr int kMinWidth = 500;
    static constexpr int kMinHeight = 320;

    explicit TFrmRPView(QWidget *ownerForm);
    ~TFrmRPView() override;

    TRichViewZQ *Mirror = nullptr;
    QWidget *PanelViewFrame = nullptr;
    TPanelRuler *PanelRuler = nullptr; // hidden

    // Keeps the mirror (placed in PanelViewFrame by the editor) and applies DefRPViewScale.
    void BindView(TRichViewZQ *mirror);
    // Fills the mirror from the item's rows and, when given, its old rows; the caret's line of
    // the editor stands in the middle.
    void BuildView(TRichEditZQ &editor, const TRowList &rows, const TRowList *oldRows);
    void SetScale(int percent) override;
};

} // namespace zq::calcsheets
