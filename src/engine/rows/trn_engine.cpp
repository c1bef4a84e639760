/*
 * Keeps the run's loose values in one static EngineState that the accessors below read and write.
 * The two work arrays are handed out by reference, so callers size and fill them in place. Setting
 * the status text also passes it to a hook when one is installed. The payee and chart index arrays
 * are plain globals outside that struct, so clearing the state leaves them alone.
 */
#include "engine/rows/trn_engine.h"

#include "engine/core/engine_hooks.h"
#include "shell/strings.h"

namespace mv {

std::vector<qint32> CurPayIdxList;
COAIdxArrays CurCOAIdx;

namespace {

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

// Built on the first call, so no accessor depends on the order in which static objects are
// initialised.
EngineState& S() {
    static EngineState state;
    return state;
}

} // namespace

long GetJournalNo() {
    return S().journalNo;
}

void SetJournalNo(long journal) {
    S().journalNo = journal;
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

// The text is stored before the hook runs, so a hook that calls GetStatusText already sees the new
// one.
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

// "12345678" has its first four characters masked and ends in "5678"; "1234" comes back whole.
QString MaskedBrokerAcctNo() {
    const QString& number = S().brokerAcctNo;
    if (number.size() < 5) return number;
    return MaskChars(number.left(number.size() - 4)) + number.right(4);
}

// The status text is emptied here without calling the hook.
void ClearTrnEngineState() {
    S() = EngineState();
}

} // namespace mv
