#pragma once
// Fresh test databases built from schema/sqlite.sql or schema/mariadb.sql, and a base fixture
// that runs one test body once per engine.
//
//   class MyTest : public testsupport::DbTest {};
//   TEST_P(MyTest, Something) { db::Connection& c = Conn(); ... }
//   MARAVEL_DB_ENGINES(MyTest);
//
// Cases are named ".../SQLite" and ".../MariaDB". The MariaDB server is the one named by
// MARAVEL_TEST_MARIADB ("Server=...;Port=...;UID=...;PWD=...", printed by
// scripts/mariadb.sh start); without it the MariaDB cases are skipped, or fail when CI=true.
#include "platform/db/connection.h"
#include "platform/db/recordset.h"

#include <QString>
#include <QTemporaryDir>
#include <chrono>
#include <optional>
#include <gtest/gtest.h>
#include <memory>

namespace testsupport {

// Runs every statement of a schema file (statements end with ";" at a line end; "--" lines
// are comments). Throws db::DbError from the failing statement.
void ApplySchemaFile(db::Connection& connection, const QString& path);
// The statements of a schema text, as ApplySchemaFile runs them.
QStringList SchemaStatements(const QString& text);

// Path of the project's schema file for the engine.
QString SchemaPath(db::Engine engine);

// One fresh database of one engine: a temporary SQLite file, or a uniquely named MariaDB
// database, created from the schema file and removed again by the destructor.
class TestDatabase {
public:
    // Builds the database; `withSchema` false leaves it empty. Check Available() first for
    // MariaDB: without MARAVEL_TEST_MARIADB nothing is created.
    explicit TestDatabase(db::Engine engine, bool withSchema = true);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    static bool Available(db::Engine engine);
    // The server's connect string from MARAVEL_TEST_MARIADB (no Database key), or empty.
    static QString ServerConnectString();

    db::Engine GetEngine() const { return engine_; }
    // The connect string that opens this database ("Data Source=<file>" or the server string
    // with "Database=<name>").
    const QString& ConnectString() const { return connectString_; }
    // The database name (MariaDB) or file path (SQLite).
    const QString& Name() const { return name_; }
    // A new, independent, open connection to this database.
    std::unique_ptr<db::Connection> OpenConnection() const;

private:
    db::Engine engine_;
    QString connectString_;
    QString name_;
    std::unique_ptr<QTemporaryDir> dir_;
};

// Base fixture of value-parameterised database tests: SetUp builds a fresh database with the
// schema and opens Conn() on it (and points db::DefaultConnection() at it, so code that works
// on the process's connection sees the test database); TearDown closes and drops it.
class DbTest : public ::testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override;
    void TearDown() override;

    db::Engine Engine() const { return GetParam(); }
    TestDatabase& Database() { return *database_; }
    db::Connection& Conn() { return db::DefaultConnection(); }
    // A second, independent connection to the same database (to hold locks).
    std::unique_ptr<db::Connection> SecondConnection() { return database_->OpenConnection(); }

private:
    std::unique_ptr<TestDatabase> database_;
    std::optional<std::chrono::milliseconds> busyTimeout_;
    std::optional<int> lockWait_;
};

// Test-name suffix for the engine: "SQLite" or "MariaDB".
std::string EngineParamName(const ::testing::TestParamInfo<db::Engine>& info);

} // namespace testsupport

// Instantiates a DbTest-derived suite for both engines.
#define MARAVEL_DB_ENGINES(Suite)                                                                            \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite, ::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),     \
                             ::testsupport::EngineParamName)
