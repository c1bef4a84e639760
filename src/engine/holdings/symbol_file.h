#pragma once
// The security-symbol file SYM2.PRN of the program folder: one symbol per line (first
// comma-separated field, upper case), read into a list and added to when a purchase is
// posted; and the run's store of securities that the statement readers pass on.
#include <QString>

#include <vector>

namespace mv {

// The symbol file's path: SYM2.PRN in the program folder (found regardless of case).
QString SymbolFilePath();
// The first field of a line: up to the first "," or NUL, trailing blanks removed, leading
// and then trailing double quotes removed, upper-cased.
QString FirstCSVField(const QString& line);
// The file's symbols from index 1 in file order; count = entries + 1. A missing file gives
// an empty list.
void ReadSymbolFile(std::vector<QString>& list, int& count);
bool SymbolInList(const std::vector<QString>& list, int count, const QString& symbol);
void AddSymbolToList(std::vector<QString>& list, int& count, const QString& symbol);
// Appends one line holding the symbol; the file is rewritten whole through a temporary
// file, so a failure leaves the earlier lines as they were. False when it failed.
bool AppendSymbolFile(const QString& symbol);
// Adds the symbol (trimmed, first field) unless it is empty or already in the file.
void AddSymbol(const QString& symbol);

// Securities of the statement being loaded (OFX security lists), for look-ups by symbol or
// CUSIP. The readers reach AddSecurity through TrnEngineHooks().addSecurity.
struct SecurityInfo {
    QString symbol;
    QString cusip;
    QString name;
    QString secType;
};
void AddSecurity(const QString& symbol, const QString& cusip, const QString& name, const QString& secType);
// The security whose symbol or CUSIP equals the text (case-insensitive); nullptr when none.
const SecurityInfo* FindSecurity(const QString& symbolOrCusip);
void ClearSecurities();

} // namespace mv
