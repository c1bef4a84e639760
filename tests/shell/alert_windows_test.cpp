/*
 * Drives two modal alert windows, frmAlertB3 and frmAlertChk, and checks their placement, keys,
 * buttons and answers. A modal call blocks the test, so the step that presses a key or button is
 * queued on a zero-delay timer first and runs inside the window's own event loop. That step must
 * end by closing the window, or the blocked call never returns. The answer then comes back from
 * ShowAlertB3, or from the tag that frmAlertChk leaves behind. The focus and resizing tests show
 * the form without a modal loop and pump events by hand.
 */
#include "platform/desktop/help_viewer.h"
#include "shell/forms.h"
#include "shell/frmAlertB3.h"
#include "shell/ini_settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

using namespace mv;

namespace {

// Runs `drive` on the modal window once it is shown.
void WhenShown(std::function<void(QWidget*)> drive) {
    // Captured by copy, because WhenShown returns before the timer fires.
    QTimer::singleShot(0, [drive] {
        QWidget* w = QApplication::activeModalWidget();
        // A failed assertion leaves only this lambda, so drive never receives a null window.
        ASSERT_NE(w, nullptr);
        drive(w);
    });
}

// The default third caption makes M the letter that gives answer 3 in the key tests below.
int AnswerAfter(std::function<void(QWidget*)> drive, const QString& message = "Add new payee or payor?",
                const QString& third = "&Memo payee") {
    WhenShown(std::move(drive));
    return ShowAlertB3(message, third);
}

} // namespace

TEST(AlertB3, MeasuresAShortAndALongMessage) {
    int top = 0, left = 0, bottom = 0, right = 0;
    // One line of text takes rows 12 to 14, and columns 19 to 62 lie evenly about the middle of
    // 80.
    MeasureAlertText(QString(20, 'x'), 8 + 34, top, left, bottom, right);
    EXPECT_EQ(top, 12);
    EXPECT_EQ(left, 19);
    EXPECT_EQ(bottom, 14);
    EXPECT_EQ(right, 62);
    top = left = bottom = right = 0;
    // Too long for one row, so the box spreads over the full columns 1 to 80 and grows to rows 11
    // to 15.
    MeasureAlertText(QString(200, 'x'), 8 + 34, top, left, bottom, right);
    EXPECT_EQ(top, 11);
    EXPECT_EQ(left, 1);
    EXPECT_EQ(bottom, 15);
    EXPECT_EQ(right, 80);
    // A top that is not zero on entry is kept: 5 stays 5, and the two lines put the bottom at 8.
    top = 5;
    left = bottom = right = 0;
    MeasureAlertText("a\r\nb\r\n", 10, top, left, bottom, right);
    EXPECT_EQ(top, 5);
    EXPECT_EQ(bottom, 8);
}

TEST(AlertB3, IsPlacedFromTheMeasureAndShowsItsTexts) {
    const int answer = AnswerAfter(
        [](QWidget* w) {
            EXPECT_EQ(w->windowTitle(), "Maravel Transactions");
            // Cells become twips at 120 by 240, counted from 1: column 19 gives (19 - 1) * 120 =
            // 2160, and row 12 gives (12 - 1) * 240 = 2640. Columns 19 to 62 are 44 cells, hence
            // the width of 5280.
            EXPECT_EQ(FormLeft(w), 2160);
            EXPECT_EQ(FormTop(w), 2640);
            // Outer measures: the frame may be reported only after the window is placed.
            EXPECT_NEAR(FormWidth(w), 5280, 60);
            EXPECT_NEAR(FormHeight(w), 1920, 60);
            EXPECT_EQ(w->findChild<QLabel*>("lblAlertB3")->text(), QString(20, 'x'));
            auto* third = w->findChild<QPushButton*>("cmdAlertB3_3");
            EXPECT_EQ(third->text(), "&List...");
            // At 15 twips to the pixel, the 8 characters of the caption plus 3 give 1320 twips, or
            // 88 pixels.
            EXPECT_EQ(third->width() * 15, (8 + 3) * 120);
            w->findChild<QPushButton*>("cmdAlertB3_1")->click();
        },
        QString(20, 'x'), "&List...");
    EXPECT_EQ(answer, 1);
}

// Asked while a window is open (the main window, or a dialog over it), the question opens
// over that window, which owns it (the window manager keeps it above), not at the place the
// measure gives on the screen.
TEST(AlertB3, OpensOverTheWindowItIsAbout) {
    const struct {
        const char* what;
        bool modal;
        QRect place;
    } cases[] = {
        {"the main window", false, QRect(40, 30, 700, 500)},
        {"a dialog over it", true, QRect(300, 200, 400, 300)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QMainWindow main;
        main.setGeometry(40, 30, 700, 500);
        main.show();
        // Declared after main so that it is destroyed first; otherwise main would delete a child
        // that lives on the stack. In the first case it is never shown, so main stays the owner.
        QDialog dialog(&main);
        QWidget* owner = &main;
        if (c.modal) {
            dialog.setModal(true);
            dialog.setGeometry(c.place);
            dialog.show();
            owner = &dialog;
        }
        QApplication::processEvents();
        // Under a window manager, the windows measured once framed (the owner first, as a
        // window the user works in is).
        const bool framing =
            qEnvironmentVariableIsSet("MARAVEL_WINDOW_MANAGER") && QGuiApplication::platformName() == "xcb";
        // The frame is known to be there once the outer size differs from the inner one.
        const auto framed = [](QWidget* w) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return w->frameGeometry().size() != w->size(); }, 20000));
        };
        if (framing) framed(owner);
        // Taken while the question is still open, since both are compared only after it has been
        // answered.
        QWidget* parent = nullptr;
        QPoint centre;
        AnswerAfter([&](QWidget* w) {
            if (framing) framed(w);
            parent = w->parentWidget();
            centre = w->frameGeometry().center();
            w->findChild<QPushButton*>("cmdAlertB3_2")->click();
        });
        EXPECT_EQ(parent, owner);
        const QPoint ownerCentre = owner->frameGeometry().center();
        // (its size may still change by a pixel or two as it is laid out once shown)
        EXPECT_LE(std::abs(centre.x() - ownerCentre.x()), 4);
        EXPECT_LE(std::abs(centre.y() - ownerCentre.y()), 4);
    }
}

TEST(AlertB3, KeysAndButtonsGiveTheirAnswers) {
    struct Case {
        const char* what;
        std::function<void(QWidget*)> act;
        int expected;
    };
    // The lower-case k goes to the second button yet still answers 1, so the letter counts and not
    // the button that receives it. Closing the window gives 0, which a caller can tell from the 2
    // of Cancel or Escape.
    const Case cases[] = {
        {"K", [](QWidget* w) { QTest::keyClick(w, Qt::Key_K); }, 1},
        {"k", [](QWidget* w) { QTest::keyClick(w->findChild<QPushButton*>("cmdAlertB3_2"), 'k'); }, 1},
        {"M (third caption)", [](QWidget* w) { QTest::keyClick(w, Qt::Key_M); }, 3},
        {"Escape", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }, 2},
        {"Enter", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }, 1},
        {"Cancel", [](QWidget* w) { w->findChild<QPushButton*>("cmdAlertB3_2")->click(); }, 2},
        {"third", [](QWidget* w) { w->findChild<QPushButton*>("cmdAlertB3_3")->click(); }, 3},
        {"close box", [](QWidget* w) { w->close(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(AnswerAfter(c.act), c.expected);
    }
}

TEST(AlertB3, OtherLettersDoNothing) {
    const int answer = AnswerAfter([](QWidget* w) {
        QTest::keyClick(w, Qt::Key_Z);
        EXPECT_TRUE(w->isVisible());
        // Closes the window with a known answer; 3 also shows that Z had not already answered.
        QTest::keyClick(w, Qt::Key_M);
    });
    EXPECT_EQ(answer, 3);
}

TEST(AlertB3, FocusAndPointerMakeCaptionsBold) {
    frmAlertB3 w;
    w.show();
    // Qt gives keyboard focus only within the active window, so this comes before setFocus.
    QApplication::setActiveWindow(&w);
    w.cmdAlertB3[2]->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(w.cmdAlertB3[2]->font().bold());
    w.cmdAlertB3[1]->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(w.cmdAlertB3[2]->font().bold());
    EXPECT_TRUE(w.cmdAlertB3[1]->font().bold());
}

TEST(AlertB3, ResizingKeepsTheButtonsAtTheBottomRight) {
    frmAlertB3 w;
    w.resize(600, 300);
    w.show();
    QApplication::processEvents();
    const int top = w.height() - 8 - w.cmdAlertB3[1]->height();
    EXPECT_EQ(w.cmdAlertB3[2]->y(), top);
    // The offset is taken from the outer width, less one side border. Without a frame, a width of
    // 600 puts button 2 at 520 and button 1 at 440.
    EXPECT_EQ(w.cmdAlertB3[2]->x(),
              w.frameGeometry().width() - 80 - (w.frameGeometry().width() - w.width()) / 2);
    EXPECT_EQ(w.cmdAlertB3[1]->x(), w.cmdAlertB3[2]->x() - 80);
    EXPECT_EQ(w.lblAlertB3->height(), top);
    // A request this small must be held at a minimum height of the button plus 96 pixels.
    w.resize(10, 10);
    QApplication::processEvents();
    EXPECT_GE(w.height(), w.cmdAlertB3[1]->height() + 96);
}

TEST(AlertChk, AnswersWithSignedCodesAndHelpKeepsItOpen) {
    QTemporaryDir dir;
    // Both folders point to the temporary one before a form is built, so settings are read and
    // written there.
    qputenv("MARAVEL_PROGRAM_DIR", dir.path().toUtf8());
    qputenv("MARAVEL_WINDOWS_DIR", dir.path().toUtf8());
    desk::RecordingHelpViewer help;
    help.Install();
    struct Case {
        std::function<void(frmAlertChk&)> act;
        QString tag;
    };
    // The tag holds the code as text with a leading space where a minus sign would go: 6 for Yes,
    // 7 for No, 2 for Cancel. Closing the window leaves it empty.
    const Case cases[] = {
        {[](frmAlertChk& w) { QTest::keyClick(&w, Qt::Key_Y); }, " 6"},
        {[](frmAlertChk& w) { QTest::keyClick(&w, Qt::Key_N); }, " 7"},
        {[](frmAlertChk& w) { QTest::keyClick(&w, Qt::Key_Escape); }, " 2"},
        {[](frmAlertChk& w) { w.close(); }, ""},
    };
    for (const Case& c : cases) {
        frmAlertChk w;
        w.setWindowTitle("Remove Payee");
        // D ticks the box and H asks for help; neither may close the window, so the act of the
        // case still finds it open.
        QTimer::singleShot(0, [&] {
            QTest::keyClick(&w, Qt::Key_D);
            EXPECT_TRUE(w.chkAlertchk->isChecked());
            QTest::keyClick(&w, Qt::Key_H);
            EXPECT_FALSE(help.Requests().empty())
                << w.cmdAlertchk[4]->text().toStdString() << w.cmdAlertchk[4]->isEnabled();
            EXPECT_TRUE(w.isVisible());
            c.act(w);
        });
        w.exec();
        EXPECT_EQ(w.tag, c.tag);
    }
    // One request from each of the four cases; the assertion also guards the index below.
    ASSERT_EQ(help.Requests().size(), 4u);
    EXPECT_EQ(help.Requests()[0].text, "Remove Payee");
    // A width is on record under the window's title once the windows have closed.
    EXPECT_NE(ReadQMWinIni("Remove Payee", "Width"), "");
}
