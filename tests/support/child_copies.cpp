/*
 * Starts the running test executable again as several processes and collects the output of those
 * that fail. The argument travels in an environment variable, which the same code reads back
 * inside the child.
 */
#include "support/child_copies.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <memory>
#include <vector>

namespace testsupport {

namespace {
const char* const kChildVariable = "MARAVEL_TEST_CHILD_COPY";
}

QString ChildCopyArgument() {
    return qEnvironmentVariable(kChildVariable);
}

QStringList RunChildCopies(const QString& testName, const QString& argument, int copies) {
    std::vector<std::unique_ptr<QProcess>> runs;
    for (int n = 0; n < copies; ++n) {
        auto run = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With argument "a" and three copies, the children read "a|0", "a|1" and "a|2".
        env.insert(kChildVariable, argument + QStringLiteral("|") + QString::number(n));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        run->setProcessEnvironment(env);
        run->setProcessChannelMode(QProcess::MergedChannels);
        run->start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--gtest_filter=") + testName, QStringLiteral("--gtest_also_run_disabled_tests")});
        runs.push_back(std::move(run));
    }
    QStringList failures;
    // Waiting begins only after the loop above has started them all, so the copies overlap. -1
    // means no time limit: a copy that hangs holds up the caller.
    for (int n = 0; n < copies; ++n) {
        QProcess& run = *runs[n];
        if (!run.waitForStarted(-1) || !run.waitForFinished(-1) || run.exitStatus() != QProcess::NormalExit ||
            run.exitCode() != 0)
            failures << QStringLiteral("copy %1 failed:\n%2").arg(n).arg(QString::fromLocal8Bit(run.readAll()));
    }
    return failures;
}

} // namespace testsupport
