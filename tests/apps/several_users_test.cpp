// Several users on one MariaDB server: the demo setup fills a server database, and two copies
// of the program started on the same settings file both reach their main window on the same
// books.
#include "support/databases.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Waits for the program's start-up line (or its end); returns what it wrote.
QString WaitForStart(QProcess& p) {
    QString err;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60000) {
        if (p.waitForReadyRead(1000)) err += QString::fromUtf8(p.readAll());
        if (err.contains(QLatin1String("maravelsql: started:")) || p.state() == QProcess::NotRunning) break;
    }
    return err + QString::fromUtf8(p.readAll());
}

} // namespace

TEST(SeveralUsersMariaDB, TwoProgramsStartOnOneServerEntityAndSeeTheSameBooks) {
    if (!testsupport::TestDatabase::Available(db::Engine::MariaDB)) {
        if (qEnvironmentVariable("CI") == QLatin1String("true")) FAIL() << "MARAVEL_TEST_MARIADB is not set";
        GTEST_SKIP() << "MARAVEL_TEST_MARIADB is not set";
    }
    testsupport::TestDatabase database(db::Engine::MariaDB);
    QTemporaryDir demo;
    ASSERT_TRUE(demo.isValid());

    QProcess setup;
    setup.start(QStringLiteral(MARAVEL_DEMO_SETUP_EXE),
                {QStringLiteral("--mariadb"), database.ConnectString(), demo.path(),
                 QStringLiteral(MARAVEL_SOURCE_DIR "/schema/mariadb.sql")});
    ASSERT_TRUE(setup.waitForFinished(60000));
    ASSERT_EQ(setup.exitCode(), 0) << setup.readAllStandardError().toStdString();
    const QString ini = demo.filePath(QStringLiteral("qmsql.ini"));
    ASSERT_TRUE(QFileInfo::exists(ini));
    // The settings hold the server's password: the owner's only.
    EXPECT_EQ(QFileInfo(ini).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);

    // Books of their own name, so both programs are seen reading this database.
    {
        auto c = database.OpenConnection();
        c->Execute(QStringLiteral("UPDATE Entity SET Entity_Name = 'Shared Books 7' WHERE Entity_No = 1"));
    }
    const QString exe = QStringLiteral(MARAVELSQL_EXE);
    ASSERT_TRUE(QFile::copy(QFileInfo(exe).dir().filePath(QStringLiteral("brokers.ini")),
                            demo.filePath(QStringLiteral("brokers.ini"))));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("MARAVEL_BOX_LOG"), QStringLiteral("1"));
    env.insert(QStringLiteral("MARAVEL_PROGRAM_DIR"), demo.path());
    env.insert(QStringLiteral("MARAVEL_WINDOWS_DIR"), demo.path());
    const QStringList args = {QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("2026"),
                              QStringLiteral("qmsqlini=") + ini};
    std::unique_ptr<QProcess> programs[2];
    for (auto& p : programs) {
        p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(exe, args);
        ASSERT_TRUE(p->waitForStarted(30000));
    }
    for (auto& p : programs) {
        const QString err = WaitForStart(*p);
        EXPECT_TRUE(err.contains(QLatin1String("maravelsql: started: entity 1, journal 1, month 3")))
            << err.toStdString();
        EXPECT_TRUE(err.contains(QLatin1String("books \"Shared Books 7\""))) << err.toStdString();
        EXPECT_FALSE(err.contains(QLatin1String("maravelsql: box:"))) << err.toStdString();
        EXPECT_EQ(p->state(), QProcess::Running);
    }
    for (auto& p : programs) {
        p->kill();
        p->waitForFinished(10000);
    }
}
