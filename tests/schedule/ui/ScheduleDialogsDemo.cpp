// Pictures of the date picker and the schedule's questions for a person to look at (under a
// real X server), at the standard font and at 16 points. Nothing is compared.
#include "DemoFolder.h"
#include "controls/ui/FrmCalendar.h"
#include "foundation/JpnCalendar.h"
#include "foundation/ui/MessageBoxService.h"
#include "schedule/ui/FrmCoAtrbDlg1.h"
#include "schedule/ui/FrmCoPlnAstDlg.h"

#include <QMessageBox>

using namespace zq;

namespace {

void Pictures(const QString &dir, const QString &suffix)
{
    THoliday_List rules;
    rules.AddHoliday(0, 5, 3, QString(), QStringLiteral("憲法記念日"), 1948, 0, 0, 0);
    rules.AddHoliday(0, 5, 4, QString(), QStringLiteral("みどりの日"), 2007, 0, 0, 0);
    rules.AddHoliday(0, 5, 5, QString(), QStringLiteral("こどもの日"), 1948, 0, 0, 0);
    TSixdays_List sixdays;
    sixdays.AddSixday(2024, 5, 1, 3);
    TFrmCalendar picker;
    picker.Setup(&rules, &sixdays, QDate(2024, 5, 3));
    picker.show();
    zqtest::SaveGrab(picker, dir, QStringLiteral("calendar%1.png").arg(suffix));
    picker.hide();

    TFrmCoAtrbDlg1 rate;
    rate.ShowMessageDlg(
        QStringLiteral("雨休率が変更されました。\r\n各工種の雨休率の変更方法を選択してください。"),
        33);
    rate.show();
    rate.adjustSize();
    zqtest::SaveGrab(rate, dir, QStringLiteral("rate-question%1.png").arg(suffix));
    rate.hide();

    for (const bool standard : {true, false}) {
        TFrmCoPlnAstDlg assist(nullptr, dir + QStringLiteral("/none.ini"));
        assist.Setup(standard, QStringLiteral("工程表アシストを実行します。\r\nよろしいですか？"),
                     33);
        assist.show();
        assist.adjustSize();
        zqtest::SaveGrab(
            assist, dir,
            QStringLiteral("plan-assist-%1%2.png")
                .arg(standard ? QStringLiteral("standard") : QStringLiteral("own"), suffix));
        assist.hide();
    }

    std::unique_ptr<QMessageBox> box = TMessageBoxService::CreateBox(
        MsgKind::Warning, QStringLiteral("確認"),
        QStringLiteral("リンクファイルを削除します。\r\n[利用者ＩＤ]\r\nuser01\r\n[保存名]\r\n"
                       "〇〇川護岸改修工事"),
        MsgButtons::OkCancel, MsgAnswer::Ok, nullptr);
    box->show();
    zqtest::SaveGrab(*box, dir, QStringLiteral("question%1.png").arg(suffix));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString dir = zqtest::DemoPictureFolder(argc, argv);
    if (dir.isEmpty())
        return 2;
    Pictures(dir, QString());
    QFont big = QApplication::font();
    big.setPointSize(16);
    QApplication::setFont(big);
    Pictures(dir, QStringLiteral("-16pt"));
    return 0;
}
