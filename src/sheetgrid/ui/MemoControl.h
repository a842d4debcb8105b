#pragma once
// The rich-text editor the grid places over cells whose input type is memo.
#include <QTextEdit>

namespace zq {

class TMemoControl : public QTextEdit
{
    Q_OBJECT
public:
    using QTextEdit::QTextEdit;
    ~TMemoControl() override;
};

} // namespace zq
