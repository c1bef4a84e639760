#include "data/transactions/statement_bookings_table.h"

#include "data/core/sql_connection.h"
#include "platform/db/db_error.h"
#include "shell/globals.h"

#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace mv {

namespace {

struct TableSeen {
    const void* connection = nullptr;
    quint64 session = 0;
    bool there = false;
    QString unfit; // why a table of that name is not the record ("" when it is, or is not there)
    bool told = false;
    // Whether it keeps each statement's date (a table made by an earlier version does not until
    // a connection that may alter it adds the column).
    bool stmtDate = false;
    // Whether it keeps who posted each booking (likewise).
    bool postedBy = false;
    // Whether it keeps the texts-and-place name of a transaction recorded under its own ID (a
    // table made before does not until a connection that may alter it adds the column).
    bool textsId = false;
    // Whether it keeps the range of days each statement covers (likewise).
    bool range = false;
    // Whether it keeps the payee and account each booking was posted to (likewise).
    bool look = false;
};

// The columns the program reads and writes.
const char* const kColumns[] = {"Entity_No", "Yr",         "Trans_No",   "Broker_Acct", "Trn_Id", "Trn_Date",
                                "Trn_Cents", "Journal_No", "Trans_Date", "Cents",       "Shares"};

// Why the table of that name cannot be the record: a column it lacks, or one it adds that an
// insert of the record's columns cannot leave empty. "" when it can.
QString UnfitShape(db::Connection& c, bool server, bool& stmtDate, bool& postedBy, bool& textsId, bool& range,
                   bool& look) {
    QSqlQuery q = c.Run(
        server ? QStringLiteral("SELECT COLUMN_NAME, IS_NULLABLE = 'NO' AND COLUMN_DEFAULT IS NULL AND EXTRA NOT "
                                "LIKE '%auto_increment%' FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
                                "DATABASE() AND TABLE_NAME = 'StatementBookings'")
               : QStringLiteral("SELECT name, \"notnull\" <> 0 AND dflt_value IS NULL AND pk = 0 FROM "
                                "pragma_table_info('StatementBookings')"));
    QStringList present, required;
    while (q.next()) {
        present << q.value(0).toString().toLower();
        if (q.value(1).toInt() != 0) required << q.value(0).toString();
    }
    stmtDate = present.contains(QStringLiteral("stmt_date"));
    postedBy = present.contains(QStringLiteral("posted_by"));
    textsId = present.contains(QStringLiteral("trn_texts_id"));
    range = present.contains(QStringLiteral("stmt_from")) && present.contains(QStringLiteral("stmt_to"));
    look = present.contains(QStringLiteral("pay_no")) && present.contains(QStringLiteral("account_no"));
    required.removeIf([](const QString& r) {
        return r.compare(QLatin1String("Stmt_Date"), Qt::CaseInsensitive) == 0 ||
               r.compare(QLatin1String("Posted_By"), Qt::CaseInsensitive) == 0 ||
               r.compare(QLatin1String("Trn_Texts_Id"), Qt::CaseInsensitive) == 0 ||
               r.compare(QLatin1String("Stmt_From"), Qt::CaseInsensitive) == 0 ||
               r.compare(QLatin1String("Stmt_To"), Qt::CaseInsensitive) == 0 ||
               r.compare(QLatin1String("Pay_No"), Qt::CaseInsensitive) == 0 ||
               r.compare(QLatin1String("Account_No"), Qt::CaseInsensitive) == 0;
    });
    QStringList missing;
    for (const char* column : kColumns) {
        const QString name = QString::fromLatin1(column);
        if (!present.contains(name.toLower())) missing << name;
        required.removeIf([&](const QString& r) { return r.compare(name, Qt::CaseInsensitive) == 0; });
    }
    if (!missing.isEmpty()) return QStringLiteral("it has no column ") + missing.join(QStringLiteral(", "));
    if (!required.isEmpty())
        return QStringLiteral("its column ") + required.join(QStringLiteral(", ")) +
               QStringLiteral(" may not be left empty");
    return QString();
}

TableSeen& Seen() {
    static TableSeen seen;
    return seen;
}

QString Iso(const QDate& d) {
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

QString NotNull(const QString& s) {
    return s.isNull() ? QStringLiteral("") : s;
}

QDate DateOf(const QVariant& v) {
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::QDate) return v.toDate();
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
    return QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd"));
}

// The record's columns, then what the books hold of its transaction now, then the statement's date
// who posted it, the texts-and-place name and the statement's range (each read as none from a table
// made by an earlier version), then the payee the transaction is booked to now, then the payee and
// account it was posted to (none from a table made by an earlier version) and its account now.
QString SelectOf(bool stmtDate, bool postedBy, bool textsId, bool range, bool look) {
    return QStringLiteral(
               "SELECT b.Broker_Acct, b.Trn_Id, b.Trn_Date, b.Trn_Cents, b.Yr, b.Trans_No, b.Journal_No, "
               "b.Trans_Date, b.Cents, b.Shares, t.Status, t.Journal_No, t.Trans_Date, t.Amount, t.Check_No, "
               "(SELECT m.Qty FROM Memos m WHERE m.Entity_No = t.Entity_No AND m.Yr = t.Yr AND "
               "m.Memo_No = t.InvMemo_No), ") +
           (stmtDate ? QStringLiteral("b.Stmt_Date") : QStringLiteral("NULL")) +
           (postedBy ? QStringLiteral(", b.Posted_By") : QStringLiteral(", NULL")) +
           (textsId ? QStringLiteral(", b.Trn_Texts_Id") : QStringLiteral(", NULL")) +
           (range ? QStringLiteral(", b.Stmt_From, b.Stmt_To") : QStringLiteral(", NULL, NULL")) +
           QStringLiteral(", t.Pay_No") +
           (look ? QStringLiteral(", b.Pay_No, b.Account_No") : QStringLiteral(", NULL, NULL")) +
           QStringLiteral(", t.Account_No FROM StatementBookings b LEFT JOIN Transactions t ON "
                          "t.Entity_No = b.Entity_No AND t.Yr = b.Yr AND t.Trans_No = b.Trans_No "
                          "WHERE b.Entity_No = ?");
}

std::vector<StatementBooking> ReadBookings(const QString& where, QVariantList params) {
    std::vector<StatementBooking> out;
    if (!BookingsTableThere()) return out;
    params.prepend(qint64(CurEntityNo));
    QSqlQuery q =
        SQLConn().Run(SelectOf(Seen().stmtDate, Seen().postedBy, Seen().textsId, Seen().range, Seen().look) +
                          where + QStringLiteral(" ORDER BY b.Yr, b.Trans_No"),
                      params);
    while (q.next()) {
        StatementBooking b;
        b.brokerAcct = q.value(0).toString();
        b.trnId = q.value(1).toString();
        b.trnDate = DateOf(q.value(2));
        b.trnCents = q.value(3).toLongLong();
        b.year = q.value(4).toInt();
        b.transNo = q.value(5).toInt();
        b.journalNo = q.value(6).toInt();
        b.date = DateOf(q.value(7));
        b.cents = q.value(8).toLongLong();
        b.shares = q.value(9).toDouble();
        b.stmtDate = DateOf(q.value(16));
        b.postedBy = q.value(17).toString();
        b.textsId = q.value(18).toString();
        b.stmtFrom = DateOf(q.value(19));
        b.stmtTo = DateOf(q.value(20));
        b.lookKept = !q.isNull(22) && !q.isNull(23);
        // Posted to another payee and another account than the record keeps: another transaction.
        const bool another = b.lookKept && q.value(22).toInt() != q.value(21).toInt() &&
                             q.value(23).toInt() != q.value(24).toInt();
        // A transaction deleted, voided, moved, re-dated, re-amounted or turned round since, or a
        // number given again to another, is no longer this booking.
        const qint64 cents = std::llround(std::abs(q.value(13).toDouble()) * 100.0);
        if (!q.value(10).isNull() && q.value(10).toInt() >= 1) {
            const bool deposit = q.value(14).toInt() < 0;
            const double shares = q.isNull(15) ? 0 : std::abs(q.value(15).toDouble());
            b.inJournal = q.value(11).toInt() == b.journalNo;
            b.nowDate = DateOf(q.value(12));
            b.nowCents = deposit ? cents : -cents;
            b.nowCheckNo = q.value(14).toInt();
            b.nowPayNo = q.value(21).toInt();
            b.nowAccountNo = q.value(24).toInt();
            b.held = b.inJournal && b.nowDate == b.date && cents == std::llabs(b.cents) &&
                     (b.cents == 0 || deposit == (b.cents > 0)) &&
                     std::abs(shares - std::abs(b.shares)) < 1e-6;
            // Of another day or amount, and to another payee and another account than it was
            // posted to, it is another transaction under a number given again after a delete: the
            // booking holds nothing now. A record that kept neither is taken as changed.
            if (!b.held && b.inJournal && another) {
                b.inJournal = false;
                b.nowDate = QDate();
                b.nowCents = 0;
                b.nowCheckNo = 0;
                b.nowPayNo = 0;
            }
        } else if (!q.value(10).isNull()) {
            // Voided as it was booked; another transaction under the number voided is not this one,
            // nor one of its day and amount posted to another payee and account than it was.
            b.voided = q.value(11).toInt() == b.journalNo && DateOf(q.value(12)) == b.date &&
                       cents == std::llabs(b.cents) && !another;
            // Its check number, payee and account as voided: a check's booking is known by it days
            // apart.
            if (b.voided) {
                b.nowCheckNo = q.value(14).toInt();
                b.nowPayNo = q.value(21).toInt();
                b.nowAccountNo = q.value(24).toInt();
            }
        }
        out.push_back(std::move(b));
    }
    return out;
}

} // namespace

bool BookingsTableThere() {
    db::Connection& c = SQLConn();
    if (!c.IsOpen()) return false;
    TableSeen& s = Seen();
    if (s.connection == &c && s.session == c.SessionNo()) return s.there;
    const bool server = c.GetEngine() == db::Engine::MariaDB;
    QSqlQuery q =
        c.Run(server ? QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = "
                                      "DATABASE() AND TABLE_NAME = 'StatementBookings' AND "
                                      "TABLE_TYPE = 'BASE TABLE'")
                     : QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND "
                                      "name = 'StatementBookings'"));
    const bool named = q.next() && q.value(0).toInt() > 0;
    const bool told = s.connection == &c && s.told;
    s = TableSeen{&c, c.SessionNo(), named, QString(), false, false, false, false, false, false};
    // A table of that name made otherwise (by hand) is no record: the program goes on as on books
    // without one, and the user is told once.
    if (named) {
        try {
            s.unfit = UnfitShape(c, server, s.stmtDate, s.postedBy, s.textsId, s.range, s.look);
        } catch (const db::DbError& e) {
            s.unfit = e.NativeText();
        }
        if (!s.unfit.isEmpty()) {
            s.there = false;
            s.told = told;
        }
    }
    return s.there;
}

QString BookingsTableUnfitToTell() {
    BookingsTableThere();
    TableSeen& s = Seen();
    if (s.unfit.isEmpty() || s.told) return QString();
    s.told = true;
    return QStringLiteral("The table StatementBookings in these books is not the record this program keeps of "
                          "what each statement transaction booked (") +
           s.unfit +
           QStringLiteral("). Statements are loaded and posted without it, as on books without the record, "
                          "until the administrator replaces it (schema/statement_bookings_sqlite.sql or "
                          "statement_bookings_mariadb.sql).");
}

bool BookingsTableMake() {
    db::Connection& c = SQLConn();
    if (BookingsTableThere()) {
        // A table made by an earlier version gets the statement's date, who posted, the
        // texts-and-place name and the statement's range where this connection may alter it;
        // elsewhere it is read and written as before.
        if ((!Seen().stmtDate || !Seen().postedBy || !Seen().textsId || !Seen().range || !Seen().look) &&
            c.IsOpen() && !c.InTransaction()) {
            const bool stmtDate = Seen().stmtDate, postedBy = Seen().postedBy, textsId = Seen().textsId,
                       range = Seen().range, look = Seen().look;
            try {
                if (!stmtDate) c.Run(QStringLiteral("ALTER TABLE StatementBookings ADD COLUMN Stmt_Date DATE"));
            } catch (const db::DbError&) {
            }
            // And who posted each booking.
            try {
                if (!postedBy) c.Run(QStringLiteral("ALTER TABLE StatementBookings ADD COLUMN Posted_By VARCHAR(64)"));
            } catch (const db::DbError&) {
            }
            try {
                if (!textsId)
                    c.Run(QStringLiteral("ALTER TABLE StatementBookings ADD COLUMN Trn_Texts_Id VARCHAR(255)"));
            } catch (const db::DbError&) {
            }
            // Each column on its own: one another copy added meanwhile leaves the other to add.
            for (const char* column : {"Stmt_From", "Stmt_To"}) {
                try {
                    if (!range)
                        c.Run(QStringLiteral("ALTER TABLE StatementBookings ADD COLUMN %1 DATE")
                                  .arg(QLatin1String(column)));
                } catch (const db::DbError&) {
                }
            }
            // And the payee and account each booking was posted to.
            for (const char* column : {"Pay_No", "Account_No"}) {
                try {
                    if (!look)
                        c.Run(QStringLiteral("ALTER TABLE StatementBookings ADD COLUMN %1 %2")
                                  .arg(QLatin1String(column), c.GetEngine() == db::Engine::MariaDB
                                                                  ? QStringLiteral("INT")
                                                                  : QStringLiteral("INTEGER")));
                } catch (const db::DbError&) {
                }
            }
            ForgetBookingsTable();
            BookingsTableThere();
        }
        return false;
    }
    if (!Seen().unfit.isEmpty()) return false;
    if (!c.IsOpen() || c.InTransaction()) return false;
    const bool server = c.GetEngine() == db::Engine::MariaDB;
    const QString table =
        QStringLiteral(
            "CREATE TABLE StatementBookings (Entity_No %1 NOT NULL, Yr %1 NOT NULL, "
            "Trans_No %1 NOT NULL, Broker_Acct VARCHAR(64) NOT NULL, Trn_Id VARCHAR(255) NOT NULL, "
            "Trn_Date DATE NOT NULL, Trn_Cents %2 DEFAULT 0, Journal_No %1 DEFAULT 0, Trans_Date DATE, "
            "Cents %2 DEFAULT 0, Shares DOUBLE DEFAULT 0, Stmt_Date DATE, Posted_By VARCHAR(64), "
            "Trn_Texts_Id VARCHAR(255), Stmt_From DATE, Stmt_To DATE, Pay_No %1, Account_No %1, "
            "PRIMARY KEY (Entity_No, Yr, Trans_No))")
            .arg(server ? QStringLiteral("INT") : QStringLiteral("INTEGER"),
                 server ? QStringLiteral("BIGINT") : QStringLiteral("INTEGER")) +
        (server ? QStringLiteral(" ENGINE=InnoDB DEFAULT CHARSET=utf8mb4") : QString());
    // Made here only when this CREATE makes it: another copy may have added it since this one
    // looked, and then this copy added nothing.
    try {
        c.Run(table);
    } catch (const db::DbError&) {
        // A user who may not create tables posts as before; the administrator adds it.
        ForgetBookingsTable();
        return false;
    }
    try {
        c.Run(QStringLiteral(
            "CREATE INDEX IF NOT EXISTS StatementBookingsByTrn ON StatementBookings (Entity_No, "
            "Broker_Acct, Trn_Date)"));
    } catch (const db::DbError&) {
        // The record works without its index (only slower).
    }
    ForgetBookingsTable();
    return BookingsTableThere();
}

void ForgetBookingsTable() {
    Seen() = TableSeen{};
}

std::vector<StatementBooking> BookingsOfDays(const QStringList& brokerAccts, qint32 journalNo, const QDate& from,
                                             const QDate& to) {
    if (!from.isValid() || !to.isValid()) return {};
    QVariantList params;
    QStringList marks;
    for (const QString& a : brokerAccts) {
        params << a;
        marks << QStringLiteral("?");
    }
    if (marks.isEmpty()) marks << QStringLiteral("NULL");
    params << Iso(from) << Iso(to.addDays(1)) << journalNo << Iso(from) << Iso(to.addDays(1));
    return ReadBookings(QStringLiteral(" AND ((b.Broker_Acct IN (") + marks.join(QStringLiteral(", ")) +
                            QStringLiteral(") AND b.Trn_Date >= ? AND b.Trn_Date < ?) OR (b.Journal_No = ? AND "
                                           "b.Trans_Date >= ? AND b.Trans_Date < ?))"),
                        params);
}

std::vector<StatementBooking> BookingsOfTrn(const QString& brokerAcct, const QString& trnId) {
    return BookingsOfTrn(brokerAcct, QStringList{trnId});
}

std::vector<StatementBooking> BookingsOfTrn(const QString& brokerAcct, const QStringList& trnIds) {
    if (trnIds.isEmpty()) return {};
    QVariantList params{brokerAcct};
    QStringList marks;
    for (const QString& id : trnIds) {
        params << id;
        marks << QStringLiteral("?");
    }
    // Recorded under its own ID, or under the texts-and-place name its record carries beside it.
    const bool textsId = BookingsTableThere() && Seen().textsId;
    const QString in = QStringLiteral(" IN (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    if (textsId) params += params.mid(1);
    std::vector<StatementBooking> out =
        ReadBookings(QStringLiteral(" AND b.Broker_Acct = ? AND (b.Trn_Id") + in +
                         (textsId ? QStringLiteral(" OR b.Trn_Texts_Id") + in : QString()) + QLatin1Char(')'),
                     params);
    // A server's collation may take IDs that differ in case, accents or trailing blanks for one:
    // only those written exactly so are this transaction's.
    std::erase_if(out, [&](const StatementBooking& b) {
        return b.brokerAcct != brokerAcct ||
               (!trnIds.contains(b.trnId) && (b.textsId.isEmpty() || !trnIds.contains(b.textsId)));
    });
    return out;
}

QString BookingPostedBy(qint32 year, qint32 transNo) {
    if (!BookingsTableThere() || !Seen().postedBy) return QString();
    QSqlQuery q = SQLConn().Run(QStringLiteral("SELECT Posted_By FROM StatementBookings WHERE Entity_No = ? AND Yr = ? "
                                               "AND Trans_No = ?"),
                                QVariantList{qint64(CurEntityNo), year, transNo});
    return q.next() ? q.value(0).toString() : QString();
}

bool BookingsAdd(const std::vector<StatementBooking>& bookings) {
    if (bookings.empty()) return true;
    if (!BookingsTableThere()) return false;
    db::Connection& c = SQLConn();
    QStringList numbers;
    for (const StatementBooking& b : bookings)
        numbers << QStringLiteral("(%1, %2)").arg(b.year).arg(b.transNo);
    // A number the books give again after a delete keeps no record of the transaction it had.
    QVariantList none;
    c.Run(QStringLiteral("DELETE FROM StatementBookings WHERE Entity_No = ") + QString::number(CurEntityNo) +
          QStringLiteral(" AND (Yr, Trans_No) IN (") + numbers.join(QStringLiteral(", ")) + QStringLiteral(")"),
          none);
    QStringList rows;
    QVariantList params;
    const bool stmtDate = Seen().stmtDate, postedBy = Seen().postedBy, textsId = Seen().textsId,
               range = Seen().range;
    QString marks = QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?");
    if (stmtDate) marks += QStringLiteral(", ?");
    if (postedBy) marks += QStringLiteral(", ?");
    if (textsId) marks += QStringLiteral(", ?");
    if (range) marks += QStringLiteral(", ?, ?");
    // The payee and account each was posted to, as the unit wrote them: a number given again after
    // a delete is then known for another transaction.
    const bool look = Seen().look;
    const QString of = QStringLiteral(" FROM Transactions t WHERE t.Entity_No = ? AND t.Yr = ? AND t.Trans_No = ?)");
    if (look) marks += QStringLiteral(", (SELECT t.Pay_No") + of + QStringLiteral(", (SELECT t.Account_No") + of;
    marks += QLatin1Char(')');
    for (const StatementBooking& b : bookings) {
        // With no date the record could key no statement transaction: the posting stands without it.
        if (!b.trnDate.isValid()) continue;
        rows << marks;
        // A row with no brokerage account (or no ID) is recorded under an empty text, never a null:
        // what is missing must not make a post fail.
        params << qint64(CurEntityNo) << b.year << b.transNo << NotNull(b.brokerAcct) << NotNull(b.trnId) << Iso(b.trnDate)
               << b.trnCents << b.journalNo << Iso(b.date) << b.cents << b.shares;
        // A record without the statement's date counts as older than any dated one.
        if (stmtDate) params << (b.stmtDate.isValid() ? QVariant(Iso(b.stmtDate)) : QVariant());
        if (postedBy) params << NotNull(b.postedBy.left(64));
        // Of one recorded under its own ID, the name a download without FITIDs gives it.
        if (textsId) params << (b.textsId.isEmpty() ? QVariant() : QVariant(b.textsId));
        // The days its statement covers; none where it gives no range.
        const bool ranged = b.stmtFrom.isValid() && b.stmtTo.isValid();
        if (range)
            params << (ranged ? QVariant(Iso(b.stmtFrom)) : QVariant()) << (ranged ? QVariant(Iso(b.stmtTo)) : QVariant());
        if (look)
            for (int i = 0; i < 2; ++i)
                params << qint64(CurEntityNo) << b.year << b.transNo;
    }
    if (rows.isEmpty()) return true;
    const QString insert =
        QStringLiteral("INSERT INTO StatementBookings (Entity_No, Yr, Trans_No, Broker_Acct, Trn_Id, Trn_Date, "
                       "Trn_Cents, Journal_No, Trans_Date, Cents, Shares") +
        (stmtDate ? QStringLiteral(", Stmt_Date") : QString()) + (postedBy ? QStringLiteral(", Posted_By") : QString()) +
        (textsId ? QStringLiteral(", Trn_Texts_Id") : QString()) +
        (range ? QStringLiteral(", Stmt_From, Stmt_To") : QString()) +
        (look ? QStringLiteral(", Pay_No, Account_No") : QString()) + QStringLiteral(") VALUES ");
    // Within the engines' limits of bound values in one statement, however many rows a Post books.
    const qsizetype perRow = params.size() / rows.size(), chunk = 500;
    for (qsizetype i = 0; i < rows.size(); i += chunk) {
        const qsizetype n = std::min(chunk, rows.size() - i);
        c.Run(insert + rows.mid(i, n).join(QStringLiteral(", ")), params.mid(i * perRow, n * perRow));
    }
    return true;
}

} // namespace mv
