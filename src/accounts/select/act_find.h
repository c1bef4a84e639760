#pragma once
// Finding accounts: typed text to an account by number (one to five digits) or by name (a
// binary search of the account index ActIdxList, ordered by upper-cased name), the place a
// new name belongs, stepping to the previous or next account that passes the view and the
// qualifier filter, and the list title. Answers are left in the current account CurAct.
//
// Results: above 0 an account was chosen and is current; -p no account of that name, p the
// index position where it belongs; 0 nothing chosen.
#include <QString>

#include <functional>

class QComboBox;

namespace mv {

// The outcome of the last name search.
enum ActMatch : short { ActMatchNone = -32767, ActMatchUnique = 0, ActMatchSeveral = -1 };
short ActMatchState();

// Modes: 0 report a missing name, 1 and 3 a missing name starts a new account (3 also takes
// the probed match when several match), -1 silent. In modes 1 and 3 a missing name comes
// back in CurAct's name with the number -p, and mode receives -p.
qint32 FindAct(QString& text, qint32& mode);
// Adding an account: only an account whose whole name equals the text counts as existing
// (STOCK is a new name although STOCKS/IRA exists); otherwise as FindAct, and no list opens.
qint32 FindActExact(QString& text, qint32& mode);
// The binary search; result passed 0 (a non-zero result skips the first-probe shortcut).
qint32 FindActbyName(const QString& text, qint32& result);
// The number whose Account Name cell equals the text exactly; 0 when none.
void ActNobyName(const QString& name, qint32& number);
qint32 ActNobyName(const QString& name);
// CurAct's number and name only (the name through the one-entry cache and the table).
void SetCurActNo(qint32 account);
// Steps round the index to the next account that passes the view and the qualifier.
void StepQualifiedAct(short& direction, short afterFirst, qint32& position);
// Steps from the combo box's text and shows the result's name in it.
void StepActCombo(short direction, QComboBox* combo);
// The same on a text: it receives the name of the account made current.
void StepActText(short direction, QString& text);
bool IncludeFormat(qint32 formatType, short includeSold);
bool IsInactiveinYear(const QString& fromYear, const QString& toYear);
// The View choice of the Select Account window: 1 active in the current year, 2 inactive, 3
// all. The loaded window's choice, else the one saved for the current list title.
int ActListViewChoice();
// The loaded Select Account window answers the View choice while it lives.
void SetActListViewProvider(std::function<int()> provider);
// Forgets the one-entry name cache (it also lapses whenever the account list is built or filled).
void ForgetActNameCache();
bool ActMatchesView(const QString& fromYear, const QString& toYear);
void ReloadActIdx();
// True when the index was read again (another copy changed the accounts meanwhile).
bool RefreshActIdxIfChanged();
int NoQualifiedActsMsg();
QString SetActBoxCaption(const QString& title);
QString ActBoxCaption();

// The position (1..count) of CurAct's number in ActIdxList, 0 when absent.
void ActPosinIdx(qint32& position);
qint32 ActPosOfNo(qint32 account);
// Where a list starts: the position of the account the typed text names (leading blanks
// dropped, upper-cased by the option), or with nothing typed the position of account.
qint32 StartPositionOfText(const QString& text, qint32 account);
// The account at an index position (0 outside the index).
qint32 ActNoAtPos(qint32 position);
qint32 ActIdxCount();

// Forgets the search state and title (tests).
void ResetActFind();

} // namespace mv
