#pragma once
// A two-column property sheet: captions on the left, values on the right, one row per property,
// optionally grouped under sections that open and close. Each row's kind decides how its value
// is edited in place: free text, read-only, drop-down lists, toggles, named colours, or a text
// with an ellipsis button that asks the owner for a value, colour, file or folder.
#include "controls/PropRows.h"

#include <QAbstractScrollArea>
#include <QLineEdit>
#include <QListWidget>
#include <functional>

class QToolButton;

namespace zq {

class TPropGrid;

// The drop-down list of a property row: a top-level list that reports how it closed.
class TPropGridPopupList : public QListWidget
{
    Q_OBJECT
public:
    explicit TPropGridPopupList(QWidget *owner);
    // Shows the list at a screen position, moved to stay inside the screen.
    void Popup(int x, int y);
    void ClosePopup();
    // Where a list of Size opened at Pos stands inside Screen.
    static QPoint FitOnScreen(QPoint pos, QSize size, const QRect &screen);
    // Named colour lists draw a swatch before each name.
    void SetSwatches(bool on) { m_swatches = on; }
    bool Swatches() const { return m_swatches; }
    void SetTextColor(const QColor &color) { m_textColor = color; }
    QColor TextColor() const { return m_textColor; }

    // Key 27 for Esc, 13 otherwise.
    std::function<void(int key)> OnPopupClose;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool m_closing = false;
    int m_closeKey = 13;
    bool m_swatches = false;
    QColor m_textColor;
};

class TPropGrid : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit TPropGrid(QWidget *parent = nullptr);
    ~TPropGrid() override;

    int Count() const { return m_list.Count(); }
    void SetCount(int value);
    int KeyColWidth() const { return m_keyColWidth; }
    void SetKeyColWidth(int value);
    bool BreakBySection() const { return m_list.BreakBySection(); }
    void SetBreakBySection(bool value);
    int DropDownCount() const { return m_dropDownCount; }
    void SetDropDownCount(int value) { m_dropDownCount = value; }

    // Sets caption, value, section, kind, caption colour, value colour and colour text.
    void SetItem(int index, uint8_t kind, const QString &caption, const QString &value,
                 const QString &section, TColor captionColor, TColor valueColor,
                 const QString &colorText = QString());
    void SetCaption(int index, const QString &value);
    void SetValue(int index, const QString &value);
    QString GetValue(int index) const;
    QString GetCaption(int index) const { return m_list.Row(index).Caption; }
    void SetSection(int index, const QString &value);
    QString GetSection(int index) const;
    void SetKind(int index, uint8_t kind);
    uint8_t GetKind(int index) const { return m_list.Row(index).Kind; }
    void SetCaptionColor(int index, TColor color);
    void SetValueColor(int index, TColor color);
    void SetColorText(int index, const QString &text);
    // Nil for a row that never had a list kind.
    QStringList *GetPickList(int index);
    void SetSectionOpen(int index, bool open);
    bool GetSectionOpen(int index) const;
    void ExpandSection(int index);
    void RefreshEditColor();

    // The current grid row, and the property it shows (-1 for none).
    int CurrentRow() const { return m_row; }
    int CurrentIndex() const { return m_list.IndexOfGridRow(m_row); }
    // Moves to a grid row; false when refused (a refused edit, the end row, outside).
    bool SelectRow(int gridRow);
    int GridRowCount() const { return m_list.GridRowCount(); }
    bool IsHeaderRow(int gridRow) const { return m_list.IsHeader(gridRow); }
    int RowHeight() const { return m_rowHeight; }
    QRect RowRect(int gridRow) const;
    QLineEdit *Editor() const { return m_edit; }
    QToolButton *DropDownButton() const { return m_dropButton; }
    QToolButton *EllipsisButton() const { return m_ellipsisButton; }
    TPropGridPopupList *PopupList() const { return m_popup; }
    // The value text as a non-current row shows it.
    QString DisplayText(int index) const;
    // Puts a pending edit into the row; false when the owner refused it.
    bool Commit();

    std::function<void(int index, const QString &value)> OnNeedValue;
    std::function<void(int index, const QString &value)> OnNeedColor;
    std::function<void(int index, const QString &value)> OnNeedFileName;
    std::function<void(int index, const QString &value)> OnNeedDirectoryName;
    std::function<void(int index, QString &value, bool &update)> OnValueChanging;
    std::function<void(int index, const QString &before, const QString &after)> OnValueChange;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    friend class TPropEdit;
    void LayoutRows();
    void UpdateScrollRange();
    void PlaceEditor();
    void HideEditor();
    // The edit text for a value: the name for named colours, nothing for a colour button.
    QString EditTextOf(const TPropRec &rec) const;
    void LoadEditor();
    void EditKey(QKeyEvent *event, bool &handled);
    void EditEntered();
    void EditLeft(QWidget *now);
    void EditDoubleClicked();
    void RunButtonAction();
    void OpenDropDown();
    void PopupClosed(int key);
    void ToggleSection(int gridRow);
    void TakeFocusQuietly();
    int GridRowAt(int y) const;
    int TopRow() const;
    void Repaint();
    void PaintHeader(QPainter &p, int gridRow, const QRect &r);
    void PaintRow(QPainter &p, int gridRow, const QRect &r);
    void PaintSwatch(QPainter &p, int x, int top, const QString &value);

    TPropGridList m_list;
    int m_keyColWidth = 150;
    int m_dropDownCount = 5;
    int m_rowHeight = 18;
    int m_row = 0;
    QLineEdit *m_edit = nullptr;
    QToolButton *m_dropButton = nullptr;
    QToolButton *m_ellipsisButton = nullptr;
    TPropGridPopupList *m_popup = nullptr;
    bool m_refused = false;
    bool m_resizing = false;
    bool m_buttonAction = false;
    bool m_quietFocus = false;
    bool m_dropClosedByButton = false;
    int m_pendingMove = 0;
};

} // namespace zq
