/*
 * Builds the table of data file names that other code looks up by position, and turns a stored
 * name into a path that can be opened. SetFSpec lays down the built-in names and kinds, and
 * SetFSpecAppPath then puts the program folder in front of entries whose kind is above 0. That
 * order matters, because SetFSpec overwrites both tables completely.
 */
#include "data/core/data_files.h"

#include "shell/globals.h"

#include <QDir>

namespace mv {

FSpecNames FSpec;

void SetFSpec(FSpecNames& names, FSpecKinds& kinds) {
    struct Entry {
        int index;
        const char* name;
        short kind;
    };
    static const Entry entries[] = {
        {0, "", 0},
        {1, "C:ACT2.DAT", 0},
        {2, "C:IAC2.DAT", 0},
        {3, "C:PAY2.DAT", 0},
        {4, "C:IPA2.DAT", 0},
        {5, "C:TRN2.DAT", 0},
        {6, "C:DIS2.DAT", 0},
        {7, "C:BAT2.DAT", 0},
        {8, "C:MEM2.DAT", 0},
        {9, "C:GRP2.DAT", 0},
        {10, "C:IGR2.DAT", 0},
        {11, "C:USR2.DAT", 0},
        {12, "QM090EN.ENT", 4},
        {13, "C:RPT2.DAT", 0},
        {14, "QM090MCA.MCA", 4},
        {15, "QM090QUE.QUE", 4},
        {16, "QMWIN.HLP", 4},
        {17, "C:ALB2.DAT", 0},
        {18, "C:ADR2.DAT", 0},
        {19, "C:IAD2.DAT", 0},
        {20, "C:PAE2.DAT", 0},
        {22, "C:MARAVEL.QMO", 0},
        {23, "C:TELLVANE.QMO", 0},
        {24, "C:qmdata.log", 0},
        {25, "QMWIN", 5},
        {26, "", 4},
        {27, "", 1},
        {28, "", 1},
        {29, "", 3},
        {30, "", 5},
        {31, "QMW82GRP.GRP", 4},
        {32, "QMW82IGR.IGR", 4},
        {33, "", 7},
        {34, "", 6},
        {35, "", 2},
        {36, "", 6},
        {37, "", 3},
        {38, "", 3},
        {41, "", 4},
        {42, "", 5},
        {43, "", 3},
        {44, "TIMELOG.PRN", 0},
        {45, "C:CHK2.DAT", 0},
        {47, "FPR2.PRN", 2},
        {48, "SYM2.PRN", 2},
        {49, "APR2.PRN", 2},
    };
    // Positions missing from the list, such as 21 or 39, end up empty with kind 0, whatever the
    // arrays held before.
    for (int i = 0; i <= FSpecLast; ++i) {
        names[i].clear();
        kinds[i] = 0;
    }
    for (const auto& e : entries) {
        names[e.index] = QString::fromLatin1(e.name);
        kinds[e.index] = e.kind;
    }
}

void SetFSpecAppPath(FSpecNames& names, FSpecKinds& kinds, const QString& programDir,
                     const QString& currentDir) {
    QString p = programDir;
    // No trailing separator, unless the folder is the root itself.
    while (p.size() > 1 && (p.endsWith(QLatin1Char('/')) || p.endsWith(QLatin1Char('\\'))) &&
           !(p.size() == 3 && p[1] == QLatin1Char(':')))
        p.chop(1);
    if (p.isEmpty() || p == currentDir) return;
    const QChar sep = p.contains(QLatin1Char('\\')) ? QLatin1Char('\\') : QLatin1Char('/');
    // The clamp keeps the loop inside the arrays whatever the setting holds: 200 becomes 75, and
    // -1 becomes 0.
    const int last = std::clamp<int>(SysSettings[62], 0, FSpecLast);
    for (int i = 0; i <= last; ++i) {
        // The prefix test lets a second call with the same folder leave finished names alone. With
        // p as "C:\Suite", "QMWIN.HLP" becomes "C:\Suite\QMWIN.HLP".
        if (kinds[i] > 0 && !names[i].startsWith(p)) names[i] = p + sep + names[i];
    }
}

QString DataLogFSpec() {
    return FSpec[24];
}

// "C:ACT2.DAT" gives "ACT2.DAT", and "D:\Books\a.dat" gives "/Books/a.dat".
QString LegacyNameToPath(const QString& name) {
    QString path = name;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // "C:name" is drive-relative: the name in the current folder. "C:/x" is absolute on that
    // drive; here the drive letter has no meaning, so it is dropped.
    if (path.size() >= 2 && path[1] == QLatin1Char(':') && path[0].isLetter()) path.remove(0, 2);
    return path;
}

} // namespace mv
