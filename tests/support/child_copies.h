#pragma once
// Runs one case of the running test program in other processes, all at once: copies of the
// program that write the same file. A case meant to run only as such a copy skips itself
// unless ChildCopyArgument() is set.
#include <QString>
#include <QStringList>

namespace testsupport {

// The argument a child copy was started with ("" when this is not a child copy).
QString ChildCopyArgument();
// Starts `copies` processes of this test program, each running only testName with the
// argument (the copy's number is appended: "<argument>|<n>"), and waits for all. Returns the
// failures: one line per copy that did not pass, with its output.
QStringList RunChildCopies(const QString& testName, const QString& argument, int copies);

} // namespace testsupport
