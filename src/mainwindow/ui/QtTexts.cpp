/*
 * Loads the toolkit's Japanese texts and installs them in the running application.
 */
#include "mainwindow/ui/QtTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

namespace zq {

// If loading or installing fails, the local owner deletes the translator on return, so nothing
// half-installed remains.
std::unique_ptr<QTranslator> InstallToolkitJapanese()
{
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qt"),
                          QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator.get()))
        return nullptr;
    return translator;
}

} // namespace zq
