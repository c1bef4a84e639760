// The small windows the engine opens: Enter Symbol and Set Closed Period.
#include "gallery.h"

#include "engine/core/closed_period.h"
#include "ui/main/frmClosedMonths.h"
#include "ui/main/frmEnterSym.h"

#include <QComboBox>

// Two small windows are built with fixed contents: one gets its text straight into the combo box,
// the other takes a whole choice record through SetTexts.
GALLERY_SHOT(frmEnterSym, "frmEnterSym") {
    auto* w = new mv::frmEnterSym();
    w->cboSym->setEditText(QStringLiteral("IBM"));
    return w;
}

GALLERY_SHOT(frmClosedMonths, "frmClosedMonths") {
    auto* w = new mv::frmClosedMonths(true);
    mv::ClosedPeriodChoice choice;
    choice.years = {QStringLiteral("2025"), QStringLiteral("2026")};
    choice.yearText = QStringLiteral("2026");
    const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // monthTexts is filled from index 1 and the C array from 0, so month 2 below is "Feb".
    for (int i = 1; i <= 12; ++i) choice.monthTexts[i] = QString::fromLatin1(months[i - 1]);
    choice.closeThrough = true;
    choice.month = 2;
    w->SetTexts(choice);
    return w;
}
