// The start-up makes its main window once and finds it again afterwards: a main window a test
// left behind (hidden, with that test's grids, menus and rights) would be the next test's.
// Deleting it also clears the hooks it installed; the next start-up installs the program's
// hooks again.
#include "support/between_tests.h"
#include "ui/main/frmMVTrn.h"

#include <QApplication>
#include <QPointer>

namespace {
const bool registered = testsupport::ResetAfterEachTest([] {
    QList<QPointer<QWidget>> left;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (dynamic_cast<mv::frmMVTrn*>(w)) left << w;
    for (const QPointer<QWidget>& w : left)
        delete w.data();
});
} // namespace
