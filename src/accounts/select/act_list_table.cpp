/*
 * Holds one row of ready-made display text for each account number, shared by the whole program as
 * ActListTable. A build fills the rows from the account records, and EnsureActListBalances then
 * replaces the quantity and money columns with the figures of the current month. Filling rows from
 * the records marks the month's figures as stale, so a caller that needs balances must ensure the
 * list first and the balances after it. Look-ups of a single name or date read just the one
 * account when its cell is blank.
 */
#include "accounts/select/act_list_table.h"

#include "data/accounts/account_classes.h"
#include "data/accounts/accounts_table.h"
#include "data/accounts/balances_table.h"
#include "data/transactions/record_wrappers.h"
#include "platform/vb/vb_date.h"
#include "platform/vb/vb_number.h"
#include "platform/vb/vb_runtime.h"
#include "qualifiers/acct_qualifier.h"
#include "shell/globals.h"
#include "shell/numbers.h"
#include "shell/strings.h"

#include <QLocale>

namespace mv {

ActListTableT ActListTable;

namespace {

struct TableState {
    bool loaded = false;
    bool namesLoaded = false;
    FormatNameTable names;
    qint64 builds = 0;
    // The month whose Balances figures the balance columns hold; -1 when rows were filled
    // from the account records since they were read.
    int balanceMonth = -1;
};

// A function-local static is constructed at first use, so it does not depend on the order in which
// global objects are set up.
TableState& T() {
    static TableState state;
    return state;
}

QString RTrimmed(const QString& text) {
    int n = int(text.size());
    while (n > 0 && text.at(n - 1).isSpace())
        --n;
    return text.left(n);
}

QString DateCell(qint16 packed) {
    if (packed == 0) return QString();
    return PackedDateTextSafe(packed, QStringLiteral("mmm dd yy")).trimmed();
}

QString QtyText(double qty) {
    // The pattern leaves a bare decimal point on whole quantities: 1500 formats as "1,500." and is
    // trimmed to "1,500".
    return TrimTrailingDot(vb::Format(qty, QStringLiteral("#,###.####")));
}

QString MoneyText(double cents) {
    // Amounts are held in cents: 123456 gives "1,234.56".
    return vb::Format(cents / 100.0, QStringLiteral("#,###.00"));
}

void GrowTo(ActListTableT& table, qint32 account) {
    // The table only grows here. Growing may move the rows, so a reference to a row must be taken
    // after this call, as FillActListRow does.
    if (account >= qint32(table.size())) table.resize(size_t(account) + 1);
}

} // namespace

bool ActListLoaded() {
    return T().loaded;
}
void SetActListLoaded(bool loaded) {
    T().loaded = loaded;
}
qint32 ActListLast() {
    return qint32(ActListTable.size()) - 1;
}

void InitFormatNames() {
    if (T().namesLoaded) return;
    FillFormatFields(T().names);
    T().namesLoaded = true;
}

const FormatNameTable& ActListFormatNames() {
    InitFormatNames();
    return T().names;
}

void EnsureActList() {
    // A 1 in the slot asks for a rebuild even when a list is loaded; BuildActList sets it back to
    // 0.
    if (SysSettings[kActListStateSlot] != 1 && T().loaded) return;
    BuildActList();
}

void BuildActList() {
    // The row index is the account number, so there is a row for each number from 0 to the
    // highest, and at least row 0. Fresh rows drop the text of accounts that are gone.
    ActListTable.assign(size_t(std::max<qint32>(MAXACTNo(), 0)) + 1, ActListRow{});
    InitFormatNames();
    LoadActList(ActListTable, T().names);
    T().loaded = true;
    SysSettings[kActListStateSlot] = 0;
    // The rows carry the accounts' own figures until the list or the split sell reads the
    // month's (a look-up on its way here reads no balances).
    NoteActListRowsFilled();
}

qint64 ActListBuildCount() {
    return T().builds;
}

void NoteActListRowsFilled() {
    ++T().builds;
    // No month equals -1, so the next EnsureActListBalances reads the figures again.
    T().balanceMonth = -1;
}

void EnsureActListBalances() {
    if (!T().loaded || T().balanceMonth == CurMonthNo) return;
    LoadActListBalances(ActListTable);
    T().balanceMonth = CurMonthNo;
}

void LoadActList(ActListTableT& table, const FormatNameTable& names) {
    ForEachAccountRow([&](const AccountRow& r) {
        FillActListRow(table, names, r.account, r.name, r.code, r.dates, r.amounts, r.desc, r.formatType,
                       ACTStartYearText(r.activeFrom), ACTDeleteYearText(r.activeTo));
    });
}

void FillActListRow(ActListTableT& table, const FormatNameTable& names, qint32 account, const QString& name,
                    qint32 code, std::span<const qint16> dates, std::span<const double> amounts,
                    const QString& desc, qint16 formatType, const QString& fromYear, const QString& toYear) {
    // For a balance sheet code the caller must pass at least 4 dates and 6 amounts, as entries up
    // to dates[3] and amounts[5] are read.
    if (account < 0) return;
    GrowTo(table, account);
    ActListRow& row = table[size_t(account)];
    const QString trimmed = RTrimmed(name);
    row[0] = trimmed;
    row[1] = vb::Str(int(account));
    row[2] = ClassNamebyNo(ClassofCode(code));
    row[3] = QualifierFromActName(trimmed);
    row[4] = desc;
    row[5] = formatType >= 0 && formatType < kFormatTypeCount ? names[size_t(formatType)] : QString();
    row[6] = QString::number(formatType);
    row[7] = QString::number(code);
    row[12] = fromYear;
    row[13] = toYear;
    if (IsBalSheetCode(code)) {
        row[8] = DateCell(dates[2]);
        row[15] = DateCell(dates[3]);
        row[10] = MoneyText(amounts[0]);
        row[14] = MoneyText(amounts[5]);
        const double qty = amounts[3];
        // The unit figure is the amount over the quantity: 150000 cents over 100 gives 1500 cents,
        // shown as "15.00". A zero quantity leaves both cells blank and avoids the division.
        if (qty != 0) {
            row[9] = QtyText(qty);
            row[11] = MoneyText(amounts[0] / qty);
        } else {
            row[9].clear();
            row[11].clear();
        }
    } else {
        // The row may be an old one filled again, so figures from an earlier code must not linger.
        for (int c : {8, 9, 10, 11, 14, 15})
            row[size_t(c)].clear();
    }
}

void AddActListRow(qint32 account) {
    if (account < 0) return;
    const qint32 saved = CurAct.Account_No;
    const qint16 kind = CurAct.BalanceKind;
    // The read works on the global CurAct, so the number and BalanceKind are saved before it and
    // put back afterwards.
    CurAct.Account_No = account;
    CurAct.BalanceKind = 4;
    ACTFileRead();
    CurAct.BalanceKind = kind;
    if (T().loaded) GrowTo(ActListTable, account);
    InitFormatNames();
    FillActListRow(ActListTable, T().names, account, CurAct.Account_Name, CurAct.Account_Code, CurAct.Dates,
                   CurAct.Budget, CurAct.Account_Desc, CurAct.Format_Type, QString(), QString());
    // A row added before any build leaves the list unloaded, so the full build still takes place
    // later.
    if (T().loaded) NoteActListRowsFilled();
    CurAct.Account_No = saved;
}

void ActNamefromList(qint32 account, QString& name) {
    if (!T().loaded) EnsureActList();
    // A blank name counts as a row not yet filled, so the account is read and the cell tried
    // again. A negative number adds no row and gives an empty name.
    if (account >= 0 && account <= ActListLast() && !ActListTable[size_t(account)][0].isEmpty()) {
        name = ActListTable[size_t(account)][0];
        return;
    }
    AddActListRow(account);
    name = account >= 0 && account <= ActListLast() ? ActListTable[size_t(account)][0] : QString();
}

QString ActNamefromList(qint32 account) {
    QString name;
    ActNamefromList(account, name);
    return name;
}

void ActDatefromList(qint32 account, QString& dateText) {
    if (!T().loaded) EnsureActList();
    if (account >= 0 && account <= ActListLast() && !ActListTable[size_t(account)][8].isEmpty()) {
        dateText = ActListTable[size_t(account)][8];
        return;
    }
    AddActListRow(account);
    if (account < 0 || account > ActListLast()) {
        dateText.clear();
        return;
    }
    const auto date = vb::ParseDate(ActListTable[size_t(account)][8]);
    dateText = date ? QLocale::system().toString(*date, QLocale::ShortFormat) : QString();
}

void CopyActList(ActListTableT& dest) {
    EnsureActList();
    EnsureActListBalances();
    // The copy never shortens dest: row 0 and any rows past the table's end keep what they held.
    if (dest.size() < ActListTable.size()) dest.resize(ActListTable.size());
    for (size_t r = 1; r < ActListTable.size(); ++r)
        dest[r] = ActListTable[r];
}

void LoadActListBalances(ActListTableT& table) {
    CurAct.MonthFrom = 0;
    CurAct.MonthTo = 12;
    // What each account held in the month: the year's row, else the year before's December,
    // else its Accounts row less what later years changed (a list on a past year never shows a
    // lot bought or sold out after it as held then).
    const int m = std::clamp(CurMonthNo, 0, 12);
    ForEachHoldingAt(CurYear, m, [&table, m](qint32 account, const HoldingPosition& p) {
        // Only slot m is filled, which is enough because FillActListBalances clamps CurMonthNo the
        // same way and reads that one slot.
        std::array<double, 13> cost{}, tax{}, qty{};
        cost[size_t(m)] = p.cost;
        tax[size_t(m)] = p.tax;
        qty[size_t(m)] = p.qty;
        FillActListBalances(table, account, cost, tax, qty);
    });
}

void FillActListBalances(ActListTableT& table, qint32 account, std::span<const double> cost,
                         std::span<const double> tax, std::span<const double> qty) {
    // A Balances row of an account the table does not hold yet has nowhere to go.
    if (account < 0 || account >= qint32(table.size())) return;
    ActListRow& row = table[size_t(account)];
    const int m = std::clamp(CurMonthNo, 0, 12);
    // The code is read back from the row's own text, so the row must have been filled before its
    // balances. A row with no name or with another kind of code has its figures cleared instead.
    const qint32 code = row[7].toInt();
    if (row[0].isEmpty() || !IsBalSheetCode(code)) {
        for (int c : {9, 10, 11, 14})
            row[size_t(c)].clear();
        return;
    }
    row[10] = MoneyText(tax[size_t(m)]);
    row[14] = MoneyText(cost[size_t(m)]);
    if (qty[size_t(m)] != 0) {
        row[9] = QtyText(qty[size_t(m)]);
        row[11] = MoneyText(tax[size_t(m)] / qty[size_t(m)]);
    } else {
        row[9].clear();
        row[11].clear();
    }
}

void ResetActList() {
    // The format names and the build count are kept; the next EnsureActList builds the rows anew.
    ActListTable.clear();
    T().loaded = false;
    T().balanceMonth = -1;
}

} // namespace mv
