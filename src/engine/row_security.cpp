#include "engine/row_security.h"

#include "engine/post_checks.h"
#include "engine/trn_grid.h"
#include "platform/vb/vb_number.h"
#include "shell/strings.h"

namespace mv {

QStringList RowSecurityNames(int row) {
    QStringList names;
    for (const int col : {ColSymbol, ColRawSymbol, ColRawCusip}) {
        const QString name = NullsToBlanks(GetTrnCell(col, row)).trimmed();
        if (!name.isEmpty() && !names.contains(name, Qt::CaseInsensitive)) names << name;
    }
    return names;
}

bool IsAnotherSecurity(const QString& held, const QStringList& names) {
    const QString security = NullsToBlanks(held).trimmed();
    if (security.isEmpty() || names.isEmpty()) return false;
    return !names.contains(security, Qt::CaseInsensitive);
}

QString AnotherSecurityQuestion(int row, const QString& accountName, const QString& held) {
    const QString code = GetTrnCell(ColRawCode, row).trimmed();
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
    if (code != QLatin1String("rc") && qty != 0) what += vb::NumberText(qty) + QLatin1Char(' ');
    what += names.isEmpty() ? QString() : names.first();
    const QString date = GetTrnCell(ColDate, row).trimmed();
    if (!date.isEmpty()) what += QStringLiteral(" (") + date + QLatin1Char(')');
    return what + QStringLiteral(" into an account of another security:\r\n\"") + accountName.trimmed() +
           QStringLiteral("\" holds ") + NullsToBlanks(held).trimmed() +
           QStringLiteral(".\r\n\r\nPost it into that account?");
}

} // namespace mv
