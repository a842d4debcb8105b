#pragma once
// The difference window "更新差分の出力": writes difference lines into "DifLog.txt" in the user's
// data folder and shows them, with a button that opens the file in the desktop's text editor.
#include "foundation/ui/FormEx.h"

class QPlainTextEdit;
class QPushButton;

namespace zq::calcsheets {

class TFrmDiff : public TFormEx
{
    Q_OBJECT
public:
    static constexpr int kMinWidth = 460;
    static constexpr int kMinHeight = 440;

    explicit TFrmDiff(QWidget *owner = nullptr);

    QPushButton *BtnLog = nullptr;
    QPushButton *BtnClose = nullptr;
    QPlainTextEdit *ResultLog = nullptr;
    QString LogPath;

    // Writes the lines to the log file and into the memo (an error names the file).
    void Setup(const QStringList &lines);
    // Shows the window modally over Caller when the memo holds lines and returns the result;
    // otherwise tells the user that nothing differs and returns 2.
    int Execute(QWidget *caller);
    void BtnLogClick();
};

} // namespace zq::calcsheets
