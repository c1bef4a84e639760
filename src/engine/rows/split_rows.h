#pragma once
// What a review row says of a stock split, read from its cells alone: whether it is one, the
// ratio its type carries and the shares it gives. The plan and the booking are stock_splits'.
//
// A split row is a buy row ("by") that the statement names a split: an OFX <SPLIT>, whose row
// carries "<SPLIT>" in its type column followed by the ratio the statement gives (NUMERATOR /
// DENOMINATOR, else NEWUNITS / OLDUNITS), and the shares it gives in its quantity; or a
// tab-separated broker line "STOCK SPLIT", "REVERSE SPLIT" (and their "DEBIT" forms), which
// gives only the shares it adds or takes, so its ratio is the holding's.
#include <QString>

namespace mv {

// The type text of an OFX split row: "<SPLIT>", then " N/D" when the ratio is given (numerator
// and denominator, else the new and the old units; 0: not given), then " units OLD>NEW" when
// both the holding before and after are given.
QString SplitRowMarker(double numerator, double denominator, double oldUnits, double newUnits);
// The holding before and after the split as the row's statement gives them; false when not both.
bool StatedUnits(int row, double& oldUnits, double& newUnits);
bool IsStockSplitRow(int row);
// The ratio the row's type carries (0: none).
double MarkedRatio(int row);
// The shares the row says its split gives (signed; 0: none given).
double GivenShares(int row);
// How the memo of a split that cannot be worked out begins.
QString SplitNotWorkedOutPrefix();

} // namespace mv
