#pragma once
// The folder a picture-making demo program writes into: its first argument, created.
#include "GuiWait.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QString>
#include <QWidget>
#include <cstdio>

namespace zqtest {

// Empty, after printing the usage line, when no folder was given.
inline QString DemoPictureFolder(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder for the pictures>\n", argv[0]);
        return {};
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(dir);
    return dir;
}

// Saves what Widget shows, once it has settled, as the picture Name in Dir.
inline bool SaveGrab(QWidget &widget, const QString &dir, const QString &name)
{
    RunEvents(300);
    return widget.grab().save(QDir(dir).filePath(name));
}

// A second argument, when given, is the point size of the application's font.
inline void ApplyDemoFontSize(int argc, char **argv)
{
    if (argc > 2)
        QApplication::setFont(
            QFont(QApplication::font().family(), QString::fromLocal8Bit(argv[2]).toInt()));
}

// What picture names carry of that font size: "-<size>", or nothing at the default font.
inline QString DemoFontSuffix(int argc, char **argv)
{
    return argc > 2 ? QStringLiteral("-") + QString::fromLocal8Bit(argv[2]) : QString();
}

} // namespace zqtest
