// The price program's boxes: the valuation-date box and the list of symbols a price file
// could not price.
#include "gallery.h"

#include "prices/valuation_date.h"
#include "ui/toolkit/frmEditBox.h"
#include "ui/toolkit/frmListbox.h"

#include <QListWidget>

// Two general toolkit forms are dressed for the price program: SetUpDateBox turns the edit box
// into a date prompt, and the list box is filled by hand. Both are shown before they are returned.
GALLERY_SHOT(frmEditBoxValuationDate, "frmEditBox-valuation-date") {
    auto* box = new mv::frmEditBox;
    mv::SetUpDateBox(*box, QStringLiteral("Jan  9 04"), QStringLiteral("Valuation Date"), 10, 25);
    box->show();
    return box;
}

GALLERY_SHOT(frmListboxUnpriced, "frmListbox-unpriced-symbols") {
    auto* list = new mv::frmListbox;
    // The path only forms part of the title; no price file is opened here.
    list->setWindowTitle(QStringLiteral("Prices could not be retrieved for the following symbols in file:") +
                         ctx.demoDir + QStringLiteral("/prices/schwab.pri"));
    list->lstListBox->addItem(QStringLiteral(" - Invalid Symbol 01               3.5"));
    list->lstListBox->addItem(QStringLiteral("XOM - Invalid Price 01XOM            N/A 010504 EXXON MOBIL"));
    list->lstListBox->setCurrentRow(0);
    list->resize(720, 200);
    list->show();
    return list;
}
