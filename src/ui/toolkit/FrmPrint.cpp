#include "ui/toolkit/FrmPrint.h"

#include "ui/toolkit/toolbar_model.h"
#include "ui/toolkit/vs_printer.h"

#include <QKeyEvent>

namespace mv {

FrmPrint::FrmPrint(QWidget* parent) : QDialog(parent) {}
FrmPrint::~FrmPrint() = default;
void FrmPrint::PrintPreview(const QString&, const QString&) {}
void FrmPrint::PageSetup() {}
void FrmPrint::PrinterSetup() {}
void FrmPrint::PrintData(const QString&, const QString&) {}
void FrmPrint::SetHeader(const QString& s) { m_header = s; }
void FrmPrint::SetFooter(const QString& s) { m_footer = s; }
void FrmPrint::ClearHeaderFooter() { m_header.clear(); m_footer.clear(); }
void FrmPrint::tbrToolbar_ButtonClick(const QString&) {}
void FrmPrint::keyPressEvent(QKeyEvent* e) { QDialog::keyPressEvent(e); }
bool FrmPrint::eventFilter(QObject* w, QEvent* e) { return QDialog::eventFilter(w, e); }
void FrmPrint::resizeEvent(QResizeEvent* e) { QDialog::resizeEvent(e); }
void FrmPrint::LayoutDocument() {}
void FrmPrint::ShowPrinterName() {}
void FrmPrint::LayoutPass() {}
bool FrmPrint::HandleKey(int) { return false; }

FrmPrint& PrintForm() {
    static FrmPrint* form = new FrmPrint;
    return *form;
}
void UnloadPrintForm() {}
void ShowPrinterSetup(bool& cancelled) { cancelled = true; }

} // namespace mv
