#pragma once
// The start every picture-making demo on the sample design shares: the built-in defaults, the
// picture folder and font size of its arguments, the messages printed instead of shown, and the
// sample database in a temporary folder of its own (which also keeps the settings off the
// developer's own, see PrepareSampleDatabase).
#include "BenchSampleDatabase.h"
#include "DemoFolder.h"
#include "PrintedMessages.h"

#include "controls/VstNodes.h"
#include "database/DbZQ.h"
#include "database/SampleDesign.h"
#include "foundation/ZQRegistry.h"
#include "mainwindow/VstDisp.h"

#include <QString>
#include <QTemporaryDir>

namespace zqtest {

class TSampleDemo
{
public:
    // After the application is made. Without a folder argument the usage line is printed and
    // Ready() is false; nothing else is done then.
    TSampleDemo(int argc, char **argv, const QString &kojiCode = zq::kSampleKojiCode)
    {
        zq::ApplyBuiltInDefaults(zq::GlobalSettings, {});
        Dir = DemoPictureFolder(argc, argv);
        if (Dir.isEmpty())
            return;
        zq::SetMessageService(&Messages);
        zqbench::PrepareSampleDatabase(Db, Folder.path(), kojiCode);
        ApplyDemoFontSize(argc, argv);
        Suffix = DemoFontSuffix(argc, argv);
    }
    TSampleDemo(const TSampleDemo &) = delete;
    TSampleDemo &operator=(const TSampleDemo &) = delete;

    bool Ready() const { return !Dir.isEmpty(); }
    // The folder the pictures go into, and what their names carry of the font size.
    QString Dir, Suffix;
    TPrintedMessages Messages;
    // The database's folder; the database is closed before the folder goes.
    QTemporaryDir Folder;
    // Logged in, with the sample design (or the one named) as the user's work.
    zq::TDbZQ Db;
    // The work's design tree, empty until OpenTree.
    zq::TVstNodes Nodes;
    zq::TVstDisp Tree{Nodes, Db};

    // Opens the design tree as the main window does; false when it does not open.
    bool OpenTree() { return Db.OpenDesignTree(Tree, false); }
};

} // namespace zqtest
