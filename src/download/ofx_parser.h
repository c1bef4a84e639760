#pragma once
// OFX and QFX statements: the tag reader every OFX reader uses, the investment statement
// parser (transactions, security list, available cash), the bank statement parser and the
// position-list parser, fed one line at a time by the statement loader; the maps from
// aggregates and income types to codes and security types; the statement period.
#include <QString>

namespace mv {

// Reads the tag at or after start (1-based): tag upper-cased with its brackets, value up to
// the next "<" (tabs and line ends removed, trimmed), next the position of that "<" (the
// text's length when none). Nothing found: "", "", 0.
void NextOFXTag(const QString& text, int start, QString& tag, QString& value, int& next);

// An OFX number as the C locale reads it: a decimal comma becomes a point ("-34,51" is
// -34.51); a text without a comma is returned unchanged.
QString OFXNumberText(const QString& text);

// Which security each <SECID> of a security's description names (a <STOCKINFO>, <OPTINFO>,
// ... of a security list, or a position): the one in its <SECINFO> names the security
// described; another (an option's underlying, after its SECINFO) names a second security and
// never takes the described one's place. A description without a SECINFO is named by its
// first SECID. Each reader of descriptions feeds it the tags of one description.
class OFXSecIdPlaces {
public:
    // At the description's opening tag.
    void Begin();
    // A tag inside the description: true for the SECID and UNIQUEID tags, which it takes;
    // SECINFO's own tags are noted and left to the caller (false).
    bool Take(const QString& tag, const QString& value);
    // The described security's unique id, and the second security's ("" for none).
    const QString& Id() const { return m_id; }
    const QString& SecondId() const { return m_second; }

private:
    enum class Role : unsigned char { None, Own, Second };
    Role m_role = Role::None; // of the SECID open
    bool m_inSecInfo = false;
    bool m_namedInSecInfo = false; // the id came from the SECINFO's SECID
    bool m_namedOutside = false;   // the id came from a SECID outside any SECINFO
    QString m_id, m_second;
};

// The parsers. skipped is handed to the row writers (set when a transaction is refused);
// acctFound is set when the statement's ACCTID is the current brokerage account's. An opening
// tag that ends a line without a value takes its value from the start of the next line (up
// to that line's first "<"), as SGML reads it; a tag that starts the next line leaves it none.
void ParseOFXInvLine(const QString& line, bool& skipped, bool& acctFound);
void ParseOFXBankLine(const QString& line, bool& skipped, bool& acctFound);
void ParseOFXPosLine(const QString& line, bool& skipped);
// The same fed a line in parts, each cut just before a "<" (lineEnds on the last part): the
// tags and values read are those of the whole line.
void ParseOFXInvText(const QString& text, bool lineEnds, bool& skipped, bool& acctFound);
void ParseOFXBankText(const QString& text, bool lineEnds, bool& skipped, bool& acctFound);
void ParseOFXPosText(const QString& text, bool lineEnds, bool& skipped);
// The file has ended: a transaction, position or list still open ends as at the end of its
// statement (it keeps what it has read).
void EndOFXFile(bool& skipped);
// Starts the three parsers afresh for a new file; the user's "don't show again" answers stay.
void ResetOFXParseState();
// Forgets those answers too (a new run; tests).
void ResetOFXMessageSwitches();

// Maps. OFXAggToTrnCode may rewrite the amount; the bank transaction's OFX type (trnType)
// settles the direction of an amount of 0.
QString OFXAggToTrnCode(const QString& closingTag, const QString& incomeType, QString& amount,
                        const QString& tferAction, const QString& buyType, const QString& sellType,
                        const QString& optBuyType, const QString& optSellType, const QString& brokerId,
                        const QString& trnType = QString());
// The brokers whose expense totals were written with the sign reversed; an expense's signed
// total decides by itself, so this only settles a total of 0 (or none).
bool IsExpenseSignReversed(const QString& brokerId);
QString OFXAggToSecType(const QString& closingTag, const QString& incomeType);
QString OFXIncomeToTrnCode(const QString& incomeType);
QString OFXIncomeToSecType(const QString& incomeType);
QString OFXSecInfoType(const QString& tag);

// The statement period as the file gives it (DTSTART, DTEND).
void SetStmtDateStart(const QString& text);
void SetStmtDateEnd(const QString& text);
QString GetStmtDateStart();
QString GetStmtDateEnd();

// Gives the statement loader its parsers (set once at start-up; tests too).
void InstallStatementParsers();

} // namespace mv
