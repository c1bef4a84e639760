#include "engine/rows/total_rows.h"

#include "data/accounts/account_classes.h"
#include "data/accounts/accounts_table.h"
#include "data/accounts/balances_table.h"
#include "engine/core/cap_gain.h"
#include "engine/rows/trn_engine.h"
#include "platform/vb/vb_runtime.h"
#include "shell/alerts.h"
#include "shell/date_texts.h"
#include "shell/globals.h"

#include <array>
#include <cmath>

namespace mv {

qint32 TotalsRowOf(qint32 accountCode) {
    return IsIncExpCode(accountCode) ? -1 : 0;
}

qint32 AccountCodeOf(qint32 accountNo) {
    auto& cache = ActCodeCache();
    if (accountNo > 0 && static_cast<size_t>(accountNo) < cache.size() && cache[accountNo] != kUnknownActCode &&
        cache[accountNo] >= 0)
        return static_cast<qint32>(cache[accountNo]);
    const qint32 code = ReadAccountRow(accountNo).code;
    // A pending entry (a new account still waiting for its chart place) is left as it is.
    if (accountNo > 0) {
        if (static_cast<size_t>(accountNo) >= cache.size())
            cache.resize(static_cast<size_t>(accountNo) + 1, kUnknownActCode);
        if (cache[accountNo] == kUnknownActCode) cache[accountNo] = code;
    }
    return code;
}

void ForgetAccountCode(qint32 accountNo) {
    auto& cache = ActCodeCache();
    if (accountNo <= 0 || static_cast<size_t>(accountNo) >= cache.size()) return;
    if (cache[accountNo] >= 0) cache[accountNo] = kUnknownActCode;
}

bool PostTotalsRow(double cents, qint32 accountCode, int month) {
    if (std::abs(cents) < 0.5) return true;
    const qint32 total = TotalsRowOf(accountCode);
    const int from = std::clamp(month, 0, 12);
    // Far from the limit the row is added to at once; near it (or missing) it is read first.
    if (BALSQLAddToMonthWithin(total, CurYear, from, -cents, cents, GetBalMax())) return true;
    std::array<double, 13> balance{};
    BALSQLReadBalanceRow(total, CurYear, balance);
    for (int m = from; m <= 12; ++m) {
        if (std::abs(balance[m] - cents) > GetBalMax()) {
            QString name;
            ACTSQLReadName(total, name);
            name = name.trimmed();
            if (name.isEmpty()) name = total == 0 ? QStringLiteral("Net Worth") : QStringLiteral("Net Income");
            // Balance months run 1 to 12 while the fiscal month names count from 0.
            AlertExclaim(QStringLiteral("Verify Balances for account:\r\n") + name + QStringLiteral(" (") +
                         QString::number(total) + QStringLiteral(")\r\nfor ") + FiscalMonthAbbr(m - 1).trimmed());
            return false;
        }
    }
    return BALSQLAddToMonth(total, CurYear, from, -cents);
}

} // namespace mv
