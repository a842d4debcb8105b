/*
 * Adds figures to a sheet's list, either empty or filled from a file, and keeps their names
 * distinct. Loading reads the file, appends a figure through AddFigure, names it, then hands the
 * bytes to its container and takes its size from there.
 */
#include "FigList.h"

#include "Sheet.h"

#include <QFile>
#include <QFileInfo>

namespace zq {

namespace {
// Content kind of a picture file by its extension; 1 (embedded object) for any other file.
int KindOfExtension(const QString &suffix)
{
    const QString ext = suffix.toLower();
    if (ext == QLatin1String("bmp"))
        return 2;
    if (ext == QLatin1String("wmf") || ext == QLatin1String("emf"))
        return 3;
    if (ext == QLatin1String("jpg"))
        return 4;
    return 1;
}
} // namespace

int TFigList::AddFigure()
{
    auto fig = std::make_unique<TFigObj>();
    fig->Container = std::make_unique<TObjectBytes>();
    const int index = Add(std::move(fig));
    if (m_sheet)
        m_sheet->Notify(TSheetChangeKind::Figures);
    return index;
}

QString TFigList::UniqueName(const QString &FileName) const
{
    const QFileInfo info(FileName);
    const QString bare = info.completeBaseName();
    const QString ext = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    // With "plan.bmp" and "plan~1.bmp" present, the loop stops at "plan~2.bmp"; the number goes
    // before the extension, so the suffix survives.
    QString candidate = bare;
    for (int n = 1; FindName(candidate + ext); ++n)
        candidate = QStringLiteral("%1~%2").arg(bare).arg(n);
    return candidate + ext;
}

int TFigList::AddFromFile(const QString &FileName, bool Load)
{
    if (FileName.isEmpty())
        return -1;
    QByteArray raw;
    // Reading comes before AddFigure, so a file that cannot be opened raises with the list
    // unchanged.
    if (Load) {
        QFile file(FileName);
        if (!file.open(QIODevice::ReadOnly))
            throw EZQError(QStringLiteral("図面ファイル「%1」を開けません。").arg(FileName));
        raw = file.readAll();
    }
    const int index = AddFigure();
    TFigObj *fig = GetItem(index);
    fig->Name = UniqueName(FileName);
    fig->FilePath = FileName;
    if (Load) {
        fig->Container->SetContent(raw, KindOfExtension(QFileInfo(FileName).suffix()));
        fig->Left = fig->Top = 0;
        // The size is asked of the container, so SetContent must run first.
        fig->Width = fig->Container->PixelWidth();
        fig->Height = fig->Container->PixelHeight();
    }
    return index;
}

TFigObj *TFigList::FindName(const QString &Name) const
{
    // Linear, case-sensitive search that skips null entries.
    for (const auto &fig : *this)
        if (fig && fig->Name == Name)
            return fig.get();
    return nullptr;
}

} // namespace zq
