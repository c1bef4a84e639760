/*
 * Reads, adds, changes, lists and deletes rows of the Address table. Simple reads and adds go
 * through one shared TableModule, while the locking paths work on the program's connection.
 * ADRSQLReadForWrite gives a RowImage that ADRSQLWrite and ADRSQLDelete hold against the stored
 * row, so that read has to come first. ADRSQLAddNew and ADRSQLDeleteUnused open their own
 * transaction through RunUnit, which commits, rolls back and retries.
 */
#include "data/transactions/address_table.h"

#include "data/core/row_image.h"

#include "data/core/field_readers.h"
#include "data/core/sql_connection.h"
#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/vb/vb_clock.h"
#include "platform/vb/vb_runtime.h"

#include <QSqlQuery>
#include "shell/alerts.h"
#include "data/core/table_module.h"
#include "data/transactions/table_helpers.h"
#include "shell/strings.h"

#include <optional>

namespace mv {

namespace {
const QString kTable = QStringLiteral("Address");
// The position here is both the index ADRFieldName takes and the index of the text in an
// AddressText, so reordering the names would move texts into other columns. Phone is 9 and Contact
// 10 here, but ADRListColumns has them the other way round.
const char* const kColumns[] = {"Address_No", "Name",  "Company",    "Street", "Street2", "City",
                                "State",      "Zip",   "Country",    "Phone",  "Contact", "Misc1",
                                "Misc2",      "Misc3", "Misc4",      "Misc5",  "Misc6",   "Misc7",
                                "Misc8",      "Misc9", "Cell_Phone", "Tax_ID"};
// Reads and writes by index stop at Misc4; Misc5 to Tax_ID are handed out only by ADRSQLList.
constexpr int kLastText = 14;

// Built on first use and then the same object for every caller, so the open and close functions
// below act on the module that the reads and writes use.
TableModule& Module() {
    static TableModule module(kTable, ADRFieldName);
    return module;
}

QString KeyText(qint32 addressNo) {
    return QStringLiteral("Address_No = ") + QString::number(addressNo);
}

// Element i, or "" when a short array has none.
QString Element(const AddressText& address, int i) {
    return i < address.size() ? address.at(i) : QString();
}

} // namespace

QString ADRFieldName(int index) {
    return ColumnName(kColumns, index, QStringLiteral(" for ADRFieldName$()"));
}

void ADROpenRead() {
    Module().OpenRead();
}
void ADRCloseRead() {
    Module().CloseRead();
}
void ADROpenWrite() {
    Module().OpenWrite();
}
void ADRCloseWrite() {
    Module().CloseWrite();
}

bool ADRTableExists() {
    return SQLTableExists(kTable);
}

int ADRSQLRead(qint32 addressNo, AddressText& address) {
    // A missing table counts as no row and is noticed before any query runs.
    if (!ADRTableExists()) return 0;
    TableModule& m = Module();
    const TableModule::ReadScope reading(m);
    m.Query(SelectText(QStringLiteral("*"), kTable, KeyText(addressNo)));
    RequireRecordset(m.Rs());
    const long rows = m.Rs()->RecordCount();
    if (rows <= 0) return 0;
    // Grows a short array to 15 elements so that index 14 exists; element 0 is not filled from the
    // row.
    while (address.size() <= kLastText)
        address << QString();
    for (int i = 1; i <= kLastText; ++i)
        address[i] = SQLGetText(ADRFieldName(i), m.Rs());
    return static_cast<int>(rows);
}

bool ADRSQLExist(qint32 addressNo) {
    return Module().HasRows(SelectText(QStringLiteral("*"), kTable, KeyText(addressNo)));
}

// The image holds the 14 text columns that ADRSQLWrite compares. When no row is found, its found
// flag stays false and ADRSQLWrite adds the row instead.
RowImage ADRSQLReadForWrite(qint32 addressNo, AddressText& address) {
    QStringList columns;
    for (int i = 1; i <= kLastText; ++i)
        columns << ADRFieldName(i);
    RowImage read = ReadRowImage(kTable, {{ADRFieldName(0), addressNo}}, columns, ReadLock::Update);
    if (!read.found) return read;
    while (address.size() <= kLastText)
        address << QString();
    for (int i = 1; i <= kLastText; ++i)
        address[i] = read.Value(ADRFieldName(i)).toString();
    return read;
}

bool ADRSQLWrite(const RowImage& read, qint32 addressNo, const AddressText& address) {
    if (!read.found) return ADRSQLAdd(addressNo, address);
    ColumnValues wanted;
    for (int i = 1; i <= kLastText; ++i) {
        // Untrimmed, but a NUL cannot be stored inside a text: it becomes a blank.
        const QString text = NullsToBlanks(Element(address, i));
        // NULL is read as an empty text, so without this skip saving an untouched address would
        // write empty texts over NULLs. An empty text over a stored "Suite 4" is not skipped and
        // goes into the update.
        if (text.isEmpty() && read.Value(ADRFieldName(i)).isNull()) continue;
        wanted << qMakePair(ADRFieldName(i), QVariant(text));
    }
    return WriteChangedColumns(read, wanted).Stored();
}

namespace {
// Columns and values are built in the same order, key first, 15 of each. Unlike in ADRSQLWrite,
// the texts are trimmed here.
QString AddText(qint32 addressNo, const AddressText& address) {
    QStringList columns;
    for (int i = 0; i <= kLastText; ++i)
        columns << ADRFieldName(i);
    QStringList values{SQLQuoteLong(addressNo)};
    for (int i = 1; i <= kLastText; ++i)
        values << SQLQuote(NullsToBlanks(Element(address, i)).trimmed());
    InsertStyle style;
    style.blankBeforeColumns = false;
    style.valuesWord = QStringLiteral(" VALUES(");
    style.literalJoin = QStringLiteral(",");
    return InsertText(kTable, columns, values, style);
}
} // namespace

bool ADRSQLAdd(qint32 addressNo, const AddressText& address) {
    return Module().Write(AddText(addressNo, address));
}

namespace {

// Swallows a failing rollback so that the error that led here stays the one that is reported or
// retried.
void RollbackQuietly(db::Connection& conn) {
    try {
        if (conn.InTransaction()) conn.RollbackTrans();
    } catch (const db::DbError&) {
    }
}

void ReportNotStored(const QString& what, const db::DbError& e) {
    AlertExclaim(what + QStringLiteral("\r\n") + QStringLiteral("Error:") + vb::Str(e.Number()) +
                 QLatin1Char(' ') + e.Description());
}

// Runs work as one unit of work on the program's connection and commits it; work answering
// nothing rolls the unit back and gives `fallback`. A failure rolls the unit back; while
// waitToRetry (told the error and the attempts before this one) says so, after its wait, the
// unit runs again, else the failure is reported with notDone and the answer is `fallback`.
template <typename T>
T RunUnit(const std::function<std::optional<T>(db::Connection&)>& work,
          const std::function<bool(const db::DbError&, int)>& waitToRetry, const QString& notDone,
          T fallback) {
    // Here tries counts the failed attempts before this one, so waitToRetry sees 0 after the first
    // failure. Each round checks the connection again and runs work from its start, so work must
    // not rely on anything from a round that was rolled back.
    for (int tries = 0;; ++tries) {
        // Set before the unit begins, so a failure can roll back through it.
        db::Connection* conn = nullptr;
        try {
            CheckConnection();
            conn = &SQLConn();
            conn->BeginTrans();
            const std::optional<T> result = work(*conn);
            // An empty result is a decision by work, not an error: there is no retry and no
            // message from here.
            if (!result) {
                RollbackQuietly(*conn);
                return fallback;
            }
            conn->CommitTrans();
            return *result;
        } catch (const db::DbError& e) {
            if (conn) RollbackQuietly(*conn);
            if (waitToRetry(e, tries)) continue;
            ReportNotStored(notDone, e);
            return fallback;
        }
    }
}
} // namespace

// The link step runs after the insert and once per attempt, possibly with another number each
// time. Its writes have to use the same connection to be undone with the unit. When it answers
// false, the new address is rolled back too.
qint32 ADRSQLAddNew(const AddressText& address, const std::function<bool(qint32)>& link,
                    const std::function<void()>& lockFirst) {
    return RunUnit<qint32>(
        [&](db::Connection& conn) -> std::optional<qint32> {
            // The lock rows first, then locking reads only: a plain read would fix the unit's
            // snapshot (MariaDB) before the link is read.
            if (lockFirst) lockFirst();
            QSqlQuery max =
                conn.Run(LockingRead(QStringLiteral("SELECT MAX(Address_No) FROM ") + kTable, ReadLock::Update));
            // MAX gives NULL on an empty table, which toInt turns into 0, so the first address
            // gets 1; with 41 as the highest number the new one gets 42.
            const qint32 number = (max.next() ? max.value(0).toInt() : 0) + 1;
            conn.Execute(AddText(number, address));
            if (link && !link(number)) return std::nullopt;
            return number;
        },
        [](const db::DbError& e, int tries) {
            // After a duplicate key the next round reads MAX again and so gets a fresh number.
            // Values of tries from 0 to 49 allow another round, so the unit runs at most 51 times.
            // Only a busy database is given a pause.
            const bool again = e.Kind() == db::ErrorKind::DuplicateKey || e.IsBusy() ||
                               e.Kind() == db::ErrorKind::LostSession;
            if (!again || tries >= 50) return false;
            if (e.IsBusy()) vb::Pause(1);
            return true;
        },
        QStringLiteral("The address was not stored."), 0);
}

bool ADRSQLExistLocked(qint32 addressNo) {
    return addressNo > 0 &&
           ReadRowImage(kTable, {{QStringLiteral("Address_No"), addressNo}}, {QStringLiteral("Address_No")},
                        ReadLock::Share)
               .found;
}

RowWrite ADRSQLDeleteUnused(qint32 addressNo, const QString& shownName) {
    RowWrite failed;
    failed.result = RowWrite::Failed;
    if (addressNo <= 0) return failed;
    return RunUnit<RowWrite>(
        [&](db::Connection& conn) -> std::optional<RowWrite> {
            // The payees that use it, taken: a link being committed is waited for and seen, and
            // a link made later waits for this unit (and then finds the address gone).
            QSqlQuery used = conn.Run(
                LockingRead(QStringLiteral("SELECT COUNT(*) FROM Payee WHERE Address_No = ?"), ReadLock::Share),
                {addressNo});
            // A default RowWrite reports that a payee uses the address. As it is a value and not
            // an empty optional, the unit ends by a commit.
            if (used.next() && used.value(0).toLongLong() > 0) return RowWrite{};
            const RowImage read = ReadRowImage(kTable, {{QStringLiteral("Address_No"), addressNo}},
                                               {QStringLiteral("Name")}, ReadLock::Update);
            // Both names are trimmed, so a difference in padding is no rename. A row already gone
            // takes this branch too, and storedNow then has found false.
            if (!read.found || read.Value(QStringLiteral("Name")).toString().trimmed() != shownName.trimmed()) {
                RowWrite changed;
                changed.result = RowWrite::ChangedMeanwhile;
                changed.changed = {QStringLiteral("Name")};
                changed.storedNow = read;
                return changed;
            }
            const RowWrite write = DeleteReadRow(read, {QStringLiteral("Name")});
            if (write.result == RowWrite::Failed) return std::nullopt;
            return write;
        },
        [](const db::DbError& e, int tries) {
            // Allows three retries with growing waits, Pause(1), Pause(2) and Pause(3), so the
            // unit runs four times at most.
            if (!(e.IsBusy() || e.Kind() == db::ErrorKind::LostSession) || tries >= 3) return false;
            vb::Pause(tries + 1);
            return true;
        },
        QStringLiteral("The address was not deleted."), failed);
}

QStringList ADRListColumns() {
    return {QStringLiteral("Address_No"), QStringLiteral("Name"),    QStringLiteral("Company"),
            QStringLiteral("Street"),     QStringLiteral("Street2"), QStringLiteral("City"),
            QStringLiteral("State"),      QStringLiteral("Zip"),     QStringLiteral("Country"),
            QStringLiteral("Contact"),    QStringLiteral("Phone"),   QStringLiteral("Misc5"),
            QStringLiteral("Misc6"),      QStringLiteral("Misc1"),   QStringLiteral("Misc2"),
            QStringLiteral("Misc3"),      QStringLiteral("Misc4"),   QStringLiteral("Misc7"),
            QStringLiteral("Misc8"),      QStringLiteral("Misc9"),   QStringLiteral("Cell_Phone"),
            QStringLiteral("Tax_ID")};
}

bool ADRSQLList(int sortColumn, bool descending, std::vector<QStringList>& rows) {
    rows.clear();
    const QStringList columns = ADRListColumns();
    // The sort column is one of the fixed names, never text from outside.
    const QString order = columns.value(sortColumn, QStringLiteral("Name"));
    // Address_No settles the order of equal values and stays ascending even when the column
    // descends. A sortColumn of 5 with descending sorts by City DESC, then Address_No; an index
    // outside 0 to 21 falls back to Name.
    const QString sql = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                        kTable + QStringLiteral(" ORDER BY ") + order +
                        (descending ? QStringLiteral(" DESC ") : QStringLiteral(" ASC ")) +
                        QStringLiteral(", Address_No");
    try {
        CheckConnection();
        QSqlQuery q = SQLConn().Run(sql);
        while (q.next()) {
            QStringList row;
            for (int c = 0; c < columns.size(); ++c)
                row << (q.value(c).isNull() ? QString() : q.value(c).toString());
            rows.push_back(row);
        }
        return true;
    } catch (const db::DbError& e) {
        ReportNotStored(QStringLiteral("The address list could not be read."), e);
        return false;
    }
}

// Every column in the image becomes a condition, so a change by someone else to any column that
// was read stops the delete.
RowWrite ADRSQLDelete(const RowImage& read) {
    QStringList columns;
    for (const auto& [column, value] : read.values)
        columns << column;
    return DeleteReadRow(read, columns);
}

qint32 MAXADRNo() {
    TableModule& m = Module();
    const TableModule::ReadScope reading(m);
    m.Query(SelectText(QStringLiteral("MAX(") + ADRFieldName(0) + QStringLiteral(") "), kTable, QString()));
    return FirstValueLong(m.Rs());
}

// The number is not reserved: another connection can take it before it is used. ADRSQLAddNew does
// the numbering and the insert in one unit.
qint32 NextADRNo() {
    return MAXADRNo() + 1;
}

} // namespace mv
