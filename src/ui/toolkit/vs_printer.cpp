#include "ui/toolkit/vs_printer.h"

#include <QPrinter>

namespace mv {

VSPrinter::VSPrinter(QWidget* parent) : QWidget(parent), m_printer(std::make_unique<QPrinter>()) {}
VSPrinter::~VSPrinter() = default;
QString VSPrinter::Device() const { return m_printer->printerName(); }
bool VSPrinter::PrintDialog(int) { return false; }
void VSPrinter::StartDoc() {}
void VSPrinter::SetText(const QString& text) { m_text = text; }
void VSPrinter::EndDoc() {}
bool VSPrinter::PrintDoc(QString*) { return false; }
int PaintDocument(QPrinter&, const QString&, const QString&, const QString&, int) { return 0; }

} // namespace mv
