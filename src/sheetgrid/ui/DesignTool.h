#pragma once
// The small dialog in which a new row height or column width is typed for the selected rows or
// columns of a free layout.
#include "foundation/ZQTypes.h"
#include "foundation/ui/FormEx.h"

class QLineEdit;
class QPushButton;

namespace zq {

class TFrmDesignTool : public TFormEx
{
    Q_OBJECT
public:
    explicit TFrmDesignTool(QWidget *owner = nullptr);

    void Setup(bool isRow, Extended size);
    void SetSize(Extended size);
    // The typed size (0 for text without a number) as the grid can show it: a row height in
    // whole pixels at 96 dpi, given back in points; a column width to hundredths of its
    // Excel width unit.
    Extended GetSize() const;
    // The largest size the dialog takes: 409.5 points, 255 width units.
    static constexpr Extended kMaxRowHeight = 409.5L;
    static constexpr Extended kMaxColWidth = 255;
    // Restores the remembered placement, else centres over Editor; then modal.
    int ShowModalOver(QWidget *editor);
    void done(int result) override;

    QLineEdit *EdtSize = nullptr;
    QPushButton *BtnOK = nullptr;
    QPushButton *BtnCancel = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // OK takes a number from 0 to the largest size only; else it says so and stays.
    bool SizeAccepted();
    bool m_isRow = true;
};

} // namespace zq
