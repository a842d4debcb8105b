/*
 * Puts difference lines into a log file and shows the same text in a read-only pane. Setup has to
 * run before Execute, because Execute decides from the pane's text whether to open the window at
 * all. The log button opens the path in LogPath, the same one Setup writes to.
 */
#include "calcsheets/ui/FrmDiff.h"

#include "calcsheets/UpdateDiff.h"
#include "controls/ui/ControlsResources.h"
#include "foundation/MessageService.h"
#include "foundation/SystemServices.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ZQResource.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace zq::calcsheets {

TFrmDiff::TFrmDiff(QWidget *owner)
    : TFormEx(owner)
    , LogPath(DiffLogPath())
{
    setObjectName(QStringLiteral("FrmDiff"));
    setWindowTitle(QStringLiteral("更新差分の出力"));
    setMinimumSize(kMinWidth, kMinHeight);
    auto *top = new QVBoxLayout(this);
    ResultLog = new QPlainTextEdit(this);
    ResultLog->setObjectName(QStringLiteral("ResultLog"));
    ResultLog->setReadOnly(true);
    ResultLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The two sides line up by bytes: a font whose full-width characters are two columns.
    QFont font(QStringLiteral("ＭＳ ゴシック"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSizeF(QApplication::font().pointSizeF());
    ResultLog->setFont(font);
    top->addWidget(ResultLog, 1);
    auto *buttons = new QHBoxLayout;
    BtnLog = new QPushButton(ControlsIcon(QStringLiteral("file-open")),
                             QStringLiteral("ログ参照(&L)"), this);
    BtnClose =
        new QPushButton(ControlsIcon(QStringLiteral("exit")), QStringLiteral("閉じる"), this);
    buttons->addWidget(BtnLog);
    buttons->addStretch(1);
    buttons->addWidget(BtnClose);
    top->addLayout(buttons);
    connect(BtnLog, &QPushButton::clicked, this, &TFrmDiff::BtnLogClick);
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::accept);
    // Both sides of a row in view where the screen allows.
    const int rowWidth = QFontMetrics(font).horizontalAdvance(QString(148, u'0'));
    const QRect screen = QGuiApplication::primaryScreen()
                             ? QGuiApplication::primaryScreen()->availableGeometry()
                             : QRect(0, 0, 1024, 768);
    // std::clamp needs its lower bound not to exceed its upper one, hence the inner std::max. On a
    // screen 480 wide, 480 - 40 = 440 is raised to 460, so the width is 460. With the 1024 x 768
    // fallback the height is 768 * 2 / 3 = 512.
    resize(std::clamp(rowWidth + 40, kMinWidth, std::max(kMinWidth, screen.width() - 40)),
           std::clamp(screen.height() * 2 / 3, kMinHeight, std::max(kMinHeight, screen.height())));
}

void TFrmDiff::Setup(const QStringList &lines)
{
    // The log is written for an empty list too. Such a list joins to an empty text, which is the
    // case Execute reports as no difference.
    WriteDiffLog(LogPath, lines);
    ResultLog->setPlainText(lines.join(u'\n'));
}

int TFrmDiff::Execute(QWidget *caller)
{
    if (ResultLog->document()->isEmpty()) {
        Messages().Show(MsgKind::Information, MsgCaption(MsgKind::Information),
                        QStringLiteral("更新後と更新前で違いは見つかりませんでした。"),
                        MsgButtons::Ok, MsgAnswer::Ok);
        return 2;
    }
    // Centring is only the fallback for when no placement could be loaded. The placement is saved
    // after exec whatever the result was.
    if (!LoadPlacement(RegRoot::CurrentUser, GetRegistryKey(), true))
        CenterOnOwner(caller);
    const int result = exec();
    SavePlacement(RegRoot::CurrentUser, GetRegistryKey());
    return result;
}

void TFrmDiff::BtnLogClick()
{
    OpenDocumentOrWarn(LogPath);
}

} // namespace zq::calcsheets
