#pragma once
// Posting one review row into the suite's books: the transaction in the journal, and a cash
// posting (memo lines, the account's balances) or a split posting (distribution lines, the
// investment memo, capital-gain and unrealized-gain lines, the security account's position).
#include <QString>
#include <QStringList>

namespace mv {

struct AccountRec;

// Posts the row into the month of CurYear. On success posted is true, monthCount is one
// higher, monthAmount C higher (cents: charges positive) and amount is the row's amount A.
// A refused row (amount limit; a trade into an account of another security, which the user did
// not confirm) comes back with posted false and nothing written. A failure
// throws (PostingFailure or db::DbError); the caller rolls the row's writes back.
void PostOneTransaction(int row, qint32 payeeNo, qint32 accountNo, int month, int& monthCount,
                        double& monthAmount, const QString& code, int mode, bool& posted, double& amount);
void CopyRowToExisting(int row);
void WriteMemoLines(qint32 transNo, const QString& memo, qint16 firstLine);
void SplitMemo(const QString& text, QStringList& parts, int& count);
void SplitMemoFixed(const QString& text, QStringList& parts, int& count);
void WriteMemoLine(qint32 transNo, const QString& text, bool continued, qint16 lineNo);
// `asRead`, when given, is the account's record as a kind-4 read of this same row left it (the
// row's writes since touched neither the account nor its balances): it is taken instead of
// reading the account again.
void PostAccountAmount(double cents, qint32 account, int month, const AccountRec* asRead = nullptr);

// The number of the last transaction this run wrote (0 before any).
qint32 LastPostedTransNo();
// The values of the last transaction row written (its number, journal, payee and amount in
// cents); its number names the rows read back when a commit's answer is lost.
struct PostedRowKey {
    qint32 transNo = 0;
    qint32 journalNo = 0;
    qint32 payNo = 0;
    double amount = 0;
};
const PostedRowKey& LastPostedRow();

} // namespace mv
