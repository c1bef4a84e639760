#pragma once
// Another copy of the program for the tests of two copies on one folder: this test program run
// again as a child process, on one case that takes its steps one line at a time from its
// standard input and answers each with one line "<prefix>ok ..." or "<prefix>failed ...".
#include <QProcess>
#include <QString>

#include <functional>
#include <map>
#include <vector>

namespace testsupport {

class StepCopy {
public:
    // testName: the child's case (usually a DISABLED_ one); environment: added to this
    // process's environment; prefix: what starts the child's answer lines.
    StepCopy(const QString& testName, const std::map<QString, QString>& environment, QString prefix);
    ~StepCopy(); // sends "quit" and waits for the child to end
    StepCopy(const StepCopy&) = delete;
    StepCopy& operator=(const StepCopy&) = delete;

    bool Started() const { return started_; }
    // Sends one step and waits for its answer line (without the prefix); "failed: ..." with the
    // child's output when it gives none.
    QString Do(const QString& step);
    // Sends one step without waiting for its answer.
    void Send(const QString& step);
    // The answer to the step sent, waited for while `stillWaiting` says so (at most three
    // minutes); "" when it stopped waiting first.
    QString Answer(const std::function<bool()>& stillWaiting = [] { return true; });
    // Everything the child wrote so far.
    QString Output() const { return output_; }

private:
    // Starts `program` on the case; false when it ended or holds no such case.
    bool StartOn(const QString& program, const QStringList& arguments);

    QProcess p_;
    QString prefix_;
    bool started_ = false;
    QString output_;
};

// The program the copies start from: a test program whose copies' cases are built into a smaller
// program of their own (one that loads and registers less, so a copy starts sooner) names it
// here before its cases run. A copy whose case that program lacks starts from this one.
void UseCopyProgram(const QString& path);

// Runs another copy through its steps to its end, as `login` ("": this test's own account): each
// step's answer must start with "ok" (a test failure otherwise).
void RunCopySteps(const QString& testName, const QString& prefix, const char* login,
                  const std::vector<const char*>& steps);

// The child's side: reads steps until "quit" or the end of its input, runs each, and writes
// "<prefix><answer>" where answer is what run returns (it should start with "ok" or "failed").
void AnswerSteps(const QString& prefix, const std::function<QString(const QString& step)>& run);

} // namespace testsupport
