#pragma once
// The payee selection service: every place that names a payee by text comes here. Typed text
// is resolved to a payee of the payee index (by number, by a binary search on the name with
// the for text, or through the Select Payee/Payor list) and made the current payee CurPay;
// Prev/Next step through the payees of a wanted kind and set range; the list window is fed
// from an in-memory table of all payees kept current through the payee-list state (slot 68).
//
// Kinds: 1 payee, 2 payor, 3 both; a wanted kind 0 means any, and kind 3 satisfies every one.
#include <QString>

#include <functional>
#include <vector>

namespace mv {

QString PayeeTypeName(qint32 kind);
QString PayeeTypeLabel(qint32 kind);
QString ForFromLabel(qint32 kind);

// Resolves typed text. Mode: -1 silent, 1 starts a new payee from the text, other values show
// the not-found message. Result > 0: resolved (CurPay holds it); 0 nothing chosen; < 0 the
// negated insertion position.
qint32 FindPayee(QString& name, QString& forText, qint32 kind, qint32& mode);
// Binary search of the index for "name" or "name/for" (typed parts are prefixes). Found: the
// position (CurPay holds that payee's row); not found: the negated insertion position.
qint32 FindPayeebyName(const QString& text, qint32& position, qint32 kind);
// The exact look-up that adding and renaming need: an entry whose name and for text equal the
// texts (trimmed, any case). Found: its position (CurPay holds its row without lines); not
// found: the negated position where it belongs in the index order.
qint32 FindPayeeExact(const QString& name, const QString& forText);
// Steps to the previous (-1) or next (+1) payee of the kind and set range, wrapping; step 0
// looks at the starting payee first. After two wraps NoPayeesFoundMsg is shown.
void StepPayee(qint32& step, qint32 defaultStep, qint32& position, qint32 kind);
// The Select list: position in is a start position (> 0), 0 to position by the texts, or
// negative to start at CurPay. Out and result: the chosen payee's number, or 0.
qint32 SelectPayeeList(qint32& position, qint32 kind, const QString& name, const QString& forText);
int NoPayeesFoundMsg(qint32 kind);

void MarkPayeeListStale();
// True when the table of all payees has been read.
bool PayeeListLoaded();
void MarkPayeeListAdded();
void RefreshPayIdxAndList();
void EnsurePayeeList();
void LoadPayeeListRows();
void StorePayeeListRow(qint32 payNo, const QString& name, const QString& forText, qint32 kind, qint32 setNo);
void PayeeListRow(qint32 payNo, QString& name, QString& forText, qint32& kind, qint32& setNo);

// The ambiguity flag of the last search: -32767 at the start, 0 found, -1 another acceptable
// payee matches the same text.
int PaySearchAmbiguity();
// Set by FindPayee and the payee entry box; makes a search look for a second match.
void SetPaySearchInteractive();

// What the list window is given, and what it answers: 0 cancel, -1 Use Set #, -3 Refresh,
// else the payee number of the chosen row.
struct PayListRowText {
    QString display, number, label, setText;
};
struct PayListRequest {
    QString title;
    std::vector<PayListRowText> rows; // rows 1..n as elements 0..n-1
    qint32 startRow = 0;
};
using PayListRunner = std::function<qint32(const PayListRequest&)>;
// Replaces the list window (tests); an empty function restores the window.
void SetPayListRunner(PayListRunner runner);
qint32 RunPayList(const PayListRequest& request);

// Forgets the module state (tests).
void ResetPayeeSelection();

} // namespace mv
