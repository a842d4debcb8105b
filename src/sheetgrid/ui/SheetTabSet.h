#pragma once
// The row of sheet tabs under a workbook: owner-drawn tabs that scroll by whole tabs from a first
// visible tab, each tab carrying the number of the sheet it stands for.
#include <QColor>
#include <QWidget>
#include <vector>

namespace zq {

class TSheetTabSet : public QWidget
{
    Q_OBJECT
public:
    explicit TSheetTabSet(QWidget *parent = nullptr);

    int Count() const { return int(m_tabs.size()); }
    QString TabText(int index) const;
    int TabNumber(int index) const;
    void AddTab(const QString &text, int number);
    void InsertTab(int index, const QString &text, int number);
    void RemoveTab(int index);
    void Clear();
    // The tab that stands for a sheet number, or -1.
    int IndexOfNumber(int number) const;

    int TabIndex() const { return m_tabIndex; }
    // Selects a tab after asking OnChange; returns whether it is now selected.
    bool SetTabIndex(int index);
    // Selects without asking (the list was rebuilt).
    void SetTabIndexQuiet(int index);
    int FirstIndex() const { return m_firstIndex; }
    void SetFirstIndex(int index);
    int StartMargin() const { return m_startMargin; }
    void SetStartMargin(int value);
    int EndMargin() const { return m_endMargin; }
    void SetEndMargin(int value);
    QColor SelectedColor() const { return m_selectedColor; }
    void SetSelectedColor(const QColor &value);
    QColor UnselectedColor() const { return m_unselectedColor; }
    void SetUnselectedColor(const QColor &value);

    // How many tabs fit from the start margin plus 9 pixels, each taking its text width plus 9,
    // up to the width less the end margin.
    int FittingCount() const;
    // The largest first visible tab that still shows the last tab (0 when all fit).
    int LastFirstIndex() const;
    int TextWidth(int index) const;
    // The tab at a point, or -1.
    int TabAt(const QPoint &pos) const;
    QSize sizeHint() const override;

Q_SIGNALS:
    // Asked before the selection moves; AllowChange may be cleared to refuse.
    void OnChange(int newTab, bool &allowChange);
    void OnClick();
    // The tabs were drawn (the first visible tab may have moved).
    void OnDrawTabs();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    struct Tab
    {
        QString Text;
        int Number;
    };
    // Left and right pixel of each visible tab, from the first visible one.
    std::vector<std::pair<int, int>> VisibleSpans() const;

    std::vector<Tab> m_tabs;
    int m_tabIndex = -1;
    int m_firstIndex = 0;
    int m_startMargin = 0;
    int m_endMargin = 0;
    QColor m_selectedColor{255, 255, 255};
    QColor m_unselectedColor{240, 240, 240};
};

} // namespace zq
