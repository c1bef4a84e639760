// The hands bring a window to the front before they type into it. On a real X server a window
// the program showed a moment earlier takes the activation only once the server has mapped it,
// and on a loaded machine that comes after the hands asked for their window: the keys typed
// next would go to the other window (the demo's road typed an account into the positions
// window so). Run on Xvfb with no window manager, as the demo's road is; off X it skips.
#include "support/hands.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Hands the program every answer the X server owes it, twice: an activation asked for while
// the first answers were handled is answered by the second.
void EverythingAnswered() {
    for (int i = 0; i < 2; ++i) {
        QGuiApplication::sync();
        QApplication::processEvents();
    }
}

QString NameOf(const QWidget* w) {
    return w ? w->objectName() : QStringLiteral("no window");
}

} // namespace

TEST(WindowActivation, TheWindowShownByHandKeepsTheKeysWhenAnotherJustShownIsActivatedLate) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "the X server's activation";
    QMainWindow main;
    main.setObjectName("main");
    main.setWindowTitle("Main");
    auto* field = new QLineEdit(&main);
    main.setCentralWidget(field);
    main.resize(400, 200);
    hands::Show(&main);
    field->setFocus();
    ASSERT_EQ(QApplication::activeWindow(), &main);

    // A window opened from the main one, as the program opens its secondary windows: shown,
    // raised and activated, its activation left to the server's answer.
    QWidget other;
    other.setObjectName("other");
    other.setWindowTitle("Other");
    auto* otherField = new QLineEdit(&other);
    (new QVBoxLayout(&other))->addWidget(otherField);
    other.resize(300, 150);
    other.move(500, 0);
    other.show();
    other.raise();
    other.activateWindow();

    // The user goes back to the main window and types.
    hands::Show(&main);
    EverythingAnswered();
    EXPECT_EQ(QApplication::activeWindow(), &main) << NameOf(QApplication::activeWindow()).toStdString();
    hands::Type(&main, "typed");
    EXPECT_EQ(field->text().toStdString(), "typed");
    EXPECT_TRUE(otherField->text().isEmpty()) << otherField->text().toStdString();
}
