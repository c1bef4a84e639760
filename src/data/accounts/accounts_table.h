#pragma once
// The Accounts table module: one row per account of each entity, keyed by Entity_No and
// Account_No (the internal number). Income and expense accounts (code 20000 and up) and
// account -1 have no detail columns; the writers leave those out and the readers give empty
// values for them. Money columns hold dollars; callers pass whole cents.
//
// An account is passed as separate arguments, as the record-style callers hold it:
//   checks[0]             Last_Check_No
//   dates[1], [2], [3]    packed Evaluation_Date, Date_Acquired, Date_Sold
//   amounts[0] .. [5]     Tax_Basis (cents), Proceeds (cents), Price, Qty, Form_No,
//                         Cost_Basis (cents)
// Active From and Active To (Start_Date, Delete_Date) are date serials, 0 for no date.
#include "data/core/row_image.h"
#include "data/core/sql_exec.h"

#include <QDate>
#include <QString>

#include <array>
#include <functional>
#include <span>

namespace mv {

inline constexpr const char* kAccountsTable = "Accounts";

QString ACTFieldName(int index); // 1 to 24; any other index shows a box and gives ""
QString ACTKeyWhere(long entity, qint32 account);
void ACTOpenRead();
void ACTCloseRead();
void ACTOpenWrite();
void ACTCloseWrite();

// True when the account keeps the detail columns: code below 20000 and number not -1.
bool ACTHasDetail(qint32 account, qint32 code);

// Reads one account (empty values when there is no such row). With callerRs and a non-zero
// useRow, the fields come from the caller's current row instead (its clone stays in the
// module until the next open or close). For an account without detail the amount array is
// left as passed (it may hold that account's budgets).
void ACTSQLReadwithDates(qint32 account, QString& name, qint32& code, std::span<qint32> checks,
                         std::span<qint16> dates, std::span<double> amounts, QString& desc,
                         qint16& formatType, bool& cashFlow, double& activeFrom, double& activeTo,
                         RecordsetVar* callerRs = nullptr, short useRow = 0, std::span<QDate> fullDates = {});
// fullDates (when given, 4 elements like dates) receives the stored dates behind the packed ones.
void ACTSQLRead(qint32 account, QString& name, qint32& code, std::span<qint32> checks,
                std::span<qint16> dates, std::span<double> amounts, QString& desc, qint16& formatType,
                bool& cashFlow, RecordsetVar* callerRs = nullptr, short useRow = 0,
                std::span<QDate> fullDates = {});
// One account's values as ACTSQLReadwithDates reads them, for a caller that wants them whole.
struct AccountRow {
    qint32 account = 0;
    QString name;
    QString desc;
    qint32 code = 0;
    std::array<qint32, 4> checks{};
    std::array<qint16, 4> dates{};
    std::array<double, 13> amounts{};
    qint16 formatType = 0;
    bool cashFlow = false;
    double activeFrom = 0;
    double activeTo = 0;
};
AccountRow ReadAccountRow(qint32 account);
void ACTSQLReadName(qint32 account, QString& name);
// The account's stored name ("" when there is no such account) and whether the account index
// lists it, read in one statement of the current entity. False when the statement failed.
bool ACTSQLReadListed(qint32 account, QString& name, bool& listed);
// The same inside a unit of work that books on the account: on a server the account's row is
// locked until the unit ends and its name read as last committed, so a retirement that came
// first is seen and one that comes later waits (SQLite's write transaction holds the whole
// file). On a server a failure is thrown (a busy database is the caller's to wait for).
bool ACTSQLReadListedLocked(qint32 account, QString& name, bool& listed);
// The account's security symbol ("" when it has none).
void ACTSQLReadSymbol(qint32 account, QString& symbol);
// The account's security as a select expression: its description (where posting keeps a
// security account's symbol, and what Split Sell and the posting's check read), else its Symbol.
QString ACTSecuritySelect();
// Every account of the entity with its name (as ACTSQLReadName reads it) and security (trimmed,
// ACTSecuritySelect), in one read of the table.
void ACTSQLReadAllNames(const std::function<void(qint32 account, const QString& name, const QString& symbol)>& each);
bool ACTSQLExist(qint32 account);

// Whole-row writers; true when the statement ran. fullDates (optional) are the dates read with
// the record: one whose packed date is unchanged is written as it was read. A Form_No (amounts[4]) of magnitude above
// 32767 is written, and left in the caller's array, as 0.
bool ACTSQLAdd(qint32 account, const QString& name, qint32 code, qint16 accountClass,
               std::span<const qint32> checks, std::span<const qint16> dates, std::span<double> amounts,
               const QString& desc, qint16 formatType, bool cashFlow,
               std::span<const QDate> fullDates = {});
bool ACTSQLUpdate(qint32 account, const QString& name, qint32 code, qint16 accountClass,
                  std::span<const qint32> checks, std::span<const qint16> dates, std::span<double> amounts,
                  const QString& desc, qint16 formatType, bool cashFlow,
                  std::span<const QDate> fullDates = {});
// Update when the row exists, else insert.
bool ACTSQLWrite(qint32 account, const QString& name, qint32 code, qint16 accountClass,
                 std::span<const qint32> checks, std::span<const qint16> dates, std::span<double> amounts,
                 const QString& desc, qint16 formatType, bool cashFlow,
                 std::span<const QDate> fullDates = {});

// One-column updates; true when stored (the same value: nothing sent). The column is written
// over its value in `read`, the caller's image of the row (ACTSQLReadImage: what its window
// showed, or what it read inside the unit that writes); false when another user changed it
// since, or when the image does not hold the column. No row in the image: nothing to set.
bool ACTSQLUpdateDesc(qint32 account, const QString& desc, const RowImage& read);
bool ACTSQLUpdateFormatType(qint32 account, qint16 formatType, const RowImage& read);
bool ACTSQLUpdateName(qint32 account, const QString& name, const RowImage& read);
// By column index, for detail accounts only (for another account nothing is written and
// the answer is true). An index the operation does not take shows a box; false.
bool ACTSQLUpdateAmount(qint32 account, int index, qint32 code, double value,
                        const RowImage& read); // 10,18,21,24; 19,20,22 cents
bool ACTSQLUpdateDate(qint32 account, int index, qint32 code, qint16 packedDate,
                      const RowImage& read); // 11, 12, 17
bool ACTSQLUpdateLong(qint32 account, int index, qint32 code, qint32 value, const RowImage& read); // 23
bool ACTSQLUpdateText(qint32 account, int index, qint32 code, const QString& value,
                      const RowImage& read); // 13, 15

// The account's description set to `desc` over `shown`, the description its user was shown
// (a NULL or blanks around it read as the text within): ChangedMeanwhile, with the row as
// stored now, when the stored one is another; Nothing when there is no such account.
RowWrite ACTSQLWriteDescOver(qint32 account, const QString& shown, const QString& desc);

// Whether another account of the entity (number above 0, not `account`) holds the name as
// stored now, compared without regard to case or surrounding blanks.
bool ACTSQLNameHeldByAnother(qint32 account, const QString& name);
// The columns (by index) of the account's row as stored now, read for a write that rests on
// them (on a server the row is held until the unit ends).
RowImage ACTSQLReadImage(qint32 account, const QList<int>& indexes);
// Writes the columns (by index) that differ from the image read, each only while it still
// holds its value as read.
RowWrite ACTSQLWriteChanges(const RowImage& read, const QList<QPair<int, QVariant>>& wanted);

// Highest Account_No of the entity (0 when none); accounts above 0 not named "~Del...".
qint32 MAXACTNo();
qint32 ACTSQLCountLive();

// Scans of the entity's accounts above 0 in Account_No order, optionally within a range of
// codes (a bound of 0 or less is no bound), on a recordset the caller owns. found is -1 while
// a row was read, 0 at the end.
void ACTSQLRangeOpen(RecordsetVar& rs, short& found, qint32 lowCode, qint32 highCode);
void ACTSQLRangeRead(RecordsetVar& rs, qint16& entity, qint32& account, QString& name, qint32& code,
                     std::span<qint32> checks, std::span<qint16> dates, std::span<double> amounts,
                     QString& desc, qint16& formatType, bool& cashFlow, double& activeFrom, double& activeTo,
                     short& found);
void ACTSQLRangeNextDates(RecordsetVar& rs, qint32& account, QString& name, qint32& code,
                          std::span<qint32> checks, std::span<qint16> dates, std::span<double> amounts,
                          QString& desc, qint16& formatType, bool& cashFlow, double& activeFrom,
                          double& activeTo, short& found);
void ACTSQLRangeNext(RecordsetVar& rs, qint32& account, QString& name, qint32& code, std::span<qint32> checks,
                     std::span<qint16> dates, std::span<double> amounts, QString& desc, qint16& formatType,
                     bool& cashFlow, short& found);
void ACTSQLRangeNextYears(RecordsetVar& rs, qint32& account, QString& name, qint32& code,
                          std::span<qint32> checks, std::span<qint16> dates, std::span<double> amounts,
                          QString& desc, qint16& formatType, bool& cashFlow, QString& fromYear,
                          QString& toYear, short& found);
void ACTSQLRangeClose(RecordsetVar& rs);
// Reads the entity's accounts above 0 in Account_No order, each handed to visit.
void ForEachAccountRow(const std::function<void(const AccountRow&)>& visit);

// The year of a date serial as text, " " for no date.
QString ACTStartYearText(double date);
QString ACTDeleteYearText(double date);

// Adds a row with only the entity, a free number and the name, inside a database
// transaction with busy retries. `account` proposes the number (one at or below 0 counts as
// taken) and receives the number used, or 0 when nothing was added. True when added.
bool ACTSQLAddNew(qint32& account, const QString& name);

// Active years: "2005" sets 2005-01-01 (From) or 2005-12-31 (To); empty sets no date.
bool ACTSetStartYear(qint32 account, const QString& yearText, const RowImage& read);
bool ACTSetDeleteYear(qint32 account, const QString& yearText, const RowImage& read);
bool ACTSQLUpdateStartDate(qint32 account, double date, const RowImage& read);
bool ACTSQLUpdateDeleteDate(qint32 account, double date, const RowImage& read);

} // namespace mv
