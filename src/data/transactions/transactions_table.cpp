#include "data/transactions/transactions_table.h"

#include "data/core/row_image.h"
#include "data/accounts/accounts_table.h"
#include "data/accounts/format_classes.h"

#include "data/core/field_readers.h"
#include "data/core/sql_connection.h"
#include "data/core/sql_exec.h"
#include "data/core/table_module.h"
#include "data/transactions/distributions_table.h"
#include "data/transactions/table_helpers.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_number.h"
#include "platform/vb/vb_runtime.h"
#include "shell/globals.h"
#include "shell/numbers.h"
#include "shell/strings.h"

#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace mv {

namespace {
const QString kTable = QStringLiteral("Transactions");
// Rows the last TRNSQLUpdate found (-1 when not known).
qint64 gLastUpdateRows = -1;

const char* const kColumns[] = {nullptr,      "Entity_No",    "Trans_No",   "Yr",         "Mth",
                                "Journal_No", "Check_No",     "Pay_No",     "Trans_Date", "Status",
                                "Amount",     "Amt_Currency", "Account_No", "Dis_No",     "InvMemo_No"};
constexpr int kLastColumn = 14;

TableModule& Module() {
    static TableModule module(kTable, TRNFieldName);
    return module;
}

QString ForTransaction(qint32 transNo) {
    return QStringLiteral("for transaction:") + vb::Str(transNo);
}

QString EntityYearNumber(qint32 year, qint32 number) {
    return kTable + vb::Str(static_cast<long long>(CurEntityNo)) + vb::Str(year) + vb::Str(number);
}

// The key under which a transaction's date outside the packed years is remembered.
QString StoredDateKey(qint32 year, qint32 transNo) {
    return kTable + QLatin1Char('|') + QString::number(CurEntityNo) + QLatin1Char('|') + QString::number(year) +
           QLatin1Char('|') + QString::number(transNo);
}

// The fields of the current row with the reading conversions.
void ReadFields(RecordsetVar& rs, qint32& journalNo, qint16& transDate, qint32& checkNo, qint32& payNo,
                qint16& mth, qint16& status, QString& statusLetter, qint32& disNo, qint32& accountNo,
                double& amount, qint32& invMemoNo) {
    journalNo = SQLGetLong(TRNFieldName(5), rs);
    transDate = SQLGetPackedDateKeeping(TRNFieldName(8), rs, [&] {
        return StoredDateKey(SQLGetLong(TRNFieldName(3), rs), SQLGetLong(TRNFieldName(2), rs));
    });
    checkNo = SQLGetLong(TRNFieldName(6), rs);
    payNo = SQLGetLong(TRNFieldName(7), rs);
    mth = IntOrOverflow(SQLGetLong(TRNFieldName(4), rs));
    status = IntOrOverflow(SQLGetLong(TRNFieldName(9), rs));
    if (status > 15 || status < 0) status = 2;
    statusLetter = TrnStatusLetter(status);
    disNo = SQLGetLong(TRNFieldName(13), rs);
    if (disNo == -32767) disNo = 0;
    accountNo = SQLGetLong(TRNFieldName(12), rs);
    amount = CentsFromDollars(SQLGetDouble(TRNFieldName(10), rs));
    invMemoNo = SQLGetLong(TRNFieldName(14), rs);
}
} // namespace

namespace {
bool ReservedNumberUnwritten(qint32 year, qint32 transNo);
bool TRNSQLAddReserved(qint32 year, qint32 transNo, qint32 journalNo, qint16 transDate, qint32 checkNo,
                       qint32 payNo, qint16 mth, qint16 status, qint32 disNo, qint32 accountNo, double amount,
                       qint32 invMemoNo);
} // namespace

QString TrnStatusLetter(qint16 status) {
    if (status < 0 || status > 15) return QString();
    return QString(QLatin1Char(kTrnStatusLetters[status]));
}

QString TRNFieldName(int index) {
    return ColumnName(kColumns, index, QStringLiteral(" for TRNFieldName$()"));
}

QString TRNKeyWhere(qint32 entityNo, qint32 year, qint32 transNo) {
    return KeyWhere({{TRNFieldName(1), entityNo}, {TRNFieldName(3), year}, {TRNFieldName(2), transNo}});
}

void TRNOpenRead() {
    Module().OpenRead();
}
void TRNCloseRead() {
    Module().CloseRead();
}
void TRNOpenWrite() {
    Module().OpenWrite();
}
void TRNCloseWrite() {
    Module().CloseWrite();
}

void TRNSQLRead(qint32& transNo, qint32& journalNo, qint16& transDate, qint32& checkNo, qint32& payNo,
                qint16& mth, qint16& status, QString& statusLetter, qint32& disNo, qint32& accountNo,
                double& amount, qint32& invMemoNo, RecordsetVar* rs, qint16 useRow) {
    TRNSQLReadwithYear(CurYear, transNo, journalNo, transDate, checkNo, payNo, mth, status, statusLetter,
                       disNo, accountNo, amount, invMemoNo, rs, useRow);
}

void TRNSQLReadwithYear(qint32 year, qint32& transNo, qint32& journalNo, qint16& transDate, qint32& checkNo,
                        qint32& payNo, qint16& mth, qint16& status, QString& statusLetter, qint32& disNo,
                        qint32& accountNo, double& amount, qint32& invMemoNo, RecordsetVar* rs,
                        qint16 useRow) {
    if (useRow == -1 && rs && *rs) {
        // The caller's current row, through a copy so its position is not moved.
        RecordsetVar copy = std::make_unique<db::Recordset>((*rs)->Clone());
        ReadFields(copy, journalNo, transDate, checkNo, payNo, mth, status, statusLetter, disNo, accountNo,
                   amount, invMemoNo);
        return;
    }
    TableModule& m = Module();
    const TableModule::ReadScope reading(m);
    m.Query(SelectText(QStringLiteral("*"), kTable, TRNKeyWhere(CurEntityNo, year, transNo)));
    ReadFields(m.Rs(), journalNo, transDate, checkNo, payNo, mth, status, statusLetter, disNo, accountNo,
               amount, invMemoNo);
}

namespace {
const QString& TransNoSql() {
    static const QString sql = SelectText(TRNFieldName(2), kTable,
                                          KeptKeyWhere({TRNFieldName(1), TRNFieldName(3), TRNFieldName(2)}));
    return sql;
}
KeptStatement TransNoKept(qint32 year, qint32 transNo) {
    return {{QVariant::fromValue<qint64>(CurEntityNo), year, transNo}, [year, transNo] {
                return SelectText(TRNFieldName(2), kTable, TRNKeyWhere(CurEntityNo, year, transNo));
            }};
}
// TRNSQLExist for the number search: a failed read is thrown, never read as "taken".
bool TransNoTaken(qint32 year, qint32 transNo) {
    const KeptStatement kept = TransNoKept(year, transNo);
    return Module().Found(TransNoSql(), &kept);
}
} // namespace

bool TRNSQLExist(qint32 year, qint32 transNo) {
    const KeptStatement kept = TransNoKept(year, transNo);
    return Module().Exists(TransNoSql(), QStringLiteral("SQL Record Exist Error"), ForTransaction(transNo), &kept);
}

namespace {

// The rows a query gives, each column's value as text, one line per row.
void AppendRows(const QString& sql, QString& text,
                const std::function<void(const db::Recordset&)>& eachRow = {}) {
    db::Recordset rs(SQLConn(), db::lockReadOnly);
    rs.Open(sql);
    for (; !rs.Eof(); rs.MoveNext()) {
        for (int i = 0; i < rs.FieldCount(); ++i) {
            const QVariant v = rs.Value(i);
            text += v.isNull() ? QStringLiteral("<null>") : v.toString();
            text += QChar(0x1f);
        }
        text += QLatin1Char('\n');
        if (eachRow) eachRow(rs);
    }
    text += QChar(0x1e);
}

QString NumberList(const QList<qint32>& numbers) {
    QStringList items;
    for (qint32 n : numbers)
        items << QString::number(n);
    return items.join(QLatin1Char(','));
}

} // namespace

namespace {

// The transaction's and its line's columns in a row of "SELECT t.*, d.*" (t's come first, d's
// after them: a name both tables have is d's at its second place).
struct WrittenColumns {
    int transNo = -1, account = -1, journal = -1, check = -1, amount = -1;
    int line = -1, lineAccount = -1, lineAmount = -1;
    explicit WrittenColumns(const db::Recordset& rs) {
        for (int i = 0; i < rs.FieldCount(); ++i) {
            const QString name = rs.FieldName(i).section(QLatin1Char('.'), -1).toLower();
            const auto place = [&](int& first, int* second) {
                if (first < 0) first = i;
                else if (second && *second < 0) *second = i;
            };
            if (name == QLatin1String("trans_no")) place(transNo, nullptr);
            else if (name == QLatin1String("account_no")) place(account, &lineAccount);
            else if (name == QLatin1String("journal_no")) place(journal, nullptr);
            else if (name == QLatin1String("check_no")) place(check, nullptr);
            else if (name == QLatin1String("amount")) place(amount, &lineAmount);
            else if (name == QLatin1String("line_no")) place(line, nullptr);
        }
    }
    bool Whole() const {
        return transNo >= 0 && account >= 0 && journal >= 0 && check >= 0 && amount >= 0 && line >= 0 &&
               lineAccount >= 0 && lineAmount >= 0;
    }
    void Add(const db::Recordset& rs, std::vector<TrnWritten>& written) const {
        const qint32 no = LongOfValue(rs.Value(transNo));
        if (written.empty() || written.back().transNo != no) {
            TrnWritten t;
            t.transNo = no;
            t.accountNo = LongOfValue(rs.Value(account));
            t.journalNo = LongOfValue(rs.Value(journal));
            t.checkNo = LongOfValue(rs.Value(check));
            t.cents = CentsFromDollars(DoubleOfValue(rs.Value(amount)));
            written.push_back(t);
        }
        if (rs.Value(line).isNull()) return; // a transaction without lines
        TrnWrittenLine l;
        l.lineNo = LongOfValue(rs.Value(line));
        l.accountNo = LongOfValue(rs.Value(lineAccount));
        l.cents = CentsFromDollars(DoubleOfValue(rs.Value(lineAmount)));
        l.memo = l.accountNo == 0 && std::abs(l.cents) < 0.5;
        written.back().lines.push_back(l);
    }
};

} // namespace

QString TRNSQLUnitText(qint32 year, const QList<qint32>& transNos, std::vector<TrnWritten>* written) {
    QString text;
    if (written) written->clear();
    if (transNos.isEmpty()) return text;
    CheckConnection();
    const QString entityYear = QStringLiteral(" WHERE Entity_No = ") + QString::number(CurEntityNo) +
                               QStringLiteral(" AND Yr = ") + QString::number(year);
    const QString numbers = NumberList(transNos);
    QList<qint32> memoPayees, memos;
    // The transactions with their lines in one read (each transaction once per line): the unit
    // writes both, so a line lost or changed shows as surely as a transaction.
    AppendRows(QStringLiteral("SELECT t.*, d.* FROM Transactions t LEFT JOIN Distributions d ON d.Entity_No = "
                              "t.Entity_No AND d.Yr = t.Yr AND d.Trans_No = t.Trans_No WHERE t.Entity_No = ") +
                   QString::number(CurEntityNo) + QStringLiteral(" AND t.Yr = ") + QString::number(year) +
                   QStringLiteral(" AND t.Trans_No IN (") + numbers +
                   QStringLiteral(") ORDER BY t.Trans_No, d.Line_No"),
               text, [&, columns = std::optional<WrittenColumns>()](const db::Recordset& rs) mutable {
                   if (written) {
                       if (!columns) columns.emplace(rs);
                       if (columns->Whole()) columns->Add(rs, *written);
                   }
                   // Pay_No and InvMemo_No are the transaction's own columns.
                   const qint32 payNo = rs.Value(TRNFieldName(7)).toInt();
                   const qint32 memoNo = rs.Value(TRNFieldName(14)).toInt();
                   if (payNo < 0 && !memoPayees.contains(-payNo)) memoPayees << -payNo;
                   if (memoNo > 0 && !memos.contains(memoNo)) memos << memoNo;
               });
    if (!memoPayees.isEmpty())
        AppendRows(QStringLiteral("SELECT * FROM MemoPayees") + entityYear +
                       QStringLiteral(" AND Memo_Pay_No IN (") + NumberList(memoPayees) +
                       QStringLiteral(") ORDER BY Memo_Pay_No"),
                   text);
    if (!memos.isEmpty())
        AppendRows(QStringLiteral("SELECT * FROM Memos") + entityYear + QStringLiteral(" AND Memo_No IN (") +
                       NumberList(memos) + QStringLiteral(") ORDER BY Memo_No"),
                   text);
    return text;
}

std::vector<TrnWritten> TRNSQLReadWritten(qint32 year, const QList<qint32>& transNos) {
    std::vector<TrnWritten> written;
    if (transNos.isEmpty()) return written;
    CheckConnection();
    // Asked straight of the database (each unit's numbers differ: no statement is kept for them);
    // a failure throws db::DbError.
    db::Recordset rs(SQLConn(), db::lockReadOnly);
    rs.Open(QStringLiteral("SELECT t.Trans_No, t.Account_No, t.Journal_No, t.Check_No, t.Amount, d.Line_No, "
                           "d.Account_No, d.Amount, d.Memos FROM Transactions t LEFT JOIN Distributions d ON "
                           "d.Entity_No = t.Entity_No AND d.Yr = t.Yr AND d.Trans_No = t.Trans_No WHERE t.Entity_No = ") +
            QString::number(CurEntityNo) + QStringLiteral(" AND t.Yr = ") + QString::number(year) +
            QStringLiteral(" AND t.Trans_No IN (") + NumberList(transNos) +
            QStringLiteral(") ORDER BY t.Trans_No, d.Line_No"));
    for (; !rs.Eof(); rs.MoveNext()) {
        const qint32 transNo = LongOfValue(rs.Value(0));
        if (written.empty() || written.back().transNo != transNo) {
            TrnWritten t;
            t.transNo = transNo;
            t.accountNo = LongOfValue(rs.Value(1));
            t.journalNo = LongOfValue(rs.Value(2));
            t.checkNo = LongOfValue(rs.Value(3));
            t.cents = CentsFromDollars(DoubleOfValue(rs.Value(4)));
            written.push_back(t);
        }
        if (rs.Value(5).isNull()) continue; // a transaction without lines
        TrnWrittenLine line;
        line.lineNo = LongOfValue(rs.Value(5));
        line.accountNo = LongOfValue(rs.Value(6));
        line.cents = CentsFromDollars(DoubleOfValue(rs.Value(7)));
        line.memo = line.accountNo == 0 && std::abs(line.cents) < 0.5;
        written.back().lines.push_back(line);
    }
    return written;
}

bool TRNSQLWrite(qint32 transNo, qint32 journalNo, qint16 transDate, qint32 checkNo, qint32 payNo, qint16 mth,
                 qint16 status, const QString& statusLetter, qint32 disNo, qint32 accountNo, double amount,
                 qint32 invMemoNo) {
    return TRNSQLWritewithYear(CurYear, transNo, journalNo, transDate, checkNo, payNo, mth, status,
                               statusLetter, disNo, accountNo, amount, invMemoNo);
}

bool TRNSQLWritewithYear(qint32 year, qint32 transNo, qint32 journalNo, qint16 transDate, qint32 checkNo,
                         qint32 payNo, qint16 mth, qint16 status, const QString&, qint32 disNo,
                         qint32 accountNo, double amount, qint32 invMemoNo) {
    // Number 0 is what a reservation gives when the user gave up: never store it.
    if (transNo == 0) return false;
    if (ReservedNumberUnwritten(year, transNo))
        return TRNSQLAddReserved(year, transNo, journalNo, transDate, checkNo, payNo, mth, status, disNo, accountNo,
                                 amount, invMemoNo);
    // The keyed update finds the row when it is there (a reserved number always is): no
    // separate test first. Only when it found none is the row added.
    if (!TRNSQLUpdate(year, transNo, journalNo, transDate, checkNo, payNo, mth, status, disNo, accountNo,
                      amount, invMemoNo))
        return false;
    if (gLastUpdateRows != 0 && !(gLastUpdateRows < 0 && !TRNSQLExist(year, transNo))) return true;
    return TRNSQLAdd(year, transNo, journalNo, transDate, checkNo, payNo, mth, status, disNo, accountNo,
                     amount, invMemoNo);
}

bool TRNSQLAdd(qint32 year, qint32 transNo, qint32 journalNo, qint16 transDate, qint32 checkNo, qint32 payNo,
               qint16 mth, qint16 status, qint32 disNo, qint32 accountNo, double amount, qint32 invMemoNo) {
    TableModule& m = Module();
    return m.WriteStep(
        [&] {
            QStringList columns;
            for (int i = 1; i <= kLastColumn; ++i)
                columns << TRNFieldName(i);
            const QStringList values{SQLQuoteInt(static_cast<qint16>(CurEntityNo)),
                                     SQLQuoteLong(transNo),
                                     SQLQuoteInt(static_cast<qint16>(year)),
                                     SQLQuoteInt(mth),
                                     SQLQuoteLong(journalNo),
                                     SQLQuoteLong(checkNo),
                                     SQLQuoteLong(payNo),
                                     QLatin1Char('\'') +
                                         SQLPackedDateTextFor(StoredDateKey(year, transNo), transDate) +
                                         QLatin1Char('\''),
                                     SQLQuoteInt(status),
                                     SQLQuoteDouble(DollarsFromCents(amount)),
                                     SQLQuote(QStringLiteral("$")),
                                     SQLQuoteLong(accountNo),
                                     SQLQuoteLong(disNo),
                                     SQLQuoteLong(invMemoNo)};
            InsertStyle style;
            style.blankBeforeColumns = false;
            return m.Query(InsertText(kTable, columns, values, style));
        },
        QStringLiteral("SQL Add Error"), ForTransaction(transNo));
}

namespace {
bool ReservedNumberHolds(qint32 year);
qint32 ReservedTransNo();
bool ReservedNumberUnwritten(qint32 year, qint32 transNo);
void NoteReservedNumberWritten();

// The columns after the key as a written transaction holds them.
QList<QPair<QString, QString>> WrittenItems(qint32 year, qint32 transNo, qint32 journalNo, qint16 transDate,
                                            qint32 checkNo, qint32 payNo, qint16 mth, qint16 status,
                                            qint32 disNo, qint32 accountNo, double amount, qint32 invMemoNo) {
    return {{TRNFieldName(4), QString::number(mth)},
            {TRNFieldName(5), QString::number(journalNo)},
            {TRNFieldName(6), QString::number(checkNo)},
            {TRNFieldName(7), QString::number(payNo)},
            {TRNFieldName(8), SQLPackedDateTextFor(StoredDateKey(year, transNo), transDate)},
            {TRNFieldName(9), QString::number(status)},
            {TRNFieldName(10), vb::NumberText(DollarsFromCents(amount))},
            {TRNFieldName(11), QStringLiteral("$")},
            {TRNFieldName(12), QString::number(accountNo)},
            {TRNFieldName(13), QString::number(disNo)},
            {TRNFieldName(14), QString::number(invMemoNo)}};
}

// The row of a number reserved without a row (ReserveNextTransNo), added whole by one kept
// insert with the values the update would have written.
bool TRNSQLAddReserved(qint32 year, qint32 transNo, qint32 journalNo, qint16 transDate, qint32 checkNo,
                       qint32 payNo, qint16 mth, qint16 status, qint32 disNo, qint32 accountNo, double amount,
                       qint32 invMemoNo) {
    TableModule& m = Module();
    const bool done = m.WriteStep(
        [&] {
            const auto items = WrittenItems(year, transNo, journalNo, transDate, checkNo, payNo, mth, status,
                                            disNo, accountNo, amount, invMemoNo);
            QStringList columns{TRNFieldName(1), TRNFieldName(2), TRNFieldName(3)};
            QStringList marks{QStringLiteral("?"), QStringLiteral("?"), QStringLiteral("?")};
            KeptStatement kept;
            kept.params << QVariant::fromValue<qint64>(CurEntityNo) << transNo << year;
            for (const auto& [column, text] : items) {
                columns << column;
                marks << QStringLiteral("?");
                QString value = text;
                value.remove(QChar(0));
                kept.params << (value.isEmpty() ? QVariant() : QVariant(value));
            }
            kept.literal = [year, transNo, items] {
                QStringList names{TRNFieldName(1), TRNFieldName(2), TRNFieldName(3)};
                QStringList literals{QString::number(CurEntityNo), QString::number(transNo), QString::number(year)};
                for (const auto& [column, text] : items) {
                    names << column;
                    literals << (text.isEmpty() ? QStringLiteral("NULL") : SQLQuote(text));
                }
                return InsertText(kTable, names, literals, InsertStyle{});
            };
            // A number reserved in this unit of work is free: the insert adds its one row or
            // fails, so it may travel with the next statement.
            const db::Connection::DeferrableWrites deferrable(SQLConn());
            return m.Query(InsertText(kTable, columns, marks, InsertStyle{}), kept);
        },
        QStringLiteral("SQL Add Error"), ForTransaction(transNo));
    if (done) NoteReservedNumberWritten();
    return done;
}
} // namespace

bool TRNSQLUpdate(qint32 year, qint32 transNo, qint32 journalNo, qint16 transDate, qint32 checkNo,
                  qint32 payNo, qint16 mth, qint16 status, qint32 disNo, qint32 accountNo, double amount,
                  qint32 invMemoNo) {
    TableModule& m = Module();
    return m.WriteStep(
        [&] {
            const QList<QPair<QString, QString>> items = WrittenItems(
                year, transNo, journalNo, transDate, checkNo, payNo, mth, status, disNo, accountNo, amount, invMemoNo);
            // Kept prepared: posting writes one transaction for every row. By key alone: the
            // number is the one this unit reserved and holds, a row no one else writes.
            KeptStatement kept;
            const QString sql =
                KeptUpdateText(kTable, items, {TRNFieldName(1), TRNFieldName(3), TRNFieldName(2)},
                               {QVariant::fromValue<qint64>(CurEntityNo), year, transNo},
                               TRNKeyWhere(CurEntityNo, year, transNo), kept);
            gLastUpdateRows = -1;
            // The number reserved in this unit of work is a row this connection added and holds:
            // the update finds it for sure and may travel with the next statement.
            std::optional<db::Connection::DeferrableWrites> deferrable;
            if (ReservedNumberHolds(year) && ReservedTransNo() == transNo) deferrable.emplace(SQLConn());
            const bool ran = m.Query(sql, kept);
            if (ran && m.Rs()) gLastUpdateRows = m.Rs()->RowsAffected();
            return ran;
        },
        QStringLiteral("SQL Update Error"), ForTransaction(transNo));
}

namespace {
const QString& MaxTransNoSql() {
    static const QString sql =
        QStringLiteral("SELECT MAX(Trans_No) FROM Transactions WHERE Entity_No = ? AND Yr = ?");
    return sql;
}
KeptStatement MaxTransNoKept(qint32 year) {
    return {{QVariant::fromValue<qint64>(CurEntityNo), QVariant::fromValue<qint64>(year)}, [year] {
                return QStringLiteral("SELECT MAX(Trans_No) FROM Transactions WHERE Entity_No = ") +
                       QString::number(CurEntityNo) + QStringLiteral(" AND Yr = ") + QString::number(year);
            }};
}
} // namespace

qint32 MAXTRNNo() {
    const KeptStatement kept = MaxTransNoKept(CurYear);
    return Module().Aggregate(
        MaxTransNoSql(), QStringLiteral("SQL MAXTRNNo Error"),
        ForEntityRows(QStringLiteral("TRN"), QStringLiteral("for Year:") + vb::Str(CurYear)), &kept);
}

namespace {
// The last number this connection reserved inside the transaction still open: while nothing
// was undone since, the highest number of the year it sees is that one (it holds the write
// lock, or on MariaDB reads its own snapshot), so the next is the one after it.
struct ReservedNumber {
    quint64 epoch = 0;
    qint32 entity = 0;
    qint32 year = 0;
    qint32 transNo = 0;
    bool valid = false;
    bool unwritten = false; // reserved without a row: the transaction's write adds it
};
ReservedNumber gReserved;

bool ReservedNumberUnwritten(qint32 year, qint32 transNo) {
    return gReserved.unwritten && gReserved.transNo == transNo && ReservedNumberHolds(year);
}
void NoteReservedNumberWritten() {
    gReserved.unwritten = false;
}

bool ReservedNumberHolds(qint32 year) {
    const db::Connection& c = SQLConn();
    return gReserved.valid && c.InTransaction() && gReserved.epoch == c.WorkEpoch() &&
           gReserved.entity == CurEntityNo && gReserved.year == year;
}
qint32 ReservedTransNo() {
    return gReserved.transNo;
}
} // namespace

void TRNSQLAddNew(qint32 year, qint32& transNo, bool storeRow) {
    bool known = false; // the number follows the one reserved last in this transaction
    const KeptStatement maxKept = MaxTransNoKept(year);
    TransactionFrame frame;
    frame.table = kTable;
    frame.traceTail = [&] { return EntityYearNumber(year, transNo); };
    frame.giveUp = [&] { transNo = 0; };
    frame.busyQuestion = [&](const db::DbError& e) {
        return BusyQuestionText(QStringLiteral("save new transaction"), transNo, e,
                                QStringLiteral("Retry saving transaction"));
    };
    frame.errorText = [&](const db::DbError& e) {
        return ErrorBoxText(QStringLiteral("SQL Insert Error"), e, ForTransaction(transNo));
    };
    frame.oneWrite = true; // the reads, then the insert
    frame.steps = {
        [&](db::Recordset&) {
            known = ReservedNumberHolds(year);
            // The search's reads fail to the frame: its one box ends the reservation.
            transNo = known ? gReserved.transNo + 1 : Module().FirstLong(MaxTransNoSql(), &maxKept) + 1;
        },
        [&](db::Recordset&) {
            // The number after the highest one seen is free as seen, as is the one after the
            // number reserved here: the loop guards a year whose highest number read as none.
            if (!known && transNo > 1) return;
            while (!known && TransNoTaken(year, transNo)) {
                if (SQLLogOn()) SQLLog(0, QStringLiteral("Record Exist ") + EntityYearNumber(year, transNo));
                ++transNo;
            }
        },
        [&](db::Recordset& rs) {
            if (!storeRow) return;
            TracedAddNew(rs, EntityYearNumber(year, transNo));
            rs.SetValue(TRNFieldName(1), static_cast<int>(CurEntityNo));
            rs.SetValue(TRNFieldName(2), transNo);
            rs.SetValue(TRNFieldName(3), year);
        },
        [&](db::Recordset& rs) {
            if (!storeRow) return;
            // A new row's insert adds one row or fails: it may travel with the next statement.
            const db::Connection::DeferrableWrites deferrable(SQLConn());
            TracedUpdate(rs, EntityYearNumber(year, transNo));
        },
    };
    // A reservation the user gave up (No, or Abort) stored nothing: it answers 0.
    if (!RunTransactionFrame(frame)) {
        transNo = 0;
        gReserved.valid = false;
        return;
    }
    gReserved = ReservedNumber{SQLConn().WorkEpoch(), static_cast<qint32>(CurEntityNo), year, transNo,
                               SQLConn().InTransaction(), !storeRow};
}

namespace {
qint32 NextTransNo(bool storeRow, qint32 year) {
    qint32 transNo = 0;
    for (;;) {
        try {
            TRNSQLAddNew(year, transNo, storeRow);
            return transNo;
        } catch (const db::DbError& e) {
            SQLLogError(0, e);
            const int answer = vb::MsgBox(
                ErrorBoxText(QStringLiteral("SQL Get Next Trans No Error"), e, ForTransaction(transNo)),
                vb::vbAbortRetryIgnore);
            if (answer == vb::vbRetry) continue;
            // Whatever the reservation left was not stored: never hand it out.
            return 0;
        }
    }
}
} // namespace

qint32 GetNextTransNo() {
    return NextTransNo(true, CurYear);
}

qint32 ReserveNextTransNo() {
    return ReserveNextTransNoOfYear(CurYear);
}

qint32 ReserveNextTransNoOfYear(qint32 year) {
    // Without a transaction of the caller's own the number would not stay reserved.
    if (!SQLConn().InEnclosingTrans()) return NextTransNo(true, year);
    return NextTransNo(false, year);
}

void TRNSQLMonthRangeOpen(qint16 firstMonth, qint16 lastMonth, qint32 journalNo, qint32 payNo,
                          RecordsetVar& rs, bool& found) {
    TRNSQLRangeQuery(firstMonth, lastMonth, CurYear, journalNo, payNo, 4, 2, rs, found);
}

void TRNSQLPayeeRangeOpen(qint32 journalNo, qint32 payNo, RecordsetVar& rs, bool& found) {
    TRNSQLRangeQuery(0, 0, 0, journalNo, payNo, 4, 2, rs, found);
}

void TRNSQLRangeQuery(qint16 firstMonth, qint16 lastMonth, qint32 year, qint32 journalNo, qint32 payNo,
                      int orderColumn1, int orderColumn2, RecordsetVar& rs, bool& found) {
    QString sql =
        QStringLiteral("SELECT * FROM Transactions t WHERE t.Entity_No = ") + QString::number(CurEntityNo);
    if (firstMonth > 0) sql += QStringLiteral(" AND t.Mth >= ") + QString::number(firstMonth);
    if (lastMonth > 0) sql += QStringLiteral(" AND t.Mth <= ") + QString::number(lastMonth);
    if (year > 0) sql += QStringLiteral(" AND t.Yr = ") + QString::number(year);
    if (journalNo > 0) sql += QStringLiteral(" AND t.Journal_No = ") + QString::number(journalNo);
    if (payNo > 0)
        sql += QStringLiteral(" AND t.Pay_No = ") + QString::number(payNo);
    else if (payNo < 0)
        sql += QStringLiteral(" AND t.Pay_No < 0 ");
    if (orderColumn1 > 0 || orderColumn2 > 0) {
        sql += QStringLiteral(" ORDER BY ");
        if (orderColumn1 > 0) sql += QStringLiteral("t.") + TRNFieldName(orderColumn1);
        if (orderColumn2 > 0)
            sql += (orderColumn1 > 0 ? QStringLiteral(", t.") : QStringLiteral("t.")) +
                   TRNFieldName(orderColumn2);
    }
    Module().RangeOpen(rs, sql, found, QStringLiteral("SQL Transaction Month Range Exist Error"),
                       QStringLiteral("for range:") + vb::Str(firstMonth) + QStringLiteral(" to ") +
                           vb::Str(lastMonth));
}

void TRNSQLRangeNext(RecordsetVar& rs, qint32& transNo, qint32& journalNo, qint16& transDate, qint32& checkNo,
                     qint32& payNo, qint16& mth, qint16& status, QString& statusLetter, qint32& disNo,
                     qint32& accountNo, double& amount, qint32& invMemoNo, bool& found) {
    qint16 year = 0;
    TRNSQLRangeRead(rs, year, transNo, journalNo, transDate, checkNo, payNo, mth, status, statusLetter, disNo,
                    accountNo, amount, invMemoNo, found);
}

void TRNSQLRangeRead(RecordsetVar& rs, qint16& year, qint32& transNo, qint32& journalNo, qint16& transDate,
                     qint32& checkNo, qint32& payNo, qint16& mth, qint16& status, QString& statusLetter,
                     qint32& disNo, qint32& accountNo, double& amount, qint32& invMemoNo, bool& found) {
    if (!rs || !rs->IsOpen() || rs->Eof()) {
        found = false;
        return;
    }
    found = true;
    year = IntOrOverflow(SQLGetLong(TRNFieldName(3), rs));
    transNo = SQLGetLong(TRNFieldName(2), rs);
    ReadFields(rs, journalNo, transDate, checkNo, payNo, mth, status, statusLetter, disNo, accountNo, amount,
               invMemoNo);
    rs->MoveNext();
}

void TRNSQLRangeClose(RecordsetVar& rs) {
    CloseTableRS(kTable, rs);
}

namespace {

QString JournalYearWhere(qint32 journalNo) {
    return QStringLiteral(" WHERE Entity_No = ") + QString::number(CurEntityNo) + QStringLiteral(" AND Yr = ") +
           QString::number(CurYear) + QStringLiteral(" AND Journal_No = ") + QString::number(journalNo) +
           QStringLiteral(" AND Mth >= 1 AND Mth <= 12");
}

} // namespace

namespace {

qint64 WholeValue(const QVariant& v) {
    // A server's sums and counts may come as decimals or unsigned: read through their text.
    const QString text = v.toString();
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    if (ok) return n;
    const quint64 u = text.toULongLong(&ok);
    if (ok) return static_cast<qint64>(u);
    return qint64(std::llround(text.toDouble()));
}

// The columns a digest covers: every value the existing grid shows, orders or walks by (a
// currency, or a line's own pointer number, which nothing there reads, is left out).
const QStringList& DigestNumbers(bool lines) {
    // Besides the transaction's number, which every digest takes first.
    static const QStringList transactions{
        QStringLiteral("Mth"),    QStringLiteral("Journal_No"), QStringLiteral("Check_No"),
        QStringLiteral("Pay_No"), QStringLiteral("Trans_Date"), QStringLiteral("Status"),
        QStringLiteral("Amount"), QStringLiteral("Account_No"), QStringLiteral("Dis_No"),
        QStringLiteral("InvMemo_No")};
    static const QStringList distributions{QStringLiteral("Line_No"), QStringLiteral("Account_No"),
                                           QStringLiteral("Amount"), QStringLiteral("Dis_Ptr")};
    return lines ? distributions : transactions;
}

const QStringList& DigestTexts(bool lines) {
    static const QStringList transactions;
    static const QStringList distributions{QStringLiteral("Memos")};
    return lines ? distributions : transactions;
}

// The ranges' digests of one table's rows (`where` chooses them) by the SQLite session's
// range_digest aggregate, which keeps the ranges apart itself.
std::vector<TrnRangeDigest> RangeDigestsOf(const QString& table, const QString& where, bool lines, qint32 width,
                                           qint32 journalNo) {
    const QStringList columns = DigestNumbers(lines) + DigestTexts(lines);
    const QString sql = QStringLiteral("SELECT range_digest(") + QString::number(width) +
                        QStringLiteral(", Trans_No, ") + columns.join(QStringLiteral(", ")) +
                        QStringLiteral(") FROM ") + table + where;
    std::vector<TrnRangeDigest> digests;
    RecordsetVar rs;
    bool found = false;
    Module().RangeOpen(rs, sql, found, QStringLiteral("SQL Transaction Digest Error"),
                       QStringLiteral("for journal:") + vb::Str(journalNo));
    if (found && rs && rs->IsOpen()) {
        const QByteArray blob = rs->Value(0).toByteArray();
        const auto at = [&](qsizetype i) {
            quint64 v = 0;
            for (int b = 7; b >= 0; --b)
                v = v << 8 | quint8(blob[i + b]);
            return v;
        };
        for (qsizetype i = 0; i + 32 <= blob.size(); i += 32)
            digests.push_back({qint64(at(i)), qint64(at(i + 8)), qint64(at(i + 16)), at(i + 24)});
    }
    CloseTableRS(kTable, rs);
    return digests;
}

// One table's part of the server's digest statement: its rows grouped by range, each row's
// digest the CRC-32 of its values (texts with their lengths, so no value's end can pass for
// another's start, and a NULL apart from every value) times an odd constant, combined by
// BIT_XOR. The product is what keeps the digest strong: a plain XOR of CRCs, which are linear,
// would miss two rows of a range changed alike (two statuses swapped), where the product's
// carries depend on the whole CRC. The CRC is the cheapest hash the server has, about half of
// an MD5's cost a row, and each row's values are made into text once.
QString ServerDigestPart(int tag, const QString& table, const QString& where, bool lines, qint32 width) {
    QStringList parts{QStringLiteral("Trans_No")};
    for (const QString& c : DigestNumbers(lines))
        parts << QStringLiteral("IFNULL(") + c + QStringLiteral(", '~')");
    for (const QString& c : DigestTexts(lines))
        parts << QStringLiteral("IFNULL(CONCAT(CHAR_LENGTH(") + c + QStringLiteral("), ':', ") + c +
                     QStringLiteral("), '~')");
    return QStringLiteral("SELECT ") + QString::number(tag) + QStringLiteral(" AS T, Trans_No DIV ") +
           QString::number(width) +
           QStringLiteral(" AS R, COUNT(*), MAX(Trans_No), BIT_XOR(CRC32(CONCAT_WS('|', ") +
           parts.join(QStringLiteral(", ")) + QStringLiteral(")) * 2654435761) FROM ") + table + where +
           QStringLiteral(" GROUP BY R");
}

// The server's digests of both tables in one statement (one pass over each table's rows of the
// year, one round trip): the journal's transactions into `transactions`, the year's lines into
// `lines`, each in range order. False when the statement failed (its box was shown).
bool ServerRangeDigests(qint32 journalNo, qint32 width, std::vector<TrnRangeDigest>& transactions,
                        std::vector<TrnRangeDigest>& lines) {
    const QString sql = ServerDigestPart(0, QStringLiteral("Transactions"), JournalYearWhere(journalNo), false, width) +
                        QStringLiteral(" UNION ALL ") +
                        ServerDigestPart(1, QStringLiteral("Distributions"),
                                         QStringLiteral(" WHERE Entity_No = ") + QString::number(CurEntityNo) +
                                             QStringLiteral(" AND Yr = ") + QString::number(CurYear),
                                         true, width) +
                        QStringLiteral(" ORDER BY T, R");
    RecordsetVar rs;
    bool found = false;
    Module().RangeOpen(rs, sql, found, QStringLiteral("SQL Transaction Digest Error"),
                       QStringLiteral("for journal:") + vb::Str(journalNo));
    const bool ok = rs && rs->IsOpen();
    if (found && ok)
        for (; !rs->Eof(); rs->MoveNext())
            (WholeValue(rs->Value(0)) == 0 ? transactions : lines)
                .push_back({WholeValue(rs->Value(1)), WholeValue(rs->Value(2)), WholeValue(rs->Value(3)),
                            static_cast<quint64>(WholeValue(rs->Value(4)))});
    CloseTableRS(kTable, rs);
    return ok;
}

} // namespace

QString TRNSQLBooksChangeMark() {
    try {
        db::Connection& c = SQLConn();
        if (c.GetEngine() != db::Engine::MariaDB) return c.ChangeMark();
        // Inside a transaction the reads see its snapshot, which the server's present log
        // position does not describe.
        if (!c.IsOpen() || c.InTransaction()) return QString();
        // Only writes to InnoDB tables move the log: books whose transactions or lines are kept
        // by another engine (Aria, MyISAM) have no such mark, and are digested at every refresh.
        // Their engines are asked once a session.
        static quint64 askedIn = 0;
        static bool logged = false;
        if (askedIn == 0 || askedIn != c.SessionNo()) {
            QSqlQuery engines = c.Run(
                QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() AND "
                               "TABLE_NAME IN ('Transactions', 'Distributions') AND ENGINE = 'InnoDB'"));
            logged = engines.next() && engines.value(0).toInt() == 2;
            askedIn = c.SessionNo();
        }
        if (!logged) return QString();
        // Every commit on the server writes its log and moves this number; reads leave it.
        QSqlQuery q = c.Run(QStringLiteral("SHOW GLOBAL STATUS LIKE 'Innodb_lsn_current'"));
        if (!q.next()) return QString();
        const QString lsn = q.value(1).toString().trimmed();
        if (lsn.isEmpty()) return QString();
        return QStringLiteral("lsn:") + lsn + QLatin1Char(':') + QString::number(c.SessionReopens()) +
               QLatin1Char(':') + QString::number(quintptr(&c));
    } catch (const db::DbError&) {
        return QString();
    }
}

namespace {

// The parts of a statement that give each span's lowest and highest transaction number, as rows
// (2, span's place, lowest, highest).
QString SpanParts(const std::vector<std::pair<qint64, qint64>>& spans) {
    QString sql;
    for (size_t i = 0; i < spans.size(); ++i)
        sql += QStringLiteral(" UNION ALL SELECT 2, %1, MIN(Trans_No), MAX(Trans_No) FROM Transactions WHERE "
                              "Entity_No = %2 AND Yr = %3 AND Trans_No BETWEEN %4 AND %5")
                   .arg(i)
                   .arg(CurEntityNo)
                   .arg(CurYear)
                   .arg(spans[i].first)
                   .arg(spans[i].second);
    return sql;
}

} // namespace

std::optional<TrnRangeMarks> TRNSQLRangeMarks(const std::vector<std::pair<qint64, qint64>>& spans) {
    static const QStringList triggers{
        QStringLiteral("TransChangesTrnIns"), QStringLiteral("TransChangesTrnUpd"), QStringLiteral("TransChangesTrnDel"),
        QStringLiteral("TransChangesDisIns"), QStringLiteral("TransChangesDisUpd"), QStringLiteral("TransChangesDisDel")};
    // The session in which a server's books were found without the table (0: none).
    static quint64 tableMissingIn = 0;
    try {
        CheckConnection();
        db::Connection& c = SQLConn();
        const bool server = c.GetEngine() == db::Engine::MariaDB;
        const QString names = QStringLiteral("'") + triggers.join(QStringLiteral("', '")) + QStringLiteral("'");
        // The six triggers in the form that writes random marks, and what changes when they or
        // their tables are made again: their creation times on a server, the schema's version in
        // a file. A trigger lives in its table's schema; asked by the table's schema the server
        // opens only the books' own tables, not every database's.
        const QString check =
            server ? QStringLiteral("SELECT 0 AS T, COUNT(*) AS A, GROUP_CONCAT(CREATED ORDER BY TRIGGER_NAME) AS B, "
                                    "NULL AS C FROM information_schema.TRIGGERS WHERE EVENT_OBJECT_SCHEMA = DATABASE() AND "
                                    "EVENT_OBJECT_TABLE IN ('Transactions', 'Distributions') AND "
                                    "ACTION_STATEMENT LIKE '%RAND()%' AND TRIGGER_NAME IN (") +
                         names + QStringLiteral(")")
                   : QStringLiteral("SELECT COUNT(*), (SELECT schema_version FROM pragma_schema_version) FROM "
                                    "sqlite_master WHERE type = 'trigger' AND tbl_name IN ('Transactions', "
                                    "'Distributions') AND sql LIKE '%RANDOM()%' AND name IN (") +
                         names + QStringLiteral(")");
        // The numbers written in: a statement with parameters is prepared on a server first, a
        // round trip of its own.
        const QString marksOfYear = QStringLiteral("SELECT 1, Range_No, NULL, Mark FROM TransChanges WHERE Entity_No = ") +
                                    QString::number(CurEntityNo) + QStringLiteral(" AND Yr = ") +
                                    QString::number(CurYear);
        TrnRangeMarks marks;
        marks.spans.resize(spans.size());
        const auto keepMarks = [&marks](QSqlQuery& q, int range, int mark) {
            if (q.value(0).toInt() == 2) {
                const qint64 k = q.value(1).toLongLong();
                if (k >= 0 && k < qint64(marks.spans.size()) && !q.value(2).isNull() && !q.value(3).isNull())
                    marks.spans[size_t(k)] = {q.value(2).toLongLong(), q.value(3).toLongLong()};
                return;
            }
            marks.marks.push_back({q.value(range).toLongLong(), q.value(mark).toLongLong()});
        };
        // On a server the check and the marks come in one statement (a refresh after a change is
        // mostly round trips), the marks worth nothing unless the check found all six triggers.
        if (server && tableMissingIn != c.SessionNo()) {
            std::optional<QSqlQuery> both;
            try {
                both = c.Run(check + QStringLiteral(" UNION ALL ") + marksOfYear + SpanParts(spans));
            } catch (const db::DbError&) {
                // Books without the table: checked alone from now on, until the triggers are there.
                tableMissingIn = c.SessionNo();
            }
            if (both) {
                int found = 0;
                while (both->next()) {
                    if (both->value(0).toInt() == 0) {
                        found = both->value(1).toInt();
                        marks.identity = both->value(2).toString();
                    } else {
                        keepMarks(*both, 1, 3);
                    }
                }
                if (found != int(triggers.size())) return std::nullopt;
                // In range order whatever order the server gave the parts' rows in.
                const auto byRange = [](const TrnRangeMark& a, const TrnRangeMark& b) { return a.range < b.range; };
                if (!std::is_sorted(marks.marks.begin(), marks.marks.end(), byRange))
                    std::sort(marks.marks.begin(), marks.marks.end(), byRange);
                return marks;
            }
        }
        QSqlQuery kept = c.Run(check);
        if (!kept.next() || kept.value(server ? 1 : 0).toInt() != int(triggers.size())) return std::nullopt;
        marks.identity = kept.value(server ? 2 : 1).toString();
        if (server) tableMissingIn = 0;
        QSqlQuery q = c.Run(marksOfYear + SpanParts(spans) + QStringLiteral(" ORDER BY 1, 2"));
        while (q.next())
            keepMarks(q, 1, 3);
        return marks;
    } catch (const db::DbError&) {
        return std::nullopt;
    }
}

std::optional<std::vector<TrnNameRow>> TRNSQLNamesOf(const std::vector<qint32>& accounts,
                                                     const std::vector<qint32>& payees,
                                                     const std::vector<qint32>& memoPayees) {
    const auto listed = [](const std::vector<qint32>& numbers) {
        QStringList text;
        text.reserve(qsizetype(numbers.size()));
        for (qint32 n : numbers)
            text << QString::number(n);
        return text.join(QLatin1Char(','));
    };
    // Each table's texts in columns of their own: a text column shared by tables of different
    // collations could fail the union on a server.
    QStringList parts;
    if (!accounts.empty())
        parts << QStringLiteral("SELECT 0 AS K, Account_No AS N, Account_Name AS A, ") + ACTSecuritySelect() +
                     QStringLiteral(" AS S, NULL AS P, NULL AS F, NULL AS M FROM Accounts WHERE Entity_No = ") +
                     QString::number(CurEntityNo) + QStringLiteral(" AND Account_No IN (") + listed(accounts) +
                     QLatin1Char(')');
    if (!payees.empty())
        parts << QStringLiteral("SELECT 1, Pay_No, NULL, NULL, Pay_Name, Pay_For, NULL FROM Payee WHERE Entity_No = ") +
                     QString::number(qint16(CurEntityNo)) + QStringLiteral(" AND Pay_No IN (") + listed(payees) +
                     QLatin1Char(')');
    if (!memoPayees.empty())
        parts << QStringLiteral("SELECT 2, Memo_Pay_No, NULL, NULL, NULL, NULL, Memo_Pay_Name FROM MemoPayees WHERE "
                                "Entity_No = ") +
                     QString::number(CurEntityNo) + QStringLiteral(" AND Yr = ") + QString::number(CurYear) +
                     QStringLiteral(" AND Memo_Pay_No IN (") + listed(memoPayees) + QLatin1Char(')');
    std::vector<TrnNameRow> rows;
    if (parts.isEmpty()) return rows;
    try {
        CheckConnection();
        QSqlQuery q = SQLConn().Run(parts.join(QStringLiteral(" UNION ALL ")));
        while (q.next()) {
            TrnNameRow& row = rows.emplace_back();
            row.kind = LongOfValue(q.value(0));
            row.no = LongOfValue(q.value(1));
            if (row.kind == 0) {
                row.name = TextOfValue(q.value(2));
                row.other = TextOfValue(q.value(3));
            } else if (row.kind == 1) {
                row.name = TextOfValue(q.value(4));
                row.other = TextOfValue(q.value(5));
            } else {
                row.name = TextOfValue(q.value(6));
            }
        }
    } catch (const db::DbError&) {
        return std::nullopt;
    }
    return rows;
}

std::vector<qint64> TRNSQLYearRanges() {
    std::vector<qint64> ranges;
    try {
        CheckConnection();
        db::Connection& c = SQLConn();
        const QString range = c.GetEngine() == db::Engine::MariaDB ? QStringLiteral("Trans_No DIV ")
                                                                   : QStringLiteral("Trans_No / ");
        const QString part = QStringLiteral("SELECT DISTINCT ") + range + QString::number(kTransChangesWidth) +
                             QStringLiteral(" AS R FROM %1 WHERE Entity_No = ? AND Yr = ?");
        QSqlQuery q = c.Run(part.arg(QStringLiteral("Transactions")) + QStringLiteral(" UNION ") +
                                part.arg(QStringLiteral("Distributions")) + QStringLiteral(" ORDER BY R"),
                            {QVariant(qint32(CurEntityNo)), QVariant(qint32(CurYear)), QVariant(qint32(CurEntityNo)),
                             QVariant(qint32(CurYear))});
        while (q.next())
            ranges.push_back(q.value(0).toLongLong());
    } catch (const db::DbError&) {
        ranges.clear();
    }
    return ranges;
}

std::optional<std::vector<std::optional<qint64>>> TRNSQLLowestNumbersIn(
    const std::vector<std::pair<qint64, qint64>>& spans) {
    std::vector<std::optional<qint64>> lowest(spans.size());
    if (spans.empty()) return lowest;
    QStringList parts;
    for (size_t i = 0; i < spans.size(); ++i)
        parts << QStringLiteral("SELECT %1 AS K, MIN(Trans_No) AS N FROM Transactions WHERE Entity_No = %2 AND Yr = %3 "
                                "AND Trans_No BETWEEN %4 AND %5")
                     .arg(i)
                     .arg(CurEntityNo)
                     .arg(CurYear)
                     .arg(spans[i].first)
                     .arg(spans[i].second);
    try {
        CheckConnection();
        QSqlQuery q = SQLConn().Run(parts.join(QStringLiteral(" UNION ALL ")));
        while (q.next()) {
            const qint64 k = q.value(0).toLongLong();
            if (k >= 0 && k < qint64(spans.size()) && !q.value(1).isNull()) lowest[size_t(k)] = q.value(1).toLongLong();
        }
    } catch (const db::DbError&) {
        return std::nullopt;
    }
    return lowest;
}

namespace {

// A SQLite file's digests of a table's ranges taken from its pages (see
// db::Connection::TablePageDigests), as digests without counts.
std::optional<std::vector<TrnRangeDigest>> PageDigestsOf(const QString& table, qint32 width) {
    try {
        const auto pages =
            SQLConn().TablePageDigests(table, {QStringLiteral("Entity_No"), QStringLiteral("Yr"), QStringLiteral("Trans_No")},
                                       CurEntityNo, CurYear, width);
        if (!pages) return std::nullopt;
        std::vector<TrnRangeDigest> digests;
        digests.reserve(pages->size());
        for (const auto& [range, digest] : *pages)
            digests.push_back({range, 0, 0, digest});
        return digests;
    } catch (const db::DbError&) {
        return std::nullopt;
    }
}

} // namespace

std::vector<TrnRangeDigest> TRNSQLJournalRangeDigests(qint32 journalNo, qint32 width) {
    if (width < 1) width = 1;
    // A SQLite file tells which ranges' pages changed from the pages themselves, without
    // decoding every row; other journals' rows on those pages make their ranges read again too.
    std::vector<TrnRangeDigest> a, b;
    bool paged = false;
    if (SQLConn().GetEngine() == db::Engine::SQLite) {
        if (auto trn = PageDigestsOf(QStringLiteral("Transactions"), width)) {
            if (auto lines = PageDigestsOf(QStringLiteral("Distributions"), width)) {
                a = std::move(*trn);
                b = std::move(*lines);
                paged = true;
            }
        }
    }
    if (!paged && SQLConn().GetEngine() == db::Engine::MariaDB) {
        ServerRangeDigests(journalNo, width, a, b);
    } else if (!paged) {
        a = RangeDigestsOf(QStringLiteral("Transactions"), JournalYearWhere(journalNo), false, width, journalNo);
        b = RangeDigestsOf(QStringLiteral("Distributions"),
                           QStringLiteral(" WHERE Entity_No = ") + QString::number(CurEntityNo) +
                               QStringLiteral(" AND Yr = ") + QString::number(CurYear),
                           true, width, journalNo);
    }
    // The two lists merged by range; a range's lines and transactions in one digest (the
    // lines' digest turned first, so a range of lines alone never reads as one of transactions).
    // The counts and highest numbers are the journal's transactions' alone.
    std::vector<TrnRangeDigest> merged;
    merged.reserve(a.size() + b.size());
    size_t i = 0, j = 0;
    const auto turned = [](quint64 d) { return (d << 1 | d >> 63) ^ 0x9e3779b97f4a7c15ULL; };
    while (i < a.size() || j < b.size()) {
        if (j >= b.size() || (i < a.size() && a[i].range < b[j].range)) {
            merged.push_back(a[i++]);
        } else if (i >= a.size() || b[j].range < a[i].range) {
            merged.push_back({b[j].range, 0, 0, turned(b[j].digest)});
            ++j;
        } else {
            TrnRangeDigest d = a[i++];
            d.digest ^= turned(b[j++].digest);
            merged.push_back(d);
        }
    }
    return merged;
}

namespace {

QString JournalLinesWhere(qint32 journalNo, const std::vector<std::pair<qint32, qint32>>& ranges) {
    QString where = QStringLiteral(" WHERE t.Entity_No = ") + QString::number(CurEntityNo) +
                    QStringLiteral(" AND t.Yr = ") + QString::number(CurYear) + QStringLiteral(" AND t.Journal_No = ") +
                    QString::number(journalNo) + QStringLiteral(" AND t.Mth >= 1 AND t.Mth <= 12");
    if (!ranges.empty()) {
        QStringList any;
        for (const auto& [first, last] : ranges)
            any << (first == last ? QStringLiteral("t.Trans_No = ") + QString::number(first)
                                  : QStringLiteral("t.Trans_No BETWEEN ") + QString::number(first) +
                                        QStringLiteral(" AND ") + QString::number(last));
        where += QStringLiteral(" AND (") + any.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    }
    return where;
}

qint64 JournalLinesCount(qint32 journalNo, const QString& where) {
    qint64 transactions = 0;
    RecordsetVar count;
    bool counted = false;
    Module().RangeOpen(count, QStringLiteral("SELECT COUNT(*) FROM Transactions t") + where, counted,
                       QStringLiteral("SQL Transaction Month Range Exist Error"),
                       QStringLiteral("for journal:") + vb::Str(journalNo));
    if (counted && count && count->IsOpen() && !count->Eof()) transactions = WholeValue(count->Value(0));
    CloseTableRS(kTable, count);
    return transactions;
}

// The columns the joined read takes, in this order.
const QString kJournalLinesColumns = QStringLiteral(
    "t.Trans_No, t.Yr, t.Mth, t.Journal_No, t.Check_No, t.Pay_No, t.Trans_Date, t.Status, t.Amount, "
    "t.Account_No, t.Dis_No, t.InvMemo_No, d.Line_No AS L_Line_No, d.Account_No AS L_Account_No, d.Memos AS "
    "L_Memos, d.Amount AS L_Amount, d.Dis_Ptr AS L_Dis_Ptr");

QString JournalLinesSql(const QString& where) {
    return QStringLiteral("SELECT ") + kJournalLinesColumns +
           QStringLiteral(" FROM Transactions t LEFT JOIN Distributions d ON d.Entity_No = t.Entity_No AND "
                          "d.Yr = t.Yr AND d.Trans_No = t.Trans_No") +
           where + QStringLiteral(" ORDER BY t.Mth, t.Trans_No, d.Line_No");
}

} // namespace

bool TRNSQLJournalLinesStream(qint32 journalNo, const std::vector<std::pair<qint32, qint32>>& ranges,
                              qint64& transactions, std::vector<TrnWithLine>& rows) {
    rows.clear();
    transactions = 0;
    const QString where = JournalLinesWhere(journalNo, ranges);
    try {
        // The transactions are counted as they stream (each one's rows come together), not by a
        // statement of their own: a refresh of a few ranges on a server is mostly round trips.
        QSqlQuery q = SQLConn().Run(JournalLinesSql(where));
        while (q.next()) {
            TrnWithLine& row = rows.emplace_back();
            row.transNo = LongOfValue(q.value(0));
            if (rows.size() == 1 || rows[rows.size() - 2].transNo != row.transNo) ++transactions;
            const qint32 year = LongOfValue(q.value(1));
            row.mth = IntOrOverflow(LongOfValue(q.value(2)));
            row.journalNo = LongOfValue(q.value(3));
            row.checkNo = LongOfValue(q.value(4));
            row.payNo = LongOfValue(q.value(5));
            // As SQLGetPackedDateKeeping: a stored date outside the packed years is remembered.
            const QDate stored = FullDateOfValue(q.value(6));
            row.transDate = stored.isValid() ? DateToPacked(stored) : qint16(0);
            if ((stored.isValid() && PackedDateToDate(row.transDate) != stored) || AnyStoredDates())
                RememberStoredDate(StoredDateKey(year, row.transNo), row.transDate, stored);
            row.status = IntOrOverflow(LongOfValue(q.value(7)));
            if (row.status > 15 || row.status < 0) row.status = 2;
            row.cents = CentsFromDollars(DoubleOfValue(q.value(8)));
            row.accountNo = LongOfValue(q.value(9));
            row.disNo = LongOfValue(q.value(10));
            if (row.disNo == -32767) row.disNo = 0;
            row.invMemoNo = LongOfValue(q.value(11));
            const QVariant lineNo = q.value(12);
            row.hasLine = !lineNo.isNull();
            if (row.hasLine) {
                row.lineNo = qint16(LongOfValue(lineNo));
                row.lineAccountNo = LongOfValue(q.value(13));
                row.lineMemo = TextOfValue(q.value(14)).trimmed();
                row.lineCents = CentsFromDollars(DoubleOfValue(q.value(15)));
                row.linePtr = LongOfValue(q.value(16));
            }
        }
    } catch (const db::DbError&) {
        rows.clear();
        transactions = 0;
        return false;
    }
    return true;
}

void TRNSQLJournalLinesOpen(qint32 journalNo, const std::vector<std::pair<qint32, qint32>>& ranges,
                            RecordsetVar& rs, bool& found, qint64& transactions) {
    const QString where = JournalLinesWhere(journalNo, ranges);
    transactions = JournalLinesCount(journalNo, where);
    Module().RangeOpen(rs, JournalLinesSql(where), found, QStringLiteral("SQL Transaction Month Range Exist Error"),
                       QStringLiteral("for journal:") + vb::Str(journalNo));
}

void TRNSQLJournalLinesNext(RecordsetVar& rs, TrnWithLine& row, bool& found) {
    if (!rs || !rs->IsOpen() || rs->Eof()) {
        found = false;
        return;
    }
    found = true;
    row.transNo = SQLGetLong(TRNFieldName(2), rs);
    QString letter;
    ReadFields(rs, row.journalNo, row.transDate, row.checkNo, row.payNo, row.mth, row.status, letter, row.disNo,
               row.accountNo, row.cents, row.invMemoNo);
    static const QString lineNo = QStringLiteral("L_Line_No"), account = QStringLiteral("L_Account_No"),
                         memo = QStringLiteral("L_Memos"), amount = QStringLiteral("L_Amount"),
                         ptr = QStringLiteral("L_Dis_Ptr");
    row.hasLine = !rs->Value(lineNo).isNull();
    if (row.hasLine) {
        row.lineNo = qint16(SQLGetLong(lineNo, rs));
        row.lineAccountNo = SQLGetLong(account, rs);
        row.lineMemo = SQLGetText(memo, rs).trimmed();
        row.lineCents = CentsFromDollars(SQLGetDouble(amount, rs));
        row.linePtr = SQLGetLong(ptr, rs);
    } else {
        row.lineNo = 0;
        row.lineAccountNo = row.linePtr = 0;
        row.lineMemo.clear();
        row.lineCents = 0;
    }
    rs->MoveNext();
}

void TRNSQLJournalAfterOpen(qint32 journalNo, qint32 afterTransNo, RecordsetVar& rs, bool& found) {
    Module().RangeOpen(rs,
                       QStringLiteral("SELECT * FROM Transactions") + JournalYearWhere(journalNo) +
                           QStringLiteral(" AND Trans_No > ") + QString::number(afterTransNo) +
                           QStringLiteral(" ORDER BY Trans_No"),
                       found, QStringLiteral("SQL Transaction Month Range Exist Error"),
                       QStringLiteral("after transaction:") + vb::Str(afterTransNo));
}

void TRNSQLJournalDatedOpen(qint32 journalNo, const QDate& from, const QDate& to, RecordsetVar& rs, bool& found) {
    const QString fmt = QStringLiteral("yyyy-MM-dd");
    Module().RangeOpen(rs,
                       QStringLiteral("SELECT * FROM Transactions") + JournalYearWhere(journalNo) +
                           QStringLiteral(" AND Trans_Date >= '") + from.toString(fmt) +
                           QStringLiteral("' AND Trans_Date < '") + to.addDays(1).toString(fmt) +
                           QStringLiteral("' ORDER BY Trans_No"),
                       found, QStringLiteral("SQL Transaction Month Range Exist Error"),
                       QStringLiteral("from date:") + QLatin1Char(' ') + from.toString(fmt));
}

std::vector<TrnOfDays> TRNSQLJournalOfDays(qint32 journalNo, const std::vector<qint32>& years, const QDate& from,
                                           const QDate& to) {
    std::vector<TrnOfDays> out;
    if (years.empty() || !from.isValid() || !to.isValid() || !SQLConn().IsOpen()) return out;
    QStringList in;
    for (qint32 y : years)
        in << QString::number(y);
    const QString fmt = QStringLiteral("yyyy-MM-dd");
    QSqlQuery q = SQLConn().Run(
        QStringLiteral("SELECT Yr, Trans_No, Check_No, Pay_No, Trans_Date, Amount FROM Transactions WHERE "
                       "Entity_No = ? AND Yr IN (") +
            in.join(QStringLiteral(", ")) +
            QStringLiteral(") AND Journal_No = ? AND Mth >= 1 AND Mth <= 12 AND Status > 0 AND Trans_Date >= ? "
                           "AND Trans_Date < ? ORDER BY Trans_Date, Yr, Trans_No"),
        QVariantList{qint64(CurEntityNo), journalNo, from.toString(fmt), to.addDays(1).toString(fmt)});
    while (q.next()) {
        TrnOfDays t;
        t.year = q.value(0).toInt();
        t.transNo = q.value(1).toInt();
        t.checkNo = q.value(2).toInt();
        t.payNo = q.value(3).toInt();
        const QVariant d = q.value(4);
        t.date = d.typeId() == QMetaType::QDate       ? d.toDate()
                 : d.typeId() == QMetaType::QDateTime ? d.toDateTime().date()
                                                      : QDate::fromString(d.toString().left(10), fmt);
        const qint64 cents = std::llround(std::abs(q.value(5).toDouble()) * 100.0);
        t.cents = t.checkNo < 0 ? cents : -cents;
        out.push_back(t);
    }
    return out;
}

std::vector<TrnTradeShares> TRNSQLJournalTradesSince(qint32 journalNo, const QDate& from, const QDate& to,
                                                     qint32 aboveTransNo) {
    const QString fmt = QStringLiteral("yyyy-MM-dd");
    const QString sql =
        QStringLiteral("SELECT t.Trans_No AS S_Trans_No, m.Qty AS S_Qty, m.Memo_Type AS S_Type, "
                       // The security of its first line on a security's account: a lot this
                       // program makes names it in Account_Desc alone (as the existing grid reads it).
                       "(SELECT COALESCE(NULLIF(TRIM(a.Symbol), ''), TRIM(a.Account_Desc)) FROM Distributions d, "
                       "Accounts a WHERE d.Entity_No = t.Entity_No AND "
                       "d.Yr = t.Yr AND d.Trans_No = t.Trans_No AND a.Entity_No = d.Entity_No AND "
                       "a.Account_No = d.Account_No AND (COALESCE(TRIM(a.Symbol), '') <> '' OR "
                       "COALESCE(TRIM(a.Account_Desc), '') <> '') "
                       "ORDER BY CASE WHEN COALESCE(TRIM(a.Symbol), '') <> '' THEN 0 ELSE 1 END, d.Line_No "
                       "LIMIT 1) AS S_Symbol "
                       "FROM Transactions t, Memos m WHERE t.Entity_No = ") +
        QString::number(CurEntityNo) + QStringLiteral(" AND t.Yr = ") + QString::number(CurYear) +
        QStringLiteral(" AND t.Journal_No = ") + QString::number(journalNo) +
        QStringLiteral(" AND t.Mth >= 1 AND t.Mth <= 12 AND t.Status > 0 AND t.InvMemo_No > 0 AND t.Trans_No > ") +
        QString::number(aboveTransNo) + QStringLiteral(" AND t.Trans_Date >= '") + from.toString(fmt) +
        QStringLiteral("' AND t.Trans_Date < '") + to.addDays(1).toString(fmt) +
        QStringLiteral("' AND m.Entity_No = t.Entity_No AND m.Yr = t.Yr AND m.Memo_No = t.InvMemo_No "
                       "ORDER BY t.Trans_No");
    std::vector<TrnTradeShares> trades;
    RecordsetVar rs;
    bool found = false;
    Module().RangeOpen(rs, sql, found, QStringLiteral("SQL Transaction Month Range Exist Error"),
                       QStringLiteral("from date:") + QLatin1Char(' ') + from.toString(fmt));
    static const QString no = QStringLiteral("S_Trans_No"), qty = QStringLiteral("S_Qty"),
                         type = QStringLiteral("S_Type"), symbol = QStringLiteral("S_Symbol");
    while (found && rs && rs->IsOpen() && !rs->Eof()) {
        trades.push_back({SQLGetLong(no, rs), SQLGetDouble(qty, rs), qint16(SQLGetLong(type, rs)),
                          SQLGetText(symbol, rs).trimmed()});
        rs->MoveNext();
    }
    TRNSQLRangeClose(rs);
    return trades;
}

bool TRNSQLReadHeld(qint32 transNo, TrnHeld& held) {
    TableModule& m = Module();
    const TableModule::ReadScope reading(m);
    const bool server = SQLConn().GetEngine() == db::Engine::MariaDB;
    m.Query(SelectText(QStringLiteral("*"), kTable, TRNKeyWhere(CurEntityNo, CurYear, transNo)) +
            (server ? QStringLiteral(" FOR UPDATE") : QString()));
    RecordsetVar& rs = m.Rs();
    if (!rs || !rs->IsOpen() || rs->Eof()) return false;
    qint32 payNo = 0, disNo = 0, accountNo = 0, invMemoNo = 0;
    qint16 mth = 0;
    QString letter;
    ReadFields(rs, held.journalNo, held.transDate, held.checkNo, payNo, mth, held.status, letter, disNo, accountNo,
               held.amount, invMemoNo);
    return true;
}

bool TRNSQLChangeStatus(qint32 transNo, qint16 fromStatus, qint16 toStatus) {
    // The status the caller read (and holds) is the one the change rests on.
    RowImage read;
    read.table = kTable;
    read.key = {{TRNFieldName(1), qint64(CurEntityNo)}, {TRNFieldName(3), qint64(CurYear)}, {TRNFieldName(2), qint64(transNo)}};
    read.values = {{QStringLiteral("Status"), QVariant(int(fromStatus))}};
    read.found = true;
    return WriteChangedColumns(read, {{QStringLiteral("Status"), QVariant(int(toStatus))}}).Stored();
}

qint32 TRNSQLCountForAct(qint32 accountNo) {
    return Module().Count(
        QStringLiteral("SELECT Trans_No FROM Transactions WHERE Entity_No = ") +
            QString::number(CurEntityNo) + QStringLiteral(" AND (Account_No = ") +
            QString::number(accountNo) + QStringLiteral(" OR Journal_No = ") + QString::number(accountNo) +
            QStringLiteral(") AND Status > 0"),
        QStringLiteral("SQL TRN Count for Act Error"),
        ForEntityRows(QStringLiteral("TRN"), QStringLiteral("for Account No:") + vb::Str(accountNo)));
}

void ACTUseCount(qint32 accountNo, qint32& count) {
    count = TRNSQLCountForAct(accountNo);
    if (count == 0) count = DISSQLCountForAct(accountNo);
}

bool TRNSQLReplacePayee(qint32 oldPayNo, qint32 newPayNo) {
    TableModule& m = Module();
    return m.WriteStep(
        [&] {
            // Every transaction of the payee, not a row read: the merge holds the payees' rows.
            return m.Query(QStringLiteral("UPDATE Transactions SET Pay_No = '") + QString::number(newPayNo) +
                          QStringLiteral("' WHERE Entity_No = ") + QString::number(CurEntityNo) +
                          QStringLiteral(" AND Pay_No = ") + QString::number(oldPayNo));
        },
        QStringLiteral("SQL TRN Replace Payee Error"),
        ForEntityRows(QStringLiteral("TRN"), QStringLiteral("for Payee No:") + vb::Str(oldPayNo)));
}

} // namespace mv
