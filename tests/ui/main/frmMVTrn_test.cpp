#include "platform/desktop/help_viewer.h"
#include "shell/ini_settings.h"
#include "ui/main/frmMVTrn.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace mv;

namespace {
class MainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("MARAVEL_PROGRAM_DIR", dir.path().toUtf8());
        qputenv("MARAVEL_WINDOWS_DIR", dir.path().toUtf8());
        frmMVTrn::SetExitHandler([this] { ++exits; });
        help.Install();
    }
    void TearDown() override { frmMVTrn::SetExitHandler(nullptr); }
    QTemporaryDir dir;
    desk::RecordingHelpViewer help;
    int exits = 0;
};
} // namespace

TEST_F(MainWindow, HasItsCaptionMenusAndToolbar) {
    frmMVTrn w;
    w.show();
    EXPECT_EQ(w.windowTitle(), "Maravel Transactions");
    EXPECT_EQ(w.objectName(), "frmMVTrn");
    for (const char* name : {"mnuFileClose", "mnuShowToolBar", "mnuToolBarCustomize", "mnuToolBarReset",
                             "mnuSoftwareUpdateReminder", "mnuHelpUpdateSoftware", "mnuHelpSendEmail",
                             "mnuHelpAbout", "mnuHelp_1", "mnuHelp_5"})
        EXPECT_NE(w.findChild<QAction*>(name), nullptr) << name;
    EXPECT_NE(w.findChild<QToolBar*>("tbrToolbar"), nullptr);
    EXPECT_EQ(w.mnuHelpAbout->text(), "&About Maravel Transactions...");
    EXPECT_TRUE(w.mnuSoftwareUpdateReminder->isChecked());
    EXPECT_FALSE(w.mnuHelp[2]->isVisible());
}

TEST_F(MainWindow, HelpItemsAskForTheirCaptions) {
    frmMVTrn w;
    w.mnuHelp[1]->trigger();
    w.mnuHelp[4]->trigger();
    ASSERT_EQ(help.Requests().size(), 2u);
    EXPECT_EQ(help.Requests()[0].command, desk::HelpCommand::Contents);
    EXPECT_EQ(help.Requests()[1].command, desk::HelpCommand::Search);
}

TEST_F(MainWindow, ClosingSavesItsPlaceClosesOtherWindowsAndEndsTheProgram) {
    WriteQMWinIni("Maravel", "Top", "1500");
    WriteQMWinIni("Maravel", "Left", "3000");
    WriteQMWinIni("Maravel", "Height", "6000");
    WriteQMWinIni("Maravel", "Width", "9000");
    frmMVTrn w;
    QWidget other;
    other.setWindowTitle("Other");
    w.show();
    other.show();
    EXPECT_EQ(w.pos(), QPoint(200, 100));
    w.move(300, 150);
    w.mnuFileClose->trigger();
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(other.isVisible());
    EXPECT_EQ(help.closes, 1);
    EXPECT_EQ(ReadQMWinIni("Maravel", "Left"), "4500");
    EXPECT_EQ(ReadQMWinIni("Maravel", "Top"), "2250");
}
