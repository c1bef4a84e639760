#pragma once
// The statement being worked on: its file, broker, date or date range, the last posted date
// of the brokerage account, the journal account with the brokerage account number kept in
// its description, the entry and edit boxes of that number, the statement balance texts and
// the launcher of the Transaction Options window.
#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace mv {

// ---- Statement file, broker and dates.
// Stores the path when the file exists and is not empty (failed = 0); otherwise failed = 1,
// the status text and a message "No transaction file to load." with the path.
void SetTrnFileName(const QString& path, int& failed);
QString GetTrnFileName();
// When the statement file was last set (ms since the epoch): what another copy recorded doing to
// it after that was done since this window took it.
qint64 GetTrnFileSetAt();
// Forgets the statement file without a message (before the file window is shown).
void ClearTrnFileName();
// Puts back the statement file kept aside while the file window was shown (no checks: it is
// the file the rows on screen came from).
void RestoreTrnFileName(const QString& path);
QString GetBrokerId();
void SetBrokerId(const QString& brokerId);
QString GetTrnDateFrom();
void SetTrnDateFrom(const QString& text);
QString GetTrnDateTo();
void SetTrnDateTo(const QString& text);
// The brokerage account's last posted date (invalid: none).
QDate GetLastPostedDate();
void SetLastPostedDate(const QDate& date);

// ---- Statement balance (the captions of the main window's two hidden balance labels).
void SetStmtBalanceTexts(const QString& dateText, const QString& amountText);
QString GetStmtBalDate();
QString GetStmtBalAmt();

// ---- Brokerage account number and journal.
QString ReadBrokerAcctNo();
QString GetJournalName();
// The journal account as the Accounts table module gives it.
struct JournalAccountInfo {
    QString name;
    long accountCode = 0;
    QString description; // Account_Desc as stored (may hold NUL characters)
};
// Replaces how the journal account is read (nullopt when it does not exist) and how its
// Account_Desc is written (false on failure); tests set fakes. By default the Accounts
// table module does both (the Edit command's write then over the number its box showed).
void SetJournalAccountAccess(std::function<std::optional<JournalAccountInfo>(long accountNo)> read,
                             std::function<bool(long accountNo, const QString& description)> writeDesc);
// "" for a number of 0 or below; otherwise reads the journal account, keeps its trimmed
// name as the journal name, makes its Account_Code the current journal number and returns
// its description, NUL characters turned into blanks, trimmed.
QString JournalBrokerAcctNo(long journalNo);
// Stores the number as the journal account's description, over the description this copy
// read for the journal (JournalBrokerAcctNo); nothing for an empty text. When another copy
// stored another meanwhile, one box gives both and nothing changes. False when nothing was
// stored.
bool SaveJournalBrokerAcctNo(long journalNo, const QString& brokerAcctNo);
bool IsNonBlank(const QString& text);
// "Enter Brokerage Account Number:" (normally eight digits); "" on Cancel.
QString InputBrokerAcctNo(const QString& current, const QString& title);
// Asks for a new number and stores it with the journal account over the number the box
// showed; then makes it current and records it in the known numbers. When another copy stored
// another number meanwhile, one box gives both and nothing changes.
void EditBrokerAcctNo();
// The known brokerage account numbers (kept in the options file by the program): a number
// used with the entity (old number empty) or the Edit command's replacement; the list.
void RecordKnownBrokerAcctNo(const QString& oldNumber, const QString& newNumber);
QStringList KnownBrokerAcctNos();

// ---- Transaction Options window.
void ShowTrnOptions();
// ---- The OFX Signon window, modally; returns when it has closed.
void ShowSignon();

// ---- Choosing the statement reader by broker id.
enum class TrnReaderKind { Unposted, OFX, QIF, MSPW, FixedRecord, Aggregator, CharlesSchwabInst, Unknown };
// The reader a line of the file goes to; asks about unknown ids through the broker directory.
TrnReaderKind TrnReaderFor(const QString& brokerId, bool unpostedFile);
// The message that refuses a file of an unknown broker id: "Invalid Broker id: <id> for
// data", a line break and the line. The caller stops reading the file; the program goes on.
void RefuseUnknownBrokerFile(const QString& brokerId, const QString& line);

// Resets the statement values (tests).
void ResetStmtContext();

} // namespace mv
