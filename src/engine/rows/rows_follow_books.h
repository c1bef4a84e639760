#pragma once
// The review rows not yet posted follow what the payee and chart windows change while they
// are loaded: a payee renamed or merged into another shows under the payee kept, a payee or
// an account deleted leaves its cell empty (so the row's Post? box asks for one), an account
// renamed shows its new name. A row left without one is judged again for its Post? box;
// the others keep it as the user left it.
#include <QString>
#include <QStringList>

#include <map>

namespace mv {

// Rows holding payee payNo take keptPayNo shown as keptName (a rename: the same number).
void FollowPayeeInRows(long payNo, long keptPayNo, const QString& keptName);
// Rows holding payee payNo lose it.
void ForgetPayeeInRows(long payNo);
// Rows holding the account (as their account or gain account) show its new name.
void FollowAccountInRows(long accountNo, const QString& newName);
// Rows holding the account (as their account or gain account) lose it.
void ForgetAccountInRows(long accountNo);

// A row brought back from a kept file holds the payee and accounts it had when it was kept:
// it follows what the books changed since, as a loaded row followed the windows meanwhile (a
// renamed payee or account shows its name now; a deleted or merged payee, or a deleted
// account, leaves its cell empty). Each loss is added to `lost` ("payee Savings Transfer");
// the row's Post? box is then judged as usual, which unticks it.
// `names`, when given, keeps what the books said of each payee and account for the rows
// after (one load reads each once).
struct BooksNames {
    std::map<long, QString> payees;   // number -> name shown now ("" retired); absent: unknown
    std::map<long, QString> accounts; // the same for accounts
};
void KeptRowFollowsBooks(int row, QStringList& lost, BooksNames* names = nullptr);
// The box that tells the user which kept rows lost a payee or account ("" when none did).
QString KeptRowsLostText(const QStringList& lost);
// A row just loaded holds the payee and accounts this copy's lists gave it; another copy may
// have retired or renamed them since those lists were read. The row follows the books as a
// kept row does; the box that tells which rows lost one ("" when none did).
QString LoadedRowsLostText(const QStringList& lost);
// The rows loaded earlier follow the books once this copy has noticed that another copy changed
// the payees or the accounts (their digest of numbers and names moved): each payee and account
// the unposted rows hold is read once, a renamed one shows its name now, a deleted or merged one
// leaves its cell empty and its row unticked, and one box names the rows that lost one.
// Nothing is read while no unposted row holds a payee or account.
void LoadedRowsFollowBooks();

} // namespace mv
