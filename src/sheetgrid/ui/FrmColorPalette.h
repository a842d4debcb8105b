#pragma once
// The colour palette dialog "色の選択": the 56 entries of a book's palette as swatches plus a
// default entry (automatic colour or no fill), one of them selected; entries can be given new
// colours with the system colour dialog or reset to the defaults.
#include "foundation/Graphics.h"
#include "foundation/ui/FormEx.h"

#include <QColor>
#include <array>
#include <functional>
#include <optional>

class QFrame;
class QLabel;
class QPushButton;

namespace zq {

class TColorPalette;

class TFrmColorPalette : public TFormEx
{
    Q_OBJECT
public:
    static constexpr int Count = 56;

    explicit TFrmColorPalette(QWidget *owner = nullptr);

    // Loads the palette's colours and names, places the dialog at (X, Y) kept on the screen (or
    // centred over Owner when X or Y is negative) and shows it modally.
    int Execute(QWidget *owner, const TColorPalette &palette, int x, int y,
                const QString &defaultCaption, const QColor &defaultColor);

    // Places a palette dialog at (X, Y) kept on the screen, or centred over Owner when X or Y is
    // negative.
    static void PlaceAt(TFormEx &dialog, QWidget *owner, int x, int y);

    // 0-55 selects a swatch, anything else the default entry.
    void SetSelected(int index);
    // The selected swatch; -1 for the default entry.
    int GetSelected() const;
    TColor GetColor(int index) const;
    void SetColor(int index, TColor color);
    QString GetName(int index) const;
    void SetName(int index, const QString &name);

    void BtnRelativeClick();
    void BtnResetClick();

    // The system colour dialog (tests answer it themselves).
    std::function<std::optional<QColor>(const QColor &initial)> ChooseColor;

    std::array<QFrame *, Count> Panels{};
    std::array<QFrame *, Count> Shapes{};
    QFrame *PnlDefaultColor = nullptr;
    QFrame *ShapeDefaultColor = nullptr;
    QLabel *PnlDefaultCaption = nullptr;
    QFrame *BvlColorNone = nullptr;
    QPushButton *BtnOk = nullptr;
    QPushButton *BtnClose = nullptr;
    QPushButton *BtnRelative = nullptr;
    QPushButton *BtnReset = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void PaintSwatch(int index);
    // The swatch a widget belongs to: 0-55, Count for the default entry, -1 for none.
    int SwatchOf(QObject *watched) const;

    std::array<TColor, Count> m_colors{};
    std::array<QString, Count> m_names;
};

} // namespace zq
