// The price program's window beside another copy of the program on the same settings file (a
// process of its own, taking its steps from its standard input): the folder a user picks is that
// firm's only and is written as picked, the firm is the user's choice, and a lock the other copy
// holds at the close is told in one box.
#include "ui/main/frmMVPrices.h"

#include "download/broker_directory.h"
#include "platform/desktop/chooser.h"
#include "platform/files/shared_file.h"
#include "platform/ini/profile.h"
#include "platform/vb/vb_clock.h"
#include "shell/globals.h"
#include "shell/ini_settings.h"
#include "support/hands.h"
#include "support/scripted.h"
#include "support/step_copy.h"
#include "support/walk_seeds.h"
#include "ui/toolkit/dialog_driver.h"
#include "ui/toolkit/frmEditBox.h"
#include "ui/toolkit/frmListbox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>

using namespace mv;

namespace {

// The other copy: the file window tests' (DISABLED_FileWindowOtherCopy.Steps).
class OtherCopy : public testsupport::StepCopy {
public:
    OtherCopy() : StepCopy("DISABLED_FileWindowOtherCopy.Steps", {}, "file-copy: ") {}
    void Does(const QString& step) {
        const QString answer = Do(step);
        ASSERT_TRUE(answer.startsWith("ok")) << step.toStdString() << ": " << answer.toStdString();
    }
};

class PriceWindowCopies : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("MARAVEL_PROGRAM_DIR", dir.path().toUtf8());
        qputenv("MARAVEL_WINDOWS_DIR", dir.path().toUtf8());
        ASSERT_TRUE(LoadBrokerDirectory(QStringLiteral(MARAVEL_SOURCE_DIR "/src/download/brokers.ini")));
        EntityName.clear();
        ResetShownSettings();
        cs = dir.filePath("cs");
        picked = dir.filePath("picked");
        QDir().mkpath(cs);
        QDir().mkpath(picked);
        QFile f(picked + "/quotes.pri");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("EQACME        42.17        ACME CORP\r\n");
        WriteChosenSetting(QMWinIniName(), "Maravel Prices", "SoftwareUpdateReminder", "0");
        WriteChosenSetting(QMWinIniName(), "Maravel Prices", "Broker", "CS");
        WriteChosenSetting(QMWinIniName(), "Maravel Prices", "PathCS", cs);
        WriteChosenSetting(QMWinIniName(), "Maravel Prices", "PathSB", dir.filePath("sb"));
        frmMVPrices::Services().endProgram = [this] { ++ended; };
        chooser.Install();
    }
    void TearDown() override {
        delete window;
        frmMVPrices::Services() = frmMVPrices::ServicesSet();
        files::SharedFileLock::SetDefaultWait(files::SharedFileLock::kDefaultWaitMs);
    }
    frmMVPrices* Open() {
        window = new frmMVPrices(nullptr, kPriceProgramCode);
        hands::Show(window);
        return window;
    }
    static void ChangeFirmTo(frmMVPrices* w, const QString& name) {
        dialogtest::Driver<frmListbox> list;
        list.Then([name](frmListbox* l) {
            const auto found = l->lstListBox->findItems(name, Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1) << name.toStdString();
            hands::ClickCell(l->lstListBox, l->lstListBox->row(found[0]), 0);
            hands::Press(l, Qt::Key_Return);
        });
        ASSERT_TRUE(hands::ClickButton(w, "Change Broker..."));
        ASSERT_EQ(list.Shown(), 1);
        EXPECT_EQ(hands::LabelShows(w->lblBroker), name);
    }
    // File > Open Price File..., a file picked in the folder `picked` whose name carries no date:
    // the valuation date it asks for is cancelled, so the window stays open with the file shown.
    void PickFile(frmMVPrices* w) {
        chooser.OpenFile(picked + "/quotes.pri");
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
        ASSERT_TRUE(hands::ClickMenu(w, "File|Open Price File..."));
        cancel.stop();
        EXPECT_EQ(prompts, 1);
        ASSERT_TRUE(w->isVisible());
        EXPECT_EQ(hands::LabelShows(w->lblFileName[0]), picked + "/quotes.pri");
    }
    std::optional<QString> Stored(const QString& key) const {
        const std::optional<QString> v =
            ini::ReadProfileValue("Maravel Prices", key, IniFilePath(QMWinIniName()));
        if (!v) return std::nullopt;
        QString text = v->trimmed();
        if (text.size() > 1 && text.endsWith('/')) text.chop(1);
        return text;
    }

    QTemporaryDir dir;
    QString cs, picked;
    desk::ScriptedChooser chooser;
    frmMVPrices* window = nullptr;
    int ended = 0;
    vb::FakeClock clock{QDateTime(QDate(2026, 3, 18), QTime(9, 0))};
};

} // namespace

// The user picks a price file for Charles Schwab (the window stays open), then changes the firm;
// meanwhile the other copy's user picks folders of their own. The close writes the picked folder
// for Charles Schwab only, as picked, whatever the other copy stored since this window read it
// (its folder for the firm shown at the close stays), with no box. The same folder stored by the
// other copy as a pick stores it (with its separator at the end) is no other folder either.
TEST_F(PriceWindowCopies, APickedFolderIsWrittenForItsFirmOnlyWhateverAnotherCopyStoredSince) {
    struct Case {
        const char* name;
        const char* otherStep; // the other copy's pick while the window is open
        bool changeFirm;
        const char* csStored;
        const char* sbStored;
    };
    const Case cases[] = {
        {"another copy picks for the firm changed to", "qmwin Maravel-Prices PathSB /other/sb", true, "picked",
         "/other/sb"},
        {"another copy picks for the firm picked for", "qmwin Maravel-Prices PathCS /other/cs", false, "picked",
         "sb"},
        {"another copy picks the folder the window showed", "qmwin-text Maravel-Prices PathCS <cs>/", false, "picked",
         "sb"},
        {"nobody else picks", nullptr, true, "picked", "sb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        testsupport::ScopedPrompter prompter;
        frmMVPrices* w = Open();
        ASSERT_EQ(w->SelectedBrokerId(), "CS");
        ASSERT_NO_FATAL_FAILURE(PickFile(w));
        if (c.changeFirm) ASSERT_NO_FATAL_FAILURE(ChangeFirmTo(w, "Smith Barney - Institutional"));
        if (c.otherStep) {
            OtherCopy other;
            ASSERT_NO_FATAL_FAILURE(other.Does(QString(c.otherStep).replace("<cs>", cs)));
        }
        ASSERT_TRUE(hands::ClickMenu(w, "File|Close"));
        EXPECT_EQ(ended, 1);
        const auto folder = [&](const char* stored) {
            return stored[0] == '/' ? QString(stored) : dir.filePath(stored);
        };
        EXPECT_EQ(Stored("PathCS").value_or("<none>"), folder(c.csStored));
        EXPECT_EQ(Stored("PathSB").value_or("<none>"), folder(c.sbStored));
        EXPECT_TRUE(prompter.Boxes().empty()) << prompter.LastBox().prompt.toStdString();
        delete window;
        window = nullptr;
        ended = 0;
    }
}

// The firm is the user's choice, as in the main program's window: one changed here is written over
// the firm another copy stored since, with no box; one left as shown leaves the other's. A lock
// the other copy holds past the wait at the close loses neither the firm nor the folder picked in
// silence: one box names both, once each.
TEST_F(PriceWindowCopies, TheFirmIsTheUsersChoiceAndALockHeldAtTheCloseIsToldInOneBox) {
    struct Case {
        const char* name;
        bool changeFirm;
        bool pick;
        bool hold;
        const char* brokerStored;
    };
    const Case cases[] = {
        {"changed here, another copy's since", true, false, false, "SB"},
        {"left as shown, another copy's since", false, false, false, "BAA"},
        {"changed here and a folder picked, the lock held", true, true, true, "BAA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        files::SharedFileLock::SetDefaultWait(0);
        testsupport::ScopedPrompter prompter;
        frmMVPrices* w = Open();
        OtherCopy other;
        ASSERT_NO_FATAL_FAILURE(other.Does("qmwin Maravel-Prices Broker BAA"));
        if (c.pick) ASSERT_NO_FATAL_FAILURE(PickFile(w));
        if (c.changeFirm) ASSERT_NO_FATAL_FAILURE(ChangeFirmTo(w, "Smith Barney - Institutional"));
        if (c.hold) {
            ASSERT_NO_FATAL_FAILURE(other.Does("hold QMWIN.INI"));
            prompter.Answer(vb::vbOK);
        }
        ASSERT_TRUE(hands::ClickMenu(w, "File|Close"));
        EXPECT_EQ(ended, 1);
        EXPECT_EQ(Stored("Broker").value_or("<none>"), c.brokerStored);
        if (!c.hold) {
            EXPECT_TRUE(prompter.Boxes().empty()) << prompter.LastBox().prompt.toStdString();
        } else {
            ASSERT_EQ(prompter.Boxes().size(), 1u) << prompter.LastBox().prompt.toStdString();
            const QString told = prompter.LastBox().prompt;
            for (const QString& part : {QString("Broker ([Maravel Prices] of QMWIN.INI)\r\n    value: SB"),
                                        "PathCS ([Maravel Prices] of QMWIN.INI)\r\n    value: " + picked})
                EXPECT_EQ(told.count(part), 1) << part.toStdString() << " in: " << told.toStdString();
            EXPECT_TRUE(told.contains("Not kept after the program ends")) << told.toStdString();
            EXPECT_EQ(Stored("PathCS").value_or("<none>"), cs);
            ASSERT_NO_FATAL_FAILURE(other.Does("release"));
        }
        delete window;
        window = nullptr;
        ended = 0;
    }
}

// Two copies on one settings file take random steps: this copy opens the price window, picks a
// file (its folder a choice for the firm shown), changes the firm between two firms, and closes;
// the other copy's user picks folders for either firm and changes the firm, at any time. The
// walk's model knows from the rules what each close leaves: a firm changed here is written over
// the other's, one left as shown leaves the file's; a folder picked is written for the firm it was
// picked for only, as picked, whatever the other copy stored since; no other folder is written,
// and no box comes. After every step each key is as the model says. MARAVEL_WALK_SEED=n walks
// with that seed; its own three seeds fail both on a picked folder refused for the other's stored
// since and on the shown firm's folder written for a pick of another firm.
TEST_F(PriceWindowCopies, AWalkOfTwoCopiesWritesEachFirmsFolderOnlyAsItsUserChose) {
    const QStringList firms = {"CS", "SB"};
    const std::map<QString, QString> names = {{"CS", "Charles Schwab - Institutional"},
                                              {"SB", "Smith Barney - Institutional"}};
    QStringList others;
    for (const char* o : {"o1", "o2", "o3"}) {
        others << dir.filePath(o);
        QDir().mkpath(others.back());
    }
    OtherCopy other;
    for (const quint32 seed : testsupport::WalkSeeds({7u, 22u, 38u})) {
        SCOPED_TRACE(seed);
        SetUp();
        QRandomGenerator random(seed);
        const auto pick = [&](int n) { return int(random.bounded(n)); };
        testsupport::ScopedPrompter prompter;
        // The file as the model has it.
        std::map<QString, std::optional<QString>> stored = {
            {"Broker", QString("CS")}, {"PathCS", cs}, {"PathSB", dir.filePath("sb")}};
        // The open window: the firm it showed at its load, the firm shown, and its picks by firm.
        bool open = false;
        QString loadFirm, firm;
        std::map<QString, QString> picks;
        frmMVPrices* w = nullptr;
        const auto close = [&] {
            if (firm != loadFirm) stored["Broker"] = firm;
            for (const auto& [f, folder] : picks)
                stored["Path" + f] = folder;
            ASSERT_TRUE(hands::ClickMenu(w, "File|Close"));
            delete window;
            window = w = nullptr;
            open = false;
        };
        for (int step = 0; step < 40; ++step) {
            QString what = QString("seed %1 step %2: ").arg(seed).arg(step);
            // Open, the other copy stores a folder more often than anything else, then a change of
            // the firm, so that the picks and changes meet the other's folders.
            const int roll = open ? pick(8) : pick(3);
            const int action = !open ? roll : roll == 7 ? 0 : roll == 5 ? 4 : roll == 2 ? 1 : roll == 1 ? 0 : roll;
            if (action == 0 || action == 1) {
                // The other copy's user: a folder for either firm, or the firm.
                const QString folderKey = "Path" + firms[pick(2)];
                const QString key = action == 0 ? folderKey : QString("Broker");
                const QString value = action == 0 ? others[pick(3)] : firms[pick(2)];
                what += "the other copy stores " + key + "=" + value;
                // The same value again writes nothing (the other copy answers so).
                if (stored[key] != std::optional<QString>(value))
                    ASSERT_NO_FATAL_FAILURE(other.Does("qmwin Maravel-Prices " + key + " " + value));
                stored[key] = value;
            } else if (!open) {
                what += "open";
                w = Open();
                loadFirm = firm = stored["Broker"].value_or("CS");
                picks.clear();
                open = true;
            } else if (action == 3) {
                what += "pick a file for " + firm;
                ASSERT_NO_FATAL_FAILURE(PickFile(w));
                picks[firm] = picked + "/";
            } else if (action == 4) {
                const QString to = firms[pick(2)];
                what += "change the firm to " + to;
                ASSERT_NO_FATAL_FAILURE(ChangeFirmTo(w, names.at(to)));
                firm = to;
            } else {
                what += "close";
                ASSERT_NO_FATAL_FAILURE(close());
            }
            const std::string trace = what.toStdString();
            ASSERT_EQ(prompter.PendingAnswers(), 0u) << trace << ": a box did not come";
            for (const auto& [key, value] : stored)
                ASSERT_EQ(ini::ReadProfileValue("Maravel Prices", key, IniFilePath(QMWinIniName()))
                              .value_or("<none>")
                              .trimmed(),
                          value.value_or("<none>"))
                    << trace << ": " << key.toStdString();
            if (open) ASSERT_EQ(w->SelectedBrokerId(), firm) << trace;
        }
        if (open) ASSERT_NO_FATAL_FAILURE(close());
        EXPECT_EQ(prompter.PendingAnswers(), 0u) << "seed " << seed << ": the last close's box did not come";
    }
}
