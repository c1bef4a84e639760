#pragma once
// The program-wide account-qualifier filter: the pattern, the table it came from, the
// Exclude switch (settings slot 45); the test whether an account passes it, the filter's
// one-line caption, an account's qualifier, and the list of qualifiers in use.
//
// A pattern is a list of parts separated by "+/" or ";". Each part is a wildcard pattern
// compared upper-cased with the account: a part without "/" is a prefix of the qualifier
// (the text after the name's first "/"), a part with "/" a prefix of the whole name, and a
// part ending in "/" selects the names without a qualifier.
#include <QString>

#include <functional>
#include <vector>

namespace mv {

// The current pattern; empty means every account passes. Cleared at start-up.
extern QString AcctQualifier;

QString GetQualTableName();
void SetQualTableName(const QString& name);
// The Exclude switch (settings slot 45): 1 inverts the test.
short AcctQualExclude();
void SetAcctQualExclude(short value);

// The caller sets flag to 1 and puts the account's name into CurAct's name; 1 on return
// means it passes. With an empty pattern the flag is left untouched.
void AcctPassesQualifier(short& flag);
// The same test on a name and a pattern of the caller's (flag in/out as above).
void NamePassesQualifier(const QString& name, const QString& pattern, short exclude, short& flag);
// Sets flag to 0 when the name does not match one part; leaves it otherwise. `invalid`
// receives true when the part is not a valid wildcard pattern.
void MatchAcctQualifier(const QString& part, const QString& name, short& flag, bool* invalid = nullptr);
// The next separator of the pattern from the 1-based start: position counted from start
// (0 when none), length 2 for "+/", 1 for ";".
void NextQualSeparator(const QString& pattern, int start, int& position, int& length);

// The trimmed text after the name's first "/", "" when there is none.
QString QualifierFromActName(const QString& name);
// The caption of the current filter ("" when none): "/JOINT", " A+/B", "BROKERS", and
// " (Exclude)" after it when the switch is set.
QString AcctQualCaption();
// The text before "_sld#" or "_s#" (any case), the markers of sold-lot names.
QString CutSoldSuffix(const QString& text);

// The list behind the qualifier boxes.
struct QualifierList {
    std::vector<QString> Items{QString()};
    short Count = 0;
    short DialogShown = 0;
    QString ForEntity;
};
void FindQualInList(const QString& qualifier, QualifierList& list, bool& found, int& firstEmpty);
// Adds the qualifiers of the entity's accounts (deleted ones too), each once.
void LoadAcctQualifierList(QualifierList& list);

// What a qualifier dialog stores: the box's text left-trimmed and upper-cased (unless entries
// keep their case; not for a table's list), leading "/" removed; Exclude only with a pattern.
void StoreAcctQualPattern(const QString& boxText, bool excludeChecked, bool fromTable = false);

// The Account Qualifier dialog: true while it is shown.
bool IsAcctQualDlgShown();
void SetAcctQualDlgShown(bool shown);
// Runs the Account Qualifier dialog modally (the runner the program installs). A call while it
// is shown returns at once.
void ShowAcctQualDialog();
void SetAcctQualDialogRunner(std::function<void()> runner);

// Resets the filter state (tests and start-up).
void ResetAcctQualifier();

} // namespace mv
