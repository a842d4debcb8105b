#pragma once
// The desktop's clipboard behind the tree's and the sheet list's payloads: each format travels
// as its own MIME type, and a payload written is the only thing left on the clipboard.
#include "mainwindow/TreeClipboard.h"

namespace zq {

class TDesktopClipboard : public ISystemClipboard
{
public:
    bool HasFormat(TClipFormat format) const override;
    QByteArray Read(TClipFormat format) const override;
    void Write(TClipFormat format, const QByteArray &payload) override;
    void Clear() override;
};

// Installs the desktop's clipboard for the views (once per program).
void UseDesktopClipboard();

} // namespace zq
