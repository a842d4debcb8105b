/*
 * Creates plan and case database files whose tables are empty, ready for the assist code or a test
 * to fill. In both, a list table holds the headers and a data table the rows, with dNo in each of
 * them. The CREATE statements have no IF NOT EXISTS, so the file must not hold these tables yet.
 */
#pragma once
// Plan and case database files with their tables, empty, for the assist tests and pictures.
#include "schedule/db/LibMDB.h"

namespace zqtest {

inline void MakePlanDatabase(const QString &file)
{
    zq::TFileConnection make(file, false);
    make.Db().Run(QStringLiteral(
        "CREATE TABLE tPlanList (dNo INTEGER, cSYMD TEXT, cEYMD TEXT, cJigoKubn TEXT, "
        "cKojiKubn TEXT, cTAbKubn TEXT, cName TEXT, cNYMD TEXT, cUYMD TEXT)"));
    // A row names its task by four level names, dMySeq and dMyDtNo, and the predecessor likewise
    // in the cLnk and dLnk columns.
    make.Db().Run(QStringLiteral(
        "CREATE TABLE tPlanData (dNo INTEGER, dSeq INTEGER, cMyNameJ TEXT, cMyNameK TEXT, "
        "cMyNameL TEXT, cMyNameM TEXT, dMySeq INTEGER, dMyDtNo INTEGER, cLnkNameJ TEXT, "
        "cLnkNameK TEXT, cLnkNameL TEXT, cLnkNameM TEXT, dLnkSeq INTEGER, dLnkDtNo INTEGER, "
        "dPTop INTEGER, dPKbm INTEGER, dPDay INTEGER, cNYMD TEXT, cUYMD TEXT)"));
}

// A case database with the two case tables, empty.
inline void MakeCaseDatabase(const QString &file)
{
    zq::TFileConnection make(file, false);
    make.Db().Run(
        QStringLiteral("CREATE TABLE tCaseList (dNo INTEGER, cSYMD TEXT, cEYMD TEXT, cSbkCd TEXT, "
                       "cJigoKubn TEXT, cKojiKubn TEXT, cTAbKubn TEXT, cName TEXT, cTisaki TEXT, "
                       "dKojiKingaku REAL, cNYMD TEXT, cUYMD TEXT)"));
    // Starts with the same columns as tPlanData, then adds the cMyOrgName and cLnkOrgName texts.
    make.Db().Run(QStringLiteral(
        "CREATE TABLE tCaseData (dNo INTEGER, dSeq INTEGER, cMyNameJ TEXT, cMyNameK TEXT, "
        "cMyNameL TEXT, cMyNameM TEXT, dMySeq INTEGER, dMyDtNo INTEGER, cLnkNameJ TEXT, "
        "cLnkNameK TEXT, cLnkNameL TEXT, cLnkNameM TEXT, dLnkSeq INTEGER, dLnkDtNo INTEGER, "
        "dPTop INTEGER, dPKbm INTEGER, dPDay INTEGER, cNYMD TEXT, cUYMD TEXT, "
        "cMyOrgNameJ TEXT, cMyOrgNameK TEXT, cMyOrgNameL TEXT, cMyOrgNameM TEXT, "
        "cLnkOrgNameJ TEXT, cLnkOrgNameK TEXT, cLnkOrgNameL TEXT, cLnkOrgNameM TEXT)"));
}

} // namespace zqtest
