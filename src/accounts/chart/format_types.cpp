/*
 * Turns account format numbers into display text and back, over a name table that the caller owns.
 * A fill routine copies the built-in names into that table; FormatText then joins a name to its
 * number, and both FormatList and FormatfromText are built on FormatText, so a text taken from the
 * list can be looked up again by exact comparison. The table has to be filled first, because an
 * unfilled one yields texts with a number and no name.
 */
#include "accounts/chart/format_types.h"

namespace mv {
namespace {

// The position in this array is the format number itself. A name inserted in the middle would
// renumber every format after it, so the order must stay as it is.
const char* const kFormatNames[kFormatTypeCount] = {
    "",
    "Miscellaneous",
    "Bank Accounts",
    "Cert of Deposit/T-Bills",
    "Life Insurance",
    "Company Savings Plan",
    "Other Current Assets",
    "Common/Preferred Stocks",
    "Bonds",
    "Traded Options/Warrants",
    "Futures",
    "Marketable Investments",
    "Long-Term Investments",
    "Sold Asset-Security",
    "Annuities",
    "Security Deposits",
    "Investment Receivables",
    "Interest-Free Loans",
    "Stock Purchase Plans",
    "Employee Stock Options",
    "Collectibles",
    "Precious Metals",
    "Mineral Royalty",
    "IRA/Keogh/Retire Plans",
    "IRA/Keogh-Securities",
    "Deferred Compensation",
    "Trust/Estates Assets",
    "Personal Property",
    "Depreciable Property",
    "Accounts Receivable",
    "Other Investments",
    "Business Inventory",
    "Land",
    "Long-Term Loans",
    "Investment w/Carryover",
    "Credit Cards",
    "Accounts Payable",
    "Bank Credit Line",
    "Margin Acct Liability",
    "Life Insurance Loan",
    "Taxes Payable",
    "Pre-Paid Orders",
    "Employment Taxes",
    "Sold Asset-Other Invst",
    "Broker Cash Accounts",
    "Sold Bonds",
    "Mutual Funds-Equity",
    "Mutual Funds-Fixed Inc",
    "Sold Stocks",
    "Sold Options/Warrants",
    "Sold Futures",
    "Sold Equity Funds",
    "Sold Fixed Income Funds",
    "Sold IRA Securities",
    "Private Equity-Commitment",
    "Private Equity-Unfunded",
    "Private Equity-Distribution",
    "Private Equity-FMV",
    "Private Equity-K1 Income",
    "Private Equity-Recallable Capital",
};

} // namespace

void FillFormatNames(FormatNameTable& table) {
    for (int n = 0; n < kFormatTypeCount; ++n)
        table[n] = QString::fromLatin1(kFormatNames[n]);
}

void FillFormatFields(FormatNameTable& table) {
    FillFormatNames(table);
}

QString FormatText(const FormatNameTable& table, qint16 n) {
    if (n == 0) return QStringLiteral("(none)");
    // The range test comes before the subscript. With the built-in names, 7 gives
    // "Common/Preferred Stocks (7)", while 60 and -1 fall through to "Format # (60)" and "Format #
    // (-1)".
    if (n > 0 && n < kFormatTypeCount)
        return table[n] + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')');
    return QStringLiteral("Format # (") + QString::number(n) + QLatin1Char(')');
}

QString FormatList(const FormatNameTable& table, const QString& separator) {
    QString list;
    for (qint16 n = 0; n < kFormatTypeCount; ++n) {
        if (n > 0) list += separator;
        list += FormatText(table, n);
    }
    return list;
}

qint16 FormatfromText(const QString& text, const FormatNameTable& table) {
    for (qint16 n = 0; n < kFormatTypeCount; ++n)
        if (FormatText(table, n) == text) return n;
    return 0;
}

} // namespace mv
