#pragma once
// What the posting asks of the parts built beside it: the options of the current brokerage
// account, the matching state of the review rows, the existing-transactions grid services,
// the unposted-file writer, the security-symbol file and securities database, the progress
// window and the transaction summary. The program sets them at start-up; tests set fakes.
// An unset hook takes the default named beside it.
#include <QString>

#include <functional>

namespace mv {

struct PostingHooksSet {
    // ---- Options of the current brokerage account.
    std::function<int()> postMonth;        // PostMonth: 1 selected month (default), 2 row's month
    std::function<bool()> autoFillSecName; // AutoFillSecName (false)
    std::function<bool()> renameFile;      // RenameFile (false)
    std::function<int()> numberofMemos;    // NumberofMemos (0: no limit)
    std::function<bool()> updatePrice;     // UpdatePrice (false)
    std::function<bool()> addNewSymbol;    // AddNewSymbol (false)
    std::function<int()> addSectoCOA;      // AddSectoCOA (0)
    std::function<bool(const QString& name)> createSecNameFlag; // CreateSecNameOnly ... Qual (false)
    std::function<QString()> secNameQual;                       // SecNameQual ("")
    // SavePostedDate(broker account number, "mm/dd/yyyy") (nothing).
    std::function<void(const QString& brokerAcctNo, const QString& date)> savePostedDate;

    // ---- Matching state of review rows (defaults: nothing matched, no marks).
    std::function<bool(int row)> isRowMatched;   // IsRowMatched
    std::function<bool(int row)> isStatusMarked; // IsStatusMarked
    // The first existing-grid row from `start` with the review row's match number; 0 = none.
    // Default: compares column 16 of both grids.
    std::function<int(int row, int start)> findExistingByMatchNo;
    // Existing row's Status cell: mark removed, text shown (default: writes column 23).
    std::function<void(int existingRow, const QString& status)> setExistingStatus;
    // MarkPairMatched (default: Post? becomes " ", both rows hidden).
    std::function<void(int row, int existingRow)> markPairMatched;
    // FillRowAccount: the new security account of a row (nothing).
    std::function<void(int row)> fillRowAccount;

    // ---- Files. SaveUnposted(file name): the rows not hidden go to the unposted file; true
    // when it was written. Default: nothing, true.
    std::function<bool(const QString& fileName)> saveUnposted;

    // ---- Securities: symbol file and database (defaults: none).
    std::function<void(const QString& symbol)> addSymbol;
    std::function<bool()> secDBAvailable;
    std::function<QString(const QString& symbol, const QString& field)> secReadTextField;

    // ---- Windows.
    std::function<void(const QString& caption, const QString& line1, const QString& line2)> progressShow;
    std::function<void(const QString& line2, int percent)> progressUpdate;
    std::function<void()> progressClose;
    std::function<bool()> viewTransSummaryAfterPost; // mnuViewTransSummaryAfterPost checked (false)
    std::function<void()> viewTransSummary;
    // Account lists told of new accounts (nothing).
    std::function<void()> actListChanged;

    // ---- Tests: called at named points inside the posting of one row; a throw there is a
    // failure in the middle of the row.
    std::function<void(const char* point)> faultPoint;
};

PostingHooksSet& PostingHooks();
void ResetPostingHooks();

} // namespace mv
