// Creates the demo entity in a folder: a SQLite suite database built from the schema file,
// with one Entity row and the DBVersion row, and the qmsql.ini that names it. An existing
// database is left as it is, so the demo data survives a second run.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

#include <cstdio>

namespace {

QStringList Statements(const QString& text) {
    QStringList statements;
    QString current;
    for (const QString& raw : text.split('\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith("--")) continue;
        current += raw + '\n';
        if (line.endsWith(';')) {
            QString s = current.trimmed();
            s.chop(1);
            statements << s;
            current.clear();
        }
    }
    if (!current.trimmed().isEmpty()) statements << current.trimmed();
    return statements;
}

int Fail(const QString& text) {
    std::fprintf(stderr, "maravel-demo-setup: %s\n", qPrintable(text));
    return 1;
}

bool WriteWhole(const QString& path, const QByteArray& bytes) {
    QSaveFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) return Fail("usage: maravel-demo-setup <demo folder> <schema/sqlite.sql>");
    const QDir folder(args[1]);
    if (!QDir().mkpath(folder.path())) return Fail("cannot create " + folder.path());
    const QString dbPath = folder.absoluteFilePath("maravel-demo.db");
    const QString iniPath = folder.absoluteFilePath("qmsql.ini");

    if (!QFileInfo::exists(dbPath)) {
        QFile schema(args[2]);
        if (!schema.open(QIODevice::ReadOnly)) return Fail("cannot read " + args[2]);
        const QString building = dbPath + ".new";
        QFile::remove(building);
        {
            // The books are for their owner only; SQLite gives its -wal and -shm files the
            // database file's mode.
            QFile empty(building);
            if (!empty.open(QIODevice::WriteOnly) ||
                !empty.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
                return Fail("cannot create " + building);
            empty.close();
        }
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "demo");
            db.setDatabaseName(building);
            if (!db.open()) return Fail(db.lastError().text());
            QSqlQuery q(db);
            db.transaction();
            for (const QString& statement : Statements(QString::fromUtf8(schema.readAll())))
                if (!q.exec(statement)) return Fail(q.lastError().text() + "\n" + statement);
            const char* rows[] = {
                "INSERT INTO DBVersion (VerNo) VALUES (8.84)",
                "INSERT INTO Entity (Entity_No, Entity_Name, Entity_Type, Calendar, Active_Month, "
                "Start_Month, "
                "End_Month, Status, First_Name, Last_Name) VALUES (1, 'Demo Household', 0, "
                "'JanFebMarAprMayJunJulAugSepOctNovDec2026', 3, 1, 12, 0, 'Demo', 'Household')",
            };
            for (const char* sql : rows)
                if (!q.exec(sql)) return Fail(q.lastError().text() + "\n" + sql);
            if (!db.commit()) return Fail(db.lastError().text());
            db.close();
        }
        QSqlDatabase::removeDatabase("demo");
        if (!QFile::rename(building, dbPath)) return Fail("cannot create " + dbPath);
    }
    {
        // The demo journal: account 1, the brokerage cash account the run command opens.
        // Added to a demo database made before it existed, too.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "journal");
        db.setDatabaseName(dbPath);
        if (!db.open()) return Fail(db.lastError().text());
        QSqlQuery q(db);
        if (!q.exec("SELECT COUNT(*) FROM Accounts WHERE Entity_No = 1 AND Account_No = 1") || !q.next())
            return Fail(q.lastError().text());
        if (q.value(0).toInt() == 0) {
            q.finish();
            db.transaction();
            const char* rows[] = {
                "INSERT INTO Accounts (Entity_No, Account_No, Account_Name, Account_Code, Format_Type) "
                "VALUES (1, 1, 'Demo Brokerage Cash', 1000, 44)",
                "DELETE FROM AccountIdx WHERE Entity_No = 1",
                "INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, 1, 0)",
                "INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, 1, 1)",
            };
            for (const char* sql : rows)
                if (!q.exec(sql)) return Fail(q.lastError().text() + "\n" + sql);
            if (!db.commit()) return Fail(db.lastError().text());
        }
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase("journal");
    if (!QFileInfo::exists(iniPath)) {
        const QByteArray ini =
            "[SQL]\r\nConnect=Data Source=" + dbPath.toUtf8() + "\r\nDBType=SQLITE\r\nSQLLogON=0\r\n";
        if (!WriteWhole(iniPath, ini)) return Fail("cannot write " + iniPath);
    }
    std::printf("%s\n", qPrintable(iniPath));
    return 0;
}
