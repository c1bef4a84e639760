#include "engine/rows/trn_engine.h"

#include "engine/rows/cap_gain_cells.h"
#include "engine/rows/post_checks.h"

#include "data/accounts/accounts_table.h"
#include "data/transactions/payee_index.h"
#include "data/transactions/statement_bookings_table.h"
#include "engine/rows/security_positions.h"

#include "engine/core/engine_hooks.h"
#include "engine/rows/trn_grid.h"
#include "platform/msgbox/msgbox.h"
#include "shell/globals.h"
#include "shell/number_entry.h"
#include "shell/strings.h"

namespace mv {

std::vector<qint32> CurPayIdxList;
COAIdxArrays CurCOAIdx;

namespace {

constexpr size_t kIndexListStart = 101; // 0 to 100

struct EngineState {
    long journalNo = 0;
    int postMonthNo = 0;
    std::vector<long> newActCodeList;
    std::vector<long> actCodeCache;
    double matchedTotal = 0;
    bool existingTrnRead = false;
    QColor gridBackColor = QColor(0, 0, 0);
    QString payeeComboText;
    QString accountComboText;
    QString statusText;
    QString brokerAcctNo;
};

QString RTrim(const QString& text) {
    auto n = text.size();
    while (n > 0 && text.at(n - 1) == QLatin1Char(' '))
        --n;
    return text.left(n);
}

EngineState& S() {
    static EngineState state;
    return state;
}

} // namespace

TrnEngineLoaders& EngineLoaders() {
    static TrnEngineLoaders loaders;
    return loaders;
}

void InitTrnEngine(long journal, int month) {
    auto& s = S();
    s.journalNo = journal;
    s.postMonthNo = month;

    CurCOAIdx.Account_Code.assign(2, 0);
    CurCOAIdx.Group_Type.assign(2, 0);
    CurCOAIdx.Tax_Code.assign(2, 0);
    CurCOAIdx.Pass.assign(2, 0);
    CurCOAIdx.Group_No.assign(2, 0);

    const auto& hooks = TrnEngineHooks();
    if (hooks.resetCOASel) hooks.resetCOASel();
    if (hooks.letCOASelSingle) hooks.letCOASelSingle(true);

    const auto& loaders = EngineLoaders();
    CurPayIdxList.assign(kIndexListStart, 0);
    if (loaders.payIdxReadAll)
        loaders.payIdxReadAll(CurPayIdxList);
    else
        PAYIDXSQLReadAll(CurPayIdxList);
    if (hooks.payFileOpen) hooks.payFileOpen();

    ActIdxList.assign(kIndexListStart, 0);
    if (loaders.actIdxReadAll)
        loaders.actIdxReadAll(ActIdxList);
    else
        ACTIDXSQLReadAll(ActIdxList, nullptr, false);

    long maxAct = loaders.maxActNo ? loaders.maxActNo() : MAXACTNo();
    if (maxAct < 0) maxAct = 0;
    s.newActCodeList.assign(size_t(maxAct) + 1, 0);
    s.actCodeCache.assign(size_t(maxAct) + 1, kUnknownActCode);
    ResetPositionWarnings();
}

long GetJournalNo() {
    return S().journalNo;
}

int GetPostMonthNo() {
    return S().postMonthNo;
}

void SetPostMonthNo(int month) {
    S().postMonthNo = month;
}

std::vector<long>& NewActCodeList() {
    return S().newActCodeList;
}

std::vector<long>& ActCodeCache() {
    return S().actCodeCache;
}

double GetMatchedTotal() {
    return S().matchedTotal;
}

void SetMatchedTotal(double total) {
    S().matchedTotal = total;
}

void AddToMatchedTotal(double amount) {
    S().matchedTotal += amount;
}

bool GetExistingTrnRead() {
    return S().existingTrnRead;
}

void SetExistingTrnRead(int flag) {
    S().existingTrnRead = flag != 0;
}

void SetGridBackColor(const QColor& color) {
    S().gridBackColor = color;
}

QColor GetGridBackColor() {
    return S().gridBackColor;
}

void SetPayeeComboText(const QString& text) {
    S().payeeComboText = text;
}

QString GetPayeeComboText() {
    return S().payeeComboText;
}

void SetAccountComboText(const QString& text) {
    S().accountComboText = text;
}

QString GetAccountComboText() {
    return S().accountComboText;
}

void SetStatusText(const QString& text) {
    S().statusText = text;
    if (TrnEngineHooks().setStatusText) TrnEngineHooks().setStatusText(text);
}

void ClearStatusText() {
    SetStatusText(QString());
}

QString GetStatusText() {
    return S().statusText;
}

QString GetBrokerAcctNo() {
    return S().brokerAcctNo;
}

QString SetBrokerAcctNo(const QString& number) {
    S().brokerAcctNo = number;
    return QString();
}

QString MaskedBrokerAcctNo() {
    const QString& number = S().brokerAcctNo;
    if (number.size() < 5) return number;
    return MaskChars(number.left(number.size() - 4)) + number.right(4);
}

void ShowInvestmentData(bool show) {
    auto& g = ReviewGrid();
    g.SetReDraw(false);
    for (int col = 1; col <= ColMatchNo; ++col)
        g.SetColHiddenAt(col, !show);
    g.SetReDraw(true);
    if (show) g.SetLeftCol(1);
}

void SetTrnCell(int col, int row, const QVariant& value) {
    if (value.typeId() == QMetaType::QString) {
        PutSpreadText(ReviewGrid(), col, row, TrnTextFit(col, value.toString()));
        return;
    }
    PutSpreadText(ReviewGrid(), col, row, value);
}

void SetRowPayee(int row, const QString& name, long number) {
    const QString trimmed = RTrim(name);
    const QString numberText = SignColumnText(number);
    const auto& combo = TrnEngineHooks().setPayeeCombo;
    if (combo) combo(trimmed, numberText);
    SetTrnCell(ColPayNo, row, trimmed.isEmpty() ? QString() : numberText);
    if (combo) combo(trimmed, numberText);
    SetPayeeComboText(trimmed);
    SetTrnCell(ColPayee, row, trimmed);
}

void SetRowAccount(int row, const QString& name, long number) {
    const QString trimmed = RTrim(name);
    const QString numberText = SignColumnText(number);
    const auto& combo = TrnEngineHooks().setAccountCombo;
    const QString nameBefore = GetTrnCell(ColAccount, row);
    const QString numberBefore = GetTrnCell(ColActNo, row);
    if (combo) combo(trimmed, numberText);
    SetTrnCell(ColActNo, row, number != 0 ? numberText : QString());
    if (combo) combo(trimmed, numberText);
    SetAccountComboText(trimmed);
    SetTrnCell(ColAccount, row, trimmed);
    if (number != 0 && TrnEngineHooks().checkRowSale) {
        // Only this check's Cancel keeps the account the row had, never one asked before.
        ForgetSaleCheckCancelled();
        TrnEngineHooks().checkRowSale(row);
        // Cancel at the sale's question: the row keeps the account it had.
        if (SaleCheckCancelled()) {
            if (combo) combo(nameBefore.trimmed(), numberBefore);
            SetTrnCell(ColActNo, row, numberBefore);
            SetAccountComboText(nameBefore.trimmed());
            SetTrnCell(ColAccount, row, nameBefore);
        }
    }
}

void AssignRowAccount(int row, long accountNo, const QString& accountName, int& flag) {
    flag = 0;
    if (accountNo == GetJournalNo()) {
        vb::MsgBox(QStringLiteral("Account cannot be journal."), vb::vbOKOnly, ProgramTitle());
        return;
    }
    if (accountNo == 0) return;
    SetRowAccount(row, accountName, accountNo);
    if (TrnEngineHooks().setPostCheck) TrnEngineHooks().setPostCheck(row);
}

void ResetTrnEngine() {
    S() = EngineState();
    ForgetGonePayeesAndAccounts();
    CurPayIdxList.clear();
    ActIdxList.clear();
    CurCOAIdx = COAIdxArrays();
    // The next run asks the books again whether they have the record of bookings, and tells
    // again of one of another shape.
    ForgetBookingsTable();
}

} // namespace mv
