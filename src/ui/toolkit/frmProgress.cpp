/*
 * A window that shows how far a long operation has come and lets the user ask for it to stop.
 * Cancel, Esc and closing the window merely leave a mark in the Tag of the button. The running
 * operation has to poll CancelRequested() and stop by itself.
 */
#include "ui/toolkit/frmProgress.h"

#include "platform/vb/vb_number.h"
#include "shell/forms.h"

#include <QCloseEvent>
#include <QLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace mv {

frmProgress::frmProgress(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmProgress"));
    setWindowTitle(QStringLiteral("Creating Report"));
    // A fixed dialog without minimise, maximise or close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    for (int i = 0; i < 4; ++i) {
        lblProgress[i] = new QLabel(this);
        lblProgress[i]->setObjectName(QStringLiteral("lblProgress_%1").arg(i));
        lblProgress[i]->setAlignment(Qt::AlignCenter);
        QFont f = lblProgress[i]->font();
        f.setBold(true);
        lblProgress[i]->setFont(f);
        // At 15 twips per pixel this gives 4515 / 15 - 20 = 281, which fits a 305 pixel window
        // with its two margins of 8.
        lblProgress[i]->setMinimumWidth(4515 / TwipsPerPixel - 20);
        // A long document name wraps rather than being cut at the window's edges.
        if (i < 3) lblProgress[i]->setWordWrap(true);
        layout->addWidget(lblProgress[i]);
    }
    lblProgress[3]->setText(QStringLiteral("%"));
    barProgress = new QProgressBar(this);
    barProgress->setObjectName(QStringLiteral("barProgress"));
    barProgress->setRange(0, 100);
    barProgress->setValue(0);
    barProgress->setTextVisible(false);
    barProgress->setToolTip(QStringLiteral("Progress"));
    layout->addWidget(barProgress);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Keeps Enter from pressing Cancel by accident; Space and the mouse still do.
    cmdCancel->setAutoDefault(false);
    cmdCancel->setProperty("Tag", QStringLiteral("0"));
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(cmdCancel);
    row->addStretch();
    layout->addLayout(row);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { RequestCancel(); });
    InstallFocusFeedback(this, {cmdCancel});
    SetDesignSize(this, 4575, 2760);
    resize(4575 / TwipsPerPixel, 2760 / TwipsPerPixel);
}

frmProgress::~frmProgress() = default;

bool frmProgress::CancelRequested() const {
    return vb::Val(cmdCancel->property("Tag").toString()) > 0;
}

// Wrapped labels need more height at a given width, so the layout is asked for its height at the
// present width. The window never shrinks here, which keeps it from jumping as texts change.
void frmProgress::FitTexts() {
    QLayout* l = layout();
    if (!l) return;
    l->invalidate();
    l->activate();
    const int need = l->hasHeightForWidth() ? l->totalHeightForWidth(width()) : l->totalSizeHint().height();
    if (need > height()) resize(width(), need);
}

// Disabling the button shows that the request was taken. Nothing in this class enables it again or
// resets the tag.
void frmProgress::RequestCancel() {
    cmdCancel->setProperty("Tag", QStringLiteral("1"));
    cmdCancel->setEnabled(false);
}

void frmProgress::closeEvent(QCloseEvent* event) {
    // The request must come first: the base class calls reject(), which finds the button disabled
    // and does nothing. The window thus stays visible and the close is ignored.
    RequestCancel();
    QDialog::closeEvent(event);
}

void frmProgress::reject() {
    if (cmdCancel->isEnabled()) cmdCancel->click();
}

} // namespace mv
