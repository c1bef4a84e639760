// The file window as real members of one household meet it: the books, settings and statements in
// a folder the household's group shares, set up by one member (alice) whose own downloads folder
// is closed to the others. Each step runs as one of them in a process of its own. Needs root to
// make the users (support/household_users.h).
#include "ui/main/frmMVPrices.h"

#include "data/core/data_files.h"
#include "download/broker_directory.h"
#include "engine/rows/stmt_context.h"
#include "engine/rows/trn_engine.h"
#include "platform/desktop/chooser.h"
#include "platform/msgbox/msgbox.h"
#include "shell/folders.h"
#include "shell/globals.h"
#include "shell/ini_settings.h"
#include "support/hands.h"
#include "support/household_users.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <string>

using namespace mv;

namespace {

// Answers as a member does who wants the statement: Ignore to a file fault, No to a question,
// OK to the rest; every box is kept.
class MemberPrompter : public vb::Prompter {
public:
    MemberPrompter() { previous_ = vb::SetPrompter(this); }
    ~MemberPrompter() override { vb::SetPrompter(previous_); }
    int ShowMessage(const vb::MessageBoxRequest& box) override {
        prompts << QString(box.prompt).replace("\r\n", " / ");
        const int buttons = box.style & 7;
        if (buttons == vb::vbAbortRetryIgnore) return vb::vbIgnore;
        if (buttons == vb::vbYesNoCancel || buttons == vb::vbYesNo) return vb::vbNo;
        return vb::vbOK;
    }
    std::optional<QString> ShowInput(const vb::InputBoxRequest&) override { return std::nullopt; }
    QStringList prompts;

private:
    vb::Prompter* previous_ = nullptr;
};

} // namespace

// One step of a member, in the member's own process: "first-start" opens the file window on the
// household's books as the engine does and clicks Load, and prints the boxes, the window's folder,
// the statement handed to the engine and the file line the window showed; "first-browse" clicks
// Browse... first (cancelled) and prints where its dialog started too. "pick|<file>" picks the file with
// Browse... and loads it; it prints the boxes of the window's close, then waits for a line on its input and
// ends the program's run as its main window's close does, and prints that end's boxes.
TEST(HouseholdMember, Step) {
    const QString step = qEnvironmentVariable(testsupport::kHouseholdStepVariable);
    if (step.isEmpty()) GTEST_SKIP() << "runs as a member of the household only";
    ASSERT_TRUE(LoadBrokerDirectory(QStringLiteral(MARAVEL_SOURCE_DIR "/src/download/brokers.ini")));
    if (step == "price-first-start") {
        // The price program: no entity, its window modeless; Load converts the file the window
        // shows into the price import file of the program folder.
        MemberPrompter prompter;
        FSpec[49] = QDir(ProgramDir()).filePath("APR2.PRN");
        int ended = 0;
        frmMVPrices::Services().endProgram = [&] { ++ended; };
        auto* w = new frmMVPrices(nullptr, kPriceProgramCode);
        hands::Show(w);
        const QString folder = w->FirmFolder;
        const QString line = w->lblFileName[0]->text();
        hands::ClickButton(w, "cmdMVPrices_4");
        const int endedByLoad = ended;
        if (w->isVisible()) w->close();
        delete w;
        std::printf("STEP-RESULT:boxes=%d|folder=%s|file=%s|ended=%d|%s\n", int(prompter.prompts.size()),
                    qPrintable(folder), qPrintable(line), endedByLoad, qPrintable(prompter.prompts.join(" || ")));
        std::fflush(stdout);
        return;
    }
    EntityName = "Test Books";
    OptionsFileName = "Test Books.mvo";
    SetBrokerAcctNo("ACCT-2040");
    MemberPrompter prompter;
    if (step.startsWith("pick|")) {
        desk::ScriptedChooser chooser;
        chooser.Install();
        chooser.OpenFile(step.section('|', 1));
        QTimer poll;
        poll.setInterval(0);
        bool done = false;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            frmMVPrices* w = frmMVPrices::Current();
            if (done || !w || QApplication::activeModalWidget() != w) return;
            done = true;
            QApplication::setActiveWindow(w);
            hands::ClickButton(w, "Browse...");
            hands::ClickButton(w, "cmdMVPrices_4");
            if (frmMVPrices::Current() && frmMVPrices::Current()->isVisible())
                frmMVPrices::Current()->reject();
        });
        poll.start();
        ShowFileWindow();
        std::printf("STEP-RESULT:closed boxes=%d|file=%s|%s\n", int(prompter.prompts.size()),
                    qPrintable(GetTrnFileName()), qPrintable(prompter.prompts.join(" || ")));
        std::fflush(stdout);
        std::string line;
        std::getline(std::cin, line);
        prompter.prompts.clear();
        StorePendingChoices();
        std::printf("STEP-RESULT:ended boxes=%d|%s\n", int(prompter.prompts.size()),
                    qPrintable(prompter.prompts.join(" || ")));
        std::fflush(stdout);
        return;
    }
    QString folder, dialog, label;
    // "first-browse": Browse... first (cancelled), to see where its dialog starts.
    desk::ScriptedChooser chooser;
    chooser.Install();
    if (step == "first-browse") chooser.OpenFile(std::nullopt);
    QTimer poll;
    poll.setInterval(0);
    bool done = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        frmMVPrices* w = frmMVPrices::Current();
        if (done || !w || QApplication::activeModalWidget() != w) return;
        done = true;
        QApplication::setActiveWindow(w);
        folder = w->FirmFolder;
        label = w->lblFileName[0]->text();
        if (step == "first-browse") {
            hands::ClickButton(w, "Browse...");
            if (!chooser.Records().empty()) dialog = chooser.Records().front().file.initialDir;
        }
        hands::ClickButton(w, "cmdMVPrices_4");
        if (frmMVPrices::Current() && frmMVPrices::Current()->isVisible()) frmMVPrices::Current()->reject();
    });
    poll.start();
    ShowFileWindow();
    std::printf("STEP-RESULT:boxes=%d|folder=%s|file=%s|label=%s|dialog=%s|%s\n",
                int(prompter.prompts.size()), qPrintable(folder), qPrintable(GetTrnFileName()),
                qPrintable(label), qPrintable(dialog), qPrintable(prompter.prompts.join(" || ")));
    std::fflush(stdout);
}

namespace {

class HouseholdFileWindow : public testsupport::HouseholdUsers {
protected:
    // The household's folder as alice left it: her firm and date for the account, and her own
    // downloads folder (closed to everyone else) stored as the firm's folder in both sections.
    void SetUpBooks(bool downloads, bool folderStored = true) {
        books = Folder("books", 03770, household);
        own = Folder("alice-own", 0700, "users");
        ASSERT_EQ(::chown(QFile::encodeName(own).constData(), Uid("a"), Gid("users")), 0);
        const auto write = [&](const QString& path, const QByteArray& bytes, uid_t owner, mode_t mode) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
            f.close();
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), owner, Gid(household)), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
        };
        const QByteArray path = own.toUtf8();
        write(books + "/QMWIN.INI",
              folderStored
                  ? "[Test Books]\r\nPathOFX=" + path + "\r\n\r\n[Maravel Prices]\r\nPathOFX=" + path + "\r\n"
                  : QByteArray("[Maravel Prices]\r\nStatusBar=1\r\n"),
              Uid("a"), 0660);
        write(books + "/Test Books.mvo", "[ACCT-2040]\r\nBroker=OFX\r\nDatemmddyy=031526\r\n", Uid("a"),
              0660);
        write(own + "/fx031526.ofx", "OFXHEADER:100\r\n", Uid("a"), 0600);
        if (downloads) {
            shared = Folder("books/Downloads", 02770, household);
            write(shared + "/fx031526.ofx", "OFXHEADER:100\r\n", Uid("a"), 0660);
        }
        qputenv("MARAVEL_PROGRAM_DIR", books.toUtf8());
        qputenv("MARAVEL_WINDOWS_DIR", books.toUtf8());
    }
    QString books, own, shared;
};

// The next `count` result lines of a running step, waited for.
QStringList Results(QProcess& process, int count) {
    QString out;
    while (out.count("STEP-RESULT:") < count || !out.section("STEP-RESULT:", count).contains('\n')) {
        if (!process.waitForReadyRead(60000)) break;
        out += QString::fromUtf8(process.readAllStandardOutput());
    }
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << out.section("STEP-RESULT:", i, i).section('\n', 0, 0);
    return lines;
}

QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Bob's first start on the books alice set up: the folder she stored is her own, closed to him.
// With the household's Downloads beside the program folder, the window opens on it and Load
// takes the statement there, with no box; without it, one box in plain words names her folder,
// that it is hers, and what to do (no disk fault, no "did not find", no second box about the
// dialog's folder).
TEST_F(HouseholdFileWindow, AMembersFirstStartGivesAtMostOneBoxAndOpensOnTheHouseholdsDownloads) {
    for (const bool downloads : {true, false}) {
        SCOPED_TRACE(downloads ? "the household's Downloads" : "no Downloads");
        ASSERT_NO_FATAL_FAILURE(SetUpBooks(downloads));
        const QString result = Step("b", "first-start");
        const QStringList parts = result.split('|');
        if (downloads) {
            EXPECT_EQ(parts.value(0), "boxes=0") << result.toStdString();
            EXPECT_EQ(parts.value(1), "folder=" + shared) << result.toStdString();
            EXPECT_EQ(parts.value(2), "file=" + shared + "/fx031526.ofx") << result.toStdString();
        } else {
            EXPECT_EQ(parts.value(0), "boxes=1") << result.toStdString();
            EXPECT_EQ(parts.value(2), "file=") << result.toStdString();
            for (const QString& part : {own, "open only to its owner " + Member("a"),
                                        QString("Ask the folder's owner"), QString("Browse to find file?")})
                EXPECT_TRUE(result.contains(part)) << part.toStdString() << " in: " << result.toStdString();
        }
        QDir(books).removeRecursively();
        QDir(own).removeRecursively();
    }
}

// Bob's first load on books where no folder is stored for the firm yet: with the household's
// Downloads in the program folder, the window shows the statement there (with "/" between the
// folders, never "\fx031526.ofx"), its Browse... dialog starts there, and Load takes it with no
// "Location not set" box. Without a Downloads folder the dialog starts in his home folder, never at
// the file system's root.
TEST_F(HouseholdFileWindow, AMembersFirstLoadWithNoFolderStoredTakesTheHouseholdsDownloads) {
    for (const bool downloads : {true, false}) {
        SCOPED_TRACE(downloads ? "the household's Downloads" : "no Downloads");
        ASSERT_NO_FATAL_FAILURE(SetUpBooks(downloads, false));
        if (downloads) {
            const QStringList parts = Step("b", "first-start").split('|');
            EXPECT_EQ(parts.value(0), "boxes=0") << parts.join('|').toStdString();
            EXPECT_EQ(parts.value(1), "folder=" + shared) << parts.join('|').toStdString();
            EXPECT_EQ(parts.value(2), "file=" + shared + "/fx031526.ofx") << parts.join('|').toStdString();
            EXPECT_EQ(parts.value(3), "label=" + shared + "/fx031526.ofx") << parts.join('|').toStdString();
        }
        const QStringList browsed = Step("b", "first-browse").split('|');
        EXPECT_EQ(browsed.value(4), "dialog=" + (downloads ? shared : dir.path()))
            << browsed.join('|').toStdString();
        QDir(books).removeRecursively();
        QDir(own).removeRecursively();
    }
}

// In the sticky household folder the settings files are alice's, copied in by hand and open only
// to her for writing (0644): bob's picked folder and the date he loaded with cannot be stored at
// his file window's close. The folder is named in a box there (the date in its own error box,
// passed with Ignore); both stay his choices for the run, and once alice lets the group write the
// files, the end of bob's run stores them, with no further box.
TEST_F(HouseholdFileWindow, ChoicesAFileOfAnotherMemberDidNotTakeAreStoredAtTheEndOfTheRun) {
    ASSERT_NO_FATAL_FAILURE(SetUpBooks(true));
    const QString qmwin = books + "/QMWIN.INI", options = books + "/Test Books.mvo";
    const QString picked = shared + "/fx041526.ofx";
    {
        QFile f(picked);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("OFXHEADER:100\r\n");
    }
    ASSERT_EQ(::chmod(QFile::encodeName(picked).constData(), 0664), 0);
    for (const QString& file : {qmwin, options})
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0644), 0);
    const auto bob = Start("b", "pick|" + picked);
    const QString closed = Results(*bob, 1).value(0);
    EXPECT_TRUE(closed.startsWith("closed boxes=2|file=" + picked + "|")) << closed.toStdString();
    EXPECT_TRUE(closed.contains("Error while saving Maravel Date")) << closed.toStdString();
    for (const QString& part : {QString("PathOFX ([Maravel Prices] of QMWIN.INI)"), "value: " + shared,
                                QString("Kept for this run")})
        EXPECT_TRUE(closed.contains(part)) << part.toStdString() << " in: " << closed.toStdString();
    EXPECT_TRUE(Bytes(options).contains("Datemmddyy=031526"));

    for (const QString& file : {qmwin, options})
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0664), 0);
    bob->write("end\n");
    const QString ended = Results(*bob, 1).value(0); // the first line was read already
    ASSERT_TRUE(bob->state() == QProcess::NotRunning || bob->waitForFinished(60000));
    EXPECT_EQ(ended, "ended boxes=0|");
    EXPECT_TRUE(Bytes(options).contains("Datemmddyy=041526")) << Bytes(options).toStdString();
    EXPECT_TRUE(Bytes(qmwin).contains("PathOFX=" + shared.toUtf8())) << Bytes(qmwin).toStdString();
    EXPECT_FALSE(Bytes(qmwin).contains("PathOFX=" + own.toUtf8())) << Bytes(qmwin).toStdString();
}

// Bob's first start of the price program on the books alice set up: the firm's folder she stored
// is her own, closed to him. With the household's Downloads beside the program folder, the window
// opens on it and Load converts the price file there, with no box; without it, one box in plain
// words names her folder, that it is hers, and what to do (no disk fault, no "did not find").
TEST_F(HouseholdFileWindow, AMembersFirstStartOfThePriceProgramGivesAtMostOneBox) {
    for (const bool downloads : {true, false}) {
        SCOPED_TRACE(downloads ? "the household's Downloads" : "no Downloads");
        ASSERT_NO_FATAL_FAILURE(SetUpBooks(downloads));
        const QByteArray prices = Bytes(QStringLiteral(MARAVEL_SOURCE_DIR "/demo/Downloads/fx031726.ofx"));
        const auto put = [&](const QString& path, mode_t mode) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(prices);
            f.close();
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), Uid("a"), Gid(household)), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
        };
        put(own + "/fx031726.ofx", 0600);
        if (downloads) put(shared + "/fx031726.ofx", 0660);
        {
            QFile f(books + "/QMWIN.INI");
            ASSERT_TRUE(f.open(QIODevice::Append));
            f.write("Broker=OFX\r\nEvaluationMMDDYY=031726\r\nSoftwareUpdateReminder=0\r\n");
        }
        const QString result = Step("b", "price-first-start");
        const QStringList parts = result.split('|');
        if (downloads) {
            EXPECT_EQ(parts.value(0), "boxes=1") << result.toStdString(); // the prices written
            EXPECT_EQ(parts.value(1), "folder=" + shared) << result.toStdString();
            EXPECT_EQ(parts.value(2), "file=" + shared + "/fx031726.ofx") << result.toStdString();
            EXPECT_EQ(parts.value(3), "ended=1") << result.toStdString();
            EXPECT_TRUE(result.contains("prices written to the price import file")) << result.toStdString();
        } else {
            EXPECT_EQ(parts.value(0), "boxes=1") << result.toStdString();
            EXPECT_EQ(parts.value(3), "ended=0") << result.toStdString();
            for (const QString& part : {own, "open only to its owner " + Member("a"),
                                        QString("Ask the folder's owner"), QString("Browse to find file?")})
                EXPECT_TRUE(result.contains(part)) << part.toStdString() << " in: " << result.toStdString();
        }
        EXPECT_FALSE(result.contains("Did not find")) << result.toStdString();
        EXPECT_FALSE(result.contains("Error")) << result.toStdString();
        QDir(books).removeRecursively();
        QDir(own).removeRecursively();
    }
}
