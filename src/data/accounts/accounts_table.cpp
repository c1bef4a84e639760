/*
 * Reads and writes the rows of the Accounts table for the current entity. Single-row reads go
 * through one shared module recordset, while range reads use a recordset of the caller, opened
 * first, read row by row until found turns 0, and then closed. Whole rows are written by key, but
 * changes to single columns rest on a RowImage read beforehand, so that a value changed meanwhile
 * can be noticed. ACTHasDetail decides on both sides whether the dates, amounts and description
 * take part. A new account gets its number and a bare row from ACTSQLAddNew in one transaction.
 */
#include "data/accounts/accounts_table.h"

#include "data/accounts/account_classes.h"
#include "data/core/field_readers.h"
#include "data/core/sql_connection.h"
#include "data/core/sql_exec.h"
#include "data/core/table_module.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_date.h"
#include "platform/vb/vb_number.h"
#include "platform/vb/vb_runtime.h"
#include "shell/globals.h"
#include "shell/numbers.h"
#include "shell/strings.h"

#include <QSqlQuery>

#include <cmath>

namespace mv {

namespace {
const QString kTable = QString::fromLatin1(kAccountsTable);

// The place in this array is the column index used throughout, in the calls of F as well as in the
// index arguments of the update methods, and slot 0 is unused. Moving an entry would silently
// redirect reads and writes to another column.
const char* const kColumns[] = {
    nullptr,       "Entity_No",    "Account_No",   "Account_Name", "Account_Class",     "Start_Date",
    "Delete_Date", "Account_Code", "Amt_Currency", "Cash_Flow",    "Format_Type",       "Date_Acquired",
    "Date_Sold",   "Symbol",       "CUSIP",        "Account_Desc", "Broker_Account_Id", "Evaluation_Date",
    "Price",       "Tax_Basis",    "Cost_Basis",   "Qty",          "Proceeds",          "Last_Check_No",
    "Form_No",
};

// One module serves the single-row reads here, so they share its recordset: a value must be taken
// out before the next of these reads opens it again.
TableModule& Module() {
    static TableModule module(kTable, ACTFieldName);
    return module;
}

QString F(int index) {
    return ACTFieldName(index);
}

QString AccountObject(qint32 account) {
    return QStringLiteral("for account:") + vb::Str(static_cast<long long>(account));
}

QString EntityObject() {
    return ForEntityRows(QStringLiteral("ACT"));
}

QString Where(qint32 account) {
    return ACTKeyWhere(CurEntityNo, account);
}

// The 32767 rule of Form_No: a larger magnitude is stored (and kept) as 0.
void LimitFormNo(std::span<double> amounts) {
    // The change goes through the span into the caller's own array: 40000 becomes 0 there too,
    // while 32767 and -32767 stay.
    if (std::fabs(amounts[4]) > 32767) amounts[4] = 0;
}

// Runs one statement for writing under the operation's error box; true when it ran.
bool WriteTrapped(const QString& sql, const QString& phrase, const QString& object) {
    return Module().WriteStep([&] { return Module().Query(sql); }, phrase, object);
}

ColumnValues KeyOf(qint32 account) {
    return {{QStringLiteral("Entity_No"), qint64(CurEntityNo)}, {QStringLiteral("Account_No"), qint64(account)}};
}

// One column set to a text (none: NULL), over its value in the caller's image: the value its
// window showed, or read inside the unit that writes. An image without the column rests on
// nothing and writes nothing. No row: nothing to set.
bool UpdateOne(const QString& column, const QString& text, const RowImage& read) {
    // This is the difference between the two early returns: a column that was not read is a
    // failure, a row that does not exist is not.
    if (!read.Has(column)) return false;
    if (!read.found) return true;
    // An empty text becomes NULL, so clearing a field and never having filled it look the same in
    // the table.
    return WriteChangedColumns(read, {{column, text.isEmpty() ? QVariant() : QVariant(text)}}).Stored();
}

// A date column's text: the stored date when the record still holds the packed date read.
QString DateField(std::span<const qint16> dates, std::span<const QDate> fullDates, size_t i) {
    // A caller may pass fewer full dates than packed ones, or none; an invalid date then stands
    // in, and the packed date alone gives the text.
    return SQLPackedDateTextKeeping(dates[i], i < fullDates.size() ? fullDates[i] : QDate());
}

// What a row without detail (an income or expense account, or account -1) reads as.
void ClearDetail(std::span<qint16> dates, std::span<qint32> checks, QString& desc, qint16& formatType) {
    // The amounts are not cleared here. ACTSQLRangeRead zeroes them itself, while ReadRowFields
    // leaves what the caller had in them.
    dates[1] = dates[2] = dates[3] = 0;
    checks[0] = 0;
    desc.clear();
    formatType = 0;
}

// The fields of the current row into the caller's shapes (the single-row reader).
void ReadRowFields(RecordsetVar& rs, qint32 account, QString& name, qint32& code, std::span<qint32> checks,
                   std::span<qint16> dates, std::span<double> amounts, QString& desc, qint16& formatType,
                   bool& cashFlow, double& activeFrom, double& activeTo, std::span<QDate> fullDates) {
    name = SQLGetText(F(3), rs);
    // The code has to be read before the detail, because it decides whether the row has detail.
    code = SQLGetLong(F(7), rs);
    cashFlow = IsTrueText(SQLGetText(F(9), rs));
    // Slot 0 is not filled, so full dates and packed dates use the same places: 1 evaluation, 2
    // acquired, 3 sold.
    std::array<QDate, 4> full{};
    if (ACTHasDetail(account, code)) {
        full[1] = SQLGetFullDate(F(17), rs);
        full[2] = SQLGetFullDate(F(11), rs);
        full[3] = SQLGetFullDate(F(12), rs);
        for (int i = 1; i <= 3; ++i)
            dates[i] = full[i].isValid() ? DateToPacked(full[i]) : 0;
        checks[0] = SQLGetLong(F(23), rs);
        // The slots have a fixed meaning shared with the add, the update and the range read: 0 tax
        // basis, 1 proceeds, 2 price, 3 quantity, 4 form number, 5 cost basis. Slots 0, 1 and 5
        // are held in cents and stored in dollars; the others are passed as stored.
        amounts[0] = CentsFromDollars(SQLGetDouble(F(19), rs));
        amounts[1] = CentsFromDollars(SQLGetDouble(F(22), rs));
        amounts[2] = SQLGetDouble(F(18), rs);
        amounts[3] = SQLGetDouble(F(21), rs);
        amounts[4] = SQLGetLong(F(24), rs);
        amounts[5] = CentsFromDollars(SQLGetDouble(F(20), rs));
        desc = SQLGetText(F(15), rs);
        formatType = static_cast<qint16>(SQLGetLong(F(10), rs));
    } else {
        ClearDetail(dates, checks, desc, formatType);
    }
    activeFrom = SQLGetDate(F(5), rs);
    activeTo = SQLGetDate(F(6), rs);
    // The shorter of the two sizes ends the copy, so a caller that wants no full dates passes an
    // empty span.
    for (size_t i = 0; i < fullDates.size() && i < full.size(); ++i)
        fullDates[i] = full[i];
}

double ValueOf(const QString& field, RecordsetVar& rs) {
    return SQLGetValue(field, rs).toDouble();
}
} // namespace

QString ACTFieldName(int index) {
    return ColumnName(kColumns, index, QStringLiteral(" for ACTFieldName$()"));
}

QString ACTKeyWhere(long entity, qint32 account) {
    return KeyWhere({{F(1), entity}, {F(2), account}});
}

void ACTOpenRead() {
    Module().OpenRead();
}
void ACTCloseRead() {
    Module().CloseRead();
}
void ACTOpenWrite() {
    Module().OpenWrite();
}
void ACTCloseWrite() {
    Module().CloseWrite();
}

bool ACTHasDetail(qint32 account, qint32 code) {
    // Code 19999 has detail and 20000 has none. Account -1 has none whatever its code, so both
    // arguments are needed.
    return !IsIncExpCode(code) && account != -1;
}

void ACTSQLReadwithDates(qint32 account, QString& name, qint32& code, std::span<qint32> checks,
                         std::span<qint16> dates, std::span<double> amounts, QString& desc,
                         qint16& formatType, bool& cashFlow, double& activeFrom, double& activeTo,
                         RecordsetVar* callerRs, short useRow, std::span<QDate> fullDates) {
    RecordsetVar& rs = Module().Rs();
    // The caller's recordset is used only when it exists and useRow is not 0; useRow is a switch
    // here and does not select a row by its value.
    const bool fromCaller = callerRs && *callerRs && useRow != 0;
    if (fromCaller) {
        // The clone takes the place of the module's recordset, so the field readers below work the
        // same way on both paths and no query is run.
        rs = std::make_unique<db::Recordset>((*callerRs)->Clone((*callerRs)->GetLockType()));
    } else {
        ACTOpenRead();
        // Kept prepared: posting reads an account for every row.
        static const QString sql = SelectText(QStringLiteral("*"), kTable, KeptKeyWhere({F(1), F(2)}));
        // The bound values must follow the order of the key columns, entity and then account. The
        // function beside them builds the same selection with the values written out, so a change
        // to one text has to be made in the other.
        Module().Query(sql, KeptStatement{{QVariant::fromValue<qint64>(CurEntityNo), account}, [account] {
                                              return SelectText(QStringLiteral("*"), kTable, Where(account));
                                          }});
    }
    ReadRowFields(rs, account, name, code, checks, dates, amounts, desc, formatType, cashFlow, activeFrom,
                  activeTo, fullDates);
    // Only a recordset opened here is closed here.
    if (!fromCaller) ACTCloseRead();
}

void ACTSQLRead(qint32 account, QString& name, qint32& code, std::span<qint32> checks,
                std::span<qint16> dates, std::span<double> amounts, QString& desc, qint16& formatType,
                bool& cashFlow, RecordsetVar* callerRs, short useRow, std::span<QDate> fullDates) {
    // The active dates are read with the rest and dropped, for callers that have no use for them.
    double from = 0, to = 0;
    ACTSQLReadwithDates(account, name, code, checks, dates, amounts, desc, formatType, cashFlow, from, to,
                        callerRs, useRow, fullDates);
}

AccountRow ReadAccountRow(qint32 account) {
    AccountRow r;
    r.account = account;
    ACTSQLReadwithDates(account, r.name, r.code, r.checks, r.dates, r.amounts, r.desc, r.formatType, r.cashFlow,
                        r.activeFrom, r.activeTo);
    return r;
}

void ACTSQLReadName(qint32 account, QString& name) {
    ACTOpenRead();
    Module().Query(SelectText(F(3), kTable, Where(account)));
    name = SQLGetText(F(3), Module().Rs());
    ACTCloseRead();
}

void ACTSQLReadSymbol(qint32 account, QString& symbol) {
    ACTOpenRead();
    Module().Query(SelectText(F(13), kTable, Where(account)));
    symbol = SQLGetText(F(13), Module().Rs()).trimmed();
    ACTCloseRead();
}

QString ACTSecuritySelect() {
    // A description of blanks trims to '' and turns into NULL, so the symbol is taken: '  ' with
    // the symbol ABC gives ABC. When the symbol is NULL too, so is the result, and the reader has
    // to expect that. The columns carry no table name, so a query that joins another table with
    // the same columns could not use this text.
    return QStringLiteral("COALESCE(NULLIF(TRIM(Account_Desc), ''), Symbol)");
}

void ACTSQLReadAllNames(const std::function<void(qint32 account, const QString& name, const QString& symbol)>& each) {
    // The recordset is local, not the module's, so the callback may use the single-row reads of
    // this table while the loop is running.
    RecordsetVar rs;
    bool found = false;
    // There is no lower bound on the account number here, unlike in ACTSQLRangeOpen, so rows
    // numbered 0 or below are handed on as well.
    Module().RangeOpen(rs,
                       SelectText(F(2) + QStringLiteral(", ") + F(3) + QStringLiteral(", ") + ACTSecuritySelect() +
                                      QStringLiteral(" AS Sec_Name"),
                                  kTable, F(1) + QStringLiteral(" = ") + QString::number(CurEntityNo)),
                       found, QStringLiteral("SQL Account Names Error"));
    if (found && rs && rs->IsOpen())
        for (; !rs->Eof(); rs->MoveNext())
            each(SQLGetLong(F(2), rs), SQLGetText(F(3), rs),
                 NullsToBlanks(SQLGetText(QStringLiteral("Sec_Name"), rs)).trimmed());
    CloseTableRS(kTable, rs);
}

bool ACTSQLExist(qint32 account) {
    return Module().Exists(SelectText(F(2), kTable, Where(account)), QStringLiteral("SQL Record Exist Error"),
                           AccountObject(account));
}

bool ACTSQLAdd(qint32 account, const QString& name, qint32 code, qint16 accountClass,
               std::span<const qint32> checks, std::span<const qint16> dates, std::span<double> amounts,
               const QString& desc, qint16 formatType, bool cashFlow,
               std::span<const QDate> fullDates) {
    // Columns and values are two parallel lists: an entry added to one needs its partner at the
    // same place in the other, or the values after it land in the wrong columns.
    QStringList columns{F(1), F(2), F(3), F(7), F(4), F(8), F(9)};
    QStringList values{SQLQuoteInt(static_cast<qint16>(CurEntityNo)),
                       SQLQuoteLong(account),
                       SQLQuote(NullsToBlanks(name).trimmed()),
                       SQLQuoteLong(code),
                       SQLQuoteInt(accountClass),
                       SQLQuote(QStringLiteral("$")),
                       SQLQuoteBool(cashFlow ? -1 : 0)};
    // For an account without detail these columns are left out of the statement, so the database
    // gives them their defaults.
    if (ACTHasDetail(account, code)) {
        LimitFormNo(amounts);
        columns << F(17) << F(11) << F(12) << F(23) << F(19) << F(22) << F(18) << F(21) << F(24) << F(20)
                << F(10) << F(15);
        values << SQLQuote(DateField(dates, fullDates, 1)) << SQLQuote(DateField(dates, fullDates, 2))
               << SQLQuote(DateField(dates, fullDates, 3)) << SQLQuoteLong(checks[0])
               << SQLQuoteDouble(DollarsFromCents(amounts[0])) << SQLQuoteDouble(DollarsFromCents(amounts[1]))
               << SQLQuoteDouble(amounts[2]) << SQLQuoteDouble(amounts[3]) << SQLQuoteDouble(amounts[4])
               << SQLQuoteDouble(DollarsFromCents(amounts[5])) << SQLQuoteInt(formatType) << SQLQuote(desc);
    }
    return WriteTrapped(InsertText(kTable, columns, values), QStringLiteral("SQL Add Error"),
                        AccountObject(account));
}

bool ACTSQLUpdate(qint32 account, const QString& name, qint32 code, qint16 accountClass,
                  std::span<const qint32> checks, std::span<const qint16> dates, std::span<double> amounts,
                  const QString& desc, qint16 formatType, bool cashFlow,
                  std::span<const QDate> fullDates) {
    auto n = [](double v) { return vb::NumberText(v); };
    QStringList items{
        SQLSetText(F(1), QString::number(CurEntityNo)),  SQLSetText(F(2), QString::number(account)),
        SQLSetText(F(3), NullsToBlanks(name).trimmed()), SQLSetText(F(7), QString::number(code)),
        SQLSetText(F(4), QString::number(accountClass)), SQLSetText(F(9), BoolDigit(cashFlow ? -1 : 0))};
    // Without detail the columns are not mentioned, so an account changed from an asset to an
    // income code keeps its old dates and amounts in the table. The readers go by the code and do
    // not show them.
    if (ACTHasDetail(account, code)) {
        LimitFormNo(amounts);
        items << SQLSetText(F(17), DateField(dates, fullDates, 1))
              << SQLSetText(F(11), DateField(dates, fullDates, 2))
              << SQLSetText(F(12), DateField(dates, fullDates, 3))
              << SQLSetText(F(23), QString::number(checks[0]))
              << SQLSetText(F(19), n(DollarsFromCents(amounts[0])))
              << SQLSetText(F(22), n(DollarsFromCents(amounts[1]))) << SQLSetText(F(18), n(amounts[2]))
              << SQLSetText(F(21), n(amounts[3])) << SQLSetText(F(24), n(amounts[4]))
              << SQLSetText(F(20), n(DollarsFromCents(amounts[5]))) << SQLSetText(F(15), desc)
              << SQLSetText(F(10), QString::number(formatType));
    }
    items << SQLSetText(F(8), QStringLiteral("$"));
    // By key alone: the row of a number this unit has just taken for a new account.
    return WriteTrapped(UpdateText(kTable, items, Where(account)), QStringLiteral("SQL Update Error"),
                        AccountObject(account));
}

bool ACTSQLWrite(qint32 account, const QString& name, qint32 code, qint16 accountClass,
                 std::span<const qint32> checks, std::span<const qint16> dates, std::span<double> amounts,
                 const QString& desc, qint16 formatType, bool cashFlow,
                 std::span<const QDate> fullDates) {
    // Looks for the row first and then updates or adds it, so the caller need not know whether the
    // account is already there. Both ways take the same arguments and may set a form number beyond
    // the limit to 0 in the caller's amounts.
    if (ACTSQLExist(account))
        return ACTSQLUpdate(account, name, code, accountClass, checks, dates, amounts, desc, formatType,
                            cashFlow, fullDates);
    return ACTSQLAdd(account, name, code, accountClass, checks, dates, amounts, desc, formatType, cashFlow,
                     fullDates);
}

bool ACTSQLUpdateDesc(qint32, const QString& desc, const RowImage& read) {
    // The account argument is not used: the row written is the one the image was read from, so the
    // image must belong to the account meant.
    return UpdateOne(F(15), desc, read);
}

RowWrite ACTSQLWriteDescOver(qint32 account, const QString& shown, const QString& desc) {
    bool ran = true;
    // The row is read for update and the comparison follows, so the text compared is the one the
    // write then rests on. The flag tells a read that failed from a row that is missing, which an
    // image without a row could not show by itself.
    const RowImage read = ReadRowImage(kTable, KeyOf(account), {F(15)}, ReadLock::Update, &ran);
    if (!ran) return {RowWrite::Failed, {F(15)}, {}};
    if (!read.found) return {RowWrite::Nothing, {}, {}};
    // The write rests on the description shown: another copy's number stored since is told.
    if (NullsToBlanks(read.Value(F(15)).toString()).trimmed() != NullsToBlanks(shown).trimmed())
        return {RowWrite::ChangedMeanwhile, {F(15)}, read};
    return WriteChangedColumns(read, {{F(15), desc.isEmpty() ? QVariant() : QVariant(desc)}});
}

bool ACTSQLUpdateFormatType(qint32, qint16 formatType, const RowImage& read) {
    return UpdateOne(F(10), QString::number(formatType), read);
}

bool ACTSQLUpdateName(qint32, const QString& name, const RowImage& read) {
    // A name of blanks trims to an empty text, which UpdateOne stores as NULL.
    return UpdateOne(F(3), NullsToBlanks(name).trimmed(), read);
}

namespace {
// The column updates by index: open for writing, leave accounts without detail alone,
// refuse an index the operation does not take.
bool UpdateByIndex(qint32 account, int index, qint32 code, const QString& valueText,
                   const QString& refusedWord, const QString& refusedValue, bool accepted,
                   const RowImage& read) {
    ACTOpenWrite();
    // This test comes before the one on the index, so an income or expense account gives true and
    // writes nothing even for an index the operation would refuse.
    if (!ACTHasDetail(account, code)) {
        ACTCloseWrite();
        return true;
    }
    // The caller works out which indexes its kind of value may go to. A refusal shows the value in
    // the form it was passed in, not as it would be stored.
    if (!accepted) {
        vb::MsgBox(QStringLiteral("Invalid ActField:") + vb::Str(index) + QStringLiteral(" for Acc#:") +
                       vb::Str(static_cast<long long>(account)) + kCrLf + refusedWord + refusedValue,
                   vb::vbOKOnly);
        ACTCloseWrite();
        return false;
    }
    ACTCloseWrite();
    return UpdateOne(F(index), valueText, read);
}
} // namespace

bool ACTSQLUpdateAmount(qint32 account, int index, qint32 code, double value, const RowImage& read) {
    // The three money columns arrive in cents: 1250 for index 20 is written as 12.5. The plain
    // columns are written as given, so 1250 for index 21 stays 1250, and an index in neither group
    // is refused.
    const bool cents = index == 19 || index == 20 || index == 22;
    const bool plain = index == 10 || index == 18 || index == 21 || index == 24;
    return UpdateByIndex(account, index, code, vb::NumberText(cents ? DollarsFromCents(value) : value),
                         QStringLiteral("NOT updated amount to:"), vb::NumberText(value), cents || plain, read);
}

bool ACTSQLUpdateDate(qint32 account, int index, qint32 code, qint16 packedDate, const RowImage& read) {
    // Accepts the acquired, sold and evaluation dates. The active dates, 5 and 6, have their own
    // methods, which take a serial date instead of a packed one.
    return UpdateByIndex(account, index, code, SQLPackedDateText(packedDate),
                         QStringLiteral("NOT updated date to:"), QString::number(packedDate),
                         index == 11 || index == 12 || index == 17, read);
}

bool ACTSQLUpdateLong(qint32 account, int index, qint32 code, qint32 value, const RowImage& read) {
    return UpdateByIndex(account, index, code, QString::number(value),
                         QStringLiteral("NOT updated long amount to:"), QString::number(value), index == 23, read);
}

bool ACTSQLUpdateText(qint32 account, int index, qint32 code, const QString& value, const RowImage& read) {
    // Accepts the symbol and the description; an empty value clears the column to NULL.
    return UpdateByIndex(account, index, code, value, QStringLiteral("NOT updated text to:"), value,
                         index == 13 || index == 15, read);
}

bool ACTSQLNameHeldByAnother(qint32 account, const QString& name) {
    // The account's own row is left out so that saving it under its present name is no conflict.
    // For an account not yet stored, 0 leaves out nothing, as the numbers compared are above 0
    // anyway.
    QSqlQuery q = SQLConn().Run(QStringLiteral("SELECT Account_Name FROM Accounts WHERE Entity_No = ? AND "
                                               "Account_No > 0 AND Account_No <> ?"),
                                {qlonglong(CurEntityNo), qlonglong(account)});
    // Names are compared here and not in the statement, so blanks and letter case are treated
    // alike whatever the database's own comparison rules are.
    const QString upper = name.trimmed().toUpper();
    while (q.next())
        if (q.value(0).toString().trimmed().toUpper() == upper) return true;
    return false;
}

RowImage ACTSQLReadImage(qint32 account, const QList<int>& indexes) {
    QStringList columns;
    for (int i : indexes)
        columns << F(i);
    // The update methods can write only columns named here: UpdateOne gives false for a column the
    // image lacks. The list of indexes therefore has to cover whatever the caller means to change.
    return ReadRowImage(kTable, {{F(1), qint64(CurEntityNo)}, {F(2), qint64(account)}}, columns, ReadLock::Update);
}

RowWrite ACTSQLWriteChanges(const RowImage& read, const QList<QPair<int, QVariant>>& wanted) {
    ColumnValues values;
    // Indexes become column names here, so callers can use the same numbers for reading the image
    // and for writing the changes.
    for (const auto& [index, value] : wanted)
        values << qMakePair(F(index), value);
    return WriteChangedColumns(read, values);
}

namespace {
QString MaxAccountSql() {
    return SelectText(QStringLiteral("MAX(") + F(2) + QStringLiteral(") "), kTable, KeyWhere({{F(1), CurEntityNo}}));
}
} // namespace

qint32 MAXACTNo() {
    return Module().Aggregate(MaxAccountSql(), QStringLiteral("SQL MAXACTNo Error"), EntityObject());
}

qint32 ACTSQLCountLive() {
    // SQLite has no LEFT(); its SUBSTR form means the same.
    const bool sqlite = SQLConnected() && SQLConn().GetEngine() == db::Engine::SQLite;
    const QString prefix = sqlite ? QStringLiteral(" AND SUBSTR(") + F(3) + QStringLiteral(",1,4) <> ")
                                  : QStringLiteral(" AND LEFT(") + F(3) + QStringLiteral(",4) <> ");
    // Names beginning with ~Del mark deleted accounts, whose rows stay in the table. Of the names
    // Cash, ~Del Cash and Bank, with numbers above 0, two are counted.
    return Module().Aggregate(SelectText(QStringLiteral("COUNT(*) "), kTable,
                                         KeyWhere({{F(1), CurEntityNo}}) + QStringLiteral(" AND ") + F(2) +
                                             QStringLiteral(" > 0 ") + prefix + QStringLiteral("'~Del'")),
                              QStringLiteral("SQL Count Error"), EntityObject());
}

void ACTSQLRangeOpen(RecordsetVar& rs, short& found, qint32 lowCode, qint32 highCode) {
    QString sql =
        SelectText(QStringLiteral("*"), kTable,
                   KeyWhere({{F(1), CurEntityNo}}) + QStringLiteral(" AND ") + F(2) + QStringLiteral(" > 0"));
    // Both bounds are inclusive, and a bound of 0 or less is left open: 10000 and 12999 give the
    // liabilities, 20000 and 0 give income and expenses, 0 and 0 the whole entity.
    if (lowCode > 0)
        sql += QStringLiteral(" AND ") + F(7) + QStringLiteral(" >= ") + QString::number(lowCode);
    if (highCode > 0)
        sql += QStringLiteral(" AND ") + F(7) + QStringLiteral(" <= ") + QString::number(highCode);
    // The rows come by account number, not by code or in chart order.
    sql += QStringLiteral(" ORDER BY ") + F(2);
    Module().RangeOpen(rs, sql, found, QStringLiteral("SQL Account Range Exist Error"));
}

void ACTSQLRangeRead(RecordsetVar& rs, qint16& entity, qint32& account, QString& name, qint32& code,
                     std::span<qint32> checks, std::span<qint16> dates, std::span<double> amounts,
                     QString& desc, qint16& formatType, bool& cashFlow, double& activeFrom, double& activeTo,
                     short& found) {
    // Past the last row the method returns before it writes anything, so the caller's variables
    // still hold the row before. The caller has to test found after each call and before using
    // them.
    if (!Module().RangeAtRow(rs, found)) return;
    entity = static_cast<qint16>(SQLGetValue(F(1), rs).toInt());
    account = SQLGetValue(F(2), rs).toInt();
    name = SQLGetNumberText(F(3), rs);
    code = SQLGetValue(F(7), rs).toInt();
    const QVariant flow = SQLGetValue(F(9), rs);
    // The flag may come back as a number or as a text, so both forms are tried: -1 passes the
    // first test, and a text that is no number converts to 0 and is left to the second.
    cashFlow = flow.toDouble() != 0 || IsTrueText(flow.toString());
    activeFrom = SQLGetDate(F(5), rs);
    activeTo = SQLGetDate(F(6), rs);
    if (ACTHasDetail(account, code)) {
        dates[1] = SQLGetPackedDate(F(17), rs);
        dates[2] = SQLGetPackedDate(F(11), rs);
        dates[3] = SQLGetPackedDate(F(12), rs);
        checks[0] = SQLGetValue(F(23), rs).toInt();
        amounts[0] = CentsFromDollars(ValueOf(F(19), rs));
        amounts[1] = CentsFromDollars(ValueOf(F(22), rs));
        amounts[2] = ValueOf(F(18), rs);
        amounts[3] = ValueOf(F(21), rs);
        amounts[4] = ValueOf(F(24), rs);
        amounts[5] = CentsFromDollars(ValueOf(F(20), rs));
        desc = SQLGetNumberText(F(15), rs);
        formatType = static_cast<qint16>(SQLGetValue(F(10), rs).toInt());
    } else {
        ClearDetail(dates, checks, desc, formatType);
        // A caller may pass the same array for row after row; without this, an income account
        // would show the amounts of the asset read before it.
        for (int i = 0; i <= 5; ++i)
            amounts[i] = 0;
    }
    // The move comes after the last field has been read, so the recordset already stands on the
    // next row when the caller gets this one.
    Module().RangeAdvance(rs);
}

void ACTSQLRangeNextDates(RecordsetVar& rs, qint32& account, QString& name, qint32& code,
                          std::span<qint32> checks, std::span<qint16> dates, std::span<double> amounts,
                          QString& desc, qint16& formatType, bool& cashFlow, double& activeFrom,
                          double& activeTo, short& found) {
    // The entity is read and dropped, since the range was opened for the current entity alone.
    qint16 entity = 0;
    ACTSQLRangeRead(rs, entity, account, name, code, checks, dates, amounts, desc, formatType, cashFlow,
                    activeFrom, activeTo, found);
}

void ACTSQLRangeNext(RecordsetVar& rs, qint32& account, QString& name, qint32& code, std::span<qint32> checks,
                     std::span<qint16> dates, std::span<double> amounts, QString& desc, qint16& formatType,
                     bool& cashFlow, short& found) {
    double from = 0, to = 0;
    ACTSQLRangeNextDates(rs, account, name, code, checks, dates, amounts, desc, formatType, cashFlow, from,
                         to, found);
}

void ACTSQLRangeNextYears(RecordsetVar& rs, qint32& account, QString& name, qint32& code,
                          std::span<qint32> checks, std::span<qint16> dates, std::span<double> amounts,
                          QString& desc, qint16& formatType, bool& cashFlow, QString& fromYear,
                          QString& toYear, short& found) {
    double from = 0, to = 0;
    ACTSQLRangeNextDates(rs, account, name, code, checks, dates, amounts, desc, formatType, cashFlow, from,
                         to, found);
    // Without a row the dates are still 0, and turning them into text would overwrite the caller's
    // year fields with blanks.
    if (found != 0) {
        fromYear = ACTStartYearText(from);
        toYear = ACTDeleteYearText(to);
    }
}

void ACTSQLRangeClose(RecordsetVar& rs) {
    Module().RangeClose(rs);
}

void ForEachAccountRow(const std::function<void(const AccountRow&)>& visit) {
    RecordsetVar rs;
    short found = 0;
    // Two zero bounds leave the code range open, so the visit covers the entity's accounts with
    // numbers above 0.
    ACTSQLRangeOpen(rs, found, 0, 0);
    while (found != 0) {
        // A new row object for each pass keeps values of one account from showing up in the next.
        AccountRow r;
        ACTSQLRangeNextDates(rs, r.account, r.name, r.code, r.checks, r.dates, r.amounts, r.desc, r.formatType,
                             r.cashFlow, r.activeFrom, r.activeTo, found);
        // Past the last row nothing was read.
        if (found == 0) break;
        visit(r);
    }
    ACTSQLRangeClose(rs);
}

QString ACTStartYearText(double date) {
    // A serial date counts days, so 45292, the first of January 2024, gives 2024.
    if (date > 0) return QString::number(vb::SerialToDate(date).year());
    // No date gives one blank, not an empty text. SetYear trims its input, so this text can be
    // passed back to it and still means no date.
    return QStringLiteral(" ");
}

QString ACTDeleteYearText(double date) {
    return ACTStartYearText(date);
}

bool ACTSQLAddNew(qint32& account, const QString& name) {
    const QString entity = vb::Str(static_cast<long long>(CurEntityNo));
    // The text is built when asked for, not once at the start, because the number in it may change
    // during the search.
    auto tail = [&] {
        return kTable + entity + vb::Str(static_cast<long long>(account)) + QLatin1Char(' ') + name;
    };
    TransactionFrame frame;
    frame.table = kTable;
    frame.traceTail = tail;
    // A number found earlier may have been taken by the time the work starts again, so a restart
    // goes straight to a new one past the highest.
    frame.restart = [&] { account = MAXACTNo() + 1; };
    frame.giveUp = [&] {
        // The number is set to 0 before the words are built, so they name 0, the value the caller
        // receives as well.
        account = 0;
        frame.KeyAnswerWords(kTable + entity + vb::Str(static_cast<long long>(account)));
    };
    frame.busyQuestion = [&](const db::DbError& e) {
        return BusyQuestionText(QStringLiteral("save new account"), account, e,
                                QStringLiteral("Retry saving account"));
    };
    frame.errorText = [&](const db::DbError& e) {
        return ErrorBoxText(QStringLiteral("SQL Insert Error"), e, AccountObject(account));
    };
    // The number search: a taken number (or one at or below 0, which no account may have)
    // moves to MAXACTNo + 1 and then up by one until free.
    frame.steps.push_back([&](db::Recordset&) {
        // If 7 is wanted but taken and the highest number is 40, the first pass moves to 41; if
        // that is taken too, the next go on to 42 and 43. The highest number is asked for once, so
        // later passes cannot fall back to it.
        bool first = true;
        // Its reads fail to the frame, whose one box ends the search (never read as "taken").
        while (account <= 0 || Module().Found(SelectText(F(2), kTable, Where(account)))) {
            if (SQLLogOn()) SQLLog(0, QStringLiteral("Record Exist ") + tail());
            if (first) {
                account = Module().FirstLong(MaxAccountSql()) + 1;
                first = false;
            } else {
                ++account;
            }
        }
    });
    // The steps run in the order they were added: number search, new row with its fields, update.
    // The row gets just its key and name, so the code, class and detail have to be written
    // afterwards.
    frame.steps.push_back([&](db::Recordset& rs) {
        TracedAddNew(rs, tail());
        rs.SetValue(F(1), static_cast<int>(CurEntityNo));
        rs.SetValue(F(2), account);
        rs.SetValue(F(3), name);
    });
    frame.steps.push_back([&](db::Recordset& rs) { TracedUpdate(rs, tail()); });
    if (!RunTransactionFrame(frame)) {
        // A caller that looks only at the number must not find one here, since the search may
        // already have moved it to a free value.
        account = 0; // nothing was committed
        return false;
    }
    return true;
}

namespace {
bool SetYear(qint32 account, const QString& yearText, const QString& monthDay, const QString& word,
             bool start, const RowImage& read) {
    double date = 0;
    // The year is completed to a full date before it is parsed: 2024 with 12-31- becomes
    // 12-31-2024. A blank year skips the parsing and leaves the date at 0, which the year texts
    // above show as none.
    if (!yearText.trimmed().isEmpty()) {
        const QString text = monthDay + yearText;
        if (const auto parsed = vb::ParseDate(text))
            date = vb::DateToSerial(*parsed);
        else
            vb::MsgBox(word + text, vb::vbOKOnly);
    }
    return start ? ACTSQLUpdateStartDate(account, date, read) : ACTSQLUpdateDeleteDate(account, date, read);
}
} // namespace

bool ACTSetStartYear(qint32 account, const QString& yearText, const RowImage& read) {
    // The start falls on the first of January and the end, below, on the thirty-first of December,
    // so both years named are covered in full.
    return SetYear(account, yearText, QStringLiteral("01-01-"), QStringLiteral("Invalid Active From Date:"),
                   true, read);
}

bool ACTSetDeleteYear(qint32 account, const QString& yearText, const RowImage& read) {
    return SetYear(account, yearText, QStringLiteral("12-31-"), QStringLiteral("Invalid Active To Date:"),
                   false, read);
}

bool ACTSQLUpdateStartDate(qint32, double date, const RowImage& read) {
    return UpdateOne(F(5), SQLDateText(date), read);
}

bool ACTSQLUpdateDeleteDate(qint32, double date, const RowImage& read) {
    return UpdateOne(F(6), SQLDateText(date), read);
}

namespace {
// The inner count gives 0 for an account the index does not list, so its row still comes back with
// the name; no row at all means there is no such account. The bound on Index_No keeps out the
// count row, whose Account_No could equal the number asked for.
const QString kReadListed = QStringLiteral(
    "SELECT a.Account_Name, (SELECT COUNT(*) FROM AccountIdx i WHERE i.Entity_No = a.Entity_No AND "
    "i.Account_No = a.Account_No AND i.Index_No > 0) FROM Accounts a WHERE a.Entity_No = ? AND "
    "a.Account_No = ?");
} // namespace

bool ACTSQLReadListedLocked(qint32 account, QString& name, bool& listed) {
    // On the other engines the plain read is used, without the locking clause.
    if (SQLConn().GetEngine() != db::Engine::MariaDB) return ACTSQLReadListed(account, name, listed);
    // The lock takes the account's row only (the index is read as the unit sees it).
    static const QString sql = kReadListed + QStringLiteral(" FOR UPDATE");
    const auto result = SQLConn().RunCached(sql, {QVariant::fromValue<qint64>(CurEntityNo), account});
    name = result.rows.empty() ? QString() : result.rows.front()[0].toString();
    // The row is tested before its count is looked at. On this path the method has no false
    // result, so a missing account shows as an empty name with listed false.
    listed = !result.rows.empty() && result.rows.front()[1].toLongLong() > 0;
    return true;
}

bool ACTSQLReadListed(qint32 account, QString& name, bool& listed) {
    // One statement: the name and whether the account index lists it (a kept statement, as
    // posting asks it for each account of a batch).
    static const QString sql = kReadListed;
    db::Connection::CachedResult result;
    long errorNumber = 0;
    // Both results are cleared before the query, so neither a failure nor a missing account leaves
    // values from an earlier call.
    name.clear();
    listed = false;
    if (!SQLQueryKept(sql, {QVariant::fromValue<qint64>(CurEntityNo), account}, result, errorNumber, false))
        return false;
    // A missing account is a good answer, with an empty name and not listed; false is kept for a
    // query that failed, so callers have to tell the two apart.
    if (result.rows.empty()) return true;
    name = result.rows.front()[0].toString();
    listed = result.rows.front()[1].toLongLong() > 0;
    return true;
}

} // namespace mv
