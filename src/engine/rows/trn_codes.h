#pragma once
// The engine's vocabularies: the 17 transaction codes in their fixed index order, the
// security types of the current broker, the source/destination codes of the fixed-record
// files, their descriptions, the View lists, and the mapping of one broker's transaction and
// security-type words to codes.
#include <QString>

#include <array>

namespace mv {

// ---- Transaction codes: index 1 "ac" ... 17 "lo"; index 0 stays empty.
void LoadTrnCodes();
extern short TrnCodeCount;                 // 17 once loaded, 0 before
const std::array<QString, 18>& TrnCodes(); // the table as loaded
QString TrnCode(int index);                // "" for 0 and outside 1..17
// The description of a code or of an OFX bank transaction type; other texts unchanged.
QString TrnCodeDesc(const QString& code);
// True when the text is one of the 17 codes (exact case).
bool IsKnownTrnCode(const QString& code);
// The code's index for the 16 codes other than "xc"; for "xc" and other texts 0, after the
// "Undefine Transaction code: " box unless the user has silenced it (Cancel).
int TrnCodeIndex(const QString& code);
// Whether TrnCodeIndex of the code shows its box.
bool TrnCodeIndexAsks(const QString& code);
// Forgets that the box above was silenced (a new run).
void ResetTrnCodeIndexMessages();
// Empties the code, source and security-type tables as they are before the start-up loads
// them (a new run of the engine; tests).
void UnloadCodeTables();

// ---- Security types of the current broker: 5 OFX types or 45 broker types.
void LoadSecTypes();
short SecTypeCount();
QString SecType(int index); // "" outside 1..SecTypeCount
QString SecTypeDesc(const QString& type);

// ---- Source/destination codes.
void LoadSourceCodes();
QString SourceCode(int index);
QString SourceCodeDesc(const QString& code);   // long description
QString SourceOptionDesc(const QString& code); // short description

// ---- View lists: "code<TAB>description<CR LF>" for each entry, in an OK box titled by the
// menu item's caption as plain text.
QString TrnCodeDescsText();
QString SecTypeDescsText();
QString SourceDescsText();
void ViewTrnCodeDescs(const QString& menuCaption = QStringLiteral("Transa&ction Descriptions..."));
void ViewSecTypeDescs(const QString& menuCaption = QStringLiteral("Secur&ity Descriptions..."));
void ViewSourceDescs(const QString& menuCaption = QStringLiteral("S&ource/Destination Descriptions..."));

// ---- Words of the tab-separated broker export mapped to codes and types. An unlisted
// description shows "Undefine MS Transaction:" / "Undefined MS Security Type:" and comes back
// unchanged.
QString TrnDescToCode(const QString& description);
QString SecDescToType(const QString& description);

} // namespace mv
