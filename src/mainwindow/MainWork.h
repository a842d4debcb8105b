#pragma once
// What the main window reads of the user's open work: its attribute record's classes, revision
// and product, and where it came from.
#include "formula/rules/ProjectCosts.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace zq {

class TDbZQ;
struct TTrObj;

struct TWorkAttributes
{
    int GyomuKubn = 0;
    int SystemKubn = -1;
    QString JichitaiCode = QStringLiteral("99999");
    int RenkeiKubn = 0;
    int RevisionCount = 0;
    int Product = 0;
    int DataId = 0;   // 1: the work was read from a design file
    QString FileName; // the design file the work was last read from or written to
    QString KojiName;
    QString KojiJigo;
    QString KojiKubnName;
    QString PlanYmd; // KOJIPLANYMD
    TFSekoChikuItem SekoChiku;
};

// Whether the database is connected and the user's work is open.
bool IsWorkOpen(TDbZQ &db);
// The open work's attributes; nothing without an open work. Raises for a work whose attribute
// table is empty.
std::optional<TWorkAttributes> ReadOpenWork(TDbZQ &db);

// A work's design file name as the file commands use it: ".ZQD" added to a name without an
// extension; empty when CheckExists and the file is gone.
QString DesignFileNameForUse(const QString &fileName, bool checkExists);
// The open work's design file name (empty without a work or a file).
QString CurrentDesignFileName(TDbZQ &db, bool checkExists);

// The comment hint of a tree record: its comment (stored line breaks restored) when the option is
// on and the record carries a correction mark of the office or of the contractor; else empty.
QString TreeCommentHint(const TTrObj *record, bool optionOn);

// What to do with a design file named on the command line.
struct TCommandLineDesign
{
    QString File;    // the design file to open; empty: none
    QString Warning; // set when the user's unsaved work keeps the file from being opened
};
// The first argument ending in ".ZQD" (any case) that exists is opened unless the user's work
// came from that same file (it is reloaded instead) or holds unsaved changes of another design.
TCommandLineDesign ChooseCommandLineDesign(TDbZQ &db, const QStringList &arguments);

} // namespace zq
