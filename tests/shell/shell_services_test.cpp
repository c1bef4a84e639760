#include "platform/desktop/help_viewer.h"
#include "platform/desktop/launcher.h"
#include "platform/desktop/url_opener.h"
#include "shell/files.h"
#include "shell/globals.h"
#include "shell/help.h"
#include "shell/program_end.h"
#include "shell/programs.h"
#include "support/scripted.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mv;

namespace {

class ShellServices : public ::testing::Test {
protected:
    // The globals and the help trace outlive a test, so both are reset here; otherwise test mode
    // or an earlier No to the trace prompt would change what later tests see.
    void SetUp() override {
        qputenv("MARAVEL_PROGRAM_DIR", dir.path().toUtf8());
        qputenv("MARAVEL_WINDOWS_DIR", dir.path().toUtf8());
        launcher.Install();
        opener.Install();
        help.Install();
        ResetProgramGlobals();
        ResetHelpTrace();
    }
    // Returns the full path. The file is closed when f goes out of scope, so the bytes are on disk
    // by the time the caller uses the path.
    QString Write(const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    // Declared first and so destroyed last: the folder is still there while the recorders are
    // taken down.
    QTemporaryDir dir;
    desk::RecordingLauncher launcher;
    desk::RecordingUrlOpener opener;
    desk::RecordingHelpViewer help;
};

} // namespace

// A file whose length cannot be read for another reason than being missing is not quietly
// "missing": the box says why, Retry reads again, Abort and Ignore answer false.
TEST_F(ShellServices, FileExistsReportsUnexpectedErrors) {
    testsupport::ScopedPrompter prompter;
    const QString loop = dir.filePath("loop");
    // Two links that point at each other make the lookup fail with an error other than "not
    // found", which is the case that must raise the box.
    ASSERT_TRUE(QFile::link(dir.filePath("loop2"), loop));
    ASSERT_TRUE(QFile::link(loop, dir.filePath("loop2")));
    prompter.Answer(vb::vbRetry).Answer(vb::vbIgnore);
    EXPECT_FALSE(FileExists(loop));
    ASSERT_EQ(prompter.Boxes().size(), 2u);
    EXPECT_TRUE(prompter.Boxes()[0].prompt.endsWith(" while checking for file " + loop))
        << prompter.Boxes()[0].prompt.toStdString();
    EXPECT_EQ(prompter.Boxes()[0].buttonsCode(), vb::vbAbortRetryIgnore);
    // 300 characters exceed the usual limit of 255 for one file name, which gives a second kind of
    // error.
    const QString tooLong = dir.filePath(QString(300, 'x'));
    prompter.Answer(vb::vbAbort);
    EXPECT_FALSE(FileExists(tooLong));
    EXPECT_EQ(prompter.Boxes().size(), 3u);
    EXPECT_TRUE(prompter.LastBox().prompt.contains("Bad file name")) << prompter.LastBox().prompt.toStdString();
}

TEST_F(ShellServices, FileStatesOfFullEmptyAndMissingFiles) {
    const QString full = Write("full.txt", "abc");
    const QString empty = Write("empty.txt", "");
    const QString missing = dir.filePath("none.txt");
    // The states are 1 for content, 0 for empty and -1 for missing. FileExists is true only for 1,
    // so an empty file counts as absent there, yet KillFileIfExists still deletes it.
    EXPECT_EQ(FileState(full), 1);
    EXPECT_EQ(FileState(empty), 0);
    EXPECT_EQ(FileState(missing), -1);
    EXPECT_TRUE(FileExists(full));
    EXPECT_FALSE(FileExists(empty));
    EXPECT_FALSE(FileExists(missing));
    EXPECT_FALSE(FileExists(dir.filePath("no/folder/x.txt")));
    EXPECT_FALSE(FileExists(""));
    EXPECT_EQ(ReadWholeFile(full), "abc");
    // A missing file reads as the text "0", so a caller cannot tell it from a file that holds just
    // that character.
    EXPECT_EQ(ReadWholeFile(missing), "0");
    EXPECT_TRUE(KillFileIfExists(empty));
    EXPECT_FALSE(QFile::exists(empty));
    EXPECT_FALSE(KillFileIfExists(missing));
    EXPECT_EQ(FileDateText(missing), "");
    EXPECT_NE(FileDateText(full), "");
}

TEST_F(ShellServices, CopyFileErrReplacesTheTargetAndReportsByNumber) {
    const QString source = Write("a.dat", "new");
    const QString target = Write("b.dat", "old content");
    // Starting at -1 shows that success writes 0 and does not merely leave the variable alone.
    int error = -1;
    CopyFileErr(source, target, 0, error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(ReadWholeFile(target), "new");
    // 53 is the Basic number for "File not found". The target keeps its content, so the source
    // must be checked before the target is replaced.
    CopyFileErr(dir.filePath("missing.dat"), target, 0, error);
    EXPECT_EQ(error, 53);
    EXPECT_EQ(ReadWholeFile(target), "new");
}

TEST_F(ShellServices, FileNamesWithShellCharactersStayOneArgument) {
    // These names hold quotes, blanks, a semicolon and a command substitution. Each path must
    // arrive as a single list element; a joined command line would split or run parts of it.
    for (const QString name :
         {"a \"quoted\" name.txt", "x; rm -rf ~.txt", "$(touch pwned).txt", "it's.txt"}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = Write(name, "data");
        const size_t before = launcher.Launches().size();
        ViewInNotepad(path, "Statement file", false);
        ASSERT_EQ(launcher.Launches().size(), before + 1);
        EXPECT_EQ(launcher.Launches().back().arguments, QStringList{path});
    }
}

TEST_F(ShellServices, ViewInNotepadOfAMissingFile) {
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbOK);
    ViewInNotepad("/no/such/file.log", "SQL trace", false);
    EXPECT_TRUE(launcher.Launches().empty());
    EXPECT_EQ(prompter.LastBox().prompt, "/no/such/file.log\r\nSQL trace does not exist.");
    // With the last argument true the check for the file is skipped, and the viewer starts even
    // for a missing path.
    ViewInNotepad("/no/such/file.log", "SQL trace", true);
    ASSERT_EQ(launcher.Launches().size(), 1u);
    EXPECT_EQ(launcher.Launches()[0].arguments, QStringList{"/no/such/file.log"});
}

TEST_F(ShellServices, AMissingProgramAsksRetryAndCancelGivesZero) {
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbRetry).Answer(vb::vbCancel);
    // One failure is for the first try and one for the try after Retry. Cancel then ends the loop
    // with 0, and both failed tries are in the recorder's list.
    launcher.Fail(53).Fail(53);
    EXPECT_EQ(RunProgram("nosuchprogram", {"a b"}, 1, "Calculator"), 0);
    ASSERT_EQ(prompter.Boxes().size(), 2u);
    const auto& box = prompter.LastBox();
    // The quotes round "a b" belong to the message, where they show that the blank is part of one
    // argument.
    EXPECT_TRUE(box.prompt.startsWith("Error with Calculator\r\nnosuchprogram \"a b\"\r\n"));
    EXPECT_TRUE(box.prompt.endsWith("Program may not be installed."));
    EXPECT_EQ(box.title, "Maravel Transactions");
    EXPECT_EQ(box.icon(), vb::MsgIcon::Warning);
    EXPECT_EQ(launcher.Launches().size(), 2u);
    EXPECT_EQ(RunProgram("calc", {}, 1, "Calculator"), 1001);
    // The advice about installing depends on the error number: 53 adds it to the box above, 5
    // gives none.
    EXPECT_EQ(NotInstalledAdvice(5), "");
}

TEST_F(ShellServices, ConnectToUrlOpensOnlyOnYes) {
    testsupport::ScopedPrompter prompter;
    // No and Cancel count the same. The list stays empty until the third call, so one entry at the
    // end belongs to Yes.
    prompter.Answer(vb::vbNo).Answer(vb::vbCancel).Answer(vb::vbYes);
    ConnectToURL("Help Desk", "https://example.com/help", "Maravel Transactions");
    ConnectToURL("Help Desk", "https://example.com/help", "Maravel Transactions");
    EXPECT_TRUE(opener.Opened().empty());
    ConnectToURL("Help Desk", "https://example.com/help", "Maravel Transactions");
    ASSERT_EQ(opener.Opened().size(), 1u);
    EXPECT_EQ(opener.Opened()[0].toString(), "https://example.com/help");
    EXPECT_EQ(prompter.LastBox().prompt, "Connect to Help Desk?\r\nhttps://example.com/help");
    EXPECT_EQ(prompter.LastBox().icon(), vb::MsgIcon::Question);
}

TEST_F(ShellServices, MailLinksEscapeTheirTexts) {
    EmailTo("support@example.com", "Help & more?");
    ASSERT_EQ(opener.Opened().size(), 1u);
    // A bare & would start another field of the mail link and cut the subject short, so it must
    // travel as %26. The fully encoded form is compared because other forms may show escapes
    // decoded.
    const QString url = opener.Opened()[0].toString(QUrl::FullyEncoded);
    EXPECT_TRUE(url.startsWith("mailto:support@example.com?subject=Help%20%26%20more%3F"))
        << url.toStdString();
}

TEST_F(ShellServices, HelpCommandsFollowTheTopic) {
    struct Case {
        const char* topic;
        desk::HelpCommand command;
        const char* text;
    } cases[] = {
        {"", desk::HelpCommand::Index, ""},
        {"Index", desk::HelpCommand::Index, ""},
        {"Contents", desk::HelpCommand::Contents, ""},
        {"Search for Help on", desk::HelpCommand::Search, ""},
        {"Chart of Accounts", desk::HelpCommand::Keyword, "Chart of Accounts"},
    };
    Write("maravelsql.chm", "help");
    for (const Case& c : cases)
        CallHelp(c.topic);
    ASSERT_EQ(help.Requests().size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(help.Requests()[i].command, cases[i].command);
        EXPECT_EQ(help.Requests()[i].text, cases[i].text);
        // The bare file name is resolved against the folder that SetUp put into the environment.
        EXPECT_EQ(help.Requests()[i].helpFile, dir.filePath("maravelsql.chm"));
    }
}

TEST_F(ShellServices, InTestModeTheTracePromptShowsUntilAnswerOtherThanYes) {
    testsupport::ScopedPrompter prompter;
    SysSettings[16] = 9;
    // Yes keeps the prompt for the next call and No switches it off, so the third call shows no
    // box. The answers affect only the prompt: all three requests reach the viewer.
    prompter.Answer(vb::vbYes).Answer(vb::vbNo);
    CallHelp("Contents");
    CallHelp("Index");
    CallHelp("Procedures");
    ASSERT_EQ(prompter.Boxes().size(), 2u);
    EXPECT_EQ(prompter.Boxes()[0].prompt,
              "call Help for \r\nContents\r\n 8\r\n\r\nContinue to receive these messages?");
    EXPECT_EQ(prompter.Boxes()[0].title, "Help");
    EXPECT_EQ(help.Requests().size(), 3u);
}

TEST_F(ShellServices, ChmNames) {
    EXPECT_TRUE(IsChmFile("MARAVELSQL.CHM"));
    EXPECT_FALSE(IsChmFile("maravelsql.chm.bak"));
}

TEST_F(ShellServices, TopicPagesAndTheMissingHelpFile) {
    const QString file = Write("maravelsql.chm", "help");
    // The page name is the topic without blanks, in lower case, with ".htm" added; the outer
    // blanks go as well.
    ShowHelpTopic(nullptr, file, " Customizing a Toolbar ");
    ASSERT_EQ(help.Requests().size(), 1u);
    EXPECT_EQ(help.Requests()[0].command, desk::HelpCommand::Topic);
    EXPECT_EQ(help.Requests()[0].text, "customizingatoolbar.htm");

    // An empty help file is treated like a missing one: both calls show the box, and the request
    // count stays at 1.
    const QString empty = Write("empty.chm", "");
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbOK).Answer(vb::vbOK);
    ShowHelpTopic(nullptr, empty, "Receiving Software Updates");
    ShowHelpContents(nullptr, dir.filePath("missing.chm"));
    EXPECT_EQ(help.Requests().size(), 1u);
    ASSERT_EQ(prompter.Boxes().size(), 2u);
    EXPECT_EQ(prompter.Boxes()[0].prompt,
              "Help file not found.\r\n\r\n   " + empty +
                  "\r\n\r\nReinstall application or contact Quenmark, Inc. for support");
    EXPECT_EQ(prompter.Boxes()[0].title, "Missing help file");
    EXPECT_EQ(prompter.Boxes()[0].icon(), vb::MsgIcon::Warning);
}

TEST_F(ShellServices, ExitProgramClosesHelp) {
    // Throwing from the handler brings control back to the test; letting ExitProgram carry on
    // would end the test process.
    SetEndProgramHandler([] { throw ProgramEnded{}; });
    EXPECT_THROW(ExitProgram(), ProgramEnded);
    SetEndProgramHandler(nullptr);
    // This is read after the exception has left ExitProgram, so closing help must not depend on
    // the handler returning.
    EXPECT_EQ(help.closes, 1);
}
