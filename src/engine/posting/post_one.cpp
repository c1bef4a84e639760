#include "engine/posting/post_one.h"

#include "data/accounts/account_classes.h"
#include "data/accounts/account_index.h"
#include "data/accounts/balances_table.h"
#include "data/accounts/coa_index.h"
#include "data/accounts/format_classes.h"
#include "data/core/sql_connection.h"
#include "data/core/sql_exec.h"
#include "data/transactions/distributions_table.h"
#include "data/transactions/memo_payees_table.h"
#include "data/transactions/record_wrappers.h"
#include "data/transactions/transactions_table.h"
#include "engine/core/cap_gain.h"
#include "engine/core/engine_hooks.h"
#include "engine/rows/post_checks.h"
#include "engine/holdings/holding_gate.h"
#include "engine/core/posting_hooks.h"
#include "engine/record/row_security.h"
#include "engine/rows/security_positions.h"
#include "engine/posting/stock_splits.h"
#include "engine/rows/total_rows.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_number.h"
#include "platform/vb/vb_runtime.h"
#include "shell/alerts.h"
#include "shell/globals.h"
#include "shell/numbers.h"
#include "shell/strings.h"
#include "shell/words.h"

#include <QDate>

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>

namespace mv {
namespace {

qint32 gLastTransNo = 0;
PostedRowKey gLastRow;

// Accounts as a kind-4 read of months 0..12 gave them, kept for the rest of the database
// transaction (rows posted together into the same account read it once). Only this file's
// cash postings write them meanwhile, and they add the same cents to the kept balances as to
// the stored ones; a split posting changes more of its account and drops them all. Any new
// transaction, commit or rollback (the connection's work epoch) drops them too.
struct KeptAccounts {
    quint64 epoch = 0;
    bool valid = false;
    std::unordered_map<qint32, AccountRec> records;
};
KeptAccounts gKept;

bool KeptAccountsHold() {
    const db::Connection& c = SQLConn();
    return gKept.valid && c.InTransaction() && gKept.epoch == c.WorkEpoch();
}

// The account read into CurAct (kind 4, months 0..12), from the kept records when they hold it.
void ReadRowAccount(qint32 accountNo) {
    if (KeptAccountsHold()) {
        if (auto it = gKept.records.find(accountNo); it != gKept.records.end()) {
            CurAct = it->second;
            return;
        }
    } else {
        gKept.records.clear();
        gKept.valid = SQLConn().InTransaction();
        gKept.epoch = SQLConn().WorkEpoch();
    }
    CurAct.Account_No = accountNo;
    CurAct.BalanceKind = 4;
    CurAct.MonthFrom = 0;
    CurAct.MonthTo = 12;
    ACTFileRead();
    if (gKept.valid && SQLConn().WorkEpoch() == gKept.epoch) gKept.records[accountNo] = CurAct;
}

void DropKeptAccounts() {
    gKept.records.clear();
    gKept.valid = false;
}

void Check(bool ok, const QString& what) {
    if (ok) return;
    // A table step that failed behind its own box ("SQL Query Error" and the like): the run's
    // box tells of that error, its text and number.
    const ReportedDbError& reported = LastReportedDbError();
    if (reported.number != 0) {
        const ReportedDbError error = reported;
        ForgetReportedDbError();
        throw PostingFailure(error.description, error.number);
    }
    throw PostingFailure(what);
}

void Fault(const char* point) {
    if (PostingHooks().faultPoint) PostingHooks().faultPoint(point);
}

qint16 CellPacked(int col, int row) {
    const QDate d = TrnCellDate(col, row);
    return d.isValid() ? DateToPacked(d) : 0;
}

void PutMemo(TrnLineSet& lines, const QString& text) {
    lines.memo.replace(255, 255, text.left(255).leftJustified(255, QLatin1Char(' ')));
}

QString NumberText(double v) {
    return vb::Str(v);
}

// The journal's change reaches the total row of its kind in the row's own unit of work.
void PostJournalTotalsRow(double cents, int month) {
    const qint32 journal = static_cast<qint32>(GetJournalNo());
    Check(PostTotalsRow(cents, AccountCodeOf(journal), month), QStringLiteral("journal total row"));
}

} // namespace

qint32 LastPostedTransNo() {
    return gLastTransNo;
}

const PostedRowKey& LastPostedRow() {
    return gLastRow;
}

void WriteMemoLine(qint32 transNo, const QString& text, bool continued, qint16 lineNo) {
    Check(DISWriteMemo(0, text.left(255), continued ? -1 : 0, transNo, lineNo), QStringLiteral("memo line"));
    Fault("memo");
}

void SplitMemoFixed(const QString& text, QStringList& parts, int& count) {
    parts.clear();
    count = 0;
    QString t = text.trimmed();
    while (t.size() > 255) {
        ++count;
        QString part = t.left(255).trimmed();
        int next = 255;
        if (t.at(255) != QLatin1Char(' ') && part.size() == 255) {
            const QString before = TextBeforeLastBlank(part);
            if (!before.isEmpty()) {
                part = before.trimmed();
                next = int(before.size());
            }
        }
        parts << part;
        t = t.mid(next).trimmed();
    }
    parts << t;
    ++count;
}

void SplitMemo(const QString& text, QStringList& parts, int& count) {
    const QString t = text.trimmed();
    const int expected = int(t.size() / 255) + 1;
    long n = 0;
    QStringList split;
    ParseDelim(t, n, split, QStringLiteral("  "));
    split = split.mid(1, int(n)); // the parser's words stand at 1 to n
    Q_UNUSED(expected);
    // A part longer than a memo line is never written: the text is cut again at blanks.
    for (const QString& p : split) {
        if (p.size() > 255) {
            SplitMemoFixed(t, parts, count);
            return;
        }
    }
    parts = split;
    count = int(split.size());
}

void WriteMemoLines(qint32 transNo, const QString& memo, qint16 firstLine) {
    if (memo.size() <= 255) {
        WriteMemoLine(transNo, memo, false, firstLine);
        return;
    }
    QStringList parts;
    int count = 0;
    SplitMemo(memo, parts, count);
    const int limit = PostingHooks().numberofMemos ? PostingHooks().numberofMemos() : 0;
    if (limit > 0 && limit < count) count = limit;
    // A transaction holds lines 1 to 100: a longer memo keeps its first lines, said once.
    const int room = 100 - firstLine + 1;
    if (count > room) {
        count = std::max(room, 0);
        vb::MsgBox(QStringLiteral("The memo is longer than ") + QString::number(room) +
                   QStringLiteral(" lines of 255 characters: only its first ") + QString::number(room) +
                   QStringLiteral(" lines are posted."));
        if (count == 0) return;
    }
    qint16 line = firstLine;
    for (int i = 0; i < count - 1; ++i)
        WriteMemoLine(transNo, parts[i], true, line++);
    WriteMemoLine(transNo, parts[count - 1], false, line);
}

void PostAccountAmount(double cents, qint32 account, int month, const AccountRec* asRead) {
    if (std::abs(cents) < 0.5) return;
    if (asRead && asRead->Account_No == account && asRead->BalanceKind == 4 && asRead->MonthFrom == 0 &&
        asRead->MonthTo == 12) {
        CurAct = *asRead;
    } else {
        CurAct.Account_No = account;
        CurAct.BalanceKind = 4;
        CurAct.MonthFrom = 0;
        CurAct.MonthTo = 12;
        ACTFileRead();
    }
    for (int m = month; m <= 12; ++m)
        CurAct.Balance[m] += cents;
    Check(BALSQLAddToMonth(account, CurYear, month, cents), QStringLiteral("account balances"));
    Fault("balances");
    Check(PostTotalsRow(cents, CurAct.Account_Code, month), QStringLiteral("total row"));
}

void CopyRowToExisting(int row) {
    auto& e = ExistingGrid();
    const int last = e.MaxRows();
    QColor fore, back;
    bool bold = false, italic = false;
    QString fontName;
    double fontSize = 0;
    if (last > 0) {
        const auto info = e.Info(17, last);
        fore = info.foreColor;
        back = info.backColor;
        bold = info.fontBold;
        italic = info.fontItalic;
        fontName = info.fontName;
        fontSize = info.fontSize;
    }
    const int newRow = last + 1;
    e.SetMaxRows(newRow);
    MarkExistingRowPosted(newRow);
    e.SetBlockMode(false);
    for (int col = 17; col <= ReviewColCount; ++col) {
        e.SetCol(col);
        e.SetRow(newRow);
        if (fore.isValid()) e.SetForeColor(fore);
        if (back.isValid()) e.SetBackColor(back);
        e.SetFontBold(bold);
        e.SetFontItalic(italic);
        if (!fontName.isEmpty()) e.SetFontName(fontName);
        if (fontSize > 0) e.SetFontSize(fontSize);
        if (col == ColPost) continue;
        e.SetText(GetTrnCell(col, row));
    }
    auto& h = PostingHooks();
    if (h.markPairMatched) {
        h.markPairMatched(row, newRow);
    } else {
        auto& g = ReviewGrid();
        g.SetBlockMode(false);
        g.SetCol(ColPost);
        g.SetRow(row);
        if (GetTrnCell(ColPost, row) != QLatin1String("Posted")) {
            g.SetCellType(vb::CellTypeStaticText);
            g.SetText(QStringLiteral(" "));
        }
        e.SetRowHiddenAt(newRow, true);
    }
    // The existing grid holds a row now, also when the books had none of this journal before.
    if (const auto& enable = TrnEngineHooks().enablePrintExisting) enable(true);
}

void PostOneTransaction(int row, qint32 payeeNo, qint32 accountNo, int month, int& monthCount,
                        double& monthAmount, const QString& code, int mode, bool& posted, double& amount) {
    posted = false;
    ForgetReportedDbError(); // a box of an earlier row is not this row's failure
    // Amounts first: a refused row reserves no number.
    double a = TrnCellNumber(ColCharge, row);
    if (std::abs(a * 100) < 0.5) a = -TrnCellNumber(ColDeposit, row);
    double c = vb::RoundHalfEven(a * 100);
    // Shares moved in, or out for nothing, move no cash: they book against the entity's transfer
    // clearing account in a transaction of 0.00 (a merger's old shares out and new ones in net to
    // nothing there, the basis carried). A transfer in takes the row's amount as its cost; without
    // a clearing account it is refused, never charged to the journal; so is a transfer out (the
    // shares are still the household's: no loss).
    qint32 clearing = 0;
    double transferCost = 0;
    const bool transferIn = mode == 1 && IsTransferInRow(row) && !IsStockSplitRow(row);
    if (transferIn) {
        clearing = TransferClearingAccount();
        if (clearing <= 0)
            throw PositionRefused(QStringLiteral("Not posted: ") + TransferInNeedsClearingText());
        transferCost = std::abs(c);
        c = 0;
        a = 0;
    } else if (mode != 0 && c == 0 && IsTransferOutRow(row)) {
        clearing = TransferClearingAccount();
        if (clearing <= 0)
            throw PositionRefused(QStringLiteral("Not posted: ") + TransferOutNeedsClearingText());
    }
    qint32 k = 0;
    // A sale or a transfer out takes the deposit side whatever its amount: one for 0.00 (shares
    // removed worthless, moved out, or given up in a merger) still empties the lot at its basis
    // and books the loss, never a cover that adds the basis again.
    const bool closingSale = code == QLatin1String("sl") || code == QLatin1String("lo");
    if (c < 0 || (c == 0 && closingSale && mode != 0)) {
        k = -2;
    } else if (transferIn) {
        k = 0;
    } else {
        const double id = TrnCellNumber(ColID, row);
        if (id >= 1) k = static_cast<qint32>(std::fmod(std::floor(id), 1000000000.0));
    }
    if (!(GetTrnAmtMax() > std::abs(c))) {
        BeepTwice();
        AlertExclaim(QStringLiteral("The change in account balance will exceed transaction limits!\r\n") +
                     FormatCents(GetTrnAmtMax()));
        return;
    }
    // A split changes the lots of its security, whatever account the row names.
    const bool split = mode == 1 && IsStockSplitRow(row);
    AccountRec accountAsRead;
    qint16 accountFt = 0;
    bool security = false;
    if (!split) {
        // The account is read once for the row, before anything of it is written: as stored (for
        // its balances) and with the signs turned for reading.
        ReadRowAccount(accountNo);
        accountAsRead = CurAct;
        ACTReverseSigns();
        if (CurAct.Format_Type == 23 && CurAct.Balance[std::clamp(CurMonthNo, 0, 12)] == 0)
            CurAct.Format_Type = 24;
        accountFt = CurAct.Format_Type;
        security = (IsHoldingFt(accountFt) || CurAct.Account_Code == 2701) && mode != 0;
        // A trade books into an account of its own security: into another's (a lot typed by
        // mistake, or on purpose after a ticker change) only on the user's Yes, asked before the
        // unit began, to the security the account still holds.
        if (transferIn && !security)
            throw PositionRefused(
                CurAct.Account_Name.trimmed() +
                QStringLiteral(": shares transferred in are booked into a security account"));
        if (security && IsTradeOfAnotherSecurity(CurAct.Account_Desc, TradeSecurityOf(row)) &&
            !AnotherSecurityAgreed(row, accountNo, CurAct.Account_Desc))
            throw PositionRefused(AnotherSecurityRefusal(row, CurAct.Account_Name, CurAct.Account_Desc));
    }
    const qint32 n = ReserveNextTransNo();
    if (n <= 0) throw PostingFailure(QStringLiteral("No transaction number was reserved."));
    gLastTransNo = n;
    Fault("number");
    const qint16 trnDate = CellPacked(ColDate, row);
    qint32 p = payeeNo;
    if (p <= 0) {
        const qint32 m = MemoPayeeSQLAddNew(GetTrnCell(ColPayee, row).trimmed(), CurYear);
        Check(m > 0, QStringLiteral("memo payee"));
        p = -m;
        Fault("payee");
    }
    QString statusLetter = GetTrnCell(ColStatus, row).trimmed();
    const qint16 status = TrnStatusIndex(statusLetter);
    qint32 transAccount = accountNo, disNo = 0, invMemoNo = 0;

    if (split) {
        DropKeptAccounts();
        transAccount = static_cast<qint32>(GetJournalNo());
        CurMonthNo = month;
        QString memo;
        qint16 memoLine = 1;
        PostStockSplit(row, n, month, disNo, invMemoNo, memo, memoLine,
                       RowBooking{static_cast<qint32>(GetJournalNo()), p, status, statusLetter},
                       [](double cents, qint32 account, int m) { PostAccountAmount(cents, account, m); });
        if (!memo.isEmpty()) WriteMemoLines(n, memo, memoLine);
        Fault("position");
    } else if (security) {
        DropKeptAccounts();
        const qint32 journal = static_cast<qint32>(GetJournalNo());
        transAccount = journal;
        const qint16 buySold = CellPacked(ColBuySoldDate, row);
        double q = TrnCellNumber(ColQty, row);
        // The security as the row names it: its symbol, else the statement's own name of it (the
        // lot's description is what the suite's price import finds it by).
        QString symbol = GetTrnCell(ColSymbol, row).trimmed();
        if (symbol.isEmpty() && !RowSecurityNames(row).isEmpty()) symbol = RowSecurityNames(row).first();
        if (symbol.isEmpty()) symbol = QStringLiteral(",");
        qint16 f = accountFt > 1 ? accountFt : 11;
        QString flag = QStringLiteral(" ");
        double ratio = 1;
        TrnLineSet lines;
        std::optional<HoldingPosition> saleAfterDay; // a sale's: the trades after its day in its month
        std::vector<HoldingChange> later;            // a sale's: the account's trades after its day
        bool laterRead = false;
        int last = 4;
        const double tAmt = transferIn ? transferCost : std::abs(c); // the amount the lot takes or gives
        double pValue = 0, bValue = tAmt;
        qint16 dateA = buySold, dateB = 0;
        lines.account[1] = journal;
        lines.amount[1] = c;
        lines.flag[1] = k;
        lines.flag[2] = -1;
        lines.date[2] = buySold;
        lines.flag[3] = -1;
        lines.amount[3] = 256;
        lines.account[4] = accountNo;
        lines.flag[4] = k;
        // Judged by the day it was made, as the books date it among the later trades: a buy by the
        // broker's trade date (its Buy/Sold Date may be the lot's own acquisition date), a sale
        // by its sale date; else by the row's date.
        QDate tradeDay = TrnCellDate(mode == 1 ? ColRawTrade : ColBuySoldDate, row);
        if (!tradeDay.isValid()) tradeDay = TrnCellDate(ColDate, row);
        // Shares traded before a split the books hold count the split from its day on, as the
        // lots it changed do: a sale's share of it goes in first (the sale then takes what its
        // day held, in that day's shares), a buy's once the buy has made its lot.
        const bool countsSplits = code != QLatin1String("rc") && !IsZeroShares(q);
        const double splitShares = (IsLiabEquityCode(accountAsRead.Account_Code) ? -1 : 1) *
                                   (mode == 1 ? std::abs(q) : -std::abs(q));
        const RowBooking booking{journal, p, status, statusLetter};
        if (countsSplits && mode != 1) {
            PostTradeShareOfSplits(accountNo, RowSecurityNames(row), tradeDay, splitShares, booking);
            DropKeptAccounts();
        }
        const bool closing =
            code == QLatin1String("sl") || code == QLatin1String("cs") || code == QLatin1String("lo");
        // The security line carries the amount's size: the line writer takes its side from the
        // check id (a deposit's -2 credits the account), so a signed deposit amount would be
        // turned round twice and debit the account together with the journal.
        if (mode == 1 && !closing && code != QLatin1String("rc")) {
            lines.amount[2] = -q;
            PutMemo(lines, symbol);
            lines.amount[4] = tAmt;
            if (transferIn) {
                // The cost credited to the clearing account: the journal's line and amount are 0.
                last = 5;
                lines.flag[5] = -2;
                lines.account[5] = clearing;
                lines.amount[5] = tAmt;
            }
        } else if (code == QLatin1String("rc")) {
            dateA = CurAct.Dates[2];
            dateB = buySold;
            // Beyond the basis its day holds, a return of capital is a capital gain: the basis
            // goes to zero and the rest is booked to the gain account of the lot's term. With no
            // gain account known it stays whole (and is refused at the holding).
            double toLot = tAmt;
            qint32 gainAct = static_cast<qint32>(TrnCellNumber(ColCapGainActNo, row));
            if (gainAct <= 0) {
                const short term = CapGainTermOf(dateA, dateB, GRPIDXSQLReadTaxCode(accountNo));
                gainAct = term == TermShort ? SysSettings[63] : term == TermLong ? SysSettings[64] : 0;
            }
            if (gainAct > 0 && tradeDay.isValid()) {
                std::vector<HoldingChange> after;
                if (auto changes = TradesAfterDay(CurYear, month, tradeDay, {accountNo});
                    changes.count(accountNo))
                    after = std::move(changes[accountNo]);
                const HoldingPosition day =
                    BALSQLReadHolding(accountNo, CurYear).OnDay(CurYear, month, &after);
                if (day.qty >= kShareTolerance && day.tax >= 0 && tAmt - day.tax >= 0.5) {
                    toLot = day.tax;
                    last = 5;
                    lines.flag[5] = -2;
                    lines.account[5] = gainAct;
                    lines.amount[5] = tAmt - toLot;
                }
            }
            lines.amount[2] = 0;
            PutMemo(lines, QStringLiteral("Tax Basis ") + FormatCents(toLot));
            lines.amount[4] = toLot;
            pValue = toLot;
            bValue = toLot;
        } else {
            last = 6;
            // The holding at the sale's month (what the account held then): the ratio, the cost
            // and the basis all come from it, so the part sold is one part of one position.
            CurMonthNo = month;
            LoadPositionAccount(accountNo, 7);
            f = SoldFormatType(f);
            // The sale takes from what was held on its day: the month's figure less the trades of
            // the month dated after it (a later buy's shares and cost are not the ones sold).
            QDate saleDay = TrnCellDate(ColBuySoldDate, row);
            if (!saleDay.isValid()) saleDay = TrnCellDate(ColDate, row);
            laterRead = saleDay.isValid();
            if (saleDay.isValid())
                if (auto changes = TradesAfterDay(CurYear, month, saleDay, {accountNo}); changes.count(accountNo))
                    later = std::move(changes[accountNo]);
            // A split booked after the trade's day split the shares the lot held then: the sale
            // counts them as they were on its day, and its own shares count the split after the
            // sale is booked (PostTradeShareOfSplits), in a later year's books too. One of an
            // earlier year's books (the sale booked into the year after its day) cannot be.
            for (const HoldingChange& c : later)
                if (c.split && c.year < CurYear)
                    throw PositionRefused(CurAct.Account_Name.trimmed() + QStringLiteral(": a split of ") +
                                          c.day.toString(QStringLiteral("MM/dd/yyyy")) +
                                          QStringLiteral(" is booked after this trade's day (") +
                                          saleDay.toString(QStringLiteral("MM/dd/yyyy")) +
                                          QStringLiteral("), and its shares would miss it: start Maravel on ") +
                                          QString::number(c.year) + QStringLiteral(" to post this row in its own year"));
            const HoldingPosition afterDay = ChangeAfterDay(CurYear, month, later);
            const double turned = IsLiabEquityCode(CurAct.Account_Code) ? -1 : 1; // the read's signs
            if (afterDay.qty != 0 || afterDay.cost != 0 || afterDay.tax != 0) {
                saleAfterDay = afterDay;
                saleAfterDay->qty *= turned;
                saleAfterDay->cost *= turned;
                saleAfterDay->tax *= turned;
            }
            const double dayHeld = CurAct.Budget[3] - turned * afterDay.qty;
            // A cover closes a short holding: one of a long holding (a closure of options bought
            // to open) would book the shares the wrong way round.
            if (code == QLatin1String("cs") && turned > 0 && dayHeld >= kShareTolerance)
                throw PositionRefused(CurAct.Account_Name.trimmed() + QStringLiteral(": a cover closes a short holding, and ") +
                                      NumberText(dayHeld).trimmed() + QStringLiteral(" are held long on ") +
                                      saleDay.toString(QStringLiteral("MM/dd/yyyy")) +
                                      QStringLiteral(": what the statement closes of them is their sale"));
            const double owned = std::abs(dayHeld);
            const double sold = q;
            // The whole holding of the day is a complete sale only when nothing is held after it
            // for good: a later buy keeps the account, and the part sold becomes its lot.
            // Shares are compared as shares: a broker's rounding of the whole holding is all of it.
            if (IsZeroShares(sold - owned) && !SaleEmptiesHolding(accountNo, CurYear, month, sold, &later)) {
                ratio = 1;
                flag = QStringLiteral("1");
                f = accountFt > 1 ? accountFt : 11;
            } else if (IsZeroShares(sold - owned)) {
                ratio = 1;
            } else if (sold < owned) {
                if (owned != 0) {
                    ratio = std::abs(sold / owned);
                    flag = QStringLiteral("1");
                    f = accountFt > 1 ? accountFt : 11;
                }
            } else {
                // The whole holding of the day is sold only when nothing is held or traded after
                // the day: else the sale would swallow a later buy, or sell what a later sale sold.
                const HoldingHistory held = BALSQLReadHolding(accountNo, CurYear);
                if (const QString why = HeldAfterDayRefusal(held, CurYear, month, saleDay, later); !why.isEmpty())
                    throw PositionRefused(QStringLiteral("More sold than owned. Sold: ") + NumberText(sold).trimmed() +
                                          QStringLiteral(" Owned: ") + NumberText(owned).trimmed() +
                                          QStringLiteral(". ") + why + QStringLiteral(": no complete sale"));
                vb::MsgBox(QStringLiteral("More sold than owned.\r\nSold: ") + NumberText(sold) +
                           QStringLiteral("\r\nOwned: ") + NumberText(owned) +
                           QStringLiteral("\r\nAssume complete sale with new quantity sold."));
                ratio = 1;
            }
            // The share of cost and basis is the day's holding's.
            const double period = CurAct.Budget[5] - turned * afterDay.cost;
            const double basis = CurAct.Budget[0] - turned * afterDay.tax;
            const double sign = IsLiabEquityCode(CurAct.Account_Code) ? -1 : 1;
            double s, u;
            if (code == QLatin1String("cs")) {
                s = -RoundToWhole(ratio * period) * sign;
                pValue = -RoundToWhole(ratio * basis) * sign;
                bValue = tAmt;
                // What the short's cost and its basis differ by is taken back from the unrealised
                // gains: the cover's lines then add up to what it paid (s + (b - p) + u = b).
                u = pValue - s;
            } else {
                s = RoundToWhole(ratio * period) * sign;
                bValue = RoundToWhole(ratio * basis) * sign;
                pValue = tAmt;
                u = s - bValue;
            }
            dateA = CurAct.Dates[2];
            dateB = buySold;
            lines.amount[2] = -q;
            PutMemo(lines, QStringLiteral("Tax Basis ") + FormatCents(bValue));
            lines.amount[4] = s;
            const short term = CapGainTermOf(dateA, dateB, GRPIDXSQLReadTaxCode(accountNo));
            qint32 gainAct =
                clearing > 0 ? clearing : static_cast<qint32>(TrnCellNumber(ColCapGainActNo, row));
            if (gainAct <= 0) {
                gainAct = term == TermShort ? SysSettings[63] : term == TermLong ? SysSettings[64] : 0;
                if (gainAct == 0 && !IsZeroAmount(pValue - bValue))
                    vb::MsgBox(
                        QStringLiteral("Capital Gain Account not set.\r\nPlease review Transaction posted."));
            }
            lines.flag[5] = -2;
            lines.account[5] = gainAct;
            lines.amount[5] = pValue - bValue;
            lines.flag[6] = 0;
            lines.account[6] = static_cast<qint32>(TrnCellNumber(ColUnrealActNo, row));
            lines.amount[6] = u;
            q = sold;
        }
        CurMonthNo = month;
        const qint32 idxCount = ActIdxList.empty() ? 0 : ActIdxList[0];
        qint32 link = 0;
        // The row's memo follows the lines as memo lines, as a cash row's memo does.
        const QString memo = GetTrnCell(ColMemo, row).trimmed();
        qint16 lastLine = 0;
        WriteSecurityLines(1, last, link, lines, n, invMemoNo, !memo.isEmpty(), &lastLine);
        if (!memo.isEmpty()) WriteMemoLines(n, memo, qint16(lastLine + 1));
        disNo = link;
        Fault("lines");
        PostPositionChange(mode, accountNo, dateA, dateB, q, pValue, symbol, f, bValue, k, flag, ratio, lines,
                           1, idxCount, saleAfterDay ? &*saleAfterDay : nullptr, laterRead ? &later : nullptr,
                           tradeDay);
        Fault("position");
        if (countsSplits && mode == 1)
            PostTradeShareOfSplits(accountNo, RowSecurityNames(row), tradeDay, splitShares, booking);
    } else {
        const QString memo = GetTrnCell(ColMemo, row).trimmed();
        if (!memo.isEmpty()) {
            disNo = -1;
            WriteMemoLines(n, memo, 1);
        }
        PostAccountAmount(c, accountNo, month, &accountAsRead);
        // The kept record follows the stored balances (PostAccountAmount adds nothing below half
        // a cent).
        if (std::abs(c) >= 0.5) {
            if (auto it = gKept.records.find(accountNo); it != gKept.records.end())
                for (int m = std::clamp(month, 0, 13); m <= 12; ++m)
                    it->second.Balance[m] += c;
        }
    }
    // The journal's side, in the same unit of work as the rest of the row.
    Check(BALSQLAddToMonth(static_cast<qint32>(GetJournalNo()), CurYear, month, -c),
          QStringLiteral("journal balances"));
    PostJournalTotalsRow(-c, month);
    Fault("journal");
    gLastRow = PostedRowKey{n, static_cast<qint32>(GetJournalNo()), p, std::abs(c)};
    Check(TRNFileWrite(n, static_cast<qint32>(GetJournalNo()), trnDate, k, p, static_cast<qint16>(month),
                       status, statusLetter, disNo, transAccount, std::abs(c), invMemoNo),
          QStringLiteral("transaction"));
    Fault("transaction");
    monthAmount += c;
    ++monthCount;
    posted = true;
    amount = a;
}

} // namespace mv
