#pragma once
// Payee maintenance: the control flow that ties the payee dialogs together and changes the
// payee data behind them. Adding payees (from the menu and from the review grid), renaming
// and moving them in the payee index, retiring them with reassignment of their transactions
// (a merge is one database transaction), copying automatic entries, storing addresses and
// schedules. Every window hands back a command code; the loops here act on it.
#include "data/transactions/payee_lines_table.h"
#include "payees/payee_record.h"

#include <QString>

#include <array>
#include <functional>
#include <vector>

namespace mv {

// The payees of the entity that have an address: element 0 of AdrNoList the count, 1..count
// the address number and (same element of AdrPayNoList) the payee number.
extern std::vector<qint32> AdrNoList;
extern std::vector<qint32> AdrPayNoList;

// The state of one maintenance run.
struct PayeeSession {
    qint16 indexLoaded = 0;
    qint16 actIndexLoaded = 0;
    QString caption;
    qint32 payNo = 0;
    qint32 position = 0; // negative -k: typed payee not found, would stand at k
    qint16 adrListFlag = 0;
    // The texts the payee entry box resolved (or the typed ones when not found).
    QString typedName, typedFor;
    // Set by the last retirement: its transactions went to the new payee (a merge whose old
    // payee had only status-0 transactions reassigns none).
    bool reassigned = false;
    // The payee as the Automatic Entries window showed it (a copy's target as read), which
    // its answer is compared with: only what the user changed is written.
    PAYRec shownPay;
};

// The windows and services the maintenance opens. Unset members use the program's windows;
// the Automatic Entries window and the address record plug in from their own module.
struct PayeeMaintenanceHooks {
    std::function<void(int mode, QString& name, QString& forText, qint16& kind, QString& caption,
                       qint16& result)>
        chgPayName;
    std::function<int(QString& name, QString& forText, qint32 payNo, const QString& caption, qint32 kind,
                      qint32& position)>
        payBox;
    // The Automatic Entries window on work copies of the lines: the command code out.
    std::function<void(PayAEActions& actions, PayAEAccounts& accounts, PayAEAmounts& amounts,
                       PayAEMemos& memos, qint16& md, QString& caption, qint16& code)>
        runAutoEntries;
    // The address record of a payee (fields 1..14 as 0..13): read, and write with the link.
    // A number of 0 stores a new address and receives the number it was stored under.
    std::function<void(qint32 addressNo, std::array<QString, 14>& fields)> readAdrRec;
    std::function<bool(qint32& addressNo, qint32 payNo, const std::array<QString, 14>& fields)> saveAdrRec;
    // Runs inside each unit that changes payees, after its writes and before it commits (tests
    // make another copy act there).
    std::function<void()> beforeCommit;
};
PayeeMaintenanceHooks& PayeeMaintenance();
void ResetPayeeMaintenanceHooks();

// The menu entry: 1 new payee, 2 change or delete a name, 3 periodic transactions, 4
// automatic entries, 9 name and address; the caption goes to the dialogs.
void RunPayeeMenu(qint16 menuCode, const QString& caption);
// Adds payees. From the grid (calledFromGrid non-zero) one payee is added and its type comes
// back in result; the session's position then holds its index position.
void AddPayee(QString& name, QString& forText, qint16& type, PayeeSession& s, qint16 calledFromGrid,
              qint16& result);
// The grid's form of it: true when a payee was added (CurPay holds it); position and type out.
bool AddPayeeFromGrid(const QString& name, const QString& forText, qint16& type, qint32& position);

void BeginPayeeSession(PayeeSession& s);
void PickPayee(PayeeSession& s, qint16 keep, QString& answer, qint16& result);
qint32 TakeFreePayeeNo(PayeeSession& s);
void ChangeNameMenu(PayeeSession& s);
void PeriodicMenu(PayeeSession& s);
void AutoEntryMenu(PayeeSession& s);
void AddressMenu(PayeeSession& s);
void RunChangeNameDialog(PayeeSession& s, qint16& code);
void RunPeriodicDialog(PayeeSession& s, qint16& code);
void RunAutoEntryDialog(PayeeSession& s, qint16& code);
void RunAddressDialog(PayeeSession& s, qint16& code);
void CopyAutoEntryTo(PayeeSession& s, qint16& result);
void OfferAddPayee(PayeeSession& s, qint32& sourceEntry, qint16 type, qint16 md, qint16& result);
// Retires a payee. Mode 2 only when no transaction uses it, 3 reassigns them to newNo first.
// Out: mode -2 (transactions exist), -3 (not in the payee index: nothing changed).
void DeletePayee(qint16& mode, qint32 oldNo, qint32 newNo, qint16 type, PayeeSession& s,
                 const QString& oldName, const QString& oldFor);
// False when the reassignment failed; replaced (when given) tells whether transactions were
// moved to newPayNo.
bool PayeeInTransactions(qint16& mode, qint32 payNo, qint32 newPayNo, bool* replaced = nullptr);
void LoadAddressedPayees(PayeeSession& s);
void ReadPayeeAddress(qint32 payNo, std::array<QString, 14>& fields, qint32& addressNo);
void UnassignPayeeAddress(qint32 addressNo);
void StepCurPayee(qint32 direction, qint32& position, qint32& payNo);

// How a write of a payee's changes ended.
enum class PayeeWrite { Nothing, Stored, ChangedMeanwhile, Gone, Failed };
// Writes the fields of `edited` that differ from `shown` (the payee as the window read it)
// onto the payee as it is stored now, in one unit: nothing when no field changed; nothing,
// and one box saying what is stored now and what was shown, when another user retired the
// payee or changed one of those fields meanwhile. `now` receives the payee as stored after a
// write.
// A Payment Amount line's amount, stored as its account's payment amount (signs as shown).
struct PaymentChange {
    qint32 account = 0;
    double typed = 0;
    bool read = false; // the window showed the account's payment: `shown` is what it read
    double shown = 0;
};
// `payments` are written in the same unit, each as a change of the account's payment amount:
// refused with the payee's fields when another user changed that payment or deleted the account
// meanwhile.
PayeeWrite StorePayeeChanges(const PAYRec& shown, const PAYRec& edited, PAYRec& now,
                             const std::vector<PaymentChange>& payments = {});

// How a payee's address link stands, read inside the unit that writes it.
enum class AddressLinkNow { Same, Gone, Changed };
// Inside the unit that writes: another user may have deleted or merged the payee, or linked it
// to another address, since the window read it. `stored` receives the link stored now (0: none).
AddressLinkNow CheckAddressLinkInUnit(qint32 payNo, qint32 shownAddressNo, qint32& stored);
// Links the payee to `addressNo` over `linked`, the link read in the unit. A link changed since
// sets `how` (Changed, or Gone with the payee) and `linked` to the link as stored now, for
// ReportAddressLink. False when nothing was written.
bool LinkAddressInUnit(qint32 payNo, qint32& linked, qint32 addressNo, AddressLinkNow& how);
// The one box for a link found gone or changed (nothing for Same); the payee as CurPay shows it
// when it is CurPay.
void ReportAddressLink(AddressLinkNow how, qint32 payNo, qint32 stored, qint32 shownAddressNo);
// Stores the texts as a new address under a number no one else holds and links the payee to it,
// in one unit, only while the payee is live and still has no address (else the one box). The
// new number, 0 when nothing was stored.
qint32 AddAddressLinkedTo(qint32 payNo, const QStringList& text);
// Links the payee to newAddressNo (0 unassigns) in one unit, when it is still live and still
// linked to shownAddressNo; a link already as wanted writes nothing. Gone or ChangedMeanwhile
// after the box.
PayeeWrite RelinkPayeeAddress(qint32 payNo, qint32 shownAddressNo, qint32 newAddressNo);

// The payment amount of an account, as the Automatic Entries window read it to show it on a
// Payment Amount line (signs as shown). The first reading of each account in a showing counts.
void NoteShownPayment(qint32 account, double payment);

// The retired name: "~Del~", the name, a blank and the number in brackets, never longer than
// 255 characters (the bracketed number then ends the text).
QString RetiredPayeeName(const QString& oldName, qint32 oldNo);

} // namespace mv
