/*
 * Sorts format type numbers into classes by comparison and maps held formats to sold ones and
 * back. The wider classes are built from the narrower ones, so adding a number to a small class
 * also changes those that call it. The two mappings repeat the same pairs by hand and must be kept
 * in step with the classes.
 */
#include "data/accounts/format_classes.h"

namespace mv {
namespace {
bool In(qint16 ft, qint16 lo, qint16 hi) {
    return ft >= lo && ft <= hi;
}
} // namespace

// Takes the held format 7 and its sold counterpart 48 alike; IsBondFt does the same with 8 and 45.
bool IsStockFt(qint16 ft) {
    return ft == 7 || ft == 48;
}
bool IsBondFt(qint16 ft) {
    return ft == 8 || ft == 45;
}
bool IsBrokerCashFt(qint16 ft) {
    return ft == 44;
}
bool IsIRASecurityFt(qint16 ft) {
    return ft == 24 || ft == 53;
}
bool IsPrivEquityFMVFt(qint16 ft) {
    return ft == 57;
}
bool IsPrivEquityFt(qint16 ft) {
    return In(ft, 54, 59);
}
bool IsLongTermInvFt(qint16 ft) {
    return ft == 12;
}
bool IsHeldMutualFundFt(qint16 ft) {
    return ft == 46 || ft == 47;
}
bool IsEquityFundFt(qint16 ft) {
    return ft == 46 || ft == 51;
}
bool IsFixedIncFundFt(qint16 ft) {
    return ft == 47 || ft == 52;
}
bool IsMutualFundFt(qint16 ft) {
    return IsEquityFundFt(ft) || IsFixedIncFundFt(ft);
}
bool IsNonIRASecurityFt(qint16 ft) {
    return In(ft, 7, 11) || IsHeldMutualFundFt(ft);
}
bool IsSecurityFt(qint16 ft) {
    return IsNonIRASecurityFt(ft) || ft == 24;
}
// Exactly the formats SoldFormatofFt gives for those in IsNonIRASecurityFt, so a new pair belongs
// in both classes and both mappings.
bool IsSoldNonIRASecurityFt(qint16 ft) {
    return ft == 13 || ft == 45 || In(ft, 48, 52);
}
bool IsSoldSecurityFt(qint16 ft) {
    return IsSoldNonIRASecurityFt(ft) || ft == 53;
}
bool IsSoldFt(qint16 ft) {
    return IsSoldSecurityFt(ft) || ft == 43;
}
bool IsSecurityOrCashFt(qint16 ft) {
    return IsSoldSecurityFt(ft) || IsSecurityFt(ft) || ft == 44;
}
bool IsOtherInvHeldFt(qint16 ft) {
    return ft == 12 || ft == 18 || In(ft, 20, 22) || ft == 26 || ft == 30 || ft == 32 || ft == 34 ||
           IsPrivEquityFt(ft);
}
bool IsOtherInvFt(qint16 ft) {
    return IsOtherInvHeldFt(ft) || ft == 43;
}
bool IsInvestmentFt(qint16 ft) {
    return IsOtherInvFt(ft) || IsSecurityOrCashFt(ft);
}
bool IsQtyAssetNonIRAFt(qint16 ft) {
    return In(ft, 6, 13) || ft == 18 || In(ft, 20, 22) || In(ft, 26, 28) || ft == 30 || ft == 32 ||
           ft == 34 || ft == 43 || IsSoldNonIRASecurityFt(ft) || IsMutualFundFt(ft);
}
// Differs from IsInvestmentFt both ways: 6, 27 and 28 are only in this class, 44 and 54 to 59 only
// in that one.
bool IsQtyAssetFt(qint16 ft) {
    return IsQtyAssetNonIRAFt(ft) || IsIRASecurityFt(ft);
}

qint16 SoldFormatofFt(qint16 ft) {
    switch (ft) {
    case 8:
    case 45:
        return 45;
    case 7:
        return 48;
    case 9:
        return 49;
    case 10:
        return 50;
    case 46:
        return 51;
    case 47:
        return 52;
    case 24:
        return 53;
    case 11:
    case 13:
        return 13;
    // 34 keeps its number when sold, so IsSoldFt is false for it.
    case 34:
        return 34;
    // The held format is lost here: 12 becomes 43, which HeldFormatofFt turns into 30.
    default:
        return 43;
    }
}

qint16 HeldFormatofFt(qint16 ft) {
    switch (ft) {
    case 13:
        return 11;
    case 43:
        return 30;
    case 45:
        return 8;
    case 48:
        return 7;
    case 49:
        return 9;
    case 50:
        return 10;
    case 51:
        return 46;
    case 52:
        return 47;
    case 53:
        return 24;
    default:
        return ft;
    }
}

// A price of 985 gives 98.5 for 8 or 45. Each call divides again, so apply it once.
double BondPriceAdjust(double price, qint16 ft) {
    return IsBondFt(ft) ? price / 10.0 : price;
}

} // namespace mv
