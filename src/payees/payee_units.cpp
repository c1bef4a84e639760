#include "payees/payee_units.h"

#include "data/accounts/account_index.h"
#include "data/accounts/balances_table.h"
#include "data/core/file_error_report.h"
#include "data/core/posting_lock.h"
#include "data/core/row_image.h"
#include "data/core/sql_connection.h"
#include "data/core/table_module.h"
#include "data/transactions/address_table.h"
#include "data/transactions/payee_index.h"
#include "data/transactions/payee_table.h"
#include "data/transactions/record_wrappers.h"
#include "data/transactions/transactions_table.h"
#include "engine/record/existing_grid.h"
#include "engine/rows/rows_follow_books.h"
#include "options/trn_options.h"
#include "payees/auto_entry_lines.h"
#include "payees/frmChgPayName.h"
#include "payees/frmPayBox.h"
#include "payees/payee_dialog_drivers.h"
#include "payees/payee_maintenance.h"
#include "payees/payee_record.h"
#include "payees/payee_selection.h"
#include "platform/db/db_error.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_clock.h"
#include "platform/vb/vb_runtime.h"
#include "shell/alerts.h"
#include "shell/calendar.h"
#include "shell/globals.h"
#include "shell/hourglass.h"
#include "shell/numbers.h"
#include "shell/strings.h"
#include "users/user_profiles.h"
#include <QDateTime>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace mv {

namespace {

// The fields of a payee record a window may change, each compared and written on its own.
struct PayeeField {
    const char* label;
    std::function<QString(const PAYRec&)> text; // what is compared and shown in the box
    std::function<void(PAYRec& to, const PAYRec& from)> copy;
};

// A line's amount at the precision it is kept in: money (a payment or a constant amount) in
// whole cents; a factor or a rate as typed, to the nine decimals the window shows. A change the
// user can see is never "no change", and noise below that is no change.
QString LineAmountKey(int action, double amount) {
    if (action == 35 || (action >= 104 && action <= 111))
        return QString::number(qint64(std::llround(amount)));
    return QString::number(std::nearbyint(amount * 1e9) / 1e9 + 0.0, 'f', 9); // no "-0.000000000"
}

// One automatic-entry line as the window stores it (see RunAutoEntryDialog).
struct LineKey {
    qint16 action = 0;
    qint32 account = 0;
    QString amount;
    QString memo;
    bool operator==(const LineKey&) const = default;
};

// The automatic-entry lines as the window stores them: lines marked -1 left out, the list
// ending at the first empty action, no account or amount on the actions that take none, no
// memo below action 120. Line 0 of a multiple distribution holds no account of its own (a read
// puts the entity's journal there, the window its placeholder).
std::vector<LineKey> LineKeys(const PAYRec& r) {
    std::vector<LineKey> lines;
    for (int i = 0; i < kPayAELines; ++i) {
        const qint16 action = r.Actions[size_t(i)];
        if (action == -1) continue;
        if (action == 0) break;
        const int a = std::abs(action);
        qint32 account = r.Accounts[size_t(i)];
        double amount = r.Amounts[size_t(i)];
        if (a >= 112 || a == 1) {
            account = 0;
            amount = 0;
        } else if (a == 35) {
            amount = 0;
        }
        if (i == 0 && r.MD == 1) account = 0;
        lines.push_back(
            {action, account, LineAmountKey(a, amount), a <= 119 ? QString() : r.Memos[size_t(i)].trimmed()});
    }
    return lines;
}

QString LinesKey(const PAYRec& r) {
    QStringList lines;
    for (const LineKey& k : LineKeys(r))
        lines << QString::number(k.action) + QLatin1Char('|') + QString::number(k.account) +
                     QLatin1Char('|') + k.amount + QLatin1Char('|') + k.memo;
    return lines.join(QLatin1Char('\n'));
}

QString LineText(const std::vector<LineKey>& lines, size_t i) {
    if (i >= lines.size()) return QStringLiteral("none");
    const LineKey& k = lines[i];
    QString caption, formula;
    GetActionInfo(std::abs(k.action), caption, formula);
    QString text = caption + QStringLiteral(" (") + QString::number(k.action) + QLatin1Char(')');
    if (k.account > 0) text += QStringLiteral(", account ") + QString::number(k.account);
    // The amount as the window shows it: money in currency units, a factor or a rate as kept.
    const int a = std::abs(k.action);
    const bool money = a == 35 || (a >= 104 && a <= 111);
    if (k.amount.toDouble() != 0)
        text += QStringLiteral(", amount ") + (money ? QString::number(k.amount.toDouble() / 100, 'f', 2)
                                                     : QString::number(k.amount.toDouble(), 'g', 12));
    if (!k.memo.isEmpty()) text += QStringLiteral(", memo ") + k.memo;
    return text;
}

// The lines that differ between the payee as stored now and as the window showed it, each
// with both of its versions.
QStringList LinesDifferText(const PAYRec& stored, const PAYRec& shown) {
    const std::vector<LineKey> now = LineKeys(stored), was = LineKeys(shown);
    QStringList out;
    for (size_t i = 0; i < std::max(now.size(), was.size()); ++i) {
        if (i < now.size() && i < was.size() && now[i] == was[i]) continue;
        out << QStringLiteral("Automatic entries line ") + QString::number(i + 1) +
                   QStringLiteral(": stored now ") + LineText(now, i) + QStringLiteral(", shown ") +
                   LineText(was, i);
    }
    return out;
}

const std::vector<PayeeField>& PayeeFields() {
    static const std::vector<PayeeField> fields = {
        {"Name", [](const PAYRec& r) { return RTrim(r.Pay_Name).trimmed(); },
         [](PAYRec& to, const PAYRec& from) { to.Pay_Name = from.Pay_Name; }},
        {"For", [](const PAYRec& r) { return RTrim(r.Pay_For).trimmed(); },
         [](PAYRec& to, const PAYRec& from) { to.Pay_For = from.Pay_For; }},
        {"Payee/Payor", [](const PAYRec& r) { return PayeeTypeName(r.PayeePayor); },
         [](PAYRec& to, const PAYRec& from) { to.PayeePayor = from.PayeePayor; }},
        {"Next Due Date", [](const PAYRec& r) { return PackedDateToText(r.Due_Date).trimmed(); },
         [](PAYRec& to, const PAYRec& from) { to.Due_Date = from.Due_Date; }},
        {"Set Number", [](const PAYRec& r) { return QString::number(r.Set_No); },
         [](PAYRec& to, const PAYRec& from) { to.Set_No = from.Set_No; }},
        {"How Often",
         [](const PAYRec& r) {
             return QString::number(r.How_Often) + QLatin1Char('/') + QString::number(r.How_OftenNo);
         },
         [](PAYRec& to, const PAYRec& from) {
             to.How_Often = from.How_Often;
             to.How_OftenNo = from.How_OftenNo;
         }},
        {"Multiple distribution", [](const PAYRec& r) { return QString::number(r.MD); },
         [](PAYRec& to, const PAYRec& from) { to.MD = from.MD; }},
        {"Automatic entries", LinesKey,
         [](PAYRec& to, const PAYRec& from) {
             to.Actions = from.Actions;
             to.Accounts = from.Accounts;
             to.Amounts = from.Amounts;
             to.Memos = from.Memos;
         }},
    };
    return fields;
}

} // namespace

// Runs the writes of one change inside one database transaction: either all of them are
// stored or none. False when the work reported a failure or the database refused. A unit that
// waited too long for another user's (a post holding its lock) is run again from its start,
// so that it reads afresh what the other user wrote.
bool RunAtomically(const std::function<bool()>& work) {
    db::Connection& conn = SQLConn();
    for (int busyTries = 0;; ++busyTries) {
        for (int tries = 0;; ++tries) {
            try {
                CheckConnection();
                conn.BeginEnclosingTrans();
                break;
            } catch (const db::DbError& e) {
                if (e.IsBusy() && tries < 3) {
                    vb::DoEvents();
                    vb::Pause(tries + 1);
                    continue;
                }
                AlertExclaim(QStringLiteral("The payee change was not stored.") + kCrLf +
                             ErrorColonText(int(e.Number()), e.Description()));
                return false;
            }
        }
        bool ok = false;
        std::optional<db::DbError> failure;
        try {
            ok = work();
            if (ok && PayeeMaintenance().beforeCommit) PayeeMaintenance().beforeCommit();
            if (ok) conn.CommitEnclosingTrans();
        } catch (const db::DbError& e) {
            ok = false;
            failure = e;
        }
        const bool lost = conn.UnitLost();
        if (!ok) {
            try {
                conn.RollbackEnclosingTrans();
            } catch (const db::DbError&) {
            }
        }
        // A deadlock undoes the whole unit on a server (later steps then fail as lost): the
        // unit runs again from its start, reading afresh. A step that met it may have answered
        // what it made of its failed read without an error coming out: the lost unit tells.
        if (((failure && failure->IsBusy()) || lost) && busyTries < 3) {
            vb::DoEvents();
            vb::Pause(busyTries + 1);
            continue;
        }
        if (failure)
            AlertExclaim(QStringLiteral("The payee change was not stored.") + kCrLf +
                         ErrorColonText(int(failure->Number()), failure->Description()));
        else if (lost)
            AlertExclaim(QStringLiteral("The payee change was not stored: the database server gave it up "
                                        "several times while other users were changing the same rows.") +
                         kCrLf + QStringLiteral("Try it again."));
        return ok && !lost;
    }
}

// Read inside the unit that writes, the payee's row locked on a server until the unit ends (so
// a retirement that commits first is seen, and one that comes later waits): another user
// deleted or merged the payee since this window read it (both retire it under a marked name
// and take it out of the index).
bool PayeeRetiredMeanwhile(qint32 payNo) {
    QString name;
    bool listed = false;
    if (!PAYSQLReadListedLocked(payNo, name, listed)) return false;
    return name.trimmed().isEmpty() || RTrim(name).startsWith(QLatin1String("~Del~")) || !listed;
}

QString PayeeGoneText(const QString& name, const QString& forText, qint32 payNo) {
    return QStringLiteral("Payee:") + kCrLf + kFive + PayeeDisplayName(name, forText) + QLatin1Char(' ') +
           ParenNumber(payNo) + kCrLf +
           QStringLiteral("is no longer in the payee index: another user deleted or merged it.") + kCrLf +
           QStringLiteral("Nothing was changed.");
}

// Writes the fields of `edited` that differ from `shown` (the payee as the window read it)
// onto the payee as it is stored now, in one unit: nothing when no field changed; nothing,
// and one box saying what is stored now and what was shown, when another user retired the
// payee or changed one of those fields meanwhile. `now` receives the payee as stored after.
namespace {

// Payment amounts are held in cents.
qint64 Cents(double amount) {
    return qint64(std::llround(amount));
}

QString MoneyText(double cents) {
    return FormatCents(cents).trimmed();
}

// Inside the unit: the payment amounts that differ from what is stored, each checked against
// what the window read; false (with a line for the box in `differs`) when one was changed or its
// account deleted meanwhile. Writes only the payment column of the account's balances row.
bool StorePaymentsInUnit(const std::vector<PaymentChange>& payments, QStringList& differs, bool& wrote) {
    const AccountRec kept = CurAct;
    bool ok = true;
    for (const PaymentChange& p : payments) {
        CurAct = AccountRec{};
        CurAct.Account_No = p.account;
        CurAct.BalanceKind = 2;
        CurAct.MonthFrom = 0;
        CurAct.MonthTo = 12;
        ACTFileRead();
        const QString name = RTrim(CurAct.Account_Name).trimmed();
        if (CurAct.Account_Code == 0 || name.isEmpty() || name.startsWith(QLatin1String("~Del"))) {
            differs << QStringLiteral("Payment Amount of account ") + QString::number(p.account) +
                           QStringLiteral(": the account was deleted");
            ok = false;
            continue;
        }
        ACTReverseSigns();
        const double stored = CurAct.Payment;
        if (Cents(stored) == Cents(p.typed)) continue;
        if (p.read && Cents(stored) != Cents(p.shown)) {
            differs << QStringLiteral("Payment Amount of ") + name + QStringLiteral(": stored now ") +
                           MoneyText(stored) + QStringLiteral(", shown ") + MoneyText(p.shown);
            ok = false;
            continue;
        }
        if (!ok) continue;
        // In the signs the books keep (the reversal only turns signs over).
        CurAct.Payment = p.shown;
        ACTReverseSigns();
        const double shownAsStored = CurAct.Payment;
        ACTReverseSigns();
        CurAct.Payment = p.typed;
        ACTReverseSigns();
        const double value = CurAct.Payment;
        // Written over the payment the window showed (a window that showed none: over the one read
        // here); a row another user adds meanwhile keeps its balances: only the payment is written.
        const RowWrite w = BALSQLWritePayment(
            p.account, CurYear, p.read ? std::optional<double>(shownAsStored) : std::nullopt, value);
        if (w.result == RowWrite::ChangedMeanwhile) {
            const QVariant now = w.storedNow.Value(QStringLiteral("Payment"));
            CurAct.Payment = CentsFromDollars(now.toDouble());
            ACTReverseSigns();
            differs << QStringLiteral("Payment Amount of ") + name + QStringLiteral(": stored now ") +
                           (w.storedNow.found ? MoneyText(CurAct.Payment) : QStringLiteral("none")) +
                           QStringLiteral(", shown ") + MoneyText(p.shown) + QStringLiteral(", yours ") +
                           MoneyText(p.typed) + QStringLiteral(" (not saved)");
        }
        const bool done = w.Stored();
        if (!done) ok = false;
        wrote = wrote || w.result == RowWrite::Written;
    }
    CurAct = kept;
    return ok;
}

} // namespace

PayeeWrite StorePayeeChanges(const PAYRec& shown, const PAYRec& edited, PAYRec& now,
                             const std::vector<PaymentChange>& payments) {
    std::vector<const PayeeField*> changed;
    for (const PayeeField& f : PayeeFields())
        if (f.text(shown) != f.text(edited)) changed.push_back(&f);
    now = PAYRec{};
    now.Pay_No = shown.Pay_No;
    now.LinesFlag = 1;
    // A payment typed as it was read changes nothing.
    std::vector<PaymentChange> typedPayments;
    for (const PaymentChange& p : payments)
        if (p.account >= 1 && !(p.read && Cents(p.typed) == Cents(p.shown))) typedPayments.push_back(p);
    if (changed.empty() && typedPayments.empty()) return PayeeWrite::Nothing;
    bool paid = false;
    const qint32 payNo = shown.Pay_No;
    bool gone = false;
    QStringList differs;
    const bool stored = RunAtomically([&] {
        gone = payNo != 0 && PayeeRetiredMeanwhile(payNo);
        if (gone) return false;
        PAYRec rec;
        rec.Pay_No = payNo;
        rec.LinesFlag = 1;
        const PayeeImage read = PAYFileReadForWrite(rec);
        differs.clear();
        for (const PayeeField* f : changed)
            if (f->text(rec) != f->text(shown)) {
                if (f == &PayeeFields().back())
                    differs << LinesDifferText(rec, shown);
                else
                    differs << QString::fromLatin1(f->label) + QStringLiteral(": stored now ") +
                                   f->text(rec) + QStringLiteral(", shown ") + f->text(shown) +
                                   QStringLiteral(", yours ") + f->text(edited) + QStringLiteral(" (not saved)");
            }
        if (!StorePaymentsInUnit(typedPayments, differs, paid) || !differs.isEmpty()) return false;
        for (const PayeeField* f : changed)
            f->copy(rec, edited);
        if (!changed.empty()) {
            const RowWrite w = PAYFileWriteOver(read, rec);
            differs << PayeeChangedLines(read, w);
            if (!w.Stored()) return false;
        }
        now = rec;
        now.readAt = QDateTime::currentMSecsSinceEpoch();
        return true;
    });
    if (stored) return changed.empty() && !paid ? PayeeWrite::Nothing : PayeeWrite::Stored;
    if (gone) {
        AlertInfo(PayeeGoneText(shown.Pay_Name, shown.Pay_For, payNo));
        return PayeeWrite::Gone;
    }
    if (!differs.isEmpty()) {
        AlertInfo(QStringLiteral("Payee:") + kCrLf + kFive + PayeeDisplayName(shown.Pay_Name, shown.Pay_For) +
                  QLatin1Char(' ') + ParenNumber(payNo) + kCrLf +
                  ChangedSinceReadWords(PayeeRowNames(payNo), shown.readAt) + kCrLf + differs.join(kCrLf) +
                  kCrLf + QStringLiteral("Nothing was changed."));
        return PayeeWrite::ChangedMeanwhile;
    }
    return PayeeWrite::Failed;
}

qint32 AddAddressLinkedTo(qint32 payNo, const QStringList& text) {
    AddressLinkNow how = AddressLinkNow::Same;
    qint32 linked = 0;
    const qint32 addressNo = ADRSQLAddNew(
        text,
        [&](qint32 n) {
            how = CheckAddressLinkInUnit(payNo, 0, linked);
            return how == AddressLinkNow::Same && LinkAddressInUnit(payNo, linked, n, how);
        },
        // The payee's lock row before the next number is read: a link another copy commits
        // meanwhile is then seen, not the snapshot of an earlier read.
        [&] {
            LockRows(QStringLiteral("Payee"),
                     {{QStringLiteral("Entity_No"), qint64(CurEntityNo)}, {QStringLiteral("Pay_No"), payNo}});
        });
    if (addressNo <= 0) ReportAddressLink(how, payNo, linked, 0);
    return std::max<qint32>(addressNo, 0);
}

AddressLinkNow CheckAddressLinkInUnit(qint32 payNo, qint32 shownAddressNo, qint32& stored) {
    stored = 0;
    if (payNo != 0 && PayeeRetiredMeanwhile(payNo)) return AddressLinkNow::Gone;
    if (!PAYSQLReadAddressNo(payNo, stored)) return AddressLinkNow::Gone;
    stored = std::max<qint32>(stored, 0);
    return stored == std::max<qint32>(shownAddressNo, 0) ? AddressLinkNow::Same : AddressLinkNow::Changed;
}

bool LinkAddressInUnit(qint32 payNo, qint32& linked, qint32 addressNo, AddressLinkNow& how) {
    const RowWrite write = PAYSQLUpdateAddressNo(payNo, linked, addressNo);
    if (write.result == RowWrite::ChangedMeanwhile) {
        how = write.storedNow.found ? AddressLinkNow::Changed : AddressLinkNow::Gone;
        linked =
            std::max<qint32>(qint32(write.storedNow.Value(QStringLiteral("Address_No")).toLongLong()), 0);
    }
    return write.result == RowWrite::Written;
}

namespace {
QString AddressNoText(qint32 n) {
    return n > 0 ? QString::number(n) : QStringLiteral("none");
}
} // namespace

void ReportAddressLink(AddressLinkNow how, qint32 payNo, qint32 stored, qint32 shownAddressNo) {
    if (how == AddressLinkNow::Same) return;
    QString name = CurPay.Pay_Name, forText = CurPay.Pay_For;
    if (CurPay.Pay_No != payNo) PAYSQLReadNameInEntity(payNo, qint16(CurEntityNo), name, forText);
    if (how == AddressLinkNow::Gone) {
        AlertInfo(PayeeGoneText(name, forText, payNo));
        return;
    }
    AlertInfo(QStringLiteral("The address of payee:") + kCrLf + kFive + PayeeDisplayName(name, forText) +
              QLatin1Char(' ') + ParenNumber(payNo) + kCrLf + ChangedSinceReadWords(PayeeRowNames(payNo)) +
              kCrLf + QStringLiteral("Address number: stored now ") + AddressNoText(stored) +
              QStringLiteral(", shown ") + AddressNoText(shownAddressNo) + kCrLf +
              QStringLiteral("Nothing was changed."));
}

PayeeWrite RelinkPayeeAddress(qint32 payNo, qint32 shownAddressNo, qint32 newAddressNo) {
    shownAddressNo = std::max<qint32>(shownAddressNo, 0);
    newAddressNo = std::max<qint32>(newAddressNo, 0);
    AddressLinkNow how = AddressLinkNow::Same;
    qint32 stored = 0;
    bool wrote = false;
    bool addressGone = false;
    const bool ok = RunAtomically([&] {
        how = CheckAddressLinkInUnit(payNo, shownAddressNo, stored);
        if (how == AddressLinkNow::Gone) return false;
        // Another user made the same link meanwhile: nothing to write, nothing to tell.
        if (stored == newAddressNo) {
            how = AddressLinkNow::Same;
            return true;
        }
        if (how == AddressLinkNow::Changed) return false;
        // The address must still be there, and stay there until the link is committed.
        addressGone = newAddressNo > 0 && !ADRSQLExistLocked(newAddressNo);
        if (addressGone) return false;
        wrote = LinkAddressInUnit(payNo, stored, newAddressNo, how);
        return wrote;
    });
    if (addressGone) {
        AlertInfo(ChangedMeanwhileText(
            QStringLiteral("Address:") + kCrLf + kFive + ParenNumber(newAddressNo),
            {QStringLiteral("Address: stored now deleted, shown ") + QString::number(newAddressNo)}));
        return PayeeWrite::Gone;
    }
    if (how != AddressLinkNow::Same) {
        ReportAddressLink(how, payNo, stored, shownAddressNo);
        return how == AddressLinkNow::Gone ? PayeeWrite::Gone : PayeeWrite::ChangedMeanwhile;
    }
    if (!ok) return PayeeWrite::Failed;
    return wrote ? PayeeWrite::Stored : PayeeWrite::Nothing;
}

} // namespace mv
