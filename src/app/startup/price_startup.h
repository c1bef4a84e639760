#pragma once
// The price program's start-up: the program-wide values (calendar months, the data-file table
// with the price import file in the program folder), the command line, the entity whose
// valuation date the price update records, and the file window in price mode as the main
// window. The database is connected only when the update first records a date.
//
// Command line (every word optional):
//   mvpricessql [word] [valuation date] [entity#] [qmsqlini=<path to qmsql.ini>]
// The second word is kept as typed (the About box shows it). The third word is the entity
// number; without it, key "EntityNo" of section "Maravel Prices" of the window settings
// names the entity.
#include <QString>

namespace mv {

// The first two words of the command line by position; the flag is 1 when there is a
// second word. A "qmsqlini=" word sets the settings file and is never taken as the second
// word. An empty line leaves both words empty.
void ParseCommandLine(const QString& commandLine, QString& firstWord, QString& secondWord, int& secondWordFlag);

// The permission function of running the price program.
constexpr int PriceProgramRightId() {
    return 504;
}

// The entity of the run: the third word of the command line, else the settings key. 0 when
// neither names one. `problem` says why a word or key given is no entity number (the
// number is then 0).
long PriceEntityNumber(const QString& commandLine, QString& problem);

// Connects the file window's services, the status texts and the About box of the price
// program (on top of the hooks the two programs share).
void InstallPriceProgramHooks();

// Runs the start-up on a command line (without the program's name). True when the file
// window is shown and the program lives on in its events.
bool PriceStartUp(const QString& commandLine);

// The price program's entry: makes the application, runs PriceStartUp and the event loop.
int PriceMain(int argc, char** argv);

} // namespace mv
