/*
 * Builds callbacks that show a CSV open dialog and hand back the path of the chosen file, not its
 * folder, or no value on cancel.
 */
#include "schedule/ui/WeatherFolders.h"

#include "controls/ui/VistaDialog.h"

namespace zq {

namespace {

TWeatherFileChooser Chooser(QWidget *owner, const QString &filter, const QString &title)
{
    // The strings are captured by value because the callback outlives this call; owner is a bare
    // pointer and must still exist when the callback runs.
    return [owner, filter, title](const QString &initialFolder) -> std::optional<QString> {
        TVistaOpenDialog dialog(owner);
        dialog.Filter = filter;
        dialog.DefaultExt = QStringLiteral("CSV");
        dialog.InitialDir = initialFolder;
        dialog.Title = title;
        if (!dialog.Execute())
            return std::nullopt;
        return dialog.FileName;
    };
}

} // namespace

TWeatherFileChooser ChoosePrecipitationFolder(QWidget *owner)
{
    return Chooser(
        owner, QStringLiteral("降水量データ (*.csv)|*.CSV"),
        QStringLiteral("降水量データ(CSV)ファイルと同じフォルダ内の全てのファイルを取得します。"));
}

TWeatherFileChooser ChooseWbgtFolder(QWidget *owner)
{
    return Chooser(
        owner, QStringLiteral("暑さ指数(WBGT)データ (*.csv)|*.CSV"),
        QStringLiteral(
            "暑さ指数(WBGT)データ(CSV)ファイルと同じフォルダ内の全てのファイルを取得します。"));
}

} // namespace zq
