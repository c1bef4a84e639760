/*
 * Holds the program-wide values as plain globals, except the program kind, which is private here
 * and reached through its setter and getter. Both titles are worked out from that kind on each
 * call, so a changed kind shows in the next title asked for.
 */
#include "shell/globals.h"

#include "shell/folders.h"

#include <QDir>

namespace mv {

namespace {
ProgramKind g_kind = ProgramKind::Transactions;
}

std::array<short, SysSettingsMax + 1> SysSettings{};
QString EscChar = QString(QChar(27));
long CurJournalNo = 0;
int CurMonthNo = 0;
long CurEntityNo = 0;
int CurYear = 0;
QString EntityName;
QString OptionsFileName;
QString ValuationDateArg;

QString OptionsFilePath() {
    // An absolute OptionsFileName comes back as it is: QDir::filePath joins only relative names.
    return QDir(ProgramDir()).filePath(OptionsFileName);
}

void SetProgramKind(ProgramKind kind) {
    g_kind = kind;
}
ProgramKind CurrentProgramKind() {
    return g_kind;
}

QString ProgramTitle() {
    return g_kind == ProgramKind::Prices ? QStringLiteral("Maravel Prices")
                                         : QStringLiteral("Maravel Transactions");
}

QString ApplicationTitle() {
    return g_kind == ProgramKind::Prices ? QStringLiteral("Maravel Prices") : QStringLiteral("Maravel");
}

// Repeats the initial values above; a global added there needs its line here too, or one test's
// value reaches the next.
void ResetProgramGlobals() {
    g_kind = ProgramKind::Transactions;
    SysSettings.fill(0);
    EscChar = QString(QChar(27));
    CurJournalNo = 0;
    CurMonthNo = 0;
    CurEntityNo = 0;
    CurYear = 0;
    EntityName.clear();
    OptionsFileName.clear();
    ValuationDateArg.clear();
}

} // namespace mv
