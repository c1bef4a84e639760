#include "payees/payee_record.h"

#include "data/transactions/payee_index.h"
#include "data/transactions/payee_table.h"
#include "engine/rows/trn_engine.h"
#include "payees/payee_selection.h"
#include "shell/globals.h"
#include "shell/hourglass.h"

#include <QDateTime>
#include <cstdlib>

namespace mv {

PAYRec CurPay;
qint16 CurPayLoaded = 0;

namespace {
// The digest of the listed payees as they stood when the index was last read (see
// PAYIDXSQLDigest); known once a load has read it.
struct LoadedDigest {
    quint64 value = 0;
    bool known = false;
};
LoadedDigest& Digest() {
    static LoadedDigest d;
    return d;
}
} // namespace

std::vector<qint32>& PayIdx() {
    auto& list = CurPayIdxList;
    if (list.empty()) list.assign(101, 0);
    return list;
}

qint32 PayIdxCount() {
    const auto& list = PayIdx();
    const qint32 n = list[0];
    // A count the array cannot hold would only come from a damaged index.
    return qBound<qint32>(0, n, qint32(list.size()) - 1);
}

qint32 PayIdxEntry(qint32 position) {
    if (position < 1 || position > PayIdxCount()) return 0;
    return std::abs(PayIdx()[size_t(position)]);
}

QString Pad255(const QString& text) {
    return text.left(255).leftJustified(255, QLatin1Char(' '));
}

void PAYFileRead(PAYRec& rec, RecordsetVar* rs, qint16 useRow) {
    rec.readAt = QDateTime::currentMSecsSinceEpoch();
    qint16 field7 = 0, field8 = 0;
    qint16 linesFlag = rec.LinesFlag;
    PAYSQLRead(rec.Pay_No, rec.Pay_Name, rec.Pay_For, rec.PayeePayor, rec.MD, rec.How_Often, field7, field8,
               rec.How_OftenNo, rec.Due_Date, rec.Set_No, linesFlag, rec.Actions, rec.Accounts, rec.Amounts,
               rec.Memos, rs, useRow);
}

void PAYFileReadWithoutLines(PAYRec& rec) {
    const qint16 lines = rec.LinesFlag;
    rec.LinesFlag = 0;
    PAYFileRead(rec);
    rec.LinesFlag = lines;
}

bool PAYFileAdd(const PAYRec& rec) {
    // A payee stored already is written over the image its caller read (PAYFileWriteOver).
    if (PAYSQLExist(rec.Pay_No)) return false;
    return PAYSQLAdd(rec.Pay_No, rec.Pay_Name, rec.Pay_For, rec.PayeePayor, rec.MD, rec.How_Often, 0, -1,
                       rec.How_OftenNo, rec.Due_Date, rec.Set_No, 1, rec.Actions, rec.Accounts, rec.Amounts,
                       rec.Memos);
}

PayeeImage PAYFileReadForWrite(PAYRec& rec) {
    return PAYSQLReadForWrite(rec.Pay_No, rec.Pay_Name, rec.Pay_For, rec.PayeePayor, rec.MD, rec.How_Often,
                              rec.How_OftenNo, rec.Due_Date, rec.Set_No, rec.Actions, rec.Accounts, rec.Amounts,
                              rec.Memos);
}

RowWrite PAYFileWriteOver(const PayeeImage& read, const PAYRec& rec) {
    return PAYSQLUpdate(read, rec.Pay_Name, rec.Pay_For, rec.PayeePayor, rec.MD, rec.How_Often, rec.How_OftenNo,
                        rec.Due_Date, rec.Set_No, rec.Actions, rec.Accounts, rec.Amounts, rec.Memos);
}

QStringList PayeeRowNames(qint32 payNo) {
    const ColumnValues key{{QStringLiteral("Entity_No"), qint64(CurEntityNo)},
                           {QStringLiteral("Pay_No"), payNo}};
    return {RowName(QStringLiteral("Payee"), key),
            RowName(QStringLiteral("PayeeAE"), key) + QLatin1Char('|')};
}

QStringList PayeeChangedLines(const PayeeImage& read, const RowWrite& write) {
    if (write.result != RowWrite::ChangedMeanwhile) return {};
    if (write.storedNow.table == read.row.table) {
        QStringList lines = ChangedMeanwhileLines(read.row, write.storedNow, write.changed);
        if (lines.isEmpty()) lines << QStringLiteral("Payee: stored now deleted");
        return lines;
    }
    return {QStringLiteral("Automatic entries: stored now changed")};
}

void PAYAEClear(PayAEActions& actions, PayAEAccounts& accounts, PayAEAmounts& amounts, PayAEMemos& memos) {
    actions.fill(0);
    accounts.fill(0);
    amounts.fill(0);
    for (auto& m : memos)
        m.clear();
}

void PAYRecClear(PAYRec& rec) {
    rec.Pay_Name.clear();
    rec.Pay_For.clear();
    rec.PayeePayor = 3;
    rec.MD = 1;
    rec.How_Often = 0;
    rec.How_OftenNo = 0;
    rec.Due_Date = 0;
    rec.Set_No = 0;
    PAYAEClear(rec.Actions, rec.Accounts, rec.Amounts, rec.Memos);
}

void PayeeNameWrite(qint32& payNo, const QString& name, const QString& forText) {
    PAYSQLAddNew(payNo, name.trimmed(), forText.trimmed());
}

QString PayeeDisplayName(const QString& name, const QString& forText) {
    if (RTrim(forText).isEmpty()) return RTrim(name);
    return RTrim(name) + QLatin1Char('/') + RTrim(forText);
}

QString ParenNumber(qint32 number) {
    return QLatin1Char('(') + QString::number(std::abs(qint64(number))) + QLatin1Char(')');
}

void PAYFileOpen() {
    // Over the tables there is nothing to open; the index is the engine's, loaded at start-up
    // (and on other books) without its digest: the digest known from before is forgotten, so
    // the next check reads the index again once and learns it.
    ForgetPayIdxDigest();
}

void ForgetPayIdxDigest() {
    Digest() = LoadedDigest();
}

void ReadCurPayee() {
    PAYFileRead(CurPay);
}


void LoadCurPayee(qint32& payNo) {
    payNo = std::abs(payNo);
    CurPay.Pay_No = payNo;
    CurPay.LinesFlag = 1;
    PAYFileRead(CurPay);
}

qint32 PayeePosinIdx() {
    const qint32 number = CurPay.Pay_No;
    if (number < 0) return 0;
    const auto& list = PayIdx();
    const qint32 n = PayIdxCount();
    for (qint32 i = 1; i <= n; ++i)
        if (std::abs(list[size_t(i)]) == number) return i;
    return 0;
}

qint32 MaxPayeeNoinIdx() {
    const auto& list = PayIdx();
    const qint32 n = PayIdxCount();
    qint32 m = 0;
    for (qint32 i = 1; i <= n; ++i)
        m = std::max(m, std::abs(list[size_t(i)]));
    return m;
}

qint32 FirstFreePayeeNo() {
    // Only the numbers matter here (the number a new payee takes is reserved in the books).
    if (PAYIDXSQLCount() != PayIdx()[0]) ReloadPayIdx();
    const qint32 m = MaxPayeeNoinIdx();
    const qint32 n = m + 2;
    std::vector<bool> used(size_t(n) + 1, false);
    const auto& list = PayIdx();
    const qint32 count = PayIdxCount();
    for (qint32 i = 1; i <= count; ++i) {
        const qint32 k = std::abs(list[size_t(i)]);
        if (k <= n) used[size_t(k)] = true;
    }
    for (qint32 k = 1; k <= n; ++k)
        if (!used[size_t(k)]) return k;
    return m + 1;
}

void LoadPayIdx() {
    HourglassOn();
    // The digest is read first: a change made between the two reads then shows at the next
    // check instead of being taken as read.
    qint32 count = 0;
    const quint64 digest = PAYIDXSQLDigest(count);
    PAYIDXSQLReadAll(PayIdx());
    LoadedDigest& d = Digest();
    // The names kept for look-ups are read again when another copy renamed, deleted or
    // moved a payee (the count alone does not show a rename).
    if (count >= 0) {
        // Without a digest to compare with, names read earlier may be another copy's past.
        if (d.known ? d.value != digest : PayeeListLoaded()) MarkPayeeListStale();
        d.value = digest;
        d.known = true;
    } else {
        d.known = false;
    }
    HourglassOff();
}

void ReloadPayIdx() {
    LoadPayIdx();
    MarkPayeeListStale();
}

bool PayIndexChanged() {
    const LoadedDigest& d = Digest();
    qint32 count = 0;
    const quint64 digest = PAYIDXSQLDigest(count);
    if (count < 0) return PAYIDXSQLCount() != PayIdx()[0];
    // An index read without its digest (the engine's at start-up) is read again once.
    if (!d.known) return true;
    return digest != d.value || count != PayIdx()[0];
}

bool RefreshPayIdxIfChanged() {
    if (!PayIndexChanged()) return false;
    ReloadPayIdx();
    return true;
}

void EnsurePayIdxRoom() {
    auto& list = PayIdx();
    const qint32 n = PayIdxCount();
    if (qint64(list.size()) - 1 < qint64(n) + 1) list.resize(size_t(n) + 3, 0);
}

void PayIdxInsertAt(qint32 k, qint32 payNo) {
    EnsurePayIdxRoom();
    auto& list = PayIdx();
    const qint32 n = PayIdxCount();
    k = qBound<qint32>(1, k, n + 1);
    for (qint32 i = n; i >= k; --i)
        list[size_t(i) + 1] = list[size_t(i)];
    list[size_t(k)] = payNo;
    list[0] = n + 1;
}

void PayIdxRemoveAt(qint32 p) {
    auto& list = PayIdx();
    const qint32 n = PayIdxCount();
    if (p < 1 || p > n) return;
    for (qint32 i = p; i < n; ++i)
        list[size_t(i)] = list[size_t(i) + 1];
    list[size_t(n)] = 0;
    list[0] = n - 1;
}

} // namespace mv
