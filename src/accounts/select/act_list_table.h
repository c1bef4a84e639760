#pragma once
// The Select Account table: one row of 16 display texts per account, indexed by account
// number (row 0 and numbers without an account stay empty). Built once from the Accounts
// table and kept for the run; single rows are filled when found empty; the balance columns
// follow the current month. Its state is settings slot 67: 0 current, 1 rebuild at the next
// use, 3 accounts added since the build (the list adds their rows without a rebuild).
// The table grows to whatever account number it is asked for: no fixed upper bound.
#include "accounts/chart/format_types.h"
#include "data/accounts/account_list_state.h"

#include <QString>

#include <array>
#include <span>
#include <vector>

namespace mv {

constexpr int kActListCols = 16;
// Columns: 0 Account Name, 1 No, 2 Class, 3 Qualifier, 4 Sym/id, 5 Format, 6 #, 7 COA,
// 8 Date Acq, 9 Qty, 10 Tax Basis, 11 Avg Cost, 12 Active From, 13 Active To, 14 Cost Basis,
// 15 Date Sold.
using ActListRow = std::array<QString, kActListCols>;
using ActListTableT = std::vector<ActListRow>;
extern ActListTableT ActListTable;

constexpr int kActListStateSlot = 67;

bool ActListLoaded();
void SetActListLoaded(bool loaded);
// The highest row of the table (-1 when empty).
qint32 ActListLast();

// Builds the table when it is not loaded or slot 67 is 1.
void EnsureActList();
// Builds the table afresh: a row for every account, the balance columns with the accounts'
// own figures until EnsureActListBalances.
void BuildActList();
// Every build, and every filling of rows since, counts one: whoever keeps something made from
// the table (the list's qualifier filter) makes it again when this number moved.
qint64 ActListBuildCount();
// Rows were filled from the account records: counted, and their balance columns are read
// again from the Balances rows at the next EnsureActListBalances.
void NoteActListRowsFilled();
// The balance columns hold the current month's Balances figures: read again when the month
// changed or rows were filled since.
void EnsureActListBalances();
// InvalidateActList and ActListChanged (slot 67) are the account tables' own
// (data/accounts/account_list_state.h).
// The 60 format names (entry 0 empty).
void InitFormatNames();
const FormatNameTable& ActListFormatNames();

// Fills a row for every account of the entity (deleted ones too).
void LoadActList(ActListTableT& table, const FormatNameTable& names);
// Writes the 16 cells of an account's row (grows the table to it). dates: 1 evaluation,
// 2 acquired, 3 sold (packed); amounts: 0 tax basis (cents), 3 quantity, 5 cost basis (cents).
void FillActListRow(ActListTableT& table, const FormatNameTable& names, qint32 account, const QString& name,
                    qint32 code, std::span<const qint16> dates, std::span<const double> amounts,
                    const QString& desc, qint16 formatType, const QString& fromYear, const QString& toYear);
// Reads the account and (re)fills its row, with empty Active From and Active To.
void AddActListRow(qint32 account);
// The Account Name cell; the row is filled first when the cell is empty.
void ActNamefromList(qint32 account, QString& name);
QString ActNamefromList(qint32 account);
// The Date Acq cell; after filling an empty row, the date in the short date form.
void ActDatefromList(qint32 account, QString& dateText);
// EnsureActList and EnsureActListBalances, then a copy of rows 1 to the last into dest (grown
// as needed).
void CopyActList(ActListTableT& dest);
// The balance columns of every account from the Balances rows of the current year and month.
void LoadActListBalances(ActListTableT& table);
void FillActListBalances(ActListTableT& table, qint32 account, std::span<const double> cost,
                         std::span<const double> tax, std::span<const double> qty);

// Forgets the table (tests and a new entity).
void ResetActList();

} // namespace mv
