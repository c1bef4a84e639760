// The chart grid's account values: each column's caption in the boxes, its cell text and the
// form a box shows it in.
#include "accounts/chartwin/frmCOA.h"

#include "accounts/chart/format_types.h"
#include "accounts/chartwin/chart_window_parts.h"
#include "shell/numbers.h"

#include <QDate>

#include <cmath>

namespace mv {

// Gives an empty text for a column without a caption as well as for one out of range;
// TellRefusedText then drops the line naming the value and its account.
QString frmCOA::ValueCaption(int col) {
    // The position in the array is the grid column, so 5 gives Format and 20 gives Cost; an entry
    // added or dropped shifts each later caption.
    static const char* const captions[] = {"",           "",          "",        "",           "",        "Format",
                                           "Tax Code",   "",          "Section", "",           "",        "",
                                           "",           "Active From", "Active To", "Price",   "Entry Date",
                                           "Check No",   "Payment",   "Start Date", "Cost",    "Tax",     "Qty",
                                           "End Date",   "Proceeds",  "Description"};
    return col >= 0 && col <= 25 ? QString::fromLatin1(captions[col]) : QString();
}

// TakeBackRowWrites puts this text straight into the cell with SetCellRaw, so it has to stay in
// the grid's raw form, not the form a box shows.
QString frmCOA::AccountCellText(int col, const AccountInfo& a) const {
    switch (col) {
    // Amounts are held in cents: 123456 becomes 1234.56. Price and quantity below are not scaled.
    case 3: return Num(a.startBalance / 100);
    case 4: return Num(a.currentBalance / 100);
    case 5: return FormatText(FormatNames, a.formatType);
    case 13: return a.activeFrom;
    case 14: return a.activeTo;
    case 15: return Num(a.price);
    case 16: return DateRaw(a.evalDate);
    case 17: return QString::number(a.lastCheckNo);
    case 18: return Num(a.payment / 100);
    case 19: return DateRaw(a.dateAcquired);
    case 20: return Num(a.costBasis / 100);
    case 21: return Num(a.taxBasis / 100);
    case 22: return Num(a.qty);
    case 23: return DateRaw(a.dateSold);
    case 24: return Num(a.proceeds / 100);
    case 25: return a.description;
    default: return {};
    }
}

// Built from the cell's raw text, so box and grid start from the same value.
QString frmCOA::AccountCellShown(int col, const AccountInfo& a) const {
    const QString raw = AccountCellText(col, a);
    switch (col) {
    case 15: case 22: return QString::number(raw.toDouble(), 'f', 2);
    // Back to whole cents; rounding is needed because 0.29 * 100 gives 28.999999999999996 as a
    // double.
    case 18: case 20: case 21: case 24: return FormatCents(std::round(raw.toDouble() * 100));
    case 16: case 19: case 23: {
        const QDate d = QDate::fromString(raw, QStringLiteral("yyyyMMdd"));
        // 20260515 shows as 05/15/2026; text that is no date shows as nothing.
        return d.isValid() ? d.toString(QStringLiteral("MM/dd/yyyy")) : QString();
    }
    default: return raw.trimmed();
    }
}

} // namespace mv
