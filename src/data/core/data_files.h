#pragma once
// The table of legacy data-file names, kept by position because parts of the suite still
// refer to its entries by number (24: default SQL trace, 48: symbol file, 49: price file).
#include <QString>

#include <array>

namespace mv {

constexpr int FSpecLast = 75;
using FSpecNames = std::array<QString, FSpecLast + 1>;
using FSpecKinds = std::array<short, FSpecLast + 1>;

// The program-wide table, filled once at start-up.
extern FSpecNames FSpec;

// Fills both tables with the names and kinds of the legacy files.
void SetFSpec(FSpecNames& names, FSpecKinds& kinds);
// Makes the program-folder entries (kind above 0) absolute against programDir, unless it is
// empty or the current folder. Entries 0 to SysSettings(62) are looked at.
void SetFSpecAppPath(FSpecNames& names, FSpecKinds& kinds, const QString& programDir,
                     const QString& currentDir);
// Entry 24: the SQL trace file used when the settings name none.
QString DataLogFSpec();

// A stored legacy name as a path this system can open: a drive prefix such as "C:" names the
// current folder, and "\" separates folders.
QString LegacyNameToPath(const QString& name);

} // namespace mv
