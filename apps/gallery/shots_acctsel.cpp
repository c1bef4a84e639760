// The account selection windows: the Select Account list (for an account and for a lot of a
// security) and the account entry box.
#include "gallery.h"

#include "accounts/select/act_find.h"
#include "accounts/select/act_list.h"
#include "accounts/select/act_list_table.h"
#include "accounts/select/frmActBox.h"
#include "accounts/select/frmActList.h"
#include "shell/forms.h"
#include "shell/numbers.h"

#include <QComboBox>
#include <QLabel>

#include <array>

namespace {

// Amounts are in dollars here and are scaled when the table is filled.
struct ShotAccount {
    int no;
    const char* name;
    int code;
    int format;
    const char* symbol;
    double qty;
    double basis; // dollars
    int acquired; // yyyymmdd, 0 none
    const char* from;
};

// A household's chart, with three lots of one stock.
const ShotAccount kAccounts[] = {
    {1, "Checking/Joint", 102, 1, "", 0, 0, 0, "2019"},
    {2, "Savings/Joint", 120, 1, "", 0, 0, 0, "2019"},
    {3, "Brokerage Cash/Joint", 1000, 44, "", 0, 0, 0, "2019"},
    {4, "IBM Lot 1", 1500, 7, "IBM", 100, 14250, 20190312, "2019"},
    {5, "IBM Lot 2", 1500, 7, "IBM", 50, 6900, 20200715, "2020"},
    {6, "IBM Lot 3", 1500, 7, "IBM", 25, 4100, 20180104, "2018"},
    {7, "Vanguard 500 Index", 1600, 9, "VFIAX", 212.537, 61840, 20210401, "2021"},
    {8, "Treasury Note 2030", 1700, 8, "912828ZQ6", 10000, 9875, 20200601, "2020"},
    {9, "Visa Card", 10101, 0, "", 0, 0, 0, "2019"},
    {10, "Mortgage", 11000, 0, "", 0, 0, 0, "2019"},
    {11, "Opening Balance Equity", 13500, 0, "", 0, 0, 0, "2019"},
    {12, "Dividends", 20100, 0, "", 0, 0, 0, "2019"},
    {13, "Interest Income", 20200, 0, "", 0, 0, 0, "2019"},
    {14, "Capital Gains ST", 20500, 0, "", 0, 0, 0, "2019"},
    {15, "Groceries", 30100, 0, "", 0, 0, 0, "2019"},
    {16, "Utilities", 30200, 0, "", 0, 0, 0, "2019"},
};

// Returns the rows in the order of kAccounts and puts the display order in list, as account
// numbers sorted by name. The two orders differ: account 3 is the third row but comes first in
// list.
mv::ActListTableT ShotTable(std::vector<qint32>& list) {
    mv::ActListTableT table;
    std::vector<std::pair<QString, qint32>> byName;
    for (const auto& a : kAccounts) {
        std::array<qint16, 4> dates{};
        if (a.acquired) {
            // Splits the digits: 20190312 gives year 2019, month 3, day 12.
            const QDate d(a.acquired / 10000, a.acquired / 100 % 100, a.acquired % 100);
            dates[2] = mv::DateToPacked(d);
        }
        // Money goes in as cents, 14250 dollars as 1425000, while the quantity stays as it is. The
        // basis fills both the first and the last slot.
        std::array<double, 6> amounts{a.basis * 100, 0, 0, a.qty, 0, a.basis * 100};
        mv::FillActListRow(table, mv::ActListFormatNames(), a.no, QString::fromLatin1(a.name), a.code, dates,
                           amounts, QString::fromLatin1(a.symbol), qint16(a.format),
                           QString::fromLatin1(a.from), QStringLiteral(" "));
        // Upper case makes the order ignore case; equal names fall back to the account number.
        byName.emplace_back(QString::fromLatin1(a.name).toUpper(), a.no);
    }
    std::sort(byName.begin(), byName.end());
    // Slot 0 is a filler so that positions count from 1. The list begins 0, 3, 14, 1 for Brokerage
    // Cash, Capital Gains and Checking.
    list.assign(1, 0);
    for (const auto& entry : byName)
        list.push_back(entry.second);
    return table;
}

QWidget* ListShot(const QString& title, const QString& symbol, short method, int startAccount) {
    mv::SetActBoxCaption(title);
    auto* w = new mv::frmActList();
    std::vector<qint32> list;
    const mv::ActListTableT table = ShotTable(list);
    // An account number that is not in the list leaves the first position selected.
    qint32 position = 1;
    for (size_t i = 1; i < list.size(); ++i)
        if (list[i] == startAccount) position = qint32(i);
    QString caption = title;
    if (!symbol.isEmpty()) caption += QStringLiteral(" - Symbol ") + symbol;
    // The count leaves out the filler slot: 17 elements are 16 accounts.
    mv::FillActListWindow(*w, table, list, qint32(list.size()) - 1, position, caption, symbol, method);
    return w;
}

} // namespace

// Account 7, the index fund, is at position 15 by name, so the shot shows a selection far down the
// list.
GALLERY_SHOT(frmActList, "frmActList") {
    QWidget* w = ListShot(QStringLiteral("Select Account"), QString(), 0, 7);
    mv::MoveForm(w, 0, 0, 9000, 5400);
    return w;
}

// The caption becomes "Select Investment - Symbol IBM". All 16 accounts are still handed over,
// together with the symbol and method 1; the start account 1 is at position 3.
GALLERY_SHOT(frmActListInvestment, "frmActList-investment") {
    QWidget* w = ListShot(QStringLiteral("Select Investment"), QStringLiteral("IBM"), 1, 1);
    mv::MoveForm(w, 0, 0, 12600, 4200);
    return w;
}

GALLERY_SHOT(frmActBox, "frmActBox") {
    auto* w = new mv::frmActBox();
    w->setWindowTitle(QStringLiteral("Add New Account"));
    // QComboBox ignores setEditText unless it is editable, so the window's constructor must have
    // made it so.
    w->cboActBox->setEditText(QStringLiteral("BROKERAGE CASH/IRA"));
    w->lblAcctQual->setText(QStringLiteral("Qualifier /JOINT"));
    w->SetMode(1);
    return w;
}
