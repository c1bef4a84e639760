/*
 * Offers chart accounts for numbered list kinds in a pick list and stores the one chosen for a
 * special role. SelectSpecialAct turns a button kind into its kKinds row, gets a choice through
 * PickJnlAct and BuildJnlActList, then writes the Entity column inside a chart unit, where
 * SpecialActStillListed repeats the list's tests on the stored data. Lists are 1-based: element 0
 * is a placeholder that the count leaves out. The role's SysSettings slot is both the preselection
 * and the value the write expects to replace, so it changes only after the write has answered.
 * SelectClassBox stands apart from this path.
 */
#include "accounts/select/special_accounts.h"

#include "accounts/chart/tax_codes.h"
#include "accounts/select/act_find.h"
#include "data/accounts/account_classes.h"
#include "data/accounts/account_index.h"
#include "data/accounts/accounts_table.h"
#include "data/accounts/chart_unit.h"
#include "data/core/row_image.h"
#include "data/accounts/coa_index.h"
#include "data/core/entity_table.h"
#include "data/transactions/record_wrappers.h"
#include "platform/db/db_error.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_runtime.h"
#include "platform/vb/vb_text.h"
#include "shell/alerts.h"
#include "shell/globals.h"
#include "shell/hourglass.h"
#include "shell/numbers.h"
#include "ui/toolkit/list_box.h"
#include "ui/toolkit/option_box.h"

#include <algorithm>
#include <array>

namespace mv {

namespace {

// The order is button kind, list kind, settings slot, Entity column. Slot and column are separate
// numbers: button 4 opens list 77, reads SysSettings[63] and writes column 38, while button 3 has
// 41 for both.
const SpecialActKind kKinds[] = {
    {3, 76, 41, 41}, {4, 77, 63, 38}, {6, 78, 64, 40}, {5, 79, 44, 42}, {7, 80, 93, 39},
};

// nullptr means the list fills no role; BuildJnlActList then uses the caller's preselection and
// adds no "(none)" line.
const SpecialActKind* KindOfList(int listKind) {
    for (const auto& k : kKinds)
        if (k.listKind == listKind) return &k;
    return nullptr;
}

} // namespace

const SpecialActKind* SpecialActKindOf(int buttonKind) {
    for (const auto& k : kKinds)
        if (k.buttonKind == buttonKind) return &k;
    return nullptr;
}

// Kinds 77, 78 and 80 look at the tax code alone, the other kinds handled at the account code
// alone. The three share one test, so their roles are offered the same accounts.
bool JnlActKindAdmits(int listKind, qint32 code, qint16 taxCode) {
    switch (listKind) {
    case 1:
        return IsCheckJnl(code);
    case 2:
        return IsBankIDJnl(code);
    case 3:
        return IsCreditCardJnl(code);
    case 4:
        return IsJnlCode101(code);
    case 5:
        return IsJEJnl(code);
    case 6:
    case 79:
        return IsUnrealGainCode(code);
    case 7:
        return IsInvNoJnl(code);
    case 8:
        return IsRefNoJnl(code);
    case 9:
        return IsJnlCode170(code);
    case 10:
        return IsJnlCode400(code);
    case 11:
        return IsAssetCode(code);
    case 12:
        return IsLiabEquityCode(code);
    case 76:
        return IsTransferClrCode(code);
    case 77:
    case 78:
    case 80:
        return IsCapGainTaxCode(taxCode);
    default:
        return false;
    }
}

void ListJnlActs(int listKind, std::vector<qint32>& accounts, long& count) {
    COAIdxArrays chart;
    GRPIDXSQLReadAll(chart);
    accounts.assign(1, 0);
    count = 0;
    // Account 1 is added without consulting the chart, so the candidate list for these two kinds
    // is never empty.
    if (listKind == 6 || listKind == 79) {
        accounts.push_back(1);
        ++count;
    }
    const bool capGain = listKind == 77 || listKind == 78 || listKind == 80;
    // Element 0 of Account_Code holds the row count, so rows start at 1; the loop's second bound
    // keeps p inside the array if that count is larger than the array.
    const qint32 rows = chart.Account_Code.empty() ? 0 : chart.Account_Code[0];
    for (qint32 p = 1; p <= rows && p < qint32(chart.Account_Code.size()); ++p) {
        const qint32 code = chart.Account_Code[size_t(p)];
        // Ending the scan here relies on the chart's order: an account that would be admitted
        // further down is not found. Kinds 77, 78 and 80 stop on IsExpenseCode, the rest on
        // IsIncExpCode.
        if (capGain ? IsExpenseCode(code) : IsIncExpCode(code)) break;
        if (chart.Group_Type[size_t(p)] < 4) continue;
        if (JnlActKindAdmits(listKind, code, chart.Tax_Code[size_t(p)])) {
            accounts.push_back(chart.Group_No[size_t(p)]);
            ++count;
        }
    }
}

// The three lists grow in step, so one position serves them all. For a role with candidates 12, 15
// and 20, of which 15 is inactive, accounts becomes {0, 12, 20, -1} and count 3; a setting of 20
// preselects 2, while 0 or 15 preselects 3, the "(none)" line. numberToPreselect matters only for
// kinds that fill no role.
void BuildJnlActList(int listKind, std::vector<qint32>& accounts, long& count, long& preselected,
                     QStringList& texts, std::vector<long>& values, qint32 numberToPreselect) {
    HourglassOn();
    std::vector<qint32> candidates;
    long candidateCount = 0;
    // The list grows to what it needs; no size taken from the highest account number.
    ListJnlActs(listKind, candidates, candidateCount);
    accounts.assign(1, 0);
    values.assign(1, 0);
    if (texts.isEmpty()) texts << QString();
    while (texts.size() > 1)
        texts.removeLast();
    count = 0;
    preselected = 0;
    // Without candidates a role's list gets no "(none)" line either, and PickJnlAct reports that
    // none were found. If candidates exist but are all inactive, a role's list still offers
    // "(none)".
    if (candidateCount == 0) {
        HourglassOff();
        return;
    }
    const SpecialActKind* kind = KindOfList(listKind);
    for (long i = 1; i <= candidateCount; ++i) {
        const qint32 a = candidates[size_t(i)];
        const AccountRow row = ReadAccountRow(a);
        if (IsInactiveinYear(ACTStartYearText(row.activeFrom), ACTDeleteYearText(row.activeTo))) continue;
        ++count;
        accounts.push_back(a);
        texts << vb::RTrim(row.name) + QLatin1Char(' ') + ActNoInParens(a);
        values.push_back(count);
        const qint32 wanted = kind ? SysSettings[size_t(kind->settingsSlot)] : numberToPreselect;
        if (preselected == 0 && a == wanted) preselected = count;
    }
    if (kind) {
        ++count;
        accounts.push_back(-1);
        texts << QStringLiteral("(none)");
        values.push_back(count);
        if (SysSettings[size_t(kind->settingsSlot)] == 0) preselected = count;
        // A stored account that is no longer a candidate preselects "(none)"; the setting
        // itself changes only when the user chooses, so a cancelled list changes nothing.
        if (preselected == 0) preselected = count;
    }
    HourglassOff();
}

qint32 PickJnlAct(int listKind, const QString& caption, QString* shownText) {
    std::vector<qint32> accounts;
    std::vector<long> values;
    QStringList texts;
    long count = 0, preselected = 0;
    BuildJnlActList(listKind, accounts, count, preselected, texts, values, qint32(EntityJournalNo));
    if (count == 0) {
        AlertInfo(QStringLiteral("None found in ") + caption);
        return 0;
    }
    texts[0] = caption;
    // The order is the identity, so the position the list box returns indexes accounts and texts
    // directly.
    std::vector<long> order(size_t(count) + 1, 0);
    for (long i = 1; i <= count; ++i)
        order[size_t(i)] = i;
    short width = MinInt(30, short(std::min<long>(LenMax(texts, count), 32767)));
    short top = 5, bottom = 0;
    const short chosen = ShowListBox(texts, order, count, preselected, width, top, 40, bottom);
    if (chosen <= 0 || chosen > count) return 0;
    const qint32 number = accounts[size_t(chosen)];
    if (shownText) *shownText = texts[chosen];
    // The shared CurAct changes at the moment of picking, before the caller has checked or stored
    // the number.
    CurAct.Account_No = number;
    CurAct.BalanceKind = 1;
    ACTFileRead();
    return number;
}

bool SpecialActStillListed(int listKind, qint32 account) {
    std::vector<qint32> candidates;
    long count = 0;
    ListJnlActs(listKind, candidates, count);
    // The search starts after the placeholder, so an account of 0 cannot match it.
    if (std::find(candidates.begin() + 1, candidates.end(), account) == candidates.end()) return false;
    QString name;
    bool listed = false;
    if (!ACTSQLReadListedLocked(account, name, listed) || !listed) return false;
    if (name.trimmed().startsWith(QStringLiteral("~Del~"))) return false;
    const AccountRow row = ReadAccountRow(account);
    return !IsInactiveinYear(ACTStartYearText(row.activeFrom), ACTDeleteYearText(row.activeTo));
}

namespace {

// The choice stored in one unit with the check that the account chosen may still fill the
// role: another copy may have deleted it, moved it to another category or made it inactive
// while the list was up. Gone: false, nothing written.
RowWrite StoreSpecialAct(const SpecialActKind& kind, long shown, qint32 value, bool& live) {
    // live turns false only when the account fails the check. The result is then Nothing, so the
    // caller has to test live before it reads the result.
    live = true;
    RowWrite w;
    try {
        BeginChartUnit();
        // The check belongs inside the unit, where its reads hold until the write is done. A value
        // of 0 names no account and skips it.
        if (value > 0 && !SpecialActStillListed(kind.listKind, value)) {
            live = false;
            RollbackChartUnit();
            return {RowWrite::Nothing, {}, {}};
        }
        w = USRWriteAccountColumn(CurEntityNo, kind.entityColumn, shown, value);
        if (w.result == RowWrite::Written) CommitChartUnit();
        else RollbackChartUnit();
    } catch (const db::DbError& e) {
        // Rolling back before the message box means the unit is not left open while the user reads
        // the text.
        RollbackChartUnit();
        vb::MsgBox(QStringLiteral("Error:") + vb::Str(e.Number()) + QLatin1Char(' ') + e.Description());
        return {RowWrite::Failed, {}, {}};
    }
    return w;
}

} // namespace

void SelectSpecialAct(int buttonKind, const QString& caption, bool& changed) {
    const SpecialActKind* kind = SpecialActKindOf(buttonKind);
    if (!kind) {
        vb::MsgBox(QStringLiteral("ICom invalid") + vb::Str(buttonKind));
        return;
    }
    changed = false;
    QString shownText;
    const qint32 n = PickJnlAct(kind->listKind, caption, &shownText);
    if (n == 0) return;
    // The list marks "(none)" with -1; the column and the slot store it as 0.
    const qint32 value = n == -1 ? 0 : n;
    // The settings slots are 16-bit: a number they cannot hold is refused, not cut.
    if (value > 32767) {
        AlertInfo(QStringLiteral("Account") + vb::Str(int(value)) +
                  QStringLiteral(" cannot be a special account: its number is above 32767."));
        return;
    }
    // Stored over the account this copy shows for the role: another user's choice made since
    // is told and kept, and the setting here takes it.
    short& slot = SysSettings[size_t(kind->settingsSlot)];
    bool live = true;
    const RowWrite w = StoreSpecialAct(*kind, slot, value, live);
    if (!live) {
        AlertInfo(ChangedMeanwhileText(caption, {shownText + QStringLiteral(": stored now deleted or no longer ") +
                                                 QStringLiteral("one of these accounts, shown listed")}));
        return;
    }
    // With 1200 shown, 1300 stored by another user and 1400 chosen here, the alert names all
    // three, the column keeps 1300 and the slot becomes 1300. changed stays false.
    if (w.result == RowWrite::ChangedMeanwhile) {
        const auto account = [](qint64 n) {
            return n > 0 ? QString::number(n) : QStringLiteral("(none)");
        };
        const qint64 now = w.storedNow.found ? w.storedNow.Value(w.changed.value(0)).toLongLong() : 0;
        AlertInfo(ChangedMeanwhileText(caption, {caption + QStringLiteral(": stored now ") + account(now) +
                                                 QStringLiteral(", shown ") + account(slot) + QStringLiteral(", yours ") +
                                                 account(value) + QStringLiteral(" (not saved)")}));
        if (w.storedNow.found && now >= 0 && now <= 32767) slot = short(now);
        return;
    }
    // A write that failed leaves the slot as it was, so the setting does not run ahead of the
    // Entity column.
    if (!w.Stored()) return;
    changed = true;
    slot = short(value);
}

// classChoice is 1-based going in and 0-based coming out: Equity is option 3 and returns 2. Passed
// back unchanged, that 2 would preselect Liability, so a caller that reopens the chooser has to
// add 1.
void SelectClassBox(QString& answer, short& classChoice) {
    const QString pieces = QStringLiteral("Asset    LiabilityEquity   Income   Expense  ");
    QStringList options;
    options << QStringLiteral("Select Class");
    std::vector<short> hotKeys{0};
    // Captions are cut nine characters at a time, so the padding blanks count: "Liability" fills
    // its piece and "Equity" starts at position 18. Equity shares its first letter with Expense
    // and is the one given hot key 2.
    for (int i = 0; i < 5; ++i) {
        options << pieces.mid(i * 9, 9);
        hotKeys.push_back(i == 2 ? 2 : 1);
    }
    short preselect = classChoice, width = 19, top = 0, left = 0;
    const short chosen = ShowOptionBox(options, hotKeys, 5, preselect, width, top, left, true);
    if (chosen >= 1 && chosen <= 5) {
        classChoice = short(chosen - 1);
        answer.clear();
    } else {
        classChoice = -32767;
        answer = EscChar;
    }
}

} // namespace mv
