/*
 * Builds a database for a test, points the process's default connection at it and removes it
 * afterwards. A SQLite test gets its own file, copied from a template that was filled from the
 * schema once in the process; a MariaDB test gets a uniquely named database on the configured
 * server and runs the schema's statements there. The fixture creates the database before opening
 * the default connection, and closes that connection before the database goes. Around this it
 * saves the engines' lock waits and puts them back, since they are shared by the whole process.
 */
#include "support/databases.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <utility>

namespace testsupport {

// Splits by line, not by SQL grammar: a statement ends only where a trimmed line ends with a
// semicolon. The lines "CREATE TABLE a (", "x INT" and ");" give one statement without its
// semicolon, while a semicolon followed by a comment on the same line ends nothing.
QStringList SchemaStatements(const QString& text) {
    QStringList statements;
    QString current;
    for (const QString& rawLine : text.split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1String("--"))) continue;
        current += rawLine + QLatin1Char('\n');
        if (line.endsWith(QLatin1Char(';'))) {
            QString s = current.trimmed();
            s.chop(1);
            statements << s;
            current.clear();
        }
    }
    // Text after the last semicolon still counts as a statement, so a file may leave out the final
    // one.
    if (!current.trimmed().isEmpty()) statements << current.trimmed();
    return statements;
}

void ApplySchemaFile(db::Connection& connection, const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw db::DbError(db::errCommandFailed, QStringLiteral("Cannot read schema file ") + path);
    for (const QString& statement : SchemaStatements(QString::fromUtf8(f.readAll())))
        connection.Execute(statement);
}

QString SchemaPath(db::Engine engine) {
    return QStringLiteral(MARAVEL_SOURCE_DIR) + (engine == db::Engine::MariaDB
                                                     ? QStringLiteral("/schema/mariadb.sql")
                                                     : QStringLiteral("/schema/sqlite.sql"));
}

QString TestDatabase::ServerConnectString() {
    return qEnvironmentVariable("MARAVEL_TEST_MARIADB").trimmed();
}

bool TestDatabase::Available(db::Engine engine) {
    return engine == db::Engine::SQLite || !ServerConnectString().isEmpty();
}

namespace {

// A SQLite file with the schema, built once a process through a connection as every test
// database was, then copied for each database that wants the schema: the same file, without
// running the schema's statements again for every case.
QString SQLiteSchemaTemplate() {
    // Lives as long as the process. If the template has vanished from its folder, the next call
    // builds it again in a new one.
    static std::unique_ptr<QTemporaryDir> dir;
    if (dir && QFileInfo::exists(dir->filePath(QStringLiteral("schema.db"))))
        return dir->filePath(QStringLiteral("schema.db"));
    dir = std::make_unique<QTemporaryDir>();
    const QString path = dir->filePath(QStringLiteral("schema.db"));
    // The final name appears only after the whole schema has run. If a statement throws, no
    // schema.db exists and the next call starts over instead of copying half a schema.
    const QString building = path + QStringLiteral(".new");
    QFile f(building);
    if (!f.open(QIODevice::WriteOnly))
        throw db::DbError(db::errCommandFailed, QStringLiteral("Cannot create ") + building);
    f.close();
    {
        // The block ends the connection's life before the file is renamed and copied.
        db::Connection c;
        c.Open(QStringLiteral("Provider=SQLite;Data Source=") + building, db::Engine::SQLite);
        ApplySchemaFile(c, SchemaPath(db::Engine::SQLite));
    }
    if (!QFile::rename(building, path))
        throw db::DbError(db::errCommandFailed, QStringLiteral("Cannot create ") + path);
    return path;
}

} // namespace

TestDatabase::TestDatabase(db::Engine engine, bool withSchema) : engine_(engine) {
    if (engine == db::Engine::SQLite) {
        dir_ = std::make_unique<QTemporaryDir>();
        name_ = dir_->filePath(QStringLiteral("test.db"));
        connectString_ = QStringLiteral("Provider=SQLite;Data Source=") + name_;
        if (withSchema) {
            if (!QFile::copy(SQLiteSchemaTemplate(), name_))
                throw db::DbError(db::errCommandFailed, QStringLiteral("Cannot create ") + name_);
            return;
        }
        QFile f(name_);
        if (!f.open(QIODevice::WriteOnly))
            throw db::DbError(db::errCommandFailed, QStringLiteral("Cannot create ") + name_);
        f.close();
    } else {
        const QString server = ServerConnectString();
        // Leaves the name empty, which tells the destructor that there is nothing to drop.
        if (server.isEmpty()) return;
        // Process id, clock and a random number keep test processes sharing one server apart. A
        // clock of 1700000012345 ms contributes 12345, its remainder by 100000000.
        name_ = QStringLiteral("mvtest_%1_%2_%3")
                    .arg(QCoreApplication::applicationPid())
                    .arg(QDateTime::currentMSecsSinceEpoch() % 100000000)
                    .arg(QRandomGenerator::global()->bounded(1000000));
        db::Connection admin;
        admin.Open(server, db::Engine::MariaDB);
        admin.Execute(QStringLiteral("CREATE DATABASE ") + db::QuoteIdentifier(name_, db::Engine::MariaDB) +
                      QStringLiteral(" CHARACTER SET utf8mb4"));
        connectString_ = server + (server.endsWith(QLatin1Char(';')) ? QString() : QStringLiteral(";")) +
                         QStringLiteral("Database=") + name_;
    }
    if (withSchema) {
        auto c = OpenConnection();
        ApplySchemaFile(*c, SchemaPath(engine));
    }
}

// A failed drop is reported on the test, because an exception leaving a destructor would end the
// process. The SQLite file goes with its temporary folder.
TestDatabase::~TestDatabase() {
    if (engine_ == db::Engine::MariaDB && !name_.isEmpty()) {
        try {
            db::Connection admin;
            admin.Open(ServerConnectString(), db::Engine::MariaDB);
            db::DropServerDatabase(admin, name_);
        } catch (const db::DbError& e) {
            ADD_FAILURE() << "Could not drop test database " << name_.toStdString() << ": " << e.what();
        }
    }
}

std::unique_ptr<db::Connection> TestDatabase::OpenConnection() const {
    auto c = std::make_unique<db::Connection>();
    c->Open(connectString_, engine_);
    return c;
}

// GoogleTest calls TearDown even when this fails or skips, so the saved waits are optionals: they
// stay empty until read, and TearDown restores only what was saved.
void DbTest::SetUp() {
    if (!TestDatabase::Available(Engine())) {
        if (qEnvironmentVariable("CI") == QLatin1String("true"))
            FAIL() << "MARAVEL_TEST_MARIADB is not set: start the server with scripts/mariadb.sh start";
        GTEST_SKIP() << "MARAVEL_TEST_MARIADB is not set; MariaDB case skipped";
    }
    // Tests hold locks on purpose and count the program's own retries on a fake clock: the
    // engine itself must not wait for real. The wait the next test finds is the one before.
    busyTimeout_ = db::SQLiteBusyTimeout();
    db::SetSQLiteBusyTimeout(std::chrono::milliseconds(0));
    lockWait_ = db::MariaDBLockWait();
    try {
        database_ = std::make_unique<TestDatabase>(Engine());
        db::DefaultConnection().Close();
        db::DefaultConnection().Open(database_->ConnectString(), Engine());
    } catch (const db::DbError& e) {
        FAIL() << "Cannot build the test database: " << e.what();
    }
}

// The default connection closes first, so it no longer uses the database when that is dropped.
void DbTest::TearDown() {
    db::DefaultConnection().Close();
    if (lockWait_) db::SetMariaDBLockWait(*std::exchange(lockWait_, std::nullopt));
    database_.reset();
    if (busyTimeout_) db::SetSQLiteBusyTimeout(*std::exchange(busyTimeout_, std::nullopt));
}

// GoogleTest accepts only letters, digits and underscores in such a suffix.
std::string EngineParamName(const ::testing::TestParamInfo<db::Engine>& info) {
    return db::EngineName(info.param).toStdString();
}

} // namespace testsupport
