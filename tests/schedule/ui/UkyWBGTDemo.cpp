// Pictures of the non-working-day rate form over a year of generated weather files, its three
// pages at the standard font and at a larger one, for a person to look at (not a test).
#include "DemoFolder.h"
#include "foundation/Cp932.h"
#include "foundation/JpnCalendar.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQRegistry.h"
#include "schedule/model/HolidayLib.h"
#include "schedule/model/PeriodCalc.h"
#include "schedule/ui/FrmUkyWBGT.h"

#include <QDir>
#include <QFile>
#include <QTabWidget>

using namespace zq;

namespace {

// Creates the folder first, since opening a file does not. The text goes out in CP932, replacing
// an older file; if the file cannot be opened, nothing is written and nothing is reported.
void WriteFile(const QString &path, const QString &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(Cp932Encode(text));
}

// FY2023 of daily precipitation (a few days missing) and its summer of hourly WBGT.
void WriteWeather(const QString &dir)
{
    QString rain = QStringLiteral(",東京\r\n年月日,降水量の合計(mm)\r\n");
    int n = 0;
    for (QDate d(2023, 4, 1); d <= QDate(2024, 3, 31); d = d.addDays(1), ++n) {
        // Runs from -18 to 22, and the negative values become 0 below. Day 0 gives -18, so 0 mm;
        // day 1 gives 37 - 18 = 19 mm; day 2 gives 33 - 18 = 15 mm.
        const int mm = (n * 37) % 41 - 18;
        rain += QStringLiteral("%1/%2/%3,%4\r\n")
                    .arg(d.year())
                    .arg(d.month())
                    .arg(d.day())
                    .arg(n % 97 == 5 ? QString() : QString::number(std::max(0, mm)));
    }
    WriteFile(dir + QStringLiteral("/rain/tokyo.csv"), rain);
    QString hot = QStringLiteral("Date,Time,WBGT\r\n");
    n = 0;
    for (QDate d(2023, 7, 1); d <= QDate(2023, 8, 31); d = d.addDays(1), ++n)
        for (int h = 1; h <= 24; ++h) {
            // Hours 10 to 16 lie between 30 and 34, the others between 24 and 28. On the first day
            // 12:00 gives 24 + 6 + 12 % 5 = 32.
            const double wbgt = 24 + (h > 9 && h < 17 ? 6 : 0) + (n * 7 + h) % 5;
            hot += QStringLiteral("%1/%2/%3,%4:00,%5\r\n")
                       .arg(d.year())
                       .arg(d.month())
                       .arg(d.day())
                       .arg(h)
                       .arg(wbgt, 0, 'f', 1);
        }
    WriteFile(dir + QStringLiteral("/wbgt/wbgt_44132_2023.csv"), hot);
    // Points the form at the two folders just written and sets each average to the single year
    // 2023, the year the files cover.
    WriteFile(dir + QStringLiteral("/demo.ini"),
              QStringLiteral("[気象データ]\n降水量=%1/rain/\nWBGT=%1/wbgt/\n[平均期間]\n"
                             "休日の対象年度=2023\n休日の平均期間=1\n降水量の対象年度=2023\n"
                             "降水量の平均期間=1\nWBGTの対象年度=2023\nWBGTの平均期間=1\n")
                  .arg(dir));
}

void Pictures(const QString &dir, const QString &suffix)
{
    TJpnYear_List eras;
    eras.AddEra(QStringLiteral("令和"), QStringLiteral("R"), QStringLiteral("2019/05/01"));
    eras.AddEra(QStringLiteral("平成"), QStringLiteral("H"), QStringLiteral("1989/01/08"));
    TXMLTag doc;
    doc.LoadFromString(QStringLiteral("<ROOT><鏡ブロック><雨休率>0.7</雨休率></鏡ブロック>"
                                      "<体系ブロック/></ROOT>"));
    TCoHoliday_List holidays;
    TCoScheduleInfo info;
    TFrmUkyWBGT form(nullptr, dir + QStringLiteral("/demo.ini"), &eras, QDate(2024, 6, 1));
    form.Setup(nullptr, TCoScheduleMode(), true, &holidays, &info, &doc);
    // The pages are first taken at the smallest size the form allows, where text is most likely to
    // be cut off.
    form.resize(form.minimumSize());
    form.show();
    // The summary is computed after Setup and needs the event loop to run. The outcome is not
    // checked: after a time-out the pictures are taken all the same.
    zqtest::WaitUntil([&] { return form.Summary().Count() > 0; }, 20000);
    const char *pages[] = {"prec", "wbgt", "summary"};
    // The index picks both the tab and its name, so the names must stand in tab order.
    for (int i = 0; i < 3; ++i) {
        form.PageControl->setCurrentIndex(i);
        zqtest::SaveGrab(form, dir, QStringLiteral("uky-%1%2.png").arg(pages[i], suffix));
    }
    // Shows the summary page, which the loop left selected.
    form.resize(1366, 740);
    zqtest::SaveGrab(form, dir, QStringLiteral("uky-wide%1.png").arg(suffix));
    form.hide();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString dir = zqtest::DemoPictureFolder(argc, argv);
    if (dir.isEmpty())
        return 2;
    ApplyBuiltInDefaults(GlobalSettings, {});
    // Written once; both passes read the same files.
    WriteWeather(dir);
    Pictures(dir, QString());
    QFont big = QApplication::font();
    big.setPointSize(14);
    QApplication::setFont(big);
    Pictures(dir, QStringLiteral("-14pt"));
    return 0;
}
