#pragma once
// ---- one statement downloaded again and again ----
//
// A seeded walk of this window and the suite's hand over the downloads a broker gives of one
// investment statement, each of its transactions with a FITID of its own (the fee's as long as
// the OFX allows, the new transfer's one character): the statement again under its name or under another (a
// colon in some), listed in its order or newest first, a new transfer of the first one's day and look that a
// later download lists first, an interest amount the broker corrects; the transfer and the fee
// split into lines of one sign or of both, posted line by line or all at once, with Yes or No to
// the kept rows when the statement is opened again; the suite's user re-dating or re-amounting a
// booked line; every other seed on books made without the table of recorded bookings. The walks
// that grow add weekly transfers of one amount within the match days of each other, downloads of
// the first week and then "since the last" (no overlap), downloads without FITIDs (as a QIF or
// CSV of the statement gives it) and FITIDs the bank re-issues between downloads; those with two
// accounts a second brokerage account's statement too (its transactions alike the first's in look,
// amount, day and FITID), posted with the program run on that account's register, and a payee of
// split distributions typed on interest and transfer rows. The walk
// keeps its own account of what each statement transaction holds (the bookings each Post made
// for it, as the hand left them), and after each step holds the program to the rules:
// - a row shows matched only when the books hold it: what was booked for it makes up its amount
//   as the statement now gives it, or a booking of its amount lies within the match days (one
//   day's deposits adding up to a deposit, likewise) that the record does not hold for another;
// - a Post leaves what its statement transactions hold at their amount, or where the lines
//   still to post bring it (in signed cents); an unsplit row of a transaction that holds a
//   part is never posted;
// - a transaction whose booking the hand changed, or that holds a part recorded under an ID this
//   load does not give it, is posted only after a box named it; from then on it is the user's to
//   decide;
// - an amount the broker corrected after a booking comes up as what is held, matched, and the
//   difference, a line of its own: posted, the books hold what the statement says;
// - this window's own bookings are never named another user's;
// - with two accounts, a payee of split distributions typed on a row leaves its account (no line
//   of the payee gives one), and after every Post each booking is on its row's account and every
//   account's March and December balances (the registers', the other accounts' and the suite's
//   total rows) hold what they held at the start and what the Posts booked on it, no more.
// The walks that reopen give each download a date of its own, a day after the last one's, and
// add: an older statement opened again (its file as that download left it, Yes or No to its kept
// rows, which may hold a difference line of an older offer) after a newer amount was booked; two
// transfers of one payee, amount and day, the second of which the broker corrects, their FITIDs at
// times re-issued or left out; a deposit split 30 + 70 that the broker corrects, once the 30 is
// booked, to 70.00; a booked interest corrected to 0.00, whose booking the suite's user voids; and
// a late December statement opened in the December run or the next year's (month 1 or 2). Their
// model's whole of a transaction is what the newest statement (by its date) gives it, and after
// each Post:
// - a statement older than one a transaction was booked from at another amount books nothing of
//   it (its row may show as in the books);
// - what the books hold of each transaction posted lies between nothing and the whole (or its
//   lines still to post bring it there);
// - a statement giving 0.00 for a transaction the books hold books nothing of it, and a box since
//   its load named that booking;
// - the like transfers' day holds no more than the newest statement gives the two.
// MARAVEL_WALK_SEED=n walks with that seed instead (MARAVEL_WALK_STEPS steps, 50 unless set;
// MARAVEL_WALK_GROWS grows it, with two accounts unless MARAVEL_WALK_ACCOUNTS=0; MARAVEL_WALK_REOPENS
// reopens, grown, with one account; MARAVEL_WALK_TRACE prints each step and box,
// MARAVEL_WALK_TRACE_ROWS the rows each download shows).
// The walk of statement dates (redownload_dated_walk_test.cpp) is a mode of its own, its seeds a
// list of their own: each download's own date (newer, of the newest booking's, older, none), kept
// files of two downloads of one name over different ranges and of an earlier version, lines whose
// amount cannot be read; MARAVEL_WALK_DATED with MARAVEL_WALK_SEED walks one of it.
#include "kept_rows.h"

#include "engine/rows/trn_grid.h"
#include "platform/vb/vb_number.h"

#include <QByteArray>
#include <QDate>
#include <QLocale>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <vector>

namespace redownload {

struct BrokerTrn {
    const char* fitid;
    const char* name; // its row's name or comment begins so
    const char* kind; // the bank transaction's type, "" for the dividend
    QDate date;
    qint64 cents;        // as first downloaded, deposits up
    bool later;          // listed from a later download on
    qint64 splits[3][2]; // the lines a split may give it (none: not split)
};
const BrokerTrn kBroker[] = {
    {"DEMO-INV-0001",
     "Transfer from savings",
     "CREDIT",
     QDate(2026, 3, 2),
     250000,
     false,
     {{300000, -50000}, {150000, 100000}, {260000, -10000}}},
    {"DEMO-INV-0002", "Quarterly dividend", "", QDate(2026, 3, 10), 4250, false, {}},
    {"DEMO-INV-0003", "Interest on cash balance", "INT", QDate(2026, 3, 13), 317, false, {}},
    {"DEMO-INV-0004",
     "Account maintenance fee",
     "FEE",
     QDate(2026, 3, 14),
     -1200,
     false,
     {{-1500, 300}, {-700, -500}, {-2000, 800}}},
    // Alike the first in every text but its amount and FITID, one character long.
    {"5", "Transfer from savings", "CREDIT", QDate(2026, 3, 2), 50000, true, {}},
    // A weekly transfer of one amount, within the match days of each other and of the one
    // above (the walks that grow only).
    {"XFER-A",
     "Transfer from savings",
     "CREDIT",
     QDate(2026, 3, 6),
     50000,
     false,
     {{30000, 20000}, {25000, 25000}, {60000, -10000}}},
    {"XFER-B", "Transfer from savings", "CREDIT", QDate(2026, 3, 10), 50000, false, {}},
    // The household's second brokerage account (the walks with two accounts only): alike the
    // first account's in look, amount, day and even FITID (a FITID is unique only within its
    // account), and a fee of its own.
    {"XFER-A",
     "Transfer from savings",
     "CREDIT",
     QDate(2026, 3, 6),
     50000,
     false,
     {{40000, 10000}, {25000, 25000}, {60000, -10000}}},
    {"DEMO-INV-0003", "Interest on cash balance", "INT", QDate(2026, 3, 13), 317, false, {}},
    {"SECOND-FEE", "Account maintenance fee", "FEE", QDate(2026, 3, 14), -900, false, {}},
    // The walks that reopen older statements only: two transfers of one payee, amount and day, the
    // second of which the broker corrects; a deposit split 30 + 70 that the broker corrects to
    // what is left of it once a part is booked; and a late December statement's interest and fee,
    // opened again in the next year's run.
    {"LIKE-A", "Transfer from savings", "CREDIT", QDate(2026, 3, 12), 50000, false, {}},
    {"LIKE-B", "Transfer from savings", "CREDIT", QDate(2026, 3, 12), 50000, false, {}},
    {"DEP-LESS",
     "Transfer from savings",
     "CREDIT",
     QDate(2026, 3, 11),
     10000,
     false,
     {{3000, 7000}, {3000, 7000}, {3000, 7000}}},
    {"DEC-INT", "Interest on cash balance", "INT", QDate(2026, 12, 28), 131, false, {}},
    {"DEC-FEE",
     "Account maintenance fee",
     "FEE",
     QDate(2026, 12, 30),
     -1200,
     false,
     {{-700, -500}, {-1500, 300}, {-700, -500}}},
};
constexpr int kN = int(std::size(kBroker));
constexpr int kFirstGrown = 5; // the transactions only the walks that grow give
constexpr int kCorrected = 2; // the transaction whose amount the broker corrects
constexpr int kFirstSecond = 7; // the second brokerage account's transactions
constexpr int kFirstReopen = 10; // the transactions only the walks that reopen give
constexpr int kLikeA = 10, kLikeB = 11; // the like transfers; the second is corrected
constexpr int kLess = 12;               // corrected to what is left once a part is booked
constexpr int kDecInt = 13, kDecFee = 14; // the late December statement's

// The brokerage accounts: their number in the statement, and the register (journal) the suite
// starts the program on for them. The entity's journal stays the first account's.
struct Brokerage {
    const char* acctId;
    int journal;
};
const Brokerage kAccounts[] = {{"DEMO-1001", 1}, {"DEMO-2002", 14}};
inline int AccountOf(int t) {
    return t >= kFirstSecond && t < kFirstReopen ? 1 : 0;
}
// The payee of split distributions: line 0 the journal's line, then 0.6 to Interest Income and
// 0.4 to Dividend Income.
const char kSplitPayee[] = "Interest Split";
// The account a booking of the transaction goes to besides the register: the account of the
// payee the options remember for its row (a payee of several distributions typed on it leaves it
// so). The demo's accounts: 4 Dividend Income, 5 Interest Income, 6 Brokerage Fees, 8 Opening
// Balance Equity.
inline int CounterAccount(int t) {
    const QString name = kBroker[t].name;
    if (name.startsWith("Transfer")) return 8;
    if (name.startsWith("Interest")) return 5;
    if (name.startsWith("Account maintenance")) return 6;
    return 4;
}

// What a statement (or the kept rows of one) gives each transaction: its amount, or none.
using Amounts = std::array<std::optional<qint64>, kN>;

inline QString Money(qint64 cents) {
    return QLocale(QLocale::English).toString(double(std::llabs(cents)) / 100, 'f', 2);
}
// Its FITID in the statement: the fee's is as long as the OFX allows; a bank that re-issued it
// `issue` times gives another.
inline QByteArray FitId(int t, int issue = 0) {
    QByteArray id(kBroker[t].fitid);
    if (issue > 0) id += "-R" + QByteArray::number(issue);
    if (t == 3) id = id + "-" + QByteArray(255 - id.size() - 1, 'F');
    return id;
}
inline QString SignedMoney(qint64 cents) {
    return (cents < 0 ? QStringLiteral("-") : QString()) + Money(cents);
}
inline QString OfxMoney(qint64 cents) {
    return QString::number(double(cents) / 100, 'f', 2);
}

// How a download gives the statement: the FITIDs as the bank issued them (none: as a QIF or CSV
// of the statement gives it), and the days it covers.
struct Shape {
    std::array<int, kN> issues{};
    bool withoutIds = false;
    QDate from = QDate(2026, 3, 1), to = QDate(2026, 3, 15);
    // The statement's own date (its server's): which of two statements is the newer.
    QDate server = QDate(2026, 3, 15);
};

// The broker's statement of the amounts in that order.
inline QByteArray Statement(const Amounts& amounts, bool newestFirst, const Shape& shape = Shape(),
                     int account = 0) {
    QByteArray body;
    // In the statement's order by day, the new transfer after the one of its day; newest first,
    // the other way round.
    std::vector<int> order;
    for (int t : account == 0 ? std::vector<int>{0, 4, 5, 1, 6, 12, 10, 11, 2, 3, 13, 14} : std::vector<int>{7, 8, 9})
        if (amounts[size_t(t)]) order.push_back(t);
    if (newestFirst) std::reverse(order.begin(), order.end());
    for (int t : order) {
        const BrokerTrn& b = kBroker[t];
        const QByteArray day = b.date.toString("yyyyMMdd").toLatin1() + "120000.000";
        const QByteArray fitId = shape.withoutIds ? QByteArray() : "\n<FITID>" + FitId(t, shape.issues[size_t(t)]);
        if (!*b.kind) {
            body +=
                "<INCOME>\n<INVTRAN>" + fitId + "\n<DTTRADE>" + day + "\n<MEMO>" + b.name +
                "\n</INVTRAN>\n<SECID>\n<UNIQUEID>000000001\n<UNIQUEIDTYPE>CUSIP\n</SECID>\n<INCOMETYPE>DIV\n"
                "<TOTAL>" +
                OfxMoney(*amounts[size_t(t)]).toLatin1() +
                "\n<SUBACCTSEC>CASH\n<SUBACCTFUND>CASH\n</INCOME>\n";
        } else {
            body += "<INVBANKTRAN>\n<STMTTRN>\n<TRNTYPE>" + QByteArray(b.kind) + "\n<DTPOSTED>" + day +
                    "\n<TRNAMT>" + OfxMoney(*amounts[size_t(t)]).toLatin1() + fitId +
                    "\n<NAME>" + b.name + "\n<MEMO>" +
                    (t == 3 || t == kDecFee   ? "Fee"
                     : t == 2 || t == kDecInt ? "Interest"
                                              : "Deposit") +
                    "\n</STMTTRN>\n<SUBACCTFUND>CASH\n</INVBANKTRAN>\n";
        }
    }
    return "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\nSECURITY:NONE\nENCODING:USASCII\nCHARSET:1252\n"
           "COMPRESSION:NONE\nOLDFILEUID:NONE\nNEWFILEUID:NONE\n\n<OFX>\n<SIGNONMSGSRSV1>\n<SONRS>\n<STATUS>"
           "\n"
           "<CODE>0\n<SEVERITY>INFO\n</STATUS>\n<DTSERVER>" +
           shape.server.toString("yyyyMMdd").toLatin1() +
           "120000.000\n<LANGUAGE>ENG\n<FI>\n"
           "<ORG>Demo Brokerage\n<FID>9999\n</FI>\n</SONRS>\n</SIGNONMSGSRSV1>\n<INVSTMTMSGSRSV1>\n"
           "<INVSTMTTRNRS>\n<TRNUID>1001\n<STATUS>\n<CODE>0\n<SEVERITY>INFO\n</STATUS>\n<INVSTMTRS>\n"
           "<DTASOF>20260315160000.000\n<CURDEF>USD\n<INVACCTFROM>\n<BROKERID>demo-brokerage.invalid\n"
           "<ACCTID>" +
           QByteArray(kAccounts[account].acctId) + "\n</INVACCTFROM>\n<INVTRANLIST>\n<DTSTART>" +
           shape.from.toString("yyyyMMdd").toLatin1() + "000000.000\n<DTEND>" +
           shape.to.toString("yyyyMMdd").toLatin1() + "160000.000\n" + body +
           "</INVTRANLIST>\n<INVBAL>\n<AVAILCASH>2533.67\n<MARGINBALANCE>0\n<SHORTBALANCE>0\n</INVBAL>\n"
           "</INVSTMTRS>\n</INVSTMTTRNRS>\n</INVSTMTMSGSRSV1>\n<SECLISTMSGSRSV1>\n<SECLIST>\n<STOCKINFO>\n"
           "<SECINFO>\n<SECID>\n<UNIQUEID>000000001\n<UNIQUEIDTYPE>CUSIP\n</SECID>\n<SECNAME>ACME Corp\n"
           "<TICKER>ACME\n</SECINFO>\n</STOCKINFO>\n</SECLIST>\n</SECLISTMSGSRSV1>\n</OFX>\n";
}

// A booking a Post made for a statement transaction, as the books hold it now.
struct Booked {
    qint32 no = 0;
    int trn = 0;
    qint64 cents = 0; // signed, deposits up
    QDate date;
    qint64 trnCents = 0; // the transaction's amount in the statement it was posted from
    bool line = false;   // a line of a split
    bool amountChanged = false, dateChanged = false;
    QString id;            // the FITID its row carried ("" none)
    bool recorded = false; // the books had the record of bookings when it was posted
    int year = 2026;       // the books' year that holds it
    QDate statement;       // the date of the statement it was posted from
    // Its transaction was alone of its look (account, day, texts) in the load it was posted from:
    // its record carries the name a load without FITIDs gives it as well as its FITID.
    bool alone = false;
};

// The engine a walk runs on and its seed; a walk that grows downloads "since the last" and
// without FITIDs, FITIDs the bank re-issues, and weekly transfers of one amount.
struct WalkSeed {
    keptrows::EngineParam on;
    quint32 seed;
    bool grows = false;
    bool accounts = false; // grown further: two brokerage accounts and a payee of split distributions
    int steps = 50;        // walked so far
    // Grown further: older statements and their kept rows opened again after a newer amount was
    // booked, like transfers one of which the broker corrects, a correction to what is left once a
    // part is booked, corrections to 0.00, and a late December statement opened in the next
    // year's run; each download has a date of its own.
    bool reopens = false;
};

} // namespace redownload
