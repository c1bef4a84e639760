/*
 * Keeps the code lists for transactions, security types and sources, and turns codes into
 * descriptions and a broker's wording into codes. The fixed pair tables hold the texts; the Load
 * functions copy their codes into arrays counted from 1, which the index lookups and the list
 * windows read, so loading must come first. Which security types apply depends on whether the
 * current broker is an OFX one. A lookup that finds nothing mostly hands back its input, so
 * unknown text stays visible to the user. UnloadCodeTables returns all of this state to empty.
 */
#include "engine/rows/trn_codes.h"

#include "engine/core/engine_hooks.h"
#include "engine/rows/stmt_context.h"
#include "platform/msgbox/msgbox.h"
#include "shell/box_tally.h"
#include "shell/globals.h"
#include "shell/strings.h"

#include <utility>
#include <vector>

namespace mv {

// Stays 0 until LoadTrnCodes runs and bounds the loop of TrnCodeDescsText, so the list text is
// empty before loading. TrnCode does not look at it; its own range is fixed at 1 to 17.
short TrnCodeCount = 0;

namespace {

using Pair = std::pair<const char*, const char*>;

// The order is part of the data: position plus one is the code's index, as TrnCodeIndex returns it
// and TrnWordTable refers to it. An entry put in the middle would shift the later indexes. The 17
// in the loader and lookups, the array size of 18 and the skipped position 11 have to change along
// with the table.
const Pair kTrnCodeTable[] = {
    {"ac", "Adjust Cost"},
    {"ai", "Accrued Interest"},
    {"by", "Buy"},
    {"cs", "Cover Short"},
    {"dp", "Deposit"},
    {"dv", "Dividend Income"},
    {"in", "Interest Income"},
    {"rc", "Return of Capital"},
    {"sl", "Sell"},
    {"ss", "Sell Short"},
    {"wd", "Withdrawal"},
    {"xc", "Comment on Uncoded"},
    {"xx", "Uncoded"},
    {"pa", "Purchase Accrued Interest"},
    {"sa", "Sale Accrued Interest"},
    {"li", "Transfer In"},
    {"lo", "Transfer Out"},
};

// Only TrnCodeDesc uses these, to describe a bank type that stands where a transaction code would.
// They are not transaction codes: IsKnownTrnCode("DEP") is false and TrnCodeIndex("DEP") gives 0.
// The match is case-sensitive, so "dep" finds nothing here.
const Pair kOfxBankTypes[] = {
    {"CREDIT", "Generic credit"},
    {"DEBIT", "Generic debit"},
    {"INT", "Interest earned or paid"},
    {"DIV", "Dividend"},
    {"FEE", "Financial institution fee"},
    {"SRVCHG", "Service charge"},
    {"DEP", "Deposit"},
    {"ATM", "ATM debit or credit"},
    {"POS", "Point of sale debit or credit"},
    {"XFER", "Transfer"},
    {"CHECK", "Check"},
    {"PAYMENT", "Electronic payment"},
    {"CASH", "Cash withdrawal"},
    {"DIRECTDEP", "Direct deposit"},
    {"DIRECTDEBIT", "Merchant initiated debt"},
    {"REPEATPMT", "Repeating payment"},
    {"OTHER", "Other"},
};

// Keys must stay in lower case, because SecTypeDesc lowers the type before comparing it with them.
// LoadSecTypes copies exactly 5.
const Pair kOfxSecTypes[] = {
    {"debt", "Debt"}, {"mf", "Mutual Fund"}, {"opt", "Option"}, {"other", "Other"}, {"stock", "Stock"},
};

// Some codes here also exist as transaction codes with another meaning: "cs" is Common Stock here
// and Cover Short there, so a code must go to the lookup of its own kind. Descriptions are not
// unique either ("ep" and "ex" share one), so a text cannot be turned back into a code.
// LoadSecTypes copies exactly 45.
const Pair kBrokerSecTypes[] = {
    {"ad", "ADR"},
    {"an", "Annuities"},
    {"ba", "Bankers Acceptance"},
    {"bf", "Common Trust Fund"},
    {"ca", "Cash and Equivalents"},
    {"cb", "Corporate Bond"},
    {"cd", "Certificate of Deposit"},
    {"cl", "Call Option"},
    {"cm", "CMO securities & Mortgage Backs"},
    {"cp", "Convertible Preferred Stock"},
    {"cr", "Commerical Paper"},
    {"cs", "Common Stock"},
    {"cv", "Convertible Bond"},
    {"dl", "Reorganization"},
    {"ef", "Equity Futures"},
    {"ep", "Expense (see symbol)"},
    {"ex", "Expense (see symbol)"},
    {"fc", "Corporate Bonds-Non convertible"},
    {"ga", "Government Agencies"},
    {"gb", "Government Bond"},
    {"gm", "GNMA, FNMA, FHLMC, Mortage-pools, CMOS's etc"},
    {"ic", "Insurance Contracts"},
    {"ip", "Index Participation Contracts"},
    {"lp", "Partnerships"},
    {"mb", "Municipal Bond"},
    {"mf", "Mutual Fund - Taxable"},
    {"mg", "Real Estate Mortgages"},
    {"mi", "Oil/Gas/Mineral Interest"},
    {"mn", "Mutual Fund - Non-Taxable"},
    {"mv", "Variable Rate Muni Bond"},
    {"oa", "Other Assets"},
    {"op", "Preferred Stock-nonconvertible"},
    {"pa", "Partnerships"},
    {"ps", "Preferred Stock"},
    {"pt", "Put Option"},
    {"re", "Real Estate"},
    {"rp", "Repurchase Agreements"},
    {"tb", "Treasury Bill"},
    {"tn", "Treasury Note"},
    {"un", "UIT - Non-Taxable"},
    {"ut", "UIT - Taxable"},
    {"wa", "Warrants, Rights & Scrip"},
    {"wt", "Warrants"},
    {"zg", "U S Saving Bond"},
    {"zt", "Zero Coupon Bonds - Taxable"},
};

// One source code with its two wordings: SourceCodeDesc gives the long one, SourceOptionDesc the
// short one where there is one.
struct SourceEntry {
    const char* code;
    const char* longDesc;
    const char* shortDesc; // nullptr: none
};

// The order gives the indexes 1 to 8 of SourceCode. The count of 8 is repeated in LoadSourceCodes,
// SourceCode and SourceDescsText, and SourceTable has 9 slots for it.
const SourceEntry kSourceCodes[] = {
    {"calong", "Mutual fund long-term capital gain distributions paid in cash",
     "Long-term capital gain distributions paid in cash"},
    {"cash", "Cash account", "Dividends paid in cash"},
    {"cashrt", "Mutual fund short-term capital gain distributions paid in cash",
     "Short-term capital gain distributions paid in cash"},
    {"client", "Funds coming from or going to the customer", nullptr},
    {"dvlong", "Mutual fund long-term capital gain reinvestment", "Long-term capital gain reinvestment"},
    {"dvshrt", "Mutual fund short-term capital gain reinvestment", "Short-term capital gain reinvestment"},
    {"dvwash", "Mutual fund dividend reinvestment", "Dividend reinvestment"},
    {"margin", "Margin account", nullptr},
};

// Transaction words by the index of the code they map to.
struct WordsOfCode {
    // Counted from 1 as in TrnCode, so one more than the position in kTrnCodeTable: 2 is "ai", 11
    // is "wd".
    int index;
    std::vector<const char*> words;
};

// Words must be written in upper case, since TrnDescToCode raises the description to upper case
// and compares the whole text; a word in lower case would never match. The rows need no order
// among themselves as long as no word stands in two of them; otherwise the first row wins.
const std::vector<WordsOfCode>& TrnWordTable() {
    static const std::vector<WordsOfCode> table = {
        {2,
         {"ACCRETION", "AMORTIZATION DISCOUNT", "AMORTIZATION PREMIUM", "AMORTIZATION PRINCIPAL",
          "BOND PURCHASE INTEREST", "BOND SALE INTEREST", "NEGATIVE AMORTIZATION"}},
        {10,
         {"ASSIGN CALL OPTION", "ASSIGN PUT OPTION", "ASSIGN WRITE OPTION", "CLOSE SHORT FUTURE",
          "EXERCISE LONG OPTION", "EXPIRE WRITE OPTION", "SHORT SALE", "WRITE OPTION"}},
        {11,
         {"BANK CHARGES",
          "CASH ADJUSTMENT IN",
          "CASH ADJUSTMENT OUT",
          "CASH IN LIEU",
          "CASH WITHDRAWAL",
          "CREDIT MANAGEMENT FEES",
          "DEBIT DISTRIBUTION",
          "DEBIT PAY",
          "DEBIT TENDERED",
          "DELIVERY OUT",
          "DISTRIBUTION",
          "FORWARD FOREIGN EXCHANGE",
          "INVESTMENT",
          "JOURNAL ENTRY OUT",
          "MANAGEMENT FEE",
          "MISCELLANEOUS EXPENSE",
          "PAYMENT",
          "SECURITY JOURNAL SHORT WITHDRAWAL",
          "SECURITY JOURNAL WITHDRAWAL",
          "SHORT SECURITY WITHDRAWAL",
          "TRANSFER CASH",
          "VAR MARGIN EXP",
          "WRAP FEE COMMISSION"}},
        {7, {"BANK DEPOSIT INTEREST INCOME", "INTEREST EXPENSE", "INTEREST INCOME", "MISCELLANEOUS INCOME"}},
        {9,
         {"CAPITAL GAIN", "CLOSE LONG FUTURE", "CLOSE OF FRACTION", "DEBIT CAPITAL GAIN",
          "DEBIT CLOSE FRACTION", "DEBIT EXCHANGED", "EXPIRED", "LIQUID CASH", "LIQUIDATED",
          "LONG NAMECHG OUT", "MARGIN CALL", "MATURE OBLIGATION", "MATURED", "SALE", "SECURITY WITHDRAWAL",
          "SHT NAMECHG OUT", "TENDERED"}},
        {5,
         {"CASH RECEIVED", "DEPOSIT", "INITIAL MARGIN", "JOURNAL ENTRY IN", "REDEEM", "SETUP CASH",
          "SETUP HOLDING", "SETUP MARGIN", "SETUP SHORT HOLDING", "SPOT FOREIGN EXCHANGE", "TAX REFUND",
          "TRANSFER HOLDING", "TRANSFER MARGIN", "TRANSFER SHORT HOLDING", "VAR MARGIN INC"}},
        {1, {"COST INCREASED", "COST REDUCED", "DEBIT COST REDUCED"}},
        {4, {"COVER SHORT", "COVER WRITE OPTION"}},
        {8, {"DEBIT RETURN OF CAPITAL", "RETURN OF CAPITAL"}},
        {3,
         {"DEBIT REVERSE SPLIT",
          "DEBIT SPIN",
          "DEBIT SPLIT",
          "DEBIT STOCK DIVIDEND",
          "EXCHANGED",
          "EXCHANGED-IN",
          "INCOME REINVESTMENT",
          "LONG NAMECHG IN",
          "OPEN LONG FUTURE",
          "OPEN REVERSE REPURCHASE",
          "OPEN SHORT FUTURE",
          "PURCHASE",
          "REVERSE SPLIT",
          "SECURITY JOURNAL RECEIVED",
          "SECURITY JOURNAL SHORT RECEIVED",
          "SECURITY RECEIVED",
          "SHORT SECURITY RECEIVED",
          "SHT NAMECHG IN",
          "SPIN",
          "SPIN-OFF",
          "STOCK DIVIDEND",
          "STOCK SPLIT"}},
        {6, {"DIVIDEND EXPENSE", "DIVIDEND INCOME"}},
    };
    return table;
}

// Unlike WordsOfCode, a row carries the type code itself, so SecDescToType works without
// LoadSecTypes having run.
struct WordsOfType {
    const char* type;
    std::vector<const char*> words;
};

// Same matching rule as TrnWordTable: upper case and the full text, punctuation included. That is
// why the "MARKET AUCTION" and "MKT AUCT" spellings are listed separately.
const std::vector<WordsOfType>& SecWordTable() {
    static const std::vector<WordsOfType> table = {
        {"gm",
         {"ADJUSTABLE RATE MORTGAGES (ARM'S", "COLLATERALIZED MORTGAGES (CMO'S)", "COMMERCIAL PAPER",
          "COMMERCIAL PAPER PROGRAMS", "FEDERAL NATIONAL MORTGAGE ASSOCIATION DEB",
          "FEDERAL NATIONAL MORTGAGE ASSOCIATION STN", "GOVERNMENT NATIONAL MORTGAGE ASSOCIATION",
          "MISCELLANEOUS GOVERNMENT SECURITIES", "MORTGAGE BACKED SECURITIES"}},
        {"ps",
         {"ADJUSTABLE RATE PREFERRED STOCKS", "AUCTION RATE PREFERREDS", "MARKET AUCTION PREFERREDS - DRD",
          "MKT AUCT PREFERREDS - DRD", "MARKET AUCTION PREFERREDS - TAX EXEMPT",
          "MKT AUCT PREFERREDS - TAX EXEMPT", "MARKET AUCTION PREFERREDS - TAXABLE",
          "MKT AUCT PREFERREDS - TAXABLE", "MARKET AUCTION PREFERREDS/TAXABLE (IN UNITS)",
          "MKT AUCT PREFERREDS/TAXABLE (IN UNITS)", "MKT AUCT PREF/TAXABLE (IN UNITS)",
          "MUNICIPAL MARKET AUCTION PREFERREDS", "PREFERRED STOCKS"}},
        {"oa",
         {"ALTERNATIVE INVESTMENTS",
          "ASSET BACKED SECURITIES (ABS)",
          "BANKS FOR COOPERATIVES",
          "CBO/CLO EQUITY",
          "FEDERAL FARM CREDIT BANK",
          "FEDERAL HOME LOAN BANK",
          "FEDERAL INTERMEDIATE CREDIT BANK",
          "FEDERAL LAND BANK",
          "FLEXIBLE AUCTIONS",
          "FOREIGN DEBT SECURITIES",
          "FORWARD FOREIGN EXCHANGES",
          "FUTURES",
          "ISSUER",
          "MAPS TAXABLE",
          "MARKET INDICES",
          "OTHER COMMON",
          "PERCS",
          "PERLS",
          "PREFERRED UNITS",
          "REAL ESTATE",
          "RECEIVABLES",
          "REPOSWEEP INVESTMENTS",
          "REPURCHASE AGREEMENTS",
          "REVERSE REPURCHASE AGREEMENTS",
          "RIGHTS",
          "SPOT COMMITMENTS",
          "STRUCTURED NOTES",
          "TRADE COMMITMENTS",
          "UNCLASSIFIED ASSETS",
          "WORLD EQUITY BENCHMARK SHARES",
          "WORLDWIDE EQUITY BENCHMARK SHARES",
          "WORLDWIDE EQUITY BENCHMARK SHARE"}},
        {"gb",
         {"AUCTION RATE RECEIPTS", "GOVERNMENT BONDS", "PROMISSORY NOTES", "TREASURY BONDS", "TREASURY NOTES",
          "UNITED STATES GOVERNMENT AGENCIES", "US GOVERNMENT AGENCIES", "US TREASURY NOTES"}},
        {"ca",
         {"BANK DEPOSITS*", "CASH AND EQUIVALENTS", "CASH EQUIVALENT", "CASH HELD AWAY", "CURRENCIES",
          "FIXED DEPOSITS", "MONEY MARKET FUNDS", "MUNI COMMERCIAL PAPER", "SYNTHETIC CASH"}},
        {"mf",
         {"CORPORATE BOND FUNDS", "EXCHANGE TRADED FUNDS", "FIXED INCOME ETFS", "FIXED INCOME FUNDS",
          "FIXED INCOME MUTUAL FUNDS", "GLOBAL BOND FUND", "MARKET OPPORTUNITY FUND",
          "MORGAN STANLEY COMMODITY FUND", "MORGAN STANLEY REAL ESTATE FUNDS", "MUNICIPAL BOND FUNDS",
          "MUTUAL FUNDS"}},
        {"cb",
         {"CORPORATE BONDS", "CORPORATE NOTES", "HIGH YIELD BONDS", "MEDIUM TERM NOTES",
          "MISCELLANEOUS BONDS", "PRIVATE PLACEMENT BONDS"}},
        {"mb", {"MUNICIPAL BONDS", "MUNICIPAL BONDS - TAXABLE", "MUNICIPAL NOTES"}},
        {"cs", {"COMMON STOCKS", "FOREIGN SECURITIES"}},
        {"cv", {"CONVERTIBLE BONDS FLOATING RATE", "CONVERTIBLE CORPORATE BONDS"}},
        {"cl", {"CALL OPTIONS"}},
        {"cd", {"CERTIFICATES OF DEPOSIT"}},
        {"cp", {"CONVERTIBLE PREFERRED STOCKS"}},
        {"pt", {"PUT OPTIONS"}},
        {"tb", {"TREASURY BILLS"}},
        {"wt", {"WARRANTS"}},
    };
    return table;
}

// Slot 0 stays empty so that the 17 codes sit at their own indexes 1 to 17. Being static inside
// the function, the table is built at the first call and is one shared copy for all callers.
std::array<QString, 18>& CodeTable() {
    static std::array<QString, 18> table;
    return table;
}

// The types and their count belong together: slots above count are blank, and SecType refuses an
// index beyond it. The 46 slots fit the longer of the two lists, 45 types after the empty slot 0.
struct SecTypeState {
    std::array<QString, 46> types;
    short count = 0;
};

SecTypeState& SecTypesState() {
    static SecTypeState state;
    return state;
}

std::array<QString, 9>& SourceTable() {
    static std::array<QString, 9> table;
    return table;
}

// True once the user has pressed Cancel in the box of TrnCodeIndex. It holds for all later codes,
// not just the one shown, until ResetTrnCodeIndexMessages or UnloadCodeTables.
bool& CodeIndexSilenced() {
    static bool silenced = false;
    return silenced;
}

// Asks the hook at each call, so the answer follows a change of broker at once. Without a hook the
// broker counts as not OFX and the two-letter types are used.
bool CurrentBrokerIsOFX() {
    const auto& hook = TrnEngineHooks().isOFXBroker;
    return hook ? hook(GetBrokerId()) : false;
}

void ShowList(const QString& text, const QString& menuCaption) {
    vb::MsgBox(text, vb::vbOKOnly, CaptionText(menuCaption));
}

} // namespace

void UnloadCodeTables() {
    CodeTable().fill(QString());
    SourceTable().fill(QString());
    // Assigning a fresh state blanks the types and sets the count to 0 in one step, so the two
    // cannot disagree.
    SecTypesState() = SecTypeState();
    CodeIndexSilenced() = false;
    TrnCodeCount = 0;
}

// Must run before TrnCode and TrnDescToCode are used: until then the slots are empty and a matched
// description would yield an empty code.
void LoadTrnCodes() {
    auto& table = CodeTable();
    table[0].clear();
    for (int i = 0; i < 17; ++i)
        table[size_t(i) + 1] = QString::fromLatin1(kTrnCodeTable[i].first);
    TrnCodeCount = 17;
}

const std::array<QString, 18>& TrnCodes() {
    return CodeTable();
}

QString TrnCode(int index) {
    if (index < 1 || index > 17) return QString();
    return CodeTable()[size_t(index)];
}

// Tries the transaction codes first, then the OFX bank types; the first are in lower case and the
// second in upper case, so no code can match both. An unknown code comes back unchanged.
QString TrnCodeDesc(const QString& code) {
    for (const auto& [c, d] : kTrnCodeTable)
        if (code == QLatin1String(c)) return QString::fromLatin1(d);
    for (const auto& [c, d] : kOfxBankTypes)
        if (code == QLatin1String(c)) return QString::fromLatin1(d);
    return code;
}

// Reads the fixed table rather than the loaded one, so the answer does not depend on LoadTrnCodes.
// It accepts "xc", although TrnCodeIndex gives that code no index.
bool IsKnownTrnCode(const QString& code) {
    for (const auto& [c, d] : kTrnCodeTable)
        if (code == QLatin1String(c)) return true;
    return false;
}

// Tells beforehand whether TrnCodeIndex would show its box for this code. The condition has to
// mirror that function: "xc" is named here because it is skipped there, while "xx" is found as 13
// and does not ask.
bool TrnCodeIndexAsks(const QString& code) {
    return !CodeIndexSilenced() && (code == QLatin1String("xc") || !IsKnownTrnCode(code));
}

// Gives the index from 1 to 17, or 0 for a code that is not to be processed: "by" at position 2
// gives 3. Position 11, "xc", is left out on purpose of the comparison, so it falls through to the
// message like an unknown code.
int TrnCodeIndex(const QString& code) {
    for (int i = 0; i < 17; ++i)
        if (i != 11 && code == QLatin1String(kTrnCodeTable[i].first)) return i + 1;
    if (!CodeIndexSilenced()) {
        const int answer = vb::MsgBox(QStringLiteral("Undefine Transaction code: ") + code + kCrLf +
                                          QStringLiteral("Transaction will not be process.") + kCrLf +
                                          QStringLiteral("Select Cancel to ignore future messages."),
                                      vb::vbOKCancel, ProgramTitle());
        // Cancel only stops further boxes; this code and later unknown ones still give 0.
        if (answer == vb::vbCancel) CodeIndexSilenced() = true;
    }
    return 0;
}

void ResetTrnCodeIndexMessages() {
    CodeIndexSilenced() = false;
}

// The choice of list is made from the broker at this moment and then kept. After a change between
// an OFX and another broker it has to run again, because SecTypeDesc follows the new broker at
// once while the loaded types would still be the old ones.
void LoadSecTypes() {
    auto& s = SecTypesState();
    // Clearing first matters when 5 types replace 45: slots 6 to 45 would otherwise keep the old
    // codes.
    s.types.fill(QString());
    if (CurrentBrokerIsOFX()) {
        for (int i = 0; i < 5; ++i)
            s.types[size_t(i) + 1] = QString::fromLatin1(kOfxSecTypes[i].first);
        s.count = 5;
    } else {
        for (int i = 0; i < 45; ++i)
            s.types[size_t(i) + 1] = QString::fromLatin1(kBrokerSecTypes[i].first);
        s.count = 45;
    }
}

short SecTypeCount() {
    return SecTypesState().count;
}

// Bounded by the loaded count, so with the OFX list index 6 already gives an empty text.
QString SecType(int index) {
    if (index < 1 || index > SecTypesState().count) return QString();
    return SecTypesState().types[size_t(index)];
}

// The same type can read differently by broker: "mf" is "Mutual Fund" for an OFX broker and
// "Mutual Fund - Taxable" otherwise. Case is ignored only for OFX, and an unknown type is returned
// as it was passed in.
QString SecTypeDesc(const QString& type) {
    if (CurrentBrokerIsOFX()) {
        const QString lower = type.toLower();
        for (const auto& [t, d] : kOfxSecTypes)
            if (lower == QLatin1String(t)) return QString::fromLatin1(d);
        return type;
    }
    for (const auto& [t, d] : kBrokerSecTypes)
        if (type == QLatin1String(t)) return QString::fromLatin1(d);
    return type;
}

void LoadSourceCodes() {
    auto& table = SourceTable();
    table[0].clear();
    for (int i = 0; i < 8; ++i)
        table[size_t(i) + 1] = QString::fromLatin1(kSourceCodes[i].code);
}

QString SourceCode(int index) {
    if (index < 1 || index > 8) return QString();
    return SourceTable()[size_t(index)];
}

// Blanks around the code are ignored for the match, but a code that is not found is returned with
// them.
QString SourceCodeDesc(const QString& code) {
    const QString c = code.trimmed();
    for (const auto& e : kSourceCodes)
        if (c == QLatin1String(e.code)) return QString::fromLatin1(e.longDesc);
    return code;
}

// A code without a short wording is treated like an unknown one: "client" and "margin" give back
// the code itself, not the long description.
QString SourceOptionDesc(const QString& code) {
    const QString c = code.trimmed();
    for (const auto& e : kSourceCodes)
        if (e.shortDesc && c == QLatin1String(e.code)) return QString::fromLatin1(e.shortDesc);
    return code;
}

// One line per loaded code: the code, a tab, its description and a line break.
QString TrnCodeDescsText() {
    QString text;
    for (int i = 1; i <= TrnCodeCount; ++i)
        text += TrnCode(i) + QLatin1Char('\t') + TrnCodeDesc(TrnCode(i)) + kCrLf;
    return text;
}

QString SecTypeDescsText() {
    QString text;
    for (int i = 1; i <= SecTypeCount(); ++i)
        text += SecType(i) + QLatin1Char('\t') + SecTypeDesc(SecType(i)) + kCrLf;
    return text;
}

// Runs over a fixed 8 rather than a loaded count, so LoadSourceCodes must have run for the lines
// to hold any text.
QString SourceDescsText() {
    QString text;
    for (int i = 1; i <= 8; ++i)
        text += SourceCode(i) + QLatin1Char('\t') + SourceCodeDesc(SourceCode(i)) + kCrLf;
    return text;
}

void ViewTrnCodeDescs(const QString& menuCaption) {
    ShowList(TrnCodeDescsText(), menuCaption);
}

void ViewSecTypeDescs(const QString& menuCaption) {
    ShowList(SecTypeDescsText(), menuCaption);
}

void ViewSourceDescs(const QString& menuCaption) {
    ShowList(SourceDescsText(), menuCaption);
}

// Case does not matter, but the whole description must match: "Stock Split" becomes "STOCK SPLIT",
// found in the row of index 3, which gives "by". Blanks at the ends are not trimmed and prevent a
// match.
QString TrnDescToCode(const QString& description) {
    const QString upper = description.toUpper();
    for (const auto& row : TrnWordTable())
        for (const char* w : row.words)
            if (upper == QLatin1String(w)) return TrnCode(row.index);
    // One box per file for a damaged export; the box tally counts the rest.
    TallyMsgBox(QStringLiteral("Undefine MS Transaction"),
                QStringLiteral("Undefine MS Transaction:") + kCrLf + description);
    // The caller gets the description back, not an empty text, so a result is not necessarily a
    // code; TrnCodeIndex gives 0 for such a text.
    return description;
}

// Works like TrnDescToCode but returns the type written in the row, the same for every broker:
// "Treasury Bills" gives "tb".
QString SecDescToType(const QString& description) {
    const QString upper = description.toUpper();
    for (const auto& row : SecWordTable())
        for (const char* w : row.words)
            if (upper == QLatin1String(w)) return QString::fromLatin1(row.type);
    // The first text leaves out the description, so it is the same for all unknown types; the
    // second names the one at hand.
    TallyMsgBox(QStringLiteral("Undefined MS Security Type"),
                QStringLiteral("Undefined MS Security Type:") + kCrLf + description);
    return description;
}

} // namespace mv
