#pragma once
// A string grid whose cells can be bound to ordinary controls (combo box, edit, memo, push
// button, check-box cell) that are laid over the current cell in place of the in-place editor.
#include "controls/ui/StringGridEx.h"

#include <QPointer>
#include <vector>

namespace zq {

// One binding. Col and Row: a column (row) number; -1 matches every one; -k (k >= 2) the
// (k-1)-th from the right (bottom), so -2 is the last column (row) whatever the count.
struct TCtrlGridCtrl
{
    int32_t Col = 0;
    int32_t Row = 0;
    QWidget *Ctrl = nullptr; // not owned
    QString Text;            // put into an empty cell's control on Enter
};

class TCtrlGrid;

// The grid's table of bindings. One control serves any number of cells; the grid watches the
// keys and the focus of a bound control through an event filter that is installed with its first
// binding and removed with its last.
class TCtrlGridCtrls
{
public:
    explicit TCtrlGridCtrls(TCtrlGrid *grid);
    ~TCtrlGridCtrls();
    TCtrlGridCtrls(const TCtrlGridCtrls &) = delete;
    TCtrlGridCtrls &operator=(const TCtrlGridCtrls &) = delete;

    int Count() const { return int(m_entries.size()); }
    // The entry; an index outside the list raises the list error.
    TCtrlGridCtrl Items(int index) const;
    // The first entry with exactly this column and row (no wild cards), else -1.
    int IndexOf(int col, int row) const;
    int Add(int col, int row, QWidget *ctrl, const QString &text);
    void Delete(int index);
    void Clear();
    // Whether the control is bound by any entry.
    bool IsBound(const QObject *ctrl) const;

private:
    friend class TCtrlGrid;
    struct Entry
    {
        int32_t Col;
        int32_t Row;
        int Slot; // -1: the entry has no control
        QString Text;
    };
    struct Slot
    {
        QPointer<QWidget> Ctrl; // nil: the slot is free
        int UseCount = 0;
    };
    TCtrlGrid *m_grid;
    std::vector<Entry> m_entries;
    std::vector<Slot> m_slots;
};

class TCtrlGrid : public TStringGridEx
{
    Q_OBJECT
public:
    // Editable, with grid lines; no control bound yet.
    explicit TCtrlGrid(QWidget *parent = nullptr);
    ~TCtrlGrid() override;

    TCtrlGridCtrls &Ctrls() { return m_ctrls; }
    bool ShowControls() const { return m_showControls; }
    // False keeps a shown control up but shows no further ones; True shows the current cell's.
    void SetShowControls(bool value);
    QStringList ColTitles() { return Rows(0).ToStringList(); }
    void SetColTitles(const QStringList &titles) { SetRows(0, titles); }
    QStringList RowTitles() { return Cols(0).ToStringList(); }
    void SetRowTitles(const QStringList &titles) { SetCols(0, titles); }

    QWidget *ControlAt(int col, int row) const;
    int FindEntry(int col, int row) const;
    QString DefaultText(int col, int row) const;
    void ShowControlAt(int col, int row);
    void HideControl();
    void RefreshControl();
    void DrawButtonCell(QPainter &painter, int col, int row, bool focused, bool pressed);

    QWidget *ShownCtrl() const { return m_shownCtrl; }
    int ShownCol() const { return m_shownCol; }
    int ShownRow() const { return m_shownRow; }
    // The selection as it stood at the last key press (before the key) or mouse press (after).
    TGridRect LastSelection() const { return m_lastSelection; }

    // The text a control shows and takes, whatever its kind.
    static QString ControlText(const QWidget *ctrl);
    static void SetControlText(QWidget *ctrl, const QString &text);

Q_SIGNALS:
    // A control was placed over a cell and loaded; Text is its text.
    void OnControlShow(QWidget *ctrl, const QString &text);
    // The shown control is being taken down; the handler may change the text written back.
    void OnControlHide(int col, int row, QWidget *ctrl, QString &text);

protected:
    // A derived grid letting go of its controls in its own destructor: nothing is shown again
    // or edited on the way.
    void BeginDestroy() { m_destroying = true; }
    bool SelectCell(int col, int row) override;
    bool CanEditShow() const override;
    void TopLeftChanged() override;
    void ColWidthsChanged() override;
    void RowHeightsChanged() override;
    void SizeChanged(int oldColCount, int oldRowCount) override;
    void DoEnter() override;
    void DoExit() override;
    void DrawCell(QPainter &painter, int col, int row, const QRect &rect,
                  TGridDrawState state) override;
    void MouseDown(Qt::MouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(Qt::MouseButton button, TShiftState shift, int x, int y) override;
    void KeyDown(int &key, TShiftState shift) override;
    void KeyPress(QChar &key) override;
    void KeyUp(int &key, TShiftState shift) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class TCtrlGridCtrls;
    bool CanShowControl(int col, int row) const;
    void ShowControl(int col, int row);
    void PlaceControl(int col, int row);
    void LoadControlValue(int col, int row);
    bool ControlKeyPress(QWidget *ctrl, QKeyEvent *event);
    void ControlExit(QWidget *ctrl);
    void Adopt(QWidget *ctrl);
    void ClickButton();
    bool OnCurrentCell(int x, int y) const;

    TCtrlGridCtrls m_ctrls;
    bool m_showControls = true;
    QPointer<QWidget> m_shownCtrl;
    int m_shownCol = -1;
    int m_shownRow = -1;
    bool m_btnMouseDown = false;
    bool m_btnDrawnDown = false;
    bool m_btnKeyDown = false;
    bool m_escPressed = false;
    bool m_hiding = false;
    bool m_destroying = false;
    TGridRect m_lastSelection;
    // Controls moved into the viewport, with the parent they came from; they go back there when
    // the grid is destroyed, so the grid never deletes a control it does not own.
    struct Adopted
    {
        QPointer<QWidget> Ctrl;
        QPointer<QWidget> Home;
        bool HadHome;
    };
    std::vector<Adopted> m_adopted;
};

} // namespace zq
