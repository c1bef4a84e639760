// The price program's windows on the demo: the file window in price mode (firm "CS", the
// stored valuation date and its dated price file) and the price program's About box.
#include "gallery.h"

#include "app/about/frmAbout.h"
#include "app/about/about.h"
#include "shell/ini_settings.h"
#include "ui/main/frmMVPrices.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPixmap>

GALLERY_SHOT(frmMVPricesPrice, "frmMVPrices-price") {
    // The shot never ends the gallery, and no update window may open at its load.
    mv::frmMVPrices::Services().endProgram = [] {};
    mv::SaveMenuChecked(QStringLiteral("Maravel Prices"), QStringLiteral("SoftwareUpdateReminder"), false);
    auto* w = new mv::frmMVPrices(nullptr, mv::kPriceProgramCode);
    w->resize(440, 470);
    w->show();
    w->SetFileStatusText(QStringLiteral("Pricing  3 symbol IBM"));
    return w;
}

GALLERY_SHOT(frmAboutPrice, "frmAbout-price") {
    QCoreApplication::setApplicationVersion(QStringLiteral("9.0.12"));
    auto* w = new mv::frmAbout();
    w->imaAbout->setPixmap(mv::PriceModePicture(32)); // the file window's picture, as Help > About shows it
    w->SetAboutText(mv::BuildPriceAboutText(QStringLiteral("031726")));
    w->setWindowTitle(QStringLiteral("About Maravel Prices"));
    return w;
}
