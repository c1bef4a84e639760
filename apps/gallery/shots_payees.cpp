// The payee windows: the Select Payee/Payor list, the payee entry box and the Change or Delete
// Payee/Payor Name window in its change and new-payee modes.
#include "gallery.h"

#include "payees/frmChgPayName.h"
#include "payees/frmPayBox.h"
#include "payees/frmPayList.h"
#include "payees/payee_record.h"
#include "payees/payee_selection.h"
#include "shell/globals.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

// The payee windows are filled from fixed records. GalleryPayee replaces the global CurPay with
// one complete payee; the entry box and both change-window shots call it before they construct
// their window, so no payee from an earlier shot lingers. The list shot does without it and passes
// its rows in a request instead.
void GalleryPayee() {
    mv::CurPay = mv::PAYRec();
    mv::CurPay.Pay_No = 12;
    mv::CurPay.Pay_Name = mv::Pad255(QStringLiteral("Riverside Property Management"));
    mv::CurPay.Pay_For = mv::Pad255(QStringLiteral("Rent"));
    mv::CurPay.PayeePayor = 1;
}

} // namespace

GALLERY_SHOT(frmPayList, "frmPayList") {
    auto* w = new mv::frmPayList();
    mv::PayListRequest r;
    r.title = QStringLiteral("Select Payee/Payor");
    const struct {
        const char* name;
        int no;
        int kind;
        int set;
    } rows[] = {{"Acme Hardware", 4, 1, 0},
                {"City Water Department", 9, 1, 2},
                {"Dividend Income/Vanguard", 17, 2, 0},
                {"Green Valley Electric", 3, 1, 2},
                {"Main Street Bank/Loan", 21, 3, 5},
                {"Riverside Property Management/Rent", 12, 1, 0},
                {"Salary/Northwind Traders", 8, 2, 0},
                {"State Farm Insurance", 15, 1, 5},
                {"Telco Mobile", 11, 1, 2},
                {"Void", 0, 3, 0}};
    // Each row becomes four texts: name, number, type label and set number with a leading space.
    // The second row, for example, ends up with "9", the label for kind 1 and " 2".
    for (const auto& row : rows)
        r.rows.push_back({QString::fromLatin1(row.name), QString::number(row.no),
                          mv::PayeeTypeLabel(row.kind), QStringLiteral(" ") + QString::number(row.set)});
    r.startRow = 6;
    w->Fill(r);
    return w;
}

GALLERY_SHOT(frmPayBox, "frmPayBox") {
    GalleryPayee();
    auto* w = new mv::frmPayBox();
    w->setWindowTitle(QStringLiteral("Copy Automatic Entry to: "));
    w->SetKind(0);
    w->cboPayBox->setEditText(QStringLiteral("Riverside Property Management"));
    w->txtPayFor->setText(QStringLiteral("Rent"));
    mv::SysSettings[47] = 5;
    mv::SysSettings[48] = 9;
    w->lblPaySetNo->setText(QStringLiteral("Set# 5 thru 9"));
    // The settings are global and outlive the window, so they are put to 0 before the shot
    // returns; a later shot would otherwise find 5 and 9.
    mv::SysSettings[47] = 0;
    mv::SysSettings[48] = 0;
    return w;
}

GALLERY_SHOT(frmChgPayName, "frmChgPayName") {
    GalleryPayee();
    auto* w = new mv::frmChgPayName();
    // Mode 0 changes an existing payee, so the name, purpose and type repeat what GalleryPayee
    // stored in CurPay.
    mv::FillChgPayName(*w, 0, QStringLiteral("Riverside Property Management"), QStringLiteral("Rent"), 1);
    // Activate is called by hand, and only after the fields are filled.
    w->Activate();
    return w;
}

GALLERY_SHOT(frmChgPayName_new, "frmChgPayName-new") {
    GalleryPayee();
    auto* w = new mv::frmChgPayName();
    // Mode 1 is for a new payee: name and purpose are passed empty, and the last argument is 2
    // where the change shot has 1.
    mv::FillChgPayName(*w, 1, QString(), QString(), 2);
    w->Activate();
    return w;
}
