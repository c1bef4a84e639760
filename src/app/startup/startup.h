#pragma once
// The main program's start-up: the program-wide values, the command line (journal, month,
// entity, year, user, Base64 password and the "qmsqlini=" switch), the entity read, the
// options file name, the sign-on when the suite keeps user profiles, and the main window.
//
// Subsystems built later hook in through StartupHooks: the engine's preparation, the
// account index, the shared account buffers and the user-profile store. Without them the
// start-up runs as it does where no user-profile store exists.
#include "shell/globals.h" // OptionsFilePath
#include "ui/toolkit/window_fwd.h"

#include <QString>

#include <functional>

namespace mv {

struct StartupHooks {
    // Clears the shared account buffers (the current account's name to 255 blanks, no
    // account qualifier).
    std::function<void()> ResetAccountBuffers;
    // Loads the account index into ActIdxList (entries 0 to 100 emptied first).
    std::function<void()> LoadAccountIndex;
    // Prepares the transaction engine for the journal and posting month.
    std::function<void(long& journal, int& month)> InitTrnEngine;

    // The user-profile store.
    std::function<bool()> UserProfileExists;
    // Reads the store before anyone signs on: false when it cannot be read (a box has named
    // the file and why), and nobody is asked for a name then.
    std::function<bool()> LoadUserProfiles;
    std::function<long(const QString& user)> FindUserCol;
    // True when the password typed at sign-on is the user's (compared without regard to case).
    std::function<bool(long column, const QString& password)> UserPasswordMatches;
    // True when the user's profile is disabled: such a user cannot sign on.
    std::function<bool(long column)> UserDisabled;
    // The sign-on window, asked when the command line names no user: true with the typed
    // name and password on OK, false when the user cancels (the program then ends).
    std::function<bool(QString& userName, QString& password)> AskSignOn;
    std::function<void(const QString& user, long column)> SetCurUser;
    std::function<long()> CurUserViewCol;
    std::function<long()> CurUserAddCol;
    std::function<long()> CurUserChangeCol;
    std::function<bool(long column, long function)> NoPermission;
    std::function<void(long column, QAction* item, long function, QToolBar* toolbar, const QString& key)>
        EnableMenuButtonbyPermission;
};

StartupHooks& Startup();

// Once a year and entity to each user: the year's books the suite has not carried over yet,
// named with what their balances then hold. Said at the start and after a Post that wrote the
// year's first rows.
void TellYearNotCarriedOver();

// The command-line words. Returns 0, or the run-time error number of a word that cannot be
// converted (13 for a month that is not a number, 6 for a number too large). The entity and
// year are written by the caller into CurEntityNo and CurYear (pass them).
int ParseCmdLineParams(const QString& commandLine, long& journal, int& month, long& entity, int& year,
                       QString& userName, QString& password, bool& given);
// Why the parsed numbers cannot be used (month outside 1 to 12, a negative journal or entity,
// a year outside 0 to 9999); empty when they can. StartUp shows it and does not start.
QString CommandLineRangeProblem(long journal, int month, long entity, int year);
// The classic command line for a list of arguments (words holding a blank are quoted).
QString CommandLineFromArguments(const QStringList& arguments);
// With MARAVEL_BOX_LOG set, every box of the run is also written to the standard error output
// before it is shown, each line led by the program's name, so a scripted run can tell whether
// the program met an error. True when the boxes are logged.
bool LogBoxesWhenAsked(const char* program);

// The entity's row: the name as read (untrimmed) comes back in entityName; EntityName, the
// settings, the month tables and the account index are set.
void ReadEntitySetup(QString& entityName);

// True when the command line holds a user word (the fifth word besides the settings switch,
// "/t" included); without one the sign-on window asks for the user.
bool CommandLineNamesUser(const QString& commandLine);
bool ValidateSignOn(const QString& userName, const QString& password);
void SignOnUser(const QString& userName);
void ApplyUserRights();

// The program's file name without extension (shown in the usage message).
QString ProgramBaseName();
// The toolkit's monitor list answers the window-position code's questions.
void UseScreenMonitors();

// Runs the start-up on a command line (without the program's name). True when the main
// window is shown and the program lives on in its events.
bool StartUp(const QString& commandLine);

// The program's entry: makes the application, runs StartUp and the event loop.
int Main(int argc, char** argv);

} // namespace mv
