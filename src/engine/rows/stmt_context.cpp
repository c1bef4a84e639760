#include "engine/rows/stmt_context.h"

#include "data/accounts/accounts_table.h"
#include "data/core/row_image.h"

#include <array>

#include "engine/core/engine_hooks.h"
#include "engine/rows/trn_engine.h"
#include "platform/msgbox/msgbox.h"
#include "shell/alerts.h"
#include "shell/folders.h"
#include "shell/globals.h"
#include "shell/strings.h"

#include <QDateTime>
#include <QFileInfo>

namespace mv {

namespace {
const QString kAcctNoWords = QStringLiteral("Brokerage Account Number");

// The journal account as the Accounts table holds it.
std::optional<JournalAccountInfo> ReadJournalAccount(long accountNo) {
    if (!ACTSQLExist(static_cast<qint32>(accountNo))) return std::nullopt;
    const AccountRow row = ReadAccountRow(static_cast<qint32>(accountNo));
    JournalAccountInfo info;
    info.name = row.name;
    info.description = row.desc;
    info.accountCode = row.code;
    return info;
}

struct StmtContext {
    QString trnFileName;
    qint64 trnFileSetAt = 0; // when it was set (ms since the epoch)
    QString brokerId;
    QString dateFrom;
    QString dateTo;
    QDate lastPostedDate;
    QString journalName;
    bool optionsShowing = false;
    QString balDate;
    QString balAmt;
    QStringList knownAcctNos;
    std::function<std::optional<JournalAccountInfo>(long)> readAccount = ReadJournalAccount;
    // A test's write of the description, as it takes it (by default none: the write over what
    // was read below is the table module's).
    std::function<bool(long, const QString&)> writeDesc;
    // The journal's description as this copy last read or wrote it: the number the loader
    // stores is written over it.
    std::optional<std::pair<long, QString>> descRead;
    // The write over the number shown (the Edit command's box, or the number read above).
    std::function<RowWrite(long, const QString&, const QString&)> writeDescOver =
        [](long accountNo, const QString& shown, const QString& desc) {
            return ACTSQLWriteDescOver(static_cast<qint32>(accountNo), shown, desc);
        };
};

StmtContext& C() {
    static StmtContext context;
    return context;
}

} // namespace

void SetTrnFileName(const QString& path, int& failed) {
    auto& c = C();
    c.trnFileName.clear();
    const QFileInfo info(path.isEmpty() ? QString() : LocalPath(path));
    if (!path.isEmpty() && info.isFile() && info.size() > 0) {
        SetStatusText(QStringLiteral("Loading transaction file..."));
        c.trnFileName = path;
        c.trnFileSetAt = QDateTime::currentMSecsSinceEpoch();
        failed = 0;
        return;
    }
    failed = 1;
    SetStatusText(QStringLiteral("No transaction file to load."));
    vb::MsgBox(QStringLiteral("No transaction file to load.") + kCrLf + path);
}

void ClearTrnFileName() {
    C().trnFileName.clear();
}

void RestoreTrnFileName(const QString& path) {
    C().trnFileName = path;
}

QString GetTrnFileName() {
    return C().trnFileName;
}

qint64 GetTrnFileSetAt() {
    return C().trnFileSetAt;
}

QString GetBrokerId() {
    return C().brokerId;
}

void SetBrokerId(const QString& brokerId) {
    C().brokerId = brokerId;
}

QString GetTrnDateFrom() {
    return C().dateFrom;
}

void SetTrnDateFrom(const QString& text) {
    C().dateFrom = text;
}

QString GetTrnDateTo() {
    return C().dateTo;
}

void SetTrnDateTo(const QString& text) {
    C().dateTo = text;
}

QDate GetLastPostedDate() {
    return C().lastPostedDate;
}

void SetLastPostedDate(const QDate& date) {
    C().lastPostedDate = date;
}

void SetStmtBalanceTexts(const QString& dateText, const QString& amountText) {
    C().balDate = dateText;
    C().balAmt = amountText;
}

QString GetStmtBalDate() {
    return C().balDate;
}

QString GetStmtBalAmt() {
    return C().balAmt;
}

QString ReadBrokerAcctNo() {
    return GetBrokerAcctNo();
}

QString GetJournalName() {
    return C().journalName;
}

void SetJournalAccountAccess(std::function<std::optional<JournalAccountInfo>(long accountNo)> read,
                             std::function<bool(long accountNo, const QString& description)> writeDesc) {
    C().readAccount = std::move(read);
    C().writeDesc = std::move(writeDesc);
    C().writeDescOver = nullptr;
    C().descRead.reset();
    if (C().writeDesc)
        C().writeDescOver = [](long accountNo, const QString&, const QString& desc) {
            return RowWrite{C().writeDesc(accountNo, desc) ? RowWrite::Written : RowWrite::Failed, {}, {}};
        };
}

QString JournalBrokerAcctNo(long journalNo) {
    if (journalNo <= 0) return QString();
    auto& c = C();
    if (!c.readAccount) return QString();
    const auto account = c.readAccount(journalNo);
    // A journal that cannot be read has told the user already; the number stays unknown.
    if (!account) return QString();
    c.descRead = std::make_pair(journalNo, account->description);
    c.journalName = account->name.trimmed();
    CurJournalNo = account->accountCode;
    return NullsToBlanks(account->description).trimmed();
}

namespace {
// One box with the number stored now, the one shown and the one typed; nothing was changed.
void ReportAcctNoChangedMeanwhile(const RowWrite& w, const QString& shown, const QString& typed) {
    const QString now =
        NullsToBlanks(w.storedNow.Value(w.storedNow.values.value(0).first).toString()).trimmed();
    AlertInfo(ChangedMeanwhileText(kAcctNoWords, {kAcctNoWords + QStringLiteral(": stored now ") + now +
                                                  QStringLiteral(", shown ") + NullsToBlanks(shown).trimmed() +
                                                  QStringLiteral(", yours ") + typed.trimmed() +
                                                  QStringLiteral(" (not saved)")}));
}
} // namespace

bool SaveJournalBrokerAcctNo(long journalNo, const QString& brokerAcctNo) {
    if (brokerAcctNo.isEmpty()) return true;
    auto& c = C();
    if (!c.writeDescOver) return false;
    // Over the description this copy read for the journal; a journal it never read is read
    // now, and the write compares with that.
    QString shown;
    if (c.descRead && c.descRead->first == journalNo) {
        shown = c.descRead->second;
    } else if (c.readAccount) {
        // No such account: the write finds no row and stores nothing.
        if (const auto account = c.readAccount(journalNo)) shown = account->description;
    }
    const RowWrite w = c.writeDescOver(journalNo, shown, brokerAcctNo);
    if (w.result == RowWrite::ChangedMeanwhile) {
        ReportAcctNoChangedMeanwhile(w, shown, brokerAcctNo);
        return false;
    }
    if (w.Stored()) c.descRead = std::make_pair(journalNo, brokerAcctNo);
    return w.Stored();
}

bool IsNonBlank(const QString& text) {
    return !text.trimmed().isEmpty();
}

QString InputBrokerAcctNo(const QString& current, const QString& title) {
    return vb::InputBox(QStringLiteral("Enter ") + kAcctNoWords + QStringLiteral(":") + kCrLf +
                            QStringLiteral("(Normally an eight digit number)"),
                        title, current);
}

void EditBrokerAcctNo() {
    const QString old = GetBrokerAcctNo();
    const QString answer = InputBrokerAcctNo(old, QStringLiteral("Edit ") + kAcctNoWords);
    if (answer.isEmpty()) return;
    // The number belongs to the journal account of the command line, and is stored over the
    // number the box showed: another copy's number stored since is told, and nothing changes.
    const auto& c = C();
    if (GetJournalNo() > 0 && c.writeDescOver && answer != old) {
        const RowWrite w = c.writeDescOver(GetJournalNo(), old, answer);
        if (w.result == RowWrite::ChangedMeanwhile) {
            ReportAcctNoChangedMeanwhile(w, old, answer);
            return;
        }
        if (!w.Stored()) return;
        C().descRead = std::make_pair(GetJournalNo(), answer);
    }
    SetBrokerAcctNo(answer);
    RecordKnownBrokerAcctNo(old, answer);
}

void RecordKnownBrokerAcctNo(const QString& oldNumber, const QString& newNumber) {
    if (const auto& h = TrnEngineHooks().recordKnownBrokerAcctNo) {
        h(oldNumber, newNumber);
        return;
    }
    // Without the options file (tests): this run's list.
    auto& known = C().knownAcctNos;
    const auto at = known.indexOf(oldNumber);
    if (!oldNumber.isEmpty() && at >= 0)
        known[at] = newNumber;
    else if (!known.contains(newNumber))
        known << newNumber;
}

QStringList KnownBrokerAcctNos() {
    if (const auto& h = TrnEngineHooks().knownBrokerAcctNos) return h();
    return C().knownAcctNos;
}

void ShowTrnOptions() {
    const auto& hooks = TrnEngineHooks();
    if (GetBrokerId().isEmpty()) {
        vb::MsgBox(QStringLiteral("Select Broker"));
        if (hooks.focusChangeFirm) hooks.focusChangeFirm();
        return;
    }
    auto& c = C();
    if (c.optionsShowing) return;
    c.optionsShowing = true;
    if (hooks.showTrnOptionsWindow) hooks.showTrnOptionsWindow();
    if (hooks.refreshRememberPayCaption) hooks.refreshRememberPayCaption();
    c.optionsShowing = false;
}

void ShowSignon() {
    if (const auto& show = TrnEngineHooks().showSignonWindow) show();
}

TrnReaderKind TrnReaderFor(const QString& brokerId, bool unpostedFile) {
    if (unpostedFile) return TrnReaderKind::Unposted;
    const auto& hooks = TrnEngineHooks();
    if (hooks.isOFXBroker && hooks.isOFXBroker(brokerId)) return TrnReaderKind::OFX;
    if (hooks.isQIFBroker && hooks.isQIFBroker(brokerId)) return TrnReaderKind::QIF;
    if (brokerId == QStringLiteral("MSPW")) return TrnReaderKind::MSPW;
    static const QStringList fixed = {"BS", "CSFB", "MSPB", "SB", "TA", "USB"};
    if (fixed.contains(brokerId)) return TrnReaderKind::FixedRecord;
    if (brokerId == QStringLiteral("BAA")) return TrnReaderKind::Aggregator;
    if (brokerId == QStringLiteral("CS")) return TrnReaderKind::CharlesSchwabInst;
    return TrnReaderKind::Unknown;
}

void RefuseUnknownBrokerFile(const QString& brokerId, const QString& line) {
    vb::MsgBox(QStringLiteral("Invalid Broker id: ") + brokerId + QStringLiteral(" for data") + kCrLf + line);
}

void ResetStmtContext() {
    C() = StmtContext();
}

} // namespace mv
