#include "ui/toolkit/frmFont.h"

namespace mv {
frmFont::frmFont(QWidget* parent) : QDialog(parent) {}
frmFont::~frmFont() = default;
bool frmFont::eventFilter(QObject* w, QEvent* e) { return QDialog::eventFilter(w, e); }
void frmFont::closeEvent(QCloseEvent* e) { QDialog::closeEvent(e); }
} // namespace mv
