#include "engine/record/trn_audit.h"
#include "engine/rows/review_cells.h"

#include "engine/rows/cap_gain_cells.h"
#include "engine/core/engine_hooks.h"
#include "engine/rows/post_checks.h"
#include "engine/rows/row_payee_account.h"
#include "engine/rows/rows_follow_books.h"
#include "engine/rows/statement_trn_key.h"
#include "engine/rows/split_rows.h"
#include "engine/rows/trn_codes.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "engine/record/trn_matching.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_number.h"
#include "shell/alerts.h"
#include "shell/hourglass.h"

#include <QRegularExpression>

namespace mv {

namespace {

bool g_invalidStopped = false;

QString SignText(long n) {
    return n < 0 ? QString::number(n) : QStringLiteral(" ") + QString::number(n);
}

bool OptionOn(const char* name) {
    const auto& flag = TrnEngineHooks().optionFlag;
    return flag && flag(QString::fromLatin1(name));
}

QString WithoutDigits(QString text) {
    static const QRegularExpression digits(QStringLiteral("[0-9]"));
    return text.remove(digits);
}

} // namespace

TrnCodeStatsSet& TrnCodeStats() {
    static TrnCodeStatsSet stats;
    return stats;
}

bool& InvalidCodeMessagesStopped() {
    return g_invalidStopped;
}

void ResetTrnAudit() {
    TrnCodeStats() = TrnCodeStatsSet();
    g_invalidStopped = false;
}

bool IsTrnCode(const QString& code) {
    const auto& codes = TrnCodes();
    for (int i = 1; i <= TrnCodeCount && i < int(codes.size()); ++i)
        if (codes[size_t(i)] == code) return true;
    return false;
}

QString RowPayeeKey(int row, bool lowerCase, bool stripDigits) {
    QString key = GetTrnCell(ColRawSymbol, row);
    if (key.isEmpty()) key = GetTrnCell(ColRawCusip, row);
    if (key.isEmpty()) {
        key = GetTrnCell(ColRawName, row);
        if (stripDigits) key = WithoutDigits(key);
    }
    QString comment = GetTrnCell(ColRawComment, row);
    if (const auto& part = TrnEngineHooks().payeeKeyComment) key += part(comment, stripDigits);
    return lowerCase ? key.toLower() : key;
}

QString PayeeKeyWithCode(int row, const QString& rowKey) {
    return GetTrnCell(ColRawCode, row) + QStringLiteral("-") + GetTrnCell(ColRawSecType, row) +
           QStringLiteral("-") + rowKey;
}

QString RowPayeeFullKey(int row) {
    return PayeeKeyWithCode(row, RowPayeeKey(row, true, OptionOn("StripDigits"))).toLower();
}

QString RowPayeeFullKeyRaw(int row) {
    return PayeeKeyWithCode(row, RowPayeeKey(row, true, false)).toLower();
}

void StoreRowPayee(int row) {
    if (const auto& write = TrnEngineHooks().writeRememberedPayee)
        write(RowPayeeFullKey(row), GetTrnCell(ColPayee, row));
}

void RemoveRowPayeeKeys(int row) {
    const auto& remove = TrnEngineHooks().removeRememberedPayee;
    if (!remove) return;
    remove(RowPayeeFullKey(row));
    if (OptionOn("StripDigits")) remove(RowPayeeFullKeyRaw(row));
}

void ForgetRowPayee(int row) {
    if (const auto& remove = TrnEngineHooks().removeRememberedPayee) remove(RowPayeeFullKey(row));
}

void RememberRowPayee(int row) {
    const auto& checked = TrnEngineHooks().rememberPayChecked;
    if (checked && checked()) {
        StoreRowPayee(row);
        PropagateRowPayee(row);
    } else {
        RemoveRowPayeeKeys(row);
    }
}

void PropagateRowPayee(int row) {
    const auto& hooks = TrnEngineHooks();
    const int last = ReviewGrid().DataRowCnt();
    auto inSplit = [&](int r) { return hooks.inSplitRowRange && hooks.inSplitRowRange(r); };
    if (row >= last || inSplit(row)) return;
    const bool strip = OptionOn("StripDigits");
    const QString key = RowPayeeKey(row, true, strip);
    const QString type = GetTrnCell(ColRawSecType, row);
    const QString code = GetTrnCell(ColRawCode, row);
    for (int r = row; r <= last; ++r) {
        if (!GetTrnCell(ColPayee, r).isEmpty() || inSplit(r)) continue;
        if (GetTrnCell(ColRawSecType, r) != type || GetTrnCell(ColRawCode, r) != code) continue;
        if (RowPayeeKey(r, true, strip) != key) continue;
        AssignRowPayee(r);
    }
}

void MarkSplitRows(int firstRow, int rowCount) {
    if (rowCount < 2 || firstRow < 1) return;
    // The split wrote its lines upwards from the row split: the rows above it are new, and
    // carry the place and own ID of that row's statement transaction wherever a sort takes them.
    auto& g = ReviewGrid();
    QStringList place;
    if (const QVariant data = g.RowData(firstRow + rowCount - 1); data.typeId() == QMetaType::QString)
        for (const QString& pair : data.toString().split(QLatin1Char('&')))
            if (pair.startsWith(QLatin1String("nth=")) || pair.startsWith(QLatin1String("of=")) ||
                pair.startsWith(QString(kOwnIdMark) + QLatin1Char('=')) ||
                pair.startsWith(QString(kDatedMark) + QLatin1Char('=')) ||
                pair.startsWith(QString(kRangeMark) + QLatin1Char('=')) ||
                pair.startsWith(QString(kTypedMark) + QLatin1Char('=')) ||
                pair.startsWith(QString(kWholeMark) + QLatin1Char('=')))
                place << pair;
    const int split = firstRow + rowCount - 1;
    for (int r = firstRow; r < split; ++r)
        MarkSplitAddedRow(r, place.join(QLatin1Char('&')));
    // Split by the user, a line the load offered is the user's own lines now.
    SetReviewRowOfferedRest(split, false);
}

void RestoreTypedCells(int row) {
    auto& g = ReviewGrid();
    const QVariant data = g.RowData(row);
    if (data.typeId() != QMetaType::QVariantMap) return;
    const QVariantMap cells = data.toMap();
    for (auto it = cells.cbegin(); it != cells.cend(); ++it)
        if (it.key() != kSplitKey && it.key() != QLatin1String("nth") && it.key() != QLatin1String("of") &&
            it.key() != kOwnIdMark && it.key() != kDatedMark && it.key() != kRangeMark && it.key() != kTypedMark &&
            it.key() != kWholeMark && it.key() != kRestMark)
            SetTrnCell(it.key().toInt(), row, it.value().toString());
    g.SetRowData(row, QVariant());
    const int nth = cells.value(QStringLiteral("nth")).toInt(), of = cells.value(QStringLiteral("of")).toInt();
    // Its own ID stays with the row, as the reader gave it, and its statement's date, as the line
    // carried it.
    QString own = cells.contains(kOwnIdMark)
                      ? QLatin1Char('&') + OwnIdPair(cells.value(kOwnIdMark).toString())
                      : QString();
    if (cells.contains(kDatedMark)) own += QLatin1Char('&') + DatedPair(cells.value(kDatedMark).toString());
    if (cells.contains(kRangeMark)) own += QLatin1Char('&') + RangePair(cells.value(kRangeMark).toString());
    if (cells.contains(kTypedMark)) own += QLatin1Char('&') + TypedPair(cells.value(kTypedMark).toString());
    if (cells.contains(kWholeMark)) own += QLatin1Char('&') + WholePair(cells.value(kWholeMark).toString());
    if (cells.contains(kRestMark)) own += QLatin1Char('&') + RestPair();
    if (cells.contains(kSplitKey)) {
        MarkSplitAddedRow(row, (nth > 0 ? QStringLiteral("nth=") + QString::number(nth) : QString()) + own);
    } else if (nth > 1 || of > 1) {
        // Its place among like transactions, and how many there are, stay with the row (another
        // like one may be gone); the first place is the one a row without a place takes anyway.
        QString marks = QStringLiteral("nth=") + QString::number(std::max(nth, 1));
        if (of > 1) marks += QStringLiteral("&of=") + QString::number(of);
        g.SetRowData(row, marks + own);
    } else if (!own.isEmpty()) {
        g.SetRowData(row, own.mid(1));
    }
}

int SplitAddedRowCount() {
    int n = 0;
    for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
        if (IsSplitAddedRow(r)) ++n;
    return n;
}

void AssignRowPayee(int row) {
    const auto& hooks = TrnEngineHooks();
    const QString name = hooks.currentPayeeDisplayName ? hooks.currentPayeeDisplayName() : QString();
    const long number = hooks.currentPayeeNo ? hooks.currentPayeeNo() : 0;
    const QString accountBefore = GetTrnCell(ColAccount, row).trimmed();
    SetRowPayee(row, name, number);
    std::vector<std::pair<int, long>> lines;
    // A security row's account is the security or its lot (chosen, proposed or split), never
    // the account of the payee's automatic entry.
    const bool keepAccount = IsSecurityTrnRow(row);
    if (hooks.currentPayeeLines && !keepAccount) lines = hooks.currentPayeeLines();
    auto accountAt = [&](size_t i) { return i < lines.size() && i < 100 ? lines[i].second : 0L; };
    auto actionAt = [&](size_t i) { return i < lines.size() && i < 100 ? lines[i].first : 0; };
    int taken = 0;
    QString assigned; // the account a payee's line put on the row
    for (size_t i = 0; i < lines.size() && i < 100; ++i) {
        const int action = actionAt(i);
        if (action == 0) break;
        if (action == 1 || action == -1) continue;
        ++taken;
        if (taken == 2) {
            const bool nextEmpty = accountAt(i + 1) == 0;
            const bool pairEmpty = (action == 17 || action == -17) && accountAt(i + 2) == 0;
            if (!nextEmpty && !pairEmpty) break;
        } else if (taken >= 3) {
            break;
        }
        const long account = accountAt(i);
        if (account > 0 && account != GetJournalNo()) {
            const QString accountName = hooks.accountName ? hooks.accountName(account) : QString();
            if (!accountName.startsWith(QStringLiteral("~Del~"))) {
                int flag = 0;
                AssignRowAccount(row, account, accountName, flag);
                assigned = GetTrnCell(ColAccount, row).trimmed();
            } else if (GetTrnCell(ColAccount, row).trimmed().isEmpty()) {
                // The payee's account was deleted: the row's refusal names it.
                NoteAccountDeletedUnderRow(row, accountName.mid(5));
            }
        }
    }
    // The payee's own account takes the place of one already on the row: the user is told (only
    // of an account one of the payee's lines gave).
    const QString accountNow = GetTrnCell(ColAccount, row).trimmed();
    if (!accountBefore.isEmpty() && accountNow != accountBefore && !assigned.isEmpty() && accountNow == assigned)
        SetStatusText(QStringLiteral("Account ") + accountBefore + QStringLiteral(" replaced by ") + accountNow +
                      QStringLiteral(", the account of payee ") + name.trimmed() + QStringLiteral(" (row") +
                      SignText(row) + QStringLiteral(")"));
    if (hooks.setPostCheck) hooks.setPostCheck(row);
}

void GiveRowLoadPayee(int row) {
    const QString code = GetTrnCell(ColRawCode, row);
    if (!IsTrnCode(code)) return;
    const bool strip = OptionOn("StripDigits");
    const QString type = GetTrnCell(ColRawSecType, row);
    const QString name = GetTrnCell(ColRawName, row);
    QString payee = FindRememberedPayee(code, type, RowPayeeKey(row, true, strip), name);
    if (payee.isEmpty() && strip) payee = FindRememberedPayee(code, type, RowPayeeKey(row, true, false), name);
    const auto& hooks = TrnEngineHooks();
    if (!payee.isEmpty() && hooks.findPayeeByName && hooks.findPayeeByName(payee) > 0) AssignRowPayee(row);
    if (hooks.proposeSecActName)
        hooks.proposeSecActName(row);
    else
        ProposeSecActName(row);
}

// A split's memo says what it does to the lots (ShowSplitRowPlans): the options' memo never
// takes its place.
static void SetRowMemoUnlessSplit(int row) {
    if (IsStockSplitRow(row) && !GetTrnCell(ColMemo, row).trimmed().isEmpty()) return;
    SetRowMemo(row);
}

void ProposeSecActName(int row) {
    // A split changes the lots the books hold: it names no account of its own.
    if (IsRowMatched(row) || !GetTrnCell(ColActNo, row).trimmed().isEmpty() || !IsOpeningTrnRow(row) ||
        IsStockSplitRow(row))
        return;
    const auto& hooks = TrnEngineHooks();
    const auto on = [&](const char* name) { return hooks.optionFlag && hooks.optionFlag(QString::fromLatin1(name)); };
    QString name;
    if (on("AutoFillSecName")) {
        // Without a name part to build from, the cell keeps what it holds.
        if (!(on("CreateSecNameSymbol") || on("CreateSecNameOnly") || on("CreateSecNameQty") ||
              on("CreateSecNameDate") || on("CreateSecNameQual")))
            return;
        name = MakeSecActName(row);
    }
    SetTrnCell(ColAccount, row, name);
    if (ReviewGrid().ActiveRow() == row && hooks.setAccountCombo) hooks.setAccountCombo(name, QString());
}

namespace {

// Each row another copy booked since the audit (shown matched, or unticked as in the books), not
// posted here, with its amount as the audit counts it.
template <typename F>
void ForEachRowBookedElsewhere(F each) {
    const TrnCodeStatsSet& stats = TrnCodeStats();
    if (stats.bookedElsewhere.isEmpty()) return;
    const auto keys = ReviewRowTrnKeys();
    for (int row = 1; row <= ReviewGrid().DataRowCnt() && row <= int(keys.size()); ++row) {
        if (!stats.bookedElsewhere.contains(keys[size_t(row - 1)].key) || IsRowPosted(row)) continue;
        double amount = GetRowSignedAmount(row);
        if (IsTransferInRow(row) && !IsStockSplitRow(row)) amount = 0;
        each(row, amount);
    }
}

} // namespace

TrnCodeStatsSet SummaryTrnCodeStats() {
    TrnCodeStatsSet stats = TrnCodeStats();
    ForEachRowBookedElsewhere([&stats](int row, double amount) {
        const int code = TrnCodeIndex(GetTrnCell(ColRawCode, row));
        if (code < 1 || code >= 18) return;
        if (!IsSplitAddedRow(row)) stats.countPosted[size_t(code)] += 1;
        stats.amountPosted[size_t(code)] += amount;
    });
    return stats;
}

double SummaryMatchedTotal() {
    double total = GetMatchedTotal();
    ForEachRowBookedElsewhere([&total](int row, double) {
        if (IsRowMatched(row)) total -= GetRowSignedAmount(row);
    });
    return total;
}

void AuditTransactions() {
    auto& stats = TrnCodeStats();
    for (int i = 1; i <= TrnCodeCount && i < 18; ++i) {
        stats.countLoaded[size_t(i)] = 0;
        stats.amountLoaded[size_t(i)] = 0;
        stats.countPosted[size_t(i)] = 0;
        stats.amountPosted[size_t(i)] = 0;
    }
    stats.bookedElsewhere.clear();
    auto& g = ReviewGrid();
    if (g.DataRowCnt() == 0) return;
    SetupTrnGrid();
    const auto& hooks = TrnEngineHooks();
    HourglassOn();
    if (hooks.showProgress)
        hooks.showProgress(QStringLiteral("Auditing Transactions"), QStringLiteral("Auditing Transactions"),
                           QString());
    g.SetReDraw(false);
    bool prompt = true;
    QStringList keptLost; // what kept rows lost to changes made since they were kept
    // What loaded rows lost to another copy's changes since this copy read its lists; each
    // payee and account is read from the books once.
    QStringList loadedLost;
    BooksNames booksNames;
    const int filled = g.DataRowCnt();
    for (int row = 1; row <= filled; ++row) {
        const QString code = GetTrnCell(ColRawCode, row);
        if (IsTrnCode(code)) {
            SetRowDateFromBroker(row);
            bool strip = OptionOn("StripDigits");
            const QString type = GetTrnCell(ColRawSecType, row);
            const QString name = GetTrnCell(ColRawName, row);
            QString payee = FindRememberedPayee(code, type, RowPayeeKey(row, true, strip), name);
            if (payee.isEmpty() && strip)
                payee = FindRememberedPayee(code, type, RowPayeeKey(row, true, false), name);
            if (!payee.isEmpty()) {
                const int at = hooks.findPayeeByName ? hooks.findPayeeByName(payee) : 0;
                if (at > 0) {
                    AssignRowPayee(row);
                } else if (prompt) {
                    const int answer =
                        vb::MsgBox(QStringLiteral("Payee/payor:\r\n") + payee +
                                       QStringLiteral("\r\nnot found for transaction on row") +
                                       SignText(row) + QStringLiteral("\r\n\r\nPrompt with future messages?"),
                                   vb::vbYesNoCancel);
                    if (answer == vb::vbNo) prompt = false;
                }
            }
            SetRowStatus(row);
            SetRowMemoUnlessSplit(row);
            int codeNo = 0;
            double amount = 0;
            if (hooks.deriveReviewColumns)
                hooks.deriveReviewColumns(row, code, codeNo, amount);
            else
                DeriveReviewCells(row, code, codeNo, amount);
            if (hooks.proposeSecActName)
                hooks.proposeSecActName(row);
            else
                ProposeSecActName(row);
            // A row reloaded from the unposted file keeps what the user had typed into it, and
            // follows what the books changed since.
            const bool kept = g.RowData(row).typeId() == QMetaType::QVariantMap;
            RestoreTypedCells(row);
            KeptRowFollowsBooks(row, kept ? keptLost : loadedLost, &booksNames);
            // Shares moved in move no cash: the cost the row shows is no amount of the journal.
            if (IsTransferInRow(row) && !IsStockSplitRow(row)) amount = 0;
            if (codeNo >= 0 && codeNo < 18) {
                // A lot row a split added (kept and loaded again) is part of the broker's one
                // transaction: its amount counts, the transaction once.
                if (!IsSplitAddedRow(row)) stats.countLoaded[size_t(codeNo)] += 1;
                stats.amountLoaded[size_t(codeNo)] += amount;
            }
            if (hooks.setPostCheck) hooks.setPostCheck(row);
        } else if (code != QStringLiteral("; ")) {
            AskContinueMessages(QStringLiteral("Invalid Transaction Code:") + code +
                                    QStringLiteral("\r\non row:") + SignText(row),
                                g_invalidStopped);
        }
        const QString text = SignText(row) + QStringLiteral(" of") + SignText(g.DataRowCnt()) +
                             QStringLiteral(" Transactions");
        SetStatusText(text);
        if (hooks.updateProgress) hooks.updateProgress(text, vb::CInt(double(row) * 100.0 / filled));
    }
    g.SetReDraw(true);
    StampStatementTrnPlaces();
    HourglassOff();
    if (hooks.closeProgress) hooks.closeProgress();
    SetStatusText(SignText(g.DataRowCnt()) + QStringLiteral(" Total Transactions"));
    if (!keptLost.isEmpty()) vb::MsgBox(KeptRowsLostText(keptLost), vb::vbInformation);
    if (!loadedLost.isEmpty()) vb::MsgBox(LoadedRowsLostText(loadedLost), vb::vbInformation);
}

// Shown once the loaded rows are matched too, so its match line holds what was matched.
void ViewSummaryAfterLoad() {
    const auto& hooks = TrnEngineHooks();
    if (ReviewGrid().DataRowCnt() == 0) return; // nothing was loaded
    if (hooks.viewTransSummaryAfterLoad && hooks.viewTransSummaryAfterLoad() && hooks.viewTransSummary)
        hooks.viewTransSummary();
}

// After the options were saved: rows without a payee take a remembered payee, rows not
// matched to an existing transaction take the default status (a matched row's status is the
// change the user asks of the existing transaction), the memos are built again when a memo
// option changed, opening rows get their proposed account name and sales their gain account.
void ApplyOptionsToRows(bool memosChanged) {
    auto& g = ReviewGrid();
    const int filled = g.DataRowCnt();
    if (filled == 0) return;
    const auto& hooks = TrnEngineHooks();
    HourglassOn();
    g.SetReDraw(false);
    bool prompt = true;
    for (int row = 1; row <= filled; ++row) {
        const QString code = GetTrnCell(ColRawCode, row);
        // A posted row is in the books as it was posted: the options change nothing there.
        if (!IsTrnCode(code) || IsRowPosted(row)) continue;
        if (GetTrnCell(ColPayee, row).trimmed().isEmpty()) {
            const bool strip = OptionOn("StripDigits");
            const QString type = GetTrnCell(ColRawSecType, row);
            const QString name = GetTrnCell(ColRawName, row);
            QString payee = FindRememberedPayee(code, type, RowPayeeKey(row, true, strip), name);
            if (payee.isEmpty() && strip) payee = FindRememberedPayee(code, type, RowPayeeKey(row, true, false), name);
            if (!payee.isEmpty()) {
                if (hooks.findPayeeByName && hooks.findPayeeByName(payee) > 0) {
                    AssignRowPayee(row);
                } else if (prompt) {
                    const int answer =
                        vb::MsgBox(QStringLiteral("Payee/payor:\r\n") + payee +
                                       QStringLiteral("\r\nnot found for transaction on row") + SignText(row) +
                                       QStringLiteral("\r\n\r\nPrompt with future messages?"),
                                   vb::vbYesNoCancel);
                    if (answer == vb::vbNo) prompt = false;
                }
            }
        }
        if (!IsRowMatched(row)) SetRowStatus(row);
        if (memosChanged) SetRowMemoUnlessSplit(row);
        if (hooks.proposeSecActName)
            hooks.proposeSecActName(row);
        else
            ProposeSecActName(row);
        FillMissingCapGainAccount(row);
        if (hooks.setPostCheck) hooks.setPostCheck(row);
    }
    g.SetReDraw(true);
    HourglassOff();
}

} // namespace mv
