#include "data/accounts/account_classes.h"

namespace mv {

qint16 ClassofCode(qint32 code) {
    // Integer division truncates toward zero, so -9999 to -1 give 0.
    qint32 cls = code / 10000;
    if (code > 12999) ++cls;
    return static_cast<qint16>(cls);
}

bool IsIncomeCode(qint32 code) {
    return code >= kFirstIncomeCode && code < kFirstExpenseCode;
}

bool IsIncExpCode(qint32 code) {
    return code >= kFirstIncomeCode;
}

bool IsLiabEquityCode(qint32 code) {
    return code >= kFirstLiabilityCode && code < kFirstIncomeCode;
}

bool IsCreditClassCode(qint32 code) {
    return code >= kFirstLiabilityCode && code < kFirstExpenseCode;
}

} // namespace mv
