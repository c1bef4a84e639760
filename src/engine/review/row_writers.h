#pragma once
// Filling rows of the review grid from statement files: the new-row convention and the
// small cell writers every reader shares, the acceptance test, the three row writers of the
// OFX investment, OFX bank and QIF parsers, the QIF category and action tables, the
// security-list update, the statement balance, and the date texts of the parsers.
#include <QDate>
#include <QString>

#include <utility>
#include <vector>

namespace mv {

// The one reading of a number a statement gives (`what` names it: "amount", "commission",
// "quantity"), for the check and the row alike: by the rule of every file reader
// (vb::ReadFileAmount; ofx: the OFX format, where a lone "," is the decimal mark), a currency
// sign or code only when it is the statement's own (SetStatementCurrency), money within the
// suite's transaction limit (a "quantity" is any number). Read, `text` becomes its plain form
// ("(12.50)" gives "-12.50"; a plain text stays as it is, uncopied) and true. An empty text is
// true (nothing given) unless `required`. Anything else refuses the line: a box naming the
// text, the file and the line ("is not a number", "is empty", ...), and false, never a silent
// 0.00. Made by the line readers (engine/statement_readers.cpp), which know the line being read.
bool TakeStatementAmount(const QString& what, QString& text, bool required = false, bool ofx = false);
// The same check of an OFX number the caller reads later from its plain form (the text itself
// left as it is).
bool AcceptStatementAmount(const QString& what, const QString& text);
// The currency the statement being read declares (OFX CURDEF); "" for none, when amounts are
// in the books' own (US dollars). Forgotten at the start of each file.
void SetStatementCurrency(const QString& code);
// The currency the statement being read declares ("" for none).
QString StatementCurrency();

// ---- New rows. GrowTrnGrid makes room (100 rows at a time) when the capacity equals the
// number of filled rows; BeginTrnRow then makes row (filled rows + 1) current and returns it.
void GrowTrnGrid();
int BeginTrnRow();
// The review grid's current row, where the cell writers below write.
int CurrentTrnRow();
void SetCurrentTrnRow(int row);

// ---- Cell writers on the current row. A text a typed cell cannot take (a word in a
// number column, say) is kept as it came, never dropped.
void SetCellText(int col, const QString& text);
void SetCellNumberText(int col, const QString& text); // "0" for ""
// Six characters mmddyy: "" for an empty text, the date when it reads as one, else the
// characters cut into pairs joined by "/".
void SetCellDate(int col, const QString& text);
void SetRawAmountCell(int col, const QString& text);                   // "0" for ""
void SetRawQtyCell(int col, const QString& text, const QString& code); // sells positive
void SetRawDateCell(int col, const QString& text);                     // see row_writers.cpp
// yyyymmdd becomes mmddyy; any other text comes back unchanged.
QString YmdToMdy(const QString& text);

// ---- Dates of the parsers.
// A date text: "mmddyyyy"; 6 characters: unchanged; otherwise an OFX date yyyymmdd... reordered.
QString OFXDateToMDY(const QString& text);
// "" for ""; otherwise the date in the short date form m/d/yyyy.
QString OFXDateToShortDate(const QString& text);
// The same rules for QIF dates (apostrophes already turned into "/").
QString QIFDateToMDY(const QString& text);
// Six characters as mm/dd/yy, eight as mm/dd/yyyy, ten as they stand; another length gives
// no date (invalid) silently; an unreadable text shows the "Converting date" box.
QDate ConvertDate(const QString& text);
// The acceptance test: true (refuse) only for an empty date text.
bool IsDupTrn(const QString& dateText);

// ---- Row writers. The skipped flag is set when the transaction is refused (no date).
// An OFX row carries the FITID of its transaction beside it (ReviewRowOwnId).
void AddOFXInvRow(const QString& acctId, const QString& code, const QString& settleDate,
                  const QString& tradeDate, const QString& amount, const QString& units,
                  const QString& uniqueId, const QString& name, const QString& secType, const QString& memo,
                  const QString& brokerId, const QString& commission, const QString& trnType,
                  const QString& checkNum, bool& skipped, const QString& fitId = QString());
void AddOFXBankRow(const QString& acctId, const QString& trnType, const QString& posted,
                   const QString& amount, const QString& name, const QString& memo, const QString& org,
                   const QString& checkNum, const QString& refNum, const QString& fitId, bool& skipped);
// amountGiven: the record has its T line (an investment record may have none; one given empty
// is refused as a bank record without its amount is).
void AddQIFRow(const QString& date, const QString& amount, const QString& payee, const QString& memo,
               const QString& number, const QString& category, const QString& sectionType,
               const QString& security, const QString& price, const QString& quantity,
               const QString& commission, bool& skipped, bool amountGiven = false);

// QIF tables. defaultIndex 5 ("dp") or 11 ("wd").
QString QIFCategoryCode(const QString& category, int defaultIndex);
QString QIFActionCode(const QString& action);

// One entry of an OFX security list applied to the rows loaded so far; the security also
// goes to the symbol store (engine hook addSecurity).
void SetOFXSecInfo(const QString& uniqueId, const QString& ticker, const QString& name,
                   const QString& secType);
// The statement balance texts (the main window's hidden balance labels).
void SetStmtBalance(const QString& dateText, const QString& amountText);

// Security types.
bool IsBondSecType(const QString& type);
bool IsOptionSecType(const QString& type);
QString QtyForSecType(const QString& qty, const QString& type);

// Records refused while reading (no date): the row writers and readers count them, the loader
// starts each file at 0 and reports them after it.
void CountSkippedRecord();
int SkippedRecordCount();
void ResetSkippedRecords();

// Rows a load read that the window does not take (OpenTrnFile takes them out, with one box): the
// transactions of a bank or card statement, which have none of the codes a row is posted by (this
// program books a broker's investment statements), and those of a statement in another currency
// than the books' US dollars, which would be booked as dollars. Noted by the OFX row writers.
struct RowsNotTaken {
    int bank = 0;                           // rows of a bank or card statement
    std::vector<std::pair<QString, int>> currencies; // rows of each other currency, in file order
    bool Any() const { return bank > 0 || !currencies.empty(); }
};
void ForgetRowsNotTaken();
// Takes the rows noted since ForgetRowsNotTaken out of the review grid and tells how many.
RowsNotTaken TakeOutRowsNotTaken();

// Forgets the message switches of this module (a new run; tests).
void ResetRowWriterMessages();

} // namespace mv
