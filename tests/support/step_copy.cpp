/*
 * Runs one test case in a second process and talks to it line by line: a step goes to its standard
 * input, and its answer is the next output line starting with the agreed prefix. StepCopy and
 * RunCopySteps are the asking side; AnswerSteps is the loop for the copy's side, ended by "quit"
 * or the end of input. A program named through UseCopyProgram is tried first, and the test program
 * itself is the fallback.
 */
#include "support/step_copy.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <iostream>
#include <string>

namespace testsupport {

namespace {
QString& CopyProgram() {
    static QString path;
    return path;
}
} // namespace

// Read when a StepCopy is made, so it affects only copies made later; an empty path leaves just
// the fallback.
void UseCopyProgram(const QString& path) {
    CopyProgram() = path;
}

StepCopy::StepCopy(const QString& testName, const std::map<QString, QString>& environment, QString prefix)
    : prefix_(std::move(prefix)) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : environment) env.insert(name, value);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p_.setProcessEnvironment(env);
    p_.setProcessChannelMode(QProcess::SeparateChannels);
    // The second flag lets the copy's case carry the DISABLED_ prefix, which keeps it out of an
    // ordinary run.
    const QStringList arguments{"--gtest_filter=" + testName, "--gtest_also_run_disabled_tests"};
    const QString smaller = CopyProgram();
    if (!smaller.isEmpty() && QFileInfo(smaller).isExecutable() && StartOn(smaller, arguments)) {
        started_ = true;
        return;
    }
    // The first program may have started and still be running without the case. A QProcess cannot
    // start again until that one has ended.
    if (p_.state() != QProcess::NotRunning) {
        p_.kill();
        p_.waitForFinished(10000);
    }
    // Drops the first program's lines, so a failure message shows only the fallback's output.
    output_.clear();
    p_.start(QCoreApplication::applicationFilePath(), arguments);
    started_ = p_.waitForStarted(30000);
}

bool StepCopy::StartOn(const QString& program, const QStringList& arguments) {
    p_.start(program, arguments);
    if (!p_.waitForStarted(30000)) return false;
    // GoogleTest names how many cases it runs before it runs the first: none when the program
    // lacks the copy's case.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 180000) {
        while (p_.canReadLine()) {
            const QString line = QString::fromUtf8(p_.readLine()).trimmed();
            output_ += line + "\n";
            // "Running 1 test from 1 test suite." accepts the program; "Running 0 tests" turns it
            // down.
            if (line.startsWith("[==========] Running ")) return !line.startsWith("[==========] Running 0 ");
        }
        if (p_.state() == QProcess::NotRunning) return false;
        p_.waitForReadyRead(100);
    }
    return false;
}

// The copy is asked to quit and has 30 seconds to end by itself before it is killed.
StepCopy::~StepCopy() {
    if (p_.state() == QProcess::NotRunning) return;
    p_.write("quit\n");
    if (!p_.waitForFinished(30000)) {
        p_.kill();
        p_.waitForFinished(10000);
    }
}

QString StepCopy::Do(const QString& step) {
    Send(step);
    return Answer();
}

// The newline ends the step for the reader, so a step must not contain one.
void StepCopy::Send(const QString& step) {
    p_.write((step + "\n").toUtf8());
    p_.waitForBytesWritten(10000);
}

// With prefix "R:", the line "R:ok 3" returns "ok 3"; other lines are only kept in output_. An
// empty string means stillWaiting gave up. If the copy ends or 180 seconds pass, the result starts
// with "failed:" and carries the output so far.
QString StepCopy::Answer(const std::function<bool()>& stillWaiting) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 180000) {
        while (p_.canReadLine()) {
            const QString line = QString::fromUtf8(p_.readLine()).trimmed();
            output_ += line + "\n";
            if (line.startsWith(prefix_)) return line.mid(prefix_.size());
        }
        if (p_.state() == QProcess::NotRunning) break;
        if (!stillWaiting()) return QString();
        p_.waitForReadyRead(100);
    }
    return "failed: no answer\n" + output_ + QString::fromUtf8(p_.readAllStandardError());
}

void RunCopySteps(const QString& testName, const QString& prefix, const char* login,
                  const std::vector<const char*>& steps) {
    std::map<QString, QString> env;
    if (login && *login) env["MARAVEL_TEST_ACCOUNT"] = login;
    StepCopy other(testName, env, prefix);
    ASSERT_TRUE(other.Started());
    for (const char* step : steps) {
        const QString answer = other.Do(step);
        // Stops at the first step not answered with "ok", since later steps may build on it.
        ASSERT_TRUE(answer.startsWith("ok")) << step << ": " << answer.toStdString();
    }
}

void AnswerSteps(const QString& prefix, const std::function<QString(const QString& step)>& run) {
    std::string line;
    while (std::getline(std::cin, line)) {
        const QString step = QString::fromStdString(line).trimmed();
        if (step == "quit") break;
        // The step runs first: what it prints goes before its answer line.
        const QString answer = run(step);
        // The flush matters: the other side waits for this line, which could otherwise sit in the
        // pipe's buffer.
        std::cout << prefix.toStdString() << answer.toStdString() << std::endl;
    }
}

} // namespace testsupport
