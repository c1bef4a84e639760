/*
 * Checks the message-box helpers, the error texts and the retry loop built on them, without
 * showing a real box. A ScopedPrompter stands in for the user: answers are queued before the call,
 * the call uses them up, and the recorded boxes are then compared. The application title is state
 * shared by the whole process, so the test that changes the program kind puts both back at its
 * end.
 */
#include "platform/vb/vb_runtime.h"
#include "shell/alerts.h"
#include "shell/globals.h"
#include "support/scripted.h"

#include <gtest/gtest.h>

using namespace mv;
using vb::MsgIcon;

namespace {

// One row of the table: a helper, the box it must show, the answer pressed and the result
// expected.
struct FamilyCase {
    const char* name;
    std::function<int(const QString&)> call; // the member's result (-1 for members without one)
    MsgIcon icon;
    std::vector<int> buttons;
    int defaultAnswer;
    const char* title;
    // True when the helper passes a title itself, false when the box falls back on the
    // application's. The text can be the same either way, as with AlertInfo and AlertExclaim, so
    // the title alone would not tell them apart.
    bool titleGiven;
    int answer;   // what the user presses
    int expected; // what the member returns
};

// Lets helpers that return nothing share the table; -1 lies outside the results 1 to 7 that the
// others give there.
std::function<int(const QString&)> NoResult(void (*f)(const QString&)) {
    return [f](const QString& p) {
        f(p);
        return -1;
    };
}

TEST(Alerts, EveryMemberShowsItsIconButtonsDefaultTitleAndAnswer) {
    using namespace vb;
    // Compared as whole vectors, so the order of the buttons counts as well as the set.
    const std::vector<int> ok{vbOK}, okCancel{vbOK, vbCancel}, retryCancel{vbRetry, vbCancel},
        ync{vbYes, vbNo, vbCancel}, ari{vbAbort, vbRetry, vbIgnore};
    // The helpers do not share one numbering. AlertYesNoCancel gives the button's position, so No
    // is 2, while AlertYesNoCancelDef2 gives the runtime's own code, so No is 7 and Yes is 6. The
    // two Abort, Retry, Ignore helpers also give runtime codes: 3 for Abort, 4 for Retry. Swapping
    // one helper for another therefore means changing the tests on its result.
    const FamilyCase cases[] = {
        {"AlertInfo", AlertInfo, MsgIcon::Information, ok, vbOK, "Maravel Transactions", true, vbOK, 1},
        {"AlertOKCancel", AlertOKCancel, MsgIcon::Question, okCancel, vbOK, "Maravel Transactions", true,
         vbCancel, 2},
        {"AlertRetryCancel retry", AlertRetryCancel, MsgIcon::Warning, retryCancel, vbRetry,
         "Maravel Transactions", true, vbRetry, 1},
        {"AlertRetryCancel cancel", AlertRetryCancel, MsgIcon::Warning, retryCancel, vbRetry,
         "Maravel Transactions", true, vbCancel, 2},
        {"AlertYesNoCancel yes", AlertYesNoCancel, MsgIcon::Question, ync, vbYes, "Maravel Transactions",
         true, vbYes, 1},
        {"AlertYesNoCancel no", AlertYesNoCancel, MsgIcon::Question, ync, vbYes, "Maravel Transactions", true,
         vbNo, 2},
        {"AlertYesNoCancel esc", AlertYesNoCancel, MsgIcon::Question, ync, vbYes, "Maravel Transactions",
         true, vbCancel, 3},
        {"AlertYesNoCancelDef2", AlertYesNoCancelDef2, MsgIcon::Question, ync, vbNo, "Maravel Transactions",
         true, vbNo, 7},
        {"AlertYesNoCancelDef2 yes", AlertYesNoCancelDef2, MsgIcon::Question, ync, vbNo,
         "Maravel Transactions", true, vbYes, 6},
        {"AlertExclaim", NoResult(AlertExclaim), MsgIcon::Warning, ok, vbOK, "Maravel Transactions", false, vbOK, -1},
        {"AlertExclaimTitle",
         [](const QString& p) {
             AlertExclaimTitle(p, "Own Title");
             return -1;
         },
         MsgIcon::Warning, ok, vbOK, "Own Title", true, vbOK, -1},
        {"AlertInfoUntitled", NoResult(AlertInfoUntitled), MsgIcon::Information, ok, vbOK, "Maravel Transactions", false,
         vbOK, -1},
        {"AlertInfoTitle",
         [](const QString& p) {
             AlertInfoTitle(p, "Info Title");
             return -1;
         },
         MsgIcon::Information, ok, vbOK, "Info Title", true, vbOK, -1},
        {"AlertCritical", NoResult(AlertCritical), MsgIcon::Critical, ok, vbOK, "Maravel Transactions", false, vbOK, -1},
        {"AlertAbortRetryIgnore2", AlertAbortRetryIgnore2, MsgIcon::None, ari, vbRetry, "Maravel Transactions", false,
         vbAbort, 3},
        {"AlertAbortRetryIgnore", AlertAbortRetryIgnore, MsgIcon::None, ari, vbIgnore, "Maravel Transactions", false,
         vbRetry, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new prompter for each row, so the count of one box below covers this call alone.
        testsupport::ScopedPrompter prompter;
        prompter.Answer(c.answer);
        EXPECT_EQ(c.call("First line\r\nSecond line"), c.expected);
        // Stops the test before LastBox is read if no box was recorded.
        ASSERT_EQ(prompter.Boxes().size(), 1u);
        const auto& box = prompter.LastBox();
        EXPECT_EQ(box.prompt, "First line\r\nSecond line");
        EXPECT_EQ(box.icon(), c.icon);
        EXPECT_EQ(box.buttons(), c.buttons);
        EXPECT_EQ(box.defaultAnswer(), c.defaultAnswer);
        EXPECT_EQ(box.title, c.title);
        EXPECT_EQ(box.titleGiven, c.titleGiven);
    }
}

TEST(Alerts, ThePriceProgramShowsItsOwnTitle) {
    SetProgramKind(ProgramKind::Prices);
    // ProgramTitle depends on the program kind, so the kind is set first.
    vb::SetApplicationTitle(ProgramTitle()); // as its start-up does
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbOK).Answer(vb::vbOK);
    AlertInfo("a");
    EXPECT_EQ(prompter.LastBox().title, "Maravel Prices");
    // AlertInfo passes its title and AlertExclaim relies on the application's, so both routes are
    // checked.
    AlertExclaim("b");
    EXPECT_EQ(prompter.LastBox().title, "Maravel Prices");
    // Later cases of this process are the transactions program again.
    ResetProgramGlobals();
    // Worked out again after the reset, because the title set above would otherwise stay in force
    // for later tests.
    vb::SetApplicationTitle(ProgramTitle());
}

TEST(Alerts, AskContinueMessagesSilencesAfterAnyAnswerButYes) {
    testsupport::ScopedPrompter prompter;
    // Zero means messages go on; -1 means the user has had enough.
    int flag = 0;
    prompter.Answer(vb::vbYes);
    AskContinueMessages("Payee not found", flag);
    EXPECT_EQ(flag, 0);
    const auto& box = prompter.LastBox();
    EXPECT_EQ(box.prompt, "Payee not found\r\n\r\nContinue to receive messages?");
    EXPECT_EQ(box.buttons(), (std::vector<int>{vb::vbYes, vb::vbNo, vb::vbCancel}));
    EXPECT_EQ(box.icon(), MsgIcon::None);
    EXPECT_EQ(box.defaultAnswer(), vb::vbYes);
    EXPECT_FALSE(box.titleGiven);

    // Cancel counts as No: both store -1 in the flag.
    for (int answer : {vb::vbNo, vb::vbCancel}) {
        int stop = 0;
        prompter.Answer(answer);
        AskContinueMessages("x", stop);
        EXPECT_EQ(stop, -1);
    }
    // No answer is queued from here on; the unchanged count shows that a set flag returns before a
    // box is shown.
    const size_t shown = prompter.Boxes().size();
    int stop = -1;
    AskContinueMessages("x", stop); // set: nothing shown, flag unchanged
    // The flag may also be a bool, with true as the silent state.
    bool stopped = true;
    AskContinueMessages("x", stopped);
    EXPECT_EQ(stop, -1);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(prompter.Boxes().size(), shown);
}

TEST(Alerts, ErrorNumberTextWithAndWithoutAdvice) {
    const QString nl = "\r\n";
    // Each text is the description, the number, a blank line, then any advice followed by another
    // blank line. Error 53 has no advice and so ends after the first. The number keeps a place for
    // its sign: 61 reads "# 61", but -5 reads "#-5".
    struct Case {
        int number;
        QString expected;
    } cases[] = {
        {61, "Disk full (Error # 61)" + nl + nl + "Move some files to another disk, or delete some files." +
                 nl + nl},
        {53, "File not found (Error # 53)" + nl + nl},
        {64, "Bad file name (Error # 64)" + nl + nl + "Check file name." + nl + nl},
        {76, "Path not found (Error # 76)" + nl + nl + "Check file name." + nl + nl},
        {68, "Device unavailable (Error # 68)" + nl + nl + "Disk error - check drive and disk." + nl +
                 "If new diskette, it may need to be formatted." + nl + nl},
        {71, "Disk not ready (Error # 71)" + nl + nl + "Check drive door and disk." + nl +
                 "If new diskette, it may need to be formatted." + nl + nl},
        {70, "Permission denied (Error # 70)" + nl + nl + "File is read-only - change file attributes." + nl +
                 "Diskette is write protected - remove tab." + nl + nl},
        {75, "Path/File access error (Error # 75)" + nl + nl + "Check file name." + nl +
                 "File is read-only." + nl + "Change file attributes or user's rights to write file." + nl +
                 nl},
        {7, "Out of memory (Error # 7)" + nl + nl + "Reduce the number of programs running." + nl + nl},
        {14, "Out of string space (Error # 14)" + nl + nl + "Not enough memory." + nl + nl},
        {57, "Device I/O error (Error # 57)" + nl + nl + "Device error - check drive." + nl + nl},
        {67, "Too many files (Error # 67)" + nl + nl + "Disk folder full - try another disk." + nl + nl},
        {482, "Printer error (Error # 482)" + nl + nl + "Check print setup." + nl + nl},
        {-5, vb::ErrorDescription(-5) + " (Error #-5)" + nl + nl},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorNumberText(c.number), c.expected) << c.number;
    // The two spaces are the one after the colon and the sign place of a positive number.
    EXPECT_EQ(ErrorColonText(13), "Error:  13\r\nType mismatch");
    // A text given by the caller replaces the runtime's description of the number.
    EXPECT_EQ(ErrorColonText(380, "Own text"), "Error:  380\r\nOwn text");
}

TEST(Alerts, ListNotAvailableNotice) {
    ResetProgramGlobals(); // the transactions program's title
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbOK).Answer(vb::vbOK);
    // The argument picks the wording: 5 gets the short refusal, 0 the instructions for getting a
    // list.
    AlertListNotAvailable(5);
    EXPECT_EQ(prompter.LastBox().prompt, "List is not available for this field.");
    EXPECT_EQ(prompter.LastBox().title, "Maravel Transactions");
    AlertListNotAvailable(0);
    EXPECT_EQ(prompter.LastBox().prompt,
              QString("To obtain the list:\r\nPut cursor on the field to list and press "
                      "Alt + L\r\nor select ") +
                  QChar(25) + " with the mouse.");
    EXPECT_EQ(prompter.LastBox().icon(), MsgIcon::Information);
}

TEST(Alerts, SafeFileNameReplacesOneForOne) {
    // Slash, colon and question mark each become one underscore, while the space and the dot stay,
    // so 12 characters remain 12.
    EXPECT_EQ(SafeFileName("A/B: Co?.mvo"), "A_B_ Co_.mvo");
    // Six forbidden characters in a row give six underscores; a run is not merged into one.
    EXPECT_EQ(SafeFileName("\\*|<>\"x"), "______x");
    EXPECT_EQ(SafeFileName("Plain & Co. (2)"), "Plain & Co. (2)");
}

TEST(Alerts, TheErrorTrapRetriesIgnoresAndAborts) {
    testsupport::ScopedPrompter prompter;
    int attempts = 0;
    // Fails twice; Retry after each, then it succeeds.
    prompter.Answer(vb::vbRetry).Answer(vb::vbRetry);
    // The action returns an error number, or 0 for success, and runs again after each Retry.
    // Attempts 1 and 2 return 61 and attempt 3 returns 0, which makes three attempts but only two
    // boxes.
    EXPECT_EQ(RunTrapped("Error in Find ", [&] { return ++attempts < 3 ? 61 : 0; }), TrapOutcome::Done);
    EXPECT_EQ(attempts, 3);
    ASSERT_EQ(prompter.Boxes().size(), 2u);
    EXPECT_EQ(prompter.LastBox().prompt, "Error in Find " + ErrorNumberText(61));
    // This form offers Ignore as the default, as AlertAbortRetryIgnore does in the table above.
    EXPECT_EQ(prompter.LastBox().defaultAnswer(), vb::vbIgnore);
    EXPECT_EQ(prompter.LastBox().icon(), MsgIcon::None);

    attempts = 0;
    prompter.Answer(vb::vbIgnore);
    // The comma expression counts the attempt and then returns 53. The count stays at 1, so Ignore
    // ends the loop without another try.
    EXPECT_EQ(RunTrapped("x", [&] { return ++attempts, 53; }), TrapOutcome::Ignored);
    EXPECT_EQ(attempts, 1);
    prompter.Answer(vb::vbAbort);
    EXPECT_EQ(RunTrapped("x", [&] { return 53; }), TrapOutcome::Aborted);

    // The "Error: " form and the Retry-first box of the symbol-file routines.
    prompter.Answer(vb::vbAbort);
    // This overload takes the function that words the error and the one that asks, so the prompt
    // and the default button can differ from the form above.
    EXPECT_EQ(RunTrapped([] { return 380; }, [](int n) { return ErrorColonText(n); }, AlertAbortRetryIgnore2),
              TrapOutcome::Aborted);
    EXPECT_EQ(prompter.LastBox().prompt, "Error:  380\r\nInvalid property value");
    EXPECT_EQ(prompter.LastBox().defaultAnswer(), vb::vbRetry);
    // All five queued answers were used, so no call showed fewer boxes than expected.
    EXPECT_EQ(prompter.PendingAnswers(), 0u);
}

} // namespace
