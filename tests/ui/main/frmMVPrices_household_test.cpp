// The file window as real members of one household meet it: the books, settings and statements in
// a folder the household's group shares, set up by one member (alice) whose own downloads folder
// is closed to the others. Each step runs as one of them in a process of its own. Needs root to
// make the users; skips without it.
#include "ui/main/frmMVPrices.h"

#include "download/broker_directory.h"
#include "engine/stmt_context.h"
#include "engine/trn_engine.h"
#include "platform/msgbox/msgbox.h"
#include "shell/globals.h"
#include "support/hands.h"
#include "support/household_users.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>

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
// household's books as the engine does and clicks Load. Prints the boxes, the window's folder and
// the statement handed to the engine.
TEST(HouseholdMember, Step) {
    const QString step = qEnvironmentVariable(testsupport::kHouseholdStepVariable);
    if (step.isEmpty()) GTEST_SKIP() << "runs as a member of the household only";
    ASSERT_TRUE(LoadBrokerDirectory(QStringLiteral(MARAVEL_SOURCE_DIR "/src/download/brokers.ini")));
    EntityName = "Test Books";
    OptionsFileName = "Test Books.mvo";
    SetBrokerAcctNo("ACCT-2040");
    MemberPrompter prompter;
    QString folder;
    QTimer poll;
    poll.setInterval(0);
    bool done = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        frmMVPrices* w = frmMVPrices::Current();
        if (done || !w || QApplication::activeModalWidget() != w) return;
        done = true;
        QApplication::setActiveWindow(w);
        folder = w->FirmFolder;
        hands::ClickButton(w, "cmdMVPrices_4");
        if (frmMVPrices::Current() && frmMVPrices::Current()->isVisible()) frmMVPrices::Current()->reject();
    });
    poll.start();
    ShowFileWindow();
    std::printf("STEP-RESULT:boxes=%d|folder=%s|file=%s|%s\n", int(prompter.prompts.size()), qPrintable(folder),
                qPrintable(GetTrnFileName()), qPrintable(prompter.prompts.join(" || ")));
    std::fflush(stdout);
}

namespace {

class HouseholdFileWindow : public testsupport::HouseholdUsers {
protected:
    // The household's folder as alice left it: her firm and date for the account, and her own
    // downloads folder (closed to everyone else) stored as the firm's folder in both sections.
    void SetUpBooks(bool downloads) {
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
        write(books + "/QMWIN.INI", "[Test Books]\r\nPathOFX=" + path + "\r\n\r\n[Maravel Prices]\r\nPathOFX=" + path + "\r\n",
              Uid("a"), 0660);
        write(books + "/Test Books.mvo", "[ACCT-2040]\r\nBroker=OFX\r\nDatemmddyy=031526\r\n", Uid("a"), 0660);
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
            for (const QString& part : {own, "open only to its owner " + Member("a"), QString("Ask the folder's owner"),
                                        QString("Browse to find file?")})
                EXPECT_TRUE(result.contains(part)) << part.toStdString() << " in: " << result.toStdString();
        }
        QDir(books).removeRecursively();
        QDir(own).removeRecursively();
    }
}
