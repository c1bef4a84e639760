#pragma once
// Classes of format types (stocks, bonds, funds, securities, sold holdings, investments,
// private equity ...), the sold format an account takes when its holding is sold and the
// held format of a sold one, and the bond price scale. Pure functions of the number; a
// number outside 0..59 is in no class.
#include <QtGlobal>

namespace mv {

bool IsStockFt(qint16 ft);
bool IsBondFt(qint16 ft);
bool IsBrokerCashFt(qint16 ft);
bool IsIRASecurityFt(qint16 ft);
bool IsPrivEquityFMVFt(qint16 ft);
bool IsPrivEquityFt(qint16 ft);
bool IsLongTermInvFt(qint16 ft);
bool IsHeldMutualFundFt(qint16 ft);
bool IsEquityFundFt(qint16 ft);
bool IsFixedIncFundFt(qint16 ft);
bool IsMutualFundFt(qint16 ft);
bool IsNonIRASecurityFt(qint16 ft);
bool IsSecurityFt(qint16 ft);
bool IsSoldNonIRASecurityFt(qint16 ft);
bool IsSoldSecurityFt(qint16 ft);
bool IsSoldFt(qint16 ft);
bool IsSecurityOrCashFt(qint16 ft);
bool IsOtherInvHeldFt(qint16 ft);
bool IsOtherInvFt(qint16 ft);
bool IsInvestmentFt(qint16 ft);
bool IsQtyAssetNonIRAFt(qint16 ft);
// The asset formats whose accounts hold a quantity (a position the posting keeps).
bool IsQtyAssetFt(qint16 ft);

// The format an account takes when its holding is sold, and the held format of a sold one.
qint16 SoldFormatofFt(qint16 ft);
qint16 HeldFormatofFt(qint16 ft);
// A price divided by 10 for bond formats (their quantities are face values).
double BondPriceAdjust(double price, qint16 ft);

// The names the posting engine uses for the same tests.
inline bool IsPositionFt(qint16 ft) {
    return IsQtyAssetFt(ft);
}
inline bool IsHoldingFt(qint16 ft) {
    return IsQtyAssetFt(ft);
}
inline qint16 SoldFt(qint16 ft) {
    return SoldFormatofFt(ft);
}
inline qint16 SoldFormatType(qint16 ft) {
    return SoldFormatofFt(ft);
}
inline double PriceByFt(double price, qint16 ft) {
    return BondPriceAdjust(price, ft);
}

} // namespace mv
