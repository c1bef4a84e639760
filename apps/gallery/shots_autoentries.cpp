// The Automatic Entries window with a multiple distribution, amounts, a rate line and memos.
#include "gallery.h"

#include "accounts/select/act_find.h"
#include "data/accounts/account_index.h"
#include "payees/frmAutoEntry3.h"
#include "payees/payee_record.h"

namespace {

void GalleryPayee() {
    mv::CurPay = mv::PAYRec();
    mv::CurPay.Pay_No = 12;
    mv::CurPay.Pay_Name = mv::Pad255(QStringLiteral("Riverside Property Management"));
    mv::CurPay.Pay_For = mv::Pad255(QStringLiteral("Rent"));
    mv::CurPay.PayeePayor = 1;
    mv::CurPay.How_Often = 5;
    mv::CurPay.How_OftenNo = 1;
}

} // namespace

GALLERY_SHOT(frmAutoEntry3, "frmAutoEntry3") {
    GalleryPayee();
    mv::LoadActIdx();
    mv::AutoEntryLines l;
    l.md = 1;
    l.accounts[0] = 1;
    l.actions[0] = 16;
    const qint32 a1 = mv::ActNoAtPos(1), a2 = a1, a3 = a1;
    l.accounts[1] = a1;
    l.actions[1] = 104;
    l.amounts[1] = 125000;
    l.accounts[2] = a2;
    l.actions[2] = -65;
    l.amounts[2] = 0.075;
    l.accounts[3] = a3;
    l.actions[3] = 35;
    l.actions[4] = 123;
    l.memos[4] = QStringLiteral("Monthly rent, unit 4B");
    l.actions[5] = 114;
    auto* w = new mv::frmAutoEntry3();
    w->Fill(l);
    w->resize(820, 520);
    return w;
}
