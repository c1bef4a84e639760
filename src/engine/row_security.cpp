/*
 * Compares the security a review row names with the one an account holds, ignoring letter case.
 * RowSecurityNames gathers the row's names from the grid, and the two comparisons work on such a
 * list, so they need no grid access. The question text reads the row again and uses the first name
 * gathered.
 */
#include "engine/row_security.h"

#include "engine/post_checks.h"
#include "engine/trn_grid.h"
#include "platform/vb/vb_number.h"
#include "shell/strings.h"

#include <algorithm>

namespace mv {

QStringList RowSecurityNames(int row) {
    QStringList names;
    for (const int col : {ColSymbol, ColRawSymbol, ColRawCusip}) {
        const QString name = NullsToBlanks(GetTrnCell(col, row)).trimmed();
        // The column order matters: the first name kept is the one the question shows, in its own
        // spelling.
        if (!name.isEmpty() && !names.contains(name, Qt::CaseInsensitive)) names << name;
    }
    return names;
}

bool IsAnotherSecurity(const QString& held, const QStringList& names) {
    const QString security = NullsToBlanks(held).trimmed();
    // A blank on either side proves no difference, so it counts as no mismatch.
    if (security.isEmpty() || names.isEmpty()) return false;
    return !names.contains(security, Qt::CaseInsensitive);
}

bool IsCusip(const QString& name) {
    const QString n = name.trimmed().toUpper();
    // The length test comes first because n[8] is read right after it.
    if (n.size() != 9 || !n[8].isDigit()) return false;
    int sum = 0;
    for (int i = 0; i < 8; ++i) {
        const QChar c = n[i];
        int v;
        if (c.isDigit()) v = c.digitValue();
        else if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) v = c.unicode() - 'A' + 10;
        else if (c == QLatin1Char('*')) v = 36;
        else if (c == QLatin1Char('@')) v = 37;
        else if (c == QLatin1Char('#')) v = 38;
        else return false;
        // Every second character counts double, and the digits of each value are then added:
        // 12345678 gives 1+4+3+8+5+3+7+7 = 38, so the check digit is 2.
        if (i % 2 == 1) v *= 2;
        sum += v / 10 + v % 10;
    }
    // The outer remainder turns 10 into 0 when the sum is a multiple of ten.
    return (10 - sum % 10) % 10 == n[8].digitValue();
}

bool SecurityToldApart(const QString& held, const QStringList& names) {
    // A held CUSIP is enough even with no names; a held ticker needs at least one name that is not
    // a CUSIP.
    if (IsCusip(held)) return true;
    return std::any_of(names.begin(), names.end(), [](const QString& n) { return !IsCusip(n); });
}

QString AnotherSecurityQuestion(int row, const QString& accountName, const QString& held) {
    const QString code = GetTrnCell(ColRawCode, row).trimmed();
    // Stays as the neutral word for a code not listed below.
    QString trade = QStringLiteral("Trade");
    if (code == QLatin1String("by")) trade = QStringLiteral("Buy");
    else if (code == QLatin1String("ss")) trade = QStringLiteral("Short sale");
    else if (code == QLatin1String("li")) trade = QStringLiteral("Transfer in");
    else if (code == QLatin1String("sl")) trade = QStringLiteral("Sale");
    else if (code == QLatin1String("cs")) trade = QStringLiteral("Cover");
    else if (code == QLatin1String("lo")) trade = QStringLiteral("Transfer out");
    else if (code == QLatin1String("rc")) trade = QStringLiteral("Return of capital");
    const QStringList names = RowSecurityNames(row);
    QString what = trade + QStringLiteral(" of ");
    const double qty = TrnCellNumber(ColQty, row);
    // A return of capital is worded without a share count, as is a zero quantity.
    if (code != QLatin1String("rc") && qty != 0) what += vb::NumberText(qty) + QLatin1Char(' ');
    what += names.isEmpty() ? QString() : names.first();
    const QString date = GetTrnCell(ColDate, row).trimmed();
    if (!date.isEmpty()) what += QStringLiteral(" (") + date + QLatin1Char(')');
    return what + QStringLiteral(" into an account of another security:\r\n\"") + accountName.trimmed() +
           QStringLiteral("\" holds ") + NullsToBlanks(held).trimmed() +
           QStringLiteral(".\r\n\r\nPost it into that account?");
}

} // namespace mv
