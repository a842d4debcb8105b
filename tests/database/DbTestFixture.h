#pragma once
// A fresh database for each test, on SQLite (a temporary file) and, when the test run has a
// PostgreSQL server (ZQ_TEST_PG_HOST, _PORT, _USER, _DB), on PostgreSQL in a schema of its own.
//
//   class MyTest : public zqtest::DbTest {};
//   TEST_P(MyTest, Something) { zq::TMyDb &db = Db(); ... }
//   ZQ_DB_TEST_SUITE(MyTest);
#include "database/MyDb.h"

#include <QStringList>

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace zqtest {

enum class DbBackend { SQLite, PostgreSQL };

// Removes the database registration of both scopes and the user's password file.
void ClearRegistration();
// Machine-wide settings of the run go to a private folder of the run.
void UsePrivateSystemSettings();

// SQLite always; PostgreSQL when the server variables are set.
std::vector<DbBackend> DbBackends();
std::string DbBackendName(const ::testing::TestParamInfo<DbBackend> &info);

// Every row of Table, its fields joined by "|", ordered by its first column: a dump for
// comparing a table before and after a change.
QStringList TableRows(zq::TMyDb &db, const QString &table);

// A work table of class T of the work "0001", created and opened on Db.
template <class T> std::unique_ptr<T> MakeWorkTable(zq::TMyDb &db)
{
    auto table = std::make_unique<T>(&db);
    table->DeclareWork(QStringLiteral("0001"));
    table->CreateWork();
    table->Open();
    return table;
}

class DbTest : public ::testing::TestWithParam<DbBackend>
{
protected:
    void SetUp() override;
    void TearDown() override;

    zq::TMyDb &Db() { return *m_db; }
    bool OnServer() const { return GetParam() == DbBackend::PostgreSQL; }
    // A further connection to the same database, as another user would have; may be called
    // on another thread (the connection then belongs to that thread).
    std::unique_ptr<zq::TMyDb> Connect() const;
    // Cuts the main connection underneath, as a dropped network link or a server restart does.
    void BreakConnection();
    // The folder of the SQLite file (also used for lock files).
    QString Folder() const { return m_folder; }

    QString AliasName;
    QString Owner;

private:
    std::unique_ptr<zq::TMyDb> m_db;
    QString m_folder;
};

} // namespace zqtest

#define ZQ_DB_TEST_SUITE(Suite)                                                                    \
    INSTANTIATE_TEST_SUITE_P(Db, Suite, ::testing::ValuesIn(zqtest::DbBackends()),                 \
                             zqtest::DbBackendName)
