// The Transaction Options window on each of its four pages, for a brokerage account of the
// demo entity whose options section holds a few options, assignments and remembered payees.
#include "gallery.h"

#include "engine/core/engine_hooks.h"
#include "engine/rows/stmt_context.h"
#include "engine/rows/trn_engine.h"
#include "options/trn_options.h"
#include "options/windows/frmMVTrnOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItem>

namespace {

// The broker, the account number and the options file are all set before the window is
// constructed. The page argument is the zero-based tab index, 0 to 3.
mv::frmMVTrnOptions* OptionsWindow(int page, bool ofx) {
    mv::SetBrokerAcctNo(QStringLiteral("12345678"));
    mv::SetBrokerId(ofx ? QStringLiteral("OFX") : QStringLiteral("TA"));
    // The hook outlives this call, but it captures nothing and answers from the id alone, so it
    // suits both kinds of shot in any order: "OFX" gives true, "TA" false.
    mv::TrnEngineHooks().isOFXBroker = [](const QString& id) { return id == QLatin1String("OFX"); };
    QFile f(mv::OptionsFilePath());
    // WriteOnly truncates the file, so each shot starts from this same text, whatever an earlier
    // one left. The section name must match the account number set above.
    if (f.open(QIODevice::WriteOnly))
        f.write("[12345678]\r\nStatus=O\r\nNumberofMatchDays= 5\r\nNumberofMatchDaysforChecks= 9999\r\n"
                "NumberofMemos= 3\r\nCreateSecNameSymbol= 1\r\nCreateSecNameQual= 1\r\nSecNameQual=JOINT\r\n"
                "RememberBy= 2\r\ndv=Dividend Income/Brokerage\r\ndv-mf-cash=Vanguard Group\r\n"
                "dv-mf-vfinx=Vanguard 500 Index\r\ndv-mf-fcntx=Fidelity Contrafund\r\n"
                "dv-cs-ibm=IBM Corp/Dividends\r\nin=First Bank/Interest\r\n");
    // Closing flushes the buffered text, so the whole section is on disk before the window exists.
    f.close();
    auto* w = new mv::frmMVTrnOptions();
    w->tabMVTrnOpt->setCurrentIndex(page);
    if (page == 3) {
        w->SelectNode(w->Tree().Find(ofx ? QStringLiteral("dv-mf") : QStringLiteral("dv-mf-cash")));
        w->tvwMVTrnOpt->scrollToItem(w->tvwMVTrnOpt->currentItem());
    }
    w->resize(640, 560);
    if (page == 0) {
        // The focused control and its frame caption show bold.
        w->show();
        // Qt gives keyboard focus only inside the active window, so showing and activating come
        // before setFocus.
        w->activateWindow();
        w->chkMVTrnOpt[1]->setFocus();
    }
    return w;
}

} // namespace

GALLERY_SHOT(trnopts_general, "frmMVTrnOptions") {
    return OptionsWindow(0, false);
}
GALLERY_SHOT(trnopts_securities, "frmMVTrnOptions-securities") {
    return OptionsWindow(1, false);
}
GALLERY_SHOT(trnopts_remember, "frmMVTrnOptions-remember") {
    return OptionsWindow(2, false);
}
GALLERY_SHOT(trnopts_assign, "frmMVTrnOptions-assign") {
    return OptionsWindow(3, false);
}
GALLERY_SHOT(trnopts_assign_ofx, "frmMVTrnOptions-assign-ofx") {
    return OptionsWindow(3, true);
}
