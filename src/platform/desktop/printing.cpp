/*
 * Puts images and paged text on a QPrinter and tells the outcome as a PrintResult. The printer
 * comes from the caller or from DefaultPrinter; PrintImage and PrintText both start their painter
 * through BeginPrinting, and failures become one kind of error through PrinterError. Two
 * replaceable functions are shared by the whole program: the printer factory and the handler for a
 * system with no printer. An installed factory counts as a printer, so it also keeps
 * PrintWithoutPrinter from calling the handler.
 */
#include "platform/desktop/printing.h"

#include "platform/vb/vb_runtime.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QWidget>

#include <optional>

namespace desk {

namespace {

// Built at the first call, so it can be used whenever the first caller runs. An empty function
// stands for the system's printer.
PrinterFactory& Factory() {
    static PrinterFactory factory;
    return factory;
}

PrintResult PrinterError(const QString& detail) {
    PrintResult r;
    r.ok = false;
    r.errorNumber = vb::errPrinter;
    r.errorText = vb::ErrorDescription(vb::errPrinter);
    if (!detail.isEmpty()) r.errorText += ": " + detail;
    return r;
}

// Begins `painter` on a printer that can print (a PDF printer needs its file); the error
// when it cannot.
std::optional<PrintResult> BeginPrinting(QPainter& painter, QPrinter& printer) {
    if (!printer.isValid()) return PrinterError("no printer");
    if (printer.outputFormat() == QPrinter::PdfFormat && printer.outputFileName().isEmpty())
        return PrinterError("no printer");
    // On success the painter stays active: the caller draws, then ends it and checks that result
    // too.
    if (!painter.begin(&printer)) return PrinterError(printer.printerName());
    return std::nullopt;
}

} // namespace

std::unique_ptr<QPrinter> DefaultPrinter() {
    // What the factory returns is passed on unchecked, so it may be null; PrintWindowImage tests
    // for that.
    if (Factory()) return Factory()();
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) return std::make_unique<QPrinter>(QPrinter::HighResolution);
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

bool PrinterInstalled() {
    return bool(Factory()) || !QPrinterInfo::availablePrinterNames().isEmpty();
}

void SetPrinterFactory(PrinterFactory factory) {
    Factory() = std::move(factory);
}

namespace {
NoPrinterHandler& NoPrinter() {
    static NoPrinterHandler handler;
    return handler;
}
} // namespace

void SetNoPrinterHandler(NoPrinterHandler handler) {
    NoPrinter() = std::move(handler);
}

bool PrintWithoutPrinter(const QString& document, const DocumentPrint& print, bool& ok) {
    // `ok` is written only when the handler has run; on false the caller's value is untouched.
    if (!NoPrinter() || PrinterInstalled()) return false;
    ok = NoPrinter()(document, print);
    return true;
}

void SetPdfOutput(QPrinter& printer, const QString& pdfPath) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfPath);
}

QImage GrabWindowImage(QWidget* window) {
    if (!window) return QImage();
    return window->grab().toImage();
}

PrintResult PrintImage(QPrinter& printer, const QImage& image) {
    // Tested before the painter begins, so an empty image starts no print job. A null window ends
    // here too, as GrabWindowImage gives a null image for it.
    if (image.isNull()) return PrinterError("nothing to print");
    QPainter painter;
    if (auto error = BeginPrinting(painter, printer)) return *error;
    const QRect page = painter.viewport();
    QSize size = image.size();
    // Sizes are in the printer's pixels and an image is never enlarged: on a page of 2000 x 3000,
    // an image of 4000 x 1000 becomes 2000 x 500, while one of 800 x 600 keeps its size.
    if (size.width() > page.width() || size.height() > page.height())
        size.scale(page.size(), Qt::KeepAspectRatio);
    painter.drawImage(QRect(QPoint(0, 0), size), image);
    if (!painter.end()) return PrinterError(printer.printerName());
    return PrintResult{};
}

PrintResult PrintWindowImage(QWidget* window) {
    const QImage image = GrabWindowImage(window);
    std::unique_ptr<QPrinter> printer = DefaultPrinter();
    if (!printer) return PrinterError("no printer");
    return PrintImage(*printer, image);
}

QString DecorationPart(const QString& format, int part, int page) {
    // A part that is not there gives an empty text: "Title" has only a left part, and "a||Page %d"
    // gives "Page 3" for part 2 on page 3.
    QString text = format.split('|').value(part);
    text.replace("%d", QString::number(page));
    return text;
}

PrintResult PrintText(QPrinter& printer, const QString& text, const QFont& font,
                      const PageDecoration& decoration) {
    QPainter painter;
    if (auto error = BeginPrinting(painter, printer)) return *error;
    painter.setBackgroundMode(Qt::TransparentMode);
    // The font is tied to the printer, and the metrics below use the same device; screen metrics
    // would give line heights in the wrong pixels.
    painter.setFont(QFont(font, painter.device()));
    const QFontMetrics fm(painter.font(), painter.device());
    const QRect area = painter.viewport();
    const int line = fm.lineSpacing();
    const bool hasHeader = !decoration.header.isEmpty();
    const bool hasFooter = !decoration.footer.isEmpty();
    // A header or footer takes its own line and a blank one. With lines of 100 in an area 3000
    // high and both present, the body runs from 200 to 2800, which is 26 lines.
    const int top = hasHeader ? 2 * line : 0;
    const int bottom = area.height() - (hasFooter ? 2 * line : 0);

    QString body = text;
    body.replace("\r\n", "\n");
    // An empty text still gives one empty line, so one page with its header and footer is printed.
    const QStringList lines = body.split('\n');
    int page = 1;
    int y = top;
    // Reads `page` by reference, so the number must be moved on before this is called for a new
    // page.
    auto decorate = [&] {
        for (int part = 0; part < 3; ++part) {
            const Qt::Alignment align = part == 0   ? Qt::AlignLeft
                                        : part == 1 ? Qt::AlignHCenter
                                                    : Qt::AlignRight;
            if (hasHeader)
                painter.drawText(QRect(0, 0, area.width(), line), align,
                                 DecorationPart(decoration.header, part, page));
            if (hasFooter)
                painter.drawText(QRect(0, area.height() - line, area.width(), line), align,
                                 DecorationPart(decoration.footer, part, page));
        }
    };
    decorate();
    for (const QString& l : lines) {
        // `y > top` lets a page take its first line even when the line is higher than the body;
        // without it such a text would begin with a page holding no body line.
        if (y + line > bottom && y > top) {
            if (!printer.newPage()) {
                painter.end();
                return PrinterError(printer.printerName());
            }
            ++page;
            y = top;
            decorate();
        }
        painter.drawText(QRect(0, y, area.width(), line), Qt::AlignLeft | Qt::TextExpandTabs, l);
        y += line;
    }
    if (!painter.end()) return PrinterError(printer.printerName());
    return PrintResult{};
}

} // namespace desk
