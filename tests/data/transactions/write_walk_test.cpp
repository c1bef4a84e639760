// A random walk over the table modules' writes that rest on what was read: between the
// caller's read and its write, another writer changes a random column of the same row, or of
// its neighbour, often a number by a small amount (a thousandth, a cent). Every column the write did not mean to change keeps the other writer's value;
// a column it changes is written only over the value read, else the write is refused and says
// so. Seeded: the seed is printed on a failure (MARAVEL_WALK_SEED runs one again).
#include "data/accounts/account_index.h"
#include "data/accounts/account_index_maint.h"
#include "data/accounts/accounts_table.h"
#include "data/accounts/balances_table.h"
#include "data/accounts/coa_index.h"
#include "data/core/entity_table.h"
#include "data/core/row_image.h"
#include "data/core/table_module.h"
#include "data/transactions/address_table.h"
#include "data/transactions/payee_table.h"
#include "data/transactions/record_wrappers.h"
#include "data/transactions/transactions_table.h"
#include "trn_test_support.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <random>

using namespace mv;

namespace {

// A write function under the walk. `columns` are those it may change (the walk picks some and
// values for them); `otherOnly` are columns only the other writer touches. `read` reads the row
// as the function's caller does; `write` makes the change through the function and answers
// whether it was stored (false: refused as changed meanwhile).
struct WriteCase {
    const char* name;
    QString table;
    QString keyColumn;
    QString setup; // rows keyed 1 (the row written) and 2 (its neighbour), "%1" the key column's value
    QStringList columns;
    QStringList otherOnly;
    std::function<QVariant(std::mt19937&, const QString& column)> value;
    std::function<void()> read;
    std::function<bool(const ColumnValues& wanted)> write;
};

QVariant Money(std::mt19937& rng, const QString&) {
    static const double pool[] = {0, 1.5, 2, 12.25, 100};
    return pool[rng() % 5];
}
QVariant Text(std::mt19937& rng, const QString&) {
    static const char* pool[] = {nullptr, "A", "B", "O'N"};
    const char* t = pool[rng() % 4];
    return t ? QVariant(QString::fromLatin1(t)) : QVariant();
}

RowImage g_read;       // the generic case's image
qint32 g_link = 0;     // a payee's address link as read
AddressText g_address; // an address as read
COAIdxEntry g_entry;   // the chart entry as read

// Names and descriptions, or small whole numbers for codes, format types, sections and numbers.
QVariant ChartValue(std::mt19937& rng, const QString& column) {
    if (column == QLatin1String("Account_Name") || column == QLatin1String("Account_Desc") ||
        column == QLatin1String("Symbol"))
        return rng() % 2 ? QStringLiteral("X") : QStringLiteral("Y O'N");
    if (column == QLatin1String("Price")) return Money(rng, column);
    if (column == QLatin1String("Account_Code")) return QVariant(int(1100 + 100 * (rng() % 3)));
    return QVariant(int(rng() % 4));
}
AccountRec g_before;   // the posted account as read

// A payee record as read for a write over it.
struct PayeeFields {
    QString name, forText;
    qint16 payeePayor = 0, md = 0, howOften = 0, howOftenNo = 0, due = 0, setNo = 0;
    PayAEActions actions{};
    PayAEAccounts accounts{};
    PayAEAmounts amounts{};
    PayAEMemos memos{};
};
PayeeFields g_payee;
PayeeImage g_payeeImage;
RowImage g_line; // an automatic-entry line as read

QVariant PayeeValue(std::mt19937& rng, const QString& column) {
    if (column == QLatin1String("Pay_Name") || column == QLatin1String("Pay_For"))
        return rng() % 2 ? QStringLiteral("X") : QStringLiteral("Y O'N");
    if (column == QLatin1String("Address_No")) return QVariant(int(5 * (rng() % 3)));
    return QVariant(int(rng() % 4));
}
QVariant LineValue(std::mt19937& rng, const QString& column) {
    if (column == QLatin1String("Amount")) return Money(rng, column);
    if (column == QLatin1String("Pay_Memo")) return Text(rng, column);
    if (column == QLatin1String("Account_No")) return QVariant(int(100 + rng() % 3));
    return QVariant(int(3 + rng() % 3));
}

// The Accounts columns posting writes, as the record holds them.
void SetPosted(AccountRec& a, const QString& column, const QVariant& v) {
    const double d = v.toDouble();
    if (column == QLatin1String("Qty")) a.Budget[3] = d;
    if (column == QLatin1String("Price")) a.Budget[2] = d;
    if (column == QLatin1String("Tax_Basis")) a.Budget[0] = CentsFromDollars(d);
    if (column == QLatin1String("Cost_Basis")) a.Budget[5] = CentsFromDollars(d);
    if (column == QLatin1String("Account_Desc")) a.Account_Desc = v.toString();
}

std::vector<WriteCase> Cases() {
    const QString entityRows = QStringLiteral("INSERT INTO Entity (Entity_No, Entity_Name) VALUES (%1, 'E%1')");
    return {
        {"WriteChangedColumns", "Entity", "Entity_No", entityRows, {"First_Name", "Spouse", "Last_Name"},
         {"Entity_Name", "Operator"}, Text,
         [] { g_read = ReadRowImage("Entity", {{"Entity_No", 1}}, {"First_Name", "Spouse", "Last_Name"}); },
         [](const ColumnValues& wanted) { return WriteChangedColumns(g_read, wanted).Stored(); }},
        {"USRWriteUserAmts", "Entity", "Entity_No", entityRows, {"User_Amt3", "User_Amt4"},
         {"User_Amt5", "Entity_Name"}, Money, [] { g_read = USRReadUserAmts(1, 3, 2); },
         [](const ColumnValues& wanted) {
             QList<QPair<int, double>> amounts;
             for (const auto& [column, value] : wanted)
                 amounts << qMakePair(column.mid(8).toInt(), value.toDouble());
             return USRWriteUserAmts(g_read, amounts).Stored();
         }},
        {"ACTFileWritePosted", "Accounts", "Account_No",
         "INSERT INTO Accounts (Entity_No, Account_No, Account_Name, Account_Code, Format_Type) "
         "VALUES (1, %1, 'S%1', 2701, 7)",
         {"Qty", "Price", "Tax_Basis", "Cost_Basis", "Account_Desc"}, {"Account_Name", "Symbol"},
         [](std::mt19937& rng, const QString& column) {
             return column == QLatin1String("Account_Desc") || column == QLatin1String("Account_Name") ||
                            column == QLatin1String("Symbol")
                        ? (rng() % 2 ? QVariant(QStringLiteral("X")) : QVariant(QStringLiteral("Y")))
                        : Money(rng, column);
         },
         [] {
             CurAct = AccountRec();
             CurAct.Account_No = 1;
             CurAct.BalanceKind = 0;
             ACTFileRead();
             g_before = CurAct;
         },
         [](const ColumnValues& wanted) {
             CurAct = g_before;
             for (const auto& [column, value] : wanted)
                 SetPosted(CurAct, column, value);
             return ACTFileWritePosted(g_before);
         }},
        // The chart's retire and move of an account: its name, code, format type and description.
        {"ACTSQLWriteChanges", "Accounts", "Account_No",
         "INSERT INTO Accounts (Entity_No, Account_No, Account_Name, Account_Code, Format_Type) "
         "VALUES (1, %1, 'A%1', 1100, 0)",
         {"Account_Name", "Account_Code", "Format_Type", "Account_Desc"}, {"Symbol", "Price"}, ChartValue,
         [] { g_read = ACTSQLReadImage(1, {3, 7, 10, 15}); },
         [](const ColumnValues& wanted) {
             QList<QPair<int, QVariant>> byIndex;
             for (const auto& [column, value] : wanted)
                 for (int i : {3, 7, 10, 15})
                     if (ACTFieldName(i) == column) byIndex << qMakePair(i, value);
             return ACTSQLWriteChanges(g_read, byIndex).Stored();
         }},
        // The chart's sort and moves: an entry of the chart order written over the entry read.
        {"GRPIDXSQLUpdateChanged", "COAIdx", "Index_No",
         "INSERT INTO COAIdx (Entity_No, Index_No, Account_Code, Tax_Code, Group_Type, Pass, Group_No) "
         "VALUES (1, %1, 1100, 0, 4, 1, %1)",
         {"Tax_Code", "Pass", "Group_No"}, {"Account_Code", "Group_Type"}, ChartValue,
         [] { GRPIDXSQLRead(1, g_entry); },
         [](const ColumnValues& wanted) {
             COAIdxEntry e = g_entry;
             for (const auto& [column, value] : wanted) {
                 if (column == QLatin1String("Tax_Code")) e.Tax_Code = qint16(value.toInt());
                 if (column == QLatin1String("Pass")) e.Pass = qint16(value.toInt());
                 if (column == QLatin1String("Group_No")) e.Group_No = value.toInt();
             }
             return GRPIDXSQLUpdateChanged(1, g_entry, e).Stored();
         }},
        // A payee linked to another address: the link written over the link read.
        {"PAYSQLUpdateAddressNo", "Payee", "Pay_No", "INSERT INTO Payee (Entity_No, Pay_No, Pay_Name) VALUES (1, %1, 'P%1')",
         {"Address_No"}, {"Pay_Name", "Pay_For"},
         [](std::mt19937& rng, const QString& column) {
             static const int links[] = {0, 5, 7};
             return column == QLatin1String("Address_No") ? QVariant(links[rng() % 3])
                                                          : QVariant(rng() % 2 ? QStringLiteral("X") : QStringLiteral("Y"));
         },
         [] {
             CurEntityNo = 1;
             PAYSQLReadAddressNo(1, g_link);
         },
         [](const ColumnValues& wanted) {
             return wanted.isEmpty() || PAYSQLUpdateAddressNo(1, g_link, wanted.front().second.toInt()).Stored();
         }},
        // The payee windows' write of a payee's fields over the record as read in the unit.
        {"PAYSQLUpdate", "Payee", "Pay_No",
         "INSERT INTO Payee (Entity_No, Pay_No, Pay_Name, PayeePayor, How_Often, How_OftenNo, Set_No, MD) "
         "VALUES (1, %1, 'P%1', 1, 0, 0, 0, 0)",
         {"Pay_Name", "Pay_For", "PayeePayor", "Set_No", "MD"}, {"Address_No", "How_Often"}, PayeeValue,
         [] {
             CurEntityNo = 1;
             PayeeFields& p = g_payee;
             g_payeeImage = PAYSQLReadForWrite(1, p.name, p.forText, p.payeePayor, p.md, p.howOften, p.howOftenNo,
                                               p.due, p.setNo, p.actions, p.accounts, p.amounts, p.memos);
         },
         [](const ColumnValues& wanted) {
             PayeeFields p = g_payee;
             for (const auto& [column, value] : wanted) {
                 if (column == QLatin1String("Pay_Name")) p.name = value.toString();
                 if (column == QLatin1String("Pay_For")) p.forText = value.toString();
                 if (column == QLatin1String("PayeePayor")) p.payeePayor = qint16(value.toInt());
                 if (column == QLatin1String("Set_No")) p.setNo = qint16(value.toInt());
                 if (column == QLatin1String("MD")) p.md = qint16(value.toInt());
             }
             return PAYSQLUpdate(g_payeeImage, p.name, p.forText, p.payeePayor, p.md, p.howOften, p.howOftenNo,
                                 p.due, p.setNo, p.actions, p.accounts, p.amounts, p.memos)
                 .Stored();
         }},
        // One automatic-entry line of a payee written over the line as read.
        {"PAYAESQLUpdate", "PayeeAE", "Line_No",
         "INSERT INTO PayeeAE (Entity_No, Pay_No, Line_No, Account_No, Pay_Action, Amount) VALUES (1, 1, %1, 100, 3, 1)",
         {"Account_No", "Pay_Action", "Amount", "Pay_Memo"}, {}, LineValue,
         [] {
             CurEntityNo = 1;
             g_line = RowImage();
             for (const RowImage& line : PAYAESQLReadLineImages(1, ReadLock::Update))
                 if (line.key.back().second.toInt() == 1) g_line = line;
         },
         [](const ColumnValues& wanted) {
             qint32 account = g_line.Value("Account_No").toInt();
             qint16 action = qint16(g_line.Value("Pay_Action").toInt());
             double cents = g_line.Value("Amount").toDouble() * 100;
             QString memo = g_line.Value("Pay_Memo").toString();
             for (const auto& [column, value] : wanted) {
                 if (column == QLatin1String("Account_No")) account = value.toInt();
                 if (column == QLatin1String("Pay_Action")) action = qint16(value.toInt());
                 if (column == QLatin1String("Amount")) cents = value.toDouble() * 100;
                 if (column == QLatin1String("Pay_Memo")) memo = value.toString();
             }
             return PAYAESQLUpdate(g_line, account, action, memo, cents).Stored();
         }},
        // An address's fields written over the address as read.
        {"ADRSQLWrite", "Address", "Address_No", "INSERT INTO Address (Address_No, Name) VALUES (%1, 'N%1')",
         {"Name", "City", "Phone"}, {"Company", "Misc4"},
         [](std::mt19937& rng, const QString&) {
             static const char* pool[] = {"A", "B", "O'N"};
             return QVariant(QString::fromLatin1(pool[rng() % 3]));
         },
         [] { g_read = ADRSQLReadForWrite(1, g_address); },
         [](const ColumnValues& wanted) {
             AddressText a = g_address;
             for (const auto& [column, value] : wanted)
                 for (int i = 1; i <= 14; ++i)
                     if (ADRFieldName(i) == column) a[i] = value.toString();
             return ADRSQLWrite(g_read, 1, a);
         }},
    };
}

// The books side's writes: kept apart from the cases above.
long g_shownAccount = 0; // an account setting as this copy read it

QVariant SettingAccount(std::mt19937& rng, const QString& column) {
    static const int accounts[] = {0, 57, 58};
    if (column == QLatin1String("Entity_Name")) return rng() % 2 ? QStringLiteral("X") : QStringLiteral("Y");
    return accounts[rng() % 3];
}

std::vector<WriteCase> BooksCases() {
    return {
        // A year row's payment and budgets, written over the row as read (an account's delete).
        {"BALSQLWriteChanges",
         "Balances",
         "Account_No",
         "INSERT INTO Balances (Entity_No, Account_No, Yr) VALUES (1, %1, 2024)",
         {"Payment", "Budget1", "Budget12"},
         {"Balance0", "Budget2"},
         Money,
         [] {
             CurEntityNo = 1;
             g_read = BALSQLReadImage(1, 2024, {"Payment", "Budget1", "Budget12"});
         },
         [](const ColumnValues& wanted) { return BALSQLWriteChanges(g_read, wanted).Stored(); }},
        // An account's description written over the account's row as the caller read it.
        {"ACTSQLUpdateDesc",
         "Accounts",
         "Account_No",
         "INSERT INTO Accounts (Entity_No, Account_No, Account_Name, Account_Code) VALUES (1, %1, 'A%1', "
         "1100)",
         {"Account_Desc"},
         {"Account_Name", "Format_Type"},
         ChartValue,
         [] { g_read = ACTSQLReadImage(1, {15}); },
         [](const ColumnValues& wanted) {
             return wanted.isEmpty() || ACTSQLUpdateDesc(1, wanted.front().second.toString(), g_read);
         }},
        // A transaction's status changed from the status read.
        {"TRNSQLChangeStatus",
         "Transactions",
         "Trans_No",
         "INSERT INTO Transactions (Entity_No, Trans_No, Yr, Status) VALUES (1, %1, 2024, 0)",
         {"Status"},
         {"Amount", "Pay_No"},
         [](std::mt19937& rng, const QString& column) {
             return column == QLatin1String("Amount") ? Money(rng, column) : QVariant(int(rng() % 3));
         },
         [] {
             g_read =
                 ReadRowImage("Transactions", {{"Entity_No", 1}, {"Yr", 2024}, {"Trans_No", 1}}, {"Status"});
         },
         [](const ColumnValues& wanted) {
             return wanted.isEmpty() ||
                    TRNSQLChangeStatus(1, qint16(g_read.Value("Status").toInt()), qint16(wanted.front().second.toInt()));
         }},
        // A special account chosen over the account this copy shows for the role.
        {"USRWriteAccountColumn",
         "Entity",
         "Entity_No",
         "INSERT INTO Entity (Entity_No, Entity_Name) VALUES (%1, 'E%1')",
         {"Cap_Gain_Short_ActNo"},
         {"Cap_Gain_Long_ActNo", "Entity_Name"},
         SettingAccount,
         [] {
             g_read = ReadRowImage("Entity", {{"Entity_No", 1}}, {"Cap_Gain_Short_ActNo"});
             g_shownAccount = long(g_read.Value("Cap_Gain_Short_ActNo").toLongLong());
         },
         [](const ColumnValues& wanted) {
             return wanted.isEmpty() ||
                    USRWriteAccountColumn(1, USRFieldIndex("Cap_Gain_Short_ActNo"), g_shownAccount,
                                          wanted.front().second.toInt())
                        .Stored();
         }},
    };
}

// How the books tell two stored values apart: money to the cent, every other number (rates,
// factors, prices, quantities) exactly.
bool SameAsStored(const QString& table, const QString& column, const QVariant& a, const QVariant& b) {
    static const QStringList money{"Payment", "Balance", "Budget", "Cost", "Tax", "Cost_Basis", "Tax_Basis", "Proceeds"};
    QString stem = column;
    while (table == QLatin1String("Balances") && !stem.isEmpty() && stem.back().isDigit())
        stem.chop(1);
    const bool isMoney = (table == QLatin1String("Balances") || table == QLatin1String("Accounts")) && money.contains(stem);
    if (isMoney && !a.isNull() && !b.isNull() && a.typeId() == QMetaType::Double)
        return std::llround(a.toDouble() * 100) == std::llround(b.toDouble() * 100);
    return SameValue(a, b);
}

unsigned WalkSeed() {
    const QByteArray given = qgetenv("MARAVEL_WALK_SEED");
    return given.isEmpty() ? std::random_device{}() : given.toUInt();
}

} // namespace

class WriteWalk : public TrnDbTest {
protected:
    QVariant Stored(db::Connection& c, const WriteCase& w, int key, const QString& column) {
        QSqlQuery q = c.Run(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ") + w.table +
                                QStringLiteral(" WHERE ") + w.keyColumn + QStringLiteral(" = ?"),
                            {key});
        return q.next() ? q.value(0) : QVariant();
    }
    void Set(db::Connection& c, const WriteCase& w, int key, const QString& column, const QVariant& v) {
        c.Run(QStringLiteral("UPDATE ") + w.table + QStringLiteral(" SET ") + column + QStringLiteral(" = ? WHERE ") +
                  w.keyColumn + QStringLiteral(" = ?"),
              {v, key});
    }
};

TEST_P(WriteWalk, OtherWritersColumnsStayAndChangedColumnsRestOnTheValuesRead) {
    const unsigned seed = WalkSeed();
    SCOPED_TRACE("MARAVEL_WALK_SEED=" + std::to_string(seed));
    std::mt19937 rng(seed);
    auto other = Database().OpenConnection();
    std::vector<WriteCase> cases = Cases();
    for (WriteCase& w : BooksCases())
        cases.push_back(std::move(w));
    for (const WriteCase& w : cases) {
        SCOPED_TRACE(w.name);
        const QStringList all = w.columns + w.otherOnly;
        for (int step = 0; step < 40; ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            other->Execute(QStringLiteral("DELETE FROM ") + w.table);
            for (int key : {1, 2}) {
                other->Execute(w.setup.arg(key));
                for (const QString& column : all)
                    Set(*other, w, key, column, w.value(rng, column));
            }
            w.read();
            std::map<QString, QVariant> expected; // the row as it must end, column by column
            for (const QString& column : all)
                expected[column] = Stored(*other, w, 1, column);
            const std::map<QString, QVariant> read = expected;
            // What the caller changes.
            ColumnValues wanted;
            for (const QString& column : w.columns)
                if (rng() % 2) wanted << qMakePair(column, w.value(rng, column));
            // The other writer: a column of this row or of its neighbour, or nothing.
            const int otherKey = rng() % 3 == 0 ? 2 : 1;
            const QString otherColumn = all.at(int(rng() % all.size()));
            const bool otherWrites = rng() % 4 != 0;
            // Often by a small amount: a thousandth, or a cent, over the number read.
            QVariant otherValue = w.value(rng, otherColumn);
            const QVariant otherRead = Stored(*other, w, otherKey, otherColumn);
            if (otherRead.typeId() == QMetaType::Double && rng() % 2)
                otherValue = otherRead.toDouble() + (rng() % 2 ? 0.001 : 0.01);
            const QVariant neighbourBefore = Stored(*other, w, 2, otherColumn);
            bool clash = false;
            if (otherWrites) {
                Set(*other, w, otherKey, otherColumn, otherValue);
                if (otherKey == 1) {
                    const QVariant now = Stored(*other, w, 1, otherColumn);
                    // A change of a column the write changes too: the write must be refused.
                    for (const auto& [column, value] : wanted)
                        if (column == otherColumn && !SameAsStored(w.table, column, expected[column], now) &&
                            !SameValue(expected[column], value))
                            clash = true;
                    expected[otherColumn] = now;
                }
            }
            const bool stored = w.write(wanted);
            EXPECT_EQ(stored, !clash);
            if (stored)
                for (const auto& [column, value] : wanted)
                    if (!SameValue(read.at(column), value)) expected[column] = value;
            for (const QString& column : all) {
                const QVariant now = Stored(*other, w, 1, column);
                EXPECT_TRUE(SameValue(now, expected[column]))
                    << column.toStdString() << ": stored " << now.toString().toStdString() << ", expected "
                    << expected[column].toString().toStdString();
            }
            if (otherWrites && otherKey == 2)
                EXPECT_TRUE(SameValue(Stored(*other, w, 2, otherColumn), otherValue));
            else
                EXPECT_TRUE(SameValue(Stored(*other, w, 2, otherColumn), neighbourBefore));
            if (HasFailure()) return;
        }
    }
}

// The writes a posting unit makes over what it reads itself: a position's month, and a new
// lot's place in the account index. Between a window's read and the unit's write another writer
// adds to the position's months (of this row or its neighbour) or sets one, or adds, deletes or
// renames an account (the index kept in name order as a copy of the program keeps it). The
// months keep the other writer's values with the unit's change added; the lot takes its name's
// place in the index as stored, which stays in name order with every account once.
TEST_P(WriteWalk, PositionsAndLotPlacesTakeWhatAnotherWriterChangedSinceTheWindowRead) {
    const unsigned seed = WalkSeed();
    SCOPED_TRACE("MARAVEL_WALK_SEED=" + std::to_string(seed));
    std::mt19937 rng(seed);
    auto other = Database().OpenConnection();
    const auto stored = [&](const QString& sql) {
        QSqlQuery q = other->Run(sql);
        return q.next() ? q.value(0) : QVariant();
    };
    for (int step = 0; step < 60; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        if (rng() % 2) {
            // ---- a position's month: cost (cents, compared to the cent) or quantity
            const bool cost = rng() % 2;
            const QString stem = cost ? "Cost" : "Qty";
            const double scale = cost ? 100 : 1;
            other->Execute("DELETE FROM Balances");
            std::map<int, std::array<double, 13>> months; // by account, as stored
            for (int account : {1, 2}) {
                QString columns = "INSERT INTO Balances (Entity_No, Account_No, Yr", values;
                for (int m = 0; m <= 12; ++m) {
                    months[account][size_t(m)] = double(rng() % 40) / (cost ? 4 : 1);
                    columns += QString(", %1%2").arg(stem).arg(m);
                    values += ", " + QString::number(months[account][size_t(m)]);
                }
                other->Execute(columns + QString(") VALUES (1, %1, 2024").arg(account) + values + ")");
            }
            const int month = int(rng() % 13);
            // The unit's read of the month, and what it computes: the month's value and the
            // change for the later months (an account whose signs the read turned over computes
            // a value that is not the read plus the change).
            const double asRead = months[1][size_t(month)] * scale;
            const double value = (rng() % 3 == 0 ? -asRead : asRead) + double(int(rng() % 9) - 4) * scale;
            const double change = rng() % 4 == 0 ? 0 : double(int(rng() % 9) - 4) * scale;
            // The other writer: adds to some months of this row or its neighbour, sets one, or
            // does nothing.
            const int otherAccount = rng() % 3 == 0 ? 2 : 1;
            switch (rng() % 3) {
            case 0:
                for (int m = 0; m <= 12; ++m)
                    if (rng() % 2) {
                        const double added = double(1 + rng() % 5) / (cost ? 4 : 1);
                        other->Execute(QString("UPDATE Balances SET %1%2 = %1%2 + %3 WHERE Account_No = %4")
                                           .arg(stem)
                                           .arg(m)
                                           .arg(added)
                                           .arg(otherAccount));
                        months[otherAccount][size_t(m)] += added;
                    }
                break;
            case 1: {
                const int m = int(rng() % 13);
                const double set = double(rng() % 40) / (cost ? 4 : 1);
                other->Execute(QString("UPDATE Balances SET %1%2 = %3 WHERE Account_No = %4")
                                   .arg(stem)
                                   .arg(m)
                                   .arg(set)
                                   .arg(otherAccount));
                months[otherAccount][size_t(m)] = set;
                break;
            }
            default:
                break;
            }
            ASSERT_TRUE(BALSQLUpdateAmount(1, 2024, cost ? 7 : 9, value, change, month,
                                           AmountWrite::AddChange, asRead));
            for (int account : {1, 2})
                for (int m = 0; m <= 12; ++m) {
                    double expected = months[account][size_t(m)];
                    if (account == 1 && m == month) expected += (value - asRead) / scale;
                    if (account == 1 && m > month) expected += change / scale;
                    const double now = stored(QString("SELECT %1%2 FROM Balances WHERE Account_No = %3")
                                                  .arg(stem)
                                                  .arg(m)
                                                  .arg(account))
                                           .toDouble();
                    EXPECT_NEAR(now, expected, 1e-6) << stem.toStdString() << m << " of account " << account;
                }
        } else {
            // ---- a lot's place in the account index
            static const QStringList pool = {"ALPHA", "BRAVO",   "CHARLIE", "DELTA",
                                             "ECHO",  "FOXTROT", "GOLF",    "HOTEL"};
            other->Execute("DELETE FROM Accounts");
            other->Execute("DELETE FROM AccountIdx");
            std::map<qint32, QString> names; // the listed accounts
            QStringList free = pool;
            std::shuffle(free.begin(), free.end(), rng);
            for (qint32 account = 1; account <= 5; ++account)
                names[account] = free.takeFirst();
            const auto writeIndex = [&](bool accountsToo) {
                std::vector<std::pair<QString, qint32>> order;
                for (const auto& [account, name] : names)
                    order.push_back({ActNameKey(name), account});
                std::sort(order.begin(), order.end());
                other->Execute("DELETE FROM AccountIdx");
                other->Execute(
                    QString("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, %1, 0)")
                        .arg(order.size()));
                for (size_t i = 0; i < order.size(); ++i) {
                    other->Execute(
                        QString("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, %1, %2)")
                            .arg(order[i].second)
                            .arg(i + 1));
                    if (accountsToo)
                        other->Execute(
                            QString(
                                "INSERT INTO Accounts (Entity_No, Account_No, Account_Name, Account_Code) "
                                "VALUES (1, %1, '%2', 2701)")
                                .arg(order[i].second)
                                .arg(names[order[i].second]));
                }
            };
            writeIndex(true);
            // The window's read.
            LoadActIdx();
            const QString lot = pool.at(int(rng() % pool.size())) + "_sld";
            // The other copy: adds an account (the lot's very name, now and then), deletes one,
            // renames one, or does nothing; its index stays in name order.
            switch (rng() % 4) {
            case 0: {
                const QString name = rng() % 4 == 0 ? lot : free.takeFirst();
                names[10] = name;
                other->Execute(QString("INSERT INTO Accounts (Entity_No, Account_No, Account_Name, "
                                       "Account_Code) VALUES (1, 10, '%1', 2701)")
                                   .arg(name));
                writeIndex(false);
                break;
            }
            case 1: {
                const qint32 gone = qint32(1 + rng() % 5);
                other->Execute(QString("UPDATE Accounts SET Account_Name = '~Del~%1' WHERE Account_No = %2")
                                   .arg(names[gone])
                                   .arg(gone));
                names.erase(gone);
                writeIndex(false);
                break;
            }
            case 2: {
                const qint32 renamed = qint32(1 + rng() % 5);
                names[renamed] = free.takeFirst();
                other->Execute(QString("UPDATE Accounts SET Account_Name = '%1' WHERE Account_No = %2")
                                   .arg(names[renamed])
                                   .arg(renamed));
                writeIndex(false);
                break;
            }
            default:
                break;
            }
            qint32 heldBy = 0;
            const qint32 place = ACTIDXSQLPlaceOfNewName(lot, heldBy);
            qint32 holder = 0;
            for (const auto& [account, name] : names)
                if (name == lot) holder = account;
            EXPECT_EQ(heldBy, holder) << "the name as stored decides whether it is free";
            if (heldBy == 0) {
                other->Execute(QString("INSERT INTO Accounts (Entity_No, Account_No, Account_Name, "
                                       "Account_Code) VALUES (1, 20, '%1', 2701)")
                                   .arg(lot));
                ASSERT_EQ(ACTIDXAdd(place, 20), IndexResult::Changed);
                names[20] = lot;
            }
            // The index as stored: in name order, every listed account once, places 1 to n.
            const int n = int(names.size());
            EXPECT_EQ(stored("SELECT Account_No FROM AccountIdx WHERE Index_No = 0").toInt(), n);
            EXPECT_EQ(stored("SELECT COUNT(*) FROM AccountIdx WHERE Index_No > 0").toInt(), n);
            EXPECT_EQ(stored("SELECT COUNT(DISTINCT Account_No) FROM AccountIdx WHERE Index_No > 0").toInt(),
                      n);
            EXPECT_EQ(stored("SELECT MAX(Index_No) FROM AccountIdx").toInt(), n);
            QString previous;
            for (int i = 1; i <= n; ++i) {
                const qint32 account =
                    stored(QString("SELECT Account_No FROM AccountIdx WHERE Index_No = %1").arg(i)).toInt();
                ASSERT_TRUE(names.count(account)) << "place " << i << " holds account " << account;
                const QString key = ActNameKey(names[account]);
                EXPECT_FALSE(key < previous) << "place " << i << ": " << names[account].toStdString()
                                             << " after " << previous.toStdString();
                previous = key;
            }
        }
        if (HasFailure()) return;
    }
}

MARAVEL_DB_ENGINES(WriteWalk);
