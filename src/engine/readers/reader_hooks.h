#pragma once
// What the statement loader asks of the layers above the engine: the statement parsers of
// the download library, the file-selection window, the main window's menu items and panes,
// the per-account options and the positions window. The program sets them at start-up;
// tests set fakes. An unset hook does nothing and answers with an empty value (the menu
// checks answer false).
#include "engine/readers/ofx_pos_record.h"

#include <QString>

#include <functional>

namespace mv {

struct ReaderHooksSet {
    // ---- Statement parsers (download library). Each takes one line and the loader's
    // per-line skipped flag; the investment parser also the account-found flag, the QIF
    // parser its two per-file state values. The OFX parsers may get a long line in parts
    // (each cut before a tag): lineEnds is false for every part but the last.
    std::function<void(const QString& text, bool lineEnds, bool& skipped, bool& acctFound)> parseOFXInvLine;
    std::function<void(const QString& text, bool lineEnds, bool& skipped)> parseOFXPosLine;
    // Bank and credit-card statements (BANKMSGSRSV1, CREDITCARDMSGSRSV1).
    std::function<void(const QString& text, bool lineEnds, bool& skipped, bool& acctFound)> parseOFXBankLine;
    std::function<void(const QString& line, bool& skipped, bool& sectionTaken, QString& sectionType)>
        parseQIFLine;
    // A new file: the parsers start from a clean state (the user's message switches stay).
    std::function<void()> resetOFXParseState;
    // An OFX file read to its end: what the parsers hold open ends there. Takes the skipped flag.
    std::function<void(bool& skipped)> endOFXFile;
    // Whether an account id of a statement (or of an unposted file's line) is the current
    // brokerage account's: leading zeros and the account's list of ids count. Unset: the
    // normalised texts must be equal.
    std::function<bool(const QString& acctId, const QString& brokerAcctNo)> isCurrentAcctId;
    // The statement period of the OFX file ("" clears).
    std::function<void(const QString& text)> setStmtDateStart;
    std::function<void(const QString& text)> setStmtDateEnd;

    // ---- File-selection window, shown modally. It hands its choice to the engine through
    // SetTrnFileName, SetBrokerId, SetTrnDateFrom and SetTrnDateTo before it closes.
    std::function<void()> showFileWindow;
    // The main window unloads: no statement file was chosen. Unset: the program ends.
    std::function<void()> unloadMainWindow;
    // Another statement was chosen while rows are under review: the rows typed into are kept
    // (saved or asked about) before the grid is emptied. The open statement is still the
    // current one while it runs. False: they are not kept, and the open stops with the rows
    // left as they were. Unset: nothing is kept.
    std::function<bool()> keepRowsBeforeOpen;
    // Main window.
    std::function<bool()> viewInvestmentDataChecked; // mnuViewInvestmentData
    std::function<bool()> viewRowNoChecked;          // mnuViewRowNo
    std::function<void(const QString& caption)> setMainCaption;
    std::function<void(const QString& menuName, bool enabled)> enableMenu; // mnuFilePrint, ...
    std::function<void(int row)> showBrokerStmt;                           // statement pane
    std::function<void(int firstRow, int rowCount)> setSplitRowRange;
    // Positions window.
    std::function<void()> unloadPositions;
    // Notepad on a file, with a caption for the "does not exist" message.
    std::function<void(const QString& path, const QString& caption)> viewInNotepad;

    // ---- Options of the brokerage account (its section of the options file).
    std::function<void(const QString& brokerAcctNo)> loadTrnOptions;
    std::function<void(const QString& brokerAcctNo)> loadRememberPayee;
    std::function<QString(const QString& brokerAcctNo)> loadPostedDate;
    std::function<void(const QString& brokerAcctNo, const QString& brokerId)> saveBroker;
    // The name the firm list shows for a broker id ("" unset).
    std::function<QString(const QString& brokerId)> brokerName;

    // ---- Positions store (the Positions window's grid). The position parser fills one
    // record tag by tag and commits it as a row, or merges a security description into the
    // row of that security.
    std::function<void(const QString& tag, const QString& value, OFXPosRecord& record)> positionTagToField;
    std::function<void(const QString& acctId, const QString& uniqueId, const OFXPosRecord& record)>
        addPositionRow;
    std::function<void(const QString& uniqueId, const OFXPosRecord& record)> mergeSecInfoRow;
};

ReaderHooksSet& TrnReaderHooks();
void ResetTrnReaderHooks();

} // namespace mv
