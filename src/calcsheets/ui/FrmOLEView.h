#pragma once
// The object view "参考表示(オブジェクト)": one drawing of the formula sheet enlarged, at a scale
// (or fitted to the window), moved by dragging it and scrolled by the wheel. Modeless beside its
// sheet editor, which shows it the drawing whenever one is asked for or changes.
#include "calcsheets/ui/ViewScale.h"

namespace zq {
class TOLEView;
}

namespace zq::calcsheets {

class TObjItem;

class TFrmOLEView : public TCompanionView
{
    Q_OBJECT
public:
    static constexpr int kMinWidth = 600;
    static constexpr int kMinHeight = 420;

    explicit TFrmOLEView(QWidget *ownerForm);
    ~TFrmOLEView() override;

    TOLEView *ObjectBox = nullptr;
    TObjItem *ShownObject = nullptr;

    // Shows the content of a row object; with OnlyIfShown only when it is the one shown.
    void ShowObject(TObjItem *rowObject, bool onlyIfShown);
    // Checks the scale everywhere, applies it and keeps it as DefOLEViewScale.
    void SetScale(int percent) override;
    // The scale cuts the object's size to whole pixels.
    void ApplyScale(int percent);
};

} // namespace zq::calcsheets
