/*
 * Passes the views' clipboard payloads through Qt's application clipboard, which is looked up
 * again on each call, so a QGuiApplication must exist by then.
 */
#include "mainwindow/ui/DesktopClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace zq {

bool TDesktopClipboard::HasFormat(TClipFormat format) const
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    return data && HasClipPayload(*data, format);
}

QByteArray TDesktopClipboard::Read(TClipFormat format) const
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    return data ? ClipPayload(*data, format) : QByteArray();
}

void TDesktopClipboard::Write(TClipFormat format, const QByteArray &payload)
{
    // The clipboard takes ownership of this object in setMimeData, so it is not deleted here.
    auto *data = new QMimeData;
    SetClipPayload(*data, format, payload);
    QGuiApplication::clipboard()->setMimeData(data);
}

void TDesktopClipboard::Clear()
{
    QGuiApplication::clipboard()->clear();
}

void UseDesktopClipboard()
{
    // Static, so the installed pointer stays valid after this function returns.
    static TDesktopClipboard desktop;
    InstallSystemClipboard(&desktop);
}

} // namespace zq
