#pragma once
// The entity's special accounts (transfer clearing, short-, mid- and long-term capital gain,
// unrealized gain): a pick list of the chart accounts that may fill a role, stored in the
// role's settings slot and Entity column; the same list machinery for the special journal
// codes; and the Select Class chooser.
#include <QString>
#include <QStringList>

#include <vector>

namespace mv {

// The role of a button kind (3 to 7): list kind, settings slot and Entity column number.
struct SpecialActKind {
    int buttonKind;
    int listKind;
    int settingsSlot;
    int entityColumn;
};
// nullptr for a button kind outside 3 to 7.
const SpecialActKind* SpecialActKindOf(int buttonKind);

// Chooses the account of a role and stores it; changed is true when a choice was made
// ("(none)" too), false when cancelled. Another kind: "ICom invalid" and the kind.
void SelectSpecialAct(int buttonKind, const QString& caption, bool& changed);
// The chosen account number, -1 for "(none)", 0 when cancelled or the list was empty;
// shownText (when given) receives the chosen line as the list showed it.
qint32 PickJnlAct(int listKind, const QString& caption, QString* shownText = nullptr);
// Whether the account is, as stored now, one the list of that kind offers: in the chart
// where the kind admits it, in the account index, not deleted and active this year. Inside a
// unit of work its reads hold what they read until the unit ends.
bool SpecialActStillListed(int listKind, qint32 account);
// The list of one kind: account numbers, texts and values (1-based, element 0 the caption
// slot), the count and the preselected position.
void BuildJnlActList(int listKind, std::vector<qint32>& accounts, long& count, long& preselected,
                     QStringList& texts, std::vector<long>& values, qint32 numberToPreselect);
// The candidate accounts of one kind in chart order (account 1 first for kinds 6 and 79).
void ListJnlActs(int listKind, std::vector<qint32>& accounts, long& count);
// Whether a chart row admits an account to a list kind.
bool JnlActKindAdmits(int listKind, qint32 accountCode, qint16 taxCode);
// The Select Class chooser: classChoice in is the option to preselect (1 to 5); out the class
// 0 to 4 with an empty answer, or -32767 and EscChar when cancelled.
void SelectClassBox(QString& answer, short& classChoice);

} // namespace mv
