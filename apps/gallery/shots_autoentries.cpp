// The Automatic Entries window with a multiple distribution, amounts, a rate line and memos.
#include "gallery.h"

#include "accounts/select/act_find.h"
#include "data/accounts/account_index.h"
#include "payees/frmAutoEntry3.h"
#include "payees/payee_record.h"

namespace {

// Fills the program's shared current payee. It starts from a blank record, so nothing from an
// earlier shot or the start-up shows through in the fields not set here.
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
    // The index has to be loaded before ActNoAtPos can look up a position in it.
    mv::LoadActIdx();
    mv::AutoEntryLines l;
    l.md = 1;
    l.accounts[0] = 1;
    l.actions[0] = 16;
    // All three distribution lines use the first account of the index, so the shot depends on no
    // particular account number in the demo entity.
    const qint32 a1 = mv::ActNoAtPos(1), a2 = a1, a3 = a1;
    l.accounts[1] = a1;
    l.actions[1] = 104;
    l.amounts[1] = 125000;
    l.accounts[2] = a2;
    l.actions[2] = -65;
    // This slot carries the rate itself, not an amount of money as in the line above.
    l.amounts[2] = 0.075;
    l.accounts[3] = a3;
    l.actions[3] = 35;
    // The memo line sets only an action and its text; its account and amount keep their initial
    // values.
    l.actions[4] = 123;
    l.memos[4] = QStringLiteral("Monthly rent, unit 4B");
    l.actions[5] = 114;
    auto* w = new mv::frmAutoEntry3();
    w->Fill(l);
    w->resize(820, 520);
    return w;
}

#include "data/transactions/address_table.h"
#include "payees/frmAdrInfo.h"
#include "payees/frmListAdr.h"
#include "payees/frmPerTrans.h"

GALLERY_SHOT(frmAdrInfo, "frmAdrInfo") {
    GalleryPayee();
    auto* w = new mv::frmAdrInfo();
    mv::AdrInfoForm form;
    form.lblPayNam1 = QStringLiteral("Payee: Riverside Property Management");
    form.lblPayNam2 = QStringLiteral("For: Rent (12)");
    form.lblAddressNo = QStringLiteral("Address (3) used by 2 Entities");
    form.lblAdrNo = QStringLiteral("3");
    // The texts go to the fields by position, so the empty strings hold places and must stay. The
    // count 14 is repeated in the loop below.
    const char* texts[14] = {"Riverside Property Management", "Riverside Holdings LLC", "1200 River Road",
                             "Suite 400", "Springfield", "IL", "62701", "", "(217) 555-0142", "Dana Whitfield",
                             "Account 88-1024", "", "", ""};
    for (int i = 0; i < 14; ++i)
        form.fields[size_t(i)] = QString::fromLatin1(texts[i]);
    w->Load(form);
    // The height is asked for after Load, so the hint is taken from the filled window.
    w->resize(620, w->sizeHint().height());
    return w;
}

// Unlike the address window above, this one reads its rows from the entity's address table, so the
// shot writes four addresses there first, numbered 1 to 4.
GALLERY_SHOT(frmListAdr, "frmListAdr") {
    const char* names[][4] = {{"Riverside Property Management", "1200 River Road", "Springfield", "IL"},
                              {"Green Valley Electric", "44 Power Plant Way", "Decatur", "IL"},
                              {"City Water Department", "300 Main Street", "Springfield", "IL"},
                              {"Northwind Traders", "9 Harbor Blvd", "Chicago", "IL"}};
    for (int i = 0; i < 4; ++i) {
        mv::AddressText t;
        // The order of the pieces is the address record's field order, with empty strings for the
        // fields left out. The first entry gets 62700 and (217) 555-0110, the last 62703 and (217)
        // 555-0113.
        t << QString() << QString::fromLatin1(names[i][0]) << QString() << QString::fromLatin1(names[i][1])
          << QString() << QString::fromLatin1(names[i][2]) << QString::fromLatin1(names[i][3])
          << QStringLiteral("6270%1").arg(i) << QString() << QStringLiteral("(217) 555-01%1").arg(i + 10);
        // Adds only when the read returns 0; otherwise the stored address is left as it is, also
        // when the gallery runs again on the same folder.
        if (mv::ADRSQLRead(i + 1, t) == 0) mv::ADRSQLAdd(i + 1, t);
    }
    auto* w = new mv::frmListAdr();
    // Address 3 is set as the current one before the fill, and selected once the rows are there.
    mv::SetListAdrNo(3);
    w->ListAdrFill(1, true);
    w->ListAdrSelectCurrent();
    w->resize(900, 360);
    return w;
}

// Needs neither the shared payee nor the database: every text shown is put in the form and handed
// over in one Load.
GALLERY_SHOT(frmPerTrans, "frmPerTrans") {
    auto* w = new mv::frmPerTrans();
    mv::PerTransForm form;
    form.lblPerTrans = {QStringLiteral("Payee:"), QStringLiteral("Riverside Property Management"),
                        QStringLiteral(" For:"), QStringLiteral("Rent(12)")};
    form.txtDate = QStringLiteral("Jan 31 25");
    form.txtSetNum = QStringLiteral("2");
    form.howOften = 6;
    form.countText = QStringLiteral("1");
    w->Load(form);
    return w;
}
