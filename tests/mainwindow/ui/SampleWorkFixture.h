#pragma once
// The sample database with a work of the sample design (or of another stored design of the
// sample, DesignCode) for the user, the program's resource file and INI from the source tree,
// and the registration of the test database.
#include "DbTestFixture.h"
#include "ZqTest.h"
#include "database/DbZQ.h"
#include "database/SampleDesign.h"
#include "formula/rules/FormulaServices.h"
#include "foundation/Registry.h"
#include "foundation/TextScrambler.h"
#include "foundation/ZQResource.h"
#include "mainwindow/MainFormRules.h"
#include "mainwindow/MainWork.h"

#include <gtest/gtest.h>

class SampleWorkTest : public zqtest::DbTest
{
protected:
    void SetUp() override
    {
        using namespace zq;
        DbTest::SetUp();
        SetProgramFilePath(QStringLiteral(ZQ_SOURCE_DIR "/data/ZQMAIN"));
        zqtest::ClearRegistration();
        TRegistry reg(RegRoot::CurrentUser);
        reg.OpenKey(TDbZQ::RegistrationKey(), true);
        reg.WriteString(QStringLiteral("Alias"), AliasName);
        reg.WriteString(QStringLiteral("User"), ScrambleText(QStringLiteral("zq")));
        reg.WriteString(QStringLiteral("Pass"), ScrambleText(QString()));
        reg.CloseKey();
        CreateSampleDatabase(Db(), QStringLiteral(ZQ_SOURCE_DIR "/data/masters"),
                             QStringLiteral(ZQ_SOURCE_DIR "/data/sample"));
        TDbZQ db;
        db.FormulaServices = std::make_unique<TFormulaServices>();
        ASSERT_TRUE(db.Login()) << Shown();
        ASSERT_TRUE(GiveUserDesignWork(db, DesignCode));
        db.Disconnect();
        zq::CommandGuard().Clear();
    }
    void TearDown() override
    {
        zqtest::ClearRegistration();
        zq::SetProgramFilePath(QString());
        DbTest::TearDown();
    }
    QString DesignCode = zq::kSampleKojiCode;
    // What the program said, for failure messages.
    virtual std::string Shown() { return {}; }
};
