// The file window in price mode, driven as the price program's user drives it: what its load
// shows and hides, the price file names of each firm, Load of one file and of a multiple
// selection into the price import file, the settings it keeps, the Options and Help commands,
// and its unload, which ends the program.
#include "ui/main/frmMVPrices.h"

#include "data/core/data_files.h"
#include "download/broker_directory.h"
#include "file_lines.h"
#include "platform/desktop/chooser.h"
#include "platform/ini/profile.h"
#include "platform/vb/vb_clock.h"
#include "prices/price_update.h"
#include "shell/globals.h"
#include "shell/ini_settings.h"
#include "support/hands.h"
#include "support/scripted.h"
#include "ui/toolkit/dialog_driver.h"
#include "ui/toolkit/frmEditBox.h"
#include "ui/toolkit/frmListbox.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>

using namespace mv;

namespace {

// A fixed-column price line: symbol, price, date (mmddyy) and description.
QByteArray FixedLine(const char* symbol, const char* price, const char* mmddyy, const char* description) {
    return "EQ" + QByteArray(symbol).leftJustified(9, ' ') + QByteArray(price).rightJustified(9, ' ') + ' ' +
           QByteArray(mmddyy) + ' ' + QByteArray(description) + "\r\n";
}

class PriceWindow : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("MARAVEL_PROGRAM_DIR", dir.path().toUtf8());
        qputenv("MARAVEL_WINDOWS_DIR", dir.path().toUtf8());
        ASSERT_TRUE(LoadBrokerDirectory(QStringLiteral(MARAVEL_SOURCE_DIR "/src/download/brokers.ini")));
        FSpec[49] = dir.filePath("APR2.PRN");
        downloads = dir.filePath("dl");
        QDir().mkpath(downloads);
        frmMVPrices::Services().endProgram = [this] { ++ended; };
        frmMVPrices::Services().checkUpdateReminder = [this] { ++reminders; };
        frmMVPrices::Services().softwareUpdateFromPrices = [this] { ++updates; };
        PriceStatusTextHook() = [this](const QString& text) {
            if (window) window->SetFileStatusText(text);
        };
    }
    void TearDown() override {
        delete window;
        frmMVPrices::Services() = frmMVPrices::ServicesSet();
        PriceStatusTextHook() = nullptr;
    }
    void Write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray PriceFile() {
        QFile f(FSpec[49]);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    }
    // Opens the window as the price program's start-up does (modeless).
    frmMVPrices* Open() {
        delete window;
        window = new frmMVPrices(nullptr, kPriceProgramCode);
        hands::Show(window);
        return window;
    }

    QTemporaryDir dir;
    QString downloads;
    frmMVPrices* window = nullptr;
    int ended = 0;
    int reminders = 0;
    int updates = 0;
    vb::FakeClock clock{QDateTime(QDate(2026, 3, 18), QTime(9, 0))};
};

} // namespace

TEST_F(PriceWindow, FirstStartShowsThePriceModeOfTheWindow) {
    testsupport::ScopedPrompter prompter;
    frmMVPrices* w = Open();
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isModal());
    EXPECT_EQ(w->PriceWord, "Price");
    EXPECT_EQ(w->windowTitle(), "Select Maravel File");
    EXPECT_EQ(hands::LabelShows(w->lblBroker), "Charles Schwab - Institutional"); // "CS" when none is stored
    EXPECT_EQ(hands::LabelShows(w->lblMVPrices[0]), "Valuation Date");
    EXPECT_EQ(hands::Shown(w->cmdMVPrices[5]->text()), "Change Broker...");
    EXPECT_EQ(hands::Shown(w->cmdMVPrices[6]->text()), "Broker Web site...");
    EXPECT_EQ(hands::Shown(w->cmdMVPrices[1]->text()), "Yesterday (Mar 17 26)");
    EXPECT_EQ(hands::MenuAction(w, "File|Load Prices"), w->mnuFileLoad);
    EXPECT_EQ(hands::MenuAction(w, "File|Open Price File..."), w->mnuFileOpen);
    EXPECT_EQ(hands::MenuAction(w, "Help|About Maravel Prices..."), w->mnuHelpAbout);
    EXPECT_EQ(w->tbrToolbar->ButtonByKey("Lo&ad")->toolTipText, "Load Prices (Ctrl + A)");
    // Hidden: "Thru:", the second date, the second file label, Signon, unposted files, Tools.
    EXPECT_FALSE(w->lblMVPrices[3]->isVisible());
    EXPECT_FALSE(w->lblMVPrices[1]->isVisible());
    EXPECT_FALSE(w->txtMVPrices[1]->isVisible());
    EXPECT_FALSE(w->vsbDate[1]->isVisible());
    EXPECT_FALSE(w->lblFileName[1]->isVisible());
    EXPECT_FALSE(w->cmdMVPrices[3]->isVisible());
    EXPECT_FALSE(w->cmdMVPrices[3]->isEnabled());
    EXPECT_FALSE(w->mnuFileSignon->isVisible());
    EXPECT_FALSE(w->mnuFileSignon->isEnabled());
    EXPECT_FALSE(w->mnuFileOpenUnposted->isVisible());
    EXPECT_FALSE(w->mnuTools->menuAction()->isVisible());
    EXPECT_FALSE(hands::ClickMenu(w, "File|Signon"));
    EXPECT_FALSE(hands::ClickMenu(w, "File|Open Unposted File..."));
    EXPECT_FALSE(hands::ClickMenu(w, "Tools"));
    EXPECT_TRUE(w->mnuMultiSelect->isVisible());
    EXPECT_FALSE(w->mnuMultiSelect->isChecked());
    EXPECT_TRUE(w->mnuSoftwareUpdateReminder->isChecked());
    EXPECT_EQ(reminders, 1); // the reminder is on when nothing is stored
    EXPECT_TRUE(w->sbrStatusBar->isVisible());
    EXPECT_EQ(w->txtMVPrices[0]->text(), "");
    // Without a date the Load button works as the menu's and the toolbar's Load do: each
    // offers the open dialog (cancelled here) and leaves the window as it was.
    desk::ScriptedChooser chooser;
    chooser.Install();
    chooser.OpenFile(std::nullopt).OpenFile(std::nullopt).OpenFile(std::nullopt);
    ASSERT_TRUE(hands::ClickButton(w, "cmdMVPrices_4"));
    ASSERT_TRUE(hands::ClickToolButton(w->tbrToolbar, "Lo&ad"));
    ASSERT_TRUE(hands::ClickMenu(w, "File|Load Prices"));
    EXPECT_EQ(chooser.Records().size(), 3u);
    // Emptying a typed date leaves the button as it is.
    hands::ClickWidget(w->txtMVPrices[0]);
    hands::Type(w, "Mar 17 26");
    hands::Press(w, Qt::Key_Home, Qt::ShiftModifier);
    hands::Press(w, Qt::Key_Backspace);
    EXPECT_EQ(w->txtMVPrices[0]->text(), "");
    EXPECT_TRUE(w->cmdMVPrices[4]->isEnabled());
    EXPECT_TRUE(prompter.Boxes().empty());
    // Escape closes the window, which ends the price program.
    hands::Press(w, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(ended, 1);
}

TEST_F(PriceWindow, EachFirmLooksForItsDatedPriceFile) {
    testsupport::ScopedPrompter prompter;
    const struct {
        const char* firm;
        const char* storedExt; // "CSPriceExt"
        const char* name;      // expected dated name ("" for none)
    } cases[] = {
        {"CS", "", "CS030526.pri"},           {"CS", ".bap", "CS030526.bap"}, {"SB", "", "PR260305.pri"},
        {"BAA", "", "BAAPRI_20260305.csv"},  {"CSFB", "", "FB030526.pri"},   {"MSPW", "", "MS030526.prm"},
        {"TA", "", "TA030526.pri"},           {"USB", "", "USB030526.pri"},   {"BS", "", "BS030526.pri"},
        {"OFX", "", "fx030526.ofx"},          {"ML", "", "ML030526.qfx"},     {"VG", "", ""},
    };
    WriteChosenSetting(QMWinIniName(), "Maravel Prices", "SoftwareUpdateReminder", "0");
    SetEvaluationDate("030526");
    for (const auto& c : cases) {
        WriteChosenSetting(QMWinIniName(), "Maravel Prices", "Broker", c.firm);
        WriteChosenSetting(QMWinIniName(), "Maravel Prices", QStringLiteral("Path") + c.firm, downloads);
        WriteChosenSetting(QMWinIniName(), "Maravel Prices", "CSPriceExt", c.storedExt);
        frmMVPrices* w = Open();
        EXPECT_EQ(w->SelectedBrokerId(), c.firm);
        // A day below 10 shows a blank in place of its leading zero.
        EXPECT_EQ(w->txtMVPrices[0]->text(), "Mar  5 26") << c.firm;
        EXPECT_EQ(hands::LabelShows(w->lblFileName[0]), downloads + "/" + c.name) << c.firm << c.storedExt;
    }
    EXPECT_EQ(reminders, 0);
    EXPECT_TRUE(prompter.Boxes().empty());
}

TEST_F(PriceWindow, LoadConvertsTheShownFileStoresTheDateAndEndsTheProgram) {
    testsupport::ScopedPrompter prompter;
    Write(downloads + "/CS031726.pri", FixedLine("ACME", "42.17", "031726", "ACME CORP") +
                                           FixedLine("GLBX", "118.5", "031726", "GLOBEX INDEX FUND"));
    Write(FSpec[49], "\"OLD\", 1 ,010101, 6 ,\r\n"); // an earlier run's prices
    WriteChosenSetting(QMWinIniName(), "Maravel Prices", "PathCS", downloads);
    SetEvaluationDate("031726");
    frmMVPrices* w = Open();
    ASSERT_EQ(hands::LabelShows(w->lblFileName[0]), downloads + "/CS031726.pri");
    prompter.Answer(vb::vbOK);
    ASSERT_TRUE(hands::ClickButton(w, "cmdMVPrices_4"));
    // The user is told what was written before the program ends.
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes()[0].prompt, "2 prices written to the price import file:\r\n" + FSpec[49] +
                                              "\r\n\r\nValuation date: Mar 17 26"
                                              "\r\n2 prices dated Mar 17 26 (the valuation date)");
    // A single load starts a new price import file.
    EXPECT_EQ(PriceFile(), "\"ACME\", 42.17 ,260317, 6 ,\"ACME CORP\"\r\n"
                           "\"GLBX\", 118.5 ,260317, 6 ,\"GLOBEX INDEX FUND\"\r\n");
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(GetEvaluationDate(), "031726");
    // The unload kept the window's settings under the price program's section: the folder as it
    // was; the extension the window showed by default for a key the file lacks is not written.
    EXPECT_EQ(ReadQMWinIni("Maravel Prices", "PathCS"), downloads);
    EXPECT_EQ(ini::ReadProfileValue("Maravel Prices", "CSPriceExt", IniFilePath(QMWinIniName())),
              std::nullopt);
    // The menu items and the toolbar the user left as they came up (defaults for keys the file
    // lacks) write none of their keys.
    EXPECT_EQ(ini::ReadProfileValue("Maravel Prices", "MultiSelect", IniFilePath(QMWinIniName())),
              std::nullopt);
    EXPECT_EQ(ini::ReadProfileValue("Maravel Prices", "StatusBar", IniFilePath(QMWinIniName())),
              std::nullopt);
    EXPECT_EQ(ReadQMWinIni("Maravel Prices", "TBPreference"), "");
}

TEST_F(PriceWindow, TheFirmAndDateOfTheFirstRunFillTheFileLineAtTheNextStart) {
    testsupport::ScopedPrompter prompter;
    WriteChosenSetting(QMWinIniName(), "Maravel Prices", "SoftwareUpdateReminder", "0");
    WriteChosenSetting(QMWinIniName(), "Maravel Prices", "PathBAA", downloads);
    ASSERT_TRUE(QFile::copy(QStringLiteral(MARAVEL_SOURCE_DIR "/demo/Downloads/BAAPRI_20260317.csv"),
                            downloads + "/BAAPRI_20260317.csv"));
    // The first run: no date stored; the user changes the firm, types the date and loads.
    frmMVPrices* w = Open();
    EXPECT_EQ(w->txtMVPrices[0]->text(), "");
    EXPECT_EQ(hands::LabelShows(w->lblFileName[0]), "");
    dialogtest::Driver<frmListbox> list;
    list.Then([](frmListbox* l) {
        const auto found = l->lstListBox->findItems("ByAllAccounts - Custodial Integrator", Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        hands::ClickCell(l->lstListBox, l->lstListBox->row(found[0]), 0);
        hands::Press(l, Qt::Key_Return);
    });
    ASSERT_TRUE(hands::ClickButton(w, "Change Broker..."));
    ASSERT_EQ(list.Shown(), 1);
    hands::ClickWidget(w->txtMVPrices[0]);
    hands::Type(w, "Mar 17 26");
    ASSERT_EQ(hands::LabelShows(w->lblFileName[0]), downloads + "/BAAPRI_20260317.csv");
    prompter.Answer(vb::vbOK);
    ASSERT_TRUE(hands::ClickButton(w, "cmdMVPrices_4"));
    EXPECT_EQ(ended, 1);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_TRUE(prompter.Boxes()[0].prompt.startsWith("2 prices written to the price import file:"));
    // The next start: firm, date and file are on the window at once, Load ready.
    w = Open();
    EXPECT_EQ(w->SelectedBrokerId(), "BAA");
    EXPECT_EQ(w->txtMVPrices[0]->text(), "Mar 17 26");
    EXPECT_EQ(hands::LabelShows(w->lblFileName[0]), downloads + "/BAAPRI_20260317.csv");
    EXPECT_TRUE(w->cmdMVPrices[4]->isEnabled());
    EXPECT_EQ(hands::LabelShows(w->sbrPanel1), "");
    EXPECT_EQ(prompter.Boxes().size(), 1u);
}

TEST_F(PriceWindow, AMultipleSelectionGoesIntoOnePriceFileEachWithItsOwnDate) {
    testsupport::ScopedPrompter prompter;
    desk::ScriptedChooser chooser;
    chooser.Install();
    Write(downloads + "/CS031626.pri", FixedLine("ACME", "41", "      ", "ACME CORP"));
    Write(downloads + "/CS031726.pri", FixedLine("ACME", "42.5", "      ", "ACME CORP"));
    WriteChosenSetting(QMWinIniName(), "Maravel Prices", "PathCS", downloads);
    WriteChosenSetting(QMWinIniName(), "Maravel Prices", "MultiSelect", "1");
    WriteChosenSetting(QMWinIniName(), "Maravel Prices", "SoftwareUpdateReminder", "0");
    SetEvaluationDate("031726");
    frmMVPrices* w = Open();
    EXPECT_TRUE(w->mnuMultiSelect->isChecked());
    chooser.OpenFiles({downloads + "/CS031626.pri", downloads + "/CS031726.pri"});
    prompter.Answer(vb::vbOK);
    ASSERT_TRUE(hands::ClickMenu(w, "File|Open Price File..."));
    ASSERT_EQ(chooser.Records().size(), 1u);
    const desk::FileDialogRequest& request = chooser.Records()[0].file;
    EXPECT_EQ(request.title, "Open Charles Schwab - Institutional Price File");
    EXPECT_EQ(request.filter, "Charles Schwab - Institutional (CS*.pri;CS*.bap)|CS*.pri;CS*.bap|PRI Files "
                              "(*.pri)|*.pri|Posted Files (CS*.pr9)|CS*.pr9|Posted Files (*.pr9)|*.pr9|All Files "
                              "(*.*)|*.*");
    EXPECT_TRUE(request.multiSelect);
    // The first file replaced the price file, the second appended; each line has its file's date.
    EXPECT_EQ(PriceFile(), "\"ACME\", 41 ,260316, 6 ,\"ACME CORP\"\r\n"
                           "\"ACME\", 42.5 ,260317, 6 ,\"ACME CORP\"\r\n");
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(ReadQMWinIni("Maravel Prices", "MultiSelect"), "1");
    // Both files' lines are counted.
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_TRUE(prompter.Boxes()[0].prompt.startsWith("2 prices written to the price import file:"));
}

TEST_F(PriceWindow, AMissingFirstFileNeverMakesTheNextOneAppendToAnEarlierRun) {
    testsupport::ScopedPrompter prompter;
    Write(downloads + "/CS031726.pri", FixedLine("GLBX", "118.5", "      ", "GLOBEX INDEX FUND"));
    Write(FSpec[49], "\"OLD\", 1 ,010101, 6 ,\r\n");
    WriteChosenSetting(QMWinIniName(), "Maravel Prices", "PathCS", downloads);
    WriteChosenSetting(QMWinIniName(), "Maravel Prices", "MultiSelect", "1");
    WriteChosenSetting(QMWinIniName(), "Maravel Prices", "SoftwareUpdateReminder", "0");
    SetEvaluationDate("031726");
    frmMVPrices* w = Open();
    w->lblFileName[0]->setText(downloads + "; CS031626.pri; CS031726.pri");
    prompter.Answer(vb::vbNo); // no browsing for the missing file
    prompter.Answer(vb::vbOK);
    ASSERT_TRUE(hands::ClickButton(w, "cmdMVPrices_4"));
    ASSERT_EQ(prompter.Boxes().size(), 2u);
    EXPECT_TRUE(prompter.Boxes()[1].prompt.startsWith("1 price written to the price import file:"));
    EXPECT_EQ(prompter.Boxes()[0].prompt, "Did not find Broker price file: \r\n" + downloads +
                                              "/CS031626.pri\r\n\r\nBrowse to find file?");
    EXPECT_EQ(PriceFile(), "\"GLBX\", 118.5 ,260317, 6 ,\"GLOBEX INDEX FUND\"\r\n");
    EXPECT_EQ(ended, 1);
}

TEST_F(PriceWindow, ACancelledDatePromptKeepsTheWindowAndTheStoredDate) {
    testsupport::ScopedPrompter prompter;
    desk::ScriptedChooser chooser;
    chooser.Install();
    Write(downloads + "/prices.pri", FixedLine("ACME", "42.17", "      ", "ACME CORP"));
    WriteChosenSetting(QMWinIniName(), "Maravel Prices", "SoftwareUpdateReminder", "0");
    frmMVPrices* w = Open();
    w->lblFileName[0]->setText(downloads + "/prices.pri");
    // The date box of the prompt: Cancel.
    QTimer cancel;
    cancel.setInterval(1);
    int prompts = 0;
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* box = dynamic_cast<frmEditBox*>(top); box && box->isVisible()) {
                ++prompts;
                hands::ClickButton(box, "cmdEditBox_2");
            }
    });
    cancel.start();
    ASSERT_TRUE(hands::ClickMenu(w, "File|Load Prices"));
    cancel.stop();
    EXPECT_EQ(prompts, 1);
    // The file shown is the one loaded: no open dialog first.
    EXPECT_TRUE(chooser.Records().empty());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(PriceFile(), "(none)");
    EXPECT_EQ(GetEvaluationDate(), "");
    EXPECT_TRUE(prompter.Boxes().empty());
}

TEST_F(PriceWindow, ANonemptyFileThatGivesNoPriceLeavesTheWindowOpenWithTheError) {
    testsupport::ScopedPrompter prompter;
    // An OFX file without positions or a security list gives no price.
    Write(downloads + "/fx031726.ofx", "OFXHEADER:100\r\n<OFX>\r\n</OFX>\r\n");
    WriteChosenSetting(QMWinIniName(), "Maravel Prices", "Broker", "OFX");
    WriteChosenSetting(QMWinIniName(), "Maravel Prices", "PathOFX", downloads);
    WriteChosenSetting(QMWinIniName(), "Maravel Prices", "SoftwareUpdateReminder", "0");
    SetEvaluationDate("031726");
    frmMVPrices* w = Open();
    prompter.Answer(vb::vbOK);
    ASSERT_TRUE(hands::ClickButton(w, "cmdMVPrices_4"));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(hands::LabelShows(w->sbrPanel1), "Errors in updating price file");
    // The user is told that nothing was written, not left to guess from the status bar.
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_TRUE(prompter.Boxes()[0].prompt.startsWith("No prices were written from file:"));
}

TEST_F(PriceWindow, ClosingWithoutLoadSavesTheSettingsAndEndsTheProgram) {
    testsupport::ScopedPrompter prompter;
    WriteChosenSetting(QMWinIniName(), "Maravel Prices", "SoftwareUpdateReminder", "0");
    WriteChosenSetting(QMWinIniName(), "Maravel Prices", "StatusBar", "0");
    frmMVPrices* w = Open();
    EXPECT_FALSE(w->sbrStatusBar->isVisible());
    ASSERT_TRUE(hands::ClickMenu(w, "File|Allow Open for Multiple Files"));
    ASSERT_TRUE(hands::ClickMenu(w, "File|Close"));
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(ReadQMWinIni("Maravel Prices", "MultiSelect"), "1");
    EXPECT_EQ(ReadQMWinIni("Maravel Prices", "StatusBar"), "0");
    // The default firm shown for a key the file lacks, left as shown, is not written.
    EXPECT_EQ(ini::ReadProfileValue("Maravel Prices", "Broker", IniFilePath(QMWinIniName())), std::nullopt);
    // The transaction program's section is not touched.
    EXPECT_EQ(ReadQMWinIni("Maravel", "SoftwareUpdateReminder"), "");
    // A second close does not end the program twice.
    w->close();
    EXPECT_EQ(ended, 1);
}

TEST_F(PriceWindow, TheReminderItemIsSavedAtOnceAndSoftwareUpdateKeepsTheWindow) {
    testsupport::ScopedPrompter prompter;
    frmMVPrices* w = Open();
    ASSERT_TRUE(w->mnuSoftwareUpdateReminder->isChecked());
    ASSERT_TRUE(hands::ClickMenu(w, "Options|Software Update Reminder"));
    EXPECT_EQ(ReadQMWinIni("Maravel Prices", "SoftwareUpdateReminder"), "0");
    ASSERT_TRUE(hands::ClickMenu(w, "Options|Software Update Reminder"));
    EXPECT_EQ(ReadQMWinIni("Maravel Prices", "SoftwareUpdateReminder"), "1");
    EXPECT_EQ(ReadQMWinIni("Maravel", "SoftwareUpdateReminder"), "");
    ASSERT_TRUE(hands::ClickMenu(w, "Help|Software Update..."));
    EXPECT_EQ(updates, 1);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(ended, 0);
}

TEST_F(PriceWindow, AFileChosenForABlankDateIsLoadedOnce) {
    testsupport::ScopedPrompter prompter;
    desk::ScriptedChooser chooser;
    chooser.Install();
    WriteChosenSetting(QMWinIniName(), "Maravel Prices", "SoftwareUpdateReminder", "0");
    WriteChosenSetting(QMWinIniName(), "Maravel Prices", "PathCS", downloads);
    frmMVPrices* w = Open();
    chooser.OpenFile(downloads + "/CS031926.pri"); // gone by the time it is loaded
    prompter.Answer(vb::vbNo);
    ASSERT_TRUE(hands::ClickMenu(w, "File|Load Prices"));
    EXPECT_EQ(chooser.Records().size(), 1u);
    EXPECT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(w->txtMVPrices[0]->text(), "Mar 19 26");
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(ended, 0);
}

// The end of the price-mode load: a stored valuation date is shown with the file named for it,
// the reminder runs only when its item is checked, and the date's spin button starts from
// where the load left it, so its first click moves the date by one day.
TEST_F(PriceWindow, TheLoadEndsWithTheStoredDateItsFileAndTheSpinBaseline) {
    testsupport::ScopedPrompter prompter;
    WriteChosenSetting(QMWinIniName(), "Maravel Prices", "PathCS", downloads);
    WriteChosenSetting(QMWinIniName(), "Maravel Prices", "SoftwareUpdateReminder", "0");
    SetEvaluationDate("031226");
    frmMVPrices* w = Open();
    EXPECT_FALSE(w->mnuSoftwareUpdateReminder->isChecked());
    EXPECT_EQ(reminders, 0) << "no reminder while its item is unchecked";
    EXPECT_EQ(w->txtMVPrices[0]->text(), "Mar 12 26");
    EXPECT_EQ(hands::LabelShows(w->lblFileName[0]), downloads + "/CS031226.pri");
    EXPECT_EQ(hands::Shown(w->cmdMVPrices[1]->text()), "Yesterday (Mar 17 26)");
    // The spin button's upper arrow: the next day, and its file.
    QScrollBar* spin = w->vsbDate[0];
    QTest::mouseClick(spin, Qt::LeftButton, {}, QPoint(spin->width() / 2, 2));
    EXPECT_EQ(w->txtMVPrices[0]->text(), "Mar 13 26");
    EXPECT_EQ(hands::LabelShows(w->lblFileName[0]), downloads + "/CS031326.pri");
    QTest::mouseClick(spin, Qt::LeftButton, {}, QPoint(spin->width() / 2, spin->height() - 3));
    EXPECT_EQ(w->txtMVPrices[0]->text(), "Mar 12 26");
    EXPECT_TRUE(prompter.Boxes().empty());
}

TEST_F(PriceWindow, LoadWritesGroupedPricesWholeAndListsAPriceWithAnyOtherComma) {
    testsupport::ScopedPrompter prompter;
    Write(downloads + "/CS031726.pri", FixedLine("ACME", "1,234.50", "031726", "ACME CORP") +
                                           FixedLine("GLBX", "2,000", "031726", "GLOBEX INDEX FUND") +
                                           FixedLine("BAD", "1,2", "031726", "BAD CO"));
    WriteChosenSetting(QMWinIniName(), "Maravel Prices", "PathCS", downloads);
    WriteChosenSetting(QMWinIniName(), "Maravel Prices", "SoftwareUpdateReminder", "0");
    SetEvaluationDate("031726");
    frmMVPrices* w = Open();
    QStringList listed;
    dialogtest::Driver<frmListbox> list;
    list.Then([&](frmListbox* l) {
        for (int i = 0; i < l->lstListBox->count(); ++i)
            listed << l->lstListBox->item(i)->text();
        ASSERT_TRUE(hands::ClickButton(l, "cmdListBox_1"));
    });
    prompter.Answer(vb::vbOK);
    ASSERT_TRUE(hands::ClickButton(w, "cmdMVPrices_4"));
    EXPECT_EQ(PriceFile(), "\"ACME\", 1234.5 ,260317, 6 ,\"ACME CORP\"\r\n"
                           "\"GLBX\", 2000 ,260317, 6 ,\"GLOBEX INDEX FUND\"\r\n");
    EXPECT_EQ(listed, QStringList({"BAD - Invalid Price EQBAD            1,2 031726 BAD CO"}));
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_TRUE(prompter.Boxes()[0].prompt.startsWith("2 prices written to the price import file:"));
}

// The window's room beyond its controls goes to the file lines: no empty band between them and
// the status bar, at the window's first size and taller.
TEST_F(PriceWindow, NoEmptyBandAboveTheStatusBar) {
    testsupport::ScopedPrompter prompter;
    WriteChosenSetting(QMWinIniName(), "Maravel Prices", "SoftwareUpdateReminder", "0");
    frmMVPrices* w = Open();
    for (int extra : {0, 200}) {
        SCOPED_TRACE(extra);
        w->resize(w->width(), w->height() + extra);
        hands::Settle();
        ASSERT_TRUE(w->sbrStatusBar->isVisible());
        const int fileBottom = w->fraFile->mapTo(w, QPoint(0, w->fraFile->height())).y();
        EXPECT_LE(w->sbrStatusBar->y() - fileBottom, 8);
        EXPECT_GE(w->sbrStatusBar->y() - fileBottom, 0);
    }
}

// The price program keeps no brokerage account and has no Signon: Browse... stands beside the
// date's label, with no empty band left of it where they stood in the transaction program.
TEST_F(PriceWindow, BrowseStandsBesideTheDateWithNoEmptyBandLeftOfIt) {
    testsupport::ScopedPrompter prompter;
    WriteChosenSetting(QMWinIniName(), "Maravel Prices", "SoftwareUpdateReminder", "0");
    frmMVPrices* w = Open();
    hands::Settle();
    QWidget* browse = w->cmdMVPrices[2];
    ASSERT_TRUE(browse->isVisible());
    EXPECT_FALSE(w->lblBrokerageActNum->isVisible());
    EXPECT_FALSE(w->cmdMVPrices[3]->isVisible());
    const QRect button(browse->mapTo(w, QPoint(0, 0)), browse->size());
    const QRect label(w->lblMVPrices[0]->mapTo(w, QPoint(0, 0)), w->lblMVPrices[0]->size());
    EXPECT_LT(label.right(), button.left());
    EXPECT_TRUE(label.top() <= button.bottom() && button.top() <= label.bottom())
        << "the label at " << label.top() << "-" << label.bottom() << ", Browse... at " << button.top() << "-"
        << button.bottom();
    // Nothing stands above Browse... in the frame but its caption.
    const QRect frame(w->fraDate->mapTo(w, QPoint(0, 0)), w->fraDate->size());
    EXPECT_LE(button.top() - frame.top(), 3 * browse->height());
}

// The price program's one file line is one line of text with the status bar right under it at
// the window's first size (it takes the hidden second line's room only by wrapping onto it); a
// stored folder long enough to wrap is shown whole.
TEST_F(PriceWindow, TheFileLineFitsItsTextWithNoEmptyBandUnderIt) {
    const QString deep = dir.filePath("Prices kept for the family trust/downloads from the brokerage of the "
                                      "current year/the month of March");
    const struct {
        const char* what;
        QString folder;
        int lines;
    } cases[] = {
        {"a short folder", downloads, 1},
        {"a long folder", deep, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::ScopedPrompter prompter;
        // Each case opens the window at its first size: no place stored by the case before.
        delete window;
        window = nullptr;
        QFile::remove(dir.filePath("QMWIN.INI"));
        ResetShownSettings(); // a new run: nothing shown yet of the file removed
        WriteChosenSetting(QMWinIniName(), "Maravel Prices", "SoftwareUpdateReminder", "0");
        WriteChosenSetting(QMWinIniName(), "Maravel Prices", "PathCS", c.folder);
        SetEvaluationDate("031726");
        frmMVPrices* w = Open();
        hands::Settle();
        EXPECT_EQ(hands::LabelShows(w->lblFileName[0]), c.folder + "/CS031726.pri");
        filelines::ExpectFitted(w, c.lines);
    }
}
