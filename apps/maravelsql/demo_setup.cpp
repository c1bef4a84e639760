// Creates the demo entity: a suite database built from the schema file with the demo's
// Entity row, DBVersion row, journal and small chart of accounts, the qmsql.ini that names
// it, and the settings that let the first run load a statement of the demo's download folder. Either a
// SQLite file in the demo folder, or a database on a MariaDB/MySQL server. An existing
// database is kept as it is (the demo data survives a second run); rows the demo needs that an
// older demo database lacks are added.
//   maravel-demo-setup <demo folder> <schema/sqlite.sql>
//   maravel-demo-setup --mariadb "Server=...;Port=...;UID=...;PWD=...;Database=..." <demo folder> <schema/mariadb.sql>
#include "platform/db/connect_string.h"
#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/db/recordset.h"
#include "platform/ini/profile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <utility>
#include <vector>
#include <sys/stat.h>

namespace {

QStringList Statements(const QString& text) {
    QStringList statements;
    QString current;
    for (const QString& raw : text.split('\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith("--")) continue;
        current += raw + '\n';
        if (line.endsWith(';')) {
            QString s = current.trimmed();
            s.chop(1);
            statements << s;
            current.clear();
        }
    }
    if (!current.trimmed().isEmpty()) statements << current.trimmed();
    return statements;
}

int Fail(const QString& text) {
    std::fprintf(stderr, "maravel-demo-setup: %s\n", qPrintable(db::MaskPasswords(text)));
    return 1;
}

bool WriteWhole(const QString& path, const QByteArray& bytes) {
    QSaveFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
}

long Count(db::Connection& c, const QString& sql) {
    db::Recordset rs(c);
    rs.Open(sql);
    return rs.Eof() ? 0 : long(rs.Value(0).toLongLong());
}

void RunAll(db::Connection& c, const QStringList& statements) {
    for (const QString& sql : statements) c.Execute(sql);
}

void ApplySchema(db::Connection& c, const QString& schemaPath) {
    QFile schema(schemaPath);
    if (!schema.open(QIODevice::ReadOnly))
        throw db::DbError(db::errCommandFailed, "cannot read " + schemaPath);
    RunAll(c, Statements(QString::fromUtf8(schema.readAll())));
}

// The demo's chart: classes, a group under each and categories holding the accounts, so
// that the chart window can add an account under any heading. COA holds the headings (type 1
// class, 2 group, 3 category), COAIdx the chart order (headings by Group_No, accounts by
// Account_No, row 0 the count).
void WriteDemoChart(db::Connection& c) {
    struct Entry {
        int type;
        int groupNo; // the heading's group number, or the account's number
        int code;
        const char* name; // headings only
    };
    const Entry chart[] = {
        {1, 1, 1000, "Assets"},
        {2, 5, 1000, "Investments"},
        {3, 9, 1000, "Brokerage Cash"},
        {4, 1, 1000, ""},
        {3, 10, 2000, "Securities"},
        {4, 2, 2000, ""},
        {4, 3, 2010, ""},
        {1, 11, 10000, "Liabilities"},
        {2, 12, 10000, "Loans"},
        {3, 13, 10100, "Credit Cards"},
        {1, 2, 13000, "Equity"},
        {2, 6, 13000, "Capital"},
        {3, 14, 13100, "Opening Balances"},
        {4, 8, 13100, ""},
        {1, 3, 20000, "Income"},
        {2, 7, 20000, "Investment Income"},
        {3, 15, 20100, "Dividends and Interest"},
        {4, 4, 20100, ""},
        {4, 5, 20200, ""},
        {1, 4, 30000, "Expenses"},
        {2, 8, 30000, "Spending"},
        {3, 16, 30100, "Fees and Charges"},
        {4, 6, 30100, ""},
        {3, 17, 30200, "Household"},
        {4, 7, 30200, ""},
        {4, 9, 30300, ""},
    };
    c.Execute("DELETE FROM COA WHERE Entity_No = 1");
    c.Execute("DELETE FROM COAIdx WHERE Entity_No = 1");
    int index = 0;
    for (const Entry& e : chart) {
        c.Execute(QString("INSERT INTO COAIdx (Entity_No, Index_No, Account_Code, Tax_Code, Group_Type, Pass, "
                          "Group_No) VALUES (1, %1, %2, 0, %3, 0, %4)")
                      .arg(++index)
                      .arg(e.code)
                      .arg(e.type)
                      .arg(e.groupNo));
        if (e.type < 4)
            c.Execute(QString("INSERT INTO COA (Entity_No, Group_No, Group_Name, Account_Code, Format_Type, Tax_Code, "
                              "Group_Type) VALUES (1, %1, '%2', %3, 0, 0, %4)")
                          .arg(e.groupNo)
                          .arg(e.name)
                          .arg(e.code)
                          .arg(e.type));
    }
    c.Execute(QString("INSERT INTO COAIdx (Entity_No, Index_No, Account_Code, Tax_Code, Group_Type, Pass, Group_No) "
                      "VALUES (1, 0, %1, 0, 0, 0, 0)")
                  .arg(index));
}

// Inserts chart rows right after the row of an account (Group_Type 4, Group_No the account),
// moving the rows below down; a heading row also gets its COA row. Nothing happens when the
// account has no chart row.
struct ChartRow {
    int type;
    int groupNo;
    int code;
    int taxCode;
    const char* name; // headings only
};

void InsertChartRowsAfter(db::Connection& c, int account, const std::vector<ChartRow>& rows) {
    const long at = Count(c, QString("SELECT MAX(Index_No) FROM COAIdx WHERE Entity_No = 1 AND Index_No > 0 AND "
                                     "Group_Type = 4 AND Group_No = %1")
                                 .arg(account));
    if (at <= 0) return;
    const int n = int(rows.size());
    // Two steps, so that no moved row meets another's key on the way.
    c.Execute(QString("UPDATE COAIdx SET Index_No = Index_No + 1000000 WHERE Entity_No = 1 AND Index_No > %1").arg(at));
    c.Execute(QString("UPDATE COAIdx SET Index_No = Index_No - 1000000 + %1 WHERE Entity_No = 1 AND Index_No > 1000000")
                  .arg(n));
    long index = at;
    for (const ChartRow& r : rows) {
        c.Execute(QString("INSERT INTO COAIdx (Entity_No, Index_No, Account_Code, Tax_Code, Group_Type, Pass, "
                          "Group_No) VALUES (1, %1, %2, %3, %4, 0, %5)")
                      .arg(++index)
                      .arg(r.code)
                      .arg(r.taxCode)
                      .arg(r.type)
                      .arg(r.groupNo));
        if (r.type < 4)
            c.Execute(QString("INSERT INTO COA (Entity_No, Group_No, Group_Name, Account_Code, Format_Type, Tax_Code, "
                              "Group_Type) VALUES (1, %1, '%2', %3, 0, %4, %5)")
                          .arg(r.groupNo)
                          .arg(r.name)
                          .arg(r.code)
                          .arg(r.taxCode)
                          .arg(r.type));
    }
    c.Execute(QString("UPDATE COAIdx SET Account_Code = Account_Code + %1 WHERE Entity_No = 1 AND Index_No = 0").arg(n));
}

// The account index holds every account in name order (upper case), row 0 the count.
void RewriteAccountIndex(db::Connection& c) {
    std::vector<std::pair<QString, int>> byName;
    {
        db::Recordset rs(c);
        rs.Open("SELECT Account_Name, Account_No FROM Accounts WHERE Entity_No = 1");
        while (!rs.Eof()) {
            byName.push_back({rs.Value(0).toString().trimmed().toUpper(), rs.Value(1).toInt()});
            rs.MoveNext();
        }
    }
    std::sort(byName.begin(), byName.end());
    c.Execute("DELETE FROM AccountIdx WHERE Entity_No = 1");
    int position = 0;
    for (const auto& [name, no] : byName)
        c.Execute(QString("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, %1, %2)")
                      .arg(no)
                      .arg(++position));
    c.Execute(QString("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, %1, 0)").arg(position));
}

// The demo year's opening trial balance: what its accounts' month 0 sums to.
double OpeningTrialBalance(db::Connection& c) {
    db::Recordset rs(c);
    rs.Open("SELECT COALESCE(SUM(Balance0), 0) FROM Balances WHERE Entity_No = 1 AND Yr = 2026 AND Account_No > 0");
    return rs.Eof() ? 0 : rs.Value(0).toDouble();
}

// The lots were bought before the demo year: their bases open the year against Opening
// Balance Equity, as the demo's other opening balances are booked, so the books balance.
void OpenLotsAgainstEquity(db::Connection& c, double opened) {
    const long equity = Count(c, "SELECT MIN(Account_No) FROM Accounts WHERE Entity_No = 1 AND "
                                 "Account_Name = 'Opening Balance Equity'");
    if (equity <= 0) return;
    const QString key = QString("Entity_No = 1 AND Account_No = %1 AND Yr = 2026").arg(equity);
    if (Count(c, "SELECT COUNT(*) FROM Balances WHERE " + key) == 0) {
        QString columns = "INSERT INTO Balances (Entity_No, Account_No, Yr";
        QString values = QString("VALUES (1, %1, 2026").arg(equity);
        for (int m = 0; m <= 12; ++m) {
            columns += QString(", Balance%1").arg(m);
            values += QString(", %1").arg(-opened);
        }
        c.Execute(columns + ") " + values + ")");
    } else {
        QStringList sets;
        for (int m = 0; m <= 12; ++m)
            sets << QString("Balance%1 = Balance%1 - %2").arg(m).arg(opened);
        c.Execute("UPDATE Balances SET " + sets.join(", ") + " WHERE " + key);
    }
}

// The held security's lots (ACME bought twice, on dates that make a sale this March long-term
// for the first lot and short-term for the second), the short- and long-term capital gain
// accounts of the entity, and the balances the lots hold through the demo year.
void AddLotsAndGains(db::Connection& c) {
    // An older demo database may hold accounts the user added: the new ones take the numbers
    // after the highest, and are looked for by name.
    if (Count(c, "SELECT COUNT(*) FROM Accounts WHERE Entity_No = 1 AND Account_Name = 'ACME Corp Lot 2024'") != 0) {
        // An earlier setup added the lots without their opening: the year's books are out by
        // exactly their bases. Once booked they balance, so a further run adds nothing.
        db::Recordset lots(c);
        lots.Open("SELECT COALESCE(SUM(b.Balance0), 0) FROM Balances b, Accounts a WHERE b.Entity_No = 1 AND "
                  "b.Yr = 2026 AND a.Entity_No = 1 AND a.Account_No = b.Account_No AND a.Account_Name IN "
                  "('ACME Corp Lot 2024', 'ACME Corp Lot 2025')");
        const double opened = lots.Eof() ? 0 : lots.Value(0).toDouble();
        if (opened > 0 && std::abs(OpeningTrialBalance(c) - opened) < 0.005) OpenLotsAgainstEquity(c, opened);
        return;
    }
    const int base = int(Count(c, "SELECT MAX(Account_No) FROM Accounts WHERE Entity_No = 1")) + 1;
    struct Lot {
        int no;
        const char* name;
        double qty;
        double basis;
        const char* acquired;
    };
    const Lot lots[] = {
        {base, "ACME Corp Lot 2024", 40, 1600, "2024-06-03 00:00:00"},
        {base + 1, "ACME Corp Lot 2025", 30, 1500, "2025-11-10 00:00:00"},
    };
    for (const Lot& l : lots) {
        c.Execute(QString("INSERT INTO Accounts (Entity_No, Account_No, Account_Name, Account_Code, Format_Type, "
                          "Symbol, Account_Desc, Date_Acquired, Qty, Tax_Basis, Cost_Basis) VALUES (1, %1, '%2', 2000, "
                          "7, 'ACME', 'ACME', '%3', %4, %5, %5)")
                      .arg(l.no)
                      .arg(l.name)
                      .arg(l.acquired)
                      .arg(l.qty)
                      .arg(l.basis));
        QString columns = "INSERT INTO Balances (Entity_No, Account_No, Yr";
        QString values = QString("VALUES (1, %1, 2026").arg(l.no);
        for (int m = 0; m <= 12; ++m) {
            columns += QString(", Balance%1, Cost%1, Tax%1, Qty%1").arg(m);
            values += QString(", %1, %1, %1, %2").arg(l.basis).arg(l.qty);
        }
        c.Execute(columns + ") " + values + ")");
    }
    double opened = 0;
    for (const Lot& l : lots)
        opened += l.basis;
    OpenLotsAgainstEquity(c, opened);
    const int shortTerm = base + 2, longTerm = base + 3;
    c.Execute(QString("INSERT INTO Accounts (Entity_No, Account_No, Account_Name, Account_Code, Format_Type) "
                      "VALUES (1, %1, 'Short-Term Capital Gains', 20300, 0)")
                  .arg(shortTerm));
    c.Execute(QString("INSERT INTO Accounts (Entity_No, Account_No, Account_Name, Account_Code, Format_Type) "
                      "VALUES (1, %1, 'Long-Term Capital Gains', 20300, 0)")
                  .arg(longTerm));
    // The chart: the lots under Securities after ACME Corp, the gains in a category of their
    // own after the interest account (tax codes of short- and long-term gains).
    InsertChartRowsAfter(c, 2, {{4, base, 2000, 0, ""}, {4, base + 1, 2000, 0, ""}});
    const int category = int(Count(c, "SELECT MAX(Group_No) FROM COA WHERE Entity_No = 1")) + 1;
    InsertChartRowsAfter(c, 5, {{3, category, 20300, 0, "Capital Gains"}, {4, shortTerm, 20300, 13, ""},
                                {4, longTerm, 20300, 15, ""}});
    // The entity's gain accounts, read into the settings at start-up.
    c.Execute(QString("UPDATE Entity SET Cap_Gain_Short_ActNo = %1, Cap_Gain_Long_ActNo = %2 WHERE Entity_No = 1")
                  .arg(shortTerm)
                  .arg(longTerm));
    RewriteAccountIndex(c);
}

// Payees the demo's statements name, each with the account of its automatic entry, so that
// the rows whose payees the options remember come up with payee and account.
void AddDemoPayees(db::Connection& c) {
    struct Pay {
        const char* name;
        const char* account; // the account of its automatic entry, by name (none for the broker
                             // itself, the payee of trades whose accounts differ)
    };
    const Pay payees[] = {
        {"Savings Transfer", "Opening Balance Equity"}, {"Cash Interest", "Interest Income"},
        {"ACME Corp", "Dividend Income"},               {"Demo Brokerage", ""},
        {"Brokerage Fee", "Brokerage Fees"},
        {"City Power", "Utilities"},                    {"Green Valley Grocers", "Groceries"},
    };
    bool added = false;
    for (const Pay& p : payees) {
        if (Count(c, QString("SELECT COUNT(*) FROM Payee WHERE Entity_No = 1 AND Pay_Name = '%1'").arg(p.name)) != 0)
            continue;
        const long account =
            Count(c, QString("SELECT MIN(Account_No) FROM Accounts WHERE Entity_No = 1 AND Account_Name = '%1'")
                         .arg(p.account));
        const long no = Count(c, "SELECT MAX(Pay_No) FROM Payee WHERE Entity_No = 1") + 1;
        c.Execute(QString("INSERT INTO Payee (Entity_No, Pay_No, Pay_Name, Pay_For, PayeePayor, MD) VALUES "
                          "(1, %1, '%2', '', 3, 1)")
                      .arg(no)
                      .arg(p.name));
        // Line 0 is the journal's line, line 1 the account the payee's rows go to.
        if (account > 0)
            c.Execute(QString("INSERT INTO PayeeAE (Entity_No, Pay_No, Line_No, Account_No, Pay_Action, Amount) "
                              "VALUES (1, %1, 0, 1, 16, 0), (1, %1, 1, %2, 16, 0)")
                          .arg(no)
                          .arg(account));
        added = true;
    }
    if (!added) return;
    // The payee index in name order (upper case), row 0 the count.
    std::vector<std::pair<QString, long>> byName;
    {
        db::Recordset rs(c);
        rs.Open("SELECT Pay_Name, Pay_No FROM Payee WHERE Entity_No = 1");
        for (; !rs.Eof(); rs.MoveNext())
            byName.push_back({rs.Value(0).toString().trimmed().toUpper(), long(rs.Value(1).toLongLong())});
    }
    std::sort(byName.begin(), byName.end());
    c.Execute("DELETE FROM PayeeIdx WHERE Entity_No = 1");
    int position = 0;
    for (const auto& [name, no] : byName)
        c.Execute(QString("INSERT INTO PayeeIdx (Entity_No, Pay_No, Index_No) VALUES (1, %1, %2)").arg(no).arg(++position));
    c.Execute(QString("INSERT INTO PayeeIdx (Entity_No, Pay_No, Index_No) VALUES (1, %1, 0)").arg(position));
}

// The demo's rows, the same for both engines. Each group is added when its first row is missing.
void AddDemoRows(db::Connection& c) {
    c.BeginTrans();
    try {
        if (Count(c, "SELECT COUNT(*) FROM DBVersion") == 0) c.Execute("INSERT INTO DBVersion (VerNo) VALUES (8.84)");
        if (Count(c, "SELECT COUNT(*) FROM Entity WHERE Entity_No = 1") == 0)
            // Names keep the case they are typed in (Opt_Act_Name, Opt_Pay_Name), as the demo's
            // own accounts and payees are written.
            c.Execute("INSERT INTO Entity (Entity_No, Entity_Name, Entity_Type, Calendar, Active_Month, "
                      "Start_Month, End_Month, Status, First_Name, Last_Name, Opt_Act_Name, Opt_Pay_Name) VALUES "
                      "(1, 'Demo Household', 0, 'JanFebMarAprMayJunJulAugSepOctNovDec2026', 3, 1, 12, 0, 'Demo', "
                      "'Household', 1, 1)");
        // The demo journal: account 1, the brokerage cash account the run command opens.
        if (Count(c, "SELECT COUNT(*) FROM Accounts WHERE Entity_No = 1 AND Account_No = 1") == 0)
            RunAll(c, {
                          "INSERT INTO Accounts (Entity_No, Account_No, Account_Name, Account_Code, Format_Type) "
                          "VALUES (1, 1, 'Demo Brokerage Cash', 1000, 44)",
                          "DELETE FROM AccountIdx WHERE Entity_No = 1",
                          "INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, 1, 0)",
                          "INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, 1, 1)",
                      });
        // The demo's accounts: the journal with its brokerage account number, two
        // securities, an equity account, income and expense accounts; AccountIdx holds them
        // in name order (row 0 the count).
        if (Count(c, "SELECT COUNT(*) FROM Accounts WHERE Entity_No = 1 AND Account_No = 2") == 0) {
            struct Act {
                int no;
                const char* name;
                int code;
                int format;
                const char* symbol;
            };
            const Act accounts[] = {
                {2, "ACME Corp", 2000, 23, "ACME"},
                {3, "Globex Index Fund", 2010, 23, "GLBX"},
                {8, "Opening Balance Equity", 13100, 0, ""},
                {4, "Dividend Income", 20100, 0, ""},
                {5, "Interest Income", 20200, 0, ""},
                {6, "Brokerage Fees", 30100, 0, ""},
                {7, "Utilities", 30200, 0, ""},
                {9, "Groceries", 30300, 0, ""},
            };
            for (const Act& a : accounts)
                c.Execute(QString("INSERT INTO Accounts (Entity_No, Account_No, Account_Name, Account_Code, "
                                  "Format_Type, Symbol) VALUES (1, %1, '%2', %3, %4, '%5')")
                              .arg(a.no)
                              .arg(a.name)
                              .arg(a.code)
                              .arg(a.format)
                              .arg(a.symbol));
            // The number the statements carry, kept with the journal as the program keeps it.
            c.Execute("UPDATE Accounts SET Account_Desc = 'DEMO-1001' WHERE Entity_No = 1 AND Account_No = 1");
            WriteDemoChart(c);
            // The account index is in name order (upper case): the typed-name search halves it.
            std::vector<std::pair<QString, int>> byName = {{QStringLiteral("DEMO BROKERAGE CASH"), 1}};
            for (const Act& a : accounts)
                byName.push_back({QString::fromLatin1(a.name).toUpper(), a.no});
            std::sort(byName.begin(), byName.end());
            c.Execute("DELETE FROM AccountIdx WHERE Entity_No = 1");
            int position = 0;
            for (const auto& [name, no] : byName)
                c.Execute(QString("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, %1, %2)")
                              .arg(no)
                              .arg(++position));
            c.Execute(QString("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, %1, 0)")
                          .arg(position));
        }
        // An older demo chart held its accounts right under four class headings, where the
        // chart window cannot add one: it gets the categories, its accounts unchanged.
        if (Count(c, "SELECT COUNT(*) FROM COA WHERE Entity_No = 1") == 4 &&
            Count(c, "SELECT COUNT(*) FROM COA WHERE Entity_No = 1 AND Group_Type = 1") == 4 &&
            Count(c, "SELECT COUNT(*) FROM COAIdx WHERE Entity_No = 1 AND Index_No > 0 AND Group_Type = 4") == 9)
            WriteDemoChart(c);
        AddLotsAndGains(c);
        AddDemoPayees(c);
        c.CommitTrans();
    } catch (...) {
        c.RollbackTrans();
        throw;
    }
}

// The settings the first run needs, added only where the key is missing so the user's own
// choices stay: the download folder of the demo's broker ("OFX" and "QIF") in the window
// settings, and the brokerage account's broker and statement date in the options file; for
// the price program its firm ("CS"), folders, valuation date and entity.
bool AddDemoSettings(const QDir& folder) {
    const QString downloads = folder.absoluteFilePath("Downloads");
    const QString qmwin = folder.absoluteFilePath("QMWIN.INI");
    const QString options = folder.absoluteFilePath("Demo Household.mvo");
    const struct {
        QString file, section, key, value;
    } keys[] = {
        {qmwin, "Maravel Prices", "PathOFX", downloads},
        {qmwin, "Maravel Prices", "PathQIF", downloads},
        // The price program: its firm, folders, valuation date and entity, and no update
        // reminder (the demo has no update server).
        {qmwin, "Maravel Prices", "PathCS", downloads},
        {qmwin, "Maravel Prices", "PathBAA", downloads},
        {qmwin, "Maravel Prices", "Broker", "CS"},
        {qmwin, "Maravel Prices", "EvaluationMMDDYY", "031726"},
        {qmwin, "Maravel Prices", "EntityNo", "1"},
        {qmwin, "Maravel Prices", "SoftwareUpdateReminder", "0"},
        {options, "DEMO-1001", "Broker", "OFX"},
        {options, "DEMO-1001", "Datemmddyy", "031526"},
        {options, "DEMO-1001", "RenameFile", "1"},
        {options, "Known Brokerage Account Numbers", "1", "DEMO-1001"},
        // Each buy proposes an account of its own (symbol and date in its name), so every
        // purchase is a lot.
        {options, "DEMO-1001", "AutoFillSecName", "1"},
        {options, "DEMO-1001", "CreateSecNameSymbol", "1"},
        {options, "DEMO-1001", "CreateSecNameDate", "1"},
        // The new account goes into the chart under Securities without a question, and a sale
        // is shared over its lots first in, first out.
        {options, "DEMO-1001", "AddSectoCOA", "3"},
        {options, "DEMO-1001", "AddSectoCOAActCode", "2000"},
        {options, "DEMO-1001", "SelectAccount", "1"},
        // A memo from the statement's own memo alone: the row's name is its payee already, and
        // a memo made of both repeats words ("Interest Interest on cash balance").
        {options, "DEMO-1001", "MemosfromComments", "1"},
        {options, "DEMO-1001", "MemosfromName", "0"},
        {options, "DEMO-1001", "MemosfromSymbols", "0"},
        // The payees remembered for the rows of the demo's OFX statements (by code, security
        // type and the row's name or symbol): the rows come up with payee and account.
        {options, "DEMO-1001", "dp-other-transfer from savings", "Savings Transfer"},
        {options, "DEMO-1001", "dp-other-interest on cash balance", "Cash Interest"},
        {options, "DEMO-1001", "dv-stock-acme", "ACME Corp"},
        {options, "DEMO-1001", "wd-other-account maintenance fee", "Brokerage Fee"},
        {options, "DEMO-1001", "wd-other-city power and light", "City Power"},
        {options, "DEMO-1001", "wd-other-green valley grocers", "Green Valley Grocers"},
    };
    for (const auto& k : keys) {
        if (ini::ReadProfileValue(k.section, k.key, k.file)) continue;
        if (!ini::WritePrivateProfileString(k.section, k.key, k.value, k.file)) return false;
    }
    return true;
}

// The gain accounts in the brokerage account's options (which the options window reads and
// saves), with the numbers the books hold, unless the user chose others.
bool AddGainOptions(db::Connection& c, const QDir& folder) {
    const QString options = folder.absoluteFilePath("Demo Household.mvo");
    const struct {
        const char* key;
        const char* account;
    } gains[] = {{"Short Term Cap Gain", "Short-Term Capital Gains"}, {"Long Term Cap Gain", "Long-Term Capital Gains"}};
    for (const auto& g : gains) {
        if (ini::ReadProfileValue("DEMO-1001", g.key, options)) continue;
        const long no = Count(c, QString("SELECT MIN(Account_No) FROM Accounts WHERE Entity_No = 1 AND "
                                         "Account_Name = '%1'")
                                     .arg(g.account));
        if (no > 0 && !ini::WritePrivateProfileString("DEMO-1001", QString::fromLatin1(g.key), QString::number(no), options))
            return false;
    }
    return true;
}

// SQLite: the file is built under another name and renamed when whole, so a failed first run
// never leaves a half-made database behind.
int SetUpSQLite(const QDir& folder, const QString& schemaPath) {
    const QString dbPath = folder.absoluteFilePath("maravel-demo.db");
    const QString iniPath = folder.absoluteFilePath("qmsql.ini");
    if (!QFileInfo::exists(dbPath)) {
        const QString building = dbPath + ".new";
        QFile::remove(building);
        {
            // The books are for their owner only; SQLite gives its -wal and -shm files the
            // database file's mode.
            QFile touch(building);
            if (!touch.open(QIODevice::WriteOnly) ||
                !touch.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
                return Fail("cannot create " + building);
        }
        {
            db::Connection c;
            c.Open("Data Source=" + building, db::Engine::SQLite);
            c.BeginTrans();
            ApplySchema(c, schemaPath);
            c.CommitTrans();
            AddDemoRows(c);
        }
        QFile::remove(building + "-wal");
        QFile::remove(building + "-shm");
        if (!QFile::rename(building, dbPath)) return Fail("cannot create " + dbPath);
    }
    {
        db::Connection c;
        c.Open("Data Source=" + dbPath, db::Engine::SQLite);
        AddDemoRows(c);
        if (!AddGainOptions(c, folder)) return Fail("cannot write the demo's settings in " + folder.path());
    }
    if (!QFileInfo::exists(iniPath)) {
        const QByteArray ini =
            "[SQL]\r\nConnect=Data Source=" + dbPath.toUtf8() + "\r\nDBType=SQLITE\r\nSQLLogON=0\r\n";
        if (!WriteWhole(iniPath, ini)) return Fail("cannot write " + iniPath);
    }
    std::printf("%s\n", qPrintable(iniPath));
    return 0;
}

// MariaDB/MySQL: the database named by the connect string is created with the schema when it
// does not exist (and dropped again when that fails); qmsql.ini is written every time, since
// the server's port can change between runs.
int SetUpMariaDB(const QString& connect, const QDir& folder, const QString& schemaPath) {
    const db::ConnectInfo info = db::ParseConnectString(connect);
    const QString name = info.database.isEmpty() ? QStringLiteral("maravel_demo") : info.database;
    if (!db::IsPlainName(name)) return Fail("not a usable database name: " + name);
    QString serverOnly;
    for (const auto& [key, value] : info.pairs) {
        const QString k = key.trimmed().toLower();
        if (k == "database" || k == "initial catalog") continue;
        serverOnly += key + "=" + value + ";";
    }
    const QString withDatabase = serverOnly + "Database=" + name;
    {
        db::Connection server;
        server.Open(serverOnly, db::Engine::MariaDB);
        const QString quoted = db::QuoteIdentifier(name, db::Engine::MariaDB);
        if (Count(server, "SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = " +
                              db::QuoteLiteral(name)) == 0) {
            server.Execute("CREATE DATABASE " + quoted + " CHARACTER SET utf8mb4");
            try {
                db::Connection c;
                c.Open(withDatabase, db::Engine::MariaDB);
                ApplySchema(c, schemaPath);
            } catch (...) {
                db::DropServerDatabase(server, name);
                throw;
            }
        }
    }
    {
        db::Connection c;
        c.Open(withDatabase, db::Engine::MariaDB);
        AddDemoRows(c);
        if (!AddGainOptions(c, folder)) return Fail("cannot write the demo's settings in " + folder.path());
    }
    const QString iniPath = folder.absoluteFilePath("qmsql.ini");
    const QByteArray ini = "[SQL]\r\nConnect=" + withDatabase.toUtf8() + "\r\nDBType=MYSQL\r\nSQLLogON=0\r\n";
    if (!WriteWhole(iniPath, ini)) return Fail("cannot write " + iniPath);
    std::printf("%s\n", qPrintable(iniPath));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // The demo's settings can hold the server's password, and the database is the books:
    // everything made here is for its owner only.
    ::umask(077);
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    QString server;
    if (args.size() > 1 && args[1] == "--mariadb") {
        if (args.size() != 5)
            return Fail("usage: maravel-demo-setup --mariadb <connect string> <demo folder> <schema/mariadb.sql>");
        server = args[2];
        args.removeAt(1);
        args.removeAt(1);
    } else if (args.size() != 3) {
        return Fail("usage: maravel-demo-setup <demo folder> <schema/sqlite.sql>");
    }
    const QDir folder(args[1]);
    if (!QDir().mkpath(folder.path())) return Fail("cannot create " + folder.path());
    if (!AddDemoSettings(folder)) return Fail("cannot write the demo's settings in " + folder.path());
    try {
        return server.isEmpty() ? SetUpSQLite(folder, args[2]) : SetUpMariaDB(server, folder, args[2]);
    } catch (const db::DbError& e) {
        return Fail(e.Description());
    }
}
