// The file selection window driven as the user drives it: its load from the account's
// options, the load step with its missing-file question, browsing, Change Firm and its
// right, Signon for a firm without OFX host, the toolbar, and the settings it writes.
#include "ui/main/frmMVPrices.h"

#include "download/broker_directory.h"
#include "engine/rows/stmt_context.h"
#include "engine/rows/trn_engine.h"
#include "file_lines.h"
#include "options/trn_options.h"
#include "platform/desktop/chooser.h"
#include "platform/files/shared_file.h"
#include "platform/ini/profile.h"
#include "shell/date_texts.h"
#include "shell/globals.h"
#include "shell/ini_settings.h"
#include "support/hands.h"
#include "support/plain_user.h"
#include "support/scripted.h"
#include "support/step_copy.h"
#include "ui/main/frmMVTrn.h"
#include "ui/toolkit/FrmCustomizeToolbar.h"
#include "ui/toolkit/MhCal.h"
#include "ui/toolkit/dialog_driver.h"
#include "ui/toolkit/frmListbox.h"
#include "ui/toolkit/toolbar_model.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QFile>
#include <QLabel>
#include <QKeySequence>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QStatusBar>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>

using namespace mv;

namespace {

// Picks the item shown with this text in the list window by a click, then Enter.
void PickInList(frmListbox* l, const QString& text) {
    const auto found = l->lstListBox->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << text.toStdString();
    hands::ClickCell(l->lstListBox, l->lstListBox->row(found[0]), 0);
    hands::Press(l, Qt::Key_Return);
}

class FileWindow : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("MARAVEL_PROGRAM_DIR", folders.dir.path().toUtf8());
        qputenv("MARAVEL_WINDOWS_DIR", folders.dir.path().toUtf8());
        ASSERT_TRUE(LoadBrokerDirectory(QStringLiteral(MARAVEL_SOURCE_DIR "/src/download/brokers.ini")));
        EntityName = "Test Books";
        OptionsFileName = "Test Books.mvo";
        SetBrokerAcctNo("ACCT-2040");
        downloads = folders.dir.filePath("dl");
        QDir().mkpath(downloads);
    }
    void TearDown() override {
        frmMVTrn::Rights() = frmMVTrn::RightsSet();
        frmMVPrices::Services() = frmMVPrices::ServicesSet();
        // The statement a test loaded (its dates) is not the next test's.
        ResetStmtContext();
    }
    // What the account's options and the settings hold before the window opens.
    void Store(const QString& broker, const QString& date) {
        SaveBroker("ACCT-2040", broker, true);
        WriteChosenSetting(OptionsFilePath(), "ACCT-2040", "Datemmddyy", date);
        WriteChosenSetting(QMWinIniName(), "Test Books", "Path" + broker, downloads);
    }
    void Touch(const QString& name) {
        QFile f(downloads + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("OFXHEADER:100\r\n");
    }
    // Shows the window as the engine does, running `step` once it waits for the user.
    void Run(const std::function<void(frmMVPrices*)>& step) {
        QTimer poll;
        poll.setInterval(0);
        bool done = false;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            frmMVPrices* w = frmMVPrices::Current();
            // The window waits for the user once no other window it opened is up.
            if (done || !w || QApplication::activeModalWidget() != w) return;
            done = true;
            QApplication::setActiveWindow(w);
            step(w);
            if (frmMVPrices::Current() && frmMVPrices::Current()->isVisible()) frmMVPrices::Current()->reject();
        });
        poll.start();
        ShowFileWindow();
        EXPECT_TRUE(done);
    }

    dialogtest::Folders folders;
    QString downloads;
};

} // namespace

TEST_F(FileWindow, LoadsTheStoredFirmAndDateAndHandsTheDatedFileToTheEngine) {
    testsupport::ScopedPrompter prompter;
    Store("OFX", "031526");
    Touch("fx031526.ofx");
    ClearTrnFileName();
    Run([&](frmMVPrices* w) {
        EXPECT_EQ(w->windowTitle(), "Select Maravel File");
        EXPECT_EQ(hands::LabelShows(w->lblBroker), "(any other OFX/QFX broker)");
        EXPECT_EQ(hands::Shown(w->cmdMVPrices[5]->text()), "Change Broker...");
        EXPECT_EQ(hands::Shown(w->cmdMVPrices[6]->text()), "Broker Web site...");
        EXPECT_EQ(hands::LabelShows(w->lblMVPrices[0]), "Transaction Date");
        EXPECT_EQ(hands::MenuAction(w, "File|Load Transactions"), w->mnuFileLoad);
        EXPECT_EQ(hands::MenuAction(w, "File|Open Transaction File..."), w->mnuFileOpen);
        EXPECT_EQ(w->txtMVPrices[0]->text(), "Mar 15 26");
        EXPECT_EQ(hands::LabelShows(w->lblFileName[0]), downloads + "/fx031526.ofx");
        EXPECT_FALSE(w->lblMVPrices[3]->isVisible()); // no "Thru:" without a second date
        EXPECT_FALSE(w->cmdMVPrices[3]->isEnabled()); // the generic OFX entry has no host
        EXPECT_EQ(w->tbrToolbar->Layout(), QStringList({"Open", "Lo&ad", "Ca&lendar", "Help", "Close"}));
        EXPECT_EQ(w->tbrToolbar->ButtonByKey("Lo&ad")->toolTipText, "Load Transactions (Ctrl + A)");
        // Test mode off: the View menu holds Calendar and Notepad only.
        EXPECT_FALSE(w->mnuViewOptionsFile->isVisible());
        EXPECT_FALSE(w->mnuViewBrokerFile->isVisible());
        // An emptied date box disables Load; the file line is empty (no name pattern with
        // blanks) and the status bar says what is missing, until a date is typed again.
        hands::ClickWidget(w->txtMVPrices[0]);
        ASSERT_EQ(QApplication::focusWidget(), w->txtMVPrices[0]);
        // The whole date selected from its end (Ctrl+A is the window's Load).
        hands::Press(w, Qt::Key_End);
        hands::Press(w, Qt::Key_Home, Qt::ShiftModifier);
        hands::Press(w, Qt::Key_Backspace);
        EXPECT_EQ(w->txtMVPrices[0]->text(), "");
        EXPECT_FALSE(hands::ClickButton(w, "cmdMVPrices_4"));
        EXPECT_EQ(hands::LabelShows(w->lblFileName[0]), "");
        EXPECT_EQ(hands::LabelShows(w->sbrPanel1),
                  "No file: enter the transaction date or choose the file with Browse...");
        hands::Type(w, "Mar 15 26");
        EXPECT_EQ(hands::LabelShows(w->lblFileName[0]), downloads + "/fx031526.ofx");
        EXPECT_EQ(hands::LabelShows(w->sbrPanel1), "");
        ASSERT_TRUE(hands::ClickButton(w, "cmdMVPrices_4"));
        EXPECT_FALSE(w->isVisible());
    });
    EXPECT_TRUE(prompter.Boxes().empty());
    EXPECT_EQ(GetTrnFileName(), downloads + "/fx031526.ofx");
    EXPECT_EQ(GetTrnDateFrom(), "031526");
    EXPECT_EQ(GetBrokerId(), "OFX");
    // Unload wrote the account's date; the folder the window showed and its user left is written
    // nowhere (the common section keeps lacking it), and the menu items left as they came up
    // (defaults for keys the file lacks) are not written; the price program's firm and valuation
    // date are not the statement's.
    EXPECT_EQ(ReadQMWinIni("Maravel Prices", "Broker"), "");
    EXPECT_EQ(ReadQMWinIni("Maravel Prices", "EvaluationMMDDYY"), "");
    for (const char* key : {"StatusBar", "MultiSelect"})
        EXPECT_FALSE(ini::ReadProfileValue("Maravel Prices", key, folders.dir.filePath("QMWIN.INI"))) << key;
    EXPECT_FALSE(ini::ReadProfileValue("Maravel Prices", "PathOFX", folders.dir.filePath("QMWIN.INI")));
    EXPECT_EQ(ReadQMWinIni("Test Books", "PathOFX"), downloads);
    EXPECT_EQ(LoadDatemmddyy("ACCT-2040"), "031526");
    // The toolbar the user left as it came up (the defaults) writes none of its keys.
    for (const char* key : {"TBPreference", "ToolBar", "ToolBarText", "ToolBarIcons"})
        EXPECT_FALSE(ini::ReadProfileValue("Maravel Prices", key, folders.dir.filePath("QMWIN.INI"))) << key;
    // The main window's toolbar section is not touched.
    EXPECT_EQ(ReadQMWinIni("Maravel", "TBPreference"), "");
}

TEST_F(FileWindow, TheDateBoxsEditingKeysActOnItsTextNotOnTheMenu) {
    testsupport::ScopedPrompter prompter;
    Store("OFX", "031526");
    Touch("fx031526.ofx");
    ClearTrnFileName();
    Run([&](frmMVPrices* w) {
        QLineEdit* date = w->txtMVPrices[0];
        hands::ClickWidget(date);
        ASSERT_EQ(QApplication::focusWidget(), date);
        hands::Press(w, Qt::Key_End);
        // The menu does not offer those keys meanwhile: what it shows is what they do.
        EXPECT_TRUE(w->mnuFileLoad->shortcut().isEmpty());
        EXPECT_TRUE(w->mnuFileClose->shortcut().isEmpty());
        // Select all (not File > Load Transactions), cut (not File > Close), paste back.
        hands::Press(w, Qt::Key_A, Qt::ControlModifier);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(date->selectedText(), "Mar 15 26");
        hands::Press(w, Qt::Key_X, Qt::ControlModifier);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(date->text(), "");
        hands::Press(w, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(date->text(), "Mar 15 26");
        EXPECT_EQ(GetTrnFileName(), "");
        // Outside a text box the same keys are the menu's.
        for (int i = 0; i < 4 && qobject_cast<QLineEdit*>(QApplication::focusWidget()); ++i)
            hands::Press(w, Qt::Key_Tab);
        ASSERT_FALSE(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
        EXPECT_EQ(w->mnuFileLoad->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));
        EXPECT_EQ(w->mnuFileClose->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_X));
        hands::Press(w, Qt::Key_A, Qt::ControlModifier);
        EXPECT_FALSE(w->isVisible());
    });
    EXPECT_TRUE(prompter.Boxes().empty());
    EXPECT_EQ(GetTrnFileName(), downloads + "/fx031526.ofx");
}

TEST_F(FileWindow, AMissingStatementAsksToBrowseAndKeepsTheWindowOpen) {
    testsupport::ScopedPrompter prompter;
    Store("OFX", "031626");
    ClearTrnFileName();
    prompter.Answer(vb::vbNo);
    Run([&](frmMVPrices* w) {
        ASSERT_TRUE(hands::ClickButton(w, "cmdMVPrices_4"));
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(hands::LabelShows(w->sbrPanel1), "");
    });
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes()[0].prompt, "Did not find Broker transaction file: \r\n" + downloads +
                                              "/fx031626.ofx\r\n\r\nBrowse to find file?");
    EXPECT_EQ(prompter.Boxes()[0].title, "Maravel Transactions");
    // Closed without a file: the engine has none.
    EXPECT_EQ(GetTrnFileName(), "");
}

TEST_F(FileWindow, BrowsingTakesTheChosenFilesDateAndFolderAndCancelChangesNothing) {
    testsupport::ScopedPrompter prompter;
    Store("OFX", "031526");
    const QString other = folders.dir.filePath("elsewhere");
    QDir().mkpath(other);
    QFile f(other + "/statement.ofx");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("OFXHEADER:100\r\n");
    f.close();
    desk::ScriptedChooser chooser;
    chooser.Install();
    chooser.OpenFile(std::nullopt).OpenFile(other + "/statement.ofx");
    ClearTrnFileName();
    Run([&](frmMVPrices* w) {
        ASSERT_TRUE(hands::ClickButton(w, "Browse...")); // cancelled
        EXPECT_EQ(w->txtMVPrices[0]->text(), "Mar 15 26");
        EXPECT_EQ(w->FirmFolder, downloads);
        EXPECT_EQ(hands::LabelShows(w->lblFileName[0]), downloads + "/fx031526.ofx");
        ASSERT_TRUE(hands::ClickButton(w, "Browse...")); // a file without a date in its name, loaded at once
    });
    ASSERT_EQ(chooser.Records().size(), 2u);
    EXPECT_EQ(chooser.Records()[0].file.title, "Open (any other OFX/QFX broker) Transaction File");
    EXPECT_TRUE(chooser.Records()[0].file.filter.startsWith("(any other OFX/QFX broker) (*.ofx;*.qfx)|"));
    EXPECT_EQ(chooser.Records()[0].file.fileName, "fx031526.ofx");
    EXPECT_EQ(GetTrnFileName(), other + "/statement.ofx");
    EXPECT_EQ(GetTrnDateFrom(), "      "); // "*" is no date
    EXPECT_EQ(ReadQMWinIni("Maravel Prices", "PathOFX"), other + "/");
}

// Shared books: the folder the books' maker stored is their own (closed to this user). A new
// copy starts in the common folder it can read; when no stored folder can be read, Browse...
// names the folder in a box and opens the dialog where the user can look, not on an empty list.
TEST_F(FileWindow, AFolderThisUserCannotReadIsPassedOverOrNamed) {
    const QString closed = folders.dir.filePath("makers-own");
    QDir().mkpath(closed);
    ASSERT_TRUE(QFile::setPermissions(closed, QFileDevice::Permissions()));
    const testsupport::PlainUserPermissions plain;
    for (const bool commonReadable : {true, false}) {
        SCOPED_TRACE(commonReadable ? "a common folder to start in" : "none readable");
        testsupport::ScopedPrompter prompter;
        Store("OFX", "031526");
        WriteChosenSetting(QMWinIniName(), "Test Books", "PathOFX", closed);
        WriteChosenSetting(QMWinIniName(), "Maravel Prices", "PathOFX", commonReadable ? downloads : closed);
        desk::ScriptedChooser chooser;
        chooser.Install();
        chooser.OpenFile(std::nullopt);
        if (!commonReadable) prompter.Answer(vb::vbOK);
        ClearTrnFileName();
        Run([&](frmMVPrices* w) {
            EXPECT_EQ(w->FirmFolder, commonReadable ? downloads : closed);
            ASSERT_TRUE(hands::ClickButton(w, "Browse..."));
        });
        ASSERT_EQ(chooser.Records().size(), 1u);
        if (commonReadable) {
            EXPECT_EQ(chooser.Records()[0].file.initialDir, downloads);
            EXPECT_TRUE(prompter.Boxes().empty());
        } else {
            EXPECT_EQ(chooser.Records()[0].file.initialDir, QDir::homePath());
            ASSERT_EQ(prompter.Boxes().size(), 1u);
            EXPECT_TRUE(prompter.Boxes()[0].prompt.startsWith("You have no right to open the folder " + closed))
                << prompter.Boxes()[0].prompt.toStdString();
        }
    }
    QFile::setPermissions(closed, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(FileWindow, ChangeFirmChecksItsRightButTheFirstChoiceIsAllowed) {
    testsupport::ScopedPrompter prompter;
    bool denied = true;
    frmMVTrn::Rights().noPermission = [&](long, long function) { return denied && function == 208; };
    // No firm stored: the list opens at load, and the user picks one although the right is
    // missing.
    dialogtest::Driver<frmListbox> list;
    list.Then([](frmListbox* l) {
        EXPECT_EQ(l->windowTitle(), "Select Broker");
        PickInList(l, "QIF");
    });
    Run([&](frmMVPrices* w) {
        EXPECT_EQ(hands::LabelShows(w->lblBroker), "QIF");
        EXPECT_FALSE(hands::ClickButton(w, "cmdMVPrices_5"));
        // With a firm set, the command itself refuses, whatever road reaches it (no click
        // does while its button is off).
        prompter.Answer(vb::vbOK);
        w->ChangeFirm();
        EXPECT_EQ(hands::LabelShows(w->lblBroker), "QIF");
    });
    EXPECT_EQ(list.Shown(), 1);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes()[0].prompt, "Permission is not allowed.");
}

// The greyed Change Broker... button says why it is greyed; with the right it keeps its tip.
TEST_F(FileWindow, ChangeBrokerGreyedForWantOfTheRightSaysSo) {
    testsupport::ScopedPrompter prompter;
    Store("OFX", "031526");
    for (const bool denied : {true, false}) {
        frmMVTrn::Rights().noPermission = [denied](long, long function) { return denied && function == 208; };
        Run([&](frmMVPrices* w) {
            EXPECT_EQ(w->cmdMVPrices[5]->isEnabled(), !denied);
            EXPECT_EQ(w->cmdMVPrices[5]->toolTip(),
                      denied ? "Permission is not allowed." : "Change firm selected");
        });
    }
    EXPECT_TRUE(prompter.Boxes().empty());
}

// Enter in a date box loads as Load does, after the date is checked; a date that is no date
// is refused with its message and loads nothing.
TEST_F(FileWindow, EnterInTheDateBoxLoadsTheDatedFile) {
    testsupport::ScopedPrompter prompter;
    Store("OFX", "031526");
    Touch("fx031626.ofx");
    const struct {
        const char* typed;
        QString loaded;
        const char* box;
    } cases[] = {
        {"Mar 16 26", downloads + "/fx031626.ofx", nullptr},
        {"Feb 30 26", "", "Invalid date:"},
    };
    for (const auto& c : cases) {
        ClearTrnFileName();
        const size_t before = prompter.Boxes().size();
        if (c.box) prompter.Answer(vb::vbOK);
        Run([&](frmMVPrices* w) {
            hands::ClickWidget(w->txtMVPrices[0]);
            hands::Press(w, Qt::Key_A, Qt::ControlModifier); // the stored date, replaced
            hands::Type(w, c.typed);
            hands::Press(w, Qt::Key_Return);
        });
        EXPECT_EQ(GetTrnFileName(), c.loaded) << c.typed;
        ASSERT_EQ(prompter.Boxes().size(), before + (c.box ? 1 : 0)) << c.typed;
        if (c.box) EXPECT_TRUE(prompter.Boxes().back().prompt.startsWith(c.box)) << prompter.Boxes().back().prompt.toStdString();
    }
}

TEST_F(FileWindow, TheFirmAndDateChosenAtTheFirstStartFillTheFileLineAtTheNextStart) {
    testsupport::ScopedPrompter prompter;
    // The first start: the folder is known, nothing else. The firm list opens at load; the
    // user picks the firm, types the date and closes the window without loading.
    WriteChosenSetting(QMWinIniName(), "Test Books", "PathOFX", downloads);
    Touch("fx031526.ofx");
    dialogtest::Driver<frmListbox> list;
    list.Then([](frmListbox* l) { PickInList(l, "(any other OFX/QFX broker)"); });
    ClearTrnFileName();
    Run([&](frmMVPrices* w) {
        EXPECT_EQ(hands::LabelShows(w->lblFileName[0]), "");
        EXPECT_FALSE(w->cmdMVPrices[4]->isEnabled());
        hands::ClickWidget(w->txtMVPrices[0]);
        hands::Type(w, "Mar 15 26");
        EXPECT_TRUE(w->cmdMVPrices[4]->isEnabled());
        ASSERT_TRUE(hands::ClickMenu(w, "File|Close"));
    });
    EXPECT_EQ(list.Shown(), 1);
    EXPECT_EQ(GetTrnFileName(), "");
    // The next start shows the firm, the date and the dated file at once, ready to load.
    Run([&](frmMVPrices* w) {
        EXPECT_EQ(hands::LabelShows(w->lblBroker), "(any other OFX/QFX broker)");
        EXPECT_EQ(w->txtMVPrices[0]->text(), "Mar 15 26");
        EXPECT_EQ(hands::LabelShows(w->lblFileName[0]), downloads + "/fx031526.ofx");
        EXPECT_EQ(hands::LabelShows(w->sbrPanel1), "");
        ASSERT_TRUE(hands::ClickButton(w, "cmdMVPrices_4"));
    });
    EXPECT_EQ(list.Shown(), 1); // not asked for the firm again
    EXPECT_EQ(GetTrnFileName(), downloads + "/fx031526.ofx");
    EXPECT_TRUE(prompter.Boxes().empty());
}

TEST_F(FileWindow, AFileLoadedWithoutADateKeepsTheStoredDates) {
    testsupport::ScopedPrompter prompter;
    Store("OFX", "031526");
    WriteChosenSetting(QMWinIniName(), "Maravel Prices", "EvaluationMMDDYY", "031726");
    const QString other = folders.dir.filePath("elsewhere");
    QDir().mkpath(other);
    QFile f(other + "/statement.ofx");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("OFXHEADER:100\r\n");
    f.close();
    desk::ScriptedChooser chooser;
    chooser.Install();
    chooser.OpenFile(other + "/statement.ofx");
    ClearTrnFileName();
    Run([&](frmMVPrices* w) { ASSERT_TRUE(hands::ClickButton(w, "Browse...")); });
    EXPECT_EQ(GetTrnFileName(), other + "/statement.ofx");
    // The price program's valuation date and the account's statement date stay.
    EXPECT_EQ(ReadQMWinIni("Maravel Prices", "EvaluationMMDDYY"), "031726");
    EXPECT_EQ(LoadDatemmddyy("ACCT-2040"), "031526");
}

TEST_F(FileWindow, SignonForAFirmWithoutOFXHostIsRefused) {
    testsupport::ScopedPrompter prompter;
    Store("OFX", "031526");
    prompter.Answer(vb::vbOK);
    Run([&](frmMVPrices* w) {
        // Neither the button nor the menu item can be clicked; the command itself refuses too.
        EXPECT_FALSE(hands::ClickButton(w, "cmdMVPrices_3"));
        EXPECT_FALSE(hands::ClickMenu(w, "File|Signon"));
        w->mnuFileSignon_Click();
    });
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes()[0].prompt, "Broker (any other OFX/QFX broker) is not allowed for direct OFX access.");
}

TEST_F(FileWindow, AToolbarWithoutItsLoadButtonLoadsQuietlyAndUnknownKeysAreReported) {
    testsupport::ScopedPrompter prompter;
    Store("OFX", "031526");
    WriteChosenSetting(QMWinIniName(), "Maravel Prices", "TBPreference", "Open:Close:");
    WriteChosenSetting(QMWinIniName(), "Maravel Prices", "ToolBar", "1");
    Run([&](frmMVPrices* w) {
        EXPECT_EQ(w->tbrToolbar->Layout(), QStringList({"Open", "Close"}));
        EXPECT_FALSE(w->mnuShowToolBarText->isChecked());
        EXPECT_TRUE(w->mnuToolBarIcons[2]->isChecked());
        EXPECT_FALSE(w->mnuToolBarIcons[2]->isEnabled());
        // No Load button to click here; a key that no button has is reported.
        EXPECT_FALSE(hands::ClickToolButton(w->tbrToolbar, "Lo&ad"));
        prompter.Answer(vb::vbOK);
        w->tbrToolbar_ButtonClick("Lo&adx");
    });
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes()[0].prompt, "No Tool bar click for button:\r\nLo&adx");
}

TEST(FileWindowViewer, TheOptionsFileIsShownWithoutPasswords) {
    dialogtest::Folders folders;
    const QString path = folders.dir.filePath("Books.mvo");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[1234]\r\nBroker=OFX\r\nPassword=c2VjcmV0\r\nStatus=C\r\n");
    f.close();
    const QString shown = OptionsFileForViewer(path);
    ASSERT_NE(shown, path);
    QFile copy(shown);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    const QByteArray text = copy.readAll();
    EXPECT_EQ(text, "[1234]\r\nBroker=OFX\r\nPassword=********\r\nStatus=C\r\n");
    EXPECT_EQ(copy.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    // A file without a password is shown as it is.
    QFile plain(folders.dir.filePath("Plain.mvo"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("[1234]\r\nBroker=OFX\r\n");
    plain.close();
    EXPECT_EQ(OptionsFileForViewer(plain.fileName()), plain.fileName());
}

// Keys and clicks reach the window the way the platform hands them over (through its window,
// so a window that a modal one blocks does not get them).
namespace {

void PlatformClick(QWidget* widget) {
    QWidget* top = widget->window();
    const QPoint at = widget->mapTo(top, widget->rect().center());
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, at);
    QApplication::processEvents();
}

void PlatformKey(QWidget* widget, Qt::Key key) {
    QTest::keyClick(widget->window()->windowHandle(), key);
    QApplication::processEvents();
}

// On an X server the activation of a window arrives later, with the server's focus event;
// elsewhere it is already done.
void AwaitActive(QWidget* window) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return QGuiApplication::focusWindow() == window->windowHandle() && QApplication::activeWindow() == window;
    })) << qPrintable(window->objectName()) << " never became active";
}

} // namespace

TEST_F(FileWindow, TabLeavesEitherDateBox) {
    testsupport::ScopedPrompter prompter;
    Store("OFX", "031526");
    Touch("fx031526.ofx");
    Run([&](frmMVPrices* w) {
        for (int box : {0, 1}) {
            SCOPED_TRACE(box);
            QLineEdit* t = w->txtMVPrices[size_t(box)];
            ASSERT_TRUE(t->isVisible());
            PlatformClick(t);
            ASSERT_EQ(QApplication::focusWidget(), t);
            PlatformKey(t, Qt::Key_Tab);
            EXPECT_NE(QApplication::focusWidget(), t);
            EXPECT_NE(QApplication::focusWidget(), nullptr);
        }
    });
    EXPECT_TRUE(prompter.Boxes().empty());
}

// The window's keys and the captions agree: Alt+L opens the calendar and no caption offers L;
// Alt+A is Load's, which the Load button shows; the captions' access keys are distinct.
TEST_F(FileWindow, CaptionsShowTheKeysTheWindowAnswers) {
    testsupport::ScopedPrompter prompter;
    Store("OFX", "031526");
    Touch("fx031526.ofx");
    Run([&](frmMVPrices* w) {
        std::map<QChar, QString> keys;
        const auto offer = [&](const QString& caption) {
            const int amp = caption.indexOf('&');
            if (amp < 0 || amp + 1 >= caption.size()) return;
            const QChar key = caption.at(amp + 1).toUpper();
            EXPECT_FALSE(keys.count(key)) << caption.toStdString() << " and " << keys[key].toStdString();
            keys[key] = caption;
        };
        for (size_t i = 1; i <= 6; ++i)
            if (w->cmdMVPrices[i]->isVisible()) offer(w->cmdMVPrices[i]->text());
        for (size_t i = 0; i < 2; ++i)
            if (w->lblMVPrices[i]->isVisible()) offer(w->lblMVPrices[i]->text());
        EXPECT_FALSE(keys.count('L')) << keys['L'].toStdString();
        EXPECT_EQ(w->cmdMVPrices[4]->text(), "Lo&ad");
        w->activateWindow();
        AwaitActive(w);
        dialogtest::Driver<MhCal> calendar;
        calendar.Then([](MhCal* c) {
            c->activateWindow();
            AwaitActive(c);
            PlatformKey(c->Picture2, Qt::Key_Escape);
        });
        QTest::keyClick(w->windowHandle(), Qt::Key_L, Qt::AltModifier);
        QApplication::processEvents();
        EXPECT_EQ(calendar.Shown(), 1);
    });
    EXPECT_TRUE(prompter.Boxes().empty());
}

// The calendar, from the View menu, from a date box's caption and from the date box's key,
// closed with Escape: nothing changes, and the window is active again, answering clicks and
// keys (the calendar used to leave no window active, the keyboard going nowhere).
TEST_F(FileWindow, AfterTheCalendarIsEscapedTheWindowIsActiveAgain) {
    testsupport::ScopedPrompter prompter;
    Store("OFX", "031526");
    Touch("fx031526.ofx");
    const std::vector<std::pair<const char*, std::function<void(frmMVPrices*)>>> openings = {
        {"View > Calendar", [](frmMVPrices* w) { EXPECT_TRUE(hands::ClickMenu(w, "View|Calendar...")); }},
        {"the To Date caption", [](frmMVPrices* w) { PlatformClick(w->lblMVPrices[1]); }},
        {"Alt+Down in the date box", [](frmMVPrices* w) {
             PlatformClick(w->txtMVPrices[0]);
             QTest::keyClick(w->windowHandle(), Qt::Key_Down, Qt::AltModifier);
         }},
    };
    Run([&](frmMVPrices* w) {
        for (const auto& [how, open] : openings) {
            SCOPED_TRACE(how);
            w->activateWindow();
            AwaitActive(w);
            dialogtest::Driver<MhCal> calendar;
            calendar.Then([](MhCal* c) {
                EXPECT_EQ(c->parentWidget(), frmMVPrices::Current());
                c->activateWindow();
                AwaitActive(c);
                PlatformKey(c->Picture2, Qt::Key_Escape);
            });
            const QString before = w->txtMVPrices[0]->text();
            open(w);
            QApplication::processEvents();
            AwaitActive(w);
            EXPECT_EQ(calendar.Shown(), 1);
            EXPECT_EQ(w->txtMVPrices[0]->text(), before);
            EXPECT_EQ(QApplication::activeModalWidget(), w);
            EXPECT_EQ(QApplication::activeWindow(), w);
            // A click on the To Date box puts the focus there, Yesterday fills it, and Tab
            // moves on.
            PlatformClick(w->txtMVPrices[1]);
            EXPECT_EQ(QApplication::focusWidget(), w->txtMVPrices[1]);
            PlatformClick(w->cmdMVPrices[1]);
            EXPECT_EQ(w->txtMVPrices[1]->text(), frmMVPrices::YesterdayText());
            w->txtMVPrices[1]->clear();
            PlatformClick(w->txtMVPrices[0]);
            EXPECT_EQ(QApplication::focusWidget(), w->txtMVPrices[0]);
            PlatformKey(w->txtMVPrices[0], Qt::Key_Tab);
            EXPECT_NE(QApplication::focusWidget(), w->txtMVPrices[0]);
        }
    });
    EXPECT_TRUE(prompter.Boxes().empty());
}

// The file window's toolbar too: every button, shown or offered, has a theme picture.
TEST_F(FileWindow, EveryToolbarButtonHasAPictureOfTheIconTheme) {
    testsupport::ScopedPrompter prompter;
    Store("OFX", "031526");
    Run([&](frmMVPrices* w) {
        ASSERT_EQ(w->Toolbar->imlSmall.Count(), w->Toolbar->TBKeys.size());
        for (int i = 1; i <= w->Toolbar->imlSmall.Count(); ++i)
            for (const ImageList* images : {&w->Toolbar->imlSmall, &w->Toolbar->imlLarge})
                EXPECT_FALSE(images->Item(i)->picture.name().isEmpty()) << w->Toolbar->TBKeys[i - 1].toStdString();
        for (QAction* button : w->tbrToolbar->actions())
            if (!button->isSeparator()) EXPECT_FALSE(button->icon().name().isEmpty()) << button->text().toStdString();
    });
}

// Another copy's Post archived the statement shown on the file line (".ofx" became ".of9")
// while this window waited: coming back to the window, the line names the archive and the
// status bar says the statement was posted meanwhile; Load opens what the line shows.
TEST_F(FileWindow, TheFileLineFollowsAStatementAnotherCopysPostArchived) {
    testsupport::ScopedPrompter prompter;
    Store("OFX", "031826");
    Touch("fx031826.ofx");
    ClearTrnFileName();
    Run([&](frmMVPrices* w) {
        EXPECT_EQ(hands::LabelShows(w->lblFileName[0]), downloads + "/fx031826.ofx");
        // The other copy posts: the statement is archived under its posted name.
        ASSERT_TRUE(QFile::rename(downloads + "/fx031826.ofx", downloads + "/fx031826.of9"));
        QDialog other;
        hands::Show(&other);
        other.close();
        QApplication::setActiveWindow(w);
        (void)QTest::qWaitFor([&] { return w->isActiveWindow(); }, 2000);
        EXPECT_EQ(hands::LabelShows(w->lblFileName[0]), downloads + "/fx031826.of9");
        EXPECT_EQ(hands::LabelShows(w->sbrPanel1), "Posted meanwhile: the statement is now fx031826.of9");
        ASSERT_TRUE(hands::ClickButton(w, "cmdMVPrices_4"));
        EXPECT_FALSE(w->isVisible());
    });
    EXPECT_EQ(GetTrnFileName(), downloads + "/fx031826.of9");
}

// At the window's first size the file line is one line of text with the status bar right
// under it. A stored folder long enough to wrap is shown whole, the window growing for it; a
// firm whose folder is short takes that growth back, leaving no band; a second date's "Thru:"
// line is shown whole too.
TEST_F(FileWindow, TheFileLinesFitTheirTextWithNoEmptyBandUnderThem) {
    testsupport::ScopedPrompter prompter;
    const QString deep = folders.dir.filePath("Statements kept for the family trust/downloads from the brokerage of "
                                              "the current year/the month of March");
    for (const bool longFolder : {false, true}) {
        SCOPED_TRACE(longFolder ? "a long folder stored" : "a short folder stored");
        // Each run opens the window at its first size: no place stored by the run before.
        QFile::remove(folders.dir.filePath("QMWIN.INI"));
        ResetShownSettings(); // a new run: nothing shown yet of the file removed
        Store("OFX", "031826");
        if (longFolder) WriteChosenSetting(QMWinIniName(), "Test Books", "PathOFX", deep);
        WriteChosenSetting(QMWinIniName(), "Test Books", "PathML", downloads);
        Run([&](frmMVPrices* w) {
            hands::Settle();
            filelines::ExpectFitted(w, longFolder ? 3 : 1);
            if (!longFolder) return;
            dialogtest::Driver<frmListbox> list;
            list.Then([](frmListbox* l) { PickInList(l, "Merrill Lynch"); });
            ASSERT_TRUE(hands::ClickButton(w, "cmdMVPrices_5"));
            hands::Settle();
            EXPECT_EQ(hands::LabelShows(w->lblFileName[0]), downloads + "/ML031826.qfx");
            filelines::ExpectFitted(w, 1);
            hands::TypeIntoField(w->txtMVPrices[1], "Mar 19 26");
            hands::Settle();
            ASSERT_TRUE(w->lblFileName[1]->isVisible());
            EXPECT_EQ(hands::LabelShows(w->lblFileName[1]), downloads + "/ML031926.qfx");
            filelines::ExpectFitted(w, 1);
        });
    }
}

// Records each height the file window asks of the window system (a resize of its own, not one
// the window system reports), and the size its window was made at.
class AskedHeights : public QObject {
public:
    AskedHeights() { qApp->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize && !event->spontaneous() && dynamic_cast<frmMVPrices*>(watched))
            heights.push_back(static_cast<QResizeEvent*>(event)->size().height());
        if (event->type() == QEvent::PlatformSurface &&
            static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() == QPlatformSurfaceEvent::SurfaceCreated)
            if (auto* window = qobject_cast<QWindow*>(watched))
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->windowHandle() == window && dynamic_cast<frmMVPrices*>(w)) madeAt = window->geometry().size();
        return false;
    }
    std::vector<int> heights;
    QSize madeAt;
};

// On a busy desktop the window manager answers each height the window asked for well after it
// was asked, however long that takes, and may answer the size the window was made at after all
// the later ones, or give an earlier answer again after the last: an answer is the window's own
// height, never one the user chose, so the window keeps the height it asked for and the growth
// for a wrapped file line is still given back once the line no longer wraps. A height the user
// drags to is the user's and is kept.
TEST_F(FileWindow, TheWindowManagersLateAnswersAreNoHeightTheUserChose) {
    testsupport::ScopedPrompter prompter;
    const QString deep = folders.dir.filePath("Statements kept for the family trust/downloads from the brokerage of "
                                              "the current year/the month of March");
    struct Case {
        const char* name;
        bool madeAtLast;   // the answer to the window's making comes after the others
        bool earlierAgain; // the grown height is answered again after the line no longer wraps
        bool userDrags;
    };
    const Case cases[] = {
        {"the answers come late, in order", false, false, false},
        {"the window's first size is answered last", true, false, false},
        {"an earlier answer comes again after a later one", false, true, false},
        {"the user drags the window taller", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(folders.dir.filePath("QMWIN.INI"));
        ResetShownSettings();
        Store("OFX", "031826");
        WriteChosenSetting(QMWinIniName(), "Test Books", "PathOFX", deep);
        WriteChosenSetting(QMWinIniName(), "Test Books", "PathML", downloads);
        AskedHeights asked;
        Run([&](frmMVPrices* w) {
            hands::Settle();
            filelines::ExpectFitted(w, 3);
            const QSize grown = w->size();
            ASSERT_GE(asked.heights.size(), 2u) << "the window asked for its first height and then grew";
            ASSERT_TRUE(asked.madeAt.isValid());
            ASSERT_NE(asked.madeAt, grown);
            // The window system reports each size asked, as the window manager answers; the
            // last is the size the window holds.
            std::vector<QSize> answers;
            for (const int h : asked.heights) answers.emplace_back(w->width(), h);
            if (c.madeAtLast) answers.push_back(asked.madeAt);
            for (const QSize& s : answers) {
                w->windowHandle()->resize(s);
                hands::Settle();
            }
            ASSERT_EQ(w->size(), grown) << "the window holds " << w->width() << "x" << w->height();
            filelines::ExpectFitted(w, 3);
            int dragged = 0;
            if (c.userDrags) {
                dragged = grown.height() + 40;
                w->windowHandle()->resize(w->width(), dragged);
                hands::Settle();
                ASSERT_EQ(w->height(), dragged);
            }
            dialogtest::Driver<frmListbox> list;
            list.Then([](frmListbox* l) { PickInList(l, "Merrill Lynch"); });
            ASSERT_TRUE(hands::ClickButton(w, "cmdMVPrices_5"));
            hands::Settle();
            EXPECT_EQ(hands::LabelShows(w->lblFileName[0]), downloads + "/ML031826.qfx");
            if (c.earlierAgain) {
                w->windowHandle()->resize(grown);
                hands::Settle();
            }
            if (c.userDrags)
                EXPECT_EQ(w->height(), dragged) << "the height the user chose is kept";
            else
                filelines::ExpectFitted(w, 1);
        });
    }
}

// Pauses the window manager as the file window shows, before the window system maps it: what the
// window asks meanwhile waits for the window manager, as on a loaded machine. Keeps the place
// the window was made with.
class PauseWhenShown : public QObject {
public:
    PauseWhenShown() { qApp->installEventFilter(this); }
    ~PauseWhenShown() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && !pause && dynamic_cast<frmMVPrices*>(watched)) {
            made = static_cast<QWidget*>(watched)->pos();
            pause.emplace();
        }
        return false;
    }
    std::optional<windowsystem::WindowManagerPause> pause;
    QPoint made;
};

// On a loaded machine the window system reports the place and size the window was made with,
// after its stored place was asked and before the window manager framed it. The file lines
// then grow the window for the narrower width reported: the window still opens with its frame
// where it was closed, not where the toolkit made it.
TEST_F(FileWindow, TheFileLinesGrowthKeepsTheStoredPlaceWhenTheWindowManagerAnswersLate) {
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !qEnvironmentVariableIsSet("MARAVEL_WINDOW_MANAGER_PID"))
        GTEST_SKIP() << "needs an X server with a window manager the test may pause";
    testsupport::ScopedPrompter prompter;
    Store("OFX", "031826");
    WriteChosenSetting(QMWinIniName(), "Test Books", "PathOFX",
                       folders.dir.filePath("Statements kept for the family trust/downloads from the brokerage of "
                                            "the current year/the month of March"));
    WriteChosenSetting(QMWinIniName(), "Maravel Prices", "Top", "3000");
    WriteChosenSetting(QMWinIniName(), "Maravel Prices", "Left", "4500");
    const QPoint stored(300, 200);
    PauseWhenShown shown;
    Run([&](frmMVPrices* w) {
        ASSERT_TRUE(shown.pause && shown.pause->Paused()) << "the window manager was not paused";
        ASSERT_NE(shown.made, stored);
        ASSERT_TRUE(windowsystem::Report(w, QRect(shown.made, w->minimumSize())));
        ASSERT_TRUE(windowsystem::HandleAll(w)) << "the late report never came back";
        hands::Settle();
        shown.pause->Resume();
        const auto framedAtStored = [w, stored] {
            windowsystem::TakeFrameIn(w);
            return w->frameGeometry().size() != w->size() && w->frameGeometry().topLeft() == stored;
        };
        EXPECT_TRUE(windowsystem::WaitForWindowManager(w, framedAtStored)) << windowsystem::Describe(w);
        EXPECT_EQ(w->frameGeometry().topLeft(), stored);
    });
}

// On a loaded machine the window system reports the size the window was made at before the
// window manager answers any size the window asked for since: the window system still holds that
// first size, so the report looks like no change to it. It is no size the user chose: the window
// takes back the size it holds, keeps its lines' growth and gives it back when the file line no
// longer wraps.
TEST_F(FileWindow, TheFileLinesGrowthIsGivenBackAfterALateReportOfTheWindowsFirstSize) {
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !qEnvironmentVariableIsSet("MARAVEL_WINDOW_MANAGER_PID"))
        GTEST_SKIP() << "needs an X server with a window manager the test may pause";
    testsupport::ScopedPrompter prompter;
    Store("OFX", "031826");
    WriteChosenSetting(QMWinIniName(), "Test Books", "PathOFX",
                       folders.dir.filePath("Statements kept for the family trust/downloads from the brokerage of "
                                            "the current year/the month of March"));
    PauseWhenShown shown;
    AskedHeights asked;
    Run([&](frmMVPrices* w) {
        ASSERT_TRUE(shown.pause && shown.pause->Paused()) << "the window manager was not paused";
        ASSERT_TRUE(asked.madeAt.isValid());
        const QSize grown = w->size();
        ASSERT_NE(asked.madeAt, grown) << "the window was made at the size it shows";
        // The window manager, paused, answers nothing yet: the window is measured at the size it
        // holds after the report.
        ASSERT_TRUE(windowsystem::Report(w, QRect(shown.made, asked.madeAt)));
        ASSERT_TRUE(windowsystem::HandleAll(w)) << "the late report never came back";
        hands::Settle();
        EXPECT_EQ(w->size(), grown);
        filelines::ExpectFittedAsHeld(w, 3);
        // A short folder's file: the line no longer wraps.
        w->lblFileName[0]->setText(downloads + "/ML031826.qfx");
        hands::Settle();
        filelines::ExpectFittedAsHeld(w, 1);
        EXPECT_LT(w->height(), grown.height()) << "the growth for the wrapped line was not given back";
        shown.pause->Resume();
        filelines::ExpectFitted(w, 1);
    });
}

// The file window's toolbar keys while another copy of the program changes them: a window whose
// user left its toolbar writes none of them at its close, whatever the file held at its opening
// (no keys at the first start) and whatever this program read of them since (another window);
// the other copy's hidden toolbar comes up at the next opening.
TEST_F(FileWindow, AnUntouchedToolbarLeavesWhatAnotherCopySaved) {
    struct Case {
        const char* name;
        const char* stored; // the window's section before
        bool readAgain;     // this program reads the key again while the window is open
    };
    const Case cases[] = {
        {"first start", "", false},
        {"a stored toolbar", "TBPreference=Open:Lo&ad:Close:\r\nToolBar=1\r\nToolBarText=1\r\nToolBarIcons=0\r\n", false},
        {"a stored toolbar read again", "TBPreference=Open:Lo&ad:Close:\r\nToolBar=1\r\nToolBarText=1\r\nToolBarIcons=0\r\n", true},
    };
    const QString file = folders.dir.filePath("QMWIN.INI");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ScopedPrompter prompter;
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("[Maravel Prices]\r\nStatusBar=1\r\nMultiSelect=0\r\n") + c.stored);
        }
        Store("OFX", "031526");
        Touch("fx031526.ofx");
        const auto toolbarKeys = [&] {
            return ini::ProfileSectionEntries("Maravel Prices", file).filter(QRegularExpression("^(TBPreference|ToolBar)"));
        };
        const QStringList before = toolbarKeys();
        Run([&](frmMVPrices* w) {
            EXPECT_TRUE(w->mnuShowToolBar->isChecked());
            // The other copy's user hides its toolbar and closes its window.
            ASSERT_TRUE(ini::WritePrivateProfileString("Maravel Prices", QString("ToolBar"), QString("0"), file));
            if (c.readAgain) EXPECT_EQ(GetIniValue(QMWinIniName(), "Maravel Prices", "ToolBar"), "0");
        });
        QStringList expected = before;
        const qsizetype at = expected.indexOf("ToolBar=1");
        if (at >= 0) expected[at] = "ToolBar=0";
        else expected << "ToolBar=0";
        EXPECT_EQ(toolbarKeys(), expected);
        Run([&](frmMVPrices* w) {
            EXPECT_FALSE(w->mnuShowToolBar->isChecked());
            EXPECT_FALSE(w->tbrToolbar->isVisibleTo(w));
        });
        EXPECT_TRUE(prompter.Boxes().empty());
    }
}

namespace {

// Another copy of the program on the same folder, as a second process: what its file window's
// close stores after its user loaded a statement ("date <account> <mmddyy>"), or after its user
// picked a folder ("folder <section> <firm> <folder>").
class FileWindowOtherCopy : public testsupport::StepCopy {
public:
    FileWindowOtherCopy() : StepCopy("DISABLED_FileWindowOtherCopy.Steps", {}, "file-copy: ") {}
    void Does(const QString& step) {
        const QString answer = Do(step);
        ASSERT_TRUE(answer.startsWith("ok")) << step.toStdString() << ": " << answer.toStdString();
    }
};

} // namespace

// The date a user types, or loads a statement with, is that user's choice: written at the close
// whatever another member stored since the window opened, with no box. A window whose user left
// the date as it came up and loaded nothing writes nothing over the other member's date.
TEST_F(FileWindow, TheDateTypedOrLoadedWithIsKeptOverAnotherCopysAndAnUntouchedOneIsNot) {
    struct Case {
        const char* name;
        const char* typed; // nullptr: the date box left as it came up
        bool load;
        const char* stored;
    };
    const Case cases[] = {
        {"typed, then loaded", "Apr 15 26", true, "041526"},
        {"loaded with the date shown", nullptr, true, "031526"},
        {"typed, closed without a load", "Apr 15 26", false, "041526"},
        {"untouched, closed", nullptr, false, "051526"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ScopedPrompter prompter;
        Store("OFX", "031526");
        Touch("fx031526.ofx");
        Touch("fx041526.ofx");
        ClearTrnFileName();
        ResetStmtContext();
        Run([&](frmMVPrices* w) {
            EXPECT_EQ(w->txtMVPrices[0]->text(), "Mar 15 26");
            {
                FileWindowOtherCopy other;
                ASSERT_NO_FATAL_FAILURE(other.Does("date ACCT-2040 051526"));
            }
            if (c.typed) {
                hands::ClickWidget(w->txtMVPrices[0]);
                hands::Press(w, Qt::Key_End);
                hands::Press(w, Qt::Key_Home, Qt::ShiftModifier);
                hands::Press(w, Qt::Key_Backspace);
                hands::Type(w, c.typed);
            }
            if (c.load) ASSERT_TRUE(hands::ClickButton(w, "cmdMVPrices_4"));
        });
        EXPECT_TRUE(prompter.Boxes().empty()) << prompter.LastBox().prompt.toStdString();
        EXPECT_EQ(
            ini::ReadProfileValue("ACCT-2040", "Datemmddyy", OptionsFilePath()).value_or("<none>").trimmed(),
            c.stored);
    }
}

// A window closed untouched writes no folder: not where the file lacks the entity's key (the
// window showed the common folder), and not over a folder of another member's this user cannot
// read (the window started in the common one).
TEST_F(FileWindow, AnUntouchedCloseWritesNoFolder) {
    const QString closed = folders.dir.filePath("makers-own");
    QDir().mkpath(closed);
    struct Case {
        const char* name;
        std::optional<QString> entityFolder; // nullopt: the entity's section lacks the key
    };
    const Case cases[] = {
        {"the entity's key missing", std::nullopt},
        {"the entity's folder closed to this user", closed},
    };
    ASSERT_TRUE(QFile::setPermissions(closed, QFileDevice::Permissions()));
    {
        const testsupport::PlainUserPermissions plain;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            testsupport::ScopedPrompter prompter;
            Store("OFX", "031526");
            WriteChosenSetting(QMWinIniName(), "Test Books", "PathOFX", c.entityFolder);
            WriteChosenSetting(QMWinIniName(), "Maravel Prices", "PathOFX", downloads);
            Run([&](frmMVPrices* w) { EXPECT_EQ(w->FirmFolder, downloads); });
            const QString file = folders.dir.filePath("QMWIN.INI");
            EXPECT_EQ(ini::ReadProfileValue("Test Books", "PathOFX", file).value_or("<none>"),
                      c.entityFolder.value_or("<none>"));
            EXPECT_EQ(ini::ReadProfileValue("Maravel Prices", "PathOFX", file).value_or("<none>"), downloads);
            EXPECT_TRUE(prompter.Boxes().empty());
        }
    }
    QFile::setPermissions(closed, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// A toolbar customized at the first start (the file holds none of its keys) comes up at the next
// start as the user left it: shown, with captions, the added button on it. Its four keys go
// together, since a flag missing beside a stored list reads as off.
TEST_F(FileWindow, AToolbarCustomizedAtTheFirstStartIsShownAtTheNext) {
    testsupport::ScopedPrompter prompter;
    Store("OFX", "031526");
    Touch("fx031526.ofx");
    const QString file = folders.dir.filePath("QMWIN.INI");
    for (const char* key : {"TBPreference", "ToolBar", "ToolBarText", "ToolBarIcons"})
        ASSERT_FALSE(ini::ReadProfileValue("Maravel Prices", key, file)) << key;
    Run([&](frmMVPrices* w) {
        bool customized = false;
        hands::WhenShown("FrmCustomizeToolbar", [&](QWidget* dialog) {
            auto* d = static_cast<FrmCustomizeToolbar*>(dialog);
            int row = -1;
            for (int i = 0; i < d->ListView1->count(); ++i)
                if (d->ListView1->item(i)->data(Qt::UserRole).toString() == "Web") row = i;
            EXPECT_GE(row, 0) << "Web is offered";
            if (row >= 0) {
                hands::ClickCell(d->ListView1, row, 0);
                EXPECT_TRUE(hands::ClickButton(d, "Add ->"));
            }
            customized = hands::ClickButton(d, "Close");
        });
        ASSERT_TRUE(hands::ClickMenu(w, "Options|Customize Tool Bar..."));
        hands::Settle();
        ASSERT_TRUE(customized);
        ASSERT_TRUE(TBButtonExists(w->tbrToolbar, "Web"));
    });
    Run([&](frmMVPrices* w) {
        EXPECT_TRUE(w->mnuShowToolBar->isChecked());
        EXPECT_TRUE(w->tbrToolbar->isVisibleTo(w));
        EXPECT_TRUE(w->mnuShowToolBarText->isChecked());
        EXPECT_TRUE(TBButtonExists(w->tbrToolbar, "Web"));
    });
    EXPECT_TRUE(prompter.Boxes().empty());
}

// The options file does not take the date the user loaded with (a file of another member's, or
// read-only) and the user goes past the error box: the date is not lost. The next window of this
// run shows it, and its close writes it once the file takes it.
TEST_F(FileWindow, ADateTheOptionsFileDidNotTakeIsShownAndWrittenAtTheNextClose) {
    testsupport::ScopedPrompter prompter;
    Store("OFX", "031526");
    Touch("fx041526.ofx");
    const QString options = OptionsFilePath();
    const auto stored = [&] {
        return ini::ReadProfileValue("ACCT-2040", "Datemmddyy", options).value_or("<none>").trimmed();
    };
    {
        const testsupport::PlainUserPermissions plain;
        ASSERT_TRUE(QFile::setPermissions(options, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        prompter.Answer(vb::vbIgnore);
        Run([&](frmMVPrices* w) {
            hands::ClickWidget(w->txtMVPrices[0]);
            hands::Press(w, Qt::Key_End);
            hands::Press(w, Qt::Key_Home, Qt::ShiftModifier);
            hands::Press(w, Qt::Key_Backspace);
            hands::Type(w, "Apr 15 26");
            ASSERT_TRUE(hands::ClickButton(w, "cmdMVPrices_4"));
        });
        ASSERT_EQ(prompter.Boxes().size(), 1u);
        EXPECT_TRUE(prompter.LastBox().prompt.startsWith("Error while saving Maravel Date"))
            << prompter.LastBox().prompt.toStdString();
        EXPECT_EQ(stored(), "031526");
    }
    ASSERT_TRUE(QFile::setPermissions(options, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    ResetStmtContext();
    Run([&](frmMVPrices* w) { EXPECT_EQ(w->txtMVPrices[0]->text(), "Apr 15 26"); });
    EXPECT_EQ(stored(), "041526");
    EXPECT_EQ(prompter.Boxes().size(), 1u);
}

// The date the options file did not take stays this user's choice only while the file holds what
// it held then: another member who stores a date meanwhile keeps it, whether the window is opened
// again and closed untouched or the run ends, and this user is told once that theirs was not stored.
TEST_F(FileWindow, ADateTheOptionsFileDidNotTakeIsNotWrittenOverADateStoredSince) {
    for (const bool reopen : {true, false}) {
        SCOPED_TRACE(reopen ? "the window opened again and closed untouched" : "the end of the run");
        ResetShownSettings();
        testsupport::ScopedPrompter prompter;
        Store("OFX", "031526");
        Touch("fx041526.ofx");
        const QString options = OptionsFilePath();
        const auto stored = [&] {
            return ini::ReadProfileValue("ACCT-2040", "Datemmddyy", options).value_or("<none>").trimmed();
        };
        {
            const testsupport::PlainUserPermissions plain;
            ASSERT_TRUE(QFile::setPermissions(options, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
            prompter.Answer(vb::vbIgnore);
            Run([&](frmMVPrices* w) {
                hands::ClickWidget(w->txtMVPrices[0]);
                hands::Press(w, Qt::Key_End);
                hands::Press(w, Qt::Key_Home, Qt::ShiftModifier);
                hands::Press(w, Qt::Key_Backspace);
                hands::Type(w, "Apr 15 26");
                ASSERT_TRUE(hands::ClickButton(w, "cmdMVPrices_4"));
            });
            ASSERT_EQ(prompter.Boxes().size(), 1u);
            EXPECT_EQ(stored(), "031526");
        }
        // The file's owner lets the household write it, and another member stores a date.
        ASSERT_TRUE(QFile::setPermissions(options, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        ASSERT_TRUE(ini::WritePrivateProfileString("ACCT-2040", "Datemmddyy", QString("051526"), options));
        ResetStmtContext();
        prompter.Answer(vb::vbOK);
        if (reopen) Run([&](frmMVPrices* w) { EXPECT_EQ(w->txtMVPrices[0]->text(), "May 15 26"); });
        StorePendingChoices();
        EXPECT_EQ(stored(), "051526");
        ASSERT_EQ(prompter.Boxes().size(), 2u) << prompter.LastBox().prompt.toStdString();
        EXPECT_TRUE(prompter.LastBox().prompt.contains("yours were not saved")) << prompter.LastBox().prompt.toStdString();
        EXPECT_TRUE(prompter.LastBox().prompt.contains("stored now: 051526\r\n    chosen here: 041526"))
            << prompter.LastBox().prompt.toStdString();
        ResetStmtContext();
    }
}

// The date the options file did not take comes up again in the next window of the run; while
// that window is open another member stores a date of their own. A date the user types there
// now is written at the close, with no word of the other member's date staying: what happened is
// that hers was written. Left as it came up, the older date is not written over the other
// member's, and the box says that theirs stays.
TEST_F(FileWindow, ADateTypedOverOneTheFileDidNotTakeIsWrittenAndToldAsItHappened) {
    for (const bool typeNew : {true, false}) {
        SCOPED_TRACE(typeNew ? "a new date typed" : "the date left as it came up");
        ResetShownSettings();
        testsupport::ScopedPrompter prompter;
        Store("OFX", "031526");
        Touch("fx041526.ofx");
        const QString options = OptionsFilePath();
        const auto stored = [&] {
            return ini::ReadProfileValue("ACCT-2040", "Datemmddyy", options).value_or("<none>").trimmed();
        };
        const auto typeDate = [](frmMVPrices* w, const QString& text) {
            hands::ClickWidget(w->txtMVPrices[0]);
            hands::Press(w, Qt::Key_End);
            hands::Press(w, Qt::Key_Home, Qt::ShiftModifier);
            hands::Press(w, Qt::Key_Backspace);
            hands::Type(w, text);
        };
        {
            const testsupport::PlainUserPermissions plain;
            ASSERT_TRUE(QFile::setPermissions(options, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
            prompter.Answer(vb::vbIgnore);
            Run([&](frmMVPrices* w) {
                typeDate(w, "Apr 15 26");
                ASSERT_TRUE(hands::ClickButton(w, "cmdMVPrices_4"));
            });
            ASSERT_EQ(prompter.Boxes().size(), 1u);
            EXPECT_EQ(stored(), "031526");
        }
        ASSERT_TRUE(QFile::setPermissions(options, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        ResetStmtContext();
        if (!typeNew) prompter.Answer(vb::vbOK);
        Run([&](frmMVPrices* w) {
            EXPECT_EQ(w->txtMVPrices[0]->text(), "Apr 15 26");
            {
                FileWindowOtherCopy other;
                ASSERT_NO_FATAL_FAILURE(other.Does("date ACCT-2040 051526"));
            }
            if (typeNew) typeDate(w, "Jun 15 26");
        });
        EXPECT_EQ(stored(), typeNew ? "061526" : "051526");
        if (typeNew) {
            EXPECT_EQ(prompter.Boxes().size(), 1u) << prompter.LastBox().prompt.toStdString();
        } else {
            ASSERT_EQ(prompter.Boxes().size(), 2u);
            EXPECT_TRUE(prompter.LastBox().prompt.contains("stored now: 051526\r\n    chosen here: 041526"))
                << prompter.LastBox().prompt.toStdString();
        }
        StorePendingChoices();
        EXPECT_EQ(stored(), typeNew ? "061526" : "051526");
        ResetStmtContext();
    }
}

// A statement posted before the window showed it (this user's own post at an earlier run, say) is
// not told as posted meanwhile: the file line names the archive and says it was posted before.
TEST_F(FileWindow, AStatementPostedBeforeTheWindowOpenedIsNotToldAsPostedMeanwhile) {
    testsupport::ScopedPrompter prompter;
    Store("OFX", "031826");
    Touch("fx031826.of9");
    ClearTrnFileName();
    Run([&](frmMVPrices* w) {
        QDialog other;
        hands::Show(&other);
        other.close();
        QApplication::setActiveWindow(w);
        (void)QTest::qWaitFor([&] { return w->isActiveWindow(); }, 2000);
        EXPECT_EQ(hands::LabelShows(w->lblFileName[0]), downloads + "/fx031826.of9");
        EXPECT_EQ(hands::LabelShows(w->sbrPanel1), "Posted before: the statement is now fx031826.of9");
    });
    EXPECT_TRUE(prompter.Boxes().empty());
}

// The last date of a range and the firm the user picks in the window are the user's choices, as
// the first date is: written at the close over what another member stored since the window
// opened, with no box.
TEST_F(FileWindow, TheToDateAndTheFirmPickedAreKeptOverAnotherCopys) {
    struct Case {
        const char* name;
        const char* key;
        const char* otherStored;
        const char* stored;
    };
    const Case cases[] = {
        {"a To date typed, then loaded", "ToDate", "033126", "041626"},
        {"a firm picked, then closed", "Broker", "SB", "QIF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ScopedPrompter prompter;
        Store("OFX", "031526");
        WriteChosenSetting(QMWinIniName(), "Test Books", "PathQIF", downloads);
        Touch("fx031526.ofx");
        ClearTrnFileName();
        ResetStmtContext();
        Run([&](frmMVPrices* w) {
            {
                FileWindowOtherCopy other;
                ASSERT_NO_FATAL_FAILURE(other.Does(QString("key ACCT-2040 %1 %2").arg(c.key, c.otherStored)));
            }
            if (QString(c.key) == "ToDate") {
                hands::ClickWidget(w->txtMVPrices[1]);
                hands::Type(w, "Apr 16 26");
                ASSERT_TRUE(hands::ClickButton(w, "cmdMVPrices_4"));
            } else {
                dialogtest::Driver<frmListbox> list;
                list.Then([](frmListbox* l) { PickInList(l, "QIF"); });
                ASSERT_TRUE(hands::ClickButton(w, "cmdMVPrices_5"));
                EXPECT_EQ(list.Shown(), 1);
                EXPECT_EQ(hands::LabelShows(w->lblBroker), "QIF");
            }
        });
        EXPECT_TRUE(prompter.Boxes().empty()) << prompter.LastBox().prompt.toStdString();
        EXPECT_EQ(ini::ReadProfileValue("ACCT-2040", c.key, OptionsFilePath()).value_or("<none>").trimmed(), c.stored);
    }
}

// A folder picked while another copy held the settings file's lock past the wait is kept for the
// run and written later over what the file held at the close only. The other copy storing the
// same folder in another form meanwhile (its separator at the end, or "\\" for "/") stored no
// other folder: the pick is written, with no box. Another folder stored stays, told.
TEST_F(FileWindow, APickKeptForTheRunIsWrittenOverTheSameFolderInAnotherForm) {
    struct Case {
        const char* name;
        QString otherStores; // the entity's folder as the other copy stores it after the close
        bool written;
    };
    const Case cases[] = {
        {"its separator at the end", "<dl>/", true},
        {"with backslashes", "<dl\\>", true},
        {"another folder", "/other/dl", false},
    };
    const QString file = folders.dir.filePath("QMWIN.INI");
    const QString other = folders.dir.filePath("elsewhere");
    QDir().mkpath(other);
    QFile f(other + "/statement.ofx");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("OFXHEADER:100\r\n");
    f.close();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        files::SharedFileLock::SetDefaultWait(0);
        ResetShownSettings();
        testsupport::ScopedPrompter prompter;
        Store("OFX", "031526");
        WriteChosenSetting(QMWinIniName(), "Maravel Prices", "PathOFX", std::nullopt);
        desk::ScriptedChooser chooser;
        chooser.Install();
        chooser.OpenFile(other + "/statement.ofx");
        ClearTrnFileName();
        FileWindowOtherCopy copy;
        Run([&](frmMVPrices* w) {
            ASSERT_NO_FATAL_FAILURE(copy.Does("hold QMWIN.INI"));
            prompter.Answer(vb::vbOK); // the close names what it could not store, kept for the run
            ASSERT_TRUE(hands::ClickButton(w, "Browse..."));
        });
        ASSERT_EQ(prompter.Boxes().size(), 1u);
        EXPECT_TRUE(prompter.LastBox().prompt.contains("Kept for this run")) << prompter.LastBox().prompt.toStdString();
        ASSERT_NO_FATAL_FAILURE(copy.Does("release"));
        QString value = c.otherStores;
        value.replace("<dl\\>", QString(downloads).replace('/', '\\')).replace("<dl>", downloads);
        ASSERT_NO_FATAL_FAILURE(copy.Does("qmwin-text Test-Books PathOFX " + value));
        if (!c.written) prompter.Answer(vb::vbOK);
        StorePendingChoices();
        EXPECT_EQ(ini::ReadProfileValue("Test Books", "PathOFX", file).value_or("<none>"),
                  c.written ? other + "/" : QString("/other/dl"));
        EXPECT_EQ(ini::ReadProfileValue("Maravel Prices", "PathOFX", file).value_or("<none>"), other + "/");
        ASSERT_EQ(prompter.Boxes().size(), c.written ? 1u : 2u) << prompter.LastBox().prompt.toStdString();
        if (!c.written)
            EXPECT_TRUE(prompter.LastBox().prompt.contains("stored now: /other/dl\r\n    chosen here: " + other + "/"))
                << prompter.LastBox().prompt.toStdString();
        files::SharedFileLock::SetDefaultWait(files::SharedFileLock::kDefaultWaitMs);
    }
}

// Another copy holds the settings file's lock past the wait when this window closes: the Status
// Bar the user switched off and a toolbar customized at the first start are named in one box,
// every key of the toolbar's set with them (its flags the file lacks as well as its list), never
// dropped in silence. The Status Bar choice stays for this run: the next window shows it, and its
// close writes it once the lock is free.
TEST_F(FileWindow, ALockHeldPastItsWaitIsToldAndTheChoiceWrittenLater) {
    files::SharedFileLock::SetDefaultWait(0);
    testsupport::ScopedPrompter prompter;
    Store("OFX", "031526");
    const QString file = folders.dir.filePath("QMWIN.INI");
    FileWindowOtherCopy other;
    Run([&](frmMVPrices* w) {
        ASSERT_TRUE(w->mnuShowStatusBar->isChecked());
        ASSERT_TRUE(hands::ClickMenu(w, "Options|Show Status Bar"));
        EXPECT_FALSE(w->sbrStatusBar->isVisibleTo(w));
        bool customized = false;
        hands::WhenShown("FrmCustomizeToolbar", [&](QWidget* dialog) {
            auto* d = static_cast<FrmCustomizeToolbar*>(dialog);
            for (int i = 0; i < d->ListView1->count(); ++i)
                if (d->ListView1->item(i)->data(Qt::UserRole).toString() == "Web") hands::ClickCell(d->ListView1, i, 0);
            EXPECT_TRUE(hands::ClickButton(d, "Add ->"));
            customized = hands::ClickButton(d, "Close");
        });
        ASSERT_TRUE(hands::ClickMenu(w, "Options|Customize Tool Bar..."));
        hands::Settle();
        ASSERT_TRUE(customized);
        ASSERT_NO_FATAL_FAILURE(other.Does("hold QMWIN.INI"));
        prompter.Answer(vb::vbOK);
    });
    const QString told = prompter.Boxes().empty() ? QString() : prompter.Boxes()[0].prompt;
    EXPECT_EQ(prompter.Boxes().size(), 1u);
    for (const char* key : {"StatusBar (", "TBPreference (", "ToolBar (", "ToolBarText (", "ToolBarIcons ("})
        EXPECT_TRUE(told.contains(key)) << key << " in: " << told.toStdString();
    EXPECT_TRUE(told.contains("is being written by")) << told.toStdString();
    EXPECT_FALSE(ini::ReadProfileValue("Maravel Prices", "StatusBar", file));
    EXPECT_FALSE(ini::ReadProfileValue("Maravel Prices", "TBPreference", file)) << "the set goes whole or not at all";

    ASSERT_NO_FATAL_FAILURE(other.Does("release"));
    Run([&](frmMVPrices* w) {
        EXPECT_FALSE(w->mnuShowStatusBar->isChecked());
        EXPECT_FALSE(w->sbrStatusBar->isVisibleTo(w));
    });
    EXPECT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(ini::ReadProfileValue("Maravel Prices", "StatusBar", file).value_or("<none>").trimmed(), "0");
    files::SharedFileLock::SetDefaultWait(files::SharedFileLock::kDefaultWaitMs);
}

// The toolbar the user customizes is the user's choice: written at the close over the toolbar
// another copy stored since the window opened, with no box, and whole.
TEST_F(FileWindow, AToolbarCustomizedGoesOverAnotherCopysWithNoBox) {
    testsupport::ScopedPrompter prompter;
    Store("OFX", "031526");
    const QString file = folders.dir.filePath("QMWIN.INI");
    Run([&](frmMVPrices* w) {
        {
            FileWindowOtherCopy other;
            ASSERT_NO_FATAL_FAILURE(other.Does("qmwin Maravel-Prices TBPreference Open:Close:"));
        }
        bool customized = false;
        hands::WhenShown("FrmCustomizeToolbar", [&](QWidget* dialog) {
            auto* d = static_cast<FrmCustomizeToolbar*>(dialog);
            for (int i = 0; i < d->ListView1->count(); ++i)
                if (d->ListView1->item(i)->data(Qt::UserRole).toString() == "Web") hands::ClickCell(d->ListView1, i, 0);
            EXPECT_TRUE(hands::ClickButton(d, "Add ->"));
            customized = hands::ClickButton(d, "Close");
        });
        ASSERT_TRUE(hands::ClickMenu(w, "Options|Customize Tool Bar..."));
        hands::Settle();
        ASSERT_TRUE(customized);
    });
    EXPECT_TRUE(prompter.Boxes().empty()) << prompter.LastBox().prompt.toStdString();
    EXPECT_EQ(ini::ReadProfileValue("Maravel Prices", "TBPreference", file).value_or("<none>"),
              "Web:Open:Lo&ad:Ca&lendar:Help:Close:");
    EXPECT_EQ(ini::ReadProfileValue("Maravel Prices", "ToolBar", file).value_or("<none>"), "1");
}

TEST(DISABLED_FileWindowOtherCopy, Steps) {
    EntityName = "Test Books";
    OptionsFileName = "Test Books.mvo";
    std::unique_ptr<files::SharedFileLock> held;
    testsupport::AnswerSteps("file-copy: ", [&](const QString& step) {
        const QStringList words = step.split(' ');
        if (words.value(0) == "date" && words.size() == 3) {
            const SettingWrite w = WriteChosenSetting(OptionsFilePath(), words[1], "Datemmddyy", words[2]);
            return QString(w == SettingWrite::Written ? "ok " : "failed ") + step;
        }
        if (words.value(0) == "key" && words.size() == 4) {
            const SettingWrite w = WriteChosenSetting(OptionsFilePath(), words[1], words[2], words[3]);
            return QString(w == SettingWrite::Written ? "ok " : "failed ") + step;
        }
        if (words.value(0) == "qmwin" && words.size() == 4) {
            const SettingWrite w =
                WriteChosenSetting(QMWinIniName(), QString(words[1]).replace('-', ' '), words[2], words[3]);
            return QString(w == SettingWrite::Written ? "ok " : "failed ") + step;
        }
        if (words.value(0) == "qmwin-text" && words.size() == 4) {
            // The value written as its text, under the file's lock, even where the file holds the
            // same folder in another form (as a copy that compared folders as text stores it).
            const QString path = IniFilePath(QMWinIniName());
            const files::SharedFileLock lock(path);
            const bool written = lock.locked() && ini::WritePrivateProfileString(
                                                      QString(words[1]).replace('-', ' '), words[2], words[3], path);
            return QString(written ? "ok " : "failed ") + step;
        }
        if (words.value(0) == "hold" && words.size() == 2) {
            held = std::make_unique<files::SharedFileLock>(IniFilePath(words[1]));
            return QString(held->locked() ? "ok " : "failed ") + step;
        }
        if (words.value(0) == "release") {
            held.reset();
            return QStringLiteral("ok released");
        }
        return QStringLiteral("failed unknown step ") + step;
    });
}

// A last date typed in the To box, in a form the box completes when it is left ("080526",
// "Aug5"), and then a command with no Enter or Tab first: Alt+A, the toolbar's Load and File >
// Load Transactions load with the date as leaving the box completes it, and the account keeps it;
// Alt+C and the title-bar close keep it without a load. A date that is none ("13/45/26") gets the
// "Invalid date:" box, the command does not run and the stored date stays. Enter and Tab first
// are the controls.
TEST_F(FileWindow, AToDateTypedIsTakenByEveryCommandNeverErased) {
    SetDateFiscalMonthsSource([] { return QStringLiteral("JanFebMarAprMayJunJulAugSepOctNovDec2026"); });
    const std::map<std::string, std::function<void(frmMVPrices*)>> routes = {
        {"Alt+A", [](frmMVPrices* w) { hands::Press(w, Qt::Key_A, Qt::AltModifier); }},
        {"toolbar Load", [](frmMVPrices* w) { EXPECT_TRUE(hands::ClickToolButton(w->tbrToolbar, "Lo&ad")); }},
        {"File|Load Transactions", [](frmMVPrices* w) { EXPECT_TRUE(hands::ClickMenu(w, "File|Load Transactions")); }},
        {"Alt+C", [](frmMVPrices* w) { hands::Press(w, Qt::Key_C, Qt::AltModifier); }},
        {"title-bar close", [](frmMVPrices* w) { w->windowHandle()->close(); }},
        {"Enter", [](frmMVPrices* w) { hands::Press(w, Qt::Key_Return); }},
        {"Tab, then Alt+A",
         [](frmMVPrices* w) {
             hands::Press(w, Qt::Key_Tab);
             hands::Press(w, Qt::Key_A, Qt::AltModifier);
         }},
    };
    const struct Case {
        const char* typed;
        const char* route;
        bool loads;
        const char* kept; // the account's ToDate afterwards
        bool refused;
    } cases[] = {
        {"080526", "Alt+A", true, "080526", false},
        {"Aug5", "Alt+A", true, "080526", false},
        {"Aug5", "toolbar Load", true, "080526", false},
        {"080526", "File|Load Transactions", true, "080526", false},
        {"080526", "Alt+C", false, "080526", false},
        {"Aug5", "title-bar close", false, "080526", false},
        {"13/45/26", "Alt+A", false, "073126", true},
        {"13/45/26", "toolbar Load", false, "073126", true},
        {"13/45/26", "Alt+C", false, "073126", true},
        {"13/45/26", "title-bar close", false, "073126", true},
        {"080526", "Enter", true, "080526", false},
        {"Aug5", "Tab, then Alt+A", true, "080526", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " then " + c.route);
        testsupport::ScopedPrompter prompter;
        if (c.refused) prompter.Answer(vb::vbOK);
        Store("OFX", "080126");
        WriteChosenSetting(OptionsFilePath(), "ACCT-2040", "ToDate", "073126");
        Touch("fx080126.ofx");
        ClearTrnFileName();
        ResetStmtContext();
        bool stayed = false;
        QString shown;
        Run([&](frmMVPrices* w) {
            EXPECT_EQ(w->txtMVPrices[1]->text(), "Jul 31 26");
            hands::ClickWidget(w->txtMVPrices[1]);
            hands::Press(w, Qt::Key_A, Qt::ControlModifier);
            hands::Type(w, c.typed);
            routes.at(c.route)(w);
            hands::Settle();
            stayed = w->isVisible();
            shown = w->txtMVPrices[1]->text();
        });
        EXPECT_EQ(prompter.Boxes().size(), c.refused ? 1u : 0u)
            << (prompter.Boxes().empty() ? std::string() : prompter.LastBox().prompt.toStdString());
        if (c.refused && !prompter.Boxes().empty())
            EXPECT_TRUE(prompter.Boxes()[0].prompt.startsWith("Invalid date:")) << prompter.Boxes()[0].prompt.toStdString();
        EXPECT_EQ(stayed, c.refused) << "a refused date stops the command";
        if (c.refused) EXPECT_EQ(shown, "Jul 31 26");
        EXPECT_EQ(GetTrnFileName(), c.loads ? downloads + "/fx080126.ofx" : QString());
        if (c.loads) EXPECT_EQ(GetTrnDateTo(), "080526");
        EXPECT_EQ(LoadToDate("ACCT-2040").trimmed(), c.kept);
    }
    SetDateFiscalMonthsSource({});
}
