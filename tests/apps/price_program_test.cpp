// The price program started as the README starts it on the demo: it reaches its window with
// the command line's valuation date and entity and meets no error box; a wrong entity word
// stops it with its message before any window.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs the built price program as a child process, with a fresh temporary folder serving as both
// its program and its Windows folder. SetUp fills that folder and prepares the environment but
// starts nothing: each test starts `program` with its own arguments, then judges it by the text
// WaitForStart returns. TearDown ends a program still at its window or a box.
class PriceProgram : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(demo.isValid());
        QDir source(QStringLiteral(MARAVEL_SOURCE_DIR "/demo"));
        ASSERT_TRUE(QFile::copy(source.filePath("QMWIN.INI"), demo.filePath("QMWIN.INI")));
        QDir().mkpath(demo.filePath("Downloads"));
        for (const QString& f : QDir(source.filePath("Downloads")).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(source.filePath("Downloads/" + f), demo.filePath("Downloads/" + f)));
        // Taken from beside the built executable, not from the demo sources like the files above.
        ASSERT_TRUE(QFile::copy(QFileInfo(QStringLiteral(MVPRICESSQL_EXE)).dir().filePath("brokers.ini"),
                                demo.filePath("brokers.ini")));
        QProcess setup;
        setup.start(QStringLiteral(MARAVEL_DEMO_SETUP_EXE),
                    {demo.path(), QStringLiteral(MARAVEL_SOURCE_DIR "/schema/sqlite.sql")});
        ASSERT_TRUE(setup.waitForFinished(60000));
        ASSERT_EQ(setup.exitCode(), 0) << setup.readAllStandardError().toStdString();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("MARAVEL_BOX_LOG", "1");
        env.insert("MARAVEL_PROGRAM_DIR", demo.path());
        env.insert("MARAVEL_WINDOWS_DIR", demo.path());
        program.setProcessEnvironment(env);
        // readAll reads only the current channel, so without merging, WaitForStart would miss
        // whatever the program writes to standard error.
        program.setProcessChannelMode(QProcess::MergedChannels);
    }
    void TearDown() override {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(10000);
        }
    }
    // What the program wrote until its start-up line, its first box or its end.
    QString WaitForStart() {
        // Output is gathered across reads, so a marker split in two, "mvpricessql: sta" then
        // "rted:", is still found. One-second waits let the loop notice a silent program's end;
        // after 60 seconds the caller gets whatever came.
        QString out;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 60000) {
            if (program.waitForReadyRead(1000)) out += QString::fromUtf8(program.readAll());
            if (out.contains("mvpricessql: started:") || out.contains("box:") ||
                program.state() == QProcess::NotRunning)
                break;
        }
        // Picks up what arrived after the last read, such as a program's final words as it ended.
        return out + QString::fromUtf8(program.readAll());
    }
    QTemporaryDir demo;
    QProcess program;
};

} // namespace

TEST_F(PriceProgram, StartsFromTheReadmesCommandOnTheDemo) {
    // The third word is the entity, the one the next test replaces with "Smith".
    program.start(QStringLiteral(MVPRICESSQL_EXE), {"1", "031726", "1", "qmsqlini=" + demo.filePath("qmsql.ini")});
    ASSERT_TRUE(program.waitForStarted(30000));
    const QString out = WaitForStart();
    EXPECT_TRUE(out.contains("mvpricessql: started: entity 1, valuation date \"031726\", price file \"" +
                             QDir(demo.path()).filePath("APR2.PRN") + "\""))
        << out.toStdString();
    // A box also ends the wait, so this covers the output up to the start-up line.
    EXPECT_FALSE(out.contains("box:")) << out.toStdString();
    EXPECT_EQ(program.state(), QProcess::Running);
}

TEST_F(PriceProgram, AWrongEntityWordEndsTheStartWithItsMessage) {
    program.start(QStringLiteral(MVPRICESSQL_EXE), {"1", "031726", "Smith"});
    ASSERT_TRUE(program.waitForStarted(30000));
    // The box's own line ends the wait, so a program still holding its box open doesn't use up the
    // 60 seconds.
    const QString out = WaitForStart();
    EXPECT_TRUE(out.contains("box: Maravel Prices: The entity number on the command line is Smith")) << out.toStdString();
}
