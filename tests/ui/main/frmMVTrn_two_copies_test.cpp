// The main window's view settings with another copy of the program on the same program
// folder: the other copy is this test program run again (DISABLED_MainWindowOtherCopy.Steps)
// with its own main window, taking steps one line at a time. A window writes at its close only
// the view keys its user changed, compared with what that window showed.
#include "ui/main/frmMVTrn.h"

#include "engine/core/engine_hooks.h"
#include "engine/rows/engine_start.h"
#include "engine/rows/stmt_context.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "platform/files/shared_file.h"
#include "platform/ini/profile.h"
#include "shell/calendar.h"
#include "shell/globals.h"
#include "shell/ini_settings.h"
#include "support/hands.h"
#include "support/scripted.h"
#include "support/step_copy.h"
#include "ui/toolkit/FrmCustomizeToolbar.h"

#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

using namespace mv;

namespace {

// What a main window needs with no books: the engine's lists empty.
void PrepareEngine() {
    ResetProgramGlobals();
    ResetShownSettings();
    ResetCalendar();
    ResetTrnEngine();
    ClearTrnFileName();
    ReviewGrid().Reset();
    ExistingGrid().Reset();
    CurMonthNo = 3;
    EngineLoaders().actIdxReadAll = [](std::vector<qint32>& l) { l.assign(1, 0); };
    EngineLoaders().payIdxReadAll = [](std::vector<qint32>&) {};
    EngineLoaders().maxActNo = [] { return 50L; };
    InitTrnEngine(5, 3);
}

void ForgetEngine() {
    frmMVTrn::SetExitHandler(nullptr);
    ResetStmtContext();
    ResetTrnEngine();
    ReviewGrid().Reset();
    ExistingGrid().Reset();
    ResetShownSettings();
}

// The splitter dragged to `percent` of the grids' room.
void DragSplitter(frmMVTrn& w, int percent) {
    const int frame = w.fraGrd->height();
    int dropY = 0;
    while (dropY < frame && SplitPercentOfDrop(dropY * 15, frame * 15, w.picSplit->height() * 15) < percent)
        ++dropY;
    const QPoint grip = w.picSplit->rect().center();
    hands::Drag(w.picSplit, grip, grip + QPoint(0, dropY - w.picSplit->mapTo(w.fraGrd, grip).y()));
}

// One step of a user on a main window: "open", "click <menu path>", "split <percent>",
// "close"; "remove <key>" takes a key of the window's section out of the file as another
// program or a hand does, "set <key> <value>" writes it so.
void RunStep(std::unique_ptr<frmMVTrn>& w, const QString& step) {
    const QString word = step.section(' ', 0, 0), rest = step.section(' ', 1);
    if (word == "set") {
        ASSERT_TRUE(ini::WritePrivateProfileString("Maravel", rest.section(' ', 0, 0), rest.section(' ', 1),
                                                   IniFilePath(QMWinIniName())));
    } else if (word == "open") {
        w = std::make_unique<frmMVTrn>();
        w->resize(900, 700);
        hands::Show(w.get());
    } else if (word == "remove") {
        ASSERT_TRUE(
            ini::WritePrivateProfileString("Maravel", rest, std::nullopt, IniFilePath(QMWinIniName())));
    } else if (!w) {
        ADD_FAILURE() << "no main window open for " << step.toStdString();
    } else if (word == "click") {
        ASSERT_TRUE(hands::ClickMenu(w.get(), rest)) << rest.toStdString();
    } else if (word == "split") {
        DragSplitter(*w, rest.toInt());
        ASSERT_EQ(w->SplitPercent, rest.toInt());
    } else if (word == "close") {
        ASSERT_TRUE(hands::ClickMenu(w.get(), "File|Close"));
        w.reset();
    } else {
        ADD_FAILURE() << "unknown step " << step.toStdString();
    }
}

class MainWindowTwoCopies : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The other copy inherits this environment: the same program folder and settings file.
        qputenv("MARAVEL_PROGRAM_DIR", dir.path().toUtf8());
        qputenv("MARAVEL_WINDOWS_DIR", dir.path().toUtf8());
        PrepareEngine();
        frmMVTrn::SetExitHandler([] {});
    }
    void TearDown() override { ForgetEngine(); }
    QString Ini() const { return dir.filePath("QMWIN.INI"); }
    std::optional<QString> Stored(const QString& key) const {
        return ini::ReadProfileValue("Maravel", key, Ini());
    }

    QTemporaryDir dir;
};

} // namespace

// This window opens on the file as it is; the other copy's user (or a hand) then changes or
// removes view keys and its window closes; then this window closes, its user having changed
// nothing or one key. A key this window showed and its user left keeps what the other copy
// left, whether the file held it or this window showed a default for none, and whatever this
// program read of it since; a key both changed keeps the other copy's value and one box names
// it; only the keys this window's user changed are written. A menu check is the user's click:
// one this window's user changed goes over the other copy's value, with no box.
TEST_F(MainWindowTwoCopies, AnUntouchedViewKeyKeepsWhatTheOtherCopyLeft) {
    struct Case {
        const char* name;
        const char* stored; // the [Maravel] section's lines at the start
        std::vector<const char*> theirs;
        const char* mine; // this window's step before its close; nullptr: none
        bool readAgain;   // this program reads the keys again before the close
        std::vector<std::pair<const char*, const char*>> expected; // key, value (nullptr: none)
        bool box;
    };
    const Case cases[] = {
        {"first start: the other turns row numbers on, I change nothing",
         "",
         {"open", "click View|Row Numbers", "close"},
         nullptr,
         false,
         {{"ViewRowNo", "1"},
          {"StatusBar", nullptr},
          {"ViewMatch", nullptr},
          {"Edit", nullptr},
          {"Split", nullptr}},
         false},
        {"first start: the other turns row numbers on, I turn payee numbers on",
         "",
         {"open", "click View|Row Numbers", "close"},
         "click View|Payee#",
         false,
         {{"ViewRowNo", "1"}, {"ViewPayNo", "1"}, {"StatusBar", nullptr}, {"Split", nullptr}},
         false},
        {"the other hides the status bar, this program reads it again, I change nothing",
         "StatusBar=1\r\nViewRowNo=0\r\n",
         {"open", "click Options|Show Status Bar", "close"},
         nullptr,
         true,
         {{"StatusBar", "0"}, {"ViewRowNo", "0"}, {"ViewMatch", nullptr}},
         false},
        {"the status bar key is removed, this program reads it again, I change nothing",
         "StatusBar=0\r\nViewRowNo=1\r\n",
         {"remove StatusBar"},
         nullptr,
         true,
         {{"StatusBar", nullptr}, {"ViewRowNo", "1"}},
         false},
        {"both drag the splitter",
         "StatusBar=1\r\nSplit=50\r\n",
         {"open", "split 40", "close"},
         "split 60",
         false,
         {{"Split", "40"}, {"StatusBar", "1"}, {"ViewRowNo", nullptr}},
         true},
        {"the other stores the status bar as -1, I hide it",
         "StatusBar=1\r\n",
         {"set StatusBar -1"},
         "click Options|Show Status Bar",
         false,
         {{"StatusBar", "0"}, {"ViewRowNo", nullptr}},
         false},
        {"the other stores row numbers as -1, I turn them on",
         "",
         {"set ViewRowNo -1"},
         "click View|Row Numbers",
         false,
         {{"ViewRowNo", "1"}, {"StatusBar", nullptr}},
         false},
        {"the other stores the status bar as -1, I change nothing",
         "StatusBar=1\r\n",
         {"set StatusBar -1"},
         nullptr,
         false,
         {{"StatusBar", "-1"}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            QFile f(Ini());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("[Maravel]\r\n") + c.stored);
        }
        PrepareEngine();
        testsupport::ScopedPrompter prompter;
        std::unique_ptr<frmMVTrn> mine;
        RunStep(mine, "open");
        {
            testsupport::StepCopy other("DISABLED_MainWindowOtherCopy.Steps", {}, "main-other: ");
            ASSERT_TRUE(other.Started());
            for (const char* step : c.theirs) {
                const QString answer = other.Do(step);
                ASSERT_TRUE(answer.startsWith("ok")) << step << ": " << answer.toStdString();
            }
        }
        if (c.readAgain)
            for (const char* key : {"StatusBar", "ViewRowNo"})
                GetIniValue(QMWinIniName(), "Maravel", key);
        if (c.mine) RunStep(mine, c.mine);
        if (c.box) prompter.Answer(vb::vbOK);
        RunStep(mine, "close");
        for (const auto& [key, value] : c.expected)
            EXPECT_EQ(Stored(key).value_or("<none>"), value ? value : "<none>") << key;
        ASSERT_EQ(prompter.Boxes().size(), c.box ? 1u : 0u);
        if (c.box)
            EXPECT_TRUE(
                prompter.LastBox().prompt.contains("Split ([Maravel] of QMWIN.INI)\r\n    stored now: 40\r\n"
                                                   "    set here, not saved: 60"))
                << prompter.LastBox().prompt.toStdString();
    }
}

// Both this window and another copy's changed the split; the box that keeps the other's value
// names the writer of that key's change, since this window read it: not the newest writer of the
// whole file (a copy that changed another key after), not a copy whose write came before this
// window read the file. It shows the value kept and the one dropped.
TEST_F(MainWindowTwoCopies, TheKeptSettingsBoxNamesWhoChangedThatKeySinceTheWindowRead) {
    struct Copy {
        const char* login; // the other copy's account ("": this test's own)
        std::vector<const char*> steps;
    };
    struct Case {
        const char* name;
        std::vector<Copy> before; // copies that ran before this window opened
        std::vector<Copy> during; // copies that ran while it was open, in turn
        const char* hand;         // a key written meanwhile by another program ("": none)
        const char* said;
        const char* kept; // the split the file keeps
    };
    const Copy bobSplits{"bob", {"open", "split 40", "close"}};
    const Copy mineSplits{"", {"open", "split 40", "close"}};
    const Copy mineRowNumbers{"", {"open", "click View|Row Numbers", "close"}};
    const Case cases[] = {
        {"bob changed it, then my other window another key", {}, {bobSplits, mineRowNumbers}, "",
         "User bob saved these settings after this window showed them.", "40"},
        {"my other window changed it before this window read it, then another program", {mineSplits}, {},
         "set Split 45", "Another copy of the program saved these settings after this window showed them.", "45"},
        // Control: my other window's change, met.
        {"my other window changed it", {}, {mineSplits}, "",
         "Your other window saved these settings after this window showed them.", "40"},
    };
    const auto run = [](const Copy& copy) {
        testsupport::RunCopySteps("DISABLED_MainWindowOtherCopy.Steps", "main-other: ", copy.login, copy.steps);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(Ini() + ".lock");
        {
            QFile f(Ini());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("[Maravel]\r\nStatusBar=1\r\nSplit=50\r\n");
        }
        for (const Copy& copy : c.before)
            ASSERT_NO_FATAL_FAILURE(run(copy));
        PrepareEngine();
        testsupport::ScopedPrompter prompter;
        std::unique_ptr<frmMVTrn> mine;
        RunStep(mine, "open");
        for (const Copy& copy : c.during)
            ASSERT_NO_FATAL_FAILURE(run(copy));
        if (*c.hand) RunStep(mine, c.hand);
        RunStep(mine, "split 60");
        prompter.Answer(vb::vbOK);
        RunStep(mine, "close");
        EXPECT_EQ(Stored("Split").value_or("<none>"), c.kept);
        ASSERT_EQ(prompter.Boxes().size(), 1u);
        const QString box = prompter.LastBox().prompt;
        EXPECT_TRUE(box.startsWith(c.said)) << box.toStdString();
        EXPECT_TRUE(box.contains(QString("Split ([Maravel] of QMWIN.INI)\r\n    stored now: %1\r\n"
                                         "    set here, not saved: 60")
                                     .arg(c.kept)))
            << box.toStdString();
    }
}

// Another copy holds the settings file's lock past its wait when the main window closes: the
// Status Bar its user switched off and the toolbar customized are named in one box, with why;
// nothing of them is written half, and nothing is dropped in silence.
TEST_F(MainWindowTwoCopies, ALockHeldAtTheCloseIsToldInOneBox) {
    files::SharedFileLock::SetDefaultWait(0);
    {
        QFile f(Ini());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Maravel]\r\nStatusBar=1\r\n");
    }
    testsupport::ScopedPrompter prompter;
    std::unique_ptr<frmMVTrn> mine;
    RunStep(mine, "open");
    ASSERT_TRUE(mine->mnuShowStatusBar->isChecked());
    RunStep(mine, "click Options|Show Status Bar");
    bool customized = false;
    hands::WhenShown("FrmCustomizeToolbar", [&](QWidget* dialog) {
        auto* d = static_cast<FrmCustomizeToolbar*>(dialog);
        for (int i = 0; i < d->ListView1->count(); ++i)
            if (d->ListView1->item(i)->data(Qt::UserRole).toString() == "Web")
                hands::ClickCell(d->ListView1, i, 0);
        EXPECT_TRUE(hands::ClickButton(d, "Add ->"));
        customized = hands::ClickButton(d, "Close");
    });
    RunStep(mine, "click Options|Customize Tool Bar...");
    hands::Settle();
    ASSERT_TRUE(customized);
    {
        testsupport::StepCopy other("DISABLED_MainWindowOtherCopy.Steps", {}, "main-other: ");
        ASSERT_TRUE(other.Started());
        ASSERT_TRUE(other.Do("hold").startsWith("ok"));
        prompter.Answer(vb::vbOK);
        RunStep(mine, "close");
    }
    files::SharedFileLock::SetDefaultWait(files::SharedFileLock::kDefaultWaitMs);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    const QString told = prompter.LastBox().prompt;
    for (const char* key : {"StatusBar (", "TBPreference ("})
        EXPECT_TRUE(told.contains(key)) << key << " in: " << told.toStdString();
    EXPECT_TRUE(told.contains("is being written by your other window (process ")) << told.toStdString();
    EXPECT_EQ(Stored("StatusBar").value_or("<none>"), "1");
    EXPECT_FALSE(Stored("TBPreference"));
}

// The other copy for the tests above: this test program again on the same program folder (its
// environment), its steps one a line (see RunStep; "hold" takes the settings file's lock and
// keeps it, "release" lets it go), each answered "main-other: ok ..." or "main-other: failed ...".
TEST(DISABLED_MainWindowOtherCopy, Steps) {
    PrepareEngine();
    frmMVTrn::SetExitHandler([] {});
    testsupport::ScopedPrompter prompter;
    std::unique_ptr<frmMVTrn> w;
    std::unique_ptr<files::SharedFileLock> held;
    testsupport::AnswerSteps("main-other: ", [&](const QString& step) {
        if (step == "hold") {
            held = std::make_unique<files::SharedFileLock>(IniFilePath(QMWinIniName()));
            return QString(held->locked() ? "ok " : "failed ") + step;
        }
        if (step == "release") {
            held.reset();
            return QStringLiteral("ok release");
        }
        const int before =
            ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
        RunStep(w, step);
        const bool failed =
            ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count() > before;
        return QString(failed ? "failed " : "ok ") + step;
    });
    w.reset();
    ForgetEngine();
}
