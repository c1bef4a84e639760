/*
 * Sorts account codes into classes and special groups by range comparisons alone; nothing is
 * looked up or stored. The class tests take their bounds from the header's constants, while
 * ClassofCode, MajorClassofCode and IsUnrealGainCode carry the numbers themselves, so a moved
 * bound has to be changed in both places. The journal tests are separate code lists that may
 * overlap.
 */
#include "data/accounts/account_classes.h"

#include "platform/vb/vb_runtime.h"

namespace mv {

qint16 ClassofCode(qint32 code) {
    // Integer division truncates toward zero, so -9999 to -1 give 0.
    qint32 cls = code / 10000;
    // Classes 1 and 2 share the 10000 block, so codes above 12999 move up by one: 12999 gives 1,
    // 13000 gives 1 + 1 = 2 and 20000 gives 2 + 1 = 3.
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

bool IsBalSheetCode(qint32 code) {
    return code >= 0 && code < kFirstIncomeCode;
}

bool IsAssetCode(qint32 code) {
    return code >= 0 && code < kFirstLiabilityCode;
}

bool IsExpenseCode(qint32 code) {
    return code >= kFirstExpenseCode;
}

bool IsUnrealGainCode(qint32 code) {
    return code == 10000 || (code >= 13000 && code <= 13999);
}

// There is no shift as in ClassofCode: 13500 gives 1 here and 2 there.
qint16 MajorClassofCode(qint32 code) {
    return static_cast<qint16>(code / 10000);
}

QString ClassNamebyNo(qint16 classNo) {
    static const char* const names[] = {"Asset", "Liability", "Equity", "Income", "Expense"};
    if (classNo >= 0 && classNo <= 4) return QString::fromLatin1(names[classNo]);
    return QStringLiteral("Invalid Class") + vb::Str(int(classNo));
}

namespace {
bool In(qint32 code, qint32 low, qint32 high) {
    return code >= low && code <= high;
}
} // namespace

bool IsCheckJnl(qint32 code) {
    return In(code, 102, 105) || code == 2504;
}
bool IsBankIDJnl(qint32 code) {
    return In(code, 120, 130) || In(code, 2506, 2510);
}
bool IsCreditCardJnl(qint32 code) {
    return In(code, 10101, 10105) || code == 10140 || code == 12501;
}
bool IsJnlCode101(qint32 code) {
    return code == 101 || code == 2502;
}
bool IsJEJnl(qint32 code) {
    return In(code, 195, 197) || In(code, 2595, 2597);
}
bool IsInvNoJnl(qint32 code) {
    return code == 180 || code == 2515;
}
bool IsRefNoJnl(qint32 code) {
    return code == 10110 || code == 12502 || code == 12510;
}
bool IsJnlCode170(qint32 code) {
    return code == 170;
}
bool IsJnlCode400(qint32 code) {
    return In(code, 400, 406) || code == 410 || code == 412 || code == 414 || In(code, 416, 424) ||
           In(code, 490, 495);
}
bool IsBankStyleJnl(qint32 code) {
    // The first range also takes the codes between the check and bank lists: 110 passes here but
    // neither IsCheckJnl nor IsBankIDJnl.
    return In(code, 102, 130) || In(code, 2504, 2510);
}
bool IsTransferClrCode(qint32 code) {
    return code == 190 || code == 199 || code == 2590 || code == 2599;
}

} // namespace mv
