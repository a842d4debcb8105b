#pragma once
// The rich-text editor the grid places over cells whose input type is memo.
#include <QTextEdit>

namespace zq {

class TMemoControl : public QTextEdit
{
    Q_OBJECT
public:
    explicit TMemoControl(QWidget *parent = nullptr);
    ~TMemoControl() override;
    // The longest text the editor takes (0: no limit); a longer text is cut at the limit.
    int MaxLength() const { return m_maxLength; }
    void SetMaxLength(int value);

private:
    void Enforce();
    int m_maxLength = 0;
};

} // namespace zq
