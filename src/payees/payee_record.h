#pragma once
// The payee record in memory over the Payee and PayeeAE tables, the one current payee the
// engine, the main window and the payee windows share, the payee index in memory (the
// engine's CurPayIdxList: element 0 the count, 1..count the payee numbers in list order) with
// its look-ups and numbering, and the display name of a payee.
#include "data/core/sql_exec.h"
#include "data/transactions/payee_lines_table.h"
#include "data/transactions/payee_table.h"
#include "platform/vb/vb_text.h"

#include <QString>

#include <vector>

namespace mv {

// One payee or payor with its automatic-entry lines. Lines are numbered 0..99; amounts are
// whole cents.
struct PAYRec {
    qint32 Pay_No = 0;
    QString Pay_Name;
    QString Pay_For;
    qint16 PayeePayor = 3; // 1 payee, 2 payor, 3 both
    qint16 MD = 1;         // multiple distribution
    qint16 How_Often = 0;
    qint16 How_OftenNo = 0;
    qint16 Due_Date = 0; // packed date, 0 none
    qint16 Set_No = 0;
    qint16 LinesFlag = 0; // non-zero: reads bring the lines too
    PayAEActions Actions{};
    PayAEAccounts Accounts{};
    PayAEAmounts Amounts{};
    PayAEMemos Memos{};
    // When it was read (ms since the epoch; 0: not known): a write another copy recorded after
    // it is a change met since.
    qint64 readAt = 0;
};

extern PAYRec CurPay;
extern qint16 CurPayLoaded; // 1 while CurPay holds the payee the maintenance works on

// The payee index in memory (the engine's array; never a copy).
std::vector<qint32>& PayIdx();
// Its count (element 0), 0 for an empty array.
qint32 PayIdxCount();
// |entry| at the position, 0 outside 1..count.
qint32 PayIdxEntry(qint32 position);

inline const QString kBlank255 = QString(255, QLatin1Char(' '));
// The text cut to 255 characters and padded with blanks to 255.
QString Pad255(const QString& text);
using vb::LTrim;
using vb::RTrim;

void PAYFileRead(PAYRec& rec, RecordsetVar* rs = nullptr, qint16 useRow = 0);
// Reads the record (by its Pay_No) without its lines; its lines flag is kept.
void PAYFileReadWithoutLines(PAYRec& rec);
// Adds a payee of the caller's own unit (its number just taken): false, nothing written, when
// the number is stored already.
bool PAYFileAdd(const PAYRec& rec);
// Inside the unit that writes the payee: the record (by its Pay_No, with its lines) as read,
// the row and lines taken on a server until the unit ends; PAYFileWriteOver writes over it
// only the fields and lines that differ.
PayeeImage PAYFileReadForWrite(PAYRec& rec);
RowWrite PAYFileWriteOver(const PayeeImage& read, const PAYRec& rec);
// The lines of the changed-meanwhile box for a write over `read` that came back so.
QStringList PayeeChangedLines(const PayeeImage& read, const RowWrite& write);
// The rows of a payee, its record and its automatic-entry lines, as the copies of the program
// record the rows they write (RowName): whom a box names as having changed the payee.
QStringList PayeeRowNames(qint32 payNo);
void PAYRecClear(PAYRec& rec);
void PAYAEClear(PayAEActions& actions, PayAEAccounts& accounts, PayAEAmounts& amounts, PayAEMemos& memos);
// PayeeNamebyNo (the name of a payee or memo payee by number) is the engine's.
// A new Payee row with the trimmed texts under the table's next number; 0 when given up.
void PayeeNameWrite(qint32& payNo, const QString& name, const QString& forText);
QString PayeeDisplayName(const QString& name, const QString& forText);
QString ParenNumber(qint32 number);
void PAYFileOpen();
void ReadCurPayee();
void LoadCurPayee(qint32& payNo);
qint32 PayeePosinIdx();
qint32 MaxPayeeNoinIdx();
qint32 FirstFreePayeeNo();
void LoadPayIdx();
void ReloadPayIdx();
// True when the listed payees stored now differ from those read with the index: another
// number of them, or another copy renamed, deleted or moved one (a digest of numbers and
// names, read with the count).
bool PayIndexChanged();
// True when the index was read again (another copy changed the payees meanwhile).
bool RefreshPayIdxIfChanged();
// Forgets the digest read with the index (other books; tests): the next check reads the
// index again once. Whoever forgets it marks the payee list to be read again too.
void ForgetPayIdxDigest();

// Grows the index array so that it holds positions 0..count + 2 when an insertion would not
// fit; keeps the entries.
void EnsurePayIdxRoom();
// Inserts the number at position k (1..count + 1) in memory; entries k..count move up.
void PayIdxInsertAt(qint32 k, qint32 payNo);
// Removes the entry at position p in memory; entries after it move down.
void PayIdxRemoveAt(qint32 p);

} // namespace mv
