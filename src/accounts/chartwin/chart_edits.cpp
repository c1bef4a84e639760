#include "accounts/chartwin/chart_edits.h"

#include "data/accounts/account_classes.h"
#include "data/accounts/account_index_maint.h"
#include "data/accounts/accounts_table.h"
#include "data/accounts/balances_table.h"
#include "data/accounts/chart_unit.h"
#include "data/accounts/format_classes.h"
#include "data/accounts/coa_table.h"
#include "data/core/field_readers.h"
#include "data/core/sql_connection.h"
#include "data/transactions/record_wrappers.h"
#include "data/transactions/transactions_table.h"
#include "engine/core/cap_gain.h"
#include "engine/holdings/holding_gate.h"
#include "engine/holdings/holding_splits.h"
#include "engine/posting/post_driver.h"
#include "engine/core/posting_hooks.h"
#include "engine/rows/security_positions.h"
#include "engine/holdings/sold_record_guard.h"
#include "engine/holdings/unit_check.h"
#include "data/accounts/holding_writes.h"
#include "engine/holdings/valuation_carry.h"
#include "options/trn_options.h"
#include "platform/db/db_error.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_clock.h"
#include "shell/alerts.h"
#include "shell/forms.h"
#include "shell/globals.h"
#include "shell/numbers.h"


#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>

namespace mv {

namespace {

QString Crlf() {
    return QStringLiteral("\r\n");
}

qint32 At(const std::vector<qint32>& v, qint32 i) {
    return i >= 0 && size_t(i) < v.size() ? v[size_t(i)] : 0;
}
qint16 At(const std::vector<qint16>& v, qint32 i) {
    return i >= 0 && size_t(i) < v.size() ? v[size_t(i)] : 0;
}

QString g_phase;

// One unit of work: everything the body writes commits together or not at all. A body that
// answers anything but Done rolls the unit back. An error raised inside it is shown with the
// phase it stopped in; the unit is rolled back whatever the answer, and Retry runs it again
// from the start (Abort and Ignore leave it undone: a half change cannot be skipped over).
// A unit that met another user's lock (a deadlock undoes it whole on a server, a lock wait
// gives up) is rolled back and run again from its start, reading everything afresh, a few
// times before the user is told.
ChartEditResult InOneTransaction(const QString& what, const std::function<ChartEditResult()>& body) {
    for (int busyTries = 0;;) {
        g_phase = QStringLiteral("0");
        int number = 0;
        QString text;
        bool busy = false;
        try {
            // Lock rows first, then every read of the body sees and holds the rows as committed.
            BeginChartUnit();
            g_phase = QStringLiteral("1");
            const ChartEditResult result = body();
            // A unit the server gave up (its statements then fail quietly, and the body answers
            // what it made of that) is run again like one whose error came out.
            const bool lost = SQLConn().UnitLost();
            if (result == ChartEditResult::Done && !lost) {
                g_phase = QStringLiteral("99");
                CommitChartUnit();
                return result;
            }
            RollbackChartUnit();
            if (!lost) return result;
            busy = true;
        } catch (const db::DbError& e) {
            number = e.Number();
            text = e.Description();
            busy = e.IsBusy() || SQLConn().UnitLost();
        } catch (const std::exception& e) {
            text = QString::fromStdString(e.what());
        }
        RollbackChartUnit();
        if (busy && busyTries < 3) {
            ++busyTries;
            vb::DoEvents();
            vb::Pause(busyTries);
            continue;
        }
        busyTries = 0;
        if (ChartErrorBox(number, text, QStringLiteral("while ") + what + QStringLiteral(" in phase:") +
                                            QLatin1Char(' ') + g_phase) != vb::vbRetry)
            return ChartEditResult::Failed;
    }
}

QString ExistsText(const QString& name) {
    return QStringLiteral("Account:") + Crlf() + QStringLiteral("     ") + name + Crlf() +
           QStringLiteral("already exists.");
}

// A change written over the values read: another writer's change meanwhile is a chart that
// moved under the window (refreshed and told); nothing to write is done.
ChartEditResult FromWrite(const RowWrite& write) {
    switch (write.result) {
    case RowWrite::Written:
    case RowWrite::Nothing:
        return ChartEditResult::Done;
    case RowWrite::ChangedMeanwhile:
        return ChartEditResult::Moved;
    case RowWrite::Failed:
        break;
    }
    return ChartEditResult::Failed;
}

QString MovedText(const QString& name, const QString& what) {
    return QStringLiteral("Account:") + Crlf() + QStringLiteral("     ") + name + Crlf() +
           QStringLiteral("is no longer at this location in the Chart of Accounts") + Crlf() + Crlf() +
           QStringLiteral("Chart of account is being refreshed.") + Crlf() + what;
}

} // namespace

ChartEditResult ChartInOneTransaction(const QString& what, const std::function<ChartEditResult()>& body) {
    return InOneTransaction(what, body);
}

void ChartPhase(const QString& phase) {
    g_phase = phase;
}

QString FormsLoadedText() {
    return Crlf() + QStringLiteral("Forms loaded:") + QLatin1Char(' ') + QString::number(LoadedForms().size());
}

int ChartErrorBox(int number, const QString& text, const QString& where) {
    const QString n = number < 0 ? QString::number(number) : QLatin1Char(' ') + QString::number(number);
    return vb::MsgBox(QStringLiteral("Error:") + n + QLatin1Char(' ') + text + Crlf() + where + FormsLoadedText(),
                      vb::vbAbortRetryIgnore);
}

bool ChartIsCurrent(const COAIdxArrays& chart) {
    if (GRPIDXCountChanged(ChartCount(chart))) return false;
    const qint32 loaded = ActIdxList.empty() ? 0 : ActIdxList[0];
    return ACTIDXSQLCount() == loaded;
}

quint64 StoredChartDigest() {
    return GRPIDXSQLDigest();
}

bool ChartIsFresh(const COAIdxArrays& chart, quint64 loadedDigest) {
    return ChartIsCurrent(chart) && StoredChartDigest() == loadedDigest;
}

bool ChartRowStillAt(const COAIdxArrays& chart, qint32 p) {
    if (p < 1 || p > ChartCount(chart)) return false;
    COAIdxEntry e;
    GRPIDXSQLRead(p, e);
    return e.Group_No == At(chart.Group_No, p) && e.Group_Type == At(chart.Group_Type, p) &&
           e.Account_Code == At(chart.Account_Code, p);
}

bool ChartRowsStillAt(const COAIdxArrays& chart, qint32 from, qint32 to) {
    if (from < 1 || to > ChartCount(chart) || from > to) return false;
    std::vector<COAIdxEntry> rows;
    if (!GRPIDXSQLReadRange(from, to, rows)) return false;
    for (qint32 i = from; i <= to; ++i) {
        const COAIdxEntry& e = rows[size_t(i - from)];
        if (e.Group_No != At(chart.Group_No, i) || e.Group_Type != At(chart.Group_Type, i) ||
            e.Account_Code != At(chart.Account_Code, i))
            return false;
    }
    return true;
}

qint32 CategoryAtOrAbove(const COAIdxArrays& chart, qint32 p) {
    for (qint32 i = std::min(p, ChartCount(chart)); i >= 1; --i)
        if (At(chart.Group_Type, i) == 3) return i;
    return 0;
}

bool MayMoveBetweenCodes(qint32 from, qint32 to) {
    const qint16 a = MajorClassofCode(from), b = MajorClassofCode(to);
    if (a == b) return true;
    // Equity and liabilities are both credit balance-sheet classes.
    return IsLiabEquityCode(from) && IsLiabEquityCode(to);
}

ChartEditResult ChartAddAccount(const COAIdxArrays& chart, const ChartData& /*data*/, qint32 after,
                                const QString& name, qint32& accountNo) {
    accountNo = 0;
    const QString trimmed = name.trimmed();
    const qint32 category = CategoryAtOrAbove(chart, after);
    if (category < 1) {
        AlertInfo(QStringLiteral("Did not find account in Group index."));
        return ChartEditResult::Refused;
    }
    bool taken = false;
    const ChartEditResult result = InOneTransaction(QStringLiteral("Adding account"), [&] {
        if (!ChartIsCurrent(chart) || !ChartRowStillAt(chart, after) || !ChartRowStillAt(chart, category))
            return ChartEditResult::Moved;
        // The category's code, tax code and section as stored now (another user's tax code or
        // section given to it since this window read the chart).
        COAIdxEntry heading;
        GRPIDXSQLRead(category, heading);
        // The new account's format is its category's as stored now, not as any copy read it.
        const qint16 format = GRPSQLReadFormatType(heading.Group_No);
        if ((taken = ACTSQLNameHeldByAnother(0, trimmed))) return ChartEditResult::Refused;
        // The place by name in the index as stored now: another user may have renamed,
        // added or deleted accounts since this window read its list.
        const NamedActIdx index = ACTIDXSQLReadNamed();
        qint32 heldBy = 0;
        const qint32 place = ACTIDXPlaceOfName(index, trimmed, 0, heldBy);
        if ((taken = heldBy != 0)) return ChartEditResult::Refused;
        ChartPhase(QStringLiteral("2 Accounts"));
        CurAct = AccountRec{};
        CurAct.Account_Name = trimmed.leftJustified(255, QLatin1Char(' '), true);
        CurAct.Account_Code = heading.Account_Code;
        CurAct.Format_Type = format;
        CurAct.Account_Desc = QString(19, QLatin1Char(' '));
        CurAct.BalanceKind = 4;
        CurAct.MonthFrom = 0;
        CurAct.MonthTo = 12;
        qint32 number = 0;
        FirstFreeActNo(number);
        if (!ACTFileAddNew(number) || number <= 0) return ChartEditResult::Failed;
        CurAct.Account_No = number;
        ChartPhase(QStringLiteral("3 AccountIdx"));
        if (!IndexChanged(ACTIDXAdd(place, number))) return ChartEditResult::Failed;
        ChartPhase(QStringLiteral("4 COAIdx"));
        if (!IndexChanged(GRPIDXAdd(after + 1, heading.Account_Code, 4, heading.Tax_Code, heading.Pass, number)))
            return ChartEditResult::Failed;
        ChartPhase(QStringLiteral("5 Active From"));
        // The row this unit has just added, as it holds it now.
        if (!ACTSetStartYear(number, QString::number(CurYear), ACTSQLReadImage(number, {5})))
            return ChartEditResult::Failed;
        accountNo = number;
        return ChartEditResult::Done;
    });
    if (taken) AlertInfo(ExistsText(trimmed));
    return result;
}

ChartEditResult ChartRenameAccount(const COAIdxArrays& chart, const ChartData& data, qint32 p,
                                   const QString& name, QString* storedName) {
    const qint32 account = At(chart.Group_No, p);
    const QString trimmed = name.trimmed();
    if (At(chart.Group_Type, p) < 4) return ChartEditResult::Refused;
    const QString shown = data.Account(account).name.trimmed();
    if (trimmed == shown) return ChartEditResult::Refused;
    bool taken = false;
    const ChartEditResult result = InOneTransaction(QStringLiteral("Renaming account"), [&] {
        if (!ChartIsCurrent(chart) || !ChartRowStillAt(chart, p)) return ChartEditResult::Moved;
        // The name is written as a change: the one stored must still be the one shown, and the
        // write rests on it as read here.
        const RowImage read = ACTSQLReadImage(account, {3});
        if (!read.found) return ChartEditResult::Moved;
        const QString stored = read.Value(ACTFieldName(3)).toString().trimmed();
        if (stored != shown) {
            if (storedName) *storedName = stored;
            return ChartEditResult::Changed;
        }
        if ((taken = ACTSQLNameHeldByAnother(account, trimmed))) return ChartEditResult::Refused;
        // The account's place and its new place by name, both in the index as stored now.
        const NamedActIdx index = ACTIDXSQLReadNamed();
        const qint32 o = index.PositionOf(account);
        if (o < 1) return ChartEditResult::Moved;
        qint32 heldBy = 0;
        const qint32 t = ACTIDXPlaceOfName(index, trimmed, account, heldBy);
        if ((taken = heldBy != 0)) return ChartEditResult::Refused;
        ChartPhase(QStringLiteral("2 AccountIdx"));
        if (t != o) {
            // The index move is checked first: a rename whose move fails writes nothing.
            bool moved = false;
            const IndexResult r = ACTIDXMove(o, t, account, moved);
            if (moved) return ChartEditResult::Moved;
            if (!IndexChanged(r)) return ChartEditResult::Failed;
        }
        ChartPhase(QStringLiteral("3 Accounts"));
        return FromWrite(ACTSQLWriteChanges(read, {{3, trimmed}}));
    });
    if (taken) AlertInfo(ExistsText(trimmed));
    return result;
}

ChartEditResult ChartMoveAccount(const COAIdxArrays& chart, const ChartData& /*data*/, qint32 p, qint32 q) {
    const qint32 count = ChartCount(chart);
    if (p < 1 || p > count || q < 1 || q > count || p == q) return ChartEditResult::Refused;
    if (At(chart.Group_Type, p) < 4) return ChartEditResult::Refused;
    // Where the row lands: the category above its new place decides its code.
    COAIdxArrays after = chart;
    const qint32 account = At(chart.Group_No, p);
    {
        // The row order after the move, to find the category above the new place.
        auto moveVec = [&](auto& v) {
            auto value = v[size_t(p)];
            v.erase(v.begin() + p);
            v.insert(v.begin() + q, value);
        };
        moveVec(after.Account_Code);
        moveVec(after.Group_Type);
        moveVec(after.Tax_Code);
        moveVec(after.Pass);
        moveVec(after.Group_No);
    }
    const qint32 category = CategoryAtOrAbove(after, q);
    if (category < 1) return ChartEditResult::Refused;
    const qint32 oldCode = At(chart.Account_Code, p);
    const qint32 newCode = At(after.Account_Code, category);
    if (!MayMoveBetweenCodes(oldCode, newCode)) {
        AlertInfo(QStringLiteral("Cannot move accounts across classes."));
        return ChartEditResult::Refused;
    }
    const bool codeChanges = newCode != oldCode;
    // The chart position, before the move, of the category the account lands under.
    const qint32 categoryAt = category == q                       ? p
                              : p < q && category >= p && category < q ? category + 1
                              : p > q && category > q && category <= p ? category - 1
                                                                       : category;
    return InOneTransaction(QStringLiteral("Moving account"), [&] {
        if (!ChartIsCurrent(chart) || !ChartRowStillAt(chart, p) || !ChartRowStillAt(chart, q) ||
            !ChartRowStillAt(chart, categoryAt))
            return ChartEditResult::Moved;
        // The entry is rebuilt from the rows as stored now: the account keeps the tax code and
        // section stored with it, or takes its new category's as stored, never the ones this
        // window read (another user may have set them since).
        COAIdxEntry entry, heading;
        GRPIDXSQLRead(p, entry);
        GRPIDXSQLRead(categoryAt, heading);
        // The format the account takes, and a bond price's scale, are the category's as stored
        // now: another copy may have given it another format since this window loaded it.
        const qint16 categoryFormat = GRPSQLReadFormatType(heading.Group_No);
        if (codeChanges) {
            entry.Account_Code = heading.Account_Code;
            entry.Tax_Code = heading.Tax_Code;
            entry.Pass = heading.Pass;
        }
        ChartPhase(QStringLiteral("2 COAIdx"));
        bool moved = false;
        const IndexResult r = GRPIDXMove(p, q, entry.Account_Code, entry.Group_Type, entry.Tax_Code, entry.Pass,
                                         account, moved);
        if (moved) return ChartEditResult::Moved;
        if (!IndexChanged(r)) return ChartEditResult::Failed;
        if (!codeChanges) return ChartEditResult::Done;
        ChartPhase(QStringLiteral("3 Accounts"));
        // Only what the new category changes: the code (and class), and unless sold the format
        // type, with a bond's price scaled to the new format; each over its value as stored.
        const bool detail = ACTHasDetail(account, oldCode);
        const RowImage read = ACTSQLReadImage(account, detail ? QList<int>{7, 4, 10, 18} : QList<int>{7, 4});
        if (!read.found) return ChartEditResult::Failed;
        QList<QPair<int, QVariant>> wanted = {{7, entry.Account_Code}, {4, int(ClassofCode(entry.Account_Code))}};
        if (detail) {
            const qint16 format = qint16(read.Value(ACTFieldName(10)).toInt());
            const double price = read.Value(ACTFieldName(18)).toDouble();
            if (IsBondFt(format) && !IsBondFt(categoryFormat)) wanted.append({18, price * 10});
            if (!IsBondFt(format) && IsBondFt(categoryFormat)) wanted.append({18, price / 10});
            if (!IsSoldFt(format)) wanted.append({10, int(categoryFormat)});
        }
        return FromWrite(ACTSQLWriteChanges(read, wanted));
    });
}

ChartEditResult ChartSortAccountRows(const COAIdxArrays& chart, std::vector<qint32> positions) {
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    const qint32 n = qint32(positions.size());
    if (n < 2) return ChartEditResult::Refused;
    for (qint32 at : positions)
        if (at < 1 || at > ChartCount(chart) || At(chart.Group_Type, at) < 4) return ChartEditResult::Refused;
    bool inOrder = false;
    const ChartEditResult result = InOneTransaction(QStringLiteral("Sorting accounts"), [&] {
        if (!ChartIsCurrent(chart)) return ChartEditResult::Moved;
        for (qint32 at : positions)
            if (!ChartRowStillAt(chart, at)) return ChartEditResult::Moved;
        // Each row takes the entry of the row it came from as stored now, whole: an account keeps
        // the tax code and section another user gave it, wherever it lands. The order is that of
        // the names as stored now (another copy may have renamed an account since this window
        // showed it). Every row is read before any is written, and each written as a change
        // from what it held.
        std::map<qint32, COAIdxEntry> stored;
        std::vector<std::pair<QString, qint32>> named;
        for (qint32 at : positions) {
            GRPIDXSQLRead(at, stored[at]);
            const RowImage row = ACTSQLReadImage(stored[at].Group_No, {3});
            if (!row.found) return ChartEditResult::Moved;
            named.emplace_back(row.Value(ACTFieldName(3)).toString().trimmed(), at);
        }
        std::stable_sort(named.begin(), named.end(), [](const auto& a, const auto& b) {
            return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
        });
        ChartPhase(QStringLiteral("2 COAIdx"));
        inOrder = true;
        for (qint32 i = 0; i < n; ++i) {
            const qint32 from = named[size_t(i)].second, to = positions[size_t(i)];
            if (from == to) continue;
            inOrder = false;
            const ChartEditResult r = FromWrite(GRPIDXSQLUpdateChanged(to, stored[to], stored[from]));
            if (r != ChartEditResult::Done) return r;
        }
        return ChartEditResult::Done;
    });
    return result == ChartEditResult::Done && inOrder ? ChartEditResult::Refused : result;
}

QString DeletedActName(const QString& name, qint32 accountNo) {
    QString field = (QStringLiteral("~Del~") + name.left(250)).leftJustified(255, QLatin1Char(' '), true);
    const QString number = QStringLiteral("(") + QString::number(accountNo) + QStringLiteral(")");
    qsizetype end = field.size();
    while (end > 0 && field[end - 1] == QLatin1Char(' '))
        --end;
    if (end + number.size() > field.size()) end = field.size() - number.size();
    field.replace(end, number.size(), number);
    return field.trimmed();
}

namespace {

// Why the account cannot be deleted, as stored now ("" when nothing holds it): balances this
// year, transactions in any year, balances in another year.
QString DeleteRefusal(qint32 account, const QString& name) {
    // The reassignment is the accounting suite's: this program's windows have no Accounts menu.
    const QString h = Crlf() +
                      QStringLiteral("In the Quenmark accounting suite, select Change or Delete Account Name from its "
                                     "Accounts menu") +
                      Crlf() +
                      QStringLiteral("to reassign transactions to another account and delete this account:") +
                      Crlf() + QStringLiteral("     ");
    // The year's balances as committed, held by the unit that deletes (in dollars: only their
    // being zero and alike counts here).
    QStringList columns;
    for (int m = 0; m <= 12; ++m)
        columns << BALColumnName(5, m);
    const RowImage row = BALSQLReadImage(account, CurYear, columns, ReadLock::Share);
    std::array<double, 13> balance{};
    for (int m = 0; m <= 12; ++m)
        balance[size_t(m)] = row.Value(columns[m]).toDouble();
    qint32 uses = 0;
    ACTUseCount(account, uses);
    const auto nonZero = [](double b) { return std::abs(b) > 0.0001; };
    if (std::any_of(balance.begin(), balance.end(), nonZero)) {
        // A starting balance alone (no transaction: every month's balance is the starting one)
        // is cleared here in the chart; there is no transaction to reassign.
        const auto sameAsStart = [&](double b) { return std::abs(b - balance[0]) <= 0.0001; };
        if (uses == 0 && std::all_of(balance.begin() + 1, balance.end(), sameAsStart))
            return QStringLiteral("The account's only balance is its starting balance.") + Crlf() + Crlf() +
                   QStringLiteral("Set its starting balance to zero, then delete the account:") + Crlf() +
                   QStringLiteral("     ") + name;
        return QStringLiteral("Balances are not zero.") + Crlf() + Crlf() + h + name;
    }
    if (uses > 0)
        return QString::number(uses) + QStringLiteral(" Transactions exist in one or more years.") + Crlf() + h + name;
    if (!BALSQLAllZero(account)) return QStringLiteral("Balances for all years are not zero.") + Crlf() + h + name;
    return {};
}

} // namespace

bool CheckDeleteAccount(const COAIdxArrays& chart, const ChartData& data, qint32 p) {
    if (At(chart.Group_Type, p) < 4) {
        AlertInfo(QStringLiteral("Cannot delete Groups or Categories"));
        return false;
    }
    const qint32 account = At(chart.Group_No, p);
    const QString name = data.Account(account).name.trimmed();
    if (const QString refusal = DeleteRefusal(account, name); !refusal.isEmpty()) {
        AlertInfo(refusal);
        return false;
    }
    const QString moved = MovedText(name, QStringLiteral("Reselect account to delete."));
    if (!ChartRowStillAt(chart, p)) {
        AlertInfo(moved);
        return false;
    }
    if (AlertYesNoCancelDef2(QStringLiteral("Delete account:") + Crlf() + QStringLiteral("     ") + name +
                             QStringLiteral("?")) != 6)
        return false;
    if (!ChartRowStillAt(chart, p)) {
        AlertInfo(moved);
        return false;
    }
    return true;
}

ChartEditResult ChartDeleteAccount(const COAIdxArrays& chart, const ChartData& data, qint32 p, QString* storedName) {
    QString changedName;
    const qint32 account = At(chart.Group_No, p);
    if (At(chart.Group_Type, p) < 4) return ChartEditResult::Refused;
    QString refusal;
    const ChartEditResult result = InOneTransaction(QStringLiteral("Deleting account"), [&] {
        changedName.clear();
        if (!ChartRowStillAt(chart, p)) return ChartEditResult::Moved;
        // The rules once more, inside the unit that deletes and after the question: another
        // user may have booked lines or balances on the account meanwhile.
        const QString shown = data.Account(account).name.trimmed();
        refusal = DeleteRefusal(account, shown);
        if (!refusal.isEmpty()) return ChartEditResult::Refused;
        // The account is retired under its name as stored now; a name another user gave it
        // since the question named it is told, and nothing is deleted.
        const RowImage read = ACTSQLReadImage(account, {3, 4, 8, 17, 11, 12, 23, 10, 15});
        if (!read.found) return ChartEditResult::Failed;
        const QString storedName = read.Value(ACTFieldName(3)).toString().trimmed();
        if (!shown.isEmpty() && storedName != shown) {
            changedName = storedName;
            return ChartEditResult::Changed;
        }
        ChartPhase(QStringLiteral("2 Accounts"));
        CurAct = AccountRec{};
        CurAct.Account_No = account;
        CurAct.BalanceKind = 4;
        CurAct.MonthFrom = 0;
        CurAct.MonthTo = 12;
        ACTFileRead();
        if (CurAct.Account_Code == 0) return ChartEditResult::Failed;
        std::array<double, 13> kept = CurAct.Budget;
        const bool balanceSheet = IsBalSheetCode(CurAct.Account_Code);
        // The name takes the retired form; an account with detail loses its dates, last check
        // number, format type and description. Only the columns that change, each over its
        // value as read.
        // The class and currency mark the suite keeps on every row it writes.
        QList<QPair<int, QVariant>> wanted = {{3, DeletedActName(storedName, account)},
                                              {4, int(ClassofCode(CurAct.Account_Code))},
                                              {8, QStringLiteral("$")}};
        const QVariant noDate = SQLPackedDateText(0);
        if (ACTHasDetail(account, CurAct.Account_Code))
            wanted << qMakePair(17, noDate) << qMakePair(11, noDate) << qMakePair(12, noDate)
                   << qMakePair(23, QVariant(0)) << qMakePair(10, QVariant(0))
                   << qMakePair(15, QVariant(QString(19, QLatin1Char(' '))));
        if (const ChartEditResult r = FromWrite(ACTSQLWriteChanges(read, wanted)); r != ChartEditResult::Done)
            return r;
        ChartPhase(QStringLiteral("3 COAIdx"));
        if (!IndexChanged(GRPIDXDelete(account))) return ChartEditResult::Failed;
        ChartPhase(QStringLiteral("4 AccountIdx"));
        if (!IndexChanged(ACTIDXDelete(account))) return ChartEditResult::Failed;
        ChartPhase(QStringLiteral("5 Budget"));
        // The account's year row loses its payment and, on the balance sheet, its budget, which
        // is carried to the budget total (account -1); each over the row as read here.
        bool found = false;
        std::array<double, 13> budget{};
        if (const ChartEditResult r = FromWrite(BALSQLClearPaymentAndBudget(account, CurYear, balanceSheet, budget, found));
            r != ChartEditResult::Done)
            return r;
        if (balanceSheet) kept = found ? budget : std::array<double, 13>{};
        if (const ChartEditResult r = FromWrite(BALSQLAddToBudget(-1, CurYear, kept)); r != ChartEditResult::Done)
            return r;
        // Settings that name the account (transfer clearing, capital gains) must not outlive it.
        ChartPhase(QStringLiteral("6 Settings"));
        ClearDeletedActSettings(account);
        return ChartEditResult::Done;
    });
    // The box comes once the unit has let go of its locks.
    if (result == ChartEditResult::Refused && !refusal.isEmpty()) AlertInfo(refusal);
    if (result == ChartEditResult::Changed && storedName) *storedName = changedName;
    return result;
}

namespace {

bool SameAmount(double a, double b) {
    return std::abs(a - b) <= 1e-7 * std::max(1.0, std::abs(a));
}

} // namespace

bool SameAccountValue(int col, const AccountInfo& a, const AccountInfo& b) {
    switch (col) {
    case 5:
        return a.formatType == b.formatType;
    case 13:
        return a.activeFrom.trimmed() == b.activeFrom.trimmed();
    case 14:
        return a.activeTo.trimmed() == b.activeTo.trimmed();
    case 15:
        return SameAmount(a.price, b.price);
    case 16:
        return a.evalDate == b.evalDate;
    case 17:
        return a.lastCheckNo == b.lastCheckNo;
    case 18:
        return std::round(a.payment) == std::round(b.payment);
    case 19:
        return a.dateAcquired == b.dateAcquired;
    case 20:
        return std::round(a.costBasis) == std::round(b.costBasis);
    case 21:
        return std::round(a.taxBasis) == std::round(b.taxBasis);
    case 22:
        return SameAmount(a.qty, b.qty);
    case 23:
        return a.dateSold == b.dateSold;
    case 24:
        return std::round(a.proceeds) == std::round(b.proceeds);
    case 25:
        // Trailing blanks are how the table pads the column, not a value.
        return a.description.trimmed() == b.description.trimmed();
    default:
        return true;
    }
}

void CopyAccountValue(int col, const AccountInfo& from, AccountInfo& to) {
    switch (col) {
    case 5: to.formatType = from.formatType; break;
    case 13: to.activeFrom = from.activeFrom; break;
    case 14: to.activeTo = from.activeTo; break;
    case 15: to.price = from.price; break;
    case 16: to.evalDate = from.evalDate; break;
    case 17: to.lastCheckNo = from.lastCheckNo; break;
    case 18: to.payment = from.payment; break;
    case 19: to.dateAcquired = from.dateAcquired; break;
    case 20: to.costBasis = from.costBasis; break;
    case 21: to.taxBasis = from.taxBasis; break;
    case 22: to.qty = from.qty; break;
    case 23: to.dateSold = from.dateSold; break;
    case 24: to.proceeds = from.proceeds; break;
    case 25: to.description = from.description; break;
    default: break;
    }
}

ChartEditResult ChartWriteAccountValue(const COAIdxArrays& chart, qint32 p, int col, const AccountInfo& shown,
                                       const AccountInfo& typed, AccountInfo& stored, HoldingWrites* written) {
    if (At(chart.Group_Type, p) < 4 || SameAccountValue(col, typed, shown)) return ChartEditResult::Refused;
    const qint32 a = At(chart.Group_No, p);
    const qint32 code = At(chart.Account_Code, p);
    const double s = ACTBalanceSign(code);
    QString refusal; // told once the unit is undone
    const ChartEditResult result = InOneTransaction(QStringLiteral("Changing data for Account Properties"), [&] {
        refusal.clear();
        BeginUnitWrites();
        if (!ChartRowStillAt(chart, p)) return ChartEditResult::Moved;
        // The account's columns these edits write, held for the unit: each write rests on them.
        const RowImage held = ACTSQLReadImage(a, {5, 6, 10, 11, 12, 15, 22, 23});
        bool live = false;
        stored = ReadStoredAccountInfo(a, live);
        if (!live) return ChartEditResult::Moved;
        // The record of a sale that sold the account whole takes no typed holding, whatever the
        // window loaded: the account as stored now says whether it is one (another user's sale
        // since the window read it changes no column it shows). A value typed without a day
        // counts from its month's start.
        if (col == 20 || col == 21 || col == 22) {
            refusal = SoldRecordRefusal(a, CurYear, CurMonthNo, QDate(),
                                        col == 22   ? QStringLiteral("shares")
                                        : col == 20 ? QStringLiteral("cost")
                                                    : QStringLiteral("tax basis"));
            if (!refusal.isEmpty()) return ChartEditResult::Refused;
        }
        // Written as a change: the value must still be the one the window showed.
        if (!SameAccountValue(col, stored, shown)) return ChartEditResult::Changed;
        ChartPhase(QStringLiteral("2 Accounts"));
        // A value carried into later months and years is written in many places: what they held
        // is read first, so that an undo can take back exactly what this edit wrote.
        const bool carried = col == 15 || col == 16 || (col >= 20 && col <= 22);
        HoldingRows found;
        std::optional<HoldingWrites::Change> typedChange;
        if (written) *written = {};
        if (written && carried) found = ReadHoldingRows(a, CurYear);
        // A year without a row yet: the valuation it held, which the row the edit makes starts from.
        std::optional<HoldingPosition> opening;
        if (written && (col == 15 || col == 16) && !found.years.count(CurYear))
            opening = BALSQLReadHolding(a, CurYear, ReadLock::Update).At(CurYear, 0);
        bool ok = true;
        switch (col) {
        case 5:
            ok = ACTSQLUpdateFormatType(a, typed.formatType, held);
            break;
        case 13:
            ok = ACTSetStartYear(a, typed.activeFrom.trimmed(), held);
            break;
        case 14:
            ok = ACTSetDeleteYear(a, typed.activeTo.trimmed(), held);
            break;
        case 15:
            // The later months move from the value stored, read in this unit.
            // A month carried into past a split takes the price in the split's new shares.
            ok = BALSQLUpdateAmount(a, CurYear, 10, s * typed.price, s * (typed.price - stored.price), CurMonthNo) &&
                 CarryTypedValuation(a, CurYear, CurMonthNo, s * typed.price, std::nullopt) &&
                 ScaleCarriedPriceBySplits(a, CurYear, CurMonthNo, s * typed.price);
            break;
        case 16:
            // An emptied date goes where the date it takes away had gone.
            ok = BALSQLUpdateDate(a, CurYear, 11, typed.evalDate, CurMonthNo) &&
                 CarryTypedValuation(a, CurYear, CurMonthNo, std::nullopt, PackedDateToDate(typed.evalDate),
                                     PackedDateToDate(stored.evalDate));
            break;
        case 17:
            ok = ACTSQLUpdateLong(a, 23, code, typed.lastCheckNo, held);
            break;
        case 18: {
            // Over the payment the window showed; a year without a Balances row gets its row.
            const RowWrite w = BALSQLWritePayment(a, CurYear, s * shown.payment, s * typed.payment);
            if (w.result == RowWrite::ChangedMeanwhile) return ChartEditResult::Changed;
            ok = w.Stored();
            break;
        }
        case 19:
        case 23:
            ok = ACTSQLUpdateDate(a, col == 19 ? 11 : 12, code,
                                  col == 19 ? typed.dateAcquired : typed.dateSold, held);
            break;
        case 20:
        case 21:
        case 22: {
            // A typed quantity or basis is a change of the holding from this month on: the later
            // months and years and the Accounts row take it too, as a trade's would.
            PositionChange change;
            if (col == 20) change.cost = s * (typed.costBasis - stored.costBasis);
            if (col == 21) change.tax = s * (typed.taxBasis - stored.taxBasis);
            if (col == 22) change.qty = s * (typed.qty - stored.qty);
            // Shares typed before a split the books hold would miss its share of them.
            if (col == 22) refusal = SplitAfterTypedRefusal(a, CurYear, CurMonthNo);
            if (!refusal.isEmpty()) return ChartEditResult::Refused;
            HoldingPosition latest;
            ok = ApplyPositionChange(a, CurYear, CurMonthNo, change, latest, true);
            // A quantity a later sale sold already is not taken away again.
            refusal = ok ? QString() : PositionRefusal();
            if (!refusal.isEmpty()) return ChartEditResult::Refused;
            typedChange = HoldingWrites::Change{CurYear, CurMonthNo, change.cost, change.tax, change.qty};
            break;
        }
        case 24:
            ok = ACTSQLUpdateAmount(a, 22, code, s * typed.proceeds, held);
            break;
        case 25:
            ok = ACTSQLUpdateText(a, 15, code, typed.description, held);
            break;
        default:
            return ChartEditResult::Refused;
        }
        if (!ok) return ChartEditResult::Failed;
        if (PostingHooks().faultPoint) PostingHooks().faultPoint("chart");
        // The unit's last check of what it wrote, before it commits.
        if (const UnitCheckFault fault = CheckUnitWrites({}); fault.Any()) {
            refusal = fault.Text();
            refusal[0] = refusal[0].toUpper();
            return ChartEditResult::Refused;
        }
        if (written && carried) {
            *written = WritesBetween(found, ReadHoldingRows(a, CurYear));
            written->typedYear = CurYear;
            written->typedMonth = CurMonthNo;
            if (typedChange) written->changes.push_back(*typedChange);
            for (HoldingWrites::Row& r : written->rows)
                if (r.made && r.year == CurYear && opening) {
                    r.openingRead = true;
                    r.openingPrice = opening->price;
                    r.openingDate = opening->evalDate;
                }
            // The splits a valuation's undo may not cross unless they were booked before it.
            if (col == 15 || col == 16) NoteSplitsSeen(*written, CurYear);
        }
        stored = ReadStoredAccountInfo(a, live);
        return ChartEditResult::Done;
    });
    if (result == ChartEditResult::Refused && !refusal.isEmpty()) TellHoldingEditRefused(refusal);
    if (result != ChartEditResult::Done && written) *written = {};
    return result;
}

ChartEditResult ChartTakeBackAccountValue(const COAIdxArrays& chart, qint32 p, const HoldingWrites& writes,
                                          AccountInfo& stored, std::vector<TakeBackDifference>* differs) {
    if (At(chart.Group_Type, p) < 4 || writes.Empty()) return ChartEditResult::Refused;
    const qint32 a = At(chart.Group_No, p);
    if (writes.account != a) return ChartEditResult::Moved;
    QString refusal; // told once the unit is undone
    const ChartEditResult result = InOneTransaction(QStringLiteral("Changing data for Account Properties"), [&] {
        refusal.clear();
        BeginUnitWrites();
        if (!ChartRowStillAt(chart, p)) return ChartEditResult::Moved;
        bool live = false;
        stored = ReadStoredAccountInfo(a, live);
        if (!live) return ChartEditResult::Moved;
        // The undo is an edit: what it takes back is a change of the holding at the month it was
        // typed for, judged as a typed value is, against the books as they stand now (the record
        // of a sale made since, the trades booked since), the latest edit first.
        for (auto it = writes.changes.rbegin(); it != writes.changes.rend(); ++it) {
            refusal = SoldRecordRefusal(a, it->year, it->month, QDate(),
                                        it->qty != 0    ? QStringLiteral("shares")
                                        : it->cost != 0 ? QStringLiteral("cost")
                                                        : QStringLiteral("tax basis"));
            if (refusal.isEmpty() && it->qty != 0) refusal = SplitAfterTypedRefusal(a, it->year, it->month);
            if (refusal.isEmpty() && it->qty != 0)
                refusal = HoldingDayRefusal(a, it->year, it->month, DayChange{QDate(), -it->qty});
            if (!refusal.isEmpty()) return ChartEditResult::Refused;
        }
        ChartPhase(QStringLiteral("2 Undo"));
        // A unit run again (a deadlock) compares afresh.
        if (differs) differs->clear();
        // The holding as the undo finds it: what its last check compares the rows with.
        int fromYear = CurYear;
        for (const HoldingWrites::Change& c : writes.changes)
            fromYear = std::min(fromYear, c.year);
        if (!writes.changes.empty()) NoteUnitHoldingBefore(BALSQLReadHolding(a, fromYear, ReadLock::Update), fromYear);
        // A valuation taken back past a split booked since is found, and put back, as the split
        // scales it: never a price of the old shares on the new ones.
        const TakeBack back = TakeBackWrites(ScaledBySplitsSince(a, writes), differs);
        if (back == TakeBack::ChangedMeanwhile) return ChartEditResult::Changed;
        if (back == TakeBack::Failed) return ChartEditResult::Failed;
        for (const HoldingWrites::Change& c : writes.changes) {
            UnitHoldingChange noted{a, c.year, c.month, QDate(), -c.qty, false, false};
            noted.rows = true;
            noted.cost = -c.cost;
            noted.tax = -c.tax;
            noted.qty = -c.qty;
            NoteUnitHoldingChange(noted);
        }
        if (PostingHooks().faultPoint) PostingHooks().faultPoint("chart undo");
        // The unit's last check of what it wrote, before it commits.
        if (const UnitCheckFault fault = CheckUnitWrites({}); fault.Any()) {
            refusal = fault.Text();
            refusal[0] = refusal[0].toUpper();
            return ChartEditResult::Refused;
        }
        stored = ReadStoredAccountInfo(a, live);
        return ChartEditResult::Done;
    });
    if (result == ChartEditResult::Refused && !refusal.isEmpty()) TellHoldingEditRefused(refusal);
    return result;
}

void TellHoldingEditRefused(const QString& why) {
    AlertExclaim(why.endsWith(QLatin1Char('.')) ? why : why + QLatin1Char('.'));
}

ChartEditResult ChartWriteRowCode(const COAIdxArrays& chart, qint32 p, int col, qint16 shown, qint16 value,
                                  qint16& stored) {
    if (value == shown || (col != 6 && col != 8)) return ChartEditResult::Refused;
    return InOneTransaction(QStringLiteral("Changing data for Account Properties"), [&] {
        if (!ChartRowStillAt(chart, p)) return ChartEditResult::Moved;
        COAIdxEntry e;
        GRPIDXSQLRead(p, e);
        stored = col == 6 ? e.Tax_Code : e.Pass;
        if (stored != shown) return ChartEditResult::Changed;
        COAIdxEntry wanted = e;
        (col == 6 ? wanted.Tax_Code : wanted.Pass) = value;
        if (const ChartEditResult r = FromWrite(GRPIDXSQLUpdateChanged(p, e, wanted)); r != ChartEditResult::Done)
            return r;
        stored = value;
        return ChartEditResult::Done;
    });
}

ChartEditResult ChartChangeStartingBalance(const COAIdxArrays& chart, qint32 p, double oldValue,
                                           double newValue, StartingBalance& stored) {
    const double shown = std::round(oldValue * 100.0);
    const double d = std::round((newValue - oldValue) * 100.0);
    if (d == 0 || At(chart.Group_Type, p) < 4) return ChartEditResult::Refused;
    const qint32 account = At(chart.Group_No, p);
    const qint32 code = At(chart.Account_Code, p);
    if (IsIncExpCode(code)) return ChartEditResult::Refused;
    const double sign = IsLiabEquityCode(code) ? -1 : 1;
    const double signedD = sign * d;
    auto readStored = [&] {
        std::array<double, 13> mine{}, budget{};
        double payment = 0;
        BALSQLRead(account, 3, CurYear, mine, budget, payment);
        stored.start = sign * std::round(mine[0]);
        stored.current = sign * std::round(mine[size_t(std::clamp<int>(CurMonthNo, 0, 12))]);
        return mine;
    };
    bool overLimit = false;
    const ChartEditResult result = InOneTransaction(QStringLiteral("Changing Starting Balance"), [&] {
        if (!ChartRowStillAt(chart, p)) return ChartEditResult::Moved;
        const std::array<double, 13> mine = readStored();
        // The difference is measured from what the window showed: when the stored balance is
        // another by now, adding it would store neither value.
        if (stored.start != shown) return ChartEditResult::Changed;
        std::array<double, 13> worth{}, budget{};
        double payment = 0;
        BALSQLRead(0, 3, CurYear, worth, budget, payment);
        const double limit = GetBalMax();
        for (int m = 0; m <= 12; ++m) {
            // Balances and the limit are both in cents.
            const double a = std::round(mine[size_t(m)]) + signedD;
            const double w = std::round(worth[size_t(m)]) - signedD;
            if (std::abs(a) > limit || std::abs(w) > limit) {
                overLimit = true;
                return ChartEditResult::Refused;
            }
        }
        ChartPhase(QStringLiteral("2 Balances"));
        if (!BALSQLAddToMonth(account, CurYear, 0, signedD)) return ChartEditResult::Failed;
        ChartPhase(QStringLiteral("3 Net Worth"));
        if (!BALSQLAddToMonth(0, CurYear, 0, -signedD)) return ChartEditResult::Failed;
        readStored();
        return ChartEditResult::Done;
    });
    if (overLimit) AlertInfo(QStringLiteral("Amount will exceed system limits of ") + FormatCents(GetBalMax()));
    return result;
}

} // namespace mv
