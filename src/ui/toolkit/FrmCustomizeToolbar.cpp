#include "ui/toolkit/FrmCustomizeToolbar.h"

#include "ui/toolkit/toolbar_model.h"

namespace mv {

FrmCustomizeToolbar::FrmCustomizeToolbar(QWidget* parent) : QDialog(parent) {}
FrmCustomizeToolbar::~FrmCustomizeToolbar() = default;
void FrmCustomizeToolbar::ShowAll() {}
void FrmCustomizeToolbar::RefreshTB() {}
void FrmCustomizeToolbar::ShowDefault() {}
void FrmCustomizeToolbar::ShowTB(const QString&) {}
void FrmCustomizeToolbar::Init(TBToolbar*, ImageList*, ImageList*) {}
void FrmCustomizeToolbar::SetimlToolbarLarge(const ImageList&) {}
void FrmCustomizeToolbar::SetimlToolbarSmall(const ImageList&) {}
void FrmCustomizeToolbar::SetAll(const QString&) {}
QString FrmCustomizeToolbar::GetAll() const { return {}; }
void FrmCustomizeToolbar::SetDefault(const QString&) {}
QString FrmCustomizeToolbar::GetDefault() const { return {}; }
void FrmCustomizeToolbar::SetCurrent(const QString&) {}
QString FrmCustomizeToolbar::GetCurrent() const { return {}; }
void FrmCustomizeToolbar::ShowText(bool) {}
void FrmCustomizeToolbar::SmallIcon(bool) {}
bool FrmCustomizeToolbar::CheckVisible(const QString&) const { return false; }
void FrmCustomizeToolbar::cmdTb_Click(int) {}
void FrmCustomizeToolbar::showEvent(QShowEvent* e) { QDialog::showEvent(e); }
void FrmCustomizeToolbar::keyPressEvent(QKeyEvent* e) { QDialog::keyPressEvent(e); }
bool FrmCustomizeToolbar::eventFilter(QObject* w, QEvent* e) { return QDialog::eventFilter(w, e); }
void FrmCustomizeToolbar::reject() { QDialog::reject(); }

void RunCustomizeToolbar(TBToolbar*, const QString&, const QString& currentList, const QString&, ImageList*,
                         ImageList*, bool&, bool&, QString& result) {
    result = currentList;
}

} // namespace mv
