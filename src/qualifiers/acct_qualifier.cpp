/*
 * Decides whether an account name passes the program-wide qualifier pattern, and keeps that
 * pattern with its caption and dialog state. A dialog stores its text through
 * StoreAcctQualPattern; AcctPassesQualifier then hands the pattern, the Exclude switch and the
 * current account's name to NamePassesQualifier. That method cuts the pattern with
 * NextQualSeparator and tries the parts in turn with MatchAcctQualifier until one matches. The
 * pattern is a global and the switch a settings slot, while the rest of the state sits in one
 * static object. A separate path collects the qualifiers found in the account rows into a list.
 */
#include "qualifiers/acct_qualifier.h"

#include "data/accounts/accounts_table.h"
#include "data/transactions/record_wrappers.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_like.h"
#include "platform/vb/vb_runtime.h"
#include "platform/vb/vb_text.h"
#include "shell/alerts.h"
#include "shell/globals.h"
#include "shell/hourglass.h"
#include "shell/strings.h"

#include <array>

namespace mv {

QString AcctQualifier;

namespace {

constexpr int kExcludeSlot = 45;

// What the filter remembers between calls. `lastBad` is the pattern last reported as invalid, so
// testing many accounts against it brings up one box and not one per account.
struct QualState {
    QString tableName;
    QString lastBad;
    bool dialogShown = false;
    std::function<void()> runner;
};

QualState& Q() {
    static QualState state;
    return state;
}

// True for an empty text too. Only the space character counts as blank.
bool AllBlank(const QString& text) {
    for (QChar c : text)
        if (c != QLatin1Char(' ')) return false;
    return true;
}

// The plain dialog used until the Account Qualifier dialog is installed: one pattern,
// typed as the user types it in that dialog's box; Cancel changes nothing.
void AskQualifierPattern() {
    vb::InputBoxRequest box;
    box.prompt = QStringLiteral("Account qualifier, such as /JOINT or /A+/B (empty for all accounts):");
    box.title = QStringLiteral("Account Qualifier");
    // The stored pattern has no leading "/", so it is put back for display; StoreAcctQualPattern
    // strips it again.
    box.defaultText = AcctQualifier.isEmpty() ? QString() : QLatin1Char('/') + AcctQualifier;
    const std::optional<QString> text = vb::CurrentPrompter().ShowInput(box);
    // No value means Cancel. A confirmed empty text does go on, and clears the filter.
    if (!text) return;
    // A typed pattern no longer comes from a table, and a table name left here would still be
    // shown by AcctQualCaption.
    SetQualTableName(QString());
    StoreAcctQualPattern(*text, AcctQualExclude() == 1);
}

} // namespace

QString GetQualTableName() {
    return Q().tableName;
}
void SetQualTableName(const QString& name) {
    Q().tableName = name;
}
short AcctQualExclude() {
    return SysSettings[kExcludeSlot];
}
void SetAcctQualExclude(short value) {
    SysSettings[kExcludeSlot] = value;
}

// In "A+/B;C" a start of 1 gives position 2 and length 2, and a start of 4 gives position 2 and
// length 1.
void NextQualSeparator(const QString& pattern, int start, int& position, int& length) {
    const int from = std::max(start, 1) - 1;
    const int a = int(pattern.indexOf(QStringLiteral("+/"), from)) + 1;
    const int b = int(pattern.indexOf(QLatin1Char(';'), from)) + 1;
    int at = 0;
    if (a == 0 && b == 0) {
        position = 0;
        length = 1;
        return;
    }
    // The separator that stands first wins, whichever kind it is.
    if (b == 0 || (a != 0 && a < b)) {
        at = a;
        length = 2;
    } else {
        at = b;
        length = 1;
    }
    position = at - from; // counted from start: 1 when it stands at start
}

// This only ever lowers the flag. A caller trying several parts must therefore raise it again
// before each one.
void MatchAcctQualifier(const QString& part, const QString& name, short& flag, bool* invalid) {
    if (invalid) *invalid = false;
    QString subject;
    if (part.contains(QLatin1Char('/'))) {
        subject = name;
    } else {
        const qsizetype k = name.indexOf(QLatin1Char('/'));
        // A part without "/" needs a qualifier to compare with, so a name without one fails, even
        // against "*".
        if (k < 0) {
            flag = 0;
            return;
        }
        subject = name.mid(k + 1);
    }
    if (subject.isEmpty() || AllBlank(subject)) {
        flag = 0;
        return;
    }
    // Trailing blanks would otherwise stand between the name and the "/" added below.
    subject = vb::RTrim(subject);
    bool bad = false;
    if (part.endsWith(QLatin1Char('/'))) {
        if (subject.contains(QLatin1Char('/'))) {
            flag = 0;
            return;
        }
        if (!vb::Like((subject + QLatin1Char('/')).toUpper(), part.toUpper(), &bad)) flag = 0;
    } else {
        // The added "*" makes the part a prefix, so "JO" takes "JOINT". An empty part, as after
        // the ";" of "A;", takes any qualifier that is not blank.
        if (!vb::Like(subject.toUpper(), part.toUpper() + QLatin1Char('*'), &bad)) flag = 0;
    }
    if (bad && invalid) *invalid = true;
}

void NamePassesQualifier(const QString& name, const QString& pattern, short exclude, short& flag) {
    if (pattern.isEmpty()) return;
    // Kept so that each further part starts from the caller's value and not from the 0 of a failed
    // one.
    const short entry = flag;
    bool anyInvalid = false;
    int start = 1;
    int position = 0, length = 1;
    NextQualSeparator(pattern, start, position, length);
    for (;;) {
        bool invalid = false;
        if (position == 0) {
            MatchAcctQualifier(pattern.mid(start - 1), name, flag, &invalid);
            anyInvalid = anyInvalid || invalid;
            break;
        }
        MatchAcctQualifier(pattern.mid(start - 1, position - 1), name, flag, &invalid);
        anyInvalid = anyInvalid || invalid;
        // One matching part is enough; the parts are alternatives.
        if (flag == 1) break;
        // Steps past the part and its separator: in "A+/B", 1 + 2 + 2 - 1 gives 4, where "B"
        // starts.
        start = start + position + length - 1;
        NextQualSeparator(pattern, start, position, length);
        flag = entry;
    }
    if (anyInvalid && pattern != Q().lastBad) {
        Q().lastBad = pattern;
        AlertInfo(QStringLiteral("Invalid Account qualifier:\r\n     ") + pattern + QStringLiteral("\r\n") +
                  vb::ErrorDescription(vb::errInvalidPattern) +
                  QStringLiteral("\r\n\r\nReenter qualifier such as /[A-C] for /A thru /C."));
    }
    // Inverted once, after the last part tried, so Exclude passes the names that no part matched.
    // An empty pattern returned earlier and is not inverted.
    if (exclude == 1) flag = flag == 0 ? 1 : 0;
}

void AcctPassesQualifier(short& flag) {
    NamePassesQualifier(CurAct.Account_Name, AcctQualifier, AcctQualExclude(), flag);
}

QString QualifierFromActName(const QString& name) {
    // The first "/" divides, so "SMITH/JOINT/X" gives "JOINT/X".
    const qsizetype k = name.indexOf(QLatin1Char('/'));
    if (k < 0) return QString();
    return name.mid(k + 1).trimmed();
}

QString AcctQualCaption() {
    const QString table = Q().tableName;
    // A table's name is shown in preference to the pattern.
    const QString t = table.isEmpty() ? AcctQualifier : table;
    if (t.isEmpty()) return QString();
    QString prefix;
    if (t.startsWith(QLatin1Char('/')))
        prefix.clear();
    else if (t.contains(QLatin1Char('/')))
        prefix = QStringLiteral(" ");
    else if (t == table)
        prefix.clear();
    else
        prefix = QStringLiteral("/");
    QString caption = prefix + t;
    if (AcctQualExclude() > 0) caption += QStringLiteral(" (Exclude)");
    return caption;
}

QString CutSoldSuffix(const QString& text) {
    // The search runs on a lower-cased copy, but the cut is made in the original, which keeps its
    // case: "Joint_SLD#2" gives "Joint".
    const QString lower = text.toLower();
    qsizetype k = lower.indexOf(QStringLiteral("_sld#"));
    if (k < 0) k = lower.indexOf(QStringLiteral("_s#"));
    return k >= 0 ? text.left(k) : text;
}

// Compares exactly, case included. `firstEmpty` is a 0-based index, -1 when no entry is empty, and
// lets the caller fill a gap before growing the list.
void FindQualInList(const QString& qualifier, QualifierList& list, bool& found, int& firstEmpty) {
    found = false;
    firstEmpty = -1;
    for (int i = 0; i < int(list.Items.size()); ++i) {
        if (list.Items[size_t(i)] == qualifier) {
            found = true;
            return;
        }
        if (firstEmpty < 0 && list.Items[size_t(i)].isEmpty()) firstEmpty = i;
    }
}

void LoadAcctQualifierList(QualifierList& list) {
    HourglassOn();
    ForEachAccountRow([&list](const AccountRow& r) {
        // The sold marker is cut first, so "JOINT" and "JOINT_S#1" make one entry.
        const QString q = CutSoldSuffix(QualifierFromActName(r.name));
        bool inList = false;
        int empty = -1;
        FindQualInList(q, list, inList, empty);
        if (!inList) {
            if (empty >= 0)
                list.Items[size_t(empty)] = q;
            else
                list.Items.push_back(q);
        }
    });
    HourglassOff();
}

void StoreAcctQualPattern(const QString& boxText, bool excludeChecked, bool fromTable) {
    QString text = boxText;
    if (!fromTable) {
        // Leading blanks must go before the loop below, which would not see a "/" behind them.
        text = UCaseByOption(vb::LTrim(text));
    }
    while (text.startsWith(QLatin1Char('/')))
        text.remove(0, 1);
    AcctQualifier = text;
    // A text of "/" alone ends up empty and switches Exclude off as well.
    SetAcctQualExclude(!text.isEmpty() && excludeChecked ? 1 : 0);
}

bool IsAcctQualDlgShown() {
    return Q().dialogShown;
}
void SetAcctQualDlgShown(bool shown) {
    Q().dialogShown = shown;
}

void ShowAcctQualDialog() {
    // A second call while the dialog runs returns at once, changing nothing.
    if (Q().dialogShown) return;
    // Raised before the dialog runs, because a modal dialog still handles events that could call
    // this again.
    Q().dialogShown = true;
    if (Q().runner)
        Q().runner();
    else
        AskQualifierPattern();
    Q().dialogShown = false;
}

void SetAcctQualDialogRunner(std::function<void()> runner) {
    Q().runner = std::move(runner);
}

// Also forgets the last reported pattern, so the same invalid one is reported anew. The installed
// dialog runner stays.
void ResetAcctQualifier() {
    AcctQualifier.clear();
    Q().tableName.clear();
    Q().lastBad.clear();
    Q().dialogShown = false;
    SetAcctQualExclude(0);
}

} // namespace mv
