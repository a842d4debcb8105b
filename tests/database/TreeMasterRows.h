/*
 * Writes tree master rows from short descriptions, filling in the fixed columns and a running
 * number so that a test states just what matters to it.
 */
#pragma once
// Rows of the work-breakdown tree master for tests: business category 1, valid from 2000 on,
// numbered in the order given.
#include "database/MasterTables.h"

#include <vector>

namespace zqtest {

struct TreeMasterRow
{
    int system;
    const char *city;
    int level;
    const char *code, *name;
    // The defaults let a test stop the braces after name when a row has no settings, conversion or
    // rounding.
    const char *settings = ""; // tag text of TREESANSIKI
    QString convert = {};      // CONVERTTBL
    QString rounding = {};     // TREEMARUME
};

inline void AddTreeMasterRows(zq::TMyDb &db, const std::vector<TreeMasterRow> &rows)
{
    using namespace zq;
    TTblTRM trm(&db);
    trm.Open();
    // Numbering starts again at 1 on each call, so rows that need distinct numbers belong in one
    // list.
    int seq = 0;
    for (const TreeMasterRow &r : rows) {
        trm.Append();
        trm.SetVariant(trmGYOMUKUBN, 1);
        trm.SetVariant(trmSYSTEMKUBN, r.system);
        trm.SetVariant(trmJICHITAICODE, QString::fromLatin1(r.city));
        // Raised here and reused for the tree order on the next line, so the first row gets 1 in
        // both columns.
        trm.SetVariant(trmSEQUENCENO, ++seq);
        trm.SetVariant(trmTREEORDER, seq);
        trm.SetVariant(trmSTARTYMD, QStringLiteral("20000101"));
        trm.SetVariant(trmQUITYMD, QStringLiteral("99991231"));
        trm.SetVariant(trmTREELEVEL, r.level);
        trm.SetVariant(trmMSYOCODE, QString::fromLatin1(r.code));
        trm.SetVariant(trmLISTKUBN, QStringLiteral("00000"));
        trm.SetVariant(trmMSYONAME, QString::fromUtf8(r.name));
        trm.SetVariant(trmTREESANSIKI, QString::fromUtf8(r.settings));
        trm.SetVariant(trmCONVERTTBL, r.convert);
        trm.SetVariant(trmTREEMARUME, r.rounding);
        trm.Post();
    }
    trm.Close();
}

} // namespace zqtest
