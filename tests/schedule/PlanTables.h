#pragma once
// A plan database file with the two plan tables, empty, for the assist tests and pictures.
#include "schedule/db/LibMDB.h"

namespace zqtest {

inline void MakePlanDatabase(const QString &file)
{
    zq::TFileConnection make(file, false);
    make.Db().Run(QStringLiteral(
        "CREATE TABLE tPlanList (dNo INTEGER, cSYMD TEXT, cEYMD TEXT, cJigoKubn TEXT, "
        "cKojiKubn TEXT, cTAbKubn TEXT, cName TEXT, cNYMD TEXT, cUYMD TEXT)"));
    make.Db().Run(QStringLiteral(
        "CREATE TABLE tPlanData (dNo INTEGER, dSeq INTEGER, cMyNameJ TEXT, cMyNameK TEXT, "
        "cMyNameL TEXT, cMyNameM TEXT, dMySeq INTEGER, dMyDtNo INTEGER, cLnkNameJ TEXT, "
        "cLnkNameK TEXT, cLnkNameL TEXT, cLnkNameM TEXT, dLnkSeq INTEGER, dLnkDtNo INTEGER, "
        "dPTop INTEGER, dPKbm INTEGER, dPDay INTEGER, cNYMD TEXT, cUYMD TEXT)"));
}

} // namespace zqtest
