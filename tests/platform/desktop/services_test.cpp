#include "platform/desktop/chooser.h"
#include "platform/desktop/clipboard.h"
#include "platform/desktop/help_viewer.h"
#include "platform/desktop/hourglass.h"
#include "platform/desktop/launcher.h"
#include "platform/desktop/monitors.h"
#include "platform/desktop/url_opener.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace desk;

TEST(Launcher, RecordsProgramAndArgumentsUnchanged) {
    RecordingLauncher launcher;
    launcher.Install();
    const QString program = "/opt/My \"Tools\"/calc tool";
    // Each element must arrive as one argument: blanks and quotes do not split it, the empty one
    // is not dropped, and the semicolon and tilde get no shell meaning.
    const QStringList args = {"a file with blanks.txt", "say \"hi\"", "", "x;rm -rf ~"};
    const LaunchResult r = CurrentLauncher().Start(program, args, "/tmp");
    EXPECT_TRUE(r.started);
    EXPECT_EQ(r.pid, 1001);
    ASSERT_EQ(launcher.Launches().size(), 1u);
    EXPECT_EQ(launcher.Launches()[0].program, program);
    EXPECT_EQ(launcher.Launches()[0].arguments, args);
    EXPECT_EQ(launcher.Launches()[0].workingDir, "/tmp");
    // The recorder gives its first launch pid 1001 and counts it as running until SetRunning says
    // otherwise.
    EXPECT_TRUE(CurrentLauncher().IsRunning(1001));
    launcher.SetRunning(1001, false);
    EXPECT_FALSE(CurrentLauncher().IsRunning(1001));

    // From here Start reports failure with the number given, and the result must also carry a text
    // for the user.
    launcher.Fail(53);
    const LaunchResult f = CurrentLauncher().Start("missing", {});
    EXPECT_FALSE(f.started);
    EXPECT_EQ(f.errorNumber, 53);
    EXPECT_FALSE(f.errorText.isEmpty());
}

// Blanks separate words and a run of them counts as one, double quotes keep blanks inside a word,
// and a quoted nothing is still a word. Inside quotes a doubled quote stands for one quote
// character, so say "he said ""hi""" gives two words, the second being he said "hi". Shell
// characters and variables stay as plain text.
TEST(Launcher, SplitsClassicCommandLines) {
    struct Case {
        QString line;
        QStringList words;
    } cases[] = {
        {"Notepad.Exe \"/home/u/My Files/a b.txt\"", {"Notepad.Exe", "/home/u/My Files/a b.txt"}},
        {"\"/opt/my prog/run\" -x  y", {"/opt/my prog/run", "-x", "y"}},
        {"calc", {"calc"}},
        {"  ", {}},
        {"a \"\" b", {"a", "", "b"}},
        {"say \"he said \"\"hi\"\"\"", {"say", "he said \"hi\""}},
        {"x;rm -rf $HOME", {"x;rm", "-rf", "$HOME"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitCommandLine(c.line), c.words) << c.line.toStdString();

    RecordingLauncher launcher;
    launcher.Install();
    EXPECT_TRUE(StartCommandLine("\"/opt/my prog/run\" \"a b\"").started);
    EXPECT_EQ(launcher.Launches().back().program, "/opt/my prog/run");
    EXPECT_EQ(launcher.Launches().back().arguments, QStringList{"a b"});
    // A blank line splits into no words, so there is no program to start: the call fails with 5
    // and the recorder still holds just the one launch from above.
    EXPECT_EQ(StartCommandLine("   ").errorNumber, 5);
    EXPECT_EQ(launcher.Launches().size(), 1u);
}

// A bare name that cannot be found and a full path that does not exist must give the same number,
// 53, while an empty name gives 5, as a blank command line does.
TEST(Launcher, RealLauncherReportsMissingProgram) {
    ProcessLauncher launcher;
    const LaunchResult r = launcher.Start("no-such-program-maravel-test.exe", {});
    EXPECT_FALSE(r.started);
    EXPECT_EQ(r.errorNumber, 53);
    EXPECT_EQ(launcher.Start("/nonexistent/dir/prog", {}).errorNumber, 53);
    EXPECT_EQ(launcher.Start("", {}).errorNumber, 5);
    // Pid 0 must answer false. On POSIX, kill(0, 0) asks about the caller's own process group and
    // succeeds, so a bare probe would call it running.
    EXPECT_FALSE(launcher.IsRunning(0));
}

TEST(Launcher, FindProgramDropsExeEnding) {
    EXPECT_FALSE(FindProgram("true").isEmpty());
    // Both the ending and the capitals have to go before the search, since file names on Linux are
    // case-sensitive. The test relies on a program called true being on the search path.
    EXPECT_EQ(FindProgram("True.Exe"), FindProgram("true"));
    EXPECT_TRUE(FindProgram("no-such-program-maravel-test").isEmpty());
}

// An empty subject or body leaves its field out altogether, and with both empty there is no
// question mark either. Characters that would end or split a field are percent-encoded, a line
// break becomes %0D%0A, and other letters go as their UTF-8 bytes, so é is %C3%A9.
TEST(UrlOpener, MailToEscapesSubjectAndBody) {
    struct Case {
        QString subject;
        QString body;
        QString expected;
    } cases[] = {
        {"Support for Maravel Transactions Version 9.0.12", "",
         "mailto:support@example.com?subject=Support%20for%20Maravel%20Transactions%20Version%209.0.12"},
        {"a&b=c+d#e%f?g", "", "mailto:support@example.com?subject=a%26b%3Dc%2Bd%23e%25f%3Fg"},
        {"Hi", "line 1\r\nline 2", "mailto:support@example.com?subject=Hi&body=line%201%0D%0Aline%202"},
        {"", "", "mailto:support@example.com"},
        {QString::fromUtf8("Caf\u00e9"), "", "mailto:support@example.com?subject=Caf%C3%A9"},
    };
    for (const auto& c : cases) {
        const QUrl url = MailToUrl("support@example.com", c.subject, c.body);
        EXPECT_EQ(url.toString(QUrl::FullyEncoded), c.expected);
        // A mail program reading the address gets the texts back exactly.
        const QUrlQuery q(url);
        // A field that was left out reads back as an empty string, so the cases with an empty
        // subject or body hold here too.
        EXPECT_EQ(q.queryItemValue("subject", QUrl::FullyDecoded), c.subject);
        EXPECT_EQ(q.queryItemValue("body", QUrl::FullyDecoded), c.body);
    }
    // An address cannot add header fields of its own.
    const QUrl sneaky = MailToUrl("a@b.c?cc=x@y.z", "s");
    // The question mark and equals sign inside the address become %3F and %3D, so the one real
    // question mark is the one before the subject and no cc field is found.
    EXPECT_EQ(QUrlQuery(sneaky).queryItemValue("cc"), "");
    EXPECT_TRUE(sneaky.toString(QUrl::FullyEncoded).startsWith("mailto:a@b.c%3Fcc%3Dx@y.z?subject=s"));
}

// An address without a scheme gets https, and http is kept as it is. Another scheme, or an empty
// text, gives an invalid QUrl, which callers must test for.
TEST(UrlOpener, WebAddressesOnlyHttpAndHttps) {
    EXPECT_EQ(WebUrl("www.example.com/support/helpdesk.html").toString(),
              "https://www.example.com/support/helpdesk.html");
    EXPECT_EQ(WebUrl("http://example.com/a").toString(), "http://example.com/a");
    EXPECT_FALSE(WebUrl("file:///etc/passwd").isValid());
    EXPECT_FALSE(WebUrl("javascript:alert(1)").isValid());
    EXPECT_FALSE(WebUrl("").isValid());

    RecordingUrlOpener opener;
    opener.Install();
    EXPECT_TRUE(OpenWebUrl("www.example.com/x"));
    EXPECT_FALSE(OpenWebUrl("file:///bin/sh"));
    EXPECT_TRUE(OpenMailTo("s@example.com", "a b"));
    EXPECT_TRUE(OpenLocalFile("/tmp/x y.txt"));
    // Four calls were made but three addresses arrived: the file address was refused before
    // reaching the opener, so the mail address is at index 1.
    ASSERT_EQ(opener.Opened().size(), 3u);
    EXPECT_EQ(opener.Opened()[0].toString(), "https://www.example.com/x");
    EXPECT_EQ(opener.Opened()[1].toString(QUrl::FullyEncoded), "mailto:s@example.com?subject=a%20b");
    EXPECT_EQ(opener.Opened()[2].toLocalFile(), "/tmp/x y.txt");
    // The opener's own refusal must come back through OpenMailTo, so that a caller can tell that
    // nothing opened.
    opener.answer = false;
    EXPECT_FALSE(OpenMailTo("s@example.com", "x"));
}

TEST(Clipboard, SetGetClear) {
    ClipboardSetText("a\tb\r\nc");
    EXPECT_EQ(ClipboardGetText(), "a\tb\r\nc");
    ClipboardClear();
    EXPECT_EQ(ClipboardGetText(), "");
}

TEST(Monitors, SystemListAndInjectedSource) {
    const auto system = SystemMonitors();
    ASSERT_FALSE(system.empty());
    // The primary monitor comes first in the list.
    EXPECT_TRUE(system[0].primary);
    EXPECT_FALSE(system[0].bounds.isEmpty());

    // A monitor to the left of the primary one has negative coordinates, here from -1280 up to 0,
    // and they must come through unclamped.
    SetMonitorSource([] {
        return std::vector<MonitorInfo>{{QRect(-1280, 0, 1280, 1024), {}, 24, false, "L"}};
    });
    ASSERT_EQ(CurrentMonitors().size(), 1u);
    EXPECT_EQ(CurrentMonitors()[0].bounds.left(), -1280);
    // A null source brings back the system's list. Without this, later tests in the same process
    // would still see the made-up monitor.
    SetMonitorSource(nullptr);
    EXPECT_EQ(CurrentMonitors().size(), system.size());
}

TEST(HelpViewer, TopicPagesAndAddresses) {
    // The page name is the title with its blanks removed, in lower case, plus .htm.
    EXPECT_EQ(HelpTopicPage(" Customizing a Toolbar "), "customizingatoolbar.htm");
    EXPECT_EQ(HelpTopicPage("Receiving Software Updates"), "receivingsoftwareupdates.htm");
    EXPECT_EQ(HelpTopicAddress("/p/maravelsql.chm", "Testing Your Network Connection"),
              "/p/maravelsql.chm::/testingyournetworkconnection.htm");
    EXPECT_EQ(HelpPagesFolder("/p/maravelsql.chm"), "/p/maravelsql");
}

TEST(HelpViewer, ResolvesPagesBesideTheHelpFileAndOpensThem) {
    QTemporaryDir dir;
    const QString file = dir.filePath("maravelsql.chm");
    QFile(file).open(QIODevice::WriteOnly);
    QDir(dir.path()).mkdir("maravelsql");
    // The first page has capitals on disk while the topic page asked for is all lower case, so the
    // lookup has to ignore case and answer with the name as it is on disk.
    for (const char* page : {"CustomizingAToolbar.htm", "index.htm", "chartofaccounts.htm"}) {
        QFile f(dir.filePath(QString("maravelsql/") + page));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    struct Case {
        HelpCommand command;
        QString text;
        QString expected; // relative to the folder, "" for the help file itself
    } cases[] = {
        {HelpCommand::Topic, HelpTopicPage(" Customizing a Toolbar "), "maravelsql/CustomizingAToolbar.htm"},
        {HelpCommand::Topic, "missing.htm", ""},
        {HelpCommand::Topic, "../maravelsql.chm", ""},
        {HelpCommand::Keyword, "Chart of Accounts", "maravelsql/chartofaccounts.htm"},
        {HelpCommand::Keyword, "Unknown Window", "maravelsql/index.htm"},
        {HelpCommand::Index, "", "maravelsql/index.htm"},
        {HelpCommand::Contents, "", "maravelsql/index.htm"},
        {HelpCommand::Search, "", "maravelsql/index.htm"},
    };
    // A topic without a page falls back to the help file itself, but a keyword without one falls
    // back to index.htm. The topic with ../ names a file that does exist outside the pages folder,
    // and it too gets the plain help file.
    for (const auto& c : cases) {
        const QString want = c.expected.isEmpty() ? file : dir.filePath(c.expected);
        EXPECT_EQ(ResolveHelpRequest({c.command, file, c.text}), want) << c.text.toStdString();
    }
    // Without unpacked pages everything opens the help file.
    EXPECT_EQ(ResolveHelpRequest({HelpCommand::Index, "/nowhere/x.chm", ""}), "/nowhere/x.chm");

    RecordingUrlOpener opener;
    opener.Install();
    // No viewer is installed yet, so this runs the default one, which hands the resolved page to
    // the current URL opener as a local file.
    EXPECT_TRUE(CurrentHelpViewer().Show({HelpCommand::Keyword, file, "Chart of Accounts"}));
    ASSERT_EQ(opener.Opened().size(), 1u);
    EXPECT_EQ(opener.Opened()[0].toLocalFile(), dir.filePath("maravelsql/chartofaccounts.htm"));

    RecordingHelpViewer viewer;
    viewer.Install();
    CurrentHelpViewer().Show({HelpCommand::Contents, file, ""});
    CurrentHelpViewer().CloseAll();
    EXPECT_EQ(viewer.Requests().size(), 1u);
    EXPECT_EQ(viewer.closes, 1);
    // The count is still 1: the installed viewer took the Contents request, so nothing more went
    // to the opener.
    EXPECT_EQ(opener.Opened().size(), 1u);
}

TEST(Hourglass, OnOffDoNotNestAndScopeRestores) {
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    SetHourglass(true);
    // Qt keeps override cursors on a stack. If the second call pushed another, the single
    // switch-off below would leave a wait cursor showing.
    SetHourglass(true);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    SetHourglass(false);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(IsHourglassOn());
    {
        HourglassScope busy;
        EXPECT_TRUE(IsHourglassOn());
        { HourglassScope inner; }
        EXPECT_TRUE(IsHourglassOn());
    }
    EXPECT_FALSE(IsHourglassOn());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// A replaceable service: an installed stand-in serves, installing answers the one installed
// before, a stand-in destroyed while not installed changes nothing, and one destroyed while
// installed leaves the default serving.
template <class Service, class Default, class StandIn>
void ExpectInstallsAndRestores(Service& (*current)(), Service* (*install)(Service*)) {
    EXPECT_NE(dynamic_cast<Default*>(&current()), nullptr);
    {
        StandIn first;
        first.Install();
        EXPECT_EQ(&current(), &first);
        {
            StandIn second;
            EXPECT_EQ(install(&second), &first);
            EXPECT_EQ(&current(), &second);
            EXPECT_EQ(install(&first), &second);
        }
        EXPECT_EQ(&current(), &first);
        EXPECT_EQ(install(nullptr), &first);
        EXPECT_NE(dynamic_cast<Default*>(&current()), nullptr);
        // Installed again so that the end of this block destroys it while it is serving.
        first.Install();
    }
    EXPECT_NE(dynamic_cast<Default*>(&current()), nullptr);
}

TEST(ReplaceableServices, StandInsInstallAndLeaveTheDefaultWhenDestroyed) {
    ExpectInstallsAndRestores<Launcher, ProcessLauncher, RecordingLauncher>(CurrentLauncher, SetLauncher);
    ExpectInstallsAndRestores<UrlOpener, DesktopUrlOpener, RecordingUrlOpener>(CurrentUrlOpener, SetUrlOpener);
    ExpectInstallsAndRestores<HelpViewer, DesktopHelpViewer, RecordingHelpViewer>(CurrentHelpViewer,
                                                                                  SetHelpViewer);
    ExpectInstallsAndRestores<Chooser, QtChooser, ScriptedChooser>(CurrentChooser, SetChooser);
}
