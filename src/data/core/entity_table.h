#pragma once
// The suite's Entity table: one row per set of books, read once at start-up into the
// program-wide values, and written back one column at a time.
#include "data/core/row_image.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

namespace mv {

// The entity's user amounts (User_Amt0 to User_Amt10) and journal account (at least 1).
extern std::array<double, 11> USRAmt;
extern long EntityJournalNo;

// The outputs of the row read.
struct EntityRow {
    QString name;
    short type = 0;
    QString calendar;
    QString mnt;
    qint16 lastAccessed = 0; // packed date
    int activeMonth = 0;
    QString password;
    QString firstName;
    QString spouse;
    QString lastName;
    int startMonth = 0;
    int endMonth = 0;
    short outputMode = 0;
    short logon = 0;
    QString dataVersion;
    QString timeLog;
    QString operatorName;
    QString preparedBy;
    short status = 0;
    short lastYearAccessed = 0;
};

using SettingsArray = std::array<short, 151>;

QString USRFieldName(int index);
// The index of a column by its name; 0 when the table has no such column (no box).
int USRFieldIndex(const QString& name);
QString USRKeyWhere(long entityNo);
void USROpenRead();
void USRCloseRead();
void USROpenWrite();
void USRCloseWrite();

// Reads the entity's row; with readOptions, the option columns go into `settings`.
void USRSQLRead(long entityNo, EntityRow& row, SettingsArray& settings, std::array<double, 11>& userAmt,
                bool readOptions);
// Entity_Name, "" when the entity has no row.
QString USRSQLReadName(long entityNo);
// Year_List of the entity (in `database` when not empty).
void USRSQLReadYearList(long entityNo, QString& yearList, const QString& database);
// An account setting (a column by its index) set to `value` over `shown`, the account this copy
// read and shows for it (0: none, stored as 0, NULL or below): ChangedMeanwhile, with the row
// as stored now, when another user set it otherwise since.
RowWrite USRWriteAccountColumn(long entityNo, int columnIndex, long shown, long value);
// Each of the named columns that holds `accountNo` as stored now is set to 0 (a column another
// user pointed elsewhere meanwhile keeps their account). `stored` receives every named column's
// value as stored once the change is made. False when a statement failed.
bool USRSQLClearAccountColumns(long entityNo, const QStringList& columns, long accountNo, QList<long>& stored);
// User_Amt<first> .. User_Amt<first + count - 1> as stored now, for a window that shows them
// and writes back what the user changed.
RowImage USRReadUserAmts(long entityNo, int first, int count, ReadLock lock = ReadLock::None);
// The amounts given (User_Amt index, value) that differ from `read`, each over its value as read.
RowWrite USRWriteUserAmts(const RowImage& read, const QList<QPair<int, double>>& amounts);
// Last_Eval_Date of the entity's row as stored now (found false: no such row).
RowImage USRReadValuationDate(long entityNo, ReadLock lock = ReadLock::None);
// Last_Eval_Date set to `date` (an invalid date is no date) over its value in `read`, the
// caller's image (USRReadValuationDate): ChangedMeanwhile, with the row as stored now, when
// another user recorded another date since. Only that column is written; no row: nothing.
RowWrite USRWriteValuationDate(const RowImage& read, const QDate& date);
// A stored password of "?" only (or empty) comes back in its packed form of eight "_".
void USRPasswordText(QString& password);
int USRMonthClamp(int month);

} // namespace mv
