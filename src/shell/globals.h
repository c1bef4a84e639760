#pragma once
// Program-wide values: set at start-up, read everywhere. The current entity and year belong
// to the database core but live here so every layer can read them.
#include <QString>
#include <array>

namespace mv {

// Which of the two programs is running; it decides the title of message boxes.
enum class ProgramKind { Transactions, Prices };
void SetProgramKind(ProgramKind kind);
ProgramKind CurrentProgramKind();
// "Maravel Transactions" (or "Maravel Prices" in the price program).
QString ProgramTitle();
// The application title a box shows when it passes none: "Maravel" (or "Maravel Prices").
QString ApplicationTitle();

constexpr int SysSettingsMax = 150;
// The entity's option switches by slot number (0 to 150).
extern std::array<short, SysSettingsMax + 1> SysSettings;

extern QString EscChar;            // what selection routines return on cancel (code 27)
extern long CurJournalNo;
extern int CurMonthNo;
extern long CurEntityNo;
extern int CurYear;
extern QString EntityName;
extern QString OptionsFileName;
// The one options file: the program folder joined with OptionsFileName. Every reader and
// writer of options and sign-on settings goes through it.
QString OptionsFilePath();
// The price program's second command-line word as typed ("" when none); its About box
// shows it and its file window offers it as the statements' from-date.
extern QString ValuationDateArg;

// The permission function of running this program: the windows test the current user's
// rights against it.
constexpr long ProgramRightId() {
    return 208;
}

// Resets every program-wide value to its state before start-up (tests call it).
void ResetProgramGlobals();

} // namespace mv
