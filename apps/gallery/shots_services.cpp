// The toolkit's service windows: progress, font, print preview and Customize Toolbar.
#include "gallery.h"

#include "ui/toolkit/FrmCustomizeToolbar.h"
#include "ui/toolkit/FrmPrint.h"
#include "ui/toolkit/font_settings.h"
#include "ui/toolkit/frmFont.h"
#include "ui/toolkit/frmProgress.h"
#include "ui/toolkit/toolbar_model.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>

namespace {

// The service windows are filled by direct calls, with settings that live outside a window put in
// place before it is constructed. This table feeds the toolbar dialog, and UpdatePreviewText feeds
// the print preview. The font shots work through global switches, which the second one turns on
// and then off again so that they do not stay set.
const QString kMainTable = QStringLiteral(
    "Post?Post (Ctrl + T):Split?Split Transaction:Help?Help:Close?Close (Ctrl + W):Open?Open:Print?Print:"
    "Find?Find:Find Next?Find Next:Options?Options:Calc?Calculator:Calendar?Calendar:Notepad?Notepad:"
    "C of A?C of A:E-mail?Send E-mail to QMI:Update?Software Update:Web?QMI on the Web:Subtotal?Subtotal:"
    "&Prev?Prev Month:&Next?Next Month:Jan:Feb:Mar:Apr:May:Jun:Jul:Aug:Sep:Oct:Nov:Dec:"
    "Summary?Transaction Summary :");

// Builds a title, a blank line and 40 numbered lines, 42 in all, joined by CR LF with no break
// after the last.
QString UpdatePreviewText() {
    QStringList lines;
    lines << QStringLiteral("Maravel Transactions - update information") << QString();
    for (int i = 1; i <= 40; ++i)
        lines << QStringLiteral("%1. Statements from more brokers are read; matching of transfers between "
                                "accounts is faster on large statements.")
                     .arg(i);
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace

GALLERY_SHOT(frmProgress, "frmProgress") {
    auto* w = new mv::frmProgress();
    w->setWindowTitle(QStringLiteral("Post Transactions"));
    w->lblProgress[0]->setText(QStringLiteral("Posting Transactions"));
    w->lblProgress[1]->setText(QStringLiteral("Brokerage account 1234-5678"));
    w->lblProgress[2]->setText(QStringLiteral(" 42 transactions posted"));
    w->lblProgress[3]->setText(QStringLiteral(" 42%"));
    // The bar and the percentage label are set separately, so the two numbers have to be kept
    // equal by hand.
    w->barProgress->setValue(42);
    return w;
}

GALLERY_SHOT(frmFont, "frmFont") {
    // The switches are global and are set before construction, so that the form starts without the
    // underline and alignment choices.
    mv::SetFontUseUnderline(false);
    mv::SetFontUseAlignment(false);
    mv::SetFontDlgOK(false);
    auto* w = new mv::frmFont();
    return w;
}

GALLERY_SHOT(frmFont_options, "frmFont-options") {
    mv::SetFontUseUnderline(true);
    mv::SetFontUseAlignment(true);
    auto* w = new mv::frmFont();
    w->lstFont[1]->setCurrentRow(0);
    w->lstFont[2]->setCurrentRow(2);
    w->txtFont[3]->setText(QStringLiteral("12"));
    w->lstFont[3]->setCurrentRow(6);
    w->lstFont[5]->setCurrentRow(2);
    w->lstFont[4]->setCurrentRow(2);
    mv::SetFontUseUnderline(false);
    mv::SetFontUseAlignment(false);
    return w;
}

GALLERY_SHOT(FrmPrint, "FrmPrint") {
    auto* w = new mv::FrmPrint();
    // The bars divide the footer into parts; the two in a row leave the middle one empty between
    // the print date and the page number. It is set before the preview is prepared.
    w->SetFooter(QStringLiteral("Printed: 12/12/2026||Page %d"));
    w->PreparePreview(UpdatePreviewText(), QStringLiteral("Update.txt"));
    w->resize(640, 720);
    return w;
}

GALLERY_SHOT(FrmCustomizeToolbar, "FrmCustomizeToolbar") {
    auto* w = new mv::FrmCustomizeToolbar();
    // The caller's toolbar and image lists, kept with the dialog for the shot.
    auto* toolbar = new mv::TBToolbar(w);
    // A child widget appears together with its parent unless it has been hidden explicitly.
    toolbar->hide();
    // Static, because the dialog is given pointers to both lists and is still in use after this
    // function returns.
    static mv::ImageList small(24), large(32);
    QStringList keys, tips;
    // Entries are separated by colons, and a question mark parts a key from its tip: "Split?Split
    // Transaction" has the key Split. The month entries have no tip of their own.
    mv::SplitTBKeyTips(kMainTable, keys, tips);
    // The static lists keep their pictures between calls, so both are emptied before they are
    // filled again.
    small.Clear();
    large.Clear();
    mv::FillImageList(small, keys);
    mv::FillImageList(large, keys);
    mv::LoadTBImageKeys(toolbar, &small, &large, keys, tips);
    // The added colon gives this list the same closing separator as the two lists below.
    w->SetAll(mv::JoinTBList(keys) + QLatin1Char(':'));
    // The current set differs from the default only by the Separator between Split and Options.
    // Separator is not a key of kMainTable, while the other names are.
    w->SetCurrent(QStringLiteral("Post:Open:Split:Separator:Options:Help:Close:"));
    w->SetDefault(QStringLiteral("Post:Open:Split:Options:Help:Close:"));
    w->SetimlToolbarLarge(large);
    w->SetimlToolbarSmall(small);
    w->Init(toolbar, &small, &large);
    w->ShowText(true);
    return w;
}
